/*
 * Hands out heap memory behind handles that are checked on every use. A handle is the address of a
 * small Block record, and a set of the living records decides whether a value passed in is
 * followed at all. GlobalAlloc enters the record there and GlobalFree takes it out; the calls in
 * between look it up under the same mutex, which also guards the lock counts.
 */
#include "platform/win/global_memory.h"

#include "platform/win/win_error.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace Win {

namespace {

struct Block
{
    size_t size = 0;
    unsigned locks = 0;
    void* bytes = nullptr;
};

// Every living handle, so that a stale or made-up value is refused rather
// than followed. Blocks may be made on a worker thread (a scan in progress).
std::mutex& BlocksMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<Block*>& Blocks()
{
    static std::unordered_set<Block*> blocks;
    return blocks;
}

Block* Find(HGLOBAL handle)
{
    // The cast value is only compared with known addresses; nothing is read through it until it is
    // found in the set.
    Block* block = static_cast<Block*>(handle);
    return Blocks().count(block) ? block : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t size)
{
    Block* block = new (std::nothrow) Block;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (size > 0) {
        block->bytes = (flags & GMEM_ZEROINIT) ? std::calloc(size, 1) : std::malloc(size);
        if (!block->bytes) {
            delete block;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    block->size = size;
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Blocks().insert(block);
    return block;
}

void* GlobalLock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    if (!block || !block->bytes) return nullptr;
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    if (!block || block->locks == 0) return 0;
    --block->locks;
    // After two locks the first unlock returns 1 and the second 0; a third also returns 0 and
    // leaves the count at zero.
    return block->locks > 0 ? 1 : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(BlocksMutex());
        block = Find(handle);
        if (!block) return handle;
        // Taken out under the mutex, so of two threads freeing one handle only one reaches the
        // release below. The lock count is not consulted: a locked block is freed too.
        Blocks().erase(block);
    }
    std::free(block->bytes);
    delete block;
    return nullptr;
}

size_t GlobalSize(HGLOBAL handle)
{
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    return block ? block->size : 0;
}

bool IsGlobalHandle(HGLOBAL handle)
{
    std::lock_guard<std::mutex> lock(BlocksMutex());
    return Find(handle) != nullptr;
}

} // namespace Win
