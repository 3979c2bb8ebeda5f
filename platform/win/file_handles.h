#pragma once
// The table of open file handles: which descriptors CreateFileA opened and
// with which access, so that reads and writes on a handle without the right
// fail and foreign descriptors are never closed.

#include "platform/win/win_types.h"

namespace Win::FileHandles {

void Register(int fd, DWORD access);
// Access bits of an open handle; false when the handle is not ours.
bool Lookup(int fd, DWORD* access);
// Forgets the handle; false when it was not ours.
bool Unregister(int fd);

} // namespace Win::FileHandles
