#pragma once
// Large blocks of memory straight from the system (VirtualAlloc and
// VirtualFree over mmap), zero-filled. Blocks of 2 MiB and more ask for huge
// pages, so that the first touch of a whole image costs a few hundred page
// faults rather than tens of thousands.

#include "platform/win/win_types.h"

#include <cstddef>

namespace Win {

constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_RELEASE = 0x00008000;

// A new block of size bytes (address must be null; the type must commit,
// the protection read-write), or null with ERROR_NOT_ENOUGH_MEMORY or
// ERROR_INVALID_PARAMETER.
void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect);
// Releases a whole block (size 0, MEM_RELEASE, as on Windows); false for an
// address that is not a block's start.
BOOL VirtualFree(void* address, size_t size, DWORD freeType);
// Maps the pages of a range of a block in advance, writable, leaving what
// they hold (PrefetchVirtualMemory): the system's work of a first touch done
// before it. False where the system cannot; the pages are then mapped when
// first touched, as always.
BOOL PrefetchVirtualMemory(void* address, size_t size);

} // namespace Win
