// A dialog from a resource driven by real key and mouse events through the
// window system: the focus when it opens, Tab and Shift+Tab in resource
// order, Return and Escape, the arrow keys in a radio group, the focus back
// after a nested dialog, a drop-down list and a numeric field.

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace SV;

// The dialog of resource 110, its controls built in another order than the
// resource lists them (buttons first, the edits the wrong way round).
class DlgKeys : public ModalDialog, public LinkHdl
{
public:
    explicit DlgKeys(Window* pParent)
        : ModalDialog(pParent, ResId(110)), aOK(this, ResId(1)), aCancel(this, ResId(1)),
          aNested(this, ResId(1)), aSecond(this, ResId(2)), aFirst(this, ResId(1)),
          aLabel(this, ResId(1)), aClose(this, ResId(1)), aExit(this, ResId(2)),
          aWait(this, ResId(3)), aThick(this, ResId(1)), aColour(this, ResId(1)),
          aMinutes(this, ResId(1))
    {
        FreeResource();
        aClose.Check();
        aClose.ChangeClickHdl(LINK(this, DlgKeys, RadioHdl));
        aExit.ChangeClickHdl(LINK(this, DlgKeys, RadioHdl));
        aColour.ChangeSelectHdl(LINK(this, DlgKeys, ColourHdl));
        aNested.ChangeClickHdl(LINK(this, DlgKeys, NestedHdl));
    }
    int32_t RadioHdl(RadioButton* p)
    {
        aClicked.push_back(p);
        return 0;
    }
    int32_t ColourHdl(ListBox* p)
    {
        aChosen.push_back(p->GetSelectEntry().StdString());
        return 0;
    }
    int32_t NestedHdl(PushButton*)
    {
        ModalDialog aDialog(this, ResId(111));
        Edit aEdit(&aDialog, ResId(1));
        OKButton aOKButton(&aDialog, ResId(1));
        CancelButton aCancelButton(&aDialog, ResId(1));
        aDialog.FreeResource();
        nNestedResult = aDialog.Execute();
        return 0;
    }

    OKButton aOK;
    CancelButton aCancel;
    PushButton aNested;
    Edit aSecond;
    Edit aFirst;
    FixedText aLabel;
    RadioButton aClose;
    RadioButton aExit;
    RadioButton aWait;
    CheckBox aThick;
    ListBox aColour;
    NumericField aMinutes;
    std::vector<RadioButton*> aClicked;
    std::vector<std::string> aChosen;
    short nNestedResult = -1;
};

struct DialogKeyboardTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
        pOld = Resource::SetResManager(&mgr);
        answers.OnUnanswered([this](const std::string& s) { unanswered.push_back(s); });
        pMain = std::make_unique<WorkWindow>(nullptr);
        pMain->SetPosSizePixel(T_POINT<short>(20, 20), T_SIZE<short>(600, 450));
        pMain->Show();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return pMain->IsActive(); }, 3000));
    }
    void TearDown() override
    {
        EXPECT_TRUE(unanswered.empty()) << unanswered.front();
        Resource::SetResManager(pOld);
    }
    // Runs the dialog; the steps run while it is open and the active window.
    short Run(ModalDialog& rDialog, const std::function<void(ModalDialog&)>& rSteps)
    {
        answers.OnDialog([&](ModalDialog& d) {
            if (&d != &rDialog) return nested(d);
            ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return d.IsActive(); }, 3000))
                << "the modal dialog is the active window";
            rSteps(d);
        });
        return rDialog.Execute();
    }
    // Tab (or Shift+Tab) and the control that then has the focus.
    static void Tab(bool bBack = false)
    {
        ASSERT_TRUE(TestSupport::TypeKey(KEY_TAB | (bBack ? KEY_SHIFT : 0)))
            << "a window has the keyboard focus";
    }

    ResMgr mgr{"svtest"};
    ResMgr* pOld = nullptr;
    DialogTestHook::Answers answers;
    std::function<void(ModalDialog&)> nested = [](ModalDialog& d) { d.EndDialog(0); };
    std::vector<std::string> unanswered;
    std::unique_ptr<WorkWindow> pMain;
};

// Typing goes to the first control when the dialog opens; Tab and Shift+Tab
// visit the controls in resource order, whatever order they were built in,
// with the radio group as one stop at its checked button, round the end.
TEST_F(DialogKeyboardTest, FocusAtOpenAndTabOrderFollowTheResource)
{
    DlgKeys dlg(pMain.get());
    std::vector<Window*> forward, backward;
    const short nResult = Run(dlg, [&](ModalDialog&) {
        EXPECT_TRUE(dlg.aFirst.HasFocus()) << "the first control of the resource";
        EXPECT_TRUE(TestSupport::TypeText("alice"));
        Tab();
        EXPECT_TRUE(TestSupport::TypeText("Alice Tester"));
        for (int i = 0; i < 8; ++i) {
            Tab();
            for (Window* w : std::vector<Window*>{
                     &dlg.aFirst, &dlg.aSecond, &dlg.aClose, &dlg.aExit, &dlg.aThick, &dlg.aColour,
                     &dlg.aMinutes, &dlg.aNested, &dlg.aOK, &dlg.aCancel})
                if (w->HasFocus()) forward.push_back(w);
        }
        for (int i = 0; i < 2; ++i) {
            Tab(true);
            for (Window* w : std::vector<Window*>{&dlg.aFirst, &dlg.aCancel, &dlg.aOK})
                if (w->HasFocus()) backward.push_back(w);
        }
        EXPECT_TRUE(TestSupport::TypeKey(KEY_ESCAPE));
    });
    EXPECT_EQ(nResult, 0) << "Escape cancels";
    EXPECT_EQ(dlg.aFirst.GetText().StdString(), "alice");
    EXPECT_EQ(dlg.aSecond.GetText().StdString(), "Alice Tester") << "Tab left the first field";
    const std::vector<Window*> wantForward = {&dlg.aClose,   &dlg.aThick,  &dlg.aColour,
                                              &dlg.aMinutes, &dlg.aNested, &dlg.aOK,
                                              &dlg.aCancel,  &dlg.aFirst};
    EXPECT_EQ(forward, wantForward) << "resource order, radio group once, round the end";
    const std::vector<Window*> wantBackward = {&dlg.aCancel, &dlg.aOK};
    EXPECT_EQ(backward, wantBackward) << "Shift+Tab goes back round the start";
}

// Regression: the value a dialog opened with ("0.00" in Enter Standard) was
// not selected, so the number typed was appended to it. The field the focus
// goes to first is selected whole, as the window system does it; a control
// the program gave the focus is left as the program set it.
TEST_F(DialogKeyboardTest, TheFirstFieldsTextIsSelectedSoTypingReplacesIt)
{
    DlgKeys dlg(pMain.get());
    dlg.aFirst.SetText(String("0.00"));
    dlg.aSecond.SetText(String("kept"));
    Run(dlg, [&](ModalDialog&) {
        EXPECT_TRUE(dlg.aFirst.HasFocus());
        EXPECT_EQ(dlg.aFirst.GetSelected().StdString(), "0.00");
        EXPECT_TRUE(TestSupport::TypeText("5"));
        EXPECT_TRUE(TestSupport::TypeKey(KEY_ESCAPE));
    });
    EXPECT_EQ(dlg.aFirst.GetText().StdString(), "5");

    DlgKeys chosen(pMain.get());
    chosen.aSecond.SetText(String("kept"));
    chosen.aSecond.GrabFocus();
    chosen.aSecond.SetSelection(Selection(4, 4));
    Run(chosen, [&](ModalDialog&) {
        EXPECT_TRUE(chosen.aSecond.HasFocus());
        EXPECT_TRUE(TestSupport::TypeText("!"));
        EXPECT_TRUE(TestSupport::TypeKey(KEY_ESCAPE));
    });
    EXPECT_EQ(chosen.aSecond.GetText().StdString(), "kept!");
}

// A control the program gave the focus keeps it when the dialog opens (the
// password field of the login when the last user is filled in); Return
// presses the default button, or the push button that has the focus.
TEST_F(DialogKeyboardTest, ProgramsFocusKeptAndReturnPressesTheDefaultOrFocusedButton)
{
    {
        DlgKeys dlg(pMain.get());
        dlg.aFirst.SetText("alice");
        dlg.aSecond.GrabFocus();
        const short nResult = Run(dlg, [&](ModalDialog&) {
            EXPECT_TRUE(dlg.aSecond.HasFocus());
            EXPECT_TRUE(TestSupport::TypeText("secret"));
            EXPECT_TRUE(TestSupport::TypeKey(KEY_RETURN));
        });
        EXPECT_EQ(nResult, 1) << "Return in a field presses OK";
        EXPECT_EQ(dlg.aSecond.GetText().StdString(), "secret");
        EXPECT_EQ(dlg.aFirst.GetText().StdString(), "alice");
    }
    {
        DlgKeys dlg(pMain.get());
        const short nResult = Run(dlg, [&](ModalDialog&) {
            Tab(true);
            EXPECT_TRUE(dlg.aCancel.HasFocus());
            EXPECT_TRUE(TestSupport::TypeKey(KEY_RETURN));
        });
        EXPECT_EQ(nResult, 0) << "Return on the focused Cancel button";
    }
}

// The arrow keys move the check (and the focus) within the radio group,
// skipping the disabled button and going round the end, with a click each;
// Return then confirms the choice instead of taking the old one.
TEST_F(DialogKeyboardTest, ArrowKeysChangeTheChoiceInARadioGroup)
{
    DlgKeys dlg(pMain.get());
    std::vector<bool> exitChecked;
    const short nResult = Run(dlg, [&](ModalDialog&) {
        Tab();
        Tab();
        ASSERT_TRUE(dlg.aClose.HasFocus());
        for (uint16_t key : {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_RIGHT, KEY_LEFT}) {
            EXPECT_TRUE(TestSupport::TypeKey(key));
            exitChecked.push_back(dlg.aExit.IsChecked() && dlg.aExit.HasFocus() &&
                                  !dlg.aClose.IsChecked());
        }
        Tab(true);
        Tab();
        EXPECT_TRUE(dlg.aExit.HasFocus()) << "Tab comes back to the checked button";
        EXPECT_TRUE(TestSupport::TypeKey(KEY_RETURN));
    });
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(exitChecked, (std::vector<bool>{true, false, true, false, true}))
        << "down: Exit; down again past the disabled Wait round to Close all; up: Exit; "
           "right: round to Close all; left: Exit";
    EXPECT_TRUE(dlg.aExit.IsChecked());
    EXPECT_FALSE(dlg.aClose.IsChecked());
    EXPECT_FALSE(dlg.aWait.IsChecked());
    const std::vector<RadioButton*> clicks = {&dlg.aExit, &dlg.aClose, &dlg.aExit, &dlg.aClose,
                                              &dlg.aExit};
    EXPECT_EQ(dlg.aClicked, clicks) << "every move is a click";
}

// After a dialog opened from this one closes, this one is the active window
// again with the focus where it was, and keys reach it.
TEST_F(DialogKeyboardTest, FocusComesBackAfterANestedDialog)
{
    DlgKeys dlg(pMain.get());
    bool bNestedActive = false, bOuterEnabledInside = true;
    nested = [&](ModalDialog& d) {
        bNestedActive = TestSupport::ProcessEventsUntil([&] { return d.IsActive(); }, 3000);
        bOuterEnabledInside = dlg.ImplGetFrame()->isEnabled();
        EXPECT_TRUE(TestSupport::TypeText("inner"));
        EXPECT_TRUE(TestSupport::TypeKey(KEY_ESCAPE));
    };
    const short nResult = Run(dlg, [&](ModalDialog&) {
        for (int i = 0; i < 6; ++i)
            Tab();
        ASSERT_TRUE(dlg.aNested.HasFocus());
        EXPECT_TRUE(TestSupport::TypeKey(KEY_SPACE, ' ')) << "presses the button";
        EXPECT_EQ(dlg.nNestedResult, 0);
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return dlg.IsActive(); }, 3000))
            << "the dialog is active again";
        EXPECT_TRUE(dlg.aNested.HasFocus()) << "with the focus on the button that opened it";
        Tab(true);
        EXPECT_TRUE(dlg.aMinutes.HasFocus());
        EXPECT_TRUE(TestSupport::TypeText("7"));
        EXPECT_TRUE(TestSupport::TypeKey(KEY_RETURN));
    });
    EXPECT_TRUE(bNestedActive);
    EXPECT_FALSE(bOuterEnabledInside) << "the outer dialog takes no input meanwhile";
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(dlg.aMinutes.GetValue(), 7) << "the keys after the nested dialog reached this one";
}

// A number beyond the field's maximum shows as the maximum once the field
// loses the focus, so the user sees what is kept.
TEST_F(DialogKeyboardTest, NumericFieldShowsTheClampedValueWhenLeft)
{
    DlgKeys dlg(pMain.get());
    std::string shown;
    Run(dlg, [&](ModalDialog&) {
        dlg.aMinutes.GrabFocus();
        dlg.aMinutes.SetText("");
        EXPECT_TRUE(TestSupport::TypeText("500"));
        Tab();
        shown = dlg.aMinutes.GetText().StdString();
        EXPECT_TRUE(TestSupport::TypeKey(KEY_ESCAPE));
    });
    EXPECT_EQ(shown, "120");
    EXPECT_EQ(dlg.aMinutes.GetValue(), 120);
}

// A list box with the drop-down style is a drop-down box of its resource
// height, without a selection until one is made; the arrow keys choose an
// entry (a Select each), the program's choice is no Select, and removing
// the selected entry leaves none selected.
TEST_F(DialogKeyboardTest, DropDownListBox)
{
    DlgKeys dlg(pMain.get());
    QComboBox* pBox = dlg.aColour.ImplGetDropDown();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox, dlg.aColour.ImplGetWidget());
    EXPECT_EQ(dlg.aColour.GetSizePixel(), T_SIZE<short>(130, 26)) << "the resource's size";
    EXPECT_EQ(dlg.aColour.GetEntryCount(), 3);
    EXPECT_EQ(dlg.aColour.GetSelectEntryCount(), 0);
    EXPECT_EQ(dlg.aColour.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    std::string shown;
    Run(dlg, [&](ModalDialog&) {
        dlg.aColour.GrabFocus();
        EXPECT_TRUE(TestSupport::TypeKey(KEY_DOWN));
        EXPECT_TRUE(TestSupport::TypeKey(KEY_DOWN));
        shown = pBox->currentText().toStdString();
        EXPECT_TRUE(TestSupport::TypeKey(KEY_RETURN));
    });
    EXPECT_EQ(dlg.aChosen, (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(shown, "green") << "the closed box shows the selected entry";
    EXPECT_EQ(dlg.aColour.GetSelectEntry().StdString(), "green");
    EXPECT_TRUE(dlg.aColour.IsEntryPosSelected(1));

    dlg.aColour.SelectEntry("blue");
    EXPECT_EQ(dlg.aColour.GetSelectEntryPos(), 2);
    EXPECT_EQ(dlg.aChosen.size(), 2u) << "the program's choice is no Select";
    dlg.aColour.InsertEntry("black", 0);
    EXPECT_EQ(dlg.aColour.GetSelectEntry().StdString(), "blue") << "the choice moves along";
    dlg.aColour.RemoveEntry("blue");
    EXPECT_EQ(dlg.aColour.GetSelectEntryCount(), 0);
    dlg.aColour.Clear();
    dlg.aColour.InsertEntry("white");
    EXPECT_EQ(dlg.aColour.GetSelectEntryCount(), 0) << "a first entry is not selected by itself";
    dlg.aColour.SelectEntryPos(0);
    dlg.aColour.SetNoSelection();
    EXPECT_EQ(dlg.aColour.GetSelectEntryCount(), 0);
}

} // namespace
