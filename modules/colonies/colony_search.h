#pragma once
// The colony search of one segment: the connected areas of the segment's
// pixels within a level window become colonies when their area lies
// between the minimum and the maximum and their outline is round enough;
// the others are searched again inside themselves at a raised threshold
// (a lowered one for a falling activity table), so that touching colonies
// fall apart into their brighter cores. A new colony replaces one found
// before whose top run it touches or which encloses it.
//
// A candidate too large for one colony whose deeper search finds no colony
// at all (an isolated colony larger than the maximum, whose noisy cores
// fail the roundness test until they fall below the minimum) would vanish
// from the count: it is counted once instead, as it stands at the
// outermost level where it is one candidate round enough and lies wholly
// inside the searched area without touching its edge (the whole dish or a
// ring along its rim never counts as a colony); where its deeper search
// parts it into several such candidates, each counts. A candidate whose
// span of levels allows no deeper step is dropped as before. A colony
// counted whole takes its place in the list (and so its number) in the
// order in which the search met its candidate, as it would with a maximum
// above its area.
//
// The levels are searched with an explicit stack in the order of the plain
// recursion (kept as SearchColonyLevelsRecursive, which the tests compare
// with). A candidate that is the whole of the region it came from and
// whose levels all lie in the next window would come back unchanged at
// every further step of the same size (a flat background around faint
// colonies: thousands of steps, each tracing the dish): the search jumps
// to the first window that leaves some of its levels out. The replacement
// tests and the background test look up runs through indexes, so that a
// search of n colonies does not compare every colony with every other.

#include "image/lines/image_line_list.h"
#include "modules/colonies/colony_list.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CCSearchParam;
class GrayScaleImageRawData;
class PolygonOverlay;
class RegionOverlay;
class XOutput;
class XProgress;

class ColonySearch
{
public:
    struct Settings
    {
        int32_t sensitivity = 1;
        double minActivity = 0;
        double minArea = 30;
        double maxArea = 300;
        double circularity = 0.5;
    };

    // Counters of a run, for the tests and the benchmark.
    struct Statistics
    {
        int64_t frames = 0;   // level windows traced
        int64_t outlines = 0; // outlines made into polygons
        int64_t jumps = 0;    // repeated windows passed over
        int64_t kept = 0;     // too large candidates counted as one colony
        int32_t maxDepth = 0;
    };

    ColonySearch(const GrayScaleImageRawData& raw, const CCSearchParam& settings);
    ColonySearch(const GrayScaleImageRawData& raw, const Settings& settings);
    ~ColonySearch();
    ColonySearch(const ColonySearch&) = delete;
    ColonySearch& operator=(const ColonySearch&) = delete;

    // New colonies are painted on the output as they are found.
    void SetOutput(XOutput* output) { m_output = output; }

    // The window of the levels of at least the lowest activity; false when
    // it is narrower than the sensitivity (nothing is searched).
    bool StartRange(int32_t& lower, int32_t& upper) const;

    // Searches the region between the levels and appends the colonies to
    // the list (numbered from its counter, with the group); false when the
    // progress was cancelled (the list is then empty).
    bool SearchColonyLevels(ColonyList& list, uint16_t group, RegionOverlay& region, int32_t lower,
                            int32_t upper, XProgress* progress);
    // The plain recursive form, without jumps and indexes.
    bool SearchColonyLevelsRecursive(ColonyList& list, uint16_t group, RegionOverlay& region,
                                     int32_t lower, int32_t upper, XProgress* progress);

    const Statistics& GetStatistics() const { return m_statistics; }

    // The two replacement tests in their plain form (over each colony's
    // pixel runs): the first polygon colony of the list on whose first run
    // a vertex of the new colony lies, and the first whose rows hold every
    // vertex and whose runs hold the first one; null for none.
    static RegionOverlay* FindTopRunTouch(const RegionOverlay& colony, const ColonyList& list);
    static RegionOverlay* FindEnclosingColony(const RegionOverlay& colony, const ColonyList& list);
    // A pixel shared with some background region of the list.
    static bool OverlapsBackground(RegionOverlay& colony, const ColonyList& backgrounds);
    // Removes every colony that shares a pixel with a background region,
    // keeping the order of the rest; how many went.
    static int32_t RemoveBackgroundColonies(ColonyList& list, const ColonyList& backgrounds);

private:
    struct Frame;
    struct Candidate;
    class Index;

    // The level contour of the region in the window made into candidates;
    // false on a cancel. A polygon that cannot be made ends the frame.
    bool Expand(Frame& frame, XProgress* progress);
    // Too large or not circular (the circularity computed only when asked).
    bool Rejected(PolygonOverlay& candidate) const;
    bool TooLarge(const RegionOverlay& candidate) const;
    // The step of the deeper search below a rejected candidate (0: none).
    int32_t DeeperStep(const RegionOverlay& candidate) const;
    // The next window below a rejected candidate; false for none.
    bool DeeperRange(const RegionOverlay& candidate, int32_t lower, int32_t upper,
                     int32_t& newLower, int32_t& newUpper) const;
    using Wholes = std::vector<std::shared_ptr<PolygonOverlay>>;
    // A too large candidate whose deeper search accepted nothing may count
    // whole: when it is round enough and lies inside the searched area,
    // clear of its edge.
    bool KeptWhole(PolygonOverlay& candidate) const;
    // After the deeper search of a candidate (null: not too large) with the
    // colonies it accepted and the too large ones below it to count whole:
    // the candidate stands for at most one of those.
    void CountWhole(const std::shared_ptr<PolygonOverlay>& candidate, int64_t accepted,
                    Wholes& below) const;
    // The searched area's runs, sorted by row, for the edge test.
    void SetArea(RegionOverlay& region);
    bool Recurse(ColonyList& list, uint16_t group, RegionOverlay& region, int32_t lower,
                 int32_t upper, XProgress* progress, Wholes& whole);
    void Accept(ColonyList& list, uint16_t group, const std::shared_ptr<PolygonOverlay>& colony,
                Index* index);
    // A too large candidate counted whole.
    void AcceptWhole(ColonyList& list, uint16_t group,
                     const std::shared_ptr<PolygonOverlay>& colony, Index* index);
    void Paint(const ColonyList& list, const std::shared_ptr<PolygonOverlay>& colony) const;
    // Notes when the search met a candidate.
    void Met(const RegionOverlay& candidate);
    // The colonies in the order the search met them (those it did not make
    // stay in front, in their order).
    void PutInOrder(ColonyList& list) const;
    // The lowest and highest level of the region's pixels; false for none.
    bool LevelSpan(RegionOverlay& region, int32_t& low, int32_t& high) const;

    const GrayScaleImageRawData& m_raw;
    Settings m_settings;
    XOutput* m_output = nullptr;
    Statistics m_statistics;
    std::vector<ImageLineSegment> m_area;
    int64_t m_accepted = 0; // colonies accepted so far
    // The order in which the candidates were met.
    std::unordered_map<const XOverlayData*, int64_t> m_met;
    int64_t m_metCount = 0;
};
