#pragma once
// Menus: menu bars, popup menus and their items.
//
// Items have numeric ids (unique within one menu), a text with "~" before
// the mnemonic letter, optionally a bitmap, a help text and an accelerator;
// separators are items of type MENUITEM_SEPARATOR without an id. Positions
// count from 0; MENU_APPEND appends. A popup attached to an item opens as
// its submenu. When an item is chosen the menu that holds it calls Select
// with the item as its current item; a menu without a select handler hands
// the choice to the menu it is attached to, so a handler on the menu bar
// sees the choices of all its popups (Highlight likewise).

#include "platform/sv/events.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QAction;
class QIcon;
class QImage;

namespace SV {

class Bitmap;
class ResId;
class ResEntry;
class ResMgr;
class Window;
class WorkWindow;
class PopupMenu;

constexpr uint16_t MENU_APPEND = 0xFFFF;
constexpr uint16_t MENU_ITEM_NOTFOUND = 0xFFFF;

// Item bits.
constexpr uint16_t MIB_CHECKABLE = 0x0001;
constexpr uint16_t MIB_AUTOCHECK = 0x0002; // choosing the item toggles its check
constexpr uint16_t MIB_RADIOCHECK = 0x0004;

enum MenuItemType : uint16_t
{
    MENUITEM_DONTKNOW = 0,
    MENUITEM_STRING = 1,
    MENUITEM_IMAGE = 2,
    MENUITEM_SEPARATOR = 3,
    MENUITEM_STRINGIMAGE = 4,
};

struct MenuData;

class Menu : public LinkHdl
{
public:
    Menu();
    // A menu resource (type 284): its items and popups, which the menu owns.
    explicit Menu(const ResId& rResId);
    // A copy with the same items; popups made from resources are copied,
    // attached ones stay shared.
    Menu(const Menu& rMenu);
    Menu& operator=(const Menu& rMenu);
    ~Menu() override;

    // Called when the menu opens and closes, when an item is highlighted
    // and when one is chosen; the defaults call the handlers.
    virtual void Activate();
    virtual void Deactivate();
    virtual void Highlight();
    virtual void Select();

    void InsertItem(uint16_t nId, const String& rText, uint16_t nBits = 0,
                    uint16_t nPos = MENU_APPEND);
    void InsertItem(uint16_t nId, const Bitmap& rBitmap, uint16_t nBits = 0,
                    uint16_t nPos = MENU_APPEND);
    void InsertItem(uint16_t nId, const String& rText, const Bitmap& rBitmap, uint16_t nBits = 0,
                    uint16_t nPos = MENU_APPEND);
    void InsertSeparator(uint16_t nPos = MENU_APPEND);
    // Removes the item at a position (nothing when there is none); an
    // attached popup that the menu owns is deleted with it.
    void RemoveItem(uint16_t nPos);
    // A copy of item nPos of another menu, inserted at nNewPos.
    void CopyItem(const Menu& rMenu, uint16_t nPos, uint16_t nNewPos = MENU_APPEND);
    void Clear();

    uint16_t GetItemCount() const;
    // The id at a position (0 for a separator or no item), the position of
    // an id (MENU_ITEM_NOTFOUND when there is none), the type at a position.
    uint16_t GetItemId(uint16_t nPos) const;
    uint16_t GetItemPos(uint16_t nId) const;
    MenuItemType GetItemType(uint16_t nPos) const;
    uint16_t GetItemBits(uint16_t nId) const;
    // The item being chosen or highlighted, 0 outside the handlers.
    uint16_t GetCurItemId() const;

    void EnableItem(uint16_t nId, bool bEnable = true);
    bool IsItemEnabled(uint16_t nId) const;
    void CheckItem(uint16_t nId, bool bCheck = true);
    bool IsItemChecked(uint16_t nId) const;
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;
    void SetItemBitmap(uint16_t nId, const Bitmap& rBitmap);
    void SetHelpText(uint16_t nId, const String& rText);
    String GetHelpText(uint16_t nId) const;
    void SetHelpId(uint16_t nId, uint32_t nHelpId);
    uint32_t GetHelpId(uint16_t nId) const;
    // The key that chooses the item while its window is active.
    void SetAccelKey(uint16_t nId, const KeyCode& rKeyCode);
    KeyCode GetAccelKey(uint16_t nId) const;

    // Attaches a popup (not owned) to an item; null detaches. Returns the
    // popup attached before.
    PopupMenu* ChangePopupMenu(uint16_t nId, PopupMenu* pMenu);
    void SetPopupMenu(uint16_t nId, PopupMenu* pMenu) { ChangePopupMenu(nId, pMenu); }
    PopupMenu* GetPopupMenu(uint16_t nId) const;
    // The menu this one is attached to, or null.
    Menu* GetParentMenu() const;

    // Handlers, each called with this menu; each Change... returns the
    // previous handler.
    Link ChangeActivateHdl(const Link& rLink);
    Link ChangeDeactivateHdl(const Link& rLink);
    Link ChangeHighlightHdl(const Link& rLink);
    Link ChangeSelectHdl(const Link& rLink);
    const Link& GetActivateHdl() const;
    const Link& GetDeactivateHdl() const;
    const Link& GetHighlightHdl() const;
    const Link& GetSelectHdl() const;

    // Chooses an item as the user would (an enabled item of this menu or
    // any attached popup); false when there is no such enabled item.
    bool SelectItem(uint16_t nId);
    // Highlights an item as the mouse pointer over it would.
    bool HighlightItem(uint16_t nId);

    // The toolkit menu (made on first use) and the toolkit action of an
    // item, for the layer's own classes and tests.
    QMenu* ImplGetQMenu() const;
    QAction* ImplGetAction(uint16_t nId) const;

protected:
    explicit Menu(bool bBar);

    // Items with a "bitmap" attribute show that picture of the manager
    // beside their text.
    void ImplLoad(const ResEntry& rEntry, ResMgr* pMgr = nullptr);
    std::unique_ptr<MenuData> mpData;

private:
    friend struct MenuData;
};

// A popup menu: attached to an item, or run on its own at a point.
class PopupMenu : public Menu
{
public:
    PopupMenu();
    explicit PopupMenu(const ResId& rResId);
    PopupMenu(const PopupMenu& rMenu);
    PopupMenu& operator=(const PopupMenu& rMenu);
    ~PopupMenu() override;

    // Shows the menu at a point of a window's output area (of the screen
    // without a window) and waits: the id of the chosen item, 0 when none
    // was chosen. Select runs before Execute returns. A test answers it
    // through the dialog test hook.
    uint16_t Execute(Window* pWindow, const T_POINT<short>& rPos);
    uint16_t Execute(const T_POINT<short>& rScreenPos) { return Execute(nullptr, rScreenPos); }
    // Whether a popup menu is running its Execute.
    static bool IsInExecute();

    // Makes this popup the window menu of an MDI application: whenever it
    // opens it lists the shown MDI windows after its own items (a
    // separator, then one item per window with its title, the active one
    // checked; ids from MENU_MDI_FIRST_ID). Choosing one brings that window
    // to the top; the menu's own handlers do not see those items.
    void SetMDIWindowList(bool bOn = true);
    bool IsMDIWindowList() const;
    // Lists the MDI windows now (done on every opening).
    void ImplUpdateMDIWindowList();
};

constexpr uint16_t MENU_MDI_FIRST_ID = 0xFF00;

// The menu bar of a work window: its items carry the popups. The bar is
// shown in the window's own toolkit menu bar, so that windows can switch
// between bars without the toolkit deleting one.
class MenuBar : public Menu
{
public:
    MenuBar();
    explicit MenuBar(const ResId& rResId);
    MenuBar(const MenuBar& rMenu);
    ~MenuBar() override;

    // Shows the bar in a work window (the application's menu; null: in no
    // window), in place of the bar the window showed before.
    void ShowIn(WorkWindow* pWindow);
    // The same for a toolkit menu bar.
    void ImplShowIn(QMenuBar* pHost);
    QMenuBar* ImplGetHost() const;
};

} // namespace SV
