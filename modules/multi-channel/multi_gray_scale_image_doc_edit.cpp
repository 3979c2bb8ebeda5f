// Selecting, editing and cutting in the multi-channel window: the mouse
// handlers of the select, cut and pipette modes, the keys of the view, the
// overlay edits of the part and the document, and the edit menu state. A
// tiled view shows its channels in child windows, so the handlers work
// with the window the mouse event came from and with the evaluation's
// multi-channel window.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/output_doc_window.h"
#include "modules/multi-channel/multi_cut_image_area_command.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_local.h"
#include "overlay/overlay_commands.h"
#include "overlay/overlay_window_commands.h"
#include "overlay/select_area.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using mchanlocal::kEmpty;

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

int64_t Side(int32_t low, int32_t high)
{
    return low == kEmpty || high == kEmpty ? 0 : int64_t(high) - int64_t(low) + 1;
}

XDocWin* WindowOf(const MultiGrayScaleImageDocData& part)
{
    XData* data = part.GetXData();
    return data ? data->GetDocWindow(MultiGrayScaleImageDoc::XID) : nullptr;
}

SV::String Number(int64_t v)
{
    return SV::String(std::to_string(v).c_str());
}

} // namespace

// ---------------------------------------------------------------- select mode

int32_t MultiGrayScaleImageDocData::SelectDown(XMouse* mouse)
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
    SetMouseWindow(mouse->GetWindow());
    auto area = std::make_shared<SelectArea>(m_output.toRaw(mouse->GetPoint()), 0);
    return XOverlayData::Edit(area, m_output, m_selectLink, mouse, OvrEditMode(2),
                              WindowOf(*this)) != nullptr
               ? 1
               : 0;
}

int32_t MultiGrayScaleImageDocData::SelectEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() != OVREVT_SELECT_IN_RECT && event->GetType() != OVREVT_SELECT_AT_POINT)
        return 0;
    if (GetOverlayManager().CallSelect(event))
        if (XData* data = GetXData()) data->InvalidateWindow(MultiGrayScaleImageDoc::XID);
    return 1;
}

int32_t MultiGrayScaleImageDocData::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer(SV::POINTER_ARROW));
    return 1;
}

int32_t MultiGrayScaleImageDocData::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = GetOverlayManager();
    const LPoint at = m_output.toRaw(mouse->GetPoint());
    const SV::T_POINT<short> p = mouse->GetPoint();
    const LPoint far = m_output.toRaw(SV::T_POINT<short>(short(p.X() + 5), short(p.Y() + 5)));
    auto area = std::make_shared<SelectArea>(at, OVRSELECT_ALONE);
    area->SetRectangle(LRect(std::min(at.X(), far.X()), std::min(at.Y(), far.Y()),
                             std::max(at.X(), far.X()), std::max(at.Y(), far.Y())));
    XDocWin* window = WindowOf(*this);
    if (!GetXData() || !window) return 1;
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
        window->InvalidateDocWin();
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
    MultiGrayScaleImageDoc* doc = GetMultiDoc();
    if (menu.GetItemCount() == 0 && doc) {
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
        auto* output = dynamic_cast<OutputDocWindow*>(window);
        OutputViewMap* map = output ? output->GetOutputViewMap() : nullptr;
        if (!map) {
            shown->RemoveItem(shown->GetItemPos(1612));
            shown->RemoveItem(shown->GetItemPos(1613));
        } else {
            shown->RemoveItem(shown->GetItemPos(map->IsVisible() ? 1612 : 1613));
        }
    }
    GdiUtil::RemoveDoubleSeparators(*shown);
    if (doc) {
        shown->ChangeActivateHdl(LINK(doc, MultiGrayScaleImageDoc, EditActivateMenu));
        shown->ChangeSelectHdl(
            LINK(static_cast<XAppExtension*>(doc), XAppExtension, MenuSelectHdl));
    }
    // At the click inside the window it came from (a channel window of a
    // tiled view).
    shown->Execute(mouse->GetWindow(), mouse->GetPoint());
    return 1;
}

// ---------------------------------------------------------------- cut mode

int32_t MultiGrayScaleImageDocData::CutDown(XMouse* mouse)
{
    if (!mouse) return 0;
    auto area = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    return XOverlayData::Edit(area, m_output, m_cutLink, mouse, OvrEditMode(2), nullptr) != nullptr
               ? 1
               : 0;
}

int32_t MultiGrayScaleImageDocData::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

int32_t MultiGrayScaleImageDocData::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        if (GetXData() && event->GetOverlay())
            CutImageAreaCommand(*GetXData(), this, event->GetOverlay()->GetBounds(false)).Do();
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
        return 1;
    default:
        return 0;
    }
}

SV::String MultiGrayScaleImageDocData::CutStatusText(const LRect& rect)
{
    int64_t x = rect.Left(), y = rect.Top();
    int64_t w = Side(rect.Left(), rect.Right()), h = Side(rect.Top(), rect.Bottom());
    const short turn = short((GetRotOp() & ~1) * 45);
    if (turn % 180 != 0) {
        std::swap(x, y);
        std::swap(w, h);
    }
    const SV::String text = SV::String("(") + Number(x) + ", " + Number(y) + ") - (" + Number(w) +
                            " * " + Number(h) + ") pixel";
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
    return text;
}

// ---------------------------------------------------------------- pipette and keys

int32_t MultiGrayScaleImageDocData::PipetteMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->ChangePointer(XPointer::GetPointer(XPOINTER_PIPETTE));
    return 1;
}

int32_t MultiGrayScaleImageDocData::KeyMove(XKey* key)
{
    return OutputView::KeyMove(key);
}

int32_t MultiGrayScaleImageDocData::KeyCommand(XKey* key)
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

int32_t MultiGrayScaleImageDocData::EditDelete(XEdit*)
{
    return DoAndDelete(CreateCommand(1206, 0)) ? 1 : 0;
}

int32_t MultiGrayScaleImageDocData::EditSelect(XEdit*)
{
    return DoAndDelete(CreateCommand(1207, 0)) ? 1 : 0;
}

int32_t MultiGrayScaleImageDocData::EditUnselect(XEdit*)
{
    return DoAndDelete(CreateCommand(1208, 0)) ? 1 : 0;
}

// ---------------------------------------------------------------- the document's edits

int32_t MultiGrayScaleImageDoc::EditCut(XEdit*)
{
    MultiGrayScaleImageDocData* part = GetMultiDocData(GetXData());
    if (!part || !part->GetXData()) return 0;
    DoAndDelete(part->CreateCommand(1203, 0));
    return 1;
}

int32_t MultiGrayScaleImageDoc::EditCopy(XEdit*)
{
    MultiGrayScaleImageDocData* part = GetMultiDocData(GetXData());
    if (!part || !part->GetXData()) return 0;
    DoAndDelete(part->CreateCommand(1204, 0));
    return 1;
}

int32_t MultiGrayScaleImageDoc::EditPaste(XEdit*)
{
    MultiGrayScaleImageDocData* part = GetMultiDocData(GetXData());
    if (!part || !part->GetXData()) return 0;
    DoAndDelete(part->CreateCommand(1205, 0));
    return 1;
}

int32_t MultiGrayScaleImageDoc::EditActivateMenu(SV::Menu* menu)
{
    if (!menu) return 1;
    MultiGrayScaleImageDocData* part = GetMultiDocData(GetXData());
    if (!part) {
        for (uint16_t id : {1205, 1203, 1204, 1206, 1207, 1208})
            menu->EnableItem(id, false);
        return 1;
    }
    PasteOverlaysCommand::CountRecord counts;
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    part->GetOverlayManager().CallAll(&ask, false);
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
