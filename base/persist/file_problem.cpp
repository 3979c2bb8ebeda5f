#include "base/persist/file_problem.h"

#include "base/persist/file_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A TIFF directory with more entries, or a table with more values, than
// this is taken as it stands (it is checked against the file's size only).
constexpr uint32_t kMostValues = 1u << 20;

class OpenFile
{
public:
    explicit OpenFile(const char* name) : m_handle(openFile(SV::String(name), XFILE_READ)) {}
    ~OpenFile()
    {
        if (m_handle >= 0) (void)closeFile(m_handle);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool IsOpen() const { return m_handle >= 0; }
    uint64_t Size() const { return m_handle >= 0 ? sizeOfFile64(m_handle) : 0; }
    // count bytes at position, false when the file holds fewer.
    bool Read(uint64_t position, void* buffer, uint32_t count) const
    {
        return m_handle >= 0 && SeekOK64(m_handle, int64_t(position)) &&
               ReadOK(m_handle, buffer, count);
    }

private:
    int m_handle;
};

// Values of a TIFF file in its byte order.
struct TiffReader
{
    const OpenFile& file;
    bool little;

    uint32_t U16(const uint8_t* p) const
    {
        return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
    }
    uint32_t U32(const uint8_t* p) const
    {
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                            uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 |
                            uint32_t(p[0]) << 24;
    }
};

uint32_t TiffTypeSize(uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8;
    default:
        return 0;
    }
}

// The first byte past the data a classic TIFF's first directory declares:
// the directory itself, every entry's values, and the strips or tiles.
uint64_t TiffExtent(const OpenFile& file, bool little, uint64_t size)
{
    const TiffReader t{file, little};
    uint8_t head[8];
    if (!file.Read(0, head, 8)) return 8;
    const uint64_t ifd = t.U32(head + 4);
    uint8_t n2[2];
    if (ifd + 2 > size || !file.Read(ifd, n2, 2)) return ifd + 2;
    const uint32_t entries = t.U16(n2);
    uint64_t extent = ifd + 2 + uint64_t(entries) * 12 + 4;
    if (extent > size) return extent;
    std::vector<uint8_t> dir(size_t(entries) * 12);
    if (!dir.empty() && !file.Read(ifd + 2, dir.data(), uint32_t(dir.size()))) return extent;
    // The values of a strip or tile table.
    auto values = [&](const uint8_t* e, std::vector<uint64_t>& out) {
        const uint32_t type = t.U16(e + 2), count = t.U32(e + 4);
        const uint32_t each = TiffTypeSize(type);
        if ((type != 3 && type != 4) || count == 0 || count > kMostValues) return;
        const uint64_t bytes = uint64_t(count) * each;
        std::vector<uint8_t> raw(static_cast<size_t>(bytes));
        if (bytes <= 4)
            std::memcpy(raw.data(), e + 8, size_t(bytes));
        else if (!file.Read(t.U32(e + 8), raw.data(), uint32_t(bytes)))
            return;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(type == 3 ? t.U16(raw.data() + 2 * i) : t.U32(raw.data() + 4 * i));
    };
    std::vector<uint64_t> offsets, counts;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = dir.data() + size_t(i) * 12;
        const uint32_t tag = t.U16(e), type = t.U16(e + 2), count = t.U32(e + 4);
        const uint64_t bytes = uint64_t(count) * TiffTypeSize(type);
        if (bytes > 4) extent = std::max(extent, uint64_t(t.U32(e + 8)) + bytes);
        if (extent > size) return extent;
        if (tag == 273 || tag == 324) values(e, offsets); // strip, tile offsets
        if (tag == 279 || tag == 325) values(e, counts);  // their byte counts
    }
    for (size_t i = 0; i < std::min(offsets.size(), counts.size()); ++i)
        extent = std::max(extent, offsets[i] + counts[i]);
    return extent;
}

// Whether the bytes read as text: the headers of some formats are.
bool IsText(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
        if (c == 0x7F) return false;
    }
    return true;
}

// Whether the name's extension is one of the formats whose files start
// with a mark of their own.
bool HasMarkedExtension(const char* file)
{
    const char* dot = std::strrchr(file, '.');
    const char* slash = std::strrchr(file, '/');
    if (!dot || (slash && dot < slash)) return false;
    std::string ext(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    static const char* const kMarked[] = {"tif", "tiff", "gel", "jpg", "jpeg", "jpe",
                                          "bmp", "gif",  "png", "vdx", "vd~"};
    for (const char* m : kMarked)
        if (ext == m) return true;
    return false;
}

SV::String Truncated(const char* file, uint64_t size)
{
    return SV::String("The file ") + file + " is truncated: it holds " +
           std::to_string(size).c_str() + " bytes, fewer than its image needs.";
}

} // namespace

namespace {

SetupProblemDescriber g_setupDescriber = nullptr;

} // namespace

void SetSetupProblemDescriber(SetupProblemDescriber describer)
{
    g_setupDescriber = describer;
}

SV::String DescribeFileProblem(const char* file)
{
    if (!file || !*file) return SV::String();
    if (g_setupDescriber) {
        const SV::String setup = g_setupDescriber(file);
        if (!setup.IsEmpty()) return setup;
    }
    const OpenFile f(file);
    if (!f.IsOpen()) return SV::String();
    const uint64_t size = f.Size();
    if (size == XFILE_IOERROR64) return SV::String();
    if (size == 0) return SV::String("The file ") + file + " is empty.";
    uint8_t head[16] = {};
    const uint32_t n = uint32_t(std::min<uint64_t>(size, sizeof head));
    if (!f.Read(0, head, n)) return SV::String();

    const bool ii = n >= 2 && head[0] == 'I' && head[1] == 'I';
    const bool mm = n >= 2 && head[0] == 'M' && head[1] == 'M';
    if (ii || mm) {
        if (n < 8) return Truncated(file, size);
        const uint32_t mark =
            ii ? uint32_t(head[2] | head[3] << 8) : uint32_t(head[2] << 8 | head[3]);
        if (mark == 42)
            return TiffExtent(f, ii, size) > size ? Truncated(file, size) : SV::String();
        if (mark == 43) return SV::String(); // BigTIFF: its reader says more
        // An evaluation: mark, version, first entry, signature (12 bytes).
        if (n < 12) return Truncated(file, size);
        const uint32_t first =
            ii ? uint32_t(head[4] | head[5] << 8 | head[6] << 16 | uint32_t(head[7]) << 24)
               : uint32_t(head[7] | head[6] << 8 | head[5] << 16 | uint32_t(head[4]) << 24);
        return first > size ? Truncated(file, size) : SV::String();
    }
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        // A JPEG image ends with its end mark (FF D9); some writers leave a
        // few bytes after it.
        const uint32_t tail = uint32_t(std::min<uint64_t>(size, 64));
        uint8_t end[64];
        if (!f.Read(size - tail, end, tail)) return SV::String();
        for (uint32_t i = 0; i + 1 < tail; ++i)
            if (end[i] == 0xFF && end[i + 1] == 0xD9) return SV::String();
        return Truncated(file, size);
    }
    if (n >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (n < 14) return Truncated(file, size);
        const uint32_t fileSize =
            uint32_t(head[2] | head[3] << 8 | head[4] << 16 | uint32_t(head[5]) << 24);
        const uint32_t pixels =
            uint32_t(head[10] | head[11] << 8 | head[12] << 16 | uint32_t(head[13]) << 24);
        return fileSize > size || pixels >= size ? Truncated(file, size) : SV::String();
    }
    static const char* const kOthers[] = {"GIF8", "\x89PNG"};
    for (const char* mark : kOthers)
        if (n >= 4 && std::memcmp(head, mark, 4) == 0) return SV::String();
    // Text: a header of a format with a text header, or a list; its reader
    // knows what it lacks. Named as an image or evaluation that has marks
    // of its own, text is neither.
    uint8_t start[256];
    const uint32_t m = uint32_t(std::min<uint64_t>(size, sizeof start));
    if (f.Read(0, start, m) && IsText(start, m) && !HasMarkedExtension(file)) return SV::String();
    return SV::String("The file ") + file + " is not an image or an evaluation file.";
}

namespace {

std::string g_shownProblem; // the file whose problem a reader has shown

// The same file under two names (relative and from the root, or a link).
bool SameFile(const std::string& a, const char* b)
{
    if (a.empty() || !b || !*b) return false;
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

} // namespace

void NoteFileProblemShown(const char* file)
{
    g_shownProblem = file ? file : "";
}

bool TakeFileProblemShown(const char* file)
{
    const bool shown = SameFile(g_shownProblem, file);
    g_shownProblem.clear();
    return shown;
}
