// A small image-file plug-in for the tests and benchmarks: two formats of
// plain raw lines. "Test Raw" (key raw) is one file: a 64-byte text header
// ("VXRAW width height bits-per-pixel samples bits-per-sample photometric
// format-flags resolution-unit x-resolution y-resolution") and the lines. "Test Raw+QRL" (key rwq)
// keeps the header in a QRL parameter file beside a file of bare lines (extension raw).
//
// Faults for the tests come from the environment variable VEXA_RAW_FAULTS,
// a list such as "read=5,short=7,write=3": line 5 fails to read, line 7
// reads as if the file ended there, the fourth line written is refused.
#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/raw/image_tools.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kHeaderSize = 64;
// GetFormatDescription hands out these two names and CreateFileAccess compares against them to
// choose the file layout.
const char* const kRawName = "Test Raw";
const char* const kQrlName = "Test Raw+QRL";

// Returns the number after "kind=" in the list, or -1 when the variable or the entry is absent.
// The match must start the list or follow a comma. For "read=5,short=7" and kind "short" the key
// is found at index 7, index 6 is a comma, and atoi gives 7.
int Fault(const char* kind)
{
    const char* faults = std::getenv("VEXA_RAW_FAULTS");
    if (!faults) return -1;
    const std::string all = faults;
    const std::string key = std::string(kind) + "=";
    const size_t at = all.find(key);
    if (at == std::string::npos || (at > 0 && all[at - 1] != ',')) return -1;
    return std::atoi(all.c_str() + at + key.size());
}

// One class serves both layouts, chosen by m_qrl. Open names the files, loads the fault numbers
// and then writes or reads the header; lines pass through readLine or writeLine; in the QRL form
// the parameter file is written only in Close. The format info is the shared state: the caller
// fills it before writing, and Open fills it when reading.
class RawAccess : public ImageFileAccess
{
public:
    explicit RawAccess(bool qrl) : m_qrl(qrl) {}

    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override
    {
        // Work on a copy, as the pair's two names come from replacing the extension of the one
        // given: "a.rwq" leads to "a.qrl" and "a.raw".
        SV::DirEntry entry(file);
        if (m_qrl) {
            SV::DirEntry parameter = entry, image = entry;
            parameter.ChangeExtension("qrl");
            image.ChangeExtension("raw");
            GetFileInfo().SetFlags(ImageFileInfo::HAS_PARAMETER_FILE |
                                   ImageFileInfo::HAS_IMAGE_FILE);
            GetFileInfo().SetParameterFileName(parameter.GetFull());
            GetFileInfo().SetImageFileName(image.GetFull());
        } else {
            GetFileInfo().SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
            GetFileInfo().SetParameterFileName(entry.GetFull());
            GetFileInfo().SetImageFileName(entry.GetFull());
        }
        // The faults are read again at each Open, so a test can change the variable between two
        // opens. The write counter restarts with them.
        m_readFault = Fault("read");
        m_shortFault = Fault("short");
        m_writeFault = Fault("write");
        m_written = 0;
        XERROR e = ImageFileAccess::Open(file, mode, flag);
        if (e) return e;
        const ImageFormatInfo& f = GetFormatInfo();
        // For writing, the size and pixel depth must already be set, because the header and the
        // line length are derived from them.
        if (mode & 2) {
            if (f.GetWidth() <= 0 || f.GetHeight() <= 0 || f.GetBytesPerPixel() <= 0) {
                SetLastError(XERR_BADFORMAT);
                return XERR_BADFORMAT;
            }
            if (!m_qrl) e = writeHeader();
        } else {
            e = m_qrl ? readQRL(GetFileInfo().GetParameterFileHandle()) : readHeader();
            // readHeader has already checked its numbers, so this matters for the QRL form, where
            // readQRLData accepts whatever the entries say, and text without a number reads as 0.
            if (!e && (f.GetWidth() <= 0 || f.GetHeight() <= 0 || f.GetBytesPerPixel() <= 0))
                e = XERR_BADFORMAT;
            if (!e) GetFormatInfo().SetFormatName(GetFormatDescription().GetName());
        }
        if (e) SetLastError(e);
        return e;
    }

    XERROR Close(bool discard) override
    {
        // The parameter file is written only after a write session that was not discarded and
        // recorded no error; a line refused by writeLine therefore prevents it. This comes before
        // the base Close because it still needs the file's handle.
        if (m_qrl && HasFileAccessMode(2) && !discard && GetLastError() == XERR_NONE)
            (void)writeQRL(GetFileInfo().GetParameterFileHandle());
        return ImageFileAccess::Close(discard);
    }

protected:
    // Being protected, this keeps code outside the class from deleting a RawAccess directly or
    // making one on the stack.
    ~RawAccess() override = default;

    XERROR readLine(int32_t line, void* buffer) override
    {
        const ImageFormatInfo& f = GetFormatInfo();
        // This check comes first, so the fault value -1 can never match a line below.
        if (line < 0 || line >= f.GetHeight()) return XERR_READ;
        if (line == m_readFault) return XERR_READ;
        if (line == m_shortFault) return XERR_EOF;
        const int handle = GetFileInfo().GetImageFileHandle();
        const int64_t offset = (m_qrl ? 0 : int64_t(kHeaderSize)) + int64_t(line) * f.GetLineSize();
        Win::LONG high = Win::LONG(offset >> 32);
        // The offset goes in as two 32-bit halves, counted from the start of the file. The invalid
        // value could also be the low half of a genuine large offset, so it counts as failure only
        // together with a high half of -1.
        if (Win::SetFilePointer(handle, Win::LONG(uint32_t(offset)), &high, 0) ==
                Win::INVALID_SET_FILE_POINTER &&
            high == -1)
            return XERR_READ;
        return err_readFile(handle, buffer, f.GetLineSize());
    }

    XERROR writeLine(const void* buffer) override
    {
        // The counter does not advance on a refusal, so every later call in the same session is
        // refused too.
        if (int(m_written) == m_writeFault) {
            SetLastError(XERR_WRITE);
            return XERR_WRITE;
        }
        ++m_written;
        const XERROR e = err_writeFile(GetFileInfo().GetImageFileHandle(), buffer,
                                       GetFormatInfo().GetLineSize());
        if (e) SetLastError(e);
        return e;
    }

    XERROR writeQRLData(int handle) override
    {
        // The base class's entries come first, then a section of this format's own. After the
        // first error the remaining writes are skipped and that error is returned.
        XERROR e = ImageFileAccess::writeQRLData(handle);
        const ImageFormatInfo& f = GetFormatInfo();
        if (!e) e = writeQRLLine(handle, "");
        if (!e) e = writeQRLLine(handle, "[Format Specific]");
        if (!e) e = writeQRLEntryNumber(handle, "BitsPerPixel", f.GetBitsPerPixel());
        if (!e) e = writeQRLEntryNumber(handle, "SamplesPerPixel", f.GetSamplesPerPixel());
        if (!e) e = writeQRLEntryNumber(handle, "BitsPerSample", f.GetBitsPerSample());
        if (!e) e = writeQRLEntryNumber(handle, "Photometric", f.GetPhotometric());
        if (!e) e = writeQRLEntryNumber(handle, "FormatFlags", f.GetFlags());
        return e;
    }

    // Entries are matched by name alone, whatever section they stand in. Unknown names are
    // ignored, and a repeated name overwrites the earlier value.
    XERROR readQRLData(int handle) override
    {
        ImageFormatInfo& f = GetFormatInfo();
        char buffer[256];
        while (!endOfFile(handle)) {
            char* line = getQRLEntry(handle, buffer, sizeof buffer);
            char* eq = std::strchr(line, '=');
            // Blank lines and section titles such as "[Format Specific]" have no equals sign and
            // are passed over.
            if (!eq) continue;
            *eq = '\0';
            // Padding before the equals sign is cut off, so "Width  =512" still gives the name
            // "Width".
            std::string name = line;
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            const int value = std::atoi(decodeQRLString(eq + 1, true).GetStr());
            if (name == "Width")
                f.SetWidth(value);
            else if (name == "Height")
                f.SetHeight(value);
            else if (name == "BitsPerPixel")
                f.SetBitsPerPixel(short(value));
            else if (name == "SamplesPerPixel")
                f.SetSamplesPerPixel(short(value));
            else if (name == "BitsPerSample")
                f.SetBitsPerSample(short(value));
            else if (name == "Photometric")
                f.SetPhotometric(short(value));
            else if (name == "FormatFlags")
                f.SetFlags(short(value));
            else if (name == "Digest")
                f.SetImageDigest(decodeQRLString(eq + 1, true));
        }
        SeekOK(handle, 0);
        return GetLastError();
    }

private:
    XERROR writeHeader()
    {
        const ImageFormatInfo& f = GetFormatInfo();
        char header[kHeaderSize + 1];
        std::memset(header, ' ', kHeaderSize);
        const int n = std::snprintf(header, sizeof header,
                                    "VXRAW %d %d %d %d %d %d %d %d %.6g %.6g", int(f.GetWidth()),
                                    int(f.GetHeight()), f.GetBitsPerPixel(), f.GetSamplesPerPixel(),
                                    f.GetBitsPerSample(), f.GetPhotometric(), f.GetFlags(),
                                    f.GetResolutionUnit(), f.GetXResolution(), f.GetYResolution());
        // snprintf ends its text with a null byte, which would otherwise stay in the file. A text
        // of 32 characters has it at index 32; it becomes a blank, and blanks run on to the
        // newline at index 63.
        if (n > 0 && n < int(kHeaderSize)) header[n] = ' ';
        header[kHeaderSize - 1] = '\n';
        return err_writeFile(GetFileInfo().GetImageFileHandle(), header, kHeaderSize);
    }

    XERROR readHeader()
    {
        // The extra zero byte keeps the text terminated for strncmp and sscanf even when all 64
        // bytes are filled.
        char header[kHeaderSize + 1] = {};
        const XERROR e = err_readFile(GetFileInfo().GetImageFileHandle(), header, kHeaderSize);
        // A file shorter than the header is reported as a wrong format, not as a read error.
        if (e) return e == XERR_EOF ? XERR_BADFORMAT : e;
        int w = 0, h = 0, bpp = 0, spp = 0, bps = 0, photometric = 0, flags = 0, unit = 0;
        double xres = 0, yres = 0;
        // The seven numbers up to the format flags are required; the resolution unit and both
        // resolutions may be missing and then stay 0.
        if (std::strncmp(header, "VXRAW ", 6) != 0 ||
            std::sscanf(header + 6, "%d %d %d %d %d %d %d %d %lg %lg", &w, &h, &bpp, &spp, &bps,
                        &photometric, &flags, &unit, &xres, &yres) < 7)
            return XERR_BADFORMAT;
        // These depths correspond to the four pixel kinds that GetFormatDescription announces. All
        // checks precede the setters, so a rejected header leaves the format info unchanged.
        if (w <= 0 || h <= 0 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 48))
            return XERR_BADFORMAT;
        ImageFormatInfo& f = GetFormatInfo();
        f.SetWidth(w);
        f.SetHeight(h);
        f.SetBitsPerPixel(short(bpp));
        f.SetSamplesPerPixel(short(spp));
        f.SetBitsPerSample(short(bps));
        f.SetPhotometric(short(photometric));
        f.SetFlags(short(flags));
        f.SetResolutionUnit(short(unit));
        f.SetXResolution(xres);
        f.SetYResolution(yres);
        return XERR_NONE;
    }

    bool m_qrl;
    int m_readFault = -1;
    int m_shortFault = -1;
    int m_writeFault = -1;
    uint32_t m_written = 0;
};

} // namespace

// C linkage and default visibility keep the symbol findable by its plain name in the built
// library. An unknown key returns false and leaves the description untouched.
extern "C" __attribute__((visibility("default"))) bool
GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    const SV::String k(key);
    const uint16_t pixels = ImageFormatDescription::CAN_GRAY8 | ImageFormatDescription::CAN_GRAY16 |
                            ImageFormatDescription::CAN_RGB24 | ImageFormatDescription::CAN_RGB48;
    if (k.IEquals("raw")) {
        description.SetName(kRawName);
        description.SetExtension("raw");
        description.SetFlags(ImageFormatDescription::CAN_LOAD | ImageFormatDescription::CAN_SAVE |
                             pixels);
        description.SetMacType("VRAW");
        return true;
    }
    if (k.IEquals("rwq")) {
        description.SetName(kQrlName);
        description.SetExtension("rwq");
        description.SetFlags(ImageFormatDescription::CAN_LOAD | ImageFormatDescription::CAN_SAVE |
                             ImageFormatDescription::HAS_LUT | pixels);
        return true;
    }
    // Stand-ins under the names that QRL files are mapped to, so that the
    // mapping can be seen: both are QRL pairs like rwq.
    if (k.IEquals("fuji") || k.IEquals("ctif")) {
        description.SetName(k.IEquals("fuji") ? "Fuji INF+IMG" : "TIFF");
        description.SetExtension(k.IEquals("fuji") ? "img" : "tif");
        // Unlike the two formats above, these can only be loaded.
        description.SetFlags(ImageFormatDescription::CAN_LOAD | pixels);
        return true;
    }
    return false;
}

extern "C" __attribute__((visibility("default"))) ImageFileAccess*
CreateFileAccess(const ImageFormatDescription& description, XERROR* error)
{
    const SV::String& name = description.GetName();
    // The one-file form is tested first and also matches by extension alone; "rwq" descriptions
    // carry another extension and so reach the name test below.
    if (name.IEquals(kRawName) || description.GetExtension().IEquals("raw"))
        return new RawAccess(false);
    if (name.IEquals(kQrlName) || name.IEquals("Fuji INF+IMG") || name.IEquals("TIFF"))
        return new RawAccess(true);
    // The error is set only on failure and only if the caller passed a pointer; on success it
    // keeps its old value.
    if (error) *error = XERR_UNKNOWNFORMAT;
    return nullptr;
}

// A finder descriptor made in this library, for the test that the image
// library recognises descriptors built in other libraries by their type.
extern "C" __attribute__((visibility("default"))) ImageToolDescriptor*
MakeGlobalMaxFinderDescriptor()
{
    // Each call makes a new object, and no pointer to it is kept here.
    return new ImageGlobalMaxFinderDesc(1);
}
