#pragma once
// Movable global memory as Win32 hands it out: a handle that is locked to
// reach its bytes. Libraries exchange blocks through such handles (the
// TWAIN source manager's containers and native images), so a block made
// by one library is freed by another.
//
// A handle is valid from GlobalAlloc until GlobalFree; calls with any other
// value fail without touching memory. Sizes are 64-bit: an image of 10,000
// by 10,000 pixels of 48 bits takes 600 MB. Blocks never move here, so
// GlobalLock gives the same address every time; the lock count is kept for
// callers that look at it.

#include "platform/win/win_types.h"

#include <cstddef>

namespace Win {

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of size bytes (zero-filled with GMEM_ZEROINIT); null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had. A size of 0 gives a valid
// handle without bytes.
HGLOBAL GlobalAlloc(UINT flags, size_t size);
// The block's first byte and one lock more; null for an invalid handle or
// a block without bytes.
void* GlobalLock(HGLOBAL handle);
// One lock less; returns whether the block is still locked.
BOOL GlobalUnlock(HGLOBAL handle);
// Releases the block; null on success, the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL handle);
// The block's size, 0 for an invalid handle.
size_t GlobalSize(HGLOBAL handle);
// Whether the handle names a living block.
bool IsGlobalHandle(HGLOBAL handle);

} // namespace Win
