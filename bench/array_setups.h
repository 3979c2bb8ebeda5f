// The set-ups the array benchmarks measure, apart from the benchmark
// library: the grids they build, the settings they evaluate with, and the
// facts of a set-up (spots, value channels, ring pixels a spot) measured on
// the grid itself. Each benchmark prints those facts beside its ratio, and
// a test checks that a set-up is the one its benchmark's name says.
#pragma once

#include "array/grid/background_parameter.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/background_calculator.h"
#include "array/tests/grid_test_util.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace VexaBench {

// ---------------------------------------------------------------- facts

// The spots of a grid.
inline int64_t SpotCount(const GridArray& grid)
{
    return grid.TotalCount(3);
}

// The value channels of the grid's spots: the smallest channel count of
// any spot (0 without spots).
inline short ValueChannels(const GridArray& grid)
{
    struct Channels : ConstGridVisitor
    {
        int32_t VisitDot(const GridDot& dot) override
        {
            if (fewest < 0 || dot.GetChannels() < fewest) fewest = dot.GetChannels();
            return 1;
        }
        short fewest = -1;
    } channels;
    grid.Accept(channels);
    return channels.fewest < 0 ? 0 : channels.fewest;
}

// The spot diameter of the first spot's description (0 without one).
inline short SpotDiameter(const GridArray& grid)
{
    struct First : ConstGridVisitor
    {
        int32_t VisitDot(const GridDot& dot) override
        {
            const SpottingMatrixInfo* info = dot.GetSpotting();
            if (!found && info) diameter = info->GetSpotDiameter();
            found = true;
            return 1;
        }
        bool found = false;
        short diameter = 0;
    } first;
    grid.Accept(first);
    return first.diameter;
}

// The pixels a local background mode measures, over all spots, divided by
// the spots: the area outside the inflated spots of each block (mode 4),
// the ring around each spot without the inflated spots of its 3 x 3
// neighbourhood (mode 5), the ring around each block (mode 7); 0 for the
// other modes. The descriptions' shapes are prepared as the mode's
// calculator prepares them.
inline double BackgroundPixelsPerSpot(GridArray& grid, const BackgroundParameter& parameter)
{
    const short mode = parameter.GetMode();
    const BackgroundParameter::BkgByLocalParameter local = parameter.GetBkgByLocalParameter();
    SpottingMatrixInfoList& descriptions = grid.GetSpottingList();
    if (mode == 4)
        descriptions.InitInflatedDot(local.GetInflate());
    else if (mode == 5)
        descriptions.InitLocalDotBkg(local.GetInflate(), local.GetWidth());
    else if (mode == 7)
        descriptions.InitLocalSpottingBkg(local.GetInflate(), local.GetWidth());
    else
        return 0;
    struct Areas : ConstGridVisitor
    {
        Areas(short m, double w) : mode(m), width(w) {}
        int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override
        {
            if (mode == 4) pixels += NoneSpotArea(matrix).GetArea();
            if (mode == 7) pixels += BlockRingArea(matrix, width).GetArea();
            return mode == 5 ? ConstGridVisitor::VisitSpottingMatrix(matrix) : 1;
        }
        int32_t VisitDot(const GridDot& dot) override
        {
            pixels += DotRingArea(dot).GetArea();
            return 1;
        }
        short mode;
        double width;
        int64_t pixels = 0;
    } areas(mode, local.GetWidth());
    grid.Accept(areas);
    const int64_t spots = SpotCount(grid);
    return spots > 0 ? double(areas.pixels) / double(spots) : 0.0;
}

// ---------------------------------------------------------------- labels

// "60000 spots, 2 channels" and further facts joined by ", ".
class SetUp
{
public:
    SetUp& Add(const std::string& fact)
    {
        if (!m_text.empty()) m_text += ", ";
        m_text += fact;
        return *this;
    }
    SetUp& Count(int64_t n, const char* what) { return Add(std::to_string(n) + " " + what); }
    SetUp& Number(double v, int digits, const char* what)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f %s", digits, v, what);
        return Add(buf);
    }
    SetUp& Grid(const GridArray& grid)
    {
        const short channels = ValueChannels(grid);
        return Count(SpotCount(grid), "spots")
            .Count(channels, channels == 1 ? "channel" : "channels");
    }
    // The grid with its selected, background and reference spots.
    SetUp& Marks(const GridArray& grid)
    {
        return Grid(grid)
            .Count(grid.CountDotsWithProperty(&GridDot::IsSelected), "selected")
            .Count(grid.CountDotsWithProperty(&GridDot::IsBkg), "background")
            .Count(grid.CountDotsWithProperty(&GridDot::IsRef), "reference");
    }
    // The mode, its ring and what the mode measures a spot.
    SetUp& Background(GridArray& grid, const BackgroundParameter& parameter)
    {
        const BackgroundParameter::BkgByLocalParameter local = parameter.GetBkgByLocalParameter();
        const short mode = parameter.GetMode();
        Add("background mode " + std::to_string(mode));
        if (mode == 4 || mode == 5 || mode == 7) {
            Number(local.GetInflate(), 0, "px inflate");
            if (mode != 4) Number(local.GetWidth(), 0, "px width");
            Number(BackgroundPixelsPerSpot(grid, parameter), 1,
                   mode == 5 ? "ring px a spot" : "background px a spot");
            if (local.GetValueMode() == 1) Add("median");
        } else if (mode == 1 || mode == 2 || mode == 10 || mode == 11) {
            Count(grid.CountDotsWithProperty(&GridDot::IsBkg), "background spots");
        }
        return *this;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// ---------------------------------------------------------- quantification

// The quantification's image: 2,500 x 7,500 16-bit pixels.
constexpr int32_t kQuantifyWidth = 2500;
constexpr int32_t kQuantifyHeight = 7500;

// Blocks of 10 x 10 spots of diameter 20 at a pitch of 25 pixels over the
// image's width: 10 block columns, as many block rows as the spots ask for
// (120 rows for 30,000 spots); the first spot of every block is a
// background spot.
inline std::unique_ptr<GridArray> QuantifyGrid(int64_t dots, short channels = 1)
{
    using LPoint = SV::T_POINT<int32_t>;
    const short blockRows = short(dots / 1000);
    auto frame = std::make_shared<FieldMatrixInfo>(blockRows, short(10));
    auto spotting = std::make_shared<SpottingMatrixInfo>(short(10), short(10));
    spotting->SetSpotRadius(9.5);
    spotting->SetMaxRadius(9.5);
    spotting->InitInfo();
    auto array = std::make_unique<GridArray>();
    GridField& root = array->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const int32_t bottom = 250 * blockRows - 1;
    const LPoint corners[4] = {
        {0, 0}, {0, bottom}, {kQuantifyWidth - 1, bottom}, {kQuantifyWidth - 1, 0}};
    root.SetEdges(corners);
    root.SetFieldMatrix(frame, array.get());
    GridFieldMatrix* top = array->GetFieldMatrix();
    for (GridField* f = top->begin(); f != top->end(); ++f)
        f->SetSpotting(spotting, top);
    array->SetChannels(channels);
    array->InitGrid(15);
    array->UnselectAll();
    struct Marks : GridVisitor
    {
        int32_t VisitSpottingMatrix(GridSpottingMatrix& m) override
        {
            m.begin()->SetBkg(true);
            return 1;
        }
    } marks;
    array->Accept(marks);
    return array;
}

// The grid's background setting in a mode with the local ring of a full
// evaluation: 1 pixel out from the spots, 4 pixels wide, by mean (value
// mode 0) or median (1); background spots over the whole array.
inline BackgroundParameter LocalBackground(const GridArray& grid, short mode, short valueMode = 0)
{
    BackgroundParameter p = grid.GetBackgroundParameter();
    p.SetMode(BackgroundParameter::Mode(mode));
    BackgroundParameter::BkgByLocalParameter local = p.GetBkgByLocalParameter();
    local.SetInflate(1);
    local.SetWidth(4);
    local.SetValueMode(valueMode);
    p.SetBkgByLocalParameter(local);
    BackgroundParameter::BkgByDotsParameter dots = p.GetBkgByDotsParameter();
    dots.SetRange(0);
    p.SetBkgByDotsParameter(dots);
    return p;
}

// ---------------------------------------------------------- result tables

// The result tables' grid: 10 x 10 blocks of 20 x 30 spots (60,000) over
// 3,000 x 2,000 pixels, a margin of 40 pixels left for the labels.
inline std::unique_ptr<GridData> ResultTableGrid()
{
    return gridtest::OneLevel<GridData>(
        gridtest::Fields(10, 10), [](short, short) { return gridtest::Spotting(20, 30, 3); },
        gridtest::LRect(40, 40, 2959, 1959));
}

// The same grid as the panels see it, every third spot selected, every
// fifth a background and every seventh a reference spot.
inline void MarkedFilterGrid(GridData& target)
{
    target = *ResultTableGrid();
    target.InitGrid(15);
    int n = 0;
    for (GridDot* dot : gridtest::Dots(target)) {
        dot->Select(n % 3 == 0);
        dot->SetBkg(n % 5 == 0);
        dot->SetRef(n % 7 == 0);
        ++n;
    }
}

// ------------------------------------------------------------ grid files

// The shape of a grid of n dots: blocks of 10 x 10 spots, or (22,500) one
// block of 150 x 150.
struct PatternGridShape
{
    short fieldRows, fieldCols, rows, cols;
};

inline PatternGridShape PatternGridShapeOf(int64_t dots)
{
    switch (dots) {
    case 10000:
        return {10, 10, 10, 10};
    case 20000:
        return {10, 20, 10, 10};
    case 22500:
        return {1, 1, 150, 150};
    case 60000:
        return {20, 30, 10, 10};
    default:
        return {20, 20, 10, 10};
    }
}

// A one-level grid over a 10,000 pixel square: block pattern numbers 1 to 4
// (replicate blocks), spot pattern numbers 1 to 25 (replicate spots).
inline std::unique_ptr<GridArray> PatternGrid(int64_t dots)
{
    using LPoint = SV::T_POINT<int32_t>;
    const PatternGridShape s = PatternGridShapeOf(dots);
    auto frame = std::make_shared<FieldMatrixInfo>(s.fieldRows, s.fieldCols);
    frame->InitRepeatPattern(true);
    for (short r = 0; r < s.fieldRows; ++r)
        for (short c = 0; c < s.fieldCols; ++c)
            frame->SetRepeatPatternEntry(r, c, PatternEntry(0, 1 + (r * s.fieldCols + c) % 4, -1),
                                         true);
    auto spotting = std::make_shared<SpottingMatrixInfo>(s.rows, s.cols);
    spotting->SetSpotRadius(8);
    spotting->SetMaxRadius(10);
    spotting->InitRepeatPattern(true);
    for (short r = 0; r < s.rows; ++r)
        for (short c = 0; c < s.cols; ++c)
            spotting->SetRepeatPatternEntry(r, c, PatternEntry(0, 1 + (r * s.cols + c) % 25, -1),
                                            true);
    spotting->InitInfo();
    auto array = std::make_unique<GridArray>();
    GridField& root = array->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const LPoint corners[4] = {{0, 0}, {0, 9999}, {9999, 9999}, {9999, 0}};
    root.SetEdges(corners);
    root.SetFieldMatrix(frame, array.get());
    GridFieldMatrix* top = array->GetFieldMatrix();
    for (GridField* f = top->begin(); f != top->end(); ++f)
        f->SetSpotting(spotting, top);
    array->InitGrid(15);
    array->UnselectAll();
    return array;
}

// The same with two channels of values per spot, its description lists
// checked as before a save.
inline std::unique_ptr<GridArray> FileGrid(int64_t dots)
{
    auto array = PatternGrid(dots);
    array->SetChannels(2);
    array->InitGrid(15);
    array->GetSpottingList().Check();
    array->GetFieldMatrixList().Check();
    return array;
}

// Every value of every spot's channels set, as a calculated evaluation
// holds them.
inline void FillValues(GridArray& array)
{
    struct Fill : GridVisitor
    {
        int32_t VisitDot(GridDot& dot) override
        {
            for (short c = 0; c < dot.GetChannels(); ++c) {
                GridDotValues& v = dot.GetValues(c);
                const double k = double((n * 7919 + c * 31) % 60000);
                v.SetArea(201);
                v.SetIntegral(1000.0 + k);
                v.SetBackground(100.0 + k / 1000.0);
                v.SetMedian(200.0 + k / 100.0);
                v.SetFGDeviation(3.0 + k / 7.0);
                v.SetBGDeviation(1.0 + k / 11.0);
                v.SetDeviation(0.5 + k / 13.0);
                v.SetSaturated(n % 3);
                v.SetNormalized(0.25 + k / 60000.0);
            }
            ++n;
            return 1;
        }
        int n = 0;
    } fill;
    array.Accept(fill);
}

// 60,000 spots of two channels with every value set.
inline std::unique_ptr<GridArray> CalculatedGrid()
{
    auto array = FileGrid(60000);
    FillValues(*array);
    return array;
}

// The same number of spots and values in the quantification's layout: 60
// rows of 10 blocks of 10 x 10 spots of diameter 20 at a pitch of 25.
inline std::unique_ptr<GridArray> CalculatedQuantifyGrid()
{
    auto array = QuantifyGrid(60000, 2);
    array->GetSpottingList().Check();
    array->GetFieldMatrixList().Check();
    FillValues(*array);
    return array;
}

} // namespace VexaBench
