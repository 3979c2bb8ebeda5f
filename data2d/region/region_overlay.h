#pragma once
// RegionOverlay: the base of every region shape of a 2D evaluation, an
// image overlay with an outline of edge points that is at the same time a
// region record. It measures the image inside its outline within a level
// window (Integrate), computes its perimeter, builds a level histogram,
// paints itself and stores itself with its record. RegionCalcArea and
// HistogramCalcArea are the area processors that integration and histogram
// hand to the image.
//
// The centroid sums are 64-bit: a 10,000 x 10,000 region sums x over 10^8
// pixels, far beyond 32 bits.

#include "data2d/region/contour_buffer.h"
#include "data2d/region/region_data.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/shapes/poly_base_overlay.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class GrayScaleImage;
class Histogram;
class ImageLineList;
class XOutput;

// Overlay types of region shapes. Types 3006 and 3007 only ask the factory
// for a square or a circle (a rectangle or ellipse with overlay flag
// 0x400); 3000 and 3008 are families that IsA answers.
enum : OvrType
{
    OVRTYPE_REGION = 3000,
    OVRTYPE_REG_RECTANGLE = 3001,
    OVRTYPE_REG_ELLIPSE = 3002,
    OVRTYPE_REG_POLYGON = 3003,
    OVRTYPE_REG_FREEHAND = 3004,
    OVRTYPE_REG_CONTOUR = 3005,
    OVRTYPE_REG_SQUARE = 3006,
    OVRTYPE_REG_CIRCLE = 3007,
    OVRTYPE_REG_LOCALBKG = 3008,
    OVRTYPE_REG_POINT = 3009,
};

// Sums of the pixels inside a level window [low, high] (both included);
// min and max run over every pixel visited, inside the window or not.
//
// Where the image's activities are the whole numbers a + b level
// (SetActivityLine), the runs are summed as levels in exact integers, in
// one pass without a table look-up, and turned into activities once by
// FinishCalculate; the results equal the table's sums wherever those are
// exact (below 2^53). Other tables are summed through the table as doubles.
class RegionCalcArea : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    RegionCalcArea(double initialMin, int32_t low, int32_t high)
        : m_low(low), m_high(high), m_min(initialMin)
    {
    }

    // The integer sums for runs of an image with this table.
    void SetActivityLine(const ActivityLine& line) { m_line = line; }

    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;
    // Centroid (sums divided by the count, truncating) and deviation
    // (sqrt((sum² - sum * sum / n) / (n - 1)), 0 for n <= 1 or no variance).
    void FinishCalculate();

    // After FinishCalculate: every value below.
    int64_t GetCount() const { return m_count; }
    double GetSum() const { return m_sum; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    // After FinishCalculate: the centroid and the deviation.
    int64_t GetSumX() const { return m_sumX; }
    int64_t GetSumY() const { return m_sumY; }
    double GetDeviation() const { return m_sumSquares; }

private:
    // The level sums of a run, added to the integer totals.
    void AddLevelRun(const PixelRun& run);
    // The integer totals into the activity sums.
    void FoldLevels();

    int32_t m_low;
    int32_t m_high;
    int64_t m_sumX = 0;
    int64_t m_sumY = 0;
    int64_t m_count = 0;
    double m_sum = 0;
    double m_min;
    double m_max = 0;
    double m_sumSquares = 0;

    ActivityLine m_line;
    // Integer totals of the levels of the runs summed as levels: count,
    // sum and sum of squares inside the window, smallest and largest
    // level of every pixel.
    int64_t m_levelCount = 0;
    unsigned __int128 m_levelSum = 0;
    unsigned __int128 m_levelSquares = 0;
    uint32_t m_minLevel = UINT32_MAX;
    uint32_t m_maxLevel = 0;
};

// Counts the level of every pixel visited into a histogram.
class HistogramCalcArea : public GrayScaleImageRawData::LevelCalcArea
{
public:
    // A histogram of that many levels, owned.
    explicit HistogramCalcArea(int32_t levels);
    // Fills the given histogram.
    explicit HistogramCalcArea(Histogram* histogram);
    ~HistogramCalcArea() override;

    void ProcessPixel(int32_t column, int32_t line, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;
    Histogram* GetHistogram() const { return m_histogram; }
    // The histogram handed to the caller; the area no longer owns it.
    Histogram* Release();

private:
    Histogram* m_histogram;
    bool m_owning;
};

class RegionOverlay : public SV::LinkHdl, public PolyBaseOverlay, public RegionData
{
public:
    RegionOverlay(OvrType type, uint32_t edgeCount);
    RegionOverlay(const RegionOverlay& other);
    ~RegionOverlay() override;

    // Region interface.
    // Measures the raw data inside the outline into the record; true.
    virtual bool Integrate(const GrayScaleImageRawData& raw);
    // The pixels inside the outline (at least 3 points), else nothing.
    virtual void BuildLineList(ImageLineList& list);
    virtual PolyContour& GetLevelContour() { return m_levelContour; }
    virtual const PolyContour& GetLevelContour() const { return m_levelContour; }
    // The outline length in pixels, stored in the record (except for an
    // empty outline).
    virtual double CalcPerimeter();

    // Overlay operations.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    void Paint(XOutput& output) override;
    SV::String GetFamilyString() const override { return SV::String("Region"); }
    uint16_t GetFamily() const override { return uint16_t(OVRTYPE_REGION); }
    SV::String GetTypeString() const override { return SV::String("Region"); }
    SV::String GetDescription() const override { return RegionData::GetDescription(); }
    // The overlay's selected state.
    bool IsSelected() const override { return HasState(OVRSTATE_SELECTED); }
    void Select(bool on) override { StateSet(OVRSTATE_SELECTED, on); }

    // A new histogram of the image's levels over the pixels inside the
    // outline (the caller owns it), null without raw data.
    Histogram* BuildHistogram(GrayScaleImage& image);
    // The label text with label value 0x121.
    void UpdateLabel(const SV::String& text);
    // Prepares a clone: unless keep, stamp texts emptied, only the flags
    // 0x1, 0x20, 0x40, 0x80 kept, number 0 and no owner.
    static void InitRegionClone(RegionOverlay* region, bool keep);

    using RegionData::GetDescription;
    using XOverlayData::GetFlags;

protected:
    // The assignment of a region overlay: shape, record and level contour.
    RegionOverlay& AssignRegion(const XOverlayData& other);
    // The pixel-outline length of the rule for every shape but ellipses.
    static double OutlinePerimeter(const std::vector<SV::T_POINT<int32_t>>& points, bool ellipse);

    PolyContour m_levelContour;
};
