#pragma once
// Zero-filled blocks for whole images and pictures. Small blocks come from
// the heap; large ones straight from the system, with huge pages where it
// has them, so that the first touch of a whole image costs a few hundred
// page faults rather than tens of thousands. The last two blocks of whole
// images freed are kept, cleared, and serve the next ones of about their
// size without fresh pages: on some systems a fresh page's first touch
// costs far more than clearing the memory again. What is kept stays below
// an eighth of the machine's memory. A fresh block of a whole image has its
// pages mapped by helper threads while its first lines are being filled:
// they do the system's part of the first touch (clearing fresh pages) on
// other cores, and touch nothing but the block.

#include <cstddef>

namespace ImageMemory {

// A zero-filled block of at least size bytes (1 for 0), or null;
// capacity receives the block's own size, which Free needs.
unsigned char* Allocate(size_t size, size_t& capacity);
// Frees a block of Allocate (null does nothing).
void Free(unsigned char* block, size_t capacity);
// Gives the kept blocks back to the system: the next whole image takes
// fresh memory, as the first one of a program does.
void ReleaseKept();

} // namespace ImageMemory
