#pragma once
// A spot of an array grid: the leaf of the grid, one printed spot of a probe
// at a position on the image. It carries the type marks its spotting
// matrix's repeat pattern gives it (empty, guide, lettered, control) and
// the background and reference marks, texts that identify it, its feature
// (the probe it belongs to, array/quantify/array_feature.h) and one value
// record per image channel, shared copy on write with the copies of the
// grid (grid_dot_values.h).
//
// A spot lives in the dot array of its spotting matrix (its owner, set by
// the matrix); its storage index, row and column follow from its address,
// and everything that needs the description, the labels or the neighbours
// goes through the owner. Channel arguments are not range-checked: callers
// keep them below GetChannels(), which is never below 1.
//
// Decisions kept in this file: the file record of a spot (Read_10 to
// Read_17, Write_17) comes with the grid's evaluation-file items; a spot
// without owner answers its description questions with neutral values (no
// description, empty shapes, diameter 0).

#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_entry.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ArrayFeature;
class XLoader;
class GridSpottingMatrix;
class ImageLineList;
class PatternEntry;
class SpottingMatrixInfo;

class GridDot : public GridEntry
{
public:
    // The kinds of value a spot delivers, numbered as everywhere in the
    // array model.
    enum Elemental : short
    {
        INTEGRAL = 0,
        INTEGRAL_MINUS_BKG = 1,
        INTEGRAL_PER_AREA = 2,
        INTEGRAL_PER_AREA_MINUS_BKG = 3,
        NORMALIZED = 4,
        NORMALIZED_PERCENT = 5,
        MEAN = 6,
        MEAN_MINUS_BKG = 7,
        MEDIAN = 8,
        MEDIAN_MINUS_BKG = 9,
        BACKGROUND = 10,
        BACKGROUND_AREA = 11,
        LOG_NORMALIZED = 12,
    };

    // Bits of the manual analysis word; never both.
    enum : uint16_t
    {
        MANUAL_IN_RESULT = 0x1000,
        MANUAL_NOT_IN_RESULT = 0x2000,
    };

    // All words 0, empty texts, no feature, positions (0, 0), one channel of
    // default values, no owner.
    GridDot() = default;
    // As Copy: the feature and the owner are not copied.
    GridDot(const GridDot& other);
    GridDot& operator=(const GridDot& other)
    {
        Copy(other);
        return *this;
    }
    ~GridDot() override;

    // Type marks.
    bool IsEmpty() const { return HasAllFlags(EMPTY); }
    bool IsGuide() const { return HasAllFlags(GUIDE); }
    bool IsControl() const { return HasAllFlags(CONTROL); }
    bool IsBkg() const { return HasAllFlags(BKG); }
    bool IsRef() const { return HasAllFlags(REF); }
    // The mark is set or cleared; the override word records it when it
    // differs from the repeat pattern's entry of the spot.
    void SetBkg(bool on);
    void SetRef(bool on);
    // Clears the background and reference marks in the flags and the
    // override word.
    void ClearMask();
    uint16_t GetOverride() const { return m_override; }
    void SetOverride(uint16_t word) { m_override = word; }

    uint16_t GetManualAnalysis() const { return m_manual; }
    void SetManualAnalysis(uint16_t word) { m_manual = word; }
    void SetManualInAnalysisResult(bool on);
    void SetManualNotInAnalysisResult(bool on);
    void ClearManualAnalysisResult() { m_manual = uint16_t(m_manual & ~0x3000); }
    bool IsManualInAnalysisResult() const { return (m_manual & MANUAL_IN_RESULT) != 0; }
    bool IsManualNotInAnalysisResult() const { return (m_manual & MANUAL_NOT_IN_RESULT) != 0; }

    // Texts.
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& text) { m_name = text; }
    bool HasName() const { return !m_name.IsEmpty(); }
    const SV::String& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const SV::String& text) { m_identifier = text; }
    bool HasIdentifier() const { return !m_identifier.IsEmpty(); }
    const SV::String& GetLink3() const { return m_link3; }
    void SetLink3(const SV::String& text) { m_link3 = text; }
    bool HasLink3() const { return !m_link3.IsEmpty(); }
    const SV::String& GetLink4() const { return m_link4; }
    void SetLink4(const SV::String& text) { m_link4 = text; }
    bool HasLink4() const { return !m_link4.IsEmpty(); }

    // The feature.
    const std::shared_ptr<ArrayFeature>& GetFeature() const { return m_feature; }
    void SetFeature(const std::shared_ptr<ArrayFeature>& feature) { m_feature = feature; }
    // The spots of the feature, 0 without one; repeated: more than one.
    short GetRepeatCount() const;
    bool IsRepeated() const { return GetRepeatCount() > 1; }
    // The feature's spot i, null without a feature.
    GridDot* GetRepeatDot(short i) const;
    // The feature exists and is a probe.
    bool IsProbe() const;
    // The feature's average position, the spot's own without a feature.
    Point GetAveragePosition() const;

    // Positions.
    const Point& GetPosition() const { return m_position; }
    void SetPosition(const Point& position) { m_position = position; }
    const Point& GetDiagramPos() const { return m_diagramPos; }
    void SetDiagramPos(const Point& position) { m_diagramPos = position; }
    const Point& GetTopLeft(bool diagram) const { return diagram ? m_diagramPos : m_position; }
    // |x - px| <= width and |y - py| <= height, with the diagram position or
    // the position.
    bool IsHit(const Point& point, const Size& size, bool diagram) const;
    bool IsHit(const Rect& rect, bool diagram) const;

    // Values.
    short GetChannels() const { return m_values.GetChannels(); }
    const GridDotValues& GetValues(short channel) const { return m_values[channel]; }
    // Unshares the values first.
    GridDotValues& GetValues(short channel) { return m_values.Modify(channel); }
    const GridDotData& GetDotData() const { return m_values; }
    GridDotData& GetDotData() { return m_values; }
    // Nothing when the spot has n channels already; otherwise n new records
    // (at least one, the old values dropped, from the pool where it has a
    // block), each with the description's spot diameter and area.
    void ResizeValues(short n, GridDotData::Pool* pool = nullptr);
    // The value in every channel.
    void SetDiameter(short diameter);
    void SetArea(int32_t area);
    short GetDiameter() const { return m_values[0].GetDiameter(); }
    bool IsIntegrated() const;
    bool IsIntegrated(short channel) const { return m_values[channel].IsIntegrated(); }
    bool HasBackground() const;
    bool HasMedian() const;
    bool HasFGDeviation() const;
    bool HasBGDeviation() const;
    bool HasDeviation() const;
    bool HasNormalized() const;
    bool IsCalculated() const;
    // Some channel's background was measured over no pixel.
    bool HasNoBkgPixels() const;
    // The channel's bad quality; for -1 whether any channel has it.
    bool HasBadQuality(short channel) const;

    // Clearing values in every channel (the spot's own calculation bits
    // too, where said).
    void ClearCalculated();
    void ClearBackground();
    void ClearBkgAndNormalized();
    void ClearMedian();
    void ClearDeviation();
    void ClearDevAndNormalized();
    void ClearNormalized();

    // The pattern merge that the spotting matrix runs: with an entry the
    // type bits 0x0F00, and the background and reference marks the override
    // word does not hold, come from the entry; without one the override word
    // is rebuilt from the spot's own marks. The description is not used.
    void InitGrid(const PatternEntry* entry, const SpottingMatrixInfo* description);

    // The type text: "Empty", "Guide", the control feature's type, or the
    // pattern number and letter of a repeated lettered spot; then " (Bkg)",
    // " (Ref)" or " (Bkg, Ref)".
    SV::String GetType() const;
    // False where the type text is surely empty (a plain spot): it need not
    // be formed.
    bool MayHaveType() const;

    // Through the owner.
    GridSpottingMatrix* GetOwner() const { return m_owner; }
    void SetOwner(GridSpottingMatrix* owner) { m_owner = owner; }
    // The owner's description, null without owner.
    const SpottingMatrixInfo* GetSpotting() const;
    // The description's spot shape and alignment circle.
    const ImageLineList& GetLineList() const;
    const ImageLineList& GetAlignList() const;
    short GetInflatedDiameter() const;
    short GetLocalDiameter() const;
    bool HasLocalRing() const;
    bool HasInflatedRing() const;
    SV::String GetLabel() const;
    SV::String GetLabelAtLevel(short level) const;
    SV::String GetRowLabelAtLevel(short level) const;
    SV::String GetColLabelAtLevel(short level) const;
    // The owner's operations with level - 1: level 0 the pattern sub-index,
    // 1 the index in the spotting matrix, 2 the index of its field, ...
    int32_t GetSerialIndex(short level, bool logic) const;
    LPair GetPairIndex(short level, bool logic) const;
    LPair GetTotalMatrixIndex() const;
    LPair GetTotalLogicIndex() const;
    // The spot reached by the step (row, column), or null.
    GridDot* GetNeighbour(const SPair& step) const;
    // The mean of the channel-0 integrals of the up to eight spots around
    // it, across field boundaries; 1e100 without any.
    double GetMeanNeighbourhood() const;
    // The compare grid's spot at the same logical place, or null.
    GridDot* GetCompareDot() const;
    // The owner's Select for this spot.
    bool Select(bool on);

    // The file records of a spot (array/grid/grid_file_items.cpp): version
    // 17 is written, 11 to 17 are read; false when the record cannot be
    // read whole (the loader then holds the error). Versions 11 to 14 read
    // into the first channel and leave AfterOldRead to complete the spot.
    // The values' block comes from the pool where it has one.
    bool Write_17(XLoader* loader) const;
    // The record of version 17 encoded into the `room` bytes at `out` in
    // the file's byte order (`swap`): the bytes it takes, written only where
    // they are no more than room.
    uint32_t Encode_17(unsigned char* out, uint32_t room, bool swap) const;
    bool Read(XLoader* loader, short version, GridDotData::Pool* pool = nullptr);
    bool Read_17(XLoader* loader) { return Read(loader, 17); }
    bool Read_16(XLoader* loader) { return Read(loader, 16); }
    bool Read_15(XLoader* loader) { return Read(loader, 15); }
    bool Read_14(XLoader* loader) { return Read(loader, 14); }
    bool Read_13(XLoader* loader) { return Read(loader, 13); }
    bool Read_12(XLoader* loader) { return Read(loader, 12); }
    bool Read_11(XLoader* loader) { return Read(loader, 11); }
    // A record of version 15 to 17 decoded from the `left` bytes of the
    // file at `record`, already in memory: the bytes it took; 0 where it
    // does not lie whole in them (Read then reads it from the loader); -1
    // when its values could not be allocated.
    int32_t Decode(const unsigned char* record, uint32_t left, short version, bool swap,
                   GridDotData::Pool* pool);
    // The fewest bytes a record of the version takes.
    static uint32_t MinRecordSize(short version);
    // The completion of an old record: the first channel's value flags
    // from the spot's, the area and diameter given, the stored background
    // total per pixel (0 without its flag when the area is 0) and the
    // quality word from the low byte of the manual analysis word.
    void AfterOldRead(int32_t area, short diameter);

private:
    void Copy(const GridDot& other);
    // The flag mark set or cleared, the override word updated (SetBkg).
    void SetMark(uint16_t mark, bool on);

    uint16_t m_override = 0;
    uint16_t m_manual = 0;
    SV::String m_name;
    SV::String m_identifier;
    SV::String m_link3;
    SV::String m_link4;
    std::shared_ptr<ArrayFeature> m_feature;
    Point m_position;
    Point m_diagramPos;
    GridDotData m_values;
    GridSpottingMatrix* m_owner = nullptr;
};

// A const member of GridDot that tells a property, and one that clears
// values.
using GridDotPredicate = bool (GridDot::*)() const;
using GridDotClear = void (GridDot::*)();
