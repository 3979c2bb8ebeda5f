#pragma once
// The working objects of the QRV lane finders. QuerProfile is one strip
// across the lanes: its cross profile (sampled, then prepared: normalised,
// background removed, smoothed) and its lanes, each a PeakEx kept in order
// of its centre, with the energy of their arrangement on a lane grid (lower
// is better: neighbours at the grid constant are rewarded, closer ones
// punished). QuerProfileSet is the set of strips of one search, with the
// grid constant they share, the fitting of that constant and the repair of
// the lane counts across the strips.
//
// A lane's centre is (start + end) / 2 in profile samples; sample k lies at
// relative position k of the strip's cross line. A profile sampled in
// display coordinates gives raw image points through the output.

#include "lanefind/qrv/peak_ex.h"

#include "base/geometry/d_direction.h"
#include "base/geometry/d_point.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleImage;
class LaneList;
class LaneSearcher_QRV;
class XOutput;

class QuerProfile : public PeakExContainer
{
public:
    // The region and the values copied; the other fields zero, the fitness
    // -1e10.
    QuerProfile(const LineLaneRegion& region, const XOutput* output,
                const std::vector<double>& values, bool displayCoordinates);
    virtual ~QuerProfile();

    // The strip's step INI02: the lane width (in display units for a
    // display profile), the profile prepared, the first lanes placed, the
    // half maximum and the penalty curve.
    void Prepare(const LaneSearcher_QRV* searcher, int directionCode);
    // Lanes from the maxima of the smoothed profile, the highest first,
    // each grown to a lane width, until the expected count or the third
    // doubtful candidate; the doubtful ones are not kept.
    void FindInitialLanes();

    void SetPenaltyCurve();
    // The penalty of two lane centres d samples apart; 0 without a positive
    // grid constant.
    double Penalty(int64_t d) const;
    void AddLaneEnergy(double& energy, size_t i) const;
    double ComputeFitness();

    // --- the lane counts across strips ---------------------------------
    // Lanes closer than 0.8 lane widths become one between them.
    void DeleteDoubleTops();
    // Lanes filled into gaps of two grid constants or more; the count.
    int FillLaneGaps();
    void InsertLanes(size_t i, int k, double distance);
    double LaneScore(size_t i);
    // -1 (left) or +1 (right): the side with room for one more lane; 0 none.
    int EdgeRoom() const;
    // The expected number of lanes: (n - w) / g + 1, rounded up from 0.7.
    int ExpectedLanes() const;
    // The width at a tenth of the height of the sampled profile's maximum,
    // in raw pixels; -1 when none can be measured.
    int32_t MeasureLaneWidth() const;
    // Its width at half height (interpolated), in raw pixels, and its
    // height above the profile's edges; -1 when none can be measured.
    double MeasureWidthAtHalfHeight(double& contrast) const;

    // Appended, then all sorted by centre.
    void AddLane(const PeakExPtr& lane);
    void SortLanes();
    double Centre(size_t i) const { return (*this)[i]->GetCentre(); }
    double MeanHeight(size_t i) const { return (*this)[i]->GetMeanHeight(); }
    // The derivative recomputed when its length differs from the profile's.
    void EnsureDerivative();

    LineLaneRegion Region;
    const XOutput* Output;
    uint32_t Flags = 0;
    enum : uint32_t
    {
        InDisplayCoordinates = 0x1
    };
    std::vector<double> Profile;
    std::vector<double> Derivative;
    std::vector<double> Reference;
    const LaneSearcher_QRV* Searcher = nullptr;
    DDirection LaneDirection;
    double LaneWidth = 0.0;
    double GridConstant = 0.0;
    double HalfMaximum = 0.0;
    std::array<DPoint, 5> PenaltyCurve;
    double Fitness = -1e10;

    bool IsDisplay() const { return (Flags & InDisplayCoordinates) != 0; }

private:
    // The next maximum of M (from its end) none of whose neighbours lies in
    // a lane of C; those that do are removed. -1 when none is left.
    static long NextFreeMaximum(const PeakExContainer& C, std::vector<IndexDoublePoint>& M);
    // Widens the lane towards the higher neighbour up to w + 1 samples,
    // stopping at lanes of C and the profile's ends.
    static void GrowLane(PeakEx& lane, const PeakExContainer& C, long w,
                         const std::vector<double>& P);
};

using QuerProfilePtr = std::shared_ptr<QuerProfile>;

class QuerProfileSet
{
public:
    // The rectangle cut into that many strips along the lanes, each sampled
    // across them; strips that give no profile are left out.
    QuerProfileSet(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                   const LaneSearcher_QRV* searcher, int strips);

    void AddStrip(const SV::T_RECTANGLE<int32_t>& strip);
    // The lanes' width in raw pixels from the sampled strips: at half height
    // the median over the strips whose highest lane stands at least half as
    // high as the highest of all; at a tenth of the height that of the
    // strip with the highest lane. -1 when no strip has a lane to measure.
    double MeasureLaneWidthAtHalfHeight() const;
    int32_t MeasureLaneWidthAtTenPercent() const;
    // The grid constant of the set and of every strip, with their penalty
    // curves; then the total fitness.
    void SetGridConstant(double g);
    double ComputeTotalFitness();
    void ScanGridConstant();
    void RefineGridConstant();

    // --- the lane counts across strips ---------------------------------
    void LanesInDoubleTopDelete();
    void NumberOfLanesOptimize2();
    int64_t TotalLanes() const;
    bool CountsEqual() const;
    void EqualiseCounts();
    void RemoveWeakestLanes(int64_t target);
    void RemoveEdgeLanes(int64_t target);
    std::vector<double> MeanLaneScores();
    bool AddEdgeLane();
    int TransferFromNeighbours(size_t k);
    // 1 when the lines do not cross (nothing changes), else 0.
    int TransferLane(size_t k, size_t b, size_t c);

    // --- output -----------------------------------------------------------
    // The image point of lane i of strip s; false when the strip has none.
    bool GetLanePoint(size_t s, size_t i, SV::T_POINT<int32_t>& point) const;
    // The lane's points from strip 0 to the last in the region.
    void BuildLaneRegion(LineLaneRegion& region, size_t i) const;
    void OutputStraightLanes(LaneList& lanes) const;
    void OutputSmoothedLanes(LaneList& lanes) const;
    // Draws the lane centres on the image's output over the last markers
    // (which it removes), in the named colour c.
    void ShowMarkers(int colour);

    std::vector<QuerProfilePtr>& Strips() { return m_strips; }
    const std::vector<QuerProfilePtr>& Strips() const { return m_strips; }
    const GrayScaleImage& Image() const { return *m_image; }
    const SV::T_RECTANGLE<int32_t>& Rect() const { return m_rect; }
    const std::vector<LineLaneRegion>& Regions() const { return m_regions; }
    const std::vector<SV::T_POINT<int32_t>>& Markers() const { return m_markers; }

    double GridConstant = 0.0;
    double TotalFitness = 0.0;
    // False after a grid scan that found no strip of two lanes: the grid
    // constant is then no distance between lanes, and the lane counts are
    // those found, never a grid filled up from it.
    bool HasGrid = true;
    // The lanes every strip should have: the expected number of the first
    // strip on the grid; without a grid the most lanes a strip holds.
    int ExpectedLanes() const;

private:
    // The point of a strip's region at a relative position, in raw pixels.
    SV::T_POINT<int32_t> RawPoint(const QuerProfile& strip, double rel, bool& ok) const;
    int DirectionCode() const;

    const GrayScaleImage* m_image;
    SV::T_RECTANGLE<int32_t> m_rect;
    const LaneSearcher_QRV* m_searcher;
    std::vector<QuerProfilePtr> m_strips;
    std::vector<LineLaneRegion> m_regions;
    std::vector<SV::T_POINT<int32_t>> m_markers;
};
