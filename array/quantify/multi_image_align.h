#pragma once
// The alignment and segmentation of a slide array's grid over a
// multi-channel image: on a copy of the whole array a chain of calculators
// estimates every channel's background, moves the spotting matrices as
// wholes to the brightest place, places what does not fit from a rating of
// the aligned dots, and gives every dot its diameter, fixed or found
// between a minimum and a maximum together with its position. The copy is
// assigned to the array at the end, also after a cancel.
//
// Decisions kept in this file:
// - The diameters of the parameters are micrometres; the array's pixel
//   size is taken in its resolution unit and converted to millimetres. A
//   resolution in pixels (or none, or an angle) counts as no pixel size:
//   the values are then pixel counts.
// - The positioning leaves each dot at its position without Aligned; the
//   per-dot local search whose outcome would always be undone is not run.
// - The walks of the positioning and segmentation count 1 for every visit
//   that was not cancelled (matrices and dots), so that a walk cancelled
//   from its first visit on gives 0.

#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/align_area.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/array_rating.h"

#include <cstdint>
#include <memory>
#include <vector>

class GridRefEntry;

// Micrometres to pixels: truncate(value / (1000 x pixel size in mm)), the
// value itself without a pixel size.
short SlideDiameterInPixels(const GridArray& grid, int32_t micrometres);

class MultiImageAlignCalculator : public MultiImageArrayCalculator
{
public:
    MultiImageAlignCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                              XProgress* progress, const SlideAlignmentParameter& parameter)
        : MultiImageArrayCalculator(image, grid, progress), m_parameter(parameter)
    {
    }
    ~MultiImageAlignCalculator() override;

    // 1 when the chain ran, 0 when nothing was to be done.
    int32_t Calculate() override;

    const std::shared_ptr<GridRefEntry>& GetEntry() const { return m_entry; }
    const SlideAlignmentParameter& GetAlignmentParameter() const { return m_parameter; }

private:
    SlideAlignmentParameter m_parameter;
    std::shared_ptr<GridRefEntry> m_entry;
};

// The two-component fit of every channel's levels inside the array's
// corners, for channels not yet estimated; 0 on a cancel, else 1.
class ChannelDeviationEstimator : public MultiImageArrayCalculator
{
public:
    ChannelDeviationEstimator(const MultiGrayScaleImage& image, GridArray& grid,
                              XProgress* progress)
        : MultiImageArrayCalculator(image, grid, progress)
    {
    }
    int32_t Calculate() override;

private:
    int32_t m_rounds = 100;
};

class PositioningCalculator : public MultiImageArrayCalculator
{
public:
    PositioningCalculator(const MultiGrayScaleImage& image, GridArray& grid, XProgress* progress,
                          const SlideAlignmentParameter& parameter)
        : MultiImageArrayCalculator(image, grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    const SlideAlignmentParameter& m_parameter;
};

// Places the dots that are not aligned, or whose position does not fit
// the aligned ones within the factor, from a rating of the aligned dots.
class AdjustmentCalculator : public ArrayCalculator
{
public:
    AdjustmentCalculator(GridArray& grid, const GridArray& compare, XProgress* progress,
                         const SlideAlignmentParameter& parameter, int32_t factor)
        : ArrayCalculator(grid, progress), m_parameter(parameter), m_factor(factor),
          m_compare(compare)
    {
    }
    int32_t Calculate() override;

private:
    const SlideAlignmentParameter& m_parameter;
    int32_t m_factor;
    const GridArray& m_compare;
};

class FixedDiameterSegmentationCalculator : public MultiImageArrayCalculator
{
public:
    FixedDiameterSegmentationCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                                        XProgress* progress,
                                        const SlideAlignmentParameter& parameter)
        : MultiImageArrayCalculator(image, grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    const SlideAlignmentParameter& m_parameter;
};

class AdaptedDiameterSegmentationCalculator : public MultiImageArrayCalculator
{
public:
    AdaptedDiameterSegmentationCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                                          XProgress* progress,
                                          const SlideAlignmentParameter& parameter)
        : MultiImageArrayCalculator(image, grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    const SlideAlignmentParameter& m_parameter;
};

// ------------------------------------------------------------ visitors

class PositioningVisitor : public GridVisitor
{
public:
    PositioningVisitor(const MultiGrayScaleImage& image, const SlideAlignmentParameter& parameter,
                       XProgress* progress)
        : m_image(image), m_parameter(parameter), m_progress(progress)
    {
    }
    ~PositioningVisitor() override;

    int32_t VisitArray(GridArray& array) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    // Σ over the channels of the spot circle's integral at the point, each
    // divided by the channel's background deviation.
    double Value(int32_t x, int32_t y) const;

    const MultiGrayScaleImage& m_image;
    const SlideAlignmentParameter& m_parameter;
    XProgress* m_progress;
    std::vector<GridArray::ChannelInfo> m_channels;
    ImageLineList m_circle;
    int32_t m_area = 0;
    short m_diameter = 0;
    short m_inner = 0;
    int32_t m_maxShift = 0;
    ImageLineList m_innerCircle;
    std::vector<NeighbourWindow> m_windows;
};

class AdjustmentVisitor : public CompanionVisitor
{
public:
    AdjustmentVisitor(const SlideAlignmentParameter& parameter, int32_t factor,
                      XProgress* progress);
    ~AdjustmentVisitor() override;

    int32_t VisitField(GridField& field, GridField* companion) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

private:
    // The rating of the Aligned dots below the entry, null without any.
    ArrayRating::Rating Rate(GridRefEntry& entry, GridRefEntry* companion) const;

    const SlideAlignmentParameter& m_parameter;
    int32_t m_factor;
    XProgress* m_progress;
    ArrayRating::Rating m_rating;
};

// Adds (compare dot position, dot position) of every Aligned dot.
class CalcAdjustmentVisitor : public CompanionVisitor
{
public:
    CalcAdjustmentVisitor(const SlideAlignmentParameter& parameter,
                          ArrayRating::CalcRatingInfo& sums);
    ~CalcAdjustmentVisitor() override;
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

private:
    ArrayRating::CalcRatingInfo& m_sums;
};

// The same dots into a variance accumulator of a rating.
class CalcAdjustmentVarianceVisitor : public CalcAdjustmentVisitor
{
public:
    using CalcAdjustmentVisitor::CalcAdjustmentVisitor;
    ~CalcAdjustmentVarianceVisitor() override;
};

class FixedDiameterSegmentationVisitor : public GridVisitor
{
public:
    FixedDiameterSegmentationVisitor(const SlideAlignmentParameter& parameter, XProgress* progress)
        : m_parameter(parameter), m_progress(progress)
    {
    }
    ~FixedDiameterSegmentationVisitor() override;

    int32_t VisitArray(GridArray& array) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    const SlideAlignmentParameter& m_parameter;
    XProgress* m_progress;
    short m_diameter = 0;
};

class AdaptedDiameterSegmentationVisitor : public GridVisitor
{
public:
    AdaptedDiameterSegmentationVisitor(const MultiGrayScaleImage& image,
                                       const SlideAlignmentParameter& parameter,
                                       XProgress* progress)
        : m_image(image), m_parameter(parameter), m_progress(progress)
    {
    }
    ~AdaptedDiameterSegmentationVisitor() override;

    int32_t VisitArray(GridArray& array) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

    // The pixel operations of the diameter costs so far (for timing).
    int64_t GetPixelOperations() const { return m_pixels; }

private:
    // Σ over the channels of the Manhattan differences of the circle of
    // diameter k (from the dot's mean) and of the ring out to the largest
    // circle (from the background) at the point, each over the channel's
    // background deviation.
    double Cost(const GridDot& dot, short k, int32_t x, int32_t y);
    const ImageLineList& Ring(short k);

    const MultiGrayScaleImage& m_image;
    const SlideAlignmentParameter& m_parameter;
    XProgress* m_progress;
    std::vector<GridArray::ChannelInfo> m_channels;
    short m_diameter = 0;
    short m_max = 0;
    short m_min = 0;
    int32_t m_maxShift = 0;
    ImageLineList m_circle;
    CircleLineListHashTable m_circles;
    std::vector<ImageLineList> m_rings;
    std::vector<bool> m_ringBuilt;
    int64_t m_pixels = 0;
};
