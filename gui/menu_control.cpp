/*
 * Keeps the popup's check mark, the button text and m_currentId in step, with changes going to the
 * popup that the button owns.
 */
#include "gui/menu_control.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/sv_string.h"

MenuControl::MenuControl(SV::Window* parent, const SV::ResId& resId) : SV::MenuButton(parent, resId)
{
}

SV::PopupMenu& MenuControl::OwnPopup()
{
    SV::PopupMenu* current = GetPopupMenu();
    // The second test keeps the popup from being copied onto itself on later calls.
    if (current && current != &m_popup) m_popup = *current;
    SetPopupMenu(&m_popup);
    return m_popup;
}

void MenuControl::InsertItem(uint16_t id, const SV::String& text, uint16_t bits, uint16_t pos)
{
    OwnPopup().InsertItem(id, text, bits, pos);
}

void MenuControl::InsertItem(uint16_t id, const SV::Bitmap& bitmap, uint16_t bits, uint16_t pos)
{
    OwnPopup().InsertItem(id, bitmap, bits, pos);
}

void MenuControl::Clear()
{
    m_popup.Clear();
    SetPopupMenu(&m_popup);
    m_currentId = NO_ITEM;
    SetText(SV::String());
}

void MenuControl::SetCurItem(uint16_t id)
{
    SV::PopupMenu& popup = OwnPopup();
    if (m_currentId != NO_ITEM) popup.CheckItem(m_currentId, false);
    m_currentId = id;
    SetText(popup.GetItemText(id));
    popup.CheckItem(id, true);
}

void MenuControl::Select()
{
    // Done before the base call, so that whatever Select triggers there already finds the new id.
    SetCurItem(GetCurItemId());
    SV::MenuButton::Select();
}
