#include "image/raw/image_memory.h"

#include "platform/win/memory_status.h"
#include "platform/win/virtual_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ImageMemory {

namespace {

constexpr size_t kSystemBlock = size_t(1) << 20;
// Blocks from this size on are kept when they are freed.
constexpr size_t kSpareFrom = size_t(32) << 20;
constexpr int kSpares = 2;

struct Spare
{
    unsigned char* bytes = nullptr;
    size_t size = 0;
};

struct Spares
{
    std::mutex lock;
    Spare kept[kSpares]; // kept[0] the newest
};

Spares& TheSpares()
{
    static Spares spares;
    return spares;
}

// The most bytes kept: an eighth of the machine's memory.
size_t MostKept()
{
    static const size_t most = [] {
        Win::MEMORYSTATUS status;
        Win::GlobalMemoryStatus(&status);
        return status.dwTotalPhys / 8;
    }();
    return most;
}

void Release(unsigned char* bytes)
{
    if (bytes) Win::VirtualFree(bytes, 0, Win::MEM_RELEASE);
}

// The smallest kept block for size bytes that wastes at most a quarter of
// it; without one the others are given back, as images of another size
// are being made.
Spare TakeSpare(size_t size)
{
    Spare taken, unused[kSpares];
    {
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        Spare* best = nullptr;
        for (Spare& spare : s.kept)
            if (spare.bytes && spare.size >= size && size >= spare.size - spare.size / 4 &&
                (!best || spare.size < best->size))
                best = &spare;
        if (best) {
            taken = *best;
            *best = Spare();
        }
        if (!taken.bytes)
            for (int i = 0; i < kSpares; ++i) {
                unused[i] = s.kept[i];
                s.kept[i] = Spare();
            }
    }
    for (const Spare& spare : unused)
        Release(spare.bytes);
    return taken;
}

} // namespace

unsigned char* Allocate(size_t size, size_t& capacity)
{
    capacity = 0;
    if (size < kSystemBlock) {
        auto* block = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
        if (block) capacity = size ? size : 1;
        return block;
    }
    if (size >= kSpareFrom) {
        // Cleared when it was kept.
        const Spare spare = TakeSpare(size);
        if (spare.bytes) {
            capacity = spare.size;
            return spare.bytes;
        }
    }
    auto* block = static_cast<unsigned char*>(
        Win::VirtualAlloc(nullptr, size, Win::MEM_COMMIT | Win::MEM_RESERVE, Win::PAGE_READWRITE));
    if (block) capacity = size;
    return block;
}

void Free(unsigned char* block, size_t capacity)
{
    if (!block) return;
    if (capacity < kSystemBlock) {
        std::free(block);
        return;
    }
    unsigned char* released[2] = {block, nullptr};
    if (capacity >= kSpareFrom && capacity <= MostKept()) {
        // Cleared now, so that the next image's load does not wait for it.
        std::memset(block, 0, capacity);
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        // The oldest goes; so does the other one when the two are too much.
        released[0] = s.kept[kSpares - 1].bytes;
        s.kept[kSpares - 1] = s.kept[0];
        s.kept[0] = {block, capacity};
        if (s.kept[1].bytes && s.kept[0].size + s.kept[1].size > MostKept()) {
            released[1] = s.kept[1].bytes;
            s.kept[1] = Spare();
        }
    }
    for (unsigned char* bytes : released)
        Release(bytes);
}

} // namespace ImageMemory
