// Menus from resources and built by code: items, separators, state,
// handlers, popups run from a test.

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace {

using namespace SV;

// Records what the menu handlers saw: (menu, current item id).
class Handlers : public LinkHdl
{
public:
    int32_t Select(void* p)
    {
        auto* m = static_cast<Menu*>(p);
        aSelected.emplace_back(m, m->GetCurItemId());
        return 1;
    }
    int32_t Highlight(void* p)
    {
        aHighlighted.push_back(static_cast<Menu*>(p)->GetCurItemId());
        return 1;
    }
    int32_t Activate(void*)
    {
        ++nActivated;
        return 0;
    }
    std::vector<std::pair<Menu*, uint16_t>> aSelected;
    std::vector<uint16_t> aHighlighted;
    int nActivated = 0;
};

struct MenuTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
        pOld = Resource::SetResManager(&mgr);
    }
    void TearDown() override { Resource::SetResManager(pOld); }
    ResMgr mgr{"svtest"};
    ResMgr* pOld = nullptr;
};

// A bar from a resource: popups with items, separators, help texts,
// accelerators, disabled and checked items as the resource says.
TEST_F(MenuTest, BarFromResource)
{
    MenuBar bar(ResId(1000));
    ASSERT_EQ(bar.GetItemCount(), 2);
    EXPECT_EQ(bar.GetItemId(0), 1100);
    EXPECT_EQ(bar.GetItemText(1100).StdString(), "~File");
    PopupMenu* file = bar.GetPopupMenu(1100);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetParentMenu(), &bar);
    ASSERT_EQ(file->GetItemCount(), 4);
    EXPECT_EQ(file->GetItemType(2), MENUITEM_SEPARATOR);
    EXPECT_EQ(file->GetItemId(2), 0);
    EXPECT_EQ(file->GetItemType(0), MENUITEM_STRING);
    EXPECT_EQ(file->GetItemPos(1109), 3);
    EXPECT_EQ(file->GetItemPos(4711), MENU_ITEM_NOTFOUND);
    EXPECT_EQ(file->GetHelpText(1101).StdString(), "Open a file");
    EXPECT_EQ(file->GetAccelKey(1101), KeyCode(KEY_A + 14, KEY_MOD1));
    EXPECT_FALSE(file->IsItemEnabled(1104));
    EXPECT_TRUE(bar.GetPopupMenu(1600)->IsItemChecked(1601));

    // The toolkit shows the same: mnemonic, shortcut, state.
    QAction* open = file->ImplGetAction(1101);
    EXPECT_EQ(open->text(), "&Open...");
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_FALSE(file->ImplGetAction(1104)->isEnabled());
    EXPECT_EQ(file->ImplGetQMenu()->actions().size(), 4);
    EXPECT_TRUE(file->ImplGetQMenu()->actions()[2]->isSeparator());
}

// A "bitmap" attribute gives the item that picture beside its text, in
// nested popups too; one naming no bitmap leaves a plain text item.
TEST_F(MenuTest, ItemPicturesFromResource)
{
    PopupMenu menu(ResId(2100));
    ASSERT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItemType(0), MENUITEM_STRINGIMAGE);
    EXPECT_EQ(menu.GetItemText(2101).StdString(), "Left to right");
    EXPECT_FALSE(menu.ImplGetAction(2101)->icon().isNull());
    EXPECT_EQ(menu.GetItemType(1), MENUITEM_STRING) << "bitmap 1999 does not exist";
    EXPECT_TRUE(menu.ImplGetAction(2102)->icon().isNull());
    PopupMenu* more = menu.GetPopupMenu(2103);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->GetItemType(0), MENUITEM_STRINGIMAGE);
    EXPECT_FALSE(more->ImplGetAction(2104)->icon().isNull());
}

// A choice reaches the popup's own select handler, or the bar's when the
// popup has none; disabled items cannot be chosen.
TEST_F(MenuTest, SelectGoesToNearestHandler)
{
    MenuBar bar(ResId(1000));
    Handlers h;
    bar.ChangeSelectHdl(LINK(&h, Handlers, Select));
    PopupMenu* file = bar.GetPopupMenu(1100);
    PopupMenu* view = bar.GetPopupMenu(1600);

    EXPECT_TRUE(bar.SelectItem(1101));
    EXPECT_FALSE(bar.SelectItem(1104)) << "disabled";
    EXPECT_FALSE(bar.SelectItem(4711));
    view->ChangeSelectHdl(LINK(&h, Handlers, Select));
    EXPECT_TRUE(bar.SelectItem(1601));
    ASSERT_EQ(h.aSelected.size(), 2u);
    EXPECT_EQ(h.aSelected[0], std::make_pair(static_cast<Menu*>(&bar), uint16_t(1101)));
    EXPECT_EQ(h.aSelected[1], std::make_pair(static_cast<Menu*>(view), uint16_t(1601)));
    EXPECT_EQ(file->GetCurItemId(), 1101);

    // Highlighting bubbles up the same way.
    bar.ChangeHighlightHdl(LINK(&h, Handlers, Highlight));
    EXPECT_TRUE(bar.HighlightItem(1109));
    EXPECT_EQ(h.aHighlighted, std::vector<uint16_t>{1109});

    // The bar's own items: highlighted when their menu opens, not when the
    // bar merely marks one (as it stays marked after Escape closed the
    // menu, with no end of highlight to follow).
    h.aHighlighted.clear();
    bar.ImplGetAction(1100)->hover();
    EXPECT_TRUE(h.aHighlighted.empty()) << "a marked bar item is no highlight";
    emit file->ImplGetQMenu()->aboutToShow();
    EXPECT_EQ(h.aHighlighted, std::vector<uint16_t>{1100}) << "its menu opened";
    emit file->ImplGetQMenu()->aboutToHide();

    // A checked item stays as the program set it, whatever the toolkit does.
    EXPECT_TRUE(view->IsItemChecked(1601));
    EXPECT_TRUE(view->ImplGetAction(1601)->isChecked());
}

// Items built by code: insert at a position or appended, remove, enable,
// check, texts; position and id stay consistent.
TEST_F(MenuTest, EditingItems)
{
    PopupMenu m;
    m.InsertItem(10, "Ten");
    m.InsertItem(30, "Thirty", 0, MENU_APPEND);
    m.InsertItem(20, "Twenty", MIB_CHECKABLE, 1);
    m.InsertSeparator(0);
    m.InsertItem(20, "Duplicate"); // refused: ids are unique within a menu
    ASSERT_EQ(m.GetItemCount(), 4);
    const uint16_t ids[] = {0, 10, 20, 30};
    for (uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(m.GetItemId(i), ids[i]) << i;
    EXPECT_EQ(m.GetItemText(20).StdString(), "Twenty");

    m.RemoveItem(0);
    EXPECT_EQ(m.GetItemPos(30), 2);
    m.RemoveItem(99); // no such position: nothing
    EXPECT_EQ(m.GetItemCount(), 3);

    m.EnableItem(10, false);
    m.CheckItem(30);
    m.SetItemText(30, "A & B");
    EXPECT_FALSE(m.IsItemEnabled(10));
    EXPECT_TRUE(m.IsItemChecked(30));
    EXPECT_EQ(m.ImplGetAction(30)->text(), "A && B");
    EXPECT_EQ(m.ImplGetQMenu()->actions().size(), 3);
    EXPECT_EQ(m.ImplGetQMenu()->actions()[1], m.ImplGetAction(20)) << "toolkit order follows";

    m.SetAccelKey(10, KeyCode(KEYFUNC_UNDO));
    EXPECT_EQ(m.ImplGetAction(10)->shortcut(), QKeySequence(QKeySequence::Undo));

    Menu copy(m);
    copy.RemoveItem(0);
    EXPECT_EQ(m.GetItemCount(), 3) << "a copy has its own items";
    EXPECT_TRUE(copy.IsItemChecked(30));

    m.Clear();
    EXPECT_EQ(m.GetItemCount(), 0);
    EXPECT_TRUE(m.ImplGetQMenu()->actions().isEmpty());
}

// A popup run at a point is answered by the test; Execute returns the
// chosen id after Select ran.
TEST_F(MenuTest, PopupExecuteAnswered)
{
    PopupMenu m(ResId(2000));
    Handlers h;
    m.ChangeSelectHdl(LINK(&h, Handlers, Select));
    m.ChangeActivateHdl(LINK(&h, Handlers, Activate));
    DialogTestHook::Answers answers;
    answers.OnPopupMenu([](PopupMenu& p) {
        EXPECT_EQ(p.GetItemCount(), 3);
        return uint16_t(2002);
    });
    EXPECT_EQ(m.Execute(T_POINT<short>(10, 10)), 2002);
    ASSERT_EQ(h.aSelected.size(), 1u);
    EXPECT_EQ(h.aSelected[0].second, 2002);
    EXPECT_EQ(h.nActivated, 1);

    answers.OnPopupMenu([](PopupMenu&) { return uint16_t(0); });
    EXPECT_EQ(m.Execute(T_POINT<short>(10, 10)), 0) << "closed without a choice";
}

// Two bars take turns in one window's toolkit menu bar; neither is deleted
// by the toolkit and each shows its own items again.
TEST_F(MenuTest, BarsSwitchInOneHost)
{
    QMenuBar host;
    MenuBar main(ResId(1000));
    MenuBar init;
    init.InsertItem(1, "~Options");
    main.ImplShowIn(&host);
    EXPECT_EQ(host.actions().size(), 2);
    init.ImplShowIn(&host);
    ASSERT_EQ(host.actions().size(), 1);
    EXPECT_EQ(host.actions()[0], init.ImplGetAction(1));
    EXPECT_EQ(main.ImplGetHost(), nullptr);
    main.ImplShowIn(&host);
    EXPECT_EQ(host.actions().size(), 2);
    main.InsertItem(3000, "Document", 0, 1);
    EXPECT_EQ(host.actions()[1], main.ImplGetAction(3000)) << "a shown bar keeps the host in step";

    // In a work window the bar is the window's menu bar.
    WorkWindow w(nullptr);
    init.ShowIn(&w);
    ASSERT_TRUE(init.ImplGetHost());
    EXPECT_EQ(init.ImplGetHost()->actions().size(), 1);
    main.ShowIn(&w);
    EXPECT_EQ(init.ImplGetHost(), nullptr);
    EXPECT_EQ(main.ImplGetHost()->actions().size(), 3);
}

// A popup that is deleted while attached leaves no dangling pointer.
TEST_F(MenuTest, DeletedPopupDetaches)
{
    Menu bar;
    bar.InsertItem(1, "Edit");
    {
        PopupMenu edit;
        edit.InsertItem(11, "Undo");
        bar.SetPopupMenu(1, &edit);
        EXPECT_EQ(bar.GetPopupMenu(1), &edit);
    }
    EXPECT_EQ(bar.GetPopupMenu(1), nullptr);
    EXPECT_FALSE(bar.SelectItem(11));
}

} // namespace

namespace {

using namespace SV;

// The window menu lists the shown MDI windows after its own items and
// brings the chosen one to the top; its own select handler never sees them.
TEST_F(MenuTest, MDIWindowMenuListsWindows)
{
    WorkWindow main(nullptr);
    main.Show();
    MDIWindow a(&main), b(&main), hidden(&main);
    a.SetText("a.vdx");
    b.SetText("b.vdx");
    a.Show();
    b.Show();
    PopupMenu window;
    window.InsertItem(1701, "~Cascade");
    Handlers h;
    window.ChangeSelectHdl(LINK(&h, Handlers, Select));
    window.SetMDIWindowList();
    window.ImplUpdateMDIWindowList();
    window.ImplUpdateMDIWindowList(); // again: the list is replaced, not added
    ASSERT_EQ(window.GetItemCount(), 4);
    EXPECT_EQ(window.GetItemType(1), MENUITEM_SEPARATOR);
    EXPECT_EQ(window.GetItemText(window.GetItemId(2)).StdString(), "a.vdx");
    EXPECT_EQ(window.GetItemText(window.GetItemId(3)).StdString(), "b.vdx");
    EXPECT_TRUE(window.SelectItem(window.GetItemId(2)));
    EXPECT_TRUE(h.aSelected.empty());
    EXPECT_TRUE(window.SelectItem(1701));
    EXPECT_EQ(h.aSelected.size(), 1u);
    window.SetMDIWindowList(false);
    EXPECT_EQ(window.GetItemCount(), 1);
}

} // namespace

namespace {

using namespace SV;

// A select handler that takes away the menu it was chosen from: the whole
// bar, or the chosen item alone, as a rebuild of the program's menus does.
class Rebuilder : public LinkHdl
{
public:
    int32_t DeleteBar(void*)
    {
        ++nChosen;
        pBar.reset();
        return 1;
    }
    int32_t ClearPopup(void* p)
    {
        ++nChosen;
        static_cast<Menu*>(p)->Clear();
        return 1;
    }
    std::unique_ptr<MenuBar> pBar;
    int nChosen = 0;
};

// Regression: a menu bar deleted by the handler of one of its items while
// the toolkit still handled the key or click that chose it was freed under
// the running event (a crash in the menu's key handler). Deletion of a
// menu's toolkit parts waits until the event has returned.
TEST_F(MenuTest, DeletedWhileItsChoiceIsHandled)
{
    enum class How
    {
        ReturnKey,
        Click
    };
    struct Case
    {
        const char* pName;
        How eHow;
        bool bWholeBar;
    };
    const Case aCases[] = {{"Return deletes the bar", How::ReturnKey, true},
                           {"click deletes the bar", How::Click, true},
                           {"Return clears the popup", How::ReturnKey, false},
                           {"click clears the popup", How::Click, false}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        WorkWindow w(nullptr);
        w.Show();
        Rebuilder r;
        r.pBar = std::make_unique<MenuBar>(ResId(1000));
        r.pBar->ShowIn(&w);
        PopupMenu* pFile = r.pBar->GetPopupMenu(1100);
        ASSERT_TRUE(pFile);
        pFile->ChangeSelectHdl(c.bWholeBar ? LINK(&r, Rebuilder, DeleteBar)
                                           : LINK(&r, Rebuilder, ClearPopup));
        QMenu* pQMenu = pFile->ImplGetQMenu();
        QAction* pOpen = pFile->ImplGetAction(1101);
        ASSERT_TRUE(pQMenu && pOpen);
        QPointer<QMenu> menuAlive(pQMenu);
        QPointer<QAction> actionAlive(pOpen);
        pQMenu->popup(QPoint(20, 20));
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return pQMenu->isVisible(); }, 2000));
        if (c.eHow == How::ReturnKey) {
            pQMenu->setActiveAction(pOpen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(pQMenu, &press);
        } else {
            const QPoint at = pQMenu->actionGeometry(pOpen).center();
            QMouseEvent move(QEvent::MouseMove, at, pQMenu->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pQMenu, &move);
            QMouseEvent press(QEvent::MouseButtonPress, at, pQMenu->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pQMenu, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, pQMenu->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pQMenu, &release);
        }
        EXPECT_EQ(r.nChosen, 1) << "the item was chosen once";
        EXPECT_EQ(r.pBar == nullptr, c.bWholeBar);
        if (r.pBar) {
            EXPECT_EQ(r.pBar->GetPopupMenu(1100)->GetItemCount(), 0);
            EXPECT_EQ(pQMenu->actions().size(), 0) << "the items left the toolkit menu at once";
        }
        // Back in the event loop the toolkit parts that went are deleted.
        TestSupport::ProcessEventsUntil([&] { return actionAlive.isNull(); }, 2000);
        EXPECT_TRUE(actionAlive.isNull()) << "the removed item's action is deleted later";
        EXPECT_EQ(menuAlive.isNull(), c.bWholeBar)
            << "the deleted bar's popup goes with it, a popup that stays keeps its menu";
    }
}

} // namespace

namespace {

using namespace SV;

// What the toolkit shows of an action's text: "&x" marks x, "&&" is "&".
std::string Shown(const QAction* pAction)
{
    const QString t = pAction->text();
    std::string s;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '&' && i + 1 < t.size()) ++i;
        s += t[i].toLatin1();
    }
    return s;
}

// Regression: the Window menu showed a window whose title began with "~"
// without it ("~plate.tif" as "plate.tif", its first letter made the
// mnemonic). Items show "~~" as "~"; the window list shows every title as
// it is, whatever character it begins with.
TEST_F(MenuTest, WindowListAndDoubledMarksShowTextsAsTheyAre)
{
    PopupMenu menu;
    menu.InsertItem(1, "~Open");
    menu.InsertItem(2, "Save ~~ copy");
    menu.InsertItem(3, "A && B");
    EXPECT_EQ(menu.ImplGetAction(1)->text().toStdString(), "&Open");
    EXPECT_EQ(Shown(menu.ImplGetAction(2)), "Save ~ copy");
    EXPECT_EQ(Shown(menu.ImplGetAction(3)), "A && B");

    WorkWindow main(nullptr);
    main.Show();
    std::vector<std::string> titles = {"~plate.tif", "a&b.tif", "x.vd~", "~~", "&", "_1.tif"};
    for (char c = 'a'; c <= 'z'; ++c)
        titles.push_back(std::string(1, c) + "late16-res.tif");
    std::vector<std::unique_ptr<MDIWindow>> windows;
    for (const std::string& t : titles) {
        windows.push_back(std::make_unique<MDIWindow>(&main));
        windows.back()->SetText(String(t.c_str()));
        windows.back()->Show();
    }
    PopupMenu window;
    window.InsertItem(1701, "~Cascade");
    window.SetMDIWindowList();
    window.ImplUpdateMDIWindowList();
    ASSERT_EQ(window.GetItemCount(), titles.size() + 2);
    for (size_t i = 0; i < titles.size(); ++i) {
        const QAction* pAction = window.ImplGetAction(window.GetItemId(uint16_t(i + 2)));
        ASSERT_TRUE(pAction);
        EXPECT_EQ(Shown(pAction), titles[i]);
        EXPECT_FALSE(pAction->text().contains(QRegularExpression("(^|[^&])&([^&]|$)")))
            << titles[i] << ": no character of a title is a mnemonic";
    }
}

} // namespace
