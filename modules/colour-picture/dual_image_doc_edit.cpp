// Mouse tools, keys and edits of the colour picture window: selecting and
// editing the overlays on the grey image, the context menu, cutting out a
// rectangle with its status text, the pipette pointer, the keys of the view
// and the overlay clipboard, and the edit menu's state.
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"

#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/access/image_file_access.h"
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
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

constexpr int32_t E = LRect::EMPTY;

// The pixels of one side: 0 for an empty edge; a negative difference is
// extended by one away from zero.
int64_t Side(int32_t low, int32_t high)
{
    if (low == E || high == E) return 0;
    const int64_t d = int64_t(high) - int64_t(low);
    return d >= 0 ? d + 1 : d - 1;
}

SV::String Number(int64_t v)
{
    return SV::String(std::to_string(v).c_str());
}

XDocWin* WindowOf(const DualImageDocData& data)
{
    XData* x = data.GetXData();
    return x ? x->GetDocWindow(DualImageDoc::XID) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- tools

void DualImageDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window) return;
    window->SetMouseId(mode);
    window->ChangeFirstMouse(XMouseAction());
    window->ChangeSecondMouse(XMouseAction());
    if (mode > 1905 && window->GetXEditor()) window->EndOverlayEdit(true);
    DualImageDocData* data = GetDualImageDocData(window->GetXData());
    if (!data) return;
    switch (mode) {
    case 1902:
        window->ChangeFirstMouse(XMouseAction(LINK(data, OutputView, ZoomLeft),
                                              LINK(data, OutputView, ZoomRight),
                                              LINK(data, OutputView, ZoomMove)));
        break;
    case 1903:
        window->ChangeFirstMouse(XMouseAction(LINK(data, OutputView, HandDown),
                                              LINK(data, OutputView, HandRight),
                                              LINK(data, OutputView, HandMove)));
        break;
    case 1904:
        window->ChangeSecondMouse(
            XMouseAction(SV::Link(), SV::Link(), LINK(data, DualImageDocData, PipetteMove)));
        break;
    case 1905:
        window->ChangeSecondMouse(XMouseAction(LINK(data, DualImageDocData, CutDown), SV::Link(),
                                               LINK(data, DualImageDocData, CutMove)));
        break;
    default:
        window->ChangeSecondMouse(XMouseAction(LINK(data, DualImageDocData, SelectDown),
                                               LINK(data, DualImageDocData, SelectRight),
                                               LINK(data, DualImageDocData, SelectMove)));
        break;
    }
}

// ---------------------------------------------------------------- select mode

int32_t DualImageDocData::SelectDown(XMouse* mouse)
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

int32_t DualImageDocData::SelectEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() != OVREVT_SELECT_IN_RECT && event->GetType() != OVREVT_SELECT_AT_POINT)
        return 0;
    if (GetOverlayManager().CallSelect(event))
        if (XData* data = GetXData()) {
            data->InvalidateWindow(16);
            if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
        }
    return 1;
}

int32_t DualImageDocData::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer(SV::POINTER_ARROW));
    return 1;
}

int32_t DualImageDocData::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = GetOverlayManager();
    // The overlay under the pointer, within 5 x 5 screen pixels.
    const SV::T_POINT<short> p = mouse->GetPoint();
    const LPoint at = m_output.toRaw(p);
    const LPoint far = m_output.toRaw(SV::T_POINT<short>(short(p.X() + 4), short(p.Y() + 4)));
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
    DualImageDoc* doc = GetDualImageDoc();
    if (menu.GetItemCount() == 0 && doc) {
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
    }
    GdiUtil::RemoveDoubleSeparators(*shown);
    if (doc) {
        shown->ChangeActivateHdl(LINK(doc, DualImageDoc, EditActivateMenu));
        shown->ChangeSelectHdl(
            LINK(static_cast<XAppExtension*>(doc), XAppExtension, MenuSelectHdl));
    }
    shown->Execute(mouse->GetWindow(), mouse->GetPoint());
    return 1;
}

// ---------------------------------------------------------------- cut mode

int32_t DualImageDocData::CutDown(XMouse* mouse)
{
    if (!mouse) return 0;
    auto area = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    return XOverlayData::Edit(area, m_output, m_cutLink, mouse, OvrEditMode(2), WindowOf(*this)) !=
                   nullptr
               ? 1
               : 0;
}

int32_t DualImageDocData::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

int32_t DualImageDocData::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        if (GetXData() && event->GetOverlay()) {
            std::unique_ptr<XCommand> command(
                CreateCutImageAreaCommand(event->GetOverlay()->GetBounds(false)));
            if (command) command->Do();
        }
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
        return 1;
    default:
        return 0;
    }
}

SV::String DualImageDocData::CutStatusText(const LRect& rect)
{
    int64_t x = rect.Left(), y = rect.Top();
    int64_t w = Side(rect.Left(), rect.Right()), h = Side(rect.Top(), rect.Bottom());
    const short code = GetRotOp();
    if (code == 2 || code == 3 || code == 6 || code == 7) {
        std::swap(x, y);
        std::swap(w, h);
    }
    SV::String text = SV::String("(") + Number(x) + ", " + Number(y) + ") - (" + Number(w) + " * " +
                      Number(h) + ") pixel";
    const SV::International& intl = SV::Application::GetAppInternational();
    const short unit = m_displayData.GetDistanceUnit();
    const double pixel = m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize().Width() : 0.0;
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
    const int64_t size = std::abs(w) * std::abs(h) * int64_t(bytesPerPixel);
    text += ", approx. ";
    if (size > 1000000)
        text += intl.GetNum(int32_t(std::min<int64_t>(size / 100000, INT32_MAX)), 1) + " MB";
    else if (size > 1000)
        text += intl.GetNum(int32_t(size / 100), 1) + " KB";
    else
        text += Number(size) + " bytes";
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
    return text;
}

// ---------------------------------------------------------------- pipette and keys

int32_t DualImageDocData::PipetteMove(XMouse* mouse)
{
    if (!mouse || !mouse->GetWindow()) return 0;
    mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(21)));
    return 1;
}

int32_t DualImageDocData::KeyCommand(XKey* key)
{
    if (!key) return 1;
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0x0FFF;
    XData* data = GetXData();
    if (code == 0x500) {
        if (data)
            EditOverlaysCommand(*data, this, GetOverlayManager(), OVREVT_GET_SELECTED, 0,
                                OvrEditMode(3), nullptr)
                .Do();
    } else if (code == 0x505) {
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

// ---------------------------------------------------------------- edits of the data

int32_t DualImageDocData::EditDelete(XEdit*)
{
    if (XData* data = GetXData())
        DeleteOvrlistCommand(*data, GetOverlayManager().GetEventHandler(),
                             OverlayEvent::DeleteOverlayParam(0))
            .Do();
    return 1;
}

int32_t DualImageDocData::EditSelect(XEdit*)
{
    if (XData* data = GetXData()) SelectOverlaysCommand(*data, GetOverlayManager()).Do();
    return 1;
}

int32_t DualImageDocData::EditUnselect(XEdit*)
{
    if (XData* data = GetXData()) UnselectOverlaysCommand(*data, GetOverlayManager()).Do();
    return 1;
}

// ---------------------------------------------------------------- edits of the document

int32_t DualImageDoc::EditCut(XEdit*)
{
    DualImageDocData* data = GetDualImageDocData(GetXData());
    if (!data || !data->GetXData()) return 0;
    CutOverlaysCommand(*data->GetXData(), data, data->GetOverlayManager().GetEventHandler(),
                       m_overlayClipboard, GetClipboardFormat())
        .Do();
    return 1;
}

int32_t DualImageDoc::EditCopy(XEdit*)
{
    DualImageDocData* data = GetDualImageDocData(GetXData());
    if (!data || !data->GetXData()) return 0;
    CopyOverlaysCommand(*data->GetXData(), data, data->GetOverlayManager().GetEventHandler(),
                        m_overlayClipboard, GetClipboardFormat())
        .Do();
    return 1;
}

int32_t DualImageDoc::EditPaste(XEdit*)
{
    DualImageDocData* data = GetDualImageDocData(GetXData());
    if (!data || !data->GetXData()) return 0;
    PasteOverlaysCommand(*data->GetXData(), data, data->GetOverlayManager(), GetClipboardFormat())
        .Do();
    return 1;
}

int32_t DualImageDoc::EditActivateMenu(SV::Menu* menu)
{
    if (!menu) return 1;
    DualImageDocData* data = GetDualImageDocData(GetXData());
    if (!data) {
        for (uint16_t id : {1205, 1203, 1204, 1206, 1207, 1208})
            menu->EnableItem(id, false);
        return 1;
    }
    PasteOverlaysCommand::CountRecord counts;
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    data->GetOverlayManager().CallAll(&ask, false);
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
