#pragma once
// Background estimation: every spot channel gets a background and a
// background deviation (with the background flag set) by one of twelve
// modes of the grid's BackgroundParameter, which CreateCalculator turns into
// a calculator: background spots averaged over a group (1, 10, 11),
// distance-weighted (2) or the lowest spots of a group (9); background
// regions averaged (3) or distance-weighted (8); the image around the
// spots: outside all spots of a block (4), a ring around each spot (5), a
// ring around each block (7); zero (6 and any unknown mode) or a constant
// (12).
//
// Value mode 1 takes medians, any other mode means: of spots
// (GridDotValues::GetMedian, GetMean), of image areas (the line buffer's
// median, sum / count) and of regions (median, integral per pixel).
//
// Decisions kept in this file:
// - Mode 3 whose regions hold no pixel clears the background (background 0,
//   deviation 1e100, flag cleared), as mode 1 does without background spots.
// - An image area of modes 4, 5 and 7 that holds no pixel (a ring wholly
//   under the neighbours' circles or off the image) measures a background
//   of no pixel: flag set, background and deviation 1e100
//   (GridDotValues::HasNoBkgPixels), never a background of 0.
// - Mode 2 with "Range" 1 builds its list of background spots per spotting
//   matrix for blocks outside nested field matrices, as mode 1 groups them;
//   a grid without nested field matrices would otherwise get no list.
// - An image area is cut out once per block or spot: the shapes of all
//   spots to leave out are gathered into one list and excluded in one pass.
// - The image calculators take the channels both the image and the grid
//   have (one for a grey image).

#include "array/grid/background_parameter.h"
#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_calculator.h"

#include <cstdint>
#include <vector>

class BkgOverlay;
class GridRefEntry;
class SpottingMatrixInfo;

// ------------------------------------------------------------ visitors

// Sets the channel's background and deviation: flag set, repetition and
// homogeneity marks cleared; 1.
class SetBackgroundVisitor : public GridVisitor
{
public:
    SetBackgroundVisitor(double background, double deviation, short channel)
        : m_background(background), m_deviation(deviation), m_channel(channel)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    double m_background;
    double m_deviation;
    short m_channel;
};

// Background 0, deviation 1e100, flag cleared; 1.
class ClearBackgroundVisitor : public GridVisitor
{
public:
    explicit ClearBackgroundVisitor(short channel) : m_channel(channel) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    short m_channel;
};

// Appends background spots (and with useEmpty empty spots); 1 for each.
class AddBkgDotsVisitor : public GridVisitor
{
public:
    AddBkgDotsVisitor(std::vector<GridDot*>& dots, bool useEmpty)
        : m_dots(dots), m_useEmpty(useEmpty)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    std::vector<GridDot*>& m_dots;
    bool m_useEmpty;
};

// Appends every spot; 1 for each.
class AddDotsVisitor : public GridVisitor
{
public:
    explicit AddDotsVisitor(std::vector<GridDot*>& dots) : m_dots(dots) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    std::vector<GridDot*>& m_dots;
};

// The groups of "Range": 0 the array, 1 each nested field matrix (level 2)
// and each block outside one, 2 each block. Group is called once per group.
class BkgGroupVisitor : public GridVisitor
{
public:
    BkgGroupVisitor(short range, short channels, XProgress* progress)
        : m_range(range), m_channels(channels), m_progress(progress)
    {
    }
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;

protected:
    virtual int32_t Group(GridRefEntry& entry) = 0;

    short m_range;
    short m_channels;
    XProgress* m_progress;
    std::vector<GridDot*> m_dots;
};

class AveragedBkgDotsVisitor : public BkgGroupVisitor
{
public:
    AveragedBkgDotsVisitor(const BackgroundParameter::BkgByDotsParameter& parameter, short channels,
                           XProgress* progress)
        : BkgGroupVisitor(parameter.GetRange(), channels, progress), m_parameter(parameter)
    {
    }

protected:
    int32_t Group(GridRefEntry& entry) override;

private:
    BackgroundParameter::BkgByDotsParameter m_parameter;
};

class LowestDotsBkgVisitor : public BkgGroupVisitor
{
public:
    LowestDotsBkgVisitor(const BackgroundParameter::BkgByLowestParameter& parameter, short channels,
                         XProgress* progress)
        : BkgGroupVisitor(parameter.GetRange(), channels, progress), m_parameter(parameter)
    {
    }

protected:
    int32_t Group(GridRefEntry& entry) override;

private:
    BackgroundParameter::BkgByLowestParameter m_parameter;
};

// Every spot from the background spots of its group, weighted by area over
// squared distance; a background spot on the spot itself gives its own
// value.
class WeightedBkgDotsVisitor : public GridVisitor
{
public:
    WeightedBkgDotsVisitor(const BackgroundParameter::BkgByDotsParameter& parameter, short channels,
                           XProgress* progress)
        : m_parameter(parameter), m_channels(channels), m_progress(progress)
    {
    }
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    void Collect(GridRefEntry& entry);

    BackgroundParameter::BkgByDotsParameter m_parameter;
    short m_channels;
    XProgress* m_progress;
    std::vector<GridDot*> m_dots;
    bool m_inNested = false;
};

// ------------------------------------------------------------ calculators

class AveragedBkgDotsCalculator : public ArrayCalculator
{
public:
    AveragedBkgDotsCalculator(const BackgroundParameter::BkgByDotsParameter& parameter,
                              GridArray& grid, XProgress* progress)
        : ArrayCalculator(grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    BackgroundParameter::BkgByDotsParameter m_parameter;
};

class WeightedBkgDotsCalculator : public ArrayCalculator
{
public:
    WeightedBkgDotsCalculator(const BackgroundParameter::BkgByDotsParameter& parameter,
                              GridArray& grid, XProgress* progress)
        : ArrayCalculator(grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    BackgroundParameter::BkgByDotsParameter m_parameter;
};

class LowestDotsBkgCalculator : public ArrayCalculator
{
public:
    LowestDotsBkgCalculator(const BackgroundParameter::BkgByLowestParameter& parameter,
                            GridArray& grid, XProgress* progress)
        : ArrayCalculator(grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

private:
    BackgroundParameter::BkgByLowestParameter m_parameter;
};

// Mode 6 (and every unknown mode): background 0 and deviation 0.
class NoneBkgCalculator : public ArrayCalculator
{
public:
    NoneBkgCalculator(GridArray& grid, XProgress* progress) : ArrayCalculator(grid, progress) {}
    int32_t Calculate() override;
};

class ConstBkgValueCalculator : public ArrayCalculator
{
public:
    ConstBkgValueCalculator(const BackgroundParameter::ConstBkgValueParameter& parameter,
                            GridArray& grid, XProgress* progress)
        : ArrayCalculator(grid, progress), m_value(parameter.GetValue())
    {
    }
    int32_t Calculate() override;

private:
    double m_value;
};

// The calculators that measure the image: an area or a region measured on
// one channel.
class ImageBkgCalculator : public ArrayCalculator
{
public:
    using ArrayCalculator::ArrayCalculator;
    virtual bool ProcessCalcArea(ImageCalcLineBuffer& area, short channel) const = 0;
    virtual bool IntegrateRegion(BkgOverlay& region, short channel) const = 0;
    // The channels measured.
    virtual short GetImageChannels() const = 0;
    virtual bool IsMultiImage() const = 0;
    // The raw data of a channel (null when it has none).
    virtual const GrayScaleImageRawData* GetRawData(short channel) const = 0;

    // The value by the mode (1 median, else mean) and the deviation of a
    // measured area, set on every spot of the entry (or the spot). The
    // median is formed only for value mode 1, among levels where the
    // channel's table is monotone.
    int32_t SetFromArea(GridRefEntry* entry, GridDot* dot, const ImageLineList& list,
                        short valueMode) const;

private:
    // Whether each channel's table is monotone: -1 not yet known.
    mutable std::vector<int> m_monotone;
};

class GlobalBkgRegionsCalculator : public ImageBkgCalculator
{
public:
    GlobalBkgRegionsCalculator(const BackgroundParameter::BkgByRegionsParameter& parameter,
                               GridArray& grid, XProgress* progress)
        : ImageBkgCalculator(grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;

protected:
    BackgroundParameter::BkgByRegionsParameter m_parameter;
};

class WeightedBkgRegionsCalculator : public ImageBkgCalculator
{
public:
    WeightedBkgRegionsCalculator(const BackgroundParameter::BkgByRegionsParameter& parameter,
                                 GridArray& grid, XProgress* progress)
        : ImageBkgCalculator(grid, progress), m_parameter(parameter)
    {
    }
    int32_t Calculate() override;
    const BackgroundParameter::BkgByRegionsParameter& GetParameter() const { return m_parameter; }

protected:
    BackgroundParameter::BkgByRegionsParameter m_parameter;
};

class NoneSpotAreaBkgCalculator : public ImageBkgCalculator
{
public:
    NoneSpotAreaBkgCalculator(const BackgroundParameter::BkgByLocalParameter& parameter,
                              GridArray& grid, XProgress* progress)
        : ImageBkgCalculator(grid, progress), m_inflate(parameter.GetInflate()),
          m_valueMode(parameter.GetValueMode())
    {
    }
    int32_t Calculate() override;
    double GetInflate() const { return m_inflate; }
    short GetValueMode() const { return m_valueMode; }

private:
    double m_inflate;
    short m_valueMode;
};

class DotRingBkgCalculator : public ImageBkgCalculator
{
public:
    DotRingBkgCalculator(const BackgroundParameter::BkgByLocalParameter& parameter, GridArray& grid,
                         XProgress* progress)
        : ImageBkgCalculator(grid, progress), m_inflate(parameter.GetInflate()),
          m_width(parameter.GetWidth()), m_valueMode(parameter.GetValueMode())
    {
    }
    int32_t Calculate() override;
    double GetInflate() const { return m_inflate; }
    double GetWidth() const { return m_width; }
    short GetValueMode() const { return m_valueMode; }
    // The neighbours' spots are always left out of a ring.
    bool ExcludesNeighbours() const { return m_excludeNeighbours; }

private:
    double m_inflate;
    double m_width;
    short m_valueMode;
    bool m_excludeNeighbours = true;
};

class BlockRingBkgCalculator : public ImageBkgCalculator
{
public:
    BlockRingBkgCalculator(const BackgroundParameter::BkgByLocalParameter& parameter,
                           GridArray& grid, XProgress* progress)
        : ImageBkgCalculator(grid, progress), m_inflate(parameter.GetInflate()),
          m_width(parameter.GetWidth()), m_valueMode(parameter.GetValueMode())
    {
    }
    int32_t Calculate() override;
    double GetInflate() const { return m_inflate; }
    double GetWidth() const { return m_width; }
    short GetValueMode() const { return m_valueMode; }

private:
    double m_inflate;
    double m_width;
    short m_valueMode;
};

// The image side of the calculators above: a grey image (channel 0) or a
// multi-channel image.
template <class Base> class SingleImageBkg : public Base
{
public:
    template <class Parameter>
    SingleImageBkg(const Parameter& parameter, const GrayScaleData& image, GridArray& grid,
                   XProgress* progress)
        : Base(parameter, grid, progress), m_image(image)
    {
        this->m_channel = 0;
    }
    bool ProcessCalcArea(ImageCalcLineBuffer& area, short channel) const override;
    bool IntegrateRegion(BkgOverlay& region, short channel) const override;
    short GetImageChannels() const override { return 1; }
    bool IsMultiImage() const override { return false; }
    const GrayScaleImageRawData* GetRawData(short channel) const override;

private:
    const GrayScaleData& m_image;
};

template <class Base> class MultiImageBkg : public Base
{
public:
    template <class Parameter>
    MultiImageBkg(const Parameter& parameter, const MultiGrayScaleImage& image, GridArray& grid,
                  XProgress* progress)
        : Base(parameter, grid, progress), m_image(image)
    {
    }
    bool ProcessCalcArea(ImageCalcLineBuffer& area, short channel) const override;
    bool IntegrateRegion(BkgOverlay& region, short channel) const override;
    short GetImageChannels() const override;
    bool IsMultiImage() const override { return true; }
    const GrayScaleImageRawData* GetRawData(short channel) const override;

private:
    const MultiGrayScaleImage& m_image;
};

using SingleImageGlobalBkgRegionsCalculator = SingleImageBkg<GlobalBkgRegionsCalculator>;
using MultiImageGlobalBkgRegionsCalculator = MultiImageBkg<GlobalBkgRegionsCalculator>;
using SingleImageWeightedBkgRegionsCalculator = SingleImageBkg<WeightedBkgRegionsCalculator>;
using MultiImageWeightedBkgRegionsCalculator = MultiImageBkg<WeightedBkgRegionsCalculator>;
using SingleImageNoneSpotAreaBkgCalculator = SingleImageBkg<NoneSpotAreaBkgCalculator>;
using MultiImageNoneSpotAreaBkgCalculator = MultiImageBkg<NoneSpotAreaBkgCalculator>;
using SingleImageDotRingBkgCalculator = SingleImageBkg<DotRingBkgCalculator>;
using MultiImageDotRingBkgCalculator = MultiImageBkg<DotRingBkgCalculator>;
using SingleImageBlockRingBkgCalculator = SingleImageBkg<BlockRingBkgCalculator>;
using MultiImageBlockRingBkgCalculator = MultiImageBkg<BlockRingBkgCalculator>;

// The pixel sets the local modes measure, for one block (mode 4: the
// block's polygon without its inflated spots; mode 7: the polygon pushed out
// by the width without the 3 x 3 neighbouring blocks and their inflated
// spots) or one spot (mode 5: the outer circle without the inflated spots of
// the 3 x 3 neighbourhood). The descriptions' shapes must be prepared.
ImageLineList NoneSpotArea(const GridSpottingMatrix& matrix);
ImageLineList BlockRingArea(const GridSpottingMatrix& matrix, double width);
ImageLineList DotRingArea(const GridDot& dot);
