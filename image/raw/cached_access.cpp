/*
 * Keeps a limited number of image lines in memory and reads the rest from the file on demand.
 * m_lineTable maps a line to its slot and m_slots maps back; loadLine changes both together. A
 * filled slot is either on the linked list of evictable lines or held back as protected by the set
 * rehash defines. A miss takes a free slot first, then the list's head, then a protected slot in
 * rotation. Construction must have found storage, which valid reports, before lines can be served.
 */
#include "image/raw/cached_access.h"

#include "base/progress.h"
#include "image/access/image_file_access.h"
#include "platform/sv/application.h"
#include "platform/win/memory_status.h"

#include <algorithm>
#include <cstring>
#include <new>

uint32_t CachedAccess::cacheMaxMemSize = 41943040;
uint32_t CachedAccess::cacheMaxSize = 83886080;

uint32_t CachedAccess::MachineMaxMemSize()
{
    // A quarter leaves room for several images open at once, their
    // pictures and everything else of the program and the machine.
    Win::MEMORYSTATUS status;
    Win::GlobalMemoryStatus(&status);
    const uint64_t quarter = uint64_t(status.dwTotalPhys) / 4;
    // Clamped in 64 bits before narrowing: 2 GiB of memory gives 512 MiB, while 40 MiB would give
    // 10 and is raised to 14 MiB.
    return uint32_t(std::clamp<uint64_t>(quarter, uint64_t(14) << 20, 0xFFFFFFFFu));
}

namespace {

int BytesPerPixelOf(ImageFileAccess* access)
{
    return access ? access->GetFormatInfo().GetBytesPerPixel() : 0;
}

} // namespace

// The larger screen side plus 16 is the floor, the image height the ceiling. With the smallest
// budget of 22 MiB and lines of 30000 bytes, 768 lines fit, so a 1920 by 1080 screen raises the
// count to 1936. An empty line size also falls back to the floor.
uint16_t CachedAccess::PlannedLineCount(uint32_t lineSize, int32_t height)
{
    const SV::T_SIZE<short> screen = SV::Application::GetScreenSizePixel();
    const uint32_t minimum = uint32_t(std::max<int>(screen.Width(), screen.Height())) + 16;
    Win::MEMORYSTATUS status;
    Win::GlobalMemoryStatus(&status);
    const uint64_t budget = std::max<uint64_t>(status.dwAvailPageFile / 2, kMinimumBudget);
    const uint64_t budgetLines = lineSize ? budget / lineSize : 0;
    uint64_t count = budgetLines > kBudgetLines ? std::max<uint64_t>(minimum, kBudgetLines)
                                                : std::max<uint64_t>(minimum, budgetLines);
    count = std::min<uint64_t>(count, uint64_t(std::max(height, 0)));
    // Keeps every slot index below npos, which marks "no slot" in the table and the links.
    return uint16_t(std::min<uint64_t>(count, npos - 1));
}

CachedAccess::CachedAccess(ImageFileAccess* access)
    : ImageRawAccess(BytesPerPixelOf(access), access ? access->GetFormatInfo().GetWidth() : 0,
                     access ? access->GetFormatInfo().GetHeight() : 0, false, access)
{
    if (!access || m_lineSize == 0 || m_height == 0) return;
    const SV::T_SIZE<short> screen = SV::Application::GetScreenSizePixel();
    const uint16_t minimum = uint16_t(std::min<int32_t>(
        std::max<int>(screen.Width(), screen.Height()) + 16, std::max<int32_t>(m_height, 1)));
    // When memory is short the count is halved down to the floor: 8160, 4080, 2040, then 1936 for
    // a floor of 1936. The floor itself is tried once before giving up.
    uint16_t count = PlannedLineCount(m_lineSize, m_height);
    for (;;) {
        if (allocate(count)) break;
        if (count <= minimum) return; // no storage: not valid
        count = std::max<uint16_t>(uint16_t(count / 2), minimum);
    }
    m_lineTable.assign(size_t(m_height), npos);
    // The hand is advanced before use, so the first forced eviction takes slot 0.
    m_hand = uint16_t(m_count - 1);
}

CachedAccess::~CachedAccess()
{
    for (ByteMemory* block : m_blocks)
        delete block;
}

// Starts by dropping all earlier storage, so it can be called again with a smaller count. Lines of
// 30000 bytes go 489 to a block, so 1936 slots need four blocks. m_count is set only once every
// block exists.
bool CachedAccess::allocate(uint16_t count)
{
    for (ByteMemory* block : m_blocks)
        delete block;
    m_blocks.clear();
    m_slots.clear();
    m_count = 0;
    if (count == 0) return false;
    // A line longer than a block gets a block of its own.
    const uint32_t perBlock = std::max<uint32_t>(kBlockSize / m_lineSize, 1);
    try {
        m_slots.resize(count);
        m_free.clear();
        m_free.reserve(count);
    } catch (const std::bad_alloc&) {
        m_slots.clear();
        return false;
    }
    uint32_t made = 0;
    while (made < count) {
        const uint32_t lines = std::min<uint32_t>(perBlock, count - made);
        auto* block = new (std::nothrow) ByteMemory;
        if (!block || !block->Allocate(size_t(lines) * m_lineSize)) {
            delete block;
            for (ByteMemory* b : m_blocks)
                delete b;
            m_blocks.clear();
            m_slots.clear();
            return false;
        }
        m_blocks.push_back(block);
        for (uint32_t i = 0; i < lines; ++i)
            m_slots[made + i].bytes = block->get() + size_t(i) * m_lineSize;
        made += lines;
    }
    m_count = count;
    // Slot 0 is taken first.
    for (uint32_t i = count; i-- > 0;)
        m_free.push_back(uint16_t(i));
    m_head = m_tail = npos;
    return true;
}

bool CachedAccess::valid() const
{
    return m_count > 0 && !m_lineTable.empty();
}

bool CachedAccess::IsCached(int32_t y) const
{
    return y >= 0 && y < m_height && !m_lineTable.empty() && m_lineTable[size_t(y)] != npos;
}

// Both ends belong to the set: first 10, last 30 and step 5 protect 10, 15, 20, 25 and 30, but not
// 12. A free slot's line of -1 fails the first test while m_first is not negative.
bool CachedAccess::isProtected(int32_t line) const
{
    return line >= m_first && line <= m_last && (line - m_first) % m_step == 0;
}

void CachedAccess::unlink(uint16_t s) const
{
    Slot& slot = m_slots[s];
    if (!slot.listed) return;
    if (slot.prev != npos)
        m_slots[slot.prev].next = slot.next;
    else
        m_head = slot.next;
    if (slot.next != npos)
        m_slots[slot.next].prev = slot.prev;
    else
        m_tail = slot.prev;
    slot.prev = slot.next = npos;
    slot.listed = false;
}

// The tail is the newest entry. A cache hit does not move a slot, so the order is that of loading,
// not of last use.
void CachedAccess::append(uint16_t s) const
{
    Slot& slot = m_slots[s];
    if (slot.listed) return;
    slot.prev = m_tail;
    slot.next = npos;
    if (m_tail != npos)
        m_slots[m_tail].next = s;
    else
        m_head = s;
    m_tail = s;
    slot.listed = true;
}

// With force false it refuses to evict a protected line, which lets rehash fill the set without
// pushing out its own lines.
bool CachedAccess::loadLine(int32_t y, bool force) const
{
    uint16_t s;
    if (!m_free.empty()) {
        s = m_free.back();
        m_free.pop_back();
    } else if (m_head != npos) {
        // The oldest line outside the protected set goes.
        s = m_head;
        unlink(s);
    } else {
        // Every slot holds a protected line.
        if (!force) return false;
        m_hand = uint16_t((m_hand + 1) % m_count);
        s = m_hand;
    }
    Slot& slot = m_slots[s];
    // The old line is forgotten before the read overwrites its bytes, otherwise a failed read
    // would leave the table pointing at spoiled data.
    if (slot.line >= 0) m_lineTable[size_t(slot.line)] = npos;
    slot.line = -1;
    // Straight into the slot; a failed read leaves it free.
    if (m_fileAccess->ReadLine(y, slot.bytes) != XERR_NONE) {
        m_free.push_back(s);
        return false;
    }
    slot.line = y;
    m_lineTable[size_t(y)] = s;
    // A protected line stays off the list and so can only be evicted through the hand. An
    // unprotected line that took a protected slot is listed, and the next miss reuses that slot
    // first.
    if (!isProtected(y)) append(s);
    return true;
}

// The pointer leads into the slot itself, so it holds the line only until a later miss reuses that
// slot. Callers needing several lines at once should use copyLine.
const void* CachedAccess::getLine(int32_t y) const
{
    if (y < 0 || y >= m_height || !valid()) return nullptr;
    uint16_t s = m_lineTable[size_t(y)];
    if (s == npos) {
        if (!loadLine(y, true)) return nullptr;
        s = m_lineTable[size_t(y)];
    }
    return m_slots[s].bytes;
}

const void* CachedAccess::peekLine(int32_t y) const
{
    if (!IsCached(y) || !valid()) return nullptr;
    return m_slots[m_lineTable[size_t(y)]].bytes;
}

// A miss bypasses the slots, so nothing is evicted and pointers from getLine keep their contents.
// The buffer must hold m_lineSize bytes.
bool CachedAccess::copyLine(int32_t y, void* buffer) const
{
    if (y < 0 || y >= m_height || !valid()) return false;
    const uint16_t s = m_lineTable[size_t(y)];
    if (s != npos) {
        std::memcpy(buffer, m_slots[s].bytes, m_lineSize);
        return true;
    }
    return m_fileAccess->ReadLine(y, buffer) == XERR_NONE;
}

void CachedAccess::setLine(int32_t y, const void* line)
{
    if (y < 0 || y >= m_height || !line || !m_fileAccess) return;
    (void)m_fileAccess->WriteLine(line);
}

bool CachedAccess::rehash(int step, int32_t first, int32_t last)
{
    if (step <= 0 || last < first || !valid()) return true;
    if ((int64_t(last) - first) / step + 1 > int64_t(m_count) - 16) return true;
    m_first = first;
    m_last = last;
    m_step = step;
    // The unprotected list anew: protected lines leave it, the others keep
    // their order, lines that lost their protection come last.
    std::vector<uint16_t> order;
    // The order is copied first because unlink clears the links the walk follows.
    order.reserve(m_count);
    for (uint16_t s = m_head; s != npos; s = m_slots[s].next)
        order.push_back(s);
    for (uint16_t s : order)
        unlink(s);
    for (uint16_t s : order)
        if (!isProtected(m_slots[s].line)) append(s);
    // Slots off the list here were protected under the former set; those no longer protected
    // become evictable.
    for (uint16_t s = 0; s < m_count; ++s)
        if (m_slots[s].line >= 0 && !m_slots[s].listed && !isProtected(m_slots[s].line)) append(s);
    XProgress::SetStatusText("Reloading image data...");
    bool ok = true;
    uint32_t loads = 0;
    for (int64_t line = first; line < last && loads < m_count; line += step, ++loads) {
        if (IsCached(int32_t(line))) continue;
        if (!loadLine(int32_t(line), false)) {
            ok = false;
            break;
        }
    }
    XProgress::SetStatusText(SV::String());
    return ok;
}

int32_t CachedAccess::getFreeLines() const
{
    return int32_t(m_count) - (m_last - m_first) / m_step - 1;
}
