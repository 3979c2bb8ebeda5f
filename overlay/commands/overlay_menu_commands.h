#pragma once
// The overlay edits of a window that shows overlays over an output, as
// every document that edits overlays does them: the commands behind the
// edit menu made from their menu ids (cut, copy, paste, delete, select
// all, unselect, properties and the four alignments), the state of the
// edit menu, the keys of the view and the selection and filling of the
// context menu. One id gives one command everywhere.

#include "platform/sv/geometry.h"

#include <cstdint>

class EventLink;
class ImgOverlayManager;
class OverlayClipboardData;
class OverlayViewAccess;
class XCommand;
class XData;
class XDocWin;
class XMouse;
class XOutput;

namespace SV {
class Menu;
class PopupMenu;
} // namespace SV

namespace OverlayMenuCommands {

// True for the ids Create answers.
bool Handles(int id);

// The new command of that menu id (the caller owns it), null for any
// other id and for cut and copy without a clipboard store.
XCommand* Create(int id, XData& data, OverlayViewAccess* view, ImgOverlayManager& manager,
                 XOutput& output, OverlayClipboardData* clipboard, uint32_t format);

// Enables the edit menu's items by what the overlays answer (how many
// there are, are selected, can be copied, deleted and cut, and whether
// they let the clipboard be pasted); without a manager (no image) the
// clipboard and selection items are disabled.
void EnableEditItems(SV::Menu& menu, ImgOverlayManager* manager, uint32_t clipboardFormat);

// A key of the view, by its code's low 12 bits: Return edits the
// selection and Insert edits shifted copies of it (with an evaluation);
// any other key goes to every overlay.
void KeyCommand(XData* data, OverlayViewAccess* view, ImgOverlayManager& manager, XOutput& output,
                uint16_t code);

// The overlay under a window point (within 5 by 5 screen pixels) becomes
// the only selected one unless it is selected already; true when the
// selection changed and the window wants drawing anew.
bool SelectUnderPointer(ImgOverlayManager& manager, XOutput& output,
                        const SV::T_POINT<short>& point);
// The overlays of the selection's common type fill the context menu.
void FillContextMenu(ImgOverlayManager& manager, SV::PopupMenu& menu);

// The press of the select mode: a double click edits the selection at
// the mouse (with an evaluation) and answers 1; a single press starts a
// selection rectangle at the mouse, edited for that window, and answers 1
// when an editor started.
int32_t SelectDown(XData* data, OverlayViewAccess* view, ImgOverlayManager& manager,
                   XOutput& output, const EventLink& link, XMouse& mouse, XDocWin* window);
// The press of the cut mode: a rectangle to draw; 1 when an editor started.
int32_t CutDown(XOutput& output, const EventLink& link, XMouse& mouse, XDocWin* window);

} // namespace OverlayMenuCommands
