/*
 * Translates between raw image coordinates and the working coordinates in which lanes run along y.
 * The visitors that read the image work in raw coordinates, so for horizontal lanes the start
 * point and extents are exchanged on the way in, and the found area and its centre on the way out.
 * Without raw data the size and activity queries give 0 and no strips are made.
 */
#include "lanefind/xm/ls_image.h"

#include "lanefind/xm/band_area.h"
#include "lanefind/xm/calc_strips.h"

#include "gui/x_output.h"
#include "image/display/gray_scale_data.h"

#include <algorithm>
#include <new>
#include <utility>

LsImage::LsImage(const GrayScaleData* data, const XOutput* output, int direction, const Rect& rect)
    : m_data(data), m_output(output), m_direction(direction), m_rect(rect)
{
}

bool LsImage::IsHorizontal() const
{
    const bool swapped = m_output && m_output->IsSwapped();
    // An exclusive or: direction 1 is horizontal in an unswapped view and not in a swapped one,
    // direction 0 the reverse. A null output counts as unswapped.
    return (m_direction != 0) != swapped;
}

LsImage::Rect LsImage::GetWorkRect() const
{
    Rect r = m_rect;
    // Raw left 10, top 20, right 110, bottom 60 becomes left 20, top 10, right 60, bottom 110.
    if (IsHorizontal()) r = Rect(m_rect.Top(), m_rect.Left(), m_rect.Bottom(), m_rect.Right());
    r.Justify();
    return r;
}

double LsImage::GetMaxActivity() const
{
    const auto raw = m_data ? m_data->GetImageRawData() : nullptr;
    return raw ? raw->GetMaxActivity() : 0.0;
}

int32_t LsImage::GetImageWidth() const
{
    const auto raw = m_data ? m_data->GetImageRawData() : nullptr;
    return raw ? raw->GetDataWidth() : 0;
}

int32_t LsImage::GetImageHeight() const
{
    const auto raw = m_data ? m_data->GetImageRawData() : nullptr;
    return raw ? raw->GetDataHeight() : 0;
}

std::vector<LsStripPtr> LsImage::CreateStrips(int step) const
{
    std::vector<LsStripPtr> strips;
    const auto raw = m_data ? m_data->GetImageRawData() : nullptr;
    if (!raw || !raw->IsValid() || step < 1) return strips;
    Rect R = m_rect;
    R.Justify();
    if (R.IsEmpty()) return strips;
    const bool horizontal = IsHorizontal();
    // Positions along raw x for lanes along raw y, else along raw y.
    const int64_t size = horizontal ? raw->GetDataHeight() : raw->GetDataWidth();
    const int64_t first = std::max<int64_t>(horizontal ? R.Top() : R.Left(), step);
    // Keeps the summing window inside the image: with 100 pixels, a step of 5 and a rectangle from
    // 0 to 99 the limit is 94, and the positions run from 5 to 90.
    const int64_t last = std::min<int64_t>(size - step - 1, horizontal ? R.Bottom() : R.Right());
    const int32_t length = horizontal ? R.GetWidth() : R.GetHeight();
    const Rect work = GetWorkRect();
    try {
        for (int64_t p = first; p <= last; p += step)
            strips.push_back(std::make_shared<LsStrip>(length, int(p), work));
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as having no strips, which Prepare reports as false.
        return {};
    }
    if (strips.empty()) return strips;
    bool read = false;
    if (horizontal) {
        CalcXStrips visitor(strips, R, step);
        read = raw->ProcessCalcArea(visitor);
    } else {
        CalcYStrips visitor(strips, R, step);
        read = raw->ProcessCalcArea(visitor);
    }
    // An image whose lines cannot be read gives no strips to search.
    if (!read) strips.clear();
    return strips;
}

LaneBand LsImage::FindBandArea(int position, int profileRow, int laneWidth, double level,
                               int minimumRun) const
{
    const auto raw = m_data ? m_data->GetImageRawData() : nullptr;
    // Profile row 0 lies at the top of the working rectangle; the result is a working y.
    const int32_t y = int32_t(int64_t(profileRow) + GetWorkRect().Top());
    const bool horizontal = IsHorizontal();
    const int32_t lw = std::max(laneWidth, 0);
    const int32_t twice = int32_t(std::min<int64_t>(2 * int64_t(lw), INT32_MAX));
    const CalcBandArea::Point start =
        horizontal ? CalcBandArea::Point(y, position) : CalcBandArea::Point(position, y);
    // The limit is the whole image, not the search rectangle.
    const Rect limit(0, 0, raw ? raw->GetDataWidth() - 1 : -1, raw ? raw->GetDataHeight() - 1 : -1);
    // Twice the lane width applies across the lanes and once along them; across is raw y when they
    // are horizontal.
    CalcBandArea visitor(start, limit, horizontal ? lw : twice, horizontal ? twice : lw, level,
                         minimumRun);
    if (raw) (void)raw->ProcessCalcArea(visitor);
    const Rect B = visitor.GetBoundRect();
    double cx = 0.0, cy = 0.0;
    visitor.GetCentroid(cx, cy);
    const int32_t w = B.IsEmpty() ? 0 : B.Right() - B.Left() + 1;
    const int32_t h = B.IsEmpty() ? 0 : B.Bottom() - B.Top() + 1;
    LaneBand band = horizontal ? LaneBand(B.Top(), B.Left(), h, w, level)
                               : LaneBand(B.Left(), B.Top(), w, h, level);
    if (horizontal) std::swap(cx, cy);
    band.SetCentre(cx, cy);
    // MergeBand and MaskSquare work from this point, not from the centre.
    band.SetPeakPoint(LaneBand::Point(position, y));
    band.SetBandShape(laneWidth);
    return band;
}
