#pragma once
// libtiff over a file handle of our own file layer, with nothing global:
// every handle gets its own error and warning handlers (which stay silent
// and keep the last message), its own read position and a memory cap, and
// closing the libtiff handle never closes the file handle, so that several
// libtiff handles on one file (one per image directory) cannot close each
// other's file. Compiled into each plug-in that reads or writes TIFF.

#include <cstdint>
#include <string>

struct tiff;
using TIFF = struct tiff;

namespace TiffStream {

// Largest single allocation libtiff may make for one handle.
constexpr int64_t kMaxSingleAlloc = int64_t(1) << 30;

// A libtiff handle on the open file handle in the mode ("r", "rh", "w");
// null when libtiff refuses the file or the handle is -1. The file handle
// stays open when the libtiff handle is closed.
TIFF* Open(int handle, const char* mode, const char* name);

// True once a read, write or seek of the handle failed, or libtiff reported
// an error on it.
bool Failed(TIFF* tif);
// libtiff's last error text on the handle (empty when none).
std::string LastError(TIFF* tif);

// The classic or big TIFF header of the file: byte order (true when it
// differs from the machine's), whether it is a BigTIFF and the offset of the
// first directory. False when the bytes are no TIFF header.
struct Header
{
    bool swapped = false;
    bool big = false;
    uint64_t firstDirectory = 0;
};
bool ReadHeader(int handle, Header& header);

// The offset of the directory that follows the one at offset (0 at the
// end); false when the directory cannot be read from the file.
bool NextDirectory(int handle, const Header& header, uint64_t offset, uint64_t& next);

// Positioned reads and writes on a file handle at 64-bit offsets: false
// when the seek fails or fewer bytes moved.
bool ReadAt(int handle, uint64_t offset, void* buffer, uint32_t size);
bool WriteAt(int handle, uint64_t offset, const void* buffer, uint32_t size);

} // namespace TiffStream
