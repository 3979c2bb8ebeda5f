#include "platform/win/virtual_memory.h"

#include "platform/win/win_error.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <sys/mman.h>

namespace Win {

namespace {

std::mutex g_lock;
// The table of blocks lives as long as the process and is never destroyed:
// a block taken for an object in a static (made before the table) is freed
// by that object's destructor at exit, after every static made later.
std::map<void*, size_t>& ReservedBlocks()
{
    static auto* blocks = new std::map<void*, size_t>;
    return *blocks;
}

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect)
{
    if (address || size == 0 || !(allocationType & MEM_COMMIT) || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A huge-page block starts on a huge page: the system maps only whole,
    // aligned huge pages as such. The mapping is made larger and the pieces
    // before and after the aligned block are given back.
    const bool huge = size >= kHugePage && size <= SIZE_MAX - kHugePage;
    const size_t mapped = huge ? size + kHugePage : size;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (huge) {
        auto* start = static_cast<char*>(p);
        auto* aligned = reinterpret_cast<char*>(
            (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
        if (aligned > start) munmap(start, size_t(aligned - start));
        const size_t after = size_t(start + mapped - (aligned + size));
        if (after > 0) munmap(aligned + size, after);
        p = aligned;
#ifdef MADV_HUGEPAGE
        madvise(p, size, MADV_HUGEPAGE);
#endif
    }
    std::lock_guard<std::mutex> hold(g_lock);
    ReservedBlocks()[p] = size;
    return p;
}

BOOL PrefetchVirtualMemory(void* address, size_t size)
{
    if (!address || size == 0) return FailWith(ERROR_INVALID_PARAMETER);
#ifdef MADV_POPULATE_WRITE
    return madvise(address, size, MADV_POPULATE_WRITE) == 0 ? 1 : FailWith(ERROR_NOT_ENOUGH_MEMORY);
#else
    return FailWith(ERROR_INVALID_PARAMETER);
#endif
}

BOOL VirtualFree(void* address, size_t size, DWORD freeType)
{
    if (!address || size != 0 || freeType != MEM_RELEASE) return FailWith(ERROR_INVALID_PARAMETER);
    size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = ReservedBlocks().find(address);
        if (it == ReservedBlocks().end()) return FailWith(ERROR_INVALID_PARAMETER);
        length = it->second;
        ReservedBlocks().erase(it);
    }
    return munmap(address, length) == 0 ? 1 : FailWith(ERROR_INVALID_PARAMETER);
}

} // namespace Win
