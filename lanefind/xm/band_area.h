#pragma once
// CalcBandArea: the pixel visitor that finds the band area around a strip
// peak in one pass over a window around it. Each row of the window is cut
// into runs of pixels of at least the level; runs that end inside the row
// are kept only when longer than the minimum run, runs open at the window's
// last column always. After the last row the area grows from the run that
// holds the peak pixel (or the peak pixel alone) through the kept runs of
// neighbouring rows that share a column with a run of the area
// (4-connectivity), visiting the row above before the row below and the
// columns from left to right.

#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

// One run of pixels of one row, both columns included.
struct BandSegment
{
    BandSegment() = default;
    BandSegment(int32_t r, int32_t f, int32_t l) : row(r), first(f), last(l) {}
    bool operator==(const BandSegment& o) const
    {
        return row == o.row && first == o.first && last == o.last;
    }
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = -1;
};

class CalcBandArea : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    using Point = SV::T_POINT<int32_t>;
    using Rect = SV::T_RECTANGLE<int32_t>;

    // The window start ± (halfX, halfY) within the limit (the image).
    CalcBandArea(const Point& start, const Rect& limit, int32_t halfX, int32_t halfY, double level,
                 int32_t minimumRun);
    ~CalcBandArea() override;

    bool GetFirst(ImageLineSegment& segment) override;
    // After the last row the area is grown (and false returned).
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t x, int32_t y, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    // The smallest rectangle holding every run; the empty rectangle for none.
    Rect GetBoundRect() const;
    // Mean column and row over every pixel; (0, 0) for no pixel.
    void GetCentroid(double& x, double& y) const;
    // The runs of the area in the order they were collected.
    const std::vector<std::shared_ptr<BandSegment>>& GetArea() const { return m_area; }

private:
    void CloseRun(bool always);
    void Grow(const std::shared_ptr<BandSegment>& seed);
    // The pending run of a row that covers the column, not yet collected;
    // null for none.
    const std::shared_ptr<BandSegment>* PendingAt(int64_t row, int32_t column) const;

    std::vector<std::shared_ptr<BandSegment>> m_area;
    std::vector<std::shared_ptr<BandSegment>> m_pending;
    // The pending runs by row of the window (row - m_firstRow), left to
    // right, and whether each is collected.
    std::vector<std::vector<size_t>> m_byRow;
    std::vector<uint8_t> m_collected;
    Point m_start;
    Rect m_limit;
    int32_t m_halfX;
    int32_t m_halfY;
    double m_level;
    int32_t m_minimumRun;
    int32_t m_row = 0;
    int32_t m_firstRow = 0;
    int32_t m_firstColumn = 0;
    int32_t m_lastColumn = -1;
    int32_t m_lastRow = -1;
    std::shared_ptr<BandSegment> m_open;
};
