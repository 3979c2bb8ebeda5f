/*
 * Supplies header lines from either an open text file or a Mac companion file, and writes lines
 * back as text. The file variant works on a handle it neither opens nor closes, while the
 * companion variant loads the file into memory in its constructor and then steps through its
 * records.
 */
#include "image/formats/inf/inf_reader.h"

#include "base/persist/file_io.h"
#include "image/formats/common/header_line.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Companion files are small; a larger one is not read.
constexpr uint32_t kMaxCompanion = 16u << 20;

} // namespace

InfReader::~InfReader() = default;
InfWriter::~InfWriter() = default;

uint32_t InfFileReader::GetSize()
{
    const uint32_t n = sizeOfFile(m_handle);
    return n == XFILE_IOERROR ? 0 : n;
}

bool InfFileReader::ReadAll(char* buffer, uint32_t size)
{
    // The old position is restored even after a failed read, so a ReadLine that follows goes on
    // where it was.
    const int32_t at = tellFile(m_handle);
    const bool ok = at >= 0 && SeekOK(m_handle, 0) && ReadOK(m_handle, buffer, size);
    if (at >= 0) SeekOK(m_handle, at);
    return ok;
}

bool InfFileReader::ReadLine(char* buffer, int capacity)
{
    return ReadHeaderLine(m_handle, buffer, capacity);
}

InfResReader::InfResReader(const SV::String& file)
{
    const int handle = openFile(file, XFILE_READ);
    if (handle == -1) return;
    const uint32_t size = sizeOfFile(handle);
    if (size != XFILE_IOERROR && size <= kMaxCompanion) {
        try {
            m_data.resize(size);
        } catch (const std::bad_alloc&) {
            m_data.clear();
        }
        if (!ReadOK(handle, m_data.data(), uint32_t(m_data.size()))) m_data.clear();
    }
    (void)closeFile(handle);
    static const char kWord[] = "IMAGE_FILE";
    const auto found = std::search(m_data.begin(), m_data.end(), kWord, kWord + 10);
    if (found == m_data.end()) return;
    const int64_t at = found - m_data.begin();
    // The text found at offset 133 puts the first record at 128; with fewer than five bytes before
    // it, m_record stays -1 and ReadLine returns false.
    if (at >= 5) m_record = at - 5;
}

InfResReader::~InfResReader() = default;

bool InfResReader::ReadLine(char* buffer, int capacity)
{
    if (capacity < 1) return false;
    buffer[0] = '\0';
    if (m_record < 0 || int64_t(m_data.size()) - m_record < 257) return false;
    const unsigned char* record = m_data.data() + m_record;
    // The length byte is cut to the buffer: 120 with a capacity of 100 copies 99 characters plus
    // the zero. The position still moves a full 256 bytes.
    const int n = std::min<int>(record[0], capacity - 1);
    std::memcpy(buffer, record + 1, size_t(n));
    buffer[n] = '\0';
    m_record += 256;
    return true;
}

bool InfFileWriter::WriteLine(const SV::String& text)
{
    std::string line = text.StdString();
    line += '\n';
    return writeFile(m_handle, line.data(), uint32_t(line.size())) == line.size();
}
