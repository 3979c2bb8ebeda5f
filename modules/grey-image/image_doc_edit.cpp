// Selecting, editing and cutting in the grey image window: the mouse
// handlers of the select, cut and pipette modes, the keys of the view, the
// overlay clipboard commands and the edit menu state, and cutting a
// rectangle of the image into a new evaluation.
#include "modules/grey-image/cut_image_area_command.h"

#include "base/persist/xerror.h"
#include "base/time_stamp.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/access/image_file_access.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/cut_image_area.h"
#include "image/output/window/output_doc_window.h"
#include "image/raw/cached_access.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "overlay/overlay_commands.h"
#include "overlay/overlay_window_commands.h"
#include "overlay/select_area.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

constexpr int32_t E = LRect::EMPTY;

int64_t Side(int32_t low, int32_t high)
{
    return low == E || high == E ? 0 : int64_t(high) - int64_t(low) + 1;
}

XDocWin* WindowOf(const ImageDocData& image)
{
    XData* data = image.GetXData();
    return data ? data->GetDocWindow(ImageDoc::XID) : nullptr;
}

SV::String Number(int64_t v)
{
    return SV::String(std::to_string(v).c_str());
}

} // namespace

// ---------------------------------------------------------------- cut command

CutImageAreaCommand::CutImageAreaCommand(XData& data, XAppExtension* extension,
                                         ImageDocData* source, const LRect& rect)
    : XCommand(data), m_source(source), m_rect(rect),
      m_document(dynamic_cast<XDocument*>(extension))
{
}

CutImageAreaCommand::~CutImageAreaCommand() = default;

bool CutImageAreaCommand::DoAction()
{
    auto* doc = dynamic_cast<ImageDoc*>(m_document);
    if (!doc || !m_source) return false;
    m_created = ImageCutUtil::CutIntoNewEvaluation(
        GetData(), *doc, *m_source, m_rect,
        [](const XData* data) -> GrayScaleImage* { return ImageDoc::GetImageDocData(data); });
    return m_created != nullptr;
}

// ---------------------------------------------------------------- select mode

int32_t ImageDocData::SelectDown(XMouse* mouse)
{
    if (!mouse) return 0;
    XData* data = GetXData();
    if (mouse->GetClicks() > 1) {
        if (data)
            EditOverlaysCommand(*data, this, GetOverlayManager(), OVREVT_GET_SELECTED, 0,
                                OvrEditMode(0), mouse)
                .Do();
        return 1;
    }
    auto area = std::make_shared<SelectArea>(m_output.toRaw(mouse->GetPoint()), 0);
    return XOverlayData::Edit(area, m_output, m_selectLink, mouse, OvrEditMode(2),
                              WindowOf(*this)) != nullptr
               ? 1
               : 0;
}

int32_t ImageDocData::SelectEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() != OVREVT_SELECT_IN_RECT && event->GetType() != OVREVT_SELECT_AT_POINT)
        return 0;
    if (GetOverlayManager().CallSelect(event))
        if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
    return 1;
}

int32_t ImageDocData::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer(SV::POINTER_ARROW));
    return 1;
}

int32_t ImageDocData::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = GetOverlayManager();
    // The overlay under the pointer, within 5 x 5 screen pixels.
    const LPoint at = m_output.toRaw(mouse->GetPoint());
    const SV::T_POINT<short> p = mouse->GetPoint();
    const LPoint far = m_output.toRaw(SV::T_POINT<short>(short(p.X() + 5), short(p.Y() + 5)));
    auto area = std::make_shared<SelectArea>(at, OVRSELECT_ALONE);
    area->SetRectangle(LRect(std::min(at.X(), far.X()), std::min(at.Y(), far.Y()),
                             std::max(at.X(), far.X()), std::max(at.Y(), far.Y())));
    OverlayVector hits;
    OverlayEvent find(area, OVREVT_GET_AT_POINT, 0);
    find.SetList(&hits);
    manager.CallFirst(&find, false);
    if (!hits.empty() && hits.front() && !(hits.front()->GetState() & 0x20000)) {
        OverlayEvent begin(OVREVT_SELECT_BEGIN, 0), none(OVREVT_UNSELECT_ALL, 0),
            end(OVREVT_SELECT_END, 0);
        OverlayEvent select(area, OVREVT_SELECT_AT_POINT, 0);
        manager.CallAll(&begin, false);
        manager.CallAll(&none, false);
        manager.Call(hits.front().get(), &select, false);
        manager.CallAll(&end, false);
        if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
    }
    SV::PopupMenu menu;
    std::unique_ptr<SV::PopupMenu> loaded;
    SV::PopupMenu* shown = &menu;
    OverlayEvent common(OVREVT_COMMON_TYPE, 0);
    manager.CallFirst(&common, false);
    if (common.GetOverlay()) {
        OverlayEvent fill(common.GetOverlay(), OverlayEventType(11),
                          reinterpret_cast<intptr_t>(&menu));
        manager.Call(common.GetOverlay().get(), &fill, false);
    }
    ImageDoc* doc = GetImageDoc();
    if (menu.GetItemCount() == 0 && doc) {
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
    }
    auto* window = dynamic_cast<OutputDocWindow*>(WindowOf(*this));
    OutputViewMap* map = window ? window->GetOutputViewMap() : nullptr;
    if (!map) {
        shown->RemoveItem(shown->GetItemPos(1612));
        shown->RemoveItem(shown->GetItemPos(1613));
    } else {
        shown->RemoveItem(shown->GetItemPos(map->IsVisible() ? 1612 : 1613));
    }
    GdiUtil::RemoveDoubleSeparators(*shown);
    if (doc) {
        shown->ChangeActivateHdl(LINK(doc, ImageDoc, EditActivateMenu));
        shown->ChangeSelectHdl(
            LINK(static_cast<XAppExtension*>(doc), XAppExtension, MenuSelectHdl));
    }
    shown->Execute(mouse->GetWindow(), mouse->GetPoint());
    return 1;
}

// ---------------------------------------------------------------- cut mode

int32_t ImageDocData::CutDown(XMouse* mouse)
{
    if (!mouse) return 0;
    auto area = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    return XOverlayData::Edit(area, m_output, m_cutLink, mouse, OvrEditMode(2), WindowOf(*this)) !=
                   nullptr
               ? 1
               : 0;
}

int32_t ImageDocData::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

int32_t ImageDocData::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        if (GetXData() && event->GetOverlay())
            CutImageAreaCommand(*GetXData(), GetExtension(), this,
                                event->GetOverlay()->GetBounds(false))
                .Do();
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
        return 1;
    default:
        return 0;
    }
}

SV::String ImageDocData::CutStatusText(const LRect& rect)
{
    int64_t x = rect.Left(), y = rect.Top();
    int64_t w = Side(rect.Left(), rect.Right()), h = Side(rect.Top(), rect.Bottom());
    const short turn = short((GetRotOp() & ~1) * 45);
    if (turn % 180 != 0) {
        std::swap(x, y);
        std::swap(w, h);
    }
    SV::String text = SV::String("(") + Number(x) + ", " + Number(y) + ") - (" + Number(w) + " * " +
                      Number(h) + ") pixel";
    const SV::International& intl = SV::Application::GetAppInternational();
    std::shared_ptr<GrayScaleImageRawData> raw = GetImageRawData();
    const short unit = m_displayData.GetDistanceUnit();
    const double pixel = raw ? raw->GetResolution().GetPixelSize().Width() : 0.0;
    if (unit != XUNIT_PIXEL && pixel > 0) {
        // The lengths in the display unit (the pixel size is in mm), to a
        // tenth.
        auto length = [&](int64_t v) {
            const double tenths = XUnit::ToUnit(unit, double(v) * pixel) * 10.0;
            return intl.GetNum(int32_t(tenths < 0 ? tenths - 0.5 : tenths + 0.5), 1);
        };
        text += SV::String(", (") + length(x) + ", " + length(y) + ") - (" + length(w) + " * " +
                length(h) + ") " + XUnit::GetUnitString(unit);
    }
    const int bytesPerPixel =
        m_fileAccess ? std::max(m_fileAccess->GetFormatInfo().GetBytesPerPixel(), 1) : 1;
    const int64_t size = h * bytesPerPixel * w;
    text += ", approx. ";
    if (size > 1000000)
        text += intl.GetNum(int32_t(size / 100000), 1) + " MB";
    else if (size > 1000)
        text += intl.GetNum(int32_t(size / 100), 1) + " KB";
    else
        text += Number(size) + " bytes";
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
    return text;
}

// ---------------------------------------------------------------- pipette and keys

int32_t ImageDocData::PipetteMove(XMouse* mouse)
{
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    if (!window || window->XId() != ImageDoc::XID) return 0;
    window->SetPointer(XPointer::GetPointer(XPOINTER(21)));
    return 1;
}

int32_t ImageDocData::KeyCommand(XKey* key)
{
    if (!key) return 1;
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0x0FFF;
    XData* data = GetXData();
    if (code == 1280) {
        if (data)
            EditOverlaysCommand(*data, this, GetOverlayManager(), OVREVT_GET_SELECTED, 0,
                                OvrEditMode(3), nullptr)
                .Do();
    } else if (code == 1285) {
        if (data)
            EditOverlaysCommand(*data, this, GetOverlayManager(), OVREVT_GET_CLONES,
                                long(reinterpret_cast<intptr_t>(&m_output)), OvrEditMode(1),
                                nullptr)
                .Do();
    } else {
        OverlayEvent event(OverlayEventType(33), intptr_t(code));
        GetOverlayManager().CallAll(&event, false);
    }
    return 1;
}

// ---------------------------------------------------------------- the document's edits

int32_t ImageDoc::EditCut(XEdit*)
{
    ImageDocData* image = GetImageDocData(GetXData());
    if (!image || !image->GetXData()) return 0;
    CutOverlaysCommand(*image->GetXData(), image, image->GetOverlayManager().GetEventHandler(),
                       m_overlayClipboard, GetClipboardFormat())
        .Do();
    return 1;
}

int32_t ImageDoc::EditCopy(XEdit*)
{
    ImageDocData* image = GetImageDocData(GetXData());
    if (!image || !image->GetXData()) return 0;
    CopyOverlaysCommand(*image->GetXData(), image, image->GetOverlayManager().GetEventHandler(),
                        m_overlayClipboard, GetClipboardFormat())
        .Do();
    return 1;
}

int32_t ImageDoc::EditPaste(XEdit*)
{
    ImageDocData* image = GetImageDocData(GetXData());
    if (!image || !image->GetXData()) return 0;
    PasteOverlaysCommand(*image->GetXData(), image, image->GetOverlayManager(),
                         GetClipboardFormat())
        .Do();
    return 1;
}

int32_t ImageDoc::EditActivateMenu(SV::Menu* menu)
{
    if (!menu) return 1;
    ImageDocData* image = GetImageDocData(GetXData());
    if (!image) {
        for (uint16_t id : {1205, 1203, 1204, 1206, 1207, 1208})
            menu->EnableItem(id, false);
        return 1;
    }
    PasteOverlaysCommand::CountRecord counts;
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    image->GetOverlayManager().CallAll(&ask, false);
    const int32_t total = counts.counts[0], selected = counts.counts[1],
                  copyable = counts.counts[2], deletable = counts.counts[3],
                  cuttable = counts.counts[4];
    const bool clip =
        GetClipboardFormat() && SV::Clipboard::HasFormat(GetClipboardFormat()) && counts.permission;
    menu->EnableItem(1207, selected != total);
    menu->EnableItem(1208, selected > 0);
    menu->EnableItem(1215, selected > 1);
    menu->EnableItem(1203, cuttable > 0);
    menu->EnableItem(1204, copyable > 0);
    menu->EnableItem(1205, clip);
    menu->EnableItem(1206, deletable > 0);
    menu->EnableItem(1211, copyable > 0 && counts.permission);
    menu->EnableItem(1212, copyable > 0);
    return 1;
}
