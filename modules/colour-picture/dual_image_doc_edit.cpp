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
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/access/image_file_access.h"
#include "image/output/window/cut_image_area.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/shapes/select_area.h"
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
    return OverlayMenuCommands::SelectDown(GetXData(), this, GetOverlayManager(), m_output,
                                           m_selectLink, *mouse, WindowOf(*this));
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
    if (OverlayMenuCommands::SelectUnderPointer(manager, m_output, mouse->GetPoint()))
        if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
    SV::PopupMenu menu;
    std::unique_ptr<SV::PopupMenu> loaded;
    SV::PopupMenu* shown = &menu;
    OverlayMenuCommands::FillContextMenu(manager, menu);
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
    return mouse ? OverlayMenuCommands::CutDown(m_output, m_cutLink, *mouse, WindowOf(*this)) : 0;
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
    ImageCutUtil::CutMeasures measures;
    measures.unit = m_displayData.GetDistanceUnit();
    measures.pixelSize = m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize().Width() : 0.0;
    measures.bytesPerPixel = m_fileAccess ? m_fileAccess->GetFormatInfo().GetBytesPerPixel() : 1;
    return ImageCutUtil::CutStatusText(rect, GetRotOp(), &measures);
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
    if (key)
        OverlayMenuCommands::KeyCommand(GetXData(), this, GetOverlayManager(), m_output,
                                        uint16_t(key->GetKeyCode().GetFullCode() & 0x0FFF));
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

XDocData* DualImageDoc::GetEditPart() const
{
    return GetDualImageDocData(GetXData());
}

XCommand* DualImageDoc::CreateEditCommand(XDocData& part, unsigned short id)
{
    return static_cast<DualImageDocData&>(part).CreateImageCommand(id, 0);
}

ImgOverlayManager* DualImageDoc::GetEditOverlays(XDocData& part)
{
    return &static_cast<DualImageDocData&>(part).GetOverlayManager();
}
