/*
 * Shows a measurement as a grey picture in a modal dialog and turns the user's choice into export
 * rectangles and save options. Choosing an area entry fills the control with rectangles in preview
 * pixels, the mouse then moves, sizes or toggles them, and after OK the dialog reads them back in
 * 100-micrometre units. A preview pixel is four such units wide, so factors of 4 link the two
 * systems. Right and bottom edges are inclusive, which is why conversions add 1 before scaling and
 * subtract it afterwards.
 */
#include "image/formats/dravon/dravon_preview.h"

#include "framework/app/x_app.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "image/bitmap/packed_dib.h"
#include "platform/sv/application.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Dravon {

namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;
using Size = SV::T_SIZE<short>;

// The control's m_bounds (0 to 575) describe the same square, so the two must change together.
constexpr short kPreviewSize = 576;
// Smallest width and height of the manual rectangle, in preview pixels.
constexpr short kMinSize = 10;
// List positions index this table directly: the constructor inserts the entries in this order and
// GetOptions looks the size up by position. Both also use the count 4.
constexpr int kPixelSizes[] = {20, 50, 100, 200};
// Positions of the two fixed entries in the area list. They must be inserted first and in this
// order; later positions are templates.
constexpr uint16_t kFullArea = 0, kManual = 1;

SV::String PixelSizeText(int size)
{
    return SV::String(size) + " \xB5m";
}

void Place(SV::Window& window, short x, short y, short width, short height)
{
    window.SetPosSizePixel(Point(x, y), Size(width, height));
    window.Show();
}

} // namespace

// Adding 1 turns an inclusive edge into an exclusive one, so adjacent rectangles stay adjacent.
// With 400 / 100, the edges 144 and 431 become 576 and 432 * 4 - 1 = 1727, so 288 pixels become
// 1152 units. A divisor of 0 leaves the rectangle as it is, and results must fit in 16 bits.
void RescaleRect(SV::T_RECTANGLE<short>& rect, int a, int b)
{
    if (b == 0) return;
    rect.Left() = short(a * rect.Left() / b);
    rect.Top() = short(a * rect.Top() / b);
    rect.Right() = short(a * (rect.Right() + 1) / b - 1);
    rect.Bottom() = short(a * (rect.Bottom() + 1) / b - 1);
}

std::vector<SV::String> ReadTemplateNames(const SV::String& file)
{
    std::vector<SV::String> names;
    if (file.IsEmpty() || !SV::DirEntry(file).Exists()) return names;
    SV::Config ini(file);
    for (uint16_t i = 0; i < ini.GetGroupCount(); ++i)
        names.push_back(ini.GetGroupName(i));
    return names;
}

std::vector<AreaData> ReadTemplate(const SV::String& file, const SV::String& name)
{
    std::vector<AreaData> areas;
    if (file.IsEmpty() || !SV::DirEntry(file).Exists()) return areas;
    SV::Config ini(file);
    ini.SetGroup(name);
    for (uint16_t i = 0; i < ini.GetKeyCount(); ++i) {
        const SV::String value = ini.ReadKey(i);
        int x, y, w, h;
        // Fewer than four integers skip the key, while text after the fourth is ignored.
        if (std::sscanf(value.GetStr(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) continue;
        // Rectangles the 16-bit coordinates cannot hold are skipped too.
        if (w < 1 || h < 1 || x < 0 || y < 0 || x + w - 1 > 32767 || y + h - 1 > 32767) continue;
        // Position and size become inclusive edges: "10,20,300,400" gives left 10, top 20, right
        // 309, bottom 419.
        areas.push_back(
            {Rect(short(x), short(y), short(x + w - 1), short(y + h - 1)), ini.GetKeyName(i)});
    }
    return areas;
}

// ---------------------------------------------------------------- control

DravonPreviewControl::DravonPreviewControl(SV::Window* parent) : SV::Window(parent) {}

// Also forgets a running drag, so that it cannot carry over to the rectangles added next. Neither
// this nor AddArea repaints; the caller invalidates once when the set is complete.
void DravonPreviewControl::ClearAreas()
{
    m_areas.clear();
    m_dragState = 0;
}

void DravonPreviewControl::AddArea(const SV::T_RECTANGLE<short>& rect, const SV::String& name,
                                   bool selected)
{
    // The order of insertion matters: GetAreas pairs the template's entries with these by index,
    // and manual mode uses entry 0.
    m_areas.push_back({rect, name, selected});
}

void DravonPreviewControl::SelectAll(bool select)
{
    for (Area& a : m_areas)
        a.selected = select;
    Invalidate();
}

int DravonPreviewControl::HitCode(const SV::T_RECTANGLE<short>& r, const SV::T_POINT<short>& p)
{
    const int x = p.X(), y = p.Y();
    // Edges count only near the rectangle itself.
    const bool near =
        x > r.Left() - 3 && x < r.Right() + 3 && y > r.Top() - 3 && y < r.Bottom() + 3;
    // Bits combine at corners: for edges 144 to 431 both ways, the point (145, 430) is near left
    // and bottom and gives 1 | 8 = 9. In manual mode the minimum size of 10 keeps opposite edges
    // from matching together, so 15 cannot arise from four edge bits there.
    int code = 0;
    if (near) {
        if (std::abs(x - r.Left()) < 3) code |= 1;
        if (std::abs(x - r.Right()) < 3) code |= 4;
        if (std::abs(y - r.Top()) < 3) code |= 2;
        if (std::abs(y - r.Bottom()) < 3) code |= 8;
    }
    if (code) return code;
    return x >= r.Left() && x <= r.Right() && y >= r.Top() && y <= r.Bottom() ? 15 : 16;
}

// Starts a drag in manual mode or toggles a rectangle in template mode. m_dragState holds 0 for no
// drag, a HitCode value of 1 to 15 for what is being dragged, and 16 for a click in template mode
// that captures the mouse but moves nothing.
void DravonPreviewControl::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!event.IsLeft() || m_areas.empty()) return;
    const Point p = event.GetPosPixel();
    if (m_manual) {
        m_dragState = HitCode(m_areas[0].rect, p);
        if (m_dragState == 16) m_dragState = 0;
    } else {
        m_dragState = 16;
        // Where rectangles overlap, only the first one added is toggled.
        for (Area& a : m_areas)
            if (HitCode(a.rect, p) != 16) {
                a.selected = !a.selected;
                Invalidate();
                break;
            }
    }
    m_lastPos = p;
    if (m_dragState) CaptureMouse();
}

void DravonPreviewControl::MouseMove(const SV::MouseEvent& event)
{
    // State 16 must stop here, because dragTo would otherwise read it as a resize.
    if (!m_manual || m_dragState >= 16 || m_areas.empty()) return;
    const Point p = event.GetPosPixel();
    if (m_dragState == 0) {
        int pointer = -1;
        // Opposite edges share a pointer shape, and so do opposite corners: 3 and 12 are top left
        // and bottom right, 6 and 9 top right and bottom left.
        switch (HitCode(m_areas[0].rect, p)) {
        case 1:
        case 4:
            pointer = XPOINTER_H_SIZE;
            break;
        case 2:
        case 8:
            pointer = XPOINTER_V_SIZE;
            break;
        case 3:
        case 12:
            pointer = XPOINTER_D_SIZE;
            break;
        case 6:
        case 9:
            pointer = XPOINTER_U_SIZE;
            break;
        case 15:
            pointer = XPOINTER_SIZE;
            break;
        default:
            break;
        }
        SetPointer(pointer < 0 ? SV::Pointer() : XPointer::GetPointer(XPOINTER(pointer)));
        return;
    }
    dragTo(p);
}

// Applies the mouse step since m_lastPos to the manual rectangle and keeps it within m_bounds. The
// sums are done in int and narrowed only after the limits have been applied.
void DravonPreviewControl::dragTo(const SV::T_POINT<short>& p)
{
    Rect& r = m_areas[0].rect;
    const Rect& b = m_bounds;
    const int dx = p.X() - m_lastPos.X(), dy = p.Y() - m_lastPos.Y();
    int left = r.Left(), top = r.Top(), right = r.Right(), bottom = r.Bottom();
    if (m_dragState == 15) {
        left += dx, right += dx, top += dy, bottom += dy;
        // Overshoot is taken back from both edges, so the size survives at the border: moving 144
        // to 431 by 200 gives 344 to 631, sx is 575 - 631 = -56, and the result is 288 to 575.
        int sx = 0, sy = 0;
        if (left < b.Left())
            sx = b.Left() - left;
        else if (right > b.Right())
            sx = b.Right() - right;
        if (top < b.Top())
            sy = b.Top() - top;
        else if (bottom > b.Bottom())
            sy = b.Bottom() - bottom;
        left += sx, right += sx, top += sy, bottom += sy;
    } else {
        // Each edge stops at the bounds or kMinSize from its opposite: with right at 431, left
        // goes no further than 421. std::clamp needs its lower limit not above the upper one,
        // which holds as long as the rectangle starts inside the bounds with at least that size.
        if (m_dragState & 1) left = std::clamp(left + dx, int(b.Left()), right - kMinSize);
        if (m_dragState & 2) top = std::clamp(top + dy, int(b.Top()), bottom - kMinSize);
        if (m_dragState & 4) right = std::clamp(right + dx, left + kMinSize, int(b.Right()));
        if (m_dragState & 8) bottom = std::clamp(bottom + dy, top + kMinSize, int(b.Bottom()));
    }
    r = Rect(short(left), short(top), short(right), short(bottom));
    m_lastPos = p;
    Invalidate();
    Update();
}

void DravonPreviewControl::endDrag()
{
    // Button release and loss of focus both end here. The state is cleared before the mouse is
    // released, so a second call does nothing.
    if (!m_dragState) return;
    m_dragState = 0;
    ReleaseMouse();
}

void DravonPreviewControl::MouseButtonUp(const SV::MouseEvent&)
{
    endDrag();
}

void DravonPreviewControl::LoseFocus()
{
    endDrag();
}

void DravonPreviewControl::Paint(const SV::T_RECTANGLE<short>&)
{
    if (m_bitmap) m_bitmap->paint(*this, Point(0, 0));
    // With a null brush DrawRect draws only the outline and the picture stays visible inside. The
    // old brush, pen and font are put back at the end.
    const SV::Brush oldBrush = ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    const SV::Pen oldPen = GetPen();
    const SV::Font oldFont = ChangeFont(SV::Application::GetAppFont());
    for (const Area& a : m_areas) {
        const XPEN pen = m_manual ? XPEN_RED_12 : a.selected ? XPEN_MAGENTA_11 : XPEN_BLUE_9;
        if (XPen::IsInitialised())
            ChangePen(XPen::GetPen(pen));
        else
            ChangePen(
                SV::Pen(m_manual || a.selected ? SV::Color(SV::COL_RED) : SV::Color(SV::COL_BLUE)));
        DrawRect(a.rect);
        if (!a.name.IsEmpty()) DrawText(Point(a.rect.Left() + 1, a.rect.Top() + 1), a.name);
    }
    ChangeFont(oldFont);
    ChangePen(oldPen);
    ChangeFillInBrush(oldBrush);
}

// ---------------------------------------------------------------- dialog

DravonPreviewDialog::DravonPreviewDialog(SV::Window* parent, const PixelArea& preview,
                                         const MetaData& meta, const SaveOptions& options,
                                         const SV::String& templateFile)
    : SV::ModalDialog(parent), m_control(this), m_contrastBox(this),
      m_contrast(this, SV::WB_HORZ | SV::WB_DRAG), m_areaBox(this),
      m_areaList(this, SV::WB_DROPDOWN | SV::WB_BORDER), m_selectAll(this), m_selectNone(this),
      m_exportBox(this), m_pixelSizeLabel(this), m_pixelSize(this, SV::WB_DROPDOWN | SV::WB_BORDER),
      m_fixedScaling(this), m_ok(this), m_cancel(this), m_meta(meta), m_preview(preview),
      m_templateFile(templateFile)
{
    SetText("Convert Dravon File " + meta.fileName);
    SetOutputSizePixel(Size(808, 598));

    SV::Palette palette(256);
    // The palette is inverted: index 0 is white and 255 black, so more counts look darker. The
    // 8-bit level fills both bytes of the 16-bit colour value: k = 55 gives 200, or 0xC8C8.
    for (uint16_t k = 0; k < 256; ++k) {
        const uint16_t grey = uint16_t((255 - k) << 8 | (255 - k));
        palette.ChangeColor(k, SV::Color(grey, grey, grey));
    }
    m_bitmap =
        std::make_unique<PackedDIB>(SV::T_SIZE<int32_t>(kPreviewSize, kPreviewSize), palette);
    // Counts are capped at 65535 here as in PreviewValue, so both work on the same scale.
    for (uint32_t c : preview.counts)
        m_maxCount = std::max(m_maxCount, std::min<uint32_t>(c, 65535));

    Place(m_control, 10, 10, 578, 578);
    m_control.SetBitmap(m_bitmap.get());
    m_contrastBox.SetText("Contrast");
    Place(m_contrastBox, 596, 10, 200, 50);
    m_contrast.SetRange(SV::T_RANGE<int32_t>(0, 1000));
    m_contrast.SetLineSize(5);
    m_contrast.SetPageSize(50);
    m_contrast.SetVisibleSize(0);
    // At 1000, the right end, the factor is 255 / m_maxCount and the highest count just reaches
    // black. Moving left raises the contrast.
    m_contrast.SetThumbPos(1000);
    m_contrast.SetScrollHdl(LINK(this, DravonPreviewDialog, ContrastHdl));
    Place(m_contrast, 601, 30, 190, 22);

    m_areaBox.SetText("Area Selection");
    Place(m_areaBox, 596, 100, 200, 75);
    m_areaList.InsertEntry("Full Area");
    m_areaList.InsertEntry("Manual Selection");
    for (const SV::String& name : ReadTemplateNames(templateFile))
        m_areaList.InsertEntry(name);
    m_areaList.SelectEntryPos(kFullArea);
    m_areaList.ChangeSelectHdl(LINK(this, DravonPreviewDialog, AreaSelectHdl));
    Place(m_areaList, 606, 120, 180, 22);
    m_selectAll.SetText("Select All");
    m_selectAll.ChangeClickHdl(LINK(this, DravonPreviewDialog, SelectAllHdl));
    Place(m_selectAll, 606, 145, 85, 22);
    m_selectAll.Disable();
    m_selectNone.SetText("Select None");
    m_selectNone.ChangeClickHdl(LINK(this, DravonPreviewDialog, SelectNoneHdl));
    Place(m_selectNone, 701, 145, 85, 22);
    m_selectNone.Disable();

    m_exportBox.SetText("Export Options");
    Place(m_exportBox, 596, 215, 200, 70);
    m_pixelSizeLabel.SetText("Pixel Size:");
    Place(m_pixelSizeLabel, 606, 239, 90, 18);
    // A stored size that is none of the list's takes the nearest, so that
    // OK never hands back a size of 0.
    int nearest = 0;
    // The strict comparison keeps the smaller size on a tie: 75 is 25 away from both 50 and 100
    // and selects 50.
    for (int i = 0; i < 4; ++i) {
        m_pixelSize.InsertEntry(PixelSizeText(kPixelSizes[i]));
        if (std::abs(kPixelSizes[i] - options.pixelSize) <
            std::abs(kPixelSizes[nearest] - options.pixelSize))
            nearest = i;
    }
    m_pixelSize.SelectEntryPos(uint16_t(nearest));
    Place(m_pixelSize, 696, 235, 90, 22);
    m_fixedScaling.SetText("Fixed counts scaling");
    // The box shows the opposite of rescaleCounts; GetOptions inverts it back.
    m_fixedScaling.Check(!options.rescaleCounts);
    Place(m_fixedScaling, 606, 259, 190, 18);
    Place(m_ok, 661, 539, 80, 22);
    Place(m_cancel, 661, 566, 80, 22);

    // Must follow the setup of the bitmap, m_maxCount and the slider position, which it reads.
    updateBitmap();
    CenterOnParent();
}

DravonPreviewDialog::~DravonPreviewDialog() = default;

// Scales, rounds and limits to 255: with a highest count of 510 and the slider at 1000 the factor
// is 0.5, so a count of 100 gives 50.5 and level 50.
uint8_t DravonPreviewDialog::PreviewValue(uint32_t count) const
{
    const double v = std::min<uint32_t>(count, 65535) * m_factor + 0.5;
    return v > 255 ? 255 : uint8_t(v);
}

void DravonPreviewDialog::updateBitmap()
{
    const int32_t position = m_contrast.GetThumbPos();
    // The factor runs from 255 / m_maxCount at position 1000 to 1001 times that at 0. A preview
    // without counts uses 1 instead of dividing by zero.
    m_factor = m_maxCount ? (1000.0 - position + 1) * 255.0 / m_maxCount : 1.0;
    // The smaller of area and picture limits the loops, so a preview of another size, even an
    // empty one, is not read or written out of range.
    const uint32_t w = std::min<uint32_t>(m_preview.width, kPreviewSize);
    const uint32_t h = std::min<uint32_t>(m_preview.height, kPreviewSize);
    for (uint32_t y = 0; y < h; ++y) {
        unsigned char* line = m_bitmap->getLine(int32_t(y));
        for (uint32_t x = 0; x < w; ++x)
            line[x] = PreviewValue(m_preview.At(x, y));
    }
    m_control.Invalidate();
}

int32_t DravonPreviewDialog::ContrastHdl(SV::ScrollBar*)
{
    updateBitmap();
    return 1;
}

// Rebuilds the control's rectangles for the chosen entry. The full area shows none, manual mode
// starts with one, and a template shows all of its areas selected.
int32_t DravonPreviewDialog::AreaSelectHdl(SV::ListBox*)
{
    const uint16_t pos = m_areaList.GetSelectEntryPos();
    m_control.ClearAreas();
    const bool isTemplate = pos != kFullArea && pos != kManual && pos != SV::LISTBOX_ENTRY_NOTFOUND;
    m_control.SetManual(pos == kManual);
    if (pos == kManual) {
        // The centred half of the picture: 288 of 576 pixels each way, with 144 on either side.
        m_control.AddArea(Rect(144, 144, 431, 431), "Manual", true);
    } else if (isTemplate) {
        for (AreaData a : ReadTemplate(m_templateFile, m_areaList.GetEntry(pos))) {
            Rect& r = a.rect;
            // From 100-micrometre units to preview pixels: edges 10 and 309 become 10 / 4 = 2 and
            // 310 / 4 - 1 = 76.
            r = Rect(short(r.Left() / 4), short(r.Top() / 4), short((r.Right() + 1) / 4 - 1),
                     short((r.Bottom() + 1) / 4 - 1));
            m_control.AddArea(r, a.name, true);
        }
    }
    m_selectAll.Enable(isTemplate);
    m_selectNone.Enable(isTemplate);
    m_control.Invalidate();
    return 1;
}

int32_t DravonPreviewDialog::SelectAllHdl(SV::PushButton*)
{
    m_control.SelectAll(true);
    return 1;
}

int32_t DravonPreviewDialog::SelectNoneHdl(SV::PushButton*)
{
    m_control.SelectAll(false);
    return 1;
}

SaveOptions DravonPreviewDialog::GetOptions() const
{
    SaveOptions o;
    const uint16_t pos = m_pixelSize.GetSelectEntryPos();
    // Without a valid selection the size is 50, so the result is never 0.
    o.pixelSize = pos < 4 ? kPixelSizes[pos] : 50;
    o.rescaleCounts = !m_fixedScaling.IsChecked();
    return o;
}

// Returns the choice in 100-micrometre units. A template with nothing selected gives an empty
// list.
std::vector<AreaData> DravonPreviewDialog::GetAreas() const
{
    std::vector<AreaData> areas;
    const uint16_t pos = m_areaList.GetSelectEntryPos();
    if (pos == kFullArea || pos == SV::LISTBOX_ENTRY_NOTFOUND) {
        const Rect& a = m_meta.area;
        // The header area is in units of 10 micrometres, hence the division by 10: a right edge of
        // 23039 becomes 23040 / 10 - 1 = 2303.
        areas.push_back({Rect(short(a.Left() / 10), short(a.Top() / 10),
                              short((a.Right() + 1) / 10 - 1), short((a.Bottom() + 1) / 10 - 1)),
                         SV::String()});
    } else if (pos == kManual) {
        if (m_control.GetAreaCount()) {
            Rect r = m_control.GetAreaRect(0);
            RescaleRect(r, 400, 100);
            areas.push_back({r, SV::String()});
        }
    } else {
        // Read again: the control holds the rectangles in preview pixels.
        const std::vector<AreaData> all = ReadTemplate(m_templateFile, m_areaList.GetEntry(pos));
        // Entries match by index, as AreaSelectHdl added one rectangle for each area it read. Both
        // sizes limit the loop because the file is read a second time and may have changed
        // meanwhile.
        for (size_t i = 0; i < all.size() && i < m_control.GetAreaCount(); ++i)
            if (m_control.IsAreaSelected(i)) areas.push_back(all[i]);
    }
    return areas;
}

bool RunDravonPreviewDialog(SV::Window* parent, const PixelArea& preview, const MetaData& meta,
                            SaveOptions& options, std::vector<AreaData>& areas,
                            const SV::String& templateFile)
{
    DravonPreviewDialog dialog(parent, preview, meta, options, templateFile);
    // The caller's options and areas are written only after this test, so a cancelled dialog
    // leaves them alone.
    if (dialog.Execute() != 1) return false;
    options = dialog.GetOptions();
    areas = dialog.GetAreas();
    return true;
}

bool RunDravonPreviewDialog(SV::Window* parent, const PixelArea& preview, const MetaData& meta,
                            SaveOptions& options, std::vector<AreaData>& areas)
{
    // Stays empty without an application or a configuration path; the list then offers only the
    // two fixed entries.
    SV::String file;
    const XApp* app = XApp::Get();
    if (app && !app->GetConfigPath().IsEmpty()) {
        SV::DirEntry entry(app->GetConfigPath());
        entry += SV::DirEntry("dravon_template.ini");
        file = entry.GetFull();
    }
    return RunDravonPreviewDialog(parent, preview, meta, options, areas, file);
}

} // namespace Dravon
