/*
 * Implements the measured values of one spot channel and the reference-counted block that holds a
 * spot's channel records. The record's setters and clearers keep value, flags and quality marks in
 * step, and the derived getters test those flags before they compute, returning 1e100 where an
 * input is missing. A block starts with one holder, copies only raise that count, and Release
 * frees the memory when the count reaches zero. Blocks come from a pool, from malloc or from one
 * static default block, so a holder always points at a valid block and a null check is never
 * needed.
 */
#include "array/grid/grid_dot_values.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace {

constexpr double kZero = 1e-10;

} // namespace

// Unlike SetAlignIntegral this leaves the saturation mark standing; SetSaturated clears that one.
void GridDotValues::SetIntegral(double v)
{
    m_integral = v;
    AddFlags(INTEGRATED);
    ClearFlags(ALIGN_INTEGRATED);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_HOMOGENITY,
                    false);
}

// With INTEGRATED cleared, GetMean, GetIntensity and the background-corrected integral getters
// return 1e100, while GetIntegral still delivers the value.
void GridDotValues::SetAlignIntegral(double v)
{
    m_integral = v;
    AddFlags(ALIGN_INTEGRATED);
    ClearFlags(INTEGRATED);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_SATURATION |
                        QUALITY_HOMOGENITY,
                    false);
}

// The value is per pixel, since the getters multiply it by the area. Passing 1e100 still sets the
// flag, which is how HasNoBkgPixels recognises a background measured over no pixel.
void GridDotValues::SetBackground(double v)
{
    m_background = v;
    AddFlags(BACKGROUND);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_HOMOGENITY,
                    false);
}

void GridDotValues::SetDeviation(double v)
{
    m_deviation = v;
    SetQualityFlags(QUALITY_HOMOGENITY, false);
}

void GridDotValues::SetSaturated(int32_t n)
{
    m_saturated = n;
    SetQualityFlags(QUALITY_SATURATION, false);
}

void GridDotValues::ClearIntegral()
{
    m_integral = 0;
    ClearFlags(INTEGRATED);
    m_fgDeviation = UNDEFINED;
}

void GridDotValues::ClearBackground()
{
    m_background = 0;
    ClearFlags(BACKGROUND);
    m_bgDeviation = UNDEFINED;
}

void GridDotValues::ClearDeviation()
{
    m_deviation = UNDEFINED;
    SetQualityFlags(QUALITY_HOMOGENITY, false);
}

void GridDotValues::ClearSaturated()
{
    m_saturated = -1;
    SetQualityFlags(QUALITY_SATURATION, false);
}

void GridDotValues::ClearNormalized()
{
    m_reference = UNDEFINED;
    m_normalized = UNDEFINED;
    m_bkgNormalized = 0;
}

void GridDotValues::ClearCalculated()
{
    ClearFlags(INTEGRATED | BACKGROUND);
    m_integral = 0;
    m_background = 0;
    m_median = UNDEFINED;
    m_fgDeviation = UNDEFINED;
    m_bgDeviation = UNDEFINED;
    m_deviation = UNDEFINED;
    m_reference = UNDEFINED;
    m_normalized = UNDEFINED;
    m_bkgNormalized = 0;
    m_saturated = -1;
    // The whole word goes, including the manual acceptance and the bad-quality value, not just the
    // marks that the setters clear.
    m_quality = 0;
}

bool GridDotValues::IsCalculated() const
{
    return WithBackground() && HasFGDeviation() && HasBGDeviation() && HasDeviation() &&
           HasNormalized();
}

double GridDotValues::GetIntegralPerAreaMinusBkg() const
{
    if (!IsIntegrated() || HasNoBkgPixels()) return UNDEFINED;
    if (m_area == 0) return 0;
    // The background is scaled to the area before subtraction: integral 500, background 2 and area
    // 100 give (500 - 200) / 100 = 3.
    if (WithBackground()) return (m_integral - m_background * double(m_area)) / double(m_area);
    return m_integral / double(m_area);
}

double GridDotValues::GetIntensity() const
{
    return IsIntegrated() ? m_integral : UNDEFINED;
}

double GridDotValues::GetIntensityMinusBkg() const
{
    if (!IsIntegrated() || HasNoBkgPixels()) return UNDEFINED;
    return WithBackground() ? m_integral - double(m_area) * m_background : m_integral;
}

double GridDotValues::GetMean() const
{
    if (!IsIntegrated()) return UNDEFINED;
    return m_area == 0 ? 0 : m_integral / double(m_area);
}

double GridDotValues::GetMeanMinusBkg() const
{
    if (!IsIntegrated() || HasNoBkgPixels()) return UNDEFINED;
    if (m_area == 0) return 0;
    const double mean = m_integral / double(m_area);
    return WithBackground() ? mean - m_background : mean;
}

// Needs no integral, so it tests the BACKGROUND flag alone where the integral getters use
// WithBackground.
double GridDotValues::GetMedianMinusBkg() const
{
    if (!HasMedian() || HasNoBkgPixels()) return UNDEFINED;
    return HasBackground() ? m_median - m_background : m_median;
}

double GridDotValues::GetDeviationPerMean() const
{
    if (!HasDeviation() || !IsIntegrated()) return UNDEFINED;
    const double m = GetIntegralPerAreaMinusBkg();
    if (!IsDefined(m)) return UNDEFINED;
    // The mean is background-corrected and may be negative or near zero, hence the absolute values
    // and the limit. An area of 0 gives a mean of 0 and so ends as undefined.
    return std::fabs(m) > kZero ? std::fabs(m_deviation / m) : UNDEFINED;
}

double GridDotValues::GetSaturatedPerArea() const
{
    if (m_saturated <= -1) return UNDEFINED;
    return m_area == 0 ? 0 : double(m_saturated) / double(m_area);
}

double GridDotValues::GetNormalizedPercent() const
{
    return HasNormalized() ? m_normalized * 100 : UNDEFINED;
}

double GridDotValues::GetLogNormalized() const
{
    if (!HasNormalized()) return UNDEFINED;
    // Zero and negative values have no logarithm and give -1e100, distinct from the 1e100 of a
    // missing value. A normalized value of 8 gives 3, 0.25 gives -2.
    if (m_normalized < kZero) return NOT_FORMED;
    return std::log2(m_normalized);
}

// ------------------------------------------------------------------- block

static_assert(std::is_trivially_destructible_v<GridDotValues>,
              "value blocks are given back without running destructors");
static_assert(alignof(GridDotValues) <= alignof(std::max_align_t));

// The head of a pool's allocation: the blocks handed out and not yet given
// back, and the pool itself while it lives.
struct GridDotData::Pool::Head
{
    uint32_t live;
};

namespace {

// The head is padded to the strictest alignment, so that the first block behind it is aligned as
// malloc memory would be.
constexpr size_t kPoolHead = alignof(std::max_align_t) > sizeof(uint32_t)
                                 ? alignof(std::max_align_t)
                                 : sizeof(uint32_t);

} // namespace

GridDotData::Pool::~Pool()
{
    // The pool counts as one user of its allocation. If spots still hold blocks, the memory
    // outlives the pool and the last Release frees it.
    if (m_head && --m_head->live == 0) std::free(m_head);
}

GridDotData::Block* GridDotData::Pool::Take(short count, bool overwrite)
{
    if (m_next >= m_blocks) return nullptr;
    if (!m_head) {
        if (count < 1) return nullptr;
        m_count = count;
        m_stride = BlockBytes(count);
        void* memory = std::malloc(kPoolHead + m_blocks * m_stride);
        if (!memory) {
            // Makes each later Take fail at the first test instead of trying the allocation again;
            // Reset then falls back to single blocks.
            m_blocks = 0;
            return nullptr;
        }
        m_head = static_cast<Head*>(memory);
        m_head->live = 1;
    }
    // A refused count uses up no block, as m_next has not moved yet.
    if (count != m_count) return nullptr;
    char* at = reinterpret_cast<char*>(m_head) + kPoolHead + m_next++ * m_stride;
    ++m_head->live;
    // Only the block head is set here; the records stay raw memory until the caller fills them.
    if (overwrite) return new (at) Block{1, count, m_head};
    return Construct(at, count, m_head);
}

GridDotData::Block* GridDotData::Construct(void* memory, short count, Pool::Head* pool)
{
    Block* block = new (memory) Block{1, count, pool};
    GridDotValues* values = Values(block);
    for (short i = 0; i < count; ++i)
        new (values + i) GridDotValues();
    return block;
}

GridDotData::Block* GridDotData::Make(short count)
{
    void* memory = std::malloc(BlockBytes(count));
    return memory ? Construct(memory, count, nullptr) : nullptr;
}

GridDotData::Block* GridDotData::DefaultBlock()
{
    // Held by itself for good: never given back.
    alignas(std::max_align_t) static unsigned char memory[sizeof(Block) + sizeof(GridDotValues)];
    // The initial holder count of 1 belongs to nobody and is never released, so the count cannot
    // fall to 0 and free never sees this static memory. It also makes every spot on this block
    // look shared, so MakeUnique copies before a change.
    static Block* const block = Construct(memory, 1, nullptr);
    return block;
}

void GridDotData::Release(Block* block)
{
    if (--block->holders != 0) return;
    if (Pool::Head* pool = block->pool) {
        // A returned pool block is not handed out again, because m_next only grows. With two
        // blocks taken live is 3; it reaches 0 after both releases and the pool's destructor, in
        // whatever order.
        if (--pool->live == 0) std::free(pool);
    } else {
        std::free(block);
    }
}

GridDotData::GridDotData() : m_block(DefaultBlock())
{
    ++m_block->holders;
}

// Starts on the default block, so if Reset finds no memory the object is still valid, with one
// channel.
GridDotData::GridDotData(short count) : GridDotData()
{
    Reset(count);
}

GridDotData::GridDotData(const GridDotData& other) : m_block(other.m_block)
{
    ++m_block->holders;
}

GridDotData& GridDotData::operator=(const GridDotData& other)
{
    // Raised before the release, so that self-assignment cannot free the block it is about to
    // keep.
    ++other.m_block->holders;
    Release(m_block);
    m_block = other.m_block;
    return *this;
}

GridDotData::GridDotData(GridDotData&& other) noexcept : m_block(other.m_block)
{
    other.m_block = DefaultBlock();
    ++other.m_block->holders;
}

GridDotData& GridDotData::operator=(GridDotData&& other) noexcept
{
    // Swapping leaves both holder counts right; the old block goes when the other object lets go
    // of it.
    if (this != &other) std::swap(m_block, other.m_block);
    return *this;
}

GridDotData::~GridDotData()
{
    Release(m_block);
}

bool GridDotData::Reset(short count, Pool* pool, bool overwrite)
{
    count = std::max<short>(count, 1);
    Block* block = pool ? pool->Take(count, overwrite) : nullptr;
    if (!block) block = Make(count);
    if (!block) return false;
    // The old block is released only once the new one exists, so a failure leaves the values
    // intact. On success they are dropped, not carried over.
    Release(m_block);
    m_block = block;
    return true;
}

void GridDotData::MakeUnique()
{
    if (m_block->holders <= 1) return;
    // The copy is always an allocation of its own, even if the shared block lies in a pool.
    Block* copy = Make(m_block->count);
    // Without memory for a copy the values stay shared: a change would then
    // show in every copy, which is less harm than losing the values.
    if (!copy) return;
    std::copy(Values(m_block), Values(m_block) + m_block->count, Values(copy));
    // Other holders remain at this point, so this only lowers the count and frees nothing.
    Release(m_block);
    m_block = copy;
}
