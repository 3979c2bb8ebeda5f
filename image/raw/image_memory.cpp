#include "image/raw/image_memory.h"

#include "platform/win/memory_status.h"
#include "platform/win/virtual_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// Fresh blocks of this size on are mapped ahead by helper threads, each
// taking every helpers-th piece from the start.
constexpr size_t kMapAheadFrom = kSpareFrom;
constexpr size_t kMapPiece = size_t(4) << 20;

class MapAhead
{
public:
    MapAhead(unsigned char* block, size_t size)
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const size_t helpers = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
        try {
            for (size_t t = 0; t < helpers; ++t)
                m_threads.emplace_back([this, block, size, t, helpers] {
                    for (size_t at = t * kMapPiece;
                         at < size && !m_stop.load(std::memory_order_relaxed);
                         at += helpers * kMapPiece)
                        if (!Win::PrefetchVirtualMemory(block + at, std::min(kMapPiece, size - at)))
                            break;
                });
        } catch (...) {
            // Fewer helpers, or none: the pages are mapped when touched.
        }
    }
    // Waits for the helpers (those that still map stop after their piece).
    ~MapAhead()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    MapAhead(const MapAhead&) = delete;
    MapAhead& operator=(const MapAhead&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct Mapping
{
    std::mutex lock;
    std::map<unsigned char*, std::unique_ptr<MapAhead>> blocks;
};

Mapping& TheMapping()
{
    static auto* mapping = new Mapping; // blocks freed at exit still find it
    return *mapping;
}

void StartMapping(unsigned char* block, size_t size)
{
    if (size < kMapAheadFrom) return;
    auto ahead = std::make_unique<MapAhead>(block, size);
    Mapping& m = TheMapping();
    std::lock_guard<std::mutex> hold(m.lock);
    m.blocks[block] = std::move(ahead);
}

// The block's helpers are done (or stopped) when this returns.
void EndMapping(unsigned char* block)
{
    std::unique_ptr<MapAhead> ahead;
    {
        Mapping& m = TheMapping();
        std::lock_guard<std::mutex> hold(m.lock);
        auto it = m.blocks.find(block);
        if (it == m.blocks.end()) return;
        ahead = std::move(it->second);
        m.blocks.erase(it);
    }
}

void Release(unsigned char* bytes)
{
    if (!bytes) return;
    EndMapping(bytes);
    Win::VirtualFree(bytes, 0, Win::MEM_RELEASE);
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
    if (block) {
        capacity = size;
        StartMapping(block, size);
    }
    return block;
}

void Free(unsigned char* block, size_t capacity)
{
    if (!block) return;
    if (capacity < kSystemBlock) {
        std::free(block);
        return;
    }
    EndMapping(block);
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

void ReleaseKept()
{
    Spare kept[kSpares];
    {
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        for (int i = 0; i < kSpares; ++i) {
            kept[i] = s.kept[i];
            s.kept[i] = Spare();
        }
    }
    for (const Spare& spare : kept)
        Release(spare.bytes);
}

} // namespace ImageMemory
