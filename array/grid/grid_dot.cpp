/*
 * Holds the state of one spot: its marks, manual decisions, positions and the values of each
 * channel. The marks follow the pattern entry of the owning matrix unless they were set
 * differently by hand; SetMark records such a difference and InitGrid respects it. Shape, labels,
 * indexes and neighbours are not stored here but asked of the owning matrix or its spotting
 * description, and replicate data of the feature. A spot without owner or feature answers with
 * neutral values such as 0, -1, null or an empty text.
 */
#include "array/grid/grid_dot.h"

#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/array_feature.h"
#include "image/lines/image_line_list.h"

#include <cstdlib>

GridDot::GridDot(const GridDot& other) : GridEntry(other)
{
    Copy(other);
}

GridDot::~GridDot() = default;

void GridDot::Copy(const GridDot& other)
{
    // Neither the owner nor the feature is assigned here: they tie a spot to its own matrix and
    // feature list, so a copy has to be linked by whoever places it.
    if (&other == this) return;
    m_flags = other.m_flags;
    m_manual = other.m_manual;
    m_position = other.m_position;
    m_diagramPos = other.m_diagramPos;
    m_name = other.m_name;
    m_identifier = other.m_identifier;
    m_link3 = other.m_link3;
    m_link4 = other.m_link4;
    m_override = other.m_override;
    m_values = other.m_values;
}

void GridDot::SetMark(uint16_t mark, bool on)
{
    // The flag has to change before the comparison below, which looks at the new state. If the
    // pattern has no BKG and it is switched on here, the two differ and the override bit is set;
    // switching it off again makes them agree and clears the bit. Without a pattern entry no
    // override is recorded here; InitGrid does that.
    SetFlags(mark, on);
    const PatternEntry* entry = m_owner ? m_owner->GetPatternEntry(this) : nullptr;
    if (entry && ((entry->GetFlags() ^ m_flags) & mark) != 0)
        m_override = uint16_t(m_override | mark);
    else
        m_override = uint16_t(m_override & ~mark);
}

void GridDot::SetBkg(bool on)
{
    SetMark(BKG, on);
}

void GridDot::SetRef(bool on)
{
    SetMark(REF, on);
}

void GridDot::ClearMask()
{
    ClearFlags(BKG | REF);
    // With the overrides gone as well, the next InitGrid with a pattern entry takes both marks
    // from the pattern again.
    m_override = uint16_t(m_override & ~(BKG | REF));
}

void GridDot::SetManualInAnalysisResult(bool on)
{
    // The two manual decisions exclude each other: switching one on removes the other, while
    // switching one off leaves the other as it is. With neither bit set there is no manual
    // decision.
    m_manual = on ? uint16_t((m_manual | MANUAL_IN_RESULT) & ~MANUAL_NOT_IN_RESULT)
                  : uint16_t(m_manual & ~MANUAL_IN_RESULT);
}

void GridDot::SetManualNotInAnalysisResult(bool on)
{
    m_manual = on ? uint16_t((m_manual | MANUAL_NOT_IN_RESULT) & ~MANUAL_IN_RESULT)
                  : uint16_t(m_manual & ~MANUAL_NOT_IN_RESULT);
}

short GridDot::GetRepeatCount() const
{
    return m_feature ? m_feature->GetRepeatCount() : 0;
}

GridDot* GridDot::GetRepeatDot(short i) const
{
    return m_feature ? m_feature->GetRepeatDot(i) : nullptr;
}

bool GridDot::IsProbe() const
{
    return m_feature && m_feature->IsProbe();
}

GridEntry::Point GridDot::GetAveragePosition() const
{
    // A spot without a feature has no replicates to average over, so its own position stands in.
    return m_feature ? m_feature->GetAveragePosition() : m_position;
}

bool GridDot::IsHit(const Point& point, const Size& size, bool diagram) const
{
    const Point& p = diagram ? m_diagramPos : m_position;
    // The size is a tolerance to either side, borders included: with a width of 3, a spot at x =
    // 100 is hit from 97 to 103. The 64-bit difference keeps far apart coordinates from
    // overflowing.
    return std::llabs(int64_t(point.X()) - p.X()) <= size.Width() &&
           std::llabs(int64_t(point.Y()) - p.Y()) <= size.Height();
}

bool GridDot::IsHit(const Rect& rect, bool diagram) const
{
    return rect.IsInside(diagram ? m_diagramPos : m_position);
}

void GridDot::ResizeValues(short n, GridDotData::Pool* pool)
{
    // At least one channel is kept, so code reading channel 0 finds values.
    if (n < 1) n = 1;
    // An unchanged count leaves the values alone, so repeated initialisation does not touch them.
    if (m_values.GetChannels() == n) return;
    if (!m_values.Reset(n, pool)) return;
    const SpottingMatrixInfo* info = GetSpotting();
    // After a successful reset the channels need the spot's shape again, which comes from the
    // matrix's description; without one both are 0.
    SetDiameter(info ? info->GetSpotDiameter() : short(0));
    SetArea(info ? info->GetDotArea() : 0);
}

// A value that stays as it is is no change: the values stay shared with
// the copies of the grid (a copy's initialisation sets every spot's shape).
void GridDot::SetDiameter(short diameter)
{
    for (short c = 0; c < GetChannels(); ++c)
        if (m_values[c].GetDiameter() != diameter) m_values.Modify(c).SetDiameter(diameter);
}

void GridDot::SetArea(int32_t area)
{
    for (short c = 0; c < GetChannels(); ++c)
        if (m_values[c].GetArea() != area) m_values.Modify(c).SetArea(area);
}

namespace {

// True when each channel passes, stopping at the first that fails; it would also be true for data
// without channels.
template <class Test> bool Every(const GridDotData& data, Test test)
{
    for (const GridDotValues& v : data)
        if (!test(v)) return false;
    return true;
}

} // namespace

bool GridDot::IsIntegrated() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.IsIntegrated(); });
}

bool GridDot::HasBackground() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasBackground(); });
}

bool GridDot::HasMedian() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasMedian(); });
}

bool GridDot::HasFGDeviation() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasFGDeviation(); });
}

bool GridDot::HasBGDeviation() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasBGDeviation(); });
}

bool GridDot::HasNoBkgPixels() const
{
    // Unlike its neighbours this asks for at least one channel: the double negation makes it true
    // as soon as a single channel lacks background pixels.
    return !Every(m_values, [](const GridDotValues& v) { return !v.HasNoBkgPixels(); });
}

bool GridDot::HasDeviation() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasDeviation(); });
}

bool GridDot::HasNormalized() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.HasNormalized(); });
}

bool GridDot::IsCalculated() const
{
    return Every(m_values, [](const GridDotValues& v) { return v.IsCalculated(); });
}

bool GridDot::HasBadQuality(short channel) const
{
    // A negative channel asks whether any channel is bad; other indexes are not range-checked, so
    // they must lie below GetChannels().
    if (channel >= 0) return m_values[channel].HasBadQuality();
    for (const GridDotValues& v : m_values)
        if (v.HasBadQuality()) return true;
    return false;
}

void GridDot::ClearCalculated()
{
    for (short c = 0; c < GetChannels(); ++c)
        m_values.Modify(c).ClearCalculated();
    // The spot's own flags have to go along with the values. Bit 0x0008 is also dropped by the two
    // methods that clear the background, 0x0004 only here.
    ClearFlags(0x0004 | 0x0008);
}

void GridDot::ClearBackground()
{
    for (short c = 0; c < GetChannels(); ++c)
        m_values.Modify(c).ClearBackground();
    ClearFlags(0x0008);
}

void GridDot::ClearBkgAndNormalized()
{
    for (short c = 0; c < GetChannels(); ++c) {
        GridDotValues& v = m_values.Modify(c);
        v.ClearBackground();
        v.ClearNormalized();
    }
    ClearFlags(0x0008);
}

void GridDot::ClearMedian()
{
    for (short c = 0; c < GetChannels(); ++c)
        m_values.Modify(c).ClearMedian();
}

void GridDot::ClearDeviation()
{
    for (short c = 0; c < GetChannels(); ++c)
        m_values.Modify(c).ClearDeviation();
}

void GridDot::ClearDevAndNormalized()
{
    for (short c = 0; c < GetChannels(); ++c) {
        GridDotValues& v = m_values.Modify(c);
        v.ClearDeviation();
        v.ClearNormalized();
    }
}

void GridDot::ClearNormalized()
{
    for (short c = 0; c < GetChannels(); ++c)
        m_values.Modify(c).ClearNormalized();
}

void GridDot::InitGrid(const PatternEntry* entry, const SpottingMatrixInfo*)
{
    if (!entry) {
        // Without a pattern the marks that are set count as set by hand, so a pattern assigned
        // later does not wipe them out. A mark that is not set gets no override and will follow
        // that pattern.
        m_override = uint16_t(m_flags & (BKG | REF));
        return;
    }
    // The type bits always come from the pattern, the marks only where not overridden. With BKG
    // overridden the mask holds the types and REF, so the spot keeps its own BKG state while REF
    // follows the entry.
    const uint16_t mask = uint16_t(PATTERN_TYPES | ((BKG | REF) & ~m_override));
    SetFlagsInMask(mask, entry->GetFlags());
}

// A cheap test before GetType builds its text. True is no promise: a control without a feature
// still gets an empty type.
bool GridDot::MayHaveType() const
{
    // The number of a replicate comes from the description's pattern: the
    // feature (apart from the spot) is looked at only where there is one.
    if (IsEmpty() || IsGuide() || IsControl() || IsBkg() || IsRef()) return true;
    const SpottingMatrixInfo* info = m_owner ? m_owner->GetInfo().get() : nullptr;
    return info && info->HasRepeatPattern() && m_feature && m_feature->GetRepeatCount() > 1;
}

SV::String GridDot::GetType() const
{
    // The first matching kind wins, so an empty or guide spot never shows a replicate number. A
    // replicate with number 3, sub-index 1 and the REF mark gives "3b (Ref)"; with both marks the
    // ending is " (Bkg, Ref)".
    SV::String text;
    if (IsEmpty()) {
        text = "Empty";
    } else if (IsGuide()) {
        text = "Guide";
    } else if (IsControl()) {
        if (m_feature) text = m_feature->GetType();
    } else if (m_feature && m_feature->GetRepeatCount() > 1 && m_owner) {
        if (const PatternEntry* entry = m_owner->GetPatternEntry(this)) {
            text = SV::String(int(entry->GetNumber()));
            // The letter of a lettered entry; a plain number has none.
            if (entry->GetSubIndex() >= 0 && entry->GetSubIndex() < 26)
                text += char('a' + entry->GetSubIndex());
        }
    }
    if (IsBkg() || IsRef()) {
        text += " (";
        if (IsBkg()) text += "Bkg";
        if (IsBkg() && IsRef()) text += ", ";
        if (IsRef()) text += "Ref";
        text += ")";
    }
    return text;
}

const SpottingMatrixInfo* GridDot::GetSpotting() const
{
    // The matrix keeps ownership; the pointer must not be held beyond a change of the matrix's
    // description.
    return m_owner ? m_owner->GetInfo().get() : nullptr;
}

const ImageLineList& GridDot::GetLineList() const
{
    // A reference is returned, so the empty list has to outlive the call; all spots without a
    // description share it.
    static const ImageLineList none;
    const SpottingMatrixInfo* info = GetSpotting();
    return info ? info->GetShape() : none;
}

const ImageLineList& GridDot::GetAlignList() const
{
    static const ImageLineList none;
    const SpottingMatrixInfo* info = GetSpotting();
    return info ? info->GetAlignShape() : none;
}

short GridDot::GetInflatedDiameter() const
{
    const SpottingMatrixInfo* info = GetSpotting();
    return info ? info->GetInflatedDiameter() : short(0);
}

short GridDot::GetLocalDiameter() const
{
    const SpottingMatrixInfo* info = GetSpotting();
    return info ? info->GetLocalDiameter() : short(0);
}

bool GridDot::HasLocalRing() const
{
    const SpottingMatrixInfo* info = GetSpotting();
    return info && info->GetLocalBkgWidth() > 0;
}

bool GridDot::HasInflatedRing() const
{
    // The ring test comes first and rules out a missing description, whose inflated diameter of 0
    // would otherwise count as a difference.
    return HasLocalRing() && GetInflatedDiameter() != GetDiameter();
}

SV::String GridDot::GetLabel() const
{
    return m_owner ? m_owner->GetLabel(this) : SV::String();
}

SV::String GridDot::GetLabelAtLevel(short level) const
{
    return m_owner ? m_owner->GetLabelAtLevel(level, this) : SV::String();
}

SV::String GridDot::GetRowLabelAtLevel(short level) const
{
    return m_owner ? m_owner->GetRowLabelAtLevel(level, this) : SV::String();
}

SV::String GridDot::GetColLabelAtLevel(short level) const
{
    return m_owner ? m_owner->GetColLabelAtLevel(level, this) : SV::String();
}

int32_t GridDot::GetSerialIndex(short level, bool logic) const
{
    // The matrix counts levels from itself, one below the spot's count: level 1 asked here is
    // level 0 there. The pair index shifts the same way.
    return m_owner ? m_owner->GetSerialIndex(this, short(level - 1), logic) : -1;
}

GridEntry::LPair GridDot::GetPairIndex(short level, bool logic) const
{
    return m_owner ? m_owner->GetPairIndex(this, short(level - 1), logic) : LPair(-1, -1);
}

GridEntry::LPair GridDot::GetTotalMatrixIndex() const
{
    return m_owner ? m_owner->GetTotalMatrixIndex(this) : LPair(-1, -1);
}

GridEntry::LPair GridDot::GetTotalLogicIndex() const
{
    return m_owner ? m_owner->GetTotalLogicIndex(this) : LPair(-1, -1);
}

GridDot* GridDot::GetNeighbour(const SPair& step) const
{
    if (!m_owner) return nullptr;
    GridRefEntry::PairStack directions(step), positions;
    // The search starts with the step as its only direction and no positions; the cast gives null
    // when nothing is found or the entry is not a spot.
    return dynamic_cast<GridDot*>(m_owner->GetNeighbour(this, DOT, directions, positions));
}

double GridDot::GetMeanNeighbourhood() const
{
    double sum = 0;
    int count = 0;
    for (short dr = -1; dr <= 1; ++dr)
        for (short dc = -1; dc <= 1; ++dc) {
            const GridDot* next = GetNeighbour(SPair(dr, dc));
            // The loop includes the step (0, 0), so the spot itself is skipped, as are places
            // without a neighbour. Only channel 0 counts: three neighbours with integrals 10, 20
            // and 30 give 60 / 3 = 20.
            if (!next || next == this) continue;
            sum += next->GetValues(0).GetIntegral();
            ++count;
        }
    // Without any neighbour the result is the huge value 1e100, not 0, so callers must not treat
    // it as a measured mean.
    return count > 0 ? sum / count : 1e100;
}

GridDot* GridDot::GetCompareDot() const
{
    return m_owner ? m_owner->GetCompareDot(this) : nullptr;
}

bool GridDot::Select(bool on)
{
    // Selecting is left to the matrix; a spot without one stays unchanged and reports false.
    return m_owner && m_owner->Select(this, on);
}
