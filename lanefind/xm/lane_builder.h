#pragma once
// The lane assembly of the XM lane finder, in working coordinates: bands
// above each other with about the same extent across start a lane and join
// it; bands that stand in a row with a lane's band across the lanes start
// lanes of their own; gaps between lanes and beside them are searched for
// bands that fit the lane pattern. The result is a list of LaneCandidate
// records in no particular order.
//
// Every sort here is stable: bands or lanes of equal key keep the order they
// had (the order they were added in).

#include "lanefind/xm/lane_band.h"

#include <cstdint>
#include <vector>

class LaneCandidate
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;

    LaneCandidate() = default;
    explicit LaneCandidate(const Rect& area) : area(area) {}

    // The lane rectangle from the bands: across from the smallest band left
    // (at most area right + 10) to the largest band right (at least -10),
    // along the whole area.
    void Update();
    // Bands sorted by top.
    void SortBands();
    // The other's bands appended; a band lying within a wider band of this
    // lane takes that band's extent across unless it would then be 1.4 lane
    // widths or wider.
    void Absorb(const LaneCandidate& other, int laneWidth);

    int32_t Left() const { return laneRect.Left(); }
    int32_t Right() const { return laneRect.Right(); }
    // right - left + 1.
    int32_t Width() const { return int32_t(int64_t(laneRect.Right()) - laneRect.Left() + 1); }

    std::vector<LaneBand> bands;
    Rect area;
    Rect laneRect;
};

struct BandRow
{
    // Sorted by left.
    std::vector<LaneBand> bands;
};

class LaneBuilder
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;

    static std::vector<LaneCandidate> Build(const std::vector<LaneBand>& kept,
                                            const std::vector<LaneBand>& overlapping,
                                            const Rect& area, int laneWidth);

    // The steps of Build, open for the tests.
    LaneBuilder(const Rect& area, int laneWidth);
    void SetBands(const std::vector<LaneBand>& kept, const std::vector<LaneBand>& overlapping);
    bool TryStartLane(const LaneBand& b, bool shaped);
    bool AddToExistingLane(const LaneBand& b);
    bool TryAddToRow(const LaneBand& b);
    void ProcessFreeBands();
    void StartSingleLanes(std::vector<LaneBand>& free);
    void LanesFromRow(const LaneBand& c, std::vector<LaneBand>& free);
    void FillGaps(std::vector<LaneBand>& free);
    size_t FillAfterLane(size_t i, std::vector<LaneBand>& pool, bool shaped);
    bool TryInsertLane(int64_t x, std::vector<LaneBand>& pool, bool shaped, size_t index);
    int32_t MinLeftGap() const;

    const std::vector<LaneBand>& Bands() const { return m_bands; }
    const std::vector<LaneBand>& SpareBands() const { return m_spare; }
    std::vector<LaneCandidate>& Lanes() { return m_lanes; }
    const std::vector<BandRow>& Rows() const { return m_rows; }
    bool UsedInLanes(const LaneBand& b) const;
    bool UsedInRows(const LaneBand& b) const;

private:
    LaneCandidate NewLane() const { return LaneCandidate(m_area); }
    // Lanes stably by the left of their lane rectangles.
    void SortLanes();

    std::vector<LaneBand> m_bands;
    std::vector<LaneBand> m_spare;
    std::vector<LaneCandidate> m_lanes;
    std::vector<BandRow> m_rows;
    std::vector<LaneBand> m_usedInLanes;
    std::vector<LaneBand> m_usedInRows;
    Rect m_area;
    int32_t m_laneWidth;
};

// Stably by the left of their lane rectangles.
void SortLanesByLeft(std::vector<LaneCandidate>& lanes);
