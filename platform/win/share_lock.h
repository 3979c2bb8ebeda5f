#pragma once
// Share-mode markers: shared open-file-description locks on single bytes
// far beyond the end of any real file. A handle holds the markers that
// describe it; an opener tests the markers it conflicts with. Locks of one
// open file description never conflict with themselves and are released
// when its last descriptor closes.

#include "platform/win/win_types.h"

#include <string>

namespace Win::ShareLock {

enum Marker : unsigned
{
    HAS_READ = 1u << 0,
    HAS_WRITE = 1u << 1,
    DENIES_READ = 1u << 2,
    DENIES_WRITE = 1u << 3,
    DENIES_DELETE = 1u << 4,
    ANY = 0x1Fu,
};

// Takes the markers of a handle with the given access (GENERIC_* bits) and
// sharing (FILE_SHARE_* bits) on fd, which must be open for reading, and
// checks that no other holder conflicts. False on a conflict (the markers
// taken are released again). Where the descriptor or the file system cannot
// hold locks, the others' markers are still tested but this handle's
// sharing is not enforced.
bool Acquire(int fd, DWORD access, DWORD share);

// True when another open file description holds one of the markers.
bool HeldByOthers(int fd, unsigned markers);

// The same for a file by its system path; false when the file cannot be
// opened for the test or is not a regular file.
bool PathHeldByOthers(const std::string& systemPath, unsigned markers);

} // namespace Win::ShareLock
