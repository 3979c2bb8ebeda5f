/*
 * Keeps menus as lists of items and mirrors each item in a toolkit action, which a popup's QMenu
 * or a window's menu bar then shows. The item holds the true state: setters change it and Sync
 * copies it to the action, while Place puts the action at the item's position. In the other
 * direction the action's signals carry the item id to Chosen and Highlighted, which store it in
 * the menu and its parents and then call Select or Highlight; these climb the parent chain until a
 * handler is found. Items and actions must be gone before the holder object that parents the
 * actions.
 */
#include "platform/sv/menu.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

namespace SV {

namespace {

// "~Open" -> "&Open": the toolkit marks mnemonics with "&", so a literal
// "&" is doubled; "~~" is a literal "~", as on labels and buttons.
QString QtText(const String& rText)
{
    // A doubled "~" is taken as a pair and i skips its second half: "A~~B ~C&D" becomes "A~B
    // &C&&D".
    const QString in = rText.ToQString();
    QString s;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == '~' && i + 1 < in.size() && in[i + 1] == '~')
            s += in[i++];
        else if (c == '~')
            s += '&';
        else if (c == '&')
            s += "&&";
        else
            s += c;
    }
    return s;
}

// A text shown as it is in a menu (a window title, a file name): each "~"
// doubled, so that none of its characters becomes a mnemonic mark.
String LiteralMenuText(const String& rText)
{
    std::string s;
    for (char c : rText.StdString()) {
        if (c == '~') s += '~';
        s += c;
    }
    return String(std::string_view(s));
}

// A key the toolkit has no code for gives an empty sequence, which leaves the action without a
// shortcut. Otherwise key and modifiers are joined in one number, as QKeySequence takes them.
QKeySequence QtShortcut(const KeyCode& rKey)
{
    const int nKey = ImplQtKey(rKey.GetCode());
    if (!nKey) return QKeySequence();
    int nMods = 0;
    if (rKey.IsShift()) nMods |= Qt::SHIFT;
    if (rKey.IsMod1()) nMods |= Qt::CTRL;
    if (rKey.IsMod2()) nMods |= Qt::ALT;
    return QKeySequence(nKey | nMods);
}

// "Ctrl+Shift+S", "Alt+F4", "Delete": the accelerators of menu resources.
// Unknown names give no key.
KeyCode KeyFromText(const std::string& rText)
{
    uint16_t nMods = 0, nKey = 0;
    size_t b = 0;
    // The bound includes rText.size() so that an empty last part is read too: after "Ctrl+" the
    // part is empty, matches nothing and the whole text gives no key.
    while (b <= rText.size()) {
        size_t e = rText.find('+', b);
        // For "Ctrl++" the first part ends at 4 and b becomes 5, where the next "+" stands.
        // Searching on from 6 finds none, so the second part is "+" itself and not an empty text.
        if (e == b && e != std::string::npos) e = rText.find('+', b + 1); // "Ctrl++"
        std::string t = rText.substr(b, e == std::string::npos ? std::string::npos : e - b);
        // One past the size ends the loop after the last part.
        b = e == std::string::npos ? rText.size() + 1 : e + 1;
        struct Name
        {
            const char* pName;
            uint16_t nCode;
        };
        static const Name aMods[] = {{"Ctrl", KEY_MOD1}, {"Shift", KEY_SHIFT}, {"Alt", KEY_MOD2}};
        static const Name aKeys[] = {{"Down", KEY_DOWN},
                                     {"Up", KEY_UP},
                                     {"Left", KEY_LEFT},
                                     {"Right", KEY_RIGHT},
                                     {"Home", KEY_HOME},
                                     {"End", KEY_END},
                                     {"PageUp", KEY_PAGEUP},
                                     {"PageDown", KEY_PAGEDOWN},
                                     {"Return", KEY_RETURN},
                                     {"Enter", KEY_RETURN},
                                     {"Escape", KEY_ESCAPE},
                                     {"Tab", KEY_TAB},
                                     {"Backspace", KEY_BACKSPACE},
                                     {"Space", KEY_SPACE},
                                     {"Insert", KEY_INSERT},
                                     {"Delete", KEY_DELETE},
                                     {"+", KEY_ADD},
                                     {"-", KEY_SUBTRACT},
                                     {"*", KEY_MULTIPLY},
                                     {"/", KEY_DIVIDE},
                                     {".", KEY_POINT},
                                     {",", KEY_COMMA},
                                     {"<", KEY_LESS},
                                     {">", KEY_GREATER},
                                     {"=", KEY_EQUAL}};
        bool bFound = false;
        for (const Name& m : aMods)
            if (t == m.pName) {
                nMods |= m.nCode;
                bFound = true;
            }
        for (const Name& k : aKeys)
            if (t == k.pName) {
                nKey = k.nCode;
                bFound = true;
            }
        // Single letters count in either case, unlike the names in the tables, which must match
        // exactly: "s" and "S" both give KEY_A + 18.
        if (!bFound && t.size() == 1 && std::isalpha(static_cast<unsigned char>(t[0])))
            nKey = static_cast<uint16_t>(KEY_A +
                                         (std::toupper(static_cast<unsigned char>(t[0])) - 'A'));
        else if (!bFound && t.size() == 1 && std::isdigit(static_cast<unsigned char>(t[0])))
            nKey = static_cast<uint16_t>(KEY_0 + (t[0] - '0'));
        else if (!bFound && t.size() >= 2 && t[0] == 'F' &&
                 std::isdigit(static_cast<unsigned char>(t[1]))) {
            // "F12" gives KEY_F1 + 11. A number outside 1 to 24 sets no key, so "F25" by itself
            // ends as no key below.
            int n = std::atoi(t.c_str() + 1);
            if (n >= 1 && n <= 24) nKey = static_cast<uint16_t>(KEY_F1 + n - 1);
        } else if (!bFound) {
            return KeyCode();
        }
    }
    // Modifiers without a key, as in "Ctrl+Shift", are no accelerator.
    return nKey ? KeyCode(nKey, nMods) : KeyCode();
}

// Where a popup opens: a point of a window's output area or of the screen.
QPoint ImplScreenPos(Window* pWindow, const T_POINT<short>& rPos)
{
    const T_POINT<short> p = pWindow ? pWindow->OutputToScreenPixel(rPos) : rPos;
    return QPoint(p.X(), p.Y());
}

} // namespace

// One entry of a menu. pPopup is the submenu in use, whoever owns it; pOwnedPopup is set as well
// when the menu itself made that submenu, and then both point to the same object. Separators keep
// nId 0.
struct MenuItem
{
    uint16_t nId = 0;
    MenuItemType eType = MENUITEM_STRING;
    String aText;
    uint16_t nBits = 0;
    bool bEnabled = true;
    bool bChecked = false;
    String aHelpText;
    uint32_t nHelpId = 0;
    KeyCode aAccel;
    QImage* pImage = nullptr; // owned; null without a bitmap
    PopupMenu* pPopup = nullptr;
    std::unique_ptr<PopupMenu> pOwnedPopup; // popups made from resources
    QAction* pAction = nullptr;             // owned by the menu's action holder

    ~MenuItem();
};

// The state behind a Menu. Items are held by pointer, so a MenuItem keeps its address while the
// list grows or shifts, and references to it stay good until it is removed.
struct MenuData
{
    Menu* pSelf = nullptr;
    bool bBar = false;
    std::vector<std::unique_ptr<MenuItem>> aItems;
    // Also the context object of the signal connections, whose handlers hold a plain pointer to
    // this MenuData: they end when the holder does.
    QObject aHolder;                 // parent of the items' actions
    mutable QMenu* pQMenu = nullptr; // popups: made on first use, owned
    QPointer<QMenuBar> pHost;        // bars: where the items are shown
    Menu* pParent = nullptr;
    // The item highlighted or chosen last, here or in a submenu; handlers read it through
    // GetCurItemId.
    uint16_t nCurId = 0;
    // What PopupMenu::Execute returns; 0 while nothing has been chosen.
    uint16_t nLastChosen = 0;
    bool bMDIList = false;
    Link aActivateHdl, aDeactivateHdl, aHighlightHdl, aSelectHdl;

    // Id 0 is refused because separators carry it. InsertItem lets no id in twice, so there is at
    // most one match in this menu; submenus are not searched.
    MenuItem* Find(uint16_t nId) const
    {
        if (nId == 0) return nullptr;
        for (const auto& p : aItems)
            if (p->nId == nId) return p.get();
        return nullptr;
    }
    // Null for a bar that is not shown in a window. For a popup this makes the toolkit menu if
    // there is none yet.
    QWidget* Widget() const
    {
        if (bBar) return pHost.data();
        return pSelf->ImplGetQMenu();
    }
    void Sync(MenuItem& rItem) const;
    void Place(MenuItem& rItem, size_t nPos) const;
    void Chosen(uint16_t nId);
    void Highlighted(uint16_t nId);
    void Attach(MenuItem& rItem, PopupMenu* pPopup);
};

namespace {

// An item's action, or a popup's toolkit menu, may go while the toolkit
// still handles the key or click that chose it (a handler that rebuilds the
// menus): the toolkit reads both again after the handler returns. The
// action leaves every widget now and is deleted once the event has returned.
void ImplRetireAction(QAction* pAction)
{
    // The order matters little here, but each step is needed: cut signals so that no handler runs
    // for a removed item, leave the widgets, let go of the submenu, which may be deleted before
    // the action, and leave the holder, which would otherwise delete its child at once.
    if (!pAction) return;
    pAction->disconnect();
    for (QObject* o : pAction->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(pAction);
    pAction->setMenu(static_cast<QMenu*>(nullptr));
    pAction->setParent(nullptr);
    pAction->deleteLater();
}

} // namespace

// The body runs before the members go, so the action has already let go of the submenu when
// pOwnedPopup deletes it.
MenuItem::~MenuItem()
{
    ImplRetireAction(pAction);
    delete pImage;
}

// Brings an item's action up to date with the item.
void MenuData::Sync(MenuItem& rItem) const
{
    // Needs an action, which InsertItem and InsertSeparator create before their first call. None
    // of the calls below emits triggered, so bringing an action up to date never leads back into
    // Chosen.
    QAction* a = rItem.pAction;
    if (rItem.eType == MENUITEM_SEPARATOR) {
        a->setSeparator(true);
        return;
    }
    a->setText(QtText(rItem.aText));
    if (rItem.pImage) a->setIcon(QIcon(QPixmap::fromImage(*rItem.pImage)));
    a->setEnabled(rItem.bEnabled);
    // A check mark shows only while the item is checked: the toolkit would
    // draw an empty box beside every checkable item that is not.
    a->setCheckable(rItem.bChecked);
    // Must follow setCheckable: an action that is not checkable ignores a request to be checked.
    a->setChecked(rItem.bChecked);
    a->setStatusTip(rItem.aHelpText.ToQString());
    a->setShortcut(QtShortcut(rItem.aAccel));
    // Asking the popup for its toolkit menu makes it on first use, so a submenu exists as soon as
    // its item is synced.
    a->setMenu(rItem.pPopup ? rItem.pPopup->ImplGetQMenu() : nullptr);
}

// Shows the item's action at its position in the toolkit widget.
void MenuData::Place(MenuItem& rItem, size_t nPos) const
{
    QWidget* w = Widget();
    if (!w) return;
    // The item must already stand at nPos in aItems, so its right neighbour is at nPos + 1. An
    // item put at 0 goes before the action of aItems[1], the former first; the last item gets
    // null, which appends.
    QAction* pBefore = nPos + 1 < aItems.size() ? aItems[nPos + 1]->pAction : nullptr;
    w->insertAction(pBefore, rItem.pAction);
}

// Runs when an action is triggered. The signal passes the id and not the item, so an item removed
// in the meantime is simply not found. Check marks change before Select, so a handler sees the new
// state.
void MenuData::Chosen(uint16_t nId)
{
    MenuItem* p = Find(nId);
    if (!p || !p->bEnabled) return;
    // The difference is the window's index, the reverse of the sum in ImplUpdateMDIWindowList.
    // Such a choice ends here: no select handler runs and nLastChosen stays as it was.
    if (bMDIList && nId >= MENU_MDI_FIRST_ID) {
        // An entry of the window list: that window comes to the top.
        if (MDIWindow* w = MDIWindow::ImplGet(static_cast<uint16_t>(nId - MENU_MDI_FIRST_ID))) {
            w->Show();
            w->ToTop();
            w->GrabFocus();
        }
        return;
    }
    if (p->nBits & MIB_AUTOCHECK) {
        if (p->nBits & MIB_RADIOCHECK) {
            // Radio items: the neighbours between separators lose the check.
            auto it = std::find_if(aItems.begin(), aItems.end(),
                                   [p](const auto& q) { return q.get() == p; });
            // The range from b up to but not including e is the group around the item. With
            // separators at 0 and 4 and a choice at 2, b stops at 1 and e at 4, so items 1 to 3
            // are the group.
            auto b = it, e = it;
            while (b != aItems.begin() && (*(b - 1))->eType != MENUITEM_SEPARATOR)
                --b;
            while (e != aItems.end() && (*e)->eType != MENUITEM_SEPARATOR)
                ++e;
            for (auto i = b; i != e; ++i)
                if ((*i)->nBits & MIB_RADIOCHECK) pSelf->CheckItem((*i)->nId, false);
            // Comes after the loop, which has cleared the chosen item too. Choosing a radio item
            // that is already checked therefore leaves it checked.
            pSelf->CheckItem(nId, true);
        } else {
            pSelf->CheckItem(nId, !p->bChecked);
        }
    } else {
        // The toolkit toggles checkable actions itself; the item keeps its
        // state until the program changes it.
        Sync(*p);
    }
    // The menu holding the item chooses; one without a handler hands the
    // choice up to the menu it is attached to.
    for (Menu* m = pSelf; m; m = m->GetParentMenu()) {
        // Storing the id in the ancestors as well lets Execute on the outermost popup return a
        // choice made in a submenu, and lets a handler set on a parent ask that parent for the
        // item.
        m->mpData->nCurId = nId;
        m->mpData->nLastChosen = nId;
    }
    // Must stay the last step: the handler may rebuild the menus, after which the item and even
    // this menu may be gone.
    pSelf->Select();
}

void MenuData::Highlighted(uint16_t nId)
{
    // An item of the bar is highlighted when its menu opens (aboutToShow),
    // not when the bar merely marks it: a bar left marked after its menu
    // closed (Escape) would leave its help text on the status bar with no
    // end of highlight to follow.
    if (bBar) return;
    // As for a choice, the id goes to the ancestors too, because Highlight may end at a handler
    // set on one of them.
    for (Menu* m = pSelf; m; m = m->GetParentMenu())
        m->mpData->nCurId = nId;
    pSelf->Highlight();
}

// Sets or, with null, removes an item's submenu and keeps the link from the popup back to its
// parent in step. Ownership is not touched; pOwnedPopup is the caller's business.
void MenuData::Attach(MenuItem& rItem, PopupMenu* pPopup)
{
    // A popup that has since been attached to another menu keeps its newer parent.
    if (rItem.pPopup && rItem.pPopup->mpData->pParent == pSelf)
        rItem.pPopup->mpData->pParent = nullptr;
    rItem.pPopup = pPopup;
    if (pPopup) pPopup->mpData->pParent = pSelf;
    if (rItem.pAction) Sync(rItem);
}

Menu::Menu() : Menu(false) {}

Menu::Menu(bool bBar) : mpData(std::make_unique<MenuData>())
{
    mpData->pSelf = this;
    mpData->bBar = bBar;
}

// A menu that cannot be found is reported and stays empty, but is usable.
Menu::Menu(const ResId& rResId) : Menu(false)
{
    rResId.SetRT(RSC_MENU);
    ResMgr* pMgr = rResId.GetManager();
    const ResEntry* e = pMgr ? pMgr->Lookup(rResId.GetRT(), rResId.GetId()) : nullptr;
    if (e)
        ImplLoad(*e, pMgr);
    else
        ResMgr::ReportMissing("no menu " + std::to_string(rResId.GetId()));
}

Menu::Menu(const Menu& rMenu) : Menu(rMenu.mpData->bBar)
{
    *this = rMenu;
}

// Replaces the items and the four handlers. The parent, the toolkit menu, the place where a bar is
// shown and the window list switch stay those of this menu.
Menu& Menu::operator=(const Menu& rMenu)
{
    // Without this test Clear would empty the source before anything is copied.
    if (this == &rMenu) return *this;
    Clear();
    for (uint16_t i = 0; i < rMenu.GetItemCount(); ++i)
        CopyItem(rMenu, i);
    mpData->aActivateHdl = rMenu.mpData->aActivateHdl;
    mpData->aDeactivateHdl = rMenu.mpData->aDeactivateHdl;
    mpData->aHighlightHdl = rMenu.mpData->aHighlightHdl;
    mpData->aSelectHdl = rMenu.mpData->aSelectHdl;
    return *this;
}

Menu::~Menu()
{
    // Neither the menu this one hangs on nor its own popups may keep a
    // pointer to it.
    if (Menu* pParent = mpData->pParent)
        for (auto& p : pParent->mpData->aItems)
            if (p->pPopup == this) pParent->mpData->Attach(*p, nullptr);
    for (auto& p : mpData->aItems)
        if (p->pPopup && p->pPopup->mpData->pParent == this) p->pPopup->mpData->pParent = nullptr;
    // Has to happen here and not with the members: aHolder is declared after aItems, so it would
    // be destroyed first and take the actions with it, and ~MenuItem would then work on deleted
    // actions.
    mpData->aItems.clear();
    if (QMenu* m = mpData->pQMenu) {
        // Its handlers end with this menu; the toolkit menu itself goes once
        // the event being handled has returned.
        m->disconnect(&mpData->aHolder);
        m->deleteLater();
        mpData->pQMenu = nullptr;
    }
}

// Makes one item for each child record and calls itself for the records that are submenus.
void Menu::ImplLoad(const ResEntry& rEntry, ResMgr* pMgr)
{
    for (const ResEntry& c : rEntry.children) {
        if (c.keyword == "Separator") {
            InsertSeparator();
            continue;
        }
        uint16_t nBits = static_cast<uint16_t>(c.Attr("bits"));
        if (c.Has("checkable")) nBits |= MIB_CHECKABLE;
        // A radio item also gets MIB_AUTOCHECK, so that Chosen moves the check within its group
        // without help from the program.
        if (c.Has("radio")) nBits |= MIB_RADIOCHECK | MIB_AUTOCHECK;
        const uint16_t nId = c.Id();
        InsertItem(nId, String(std::string_view(c.Text())), nBits);
        MenuItem* p = mpData->Find(nId);
        p->aHelpText = String(std::string_view(c.AttrText("help")));
        p->nHelpId = static_cast<uint32_t>(c.Attr("helpid"));
        if (c.Has("accel")) {
            p->aAccel = KeyFromText(c.AttrText("accel"));
            // A key text that was not understood only costs the shortcut; the item itself stays.
            if (p->aAccel.GetCode() == 0)
                qWarning("resources: unknown accelerator \"%s\" of menu item %u",
                         c.AttrText("accel").c_str(), nId);
        }
        p->bEnabled = !c.Has("disable");
        p->bChecked = c.Has("check");
        if (c.Has("bitmap") && pMgr) {
            const uint16_t nBitmap = static_cast<uint16_t>(c.Attr("bitmap"));
            // An absent bitmap leaves a plain text item.
            if (pMgr->IsAvailable(RSC_BITMAP, nBitmap)) {
                p->eType = MENUITEM_STRINGIMAGE;
                SetItemBitmap(nId, Bitmap(ResId(nBitmap, pMgr)));
                p = mpData->Find(nId);
            }
        }
        if (c.keyword == "Popup" || c.keyword == "Menu") {
            // Popups made here belong to the item and are deleted with it, unlike those given to
            // ChangePopupMenu.
            p->pOwnedPopup = std::make_unique<PopupMenu>();
            p->pOwnedPopup->ImplLoad(c, pMgr);
            mpData->Attach(*p, p->pOwnedPopup.get());
        }
        // The fields above were written straight into the item; this passes them on to the action.
        mpData->Sync(*p);
    }
}

void Menu::Activate()
{
    mpData->aActivateHdl.Call(this);
}
void Menu::Deactivate()
{
    mpData->aDeactivateHdl.Call(this);
}

// The handler receives the menu it is set on, which may be an ancestor of the one holding the
// item. GetCurItemId works on that menu too, since Highlighted stored the id all the way up.
void Menu::Highlight()
{
    if (mpData->aHighlightHdl.IsSet())
        mpData->aHighlightHdl.Call(this);
    else if (mpData->pParent)
        mpData->pParent->Highlight();
}

void Menu::Select()
{
    if (mpData->aSelectHdl.IsSet())
        mpData->aSelectHdl.Call(this);
    else if (mpData->pParent)
        mpData->pParent->Select();
}

// Id 0 and ids already in this menu are refused with a warning, and nothing is inserted. Find and
// the signal handlers rely on ids being unique within a menu.
void Menu::InsertItem(uint16_t nId, const String& rText, uint16_t nBits, uint16_t nPos)
{
    if (nId == 0 || mpData->Find(nId)) {
        qWarning("menu: item id %u is 0 or already used", nId);
        return;
    }
    auto p = std::make_unique<MenuItem>();
    p->nId = nId;
    p->aText = rText;
    p->nBits = nBits;
    p->pAction = new QAction(&mpData->aHolder);
    // The handler keeps the id rather than a pointer to the item, so it does not depend on the
    // item's lifetime.
    QObject::connect(p->pAction, &QAction::triggered, &mpData->aHolder,
                     [d = mpData.get(), nId] { d->Chosen(nId); });
    QObject::connect(p->pAction, &QAction::hovered, &mpData->aHolder,
                     [d = mpData.get(), nId] { d->Highlighted(nId); });
    mpData->Sync(*p);
    // A position past the end appends: 9 in a menu of three items becomes 3.
    size_t n = std::min<size_t>(nPos, mpData->aItems.size());
    // p is emptied by the move below, but the item itself stays where it is, so the reference
    // remains good.
    MenuItem& r = *p;
    mpData->aItems.insert(mpData->aItems.begin() + static_cast<std::ptrdiff_t>(n), std::move(p));
    // Only after the insert, because Place looks up the neighbour in aItems.
    mpData->Place(r, n);
}

void Menu::InsertItem(uint16_t nId, const Bitmap& rBitmap, uint16_t nBits, uint16_t nPos)
{
    InsertItem(nId, String(), rBitmap, nBits, nPos);
    if (MenuItem* p = mpData->Find(nId)) p->eType = MENUITEM_IMAGE;
}

void Menu::InsertItem(uint16_t nId, const String& rText, const Bitmap& rBitmap, uint16_t nBits,
                      uint16_t nPos)
{
    // Tested before the insert: if that were refused for a used id, the Find below would return
    // the older item and give it this picture.
    if (mpData->Find(nId)) return;
    InsertItem(nId, rText, nBits, nPos);
    if (MenuItem* p = mpData->Find(nId)) {
        p->eType = MENUITEM_STRINGIMAGE;
        SetItemBitmap(nId, rBitmap);
    }
}

void Menu::SetItemBitmap(uint16_t nId, const Bitmap& rBitmap)
{
    if (MenuItem* p = mpData->Find(nId)) {
        delete p->pImage;
        p->pImage = new QImage(rBitmap.GetImage());
        // An item with only a picture keeps its type; a text item becomes one with both.
        if (p->eType == MENUITEM_STRING) p->eType = MENUITEM_STRINGIMAGE;
        mpData->Sync(*p);
    }
}

// A separator has no id and no signals, so it can be reached by position only.
void Menu::InsertSeparator(uint16_t nPos)
{
    auto p = std::make_unique<MenuItem>();
    p->eType = MENUITEM_SEPARATOR;
    p->pAction = new QAction(&mpData->aHolder);
    mpData->Sync(*p);
    size_t n = std::min<size_t>(nPos, mpData->aItems.size());
    MenuItem& r = *p;
    mpData->aItems.insert(mpData->aItems.begin() + static_cast<std::ptrdiff_t>(n), std::move(p));
    mpData->Place(r, n);
}

void Menu::RemoveItem(uint16_t nPos)
{
    if (nPos >= mpData->aItems.size()) return;
    MenuItem& r = *mpData->aItems[nPos];
    // Detaching comes first: a popup owned by the item is deleted by the erase, and with its
    // parent cleared its destructor does not search the very list that is being changed.
    mpData->Attach(r, nullptr);
    mpData->aItems.erase(mpData->aItems.begin() + nPos);
}

// Copies one item with its state. A position past the end or an id this menu already has is
// skipped without a warning.
void Menu::CopyItem(const Menu& rMenu, uint16_t nPos, uint16_t nNewPos)
{
    if (nPos >= rMenu.mpData->aItems.size()) return;
    const MenuItem& s = *rMenu.mpData->aItems[nPos];
    if (s.eType == MENUITEM_SEPARATOR) {
        InsertSeparator(nNewPos);
        return;
    }
    if (mpData->Find(s.nId)) return;
    InsertItem(s.nId, s.aText, s.nBits, nNewPos);
    MenuItem* p = mpData->Find(s.nId);
    p->eType = s.eType;
    p->bEnabled = s.bEnabled;
    p->bChecked = s.bChecked;
    p->aHelpText = s.aHelpText;
    p->nHelpId = s.nHelpId;
    p->aAccel = s.aAccel;
    // Each item deletes its own image, so the pointer must not be shared.
    if (s.pImage) p->pImage = new QImage(*s.pImage);
    // A popup the source item owns is copied with its whole subtree, and the copy belongs to the
    // new item. One supplied by the program is not copied: both items point to it, and Attach
    // makes this menu its parent.
    if (s.pOwnedPopup) {
        p->pOwnedPopup = std::make_unique<PopupMenu>(*s.pOwnedPopup);
        mpData->Attach(*p, p->pOwnedPopup.get());
    } else {
        mpData->Attach(*p, s.pPopup);
    }
    mpData->Sync(*p);
}

void Menu::Clear()
{
    // Going through RemoveItem detaches each popup; starting at the end spares moving the
    // remaining items.
    while (!mpData->aItems.empty())
        RemoveItem(static_cast<uint16_t>(mpData->aItems.size() - 1));
}

uint16_t Menu::GetItemCount() const
{
    return static_cast<uint16_t>(mpData->aItems.size());
}

// The answer 0 means either a separator or a position past the end; GetItemType tells them apart.
uint16_t Menu::GetItemId(uint16_t nPos) const
{
    return nPos < mpData->aItems.size() ? mpData->aItems[nPos]->nId : 0;
}

uint16_t Menu::GetItemPos(uint16_t nId) const
{
    // Separators have id 0, so without this test the first of them would be returned.
    if (nId == 0) return MENU_ITEM_NOTFOUND;
    for (size_t i = 0; i < mpData->aItems.size(); ++i)
        if (mpData->aItems[i]->nId == nId) return static_cast<uint16_t>(i);
    return MENU_ITEM_NOTFOUND;
}

MenuItemType Menu::GetItemType(uint16_t nPos) const
{
    return nPos < mpData->aItems.size() ? mpData->aItems[nPos]->eType : MENUITEM_DONTKNOW;
}

uint16_t Menu::GetItemBits(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->nBits : 0;
}

uint16_t Menu::GetCurItemId() const
{
    return mpData->nCurId;
}

void Menu::EnableItem(uint16_t nId, bool bEnable)
{
    if (MenuItem* p = mpData->Find(nId)) {
        p->bEnabled = bEnable;
        mpData->Sync(*p);
    }
}

bool Menu::IsItemEnabled(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p && p->bEnabled;
}

// Changes this one item, whatever its bits. Other radio items keep their checks; only Chosen
// clears the group.
void Menu::CheckItem(uint16_t nId, bool bCheck)
{
    if (MenuItem* p = mpData->Find(nId)) {
        p->bChecked = bCheck;
        mpData->Sync(*p);
    }
}

bool Menu::IsItemChecked(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p && p->bChecked;
}

void Menu::SetItemText(uint16_t nId, const String& rText)
{
    if (MenuItem* p = mpData->Find(nId)) {
        p->aText = rText;
        mpData->Sync(*p);
    }
}

String Menu::GetItemText(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->aText : String();
}

void Menu::SetHelpText(uint16_t nId, const String& rText)
{
    if (MenuItem* p = mpData->Find(nId)) {
        p->aHelpText = rText;
        mpData->Sync(*p);
    }
}

String Menu::GetHelpText(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->aHelpText : String();
}

void Menu::SetHelpId(uint16_t nId, uint32_t nHelpId)
{
    // No Sync, as the action does not carry the help id.
    if (MenuItem* p = mpData->Find(nId)) p->nHelpId = nHelpId;
}

uint32_t Menu::GetHelpId(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->nHelpId : 0;
}

void Menu::SetAccelKey(uint16_t nId, const KeyCode& rKeyCode)
{
    if (MenuItem* p = mpData->Find(nId)) {
        p->aAccel = rKeyCode;
        mpData->Sync(*p);
    }
}

KeyCode Menu::GetAccelKey(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->aAccel : KeyCode();
}

PopupMenu* Menu::ChangePopupMenu(uint16_t nId, PopupMenu* pMenu)
{
    MenuItem* p = mpData->Find(nId);
    if (!p) return nullptr;
    // Taken before Attach overwrites it. A popup the program had supplied goes back to the caller
    // this way.
    PopupMenu* pOld = p->pPopup;
    mpData->Attach(*p, pMenu);
    if (p->pOwnedPopup && p->pOwnedPopup.get() != pMenu) {
        // A resource popup replaced by another one is deleted, as the menu
        // owned it; the caller receives null rather than a dangling pointer.
        p->pOwnedPopup.reset();
        pOld = nullptr;
    }
    return pOld;
}

PopupMenu* Menu::GetPopupMenu(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->pPopup : nullptr;
}

Menu* Menu::GetParentMenu() const
{
    return mpData->pParent;
}

// This and the three setters below return the handler they replace, so a caller can restore it.
Link Menu::ChangeActivateHdl(const Link& rLink)
{
    return std::exchange(mpData->aActivateHdl, rLink);
}
Link Menu::ChangeDeactivateHdl(const Link& rLink)
{
    return std::exchange(mpData->aDeactivateHdl, rLink);
}
Link Menu::ChangeHighlightHdl(const Link& rLink)
{
    return std::exchange(mpData->aHighlightHdl, rLink);
}
Link Menu::ChangeSelectHdl(const Link& rLink)
{
    return std::exchange(mpData->aSelectHdl, rLink);
}
const Link& Menu::GetActivateHdl() const
{
    return mpData->aActivateHdl;
}
const Link& Menu::GetDeactivateHdl() const
{
    return mpData->aDeactivateHdl;
}
const Link& Menu::GetHighlightHdl() const
{
    return mpData->aHighlightHdl;
}
const Link& Menu::GetSelectHdl() const
{
    return mpData->aSelectHdl;
}

// Chooses an item as the user would, here or in a submenu. False means nothing was chosen: the id
// is unknown, or its item is disabled or opens a submenu.
bool Menu::SelectItem(uint16_t nId)
{
    if (MenuItem* p = mpData->Find(nId)) {
        if (!p->bEnabled || p->pPopup) return false;
        // Takes the same way as a click: the triggered signal leads to Chosen.
        p->pAction->trigger();
        return true;
    }
    // Items under a disabled entry cannot be reached by the user, so they are not searched. The
    // loop returns right after a choice, since a handler may have changed aItems by then.
    for (auto& p : mpData->aItems)
        if (p->pPopup && p->bEnabled && p->pPopup->SelectItem(nId)) return true;
    return false;
}

bool Menu::HighlightItem(uint16_t nId)
{
    if (MenuItem* p = mpData->Find(nId)) {
        // Leads to Highlighted through the hovered signal. Unlike SelectItem this takes disabled
        // items and looks below disabled entries as well.
        p->pAction->hover();
        return true;
    }
    for (auto& p : mpData->aItems)
        if (p->pPopup && p->pPopup->HighlightItem(nId)) return true;
    return false;
}

QMenu* Menu::ImplGetQMenu() const
{
    if (mpData->bBar) return nullptr;
    if (!mpData->pQMenu) {
        QMenu* m = new QMenu;
        mpData->pQMenu = m;
        for (auto& p : mpData->aItems)
            m->addAction(p->pAction);
        MenuData* d = mpData.get();
        QObject::connect(m, &QMenu::aboutToShow, &d->aHolder, [d] {
            // The list is renewed before Activate, so the handler already finds the current
            // windows. The cast holds because only PopupMenu::SetMDIWindowList sets the flag.
            if (d->bMDIList) static_cast<PopupMenu*>(d->pSelf)->ImplUpdateMDIWindowList();
            d->pSelf->Activate();
            // A bar has no toolkit menu of its own to announce its opening, so the opening of one
            // of its popups counts as its activation, and the closing below as its deactivation.
            if (d->pParent && d->pParent->mpData->bBar) {
                d->pParent->Activate();
                // The bar's item of this menu is the one highlighted now.
                for (const auto& p : d->pParent->mpData->aItems)
                    if (p->pPopup == d->pSelf) {
                        d->pParent->mpData->nCurId = p->nId;
                        d->pParent->Highlight();
                    }
            }
        });
        QObject::connect(m, &QMenu::aboutToHide, &d->aHolder, [d] {
            d->pSelf->Deactivate();
            if (d->pParent && d->pParent->mpData->bBar) d->pParent->Deactivate();
        });
    }
    return mpData->pQMenu;
}

QAction* Menu::ImplGetAction(uint16_t nId) const
{
    const MenuItem* p = mpData->Find(nId);
    return p ? p->pAction : nullptr;
}

PopupMenu::PopupMenu() = default;
PopupMenu::PopupMenu(const ResId& rResId) : Menu(rResId) {}
PopupMenu::PopupMenu(const PopupMenu& rMenu) : Menu(rMenu) {}
PopupMenu& PopupMenu::operator=(const PopupMenu& rMenu)
{
    Menu::operator=(rMenu);
    return *this;
}
PopupMenu::~PopupMenu() = default;

namespace {
// A count and not a flag, since a handler may open another popup while one is running.
int g_nPopupExecute = 0;
}

bool PopupMenu::IsInExecute()
{
    return g_nPopupExecute > 0;
}

// Shows the popup and waits until it closes. The result is the id chosen here or in a submenu, or
// 0 when the menu was dismissed or a window list entry was chosen.
uint16_t PopupMenu::Execute(Window* pWindow, const T_POINT<short>& rPos)
{
    MenuData& d = *mpData;
    // Clears the choice of an earlier run, which a dismissed menu would otherwise return again.
    d.nLastChosen = 0;
    ++g_nPopupExecute;
    uint16_t nAnswer = 0;
    if (DialogTestHook::AnswerPopupMenu(*this, nAnswer)) {
        // Keeps the order of a menu that is really shown. The result still comes from nLastChosen,
        // so an answer naming a disabled or unknown item gives 0.
        Activate();
        if (nAnswer) SelectItem(nAnswer);
        Deactivate();
    } else if (DialogTestHook::NoUserToAnswer()) {
        DialogTestHook::ReportUnanswered("popup menu was not answered");
    } else {
        ImplGetQMenu()->exec(ImplScreenPos(pWindow, rPos));
    }
    --g_nPopupExecute;
    return d.nLastChosen;
}

namespace {
// Removes the window list (and the separator in front of it) from the end
// of a window menu.
void RemoveWindowList(PopupMenu& rMenu)
{
    // n becomes the number of items to keep. For two commands, a separator and two windows it
    // falls from 5 to 3, then to 2 for the separator, and the last three items are removed.
    uint16_t n = rMenu.GetItemCount();
    while (n > 0 && rMenu.GetItemId(n - 1) >= MENU_MDI_FIRST_ID)
        --n;
    // The first condition holds only if window entries were found, so a separator at the end of a
    // menu without them stays.
    if (n < rMenu.GetItemCount() && n > 0 && rMenu.GetItemType(n - 1) == MENUITEM_SEPARATOR) --n;
    while (rMenu.GetItemCount() > n)
        rMenu.RemoveItem(rMenu.GetItemCount() - 1);
}
} // namespace

// Switching on adds nothing yet; the entries appear when the menu is next opened. Switching off
// removes them at once.
void PopupMenu::SetMDIWindowList(bool bOn)
{
    if (!bOn && mpData->bMDIList) RemoveWindowList(*this);
    mpData->bMDIList = bOn;
}

bool PopupMenu::IsMDIWindowList() const
{
    return mpData->bMDIList;
}

void PopupMenu::ImplUpdateMDIWindowList()
{
    if (!mpData->bMDIList) return;
    RemoveWindowList(*this);
    auto& items = mpData->aItems;
    bool bFirst = true;
    for (uint16_t i = 0; i < MDIWindow::ImplGetCount() && i < 0xFF; ++i) {
        MDIWindow* w = MDIWindow::ImplGet(i);
        // Hidden windows are left out but still use up an index, so ids may have gaps: with window
        // 0 hidden, the entries start at MENU_MDI_FIRST_ID + 1. Chosen depends on this.
        if (!w || !w->IsVisible()) continue;
        // Set once, before the first entry, and not at all when the menu has no other items to
        // divide from the list.
        if (bFirst && !items.empty()) InsertSeparator();
        bFirst = false;
        const uint16_t nId = static_cast<uint16_t>(MENU_MDI_FIRST_ID + i);
        InsertItem(nId, LiteralMenuText(w->GetText()), MIB_CHECKABLE);
        CheckItem(nId, w->IsActive());
    }
}

MenuBar::MenuBar() : Menu(true) {}

MenuBar::MenuBar(const ResId& rResId) : Menu(true)
{
    rResId.SetRT(RSC_MENU);
    ResMgr* pMgr = rResId.GetManager();
    if (const ResEntry* e = pMgr ? pMgr->Lookup(rResId.GetRT(), rResId.GetId()) : nullptr)
        ImplLoad(*e);
    else
        ResMgr::ReportMissing("no menu " + std::to_string(rResId.GetId()));
}

// The copy is not shown anywhere until ShowIn is called for it.
MenuBar::MenuBar(const MenuBar& rMenu) : Menu(true)
{
    Menu::operator=(rMenu);
}

MenuBar::~MenuBar()
{
    // Done while the items still exist, because their actions have to be taken off the bar. It
    // also clears the host's property, which would otherwise keep a pointer to this object.
    ImplShowIn(nullptr);
}

// Moves the bar to another host, or only takes it down when pHost is null. The host's "svMenuBar"
// property holds the address of the MenuBar shown there, so that the next one can find it.
void MenuBar::ImplShowIn(QMenuBar* pHost)
{
    MenuData& d = *mpData;
    if (d.pHost) {
        for (auto& p : d.aItems)
            d.pHost->removeAction(p->pAction);
        d.pHost->setProperty("svMenuBar", QVariant());
    }
    d.pHost = pHost;
    if (!pHost) return;
    // The bar shown there before leaves it.
    if (auto* pOther = reinterpret_cast<MenuBar*>(pHost->property("svMenuBar").value<quintptr>()))
        if (pOther != this) pOther->mpData->pHost = nullptr;
    pHost->clear();
    for (auto& p : d.aItems)
        pHost->addAction(p->pAction);
    pHost->setProperty("svMenuBar", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// A null window, or one without a main window, takes the bar down.
void MenuBar::ShowIn(WorkWindow* pWindow)
{
    QMainWindow* pMain = pWindow ? pWindow->ImplGetMainWindow() : nullptr;
    ImplShowIn(pMain ? pMain->menuBar() : nullptr);
}

QMenuBar* MenuBar::ImplGetHost() const
{
    return mpData->pHost.data();
}

} // namespace SV
