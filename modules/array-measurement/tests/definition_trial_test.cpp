// Defining a grid as the user does it over a membrane of 50 um pixels: the
// edit panels take the control's column while an editor runs, "Define
// Blocks" waits for a selected field, spacings and the diameter are shown
// and typed in micrometres, the easy control offers its two items. With
// VEXA_DEFINITION_TRIAL set to a folder the control and image windows are
// grabbed there at each step.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/spot_patterns.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_editors.h"
#include "base/x_unit.h"
#include "framework/app/x_tool_box.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

class DefinitionTrial : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        const char* out = std::getenv("VEXA_DEFINITION_TRIAL");
        shots = out && *out ? std::string(out) : std::string(m_dir.Path());
    }
    void TearDown() override
    {
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }
    void Start(const char* name)
    {
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        data = SpotData();
        // 50 um pixels, as the TIFF resolution tag of such a scan gives them.
        ImageOf(data)->SetViewResolution(ResUnit(XUNIT_UM, 0.05, 0.05));
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
    }
    XToolBox* Tools() const { return control->GetDefinitionPanel()->GetTools(); }
    template <class P> P* Edit() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<P*>(control->GetEditPanels().GetPanel(i))) return p;
        return nullptr;
    }
    void Shot(const std::string& name)
    {
        SV::TestSupport::ProcessEvents();
        if (SV::Window* w = control->GetWindow()) {
            EXPECT_TRUE(
                SV::TestSupport::GrabToPng(*w, (shots + "/" + name + "-control.png").c_str()));
        }
    }
    static void Enter(NumericField2* field, const char* text)
    {
        field->SetText(S(text));
        field->Modify();
    }
    const GridEntryEditor* Editor() const
    {
        return dynamic_cast<const GridEntryEditor*>(window->GetXEditor());
    }

    std::vector<ArrDefPanelMaker> kept;
    std::string shots;
    ArrayDefinitionControl* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

TEST_F(DefinitionTrial, FieldsBlocksAndSpotsAreDefinedInMicrometres)
{
    Start(ArrayDefinitionControl::NAME);
    if (SV::Window* w = control->GetWindow()) w->Show();
    const std::string um = XUnit::GetUnitString(XUNIT_UM).StdString();
    Shot("1-start");
    EXPECT_TRUE(control->GetDefinitionPanel()->IsVisible());
    EXPECT_FALSE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS)) << "no field selected";

    // "Define Fields": the frame editor runs, its panel takes the column.
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_FIELDS));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Id(), GRID_EDITOR_FRAME);
    PanelEditFields* fields = Edit<PanelEditFields>();
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(fields->IsVisible());
    // The edit panel takes the column below the definition panel: every
    // other main panel is hidden.
    EXPECT_TRUE(control->GetDefinitionPanel()->IsVisible());
    for (int i = 0; i < control->GetMainPanels().GetCount(); ++i) {
        CtlPanelWindow* panel = control->GetMainPanels().GetPanel(i);
        if (panel && panel != control->GetDefinitionPanel()) {
            EXPECT_FALSE(panel->IsVisible()) << "main panel " << i;
        }
    }
    SubPanelFields* sub = fields->GetSubPanel();
    EXPECT_EQ(sub->GetXUnitText()->GetText().StdString(), um);
    // Each field stands beside its caption (they were missing on screen).
    std::vector<std::string> captions;
    for (uint16_t i = 0; i < sub->GetChildCount(); ++i)
        if (auto* text = dynamic_cast<SV::FixedText*>(sub->GetChild(i)))
            if (text->IsVisible()) captions.push_back(text->GetText().StdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Rows", "Columns", "X Spacing", um, "Y Spacing",
                                                  um}));
    // The spacing typed in micrometres reaches the frame in pixels, and
    // reads back in micrometres to the unit's decimals.
    Enter(sub->GetXSpacingField(), "500");
    const auto* frame = static_cast<const FieldMatrixInfo*>(
        const_cast<GridEntryEditor*>(Editor())->GetData());
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->GetColSpacing(), 10.0, 1e-9) << "500 um of 50 um pixels";
    EXPECT_EQ(sub->GetXSpacingField()->GetText().StdString(), "500") << "no decimals for um";
    Enter(sub->GetColsField(), "2");
    Enter(sub->GetRowsField(), "1");
    Shot("2-fields");
    fields->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_TRUE(control->GetMainPanels().GetPanel(1)->IsVisible()) << "back when it ends";

    // "Define Blocks" once a field is selected.
    Table(data).ChangeEditLevel(1);
    Table(data).GetArrayData().UnselectAll();
    control->UpdatePanels();
    EXPECT_FALSE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS));
    Table(data).GetArrayData().SelectAll();
    control->UpdatePanels();
    EXPECT_TRUE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS));

    // "Define Spots": the diameter in micrometres (13 pixels: 650 um).
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_SPOTS));
    PanelEditSpotting* spots = Edit<PanelEditSpotting>();
    ASSERT_NE(spots, nullptr);
    EXPECT_TRUE(spots->IsVisible());
    EXPECT_EQ(spots->GetSubPanel()->GetDiameterField()->GetText().StdString(), "650");
    Enter(spots->GetSubPanel()->GetRowsField(), "4");
    Enter(spots->GetSubPanel()->GetDiameterField(), "450");
    const auto* spotting = static_cast<const SpottingMatrixInfo*>(
        const_cast<GridEntryEditor*>(Editor())->GetData());
    ASSERT_NE(spotting, nullptr);
    EXPECT_EQ(spotting->GetRows(), 4);
    EXPECT_EQ(spotting->GetSpotDiameter(), 9) << "450 um";
    Shot("3-spots");

    // The spotting pattern editor over this matrix, a few cells drawn.
    bool drawn = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        if (auto* edit = dynamic_cast<DlgEditSpottingPattern*>(&d)) {
            edit->GetNameField().SetText(S("Trial"));
            const short modes[] = {1, 2, 4, 3, 5, 6};
            for (short i = 0; i < 6; ++i) {
                edit->ChooseMode(modes[i]);
                edit->ApplyToCell(short(i / 4), short(i % 4), true);
            }
            edit->ApplyToCell(1, 1, true);
            edit->GetView().Invalidate();
            SV::TestSupport::ProcessEvents();
            drawn = SV::TestSupport::GrabToPng(d, (shots + "/5-pattern.png").c_str());
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
            return;
        }
        d.PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(SelectSpottingPatternCommand(*data).Do());
    EXPECT_TRUE(drawn);
    spots->GetOKButton()->Click();
}

TEST_F(DefinitionTrial, TheEasyControlOffersItsTwoItems)
{
    Start(ArrayDefinitionControl::NAME_EASY);
    std::vector<uint16_t> items;
    for (uint16_t i = 0; i < Tools()->GetItemCount(); ++i)
        if (const uint16_t id = Tools()->GetItemId(i)) items.push_back(id);
    EXPECT_EQ(items, (std::vector<uint16_t>{1251, 1255}));
    EXPECT_EQ(Tools()->GetItemText(1251).StdString(), "Spot Diamter");
    Shot("4-easy");
}

} // namespace VEXA_UNITY_ID
} // namespace
