#pragma once
// A drop-down choice button: its popup lists the choices, the chosen one is
// checked and its text shown on the button.

#include "platform/sv/button.h"
#include "platform/sv/menu.h"

#include <cstdint>

namespace SV {
class Bitmap;
class ResId;
class String;
} // namespace SV

class MenuControl : public SV::MenuButton
{
public:
    static constexpr uint16_t NO_ITEM = 0xFFFF;

    MenuControl(SV::Window* parent, const SV::ResId& resId);

    void InsertItem(uint16_t id, const SV::String& text, uint16_t bits, uint16_t pos);
    void InsertItem(uint16_t id, const SV::Bitmap& bitmap, uint16_t bits, uint16_t pos);
    // An empty popup, no current item, an empty text.
    void Clear();
    // Unchecks the current item, makes id current, shows its text, checks it.
    void SetCurItem(uint16_t id);
    void Select() override;
    uint16_t GetCurrentId() const { return m_currentId; }

private:
    // The popup the button shows, owned here; a popup set from elsewhere is
    // copied in before the first change.
    SV::PopupMenu& OwnPopup();

    SV::PopupMenu m_popup;
    uint16_t m_currentId = NO_ITEM;
};
