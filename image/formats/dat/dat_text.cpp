/*
 * Splits each line of DAT text into key and value, and writes lines out again with a line feed
 * behind them. Both classes work at the current position of a handle they are given and do not
 * close.
 */
#include "image/formats/dat/dat_text.h"

#include "base/persist/file_io.h"

#include <cstring>
#include <string>

DatReader::~DatReader() = default;
DatWriter::~DatWriter() = default;

namespace {

// Works on a length, not a terminator, because a key ends in the middle of the line buffer. All
// blanks give an empty text.
SV::String Trimmed(const char* from, size_t length)
{
    while (length && (*from == ' ' || *from == '\t'))
        ++from, --length;
    while (length && (from[length - 1] == ' ' || from[length - 1] == '\t'))
        --length;
    return SV::String(std::string_view(from, length));
}

} // namespace

bool DatFileReader::ReadEntry(SV::String& key, SV::String& value)
{
    char line[200];
    const unsigned short end = GetFileLine(m_handle, line, sizeof line);
    const size_t length = std::strlen(line);
    // End of the file: nothing was read.
    if (end == 0xFFFF && length == 0) return false;
    // The first "=" divides, so "Line=a=b" gives the key "Line" and the value "a=b".
    const char* equals = static_cast<const char*>(std::memchr(line, '=', length));
    if (equals) {
        key = Trimmed(line, size_t(equals - line));
        value = Trimmed(equals + 1, length - size_t(equals - line) - 1);
    } else {
        // Section titles such as "[imageinfo]" come out here as a key.
        key = Trimmed(line, length);
        value = SV::String();
    }
    return true;
}

bool DatFileWriter::WriteLine(const SV::String& line)
{
    const uint32_t n = uint32_t(line.View().size());
    return (n == 0 || writeFile(m_handle, line.GetStr(), n) == n) &&
           writeFile(m_handle, "\n", 1) == 1;
}
