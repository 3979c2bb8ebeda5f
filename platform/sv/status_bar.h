#pragma once
// The status bar of a main window: a text at the left and items with ids
// and fixed widths at the right. HideItems leaves the whole bar to the text
// (as while a menu or tool box shows help texts); ShowItems brings the
// items back.

#include "platform/sv/control.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

namespace SV {

class Font;

constexpr uint16_t STATUSBAR_APPEND = 0xFFFF;
constexpr uint16_t STATUSBAR_ITEM_NOTFOUND = 0xFFFF;

// Item bits.
constexpr uint16_t SIB_LEFT = 0x0001;
constexpr uint16_t SIB_CENTER = 0x0002;
constexpr uint16_t SIB_RIGHT = 0x0004;
constexpr uint16_t SIB_IN = 0x0008; // a sunken frame
constexpr uint16_t SIB_OUT = 0x0010;

struct StatusBarData;

class StatusBar : public Control
{
public:
    StatusBar(Window* pParent, uint32_t nStyle = WB_BORDER);
    ~StatusBar() override;

    // nWidth is the width of the item's text area in pixels.
    void InsertItem(uint16_t nId, uint16_t nWidth, uint16_t nBits = SIB_CENTER | SIB_IN,
                    uint16_t nPos = STATUSBAR_APPEND);
    void RemoveItem(uint16_t nId);
    void Clear();
    uint16_t GetItemCount() const;
    uint16_t GetItemId(uint16_t nPos) const;
    uint16_t GetItemPos(uint16_t nId) const;
    bool HasItem(uint16_t nId) const { return GetItemPos(nId) != STATUSBAR_ITEM_NOTFOUND; }
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;
    // The item's rectangle in the bar's output area (empty when hidden or
    // missing).
    T_RECTANGLE<short> GetItemRect(uint16_t nId) const;

    void ShowItems();
    void HideItems();
    bool AreItemsVisible() const;

    // The text at the left.
    void SetText(const String& rText);
    String GetText() const;

    void SetStatusFont(const Font& rFont);
    // The size the bar needs for one line in its font.
    T_SIZE<short> CalcWindowSizePixel() const;

private:
    std::unique_ptr<StatusBarData> mpData;
};

} // namespace SV
