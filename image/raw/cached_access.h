#pragma once
// The line cache over an image file too large to hold in memory: lines are
// read through the file access on demand into cache slots (heap blocks of at
// most 14 MiB holding whole lines) and evicted oldest first. A protected set
// of lines (every step-th line from first to last, set by rehash) is kept
// while other slots exist; when every slot holds a protected line a read
// still succeeds by evicting one of them in turn. Finding a slot for a miss
// takes constant time: free slots and unprotected slots are kept in lists.
//
// The cache changes inside its const line reads: it is not shared between
// threads.

#include "image/raw/image_raw_access.h"

#include <cstdint>
#include <vector>

class CachedAccess : public ImageRawAccess
{
public:
    static constexpr uint16_t npos = 65535;
    // Most slots made from the memory budget (a screen's lines may need more).
    static constexpr uint16_t kBudgetLines = 8160;
    static constexpr uint32_t kBlockSize = 0xE00000;      // 14 MiB
    static constexpr uint32_t kMinimumBudget = 0x1600000; // 22 MiB

    // Over the file access's image: size and pixel layout from its header.
    explicit CachedAccess(ImageFileAccess* access);
    ~CachedAccess() override;

    const void* getLine(int32_t y) const override;
    // Hands the line to the file access's writeLine (lines in order).
    void setLine(int32_t y, const void* line) override;
    // A line not in the cache is read straight into the buffer.
    bool copyLine(int32_t y, void* buffer) const override;
    const void* peekLine(int32_t y) const override;
    bool valid() const override;
    bool rehash(int step, int32_t first, int32_t last) override;
    int32_t getFreeLines() const override;

    uint16_t GetCacheLineCount() const { return m_count; }
    bool IsCached(int32_t y) const;

    // Images of at most this many bytes are held in memory (initially
    // 40 MiB; "MaxMemSize" of VexaImg.ini, or MachineMaxMemSize where the
    // file gives none).
    static uint32_t GetCacheMaxMemSize() { return cacheMaxMemSize; }
    static void SetCacheMaxMemSize(uint32_t bytes) { cacheMaxMemSize = bytes; }
    // The limit the machine's memory gives: a quarter of its physical
    // memory, at least 14 MiB and at most the largest limit (4 GiB - 1).
    static uint32_t MachineMaxMemSize();
    // The cache size limit ("MaxCacheSize"), stored and read by nothing else
    // (initially 80 MiB).
    static uint32_t GetCacheMaxSize() { return cacheMaxSize; }
    static void SetCacheMaxSize(uint32_t bytes) { cacheMaxSize = bytes; }

    // The slots a cache over lines of lineSize bytes and height lines gets
    // (before allocation), from the screen and the available memory.
    static uint16_t PlannedLineCount(uint32_t lineSize, int32_t height);

private:
    struct Slot
    {
        int32_t line = -1; // -1: free
        unsigned char* bytes = nullptr;
        uint16_t prev = npos; // the list of unprotected slots, oldest first
        uint16_t next = npos;
        bool listed = false;
    };

    bool allocate(uint16_t count);
    bool isProtected(int32_t line) const;
    void unlink(uint16_t slot) const;
    void append(uint16_t slot) const;
    bool loadLine(int32_t y, bool force) const;

    static uint32_t cacheMaxMemSize;
    static uint32_t cacheMaxSize;

    std::vector<ByteMemory*> m_blocks;
    mutable std::vector<Slot> m_slots;
    mutable std::vector<uint16_t> m_lineTable;
    mutable std::vector<uint16_t> m_free; // free slots, the next one last
    mutable uint16_t m_head = npos;
    mutable uint16_t m_tail = npos;
    uint16_t m_count = 0;
    mutable uint16_t m_hand = 0;
    int32_t m_first = 0;
    int32_t m_last = 0;
    int m_step = 1;
};
