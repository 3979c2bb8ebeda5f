// Selecting, editing and cutting in the multi-channel window: the mouse
// handlers of the select, cut and pipette modes, the keys of the view, the
// overlay edits of the part and the document, and the edit menu state. A
// tiled view shows its channels in child windows, so the handlers work
// with the window the mouse event came from and with the evaluation's
// multi-channel window.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/cut_image_area.h"
#include "image/output/window/output_doc_window.h"
#include "modules/multi-channel/multi_cut_image_area_command.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_local.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

// Null when the part has no evaluation; the window itself is looked up anew on each call, so the
// result is not kept across changes.
XDocWin* WindowOf(const MultiGrayScaleImageDocData& part)
{
    XData* data = part.GetXData();
    return data ? data->GetDocWindow(MultiGrayScaleImageDoc::XID) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- select mode

int32_t MultiGrayScaleImageDocData::SelectDown(XMouse* mouse)
{
    if (!mouse) return 0;
    // Only the first press of a click series sets the mouse window; the further presses of a
    // double click keep the one already set.
    if (mouse->GetClicks() <= 1) SetMouseWindow(mouse->GetWindow());
    return OverlayMenuCommands::SelectDown(GetXData(), this, GetOverlayManager(), m_output,
                                           m_selectLink, *mouse, WindowOf(*this));
}

// Returns 1 for both kinds of select event even when no overlay changed, and 0 for other events.
// The window is repainted only when CallSelect reports true.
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

// Selects what lies under the pointer, then shows the overlay context menu, or the menu from the
// resources when the overlays supply no entries. A click without an evaluation or window returns 1
// and opens nothing.
int32_t MultiGrayScaleImageDocData::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = GetOverlayManager();
    XDocWin* window = WindowOf(*this);
    if (!GetXData() || !window) return 1;
    // The selection comes before the menu is filled, because FillContextMenu builds its entries
    // from the same overlay manager.
    if (OverlayMenuCommands::SelectUnderPointer(manager, m_output, mouse->GetPoint()))
        window->InvalidateDocWin();
    SV::PopupMenu menu;
    std::unique_ptr<SV::PopupMenu> loaded;
    // Points at whichever menu is used. Both owners, the local menu and loaded, live to the end of
    // the method and so outlast Execute.
    SV::PopupMenu* shown = &menu;
    OverlayMenuCommands::FillContextMenu(manager, menu);
    MultiGrayScaleImageDoc* doc = GetMultiDoc();
    if (menu.GetItemCount() == 0 && doc) {
        // The document's resource manager is current only while the menu is constructed. The
        // previous one is put back at once, so that later resource lookups are not made in the
        // document's resources.
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
        OutputDocWindow::KeepMapItem(*shown, dynamic_cast<OutputDocWindow*>(window));
    }
    // Done once the entries are final, so that it covers the filled menu and the resource menu
    // alike.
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
    return mouse ? OverlayMenuCommands::CutDown(m_output, m_cutLink, *mouse, nullptr) : 0;
}

int32_t MultiGrayScaleImageDocData::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

// Follows the cut rectangle through its life: while it changes its bounds go to CutStatusText, on
// acceptance it is cut out, and at the end of the editor the status text is emptied. These three
// return 1 even if the overlay is missing; other events return 0.
int32_t MultiGrayScaleImageDocData::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        // The command is a temporary that runs and is destroyed within this statement, so nothing
        // has to be deleted, unlike the commands from CreateCommand.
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

// The multi-channel window shows the position and size only.
SV::String MultiGrayScaleImageDocData::CutStatusText(const LRect& rect)
{
    return ImageCutUtil::CutStatusText(rect, GetRotOp(), nullptr);
}

// ---------------------------------------------------------------- pipette and keys

int32_t MultiGrayScaleImageDocData::PipetteMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->ChangePointer(XPointer::GetPointer(XPOINTER_PIPETTE));
    return 1;
}

// SetImage links this handler as a member of this class, so the method only hands the key on to
// the OutputView base.
int32_t MultiGrayScaleImageDocData::KeyMove(XKey* key)
{
    return OutputView::KeyMove(key);
}

int32_t MultiGrayScaleImageDocData::KeyCommand(XKey* key)
{
    // The mask keeps the low twelve bits of the key code and drops the upper four: 0x1234 becomes
    // 0x0234. A null key still returns 1.
    if (key)
        OverlayMenuCommands::KeyCommand(GetXData(), this, GetOverlayManager(), m_output,
                                        uint16_t(key->GetKeyCode().GetFullCode() & 0x0FFF));
    return 1;
}

// CreateCommand hands over a new command that the caller owns; DoAndDelete runs and deletes it,
// and its result becomes the 1 or 0 of the handler. EditSelect and EditUnselect work the same way
// with their own ids.
int32_t MultiGrayScaleImageDocData::EditDelete(XEdit*)
{
    return DoAndDelete(CreateCommand(ID_DELETE, 0)) ? 1 : 0;
}

int32_t MultiGrayScaleImageDocData::EditSelect(XEdit*)
{
    return DoAndDelete(CreateCommand(ID_SELECT_ALL, 0)) ? 1 : 0;
}

int32_t MultiGrayScaleImageDocData::EditUnselect(XEdit*)
{
    return DoAndDelete(CreateCommand(ID_UNSELECT, 0)) ? 1 : 0;
}

// ---------------------------------------------------------------- the document's edits

XDocData* MultiGrayScaleImageDoc::GetEditPart() const
{
    return GetMultiDocData(GetXData());
}

// The cast is unchecked, so part has to be a MultiGrayScaleImageDocData, which is what GetEditPart
// supplies. GetEditOverlays has the same precondition.
XCommand* MultiGrayScaleImageDoc::CreateEditCommand(XDocData& part, unsigned short id)
{
    return static_cast<MultiGrayScaleImageDocData&>(part).CreateCommand(id, 0);
}

// The manager stays with the part; callers get a borrowed pointer and must not delete it.
ImgOverlayManager* MultiGrayScaleImageDoc::GetEditOverlays(XDocData& part)
{
    return &static_cast<MultiGrayScaleImageDocData&>(part).GetOverlayManager();
}
