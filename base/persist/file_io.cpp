// File handle functions and byte swapping.
#include "base/persist/file_io.h"

#include "platform/sv/date_time.h"
#include "platform/sv/sv_string.h"
#include "platform/win/file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Only the read and write bits matter here; the create bit is handled by openFile.
Win::DWORD AccessOf(unsigned short mode)
{
    Win::DWORD access = 0;
    if (mode & XFILE_READ) access |= Win::GENERIC_READ;
    if (mode & XFILE_WRITE) access |= Win::GENERIC_WRITE;
    return access;
}

// The deny bits work in reverse: a mode without them lets others both read and write while the
// file is open.
Win::DWORD ShareOf(unsigned short mode)
{
    Win::DWORD share = 0;
    if (!(mode & XFILE_DENYREAD)) share |= Win::FILE_SHARE_READ;
    if (!(mode & XFILE_DENYWRITE)) share |= Win::FILE_SHARE_WRITE;
    return share;
}

int Open(const SV::String& name, unsigned short mode, Win::DWORD creation)
{
    return Win::CreateFileA(name.GetStr(), AccessOf(mode), ShareOf(mode), nullptr, creation,
                            Win::FILE_ATTRIBUTE_NORMAL, Win::INVALID_HANDLE_VALUE);
}

} // namespace

// Tests access by really opening the file with the given mode and closing it at once, so deny bits
// in the mode can also lead to XERR_INUSE. The answer holds for that moment only.
XERROR accessFile(const SV::String& name, unsigned short mode)
{
    int handle = Open(name, mode, Win::OPEN_EXISTING);
    if (handle != Win::INVALID_HANDLE_VALUE) {
        Win::CloseHandle(handle);
        return XERR_NONE;
    }
    switch (Win::GetLastError()) {
    case Win::ERROR_FILE_NOT_FOUND:
    case Win::ERROR_PATH_NOT_FOUND:
        return XERR_NOTFOUND;
    case Win::ERROR_ACCESS_DENIED:
        return XERR_ACCESS;
    case Win::ERROR_NOT_ENOUGH_MEMORY:
    case Win::ERROR_OUTOFMEMORY:
        return XERR_MEMORY;
    case Win::ERROR_SHARING_VIOLATION:
    case Win::ERROR_LOCK_VIOLATION:
        return XERR_INUSE;
    default:
        return XERR_OPEN;
    }
}

// Empties an existing file whether or not the mode has XFILE_CREATE; the last two parameters are
// ignored.
int createFile(const SV::String& name, unsigned short mode, const SV::String&, const SV::String&)
{
    return Open(name, mode, Win::CREATE_ALWAYS);
}

int openFile(const SV::String& name, unsigned short mode)
{
    return Open(name, mode, (mode & XFILE_CREATE) ? Win::CREATE_ALWAYS : Win::OPEN_EXISTING);
}

XERROR closeFile(int handle)
{
    return Win::CloseHandle(handle) ? XERR_NONE : XERR_CLOSE;
}

// The origin is passed straight on to the platform: 0 is the start, 1 the current position, 2 the
// end.
int32_t seekFile(int handle, int32_t offset, int origin)
{
    Win::DWORD pos = Win::SetFilePointer(handle, offset, nullptr, Win::DWORD(origin));
    return pos == Win::INVALID_SET_FILE_POINTER ? -1 : int32_t(pos);
}

int64_t seekFile64(int handle, int64_t offset, int origin)
{
    // The offset travels in two halves: 5 GiB is 0x140000000, so high is 1 and low 0x40000000. The
    // platform writes the upper half of the new position back into high.
    Win::LONG high = Win::LONG(uint64_t(offset) >> 32);
    const Win::DWORD low =
        Win::SetFilePointer(handle, Win::LONG(uint32_t(offset)), &high, Win::DWORD(origin));
    // A low half of 0xFFFFFFFF is also a valid result, for example at position 4294967295, so only
    // the last error tells a failure from it.
    if (low == Win::INVALID_SET_FILE_POINTER && Win::GetLastError() != Win::ERROR_SUCCESS)
        return -1;
    return int64_t(uint64_t(uint32_t(high)) << 32 | low);
}

uint64_t sizeOfFile64(int handle)
{
    Win::DWORD high = 0;
    const Win::DWORD low = Win::GetFileSize(handle, &high);
    // As in seekFile64, the low half alone cannot show a failure, because a size may end in
    // 0xFFFFFFFF.
    if (low == Win::INVALID_FILE_SIZE && Win::GetLastError() != Win::ERROR_SUCCESS)
        return XFILE_IOERROR64;
    return uint64_t(high) << 32 | low;
}

bool SeekOK64(int handle, int64_t position)
{
    return position >= 0 && seekFile64(handle, position, 0) == position;
}

int32_t tellFile(int handle)
{
    return seekFile(handle, 0, 1);
}

bool endOfFile(int handle)
{
    // Position against size: no seeks, as line readers ask after each line.
    const int64_t current = seekFile64(handle, 0, 1);
    const uint64_t size = sizeOfFile64(handle);
    if (current >= 0 && size != XFILE_IOERROR64) return uint64_t(current) >= size;
    // Reached when the 64-bit position or size is unknown. It goes to the end and back again if
    // the position differed. If these seeks fail too, both values are -1 and the answer is true,
    // which ends a caller's read loop.
    int32_t at = tellFile(handle);
    int32_t end = seekFile(handle, 0, 2);
    if (at != end) seekFile(handle, at, 0);
    return at == end;
}

uint32_t sizeOfFile(int handle)
{
    // The upper half of the size is dropped here; sizeOfFile64 keeps it.
    return Win::GetFileSize(handle, nullptr);
}

// Fewer bytes than asked for is a normal result and 0 means the end of the file; only a failed
// call gives XFILE_IOERROR.
uint32_t readFile(int handle, void* buffer, uint32_t count)
{
    Win::DWORD read = 0;
    if (!Win::ReadFile(handle, buffer, count, &read, nullptr)) return XFILE_IOERROR;
    return read;
}

uint32_t writeFile(int handle, const void* buffer, uint32_t count)
{
    Win::DWORD written = 0;
    if (!Win::WriteFile(handle, buffer, count, &written, nullptr)) return XFILE_IOERROR;
    return written;
}

// Repeats short reads until count bytes are there. If the file ends earlier the result is
// XFILE_IOERROR, although the bytes read so far are in the buffer and the position has moved.
uint32_t hreadFile(int handle, void* buffer, uint32_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        uint32_t n = readFile(handle, bytes + done, count - done);
        if (n == XFILE_IOERROR || n == 0) return XFILE_IOERROR;
        done += n;
    }
    return count;
}

uint32_t hwriteFile(int handle, const void* buffer, uint32_t count)
{
    auto* bytes = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        uint32_t n = writeFile(handle, bytes + done, count - done);
        // A write of 0 bytes counts as a failure, since the loop would otherwise never end.
        if (n == XFILE_IOERROR || n == 0) return XFILE_IOERROR;
        done += n;
    }
    return count;
}

bool ReadOK(int handle, void* buffer, uint32_t count)
{
    return readFile(handle, buffer, count) == count;
}

bool WriteOK(int handle, const void* buffer, uint32_t count)
{
    return writeFile(handle, buffer, count) == count;
}

bool SeekOK(int handle, int32_t position)
{
    // A failed seek returns -1, which must not pass for a seek to -1.
    return position >= 0 && seekFile(handle, position, 0) == position;
}

unsigned short GetFileLine(int handle, char* buffer, int size)
{
    if (!buffer || size <= 1) {
        if (buffer && size == 1) buffer[0] = '\0';
        return 0xFFFF;
    }
    // One read of the longest line and the byte after it, then a seek to
    // just after the line: a reader of a long text file makes two calls per
    // line rather than one per byte.
    const int64_t start = seekFile64(handle, 0, 1);
    char small[512];
    std::vector<char> large;
    char* chunk = small;
    if (size_t(size) > sizeof small) {
        large.resize(size_t(size));
        chunk = large.data();
    }
    uint32_t got = start < 0 ? XFILE_IOERROR : readFile(handle, chunk, uint32_t(size));
    // A failed read is treated like the end of the file: an empty buffer and 0xFFFF.
    if (got == XFILE_IOERROR) got = 0;
    auto resume = [&](uint32_t used) { seekFile64(handle, start + int64_t(used), 0); };
    // The last byte of a full chunk is looked at but not stored. With size 4 and "ab" plus
    // carriage return and line feed, limit is 3, the return is found at n = 2 and the feed at
    // chunk[3], so both are consumed and the result is 2.
    const uint32_t limit = std::min<uint32_t>(got, uint32_t(size - 1));
    for (uint32_t n = 0; n < limit; ++n) {
        const char c = chunk[n];
        if (c == '\n') {
            buffer[n] = '\0';
            resume(n + 1);
            return 1;
        }
        if (c == '\r') {
            buffer[n] = '\0';
            if (n + 1 >= got || chunk[n + 1] == '\n') {
                resume(std::min(n + 2, got));
                return 2;
            }
            resume(n + 1);
            return 0;
        }
        buffer[n] = c;
    }
    buffer[limit] = '\0';
    // Bytes beyond the limit go back to the file. With size 4, "abc" and a line feed give "abc"
    // and 0xFFFF, and the next call returns an empty line with 1.
    if (got > limit) resume(limit);
    return 0xFFFF;
}

unsigned short GetFileLine(int handle, std::string& line, size_t maxLength)
{
    line.clear();
    const int64_t start = seekFile64(handle, 0, 1);
    if (start < 0) return 0xFFFF;
    // Pieces read and searched for the line's end, then one seek to just
    // after it: two system calls for a line of a piece or less. The first
    // piece is short, as most text lines are, and each further one twice as
    // long, so that a file of short lines is not read many times over.
    char piece[4096];
    uint32_t want = 256;
    // The file position of piece[0]; the seeks below are computed from it, so it must advance with
    // each piece taken whole.
    int64_t at = start;
    for (;;) {
        const uint32_t got = readFile(handle, piece, want);
        // The sizes run 256, 512, 1024, 2048 and then stay at 4096; a line of 1000 bytes takes
        // three reads.
        want = std::min<uint32_t>(want * 2, uint32_t(sizeof piece));
        if (got == XFILE_IOERROR || got == 0) return 0xFFFF;
        const char* end = static_cast<const char*>(std::memchr(piece, '\n', got));
        const char* cr = static_cast<const char*>(std::memchr(piece, '\r', got));
        if (cr && (!end || cr < end)) end = cr;
        const uint32_t used = end ? uint32_t(end - piece) : got;
        // A line of exactly maxLength bytes passes. Since line never exceeds maxLength, room
        // cannot wrap: with maxLength 10, 8 bytes held and 5 more found, 2 are appended and the
        // file is left at + 2.
        if (line.size() + used > maxLength) {
            const size_t room = maxLength - line.size();
            line.append(piece, room);
            (void)seekFile64(handle, at + int64_t(room), 0);
            return XFILE_LINE_TOO_LONG;
        }
        line.append(piece, used);
        if (!end) {
            at += got;
            continue;
        }
        if (*end == '\n') {
            (void)seekFile64(handle, at + used + 1, 0);
            return 1;
        }
        // A carriage return: a line feed after it belongs to the same end,
        // also when it begins the next piece; so does the end of the file.
        char next = 0;
        // Set when no byte can be read after the carriage return; next then stays 0, so the seek
        // stops right behind the return.
        bool last = false;
        if (used + 1 < got)
            next = piece[used + 1];
        else
            last = readFile(handle, &next, 1) != 1;
        (void)seekFile64(handle, at + used + (next == '\n' ? 2 : 1), 0);
        return next == '\n' || last ? 2 : 0;
    }
}

FileLineReader::FileLineReader(int handle, size_t bufferSize)
    : m_handle(handle), m_buffer(std::max<size_t>(bufferSize, 1), '\0')
{
    // -1 marks a handle that is invalid or cannot seek; Fill then refuses to read and Position
    // stays -1.
    m_filled = handle < 0 ? -1 : seekFile64(handle, 0, 1);
}

// Called only when the buffer is used up, as it overwrites the contents. At the end of the file
// m_filled is kept, so Position remains correct.
bool FileLineReader::Fill()
{
    m_begin = m_end = 0;
    if (m_filled < 0) return false;
    // readFile takes a 32-bit count, so one read is capped at 1 GiB even for a larger buffer.
    const uint32_t want = uint32_t(std::min<size_t>(m_buffer.size(), size_t(1) << 30));
    const uint32_t got = readFile(m_handle, m_buffer.data(), want);
    if (got == XFILE_IOERROR || got == 0) return false;
    m_end = got;
    m_filled += got;
    return true;
}

int64_t FileLineReader::Position() const
{
    // The unread bytes are subtracted: with 100 bytes read from position 0 and m_begin at 30, the
    // result is 100 - 70 = 30.
    return m_filled < 0 ? -1 : m_filled - int64_t(m_end - m_begin);
}

// Moves only the handle; the buffer and m_filled stay as they are. Make it the last use of the
// reader, since a later Fill would read from the moved position.
bool FileLineReader::Release()
{
    const int64_t at = Position();
    return at >= 0 && SeekOK64(m_handle, at);
}

unsigned short FileLineReader::Next(std::string& line, size_t maxLength)
{
    line.clear();
    for (;;) {
        // At the end of the file, line keeps what earlier rounds appended, which is the last,
        // unended line.
        if (m_begin == m_end && !Fill()) return 0xFFFF;
        const char* piece = m_buffer.data() + m_begin;
        const size_t got = m_end - m_begin;
        // The first line feed, then a carriage return before it: a file of
        // line feeds alone is not searched to the buffer's end per line.
        const char* end = static_cast<const char*>(std::memchr(piece, '\n', got));
        const size_t before = end ? size_t(end - piece) : got;
        if (const void* cr = std::memchr(piece, '\r', before)) end = static_cast<const char*>(cr);
        const size_t used = end ? size_t(end - piece) : got;
        if (line.size() + used > maxLength) {
            const size_t room = maxLength - line.size();
            line.append(piece, room);
            // The rest of the long line stays in the buffer and is what the next call begins with.
            m_begin += room;
            return XFILE_LINE_TOO_LONG;
        }
        line.append(piece, used);
        m_begin += used;
        if (!end) continue;
        ++m_begin;
        // end points into the buffer, so it must be tested before the Fill below overwrites those
        // bytes.
        if (*end == '\n') return 1;
        // A carriage return: a line feed after it belongs to the same end,
        // also when it begins the next buffer full; so does the file's end.
        if (m_begin == m_end && !Fill()) return 2;
        // The byte after a lone carriage return is not consumed; it begins the next line.
        if (m_buffer[m_begin] != '\n') return 0;
        ++m_begin;
        return 2;
    }
}

unsigned short openMode(const char* mode)
{
    if (!mode) return 0xFFFF;
    // 15 includes XFILE_CREATE, so openFile empties the file. The 7 for "a" does not, so openFile
    // needs an existing file.
    if (mode[0] == 'w') return 15;
    if (mode[0] == 'a') return 7;
    if (mode[0] == 'r') return mode[1] == '+' ? 3 : 1;
    return 0xFFFF;
}

void SwapBytes(unsigned short& value)
{
    // The shift is done in int and the cast drops the surplus: 0x1234 gives 0x123412, of which
    // 0x3412 remains.
    value = static_cast<unsigned short>(value << 8 | value >> 8);
}

void SwapBytes(unsigned short* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        SwapBytes(values[i]);
}

void SwapBytes(uint32_t& value)
{
    value = __builtin_bswap32(value);
}

void SwapBytes(uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        SwapBytes(values[i]);
}

// Swaps through an integer copy, as the reversed bytes are no meaningful number. Do not calculate
// with the value until it is back in the machine's order.
void SwapBytes(double& value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bits = __builtin_bswap64(bits);
    std::memcpy(&value, &bits, 8);
}

void SwapBytes(double* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        SwapBytes(values[i]);
}

SV::DateTime GetFileDateTime(int handle)
{
    Win::FILETIME utc, local;
    Win::SYSTEMTIME t;
    // The steps run in order and stop at the first failure, so t is read only when all three have
    // filled their results.
    if (!Win::GetFileTime(handle, nullptr, nullptr, &utc) ||
        !Win::FileTimeToLocalFileTime(&utc, &local) || !Win::FileTimeToSystemTime(&local, &t))
        return SV::DateTime(SV::Date(0), SV::Time(0));
    return SV::DateTime(SV::Date(t.wDay, t.wMonth, t.wYear),
                        SV::Time(t.wHour, t.wMinute, t.wSecond, 0));
}

SV::DateTime GetFileDateTime(const SV::String& name)
{
    // Opened without deny bits, so other programs may go on reading and writing the file
    // meanwhile.
    int handle = openFile(name, XFILE_READ);
    if (handle < 0) return SV::DateTime(SV::Date(0), SV::Time(0));
    SV::DateTime result = GetFileDateTime(handle);
    (void)closeFile(handle);
    return result;
}
