/*
 * Connects the window of a grey image to its image part and to the document. SetImage is the
 * central step: it sets the output view and binds scrolling, zooming, editing and keys, or clears
 * all of these for a null part. The overview map is refilled through UpdateViewMap, both from
 * there and from UpdateChanges. Painting and the status bar do not rely on a stored part but ask
 * the evaluation for what they need on each call.
 */
#include "modules/grey-image/image_doc_win.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_editor.h"
#include "image/output/map/output_view_map.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "platform/sv/application.h"

#include <memory>

using LPoint = SV::T_POINT<int32_t>;

ImageDocWin::ImageDocWin(ImageDoc* document, XData& data, const SV::String& title)
    : OutputDocWindow(document, data, title)
{
    SetXId(ImageDoc::XID);
}

ImageDocWin::~ImageDocWin() = default;

void ImageDocWin::InvalidateDocWin()
{
    Invalidate();
}

void ImageDocWin::UpdateViewMap(ImageDocData* data)
{
    OutputViewMap* map = GetOutputViewMap();
    // Without an overview map no thumbnail is built.
    if (!map) return;
    std::shared_ptr<GrayScaleImageDocInterface> iface =
        data ? data->getImageOutputInterface() : nullptr;
    if (!iface) {
        // An empty picture replaces the old one, so the map does not go on showing an image that
        // is detached.
        map->SetViewContent(std::shared_ptr<PackedDIB>());
        return;
    }
    // CreateViewMapDIB hands ownership to the caller, and the shared pointer takes it over. A null
    // result leaves the map empty.
    map->SetViewContent(std::shared_ptr<PackedDIB>(iface->CreateViewMapDIB()));
}

void ImageDocWin::SetImage(ImageDocData* data)
{
    SetOutputView(data);
    ImageDoc* doc = dynamic_cast<ImageDoc*>(GetXDoc());
    if (data) {
        UpdateViewMap(data);
        GetScroller().SetScrollHdl(LINK(data, OutputView, ScrollHdl));
        GetScroller().SetScaleHdl(LINK(data, OutputView, ScaleHdl));
        // Cut, copy, paste, copying the content and activating the menu go to the document, while
        // delete, select and unselect go to the image part. If the window's document is no
        // ImageDoc, empty links take the document's places and the part's handlers still work.
        ChangeEdit(XEditAction(doc ? LINK(doc, ImageDoc, EditCut) : SV::Link(),
                               doc ? LINK(doc, ImageDoc, EditCopy) : SV::Link(),
                               doc ? LINK(doc, ImageDoc, EditPaste) : SV::Link(),
                               LINK(data, ImageDocData, EditDelete),
                               LINK(data, ImageDocData, EditSelect),
                               LINK(data, ImageDocData, EditUnselect)),
                   doc ? LINK(doc, ImageDoc, EditCopyContent) : SV::Link(),
                   doc ? LINK(doc, ImageDoc, EditActivateMenu) : SV::Link());
        // KeyCommand fills the first and third place, KeyMove only the second.
        ChangeKey(XKeyAction(LINK(data, ImageDocData, KeyCommand),
                             LINK(data, ImageDocData, KeyMove),
                             LINK(data, ImageDocData, KeyCommand)));
    } else {
        // The handlers set in the other branch are bound to the image part. Detaching replaces
        // them with empty links, so call this with null before the part goes away; otherwise
        // scrolling or a key press would still reach it.
        UpdateViewMap(nullptr);
        GetScroller().SetScrollHdl(SV::Link());
        GetScroller().SetScaleHdl(SV::Link());
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
    }
}

void ImageDocWin::UpdateChanges(uint32_t flags)
{
    // Only the lowest bit counts: flags 3 rebuilds the picture, flags 2 does nothing.
    if (!(flags & 1) || !GetOutputViewMap()) return;
    XData* data = GetXData();
    // The part is looked up anew; if the evaluation has none, the null pointer clears the map.
    UpdateViewMap(data ? dynamic_cast<ImageDocData*>(data->GetDocData(ImageDoc::XID)) : nullptr);
}

void ImageDocWin::PrepareViewMap()
{
    // Built anew: the picture taken when the image was attached may predate
    // the window's first display (and the thumbnail is small).
    UpdateChanges(1);
}

void ImageDocWin::PaintOverlays()
{
    OutputView* view = GetOutputView();
    XData* data = GetXData();
    if (!view || !data) return;
    const SV::T_RECTANGLE<short> area(SV::T_POINT<short>(0, 0), GetOutputSizePixel());
    // Push and Pop enclose the drawing so that the narrowed clip region does not affect later
    // painting; the return for a missing view or evaluation comes before Push, which keeps the
    // pair balanced.
    Push();
    IntersectClipRegion(area);
    // The extensions' overlays come first and the editor last, so what is being edited lies on
    // top.
    if (XApp* app = XApp::Get()) app->PaintOverlays(ImageDoc::XID, view->GetOutput(), *data);
    if (XEditor* editor = GetXEditor()) editor->Draw(area);
    Pop();
}

bool ImageDocWin::StatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                              SV::String& value) const
{
    XData* data = GetXData();
    auto* image = data ? dynamic_cast<ImageDocData*>(data->GetDocData(ImageDoc::XID)) : nullptr;
    if (image) return image->PixelStatusTexts(pixel, position, value);
    // Both texts are emptied, so a caller never sees old contents after false.
    position = value = SV::String();
    return false;
}

void ImageDocWin::SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel)
{
    // While the application is in its wait state the status bar is left as it is.
    if (SV::Application::IsWait()) return;
    SV::String position, value;
    if (!StatusTexts(pixel, position, value)) {
        OutputDocWindow::SetMousePositionStatus(source, pixel);
        return;
    }
    // Outside the image the window's own handling clears both items first.
    if (value.IsEmpty()) OutputDocWindow::SetMousePositionStatus(source, pixel);
    XApp* app = XApp::Get();
    if (!app) return;
    // The position is written after the base class has run, which would otherwise clear it again.
    // With a position but no value, only this item is set.
    app->SetStatusItemText(STATUS_POSITION, position);
    if (!value.IsEmpty()) app->SetStatusItemText(STATUS_VALUE, value);
}
