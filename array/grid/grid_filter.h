#pragma once
// Filters of the grid walks and the result tables. GridFilter decides which
// nodes a companion visitor enters (the base includes everything);
// GridSelectionFilter includes the array and every selected node. A
// GridDotFilter excludes dots by their type marks and by their quality from
// a result table.

#include "base/persist/load_data.h"

#include <cstdint>

class GridArray;
class GridDot;
class GridField;
class GridFieldMatrix;
class GridSpottingMatrix;

class GridFilter
{
public:
    GridFilter() = default;
    GridFilter(const GridFilter&) = default;
    GridFilter& operator=(const GridFilter&) = default;
    virtual ~GridFilter();

    virtual bool IncludeArray(const GridArray& array) const;
    virtual bool IncludeField(const GridField& field) const;
    virtual bool IncludeFieldMatrix(const GridFieldMatrix& matrix) const;
    virtual bool IncludeSpottingMatrix(const GridSpottingMatrix& matrix) const;
    virtual bool IncludeDot(const GridDot& dot) const;
};

class GridSelectionFilter : public GridFilter
{
public:
    bool IncludeArray(const GridArray& array) const override;
    bool IncludeField(const GridField& field) const override;
    bool IncludeFieldMatrix(const GridFieldMatrix& matrix) const override;
    bool IncludeSpottingMatrix(const GridSpottingMatrix& matrix) const override;
    bool IncludeDot(const GridDot& dot) const override;
};

class GridDotFilter : public XLoadData
{
public:
    // Excluded dot types (only the high byte): 0x0100 empty, 0x0200 guide,
    // 0x0800 control, 0x1000 background, 0x2000 reference. Excluded quality
    // (only the low byte): bits 0-2 the bad value level, 0x08 manually
    // accepted dots not included, 0x10 and 0x20 bad repetition below and
    // above, 0x40 pixel saturation, 0x80 bad homogeneity.
    enum : uint16_t
    {
        TYPES = 0xFF00,
        QUALITY = 0x00FF,
        QUALITY_ALL_BAD = 0x00B1,
    };

    GridDotFilter() = default;
    // The bits 0x0100, 0x0200, 0x1000 and 0x2000 of the flags as excluded
    // types; bit 0x0004 excludes bad quality (0xB1).
    explicit GridDotFilter(int flags);
    GridDotFilter(unsigned short types, short quality);
    GridDotFilter(const GridDotFilter&) = default;
    GridDotFilter& operator=(const GridDotFilter&) = default;
    ~GridDotFilter() override;
    bool operator==(const GridDotFilter& o) const
    {
        return m_types == o.m_types && m_quality == o.m_quality;
    }
    bool operator!=(const GridDotFilter& o) const { return !(*this == o); }

    uint16_t GetExcludeDotTypes() const { return m_types; }
    uint16_t GetExcludeDotQuality() const { return m_quality; }

    // An excluded type bit, or a quality byte and a bad quality in some
    // channel.
    bool ExcludeDot(const GridDot& dot) const;
    bool IsExcludedDotType(const GridDot& dot) const;
    bool IsExcludedDotQuality(const GridDot& dot) const;

    bool HasExcludeEmpty() const { return (m_types & 0x0100) != 0; }
    bool HasExcludeGuide() const { return (m_types & 0x0200) != 0; }
    bool HasExcludeBkg() const { return (m_types & 0x1000) != 0; }
    bool HasExcludeRef() const { return (m_types & 0x2000) != 0; }
    bool HasExcludeDotTypes(uint16_t mask) const { return (m_types & mask) == mask; }
    void SetExcludeEmpty(bool on) { SetExcludeDotType(0x0100, on); }
    void SetExcludeGuide(bool on) { SetExcludeDotType(0x0200, on); }
    void SetExcludeBkg(bool on) { SetExcludeDotType(0x1000, on); }
    void SetExcludeRef(bool on) { SetExcludeDotType(0x2000, on); }
    // Sets the mask's high-byte bits, or clears all of the mask's bits.
    void SetExcludeDotType(uint16_t mask, bool on);
    void SetExcludeDotTypes(uint16_t mask) { m_types = uint16_t(mask & TYPES); }

    bool HasExcludeBad() const { return (m_quality & QUALITY) != 0; }
    void SetExcludeBad(bool on) { m_quality = on ? 0x00FF : 0; }
    bool HasExcludeBadValue() const { return (m_quality & 0x07) != 0; }
    short GetExcludeBadValue() const { return short(m_quality & 0x07); }
    void SetExcludeBadValue(short v) { m_quality = uint16_t((m_quality & ~0x07) | (v & 0x07)); }
    bool HasIncludeManualOk() const { return (m_quality & 0x08) == 0; }
    void SetIncludeManualOk(bool on) { SetQualityBit(0x08, !on); }
    bool HasExcludeBadRepetitionBelow() const { return (m_quality & 0x10) != 0; }
    void SetExcludeBadDuplLow(bool on) { SetQualityBit(0x10, on); }
    bool HasExcludeBadRepetitionAbove() const { return (m_quality & 0x20) != 0; }
    void SetExcludeBadDuplHigh(bool on) { SetQualityBit(0x20, on); }
    bool HasExcludeBadHomogenity() const { return (m_quality & 0x80) != 0; }
    void SetExcludeBadHomogenity(bool on) { SetQualityBit(0x80, on); }
    void SetExcludeDotQuality(short quality) { m_quality = uint16_t(quality & QUALITY); }
    void SetExcludeDotQualityInMask(uint16_t mask, uint16_t values)
    {
        m_quality = uint16_t((m_quality & ~mask) | (values & mask));
    }

    // Tag 1 the excluded types (unsigned 16-bit), tag 2 the quality word
    // (signed 16-bit).
    void Registrate(XLoadList* list, short mode, void* user) override;

private:
    void SetQualityBit(uint16_t bit, bool on)
    {
        m_quality = on ? uint16_t(m_quality | bit) : uint16_t(m_quality & ~bit);
    }

    uint16_t m_types = 0;
    uint16_t m_quality = 0;
};
