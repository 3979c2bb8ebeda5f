#pragma once
// Tool boxes: a row of buttons with ids, pictures, texts and help texts,
// and separators.
//
// Pressing a button calls Activate and Click, releasing it Deactivate, and
// a completed press Select with the button as the current item. Moving the
// pointer over a button calls Highlight with it as the current item, moving
// it off again Highlight with no current item (0). Items with TIB_AUTOCHECK toggle
// their check when chosen. Asking for a button's options (the right mouse
// button, the context-menu key) calls ItemOptions with that button as the
// current item.

#include "platform/sv/control.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class QToolBar;
class QAction;

namespace SV {

class Bitmap;

constexpr uint16_t TOOLBOX_APPEND = 0xFFFF;
constexpr uint16_t TOOLBOX_ITEM_NOTFOUND = 0xFFFF;

// Item bits.
constexpr uint16_t TIB_CHECKABLE = 0x0001;
constexpr uint16_t TIB_AUTOCHECK = 0x0002;
constexpr uint16_t TIB_RADIOCHECK = 0x0004;

enum ToolBoxItemType : uint16_t
{
    TOOLBOXITEM_DONTKNOW = 0,
    TOOLBOXITEM_BUTTON = 1,
    TOOLBOXITEM_SPACE = 2,
    TOOLBOXITEM_SEPARATOR = 3,
};

struct ToolBoxData;

class ToolBox : public Control
{
public:
    ToolBox(Window* pParent, uint32_t nStyle = 0);
    // A tool box resource (type 362), or a ToolBox control of a dialog:
    // items with ids, texts, "bitmap" (a bitmap resource), "disabled" (the
    // picture of the disabled button) and help texts, and separators.
    ToolBox(Window* pParent, const ResId& rResId);
    ~ToolBox() override;

    virtual void Activate();
    virtual void Deactivate();
    virtual void Click();
    virtual void Select();
    virtual void Highlight();
    // The default calls the options handler.
    virtual void ItemOptions();
    Link ChangeActivateHdl(const Link& rLink);
    Link ChangeDeactivateHdl(const Link& rLink);
    Link ChangeClickHdl(const Link& rLink);
    Link ChangeSelectHdl(const Link& rLink);
    Link ChangeHighlightHdl(const Link& rLink);
    Link ChangeItemOptionsHdl(const Link& rLink);

    void InsertItem(uint16_t nId, const Bitmap& rBitmap, uint16_t nBits = 0,
                    uint16_t nPos = TOOLBOX_APPEND);
    void InsertItem(uint16_t nId, const Bitmap& rBitmap, const String& rText, uint16_t nBits = 0,
                    uint16_t nPos = TOOLBOX_APPEND);
    void InsertItem(uint16_t nId, const String& rText, uint16_t nBits = 0,
                    uint16_t nPos = TOOLBOX_APPEND);
    void InsertSeparator(uint16_t nPos = TOOLBOX_APPEND);
    void RemoveItem(uint16_t nPos);
    // A copy of another box's item (found by id) at a position.
    void CopyItem(const ToolBox& rToolBox, uint16_t nItemId, uint16_t nPos = TOOLBOX_APPEND);
    void Clear();

    uint16_t GetItemCount() const;
    uint16_t GetItemId(uint16_t nPos) const;
    uint16_t GetItemPos(uint16_t nId) const;
    ToolBoxItemType GetItemType(uint16_t nPos) const;
    uint16_t GetCurItemId() const;

    void EnableItem(uint16_t nId, bool bEnable = true);
    bool IsItemEnabled(uint16_t nId) const;
    void CheckItem(uint16_t nId, bool bCheck = true);
    bool IsItemChecked(uint16_t nId) const;
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;
    void SetItemBitmap(uint16_t nId, const Bitmap& rBitmap);
    void SetItemDisabledBitmap(uint16_t nId, const Bitmap& rBitmap);
    void SetHelpText(uint16_t nId, const String& rText);
    String GetHelpText(uint16_t nId) const;
    using Window::GetHelpText;
    using Window::SetHelpText;

    // Lays the items out one below the other (true) or side by side, as
    // the style WB_VERT does at creation.
    void SetVertical(bool bVertical);
    bool IsVertical() const;

    // The size the box needs for its items; an item's rectangle in the
    // box's output area (empty when the item is not shown).
    T_SIZE<short> CalcWindowSizePixel() const;
    T_RECTANGLE<short> GetItemRect(uint16_t nId) const;

    // Presses an enabled button as the user would (tests); false when
    // there is no such enabled button.
    bool ClickItem(uint16_t nId);

    QToolBar* ImplGetToolBar() const;
    QAction* ImplGetAction(uint16_t nId) const;

private:
    void ImplInit();
    void ImplLoad(const ResEntry& rEntry, ResMgr* pMgr);
    std::unique_ptr<ToolBoxData> mpData;
    friend struct ToolBoxData;
};

} // namespace SV
