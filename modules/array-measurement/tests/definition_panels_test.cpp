// The background and normalisation panels of the definition control: each
// list entry stores its method, the parameter sub-windows show and write
// their values, the tools mark the selection or start the click editors,
// and what the panels store gives the values numpy computes from the image
// and the spot values.
#include "modules/array-measurement/bkg_definition_panel.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/norm_definition_panel.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/quantify/background_calculator.h"
#include "base/string_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/display/image_areas.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using BP = BackgroundParameter;
using NP = NormalisationParameter;

// A control of the module's resources in the definition control's place
// (the click editors start for it) that builds nothing itself.
class DefPanelHost : public XControl
{
public:
    DefPanelHost() : XControl(DynamicLibrary(), "dezev510test", "Definition Panel Host", 0) {}
    short XId() const override { return 170; }
    // Builds nothing, so the panels that the fixtures construct on this host are the windows the
    // tests look at, and a test decides itself when a panel appears and goes.
    void CreateControl() override {}
};

// The user picks a list entry.
void Choose(SV::ListBox& list, uint16_t position)
{
    // The entry is selected before Select() reports the pick, so that whatever answers the pick
    // finds the new entry already current. A test that skipped the second step would move the
    // selection without acting as the user.
    list.SelectEntryPos(position);
    list.Select();
}

// The same two steps with the entry named by its text, which keeps a test independent of where the
// entry stands. In the background list "Local Dot Ring" is position 6, for instance.
void Choose(SV::ListBox& list, const char* text)
{
    list.SelectEntry(S(text));
    list.Select();
}

// The user types a number into a field.
void Type(SV::NumericField& field, const char* text)
{
    // The text goes in first and Modify() reports it afterwards, so that the panel reacts to the
    // typed number. A number past the field's end is cut on the way: 45 typed into a ring field
    // that ends at 30 becomes 30.
    field.SetText(S(text));
    field.Modify();
}

// Checks the button before the click is reported, because the stored value mode has to follow the
// button that is now checked.
void Press(SV::RadioButton& button)
{
    button.Check(true);
    button.Click();
}

// Copies the texts in list order into plain strings, so that one comparison checks count, order
// and spelling together. An empty list gives an empty vector.
std::vector<std::string> Entries(const SV::ListBox& list)
{
    std::vector<std::string> out;
    for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
        out.push_back(list.GetEntry(i).StdString());
    return out;
}

class DefinitionPanelTest : public ArrayTableTest
{
protected:
    // The host is made after the base set-up, entered in the application's control list and then
    // given the application's window. It has to be complete before a test builds a panel, since
    // each panel is constructed on it.
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        host = new DefPanelHost();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    // Runs against the order of SetUp: the panels were built on the host and show evaluations of
    // the base fixture, so they are destroyed first, then the host is terminated, and the base
    // comes last.
    void TearDown() override
    {
        panels.clear();
        host->Terminate();
        ArrayTableTest::TearDown();
    }
    // A panel of the control's window that the test owns.
    template <class P> P* Add(P* panel)
    {
        // The fixture owns the panel from here on. The plain pointer handed back stays good until
        // Drop() or TearDown() destroys the panel.
        panels.emplace_back(panel);
        return panel;
    }
    // Destroys one panel in the middle of a test, so that the effects of its going can be checked.
    // The caller's pointer, and references to its lists and tools, must not be used afterwards. A
    // panel that is not in the list is ignored.
    void Drop(const CtlPanelWindow* panel)
    {
        for (auto i = panels.begin(); i != panels.end(); ++i)
            if (i->get() == panel) {
                // The erase invalidates the iterator, so the search has to end here.
                panels.erase(i);
                return;
            }
    }
    // Sets a panel up in a fixed order: construct it on the host, choose the variant, make the
    // data the application's active evaluation, then hand it to the panel. A setting stored behind
    // the panel later needs an UpdatePanel() before it shows.
    PanelDefBackground* Background(XData* data, int variant = ARR_PANEL_FILTER)
    {
        auto* panel = Add(new PanelDefBackground(*host));
        panel->InitVariant(variant);
        app.ActivateData(data);
        panel->ActivateData(data);
        return panel;
    }
    // Same order of steps as for the background panel. The variant matters more here, because it
    // decides which statistics the reference spots offer: the slide variant adds "Geometric Mean".
    PanelNormalisation* Normalisation(XData* data, int variant = ARR_PANEL_FILTER)
    {
        auto* panel = Add(new PanelNormalisation(*host));
        panel->InitVariant(variant);
        app.ActivateData(data);
        panel->ActivateData(data);
        return panel;
    }

    // An evaluation of a flat image of the size under a grid of two blocks.
    XData* SizedData(int32_t w, int32_t h)
    {
        // Set up by hand instead of through NewData(), because the image's size is the caller's
        // choice here.
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<ImagePart>(data);
        // The running number gives each call its own file name, so that a second evaluation in the
        // same test does not write over the first one's image.
        SmartImageFileAccess access =
            Image("sized" + std::to_string(++images) + ".raw", Header(w, h, 16),
                  imagetest::Words(std::vector<uint16_t>(size_t(w) * size_t(h), 100)));
        // An EXPECT and not an ASSERT: gtest's fatal assertions return without a value, which a
        // function returning a pointer cannot do.
        EXPECT_EQ(part->LoadImage(access, false), XERR_NONE);
        // The whole image as the image documents give it.
        part->GetOutput().SetFullAreas(ImageAreas::ImageRect(w, h), ImageAreas::ImageRect(w, h));
        // release() gives up the part here, so the evaluation is its owner from now on. The part
        // has to be complete before that, as the unique pointer is empty afterwards.
        data->AddDocData(part.release(), true);
        // The image goes in first and the documents that are still missing are made next. The
        // result table that Table(data) reaches below comes after this step; 0 is the expected
        // result.
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        // The frame keeps a margin to the image's edge: for an image of 101 by 61 it runs from (5,
        // 5) to (95, 55).
        grids.push_back(gridtest::OneLevel<GridData>(
            gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(2, 2, 4); },
            gridtest::LRect(5, 5, w - 6, h - 6)));
        // Assigned by value from the kept grid, so the table works on its own array data.
        // InitGrid() and the ring setting follow, because an assignment after them would overwrite
        // what they set.
        Table(data).GetArrayData() = *grids.back();
        Table(data).GetArrayData().InitGrid(15);
        UseLocalRing(Table(data).GetArrayData());
        return data;
    }

    // An evaluation whose spot k has a Gaussian of amplitude 200 + 150 k, so
    // that the spots' integrals differ, on a background of 100 with a
    // repeating texture of up to 60 (rings differ in mean and median).
    XData* GradedData(std::vector<uint16_t>* out = nullptr)
    {
        // The pixels are computed from the same grid that the table gets below, so that the spots
        // of the image lie exactly under the spots of the grid.
        std::unique_ptr<GridData> grid = Grid();
        std::vector<double> v(size_t(W) * H);
        // The remainder lies between 0 and 60, so the background runs from 100 to 160. At x = 10,
        // y = 5 it is (70 + 65) % 61 = 13, which gives 113.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                v[size_t(y) * W + size_t(x)] = 100 + (x * 7 + y * 13) % 61;
        // Counts the spots in the order gridtest::Dots() returns them. With 24 spots the
        // amplitudes run from 200 for the first to 200 + 150 * 23 = 3650 for the last, so no two
        // spots are alike.
        int k = 0;
        for (const GridDot* dot : gridtest::Dots(*grid)) {
            const double amplitude = 200 + 150 * k++;
            const auto p = dot->GetPosition();
            // A spot is added within 12 pixels of its centre, cut at the image's edges. At that
            // distance the Gaussian has fallen to exp(-144 / 4.5), about 1e-14, so the cut leaves
            // no visible step.
            for (int32_t y = std::max(0, p.Y() - 12); y < std::min(H, p.Y() + 13); ++y)
                for (int32_t x = std::max(0, p.X() - 12); x < std::min(W, p.X() + 13); ++x) {
                    const double dx = x - p.X(), dy = y - p.Y();
                    // Added to what is there, so the texture stays under the spot and neighbouring
                    // spots would sum. The divisor 4.5 is twice the square of 1.5, a standard
                    // deviation of 1.5 pixels.
                    v[size_t(y) * W + size_t(x)] +=
                        amplitude * std::exp(-(dx * dx + dy * dy) / 4.5);
                }
        }
        // Rounded once, after all the sums. The largest spot on the brightest texture reaches
        // about 3650 + 160 = 3810, far inside the 16-bit range.
        std::vector<uint16_t> values(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            values[i] = uint16_t(std::lround(v[i]));
        // Hands out the very pixels the image is made of, so that a test can let numpy compute
        // from the same numbers.
        if (out) *out = values;
        XData* data = NewData(values);
        Table(data).GetArrayData() = *grid;
        Table(data).GetArrayData().InitGrid(15);
        UseLocalRing(Table(data).GetArrayData());
        Table(data).ChangeEditLevel(3);
        // The table is told of the change last, when grid, ring setting and level are all in
        // place.
        Table(data).UpdateChanges(GridDocData::CHG_OVERLAY);
        // Moved only now, because the lines above still read *grid. The fixture's list keeps the
        // source grid for the rest of the test.
        grids.push_back(std::move(grid));
        return data;
    }

    // The name of the step that Undo() would take back next. Comparing it shows that a choice in
    // the panel ran as a command and was not just written to the parameter.
    static std::string UndoName(XData* data)
    {
        return data->GetUndoBuffer().GetUndoGUIName().StdString();
    }
    // A reference to the stored parameter, not a copy: read through it again and it shows the
    // present state. A test that wants the state of one moment copies the value.
    static const BP& Bkg(XData* data)
    {
        return Table(data).GetArrayData().GetBackgroundParameter();
    }
    static const NP& Norm(XData* data)
    {
        return Table(data).GetArrayData().GetNormalisationParameter();
    }
    // Writes the mode past the panel and the undo buffer, so there is nothing to undo and the
    // panel does not notice until UpdatePanel(). Copying the whole parameter first keeps the other
    // methods' settings.
    static void StoreBkgMode(XData* data, int mode)
    {
        BP p = Bkg(data);
        p.SetMode(BP::Mode(mode));
        Table(data).GetArrayData().SetBackgroundParameter(p);
    }
    // Replaces the whole normalisation parameter without a command. Callers start from a copy of
    // Norm(data), so that the fields they do not set stay as they were.
    static void StoreNorm(XData* data, const NP& p)
    {
        Table(data).GetArrayData().SetNormalisationParameter(p);
    }

    DefPanelHost* host = nullptr;
    // Holds the panels through their common base class, so one list serves both kinds. TearDown()
    // empties it while the host still works.
    std::vector<std::unique_ptr<CtlPanelWindow>> panels;
};

// ------------------------------------------------------------- background

TEST_F(DefinitionPanelTest, EachBackgroundEntryStoresItsModeAndShowsItsParameters)
{
    XData* data = SpotData();
    PanelDefBackground* panel = Background(data);
    SV::ListBox& list = *panel->GetMethodList();
    // Fatal on purpose: the loop below indexes the table of rows with the list's positions, which
    // makes sense only if both have eleven entries.
    ASSERT_EQ(list.GetEntryCount(), 11);
    const SV::Window* dots = &panel->GetDotParam();
    const SV::Window* local = &panel->GetLocalParam();
    const SV::Window* lowest = &panel->GetLowestParam();
    const SV::Window* regions = &panel->GetRegionParam();
    // The rows stand in list order, and the stored mode is a different number from the position:
    // position 1 stores 12 and position 9 stores 3. Three sub-windows and a fourth for the lowest
    // spots are shared among the methods.
    const struct
    {
        const char* text;
        int mode;
        const SV::Window* shown;
    } rows[] = {
        {"No Background", 0, nullptr},
        {"Const Bkg Value", 12, local},
        {"Global Bkg Dots", 1, dots},
        {"Weighted Bkg Dots", 2, dots},
        {"Grid Bkg Dots", 10, dots},
        {"Lowest Grid Dots", 9, lowest},
        {"Local Dot Ring", 5, local},
        {"Local Grid Ring", 7, local},
        {"Mode of Non Spot", 4, local},
        {"Global Image Regions", 3, regions},
        {"Weighted Image Regions", 8, regions},
    };
    for (uint16_t pos = 0; pos < 11; ++pos) {
        const auto& r = rows[pos];
        EXPECT_EQ(list.GetEntry(pos).StdString(), r.text);
        // From another method, so that "No Background" changes too.
        StoreBkgMode(data, pos == 0 ? 5 : 0);
        // The mode was stored behind the panel, so the list has to catch up before the pick.
        // Otherwise it could still stand on the entry of the previous round.
        panel->UpdatePanel();
        Choose(list, pos);
        EXPECT_EQ(int(Bkg(data).GetMode()), r.mode) << r.text;
        // The two mappings are checked against the same row, which shows that they undo each other
        // for the modes the list offers.
        EXPECT_EQ(PanelDefBackground::ModeAt(pos), r.mode);
        EXPECT_EQ(PanelDefBackground::PositionOf(r.mode), pos);
        EXPECT_EQ(UndoName(data), "Change background setting") << r.text;
        EXPECT_EQ(list.GetSelectEntryPos(), pos);
        // Compares addresses: the sub-window shown must be the very object the panel hands out,
        // and a null pointer means that none is shown.
        EXPECT_EQ(panel->GetShownParam(), r.shown) << r.text;
        for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
            ADD_FAILURE() << r.text << ": " << finding;
        // Takes back the pick alone. The mode that reappears is the one stored directly at the
        // start of the round, because that write was no undo step.
        data->GetUndoBuffer().Undo();
        EXPECT_EQ(int(Bkg(data).GetMode()), pos == 0 ? 5 : 0) << "undone: " << r.text;
    }
    // Stored modes without an entry show "No Background" and no parameters.
    for (int mode : {6, 11, 42}) {
        // 6, 11 and 42 appear in no row above, so position 0 is the fallback for an unlisted mode
        // and the stored number is not used as a position.
        StoreBkgMode(data, mode);
        panel->UpdatePanel();
        EXPECT_EQ(list.GetSelectEntryPos(), 0) << mode;
        EXPECT_EQ(panel->GetShownParam(), nullptr) << mode;
    }
    // Filling the panel runs no command.
    const XCommand* last = data->GetUndoBuffer().GetCurrentCommand();
    // The comma joins both calls into the loop's one statement, so the panel is refilled after
    // each stored mode, here with each of its sub-windows in turn.
    for (int mode : {1, 5, 12, 9, 3})
        StoreBkgMode(data, mode), panel->UpdatePanel();
    // The same command object must still be the current one. Filling the fields would otherwise
    // leave undo steps that the user never made.
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), last);
}

// A new evaluation's "Local Dot Ring" measures: the ring starts a few
// pixels wide and the spots' background is the image's 100 (the stored
// width 0, kept as the default, gave no ring and a background of 0).
TEST_F(DefinitionPanelTest, ANewEvaluationsLocalDotRingMeasuresTheBackground)
{
    // A new evaluation whose grid (built with the settings of a new one)
    // lies over spots on a background of 100.
    std::unique_ptr<GridData> grid = Grid();
    auto* data = new XData(&app, 1, false);
    data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
    // Spots are drawn from the grid that the table gets below, on a flat level of 100, so the ring
    // around each spot has a known answer.
    data->AddDocData(ImagePartOf(data, GaussSpots(*grid, W, H, 100, 1000, 1.5)).release(), true);
    ASSERT_EQ(doc->CreateMissingDocData(*data), 0);
    GridDocData& table = Table(data);
    // The grid goes in before InitData(INITDATA_NEW). An assignment after it would replace the
    // array data, and with it a ring width set for the new evaluation.
    table.GetArrayData() = *grid;
    data->InitData(INITDATA_NEW);
    table.GetArrayData().InitGrid(15);
    table.ChangeEditLevel(3);
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    grids.push_back(std::move(grid));
    // A parameter made on its own still has the width 0. The wider ring belongs to the new
    // evaluation and not to the parameter's default.
    EXPECT_EQ(BackgroundParameter().GetBkgByLocalParameter().GetWidth(), 0.0)
        << "the stored default stays";
    PanelDefBackground* panel = Background(data);
    Choose(*panel->GetMethodList(), "Local Dot Ring");
    ASSERT_EQ(int(Bkg(data).GetMode()), int(BackgroundParameter::BKGMODE_LOCAL_DOT_RING));
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetWidth(), GridDocData::NEW_RING_WIDTH);
    // Only the first character is compared, so the number of decimals the field shows does not
    // matter.
    EXPECT_EQ(panel->GetLocalParam().field2->GetText().StdString().substr(0, 1), "3")
        << panel->GetLocalParam().field2->GetText().StdString();
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    ASSERT_GT(table.GetRowCount(), 0);
    for (int32_t row = 0; row < table.GetRowCount(); ++row) {
        // A margin of 2 around 100, since pixels of a ring near a spot may still carry a little of
        // the spot's tail.
        EXPECT_NEAR(table.GetRowDot(row)->GetValues(0).GetBackground(), 100.0, 2.0)
            << "the background level, row " << row;
        // Column 6 is the table's "Bkg". Being above 0 is enough here, as the level itself was
        // checked in the line before.
        EXPECT_GT(Value(table, 6, row), 0.0) << "the table's Bkg, row " << row;
    }

    // A loaded evaluation keeps the width it was evaluated with.
    BackgroundParameter none = Bkg(data);
    // The ring setting is taken out as a copy, changed, put back into its parent and the parent
    // stored. Changing a copy without the two steps back would have no effect.
    auto local = none.GetBkgByLocalParameter();
    local.SetWidth(0);
    none.SetBkgByLocalParameter(local);
    table.GetArrayData().SetBackgroundParameter(none);
    // The same evaluation is initialised again, this time as a loaded one. The width 0 has to
    // survive, or opening an old evaluation would change its results.
    data->InitData(INITDATA_LOADED);
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetWidth(), 0.0);
}

// The panel is taken from its evaluation and given back. While it has none, picks must not reach
// the evaluation it showed before.
TEST_F(DefinitionPanelTest, WithoutAResultTableThePanelShowsNoBackgroundAndDoesNothing)
{
    XData* data = SpotData();
    PanelDefBackground* panel = Background(data);
    // Mode 5 is "Local Dot Ring" at position 6, so the fall to position 0 below is a visible
    // change.
    StoreBkgMode(data, 5);
    panel->UpdatePanel();
    ASSERT_EQ(panel->GetMethodList()->GetSelectEntryPos(), 6);
    panel->ActivateData(nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_EQ(panel->GetMethodList()->GetSelectEntryPos(), 0);
    EXPECT_EQ(panel->GetShownParam(), nullptr);
    // With an evaluation this pick would store mode 2, "Weighted Bkg Dots". Without one, both the
    // pick and a direct call of the handler have to leave the stored 5 alone.
    Choose(*panel->GetMethodList(), 3);
    (void)panel->ChangeHdl(nullptr);
    EXPECT_EQ(int(Bkg(data).GetMode()), 5);
    // The mode 5 was stored without a command, so an empty undo buffer proves that the pick ran
    // none either.
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
    panel->ActivateData(data);
    EXPECT_TRUE(panel->IsEnabled());
    // The entry comes back from the stored mode, not from the pick made while the panel had no
    // evaluation.
    EXPECT_EQ(panel->GetMethodList()->GetSelectEntryPos(), 6);
}

// The assign tool is on when a selected spot is not yet a background spot, the remove tool when a
// selected spot is one. With both kinds selected, both are on.
TEST_F(DefinitionPanelTest, TheBackgroundToolsFollowTheSelectionAndMarkIt)
{
    XData* data = SpotData();
    StoreBkgMode(data, BP::BKGMODE_GRID_DOTS);
    PanelDefBackground* panel = Background(data);
    XToolBox& tools = *panel->GetDotParam().tools;
    std::vector<GridDot*> spots = Spots(data);
    // Spots outside the selection must not count. In the first case spot 1 is a background spot
    // but not selected, and in the third spot 5 is; neither changes the tools.
    const struct
    {
        const char* what;
        std::vector<size_t> selected;
        std::vector<size_t> bkg;
        bool assign;
        bool remove;
    } cases[] = {
        {"nothing selected", {}, {1}, false, false},
        {"selected, none background", {0, 1}, {}, true, false},
        {"every selected spot background", {0, 1}, {0, 1, 5}, false, true},
        {"some selected spots background", {0, 1, 2}, {1}, true, true},
    };
    for (const auto& c : cases) {
        // Both marks are cleared on the whole grid first, because the marks of the previous case
        // would otherwise carry over.
        for (GridDot* d : spots) {
            d->Select(false);
            d->SetBkg(false);
        }
        for (size_t i : c.selected)
            spots[i]->Select(true);
        for (size_t i : c.bkg)
            spots[i]->SetBkg(true);
        // The spots were marked directly, which the panel does not notice by itself.
        panel->UpdatePanel();
        EXPECT_EQ(tools.IsItemEnabled(PanelDefBackground::TOOL_ASSIGN_SELECTION), c.assign)
            << c.what;
        EXPECT_EQ(tools.IsItemEnabled(PanelDefBackground::TOOL_REMOVE_SELECTION), c.remove)
            << c.what;
        // The click tools do not need a selection, as the spot is chosen by the click that
        // follows.
        EXPECT_TRUE(tools.IsItemEnabled(PanelDefBackground::TOOL_ASSIGN_CLICK)) << c.what;
        EXPECT_TRUE(tools.IsItemEnabled(PanelDefBackground::TOOL_REMOVE_CLICK)) << c.what;
    }
    // Marking the selection: one undo step each way.
    for (GridDot* d : spots)
        d->SetBkg(false);
    // The selection of the last case, spots 0 to 2, is still there. With the background marks
    // gone, the assign tool is on and can be clicked.
    panel->UpdatePanel();
    ASSERT_TRUE(tools.ClickItem(PanelDefBackground::TOOL_ASSIGN_SELECTION));
    EXPECT_EQ(UndoName(data), "Set 'Bkg' attribute");
    // Looks at the whole grid and not just at the selection, so a mark on an unselected spot would
    // fail too.
    for (size_t i = 0; i < spots.size(); ++i)
        EXPECT_EQ(Spots(data)[i]->IsBkg(), i <= 2) << i;
    // No UpdatePanel() comes before this check: the tool has to bring the buttons up to date
    // itself after its command.
    EXPECT_FALSE(tools.IsItemEnabled(PanelDefBackground::TOOL_ASSIGN_SELECTION)) << "refreshed";
    ASSERT_TRUE(tools.ClickItem(PanelDefBackground::TOOL_REMOVE_SELECTION));
    EXPECT_EQ(UndoName(data), "Clear 'Bkg' attribute");
    EXPECT_EQ(Table(data).GetArrayData().CountDotsWithProperty(&GridDot::IsBkg), 0);
    // Undoing the clearing brings back the three marks in one step, and not one spot for each
    // undo.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Table(data).GetArrayData().CountDotsWithProperty(&GridDot::IsBkg), 3);

    // "use empty dots " only with an empty spot.
    EXPECT_EQ(panel->GetDotParam().useEmpty->GetText().StdString(), "use empty dots ");
    EXPECT_FALSE(panel->GetDotParam().useEmpty->IsEnabled());
    // The flag is set on the spot directly, so the check box turns on only after the UpdatePanel()
    // that follows.
    Spots(data)[7]->SetFlags(GridEntry::EMPTY, true);
    panel->UpdatePanel();
    EXPECT_TRUE(panel->GetDotParam().useEmpty->IsEnabled());
}

// The click tools work through an editor in the image's window. The test follows that editor from
// the button to its end, once by a change of method and once by the panel's destruction.
TEST_F(DefinitionPanelTest, TheClickToolsStartTheBackgroundEditorPressedAndThePanelEndsIt)
{
    XData* data = SpotData();
    // The click editor lives in a document window, so the image has to be shown before a click
    // tool is used.
    XDocWin* window = ShowImage(data);
    StoreBkgMode(data, BP::BKGMODE_GLOBAL_DOTS);
    PanelDefBackground* panel = Background(data);
    XToolBox& tools = *panel->GetDotParam().tools;
    for (uint16_t id :
         {PanelDefBackground::TOOL_ASSIGN_CLICK, PanelDefBackground::TOOL_REMOVE_CLICK}) {
        ASSERT_TRUE(tools.ClickItem(id));
        ASSERT_NE(window->GetXEditor(), nullptr) << id;
        // The editor carries the id of the tool that started it. That is what lets a pressed
        // button be matched to the running editor.
        EXPECT_EQ(window->GetXEditor()->Id(), id);
        EXPECT_TRUE(tools.IsItemChecked(id)) << id;
        // 2030 and 2031 are the ids of the two click tools, so this asks for the other one.
        // Starting one editor must release the button of the one before.
        EXPECT_FALSE(tools.IsItemChecked(id == 2030 ? 2031 : 2030)) << id;
    }
    // A new method ends the editor, keeping what it did.
    Choose(*panel->GetMethodList(), 3);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    // "Weighted Bkg Dots", chosen above, uses the same sub-window, so the tools can still be
    // clicked.
    ASSERT_TRUE(tools.ClickItem(PanelDefBackground::TOOL_ASSIGN_CLICK));
    ASSERT_NE(window->GetXEditor(), nullptr);
    // Destroys the panel with its editor running. The references to the panel and its tools are
    // dead from here, so just the window is asked.
    Drop(panel);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the panel going ends its editor";
}

// One sub-window serves four methods with different labels, fields and units. The test walks
// through the forms, then checks that each writes its own values and leaves the others' alone.
TEST_F(DefinitionPanelTest, TheLengthFormsShowTheirFieldsAndWriteTheirValues)
{
    XData* data = SpotData();
    PanelDefBackground* panel = Background(data);
    PanelDefBackground::BkgLocalParam& local = panel->GetLocalParam();
    // One row for each method that uses the length window. The ring methods use both fields, "Mode
    // of Non Spot" uses the inflation alone, and the constant uses the first field for its value.
    const struct
    {
        uint16_t position;
        const char* label1;
        const char* label2; // null: the second field hidden
        bool radios;
    } forms[] = {
        {6, "Inflate Dots", "Ring Width", true},
        {7, "Inflate Dots", "Ring Width", true},
        {8, "Inflate Dots", nullptr, true},
        {1, "Bkg Value", nullptr, false},
    };
    for (const auto& f : forms) {
        Choose(*panel->GetMethodList(), f.position);
        ASSERT_EQ(panel->GetShownParam(), &local);
        EXPECT_EQ(local.label1->GetText().StdString(), f.label1) << f.position;
        EXPECT_TRUE(local.field1->IsVisible()) << f.position;
        EXPECT_TRUE(local.unit1->IsVisible()) << f.position;
        // Label, field and unit of the second length appear and vanish together, so no unit is
        // left standing beside an empty place.
        EXPECT_EQ(local.field2->IsVisible(), f.label2 != nullptr) << f.position;
        EXPECT_EQ(local.label2->IsVisible(), f.label2 != nullptr) << f.position;
        EXPECT_EQ(local.unit2->IsVisible(), f.label2 != nullptr) << f.position;
        if (f.label2) {
            EXPECT_EQ(local.label2->GetText().StdString(), f.label2);
        }
        // For the constant the two buttons are switched off and not hidden: a single value has no
        // mean or median to choose between.
        EXPECT_EQ(local.mean->IsEnabled(), f.radios) << f.position;
        EXPECT_EQ(local.median->IsEnabled(), f.radios) << f.position;
    }
    // The ring: typed lengths and the median go into the stored parameter.
    Choose(*panel->GetMethodList(), 6);
    EXPECT_EQ(local.field1->GetText().StdString(), "1") << "the stored inflate";
    EXPECT_EQ(local.field2->GetText().StdString(), "4") << "the stored width";
    Type(*local.field1, "3");
    Type(*local.field2, "7");
    // The mean is stored as value mode 0; the tests of the other forms show 1 for the median. This
    // press also follows both typed lengths, so it must not lose them.
    Press(*local.mean);
    EXPECT_EQ(UndoName(data), "Change background setting");
    // A copy of the state after the three changes, so the checks below do not depend on later
    // typing.
    const BP::BkgByLocalParameter ring = Bkg(data).GetBkgByLocalParameter();
    EXPECT_EQ(ring.GetInflate(), 3);
    EXPECT_EQ(ring.GetWidth(), 7);
    EXPECT_EQ(ring.GetValueMode(), 0);
    EXPECT_EQ(int(Bkg(data).GetMode()), 5);
    // Inflate only: the width stays.
    Choose(*panel->GetMethodList(), 8);
    Type(*local.field1, "2");
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetInflate(), 2);
    // The second field is hidden in this form. Writing the inflation must not store whatever the
    // hidden field last held.
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetWidth(), 7);
    // The constant in the data unit.
    Choose(*panel->GetMethodList(), 1);
    // The first field held the inflation 2 a moment ago. It now has to show the constant, which is
    // still 0.
    EXPECT_EQ(GdiUtil::GetDoubleValue(*local.field1), 0);
    Type(*local.field1, "100");
    EXPECT_EQ(Bkg(data).GetConstBkgValueParameter().GetValue(), 100)
        << "a unit without a maximum cuts nothing";
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetInflate(), 2) << "the lengths stay";
    // The data unit the result table takes from the image: its name, its
    // decimals and its maximum.
    Table(data).GetArrayData().SetDataUnit(DataUnit(S("counts"), 1, 4095, 0));
    // The unit was set on the array data behind the panel. The refresh takes name, decimals and
    // maximum from it, so 100 reads "100.0" with one decimal.
    panel->UpdatePanel();
    EXPECT_EQ(local.unit1->GetText().StdString(), "counts");
    EXPECT_EQ(local.field1->GetText().StdString(), "100.0");
    // The unit's maximum is the end of the field: 5000 is cut to 4095 before it is stored, while
    // 12.5 fits and keeps its decimal.
    Type(*local.field1, "5000");
    EXPECT_EQ(Bkg(data).GetConstBkgValueParameter().GetValue(), 4095);
    Type(*local.field1, "12.5");
    EXPECT_EQ(Bkg(data).GetConstBkgValueParameter().GetValue(), 12.5);
    // Back to the ring: the lengths in the image's unit again.
    Choose(*panel->GetMethodList(), 6);
    // The field goes back from 12.5 counts to the inflation 2. Decimals and unit have to change
    // back with it, or the length would be read in the data unit.
    EXPECT_EQ(local.field1->GetText().StdString(), "2");
    EXPECT_EQ(local.unit1->GetText().StdString(),
              XUnit::GetUnitString(ImageOf(data)->GetViewResolution().GetUnit()).StdString());
}

// The fields' ends come from the image's size in pixels and follow when the image's resolution
// changes the unit.
TEST_F(DefinitionPanelTest, TheRingFieldsEndAtHalfTheSmallerSideInTheImagesUnit)
{
    // Half of the smaller side, 61 / 2, is 30.5, and the fields end at 30 whole pixels. The sides
    // differ so that taking the larger one, which would give 50, shows.
    XData* data = SizedData(101, 61);
    StoreBkgMode(data, BP::BKGMODE_LOCAL_DOT_RING);
    PanelDefBackground* panel = Background(data);
    PanelDefBackground::BkgLocalParam& local = panel->GetLocalParam();
    ASSERT_EQ(panel->GetShownParam(), &local);
    EXPECT_EQ(GdiUtil::GetDoubleValue(*local.field1), 1);
    for (NumericField2* f : {local.field1, local.field2}) {
        EXPECT_EQ(f->GetMin(), 0);
        // A numeric field keeps its maximum as a whole number scaled by its decimals.
        // LongToDouble() scales it back: 300 with one decimal means 30.0.
        EXPECT_EQ(LongToDouble(f->GetMax(), f->GetDecimalDigits()), 30.0);
        Type(*f, "45");
        EXPECT_EQ(GdiUtil::GetDoubleValue(*f), 30.0) << "typed beyond the end";
    }
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetWidth(), 30);

    // A pixel of 10 µm: the fields show and take micrometres.
    // Taking the resolution on activation changes nothing stored.
    const XCommand* last = data->GetUndoBuffer().GetCurrentCommand();
    // The resolution of 0.01 is in millimetres, so one pixel is 10 µm. The image does not tell the
    // panel, which is why the data is activated once more.
    ImageOf(data)->SetViewResolution(ResUnit(XUNIT_UM, 0.01, 0.01));
    panel->ActivateData(data);
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), last);
    // The stored width stays in pixels whatever the fields show. Converting it as well would
    // change the measurement with the unit.
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetWidth(), 30);
    EXPECT_EQ(local.unit1->GetText().StdString(), XUnit::GetUnitString(XUNIT_UM).StdString());
    // 30 pixels of 10 µm are 300 µm, for the field's end as well as for the stored width shown in
    // it.
    EXPECT_NEAR(LongToDouble(local.field2->GetMax(), local.field2->GetDecimalDigits()), 300.0,
                1e-9);
    EXPECT_NEAR(GdiUtil::GetDoubleValue(*local.field2), 300.0, 1e-9);
    Type(*local.field1, "50");
    EXPECT_EQ(Bkg(data).GetBkgByLocalParameter().GetInflate(), 5) << "50 µm are 5 pixels";
}

// Goes through the other three sub-windows in turn and checks that each method's value mode is
// stored in that method's own parameter.
TEST_F(DefinitionPanelTest, TheLowestAndRegionFormsWriteTheirValueModes)
{
    XData* data = SpotData();
    PanelDefBackground* panel = Background(data);
    // Position 5 is "Lowest Grid Dots".
    Choose(*panel->GetMethodList(), 5);
    PanelDefBackground::BkgLowestParam& lowest = panel->GetLowestParam();
    Type(*lowest.lowest, "7");
    Press(*lowest.median);
    EXPECT_EQ(Bkg(data).GetBkgByLowestParameter().GetLowestDots(), 7);
    EXPECT_EQ(Bkg(data).GetBkgByLowestParameter().GetValueMode(), 1);
    // 500 lies past the field's end and is cut to 100, and the cut value is what gets stored.
    Type(*lowest.lowest, "500");
    EXPECT_EQ(Bkg(data).GetBkgByLowestParameter().GetLowestDots(), 100) << "at most 100";

    Choose(*panel->GetMethodList(), 9);
    PanelDefBackground::BkgRegionParam& regions = panel->GetRegionParam();
    Press(*regions.median);
    EXPECT_EQ(Bkg(data).GetBkgByRegionsParameter().GetValueMode(), 1);
    EXPECT_EQ(UndoName(data), "Change background setting");
    EXPECT_FALSE(regions.tools->IsItemChecked(PanelDefBackground::TOOL_NEW_REGION));
    // The region tool is pressed when the application's mouse mode equals its id. The mode is set
    // on the application and not through the panel, so the button follows at the next
    // UpdatePanel().
    app.ChangeMouse(PanelDefBackground::TOOL_NEW_REGION);
    panel->UpdatePanel();
    EXPECT_TRUE(regions.tools->IsItemChecked(PanelDefBackground::TOOL_NEW_REGION));

    // Position 2 is "Global Bkg Dots". Its mark mode 1 comes from the label button and is separate
    // from the value mode.
    Choose(*panel->GetMethodList(), 2);
    PanelDefBackground::BkgDotParam& dots = panel->GetDotParam();
    Press(*dots.median);
    Press(*dots.label);
    EXPECT_EQ(Bkg(data).GetBkgByDotsParameter().GetValueMode(), 1);
    EXPECT_EQ(Bkg(data).GetBkgByDotsParameter().GetMarkMode(), 1);
    // The regions' median was set two methods earlier. Each method keeps its own setting, so
    // returning to one finds it unchanged.
    EXPECT_EQ(Bkg(data).GetBkgByRegionsParameter().GetValueMode(), 1) << "kept";
}

// Takes a typed constant all the way to the result table, through the panel, the stored parameter
// and the calculation.
TEST_F(DefinitionPanelTest, AConstantBackgroundOf100GivesBkg100OnEverySpot)
{
    XData* data = SpotData();
    PanelDefBackground* panel = Background(data);
    Choose(*panel->GetMethodList(), "Const Bkg Value");
    Type(*panel->GetLocalParam().field1, "100");
    GridDocData& table = Table(data);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    ASSERT_EQ(table.GetRowCount(), 24);
    // Each spot's background is 100 a pixel; the "Bkg" column holds it over
    // the spot's "Area".
    for (const GridDot* d : Spots(data))
        EXPECT_EQ(d->GetValues(0).GetBackground(), 100.0);
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        // An area of 0 would make the next comparison true with an empty spot, so it is ruled out
        // first. An area of 30 would give a "Bkg" of 3000.
        ASSERT_GT(Value(table, 7, r), 0) << r;
        EXPECT_EQ(Value(table, 6, r), 100.0 * Value(table, 7, r)) << r;
    }
}

// The panel's ring settings are used by the calculation, and numpy works out the same statistic
// from the raw pixels of each ring. Pixels, level values and ring lines go to the script as files.
TEST_F(DefinitionPanelTest, ALocalDotRingGivesNumpysStatisticOfEachRing)
{
    std::vector<uint16_t> values;
    // The texture makes mean and median of a ring differ. On a flat image a mix-up of the two
    // buttons would pass unnoticed.
    XData* data = GradedData(&values);
    PanelDefBackground* panel = Background(data);
    // The evaluation already has a ring stored. Leaving it for "No Background" first makes the
    // choice of the ring a real change.
    Choose(*panel->GetMethodList(), "No Background");
    Choose(*panel->GetMethodList(), "Local Dot Ring");
    PanelDefBackground::BkgLocalParam& local = panel->GetLocalParam();
    Type(*local.field1, "2");
    Type(*local.field2, "5");
    GridDocData& table = Table(data);
    const std::string dir = std::string(m_dir / "");
    // The pixels as plain 16-bit numbers without a header, two bytes each, in the image's row
    // order.
    WriteBytes(dir + "img.u2",
               std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2));
    // Backgrounds are in activity and not in pixel levels, so numpy needs the table that turns one
    // into the other.
    const auto raw = ImageOf(data)->GetImageRawData();
    ASSERT_TRUE(raw);
    std::string act;
    // The loop includes the highest level, which gives one more entry than GetMaxLevel(). An
    // entry's place in the file is its pixel level.
    for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
        const double v = raw->GetLevelActivity(l);
        act.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    WriteBytes(dir + "img.act", act);
    for (bool median : {false, true}) {
        Press(median ? *local.median : *local.mean);
        // Recalculated for each button, since the press just stores the setting and the spots
        // still hold the previous statistic.
        ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, true).Do());
        std::ostringstream runs;
        const std::vector<GridDot*> spots = Spots(data);
        // One line for each horizontal piece of a ring: the spot's number, the row, and the first
        // and last column. The number lets the script gather the pieces that belong to one spot.
        for (size_t k = 0; k < spots.size(); ++k)
            for (const ImageLineSegment& s : DotRingArea(*spots[k]))
                runs << k << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        WriteBytes(dir + "runs.txt", runs.str());
        std::ostringstream args;
        args << dir << "img.u2 " << W << ' ' << H << ' ' << dir << "img.act " << dir
             << "runs.txt 1e300";
        const auto rows = arraytest::Rows(arraytest::RunScript("pixel_stats.py", args.str()));
        // Fatal, because the rows are indexed by spot below. A script that failed or left out a
        // spot gives another count and stops the test here.
        ASSERT_EQ(rows.size(), spots.size()) << "numpy ran";
        for (size_t k = 0; k < spots.size(); ++k) {
            const double count = std::stod(rows[k][1]);
            // A ring without pixels has no statistic, and the mean would be divided by 0.
            ASSERT_GT(count, 0) << k;
            // The script's columns are used by number: 1 is the count of pixels, 2 their sum and 4
            // the median, so the mean is column 2 over column 1.
            const double expected = median ? std::stod(rows[k][4]) : std::stod(rows[k][2]) / count;
            // The tolerance grows with the value: at a background of 130 it is 1.3e-7, room for
            // rounding and for nothing else.
            EXPECT_NEAR(spots[k]->GetValues(0).GetBackground(), expected, 1e-9 * expected)
                << (median ? "median " : "mean ") << k;
        }
    }
    // Not one value for all: the texture reaches the rings.
    std::vector<double> backgrounds;
    for (const GridDot* d : Spots(data))
        backgrounds.push_back(d->GetValues(0).GetBackground());
    // A spread of more than 1 shows that the rings really differ. If they were all alike, the
    // comparison with numpy would say little about which ring belongs to which spot.
    EXPECT_GT(*std::max_element(backgrounds.begin(), backgrounds.end()),
              *std::min_element(backgrounds.begin(), backgrounds.end()) + 1);
}

// ---------------------------------------------------------- normalisation

TEST_F(DefinitionPanelTest, TheMethodListOffersNoVivaZedButAStoredOneShowsItsWindow)
{
    // Both variants work on this one evaluation, so the second starts from what the first stored.
    XData* data = SpotData();
    for (int variant : {ARR_PANEL_FILTER, ARR_PANEL_SLIDE}) {
        PanelNormalisation* panel = Normalisation(data, variant);
        EXPECT_EQ(Entries(*panel->GetMethodList()),
                  (std::vector<std::string>{"No Normalisation", "Reference Dots", "Data Range"}))
            << variant;
        EXPECT_EQ(Entries(*panel->GetSignalList()),
                  (std::vector<std::string>{"Integral", "Mean", "Median", "Integral-Bkg",
                                            "Mean-Bkg", "Median-Bkg"}));
        // Method 3 has a sub-window but no entry, so it shows its parameters with nothing
        // selected. The unknown 9 falls back to "No Normalisation", as unlisted background modes
        // do.
        const struct
        {
            short method;
            const SV::Window* shown;
            int selected; // -1: none
        } rows[] = {
            {0, nullptr, 0},
            {1, &panel->GetRefDotsParam(), 1},
            {2, &panel->GetRangeParam(), 2},
            {3, &panel->GetVivaZedParam(), -1},
            {9, nullptr, 0},
        };
        for (const auto& r : rows) {
            NP p = Norm(data);
            p.SetMethod(r.method);
            StoreNorm(data, p);
            panel->UpdatePanel();
            EXPECT_EQ(panel->GetShownParam(), r.shown) << r.method;
            for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
                ADD_FAILURE() << "method " << r.method << ": " << finding;
            // No selection has to be checked by the count, because a position cannot tell an empty
            // selection apart from a first entry.
            if (r.selected < 0) {
                EXPECT_EQ(panel->GetMethodList()->GetSelectEntryCount(), 0) << r.method;
            } else {
                EXPECT_EQ(panel->GetMethodList()->GetSelectEntryPos(), r.selected) << r.method;
            }
        }
        // Choosing a method stores it, one undo step.
        for (uint16_t pos : {1, 2, 0}) {
            // The order 1, 2, 0 makes each pick a change: the loop above left method 9 stored, and
            // each position differs from the one before. For these three, position and stored
            // method are the same number.
            Choose(*panel->GetMethodList(), pos);
            EXPECT_EQ(Norm(data).GetMethod(), pos);
            EXPECT_EQ(UndoName(data), "Change normalisation setting");
        }
        // The panel goes before the next variant's is built, so that two panels never show the
        // same evaluation at once.
        Drop(panel);
    }
    EXPECT_FALSE(data->GetUndoBuffer().CanRedo());
}

// The list's position is not the stored statistic. In the filter variant "Variance Stabilisation"
// stands at position 1 but is stored as 2, so the panel has to go by the text.
TEST_F(DefinitionPanelTest, StatisticTextsAndStoredStatisticsAgreeInBothVariants)
{
    XData* data = SpotData();
    NP p = Norm(data);
    p.SetMethod(NP::METHOD_REFERENCE_DOTS);
    StoreNorm(data, p);
    EXPECT_EQ(StatisticOfText(S("Variance Stabilisation")), 2);
    // -1 stands for a text that names no statistic, and an unknown number gives an empty text.
    // Both are answers and not failures.
    EXPECT_EQ(StatisticOfText(S("Median")), -1);
    EXPECT_EQ(TextOfStatistic(1).StdString(), "Geometric Mean");
    EXPECT_EQ(TextOfStatistic(7).StdString(), "");
    const struct
    {
        int variant;
        std::vector<std::string> texts;
    } variants[] = {
        {ARR_PANEL_FILTER, {"Arithmetic Mean", "Variance Stabilisation"}},
        {ARR_PANEL_SLIDE, {"Arithmetic Mean", "Geometric Mean", "Variance Stabilisation"}},
    };
    for (const auto& v : variants) {
        PanelNormalisation* panel = Normalisation(data, v.variant);
        SV::ListBox& list = *panel->GetRefDotsParam().statistic;
        // Fatal, because the loop below reads the expected texts by the list's positions.
        ASSERT_EQ(Entries(list), v.texts) << v.variant;
        // Each offered text stores its statistic and shows again.
        for (uint16_t pos = 0; pos < list.GetEntryCount(); ++pos) {
            Choose(list, pos);
            const short stored = Norm(data).GetReferenceDotsParameter().GetCalcMode();
            EXPECT_EQ(stored, StatisticOfText(list.GetEntry(pos))) << v.variant << " " << pos;
            // Refilled from the stored number, the list has to come back to the same text. This
            // tests the way from number to text after the way from text to number.
            panel->UpdatePanel();
            EXPECT_EQ(list.GetSelectEntry().StdString(), v.texts[pos]);
        }
        Drop(panel);
    }
    // The filter list does not offer a stored geometric mean: no selection,
    // and another change keeps it.
    NP geometric = Norm(data);
    auto ref = geometric.GetReferenceDotsParameter();
    ref.SetCalcMode(1);
    geometric.SetReferenceDotsParameter(ref);
    StoreNorm(data, geometric);
    PanelNormalisation* panel = Normalisation(data, ARR_PANEL_FILTER);
    EXPECT_EQ(panel->GetRefDotsParam().statistic->GetSelectEntryCount(), 0);
    // Check() and Click() together act as the user does; the click is what makes the panel write
    // its fields.
    panel->GetRefDotsParam().excludeBad->Check(true);
    panel->GetRefDotsParam().excludeBad->Click();
    EXPECT_TRUE(Norm(data).GetReferenceDotsParameter().GetExcludeBad());
    // Writing the check box must not take the missing selection for a statistic: the stored 1
    // stays although the list cannot show it.
    EXPECT_EQ(Norm(data).GetReferenceDotsParameter().GetCalcMode(), 1);
}

// The stored area counts the levels from the top of the grid, so the same entry can mean different
// numbers. "Array Blocks" is 2 below a level of fields and 1 when there is none.
TEST_F(DefinitionPanelTest, TheAreaListStoresFieldsAndBlocksByTheGridsLevels)
{
    // Two levels: a frame of fields whose fields hold blocks.
    XData* both = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    // Two fields with two blocks each, so the grid has a level between the whole array and the
    // blocks.
    grids.push_back(gridtest::TwoLevel<GridData>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Fields(1, 2); },
        [](short, short, short, short) { return gridtest::Spotting(2, 2, 3); },
        gridtest::LRect(10, 10, W - 11, H - 11)));
    Table(both).GetArrayData() = *grids.back();
    XData* one = SpotData();
    // The third member gives the area stored for each position. With both levels it is 0, 2, 1,
    // because the list names the blocks before the fields.
    const struct
    {
        XData* data;
        std::vector<std::string> entries;
        std::vector<short> stored; // per position
    } grids_[] = {
        {both, {"Entire Array", "Array Blocks", "Array Fields"}, {0, 2, 1}},
        {one, {"Entire Array", "Array Blocks"}, {0, 1}},
    };
    for (const auto& g : grids_) {
        NP p = Norm(g.data);
        p.SetMethod(NP::METHOD_REFERENCE_DOTS);
        StoreNorm(g.data, p);
        PanelNormalisation* panel = Normalisation(g.data);
        // Both sub-windows share the base that holds the area list, so one set of checks covers
        // both. The casts bring the two types to that base for the list.
        for (RefAreaTools* area : {static_cast<RefAreaTools*>(&panel->GetRefDotsParam()),
                                   static_cast<RefAreaTools*>(&panel->GetVivaZedParam())}) {
            NP method = Norm(g.data);
            // The sub-window under test has to be the one shown, so its own method is stored.
            // Method 3 is not offered in the list and can be reached just by storing it.
            method.SetMethod(area == &panel->GetRefDotsParam() ? NP::METHOD_REFERENCE_DOTS
                                                               : NP::METHOD_VIVA_ZED);
            StoreNorm(g.data, method);
            panel->UpdatePanel();
            ASSERT_EQ(Entries(*area->area), g.entries);
            for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
                ADD_FAILURE() << g.entries.back() << ": " << finding;
            for (uint16_t pos = 0; pos < g.stored.size(); ++pos) {
                Choose(*area->area, pos);
                // Both methods write the same stored range, which belongs to the normalisation as
                // a whole.
                EXPECT_EQ(Norm(g.data).GetRange(), g.stored[pos]) << g.entries[pos];
                panel->UpdatePanel();
                EXPECT_EQ(area->area->GetSelectEntryPos(), pos) << "shown again";
            }
        }
        Drop(panel);
    }
}

// The two shares cut from the ends must leave something between them, so each field's end is 100
// less the other's value.
TEST_F(DefinitionPanelTest, TheDataRangeFieldsBoundEachOtherAndStoreTheWholeArray)
{
    XData* data = SpotData();
    NP p = Norm(data);
    p.SetMethod(NP::METHOD_REFERENCE_DOTS);
    // A range other than 0 is stored first, so that the 0 expected below can only come from the
    // panel's own write.
    p.SetRange(2);
    StoreNorm(data, p);
    PanelNormalisation* panel = Normalisation(data);
    Choose(*panel->GetMethodList(), "Data Range");
    PanelNormalisation::RefRangeParam& range = panel->GetRangeParam();
    ASSERT_EQ(panel->GetShownParam(), &range);
    Type(*range.upper, "30");
    EXPECT_EQ(Norm(data).GetRange(), 0) << "the first change stores the whole array";
    // The field takes percent and the parameter holds a fraction: 30 becomes 0.3.
    EXPECT_NEAR(Norm(data).GetDataRangeParameter().GetUpperLevel(), 0.3, 1e-12);
    // 100 - 30 leaves at most 70.0 for the lower end. The second argument is the field's one
    // decimal.
    EXPECT_EQ(LongToDouble(range.lower->GetMax(), 1), 70.0);
    // 85 is cut to 70 and stored as 0.7. That in turn leaves 100 - 70 = 30 for the upper field,
    // exactly what it already holds.
    Type(*range.lower, "85");
    EXPECT_NEAR(Norm(data).GetDataRangeParameter().GetLowerLevel(), 0.7, 1e-12) << "at most 70.0";
    EXPECT_EQ(LongToDouble(range.upper->GetMax(), 1), 30.0);
    // This statistic is offered here in the filter variant too, unlike in the list for the
    // reference spots.
    Choose(*range.statistic, "Geometric Mean");
    EXPECT_EQ(Norm(data).GetDataRangeParameter().GetCalcMode(), 1);
    range.excludeBad->Check(true);
    range.excludeBad->Click();
    EXPECT_TRUE(Norm(data).GetDataRangeParameter().GetExcludeBad());
    EXPECT_EQ(UndoName(data), "Change normalisation setting");
}

// An exclusion has a meaning only if the grid has spots of that kind. Without them the box is
// shown off and disabled, whatever is stored.
TEST_F(DefinitionPanelTest, ExcludeGuideAndEmptyAreClearedWithoutSuchSpots)
{
    XData* data = SpotData();
    NP p = Norm(data);
    p.SetMethod(NP::METHOD_DATA_RANGE);
    auto range = p.GetDataRangeParameter();
    // Both are stored as true, so an unchecked box below is due to the missing spots and not to
    // the setting.
    range.SetExcludeGuide(true);
    range.SetExcludeEmpty(true);
    p.SetDataRangeParameter(range);
    StoreNorm(data, p);
    PanelNormalisation* panel = Normalisation(data);
    PanelNormalisation::RefRangeParam& shown = panel->GetRangeParam();
    EXPECT_FALSE(shown.excludeGuide->IsChecked());
    EXPECT_FALSE(shown.excludeGuide->IsEnabled());
    EXPECT_FALSE(shown.excludeEmpty->IsChecked());
    EXPECT_FALSE(shown.excludeEmpty->IsEnabled());
    // Excluding bad spots does not depend on flagged spots in the grid, so this box stays usable.
    EXPECT_TRUE(shown.excludeBad->IsEnabled());
    Spots(data)[3]->SetFlags(GridEntry::GUIDE, true);
    Spots(data)[4]->SetFlags(GridEntry::EMPTY, true);
    panel->UpdatePanel();
    // The setting was not stored again, yet the boxes come back checked. Showing them unchecked
    // had therefore left the stored values alone.
    EXPECT_TRUE(shown.excludeGuide->IsChecked());
    EXPECT_TRUE(shown.excludeGuide->IsEnabled());
    EXPECT_TRUE(shown.excludeEmpty->IsChecked());
    EXPECT_TRUE(shown.excludeEmpty->IsEnabled());
}

// The stored range is changed without telling the panel. Whether the field still shows the old
// number then tells whether a choice has refilled the sub-window.
TEST_F(DefinitionPanelTest, ASignalChoiceLeavesTheParametersShownAMethodChoiceRefreshesThem)
{
    XData* data = SpotData();
    NP p = Norm(data);
    p.SetMethod(NP::METHOD_DATA_RANGE);
    StoreNorm(data, p);
    PanelNormalisation* panel = Normalisation(data);
    PanelNormalisation::RefRangeParam& range = panel->GetRangeParam();
    const std::string shown = range.upper->GetText().StdString();
    const short signal = Norm(data).GetElemental();
    // Entry 5 is picked below. If it were stored already, the pick would prove nothing.
    ASSERT_NE(signal, 5);
    // The stored range changes behind the panel.
    NP behind = Norm(data);
    auto r = behind.GetDataRangeParameter();
    r.SetUpperLevel(0.25);
    behind.SetDataRangeParameter(r);
    StoreNorm(data, behind);
    Choose(*panel->GetSignalList(), "Median-Bkg");
    EXPECT_EQ(Norm(data).GetElemental(), 5);
    EXPECT_EQ(UndoName(data), "Change normalisation setting");
    // The field still holds the text from before, although 0.25 is stored.
    EXPECT_EQ(range.upper->GetText().StdString(), shown) << "no refresh";
    // The method is already "Data Range". Picking it again refills the sub-window all the same,
    // and 0.25 appears as 25 percent.
    Choose(*panel->GetMethodList(), "Data Range");
    EXPECT_EQ(GdiUtil::GetDoubleValue(*range.upper), 25.0) << "refreshed";
    EXPECT_EQ(Norm(data).GetElemental(), 5) << "the signal stays";
    // Two steps for the two picks: the first undo takes back the method, the second the signal.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Norm(data).GetElemental(), signal);
}

// The reference spots' tools follow the same rules as the background's: the selection decides
// about two of them, and the other two start a click editor in the image's window.
TEST_F(DefinitionPanelTest, TheReferenceToolsMarkTheSelectionAndStartTheReferenceEditor)
{
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    NP p = Norm(data);
    p.SetMethod(NP::METHOD_REFERENCE_DOTS);
    StoreNorm(data, p);
    PanelNormalisation* panel = Normalisation(data);
    XToolBox& tools = *panel->GetRefDotsParam().tools;
    using PN = PanelNormalisation;
    EXPECT_FALSE(tools.IsItemEnabled(PN::TOOL_ASSIGN_SELECTION)) << "nothing selected";
    EXPECT_FALSE(tools.IsItemEnabled(PN::TOOL_REMOVE_SELECTION));
    Select(data, {2, 3});
    // Select() marks the spots in the grid, so the panel needs this refresh before its assign tool
    // is on.
    panel->UpdatePanel();
    ASSERT_TRUE(tools.ClickItem(PN::TOOL_ASSIGN_SELECTION));
    EXPECT_EQ(UndoName(data), "Set 'Ref' attribute");
    EXPECT_EQ(Table(data).GetArrayData().CountDotsWithProperty(&GridDot::IsRef), 2);
    // With both selected spots marked there is nothing left to assign, and the buttons change over
    // without a call from the test.
    EXPECT_FALSE(tools.IsItemEnabled(PN::TOOL_ASSIGN_SELECTION));
    EXPECT_TRUE(tools.IsItemEnabled(PN::TOOL_REMOVE_SELECTION));
    ASSERT_TRUE(tools.ClickItem(PN::TOOL_REMOVE_SELECTION));
    EXPECT_EQ(UndoName(data), "Clear 'Ref' attribute");
    EXPECT_EQ(Table(data).GetArrayData().CountDotsWithProperty(&GridDot::IsRef), 0);

    ASSERT_TRUE(tools.ClickItem(PN::TOOL_ASSIGN_CLICK));
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_EQ(window->GetXEditor()->Id(), PN::TOOL_ASSIGN_CLICK);
    EXPECT_TRUE(tools.IsItemChecked(PN::TOOL_ASSIGN_CLICK));
    // A signal choice leaves the sub-window's fields as they are, but it still ends the click
    // editor.
    Choose(*panel->GetSignalList(), 1);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "a signal choice ends the editor";
    // The remove tool starts an editor anew after the first one has ended, which gives the
    // destruction below something to end.
    ASSERT_TRUE(tools.ClickItem(PN::TOOL_REMOVE_CLICK));
    EXPECT_EQ(window->GetXEditor()->Id(), PN::TOOL_REMOVE_CLICK);
    Drop(panel);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the panel going ends its editor";
}

// The panel's choices are calculated by the program and, from the same integrals, by numpy. The
// integrals are read from the result table, so this checks the normalisation and not the
// integration.
TEST_F(DefinitionPanelTest, ADataRangeOfTenPercentEachEndGivesNumpysNormalizedValues)
{
    XData* data = GradedData();
    PanelNormalisation* panel = Normalisation(data);
    Choose(*panel->GetSignalList(), "Integral");
    EXPECT_EQ(Norm(data).GetElemental(), 0);
    Choose(*panel->GetMethodList(), "Data Range");
    // The two 10 percent ends bound each other too, but 10 lies far below the 90 that each leaves
    // for the other.
    Type(*panel->GetRangeParam().upper, "10");
    Type(*panel->GetRangeParam().lower, "10");
    GridDocData& table = Table(data);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    const int32_t n = table.GetRowCount();
    ASSERT_EQ(n, 24);
    std::ostringstream integrals;
    // 17 significant digits carry a double through text without loss, so the file adds no error of
    // its own.
    integrals << std::setprecision(17);
    for (int32_t r = 0; r < n; ++r)
        integrals << Value(table, 4, r) << '\n';
    // With 24 spots, 0.1 * 24 = 2.4 rounds to 2, so two spots are dropped at each end and the
    // reference is the mean of the middle 20.
    WriteBytes(std::string(m_dir / "integrals.txt"), integrals.str());
    // The library's rule: sorted from the largest, the first round(0.1 n)
    // and the last round(0.1 n) left out (halves away from zero).
    const std::string out = Python(R"(
import sys
import numpy as np
v = np.loadtxt(sys.argv[1])
s = np.sort(v)[::-1]
m = len(s)
rha = lambda x: int(np.floor(abs(x) + 0.5))
r = s[min(rha(0.1 * m), m):max(0, m - rha(0.1 * m))].mean()
for x in v:
    print(repr(float(x / r)))
)",
                                   std::string(m_dir / "integrals.txt"));
    // Reads until something is not a number. An error text from the script therefore ends in too
    // few values, and the count below reports it with the output.
    std::istringstream lines(out);
    std::vector<double> expected;
    for (double x; lines >> x;)
        expected.push_back(x);
    ASSERT_EQ(expected.size(), size_t(n)) << out;
    // Column 61 holds the normalised value, each spot's integral over the common reference. The
    // tolerance is relative, as the spots differ widely in size.
    for (int32_t r = 0; r < n; ++r)
        EXPECT_NEAR(Value(table, 61, r), expected[size_t(r)], 1e-9 * expected[size_t(r)]) << r;
}

// ---------------------------------------------------- the real image window

class PanelsOnTheMembrane : public ArrayProgramTest
{
protected:
    // The host exists by now, since a member's initialiser runs before the constructor's body.
    PanelsOnTheMembrane() { app.GetXCtlList()->Append(host); }

    // Opens the evaluation and finds the window of its master document. Each failure is noted
    // where it happens, and the null result then lets the test's own ASSERT stop it.
    XData* Membrane()
    {
        XData* data = OpenMembrane(std::string(dir.Path()));
        EXPECT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
        window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
        EXPECT_NE(window, nullptr) << "the image document's window";
        // The grid as an active array control shows it: selection and marks.
        if (data) GetGridDocData(data)->GetArrayData().Activate(true);
        return window ? data : nullptr;
    }
    // Reads the spots from the table's grid at each call, so a test sees them as the last command
    // left them.
    std::vector<GridDot*> Spots(XData* data) const
    {
        return gridtest::Dots(GetGridDocData(data)->GetArrayData());
    }
    // With VEXA_ARRAY_TRIAL_DIR set, the window as the user sees it now.
    static void Grab(SV::Window& shown, const char* name)
    {
        const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
        // An unset and an empty variable both mean that no picture is wanted.
        if (!trial || !*trial) return;
        // Waiting events are handled first, so that the picture shows the window after its last
        // repaint.
        SV::TestSupport::ProcessEvents();
        EXPECT_TRUE(SV::TestSupport::GrabToPng(shown, (std::string(trial) + "/" + name).c_str()));
    }

    DefPanelHost* host = new DefPanelHost();
    XDocWin* window = nullptr;
    // Before the evaluations go.
    std::unique_ptr<PanelDefBackground> background;
    // C++ destroys members in reverse order and ahead of the base class's, so this panel goes
    // first, then the background panel, then what the base fixture holds.
    std::unique_ptr<PanelNormalisation> normalisation;
};

// Unlike the tests above, the mark is made here by a click in the image's window, which takes the
// way from window position to spot through the real display.
TEST_F(PanelsOnTheMembrane, TheBackgroundPanelsClickToolMarksSpotsAndItsRingMeasuresTheMembrane)
{
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    background = std::make_unique<PanelDefBackground>(*host);
    background->InitVariant(ARR_PANEL_FILTER);
    background->ActivateData(data);
    background->Show();
    Choose(*background->GetMethodList(), "Grid Bkg Dots");
    XToolBox& tools = *background->GetDotParam().tools;
    ASSERT_TRUE(tools.ClickItem(PanelDefBackground::TOOL_ASSIGN_CLICK));
    ASSERT_NE(window->GetXEditor(), nullptr);
    GridDot& spot = *Spots(data)[9];
    // DeviceOf() turns the spot's image position into a position in the window. The condition says
    // what the click is meant to bring about.
    UserClick(*window, DeviceOf(data, spot.GetPosition()), false, [&] { return spot.IsBkg(); });
    // The mark was made in the window and not by the panel, so the panel is refreshed before its
    // buttons are checked.
    background->UpdatePanel();
    EXPECT_TRUE(tools.IsItemChecked(PanelDefBackground::TOOL_ASSIGN_CLICK)) << "still pressed";
    EXPECT_TRUE(tools.IsItemEnabled(PanelDefBackground::TOOL_REMOVE_SELECTION))
        << "the clicked spot is selected and a background spot";
    Grab(*window, "panel_bkg_click.png");
    Grab(*background, "panel_bkg_dots.png");

    // The ring: a new method ends the editor; the fields end at half the
    // image's smaller side (120 / 2).
    Choose(*background->GetMethodList(), "Local Dot Ring");
    EXPECT_EQ(window->GetXEditor(), nullptr);
    PanelDefBackground::BkgLocalParam& local = background->GetLocalParam();
    EXPECT_EQ(LongToDouble(local.field2->GetMax(), local.field2->GetDecimalDigits()), 60.0);
    Type(*local.field1, "2");
    Type(*local.field2, "4");
    GridDocData& table = *GetGridDocData(data);
    // The ring is calculated with the lengths just typed. On a flat membrane each ring holds the
    // same level, so the tolerance can be as small as rounding.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    for (const GridDot* d : Spots(data))
        EXPECT_NEAR(d->GetValues(0).GetBackground(), 100.0, 1e-9) << "the membrane's flat 100";
    Grab(*background, "panel_bkg_ring.png");
}

// The counterpart for the reference spots, with the panel destroyed at the end while its editor is
// still running.
TEST_F(PanelsOnTheMembrane, TheNormalisationPanelsClickToolMarksReferenceSpots)
{
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    normalisation = std::make_unique<PanelNormalisation>(*host);
    normalisation->InitVariant(ARR_PANEL_FILTER);
    normalisation->ActivateData(data);
    normalisation->Show();
    Choose(*normalisation->GetMethodList(), "Reference Dots");
    XToolBox& tools = *normalisation->GetRefDotsParam().tools;
    ASSERT_TRUE(tools.ClickItem(PanelNormalisation::TOOL_ASSIGN_CLICK));
    GridDot& spot = *Spots(data)[3];
    UserClick(*window, DeviceOf(data, spot.GetPosition()), false, [&] { return spot.IsRef(); });
    // The click editor names its undo step differently from the panel's tool for the selection,
    // "Set 'Ref' attribute". The name thus tells which of the two made the mark.
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Set reference dot attribute");
    Grab(*window, "panel_ref_click.png");
    Grab(*normalisation, "panel_ref_dots.png");
    normalisation.reset();
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the panel going ends its editor";
}

// With VEXA_ARRAY_PANEL_TRIAL set to a folder, under an X display (the
// caller's Xvfb with a window manager, tests/scripts/bkg_panel_trial.sh):
// the background panel (background from marked spots) beside the
// membrane's image window, each on the screen; window.txt tells where the method list (scrolled to
// show "Grid Bkg Dots" first), the click tool, a spot and the first length field are, and the
// window system's input does the rest: "Grid Bkg Dots", the click tool, a click on the spot
// (stage1.txt when it is a background spot), two rows down to "Local Dot Ring" by the keyboard, 2
// typed as the ring's inflation with Return (stage2.txt once calculated); shot.txt ends it.
TEST_F(PanelsOnTheMembrane, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ARRAY_PANEL_TRIAL");
    // Without a folder the test is skipped and not failed, since it waits for input that comes
    // from outside the program.
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_ARRAY_PANEL_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    GridDocData& table = *GetGridDocData(data);
    // The return type is spelled out because a lambda would otherwise return a copy. The waits
    // below call it again and again and need the present state each time.
    const auto Bkg = [&]() -> const BP& { return table.GetArrayData().GetBackgroundParameter(); };
    // Background from marked spots at the start: the page of the spot
    // tools is laid out when their place is told.
    BP start = table.GetArrayData().GetBackgroundParameter();
    // Stored before the panel is made, so that the panel opens with the page of the spot tools.
    start.SetMode(BP::BKGMODE_GLOBAL_DOTS);
    table.GetArrayData().SetBackgroundParameter(start);
    background = std::make_unique<PanelDefBackground>(*host);
    background->InitVariant(ARR_PANEL_FILTER);
    background->ActivateData(data);
    // The two windows are placed side by side, 700 pixels apart, so that neither should cover a
    // place that is to be clicked.
    window->SetPosPixel(SP(60, 60));
    background->SetPosPixel(SP(760, 60));
    window->Show();
    background->Show();
    window->ToTop();
    background->ToTop();
    // The condition is never true, so this simply handles events for 800 milliseconds. The window
    // manager needs that time to place the windows before positions are read.
    ProcessEventsUntil([] { return false; }, 800);
    // Where the user points: the method list's first row, the row height,
    // the click tool's middle, spot 9 and the inflation field (shown later,
    // at its place in the length page).
    SV::ListBox& list = *background->GetMethodList();
    const SP listAt = list.OutputToScreenPixel(SP(0, 0));
    // "Grid Bkg Dots" the first row shown.
    list.SetTopEntry(4);
    XToolBox& tools = *background->GetDotParam().tools;
    const SV::T_RECTANGLE<short> item = tools.GetItemRect(PanelDefBackground::TOOL_ASSIGN_CLICK);
    // The middle of the tool is relative to its tool box, and the box to its page, so the two are
    // added before the page converts to screen positions. The casts are needed because sums of
    // shorts are ints in C++.
    const SP toolAt =
        background->GetDotParam().OutputToScreenPixel(tools.GetPosPixel()) +
        SP(short((item.Left() + item.Right()) / 2), short((item.Top() + item.Bottom()) / 2));
    GridDot& spot = *Spots(data)[9];
    const SP spotAt = window->OutputToScreenPixel(DeviceOf(data, spot.GetPosition()));
    PanelDefBackground::BkgLocalParam& local = background->GetLocalParam();
    // The length page is not shown yet, so it is not asked for a screen position. The offsets of
    // page and field are added up and converted by the panel, which is visible. The point lies a
    // third into the field.
    const SP fieldAt =
        background->OutputToScreenPixel(local.GetPosPixel() + local.field1->GetPosPixel() +
                                        SP(short(local.field1->GetSizePixel().Width() / 3),
                                           short(local.field1->GetSizePixel().Height() / 2)));
    {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the rename.
        std::ofstream(folder / "window.part") << listAt.X() << ' ' << listAt.Y() << '\n'
                                              << toolAt.X() << ' ' << toolAt.Y() << '\n'
                                              << spotAt.X() << ' ' << spotAt.Y() << '\n'
                                              << fieldAt.X() << ' ' << fieldAt.Y() << '\n';
    }
    // The finished file gets its name in one step. A script waiting for window.txt can therefore
    // not read it half written.
    std::filesystem::rename(folder / "window.part", folder / "window.txt");

    // Handles events until the spot is marked, for two minutes at most. It is fatal because the
    // steps after it build on the mark.
    ASSERT_TRUE(ProcessEventsUntil([&] { return spot.IsBkg(); }, 120000))
        << "no spot marked on the screen within two minutes";
    EXPECT_EQ(int(Bkg().GetMode()), BP::BKGMODE_GRID_DOTS) << "chosen in the list";
    // A short run of events lets the windows repaint before their pictures are taken.
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*background, (folder / "panel_dots.png").c_str()));
    EXPECT_TRUE(GrabToPng(*window, (folder / "image_dots.png").c_str()));
    {
        // Written after the pictures, so that the next input cannot change what they show.
        std::ofstream(folder / "stage1.txt") << "1\n";
    }

    // Waits for both the method and the typed 2, since the method changes first and the length
    // follows with the Return key. Waiting for the mode alone would end too early.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return Bkg().GetMode() == BP::BKGMODE_LOCAL_DOT_RING &&
                   Bkg().GetBkgByLocalParameter().GetInflate() == 2;
        },
        120000))
        << "no ring of inflation 2 set on the screen within two minutes";
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the new method ended the click editor";
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    // The calculation was started by the test and not by the panel, so the panel is refreshed
    // before its picture.
    background->UpdatePanel();
    for (const GridDot* d : Spots(data))
        EXPECT_NEAR(d->GetValues(0).GetBackground(), 100.0, 1e-9) << "the membrane's flat 100";
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*background, (folder / "panel_ring.png").c_str()));
    {
        std::ofstream(folder / "stage2.txt") << "2\n";
    }
    // Keeps both windows open until the outside script has taken its own picture, for a minute at
    // most. An EXPECT is enough, as nothing follows that depends on it.
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
}

} // namespace VEXA_UNITY_ID
} // namespace
