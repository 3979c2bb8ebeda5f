// The main window: where its tool boxes, status bar, control area and
// document area lie, how wide the control area is, dropped files, the mouse
// tool box's items, and what a user sees of it.

#include "framework/tests/support/window_fixture.h"
#include "framework/x_ids.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

using Pt = SV::T_POINT<short>;
using Sz = SV::T_SIZE<short>;

// Builds a complete application with its main window and checks where the window puts its tool
// boxes, status bar, control column and document area. The layout tests set a size through
// SetOutput, read the real sizes back and compute the expected rectangles from them. Other tests
// on this class look at the mouse box's items, a dropped file and a screenshot. The two tests
// after them build their own application, one to load a study's document module and one to supply
// its own tool box resources. Windows, evaluations and handlers that live on a test's stack are
// taken out again before they go.
class WindowLayoutTest : public ::testing::Test
{
protected:
    // Sets the size of the output area, lets pending events run and then lays the window out once
    // more, so the expectations don't depend on when the platform delivers its size event.
    void SetOutput(short w, short h)
    {
        win().SetOutputSizePixel(Sz(w, h));
        SV::TestSupport::ProcessEvents();
        win().Resize();
    }
    XAppWin& win() { return *app.window; }
    // The main tool box's column is its calculated width plus 22. The display box test repeats
    // this sum, so a change to the margin has to be made in both places.
    short MainWidth() { return short(win().GetMainBox()->CalcWindowSizePixel().Width() + 22); }
    short EvaluationWidth()
    {
        // A visible push button widens the evaluation box by 100, from 186 to 286. A missing
        // button counts as a hidden one.
        SV::PushButton* b = win().GetEvaluationBox()->GetPushButton();
        return b && b->IsVisible() ? 286 : 186;
    }

    WindowApp app;
};

// The row is filled from both ends: the main box at the left, the evaluation box at the right, and
// the mouse box takes what is left. With w = 1000, c = 500 and e = 186 the mouse box starts at 500
// and is 314 wide.
TEST_F(WindowLayoutTest, ToolBoxesStatusBarAndDocumentAreaShareTheWindow)
{
    SetOutput(1000, 700);
    // The size is read back instead of reusing 1000 by 700, since the platform need not grant
    // exactly what was asked for.
    const Sz out = win().GetOutputSizePixel();
    const short w = out.Width(), h = out.Height();
    const short c = MainWidth(), e = EvaluationWidth();
    const short box = win().GetBoxHeight(), bar = win().GetBarHeight();
    // Heights of zero would let many of the position checks below hold for a collapsed row.
    ASSERT_GT(box, 0);
    ASSERT_GT(bar, 0);

    EXPECT_EQ(win().GetMainBox()->GetPosPixel(), Pt(0, 0));
    EXPECT_EQ(win().GetMainBox()->GetSizePixel(), Sz(c, box));
    EXPECT_EQ(win().GetStatusBar()->GetPosPixel(), Pt(0, short(h - bar)));
    EXPECT_EQ(win().GetStatusBar()->GetSizePixel(), Sz(w, bar));
    EXPECT_TRUE(win().GetMouseBox()->IsVisible());
    EXPECT_EQ(win().GetMouseBox()->GetPosPixel(), Pt(c, 0));
    EXPECT_EQ(win().GetMouseBox()->GetSizePixel(), Sz(short(w - e - c), box));
    EXPECT_EQ(win().GetEvaluationBox()->GetPosPixel(), Pt(short(w - e), 0));
    EXPECT_EQ(win().GetEvaluationBox()->GetSizePixel(), Sz(e, box));
    EXPECT_FALSE(win().GetPreviewBox()->IsVisible());
    EXPECT_FALSE(win().GetMouseItems()->IsVisible());

    // Without a control the document windows leave the control column free.
    EXPECT_EQ(win().GetMaxChildSize(), Sz(short(w - 185), short(h - box - bar)));
    // Right and bottom of a T_RECTANGLE are the last pixels inside it, so they are one less than
    // the size. For w = 1000 the width is 815 and the right edge 814.
    EXPECT_EQ(win().GetMDIRect(),
              SV::T_RECTANGLE<short>(0, 0, short(w - 186), short(h - box - bar - 1)));
    // The document area itself lies between tool boxes and status bar.
    EXPECT_EQ(win().GetMDIClientRectPixel(),
              SV::T_RECTANGLE<short>(0, box, short(w - 1), short(h - bar - 1)));

    // A hidden status bar gives its height to the documents.
    win().GetStatusBar()->Hide();
    // Resize is not called after hiding the bar, so the size for document windows has to follow
    // the bar's visibility by itself.
    EXPECT_EQ(win().GetMaxChildSize().Height(), short(h - box));
}

TEST_F(WindowLayoutTest, NarrowWindowHidesTheMouseBoxAndKeepsTheEvaluationBoxInView)
{
    SetOutput(420, 300);
    const short w = win().GetOutputSizePixel().Width();
    const short c = MainWidth(), e = EvaluationWidth();
    // Precondition of this test: with e = 186 the main box's column must be wider than 234, or the
    // mouse box would still have room at a width of 420.
    ASSERT_LT(w - c - e, 0) << "the main tool box is narrower than expected";
    EXPECT_FALSE(win().GetMouseBox()->IsVisible());
    // The evaluation box never starts left of 200. At w = 420 a width of 186 puts it at 234, while
    // a width of 286 would give 134 and is held at 200.
    EXPECT_EQ(win().GetEvaluationBox()->GetPosPixel().X(), std::max<short>(200, short(w - e)));
    EXPECT_TRUE(win().GetMainBox()->IsVisible());
}

TEST_F(WindowLayoutTest, PrintPreviewWindowReplacesTheToolBoxesAndFillsTheDocumentArea)
{
    SetOutput(1000, 700);
    const Sz out = win().GetOutputSizePixel();
    const short c = MainWidth(), box = win().GetBoxHeight(), bar = win().GetBarHeight();
    // The preview lives on this test's stack, so the main window has to let go of it before the
    // test returns; the call with nullptr below does that.
    SV::Window preview(&win(), 0);
    preview.Show();
    win().SetPreviewWindow(&preview);
    EXPECT_FALSE(win().GetMouseBox()->IsVisible());
    EXPECT_FALSE(win().GetEvaluationBox()->IsVisible());
    EXPECT_TRUE(win().GetPreviewBox()->IsVisible());
    EXPECT_EQ(win().GetPreviewBox()->GetPosPixel(), Pt(c, 0));
    // The preview box takes the room of both the mouse box and the evaluation box, but is at least
    // 200 wide even where less is left.
    EXPECT_EQ(win().GetPreviewBox()->GetSizePixel(),
              Sz(std::max<short>(200, short(out.Width() - c)), box));
    // One pixel stays free below the tool boxes, and the height gives it up again. With h = 700,
    // box = 40 and bar = 20 the preview starts at 41, is 639 high and ends right above the status
    // bar at 680.
    EXPECT_EQ(preview.GetPosPixel(), Pt(0, short(box + 1)));
    EXPECT_EQ(preview.GetSizePixel(), Sz(out.Width(), short(out.Height() - box - bar - 1)));

    win().SetPreviewWindow(nullptr);
    EXPECT_FALSE(win().GetPreviewBox()->IsVisible());
    EXPECT_TRUE(win().GetMouseBox()->IsVisible());
    EXPECT_TRUE(win().GetEvaluationBox()->IsVisible());
}

TEST_F(WindowLayoutTest, ControlWidthFollowsTheShownControl)
{
    SetOutput(1000, 700);
    const Sz out = win().GetOutputSizePixel();
    const short box = win().GetBoxHeight(), bar = win().GetBarHeight();
    XControl* control = app.LinkControl("Mouse Control");
    ASSERT_NE(control, nullptr);

    win().SetControl(control);
    // The control is set but not yet acquired here. Once it is acquired and shown, its width is
    // 180 instead.
    EXPECT_EQ(win().GetControlWidth(), 183);
    win().SetControl(nullptr);
    EXPECT_EQ(win().GetControlWidth(), 0);

    // Acquire comes before ShowControl, because the shown width is measured from the control's
    // menu window.
    control->Acquire(&win());
    win().ShowControl(control, true);
    EXPECT_EQ(win().GetControlWidth(), 180) << "measured from the control's menu window";
    ASSERT_TRUE(control->IsVisible());
    // The control's column at the right edge, from the tool boxes down to
    // the status bar; documents keep clear of it.
    EXPECT_EQ(control->GetMenuWindow()->GetPosPixel(), Pt(short(out.Width() - 180), box));
    EXPECT_EQ(control->GetMenuWindow()->GetSizePixel(), Sz(180, short(out.Height() - box - bar)));
    EXPECT_EQ(win().GetMaxChildSize().Width(), short(out.Width() - 180));
    // The last document column is the one just left of the control: for a width of 1000 the
    // control starts at 820 and the documents end at 819.
    EXPECT_EQ(win().GetMDIClientRectPixel().Right(), short(out.Width() - 180 - 1));

    win().ShowControl(control, false);
    EXPECT_FALSE(control->IsVisible());
    EXPECT_EQ(win().GetControlWidth(), 0);
    win().ShowControl(nullptr, true);
    EXPECT_EQ(win().GetControl(), nullptr);
    // With no control the free column of 185 is back, 5 wider than the control that was shown.
    EXPECT_EQ(win().GetMaxChildSize().Width(), short(out.Width() - 185));
    // Pairs with the Acquire above while the main window still exists.
    control->Terminate();
}

TEST_F(WindowLayoutTest, MouseBoxIsDisabledWithoutAnEvaluationAndChecksTheModeWithOne)
{
    XToolBox* box = win().GetMouseBox();
    // The count has to be right before the helper below is used, since for an empty box it would
    // report both states as true.
    ASSERT_EQ(box->GetItemCount(), 5) << "copied from the mouse items";
    auto state = [box](bool enabled) {
        for (uint16_t i = 0; i < box->GetItemCount(); ++i)
            if (box->IsItemEnabled(box->GetItemId(i)) != enabled) return false;
        return true;
    };
    EXPECT_TRUE(state(false)) << "a new main window starts with a disabled mouse box";

    box->CheckUncheckMouseItems(&app);
    EXPECT_TRUE(state(false));
    EXPECT_TRUE(box->IsEnabled()) << "the box stays enabled, its items do not";

    // The evaluation is gone before the fixture's application, so it must not stay active past the
    // end of this test.
    XData data(&app, 1, true);
    app.SetActive(&data);
    app.ChangeMouse(static_cast<unsigned short>(1903));
    // Checked by hand first, so that the loop below shows the application's mouse mode, 1903,
    // deciding the check marks and not what was checked before.
    box->CheckItem(ID_MOUSE_SELECT, true);
    box->CheckUncheckMouseItems(&app);
    EXPECT_TRUE(state(true));
    for (uint16_t id : {1901, 1902, 1903, 1904, 1905})
        EXPECT_EQ(box->IsItemChecked(id), id == 1903) << id;
    app.SetActive(nullptr);
}

TEST_F(WindowLayoutTest, ToolBoxItemsCopyWithTheirTextsHelpAndSeparators)
{
    SV::ToolBox source(&win(), SV::ResId(1000));
    XToolBox target(&win(), static_cast<unsigned short>(0));
    // An own item in front shows that copying appends and keeps what is there. The source's item i
    // is therefore found at position i + 1 of the target.
    target.InsertItem(7, SV::String("Own"));
    target.CopyItems(source);
    ASSERT_EQ(target.GetItemCount(), source.GetItemCount() + 1);
    for (uint16_t i = 0; i < source.GetItemCount(); ++i) {
        EXPECT_EQ(target.GetItemType(uint16_t(i + 1)), source.GetItemType(i));
        const uint16_t id = source.GetItemId(i);
        EXPECT_EQ(target.GetItemId(uint16_t(i + 1)), id);
        // Id 0 marks a separator, which has no id of its own by which to look up a text.
        if (id == 0) continue;
        EXPECT_EQ(target.GetItemText(id), source.GetItemText(id));
        EXPECT_EQ(target.GetHelpText(id), source.GetHelpText(id));
    }
    // A known text makes sure that the comparisons above did not merely match empty help texts.
    EXPECT_EQ(target.GetHelpText(ID_SAVE), SV::String("Save Evaluation"));
}

TEST_F(WindowLayoutTest, OptionHandlerSeesTheItemWhoseDropDownWasPressed)
{
    // Reads the option id from inside the handler, because it is set only while the handler runs;
    // after OptionItem returns it is 0 again.
    struct Seen : SV::LinkHdl
    {
        int32_t Option(XToolBox* box)
        {
            ids.push_back(box->GetCurOptionId());
            return 1;
        }
        std::vector<unsigned short> ids;
    } seen;
    XToolBox* box = win().GetMouseBox();
    SV::Link previous = box->ChangeOptionHdl(LINK(&seen, Seen, Option));
    EXPECT_TRUE(previous.IsSet()) << "the main window installs the mouse option handler";
    box->OptionItem(1902);
    EXPECT_EQ(seen.ids, std::vector<unsigned short>{1902});
    EXPECT_EQ(box->GetCurOptionId(), 0);
    // The handler object lives on this stack, so the main window's own handler is put back before
    // it goes.
    box->ChangeOptionHdl(previous);
}

TEST_F(WindowLayoutTest, DroppedFileWithoutOpenInterfaceOpensNothingAndShowsNoBox)
{
    // "Not processed" has no text of its own, so a drop before any module
    // installed its open/save interface shows nothing and opens nothing.
    std::vector<std::string> boxes;
    // While this object lives, message boxes are answered by the function below instead of waiting
    // for a user, and their texts are kept.
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&boxes](const SV::MessageInfo& m) {
        boxes.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    SV::DropEvent query(Pt(10, 10), SV::DROP_COPY);
    query.AddFile(SV::String("/data/gel.tim"));
    // The query judges what kind of thing is dragged: a file is accepted and plain text is not.
    // Whether the file can be opened shows only in the result of Drop.
    EXPECT_TRUE(win().QueryDrop(query));
    SV::DropEvent text(Pt(10, 10), SV::DROP_COPY);
    text.SetText(SV::String("just text"));
    EXPECT_FALSE(win().QueryDrop(text));

    SV::DropEvent drop(Pt(10, 10), SV::DROP_COPY);
    drop.AddFile(SV::String("/data/a.tim"));
    drop.AddFile(SV::String("/data/b.tim"));
    EXPECT_FALSE(win().Drop(drop));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(app.GetXDataList().empty());
}

TEST_F(WindowLayoutTest, ScreenshotShowsToolBoxesAndStatusBar)
{
    // What a user sees: main tool box with pictures, mouse modes, the
    // evaluation box at the right, status bar with its items.
    app.SetInitMenu();
    SetOutput(1000, 600);
    app.SetStatusText(SV::String("Ready"));
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    // An empty variable counts as unset. The string returned by TempDir lives until the end of
    // this statement, so its characters are copied in time.
    const std::string path =
        std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/main_window.png";
    // The picture is written before the check for a PNG reader, so it is there to look at even
    // where the test is then skipped.
    ASSERT_TRUE(SV::TestSupport::GrabToPng(win(), path.c_str()));
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(path)) << shot.Error();
    EXPECT_GT(
        shot.CountPixels(0, shot.Height() - 16, 60, shot.Height(), VexaTest::PngImage::IsDark), 20)
        << "the status text \"Ready\" at the bottom left";
    EXPECT_GT(shot.CountPixels(0, 20, 560, 56, VexaTest::PngImage::IsDark), 100)
        << "the pictures of the main tool box";
}

TEST(WindowDrop, DroppedImageOpensAsEvaluationAndBringsTheMainMenu)
{
    // Declared before the answers that refer to it. The first text recorded here explains a failed
    // drop further down.
    std::vector<std::string> boxes;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&boxes](const SV::MessageInfo& m) {
        boxes.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    answers.OnDialog([](SV::ModalDialog&) {});
    WindowApp app;
    // The study names the document module and is made the default before Start. The check after
    // Start relies on that module having installed its open/save interface.
    app.AddStudy("Test Study", 1000, 1000, 3001, 0, {{"Test Image", "xtestdoc510.dll"}})
        ->SetLoadTag(1000);
    app.SetDefaultStudyId(1000);
    app.Start();
    ASSERT_TRUE(app.GetOpenSaveXDataInterface()) << "the test document installs one";
    app.CheckAppMenu();
    EXPECT_EQ(app.GetAppMenu(), app.GetInitMenuBar());

    // The process id keeps test programs that run at the same time from sharing the file.
    const std::string file = ::testing::TempDir() + "/drop-" + std::to_string(::getpid()) + ".tim";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is dropped.
    std::ofstream(file) << "VEXA TEST IMAGE\n3\n4\n";
    SV::DropEvent drop(Pt(200, 200), SV::DROP_COPY);
    drop.AddFile(SV::String(file.c_str()));
    EXPECT_TRUE(app.window->Drop(drop));
    ASSERT_EQ(app.GetXDataList().size(), 1u) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(app.GetXDataList().front()->CmdToXId(10, 4, 0), 7) << "the dropped image's values";
    EXPECT_EQ(app.GetAppMenu(), app.GetMainMenuBar()) << "a document window is shown";

    // Runs over a copy of the list, so that deleting an evaluation cannot disturb the loop. The
    // evaluations go before the application is stopped.
    for (XData* d : std::vector<XData*>(app.GetXDataList()))
        delete d;
    app.Stop();
    std::remove(file.c_str());
}

// The display tool box exists only when the resources hold one.
TEST(WindowDisplayBox, DisplayBoxStandsBetweenMouseAndEvaluationBoxes)
{
    static const char kText[] = "ToolBox 1000 {\n Item 1102 \"Open\"\n Item 1104 \"Save\"\n}\n"
                                "ToolBox 1001 {\n Item 1901 \"Mark\"\n Item 1902 \"Zoom\"\n}\n"
                                "ToolBox 1003 {\n}\n"
                                "ToolBox 1006 {\n Item 1 \"Zoom In\"\n Item 2 \"Zoom Out\"\n}\n";
    // The length leaves out the terminating null of the text.
    SV::ResMgr::Register("windowdisplaytest", kText, sizeof kText - 1);
    {
        // The inner scope ends the manager's life before its text is unregistered. As the first
        // object in it, the manager also outlives the application and the window built from its
        // resources.
        SV::ResMgr mgr("windowdisplaytest");
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
        SV::ResMgr* previous = SV::Resource::SetResManager(&mgr);
        TestXApp app;
        XAppWin win;
        win.Show();
        win.SetOutputSizePixel(Sz(1000, 600));
        win.Resize();
        XToolBox* display = win.GetDisplayBox();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(app.GetDisplayToolBox(), display);
        const short w = win.GetOutputSizePixel().Width();
        const short c = short(win.GetMainBox()->CalcWindowSizePixel().Width() + 22);
        SV::PushButton* b = win.GetEvaluationBox()->GetPushButton();
        const short e = b && b->IsVisible() ? 286 : 186;
        // With a display box the mouse box no longer takes all the room, only its calculated width
        // plus 20. For w = 1000, e = 186 and c = 300 there are 514 free; items of 80 give a mouse
        // box of 100, and the display box gets 414 starting at 400.
        const short mouseWidth = std::min<short>(
            short(w - e - c), short(win.GetMouseBox()->CalcWindowSizePixel().Width() + 20));
        EXPECT_EQ(win.GetMouseBox()->GetSizePixel().Width(), mouseWidth);
        EXPECT_EQ(display->GetPosPixel(), Pt(short(c + mouseWidth), 0));
        EXPECT_EQ(display->GetSizePixel().Width(), short(w - mouseWidth - e - c));
        EXPECT_TRUE(display->IsVisible());
        SV::Resource::SetResManager(previous);
    }
    SV::ResMgr::Unregister("windowdisplaytest");
}

} // namespace VEXA_UNITY_ID
} // namespace
