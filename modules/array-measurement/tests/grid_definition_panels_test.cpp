// The grid edit panels of the definition control with the real frame,
// lattice and spotting editors over an evaluation's image: the matrix a
// sub-panel shows, every change handed back to the editor, the stored
// patterns read from the module's table files, the units and ranges taken
// from the image (turned or not), and what is left when the editor goes.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_editors.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Entered as the user would: the value, then Return.
void Enter(NumericField2* field, int32_t value)
{
    // The tests read the editor right after this call, so Modify has to hand the value on at once;
    // no event loop runs in between.
    field->SetValue(value);
    field->Modify();
}

void Choose(SV::ListBox* list, uint16_t position)
{
    // Positions count from 0, and entry 0 is "<no pattern>", so position 1 is the first stored
    // pattern.
    list->SelectEntryPos(position);
    list->Select();
}

// Runs the control against panel makers and pattern tables of its own. A test that needs tables
// with some content writes them before Start, because the lists are checked as they stand after
// Start; the tools are clicked after it.
class GridPanelsTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        // The makers are registered process-wide, so each is kept before the next loop replaces it
        // with null. The index in kept is the ArrDefPanel value, which TearDown uses to put each
        // one back in its place.
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), nullptr);
        tables = m_dir / "tables";
        // The directory must exist before a test writes into it: an ofstream creates the file but
        // no directory.
        std::filesystem::create_directories(tables);
        InitArrayConfigTables(S(tables));
    }
    void TearDown() override
    {
        // control is still null when a test ended before Start. It is terminated ahead of the base
        // TearDown, while the window and evaluation it was given are still there.
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }

    // The control, an evaluation with its image shown and made active.
    void Start(const char* name = ArrayDefinitionControl::NAME)
    {
        // The fixture never deletes the control; it enters it in the application's list and later
        // only calls Terminate. The image is shown before the evaluation is activated, so the
        // panels find a window and an output to take their ranges from.
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        data = SpotData();
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
    }
    XToolBox* Tools() const { return control->GetDefinitionPanel()->GetTools(); }
    // The field level with every field selected, so that all three tools
    // are offered.
    void OfferAllLevels()
    {
        // The level comes first, so that SelectAll works on fields, and UpdatePanels last, so that
        // the control looks at the new level and selection.
        Table(data).ChangeEditLevel(1);
        Table(data).GetArrayData().SelectAll();
        control->UpdatePanels();
    }
    // Finds a panel by its type, so the order in the panel list does not matter. The result is
    // null if there is no such panel, and the callers use it unchecked; control must therefore
    // have been started.
    template <class P> P* Edit() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<P*>(control->GetEditPanels().GetPanel(i))) return p;
        return nullptr;
    }
    SubPanelFields* FieldSub() const { return Edit<PanelEditFields>()->GetSubPanel(); }
    SubPanelSpotting* SpotSub() const { return Edit<PanelEditSpotting>()->GetSubPanel(); }
    // The description the running editor holds now.
    const FieldMatrixInfo* FrameInfo() const
    {
        // Null without an editor, and also when another kind of editor is running. The type of
        // editor found here is what allows the static_cast of its data. The tests ask again after
        // each change instead of keeping the pointer.
        auto* editor = dynamic_cast<GridEntryEditor*>(window->GetXEditor());
        return editor ? static_cast<const FieldMatrixInfo*>(editor->GetData()) : nullptr;
    }
    const SpottingMatrixInfo* SpotInfo() const
    {
        // The counterpart for the spot level: a running frame editor gives null here, as a
        // spotting editor does in FrameInfo.
        auto* editor = dynamic_cast<GridSpottingEditor*>(window->GetXEditor());
        return editor ? static_cast<const SpottingMatrixInfo*>(editor->GetData()) : nullptr;
    }
    static std::vector<std::string> Entries(SV::ListBox* list)
    {
        std::vector<std::string> out;
        for (uint16_t i = 0; i < list->GetEntryCount(); ++i)
            out.push_back(list->GetEntry(i).StdString());
        return out;
    }

    // A stored pattern table of each level: "Duo" (fields) and "Quad"
    // (spots), each 2 x 2 with a repeat pattern, "Plain" 1 x 3 without.
    void WritePatterns()
    {
        // The order of AddEntry is the order in the list box: after "<no pattern>" at 0, "Quad" is
        // 1 and "Plain" is 2. A failing ASSERT leaves only this function, and the calling test
        // goes on.
        FieldMatrixInfoList fieldList;
        auto duo = std::make_shared<FieldMatrixInfo>(2, 2);
        duo->SetName(S("Duo"));
        duo->InitRepeatPattern(true);
        fieldList.AddEntry(duo);
        ASSERT_EQ(WriteFieldPatterns(fieldList), XERR_NONE);
        SpottingMatrixInfoList spotList;
        auto quad = std::make_shared<SpottingMatrixInfo>(2, 2);
        quad->SetName(S("Quad"));
        quad->InitRepeatPattern(true);
        quad->SetDiameter(5, 5);
        auto plain = std::make_shared<SpottingMatrixInfo>(1, 3);
        plain->SetName(S("Plain"));
        spotList.AddEntry(quad);
        spotList.AddEntry(plain);
        ASSERT_EQ(WriteSpottingPatterns(spotList), XERR_NONE);
    }

    std::vector<ArrDefPanelMaker> kept;
    std::string tables;
    // Null until Start, which TearDown relies on.
    ArrayDefinitionControl* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

TEST_F(GridPanelsTest, TheFieldPanelShowsTheFrameAndHandsEveryChangeBack)
{
    Start();
    ASSERT_TRUE(Tools()->ClickItem(1251));
    ASSERT_NE(FrameInfo(), nullptr);
    SubPanelFields* sub = FieldSub();
    EXPECT_TRUE(sub->IsEnabled());
    EXPECT_EQ(sub->GetPosPixel(), SV::T_POINT<short>(2, 2));
    // No table was written for this test, so the list has just its fixed first entry.
    EXPECT_EQ(Entries(sub->GetPatternList()), std::vector<std::string>{"<no pattern>"});
    EXPECT_EQ(sub->GetPatternList()->GetSelectEntryPos(), 0);
    EXPECT_EQ(sub->GetRowsField()->GetValue(), FrameInfo()->GetRows());
    EXPECT_EQ(sub->GetColsField()->GetValue(), FrameInfo()->GetCols());
    EXPECT_EQ(sub->GetXSpacingField()->GetMax(), W - 1) << "the image width in pixels";
    EXPECT_EQ(sub->GetYSpacingField()->GetMax(), H - 1);
    // The buttons below the sub-panel.
    EXPECT_GE(Edit<PanelEditFields>()->GetOKButton()->GetPosPixel().Y(),
              sub->GetPosPixel().Y() + sub->GetSizePixel().Height());

    // Each field goes to the editor at once.
    const struct
    {
        NumericField2* field;
        int32_t value;
    } entries[] = {{sub->GetRowsField(), 3},
                   {sub->GetColsField(), 4},
                   {sub->GetXSpacingField(), 7},
                   {sub->GetYSpacingField(), 5}};
    // All four values are entered before any is checked, so a change that lost an earlier one
    // would show: the 3 rows must outlast the three entries after them.
    for (const auto& e : entries)
        Enter(e.field, e.value);
    ASSERT_NE(FrameInfo(), nullptr);
    EXPECT_EQ(FrameInfo()->GetRows(), 3);
    EXPECT_EQ(FrameInfo()->GetCols(), 4);
    // The axes cross over: the X spacing is the distance between columns and the Y spacing that
    // between rows, so the 7 typed for X arrives as column spacing.
    EXPECT_DOUBLE_EQ(FrameInfo()->GetColSpacing(), 7);
    EXPECT_DOUBLE_EQ(FrameInfo()->GetRowSpacing(), 5);

    // OK ends the editor; the panel lets go of it.
    Edit<PanelEditFields>()->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(Edit<PanelEditFields>()->GetEditor(), nullptr);
    EXPECT_FALSE(Edit<PanelEditFields>()->IsVisible());
}

TEST_F(GridPanelsTest, AFieldDescriptionIsShownByItsFlagsAndItsPattern)
{
    WritePatterns();
    Start();
    SubPanelFields* sub = FieldSub();
    EXPECT_EQ(Entries(sub->GetPatternList()), (std::vector<std::string>{"<no pattern>", "Duo"}))
        << "read from the table file";
    // Bit 0x100 of the mask blanks the Y spacing and 0x200 the X spacing: with 0x100 the row
    // spacing of 4 is shown as 0 while the 6 stays. The list goes by the pattern, then by the
    // name: "Mine" with a pattern is not in the table and selects nothing, while "Mine" without
    // one selects entry 0.
    const struct
    {
        const char* name;
        uint32_t mask;
        bool ownPattern;
        uint16_t listed; // the list entry chosen
        int32_t x, y;    // the spacing shown
    } cases[] = {
        {"", 0, false, 0, 6, 4},     {"", 0x100, false, 0, 6, 0},
        {"", 0x200, false, 0, 0, 4}, {"", 0x300, false, 0, 0, 0},
        {"Duo", 0, true, 1, 6, 4},   {"Mine", 0, true, SV::LISTBOX_ENTRY_NOTFOUND, 6, 4},
        {"Mine", 0, false, 0, 6, 4},
    };
    for (const auto& c : cases) {
        FieldMatrixInfo info(2, 2);
        info.SetName(S(c.name));
        if (c.ownPattern) info.InitRepeatPattern(true);
        info.SetRowSpacing(4, -1);
        info.SetColSpacing(6, -1);
        info.SetDifferenceMask(c.mask);
        // info is handed over by address and lives for this round only, so Build and the checks
        // are done before the round ends.
        sub->SetMatrixInfo(&info);
        EXPECT_TRUE(sub->IsEnabled());
        EXPECT_EQ(sub->GetPatternList()->GetSelectEntryPos(), c.listed) << c.name << c.mask;
        EXPECT_EQ(sub->GetXSpacingField()->GetValue(), c.x) << c.name << c.mask;
        EXPECT_EQ(sub->GetYSpacingField()->GetValue(), c.y) << c.name << c.mask;
        // The built description clears the flags and keeps the pattern.
        const std::shared_ptr<FieldMatrixInfo> built = sub->Build();
        EXPECT_EQ(built->GetDifferenceMask(), 0u);
        EXPECT_EQ(built->HasRepeatPattern(), c.ownPattern);
    }
    // No description is not the same as one without a pattern: the list then selects nothing
    // instead of entry 0, and the input is disabled.
    sub->SetMatrixInfo(nullptr);
    EXPECT_FALSE(sub->IsEnabled());
    EXPECT_FALSE(sub->GetRowsField()->IsEnabled());
    EXPECT_EQ(sub->GetPatternList()->GetSelectEntryPos(), SV::LISTBOX_ENTRY_NOTFOUND);
}

TEST_F(GridPanelsTest, NewRowsDropAStoredPatternAndOnlyTheSpotListSaysSo)
{
    WritePatterns();
    Start();
    OfferAllLevels();

    // Fields: the pattern is shown and handed over; new rows leave the
    // list alone but the frame no longer carries the pattern.
    ASSERT_TRUE(Tools()->ClickItem(1251));
    SubPanelFields* fields = FieldSub();
    Choose(fields->GetPatternList(), 1);
    ASSERT_NE(FrameInfo(), nullptr);
    EXPECT_EQ(FrameInfo()->GetName().StdString(), "Duo");
    EXPECT_TRUE(FrameInfo()->HasRepeatPattern());
    EXPECT_EQ(FrameInfo()->GetRows(), 2);
    // "Duo" repeats over 2 x 2 fields; with 3 rows its pattern no longer belongs to the frame,
    // though the list goes on showing entry 1.
    Enter(fields->GetRowsField(), 3);
    EXPECT_EQ(fields->GetPatternList()->GetSelectEntryPos(), 1);
    EXPECT_EQ(FrameInfo()->GetRows(), 3);
    EXPECT_FALSE(FrameInfo()->HasRepeatPattern());
    Edit<PanelEditFields>()->GetOKButton()->Click();

    // Spots: choosing "Quad" hands it over with its own diameter; new rows
    // switch the list to "<no pattern>".
    OfferAllLevels();
    ASSERT_TRUE(Tools()->ClickItem(1253));
    SubPanelSpotting* spots = SpotSub();
    EXPECT_EQ(Entries(spots->GetPatternList()),
              (std::vector<std::string>{"<no pattern>", "Quad", "Plain"}));
    Choose(spots->GetPatternList(), 1);
    ASSERT_NE(SpotInfo(), nullptr);
    EXPECT_EQ(SpotInfo()->GetName().StdString(), "Quad");
    EXPECT_TRUE(SpotInfo()->HasRepeatPattern());
    EXPECT_EQ(SpotInfo()->GetRows(), 2);
    // From 2 rows to 4: here the list falls back to entry 0, and the description loses the name
    // along with the pattern.
    Enter(spots->GetRowsField(), 4);
    EXPECT_EQ(spots->GetPatternList()->GetSelectEntryPos(), 0);
    ASSERT_NE(SpotInfo(), nullptr);
    EXPECT_EQ(SpotInfo()->GetRows(), 4);
    EXPECT_FALSE(SpotInfo()->HasRepeatPattern());
    EXPECT_EQ(SpotInfo()->GetName().StdString(), "");
}

TEST_F(GridPanelsTest, TheSpotPanelShowsAndSetsTheDiameter)
{
    Start();
    OfferAllLevels();
    ASSERT_TRUE(Tools()->ClickItem(1253));
    SubPanelSpotting* spots = SpotSub();
    ASSERT_NE(SpotInfo(), nullptr);
    EXPECT_EQ(spots->GetDiameterField()->GetValue(), 13) << "2 x 6 + 1";
    // One diameter serves both directions, so its limit is the longer image side, without the 1
    // taken off for the spacings.
    EXPECT_EQ(spots->GetDiameterField()->GetMax(), int32_t(std::max(W, H)));
    EXPECT_EQ(spots->GetDiameterField()->GetMin(), 1);
    EXPECT_EQ(spots->GetRowsField()->GetMax(), 96);
    Enter(spots->GetDiameterField(), 9);
    ASSERT_NE(SpotInfo(), nullptr);
    EXPECT_EQ(SpotInfo()->GetSpotDiameter(), 9);
    // A change in one field hands over a whole description, so the rows and columns must come
    // through it unchanged.
    EXPECT_EQ(SpotInfo()->GetRows(), 3) << "the rest as it was";
    EXPECT_EQ(SpotInfo()->GetCols(), 4);
}

TEST_F(GridPanelsTest, TheRangesFollowTheImageUnitAndItsTurn)
{
    Start();
    // A turned image: the X spacing is limited by the image height.
    ImageOf(data)->GetOutput().SetRotOp(2);
    // The turn is set straight on the output, so the panels are activated again to take their
    // ranges anew.
    Edit<PanelEditFields>()->ActivateData(data);
    Edit<PanelEditSpotting>()->ActivateData(data);
    EXPECT_EQ(FieldSub()->GetXSpacingField()->GetMax(), H - 1);
    EXPECT_EQ(FieldSub()->GetYSpacingField()->GetMax(), W - 1);
    // The longer side is the same for a turned image, so this limit does not move.
    EXPECT_EQ(SpotSub()->GetDiameterField()->GetMax(), int32_t(std::max(W, H)));
    ImageOf(data)->GetOutput().SetRotOp(0);

    // Millimetres of 0.05 mm per pixel: the fields show the unit with its
    // digits and take typed millimetres as pixels.
    ImageOf(data)->SetViewResolution(ResUnit(XUNIT_MM, 0.05, 0.05));
    Edit<PanelEditFields>()->ActivateData(data);
    SubPanelFields* sub = FieldSub();
    const uint16_t digits = sub->GetXSpacingField()->GetDecimalDigits();
    EXPECT_EQ(digits, XUnit::GetDecimalDigits(XUNIT_MM, 0.05));
    // The field holds whole numbers scaled by its digits: with 2 digits, 100 stands for 1.00.
    // Dividing by the power of ten gives millimetres, to compare with W - 1 pixels of 0.05 mm.
    EXPECT_NEAR(double(sub->GetXSpacingField()->GetMax()) / std::pow(10.0, digits), (W - 1) * 0.05,
                1e-9);
    EXPECT_EQ(sub->GetXUnitText()->GetText().StdString(),
              XUnit::GetUnitString(XUNIT_MM).StdString());
    FieldMatrixInfo info(1, 2);
    info.SetColSpacing(20, -1);
    sub->SetMatrixInfo(&info);
    EXPECT_NEAR(GdiUtil::GetDoubleValue(*sub->GetXSpacingField()), 1.0, 1e-9) << "20 px = 1 mm";
    // Build is asked directly, with no Modify before it, so it has to read the field itself: 0.5
    // mm / 0.05 mm per pixel = 10 pixels.
    GdiUtil::SetDoubleValue(*sub->GetXSpacingField(), 0.5);
    const std::shared_ptr<FieldMatrixInfo> built = sub->Build();
    EXPECT_NEAR(built->GetColSpacing(), 10, 1e-9);
    EXPECT_EQ(built->GetResUnit().GetUnit(), XUNIT_MM);
    EXPECT_DOUBLE_EQ(built->GetResUnit().GetWidth(), 0.05);

    // Without an image the ranges stay.
    const int32_t max = sub->GetXSpacingField()->GetMax();
    sub->ActivateData(nullptr);
    EXPECT_EQ(sub->GetXSpacingField()->GetMax(), max);
}

TEST_F(GridPanelsTest, AnUnreadableTableLeavesTheListWithNoPatternOnly)
{
    // The names must be those the module reads. With other names the test would still pass, since
    // missing tables also leave "<no pattern>" alone in the list. Each stream is closed at the end
    // of its round, before Start.
    for (const char* file : {"arr-field.tbl", "arr-spot.tbl"}) {
        std::ofstream out(tables + "/" + file);
        out << "not a table {{{ \x01\x02";
    }
    Start();
    EXPECT_EQ(Entries(FieldSub()->GetPatternList()), std::vector<std::string>{"<no pattern>"});
    EXPECT_EQ(Entries(SpotSub()->GetPatternList()), std::vector<std::string>{"<no pattern>"});
}

TEST_F(GridPanelsTest, WhenTheEditorGoesThePanelLetsGoAndDropsChanges)
{
    Start();
    OfferAllLevels();
    ASSERT_TRUE(Tools()->ClickItem(1253));
    ASSERT_NE(SpotSub()->GetMatrixInfo(), nullptr);
    Edit<PanelEditSpotting>()->GetCancelButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_FALSE(Edit<PanelEditSpotting>()->IsVisible());
    EXPECT_EQ(Edit<PanelEditSpotting>()->GetEditor(), nullptr);
    EXPECT_EQ(SpotSub()->GetMatrixInfo(), nullptr) << "the spotting panel drops its description";
    EXPECT_FALSE(SpotSub()->IsEnabled());
    EXPECT_EQ(SpotSub()->GetPatternList()->GetSelectEntryPos(), SV::LISTBOX_ENTRY_NOTFOUND);
    // A change now reaches no editor.
    Enter(SpotSub()->GetRowsField(), 5);
    EXPECT_EQ(Edit<PanelEditSpotting>()->ChangeHdl(SpotSub()), 0);
    // No frame editor was opened in this test, so this is the case of a panel that had none from
    // the start.
    EXPECT_EQ(Edit<PanelEditFields>()->ChangeHdl(FieldSub()), 0);
}

TEST_F(GridPanelsTest, TheEasyPanelsSpotDiameterStartsTheFrameLevel)
{
    // The control runs under a name other than its default, and tool 1251 must still open the
    // frame editor.
    Start("Zeviv Ozir Control");
    ASSERT_TRUE(Tools()->ClickItem(1251));
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_EQ(window->GetXEditor()->Id(), GRID_EDITOR_FRAME);
    EXPECT_TRUE(Edit<PanelEditFields>()->IsVisible());
}

TEST_F(GridPanelsTest, WithoutAnEvaluationTheToolsDoNothing)
{
    Start();
    OfferAllLevels();
    const size_t spots = ArrayTableTest::Spots(data).size();
    // The window still shows the image; only the control has lost its evaluation.
    control->ActivateData(nullptr);
    // Whether a click is accepted is left open, hence the cast to void; what counts is that no
    // editor starts.
    for (uint16_t id : {1251, 1252, 1253, 1256}) {
        (void)Tools()->ClickItem(id);
        EXPECT_EQ(window->GetXEditor(), nullptr) << id;
    }
    // The name-table import with the evaluation: nothing is imported here
    // (no import answers), and the grid stays.
    control->ActivateData(data);
    (void)Tools()->ClickItem(1256);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(ArrayTableTest::Spots(data).size(), spots);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

// The caption texts of a panel's children standing left of the field, on
// its line.
std::vector<std::string> CaptionsOf(SV::Window& panel, SV::Window& field)
{
    // Both positions are relative to the panel, so the field must be a direct child of it. A
    // caption may end exactly at the field's left edge, but their heights must truly overlap: a
    // field at 20 with height 12 takes a caption at 22 with height 8 (22 < 32 and 20 < 30), not
    // one starting at 32.
    std::vector<std::string> texts;
    const auto at = field.GetPosPixel();
    const auto size = field.GetSizePixel();
    for (uint16_t i = 0; i < panel.GetChildCount(); ++i) {
        auto* text = dynamic_cast<SV::FixedText*>(panel.GetChild(i));
        if (!text) continue;
        const auto p = text->GetPosPixel();
        const auto s = text->GetSizePixel();
        if (p.X() + s.Width() <= at.X() && p.Y() < at.Y() + size.Height() &&
            at.Y() < p.Y() + s.Height())
            texts.push_back(text->GetText().StdString());
    }
    return texts;
}

TEST_F(GridPanelsTest, EveryFieldOfTheEditPanelsStandsBesideItsCaption)
{
    Start();
    OfferAllLevels();
    ASSERT_TRUE(Tools()->ClickItem(1251));
    SubPanelFields* fields = FieldSub();
    const struct
    {
        SV::Window* field;
        const char* caption;
    } frame[] = {{fields->GetRowsField(), "Rows"},
                 {fields->GetColsField(), "Columns"},
                 {fields->GetXSpacingField(), "X Spacing"},
                 {fields->GetYSpacingField(), "Y Spacing"}};
    // The whole vector is compared, so a missing caption fails and so does a second one further
    // left on the same line.
    for (const auto& c : frame)
        EXPECT_EQ(CaptionsOf(*fields, *c.field), std::vector<std::string>{c.caption});
    // The frame editor is ended first, so that the spotting tool starts with no editor running.
    Edit<PanelEditFields>()->GetOKButton()->Click();

    ASSERT_TRUE(Tools()->ClickItem(1253));
    SubPanelSpotting* spots = SpotSub();
    const struct
    {
        SV::Window* field;
        const char* caption;
    } spotting[] = {{spots->GetRowsField(), "Rows"},
                    {spots->GetColsField(), "Columns"},
                    {spots->GetDiameterField(), "Diameter"}};
    for (const auto& c : spotting)
        EXPECT_EQ(CaptionsOf(*spots, *c.field), std::vector<std::string>{c.caption});
}

} // namespace VEXA_UNITY_ID
} // namespace
