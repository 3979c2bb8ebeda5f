// Controls: acquiring, hiding, switching and closing them, the mouse
// control's tool box items and mouse modes reaching the document windows,
// parts of controls, the control menu and the control's menu window with
// its sections and scrolling.

#include "framework/data/study.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/panels/ctl_panel_window.h"
#include "framework/tests/support/window_fixture.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Pt = SV::T_POINT<short>;
using Sz = SV::T_SIZE<short>;

// Lists the item ids by position, so comparing the result checks order as well as content. A
// separator comes out as id 0, which is why expected lists such as {2001, 0, 2004, ...} contain
// zeros.
std::vector<int> Ids(const SV::ToolBox* box)
{
    std::vector<int> ids;
    for (uint16_t i = 0; i < box->GetItemCount(); ++i)
        ids.push_back(box->GetItemId(i));
    return ids;
}
std::vector<int> Ids(const SV::Menu* menu)
{
    std::vector<int> ids;
    for (uint16_t i = 0; i < menu->GetItemCount(); ++i)
        ids.push_back(menu->GetItemId(i));
    return ids;
}
// Compares whole lines, not substrings: "Mouse Control mouse 1901 Gel" is not found by searching
// for "Mouse Control mouse 1901". It says nothing about how often or in what order lines were
// logged.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Starts each test with an active study, one document mode with id 10 whose windows are named
// "Gel", and two controls that the tests reach as 1501 (mouse) and 1502 (plain). No evaluation is
// open at first; tests that need one call OpenEvaluation, and several rely on there being none.
class WindowControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Study* study = app.AddStudy("Gel Study", 3000, 3000, 1001, 0, {});
        app.GetStudyList()->SetActiveStudy(study);
        image = app.AddModeDocument(10, "Image", 1, 0x4);
        image->windowName = "Gel";
        mouse = app.LinkControl("Mouse Control");
        plain = app.LinkControl("Plain Control");
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body but
        // still runs TearDown, which therefore has to cope with a half prepared fixture.
        ASSERT_TRUE(mouse && plain);
        app.InitStudyMenu();
        app.SetAppMenu();
        app.window->SetOutputSizePixel(Sz(1000, 700));
        // Drops the lines logged while the fixture was being built. The log is reached through the
        // class, not through app, so a test must empty it before the step it wants to observe.
        WindowApp::TakeControlLog();
    }
    // Clears the active evaluation before deleting anything, so the application does not go on
    // pointing at a deleted one.
    void TearDown() override
    {
        app.SetActive(nullptr);
        // Walks a copy of the list, because RemoveXData changes the original during the loop. Each
        // evaluation is taken out of the list before it is deleted, so the list does not hold a
        // dangling pointer.
        for (XData* d : std::vector<XData*>(app.GetXDataList())) {
            app.RemoveXData(d);
            delete d;
        }
    }
    // An evaluation with the image document's window.
    XData* OpenEvaluation()
    {
        XData* data = image->NewDoc(nullptr, nullptr);
        if (!data) return nullptr;
        const auto& list = app.GetXDataList();
        // Registers the evaluation unless NewDoc has already done so; a second entry would make
        // TearDown delete the same object twice.
        if (std::find(list.begin(), list.end(), data) == list.end()) app.AddXData(data);
        // 10 is the id the document mode got in SetUp. The window is shown before the evaluation
        // becomes active, so the activation already finds a window to work with.
        app.ShowDocData(10, data);
        app.SetActive(data);
        return data;
    }
    // True when both evaluation menus and the control tool box show the check mark. A false result
    // means that at least one of the three lacks it, not that all three do.
    bool EvaluationItemChecked(uint16_t id)
    {
        return app.GetAppSubMenu(APPMENU_EVALUATION)->IsItemChecked(id) &&
               app.GetAppSubMenu(APPMENU_INIT_EVALUATION)->IsItemChecked(id) &&
               app.GetControlToolBox()->IsItemChecked(id);
    }

    WindowApp app;
    // These three pointers are borrowed: TearDown deletes evaluations but neither the document
    // mode nor the controls.
    ModeDocument* image = nullptr;
    XControl* mouse = nullptr;
    XControl* plain = nullptr;
};

TEST_F(WindowControlTest, AcquiredMouseControlShowsItsColumnItsMouseItemsAndResetsCutArea)
{
    XData* data = OpenEvaluation();
    ASSERT_NE(data, nullptr);
    // Puts the mouse into cut area first, so that the 1901 found after the acquire must come from
    // the acquire itself. ChangeMouse is overloaded: this form takes a mode id, another takes a
    // document window.
    app.ChangeMouse(static_cast<unsigned short>(1905));
    WindowApp::TakeControlLog();
    // Emptied after the change to 1905, which would otherwise leave its own entry and break the
    // exact comparison with {"1901 Gel"} below.
    image->modes.clear();

    EXPECT_TRUE(app.AcquireXCtl(1501));
    EXPECT_EQ(app.ActiveXCtl(), mouse);
    EXPECT_EQ(app.ActiveMouseCtl(), mouse);
    EXPECT_TRUE(mouse->IsOpen());
    EXPECT_TRUE(EvaluationItemChecked(1501));

    // Its column stands at the right edge of the main window.
    CtlMenuWindow* column = mouse->GetMenuWindow();
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->IsVisible());
    const Sz out = app.window->GetOutputSizePixel();
    EXPECT_EQ(column->GetPosPixel(),
              Pt(short(out.Width() - app.window->GetControlWidth()), app.window->GetBoxHeight()));
    EXPECT_EQ(column->GetCaption(), SV::String("Measuring Tools"));

    // The mouse box: the mouse modes, a separator and the control's own.
    EXPECT_EQ(Ids(app.GetMouseToolBox()),
              (std::vector<int>{1901, 1902, 1903, 1904, 1905, 0, 1910, 1911}));
    ASSERT_NE(app.GetCtlMouseBox(), nullptr) << "the control's own box";
    EXPECT_EQ(Ids(app.GetCtlMouseBox()), (std::vector<int>{1910, 1911}));
    EXPECT_FALSE(app.GetCtlMouseBox()->IsVisible());
    EXPECT_EQ(app.GetMouseMode(), 1901) << "cut area falls back to select";
    EXPECT_TRUE(app.IsMouseItemChecked(1901));
    EXPECT_FALSE(app.IsMouseItemChecked(1905));
    // An entry is the mode id followed by the window's name. Comparing the whole vector also
    // proves that the one open window was told the new mode exactly once.
    EXPECT_EQ(image->modes, std::vector<std::string>{"1901 Gel"});
    const auto log = WindowApp::TakeControlLog();
    EXPECT_TRUE(Has(log, "Mouse Control activate Gel")) << log.size();
    EXPECT_TRUE(Has(log, "Mouse Control mouse 1901 Gel"));
    EXPECT_TRUE(Has(log, "Mouse Control message 3"));
    EXPECT_TRUE(Has(log, "Mouse Control message 1002"));
}

TEST_F(WindowControlTest, ChoosingTheActiveControlAgainTogglesItsColumn)
{
    // AcquireXCtl answers whether the control is showing afterwards, not whether it is active. The
    // three calls give true (opened), false (hidden but still active) and true (shown again).
    ASSERT_TRUE(app.AcquireXCtl(1501));
    EXPECT_FALSE(app.AcquireXCtl(1501));
    EXPECT_FALSE(mouse->IsVisible());
    EXPECT_FALSE(EvaluationItemChecked(1501));
    // Hiding gives the column's width back to the main window although the control stays open.
    EXPECT_EQ(app.window->GetControlWidth(), 0);
    EXPECT_EQ(app.ActiveXCtl(), mouse) << "hidden, not closed";
    EXPECT_TRUE(app.AcquireXCtl(1501));
    EXPECT_TRUE(mouse->IsVisible());
    EXPECT_TRUE(EvaluationItemChecked(1501));
}

// Follows two roles that can be held by different controls. Acquiring 1502 ends the mouse
// control's window, yet it remains the active mouse control and logs no deactivation. That comes
// when the plain control is closed, which clears both roles. CloseXCtl returns false in this
// normal case too, so false is no sign of failure.
TEST_F(WindowControlTest, PlainControlReplacesTheActiveOneAndLeavesTheMouseControl)
{
    ASSERT_NE(OpenEvaluation(), nullptr);
    ASSERT_TRUE(app.AcquireXCtl(1501));
    WindowApp::TakeControlLog();

    EXPECT_TRUE(app.AcquireXCtl(1502));
    EXPECT_EQ(app.ActiveXCtl(), plain);
    EXPECT_EQ(app.ActiveMouseCtl(), mouse);
    EXPECT_FALSE(mouse->IsOpen()) << "the previous control is terminated";
    // A terminated control has no menu window, so a pointer fetched from GetMenuWindow earlier
    // must not be used past this point.
    EXPECT_EQ(mouse->GetMenuWindow(), nullptr);
    EXPECT_FALSE(EvaluationItemChecked(1501));
    EXPECT_TRUE(EvaluationItemChecked(1502));
    ASSERT_NE(plain->GetMenuWindow(), nullptr);
    EXPECT_EQ(plain->GetMenuWindow()->GetCaption(), SV::String("Plain Control"));
    auto log = WindowApp::TakeControlLog();
    EXPECT_TRUE(Has(log, "Mouse Control check mouse menu"));
    EXPECT_FALSE(Has(log, "Mouse Control deactivate Gel"));

    // Closing leaves no control and hands the mouse back to the modes.
    EXPECT_FALSE(app.CloseXCtl(plain));
    EXPECT_EQ(app.ActiveXCtl(), nullptr);
    EXPECT_EQ(app.ActiveMouseCtl(), nullptr);
    EXPECT_FALSE(plain->IsOpen());
    EXPECT_FALSE(EvaluationItemChecked(1502));
    // The separator and the control's items 1910 and 1911 are gone again; just the five mouse
    // modes remain.
    EXPECT_EQ(Ids(app.GetMouseToolBox()), (std::vector<int>{1901, 1902, 1903, 1904, 1905}));
    EXPECT_EQ(app.window->GetControlWidth(), 0);
    log = WindowApp::TakeControlLog();
    EXPECT_TRUE(Has(log, "Mouse Control deactivate Gel"));

    // An id no control owns just closes the active control.
    ASSERT_TRUE(app.AcquireXCtl(1501));
    EXPECT_FALSE(app.AcquireXCtl(1777));
    EXPECT_EQ(app.ActiveXCtl(), nullptr);
    EXPECT_FALSE(mouse->IsOpen());
}

TEST_F(WindowControlTest, MouseModeReachesEveryDocumentWindowOfEveryEvaluation)
{
    XData* first = OpenEvaluation();
    XData* second = OpenEvaluation();
    // The two evaluations must be distinct objects, since their windows share the name "Gel" and
    // the doubled entries below could not otherwise be told from one window notified twice.
    ASSERT_TRUE(first && second && first != second);
    ASSERT_TRUE(app.AcquireXCtl(1501));
    image->modes.clear();
    WindowApp::TakeControlLog();

    app.ChangeMouse(static_cast<unsigned short>(1902));
    // One entry for each evaluation's window. The active evaluation is the second one, so the
    // first is reached without being active.
    EXPECT_EQ(image->modes, (std::vector<std::string>{"1902 Gel", "1902 Gel"}));
    auto log = WindowApp::TakeControlLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("Mouse Control mouse 1902 Gel")), 2);
    EXPECT_TRUE(Has(log, "Mouse Control message 1002"));
    // The modes exclude each other: choosing 1902 must also take the check mark from whichever
    // mode had it before.
    for (uint16_t id : {1901, 1902, 1903, 1904, 1905})
        EXPECT_EQ(app.IsMouseItemChecked(id), id == 1902) << id;

    // Choosing a mode in the mouse box goes the same way.
    ASSERT_TRUE(app.GetMouseToolBox()->ClickItem(1910));
    // 1910 is one of the control's own items, not one of the five modes, and still becomes the
    // current mouse mode and is sent to the windows.
    EXPECT_EQ(app.GetMouseMode(), 1910);
    EXPECT_EQ(image->modes.back(), "1910 Gel");

    // A new window gets the current mode alone.
    image->modes.clear();
    // The overload for a window sends the current mode to that window. Two windows are open, so a
    // single entry shows that the other one was left alone.
    app.ChangeMouse(first->GetDocWindow(10));
    EXPECT_EQ(image->modes, std::vector<std::string>{"1910 Gel"});
}

TEST_F(WindowControlTest, OnlyAControlWithAnIdOfItsOwnKeepsAPart)
{
    // A local evaluation that is not added to the application's list, so TearDown does not touch
    // it.
    XData data(&app, 1, true);
    // -1 stands for a control without an id of its own. Such a control creates no part, and
    // CreateMissingDocData accordingly leaves the evaluation's list empty.
    EXPECT_EQ(plain->NewDocData(-1, &data), nullptr);
    EXPECT_EQ(plain->GetUniqueXIds(), std::vector<short>{-1});
    plain->CreateMissingDocData(data);
    EXPECT_TRUE(data.GetDocDataList().empty());

    XDocData* part = mouse->NewDocData(21, &data);
    ASSERT_NE(dynamic_cast<XCtlData*>(part), nullptr);
    // The part holds one window position for each document in the application's list, so the
    // field's size follows that list and is not a fixed number.
    EXPECT_EQ(dynamic_cast<XCtlData*>(part)->GetWindowPosField().size(), app.GetXDocList()->size());
    // The test received the part from NewDocData and has not put it into the evaluation's list, so
    // it deletes it itself.
    delete part;
}

TEST_F(WindowControlTest, AutomaticRestoreIsReadAtAcquireAndWrittenAtTerminate)
{
    // mkstemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. The descriptor is closed because the configuration opens the file by
    // its path.
    char path[] = "/tmp/window-prefs-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    SV::Config prefs{SV::String(path)};
    // The preferences are set through the class and so apply beyond the one control under test.
    // They point at the local prefs until the application's own configuration is put back below.
    XAppExtension::SetPreferences(&prefs);

    ASSERT_TRUE(app.AcquireXCtl(1501));
    EXPECT_FALSE(mouse->HasAllFlags(XControl::FLAG_AUTO_RESTORE)) << "missing key: off";
    ASSERT_FALSE(app.CloseXCtl(mouse));
    prefs.SetGroup(SV::String("Mouse Control"));
    // The group is named after the control. The default "?" tells a key that was never written
    // from one written as "0".
    EXPECT_EQ(prefs.ReadKey(SV::String("AutoRestore"), SV::String("?")), SV::String("0"));

    // Written while the control is closed. Closing stores the flag's current state, so a value
    // written while the control was open would be overwritten before the next acquire could read
    // it.
    prefs.WriteKey(SV::String("AutoRestore"), SV::String("1"));
    ASSERT_TRUE(app.AcquireXCtl(1501));
    EXPECT_TRUE(mouse->HasAllFlags(XControl::FLAG_AUTO_RESTORE));
    app.CloseXCtl(mouse);
    // Put back before prefs goes out of scope, so that no later acquire or close uses a
    // configuration that no longer exists.
    XAppExtension::SetPreferences(app.GetPreferencesConfig());
    std::remove(path);
}

TEST_F(WindowControlTest, ControlMenuOffersWhatFitsTheControlAndRunsTheChoice)
{
    XData* data = OpenEvaluation();
    ASSERT_NE(data, nullptr);
    std::vector<std::vector<int>> offered;
    std::vector<bool> saveEnabled;
    // Captured by reference in the hook, so assigning a new id before the next XCtlMenu call
    // changes which item that menu run chooses.
    uint16_t answer = 2006;
    SV::DialogTestHook::Answers answers;
    // Stands in for the user: records what the menu offers and returns the id of the chosen item.
    // The state of 2007 is read here because the menu is at hand just for the duration of the
    // call.
    answers.OnPopupMenu([&](SV::PopupMenu& menu) {
        offered.push_back(Ids(&menu));
        saveEnabled.push_back(menu.IsItemEnabled(2007));
        return answer;
    });

    // Not acquired: "Acquire" offered; configuration items only with 0x40.
    plain->SetFlags(XControl::FLAG_CONFIG_MENU, false);
    app.XCtlMenu(plain, Pt(10, 10));
    ASSERT_EQ(offered.size(), 1u);
    // 2007 and 2008 are listed even without the flag, but 2007 is disabled, which is why the list
    // and the enabled state are recorded separately.
    EXPECT_EQ(offered[0], (std::vector<int>{2001, 0, 2004, 2005, 2006, 0, 2007, 2008}));
    EXPECT_FALSE(saveEnabled[0]);
    EXPECT_TRUE(plain->HasAllFlags(XControl::FLAG_AUTO_RESTORE)) << "toggled by the choice";

    // Acquired and without window positions: "Close", no position items.
    ASSERT_TRUE(app.AcquireXCtl(1501));
    mouse->SetFlags(XControl::FLAG_NO_WINDOW_POS, true);
    answer = 2002;
    app.XCtlMenu(mouse, Pt(10, 10));
    ASSERT_EQ(offered.size(), 2u);
    // Without window positions 2004, 2005 and 2006 disappear together with one separator, so no
    // two separators stand next to each other.
    EXPECT_EQ(offered[1], (std::vector<int>{2002, 0, 2007, 2008}));
    EXPECT_TRUE(saveEnabled[1]) << "with an evaluation and flag 0x40";
    EXPECT_EQ(app.ActiveXCtl(), nullptr) << "Close closed the control";
    mouse->SetFlags(XControl::FLAG_NO_WINDOW_POS, false);
}

// A single click opens the control menu and leaves the control active; a double click closes the
// control without going through the menu.
TEST_F(WindowControlTest, ClickOnTheControlsBitmapOpensItsMenuDoubleClickClosesIt)
{
    ASSERT_TRUE(app.AcquireXCtl(1501));
    int menus = 0;
    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([&](SV::PopupMenu&) {
        ++menus;
        // 0 means that nothing was chosen, so the control has to be still active after the menu.
        return uint16_t(0);
    });
    SV::Window* bitmap = mouse->GetMenuWindow()->GetBitmapWindow();
    ASSERT_NE(bitmap, nullptr);
    // Without an evaluation the panels are disabled, the bitmap is not.
    EXPECT_FALSE(mouse->IsEnabled());
    SV::TestSupport::MouseDown(*bitmap, Pt(5, 5), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*bitmap, Pt(5, 5), SV::MOUSE_LEFT);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(app.ActiveXCtl(), mouse);
    // The last argument marks the press as a double click. No release follows, because closing the
    // control takes away its menu window, and the bitmap window must not be used afterwards.
    SV::TestSupport::MouseDown(*bitmap, Pt(5, 5), SV::MOUSE_LEFT, true);
    EXPECT_EQ(app.ActiveXCtl(), nullptr);
}

// A window that says when it is destroyed.
class Tracked : public SV::Window
{
public:
    Tracked(SV::Window* parent, bool* gone) : SV::Window(parent, 0), gone_(gone) {}
    ~Tracked() override { *gone_ = true; }

private:
    // Belongs to the test and must outlive the window, since the destructor writes through it.
    bool* gone_;
};

class WindowColumnTest : public ::testing::Test
{
protected:
    // The column is built directly on the main window with no control behind it, so these tests
    // exercise its layout alone.
    WindowColumnTest() : column(app.window, nullptr) { column.Show(); }
    // An item of the column at y with a height (given position and size).
    SV::Window* Item(short y, short height, bool* gone = nullptr)
    {
        SV::Window* w =
            gone ? new Tracked(column.GetCanvas(), gone) : new SV::Window(column.GetCanvas(), 0);
        // With these flags the column takes the given position and size and owns the window:
        // RemoveItem destroys it. Windows on the stack must therefore not be added this way.
        column.AddItem(w, Pt(0, y), Sz(100, height), 0x10 | 0x20 | 0x40 | 0x80);
        return w;
    }

    // Declared before column because the column is constructed with app.window; members are
    // destroyed in reverse order, so the column also goes before the application.
    WindowApp app;
    CtlMenuWindow column;
};

TEST_F(WindowColumnTest, OverlappingItemsShareASectionAndSectionsScrollWhole)
{
    Item(0, 100);
    Item(50, 100); // overlaps the first: same section
    Item(200, 80);
    Item(300, 300);
    column.InitSection();
    using Section = std::pair<int32_t, int32_t>; // height, top
    // A section reaches down to the top of the next one, gaps included. The first two items span 0
    // to 150, but the next item starts at 200, so the height is 200. The second section runs from
    // 200 to 300, which gives 100. The last has no successor and keeps its item's 300. Together
    // they make the canvas height of 600.
    EXPECT_EQ(column.GetSections(), (std::vector<Section>{{200, 0}, {100, 200}, {300, 300}}));
    EXPECT_EQ(column.GetItems()[1].sectionTop, 0);
    // An item's offset counts from the top of its section: 50 - 0 = 50.
    EXPECT_EQ(column.GetItems()[1].offset, 50);
    EXPECT_EQ(column.GetCanvas()->GetSizePixel().Height(), 600);

    // Everything fits: no spin button.
    column.SetSizePixel(Sz(180, 800));
    column.Resize();
    EXPECT_FALSE(column.IsSpinVisible());
    EXPECT_EQ(column.GetLastVisibleSection(), 2);

    // Too little room: whole sections from the top, the spin button below.
    column.SetSizePixel(Sz(180, 400));
    column.Resize();
    EXPECT_TRUE(column.IsSpinVisible());
    EXPECT_EQ(column.GetFirstVisibleSection(), 0);
    // Sections 0 and 1 need 200 + 100 = 300 of the 400; adding section 2 would need 600, so it is
    // left out whole instead of being cut off.
    EXPECT_EQ(column.GetLastVisibleSection(), 1);
    // SpinUp moves on to the later sections and SpinDown back to the earlier ones. Section 2 with
    // section 1 before it would need 300 + 100 = 400, leaving no room for the spin button in a
    // column 400 high. So section 2 stands alone and the canvas moves up by its top, 300.
    column.SpinUp(nullptr);
    EXPECT_EQ(column.GetFirstVisibleSection(), 2) << "the last section and what fits before it";
    EXPECT_EQ(column.GetCanvas()->GetPosPixel(), Pt(0, -300));
    column.SpinDown(nullptr);
    EXPECT_EQ(column.GetFirstVisibleSection(), 0);
    EXPECT_EQ(column.GetCanvas()->GetPosPixel(), Pt(0, 0));
}

TEST_F(WindowColumnTest, ItemFlagsPlaceItemsAgainstTheColumnAndTheLastItem)
{
    SV::Window a(column.GetCanvas(), 0);
    a.SetPosSizePixel(Pt(7, 30), Sz(60, 40));
    column.AddItem(&a, Pt(0, 0), Sz(0, 0), 0x1); // own place and size
    // The expected places follow from a window at (7, 30) sized 60 by 40 in a column 180 wide:
    // below the last item 30 + 40 = 70, centred (180 - 60) / 2 = 60, at the right edge 180 - 60 =
    // 120. The y of 5 passed to AddItem counts just in the 0x4 case, as 30 + 5 = 35.
    struct Case
    {
        unsigned short flags;
        short x, y;
    } cases[] = {
        {0x1 | 0x100, 7, 70},   // below the last item
        {0x1 | 0x200, 60, 30},  // centred in 180
        {0x1 | 0x800, 120, 30}, // at the right edge
        {0x1 | 0x400, 0, 30},   // at the left edge
        {0x1 | 0x4, 7, 30 + 5}, // y relative to the window's own
    };
    for (const Case& c : cases) {
        SV::Window w(column.GetCanvas(), 0);
        w.SetPosSizePixel(Pt(7, 30), Sz(60, 40));
        column.AddItem(&w, Pt(0, 5), Sz(0, 0), c.flags);
        auto it = std::find_if(column.GetItems().begin(), column.GetItems().end(),
                               [&w](const CtlMenuWindow::CtlItem& i) { return i.window == &w; });
        ASSERT_NE(it, column.GetItems().end());
        EXPECT_EQ(it->x, c.x) << c.flags;
        EXPECT_EQ(it->y, c.y) << c.flags;
        // Removed for two reasons: w dies at the end of this pass while the column lives on, and
        // the next case must again find the first window as the last item.
        column.RemoveItem(&w);
    }
    column.RemoveItem(&a);
}

TEST_F(WindowColumnTest, ShowAllItemsStartsAfterTheGivenItemMovedByTheOffset)
{
    // Five items top to bottom; each case hides from a start and shows the
    // rest again, then looks at which are visible.
    std::vector<SV::Window*> items;
    // Tops 30 apart with a height of 20 keep the items from overlapping. They are shown explicitly
    // so that each case starts with all five visible.
    for (short i = 0; i < 5; ++i) {
        items.push_back(Item(short(i * 30), 20));
        items.back()->Show();
    }
    // A child of the same canvas that is never added as an item, so being a child is not enough to
    // be found as the starting point.
    SV::Window stranger(column.GetCanvas(), 0);
    const struct
    {
        int from; // item index, -1 the stranger, -2 null
        int offset;
        std::vector<bool> shown;
    } cases[] = {
        {1, 0, {true, true, false, false, false}},    // after the item
        {1, -1, {true, false, false, false, false}},  // from the item itself
        {1, 2, {true, true, true, true, false}},      // the third item after it
        {4, 0, {true, true, true, true, true}},       // nothing after the last
        {1, 9, {true, true, true, true, true}},       // past the end
        {-1, 0, {false, false, false, false, false}}, // not among them: all
        {-2, 0, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SV::Window* from = c.from >= 0 ? items[size_t(c.from)] : c.from == -1 ? &stranger : nullptr;
        // Hiding starts at the item's index + offset + 1. For {1, 2} that is index 4, so just the
        // fifth item goes; {1, -1} gives index 1, the item itself; {1, 9} gives 11, past the end,
        // and hides nothing. A null or unknown start hides the whole list.
        column.ShowAllItems(false, from, c.offset);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->IsVisible(), c.shown[i]) << c.from << " " << c.offset << " " << i;
        // Showing from null covers the whole list, which also resets the items for the next case.
        column.ShowAllItems(true, nullptr, 0);
        for (SV::Window* w : items)
            EXPECT_TRUE(w->IsVisible());
    }
}

TEST_F(WindowColumnTest, RemovingAPanelsItemKeepsItsWindowOwnedItemsGo)
{
    bool panelGone = false, ownGone = false;
    Tracked* panelPart = new Tracked(column.GetCanvas(), &panelGone);
    // Added with a different set of flags than Item uses: here the column refers to the window
    // without owning it, as it must for the parts of a panel.
    column.AddItem(panelPart, Pt(0, 0), Sz(50, 20), 0x1 | 0x20 | 0x80);
    SV::Window* own = Item(40, 20, &ownGone);
    column.RemoveItem(panelPart);
    EXPECT_FALSE(panelGone);
    column.RemoveItem(own);
    EXPECT_TRUE(ownGone);
    EXPECT_TRUE(column.GetItems().empty());
    // Still the test's to delete, and it is deleted after the column has dropped the item. The
    // other window was destroyed by RemoveItem and must not be touched again.
    delete panelPart;
}

TEST_F(WindowControlTest, ScreenshotWithADocumentAndTheMouseControl)
{
    XData* data = OpenEvaluation();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.AcquireXCtl(1501));
    app.SetAppMenu();
    app.GetMouseToolBox()->CheckUncheckMouseItems(&app);
    app.window->Resize();
    // A fixed place and size, because the pixel rectangles counted at the end are derived from
    // them.
    if (XDocWin* w = data->GetDocWindow(10)) w->SetPosSizePixel(Pt(10, 10), Sz(500, 360));
    app.SetStatusText(SV::String("Gel opened"));
    // Lets pending events, painting among them, run before the window is captured.
    SV::TestSupport::ProcessEvents();
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    // An empty variable counts as unset, and the picture then goes to the test's temporary
    // directory. The string is built within the same expression because the temporary behind
    // c_str() ends with it.
    const std::string path =
        std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/main_window_control.png";
    // The picture is written before the check for a PNG reader, so it is produced even where the
    // pixel comparison has to be skipped.
    ASSERT_TRUE(SV::TestSupport::GrabToPng(*app.window, path.c_str()));
    // The document window's white output area stands where it was placed,
    // the grey workspace beside it.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(path)) << shot.Error();
    auto white = [](const VexaTest::PngImage::Rgb& c) {
        return c.r == 255 && c.g == 255 && c.b == 255;
    };
    // The rectangle lies inside the document window and measures 480 by 315, that is 151200
    // pixels. At least 95 percent, 143640, must be exceeded, which leaves some room for pixels of
    // another colour.
    EXPECT_GT(shot.CountPixels(20, 100, 500, 415, white), 480 * 315 * 95 / 100)
        << "the document's output area";
    // Starts to the right of the document window and stops short of the main window's right edge,
    // where the control's column stands and may contain white of its own.
    EXPECT_EQ(shot.CountPixels(520, 100, 800, 650, white), 0) << "nothing beside it";
}

TEST_F(WindowControlTest, ClosingTheMainWindowClosesEvaluationsAndReleasesTheControl)
{
    ASSERT_NE(OpenEvaluation(), nullptr);
    ASSERT_TRUE(app.AcquireXCtl(1501));
    // Shown first so that the visibility check after the refused close means something.
    app.window->Show();

    // An evaluation that may not close keeps everything as it was.
    app.allowClose = false;
    EXPECT_FALSE(app.window->Close());
    EXPECT_EQ(app.GetXDataList().size(), 1u);
    EXPECT_EQ(app.ActiveXCtl(), mouse);
    EXPECT_TRUE(app.window->IsVisible());

    app.allowClose = true;
    app.SetActive(nullptr);
    EXPECT_TRUE(app.window->Close());
    // A successful close empties the list itself, so TearDown finds no evaluations left to delete.
    EXPECT_TRUE(app.GetXDataList().empty());
    EXPECT_EQ(app.ActiveXCtl(), nullptr);
    EXPECT_FALSE(mouse->IsOpen());
}

TEST_F(WindowControlTest, ItemOptionsOpenTheControlMenuOrAskTheDocuments)
{
    std::vector<std::vector<int>> offered;
    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([&](SV::PopupMenu& menu) {
        offered.push_back(Ids(&menu));
        // Answers the menu with its Acquire item, which is how the option click on 1502 ends up
        // making the plain control active.
        return uint16_t(2001);
    });
    auto* controls = dynamic_cast<XToolBox*>(app.GetControlToolBox());
    ASSERT_NE(controls, nullptr);
    controls->OptionItem(1502);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].front(), 2001) << "the control menu of the plain control";
    EXPECT_EQ(app.ActiveXCtl(), plain) << "its Acquire item acquired it";

    app.GetMouseToolBox()->OptionItem(1902);
    // No evaluation is open here, so the request for a mode item goes to the document mode itself
    // and not to one of its windows.
    EXPECT_EQ(image->backMouse, std::vector<unsigned short>{1902});
}

// A panel that registers one child window as an item of the column.
class PartPanel : public CtlPanelWindow
{
public:
    PartPanel(SV::Window* parent, short height, bool* gone)
        : CtlPanelWindow(parent), child_(this, 0), gone_(gone)
    {
        SetSizePixel(Sz(170, height));
        // The position is relative to the panel. The column adds the panel's own top when it lists
        // the child: 0 + 10 = 10 in a first panel, 102 + 10 = 112 in one that starts at 102.
        child_.SetPosSizePixel(Pt(4, 10), Sz(60, 20));
    }
    ~PartPanel() override { *gone_ = true; }
    // Registers the child as an additional item beside the panel's own, so a panel of this class
    // contributes two entries to the column.
    void AddItems(CtlMenuWindow* menu) override { menu->AddPanelItem(this, &child_); }

private:
    SV::Window child_;
    bool* gone_;
};

// A control of the test program that stacks two panels with a separator.
class PanelControl : public XControl
{
public:
    PanelControl() : XControl(DynamicLibrary(), "", "Panels", 0) { SetName(SV::String("Panels")); }
    // The order of these calls is the order from top to bottom. The panels are children of the
    // control's window and are destroyed when the control is closed.
    void CreateControl() override
    {
        first = new PartPanel(GetWindow(), 100, &firstGone);
        AppendCtlPanel(first);
        AddSeparator(first);
        second = new PartPanel(GetWindow(), 150, &secondGone);
        AppendCtlPanel(second);
    }
    // Not cleared when the panels are destroyed, so these must not be followed after the control
    // is closed. The flags below remain readable because the control object outlives its panels.
    PartPanel* first = nullptr;
    PartPanel* second = nullptr;
    bool firstGone = false, secondGone = false;
};

TEST(WindowPanels, PanelsStackBelowEachOtherAndGoWithTheControl)
{
    WindowApp app;
    auto* control = new PanelControl;
    app.GetXCtlList()->Append(control);
    app.InitStudyMenu();
    ASSERT_TRUE(app.AcquireXCtl(control->GetFirstMenuId()));
    CtlMenuWindow* column = control->GetMenuWindow();
    ASSERT_NE(column, nullptr);

    // First panel at the top, the separator below it, the second panel
    // below the separator; each panel's child an item at its own place.
    EXPECT_EQ(control->first->GetParent(), column->GetCanvas());
    EXPECT_EQ(control->first->GetPosPixel(), Pt(0, 0));
    EXPECT_EQ(control->second->GetPosPixel(), Pt(0, 102));
    std::vector<std::pair<int, int>> items; // y, height
    for (const CtlMenuWindow::CtlItem& i : column->GetItems())
        items.emplace_back(i.y, i.height);
    // The separator is 2 high, so the second panel starts at 100 + 2 = 102. The entries at 10 and
    // 112 are the panels' children.
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{
                         {0, 100}, {10, 20}, {100, 2}, {102, 150}, {112, 20}}));
    EXPECT_EQ(control->GetPanelList().GetCount(), 2);
    column->RecalcSection();
    // Each child lies within its panel's span and shares its section, so the five items make three
    // sections.
    EXPECT_EQ(column->GetSections().size(), 3u) << "panel, separator, panel";
    EXPECT_FALSE(column->IsSpinVisible());

    EXPECT_FALSE(app.CloseXCtl(control));
    EXPECT_TRUE(control->firstGone);
    EXPECT_TRUE(control->secondGone);
    EXPECT_EQ(control->GetMenuWindow(), nullptr);
}

// Regression: a panel kept the evaluation it showed after the evaluation
// was closed, and the next update of the panel read the freed evaluation.
TEST(WindowPanels, PanelsForgetAClosedEvaluation)
{
    WindowApp app;
    auto* control = new PanelControl;
    app.GetXCtlList()->Append(control);
    app.InitStudyMenu();
    ASSERT_TRUE(app.AcquireXCtl(control->GetFirstMenuId()));
    auto* data = new XData(&app, 1, true);
    // A second evaluation that is never shown in the control, needed to prove that the panels
    // react to the end of their own evaluation and not of just any.
    auto* kept = new XData(&app, 1, true);
    control->ActivateData(data);
    ASSERT_EQ(control->first->GetData(), data);
    delete kept;
    EXPECT_EQ(control->first->GetData(), data) << "another evaluation changes nothing";
    // Deleting the evaluation must be enough by itself: nothing tells the control beforehand, yet
    // both panels and the control have to drop their pointers.
    delete data;
    EXPECT_EQ(control->first->GetData(), nullptr);
    EXPECT_EQ(control->second->GetData(), nullptr);
    EXPECT_EQ(control->GetXData(), nullptr);
    EXPECT_FALSE(app.CloseXCtl(control));
}

// A control with one panel wider than the column's start.
class WidePanelControl : public XControl
{
public:
    explicit WidePanelControl(short width)
        : XControl(DynamicLibrary(), "", "Wide", 0), width_(width)
    {
        SetName(SV::String("Wide"));
    }
    void CreateControl() override
    {
        panel = new PartPanel(GetWindow(), 100, &gone);
        // Replaces the width of 170 set by the PartPanel constructor, and does so before the panel
        // is appended, so that the column sees the final width.
        panel->SetSizePixel(Sz(width_, 100));
        AppendCtlPanel(panel);
    }
    PartPanel* panel = nullptr;
    bool gone = false;

private:
    short width_;
};

TEST(WindowPanels, APanelWiderThanTheColumnWidensItAndTheMainWindowKeepsIt)
{
    // A wider panel widens the column to its width and the frame, and the
    // main window keeps that width when the control becomes active again;
    // a narrow one leaves the main window's default column.
    struct Case
    {
        short panel;
        short column;
        short main;
    };
    // 250 exceeds the default column and gives 250 + 2 = 252 with the frame; 170 fits, so the
    // default of 183 stays. The panel keeps its own width in both cases and is not stretched to
    // the column.
    for (const Case& c : {Case{250, 252, 252}, Case{170, 183, 183}}) {
        WindowApp app;
        auto* control = new WidePanelControl(c.panel);
        app.GetXCtlList()->Append(control);
        app.InitStudyMenu();
        ASSERT_TRUE(app.AcquireXCtl(control->GetFirstMenuId()));
        CtlMenuWindow* column = control->GetMenuWindow();
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetOutputSizePixel().Width(), c.column) << c.panel;
        EXPECT_EQ(control->panel->GetSizePixel().Width(), c.panel);
        // Sets the control a second time, which makes the main window work out its control width
        // anew; it must arrive at the same value as the column.
        app.window->SetControl(control);
        EXPECT_EQ(app.window->GetControlWidth(), c.main) << c.panel;
        EXPECT_FALSE(app.CloseXCtl(control));
    }
}

// A control whose panels report their end to flags outside it.
class OutsideFlagsControl : public XControl
{
public:
    // The flags are passed in because the test deletes the control itself; flags kept as its
    // members, as in PanelControl, could not be read afterwards.
    OutsideFlagsControl(bool* first, bool* second)
        : XControl(DynamicLibrary(), "", "Outside", 0), first_(first), second_(second)
    {
        SetName(SV::String("Outside"));
    }
    void CreateControl() override
    {
        AppendCtlPanel(new PartPanel(GetWindow(), 100, first_));
        AppendCtlPanel(new PartPanel(GetWindow(), 120, second_));
    }

private:
    bool* first_;
    bool* second_;
};

TEST(WindowPanels, AControlDestroyedWhileAcquiredTakesItsPanelsOnce)
{
    // Deleting an acquired control without Terminate (as an unload at a
    // failure does) removes its panels from the column before the column
    // goes, and destroys each panel once.
    WindowApp app;
    bool firstGone = false, secondGone = false;
    SV::WorkWindow parent(nullptr);
    auto* control = new OutsideFlagsControl(&firstGone, &secondGone);
    // Acquired directly on a separate parent window and never added to the application's list, so
    // the test alone is responsible for deleting the control.
    control->Acquire(&parent);
    ASSERT_NE(control->GetMenuWindow(), nullptr);
    ASSERT_EQ(control->GetPanelList().GetCount(), 2);
    // Makes sure that panel items are really registered in the column; with an empty column the
    // deletion below would prove nothing about their removal.
    ASSERT_FALSE(control->GetMenuWindow()->GetItems().empty());
    DeleteExtension(control);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

} // namespace VEXA_UNITY_ID
} // namespace
