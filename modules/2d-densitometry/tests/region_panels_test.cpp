// The region control's five panels and the "Region" page of the image
// overlay setup: what they show for the selected regions and what their
// items change.
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_label_setup.h"
#include "modules/2d-densitometry/region_panels.h"
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_ctl_list.h"
#include "graphtable/documents/region_info_line.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

// Builds the control inside the test application as the program does. The tests set a state in the
// region table, refresh a panel and read its items, or set an item and call its handler, as a
// click would.
class RegionPanelsTest : public RegionTableTest
{
protected:
    RegionPanelsTest()
    {
        // The control is handed to the application's list before it acquires the window. The
        // fixture keeps a plain pointer and ends it with Terminate(), not with delete.
        control = new RegionControl2D(DynamicLibrary(), "vxd2_510test", "2D Region Control");
        app.GetXCtlList()->Append(control);
        control->Acquire(app.GetAppWin());
    }
    ~RegionPanelsTest() override { control->Terminate(); }

    // Fetches a panel by position and checks its type as well, so each use also confirms the order
    // of the panels.
    template <class P> P& Panel(int i)
    {
        auto* p = dynamic_cast<P*>(control->GetPanelList().GetPanel(i));
        EXPECT_NE(p, nullptr) << i;
        return *p;
    }
    // Regions at x = 4, 14, 24, ... on the image, the first n selected.
    std::vector<std::shared_ptr<RectangleOverlay>> AddRegions(RegionDocData& table, int count,
                                                              int selected)
    {
        std::vector<std::shared_ptr<RectangleOverlay>> boxes;
        for (int i = 0; i < count; ++i) {
            // Box 0 spans x = 4 to 9 and box 2 spans 24 to 29, so neighbours never touch.
            boxes.push_back(Box(LRect(4 + 10 * i, 4, 9 + 10 * i, 9)));
            Accept(table, boxes.back());
        }
        (void)table.GetRegionList().UnselectAll();
        // Every region is unselected first, so that exactly the first ones end up selected,
        // whatever accepting them did. The number selected must not exceed the number of boxes.
        for (int i = 0; i < selected; ++i)
            boxes[size_t(i)]->Select(true);
        return boxes;
    }

    RegionControl2D* control = nullptr;
};

TEST_F(RegionPanelsTest, FivePanelsInTheirOrderAndTheLabelPanelIsKnown)
{
    ASSERT_EQ(control->GetPanelList().GetCount(), 5);
    (void)Panel<PnlRegionCreate>(0);
    (void)Panel<PnlRegionIntegration>(1);
    (void)Panel<PnlRegionReport>(2);
    // The control keeps its own pointer to this panel; it must be the same object as the one in
    // the list.
    EXPECT_EQ(&Panel<PnlRegionLabelAndName>(3), control->GetLabelAndNamePanel());
    (void)Panel<PnlRegionInfo>(4);
    // Outside "2D Multi Labeling" the report tools are six: no "Normalize".
    const XToolBox* report = Panel<PnlRegionReport>(2).GetTools();
    EXPECT_EQ(report->GetItemCount(), 6);
    EXPECT_EQ(report->GetItemPos(PnlRegionReport::TOOL_NORMALIZE), SV::TOOLBOX_ITEM_NOTFOUND);
    EXPECT_EQ(Panel<PnlRegionCreate>(0).GetTools()->GetItemCount(), 7);
    // The pointer to the label panel must be reset with the panels. The fixture still calls
    // Terminate() afterwards, so that call has to work on a control already taken down.
    control->DestroyControl();
    EXPECT_EQ(control->GetLabelAndNamePanel(), nullptr);
}

TEST_F(RegionPanelsTest, TheCreationToolsFollowTheMouseModeAndMatrixTheSelection)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    control->ActivateData(data);
    PnlRegionCreate& create = Panel<PnlRegionCreate>(0);
    EXPECT_FALSE(create.GetMatrix()->IsEnabled()) << "nothing selected";
    // The creation tools use the mouse mode's number as their item id, so mode 2018 checks item
    // 2018 and leaves 2011 unchecked.
    app.ChangeMouse(2018);
    EXPECT_TRUE(create.GetTools()->IsItemChecked(2018));
    EXPECT_FALSE(create.GetTools()->IsItemChecked(2011));
    (void)AddRegions(table, 1, 1);
    // The regions were selected behind the panel's back, so it is refreshed by hand before its
    // items are read.
    create.UpdatePanel();
    EXPECT_TRUE(create.GetMatrix()->IsEnabled());
}

TEST_F(RegionPanelsTest, TheIntegrationBoxesShowTheSelectedRegions)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto boxes = AddRegions(table, 3, 2);
    // One of the two selected regions is a background region, which is what brings the check box
    // into its third state.
    boxes[1]->SetFlag(REGFLAG_BKG, true);
    control->ActivateData(data);
    PnlRegionIntegration& panel = Panel<PnlRegionIntegration>(1);
    panel.UpdatePanel();
    EXPECT_TRUE(panel.GetBackground()->IsEnabled());
    EXPECT_EQ(panel.GetBackground()->GetState(), SV::STATE_DONTKNOW) << "one of two";
    EXPECT_FALSE(panel.GetLimits()->IsEnabled()) << "limits for one region only";
    EXPECT_FALSE(panel.GetLimitsChange()->IsEnabled());
    // Checked from the third state: both become background regions and the
    // box has two states again.
    panel.GetBackground()->SetState(SV::STATE_CHECK);
    (void)panel.ItemHdl(static_cast<SV::CheckBox*>(panel.GetBackground()));
    EXPECT_TRUE(boxes[0]->IsBkg());
    EXPECT_TRUE(boxes[1]->IsBkg());
    // The handler works on the selection only; the third region was not selected.
    EXPECT_FALSE(boxes[2]->IsBkg());
    EXPECT_FALSE(panel.IsThreeState(panel.GetBackground()));
    panel.UpdatePanel();
    EXPECT_EQ(panel.GetBackground()->GetState(), SV::STATE_CHECK);
    // One region selected: its limits can be set.
    (void)table.GetRegionList().UnselectAll();
    // Limits belong to a single region, so the items come alive only when the selection shrinks to
    // one.
    boxes[2]->Select(true);
    panel.UpdatePanel();
    EXPECT_TRUE(panel.GetLimits()->IsEnabled());
    EXPECT_FALSE(panel.GetLimits()->IsChecked());
    EXPECT_EQ(panel.GetBackground()->GetState(), SV::STATE_NOCHECK);
}

TEST_F(RegionPanelsTest, ShowLegendSetsTheFlagInBothFormatsWithoutAnUndoStep)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    (void)AddRegions(table, 2, 1);
    // Mode 1 is a fixed choice of label columns, so its button is checked and the configure
    // button, meant for mode 3, stays off.
    table.GetRegionList().SetRegionLabelMode(1);
    // The flag means "no legend", so clearing it makes the box appear checked, and unchecking the
    // box below sets it in both formats.
    table.GetRegionList().SetRegionLabelFlags(0x80, false);
    control->ActivateData(data);
    PnlRegionLabelAndName& panel = Panel<PnlRegionLabelAndName>(3);
    panel.UpdatePanel();
    PnlRegionLabelAndName::LabelWindow& page = panel.GetLabelPage();
    EXPECT_TRUE(page.modes[1]->IsChecked());
    EXPECT_FALSE(page.configure->IsEnabled()) << "configure only for the free choice";
    EXPECT_TRUE(page.showLegend->IsEnabled());
    EXPECT_TRUE(page.showLegend->IsChecked());
    // The number of undo steps is noted, because this box changes the flag directly while the mode
    // buttons go through a command.
    const size_t steps = data->GetUndoBuffer().PastSize();
    page.showLegend->Check(false);
    (void)panel.LabelHdl(page.showLegend);
    const RegionList& list = table.GetRegionList();
    EXPECT_TRUE(list.GetRegionLabelFormat().HasLabelFlags(0x80));
    // Set in the free format as well, so the legend does not come back when the user changes to
    // the free choice.
    EXPECT_TRUE(list.GetFreeRegionLabelFormat().HasLabelFlags(0x80));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
    // A mode button is an undoable command.
    (void)panel.LabelHdl(page.modes[2]);
    EXPECT_EQ(list.GetRegionLabelMode(), 2);
    EXPECT_TRUE(data->GetUndoBuffer().CanUndo());
}

TEST_F(RegionPanelsTest, FreeChoiceWithoutColumnsOpensTheLabelConfiguration)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    (void)AddRegions(table, 1, 1);
    // The format is edited as a copy and handed back whole. Without columns the free choice would
    // have nothing to show as a label.
    RegionLabelFormat none = table.GetRegionList().GetFreeRegionLabelFormat();
    none.SetColumnSelection({});
    table.GetRegionList().SetFreeRegionLabelFormat(none);
    control->ActivateData(data);
    PnlRegionLabelAndName& panel = Panel<PnlRegionLabelAndName>(3);
    int dialogs = 0;
    // The dialog is cancelled, which shows that the new mode stays even when no column was chosen.
    answers.OnDialog([&](SV::ModalDialog& d) {
        ++dialogs;
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    (void)panel.LabelHdl(panel.GetLabelPage().modes[3]);
    EXPECT_EQ(table.GetRegionList().GetRegionLabelMode(), 3);
    EXPECT_EQ(dialogs, 1) << "the label configuration opened at once";
}

TEST_F(RegionPanelsTest, NewRegionsTakeConsecutiveNamesOnlyFromTheNamePage)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    WorkNameTable& names = table.GetWorkNameTable();
    for (const char* n : {"liver", "kidney", "heart"})
        names.GetEntries().push_back(NameTable::Entry(SV::String(n), SV::String()));
    // Starting at index 1 lets three regions run past the end of the list: "kidney", "heart", then
    // round to "liver".
    names.Select(1);
    control->ActivateData(data);
    PnlRegionLabelAndName& panel = Panel<PnlRegionLabelAndName>(3);
    EXPECT_EQ(panel.GetNamePage().names->GetEntryCount(), 3);
    EXPECT_EQ(panel.GetNamePage().name->GetText(), "kidney");
    panel.GetNamePage().applyAtCreation->Check(true);
    // The label page shown: no name.
    std::vector<std::shared_ptr<RectangleOverlay>> boxes;
    // Made while the label page is in front. It gets no name and must not use one up either, as
    // the next region still gets "kidney".
    boxes.push_back(Box(LRect(2, 2, 6, 6)));
    Accept(*Table(data), boxes.back(), 0);
    EXPECT_EQ(boxes.back()->GetName(), "");
    // Page 1 is the name page. The check box alone is not enough; the page has to be shown as
    // well.
    panel.ShowPage(1);
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(Box(LRect(10 + 8 * i, 10, 15 + 8 * i, 15)));
        Accept(table, boxes.back(), 0);
    }
    // Index 0 is the region without a name, so the named ones start at 1.
    EXPECT_EQ(boxes[1]->GetName(), "kidney");
    EXPECT_EQ(boxes[2]->GetName(), "heart");
    EXPECT_EQ(boxes[3]->GetName(), "liver");
    EXPECT_EQ(names.GetSelectIndex(), 1u) << "round to the second again";
}

TEST_F(RegionPanelsTest, RegressionANameListTypedInTheEditorNamesNewRegionsFromItsFirstName)
{
    // The editor's text ends with a line end, which leaves the table's
    // selection beyond its last name: new regions then took the empty name
    // and the list never advanced, so no region was named at all.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    WorkNameTable& names = table.GetWorkNameTable();
    // The line end after "GAPDH" adds no fourth entry, but it leaves the selection behind the
    // third.
    names.SetNameListFromString(SV::String("Actin\nTubulin\nGAPDH\n"));
    ASSERT_EQ(names.GetEntries().size(), 3u);
    // Makes sure the test really starts from the state it is about; with a selection inside the
    // list it would prove nothing.
    ASSERT_GE(names.GetSelectIndex(), 3u) << "the editor's selection lies beyond the names";
    control->ActivateData(data);
    PnlRegionLabelAndName& panel = Panel<PnlRegionLabelAndName>(3);
    panel.GetNamePage().applyAtCreation->Check(true);
    panel.ShowPage(1);
    std::vector<std::string> given;
    // Four regions for three names: the first must start at "Actin" in spite of the selection, and
    // the fourth begins the list again.
    for (int i = 0; i < 4; ++i) {
        auto box = Box(LRect(10 + 8 * i, 10, 15 + 8 * i, 15));
        Accept(table, box, 0);
        given.push_back(box->GetName().StdString());
    }
    EXPECT_EQ(given, (std::vector<std::string>{"Actin", "Tubulin", "GAPDH", "Actin"}));
}

TEST_F(RegionPanelsTest, TheReadOutShowsExistingColumnsAndKeepsAnUnchangedSelection)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    (void)AddRegions(table, 2, 1);
    PnlRegionInfo& panel = Panel<PnlRegionInfo>(4);
    // Kept to compare with later, since only two of the three requested ids will fill a row.
    const SV::String third = panel.GetLine(2).GetNameText()->GetText();
    // 7 and 12 have a column and 60000 has none. The rows close up, so column 12 appears in the
    // second line and not in the third.
    control->GetInfoColumns() = {7, 60000, 12};
    control->ActivateData(data);
    panel.UpdatePanel();
    EXPECT_EQ(panel.GetShownRows(), 2) << "an id without a column is skipped";
    EXPECT_EQ(panel.GetLine(0).GetNameText()->GetText(),
              table.GetColumns().ColumnById(7)->GetName());
    EXPECT_EQ(panel.GetLine(1).GetNameText()->GetText(),
              table.GetColumns().ColumnById(12)->GetName());
    EXPECT_EQ(panel.GetLine(2).GetNameText()->GetText(), third) << "left as it was";
    // The comparison is with the ids as requested, including the one that has no column. Compared
    // with the two rows shown, the same selection would look changed.
    EXPECT_FALSE(panel.ApplySelection({7, 60000, 12})) << "unchanged: no refresh";
    EXPECT_TRUE(panel.ApplySelection({12}));
    EXPECT_EQ(control->GetInfoColumns(), (std::vector<uint16_t>{12}));
    EXPECT_EQ(panel.GetShownRows(), 1);
}

TEST_F(RegionPanelsTest, TheReadOutShowsWhatTheReportTakesOffTheRegion)
{
    // Regression: the read-out showed the region's intensity alone, and a
    // region without "Background" ticked (a ticked one is a background
    // region) seemed to have nothing taken off, while the report took the
    // group's background off it. By default it shows both, then the
    // recalculated quantity (the Rf pair in 2D TLC).
    XData* data = NewData(regiontest::RandomImage(80, 60, 5));
    RegionDocData& table = *Table(data);
    std::vector<std::shared_ptr<RectangleOverlay>> boxes;
    for (int i = 0; i < 2; ++i) {
        // Two boxes of equal size, at x = 4 to 19 and 24 to 39. Neither is a background region
        // yet.
        boxes.push_back(Box(LRect(4 + 20 * i, 4, 19 + 20 * i, 19)));
        ASSERT_TRUE(table.AddRegion(boxes.back()));
    }
    (void)table.GetRegionList().UnselectAll();
    // The columns of the read-out come from the configuration, so it is loaded before the data is
    // activated and the rows are filled.
    control->LoadConfig(*data, -1);
    control->ActivateData(data);
    // The second region made the background region, the first selected.
    boxes[1]->Select(true);
    PnlRegionIntegration& integration = Panel<PnlRegionIntegration>(1);
    integration.UpdatePanel();
    integration.GetBackground()->SetState(SV::STATE_CHECK);
    (void)integration.ItemHdl(static_cast<SV::CheckBox*>(integration.GetBackground()));
    // The later checks depend on this: without a background region there would be nothing to take
    // off the first one.
    ASSERT_TRUE(boxes[1]->IsBkg());
    (void)table.GetRegionList().UnselectAll();
    // The read-out follows the selection, so it moves from the background region to the one
    // measured against it.
    boxes[0]->Select(true);
    PnlRegionInfo& panel = Panel<PnlRegionInfo>(4);
    panel.UpdatePanel();
    ASSERT_EQ(panel.GetShownRows(), 3);
    for (int row : {0, 1, 2})
        EXPECT_EQ(
            panel.GetLine(row).GetNameText()->GetText(),
            table.GetColumns().ColumnById(std::vector<uint16_t>{7, 8, 12}[size_t(row)])->GetName());
    // The group's background per pixel: the background region's mean.
    ASSERT_GT(boxes[0]->GetBkg(), 0);
    // The background is a value per pixel, so the region's integral is divided by its area before
    // the two are compared.
    EXPECT_DOUBLE_EQ(boxes[0]->GetBkg(), boxes[1]->GetIntegral() / boxes[1]->GetArea());
    char value[64];
    // The expected number is formatted with one decimal and searched for inside the shown text,
    // which may hold more than the bare number.
    std::snprintf(value, sizeof value, "%.1f", boxes[0]->GetIntegralMinusBkg());
    EXPECT_NE(panel.GetLine(1).GetShownValue().StdString().find(value), std::string::npos)
        << panel.GetLine(1).GetShownValue().StdString() << " for " << value;
}

TEST_F(RegionPanelsTest, WithoutAnEvaluationEveryItemIsOff)
{
    // After the last evaluation closed, no item of the panels is enabled,
    // and the read-out no longer shows the values of the region that was
    // selected in it (regression: it kept them).
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    (void)AddRegions(table, 2, 1);
    control->ActivateData(data);
    auto& shown = Panel<PnlRegionInfo>(4);
    shown.UpdatePanel();
    // The two checks before closing make sure that a real value is on display; otherwise blank
    // rows afterwards would prove nothing.
    ASSERT_GT(shown.GetShownRows(), 0);
    ASSERT_FALSE(shown.GetLine(0).GetShownValue().StdString().find_first_not_of(' ') ==
                 std::string::npos);
    // A null pointer tells the control that no evaluation is active any more.
    control->ActivateData(nullptr);
    // A row counts as blank if it holds nothing but spaces, since find_first_not_of then finds no
    // position. All four rows are checked, not just those that were filled.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(shown.GetLine(row).GetShownValue().StdString().find_first_not_of(' '),
                  std::string::npos)
            << "row " << row << ": " << shown.GetLine(row).GetShownValue().StdString();
    auto& create = Panel<PnlRegionCreate>(0);
    auto& integration = Panel<PnlRegionIntegration>(1);
    auto& report = Panel<PnlRegionReport>(2);
    auto& label = Panel<PnlRegionLabelAndName>(3);
    auto& info = Panel<PnlRegionInfo>(4);
    // Only buttons are judged; separators and other item types are skipped. The first enabled
    // button ends the search with false.
    const auto itemsOff = [](const XToolBox* box) {
        for (uint16_t i = 0; i < box->GetItemCount(); ++i)
            if (box->GetItemType(i) == SV::TOOLBOXITEM_BUTTON &&
                box->IsItemEnabled(box->GetItemId(i)))
                return false;
        return true;
    };
    EXPECT_TRUE(itemsOff(create.GetTools()));
    EXPECT_TRUE(itemsOff(report.GetTools()));
    EXPECT_TRUE(itemsOff(label.GetLabelPage().renumber));
    // The items have different classes and are cast to their common window type so that one loop
    // can check them. The label page itself is in the list too.
    for (const SV::Window* w : {static_cast<const SV::Window*>(create.GetMatrix()),
                                static_cast<const SV::Window*>(integration.GetBackground()),
                                static_cast<const SV::Window*>(integration.GetLocalBkg()),
                                static_cast<const SV::Window*>(integration.GetLocalBkgChange()),
                                static_cast<const SV::Window*>(integration.GetLimits()),
                                static_cast<const SV::Window*>(integration.GetLimitsChange()),
                                static_cast<const SV::Window*>(label.GetLabelPage().moveLabel),
                                static_cast<const SV::Window*>(label.GetLabelPage().configure),
                                static_cast<const SV::Window*>(label.GetLabelPage().showLegend),
                                static_cast<const SV::Window*>(&label.GetLabelPage()),
                                static_cast<const SV::Window*>(label.GetSelectNameList()),
                                static_cast<const SV::Window*>(info.GetConfigure())})
        EXPECT_FALSE(w->IsEnabled()) << w->GetText().StdString();
}

TEST_F(RegionPanelsTest, TheReportToolsRunTheirCommands)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    // Two of three regions are selected, so the third shows that the tools keep to the selection.
    auto boxes = AddRegions(table, 3, 2);
    control->ActivateData(data);
    PnlRegionReport& panel = Panel<PnlRegionReport>(2);
    EXPECT_TRUE(panel.RunTool(PnlRegionReport::TOOL_GROUP));
    // Group number 0 means that a region is in no group. The new group's own number is left open;
    // it must only be the same for both.
    EXPECT_NE(boxes[0]->GetGroupNumber(), 0);
    EXPECT_EQ(boxes[0]->GetGroupNumber(), boxes[1]->GetGroupNumber());
    EXPECT_EQ(boxes[2]->GetGroupNumber(), 0);
    EXPECT_TRUE(panel.RunTool(PnlRegionReport::TOOL_UNGROUP));
    EXPECT_EQ(boxes[0]->GetGroupNumber(), 0);
    // An id that belongs to no tool is answered with false.
    EXPECT_FALSE(panel.RunTool(99));
}

TEST_F(RegionPanelsTest, TheLabelSetupPageEditsTheModeAndKeepsTheFreeColumns)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    (void)AddRegions(table, 1, 1);
    RegionList& list = table.GetRegionList();
    RegionLabelFormat free = list.GetFreeRegionLabelFormat();
    // Two particular columns in the free format, so it can be seen later whether a change of mode
    // touches them.
    free.SetColumnSelection({3, 7});
    list.SetFreeRegionLabelFormat(free);
    list.SetRegionLabelMode(3);
    // The control makes its setup page for the id 1100 and returns null for 1101. The caller owns
    // the page.
    std::unique_ptr<DlgPanelWindow> page(control->CreatePanelWindow(app.GetAppWin(), 10, 1100));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(control->CreatePanelWindow(app.GetAppWin(), 10, 1101), nullptr);
    auto& setup = dynamic_cast<ImageOverlaySetup&>(*page).GetSetupWindow();
    // The page takes its state from the data here and gives it back in SaveToXData(); the checks
    // on the region list follow that second call.
    page->InitFromXData(*data);
    EXPECT_TRUE(setup.GetModeButton(3)->IsChecked());
    EXPECT_TRUE(setup.GetConfigureButton()->IsEnabled());
    // Checking a button from code is followed by calling its handler by hand, which is what
    // switches the configure button off.
    setup.GetModeButton(2)->Check(true);
    (void)setup.ModeHdl(setup.GetModeButton(2));
    EXPECT_FALSE(setup.GetConfigureButton()->IsEnabled());
    page->SaveToXData(*data);
    EXPECT_EQ(list.GetRegionLabelMode(), 2);
    // Saving mode 2 must not write its columns over the user's own choice, which is needed again
    // when mode 3 comes back.
    EXPECT_EQ(list.GetFreeRegionLabelFormat().GetColumnSelection(),
              (std::vector<unsigned short>{3, 7}));
    // No button checked: mode 0.
    for (int i = 0; i < 4; ++i)
        setup.GetModeButton(i)->Check(false);
    // With all four buttons unchecked there is no mode to read, and saving falls back to 0 instead
    // of keeping the 2 from before.
    page->SaveToXData(*data);
    EXPECT_EQ(list.GetRegionLabelMode(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
