/*
 * Draws the grey-level histogram of an evaluation's image with its transfer curve and palette bar,
 * and lets the user drag the display range inside the graph. The document's data part shares
 * ownership of the raw data and keeps its own copies of display settings, palette and transfer
 * table; TakeImage fills them and has to run again whenever the image gets other raw data.
 * Messages sent under the image's id keep these copies current. A drag in the window writes each
 * new range to the part and the image at once, and when it ends a single command records the
 * settings before and after. Undo and redo set the image first and then broadcast, because the
 * receiver reads the new settings from the image.
 */
#include "modules/grey-image/histogram_doc.h"

#include "base/geometry/array_map.h"
#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_file_dialog.h"
#include "gui/x_mouse.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "image/display/gray_scale_image.h"
#include "image/display/histogram.h"
#include "image/display/transfer_look_up.h"
#include "image/output/display/histogram_plot.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/window.h"
#include "platform/win/file_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

using HistogramPlot::SharedPen;

// Serves both as the key under which the image is stored in the evaluation and as the one sender
// id that ReceiveMessage accepts.
constexpr short kImageXId = 10;
constexpr short kDisplayControlXId = 110;
constexpr int kMsgDisplay = 5;

// The cast is unchecked, so whatever is stored under this id must be a GrayScaleImage. The result
// can be null, and callers test it.
GrayScaleImage* ImageOf(const XData& data)
{
    return static_cast<GrayScaleImage*>(data.GetData(kImageXId));
}

} // namespace

// ---------------------------------------------------------------- document

HistogramDoc::HistogramDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : HistogramDocBase(library, moduleFile, name, 1)
{
}

HistogramDoc::~HistogramDoc() = default;

void HistogramDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    HistogramDocData* part = GetHistogramData(&data);
    if (!part) return;
    part->TakeImage(data);
    // Only new data reads the configuration; the image is taken for every kind of access.
    if (access == INITDATA_NEW) ReadConfig(part, -1);
}

bool HistogramDoc::ImportDoc(XData&, const SV::String&, const SV::String&)
{
    return false;
}

DlgPanelWindow* HistogramDoc::CreatePanelWindow(SV::Window*, short, unsigned short)
{
    return nullptr;
}

// Returns 1 for a message it handles and 0 for one it ignores, which includes other senders and
// messages without data.
XParam HistogramDoc::ReceiveMessage(short sender, int msg, XParam param, XData* data)
{
    if (sender != kImageXId || !data) return 0;
    HistogramDocData* part = GetHistogramData(data);
    if (!part) return 0;
    GrayScaleImage* image = ImageOf(*data);
    switch (msg) {
    case kMsgDisplay: {
        if (!image) return 1;
        SV::Window* graph = part->GetGraphWindow();
        // A nonzero parameter, or no window to draw in, updates the copies without drawing. The
        // next full paint then uses them.
        if (param != 0 || !data->HasWindow(XID) || !graph) {
            part->SetDisplayInfo(image->GetDisplayData());
            part->SetPalette(image->GetPalette());
            return 1;
        }
        // Erase the old curve by drawing it again, then draw the new one.
        const SV::Pen pen = SharedPen(XPEN_DARKCYAN_4);
        part->DrawTransfer(graph, part->GraphMap(), pen);
        // The settings may change only after the old curve has been drawn over, since
        // SetDisplayInfo rebuilds the table that the curve is drawn from. Map and pen have to be
        // the same for both passes, or traces of the old curve remain.
        part->SetDisplayInfo(image->GetDisplayData());
        part->DrawTransfer(graph, part->GraphMap(), pen);
        part->SetPalette(image->GetPalette());
        part->DrawPalette(graph, part->GraphMap());
        return 1;
    }
    case 1002:
        // Renews the copies only; unlike the next case it requests no repaint.
        part->TakeImage(*data);
        return 1;
    case 1005:
        // The image reads from a newly saved file: its raw data, histogram
        // and activity table are other objects now.
        part->TakeImage(*data);
        data->InvalidateWindow(XID);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- data

HistogramDocData::HistogramDocData(HistogramDoc* document, XData* data)
    : GraphDocData(document, HistogramDoc::XID, data)
{
    SetMapFlags(0x1f0, 0x20);
    SetGraphFlags(1);
}

HistogramDocData::~HistogramDocData() = default;

// Returns false without an image or raw data and then drops the raw data and the table. Palette,
// unit and digits keep their earlier values, but the drawing and pipette methods ask for the table
// or the histogram before they use them.
bool HistogramDocData::TakeImage(const XData& data)
{
    GrayScaleImage* image = ImageOf(data);
    std::shared_ptr<GrayScaleImageRawData> raw = image ? image->GetImageRawData() : nullptr;
    if (!raw) {
        m_raw.reset();
        m_lut.reset();
        m_display = ImageDisplayData();
        return false;
    }
    m_raw = raw;
    m_display = image->GetDisplayData();
    m_palette = image->GetPalette();
    m_unit = raw->GetActivityUnit();
    m_digits = raw->GetActivityDigits(5);
    const int32_t levels = int32_t(raw->GetLevels());
    if (levels > 0) {
        // The part needs a table apart from the image's: when a display message arrives the image
        // already has its new settings, while the old curve must still be drawn once more to erase
        // it.
        m_lut = std::make_unique<TransferLookUp>(levels);
        const int colours = image->GetTransferLookUp().GetNumColors();
        if (colours > 0) m_lut->SetNumColors(colours);
        RescaleLut();
    }
    return true;
}

// Null without raw data or with an invalid histogram. The pointer leads into the raw data that
// m_raw holds, so it should not be kept across a call of TakeImage.
const Histogram* HistogramDocData::GetHistogram() const
{
    return m_raw && m_raw->GetHistogram().IsValid() ? &m_raw->GetHistogram() : nullptr;
}

int32_t HistogramDocData::GetLevels() const
{
    const Histogram* h = GetHistogram();
    return h ? h->GetLevels() : 0;
}

void* HistogramDocData::GetData()
{
    return const_cast<Histogram*>(GetHistogram());
}

// Settings and table change together here. Anyone replacing a curve on the screen has to draw the
// old one first.
void HistogramDocData::SetDisplayInfo(const ImageDisplayData& display)
{
    m_display = display;
    RescaleLut();
}

void HistogramDocData::RescaleLut()
{
    if (m_lut && m_lut->IsValid()) m_display.BuildTransferLookUp(*m_lut);
}

// The rectangle has the highest count as its top and the last level as its right edge: 256 levels
// with a peak of 5000 give 0 to 255 across and 5000 down to 0. On a logarithmic count axis the
// bottom is 1, as zero has no logarithm.
DRectangle HistogramDocData::GetDataRect(const CoordinateAxes* axes)
{
    const bool yLog = axes && (axes->GetMapFlags() & MAP_LOG_Y);
    const bool xLog = axes && (axes->GetMapFlags() & MAP_LOG_X);
    const Histogram* h = GetHistogram();
    if (!h) return DRectangle(xLog ? 0.1 : 0.0, 1.0, 1.0, yLog ? 0.1 : 0.0);
    int64_t peak = 0;
    for (int32_t v : *h)
        peak = std::max<int64_t>(peak, v);
    // A peak of at least 1 keeps the linear axis from collapsing to zero height when all counts
    // are zero.
    return DRectangle(0.0, double(std::max<int64_t>(peak, 1)), double(h->GetLevels() - 1),
                      yLog ? 1.0 : 0.0);
}

// The returned reference is to a member that each call overwrites.
const DRectangle& HistogramDocData::GetLogBound() const
{
    // The smallest positive count bounds a logarithmic axis.
    double smallest = 1e-10;
    // A least value of 0 means that no positive count has been met yet: counts 0, 7, 3 give 7 and
    // then 3. Without a positive count the bound stays at 1e-10.
    if (const Histogram* h = GetHistogram()) {
        int64_t least = 0;
        for (int32_t v : *h)
            if (v > 0 && (least == 0 || v < least)) least = v;
        if (least > 0) smallest = double(least);
    }
    m_logBound = CoordinateAxes::GetLogBound();
    m_logBound.Bottom() = smallest;
    return m_logBound;
}

void HistogramDocData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    if (!device || !axes) return;
    const SSize size = device->GetOutputSizePixel();
    axes->ClearFlags(0x2000);
    axes->AddFlags(0x20000040);
    // The bottom edge stops ten rows above the device's last row. At a height of 300 the area ends
    // at row 289, which is also the last row of the palette bar that starts at 270.
    axes->MapInit(device, GetDataRect(axes),
                  SRect(0, 0, short(size.Width() - 1), short(size.Height() - 11)), 0, 0);
}

// Takes the first coordinate system's map if it has a view, else the part's own. Painting, hit
// tests and dragging all go through this choice; if one of them used another map, the pointer and
// the curve would no longer agree.
const XMap& HistogramDocData::GraphMap() const
{
    if (GetCoordCount() > 0 && !GetMap(0).ViewRect().IsEmpty()) return GetMap(0);
    return GetMap();
}

void HistogramDocData::DrawGraph(SV::OutputDevice* device, const Rect&)
{
    if (!device) return;
    // Kept so that the device has its own fill brush back before the counts are drawn.
    const SV::Brush own = device->GetFillInBrush();
    DrawInit(device, this);
    Draw(device, XPen::IsInitialised() ? XPen::GetPens(XPEN_DEFAULT_6) : nullptr);
    device->ChangeFillInBrush(own);
    // Fetched after DrawInit, which sets up the mapping for the current device size.
    const XMap& map = GraphMap();
    DrawHistogram(device, map, SharedPen(XPEN_BLUE_20));
    DrawTransfer(device, map, SharedPen(XPEN_DARKCYAN_4));
    DrawPalette(device, map);
}

void HistogramDocData::PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                                  double fontScale)
{
    GraphDocData::PrintGraph(device, rect, data, fontScale);
    if (!device || !data) return;
    SV::Pen histogram(SV::Color(SV::COL_BLACK)), curve(SV::Color(SV::COL_BLACK));
    // Devices with two colours or fewer get both curves in black.
    if (device->GetColorCount() > 2) {
        histogram = SharedPen(XPEN_BLUE_20);
        curve = SharedPen(XPEN_RED_19);
    }
    // The same choice as in GraphMap, but among the maps of the print data, which belong to the
    // page and not to the window.
    const XMap& map = data->GetCoordCount() > 0 && !data->GetMap(0).ViewRect().IsEmpty()
                          ? data->GetMap(0)
                          : data->GetMap();
    DrawHistogram(device, map, histogram);
    DrawTransfer(device, map, curve);
}

bool HistogramDocData::MapInit(const XMap& map, ArrayMap* arrayMap) const
{
    return HistogramPlot::LevelMap(GetLevels(), map, arrayMap);
}

void HistogramDocData::DrawHistogram(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen)
{
    if (const Histogram* h = GetHistogram()) HistogramPlot::DrawCounts(device, *h, map, pen);
}

void HistogramDocData::DrawTransfer(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen)
{
    if (m_lut) HistogramPlot::DrawTransfer(device, *m_lut, GetLevels(), m_display, map, pen);
}

void HistogramDocData::DrawPalette(SV::OutputDevice* device, const XMap& map)
{
    // The bar 20 pixels high, 30 above the bottom of the device.
    if (m_lut && device)
        HistogramPlot::DrawPalette(device, *m_lut, GetLevels(), m_palette, map,
                                   short(device->GetOutputSizePixel().Height() - 30), 20);
}

SV::String HistogramDocData::PipetteDraw(SV::OutputDevice* device, const SPoint& point, long)
{
    const Histogram* h = GetHistogram();
    if (!h) return SV::String();
    return HistogramPlot::Pipette(
        device, GraphMap(), point, *h,
        [this](int32_t level) { return m_raw ? m_raw->GetLevelActivity(level) : double(level); },
        m_digits, m_unit);
}

int HistogramDocData::Check(XMouse* mouse) const
{
    return mouse ? HitTest(mouse->GetPoint()) : 0;
}

// The result is the drag mode that DragTo understands: 1 moves the lower limit, 2 the upper, 3 the
// whole range, and 0 is no hit.
int HistogramDocData::HitTest(const SPoint& p) const
{
    return HistogramPlot::HitTest(GraphMap(), m_display, p);
}

XERROR HistogramDocData::WriteAscii(const SV::String& file) const
{
    const Histogram* h = GetHistogram();
    if (!h) return XERR_OPERATION;
    return HistogramPlot::WriteCounts(file, {h}, false);
}

// ---------------------------------------------------------------- window

struct HistogramDocWindow::Dragger
{
    // Neither pointer is owned, so both objects must outlive the drag.
    XData* data = nullptr;
    HistogramDocData* histogram = nullptr;
    // The settings at the press, kept unchanged for the undo command.
    ImageDisplayData before;
    ImageDisplayData display;
    int mode = 0;
    // The x of the last move that changed the range; mode 3 measures its shift from here.
    int lastX = 0;
};

HistogramDocWindow::HistogramDocWindow(HistogramDoc* document, XData& data)
    : GraphDocWindow(document, data, true)
{
    InstallMouse();
}

HistogramDocWindow::~HistogramDocWindow() = default;

void HistogramDocWindow::InstallMouse()
{
    ChangeSecondMouse(XMouseAction(LINK(this, HistogramDocWindow, HistogramLDown),
                                   LINK(this, HistogramDocWindow, GraphRightDown),
                                   LINK(this, HistogramDocWindow, HistogramMove)));
    // Copying the graph is the window's only edit action.
    ChangeEdit(XEditAction(), LINK(this, GraphDocWindow, EditCopyContent),
               LINK(this, HistogramDocWindow, EditActivateHdl));
}

int32_t HistogramDocWindow::HistogramMove(XMouse* mouse)
{
    // During a drag the pointer shape is left alone.
    if (!mouse || m_dragger || !mouse->GetWindow()) return 0;
    HistogramDocData* part = HistogramDoc::GetHistogramData(GetXData());
    const int hit = part ? part->Check(mouse) : 0;
    if (hit == 1 || hit == 2) {
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(3)));
        return 1;
    }
    if (hit == 3) {
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(6)));
        return 1;
    }
    return 0;
}

int HistogramDocWindow::StartDrag(int x)
{
    XData* data = GetXData();
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    if (!data || !part || m_dragger) return 0;
    // Only x selects the mode: the tested point lies one pixel below the top of the view, whatever
    // the height of the press.
    const int mode = part->HitTest(SPoint(short(x), short(part->GraphMap().ViewTop() + 1)));
    if (mode == 0) return 0;
    m_dragger = std::make_unique<Dragger>();
    m_dragger->data = data;
    m_dragger->histogram = part;
    m_dragger->before = part->GetDisplayInfo();
    m_dragger->display = part->GetDisplayInfo();
    m_dragger->mode = mode;
    m_dragger->lastX = x;
    return mode;
}

int32_t HistogramDocWindow::HistogramLDown(XMouse* mouse)
{
    if (!mouse || mouse->GetClicks() >= 2 || !mouse->GetWindow()) return 0;
    const int x = mouse->GetPoint().X();
    const int mode = StartDrag(x);
    if (mode == 0) return 0;
    const XMap& map = m_dragger->histogram->GraphMap();
    const ImageDisplayData& d = m_dragger->display;
    SRect limit = map.ViewRect();
    const short lowerX = map.ToViewX(double(d.GetLowerLevel()));
    // The upper level is included in the range, so its edge on the screen is where the next level
    // begins. DragTo takes the 1 off again.
    const short upperX = map.ToViewX(double(d.GetUpperLevel() + 1));
    if (mode == 1) {
        limit.Right() = upperX;
    } else if (mode == 2) {
        limit.Left() = map.ToViewX(double(d.GetLowerLevel() + 1));
    } else {
        // Shifts the mouse's bounds by the grab offset so that the range's edges stop at the
        // view's edges. With a view from 0 to 500, limits at 100 and 300 and a press at 180, the
        // mouse may go from 80 to 380: at 80 the lower edge is at 0, at 380 the upper one is at
        // 500.
        limit.Left() = short(limit.Left() + (x - lowerX));
        limit.Right() = short(limit.Right() + (x - upperX));
    }
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, HistogramDocWindow, DragMoveHdl),
                       LINK(this, HistogramDocWindow, DragUpHdl),
                       LINK(this, HistogramDocWindow, DragOtherHdl));
    mouse->Capture(&limit);
    mouse->GetWindow()->ChangeFillInBrush(SV::Brush());
    return 1;
}

// Applies one mouse position; without a drag, or with fewer than two levels, it does nothing.
void HistogramDocWindow::DragTo(int x)
{
    if (!m_dragger) return;
    Dragger& g = *m_dragger;
    HistogramDocData* part = g.histogram;
    const XMap& map = part->GraphMap();
    const int32_t levels = part->GetLevels();
    if (levels <= 1) return;
    int32_t lower = g.display.GetLowerLevel(), upper = g.display.GetUpperLevel();
    if (g.mode == 1) {
        lower = int32_t(std::lround(map.ToDataX(x - 1)));
        // The lower limit stays at least one level below the upper and never goes under 0: with a
        // range of 50 to 200, a pointer at level 230 gives 199.
        lower = std::max<int32_t>(std::min<int32_t>(lower, upper - 1), 0);
    } else if (g.mode == 2) {
        upper = int32_t(std::lround(map.ToDataX(x))) - 1;
        upper = std::max<int32_t>(std::min<int32_t>(upper, levels - 1), lower + 1);
    } else {
        // The shift loses its fraction and is then cut so that the width of the range is kept.
        // With 256 levels and a range of 50 to 200, a shift of -60 becomes -50 (0 to 150) and one
        // of 80 becomes 55 (105 to 255).
        int32_t d = int32_t(map.ToDataCX(x - g.lastX));
        if (lower + d < 0) d = -lower;
        if (upper + d >= levels) d = levels - upper - 1;
        lower += d;
        upper += d;
    }
    // Leaves lastX as it is, so that small moves add up in mode 3: if a level is 4 pixels wide,
    // two moves of 3 pixels count as 6 at the second and shift the range by one level.
    if (lower == g.display.GetLowerLevel() && upper == g.display.GetUpperLevel()) return;
    g.display.SetLowerLevel(lower);
    g.display.SetUpperLevel(upper);
    SV::Window* graph = GetGraphWindow();
    const SV::Pen pen = SharedPen(XPEN_DARKCYAN_4);
    // Erases the old curve, which has to happen before SetDisplayInfo rebuilds the table.
    if (graph) part->DrawTransfer(graph, map, pen);
    part->SetDisplayInfo(g.display);
    if (GrayScaleImage* image = ImageOf(*g.data)) image->SetDisplayData(g.display);
    if (XApp* app = XApp::Get())
        app->MsgToXId(kDisplayControlXId, HistogramDoc::XID, kMsgDisplay,
                      XParam((uint32_t(upper) << 16) | (uint32_t(lower) & 0xFFFF)), g.data);
    if (graph) {
        part->DrawTransfer(graph, map, pen);
        // Read after the message has gone out, so a palette that changes in response is the one
        // drawn.
        if (GrayScaleImage* image = ImageOf(*g.data)) part->SetPalette(image->GetPalette());
        part->DrawPalette(graph, map);
    }
    g.lastX = x;
}

void HistogramDocWindow::EndDrag()
{
    if (!m_dragger) return;
    // Taking the drag out of the member first means that anything called from here on finds no
    // drag running. A drag that ends at its starting range leaves no command behind.
    std::unique_ptr<Dragger> g = std::move(m_dragger);
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, kMsgDisplay, 1, nullptr);
    // The whole drag is one undoable change of the display range.
    if (g->before.GetLowerLevel() != g->display.GetLowerLevel() ||
        g->before.GetUpperLevel() != g->display.GetUpperLevel())
        HistogramRangeCommand(*g->data, g->before, g->display).Do();
}

int32_t HistogramDocWindow::DragMoveHdl(XMouse* mouse)
{
    if (mouse) DragTo(mouse->GetPoint().X());
    return 1;
}

int32_t HistogramDocWindow::DragUpHdl(XMouse* mouse)
{
    if (mouse) {
        // The mouse is given back before EndDrag sends messages and runs the command.
        mouse->UnlinkDraging();
        mouse->Release();
    }
    EndDrag();
    return 1;
}

int32_t HistogramDocWindow::DragOtherHdl(XMouse*)
{
    return 1;
}

int32_t HistogramDocWindow::EditActivateHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    menu->EnableItem(1209, true);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        menu->EnableItem(id, false);
    return 1;
}

// ---------------------------------------------------------------- commands

HistogramRangeCommand::HistogramRangeCommand(XData& data, const ImageDisplayData& before,
                                             const ImageDisplayData& after)
    : XCommand(data), m_before(before), m_after(after)
{
    EnableUndo(SV::String("Change display range"), true, true);
}

HistogramRangeCommand::~HistogramRangeCommand() = default;

// The image must have the settings before the broadcast, since ReceiveMessage reads them from it.
// The parameter 0 asks for the curve to be redrawn, where the nonzero one in EndDrag does not.
void HistogramRangeCommand::Apply(const ImageDisplayData& settings)
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return;
    image->SetDisplayData(settings);
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, kMsgDisplay, 0, &GetData());
}

bool HistogramRangeCommand::DoAction()
{
    // The drag has set the range already.
    return ImageOf(GetData()) != nullptr;
}

// Puts back the complete settings from the start of the drag, not just the two limits.
bool HistogramRangeCommand::Undo()
{
    Apply(m_before);
    return true;
}

bool HistogramRangeCommand::Redo()
{
    Apply(m_after);
    return true;
}
