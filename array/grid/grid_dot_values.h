#pragma once
// The values of a spot in one image channel (GridDotValues) and the shared
// block of a spot's records, one per channel (GridDotData).
//
// A value of 1e100 or more is not defined (not measured); -1e100 or less is
// one that cannot be formed. Copies of a grid share the value blocks of
// their spots until one of them changes a value: every modifying access goes
// through GridDotData::MakeUnique, reading through the const accessors does
// not unshare.
//
// Decision kept in this file: a block always holds at least one channel
// record. A count below 1 (a stored record of 0 channels, a resize to 0)
// gives one default record, so that the diameter, the first channel's values
// and the drawing of a spot always have a record to read.

#include <cstddef>
#include <cstdint>
#include <memory>

class GridDotValues
{
    // The file records read and write the stored values as they are.
    friend class GridDot;

public:
    static constexpr double UNDEFINED = 1e100;
    static constexpr double NOT_FORMED = -1e100;

    // Value flags.
    enum : uint16_t
    {
        ALIGN_INTEGRATED = 0x0002,
        INTEGRATED = 0x0004,
        BACKGROUND = 0x0008,
    };
    // Quality word: bits 0-2 a bad-quality value 0-7, then the marks.
    enum : uint16_t
    {
        QUALITY_BAD_VALUE = 0x0007,
        QUALITY_MANUAL_OK = 0x0008,
        QUALITY_REPETITION_BELOW = 0x0010,
        QUALITY_REPETITION_ABOVE = 0x0020,
        QUALITY_SATURATION = 0x0040,
        QUALITY_HOMOGENITY = 0x0080,
        QUALITY_RATED = 0x00FF, // only the low byte rates a spot
    };

    // Plain getters and setters.
    double GetIntegral() const { return m_integral; }
    double GetBackground() const { return m_background; }
    double GetMedian() const { return m_median; }
    void SetMedian(double v) { m_median = v; }
    double GetFGDeviation() const { return m_fgDeviation; }
    void SetFGDeviation(double v) { m_fgDeviation = v; }
    double GetBGDeviation() const { return m_bgDeviation; }
    void SetBGDeviation(double v) { m_bgDeviation = v; }
    double GetReference() const { return m_reference; }
    void SetReference(double v) { m_reference = v; }
    double GetNormalized() const { return m_normalized; }
    void SetNormalized(double v) { m_normalized = v; }
    double GetBkgNormalized() const { return m_bkgNormalized; }
    void SetBkgNormalized(double v) { m_bkgNormalized = v; }
    double GetDeviation() const { return m_deviation; }
    uint16_t GetFlags() const { return m_flags; }
    short GetDiameter() const { return m_diameter; }
    void SetDiameter(short v) { m_diameter = v; }
    int32_t GetArea() const { return m_area; }
    void SetArea(int32_t v) { m_area = v; }
    int32_t GetSaturated() const { return m_saturated; }
    uint16_t GetQuality() const { return m_quality; }

    // Setters that keep the flags and the quality marks consistent.
    // Integral: flag INTEGRATED set, ALIGN_INTEGRATED cleared, the repetition
    // and homogeneity marks cleared.
    void SetIntegral(double v);
    // The integral of an alignment: ALIGN_INTEGRATED set, INTEGRATED cleared,
    // marks 0x0010 to 0x0080 cleared.
    void SetAlignIntegral(double v);
    // Flag BACKGROUND set, the repetition and homogeneity marks cleared.
    void SetBackground(double v);
    // Clears the homogeneity mark.
    void SetDeviation(double v);
    // Clears the saturation mark.
    void SetSaturated(int32_t n);

    void ClearIntegral();
    void ClearBackground();
    void ClearMedian() { m_median = UNDEFINED; }
    void ClearFGDeviation() { m_fgDeviation = UNDEFINED; }
    void ClearBGDeviation() { m_bgDeviation = UNDEFINED; }
    void ClearDeviation();
    void ClearSaturated();
    void ClearNormalized();
    // Every calculated value as new, except ALIGN_INTEGRATED, the diameter
    // and the area.
    void ClearCalculated();

    bool IsAlignIntegrated() const { return HasAllFlags(ALIGN_INTEGRATED); }
    bool IsIntegrated() const { return HasAllFlags(INTEGRATED); }
    bool HasBackground() const { return HasAllFlags(BACKGROUND); }
    void AddFlags(uint16_t m) { m_flags = uint16_t(m_flags | m); }
    void ClearFlags(uint16_t m) { m_flags = uint16_t(m_flags & ~m); }
    bool HasAllFlags(uint16_t m) const { return (m_flags & m) == m; }

    bool HasMedian() const { return m_median < UNDEFINED; }
    bool HasFGDeviation() const { return m_fgDeviation < UNDEFINED; }
    // A background measured over no pixel has no deviation either, and is
    // complete as it is.
    bool HasBGDeviation() const { return m_bgDeviation < UNDEFINED || HasNoBkgPixels(); }
    bool HasReference() const { return m_reference < UNDEFINED; }
    bool HasNormalized() const { return m_normalized < UNDEFINED; }
    bool HasDeviation() const { return m_deviation < UNDEFINED; }
    bool HasSaturated() const { return m_saturated > -1; }
    // Integrated over no pixel (a spot of diameter 0, or one wholly outside
    // the image): an empty measurement, which has no value of its own and
    // takes no part in a background, a reference or a normalisation.
    bool HasNoPixels() const { return IsIntegrated() && m_area <= 0; }
    // A background measured over no pixel (a ring or area that lies wholly
    // under other spots or outside the image): measured, but no value. It
    // reads 1e100 (not defined), and so do the values corrected by it.
    bool HasNoBkgPixels() const { return HasBackground() && m_background >= UNDEFINED; }
    // Integrated with background, and both deviations, the dot deviation and
    // the normalised value defined.
    bool IsCalculated() const;

    // Quality.
    short GetBadQualityValue() const { return short(m_quality & QUALITY_BAD_VALUE); }
    void SetBadQualityValue(short v)
    {
        m_quality = uint16_t((m_quality & ~QUALITY_BAD_VALUE) | (v & QUALITY_BAD_VALUE));
    }
    bool HasBadQualityValue() const { return (m_quality & QUALITY_BAD_VALUE) != 0; }
    bool HasManualOkQuality() const { return HasAllQualityFlags(QUALITY_MANUAL_OK); }
    void SetManualOkQuality(bool on) { SetQualityFlags(QUALITY_MANUAL_OK, on); }
    bool HasBadRepetitionBelowQuality() const
    {
        return HasAllQualityFlags(QUALITY_REPETITION_BELOW);
    }
    void SetBadRepetitionBelowQuality(bool on) { SetQualityFlags(QUALITY_REPETITION_BELOW, on); }
    bool HasBadRepetitionAboveQuality() const
    {
        return HasAllQualityFlags(QUALITY_REPETITION_ABOVE);
    }
    void SetBadRepetitionAboveQuality(bool on) { SetQualityFlags(QUALITY_REPETITION_ABOVE, on); }
    bool HasBadPixelSaturationQuality() const { return HasAllQualityFlags(QUALITY_SATURATION); }
    void SetBadPixelSaturationQuality(bool on) { SetQualityFlags(QUALITY_SATURATION, on); }
    bool HasBadHomogenityQuality() const { return HasAllQualityFlags(QUALITY_HOMOGENITY); }
    void SetBadHomogenityQuality(bool on) { SetQualityFlags(QUALITY_HOMOGENITY, on); }
    void SetQualityFlags(uint16_t m, bool on)
    {
        m_quality = on ? uint16_t(m_quality | m) : uint16_t(m_quality & ~m);
    }
    // The bits under the mask replaced by those of bits.
    void SetQualityFlagsInMask(uint16_t mask, uint16_t bits)
    {
        m_quality = uint16_t((m_quality & ~mask) | (bits & mask));
    }
    void SetQuality(uint16_t quality) { m_quality = quality; }
    bool HasAllQualityFlags(uint16_t m) const { return (m_quality & m) == m; }
    bool HasAllQualityFlagsInMask(uint16_t m, uint16_t bits) const
    {
        return (m_quality & m) == (bits & m);
    }
    bool HasSomeQualityFlags(uint16_t m) const { return (m_quality & m) != 0; }
    // The low byte rates the spot bad unless it is manually accepted.
    bool HasBadQuality() const
    {
        return (m_quality & QUALITY_RATED) != 0 && (m_quality & QUALITY_MANUAL_OK) == 0;
    }

    // Derived values (I integral, B background per pixel, A area); those
    // of a background of no pixel are not defined (1e100).
    double GetIntegralBkg() const
    {
        return HasNoBkgPixels() ? UNDEFINED : double(m_area) * m_background;
    }
    double GetIntegralMinusBkg() const
    {
        return HasNoBkgPixels() ? UNDEFINED : m_integral - double(m_area) * m_background;
    }
    // I / A without a test of A.
    double GetIntegralPerArea() const { return m_integral / double(m_area); }
    double GetIntegralPerAreaMinusBkg() const;
    double GetIntensity() const;
    double GetIntensityMinusBkg() const;
    double GetMean() const;
    double GetMeanMinusBkg() const;
    double GetMedianMinusBkg() const;
    double GetDeviationPerMean() const;
    double GetSaturatedPerArea() const;
    double GetNormalizedPercent() const;
    double GetLogNormalized() const;

    // The value is defined: strictly between -1e100 and 1e100.
    static bool IsDefined(double v) { return v > NOT_FORMED && v < UNDEFINED; }

private:
    bool WithBackground() const { return HasAllFlags(INTEGRATED | BACKGROUND); }

    double m_integral = 0;
    double m_background = 0;
    double m_median = UNDEFINED;
    double m_fgDeviation = UNDEFINED;
    double m_bgDeviation = UNDEFINED;
    double m_reference = UNDEFINED;
    double m_normalized = UNDEFINED;
    double m_bkgNormalized = 0;
    double m_deviation = UNDEFINED;
    uint16_t m_flags = 0;
    short m_diameter = 0;
    int32_t m_area = 0;
    int32_t m_saturated = 0;
    uint16_t m_quality = 0;
};

// A const member of GridDotValues that delivers one value.
using GridDotValuesGetter = double (GridDotValues::*)() const;

class GridDotData
{
    struct Block;

public:
    // The value blocks of many spots in one allocation (the spots of a
    // spotting matrix read from a file or given a new channel count): each
    // spot that takes a block of the pool holds it as a block of its own,
    // shared and unshared as any other; the allocation goes when its last
    // block and the pool are gone. The first block taken sets the pool's
    // channel count; a spot of another count gets a block of its own.
    class Pool
    {
    public:
        explicit Pool(size_t blocks) : m_blocks(blocks) {}
        ~Pool();
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;

    private:
        friend class GridDotData;
        struct Head;
        // The next block of count records (default records, or with
        // `overwrite` records left for the caller to set), or null (another
        // count, none left, no memory).
        Block* Take(short count, bool overwrite = false);

        size_t m_blocks;
        size_t m_next = 0;
        short m_count = 0;
        Head* m_head = nullptr;
        size_t m_stride = 0;
    };

    // One channel of default values. New spots share one block of them
    // until they change a value, so that making a matrix's dots costs no
    // block of its own per dot.
    GridDotData();
    // count default records (at least one).
    explicit GridDotData(short count);
    // Copies share the block; a moved-from holder keeps a block of its own.
    GridDotData(const GridDotData& other);
    GridDotData& operator=(const GridDotData& other);
    GridDotData(GridDotData&& other) noexcept;
    GridDotData& operator=(GridDotData&& other) noexcept;
    ~GridDotData();

    short GetChannels() const { return m_block->count; }
    // Channel arguments are not range-checked: callers keep them below
    // GetChannels().
    const GridDotValues& operator[](short channel) const { return Values(m_block)[channel]; }
    // Unshares the block first.
    GridDotValues& Modify(short channel)
    {
        MakeUnique();
        return Values(m_block)[channel];
    }
    const GridDotValues* begin() const { return Values(m_block); }
    const GridDotValues* end() const { return Values(m_block) + m_block->count; }

    // The copy-on-write step: a block used by another holder is replaced by
    // a private copy; nothing for the only holder.
    void MakeUnique();
    // A new block of count default records (at least one) in place of the
    // present one, from the pool where it has one; false when it could not
    // be made (the old one stays).
    // With `overwrite`, a block from the pool comes with its records unset:
    // the caller sets every field of every record before any is read (a
    // file reader decoding whole records); a block made elsewhere holds
    // defaults all the same.
    bool Reset(short count, Pool* pool = nullptr, bool overwrite = false);

    // Whether two holders share one block, and how many holders it has.
    bool SharesWith(const GridDotData& other) const { return m_block == other.m_block; }
    long UseCount() const { return long(m_block->holders); }

private:
    // A block's head; its count records follow it.
    struct Block
    {
        uint32_t holders;
        short count;
        Pool::Head* pool; // the pool's allocation it lies in, null for its own
    };
    static_assert(sizeof(Block) % alignof(double) == 0);
    static GridDotValues* Values(Block* block)
    {
        return reinterpret_cast<GridDotValues*>(reinterpret_cast<char*>(block) + sizeof(Block));
    }
    static size_t BlockBytes(short count)
    {
        return sizeof(Block) + size_t(count) * sizeof(GridDotValues);
    }
    // count default records after a head in memory of BlockBytes(count).
    static Block* Construct(void* memory, short count, Pool::Head* pool);
    static Block* Make(short count);
    static Block* DefaultBlock();
    static void Release(Block* block);

    Block* m_block;
};
