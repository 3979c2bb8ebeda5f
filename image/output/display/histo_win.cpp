/*
 * Draws a histogram with two range markers, a curve between them and a colour strip below, and
 * lets the mouse move the markers. The range is kept twice, as levels and as pixel columns;
 * ColumnOf and LevelOf convert between them along the axis that SetHistogram lays out. The bars
 * are cached in histoBitmap, which is drawn first to wipe old lines before markers and curve go on
 * top. A drag runs through MoveMarker and changeRange, which calls rangeLink, and the owner may
 * answer with SetRange while the drag goes on.
 */
#include "image/output/display/histo_win.h"

#include "base/geometry/interpolation.h"
#include "gui/gdi_util.h"
#include "gui/x_palette.h"
#include "gui/x_pointer.h"
#include "image/display/histogram.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/pointer.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cmath>
#include <vector>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

// Within this many pixels of a marker the pointer grabs it.
constexpr long kHistoNear = 4;
constexpr uint16_t kShift = 0x1000;

SV::Pointer MarkerPointer(int kind)
{
    return XPointer::GetPointer(XPOINTER(kind));
}

} // namespace

int64_t HistoWin::MaxCount(const Histogram& h)
{
    // The statistics' peak leaves out the first and the last level (often
    // saturated); without statistics take the largest count of all.
    const double peak = h.GetStatistics().GetPeakCount();
    if (peak >= 1.0) return int64_t(peak);
    int64_t m = 0;
    for (int32_t v : h)
        m = std::max<int64_t>(m, v);
    return m;
}

HistoWin::HistoWin(SV::Window* parent, const SV::ResId& resId) : SV::Window(parent, resId)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE), SV::BRUSH_NULL));
    reset();
    const SSize size = GetOutputSizePixel();
    winWidth = size.Width();
    winHeight = size.Height();
    // The chart takes seven eighths of the height and the colour strip the rest: 80 pixels split
    // into 70 and 10. Resize uses the same split.
    histoHeight = winHeight * 7 / 8;
    init();
}

HistoWin::~HistoWin()
{
    reset();
}

long HistoWin::Levels() const
{
    return histogram ? std::max<long>(1, histogram->GetLevels()) : 1;
}

// Maps firstLevel to column 0 and lastLevel to the last column. With levels 0..4095 in 256
// columns, level 2048 lies at 127.53. The span must not be zero, which SetHistogram and reset
// ensure.
double HistoWin::ColumnOf(double level) const
{
    return LinearDouble(double(firstLevel), double(lastLevel), 0.0, double(winWidth - 1), level);
}

double HistoWin::LevelOf(double column) const
{
    if (winWidth <= 1) return double(firstLevel);
    return LinearDouble(0.0, double(winWidth - 1), double(firstLevel), double(lastLevel), column);
}

// Rounds to the nearest column, or cuts the fraction off if truncate is set: 127.53 becomes 128 or
// 127. SetRange truncates, the other callers round.
long HistoWin::MarkerColumn(long level, bool truncate) const
{
    const double c = ColumnOf(double(level)) + (truncate ? 0.0 : 0.5);
    // A level outside the shown span (a zoomed axis) pins its marker to the
    // window's edge instead of wrapping into a far-away column.
    const double limited = std::clamp(c, 0.0, double(std::max<long>(winWidth - 1, 0)));
    return long(limited);
}

// An upper level of 0 or past the end means the last level, and lower is kept at least one below
// upper. With 4096 levels, 5000 and 0 become 4094 and 4095. With a single level the result is -1
// and 0, the same as without a histogram.
void HistoWin::ClampRange(long& lower, long& upper) const
{
    if (!histogram) {
        lower = -1;
        upper = 0;
        return;
    }
    const long n = Levels();
    if (upper >= n || upper == 0) upper = n - 1;
    if (lower >= upper) lower = upper - 1;
}

void HistoWin::SetHistogram(const Histogram* h, int scale, bool zoom)
{
    // A scale of 0 (or one cut to 16 bits) would empty every bar's divisor.
    const unsigned short newScale = static_cast<unsigned short>(std::clamp(scale, 1, 0x8000));
    // The histogram is kept as a pointer and compared by address below, so new counts in the same
    // object do not by themselves rebuild the chart.
    const Histogram* newHistogram = h && h->IsValid() ? h : nullptr;
    // The owner refreshes after every step of a drag: the chart stays as it
    // is when nothing it shows has changed.
    if (newHistogram == histogram && newScale == histoScale && zoom == zoomToData &&
        (!histoBitmap.IsEmpty() || winWidth <= 0 || histoHeight <= 0))
        return;
    histoScale = newScale;
    zoomToData = zoom;
    histogram = newHistogram;
    const long n = Levels();
    if (!histogram) {
        firstLevel = 0;
        lastLevel = 1;
    } else if (!zoomToData) {
        firstLevel = 0;
        lastLevel = n - 1;
    } else {
        // The zoomed axis covers the occupied levels plus a tenth on each side, cut to the
        // existing levels: 1000..1999 has a margin of 100 and shows 900..2099.
        const HistoStatistic& s = histogram->GetStatistics();
        const long lo = s.GetLowerLevel(), hi = std::max<long>(s.GetUpperLevel(), lo);
        const long m = long(std::lround(double(hi - lo + 1) * 0.1));
        firstLevel = lo - m > 0 ? lo - m : 0;
        lastLevel = hi + m < n - 1 ? hi + m : n - 1;
    }
    // One level only: keep a span so that columns stay defined.
    if (lastLevel <= firstLevel) lastLevel = firstLevel + 1;
    lowerX = MarkerColumn(lowerLevel, false);
    upperX = MarkerColumn(upperLevel, false);
    buildHistoBitmap();
    Invalidate();
}

void HistoWin::SetRange(long lower, long upper)
{
    ClampRange(lower, upper);
    // During a drag the owner hands back the range the markers just gave:
    // they stay where the pointer put them, or the next step would start
    // from a column rounded the other way.
    const bool same = lower == lowerLevel && upper == upperLevel;
    lowerLevel = lower;
    upperLevel = upper;
    if (!(same && dragMode != 0)) {
        lowerX = MarkerColumn(lowerLevel, true);
        upperX = MarkerColumn(upperLevel, true);
    }
    InvalidateForeground();
}

void HistoWin::SetCurve(const TransferFunction& c)
{
    curve = c;
    if (!histoBitmap.IsEmpty()) DrawBitmap(SPoint(0, 0), histoBitmap);
    drawLines();
}

void HistoWin::SetColorBitmap(const SV::Bitmap& bitmap)
{
    colorBitmap = bitmap;
    drawColors();
}

SV::Link HistoWin::ChangeRangeHdl(const SV::Link& link)
{
    SV::Link previous = rangeLink;
    rangeLink = link;
    return previous;
}

void HistoWin::drawColors()
{
    if (colorBitmap.IsEmpty() || winWidth <= 0 || winHeight - histoHeight <= 0) return;
    XPalette::SelectPalette(*this, false);
    DrawBitmap(SPoint(0, short(histoHeight + 1)),
               SSize(short(winWidth), short(winHeight - histoHeight)), colorBitmap);
    XPalette::RestorePalette(*this);
}

// Leaves the bitmap empty if the window has no area or the device cannot be sized, so users of it
// test IsEmpty first.
void HistoWin::buildHistoBitmap()
{
    histoBitmap = SV::Bitmap();
    if (winWidth <= 0 || histoHeight <= 0) return;
    SV::VirtualDevice device;
    if (!device.SetOutputSizePixel(SSize(short(winWidth), short(histoHeight)))) return;
    device.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_NULL));
    device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    device.DrawRect(SRect(0, 0, short(winWidth - 1), short(histoHeight - 1)));
    // Without a count there is nothing to scale the bars by: an empty chart.
    const int64_t m = histogram ? MaxCount(*histogram) : 0;
    if (histogram && m > 0) {
        const int64_t scale = histoScale;
        // Counts above this cap are cut, as their bars would pass the top. With a peak of 1000,
        // scale 4 and a height of 200 the cap is 250: a count of 100 gives a bar of 4 * 100 * 200
        // / 1000 = 80 pixels, one of 250 or more fills the height.
        const int64_t cap = (m + scale / 2) / scale;
        const long n = Levels();
        // The bars reach down to the base line, so what they cover is, per
        // column, everything below the highest bar drawn over it: found in
        // one pass over the levels, then one rectangle per column.
        std::vector<long> columnTop(size_t(winWidth), histoHeight);
        const double span = double(lastLevel - firstLevel);
        const double perLevel = span > 0.0 ? double(winWidth - 1) / span : 0.0;
        auto column = [&](long level) {
            return long(std::floor(double(level - firstLevel) * perLevel + 0.5));
        };
        long previousLeft = -1;
        long highest = histoHeight;
        long left = column(std::max<long>(firstLevel, 0));
        for (long i = std::max<long>(firstLevel, 0); i <= lastLevel && i < n; ++i) {
            long right = column(i + 1);
            const long thisLeft = left;
            left = right;
            if (right < thisLeft) right = thisLeft;
            // Levels that start in the same column compete: only one higher than the highest so
            // far needs drawing. A wide bar also includes the next bar's first column, where the
            // higher one wins through columnTop.
            if (thisLeft > previousLeft) {
                highest = histoHeight;
                previousLeft = thisLeft;
            }
            const int64_t c = std::min<int64_t>((*histogram)[int32_t(i)], cap);
            const long top = std::max<long>(long(histoHeight - scale * c * histoHeight / m), 0);
            if (top >= highest) continue;
            highest = top;
            for (long x = std::max<long>(thisLeft, 0); x <= std::min(right, winWidth - 1); ++x)
                columnTop[size_t(x)] = std::min(columnTop[size_t(x)], top);
        }
        device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_HIGHLIGHT)));
        for (long x = 0; x < winWidth; ++x)
            if (columnTop[size_t(x)] < histoHeight)
                device.DrawRect(
                    SRect(short(x), short(columnTop[size_t(x)]), short(x), short(histoHeight - 1)));
    }
    histoBitmap = device.GetBitmap(SPoint(0, 0), SSize(short(winWidth), short(histoHeight)));
}

void HistoWin::Paint(const SRect&)
{
    if (!histoBitmap.IsEmpty()) DrawBitmap(SPoint(0, 0), histoBitmap);
    ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
    DrawLine(SPoint(0, short(histoHeight)), SPoint(short(winWidth), short(histoHeight)));
    drawColors();
    drawLines();
}

void HistoWin::Resize()
{
    const SSize size = GetOutputSizePixel();
    winWidth = size.Width();
    winHeight = size.Height();
    histoHeight = winHeight * 7 / 8;
    init();
}

// The marker columns are derived anew from the levels, so the range survives a change of size.
void HistoWin::init()
{
    buildHistoBitmap();
    lowerX = MarkerColumn(lowerLevel, false);
    upperX = MarkerColumn(upperLevel, false);
}

// Also run by the destructor, so a window destroyed during a drag gives back the mouse and the
// pointer clip. It leaves lowerX and upperX alone; init sets them.
void HistoWin::reset()
{
    Release();
    SetPointer(SV::Pointer());
    nearLower = false;
    histoScale = 1;
    dragMode = 0;
    histogram = nullptr;
    lowerLevel = 0;
    upperLevel = 1;
    colorBitmap = SV::Bitmap();
    histoBitmap = SV::Bitmap();
    firstLevel = 0;
    lastLevel = 1;
}

void HistoWin::drawLines()
{
    if (histoHeight <= 0) return;
    const SV::Pen previous = ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_SOLID));
    DrawLine(SPoint(short(lowerX), 0), SPoint(short(lowerX), short(histoHeight - 1)));
    if (upperX != lowerX) {
        DrawLine(SPoint(short(upperX), short(histoHeight - 1)), SPoint(short(upperX), 0));
        // Counts both marker columns, so more than 2 means there is at least one column between
        // them for the curve to show in.
        const long k = upperX - lowerX + 1;
        if (curve && k > 2) {
            SV::Polygon line{uint16_t(k)};
            for (long x = lowerX; x <= upperX; ++x) {
                const long level = std::clamp<long>(long(LevelOf(double(x))), 0, 0xFFFF);
                const double v =
                    curve.Calc(int32_t(level), int32_t(lowerLevel), int32_t(upperLevel));
                const long y = long((1.0 - v) * double(histoHeight - 1) + 0.5);
                line[uint16_t(x - lowerX)] = SPoint(short(x), short(y));
            }
            // The clip leaves out the marker columns, so the curve does not draw over the markers.
            ChangeClipRegion(
                SV::Region(SRect(short(lowerX + 1), 0, short(upperX - 1), short(histoHeight - 1))));
            DrawPolyLine(line);
            ChangeClipRegion();
        }
    }
    ChangePen(previous);
}

// The link is called last, when levels, columns and drawing agree, because the receiver reads the
// new levels from this window.
void HistoWin::changeRange(long lower, long upper)
{
    ClampRange(lower, upper);
    lowerLevel = lower;
    upperLevel = upper;
    lowerX = MarkerColumn(lowerLevel, false);
    upperX = MarkerColumn(upperLevel, false);
    if (!histoBitmap.IsEmpty()) DrawBitmap(SPoint(0, 0), histoBitmap);
    drawLines();
    rangeLink.Call(this);
}

// Works in columns first and turns them into levels at the end; which is 1 for lower, 2 for upper,
// 3 for both. With markers at 50 and 150 and lowerOffset 30, x = 90 shifts both by 10, while x =
// 10 asks for -70 and is held at -50.
void HistoWin::MoveMarker(unsigned short which, int x)
{
    const long last = std::max<long>(winWidth - 1, 0);
    long d = lowerX, c = upperX;
    if (which == 3) {
        // The range keeps its width: the shift stops where a marker meets
        // an edge (the confined pointer does the same on screen).
        long shift = x - lowerOffset - lowerX;
        shift = std::max(shift, -lowerX);
        shift = std::min(shift, last - upperX);
        d = lowerX + shift;
        c = upperX + shift;
    } else if (which == 1) {
        d = x >= upperX ? upperX - 1 : (x < 0 ? 0 : x);
    } else if (which == 2) {
        c = x >= winWidth ? last : (x < lowerX ? lowerX + 1 : x);
    }
    const long n = Levels();
    long upper = std::min<long>(long(std::lround(LevelOf(double(c)))), n - 1);
    long lower = std::min<long>(long(std::lround(LevelOf(double(d)))), n - 1);
    // A move inside one pixel column keeps the level.
    if (MarkerColumn(upper, false) == upperX) upper = upperLevel;
    // Without this, moving one marker would also shift the other's level. In 256 columns of 4096
    // levels, level 2050 sits at column 128, which converts back to 2056.
    if (MarkerColumn(lower, false) == lowerX) lower = lowerLevel;
    if (lower != lowerLevel || upper != upperLevel)
        changeRange(long(uint16_t(std::max<long>(lower, 0))),
                    long(uint16_t(std::max<long>(upper, 0))));
}

// The capture keeps moves coming to this window during the drag. The captured flag lets Release be
// called without a drag, as reset does.
void HistoWin::Confine(const SRect& rect)
{
    GdiUtil::ClipPointer(this, rect);
    CaptureMouse();
    captured = true;
}

void HistoWin::Release()
{
    if (captured) ReleaseMouse();
    captured = false;
    if (GdiUtil::GetPointerClip()) GdiUtil::ClipPointer(nullptr);
}

// The left button takes the nearer marker, the upper one on a tie, and moves it to the pointer at
// once; the right button inside the range takes both. dragMode is set before MoveMarker, since the
// owner may answer with SetRange, which looks at it.
void HistoWin::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!IsEnabled() || dragMode != 0) return;
    const long x = event.GetPosPixel().X();
    const SRect area(0, 0, short(std::max<long>(winWidth - 1, 0)),
                     short(std::max<long>(winHeight - 1, 0)));
    if (event.IsLeft()) {
        dragMode = 1;
        nearLower = std::labs(x - lowerX) < std::labs(x - upperX);
        MoveMarker(nearLower ? 1 : 2, int(x));
        SRect r = area;
        if (nearLower)
            r.Right() = short(upperX);
        else
            r.Left() = short(lowerX + 1);
        Confine(r);
    } else if (event.IsRight() && x >= lowerX && x <= upperX) {
        dragMode = 2;
        lowerOffset = x - lowerX;
        upperOffset = upperX - x;
        SRect r = area;
        r.Left() = short(r.Left() + lowerOffset);
        r.Right() = short(r.Right() - upperOffset);
        Confine(r);
    }
}

void HistoWin::MouseMove(const SV::MouseEvent& event)
{
    if (!IsEnabled()) return;
    const long x = event.GetPosPixel().X();
    if (dragMode == 2) {
        MoveMarker(3, int(x));
    } else if (dragMode == 1) {
        if (event.GetModifier() & kShift)
            MoveMarker(3, int(x));
        else
            MoveMarker(nearLower ? 1 : 2, int(x));
    } else {
        const bool near =
            std::labs(x - lowerX) <= kHistoNear || std::labs(x - upperX) <= kHistoNear;
        SetPointer(near ? MarkerPointer(3) : SV::Pointer());
    }
}

// Only the button that began the drag ends it; releasing the other one leaves the drag running.
void HistoWin::MouseButtonUp(const SV::MouseEvent& event)
{
    if (!IsEnabled()) return;
    const bool ends = (dragMode == 1 && event.IsLeft()) || (dragMode == 2 && event.IsRight());
    if (!ends) return;
    Release();
    dragMode = 0;
    const long x = event.GetPosPixel().X();
    if (std::labs(x - lowerX) <= kHistoNear && std::labs(x - upperX) <= kHistoNear)
        SetPointer(MarkerPointer(3));
}

// Painting and marker arithmetic come from HistoWin; the view derived from this class replaces the
// mouse handlers.
TransferWin::TransferWin(SV::Window* parent, const SV::ResId& resId) : HistoWin(parent, resId) {}

TransferWin::~TransferWin() = default;
