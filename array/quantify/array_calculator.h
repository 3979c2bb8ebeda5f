#pragma once
// Calculators of an array grid over an image: each holds the grid, the
// image and an optional progress, and its one operation Calculate walks the
// grid with a visitor that writes the spots' values, one record per image
// channel. Here the bases, the integration and median calculators with their
// visitors, the full evaluations that run every missing step in a fixed
// order, and the area calculators that collect the pixels of one spot.
//
// Decisions kept in this file:
// - The area calculators override ProcessRun: a run is summed with the image
//   library's kernels or walked with ForEachLevel, never pixel by pixel
//   through a virtual call. ImageCalcDot and ImageCalcMedian build on
//   ImageCalcLineBuffer (count, sums, values and median) and add what they
//   write into the spot.
// - A spot's circle is the shared filled circle of its diameter (the
//   circle of radius (d - 1) / 2) moved to the spot's position; nothing of
//   the image is copied, the raw data hands the runs line by line.
// - A visit counts 1 for every spot it reached before a cancel, whether or
//   not the spot needed work.

#include "array/grid/grid_visitor.h"
#include "array/quantify/image_calc_area.h"
#include "image/lines/line_list_util.h"

#include <cstdint>
#include <vector>

class DotDeviations;
class GrayScaleData;
class GridArray;
class GridDot;
class MultiGrayScaleImage;
class XProgress;

class ArrayCalculator
{
public:
    ArrayCalculator(GridArray& grid, short channel, XProgress* progress)
        : m_grid(grid), m_channel(channel), m_progress(progress)
    {
    }
    ArrayCalculator(GridArray& grid, XProgress* progress) : ArrayCalculator(grid, -1, progress) {}
    ArrayCalculator(const ArrayCalculator&) = delete;
    ArrayCalculator& operator=(const ArrayCalculator&) = delete;
    virtual ~ArrayCalculator();

    // The number of spots handled; 0 when nothing was done.
    virtual int32_t Calculate();

    // The progress's IncrProgress(step); true without a progress.
    bool Progress(long step);

    GridArray& GetGrid() const { return m_grid; }
    short GetChannel() const { return m_channel; }
    XProgress* GetProgress() const { return m_progress; }

protected:
    GridArray& m_grid;
    short m_channel;
    XProgress* m_progress;
};

class SingleImageArrayCalculator : public ArrayCalculator
{
public:
    SingleImageArrayCalculator(const GrayScaleData& image, GridArray& grid, XProgress* progress)
        : ArrayCalculator(grid, 0, progress), m_image(image)
    {
    }
    const GrayScaleData& GetImage() const { return m_image; }

protected:
    const GrayScaleData& m_image;
};

class MultiImageArrayCalculator : public ArrayCalculator
{
public:
    MultiImageArrayCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                              XProgress* progress)
        : ArrayCalculator(grid, -1, progress), m_image(image)
    {
    }
    const MultiGrayScaleImage& GetImage() const { return m_image; }

protected:
    const MultiGrayScaleImage& m_image;
};

// ------------------------------------------------------------ area calculators

// One spot channel integrated over its circle: area, integral, FG deviation,
// saturated pixels (activity at or above the saturation level) with the
// saturation mark, and the median, written when the last run is done. The
// mark follows the grid's saturation rating when it is given
// (SetSaturationRating; the integration visitors give it), else it is
// cleared until the grid's rating runs: saturated pixels alone do not make
// a spot bad. A
// circle without pixels (diameter 0) is written at once as an empty
// measurement: area, integral, deviation, saturated count and median 0.
class ImageCalcDot : public ImageCalcLineBuffer
{
public:
    // The circle of the channel's diameter at the spot's position.
    ImageCalcDot(GridDot& dot, short channel, double saturationLevel);
    // The circle from a table of circles by diameter; monotone tells that
    // the image's activity table is monotone (the median among levels).
    ImageCalcDot(GridDot& dot, short channel, double saturationLevel,
                 CircleLineListHashTable& circles, bool monotone);
    ~ImageCalcDot() override;

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessRun(const PixelRun& run) override;

    int32_t GetSaturated() const { return m_saturated; }
    // The saturation rating of the grid ("Apply" and "Percentage").
    void SetSaturationRating(bool apply, double fraction)
    {
        m_rated = true;
        m_apply = apply;
        m_fraction = fraction;
    }

private:
    void Store();

    GridDot& m_dot;
    short m_channel;
    double m_saturationLevel;
    int32_t m_saturated = 0;
    bool m_rated = false;
    bool m_apply = false;
    double m_fraction = 0;
};

// The median of one spot channel over its circle, written alone.
class ImageCalcMedian : public ImageCalcLineBuffer
{
public:
    ImageCalcMedian(GridDot& dot, short channel);
    ImageCalcMedian(GridDot& dot, short channel, CircleLineListHashTable& circles, bool monotone);
    ~ImageCalcMedian() override;

    // A circle without pixels gives the median 0 at once.
    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;

private:
    GridDot& m_dot;
    short m_channel;
};

// Count and sum of any line list.
class ImageCalcIntegral : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcIntegral() = default;
    explicit ImageCalcIntegral(const ImageLineList& list) : ActivityCalcArea(list) {}
    ~ImageCalcIntegral() override;

    bool GetFirst(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    int32_t GetCount() const { return m_count; }
    double GetSum() const { return m_sum; }

private:
    int32_t m_count = 0;
    double m_sum = 0;
};

// One count per grey level over a four-corner polygon.
class ImageCalcHistogram : public GrayScaleImageRawData::LevelCalcArea
{
public:
    ImageCalcHistogram() = default;
    ~ImageCalcHistogram() override;

    // A zeroed count per level and the polygon through the four points as
    // the area; false when the counts cannot be made (levels below 1).
    bool Init(int32_t levels, const SV::T_POINT<int32_t> corners[4]);
    void ProcessPixel(int32_t column, int32_t line, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    int32_t GetLevels() const { return int32_t(m_counts.size()); }
    const int32_t* GetCounts() const { return m_counts.data(); }

private:
    std::vector<int32_t> m_counts;
};

// Integrates one spot channel over the raw data, saturation at the
// maximum of its activity table, the saturation mark by the rating of the
// grid when one is given (else cleared until the grid is rated); true.
bool IntegrateDot(GridDot& dot, const GrayScaleImageRawData& data, short channel,
                  const GridArray* rating = nullptr);

// ------------------------------------------------------------ calculators

// Integrates every spot (allDots) or every selected spot that lacks its
// integral or FG deviation.
class SingleImageIntegrateCalculator : public SingleImageArrayCalculator
{
public:
    SingleImageIntegrateCalculator(const GrayScaleData& image, GridArray& grid, XProgress* progress,
                                   bool allDots)
        : SingleImageArrayCalculator(image, grid, progress), m_allDots(allDots)
    {
    }
    int32_t Calculate() override;
    // Every spot's dot deviation gathered on the way (DeviationGathering).
    void GatherDeviations(DotDeviations* into) { m_deviations = into; }

private:
    bool m_allDots;
    DotDeviations* m_deviations = nullptr;
};

class MultiImageIntegrateCalculator : public MultiImageArrayCalculator
{
public:
    MultiImageIntegrateCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                                  XProgress* progress, bool allDots)
        : MultiImageArrayCalculator(image, grid, progress), m_allDots(allDots)
    {
    }
    int32_t Calculate() override;
    void GatherDeviations(DotDeviations* into) { m_deviations = into; }

private:
    bool m_allDots;
    DotDeviations* m_deviations = nullptr;
};

// The median of every spot channel that has none.
class SingleImageMedianCalculator : public SingleImageArrayCalculator
{
public:
    SingleImageMedianCalculator(const GrayScaleData& image, GridArray& grid, XProgress* progress,
                                bool allDots)
        : SingleImageArrayCalculator(image, grid, progress), m_allDots(allDots)
    {
    }
    int32_t Calculate() override;

private:
    bool m_allDots;
};

class MultiImageMedianCalculator : public MultiImageArrayCalculator
{
public:
    MultiImageMedianCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                               XProgress* progress, bool allDots)
        : MultiImageArrayCalculator(image, grid, progress), m_allDots(allDots)
    {
    }
    int32_t Calculate() override;

private:
    bool m_allDots;
};

// The full evaluation: every step some spot lacks, in the order integral,
// median, dot deviation, background (the multi-image one: background before
// dot deviation), quality rating, normalisation; 1. Where both the
// integration and the dot deviation run, the integration's walk gathers
// the dot deviations (the sectors summed over the runs of the same circles)
// and the deviation's walk takes them: the same values, one walk less
// over the image.
class SingleImageAllCalculator : public SingleImageArrayCalculator
{
public:
    SingleImageAllCalculator(const GrayScaleData& image, GridArray& grid, XProgress* progress,
                             bool recalculate)
        : SingleImageArrayCalculator(image, grid, progress), m_recalculate(recalculate)
    {
    }
    int32_t Calculate() override;

private:
    bool m_recalculate;
};

class MultiImageAllCalculator : public MultiImageArrayCalculator
{
public:
    MultiImageAllCalculator(const MultiGrayScaleImage& image, GridArray& grid, XProgress* progress,
                            bool recalculate)
        : MultiImageArrayCalculator(image, grid, progress), m_recalculate(recalculate)
    {
    }
    int32_t Calculate() override;

private:
    bool m_recalculate;
};

// ------------------------------------------------------------ visitors

// Each visit first advances the progress by one and ends at once (0) once
// it reports a cancel; otherwise it counts 1.
// The integration visitors take the grid's saturation rating in VisitArray.
struct SaturationRating
{
    bool rated = false, apply = false;
    double fraction = 0;
    void From(const GridArray& array);
    void To(ImageCalcDot& area) const
    {
        if (rated) area.SetSaturationRating(apply, fraction);
    }
};

// The dot deviations an integration walk gathers (into DotDeviations, in
// the order of the walk): every spot channel's sectors summed over the
// alignment circle of the grid's quality setting "Diameter", which Begin
// prepares as the deviation's walk does. Where that circle is the circle
// the spot channel is integrated over, the sectors take the integration's
// runs; otherwise the alignment circle is walked apart in the same visit.
class DeviationGathering
{
public:
    void Begin(GridArray& array, DotDeviations* into);
    bool On() const { return m_into != nullptr; }
    // Whether the spot's alignment circle is the circle of the diameter.
    bool SameCircle(const GridDot& dot, short diameter, CircleLineListHashTable& circles);
    void Add(const GridDot& dot, short channel, double deviation);

private:
    DotDeviations* m_into = nullptr;
    ImageLineList m_align;
    short m_diameter = -1;
    bool m_same = false;
};

class SingleImageIntegrateVisitor : public GridVisitor
{
public:
    SingleImageIntegrateVisitor(const GrayScaleData& image, XProgress* progress, bool allDots,
                                DotDeviations* deviations = nullptr)
        : m_image(image), m_progress(progress), m_allDots(allDots), m_deviations(deviations)
    {
    }
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    SaturationRating m_rating;
    const GrayScaleData& m_image;
    XProgress* m_progress;
    bool m_allDots;
    DotDeviations* m_deviations;
    DeviationGathering m_gathering;
    CircleLineListHashTable m_circles;
    int m_monotone = -1; // not yet known
};

class SingleImageMedianVisitor : public GridVisitor
{
public:
    SingleImageMedianVisitor(const GrayScaleData& image, XProgress* progress, bool allDots)
        : m_image(image), m_progress(progress), m_allDots(allDots)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    const GrayScaleData& m_image;
    XProgress* m_progress;
    bool m_allDots;
    CircleLineListHashTable m_circles;
    int m_monotone = -1; // not yet known
};

class MultiImageIntegrateVisitor : public GridVisitor
{
public:
    MultiImageIntegrateVisitor(const MultiGrayScaleImage& image, XProgress* progress, bool allDots,
                               DotDeviations* deviations = nullptr)
        : m_image(image), m_progress(progress), m_allDots(allDots), m_deviations(deviations)
    {
    }
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    SaturationRating m_rating;
    const MultiGrayScaleImage& m_image;
    XProgress* m_progress;
    bool m_allDots;
    DotDeviations* m_deviations;
    DeviationGathering m_gathering;
    CircleLineListHashTable m_circles;
    std::vector<int> m_monotone; // per channel, -1 not yet known
};

class MultiImageMedianVisitor : public GridVisitor
{
public:
    MultiImageMedianVisitor(const MultiGrayScaleImage& image, XProgress* progress, bool allDots)
        : m_image(image), m_progress(progress), m_allDots(allDots)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    const MultiGrayScaleImage& m_image;
    XProgress* m_progress;
    bool m_allDots;
    CircleLineListHashTable m_circles;
    std::vector<int> m_monotone; // per channel, -1 not yet known
};
