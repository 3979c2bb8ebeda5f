/*
 * Shows and edits how values map to colours, through a draggable colour scale, a histogram strip,
 * threshold fields and deviation labels shared by three panels. ActivateData picks up the document
 * part, and UpdatePanel fills the controls from it. User input goes the other way: a handler
 * converts the control's value and runs a command on the document. While code writes to controls,
 * m_updating is set so that their handlers return without a command. Dragging a limit previews the
 * value in its threshold field, and releasing it runs the same command as typing.
 */
#include "modules/array-analysis/schematic_panels.h"

#include "array/display/elemental_color.h"
#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_data.h"
#include "array/quantify/elemental_histogram.h"
#include "base/geometry/array_map.h"
#include "base/geometry/x_map.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "gui/x_pointer.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/elemental_control.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "modules/array-analysis/elemental_histogram.h"
#include "platform/sv/application.h"
#include "platform/sv/events.h"
#include "platform/sv/field.h"
#include "platform/sv/international.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/pointer.h"
#include "platform/sv/polygon.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cmath>
#include <limits>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

constexpr short kScaleColumnLeft = 1;
constexpr short kScaleColumnRight = 12;
// The grab area reaches past the coloured column, over the start of the tick lines, so a limit can
// also be caught just beside the column.
constexpr short kScaleGrabRight = 20;
constexpr short kSchematicHistogramXId = 75;

// Rounds to the nearest pixel row. Not-a-number becomes 0, and the bound of 30000 leaves room in a
// short for the offsets of up to 16 that callers add or subtract.
short SchematicRow(double y)
{
    if (!(y == y)) return 0;
    return short(std::clamp(std::floor(y + 0.5), -30000.0, 30000.0));
}

// A number a fixed-point field of these decimals can hold.
double SchematicFieldLimit(int digits)
{
    // Such a field holds the number times a power of ten as an integer. With 2 decimals the limit
    // is 20000000, whose scaled value 2000000000 still fits 32 bits.
    return 2e9 / std::pow(10.0, std::clamp(digits, 0, 9));
}

double SchematicClampToField(double v, int digits)
{
    const double limit = SchematicFieldLimit(digits);
    // Not-a-number is caught first because clamping would let it through.
    if (!(v == v)) return 0;
    return std::clamp(v, -limit, limit);
}

// The classes of the evaluation's histogram document, null without one.
const HistogramInfo* SchematicHistogramOf(XData* data)
{
    const GridHistogramDocData* histogram = GridHistogramDoc::GetHistogramData(data);
    return histogram ? &histogram->GetHistogramInfo() : nullptr;
}

SV::Color SchematicColor(uint16_t index)
{
    return SV::Color(SV::ColorName(index));
}

void SchematicFillBox(SV::OutputDevice& device, const SRect& rect, const SV::Color& color)
{
    // The pen takes the fill colour too, so the box has no outline of its own and covers its
    // border pixels.
    const SV::Pen pen = device.ChangePen(SV::Pen(color));
    const SV::Brush brush = device.ChangeFillInBrush(SV::Brush(color));
    device.DrawRect(rect);
    device.ChangeFillInBrush(brush);
    device.ChangePen(pen);
}

// Top and left in one colour, bottom and right in the other.
void SchematicBorder(SV::OutputDevice& device, const SSize& size, uint16_t topLeft,
                uint16_t bottomRight)
{
    const short r = short(size.Width() - 1), b = short(size.Height() - 1);
    SV::Pen pen = device.ChangePen(SV::Pen(SchematicColor(topLeft)));
    device.DrawLine(SPoint(0, 0), SPoint(r, 0));
    device.DrawLine(SPoint(0, 0), SPoint(0, b));
    device.ChangePen(SV::Pen(SchematicColor(bottomRight)));
    device.DrawLine(SPoint(0, b), SPoint(r, b));
    device.DrawLine(SPoint(r, 0), SPoint(r, b));
    device.ChangePen(pen);
}

} // namespace

// ---- conversions and positions

namespace SchematicScale {

// Under operation 4 a ratio below 1 is shown as its negative reciprocal: 0.25 becomes -4, while 4
// stays 4. A value at or below 1e-10 has no usable reciprocal and is shown as -1000000.
double ShownThreshold(double stored, double unitFactor, short operation)
{
    const double x = stored * unitFactor;
    if (operation == 4 && x < 1) return x > 1e-10 ? -1 / x : -1000000;
    return x;
}

// Reverses ShownThreshold for typed values: -4 becomes 0.25 before the unit factor is divided out.
// Entries above -1 and up to 0 match no shown ratio and become 1. An entry between 0 and 1 is
// taken as a plain ratio, so 0.5 is accepted and later shown as -2.
double EnteredThreshold(double shown, double unitFactor, short operation)
{
    double x = shown;
    if (operation == 4) {
        if (x <= -1)
            x = -1 / x;
        else if (x <= 0)
            x = 1;
    }
    return unitFactor != 0 ? x / unitFactor : x;
}

// Follows the rule of ShownThreshold, but applies no unit factor.
double ShownLabelValue(double value, short operation)
{
    if (operation == 4 && value < 1) return value > 1e-10 ? -1 / value : -1000000;
    return value;
}

// Skips the middle entry of the colour info's thresholds. With 5 colours, limits 0, 1, 2 and 3
// read entries 0, 1, 3 and 4.
int LimitIndex(int i, int colours)
{
    return i < (colours - 1) / 2 ? i : i + 1;
}

// Returns one row per limit, lowest value first, so rows normally get smaller as the index grows.
// Dragging, painting and picking rely on this order.
std::vector<short> LimitRows(const ElementalColorInfo* info, short height)
{
    std::vector<short> rows;
    const int n = info ? info->GetCount() : 0;
    if (n <= 0) return rows;
    rows.reserve(size_t(n - 1));
    const short top = 1, bottom = short(height - 2);
    if (info->IsValid()) {
        // The maximum lands on row 1 and the minimum on row height - 2, inside the border. With
        // height 103 and values from 0 to 10, a limit at 5 gets row 1 + 5 * 100 / 10 = 51.
        const double hi = info->GetStatisticMax(), lo = info->GetStatisticMin();
        for (int i = 0; i + 1 < n; ++i) {
            const double v = info->GetStatisticThreshold(LimitIndex(i, n));
            const double y = 1 + (hi - v) * double(height - 3) / (hi - lo);
            // In a very low window bottom can be smaller than top, and std::clamp requires its
            // bounds in order.
            rows.push_back(std::clamp(SchematicRow(y), top, std::max(top, bottom)));
        }
    } else {
        // Without valid statistics the limits are spaced evenly: 5 colours at height 103 give rows
        // 81, 61, 41 and 21.
        for (int i = 0; i + 1 < n; ++i)
            rows.push_back(SchematicRow(1 + double(n - 1 - i) * double(height - 3) / n));
    }
    return rows;
}

// Gives the row where the tick line of limit g ends, beside its field or label. Data thresholds
// are spread evenly over the height. Deviation limits are spread in two halves that leave the
// middle free: with top 1, bottom 101 and 5 colours the rows are 73, 63, 39 and 29.
short LabelRow(bool dataThresholds, int n, int g, short top, short bottom)
{
    if (n <= 0) return top;
    if (dataThresholds) {
        const double y0 = bottom - 2, y1 = top + 2;
        return SchematicRow(y0 + (y1 - y0) * (g + 1) / n);
    }
    const int m = (n - 1) / 2;
    const short middle = short((top + bottom) / 2);
    if (g < m) {
        const double y0 = bottom - 10, y1 = middle + 10;
        return short(SchematicRow(y0 + (y1 - y0) * (g + 1) / (m + 1)) - 8);
    }
    const double y0 = top + 10, y1 = middle - 10;
    return short(SchematicRow(y0 + (y1 - y0) * (n - 1 - g) / (m + 1)) + 8);
}

// Inverts the mapping in LimitRows, so row 1 gives the maximum and row height - 2 the minimum,
// then converts from the statistic's scale to data values. The lower bound on span avoids a
// division by zero in a tiny window.
double ValueAtRow(const ElementalColorInfo& info, short row, short height)
{
    const double hi = info.GetStatisticMax(), lo = info.GetStatisticMin();
    const double span = std::max(1, height - 3);
    return info.StatisticToData(hi - double(row - 1) * (hi - lo) / span);
}

int PickLimit(const std::vector<short>& rows, const SPoint& p)
{
    if (p.X() > kScaleGrabRight) return -1;
    // A start distance of 5 is larger than any distance accepted below. The first hit therefore
    // takes the first comparison, and rows is not indexed with -1. With limits at rows 50 and 54
    // and the pointer at 52, the limit at 54 is picked.
    int best = -1, bestDistance = 5;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int d = std::abs(rows[i] - p.Y());
        if (d > 4) continue;
        // On equal distance the limit below the pointer (the larger row).
        if (d < bestDistance || (d == bestDistance && rows[i] > rows[size_t(best)])) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// Uses the same reach as PickLimit, so the resize pointer appears where a press would take hold of
// a limit.
bool IsOnLimit(const std::vector<short>& rows, const SPoint& p)
{
    if (p.X() > kScaleGrabRight) return false;
    for (short r : rows)
        if (std::abs(r - p.Y()) < 5) return true;
    return false;
}

short DragRow(const std::vector<short>& rows, int limit, short y, short height)
{
    if (limit < 0 || size_t(limit) >= rows.size()) return y;
    // Keeps the limit at least one row away from its neighbours and inside the border. With rows
    // 80, 60 and 40, limit 1 can move between 41 and 79.
    short lowest = short(height - 2), highest = 1;
    if (limit > 0) lowest = std::min<short>(lowest, short(rows[size_t(limit - 1)] - 1));
    if (size_t(limit + 1) < rows.size())
        highest = std::max<short>(highest, short(rows[size_t(limit + 1)] + 1));
    // Neighbours that leave no free row between them hold the limit where it is.
    if (highest > lowest) return rows[size_t(limit)];
    return std::clamp(y, highest, lowest);
}

// Centres a field 22 pixels high on the evenly spaced row of limit j, hence the 11. From 0 to 200
// with 5 colours, limit 0 has its row at 160 and its field starts at 149.
short ThresholdFieldTop(int j, int n, short top, short bottom)
{
    return short(bottom - (bottom - top) * (j + 1) / std::max(n, 1) - 11);
}

// Uses the same two halves as LabelRow. A label is 16 pixels high and stands above its row in the
// lower half and below it in the upper half, so for equal top and bottom its centre is the row
// LabelRow returns.
short StatisticLabelTop(int i, int n, short top, short bottom)
{
    const int m = (n - 1) / 2;
    const short middle = short((top + bottom) / 2);
    if (i < m) {
        const double y0 = bottom - 10, y1 = middle + 10;
        return short(SchematicRow(y0 + (y1 - y0) * (i + 1) / (m + 1)) - 16);
    }
    const double y0 = top + 10, y1 = middle - 10;
    return SchematicRow(y0 + (y1 - y0) * (n - 1 - i) / (m + 1));
}

SV::String StatisticLabelText(int i, int n, short pitchSD, const SV::String& value)
{
    const int m = (n - 1) / 2;
    // With 5 colours and a pitch of 15 tenths the multiples are 2, 1, 1 and 2, and the texts begin
    // with -3.0, -1.5, +1.5 and +3.0.
    const int multiple = i < m ? m - i : i - m + 1;
    // The pitch is kept in tenths: the multiple in tenths has one decimal.
    SV::String text(i < m ? "-" : "+");
    text += SV::Application::GetAppInternational().GetNum(int32_t(multiple) * pitchSD, 1);
    text += ": ";
    text += value;
    return text;
}

} // namespace SchematicScale

// ---- colour scale

ColorDisplayWindow::ColorDisplayWindow(PanelElementalDisplay* panel, const SV::ResId& resId)
    : SV::Window(panel, resId), m_panel(panel)
{
}

// Limits that are not data thresholds, or that lack valid statistics to turn a row back into a
// value, stay fixed. A drag also relies on this check for a non-null m_info.
bool ColorDisplayWindow::IsDraggable() const
{
    return m_info && m_info->GetCount() > 0 && m_info->IsValid() && m_info->HasDataThresholds();
}

void ColorDisplayWindow::SetColorInfo(std::shared_ptr<ElementalColorInfo> info)
{
    // The new info may have fewer limits than the index being dragged. The drag is dropped without
    // a release message, so no command results from it.
    if (m_drag >= 0) EndDrag();
    m_info = std::move(info);
    Layout();
    Invalidate();
}

// The rows depend on the colour info and on the window height, so this has to run whenever either
// changes. It also discards rows moved by a drag.
void ColorDisplayWindow::Layout()
{
    m_rows = SchematicScale::LimitRows(m_info.get(), GetOutputSizePixel().Height());
}

void ColorDisplayWindow::Resize()
{
    Layout();
    Invalidate();
}

void ColorDisplayWindow::Paint(const SRect&)
{
    const SSize size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    if (w < 3 || h < 3) return;
    const short top = 1, bottom = short(h - 2);
    if (w - 2 > kScaleColumnRight)
        SchematicFillBox(*this, SRect(kScaleColumnRight + 1, top, short(w - 2), bottom),
                SchematicColor(SV::COL_3DFACE));
    const int n = m_info ? m_info->GetCount() : 0;
    const std::vector<uint16_t>* colours = m_info ? &m_info->GetColors() : nullptr;
    // With fewer than two classes, or a colour list too short for the count, the column becomes
    // one box: the single class colour if there is one, otherwise white.
    if (n < 2 || !colours || colours->size() < size_t(n)) {
        const uint16_t c =
            n == 1 && colours && !colours->empty() ? (*colours)[0] : uint16_t(SV::COL_WHITE);
        SchematicFillBox(*this, SRect(kScaleColumnLeft, top, kScaleColumnRight, bottom), SchematicColor(c));
    } else {
        // Class 0, the lowest values, at the bottom.
        for (int j = 0; j < n; ++j) {
            const short low = j == 0 ? bottom : m_rows[size_t(j - 1)];
            const short high = j == n - 1 ? top : m_rows[size_t(j)];
            // Limits out of order would give a box with its top below its bottom, so that class is
            // left out.
            if (high > low) continue;
            SchematicFillBox(*this, SRect(kScaleColumnLeft, high, kScaleColumnRight, low),
                    SchematicColor((*colours)[size_t(j)]));
        }
    }
    if (m_info) {
        const bool data = m_info->HasDataThresholds();
        const SV::Pen pen = ChangePen(SV::Pen(SchematicColor(SV::COL_BLACK)));
        for (size_t g = 0; g < m_rows.size(); ++g) {
            const short row = m_rows[g];
            const short label = SchematicScale::LabelRow(data, n, int(g), top, bottom);
            // The tick leaves the column at the true row, slants to the label's row and ends
            // level, so crowded limits still lead to separate labels.
            DrawLine(SPoint(kScaleColumnRight, row), SPoint(17, row));
            DrawLine(SPoint(17, row), SPoint(27, label));
            DrawLine(SPoint(27, label), SPoint(32, label));
        }
        ChangePen(pen);
    }
    // Drawn last so that the fills above cannot cover the border.
    SchematicBorder(*this, size, SV::COL_3DSHADOW, SV::COL_3DLIGHT);
}

void ColorDisplayWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    if (event.GetClicks() >= 2) {
        m_panel->ShowSchematic();
        return;
    }
    if (!event.IsLeft() || !IsDraggable()) return;
    const int g = SchematicScale::PickLimit(m_rows, event.GetPosPixel());
    if (g < 0) return;
    m_drag = g;
    const short h = GetOutputSizePixel().Height();
    // A missing neighbour is replaced by the border row, so the outermost limits may reach rows 1
    // and h - 2. These are the same bounds that DragRow applies.
    const short below = g > 0 ? m_rows[size_t(g - 1)] : short(h - 1);
    const short above = size_t(g + 1) < m_rows.size() ? m_rows[size_t(g + 1)] : short(0);
    SRect confine(0, short(above + 1), kScaleGrabRight, short(below - 1));
    // The pointer is confined in screen coordinates, so the rectangle has to be converted before
    // it is passed on.
    GdiUtil::OutputToScreenRect(this, &confine);
    GdiUtil::ClipPointer(&confine);
    // With the mouse captured, the button release reaches this window even if it happens outside
    // it.
    CaptureMouse();
}

void ColorDisplayWindow::MouseMove(const SV::MouseEvent& event)
{
    if (m_drag < 0) {
        const bool on = IsDraggable() && SchematicScale::IsOnLimit(m_rows, event.GetPosPixel());
        SetPointer(on ? XPointer::GetPointer(XPOINTER_V_SIZE) : SV::Pointer());
        return;
    }
    const short h = GetOutputSizePixel().Height();
    const short row = SchematicScale::DragRow(m_rows, m_drag, event.GetPosPixel().Y(), h);
    // Movement within the same row, or against a neighbour, causes neither a repaint nor a new
    // preview.
    if (row == m_rows[size_t(m_drag)]) return;
    m_rows[size_t(m_drag)] = row;
    Invalidate();
    // Paints at once, so the limit follows the pointer before the panel handles the new value.
    Update();
    m_panel->LimitMoved(m_drag, SchematicScale::ValueAtRow(*m_info, row, h));
}

void ColorDisplayWindow::MouseButtonUp(const SV::MouseEvent&)
{
    if (m_drag < 0) return;
    // EndDrag resets m_drag, so the index is saved first. The drag is over before the panel runs
    // its command, which leaves this window idle if the command replaces the colour info.
    const int g = m_drag;
    EndDrag();
    m_panel->LimitReleased(g);
}

// Undoes all three parts of a drag: the index, the mouse capture and the pointer's confinement,
// which a null rectangle lifts. SetColorInfo also calls it when new data arrives during a drag.
void ColorDisplayWindow::EndDrag()
{
    m_drag = -1;
    if (IsMouseCaptured()) ReleaseMouse();
    GdiUtil::ClipPointer(static_cast<const SRect*>(nullptr));
}

// ---- histogram strip

HistogramWindow::HistogramWindow(PanelElementalDisplay* panel, const SV::ResId& resId)
    : SV::Window(panel, resId), m_panel(panel)
{
}

void HistogramWindow::SetHistogram(const HistogramInfo* histogram)
{
    // A copy: the strip outlives no document it was drawn from.
    m_histogram = histogram ? std::make_shared<const HistogramInfo>(*histogram) : nullptr;
    Render();
    Invalidate();
}

void HistogramWindow::Resize()
{
    Render();
    Invalidate();
}

// Draws the histogram once into a bitmap inside the border, and Paint then just copies it. It has
// to run again when the data or the window size changes. Without a drawing area or a device the
// bitmap is empty and just the border appears.
void HistogramWindow::Render()
{
    const SSize size = GetOutputSizePixel();
    const short w = short(size.Width() - 2), h = short(size.Height() - 2);
    if (w <= 0 || h <= 0) {
        m_strip = SV::Bitmap();
        return;
    }
    SV::VirtualDevice device;
    if (!device.SetOutputSizePixel(SSize(w, h))) {
        m_strip = SV::Bitmap();
        return;
    }
    SchematicFillBox(device, SRect(0, 0, short(w - 1), short(h - 1)), SchematicColor(SV::COL_WHITE));
    const HistogramInfo* info = m_histogram.get();
    // The map needs a value range of positive width and a positive largest count, since counts are
    // on a logarithmic scale. Otherwise the strip stays white.
    if (info && info->GetMaxData() > info->GetMinData() && info->GetClassCount() > 0 &&
        info->GetMax() > 0) {
        // The map of the strip before its quarter turn: values run along x
        // over the strip's rows, counts down y over its columns, the largest
        // first.
        const SRect view(0, 0, short(h - 1), short(w - 1));
        // A logarithmic axis cannot reach 0, so it ends at 0.1, which leaves a count of 1 a
        // visible length.
        const DRectangle data(info->GetMinData(), double(info->GetMax()), info->GetMaxData(), 0.1);
        XMap map(view, data, MAP_LOG_Y);
        // Empty classes are pinned beyond the strip's right column.
        map.ClipRect() = view;
        ArrayMapT<int32_t> classes;
        (void)info->MapInit(map, classes, 0);
        std::vector<SPoint> points;
        classes.StretchPoint(info->GetCounts().data(), points);
        if (!points.empty()) {
            // Turned: the data minimum at the bottom row, no count at the
            // right column.
            SV::Polygon polygon;
            // Exchanges the axes and flips the values: for a strip 100 rows high, x = 0 goes to
            // row 99 and x = 99 to row 0. Clamping keeps points pinned outside the view on the
            // strip's edge.
            auto turned = [&](const SPoint& p) {
                return SPoint(std::clamp<short>(p.Y(), 0, short(w - 1)),
                              std::clamp<short>(short(h - 1 - p.X()), 0, short(h - 1)));
            };
            for (const SPoint& p : points)
                (void)polygon.Insert(turned(p));
            // The curve is open at both ends. Two more points on the right column, level with its
            // last and first point, close it into an area that can be filled.
            const SPoint last = turned(points.back()), first = turned(points.front());
            (void)polygon.Insert(SPoint(short(w - 1), last.Y()));
            (void)polygon.Insert(SPoint(short(w - 1), first.Y()));
            const SV::Color colour = SchematicColor(SV::COL_HIGHLIGHT);
            const SV::Pen pen = device.ChangePen(SV::Pen(colour));
            const SV::Brush brush = device.ChangeFillInBrush(SV::Brush(colour));
            device.DrawPolygon(polygon);
            device.ChangeFillInBrush(brush);
            device.ChangePen(pen);
        }
    }
    m_strip = device.GetBitmap(SPoint(0, 0), SSize(w, h));
}

void HistogramWindow::Paint(const SRect&)
{
    if (!m_strip.IsEmpty()) DrawBitmap(SPoint(1, 1), m_strip);
    SchematicBorder(*this, GetOutputSizePixel(), SV::COL_3DSHADOW, SV::COL_3DLIGHT);
}

void HistogramWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    if (event.GetClicks() >= 2) m_panel->ShowHistogram();
}

// ---- threshold fields

ThresholdInfoWindow::ThresholdInfoWindow(PanelElementalDisplay* panel, const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    m_controls.OpenRecord(panel, resId);
    m_unit = m_controls.Add<SV::FixedText>(1);
    // Ids count separately for each control type, so field 1 and text 1 do not clash. The fields
    // share one handler, which finds the sender through IndexOf.
    for (int i = 0; i < FIELDS; ++i) {
        NumericField2* f = m_controls.Add<NumericField2>(uint16_t(i + 1));
        f->SetDecimalDigits(2);
        f->SetUseThousandSep(false);
        f->ChangeModifyHdl(LINK(panel, PanelElementalDisplay, ThresholdHdl));
        m_fields[size_t(i)] = f;
    }
    m_controls.EndRecord();
}

ThresholdInfoWindow::~ThresholdInfoWindow() = default;

int ThresholdInfoWindow::IndexOf(const SV::Edit* edit) const
{
    for (int i = 0; i < FIELDS; ++i)
        if (static_cast<const SV::Edit*>(m_fields[size_t(i)]) == edit) return i;
    return -1;
}

// Shows one field for each of the n - 1 limits and hides the rest. Texts are cleared as well, so a
// field that comes back does not show an old number.
void ThresholdInfoWindow::LayOut(int n)
{
    const SSize size = GetOutputSizePixel();
    const short top = 0, bottom = short(size.Height() - 1);
    const short width = short(std::max(1, size.Width() - 3));
    for (int j = 0; j < FIELDS; ++j) {
        NumericField2* f = m_fields[size_t(j)];
        f->SetText(SV::String());
        if (j + 1 < n) {
            f->SetPosSizePixel(SPoint(1, SchematicScale::ThresholdFieldTop(j, n, top, bottom)),
                               SSize(width, 22));
            f->Show();
        } else {
            f->Hide();
        }
    }
    m_laidOut = n;
}

void ThresholdInfoWindow::Update(const ElementalData* data)
{
    // Without data the window stays visible but disabled, with the empty fields of a three-colour
    // scale.
    if (!data) {
        Enable(false);
        LayOut(3);
        m_unit->SetText(SV::String());
        Show();
        return;
    }
    if (data->GetElementalParameter().GetMethod() != 0) {
        Enable(false);
        Hide();
        return;
    }
    Show();
    Enable(true);
    const int n = data->GetColorCount();
    // Fields are moved only when the number of colours differs from the last layout.
    if (n != m_laidOut) LayOut(n);
    const int digits = std::clamp<int>(data->GetUnitDigits(), 0, 6);
    const double u = data->GetUnitFactor();
    const short op = data->GetOperation();
    // The last field takes stored[n - 1] as its upper end, so the array must hold one value beyond
    // the n - 1 limits.
    const double* stored = data->GetThresholds();
    double previous = 0;
    for (int i = 0; i + 1 < n && i < FIELDS; ++i) {
        NumericField2* f = m_fields[size_t(i)];
        f->SetDecimalDigits(uint16_t(digits));
        if (!data->IsValid() || !stored) {
            GdiUtil::SetDoubleRange(*f, 0, 0);
            f->SetText(SV::String());
            f->Enable(false);
            continue;
        }
        // Each field may range from the limit below it to the limit above it. The lowest one
        // starts at the statistic's minimum.
        const double low = i == 0 ? SchematicScale::ShownThreshold(
                                        data->GetElementalStatistic().GetMin(), u, op)
                                  : previous;
        const double high = SchematicScale::ShownThreshold(stored[i + 1], u, op);
        const double shown = SchematicScale::ShownThreshold(stored[i], u, op);
        // The smaller end has to come first whichever way the conversion orders the two values.
        const double a = SchematicClampToField(std::min(low, high), digits);
        const double b = SchematicClampToField(std::max(low, high), digits);
        // The range is set before the value, so the value meets the new range and not the one left
        // from earlier data.
        GdiUtil::SetDoubleRange(*f, a, b);
        GdiUtil::SetDoubleValue(*f, SchematicClampToField(shown, digits));
        f->Enable(true);
        // Reads the value back as the field holds it, so the next field's lower end agrees with
        // the number shown here.
        previous = GdiUtil::GetDoubleValue(*f);
    }
    const SV::String unit = data->GetUnitString(false);
    // A unit string of fewer than three characters is treated as no unit.
    m_unit->SetText(unit.Len() < 3 ? SV::String() : unit);
}

// ---- statistic labels

StatisticInfoWindow::StatisticInfoWindow(PanelElementalDisplay* panel, const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    m_controls.OpenRecord(panel, resId);
    m_mean = m_controls.Add<SV::FixedText>(1);
    (void)m_controls.Add<SV::FixedText>(2);
    m_pitch = m_controls.Add<NumericField2>(1);
    // The pitch is stored in tenths, so the range from 1 to 100 means 0.1 to 10.0 standard
    // deviations.
    m_pitch->SetDecimalDigits(1);
    m_pitch->SetMin(1);
    m_pitch->SetMax(100);
    m_pitch->SetFirst(1);
    m_pitch->SetLast(100);
    m_pitch->SetSpinSize(1);
    m_pitch->ChangeModifyHdl(LINK(panel, PanelElementalDisplay, PitchHdl));
    for (int i = 0; i < LABELS; ++i)
        m_labels[size_t(i)] = m_controls.Add<TextControl>(uint16_t(11 + i));
    m_controls.EndRecord();
}

StatisticInfoWindow::~StatisticInfoWindow() = default;

void StatisticInfoWindow::LayOut(int n)
{
    const SSize size = GetOutputSizePixel();
    const short top = 0, bottom = short(size.Height() - 1);
    const short width = short(std::max(1, size.Width() - 5));
    for (int i = 0; i < LABELS; ++i) {
        TextControl* label = m_labels[size_t(i)];
        if (i + 1 < n) {
            // The height of 16 belongs to the offset of 16 in StatisticLabelTop, and the two must
            // change together.
            label->SetPosSizePixel(SPoint(2, SchematicScale::StatisticLabelTop(i, n, top, bottom)),
                                   SSize(width, 16));
            label->Show();
        } else {
            label->SetText(SV::String());
            label->Hide();
        }
    }
    m_laidOut = n;
}

void StatisticInfoWindow::Update(const ElementalData* data, const ElementalColorInfo* info)
{
    // Unlike the threshold fields, these labels are hidden when there is no data.
    if (!data || data->GetElementalParameter().GetMethod() != 1) {
        Enable(false);
        Hide();
        return;
    }
    Show();
    Enable(true);
    m_pitch->SetValue(data->GetElementalParameter().GetPitchSD());
    m_mean->SetText(info ? data->GetValueString(info->GetDataMean(), true, true) : SV::String());
    const int n = data->GetColorCount();
    if (n != m_laidOut) LayOut(n);
    // The colour info must have the same number of classes, because LimitIndex derives the entry
    // to read from n. Otherwise the labels stay empty and disabled.
    const bool defined = data->IsValid() && info && info->GetCount() == n;
    const short op = data->GetOperation();
    const short pitch = data->GetElementalParameter().GetPitchSD();
    for (int i = 0; i + 1 < n && i < LABELS; ++i) {
        TextControl* label = m_labels[size_t(i)];
        if (!defined) {
            label->SetText(SV::String());
            label->Enable(false);
            continue;
        }
        const double v = SchematicScale::ShownLabelValue(
            info->GetDataThreshold(SchematicScale::LimitIndex(i, n)), op);
        label->SetText(
            SchematicScale::StatisticLabelText(i, n, pitch, data->GetValueString(v, false, false)));
        label->Enable(true);
    }
}

// ---- the panel

PanelElementalDisplay::PanelElementalDisplay(ElementalControl* control, unsigned short resource)
    : CtlPanelWindow(control->GetWindow(), SV::ResId(resource)), m_control(control)
{
    // The resource record stays open here. The derived constructors add their own controls and
    // then call BuildShared, which closes it.
    Controls().OpenRecord(control->GetWindow(), SV::ResId(resource));
    m_dataLabel = Controls().Add<SV::FixedText>(1);
}

PanelElementalDisplay::~PanelElementalDisplay() = default;

// Must be called once, after the derived constructor has added its own controls, because EndRecord
// closes the record. The four windows take their resources from the record's manager and are
// therefore made before that.
void PanelElementalDisplay::BuildShared()
{
    m_method = Controls().Add<SV::ListBox>(2);
    (void)Controls().Add<SV::FixedText>(3);
    m_count = Controls().Add<NumericField2>(1);
    m_count->SetDecimalDigits(0);
    m_count->SetMin(3);
    m_count->SetMax(7);
    m_count->SetFirst(3);
    m_count->SetLast(7);
    // Steps of 2 from 3 to 7 make the spin buttons stop at 3, 5 and 7.
    m_count->SetSpinSize(2);
    (void)Controls().Add<SV::FixedLine>(1);
    SV::ResMgr* mgr = Controls().GetManager();
    m_scale = Controls().Make<ColorDisplayWindow>(this, SV::ResId(1, mgr));
    m_histogram = Controls().Make<HistogramWindow>(this, SV::ResId(2, mgr));
    m_thresholds = Controls().Make<ThresholdInfoWindow>(this, SV::ResId(3, mgr));
    m_statistic = Controls().Make<StatisticInfoWindow>(this, SV::ResId(4, mgr));
    Controls().EndRecord();
    for (SV::Window* w : {static_cast<SV::Window*>(m_scale), static_cast<SV::Window*>(m_histogram),
                          static_cast<SV::Window*>(m_thresholds),
                          static_cast<SV::Window*>(m_statistic)})
        w->Show();
    // The handlers are linked after the controls and windows they use have been created.
    m_method->ChangeSelectHdl(LINK(this, PanelElementalDisplay, MethodHdl));
    m_count->ChangeModifyHdl(LINK(this, PanelElementalDisplay, ColorCountHdl));
}

// Sets the data, its elemental part and the values inside that part together, so that they belong
// to the same document. Data without such a part leaves the last two null, which disables the
// panel and makes the handlers return early.
void PanelElementalDisplay::ActivateData(XData* data)
{
    m_data = data;
    m_part = data ? dynamic_cast<ElementalDocData*>(data->GetDocData(ArrayAnalysis::XID_ELEMENTAL))
                  : nullptr;
    m_elemental = m_part ? &m_part->GetElementalData() : nullptr;
    Enable(m_elemental != nullptr);
    UpdatePanel();
}

void PanelElementalDisplay::UpdatePanel() {}

void PanelElementalDisplay::UpdateShared()
{
    // Setting a list or field below can call its handler. The flag makes the handler return, so
    // showing data does not run a command that changes it.
    m_updating = true;
    if (!m_elemental) {
        m_dataLabel->SetText(SV::String("Data:"));
        m_method->SelectEntryPos(0);
        m_count->SetValue(3);
        m_info.reset();
        m_scale->SetColorInfo(nullptr);
        m_histogram->SetHistogram(nullptr);
        m_thresholds->Update(nullptr);
        m_statistic->Update(nullptr, nullptr);
        m_updating = false;
        return;
    }
    const ElementalParameter& p = m_elemental->GetElementalParameter();
    // The list has two entries, so any method above 1 is shown as entry 1.
    m_method->SelectEntryPos(uint16_t(std::clamp<short>(p.GetMethod(), 0, 1)));
    m_count->SetValue(p.GetNumColors());
    // The scale window shares ownership of this colour info, while the statistic window just reads
    // it during the call.
    m_info = m_elemental->BuildElementalColorInfo();
    m_scale->SetColorInfo(m_info);
    m_histogram->SetHistogram(SchematicHistogramOf(m_part->GetXData()));
    m_thresholds->Update(m_elemental);
    m_statistic->Update(m_elemental, m_info.get());
    m_updating = false;
}

int32_t PanelElementalDisplay::MethodHdl(SV::ListBox* list)
{
    if (m_updating || !m_data || !m_part || !list) return 0;
    const uint16_t pos = list->GetSelectEntryPos();
    // Entry positions equal method numbers, so a position above 1, as with no selection, is
    // ignored.
    if (pos > 1) return 0;
    (void)ChangeElementalMethodCommand(*m_data, m_part, short(pos)).Do();
    return 1;
}

int32_t PanelElementalDisplay::ColorCountHdl(SV::Edit*)
{
    if (m_updating || !m_data || !m_part) return 0;
    // Only 3, 5 and 7 colours exist: a typed even count takes the one below.
    const int32_t typed = std::clamp<int32_t>(m_count->GetValue(), 3, 7);
    // The inner term is 1 for even numbers: 4 becomes 3 and 6 becomes 5, while 5 stays. Typing 4
    // when 3 colours are set therefore changes nothing, and the field has to be put back to 3.
    if (!ChangeElementalColorCountCommand(*m_data, m_part, short(typed - (1 - typed % 2))).Do() &&
        m_elemental) {
        // Nothing changed: the field shows the count kept.
        m_updating = true;
        m_count->SetValue(m_elemental->GetElementalParameter().GetNumColors());
        m_updating = false;
    }
    return 1;
}

int32_t PanelElementalDisplay::PitchHdl(SV::Edit*)
{
    if (m_updating || !m_data || !m_part) return 0;
    NumericField2& pitch = m_statistic->GetPitch();
    if (!ChangeElementalPitchSDCommand(*m_data, m_part, short(pitch.GetValue())).Do() &&
        m_elemental) {
        // A pitch that was not taken over is replaced in the field by the stored one, under the
        // flag so that this handler does not run again.
        m_updating = true;
        pitch.SetValue(m_elemental->GetElementalParameter().GetPitchSD());
        m_updating = false;
    }
    return 1;
}

int32_t PanelElementalDisplay::ThresholdHdl(SV::Edit* edit)
{
    if (m_updating || !m_data || !m_part) return 0;
    const int i = m_thresholds->IndexOf(edit);
    if (i < 0) return 0;
    RunThreshold(i);
    return 1;
}

// Both typing and releasing a dragged limit end here. The value comes from the field, so what gets
// stored is the number as shown, rounded to the field's decimals, and not the exact value of the
// dragged row.
void PanelElementalDisplay::RunThreshold(int i)
{
    if (!m_data || !m_part || !m_elemental) return;
    const double shown = GdiUtil::GetDoubleValue(m_thresholds->GetField(i));
    const double value = SchematicScale::EnteredThreshold(shown, m_elemental->GetUnitFactor(),
                                                          m_elemental->GetOperation());
    if (!ChangeElementalThresholdCommand(*m_data, m_part, short(i), value).Do()) {
        // Nothing changed (0.5 typed for the stored ratio 0.5, say): the
        // fields show the stored thresholds again.
        m_updating = true;
        m_thresholds->Update(m_elemental);
        m_updating = false;
    }
}

void PanelElementalDisplay::LimitMoved(int limit, double value)
{
    // The colour info is not bound to the number of fields, so a limit without a field is ignored.
    if (!m_elemental || limit < 0 || limit >= ThresholdInfoWindow::FIELDS) return;
    NumericField2& field = m_thresholds->GetField(limit);
    const int digits = field.GetDecimalDigits();
    // Without the flag each row of a drag would run a command through ThresholdHdl. The document
    // changes when the limit is released.
    m_updating = true;
    GdiUtil::SetDoubleValue(
        field, SchematicClampToField(SchematicScale::ShownThreshold(value, m_elemental->GetUnitFactor(),
                                                            m_elemental->GetOperation()),
                            digits));
    m_updating = false;
}

void PanelElementalDisplay::LimitReleased(int limit)
{
    if (m_updating || limit < 0 || limit >= ThresholdInfoWindow::FIELDS) return;
    RunThreshold(limit);
}

void PanelElementalDisplay::ShowSchematic()
{
    if (XApp* app = XApp::Get()) (void)app->ShowDocData(ArrayAnalysis::XID_ELEMENTAL, nullptr);
}

void PanelElementalDisplay::ShowHistogram()
{
    if (XApp* app = XApp::Get()) (void)app->ShowDocData(kSchematicHistogramXId, nullptr);
}

// ---- filter

// Entry i sets kind kSchematicFilterKinds[i].
static constexpr short kSchematicFilterKinds[8] = {0, 11, 2, 8, 1, 3, 9, 4};

PanelFilterSchematic::PanelFilterSchematic(ElementalControl* control)
    : PanelElementalDisplay(control, RID_FILTER)
{
    // The comparison panel uses the same resource, which holds both a list and a text. Each panel
    // shows one and hides the other.
    m_dataList = Controls().Add<SV::ListBox>(1);
    Controls().Add<SV::FixedText>(2)->Hide();
    BuildShared();
    // Filled in table order, so that a list position is also the index that KindOfEntry looks up.
    for (short kind : kSchematicFilterKinds)
        (void)m_dataList->InsertEntry(GetElementalValue::GetElementalString(kind));
    m_dataList->Show();
    m_dataList->ChangeSelectHdl(LINK(this, PanelFilterSchematic, DataHdl));
}

// Reverses kSchematicFilterKinds and has to change with it. Kinds 4 and 5 share entry 7, so
// choosing that entry sets kind 4. A kind that is not listed shows entry 0.
uint16_t PanelFilterSchematic::EntryOfKind(short kind)
{
    switch (kind) {
    case 1: return 4;
    case 2: return 2;
    case 3: return 5;
    case 4:
    case 5: return 7;
    case 8: return 3;
    case 9: return 6;
    case 11: return 1;
    default: return 0;
    }
}

short PanelFilterSchematic::KindOfEntry(uint16_t entry)
{
    return entry < 8 ? kSchematicFilterKinds[entry] : short(0);
}

void PanelFilterSchematic::UpdatePanel()
{
    m_updating = true;
    m_dataList->SelectEntryPos(
        m_elemental ? EntryOfKind(m_elemental->GetElementalParameter().GetElemental()) : 0);
    // Cleared before UpdateShared, which sets and clears the flag itself.
    m_updating = false;
    UpdateShared();
}

int32_t PanelFilterSchematic::DataHdl(SV::ListBox* list)
{
    if (m_updating || !GetData() || !m_part || !list) return 0;
    const uint16_t pos = list->GetSelectEntryPos();
    if (pos >= 8) return 0;
    (void)ChangeElementalDataCommand(*GetData(), m_part, KindOfEntry(pos), 0).Do();
    return 1;
}

// ---- comparison

PanelCompareSchematic::PanelCompareSchematic(ElementalControl* control)
    : PanelElementalDisplay(control, RID_FILTER)
{
    Controls().Add<SV::ListBox>(1)->Hide();
    m_text = Controls().Add<SV::FixedText>(2);
    m_text->Show();
    BuildShared();
}

void PanelCompareSchematic::UpdatePanel()
{
    if (m_elemental) {
        SV::String text = GetElemental::GetOperationString(m_elemental->GetOperation());
        text += " of ";
        text += GetElementalValue::GetElementalString(
            m_elemental->GetElementalParameter().GetElemental());
        m_text->SetText(text);
    } else {
        m_text->SetText(SV::String());
    }
    UpdateShared();
}

// ---- slide

const PanelSlideSchematic::Entry PanelSlideSchematic::ENTRIES[11] = {
    {"Integral", 0, 0},       {"Background", 10, 0},      {"Mean", 6, 0},
    {"Median", 8, 0},         {"Integral-Bkg", 1, 0},     {"Mean-Bkg", 7, 0},
    {"Median-Bkg", 9, 0},     {"Normalized", 4, 0},       {"Log Normalized", 12, 0},
    {"Ratio", 4, 4},          {"Log Ratio", 4, 516},
};

PanelSlideSchematic::PanelSlideSchematic(ElementalControl* control)
    : PanelElementalDisplay(control, RID_SLIDE)
{
    m_dataList = Controls().Add<SV::ListBox>(1);
    Controls().Add<SV::FixedText>(2)->Hide();
    (void)Controls().Add<SV::FixedText>(4);
    m_channel = Controls().Add<SV::ListBox>(3);
    BuildShared();
    for (const Entry& e : ENTRIES)
        (void)m_dataList->InsertEntry(SV::String(e.text));
    m_dataList->Show();
    m_channel->Show();
    m_dataList->ChangeSelectHdl(LINK(this, PanelSlideSchematic, DataHdl));
    m_channel->ChangeSelectHdl(LINK(this, PanelSlideSchematic, ChannelHdl));
}

uint16_t PanelSlideSchematic::EntryOf(short kind, short operation)
{
    // A nonzero operation decides alone, whatever the kind: 516 selects the last entry and any
    // other the one before it. The positions below follow ENTRIES and must change with it.
    if (operation != 0) return operation == 516 ? 10 : 9;
    switch (kind) {
    case 1: return 4;
    case 4: return 7;
    case 6: return 2;
    case 7: return 5;
    case 8: return 3;
    case 9: return 6;
    case 10: return 1;
    case 12: return 8;
    default: return 0;
    }
}

void PanelSlideSchematic::UpdatePanel()
{
    m_updating = true;
    // The channel names come from the data's grid, so the list is rebuilt on each update.
    m_channel->Clear();
    if (m_elemental) {
        const ElementalParameter& p = m_elemental->GetElementalParameter();
        const short op = p.GetOperation();
        m_dataList->SelectEntryPos(EntryOf(p.GetElemental(), op));
        const auto* grid =
            GetData() ? static_cast<const GridData*>(GetData()->GetData(ArrayAnalysis::XID_RESULT_TABLE))
                      : nullptr;
        if (grid)
            for (short i = 0; i < grid->GetChannels(); ++i)
                (void)m_channel->InsertEntry(grid->GetChannelInfo(i).GetName());
        // For a ratio the list stands for the ratio's client channel, otherwise for the channel
        // shown. ChannelHdl makes the same distinction when it writes.
        const short channel = op != 0 ? m_elemental->GetRatioParameter().GetClientIndex()
                                      : p.GetChannel();
        // A channel outside the list leaves it without a new selection.
        if (channel >= 0 && channel < short(m_channel->GetEntryCount()))
            m_channel->SelectEntryPos(uint16_t(channel));
    } else {
        m_dataList->SelectEntryPos(0);
        m_channel->SelectEntryPos(0);
    }
    m_updating = false;
    UpdateShared();
}

int32_t PanelSlideSchematic::DataHdl(SV::ListBox* list)
{
    if (m_updating || !GetData() || !m_part || !list) return 0;
    const uint16_t pos = list->GetSelectEntryPos();
    if (pos >= 11) return 0;
    (void)ChangeElementalDataCommand(*GetData(), m_part, ENTRIES[pos].kind, ENTRIES[pos].operation)
        .Do();
    return 1;
}

int32_t PanelSlideSchematic::ChannelHdl(SV::ListBox* list)
{
    if (m_updating || !GetData() || !m_part || !list) return 0;
    const uint16_t pos = list->GetSelectEntryPos();
    if (pos >= list->GetEntryCount()) return 0;
    // While a ratio is shown the channel is the ratio's client.
    const uint16_t shown = m_dataList->GetSelectEntryPos();
    // Positions 9 and 10 are the two ratio entries of ENTRIES.
    if (shown == 9 || shown == 10)
        (void)ChangeElementalRatioClientCommand(*GetData(), m_part, short(pos)).Do();
    else
        (void)ChangeElementalArrayChannelCommand(*GetData(), m_part, short(pos)).Do();
    return 1;
}
