/*
 * Shows the histograms of a grey image or of the channels of a multi-channel image held in the
 * same XData, one tile per channel, and lets the mouse move the display range. Messages from the
 * image parts become update flags, and UpdateChanges copies what is needed from the images into
 * the channel list, which the painting, pipette, hit test and ASCII export then read. A drag runs
 * the other way: it changes the levels of one channel, redraws its curve and palette bar, and
 * writes the levels back into the images. Channel index, tile index and index in the multi-channel
 * image are one and the same number, so the list must keep its order and its gaps.
 */
#include "modules/multi-channel/histogram_doc.h"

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
#include "image/display/multi_gray_scale_image.h"
#include "image/output/display/histogram_plot.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/window.h"
#include "platform/win/file_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

using HistogramPlot::SharedPen;

using mchanlocal::kMsgDisplay;
using mchanlocal::kMultiXId;

// Serves both as the key of the grey image in the XData and as the sender id of its messages.
constexpr short kImageXId = 10;
// Addressee of the display message that DragTo sends after each change of levels.
constexpr short kDisplayControlXId = 110;
constexpr int kMsgInterpretation = 1002;
// The coordinate mode with one tile per channel.
constexpr short kTileMode = 2;
// Rows of a palette bar, and the room a tile keeps for it.
constexpr short kBarHeight = 19;
// One row more than the bar itself, so the bar and the plot above it do not touch.
constexpr short kBarRoom = 20;

// The cast is unchecked: whatever is stored under kImageXId must be a GrayScaleImage. Without such
// data the result is null, which callers have to test.
GrayScaleImage* GreyOf(const XData& data)
{
    return static_cast<GrayScaleImage*>(data.GetData(kImageXId));
}

MultiGrayScaleImage* MultiOf(const XData& data)
{
    return static_cast<MultiGrayScaleImage*>(data.GetData(kMultiXId));
}

} // namespace

// ---------------------------------------------------------------- document

HistogramDoc::HistogramDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : HistogramDocBase(library, moduleFile, name, 2)
{
}

HistogramDoc::~HistogramDoc() = default;

void HistogramDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    HistogramDocData* part = GetHistogramData(&data);
    // Data that is not new skips the configuration here.
    if (!part || access != INITDATA_NEW) return;
    ReadConfig(part, -1);
    // Must follow ReadConfig, so that a coordinate mode from the configuration cannot replace the
    // tiles.
    part->SetCoordMode(kTileMode);
}

// A newly taken configuration may carry another coordinate mode, so the tile mode is set again;
// dragging and the immediate redraw of a channel work in that mode alone.
void HistogramDoc::ConfigTaken(HistogramDocData& data)
{
    data.SetCoordMode(kTileMode);
}

// Translates messages into update flags. A known message returns 1 even if the data has no
// histogram part; an unknown one, or a call without data, returns 0. Display messages ask for an
// immediate redraw, interpretation messages for a complete refill of the channels.
XParam HistogramDoc::ReceiveMessage(short sender, int msg, XParam param, XData* data)
{
    if (!data) return 0;
    HistogramDocData* part = GetHistogramData(data);
    using D = HistogramDocData;
    if (sender == kImageXId && msg == kMsgDisplay) {
        if (part) part->UpdateChanges(D::UPDATE_GREY_DISPLAY | D::UPDATE_DRAW, -1);
        return 1;
    }
    if (sender == kImageXId && msg == kMsgInterpretation) {
        if (part) part->UpdateChanges(D::UPDATE_FROM_GREY, -1);
        return 1;
    }
    if (sender == kMultiXId && msg == kMsgDisplay) {
        // Here param carries the channel index, with -1 for all channels; the other messages
        // ignore it.
        if (part) part->UpdateChanges(D::UPDATE_MULTI_DISPLAY | D::UPDATE_DRAW, short(param));
        return 1;
    }
    if (sender == kMultiXId && msg == kMsgInterpretation) {
        if (part) part->UpdateChanges(D::UPDATE_FROM_MULTI, -1);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- data

void HistogramDocData::Channel::Rebuild()
{
    // The curve and the bar are drawn from the look-up, not from the display data directly, so
    // this has to run after each change of display. A channel without levels has no look-up and is
    // left alone.
    if (lut && lut->IsValid()) display.BuildTransferLookUp(*lut);
}

HistogramDocData::HistogramDocData(HistogramDoc* document, XData* data)
    : GraphDocData(document, HistogramDoc::XID, data)
{
    SetMapFlags(0x1f0, 0x20);
    SetGraphFlags(1);
    SetCoordMode(kTileMode);
}

HistogramDocData::~HistogramDocData() = default;

// Returns null for an index outside the list, negative ones included, so callers can pass an
// unchecked index and test the result.
HistogramDocData::Channel* HistogramDocData::GetChannel(short index)
{
    return index >= 0 && index < GetChannelCount() ? m_channels[size_t(index)].get() : nullptr;
}

const HistogramDocData::Channel* HistogramDocData::GetChannel(short index) const
{
    return index >= 0 && index < GetChannelCount() ? m_channels[size_t(index)].get() : nullptr;
}

void* HistogramDocData::GetData()
{
    // Points into the first channel, so the address holds only until the next refill of the list
    // destroys that channel.
    return m_channels.empty() ? nullptr : &m_channels[0]->histogram;
}

void HistogramDocData::InitData(XData&, INITDATA_ACCESS)
{
    // Both sources are tried. If the data holds both images, the multi-channel one is handled
    // second and its channels replace the single grey one.
    UpdateChanges(UPDATE_FROM_GREY | UPDATE_FROM_MULTI, -1);
}

// Appends a copy of one image's histogram, activity table, display data and palette. Later changes
// to the image reach the copy through UpdateChanges. An image without raw data still adds an
// entry, so the numbering of the channels stays intact.
void HistogramDocData::TakeChannel(const GrayScaleData& data, const SV::Color& color)
{
    auto ch = std::make_unique<Channel>();
    std::shared_ptr<GrayScaleImageRawData> raw = data.GetImageRawData();
    if (raw) {
        ch->histogram = raw->GetHistogram();
        ch->activity = raw->GetActivityLookUp();
        ch->unit = raw->GetActivityUnit();
        ch->digits = raw->GetActivityDigits(5);
    }
    ch->color = color;
    ch->display = data.GetDisplayData();
    ch->palette = data.GetPalette();
    // Without levels no look-up is created, and DrawTransfer and DrawPalette then draw nothing for
    // this channel.
    const int32_t levels = ch->GetLevels();
    if (levels > 0) {
        ch->lut = std::make_unique<TransferLookUp>(levels);
        const int colours = data.GetTransferLookUp().GetNumColors();
        // The number of colours comes from the image's own look-up and has to be set before
        // Rebuild fills the table.
        if (colours > 0) ch->lut->SetNumColors(colours);
        ch->Rebuild();
    }
    m_channels.push_back(std::move(ch));
}

// Works through the flags in a fixed order: refills first, then display changes, then the repaint.
// The channel argument matters for UPDATE_MULTI_DISPLAY alone.
void HistogramDocData::UpdateChanges(unsigned long flags, short channel)
{
    XData* data = GetXData();
    if (!data) return;
    if (flags & UPDATE_FROM_GREY) {
        GrayScaleImage* grey = GreyOf(*data);
        // A grey image without raw data leaves the present channels as they are.
        if (grey && grey->GetImageRawData()) {
            m_channels.clear();
            TakeChannel(*grey, SV::Color(SV::COL_BLUE));
            CoordInit(std::vector<bool>(1, true));
            // The local flags are extended, so the test at the end of the method repaints the
            // whole window after a refill.
            flags |= UPDATE_INVALIDATE;
        }
    }
    if (flags & UPDATE_FROM_MULTI) {
        if (MultiGrayScaleImage* multi = MultiOf(*data)) {
            m_channels.clear();
            const uint32_t n = multi->GetChannelCount();
            // A missing channel gets an empty entry instead of being skipped. With channels 0 and
            // 2 present and 1 missing, the list has three entries and index 2 still means the same
            // channel in both places.
            for (uint32_t i = 0; i < n; ++i) {
                const MultiGrayScaleImage::Channel* ch = multi->GetChannel(i);
                if (ch)
                    TakeChannel(*ch, multi->GetChannelParameter(i).GetPenColor());
                else
                    m_channels.push_back(std::make_unique<Channel>());
            }
            // One coordinate system per channel, in the order of the list.
            CoordInit(std::vector<bool>(m_channels.size(), true));
            flags |= UPDATE_INVALIDATE;
        }
    }
    if (flags & UPDATE_GREY_DISPLAY) {
        GrayScaleImage* grey = GreyOf(*data);
        if (grey && GetChannelCount() > 0) {
            Channel& ch = *m_channels[0];
            SV::Window* graph = GetGraphWindow();
            if ((flags & UPDATE_DRAW) && graph && data->HasWindow(HistogramDoc::XID)) {
                const XMap& map = ChannelMap(0);
                // DrawTransfer reads the look-up in the channel, so this call still draws the old
                // curve and must come before the display data changes; the second call draws the
                // new one.
                DrawTransfer(graph, 0, map);
                ch.display = grey->GetDisplayData();
                ch.Rebuild();
                DrawTransfer(graph, 0, map);
                ch.palette = grey->GetPalette();
                DrawPalette(graph, 0, map, short(BarTop(0) + 1));
            } else {
                // With nothing to redraw at once, the copy is still brought up to date for the
                // next paint.
                ch.display = grey->GetDisplayData();
                ch.Rebuild();
                ch.palette = grey->GetPalette();
            }
        }
    }
    if (flags & UPDATE_MULTI_DISPLAY) {
        if (MultiGrayScaleImage* multi = MultiOf(*data)) {
            const uint32_t n = multi->GetChannelCount();
            if (channel == -1) {
                // The list here and the image may differ in length until a refill, so the loop is
                // bounded by both.
                for (uint32_t i = 0; i < n && i < m_channels.size(); ++i) {
                    const MultiGrayScaleImage::Channel* ch = multi->GetChannel(i);
                    if (!ch) continue;
                    m_channels[i]->color = multi->GetChannelParameter(i).GetPenColor();
                    UpdateDisplayData(flags, short(i), ch->GetDisplayData(), ch->GetPalette());
                }
            } else if (channel >= 0 && uint32_t(channel) < n && channel < GetChannelCount()) {
                if (const MultiGrayScaleImage::Channel* ch = multi->GetChannel(uint32_t(channel)))
                    UpdateDisplayData(flags, channel, ch->GetDisplayData(), ch->GetPalette());
            }
        }
    }
    if (flags & UPDATE_INVALIDATE) data->InvalidateWindow(HistogramDoc::XID);
}

// Takes new display data and palette into one channel. The tile is redrawn on the spot if a redraw
// is asked for, the window exists, the tile mode is on and the channel has a coordinate system;
// otherwise only the copy changes.
void HistogramDocData::UpdateDisplayData(unsigned long flags, short channel,
                                         const ImageDisplayData& display,
                                         const SV::Palette& palette)
{
    Channel* ch = GetChannel(channel);
    if (!ch) return;
    SV::Window* graph = GetGraphWindow();
    XData* data = GetXData();
    if ((flags & UPDATE_DRAW) && graph && data && data->HasWindow(HistogramDoc::XID) &&
        GetCoordMode() == kTileMode && channel < GetCoordCount()) {
        const XMap& map = ChannelMap(channel);
        DrawTransfer(graph, channel, map);
        ch->display = display;
        ch->Rebuild();
        DrawTransfer(graph, channel, map);
        ch->palette = palette;
        DrawPalette(graph, channel, map, short(BarTop(channel) + 1));
    } else {
        ch->display = display;
        ch->Rebuild();
        ch->palette = palette;
    }
}

// One range for all channels, so that their tiles can be compared: the longest level range and the
// highest peak win. Channels with 256 and 4096 levels and peaks of 900 and 350 give a right edge
// of 4095 and a top of 900. A logarithmic count axis starts at 1, since zero has no logarithm.
DRectangle HistogramDocData::GetDataRect(const CoordinateAxes* axes)
{
    const bool yLog = axes && (axes->GetMapFlags() & MAP_LOG_Y);
    const bool xLog = axes && (axes->GetMapFlags() & MAP_LOG_X);
    if (m_channels.empty()) return DRectangle(xLog ? 0.1 : 0.0, 1.0, 1.0, yLog ? 0.1 : 0.0);
    int32_t right = 0;
    double top = 0.0;
    for (const auto& ch : m_channels) {
        right = std::max<int32_t>(right, ch->GetLevels() - 1);
        top = std::max(top, std::trunc(ch->histogram.GetStatistics().GetPeakCount()));
    }
    return DRectangle(0.0, top, double(right), yLog ? 1.0 : 0.0);
}

// The lower bound is the smallest count over all channels; 1e-10 remains if there are none. The
// result lives in a member that the next call overwrites, so the reference should not be kept for
// comparison.
const DRectangle& HistogramDocData::GetLogBound() const
{
    double smallest = 1e-10;
    bool any = false;
    for (const auto& ch : m_channels) {
        const double least = std::trunc(ch->histogram.GetStatistics().GetSmallestCount());
        smallest = any ? std::min(smallest, least) : least;
        any = true;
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
    axes->AddFlags(0x21500150);
    // Edges are inclusive: a device 400 pixels wide gives 0 to 399. A device without extent gets
    // an empty rectangle instead of one with negative edges.
    const SRect view = size.Width() > 0 && size.Height() > 0
                           ? SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1))
                           : SRect();
    axes->MapInit(device, GetDataRect(axes), view, 0, 0);
}

// Falls back to the map of the whole graph while the channel has no tile, or one with an empty
// view, so callers get a usable reference for any index.
const XMap& HistogramDocData::ChannelMap(int channel) const
{
    if (channel >= 0 && channel < GetCoordCount() && !GetMap(channel).ViewRect().IsEmpty())
        return GetMap(channel);
    return GetMap();
}

// The bottom of the tile's map, which DrawGraph has already shortened by the room for the bar;
// callers add 1 to start below it.
short HistogramDocData::BarTop(int channel) const
{
    return ChannelMap(channel).ViewBottom();
}

// In tile mode this paints in two passes: the first lays out the tiles at full height, then each
// tile gets its bar and is shortened, and the second pass draws with the shortened maps. Counts
// and curves come last, on top. The device's fill brush is saved and put back on both ways out.
void HistogramDocData::DrawGraph(SV::OutputDevice* device, const Rect&)
{
    if (!device) return;
    const SV::Brush own = device->GetFillInBrush();
    const SV::Pen* pens = XPen::IsInitialised() ? XPen::GetPens(XPEN_DEFAULT_6) : nullptr;
    // Outside tile mode the selected channels are drawn as plain counts, without transfer curve or
    // palette bar.
    if (GetCoordMode() != kTileMode) {
        GraphData::DrawGraph(device, Rect());
        for (int i = std::min<int>(GetCoordCount(), GetChannelCount()) - 1; i >= 0; --i)
            if (GetMap(i).IsSelected()) DrawLane(device, i, GetMap(i));
        device->ChangeFillInBrush(own);
        return;
    }
    const SSize size = device->GetOutputSizePixel();
    ClearFlags(0x2000);
    AddFlags(0x23700040);
    const SRect view = size.Width() > 0 && size.Height() > 0
                           ? SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1))
                           : SRect();
    MapInit(device, GetDataRect(this), view, 0, 0);
    // The low 32 bits of this mask are 0x23700000, so of the flags 0x23700040 added above, 0x40
    // stays set.
    ClearFlags(~long(0xdc8fffff));
    AddFlags(0x150);
    Draw(device, pens);
    // Each tile keeps room for its palette bar at the bottom.
    GetMap().ViewRect().Bottom() = short(GetMap().ViewRect().Bottom() - kBarRoom);
    // The smaller of the two counts is the limit, as both the map and the channel are accessed by
    // index without a further check.
    for (int i = std::min<int>(GetCoordCount(), GetChannelCount()) - 1; i >= 0; --i) {
        XMap& tile = GetMap(i);
        if (!tile.IsSelected() || tile.ViewRect().IsEmpty()) continue;
        // The position comes from the full height, so the bar must be drawn before the tile is
        // shortened. With ViewBottom() at 199 the 19 rows start at 181.
        DrawPalette(device, i, tile, short(tile.ViewBottom() - kBarHeight + 1));
        tile.ViewRect().Bottom() = short(tile.ViewRect().Bottom() - kBarRoom);
        // Recomputes the mapping for the changed view rectangle; otherwise counts would still be
        // scaled to the old height.
        tile.MapInit();
    }
    ClearFlags(0x150);
    AddFlags(0x21500004);
    Draw(device, pens);
    AddFlags(0x1500150);
    for (int i = std::min<int>(GetCoordCount(), GetChannelCount()) - 1; i >= 0; --i) {
        const XMap& tile = GetMap(i);
        if (!tile.IsSelected() || tile.ViewRect().IsEmpty()) continue;
        DrawHistogram(device, i, tile, SV::Pen(m_channels[size_t(i)]->color));
        DrawTransfer(device, i, tile);
    }
    device->ChangeFillInBrush(own);
}

// An unknown channel is passed on as zero levels.
bool HistogramDocData::LevelMap(int channel, const XMap& map, ArrayMap* arrayMap) const
{
    const Channel* ch = GetChannel(short(channel));
    return HistogramPlot::LevelMap(ch ? ch->GetLevels() : 0, map, arrayMap);
}

void HistogramDocData::DrawHistogram(SV::OutputDevice* device, int channel, const XMap& map,
                                     const SV::Pen& pen) const
{
    if (const Channel* ch = GetChannel(short(channel)))
        HistogramPlot::DrawCounts(device, ch->histogram, map, pen);
}

void HistogramDocData::DrawTransfer(SV::OutputDevice* device, int channel, const XMap& map) const
{
    const Channel* ch = GetChannel(short(channel));
    if (ch && ch->lut)
        HistogramPlot::DrawTransfer(device, *ch->lut, ch->GetLevels(), ch->display, map,
                                    SharedPen(XPEN_DARKCYAN_4));
}

void HistogramDocData::DrawPalette(SV::OutputDevice* device, int channel, const XMap& map,
                                   short top) const
{
    const Channel* ch = GetChannel(short(channel));
    if (ch && ch->lut)
        HistogramPlot::DrawPalette(device, *ch->lut, ch->GetLevels(), ch->palette, map, top,
                                   kBarHeight);
}

void HistogramDocData::DrawLane(SV::OutputDevice* device, int channel, const XMap& map)
{
    const Channel* ch = GetChannel(short(channel));
    if (ch) DrawHistogram(device, channel, map, SV::Pen(ch->color));
}

void HistogramDocData::PrintLane(SV::OutputDevice* device, int channel, const XMap& map, bool)
{
    const Channel* ch = GetChannel(short(channel));
    if (!device || !ch) return;
    // A device with two colours or fewer prints in black, where a channel colour might not show.
    const bool colour = device->GetColorCount() > 2;
    DrawHistogram(device, channel, map,
                  colour ? SV::Pen(ch->color) : SV::Pen(SV::Color(SV::COL_BLACK)));
}

// The channel sits above the low 16 bits of the code: 131077 is 2 * 65536 + 5 and so means channel
// 2. A negative code or an unknown channel gives an empty string.
SV::String HistogramDocData::PipetteDraw(SV::OutputDevice* device, const SPoint& point, long code)
{
    if (code < 0) return SV::String();
    const short channel = short(code >> 16);
    const Channel* ch = GetChannel(channel);
    if (!ch) return SV::String();
    return HistogramPlot::Pipette(
        device, ChannelMap(channel), point, ch->histogram,
        [ch](int32_t level) {
            // Levels the activity table does not cover, or all of them if there is no table, are
            // shown as the plain level number.
            return ch->activity.IsValid() && level < ch->activity.GetCount() ? ch->activity[level]
                                                                             : double(level);
        },
        ch->digits, ch->unit);
}

HistogramDocData::ClickTest HistogramDocData::Check(XMouse* mouse) const
{
    return mouse ? HitTest(mouse->GetPoint()) : ClickTest();
}

// Tests the tiles from the last to the first and stops at the first hit. A kind of 0 means that no
// handle was hit.
HistogramDocData::ClickTest HistogramDocData::HitTest(const SPoint& p) const
{
    for (int i = std::min<int>(GetCoordCount(), GetChannelCount()) - 1; i >= 0; --i)
        if (const int kind = HistogramPlot::HitTest(GetMap(i), m_channels[size_t(i)]->display, p))
            return {short(kind), short(i)};
    return {};
}

XERROR HistogramDocData::WriteAscii(const SV::String& file) const
{
    // Holds pointers into the channel list, not copies, so the list must stay unchanged until the
    // file is written.
    std::vector<const Histogram*> histograms;
    for (const auto& ch : m_channels)
        histograms.push_back(&ch->histogram);
    return HistogramPlot::WriteCounts(file, histograms, true);
}

// ---------------------------------------------------------------- window

struct HistogramDocWindow::HistogramDraggerMulti
{
    // The pointers here are borrowed. The channel belongs to the list in the histogram data and
    // lasts until that list is refilled.
    XData* data = nullptr;
    HistogramDocData* histogram = nullptr;
    HistogramDocData::Channel* channel = nullptr;
    // Working copy of the display data; DragTo moves the levels here first and then hands them to
    // the channel and the images.
    ImageDisplayData display;
    int lastX = 0;
    // What is being moved: 1 the lower level, 2 the upper level, any other value the whole range.
    short kind = 0;
    short index = -1;
};

HistogramDocWindow::HistogramDocWindow(HistogramDoc* document, XData& data)
    : GraphDocWindow(document, data, true)
{
    InstallMouse();
}

// Defined here because destroying the dragger needs its complete type, which is declared just
// above.
HistogramDocWindow::~HistogramDocWindow() = default;

void HistogramDocWindow::InstallMouse()
{
    ChangeSecondMouse(XMouseAction(LINK(this, HistogramDocWindow, HistogramLDown),
                                   LINK(this, HistogramDocWindow, GraphRightDown),
                                   LINK(this, HistogramDocWindow, HistogramMove)));
}

// Changes the pointer shape over a handle, with one shape for the two limits and another for the
// whole range. It does nothing during a drag, so the shape set at its start remains.
int32_t HistogramDocWindow::HistogramMove(XMouse* mouse)
{
    if (!mouse || m_dragger || !mouse->GetWindow()) return 0;
    HistogramDocData* part = HistogramDoc::GetHistogramData(GetXData());
    if (!part || part->GetCoordMode() != kTileMode) return 0;
    const HistogramDocData::ClickTest hit = part->Check(mouse);
    if (hit.kind == 1 || hit.kind == 2) {
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(3)));
        return 1;
    }
    if (hit.kind == 3) {
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(6)));
        return 1;
    }
    return 0;
}

// Prepares the drag state without touching the mouse; capture and links are left to
// HistogramLDown. The existence of m_dragger marks a running drag, so a second start is refused
// with 0. Otherwise the kind of the handle is returned.
int HistogramDocWindow::StartDrag(const SPoint& point)
{
    XData* data = GetXData();
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    if (!data || !part || m_dragger || part->GetCoordMode() != kTileMode) return 0;
    const HistogramDocData::ClickTest hit = part->HitTest(point);
    HistogramDocData::Channel* ch = part->GetChannel(hit.channel);
    if (hit.kind == 0 || !ch) return 0;
    m_dragger = std::make_unique<HistogramDraggerMulti>();
    m_dragger->data = data;
    m_dragger->histogram = part;
    m_dragger->channel = ch;
    m_dragger->display = ch->display;
    m_dragger->lastX = point.X();
    m_dragger->kind = hit.kind;
    m_dragger->index = hit.channel;
    return hit.kind;
}

int32_t HistogramDocWindow::HistogramLDown(XMouse* mouse)
{
    if (!mouse || mouse->GetClicks() >= 2 || !mouse->GetWindow()) return 0;
    const SPoint p = mouse->GetPoint();
    const int kind = StartDrag(p);
    if (kind == 0) return 0;
    const XMap& map = m_dragger->histogram->ChannelMap(m_dragger->index);
    const ImageDisplayData& d = m_dragger->display;
    // The rectangle keeps the pointer where the levels remain valid. The upper level is drawn at
    // its far edge, hence the + 1.
    SRect limit = map.ViewRect();
    const short lowerX = map.ToViewX(double(d.GetLowerLevel()));
    const short upperX = map.ToViewX(double(d.GetUpperLevel() + 1));
    if (kind == 1) {
        limit.Right() = upperX;
    } else if (kind == 2) {
        limit.Left() = map.ToViewX(double(d.GetLowerLevel() + 1));
    } else {
        // Keeps the distance between the pointer and both edges. In a view from 0 to 400 with
        // edges at 100 and 200 and a click at 130, the pointer may go from 30 to 330, where the
        // range touches 0 or 400.
        limit.Left() = short(limit.Left() + (p.X() - lowerX));
        limit.Right() = short(limit.Right() + (p.X() - upperX));
    }
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, HistogramDocWindow, DragMoveHdl),
                       LINK(this, HistogramDocWindow, DragUpHdl),
                       LINK(this, HistogramDocWindow, DragOtherHdl));
    mouse->Capture(&limit);
    return 1;
}

// Turns a pointer position into new levels, keeps them in range, and carries a real change to the
// curve, the images and the display control. With one level or none there is no range to move.
void HistogramDocWindow::DragTo(int x)
{
    if (!m_dragger) return;
    HistogramDraggerMulti& g = *m_dragger;
    HistogramDocData* part = g.histogram;
    const XMap& map = part->ChannelMap(g.index);
    const int32_t levels = g.channel->GetLevels();
    if (levels <= 1) return;
    int32_t lower = g.display.GetLowerLevel(), upper = g.display.GetUpperLevel();
    if (g.kind == 1) {
        lower = int32_t(std::lround(map.ToDataX(x - 1)));
        // Keeps the lower level between 0 and one below the upper level.
        lower = std::max<int32_t>(std::min<int32_t>(lower, upper - 1), 0);
    } else if (g.kind == 2) {
        // Takes the + 1 of the drawn edge back: a pointer at data position 200 gives an upper
        // level of 199.
        upper = int32_t(std::lround(map.ToDataX(x))) - 1;
        upper = std::max<int32_t>(std::min<int32_t>(upper, levels - 1), lower + 1);
    } else {
        // The range moves as a whole and keeps its width at both ends. With 256 levels and a range
        // of 10 to 50, a shift of -15 is cut to -10 and gives 0 to 40; a shift of 220 is cut to
        // 205 and gives 215 to 255.
        int32_t d = int32_t(map.ToDataCX(x - g.lastX));
        if (lower + d < 0) d = -lower;
        if (upper + d >= levels) d = levels - upper - 1;
        lower += d;
        upper += d;
    }
    // Leaves lastX untouched, so movements too small for a whole level add up until they amount to
    // one.
    if (lower == g.display.GetLowerLevel() && upper == g.display.GetUpperLevel()) return;
    g.display.SetLowerLevel(lower);
    g.display.SetUpperLevel(upper);
    SV::Window* graph = GetGraphWindow();
    // Draws the old curve, so it has to come before the channel's look-up is rebuilt; the new
    // curve follows once the images have been updated.
    if (graph) part->DrawTransfer(graph, g.index, map);
    g.channel->display = g.display;
    g.channel->Rebuild();
    if (GrayScaleImage* grey = GreyOf(*g.data)) grey->SetDisplayData(g.display);
    if (MultiGrayScaleImage* multi = MultiOf(*g.data)) {
        // Relies on the tile index being the channel index of the image.
        multi->SetChannelDisplayData(uint32_t(g.index), g.display);
        MultiDisplay::UpdateWindow(*g.data, MultiGrayScaleImageDocWin::UPDATE_REPAINT, g.index);
    }
    if (XApp* app = XApp::Get())
        app->MsgToXId(kDisplayControlXId, HistogramDoc::XID, kMsgDisplay, XParam(g.index), g.data);
    if (graph) {
        part->DrawTransfer(graph, g.index, map);
        part->DrawPalette(graph, g.index, map, short(map.ViewBottom() + 1));
    }
    g.lastX = x;
}

void HistogramDocWindow::EndDrag()
{
    if (!m_dragger) return;
    // The drag state is gone before the broadcast goes out, so a receiver that comes back to this
    // window finds no drag running.
    m_dragger.reset();
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, kMsgDisplay, 1, nullptr);
}

int32_t HistogramDocWindow::DragMoveHdl(XMouse* mouse)
{
    if (mouse) DragTo(mouse->GetPoint().X());
    return 1;
}

// Frees the mouse before the broadcast in EndDrag. Without a mouse the drag is still ended, so
// that m_dragger cannot block the next one.
int32_t HistogramDocWindow::DragUpHdl(XMouse* mouse)
{
    if (mouse) {
        mouse->UnlinkDraging();
        mouse->Release();
    }
    EndDrag();
    return 1;
}

// Other mouse events during a drag are answered with 1 and leave the levels as they are.
int32_t HistogramDocWindow::DragOtherHdl(XMouse*)
{
    return 1;
}

// ---------------------------------------------------------------- export
