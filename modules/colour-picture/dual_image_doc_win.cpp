/*
 * Shows an evaluation's grey image and colour picture, either in the window itself or tiled in one
 * channel window each. Attaching a part connects the scroller, edit and key handlers to it and
 * then rebuilds the channel windows; detaching empties the same links. The tiling is copied from
 * the part at each update, so the part must have settled its layout before it calls UpdateChanges.
 * Mouse positions go to the part for their texts and from there to the status line.
 */
#include "modules/colour-picture/dual_image_doc_win.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/output/map/output_view_map.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "platform/sv/application.h"

#include <memory>

using LPoint = SV::T_POINT<int32_t>;

DualImageDocWin::DualImageDocWin(DualImageDoc* document, XData& data, const SV::String& title)
    : MultipleOutputDocWin(document, data, title)
{
    SetXId(DualImageDoc::XID);
}

DualImageDocWin::~DualImageDocWin()
{
    // The channel windows and the view's links go with the window; the data
    // outlives it and must not keep drawing into it.
    if (m_data) SetDualImageDocData(nullptr);
}

void DualImageDocWin::SetDualImageDocData(DualImageDocData* data)
{
    // Set first because UpdateChanges at the end reads it; null detaches the window from its part.
    m_data = data;
    SetOutputView(data);
    // The view offers no overview picture.
    if (OutputViewMap* map = GetOutputViewMap())
        if (map->IsVisible()) map->SetViewContent(std::shared_ptr<PackedDIB>());
    auto* doc = dynamic_cast<DualImageDoc*>(GetXDoc());
    if (data) {
        GetScroller().SetScrollHdl(LINK(data, OutputView, ScrollHdl));
        GetScroller().SetScaleHdl(LINK(data, OutputView, ScaleHdl));
        // Cut, copy, paste and the menu go to the document, while delete, select and unselect go
        // straight to the part. Without a document of the expected type its links stay empty.
        ChangeEdit(XEditAction(doc ? LINK(doc, DualImageDoc, EditCut) : SV::Link(),
                               doc ? LINK(doc, DualImageDoc, EditCopy) : SV::Link(),
                               doc ? LINK(doc, DualImageDoc, EditPaste) : SV::Link(),
                               LINK(data, DualImageDocData, EditDelete),
                               LINK(data, DualImageDocData, EditSelect),
                               LINK(data, DualImageDocData, EditUnselect)),
                   doc ? LINK(doc, DualImageDoc, EditCopyContent) : SV::Link(),
                   doc ? LINK(doc, DualImageDoc, EditActivateMenu) : SV::Link());
        ChangeKey(XKeyAction(LINK(data, DualImageDocData, KeyCommand),
                             LINK(data, DualImageDocData, KeyMove),
                             LINK(data, DualImageDocData, KeyCommand)));
    } else {
        // Each link set in the other branch is emptied here, otherwise a later scroll or key would
        // still call the detached part.
        GetScroller().SetScrollHdl(SV::Link());
        GetScroller().SetScaleHdl(SV::Link());
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
    }
    // With no part this clears the channel windows. The channel number is read only for
    // UPDATE_REPAINT, so -1 has no effect here.
    UpdateChanges(UPDATE_CHANNELS | UPDATE_SHOW | UPDATE_ARRANGE, -1);
}

void DualImageDocWin::UpdateChanges(int32_t flags, int32_t channel)
{
    if (m_data) {
        SetTiles(m_data->GetTile());
        SetTileGap(m_data->GetGap());
    }
    OutputViewMap* map = GetOutputViewMap();
    const bool mapShown = map && map->IsVisible();
    // Sizes 1 by 1 and 0 by 0 both count as the untiled view.
    const bool single = (m_tiles.Width() == 1 && m_tiles.Height() == 1) ||
                        (m_tiles.Width() == 0 && m_tiles.Height() == 0);
    // The steps build on each other: the channel windows are made anew before they are shown, and
    // arranged last.
    if (flags & UPDATE_CHANNELS) {
        m_channelWindows.clear();
        if (m_data) {
            m_channelWindows.push_back(std::make_shared<ChannelWindow>(this, 0));
            // Channel 0 exists whenever there is a part, channel 1 only while a picture is held.
            if (m_data->HasColorData())
                m_channelWindows.push_back(std::make_shared<ChannelWindow>(this, 1));
        }
        if (mapShown) map->SetViewContent(std::shared_ptr<PackedDIB>());
    }
    if (flags & UPDATE_REPAINT) {
        if (single)
            InvalidateForeground();
        else
            InvalidateChannelWindow(channel);
        if (mapShown) map->SetViewContent(std::shared_ptr<PackedDIB>());
    }
    if (flags & UPDATE_SHOW) {
        // The channel windows also exist in the untiled view but stay hidden there, and repaints
        // go to the window's own foreground.
        const bool show = m_data && !single;
        for (const auto& w : m_channelWindows)
            if (w) {
                if (show)
                    w->Show();
                else
                    w->Hide();
            }
    }
    if (flags & UPDATE_ARRANGE) Resize();
}

bool DualImageDocWin::StatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                                  SV::String& value) const
{
    if (m_data) return m_data->PixelStatusTexts(pixel, position, value);
    position = value = SV::String();
    return false;
}

void DualImageDocWin::SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel)
{
    if (SV::Application::IsWait()) return;
    SV::String position, value;
    // False means that no texts could be made, as without a part; the base class then handles the
    // position alone.
    if (!StatusTexts(pixel, position, value)) {
        OutputDocWindow::SetMousePositionStatus(source, pixel);
        return;
    }
    XApp* app = XApp::Get();
    if (app) app->SetStatusItemText(STATUS_POSITION, position);
    // Outside the image the window's own handling sets its texts after the
    // position was shown.
    if (value.IsEmpty()) {
        OutputDocWindow::SetMousePositionStatus(source, pixel);
        return;
    }
    if (app) app->SetStatusItemText(STATUS_VALUE, value);
}
