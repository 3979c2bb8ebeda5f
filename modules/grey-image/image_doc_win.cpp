#include "modules/grey-image/image_doc_win.h"

#include "base/geometry/format_util.h"
#include "base/string_util.h"
#include "base/x_unit.h"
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
    if (!map) return;
    std::shared_ptr<GrayScaleImageDocInterface> iface =
        data ? data->getImageOutputInterface() : nullptr;
    if (!iface) {
        map->SetViewContent(std::shared_ptr<PackedDIB>());
        return;
    }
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
        ChangeEdit(XEditAction(doc ? LINK(doc, ImageDoc, EditCut) : SV::Link(),
                               doc ? LINK(doc, ImageDoc, EditCopy) : SV::Link(),
                               doc ? LINK(doc, ImageDoc, EditPaste) : SV::Link(),
                               LINK(data, ImageDocData, EditDelete),
                               LINK(data, ImageDocData, EditSelect),
                               LINK(data, ImageDocData, EditUnselect)),
                   doc ? LINK(doc, ImageDoc, EditCopyContent) : SV::Link(),
                   doc ? LINK(doc, ImageDoc, EditActivateMenu) : SV::Link());
        ChangeKey(XKeyAction(LINK(data, ImageDocData, KeyCommand),
                             LINK(data, ImageDocData, KeyMove),
                             LINK(data, ImageDocData, KeyCommand)));
    } else {
        UpdateViewMap(nullptr);
        GetScroller().SetScrollHdl(SV::Link());
        GetScroller().SetScaleHdl(SV::Link());
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
    }
}

void ImageDocWin::UpdateChanges(uint32_t flags)
{
    if (!(flags & 1) || !GetOutputViewMap()) return;
    XData* data = GetXData();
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
    Push();
    IntersectClipRegion(area);
    if (XApp* app = XApp::Get()) app->PaintOverlays(ImageDoc::XID, view->GetOutput(), *data);
    if (XEditor* editor = GetXEditor()) editor->Draw(area);
    Pop();
}

bool ImageDocWin::StatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                              SV::String& value) const
{
    position = SV::String();
    value = SV::String();
    XData* data = GetXData();
    auto* image = data ? dynamic_cast<ImageDocData*>(data->GetDocData(ImageDoc::XID)) : nullptr;
    if (!image || !image->HasData()) return false;
    const LPoint raw = image->GetOutput().toRaw(pixel);
    const ResUnit& r = image->GetViewResolution();
    const short unit = r.GetUnit();
    const int digits = XUnit::GetDecimalDigits(unit, (r.GetWidth() + r.GetHeight()) / 2.0);
    // Another module's coordinate transformation (part 90) turns the shown
    // position in place; the grey value stays that of the pixel itself.
    double shown[2] = {double(raw.X()), double(raw.Y())};
    if (XDocData* transform = data->GetDocData(kTransformPart))
        transform->ReceiveMessage(ImageDoc::XID, kTransformPointMessage, XParam(shown), data);
    position = FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, shown[0], r.GetWidth()),
                                          digits + 4, 1) +
               ", " +
               FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, shown[1], r.GetHeight()),
                                          digits + 4, 1) +
               " " + XUnit::GetUnitString(unit);
    const std::shared_ptr<GrayScaleImageRawData> rawData = image->GetImageRawData();
    const int64_t w = rawData->GetDataWidth(), h = rawData->GetDataHeight();
    if (raw.X() >= 0 && raw.Y() >= 0 && raw.X() < w && raw.Y() < h) {
        const int32_t level = rawData->GetPixelLevel(raw);
        const double activity = rawData->GetPixelActivity(raw);
        const int activityDigits = rawData->GetActivityDigits(5);
        value = StringUtil::StringPrintf(
            " QL =%s (%s %s)", FormatUtil::FormattedValue(0, double(level), 6, 1).GetStr(),
            FormatUtil::FormattedValue(activityDigits, activity, 6, 1).GetStr(),
            rawData->GetActivityUnit().GetStr());
    }
    return true;
}

void ImageDocWin::SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel)
{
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
    app->SetStatusItemText(STATUS_POSITION, position);
    if (!value.IsEmpty()) app->SetStatusItemText(STATUS_VALUE, value);
}
