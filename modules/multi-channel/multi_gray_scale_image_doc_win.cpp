/*
 * Keeps the window of a multi-channel evaluation in step with its part and writes the status bar
 * texts. SetImage links the scroller, edit and key handlers to the part and then runs
 * UpdateChanges, which works off its flag bits in a fixed order: channel windows, repaint, show,
 * layout. The channel windows are held in channel order, and both the repaint and the show step
 * index them by channel. For the status bar, StatusTexts turns a pixel into a point of the common
 * frame and ChannelText turns that into a pixel of each channel.
 */
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"

#include "base/geometry/format_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/output/map/output_view_map.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_image_open_save.h"
#include "platform/sv/application.h"

#include <algorithm>
#include <cmath>
#include <memory>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

// The integer part of log10 of the larger magnitude of two values, a
// magnitude below 1 counting as 1 (a one-pixel side has a zero coordinate).
int IntegerDigits(double a, double b)
{
    // The lower limit of 1.0 keeps log10 from going negative or meeting zero. For -250 and 30 the
    // larger magnitude is 250, its log10 about 2.4, and the result 2, one less than the number of
    // digits.
    const double m = std::max({1.0, std::fabs(a), std::fabs(b)});
    return int(std::trunc(std::log10(m)));
}

// What the status bar calls a channel: the name of its colour, else its
// number, so that the values of several channels can be told apart.
SV::String ChannelName(const MultiGrayScaleImage::ChannelParameter& parameter, uint32_t channel)
{
    // All three colour parts must match exactly, and the first matching entry of the table gives
    // the name. Without a match the zero-based index is shown one higher, so channel 0 reads
    // "channel 1".
    const SV::Color& c = parameter.GetColor();
    for (const auto& [name, color] : MultiImageOpenSaveInterface::ChannelColors())
        if (c.GetRed() == color.GetRed() && c.GetGreen() == color.GetGreen() &&
            c.GetBlue() == color.GetBlue())
            return name;
    return SV::String("channel ") + SV::String(int(channel + 1));
}

// The channel's value at a point of the common frame: long form the level
// and the activity, short form the channel's name and its activity; empty
// where the channel is hidden or does not cover the point.
SV::String ChannelText(const MultiGrayScaleImageDocData& part, uint32_t channel, const LPoint& p,
                       bool longForm)
{
    // The index is checked before the parameter is fetched, since the parameter is used by
    // reference without a further test.
    if (channel >= part.GetChannelParameterCollection().GetCount()) return SV::String();
    const MultiGrayScaleImage::ChannelParameter& parameter = part.GetChannelParameter(channel);
    const MultiGrayScaleImage::Channel* data = part.GetChannel(channel);
    if (!parameter.IsVisible() || !data || !data->isValid()) return SV::String();
    // Adding the offset leads from the common frame to the channel's own pixels: point (100, 50)
    // with offset (3, -2) is pixel (103, 48). The rectangle test and both pixel reads below use
    // this point.
    const LPoint q(p.X() + parameter.GetDataOffset().X(), p.Y() + parameter.GetDataOffset().Y());
    if (!parameter.GetDataRect().IsInside(q)) return SV::String();
    const std::shared_ptr<GrayScaleImageRawData> raw = data->GetImageRawData();
    if (!raw) return SV::String();
    const int digits = raw->GetActivityDigits(5);
    SV::String activity =
        FormatUtil::FormattedValue(digits, raw->GetPixelActivity(q), 6, 1) + raw->GetActivityUnit();
    if (!longForm) return ChannelName(parameter, channel) + " " + activity;
    return FormatUtil::FormattedValue(0, double(raw->GetPixelLevel(q)), 6, 1) + "QL (" + activity +
           ")";
}

// The rectangle with its left and top moved down to whole steps of a
// reduced zoom: the view shows whole steps of pixels from those sides on,
// so a side between two steps would lose its first column or row.
LRect AlignedDown(const LRect& r, int32_t step)
{
    if (step <= 1 || r.IsEmpty()) return r;
    const auto down = [step](int32_t v) {
        // Integer division cuts towards zero, so negative values are rounded up in magnitude
        // first. With step 4, 10 becomes 8 and -5 becomes -8. The 64-bit type lets the lowest
        // 32-bit value be negated without overflow.
        const int64_t q = v >= 0 ? int64_t(v) / step : -((-int64_t(v) + step - 1) / step);
        return int32_t(q * step);
    };
    return LRect(down(r.Left()), down(r.Top()), r.Right(), r.Bottom());
}

} // namespace

MultiGrayScaleImageDocWin::MultiGrayScaleImageDocWin(MultiGrayScaleImageDoc* document, XData& data,
                                                     const SV::String& title)
    : MultipleOutputDocWin(document, data, title)
{
    SetXId(MultiGrayScaleImageDoc::XID);
    SetTiles(SV::T_SIZE<short>(1, 1));
}

// Drops the channel windows while this window is still whole, because each was constructed with a
// pointer to it.
MultiGrayScaleImageDocWin::~MultiGrayScaleImageDocWin()
{
    m_channelWindows.clear();
}

// Asks the evaluation each time instead of using m_part, so it can be null or differ from
// GetImage. Every caller tests for null.
MultiGrayScaleImageDocData* MultiGrayScaleImageDocWin::PartOfData() const
{
    return MultiGrayScaleImageDoc::GetMultiDocData(GetXData());
}

void MultiGrayScaleImageDocWin::SetImage(MultiGrayScaleImageDocData* part)
{
    m_part = part;
    // Going back to one tile first makes a tiled part count as a new grid in UpdateChanges below,
    // so its channels are fitted to their tiles again.
    SetTiles(SV::T_SIZE<short>(1, 1));
    SetOutputView(part);
    auto* doc = dynamic_cast<MultiGrayScaleImageDoc*>(GetXDoc());
    using Doc = MultiGrayScaleImageDoc;
    using Data = MultiGrayScaleImageDocData;
    if (part) {
        GetScroller().SetScrollHdl(LINK(part, OutputView, ScrollHdl));
        GetScroller().SetScaleHdl(LINK(part, OutputView, ScaleHdl));
        // The document's handlers are linked only if the window's document is of the multi-channel
        // class; otherwise these entries get empty links, while delete, select and unselect go to
        // the part in any case.
        ChangeEdit(XEditAction(doc ? LINK(doc, Doc, EditCut) : SV::Link(),
                               doc ? LINK(doc, Doc, EditCopy) : SV::Link(),
                               doc ? LINK(doc, Doc, EditPaste) : SV::Link(),
                               LINK(part, Data, EditDelete), LINK(part, Data, EditSelect),
                               LINK(part, Data, EditUnselect)),
                   doc ? LINK(doc, Doc, EditCopyContent) : SV::Link(),
                   doc ? LINK(doc, Doc, EditActivateMenu) : SV::Link());
        ChangeKey(XKeyAction(LINK(part, Data, KeyMove), LINK(part, Data, KeyCommand),
                             LINK(part, Data, KeyCommand)));
    } else {
        // Empty links replace the earlier ones, so that no scroller, edit or key event reaches a
        // part that has been detached.
        GetScroller().SetScrollHdl(SV::Link());
        GetScroller().SetScaleHdl(SV::Link());
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
    }
    UpdateChanges(UPDATE_CHANNEL_WINDOWS | UPDATE_SHOW | UPDATE_LAYOUT, -1);
}

// Does nothing without a map, a part or an output interface. The new picture passes into a shared
// pointer, which frees it after its last use.
void MultiGrayScaleImageDocWin::UpdateViewMap()
{
    OutputViewMap* map = GetOutputViewMap();
    if (!map) return;
    MultiGrayScaleImageDocData* part = PartOfData();
    std::shared_ptr<ImageOutputInterface> iface = part ? part->getImageOutputInterface() : nullptr;
    if (!iface) return;
    map->SetViewContent(std::shared_ptr<PackedDIB>(iface->CreateViewMapDIB()));
}

void MultiGrayScaleImageDocWin::PrepareViewMap()
{
    UpdateViewMap();
}

// Takes over the part's tiles and gap on every call, whatever the flags. The channel matters only
// for the repaint.
void MultiGrayScaleImageDocWin::UpdateChanges(uint32_t flags, long channel)
{
    MultiGrayScaleImageDocData* part = PartOfData();
    const bool wasTiled = IsTiled();
    // Tiling state and grid are read before SetTiles overwrites them. Going from the single
    // picture to 2 by 2, or from 2 by 2 to 3 by 2, makes a new grid; 2 by 2 again does not. A
    // change of grid needs UPDATE_LAYOUT in the same call, as the next call already compares with
    // the new grid.
    const SV::T_SIZE<short> tilesBefore = GetTiles();
    if (part) {
        SetTiles(part->GetTile());
        SetTileGap(part->GetGap());
    }
    // A new grid of tiles (also the switch from the single picture) shows
    // each channel whole in its tile; the single picture gets its zoom back.
    const bool newGrid = IsTiled() && (!wasTiled || !(tilesBefore == GetTiles()));
    if (flags & UPDATE_CHANNEL_WINDOWS) {
        m_channelWindows.clear();
        if (part) {
            const uint32_t n = part->GetChannelCount();
            for (uint32_t i = 0; i < n; ++i) {
                auto window = std::make_shared<ChannelWindow>(this, long(i));
                // Windows start hidden; the show step decides which of them appear.
                window->Hide();
                m_channelWindows.push_back(window);
            }
            UpdateViewMap();
        }
    }
    if (flags & UPDATE_REPAINT) {
        // The single picture is repainted whole whatever the channel. In tiles, a channel outside
        // the list, such as -1, repaints all the channel windows.
        if (!IsTiled()) {
            InvalidateForeground();
        } else if (channel < 0 || size_t(channel) >= m_channelWindows.size()) {
            for (const auto& w : m_channelWindows)
                if (w) w->Invalidate();
        } else if (m_channelWindows[size_t(channel)]) {
            m_channelWindows[size_t(channel)]->Invalidate();
        }
        // The map's picture is built anew only while the map can be seen.
        if (GetOutputViewMap() && GetOutputViewMap()->IsVisible()) UpdateViewMap();
    }
    if (flags & UPDATE_SHOW) {
        for (size_t i = 0; i < m_channelWindows.size(); ++i) {
            const auto& w = m_channelWindows[i];
            if (!w) continue;
            if (part && IsTiled() && part->IsChannelVisible(uint32_t(i)))
                w->Show();
            else
                w->Hide();
        }
    }
    if (flags & UPDATE_LAYOUT) {
        Resize();
        std::shared_ptr<ImageOutputInterface> iface =
            part ? part->getImageOutputInterface() : nullptr;
        if (iface && newGrid) {
            if (!wasTiled) {
                // Kept only on the way from the single picture to tiles. A change from one grid to
                // another leaves the kept zoom alone, so it is still that of the single picture.
                m_zoomBeforeTiles = part->GetZoomScale();
                m_haveZoomBeforeTiles = true;
            }
            // The largest zoom at which the channels fit a tile, then the
            // view placed over the whole common area rather than over the
            // scroll margins around it.
            iface->ZoomAll();
            // The placing follows ZoomAll because it needs the new zoom. At 1/4 the denominator 4
            // is the step, so a left side of 10 moves to 8, while the centre remains that of the
            // unaligned rectangle.
            const LRect full = part->GetOutput().GetFullDataRect();
            if (!full.IsEmpty())
                iface->resizeScroller(full.Center(),
                                      AlignedDown(full, part->GetZoomScale().GetDenominator()));
        } else if (iface && wasTiled && !IsTiled() && m_haveZoomBeforeTiles) {
            // Cleared first, so the kept zoom is given back only once.
            m_haveZoomBeforeTiles = false;
            part->ZoomToScale(m_zoomBeforeTiles);
        }
    }
}

// Both texts are emptied at the start. A point outside the common data rectangle still returns
// true with its position, but without values.
bool MultiGrayScaleImageDocWin::StatusTexts(SV::Window* source, const SV::T_POINT<short>& pixel,
                                            SV::String& position, SV::String& values) const
{
    position = SV::String();
    values = SV::String();
    MultiGrayScaleImageDocData* part = PartOfData();
    if (!part) return false;
    const LPoint p = part->GetOutput().toRaw(pixel);
    const ResUnit& r = part->GetViewResolution();
    const short unit = r.GetUnit();
    const double px = r.GetWidth(), py = r.GetHeight();
    const int digits = XUnit::GetDecimalDigits(unit, (px + py) / 2.0);
    const LRect full = part->GetCommonParameter().GetDataRect();
    // A side holding the EMPTY marker is replaced by the opposite one, so the marker does not
    // enter the width calculation.
    const int32_t right = full.Right() == LRect::EMPTY ? full.Left() : full.Right();
    const int32_t bottom = full.Bottom() == LRect::EMPTY ? full.Top() : full.Bottom();
    // The 3 leaves room for a sign, the decimal point and the first digit, which IntegerDigits
    // does not count. With 2 decimals and a largest value of 250 the width is 2 + 3 + 2 = 7,
    // enough for "-250.00". Taking it from the whole rectangle keeps the width the same as the
    // pointer moves.
    const int width =
        digits + 3 +
        std::max(
            IntegerDigits(XUnit::ToUnit(unit, full.Left(), px), XUnit::ToUnit(unit, right, px)),
            IntegerDigits(XUnit::ToUnit(unit, full.Top(), py), XUnit::ToUnit(unit, bottom, py)));
    position = FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, p.X(), px), width, 1) + ", " +
               FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, p.Y(), py), width, 1) + " " +
               XUnit::GetUnitString(unit);
    if (full.IsEmpty() || !full.IsInside(p)) return true;
    values = SV::String(" ");
    if (!IsTiled()) {
        for (const auto& w : m_channelWindows)
            if (w)
                values +=
                    ChannelText(*part, uint32_t(w->GetChannelIndex()), p, false) + SV::String(" ");
    } else {
        // In tiles only the channel window under the pointer contributes. If source is this window
        // itself, the values stay a single space.
        for (const auto& w : m_channelWindows)
            if (w && w.get() == source)
                values += ChannelText(*part, uint32_t(w->GetChannelIndex()), p, true);
    }
    return true;
}

void MultiGrayScaleImageDocWin::SetMousePositionStatus(SV::Window* source,
                                                       const SV::T_POINT<short>& pixel)
{
    // While the application is waiting, the status items keep their texts.
    if (SV::Application::IsWait()) return;
    SV::String position, values;
    if (!StatusTexts(source, pixel, position, values)) {
        OutputDocWindow::SetMousePositionStatus(source, pixel);
        return;
    }
    XApp* app = XApp::Get();
    if (!app) return;
    app->SetStatusItemText(STATUS_POSITION, position);
    app->SetStatusItemText(STATUS_VALUE, values);
}
