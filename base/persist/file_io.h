#pragma once
// Thin file layer over the platform's file handles, and in-place byte
// swapping. Nothing here throws or shows anything: every failure is a return
// value (-1 handle, 0xFFFFFFFF byte count, false, or an XERROR code).

#include "base/persist/xerror.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace SV {
class String;
class DateTime;
} // namespace SV

// Access-mode word bits of accessFile, createFile and openFile.
enum : unsigned short
{
    XFILE_READ = 0x0001,
    XFILE_WRITE = 0x0002,
    XFILE_APPEND = 0x0004,   // set by openMode for "a" and "w"; nothing acts on it
    XFILE_CREATE = 0x0008,   // openFile creates or truncates
    XFILE_DENYREAD = 0x0100, // others may not read while open
    XFILE_DENYWRITE = 0x0200 // others may not write while open
};

// Attribute bits of setFileAttributes.
enum : unsigned long
{
    XFILE_ATTR_READONLY = 0x01,
    XFILE_ATTR_ARCHIVE = 0x20
};

constexpr uint32_t XFILE_IOERROR = 0xFFFFFFFFu;

XERROR accessFile(const SV::String& name, unsigned short mode);
int createFile(const SV::String& name, unsigned short mode, const SV::String& type,
               const SV::String& creator);
int openFile(const SV::String& name, unsigned short mode);
XERROR closeFile(int handle);
XERROR killFile(const SV::String& name);
XERROR renameFile(const SV::String& oldName, const SV::String& newName);
XERROR copyFile(const SV::String& source, const SV::String& target);
// Sets a file's attributes (XFILE_ATTR_*): the file becomes its owner's
// alone, read-write, or read-only with XFILE_ATTR_READONLY. 0, 16 (not
// found), 14 (access denied: a folder, a link, another user's file) or 1.
XERROR setFileAttributes(const SV::String& name, unsigned long attributes);
XERROR createDirectory(const SV::String& name);
XERROR clearDirectory(const SV::String& dir);
SV::String tempFileName(const SV::String& path);

int32_t seekFile(int handle, int32_t offset, int origin);
int32_t tellFile(int handle);
bool endOfFile(int handle);
uint32_t sizeOfFile(int handle);
uint32_t readFile(int handle, void* buffer, uint32_t count);
uint32_t writeFile(int handle, const void* buffer, uint32_t count);
uint32_t hreadFile(int handle, void* buffer, uint32_t count);
uint32_t hwriteFile(int handle, const void* buffer, uint32_t count);
bool ReadOK(int handle, void* buffer, uint32_t count);
bool WriteOK(int handle, const void* buffer, uint32_t count);
bool SeekOK(int handle, int32_t position);
// The same with 64-bit positions, for files past 2 GiB: the new position or
// -1 (position unchanged), the size or XFILE_IOERROR64.
constexpr uint64_t XFILE_IOERROR64 = ~uint64_t(0);
int64_t seekFile64(int handle, int64_t offset, int origin);
uint64_t sizeOfFile64(int handle);
bool SeekOK64(int handle, int64_t position);

// Reads one line into buffer (at most size-1 characters, terminated). Result:
// 1 line feed, 2 carriage return (+ line feed or end), 0 lone carriage
// return, 0xFFFF end of file or buffer full.
unsigned short GetFileLine(int handle, char* buffer, int size);

// Reads one whole line, however long, into line (its end not included) and
// leaves the file just after the line's end. Result as GetFileLine's: 1 line
// feed, 2 carriage return (+ line feed or end), 0 lone carriage return,
// 0xFFFF end of file (line holds the last, unended line, empty when nothing
// was left); 0xFFFE when the line is longer than maxLength: line then holds
// its first maxLength bytes and the file stands after them, so that a
// damaged file without line ends never fills the memory.
constexpr size_t XFILE_MAX_LINE = size_t(1) << 28;
constexpr unsigned short XFILE_LINE_TOO_LONG = 0xFFFE;
unsigned short GetFileLine(int handle, std::string& line, size_t maxLength = XFILE_MAX_LINE);

// The lines of a file read through a buffer of its own: one read a buffer
// full rather than system calls for every line, with the lines and results
// of GetFileLine(handle, line, maxLength). The handle's position runs ahead
// of the lines given; Release puts it just after the last line given, for
// whoever reads the handle on.
class FileLineReader
{
public:
    explicit FileLineReader(int handle, size_t bufferSize = size_t(1) << 16);
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;

    unsigned short Next(std::string& line, size_t maxLength = XFILE_MAX_LINE);
    // The position just after the last line given, -1 when unknown.
    int64_t Position() const;
    // Seeks the handle to Position(); false when that fails.
    bool Release();

private:
    bool Fill();

    int m_handle;
    std::string m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    int64_t m_filled = 0; // the file position of m_buffer[m_end]
};

// Last write time in local time; date and time 0 when unknown.
SV::DateTime GetFileDateTime(int handle);
SV::DateTime GetFileDateTime(const SV::String& name);

// "w..." 15, "a..." 7, "r+..." 3, "r..." 1, else 0xFFFF.
unsigned short openMode(const char* mode);

// In-place byte order reversal, each value at its own width.
void SwapBytes(unsigned short& value);
void SwapBytes(unsigned short* values, uint32_t count);
void SwapBytes(uint32_t& value);
void SwapBytes(uint32_t* values, uint32_t count);
void SwapBytes(double& value);
void SwapBytes(double* values, uint32_t count);
