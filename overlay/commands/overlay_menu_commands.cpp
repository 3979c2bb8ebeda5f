/*
 * Turns menu ids, key codes and mouse presses into commands, events or editors for the overlays of
 * a window. Create only builds a command and leaves running it to its caller, while KeyCommand and
 * the double click in SelectDown build an edit command on the stack and run it at once. The
 * functions that question the overlays send an event through the manager and read the answer from
 * a record, list or overlay in the event, which must live until the call is back. These functions
 * keep no state of their own between calls.
 */
#include "overlay/commands/overlay_menu_commands.h"

#include "framework/x_ids.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/core/overlay_data.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"

#include <algorithm>
#include <memory>

namespace OverlayMenuCommands {

// Both ranges rely on the menu ids being numbered without foreign ids between their ends. They
// must stay in step with the cases of Create, because an id that passes here but has no case there
// yields null.
bool Handles(int id)
{
    return (id >= ID_CUT && id <= ID_UNSELECT) || id == ID_OVERLAY_PROPERTIES ||
           (id >= ID_ALIGN_LEFT && id <= ID_ALIGN_BOTTOM);
}

XCommand* Create(int id, XData& data, OverlayViewAccess* view, ImgOverlayManager& manager,
                 XOutput& output, OverlayClipboardData* clipboard, uint32_t format)
{
    const EventLink link = manager.GetEventHandler();
    switch (id) {
    case ID_CUT:
        // Cut and copy need a record to fill. Paste does without one, since it finds its record
        // through the token on the clipboard.
        if (!clipboard) return nullptr;
        return new CutOverlaysCommand(data, view, link, *clipboard, format);
    case ID_COPY:
        if (!clipboard) return nullptr;
        return new CopyOverlaysCommand(data, view, link, *clipboard, format);
    case ID_PASTE:
        return new PasteOverlaysCommand(data, view, manager, format);
    case ID_DELETE:
        return new DeleteOvrlistCommand(data, link, OverlayEvent::DeleteOverlayParam(0));
    case ID_SELECT_ALL:
        return new SelectOverlaysCommand(data, manager);
    case ID_UNSELECT:
        return new UnselectOverlaysCommand(data, manager);
    case ID_OVERLAY_PROPERTIES:
        return new OverlaysPropertiesCommand(data, manager, output);
    case ID_ALIGN_LEFT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_BOTTOM:
        // Alignment modes 1 to 4: left, top, right, bottom.
        return new AlignOverlaysCommand(data, link, output, short(id - ID_ALIGN));
    default:
        return nullptr;
    }
}

void EnableEditItems(SV::Menu& menu, ImgOverlayManager* manager, uint32_t clipboardFormat)
{
    if (!manager) {
        for (uint16_t id : {ID_PASTE, ID_CUT, ID_COPY, ID_DELETE, ID_SELECT_ALL, ID_UNSELECT})
            menu.EnableItem(id, false);
        return;
    }
    PasteOverlaysCommand::CountRecord counts;
    // The event carries the address of the local record as its value, and the overlays add their
    // counts to it. It is read only after CallAll has returned.
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    manager->CallAll(&ask, false);
    const int32_t total = counts.counts[0], selected = counts.counts[1],
                  copyable = counts.counts[2], deletable = counts.counts[3],
                  cuttable = counts.counts[4];
    // A format of 0 ends the test before the clipboard is asked. The permission starts as true, so
    // pasting stays possible unless an overlay withdraws it.
    const bool clip =
        clipboardFormat && SV::Clipboard::HasFormat(clipboardFormat) && counts.permission;
    // With no overlays at all both counts are 0, so this item is disabled as well.
    menu.EnableItem(ID_SELECT_ALL, selected != total);
    menu.EnableItem(ID_UNSELECT, selected > 0);
    menu.EnableItem(ID_ALIGN, selected > 1);
    menu.EnableItem(ID_CUT, cuttable > 0);
    menu.EnableItem(ID_COPY, copyable > 0);
    menu.EnableItem(ID_PASTE, clip);
    menu.EnableItem(ID_DELETE, deletable > 0);
    menu.EnableItem(ID_DUPLICATE, copyable > 0 && counts.permission);
    menu.EnableItem(1212, copyable > 0); // an item no menu of ours holds yet
}

void KeyCommand(XData* data, OverlayViewAccess* view, ImgOverlayManager& manager, XOutput& output,
                uint16_t code)
{
    // Without data neither edit key does anything, and the key is not passed on to the overlays
    // either.
    if (code == 0x500) {
        if (data)
            EditOverlaysCommand(*data, view, manager, OVREVT_GET_SELECTED, 0, OvrEditMode(3),
                                nullptr)
                .Do();
    } else if (code == 0x505) {
        if (data)
            EditOverlaysCommand(*data, view, manager, OVREVT_GET_CLONES,
                                long(reinterpret_cast<intptr_t>(&output)), OvrEditMode(1), nullptr)
                .Do();
    } else {
        OverlayEvent event(OverlayEventType(33), intptr_t(code));
        manager.CallAll(&event, false);
    }
}

bool SelectUnderPointer(ImgOverlayManager& manager, XOutput& output,
                        const SV::T_POINT<short>& point)
{
    using LRect = SV::T_RECTANGLE<int32_t>;
    using LPoint = SV::T_POINT<int32_t>;
    // 5 by 5 screen pixels from the point, right and bottom inclusive.
    const LPoint at = output.toRaw(point);
    // Adding 4 gives five pixels with both ends counted: from x 100 the far corner is at 104. The
    // raw corners may come out in swapped order when the output is turned or mirrored, so the
    // rectangle below is built from their minimum and maximum.
    const LPoint far = output.toRaw(SV::T_POINT<short>(short(point.X() + 4), short(point.Y() + 4)));
    auto area = std::make_shared<SelectArea>(at, OVRSELECT_ALONE);
    area->SetRectangle(LRect(std::min(at.X(), far.X()), std::min(at.Y(), far.Y()),
                             std::max(at.X(), far.X()), std::max(at.Y(), far.Y())));
    OverlayVector hits;
    OverlayEvent find(area, OVREVT_GET_AT_POINT, 0);
    find.SetList(&hits);
    manager.CallFirst(&find, false);
    // An overlay that is selected already ends the function before any event changes the
    // selection, so a selection of several overlays stays whole when one of them is pressed.
    if (hits.empty() || !hits.front() || (hits.front()->GetState() & 0x20000)) return false;
    OverlayEvent begin(OVREVT_SELECT_BEGIN, 0), none(OVREVT_UNSELECT_ALL, 0),
        end(OVREVT_SELECT_END, 0);
    OverlayEvent select(area, OVREVT_SELECT_AT_POINT, 0);
    // The order matters: the old selection is cleared inside the begin and end pair and before the
    // hit is selected, or the clearing would take the new selection away too. Only the first hit
    // receives the select event.
    manager.CallAll(&begin, false);
    manager.CallAll(&none, false);
    manager.Call(hits.front().get(), &select, false);
    manager.CallAll(&end, false);
    return true;
}

void FillContextMenu(ImgOverlayManager& manager, SV::PopupMenu& menu)
{
    OverlayEvent common(OVREVT_COMMON_TYPE, 0);
    manager.CallFirst(&common, false);
    // Without an overlay to stand for the selection the menu is left as it was.
    if (!common.GetOverlay()) return;
    OverlayEvent fill(common.GetOverlay(), OverlayEventType(11), reinterpret_cast<intptr_t>(&menu));
    manager.Call(common.GetOverlay().get(), &fill, false);
}

int32_t SelectDown(XData* data, OverlayViewAccess* view, ImgOverlayManager& manager,
                   XOutput& output, const EventLink& link, XMouse& mouse, XDocWin* window)
{
    if (mouse.GetClicks() > 1) {
        if (data)
            EditOverlaysCommand(*data, view, manager, OVREVT_GET_SELECTED, 0, OvrEditMode(0),
                                &mouse)
                .Do();
        // The answer is 1 even when there is no data or no editor started, so the second click
        // never begins a selection rectangle.
        return 1;
    }
    auto area = std::make_shared<SelectArea>(output.toRaw(mouse.GetPoint()), 0);
    return XOverlayData::Edit(area, output, link, &mouse, OvrEditMode(2), window) != nullptr ? 1
                                                                                             : 0;
}

int32_t CutDown(XOutput& output, const EventLink& link, XMouse& mouse, XDocWin* window)
{
    auto area = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    return XOverlayData::Edit(area, output, link, &mouse, OvrEditMode(2), window) != nullptr ? 1
                                                                                             : 0;
}

} // namespace OverlayMenuCommands
