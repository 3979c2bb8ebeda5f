// The page-setup panels and the page-range dialog on their own.

#include "framework/app/x_tool_box.h"
#include "framework/print/page_layout.h"
#include "framework/print/preview_tool_box.h"
#include "framework/print/print_dialogs.h"

#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
namespace VEXA_UNITY_ID {

// The test program's resources current and a window to hold the panels.
class PrintPanelTest : public ::testing::Test
{
protected:
    // The order counts: the application must exist before any window, and the test resources must
    // be current before a test builds a panel, since the panels name their resources by id alone
    // and pass no manager.
    PrintPanelTest()
    {
        SV::TestSupport::EnsureApplication();
        mgr = std::make_unique<SV::ResMgr>("xapptest");
        // The manager that was current is kept here, so that the destructor can put it back for
        // the tests that follow.
        previous = SV::Resource::SetResManager(mgr.get());
        parent = std::make_unique<SV::Window>(nullptr);
    }
    // The parent goes while the test resources are still current. The old manager is then put back
    // before the member mgr is destroyed, which happens after this body; otherwise the current
    // manager would be a dangling pointer.
    ~PrintPanelTest() override
    {
        parent.reset();
        SV::Resource::SetResManager(previous);
    }
    std::unique_ptr<SV::ResMgr> mgr;
    SV::ResMgr* previous = nullptr;
    std::unique_ptr<SV::Window> parent;
};

TEST_F(PrintPanelTest, FlagBoxesMapToTheHeaderAndFootnoteBits)
{
    // Box 1 shows the name bit alone and writes name and study name; the
    // written word holds only the boxes' bits; Author needs 0x0800.
    PagePrintSetup panel(parent.get(), SV::ResId(RID_PANEL_PAGE_SETUP), false);
    PageData in;
    // 0x0008 belongs to none of the seven boxes. It goes in here to show that it does not come out
    // again, and neither does PAGE_HAS_AUTHOR.
    in.SetFlags(PAGE_PRINT_NAME | PAGE_PRINT_AUTHOR | PAGE_HAS_AUTHOR | 0x0008);
    panel.SetPrintInfo(&in);
    EXPECT_TRUE(panel.GetBox(1)->IsChecked());
    EXPECT_FALSE(panel.GetBox(2)->IsChecked());
    EXPECT_TRUE(panel.GetBox(6)->IsChecked());
    EXPECT_TRUE(panel.GetBox(6)->IsEnabled());
    PageData out;
    panel.GetPrintInfo(&out);
    // The study name bit was not in the input; it appears because box 1 is checked and writes both
    // name bits.
    EXPECT_EQ(out.GetFlags(), PAGE_PRINT_NAME | PAGE_PRINT_STUDYNAME | PAGE_PRINT_AUTHOR);

    struct Case
    {
        uint16_t box;
        uint16_t bits;
    };
    const Case cases[] = {{1, 0x0011}, {2, 0x0004}, {3, 0x0002}, {7, 0x0080},
                          {6, 0x0400}, {4, 0x0200}, {5, 0x0100}};
    // Each pass checks one box and clears the other six, so the word must equal that box's bits.
    // As out is reused, GetPrintInfo must replace the old word: after box 1 leaves 0x0011, box 2
    // must give 0x0004 and not 0x0015.
    for (const Case& c : cases) {
        for (uint16_t id = 1; id <= 7; ++id)
            panel.GetBox(id)->Check(id == c.box);
        panel.GetPrintInfo(&out);
        EXPECT_EQ(out.GetFlags(), c.bits) << "box " << c.box;
    }
    // The print bit is set but PAGE_HAS_AUTHOR is not, so the two conditions are told apart.
    in.SetFlags(PAGE_PRINT_AUTHOR);
    panel.SetPrintInfo(&in);
    EXPECT_FALSE(panel.GetBox(6)->IsEnabled()) << "no author: the box is disabled";
    panel.SetPrintInfo(nullptr); // nothing happens
}

TEST_F(PrintPanelTest, EdgesShowInTheChosenUnitAndStayCentimetres)
{
    PagePrintSetup panel(parent.get(), SV::ResId(RID_PANEL_PAGE_SETUP_FRAMED), true);
    PageData in;
    // The rectangle takes left, top, right, bottom, but the fields run left, right, top, bottom.
    // That is why field 1 shows the 2.54 and field 2 is the top edge further down.
    in.SetEdges(DRectangle(2.0, 1.0, 2.54, 3.0));
    in.SetEdgeUnit(PAGE_UNIT_INCH);
    panel.SetPrintInfo(&in);
    PageEdgeSetup* edges = panel.GetEdgeSetup();
    // Fields hold whole hundredths of the unit: 2.0 / 2.54 = 0.787, shown as 79.
    EXPECT_EQ(edges->GetField(0)->GetValue(), 79) << "2.0 cm is about 0.79 inch";
    EXPECT_EQ(edges->GetField(1)->GetValue(), 100) << "2.54 cm is 1 inch";
    EXPECT_EQ(edges->GetField(0)->GetUnit(), SV::FUNIT_INCH);
    EXPECT_EQ(edges->GetUnitList()->GetSelectEntry(), "inch");
    PageData out;
    panel.GetPrintInfo(&out);
    // Reading the field back would give 0.79 x 2.54 = 2.0066 cm, so the exact edge has to be kept
    // beside the rounded field until the user edits it.
    EXPECT_DOUBLE_EQ(out.GetEdges().Left(), 2.0) << "an untouched field keeps its edge";
    EXPECT_EQ(out.GetEdgeUnit(), PAGE_UNIT_INCH);

    // The user switches to cm, then types 1.5 into the top field.
    edges->GetUnitList()->SelectEntryPos(0);
    // Select() stands for the user's choice in the list, after which the fields must show the new
    // unit.
    edges->GetUnitList()->Select();
    // 200 comes from the kept 2.0 cm; converting the shown 79 would give 201.
    EXPECT_EQ(edges->GetField(0)->GetValue(), 200);
    EXPECT_EQ(edges->GetField(0)->GetUnit(), SV::FUNIT_CM);
    edges->GetField(2)->SetValue(150);
    panel.GetPrintInfo(&out);
    EXPECT_DOUBLE_EQ(out.GetEdges().Top(), 1.5);
    EXPECT_DOUBLE_EQ(out.GetEdges().Right(), 2.54);
    EXPECT_EQ(out.GetEdgeUnit(), PAGE_UNIT_CM);
    // A value typed in inches is taken as inches.
    edges->ChangeUnit(PAGE_UNIT_INCH);
    // 200 is 2.00 inch, and 2.00 x 2.54 = 5.08 cm. The edges are centimetres whatever unit the
    // fields show.
    edges->GetField(3)->SetValue(200);
    EXPECT_NEAR(edges->GetEdges().Bottom(), 5.08, 1e-9);
}

TEST_F(PrintPanelTest, PageRangeDialogLimitsBothFields)
{
    // Declared before the dialog that is built on it, so it is destroyed after it.
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    PrintDlgNoSetup dialog(parent.get(), printer);
    dialog.SetFirstPage(1);
    dialog.SetLastPage(5);
    EXPECT_EQ(dialog.GetFirstPage(), 1);
    EXPECT_EQ(dialog.GetLastPage(), 5);
    // Both fields get the whole range 1 to 5 as limits, so neither is bounded by what the other
    // holds.
    for (SV::NumericField* field : {dialog.GetFromField(), dialog.GetToField()}) {
        EXPECT_EQ(field->GetMin(), 1);
        EXPECT_EQ(field->GetMax(), 5);
    }
    EXPECT_FALSE(dialog.GetPagesButton()->IsChecked()) << "setting the range chooses nothing";
    dialog.GetToField()->SetValue(9);
    EXPECT_EQ(dialog.GetLastPage(), 5) << "clamped to the last page";
    dialog.SetCopyCount(3);
    EXPECT_EQ(dialog.GetCopyCount(), 3);
    dialog.EnableSelection(false);
    EXPECT_FALSE(dialog.IsSelectionEnabled());
    // Switching off the selection must leave the page fields alone; the two are enabled
    // separately.
    EXPECT_TRUE(dialog.IsPageFieldsEnabled());
    dialog.EnablePageFields(false);
    EXPECT_FALSE(dialog.IsPageFieldsEnabled());
    EXPECT_FALSE(dialog.GetFromField()->IsEnabled());
    dialog.EnablePageFields(true);
    // Working in a page field chooses the page range.
    dialog.GetFromField()->SetText(SV::String("2"));
    // Modify() stands for the user's typing, as the text was set by code. The text "2" must then
    // also read back as the first page.
    dialog.GetFromField()->Modify();
    EXPECT_TRUE(dialog.GetPagesButton()->IsChecked());
    EXPECT_EQ(dialog.GetFirstPage(), 2);
}

TEST_F(PrintPanelTest, ToolBoxControlsPlaceButtonAndToolBox)
{
    // The button keeps its x (2) and width and takes the height less one;
    // the tool box starts at 2 x + button width (4 more for the evaluation
    // box) and fills the rest.
    PreviewToolBox preview(parent.get(), SV::ResId(RID_PREVIEW_TOOLBOX));
    EvaluationToolBox evaluation(parent.get(), SV::ResId(RID_EVALUATION_TOOLBOX));
    struct Case
    {
        ButtonToolBoxControl* box;
        short gap;
        const char* button;
    };
    for (const Case& c : {Case{&preview, 0, "Close"}, Case{&evaluation, 4, "Evaluation..."}}) {
        c.box->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(500, 30));
        // The layout under test is asked for explicitly, once the size of 500 x 30 is set.
        c.box->Resize();
        SV::PushButton* button = c.box->GetPushButton();
        // A missing button has to end the test here, because the lines below dereference it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetText(), c.button);
        const SV::T_POINT<short> bp = button->GetPosPixel();
        const SV::T_SIZE<short> bs = button->GetSizePixel();
        EXPECT_EQ(bp.Y(), 0);
        EXPECT_EQ(bs.Height(), 29);
        XToolBox* items = c.box->GetToolBox();
        ASSERT_NE(items, nullptr);
        // The margin counts on both sides of the button. If it were 80 wide, the tool box would
        // start at 2 x 2 + 80 = 84 and be 416 wide, or at 88 and 412 wide for the evaluation box.
        // Working from the placed button leaves its width free to change.
        const short x = short(2 * bp.X() + bs.Width() + c.gap);
        EXPECT_EQ(items->GetPosPixel(), SV::T_POINT<short>(x, 0)) << c.button;
        EXPECT_EQ(items->GetSizePixel(), SV::T_SIZE<short>(short(500 - x), 30)) << c.button;
        EXPECT_TRUE(items->IsVisible());
    }
    XToolBox* items = preview.GetToolBox();
    EXPECT_EQ(items->GetItemCount(), 5);
    EXPECT_EQ(items->GetItemText(PREVIEW_ITEM_PREVIOUS), "Previous Page");
    EXPECT_EQ(items->GetItemText(PREVIEW_ITEM_NEXT), "Next Page");
    EXPECT_EQ(items->GetItemText(PREVIEW_ITEM_ONEPAGE), "One Page");
    EXPECT_EQ(items->GetItemText(PREVIEW_ITEM_TWOPAGES), "Two Pages");
    // The id is looked up from position 0, so the check fixes which item comes first without
    // naming its id.
    EXPECT_EQ(evaluation.GetToolBox()->GetItemText(evaluation.GetToolBox()->GetItemId(0)), "Open");
}

} // namespace VEXA_UNITY_ID
} // namespace
