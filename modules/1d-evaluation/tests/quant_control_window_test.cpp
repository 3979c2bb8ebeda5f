// The quantity calibration's control and window: the built-in method and
// standard file, the mouse modes bound to the profile graph, standards
// assigned and entered by clicks on the image, the standard list chosen in
// the panel's box, messages while the control is not shown; the window's
// channel strip, its layout at small heights, the step tools and the
// channel list.
#include "framework/app/x_tool_box.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/quant_cali_window.h"
#include "modules/1d-evaluation/tests/quant_fixture.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace VEXA_UNITY_ID {

using d1test::QuantTest;

// Drives the control's handlers directly with made-up clicks and list boxes, then reads the result
// from the bands, the calibration and the undo history.
class QuantControl : public QuantTest
{
protected:
    // Runs after the base fixture has made the document and the control, and before a test body
    // creates a window or list box.
    QuantControl() { SV::TestSupport::EnsureApplication(); }
    CaliStdValueList ListA()
    {
        CaliStdValueList a(SV::String("Std A"), SV::String("ng"), 2);
        for (double v : {0.5, 1.0, 2.0})
            a.Add(v);
        // The current index decides what a click assigns: index 0 is 0.5.
        a.SetCurrentIndex(0);
        return a;
    }
    // A click at an image point (the image is shown 1:1).
    XMouse& Click(short x, short y)
    {
        // Returns the member and not a temporary, because the handlers take a pointer to the
        // mouse. The next click overwrites it.
        mouse.ChangeEvent(SV::MouseEvent(SV::T_POINT<short>(x, y)));
        return mouse;
    }
    XMouse mouse;
};

TEST_F(QuantControl, BuiltInMethodAndStandardFile)
{
    EXPECT_EQ(control->XId(), 121);
    EXPECT_EQ(control->GetFileName().StdString(), "d1-quant.std");
    EXPECT_EQ(control->CaliId(), 21);
    EXPECT_EQ(control->GetControlFlags(), 430);
    const CaliStdMethod* method = control->GetMethodList().GetCurrentStdMethod();
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetName().StdString(), "Quantity");
    EXPECT_EQ(method->GetEquationId(), 2);
    for (short id : {1, 2, 4, 7, 9, 11})
        EXPECT_TRUE(method->HasEquation(id)) << id;
    // The counterpart to the loop above: it shows that HasEquation does not simply accept any id.
    EXPECT_FALSE(method->HasEquation(3));
    OpenGel();
    // Read only after OpenGel, since there is no calibration before an evaluation exists.
    EXPECT_EQ(First().GetStdParam().GetMethodName().StdString(), "Quantity")
        << "a new evaluation takes the method";
    EXPECT_EQ(First().GetEquationParam().GetEquationId(), 2);
}

TEST_F(QuantControl, AssignAndEnterByClicksOnTheImage)
{
    OpenGel();
    // The click handlers receive nothing but the mouse, so the evaluation has to be made active,
    // and the list applied, before the first click.
    control->ActivateData(data);
    const CaliStdValueList a = ListA();
    ApplyStdList(*data, *Cali(), &a);
    // Bands lie at x = 30 + 30 * lane and y = 40 + 60 * band, so (30, 40) is the middle of band 0
    // in lane 0.
    ASSERT_EQ(control->ImageSingleStdHdl(&Click(30, 40)), 1);
    EXPECT_TRUE(BandAt(0, 0).IsQStd());
    EXPECT_DOUBLE_EQ(BandAt(0, 0).GetQStd(), 0.5) << "the list's current value";
    EXPECT_TRUE(BandAt(0, 0).IsSelected()) << "the band picked is selected";
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Set Quantity Std")
        << "the picking command itself never enters the history";

    // A click beside every lane assigns nothing.
    ASSERT_EQ(control->ImageSingleStdHdl(&Click(45, 40)), 1);
    // The handler returns 1 for a miss as well, so the count of bands with a standard is what
    // tells. The click at x = 45 falls halfway between the lanes at 30 and 60.
    EXPECT_EQ(List().GetPeakCount(PEAK_FLAG_QSTD, true, true), 1);

    // The answer is registered before the click, because the modal dialog opens and closes inside
    // the handler.
    answers.OnDialog([](SV::ModalDialog& dialog) {
        dialog.GetControl<SV::Edit>(SV::RSC_EDIT, 36)->SetText(SV::String("3"));
        dialog.PressButton(SV::RSC_OKBUTTON, 1);
    });
    // x = 60 is lane 1 and y = 160 is band 2, by 30 + 30 * 1 and 40 + 60 * 2.
    ASSERT_EQ(control->ImagePromptStdHdl(&Click(60, 160)), 1);
    EXPECT_DOUBLE_EQ(BandAt(1, 2).GetQStd(), 3.0);
    EXPECT_EQ(First().GetStdCount(), 2);
}

TEST_F(QuantControl, MouseModesOnTheProfileGraph)
{
    OpenGel();
    XDocWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    control->ChangeMouse(1901, window);
    // Checked before mode 4101 is set for the first time; afterwards the window would hold that id
    // anyway.
    EXPECT_NE(window->GetMouseId(), 4101) << "other modes leave the mouse alone";
    control->ChangeMouse(4101, window);
    EXPECT_EQ(window->GetMouseId(), 4101);
    control->ChangeMouse(4103, window);
    EXPECT_EQ(window->GetMouseId(), 4103);
}

TEST_F(QuantControl, UnknownListEntrySelectsUserDefined)
{
    OpenGel();
    control->ActivateData(data);
    const CaliStdValueList a = ListA();
    ApplyStdList(*data, *Cali(), &a);
    // Makes sure that a named list is in effect, so that the empty name below is a real change.
    ASSERT_EQ(First().GetStdListName().StdString(), "Std A");
    SV::ListBox box(nullptr);
    // The box holds one entry whose text matches no list name, and it is selected before the
    // handler reads the box.
    box.InsertEntry(SV::String("not a list of the method"));
    box.SelectEntryPos(0);
    EXPECT_EQ(control->SelectStdHdl(&box), 1);
    EXPECT_TRUE(First().GetStdListName().IsEmpty()) << "user defined";
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Sandard List");
}

TEST_F(QuantControl, ToolsFollowTheBandsWhileShown)
{
    OpenGel();
    control->CreateControl();
    // With the control created and this flag set, ReceiveMessage returns 1 below. In
    // MessagesWaitForTheShownControl neither is done and it returns 0.
    control->SetFlags(XControl::FLAG_ACQUIRED, true);
    control->ActivateData(data);
    XToolBox* box = control->GetCaliToolBox();
    ASSERT_NE(box, nullptr) << "the standards panel's tools";
    EXPECT_TRUE(box->IsItemEnabled(CaliCtl::CMD_ASSIGN_STD)) << "bands exist";
    EXPECT_TRUE(box->IsItemEnabled(CaliCtl::CMD_ENTER_STD));
    EXPECT_FALSE(box->IsItemEnabled(CaliCtl::CMD_DELETE_STDS)) << "no standard selected";

    ASSERT_TRUE(SetStd(1, 1, 3.0));
    // Clearing the selection first leaves band 1 of lane 1 as the only one selected, so the delete
    // tool depends on that band alone.
    List().PeakUnselectAll(0, true);
    BandAt(1, 1).SetSelected(true);
    // The message is handed straight to the control, and the tool states are read only after it
    // has been handled.
    EXPECT_EQ(control->ReceiveMessage(LaneDoc::XID, D1MSG_BAND_SELECTION, 1, data), 1);
    EXPECT_TRUE(box->IsItemEnabled(CaliCtl::CMD_DELETE_STDS)) << "a selected standard";

    // Empty peak lists take away the bands together with the standard and the selection set above,
    // so all three tools lose their reason to be enabled.
    for (LaneIndex l = 0; l < 3; ++l)
        Profile(l).SetPeakList(PeakList());
    EXPECT_EQ(control->ReceiveMessage(LaneDoc::XID, D1MSG_BANDS_REMOVED, 0, data), 1);
    EXPECT_FALSE(box->IsItemEnabled(CaliCtl::CMD_ASSIGN_STD)) << "no band anywhere";
    EXPECT_FALSE(box->IsItemEnabled(CaliCtl::CMD_ENTER_STD));
    EXPECT_FALSE(box->IsItemEnabled(CaliCtl::CMD_DELETE_STDS));
    EXPECT_EQ(control->ReceiveMessage(D1CaliDoc::XID, 105, 0, data), 1)
        << "105 only redraws the master";
    EXPECT_FALSE(box->IsItemEnabled(CaliCtl::CMD_ASSIGN_STD)) << "the tools unchanged";
    // Taken down in the reverse order of the setup: first the flag, then the control.
    control->SetFlags(XControl::FLAG_ACQUIRED, false);
    control->DestroyControl();
}

TEST_F(QuantControl, MessagesWaitForTheShownControl)
{
    OpenGel();
    EXPECT_EQ(control->ReceiveMessage(20, 1003, 0, data), 0) << "not shown: nothing";
    EXPECT_EQ(control->ReceiveMessage(21, 105, 0, data), 0);
}

class QuantWindow : public QuantTest
{
protected:
    QuantWindow() { SV::TestSupport::EnsureApplication(); }
    // Returns null if the document makes a window of another type, which the tests assert against.
    // The window is registered with the evaluation, and the fixture's destructor closes it through
    // CloseAllWindow, so a test must not delete it.
    D1CaliDocWin* Open()
    {
        OpenGel();
        auto* window = dynamic_cast<D1CaliDocWin*>(cali->NewWindow(*data));
        if (window) (void)data->SetWindow(D1CaliDoc::XID, window, false);
        return window;
    }
};

TEST_F(QuantWindow, GreyImageStripHasNoTools)
{
    D1CaliDocWin* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetChannelToolBox().HasTools());
    EXPECT_FALSE(window->GetChannelToolBox().GetViewBox().IsVisible());
}

TEST_F(QuantWindow, SmallHeightsHideGraphOrTable)
{
    D1CaliDocWin* window = Open();
    ASSERT_NE(window, nullptr);
    window->Show();
    struct Case
    {
        short height;
        short split;
        bool graph;
        bool table;
    };
    // The second case has too little height for the graph. The third is as high as the first, so
    // only its split position leaves the table no room. One window goes through all three, so the
    // graph hidden by the second case must come back in the third.
    for (const Case& c : {Case{400, 500, true, true}, Case{60, 200, false, true},
                          Case{400, 960, true, false}}) {
        // Split and size are set first, because Resize works out the layout from them.
        window->SetSplitPos(c.split);
        window->SetOutputSizePixel(SV::T_SIZE<short>(300, c.height));
        window->Resize();
        EXPECT_EQ(window->GetGraphWindow()->IsVisible(), c.graph) << c.height << "/" << c.split;
        EXPECT_EQ(window->GetTableWindow()->IsVisible(), c.table) << c.height << "/" << c.split;
    }
}

TEST_F(QuantWindow, StepToolsAndChannelList)
{
    D1CaliDocWin* window = Open();
    ASSERT_NE(window, nullptr);
    // Three calibrations give the stepping somewhere to go. Exactly one is selected, at index 0,
    // so there is a next channel but no previous one.
    Cali()->ResizeCalibrations(3);
    for (int i = 0; i < 3; ++i)
        Cali()->GetCalibration(i)->Select(i == 0);
    window->UpdateControl();
    XToolBox& step = window->GetChannelToolBox().GetStepBox();
    EXPECT_FALSE(step.IsItemEnabled(D1CALI_TOOL_PREVIOUS));
    EXPECT_TRUE(step.IsItemEnabled(D1CALI_TOOL_NEXT));
    // Emptied so that the 1014 found below can only come from the step.
    recorder->messages.clear();
    window->Step(D1CALI_TOOL_NEXT);
    EXPECT_FALSE(Cali()->GetCalibration(0)->IsSelected());
    EXPECT_TRUE(Cali()->GetCalibration(1)->IsSelected());
    EXPECT_FALSE(recorder->Of(1014).empty());
    // UpdateControl is not called in between, so Step itself must refresh the tools. Index 1 has a
    // neighbour on both sides.
    EXPECT_TRUE(step.IsItemEnabled(D1CALI_TOOL_PREVIOUS));

    // Calibrations 1 and 2 are now selected together, which leaves no single position to step
    // from.
    Cali()->GetCalibration(2)->Select(true);
    window->UpdateControl();
    EXPECT_FALSE(step.IsItemEnabled(D1CALI_TOOL_PREVIOUS)) << "two shown: no stepping";
    EXPECT_FALSE(step.IsItemEnabled(D1CALI_TOOL_NEXT));

    ChannelSelectList& list = window->GetChannelToolBox().GetList();
    // Filled after the resize, with one entry for each of the three calibrations. Entry i stands
    // for calibration i, while the names count from 1.
    window->FillLaneList();
    ASSERT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.GetEntry(0).StdString(), "Channel 1");
    (void)window->MoreClickHdl(nullptr);
    EXPECT_TRUE(list.IsShownList());
    // Calibrations 1 and 2 were selected until now. Choosing only entry 0 therefore changes all
    // three entries before the handler compares them.
    list.SelectEntryPos(0, true);
    list.SelectEntryPos(1, false);
    list.SelectEntryPos(2, false);
    (void)window->ListSelectHdl(&list);
    EXPECT_TRUE(Cali()->GetCalibration(0)->IsSelected());
    EXPECT_FALSE(Cali()->GetCalibration(2)->IsSelected());
    EXPECT_FALSE(list.IsShownList()) << "several changed at once: the list closes";
}

} // namespace VEXA_UNITY_ID
} // namespace
