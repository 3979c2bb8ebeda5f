// The alignment panels: the filter panel's two pages show and store every
// entry of the filter alignment parameter with the undo step its control
// names (typed values of one field merged into one), the threshold pick
// moves the threshold only upward or only downward, a tab change ends a
// running circle editor, and its buttons align, reset and calculate. The
// slide panels show the stored micrometres in the image's unit and read
// them back, segment with the fixed or adapted diameter, and their
// alignment gives the known spot diameters of a synthetic slide.
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/filter_alignment_panel.h"
#include "modules/array-measurement/pick_editors.h"
#include "modules/array-measurement/slide_alignment_panels.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_template_overlay.h"
#include "array/quantify/multi_image_align.h"
#include "base/string_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/display/multi_gray_scale_image.h"
#include "overlay/tests/editor_test_util.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/test_support.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using FAP = FilterAlignmentParameter;
using SAP = SlideAlignmentParameter;
using Filter = PanelFilterAlignmentProcess;
using SlideParameter = PanelSlideAlignmentParameter;

// A control of the module's resources in the measurement control's place.
class MeasurePanelHost : public XControl
{
public:
    // The host stands where the measurement control would, so that panels can be built on a
    // control without the control's own layout. Its CreateControl is empty: the tests build the
    // panels themselves, and their lifetime is the test's business, not the host's.
    MeasurePanelHost() : XControl(DynamicLibrary(), "dezev510test", "Measurement Panel Host", 0) {}
    short XId() const override { return 175; }
    void CreateControl() override {}
};

// The slide image part (document 16) of two channels.
class MultiPart : public MultiGrayScaleImage, public XDocData
{
public:
    // The part answers under the id of the slide image, so the code that looks up
    // XID_ARRAY_MULTI_IMAGE in the evaluation finds it. AddDocData later takes it over by
    // release(), after which it may be reached only through a plain pointer.
    explicit MultiPart(XData* data) : XDocData(nullptr, XID_ARRAY_MULTI_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    // The class has two bases, so the pointer is converted to the image base before it becomes
    // void*. A reader that casts the void* back to MultiGrayScaleImage* then gets the right
    // address whatever the order of the bases.
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

// Types as a user would: the text is replaced as a whole, then Modify is called by hand to set off
// the change handling. The tests read the stored parameter straight after this call, without
// running the event loop, so the handling has to be finished on return.
void Type(SV::NumericField& field, const std::string& text)
{
    field.SetText(S(text));
    field.Modify();
}

// Selecting the position sets what the list shows, and the Select call after it stands for the
// user's choice. The order matters because the handler asks the list for its selected entry.
void Choose(SV::ListBox& list, uint16_t position)
{
    list.SelectEntryPos(position);
    list.Select();
}

// The check mark is flipped before Click, so that the handler finds the new state and stores it.
// With the two lines swapped the old state would be stored and the undo step would hold no change.
void Toggle(SV::CheckBox& box)
{
    box.Check(!box.IsChecked());
    box.Click();
}

// Click is called directly and nothing here asks whether the button is enabled. A test that cares
// about that has to check IsEnabled before it presses.
void Press(SV::PushButton& button)
{
    button.Click();
}

// The user picks a tab.
void ChooseTab(SV::TabControl& tabs, uint16_t page)
{
    // The page becomes the current one first, since the activation that follows has to find the
    // new page when it shows it and ends a running editor.
    tabs.SetCurPageId(page);
    tabs.ActivatePage();
}

// The text a control shows (an edit's own, not its window's title).
template <class T> std::string Text(const T& w)
{
    return w.GetText().StdString();
}

// Gives the number as the user reads it, with the decimals applied. The qualified
// SV::NumericFormatter::GetValue used elsewhere gives the bare integer instead: a field showing
// 2.5 with one decimal has 25 there and 2.5 here.
double Number(const SV::NumericField& field)
{
    return GdiUtil::GetDoubleValue(field);
}

// Fixture for single panels on a host control. The test owns its panels through the vector, while
// the host goes to the application's control list, and the static helpers read and write the
// parameters in the evaluation's array data past the panels, so a test can compare what a panel
// shows with what is stored.
class AlignmentPanelTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the application and its window used below belong to it.
        // The host is in the control list before it is acquired for the window.
        ArrayTableTest::SetUp();
        host = new MeasurePanelHost();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    void TearDown() override
    {
        // The panels go before the host is terminated and before the base fixture takes down the
        // evaluations. They refer to the host, and a panel with a running editor ends that editor
        // in the image window as it is destroyed, so all of these must still exist.
        panels.clear();
        host->Terminate();
        ArrayTableTest::TearDown();
    }
    // Takes ownership of the panel and hands it its evaluation; the pointer returned stays good
    // until the vector is cleared. The application's active evaluation is set before the panel's,
    // so both agree when the panel fills itself. With null data the application keeps the
    // evaluation it had.
    template <class P> P* Add(P* panel, XData* data)
    {
        panels.emplace_back(panel);
        if (data) app.ActivateData(data);
        panel->ActivateData(data);
        return panel;
    }
    Filter* FilterPanel(XData* data) { return Add(new Filter(*host), data); }

    // This is a reference to the living parameter in the table, not a snapshot. A test that wants
    // to compare with an earlier state has to copy it, as the tests that keep a "before" value do.
    static const FAP& Stored(XData* data)
    {
        return Table(data).GetArrayData().GetFilterAlignmentParameter();
    }
    // Writes straight into the array data, so no command runs and no undo step arises. A panel
    // already open is not refreshed by this and shows the new values after UpdatePanel.
    static void Store(XData* data, const FAP& p)
    {
        Table(data).GetArrayData().SetFilterAlignmentParameter(p);
    }
    static const SAP& Slide(XData* data)
    {
        return Table(data).GetArrayData().GetSlideAlignmentParameter();
    }
    static void Store(XData* data, const SAP& p)
    {
        Table(data).GetArrayData().SetSlideAlignmentParameter(p);
    }
    // The name belongs to the step that the next Undo would take back, so right after an action it
    // names that action.
    static std::string UndoName(XData* data)
    {
        return data->GetUndoBuffer().GetUndoGUIName().StdString();
    }
    // Counts the steps that can be undone. A merged change leaves the count as it was, which is
    // how the tests tell merging from a new step.
    static size_t Steps(XData* data) { return data->GetUndoBuffer().PastSize(); }
    // Gives 0 both without an image window and without an editor in it, so the tests read 0 as "no
    // editor runs". A test that must tell the two apart has to check the window itself.
    static unsigned short EditorId(XData* data)
    {
        XDocWin* window = data->GetDocWindow(data->GetMasterId());
        const XEditor* editor = window ? window->GetXEditor() : nullptr;
        return editor ? editor->Id() : 0;
    }

    // A slide evaluation of the active (slide) study from the channels'
    // 16-bit words, the image in the unit and pixel size given (the grid
    // takes it), its window shown 1:1.
    XData* SlideOf(const ResUnit& resolution, std::unique_ptr<GridData> grid, int32_t w, int32_t h,
                   const std::vector<std::string>& channels)
    {
        // The evaluation is built in the order a real one needs: extension lists, then the active
        // study, then the image part, and only then the missing parts. The study must therefore be
        // chosen with UseStudy before this is called.
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<MultiPart>(data);
        for (const std::string& words : channels) {
            // Every channel goes through an image file of its own, and the running counter keeps
            // the names apart across channels and across several slides in one test. The string is
            // treated as raw bytes, two for a pixel.
            SmartImageFileAccess access =
                Image("slide" + std::to_string(++images) + ".raw", Header(w, h, 16),
                      std::vector<uint8_t>(words.begin(), words.end()));
            EXPECT_EQ(part->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE);
        }
        // The pixel size is set before the part joins the evaluation and before InitData, because
        // the grid takes its resolution from the image. Set later, the diameters of a new slide
        // would be worked out from another pixel size.
        part->SetViewResolution(resolution);
        // The plain pointer is kept because release() on the next line empties the unique_ptr, and
        // the image's output is still needed further down.
        MultiPart* image = part.get();
        data->AddDocData(part.release(), true);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        GridDocData& table = Table(data);
        // The table gets a copy of the grid; the original moves into the fixture's list a few
        // lines below, so the reference must be used before that.
        table.GetArrayData() = *grid;
        // The new evaluation is initialised with the grid already in its table. The default spot
        // diameter of a new slide is taken from the pitch of that grid, so filling the grid in
        // afterwards would leave a diameter that does not belong to it.
        data->InitData(INITDATA_NEW);
        table.GetArrayData().InitGrid(15);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        grids.push_back(std::move(grid));

        auto* window = new ImageWindow(*data);
        window->SetXId(XID_ARRAY_MULTI_IMAGE);
        (void)data->SetWindow(XID_ARRAY_MULTI_IMAGE, window, true);
        // Window, work area and full area have the same extent as the image, so one image pixel is
        // one device pixel and mouse positions need no scaling. The casts to short limit the width
        // and height to 32767.
        window->SetOutputSizePixel(SV::T_SIZE<short>(short(w), short(h)));
        XOutput& output = image->GetOutput();
        // The rectangles include both corners, hence the minus one: an image 180 pixels wide runs
        // from 0 to 179.
        output.SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1),
                             SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), 1, 0);
        output.SetFullAreas(SV::T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1),
                            SV::T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1));
        output.SetOutputDevice(window);
        window->Show();
        return data;
    }

    // Two channels of Gaussian spots under the fixture's grid of two blocks.
    XData* SlideData(const ResUnit& resolution)
    {
        // Both channels are drawn from the same grid, the second with half the amplitude, so the
        // spots lie exactly under the grid in each. The grid is given away only after the channels
        // have been drawn from it.
        std::unique_ptr<GridData> grid = Grid(3, 4, 6);
        std::vector<std::string> channels;
        for (double amplitude : {2000.0, 1000.0}) {
            const std::vector<uint16_t> v = GaussSpots(*grid, W, H, 100, amplitude, 1.5);
            const std::vector<uint8_t> bytes = imagetest::Words(v);
            channels.emplace_back(bytes.begin(), bytes.end());
        }
        return SlideOf(resolution, std::move(grid), W, H, channels);
    }

    // One disc as the generator reports it: its place in the image and its diameter, in pixels.
    // The diameter is what the alignment tests compare with the measured one.
    struct Disc
    {
        int32_t x, y, d;
    };
    // The seeded generator's two-channel slide (discs of 5 to 13 pixels over
    // noise) of 10 µm pixels under a 2 x 2 frame of 4 x 4 matrices; the
    // discs in walk order in *truth. Null when the generator did not run.
    XData* GeneratedSlide(std::vector<Disc>& truth)
    {
        // Two by two fields of four by four spots make 64 spots, the number checked against the
        // generator's list at the end. The positions are read only after InitGrid.
        auto grid = gridtest::OneLevel<GridData>(
            gridtest::Fields(2, 2), [](short, short) { return gridtest::Spotting(4, 4, 4); },
            gridtest::LRect(10, 10, 169, 169));
        grid->InitGrid(15);
        const std::string dir = m_dir / "generated";
        imagetest::RunCommand("mkdir -p '" + dir + "'");
        {
            // The inner block closes the file before the script starts. Without it the last lines
            // could still sit in the stream's buffer when the script reads the layout.
            std::ofstream layout(dir + "/layout.txt");
            layout << "180 180\n";
            // The dots are written in walk order, and the generator's list is matched by index
            // later, so the order must not change. The third number of a line is the matrix, k /
            // 16: spot 15 belongs to matrix 0, spot 16 to matrix 1 and spot 63 to matrix 3.
            const std::vector<GridDot*> dots = gridtest::Dots(*grid);
            for (size_t k = 0; k < dots.size(); ++k)
                layout << dots[k]->GetPosition().X() << ' ' << dots[k]->GetPosition().Y() << ' '
                       << k / 16 << '\n';
        }
        (void)arraytest::RunScript("make_slide.py", "102 2 '" + dir + "/layout.txt' '" + dir + "'");
        std::vector<std::string> channels;
        for (int c = 0; c < 2; ++c) {
            // Read as binary, since the words hold arbitrary bytes. A channel of the wrong length
            // ends the function with null: 180 by 180 pixels of two bytes are 64800 bytes, and a
            // file that could not be opened gives 0.
            std::ifstream raw(dir + "/channel" + std::to_string(c) + ".raw", std::ios::binary);
            channels.emplace_back(std::istreambuf_iterator<char>(raw),
                                  std::istreambuf_iterator<char>());
            if (channels.back().size() != size_t(180 * 180 * 2)) return nullptr;
        }
        std::ifstream in(dir + "/truth.txt");
        Disc t{};
        // The loop stops at the end of the list or at the first thing that is no number, so a
        // broken list shows up as a count other than 64 and null is returned. The vector may then
        // hold part of the list.
        while (in >> t.x >> t.y >> t.d)
            truth.push_back(t);
        if (truth.size() != 64u) return nullptr;
        return SlideOf(ResUnit(XUNIT_MM, 0.01, 0.01), std::move(grid), 180, 180, channels);
    }

    MeasurePanelHost* host = nullptr;
    // Owned here and not by the host. TearDown clears the vector, and several tests clear it
    // earlier to see what the destruction of a panel does.
    std::vector<std::unique_ptr<CtlPanelWindow>> panels;
};

// ============================================================ filter panel

TEST_F(AlignmentPanelTest, TheFilterPanelShowsTheProcessPageFirstWithTheStoredValues)
{
    XData* data = SpotData();
    FAP p = Stored(data);
    // The stored diameter is a fraction of the spot's diameter and the field shows per cent, so
    // 0.8 must appear as 80.0 with one decimal. The other values are chosen to differ from one
    // another, so that a field filled from the wrong entry is noticed.
    p.SetDiameter(0.8);
    p.SetMobility(0);
    p.SetIntensity(250);
    p.SetBkgThreshold(2.5);
    p.SetUseBkgThres(false);
    p.SetAlignAll(false);
    p.SetAlignSpotting(false);
    p.SetAlignDots(true);
    Store(data, p);
    Filter* panel = FilterPanel(data);

    SV::TabControl& tabs = *panel->GetTabs();
    ASSERT_EQ(tabs.GetPageCount(), 2);
    EXPECT_EQ(tabs.GetPageText(tabs.GetPageId(0)).StdString(), "Process");
    EXPECT_EQ(tabs.GetPageText(tabs.GetPageId(1)).StdString(), "Parameter");
    auto& process = panel->GetProcessPage();
    auto& parameter = panel->GetParameterPage();
    EXPECT_TRUE(process.IsVisible());
    EXPECT_FALSE(parameter.IsVisible());
    EXPECT_TRUE(process.absolute->IsVisible());
    EXPECT_FALSE(process.deviation->IsVisible());
    EXPECT_EQ(Text(*process.kind), "");
    ASSERT_EQ(process.kind->GetEntryCount(), 2);
    EXPECT_EQ(process.kind->GetEntry(0).StdString(), "Absolute Threshold");
    EXPECT_EQ(process.kind->GetEntry(1).StdString(), "Bkg Deviation");
    EXPECT_EQ(process.kind->GetSelectEntryPos(), 0);
    EXPECT_EQ(Number(*process.absolute->threshold), 250);
    // The bare integer counts tenths here: 2.5 with one decimal is 25. The field is filled
    // although its sub-window is hidden, as the absolute threshold is the kind in use.
    EXPECT_EQ(process.deviation->threshold->SV::NumericFormatter::GetValue(), 25);
    EXPECT_EQ(Text(*process.deviation->unit), "*StdDev");
    // The box shows the opposite of the stored entry: "align all" false means that the alignment
    // is restricted, so the box is ticked.
    EXPECT_TRUE(process.restrictToSelection->IsChecked());
    EXPECT_EQ(Text(*process.restrictToSelection), "restrict to selection");

    EXPECT_EQ(Number(*parameter.diameter), 80.0);
    EXPECT_EQ(parameter.diameter->GetDecimalDigits(), 1);
    EXPECT_EQ(Text(*parameter.mobility), " unrestricted ") << "a mobility of 0";
    EXPECT_FALSE(parameter.applyGrids->IsChecked());
    EXPECT_TRUE(parameter.applyDots->IsChecked());
    EXPECT_EQ(Text(*panel->GetAlignButton()), "Align");
    EXPECT_EQ(Text(*panel->GetResetButton()), "Reset");
    EXPECT_EQ(Text(*panel->GetCalculateButton()), "Final Calculation");
    // Looks for unreadable controls once here and once more after the tab change, since only one
    // of the two pages is visible at a time. Every finding becomes a failure of its own.
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << "process page: " << finding;
    ChooseTab(tabs, Filter::PAGE_PARAMETER);
    EXPECT_TRUE(parameter.IsVisible());
    EXPECT_FALSE(process.IsVisible());
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << "parameter page: " << finding;
    // The page fills the tab control below its tabs.
    const short bar = tabs.GetTabBarHeight();
    EXPECT_EQ(parameter.GetPosPixel().Y(), tabs.GetPosPixel().Y() + bar);
    EXPECT_EQ(parameter.GetSizePixel().Width(), tabs.GetSizePixel().Width());
    EXPECT_EQ(parameter.GetSizePixel().Height(), tabs.GetSizePixel().Height() - bar);
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "filling runs no command";
}

// Runs the controls one after the other on the same evaluation. Each case holds the action, a
// check of the stored entry, the name of the undo step and the number of steps reached so far, so
// the rows depend on their order: a row put in between shifts the counts of those after it.
TEST_F(AlignmentPanelTest, EveryFilterControlStoresItsEntryAsTheUndoStepItNames)
{
    XData* data = SpotData();
    Filter* panel = FilterPanel(data);
    auto& process = panel->GetProcessPage();
    auto& parameter = panel->GetParameterPage();
    // A copy on purpose: Stored gives a reference to the parameter that the cases below change,
    // and comparing that with itself after the undo would prove nothing.
    const FAP before = Stored(data);
    // The threshold kind and both threshold fields are one kind: a run of
    // them merges into one step.
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::function<bool(const FAP&)> stored;
        const char* undo;
        size_t steps;
    } cases[] = {
        {"Diameter", [&] { Type(*parameter.diameter, "75.5"); },
         [](const FAP& p) { return std::abs(p.GetDiameter() - 0.755) < 1e-12; },
         "Change alignment diameter", 1},
        {"Mobility", [&] { Type(*parameter.mobility, "7"); },
         [](const FAP& p) { return p.GetMobility() == 7; }, "Change alignment mobility", 2},
        {"Absolute threshold", [&] { Type(*process.absolute->threshold, "321"); },
         [](const FAP& p) { return p.GetIntensity() == 321; }, "Change alignment threshold", 3},
        {"Bkg Deviation", [&] { Choose(*process.kind, 1); },
         [](const FAP& p) { return p.GetUseBkgThres(); }, "Change alignment threshold", 3},
        {"Deviation threshold", [&] { Type(*process.deviation->threshold, "4.5"); },
         [](const FAP& p) { return p.GetBkgThreshold() == 4.5; }, "Change alignment threshold", 3},
        {"Absolute Threshold", [&] { Choose(*process.kind, 0); },
         [](const FAP& p) { return !p.GetUseBkgThres(); }, "Change alignment threshold", 3},
        {"use spotting pattern", [&] { Toggle(*parameter.usePattern); },
         [](const FAP& p) { return !p.GetUsePattern(); }, "Change alignment 'use pattern'", 4},
        {"align grids", [&] { Toggle(*parameter.applyGrids); },
         [](const FAP& p) { return !p.GetAlignSpotting(); }, "Change alignment parameter", 5},
        {"align dots", [&] { Toggle(*parameter.applyDots); },
         [](const FAP& p) { return !p.GetAlignDots(); }, "Change alignment parameter", 6},
        {"restrict to selection", [&] { Toggle(*process.restrictToSelection); },
         [](const FAP& p) { return !p.GetAlignAll(); }, "Change alignment parameter", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count shows the merging. The four threshold rows all expect 3: typing 321, choosing
        // the deviation, typing 4.5 and going back to the absolute kind are neighbours of one
        // kind. The three boxes expect 5, 6 and 7, as switches do not merge although they share a
        // name.
        c.act();
        EXPECT_TRUE(c.stored(Stored(data))) << "stored";
        EXPECT_EQ(UndoName(data), c.undo);
        EXPECT_EQ(Steps(data), c.steps);
        EXPECT_TRUE(Table(data).IsDirty());
        // The host passes no messages on, so the panel is refreshed by hand before the next case.
        // This also shows that refilling the fields neither stores anything nor adds a step, as
        // the next count would be too high.
        panel->UpdatePanel();
    }
    // Every step undone puts back what came before it.
    while (data->GetUndoBuffer().CanUndo())
        data->GetUndoBuffer().Undo();
    const FAP& undone = Stored(data);
    EXPECT_EQ(undone.GetDiameter(), before.GetDiameter());
    EXPECT_EQ(undone.GetMobility(), before.GetMobility());
    EXPECT_EQ(undone.GetIntensity(), before.GetIntensity());
    EXPECT_EQ(undone.GetUseBkgThres(), before.GetUseBkgThres());
    EXPECT_EQ(undone.GetBkgThreshold(), before.GetBkgThreshold());
    EXPECT_EQ(undone.GetUsePattern(), before.GetUsePattern());
    EXPECT_EQ(undone.GetAlignSpotting(), before.GetAlignSpotting());
    EXPECT_EQ(undone.GetAlignDots(), before.GetAlignDots());
    EXPECT_EQ(undone.GetAlignAll(), before.GetAlignAll());
    // Redone, the last values come back.
    while (data->GetUndoBuffer().CanRedo())
        data->GetUndoBuffer().Redo();
    // After the redo the final state has to satisfy every row but one. "Bkg Deviation" asks for
    // the deviation kind, which the later "Absolute Threshold" row switched off again, so the two
    // cannot hold together.
    for (const auto& c : cases) {
        if (std::string(c.what) != "Bkg Deviation") {
            EXPECT_TRUE(c.stored(Stored(data))) << "redone " << c.what;
        }
    }
}

// Three values typed in a row must leave a single step that leads from the value before the first
// to the last one: 1.0 to 0.705. The intermediate 0.5 and 0.6 appear in neither direction.
TEST_F(AlignmentPanelTest, ADiameterTypedThreeTimesIsOneUndoStep)
{
    XData* data = SpotData();
    Filter* panel = FilterPanel(data);
    auto& parameter = panel->GetParameterPage();
    for (const char* typed : {"50", "60", "70.5"})
        Type(*parameter.diameter, typed);
    EXPECT_EQ(Steps(data), 1u);
    EXPECT_EQ(UndoName(data), "Change alignment diameter");
    EXPECT_DOUBLE_EQ(Stored(data).GetDiameter(), 0.705);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Stored(data).GetDiameter(), 1.0) << "the value from before the first";
    data->GetUndoBuffer().Redo();
    EXPECT_DOUBLE_EQ(Stored(data).GetDiameter(), 0.705) << "the last one typed";

    // A switch between two runs of typing parts them; ticking "align grids"
    // twice is two steps.
    Toggle(*parameter.applyGrids);
    // Ticking the box twice ends where it began, yet both changes stay: the count goes from 1 to
    // 3. Merging them would leave a step that changes nothing.
    Toggle(*parameter.applyGrids);
    EXPECT_EQ(Steps(data), 3u);
    EXPECT_EQ(UndoName(data), "Change alignment parameter");
    Type(*parameter.diameter, "40");
    EXPECT_EQ(Steps(data), 4u);
}

TEST_F(AlignmentPanelTest, BkgDeviationShowsItsFieldAndStoresUseBkgThres)
{
    XData* data = SpotData();
    FAP p = Stored(data);
    p.SetUseBkgThres(false);
    Store(data, p);
    Filter* panel = FilterPanel(data);
    auto& process = panel->GetProcessPage();
    ASSERT_TRUE(process.absolute->IsVisible());
    // Choosing the entry has to do two things at once, store the kind and swap the two threshold
    // sub-windows, and exactly one of them may be visible afterwards.
    Choose(*process.kind, 1);
    EXPECT_TRUE(Stored(data).GetUseBkgThres());
    EXPECT_TRUE(process.deviation->IsVisible());
    EXPECT_FALSE(process.absolute->IsVisible());
    EXPECT_EQ(Text(*process.deviation->unit), "*StdDev");
    // Its range is 0.0 to 10.0 with one decimal.
    Type(*process.deviation->threshold, "12");
    // The typed 12 lies above the field's range and is stored as the limit 10.0, so the parameter
    // receives the corrected value and not the text as typed.
    EXPECT_EQ(Stored(data).GetBkgThreshold(), 10.0);
    // Stored as true, the panel comes back to it.
    panel->ActivateData(nullptr);
    // Detached and attached again, the panel has to fill itself from the stored parameter. A panel
    // that merely kept its last look would pass the checks before this line but could show the
    // wrong kind for another evaluation.
    panel->ActivateData(data);
    EXPECT_EQ(process.kind->GetSelectEntryPos(), 1);
    EXPECT_TRUE(process.deviation->IsVisible());
}

TEST_F(AlignmentPanelTest, TheButtonsFollowTheGrid)
{
    XData* data = SpotData();
    Filter* panel = FilterPanel(data);
    auto& parameter = panel->GetParameterPage();
    EXPECT_TRUE(panel->GetAlignButton()->IsEnabled());
    EXPECT_FALSE(panel->GetResetButton()->IsEnabled()) << "no field selected";
    EXPECT_TRUE(panel->GetCalculateButton()->IsEnabled()) << "nothing calculated";
    EXPECT_TRUE(parameter.tools->IsItemEnabled(Filter::TOOL_EDIT_DIAMETER));
    // Compared with the grid's own answer rather than with a fixed value, since whether the box
    // can be used depends on the pattern information the fixture's grid carries.
    EXPECT_EQ(parameter.usePattern->IsEnabled(), Table(data).GetArrayData().HasPatternInfo());

    Press(*panel->GetCalculateButton());
    // No UpdatePanel is called in between: the handler itself has to refresh the buttons once the
    // calculation is through. With every value present there is nothing left to calculate.
    EXPECT_FALSE(panel->GetCalculateButton()->IsEnabled()) << "every spot calculated";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "the calculation is not undone";

    // Selecting in the array data directly sends the panel nothing, so the next line refreshes it
    // by hand. The reset button depends on a selection and was disabled at the start for the lack
    // of one.
    Table(data).GetArrayData().SelectAll();
    panel->UpdatePanel();
    ASSERT_TRUE(panel->GetResetButton()->IsEnabled());
    Press(*panel->GetResetButton());
    EXPECT_EQ(UndoName(data), "Reset array selection");

    // A grid without spots.
    Table(data).GetArrayData() = GridData();
    // An empty grid replaces the old one, and the evaluation itself remains. The panel stays
    // attached, but everything that needs spots has to be off, the two circle tools included.
    panel->UpdatePanel();
    EXPECT_FALSE(panel->GetAlignButton()->IsEnabled());
    EXPECT_FALSE(panel->GetResetButton()->IsEnabled());
    EXPECT_FALSE(panel->GetCalculateButton()->IsEnabled());
    EXPECT_FALSE(parameter.usePattern->IsEnabled());
    EXPECT_FALSE(parameter.tools->IsItemEnabled(Filter::TOOL_EDIT_DIAMETER));
    EXPECT_FALSE(parameter.tools->IsItemEnabled(Filter::TOOL_EDIT_MOBILITY));
}

TEST_F(AlignmentPanelTest, AlignPutsTheShiftedGridBackOnItsSpots)
{
    std::vector<uint16_t> values;
    XData* data = SpotData(&values);
    // The known centres, then the grid moved off them by 3 and 2 pixels.
    std::vector<SV::T_POINT<int32_t>> centres;
    // The points are copied before the grid moves. Keeping the dots instead would give the moved
    // positions later, and the comparison after the alignment would measure nothing.
    for (GridDot* dot : Spots(data))
        centres.push_back(dot->GetPosition());
    Table(data).GetArrayData().MoveBy(GridEntry::Point(3, 2));
    // The grid is initialised again after the move, so that the positions of the single spots
    // follow the shift before the alignment starts from them.
    Table(data).GetArrayData().InitGrid(15);
    Filter* panel = FilterPanel(data);
    FAP p = Stored(data);
    p.SetUseBkgThres(false);
    p.SetIntensity(150);
    // The mobility must be larger than the shift or the spots could not be reached: 3 and 2 pixels
    // are about 3.6 pixels in a straight line, well inside 8.
    p.SetMobility(8);
    Store(data, p);
    panel->UpdatePanel();
    Press(*panel->GetAlignButton());
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo()) << "aligned";
    // The spots are fetched again after the alignment instead of relying on the earlier pointers.
    // The positions are whole pixels, so a deviation of one pixel in each direction is accepted.
    const std::vector<GridDot*> spots = Spots(data);
    ASSERT_EQ(spots.size(), centres.size());
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_LE(std::abs(spots[i]->GetPosition().X() - centres[i].X()), 1) << i;
        EXPECT_LE(std::abs(spots[i]->GetPosition().Y() - centres[i].Y()), 1) << i;
    }
    data->GetUndoBuffer().Undo();
    // One undo brings back the state before the button was pressed, which is the shifted grid and
    // not the original one: the move itself was made directly and is no step.
    EXPECT_EQ(Spots(data)[0]->GetPosition().X(), centres[0].X() + 3) << "undo moves it back";
}

TEST_F(AlignmentPanelTest, WithoutResultDataThePanelIsDisabledAndDoesNothing)
{
    XData* data = SpotData();
    Filter* panel = FilterPanel(data);
    const FAP before = Stored(data);
    // The evaluation still exists, only the panel is detached from it. So the checks at the end
    // can show that nothing reached it through a pointer kept from before.
    panel->ActivateData(nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_FALSE(panel->GetAlignButton()->IsEnabled());
    EXPECT_FALSE(panel->GetProcessPage().IsEnabled());
    EXPECT_FALSE(panel->GetParameterPage().IsEnabled());
    auto& parameter = panel->GetParameterPage();
    // Without data the field falls back to 0, or to its minimum where that lies above 0, since the
    // field cannot show less than its minimum.
    EXPECT_EQ(parameter.diameter->SV::NumericFormatter::GetValue(),
              parameter.diameter->GetMin() > 0 ? parameter.diameter->GetMin() : 0);
    EXPECT_EQ(Text(*parameter.mobilityUnit), "");
    // The field's handler and the button handlers are called although the panel is disabled,
    // because a disabled control does not stop a direct call. They have to return without storing
    // anything; the button handlers answer 1, and the pick answers 0 for a spot it did not take.
    Type(*parameter.diameter, "50");
    EXPECT_EQ(panel->AlignHdl(nullptr), 1);
    EXPECT_EQ(panel->ResetHdl(nullptr), 1);
    EXPECT_EQ(panel->CalculateHdl(nullptr), 1);
    EXPECT_EQ(panel->PickHdl(Spots(data)[0]), 0);
    EXPECT_TRUE(Stored(data).IsEqual(before, true)) << "nothing stored";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

TEST_F(AlignmentPanelTest, TheMobilityShowsInTheImageUnitAndKeepsItsLength)
{
    XData* data = SpotData();
    FAP p = Stored(data);
    // Stored as 20 pixels and shown as a length. With 0.05 mm pixels that is 1.000 mm, so the
    // integer is 1000 at three decimals. The sizes are given in millimetres even for the
    // micrometre unit: 0.01 is 10 µm, and 20 pixels read 200.
    p.SetMobility(20);
    Store(data, p);
    const struct
    {
        ResUnit length;
        const char* unit;
        int digits;
        int32_t shown;
    } cases[] = {
        {ResUnit(XUNIT_PIXEL, 1, 1), "pixel", 0, 20},
        {ResUnit(XUNIT_MM, 0.05, 0.05), "mm", 3, 1000},
        // Ten micrometre pixels: 200 µm, more than the image's smaller side
        // (120) in the field's number.
        {ResUnit(XUNIT_UM, 0.01, 0.01), "\xB5m", 0, 200},
    };
    Filter* panel = FilterPanel(data);
    auto& parameter = panel->GetParameterPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // The unit is changed on the image behind the panel's back, so UpdatePanel has to reset
        // digits, range and value together. The range must be converted too: with the bare 120 as
        // the limit, the 200 of the last case would be cut to 120.
        ImageOf(data)->SetViewResolution(c.length);
        panel->UpdatePanel();
        EXPECT_EQ(Text(*parameter.mobilityUnit), c.unit);
        EXPECT_EQ(parameter.mobility->GetDecimalDigits(), c.digits);
        EXPECT_EQ(parameter.mobility->SV::NumericFormatter::GetValue(), c.shown);
        // The field's largest value is the image's smaller side, 120 pixels.
        EXPECT_EQ(parameter.mobility->GetMax(),
                  DoubleToLong(XLength(c.length).XToUnit(120), c.digits));
        // Another control's change reads the mobility back unchanged.
        Toggle(*parameter.applyDots);
        // Changing one control makes the panel read its fields back, so the length shown must lead
        // to the same 20 pixels. The small tolerance covers the division by the pixel size.
        EXPECT_NEAR(Stored(data).GetMobility(), 20, 1e-9);
    }
}

TEST_F(AlignmentPanelTest, PickThresholdRaisesOnAClickAndLowersOnAShiftClick)
{
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    FAP p = Stored(data);
    p.SetUseBkgThres(false);
    // The start value lies far above the mean of any spot here, so the first plain click has
    // nothing to raise and the first Shift click has something to lower.
    p.SetIntensity(5000);
    Store(data, p);
    Filter* panel = FilterPanel(data);
    auto& absolute = *panel->GetProcessPage().absolute;
    ASSERT_TRUE(absolute.tools->ClickItem(Filter::TOOL_PICK_THRESHOLD));
    ASSERT_EQ(EditorId(data), PICK_THRESHOLD);
    EXPECT_TRUE(absolute.tools->IsItemChecked(Filter::TOOL_PICK_THRESHOLD));

    GridDot& spot = *Spots(data)[5];
    // The spot's place is turned into device coordinates of the window, which is what the
    // simulated mouse needs. The lambda passed to each click names the state to wait for, as the
    // click arrives through the event loop.
    const SV::T_POINT<short> at = DeviceOf(data, spot.GetPosition());
    // The spot's mean is far below 5000: a plain click keeps the threshold.
    UserClick(*window, at, false, [&] { return Steps(data) == 1; });
    // The pick needs the spot's mean, so it calculates the spot if that has not been done. After
    // the click the value must therefore be there, and the test can take it as the reference.
    ASSERT_TRUE(spot.IsIntegrated(0));
    const double mean = spot.GetValues(0).GetMean();
    ASSERT_LT(mean, 5000);
    // The plain click keeps the threshold and still leaves a step: the count of 1 is what the
    // click above waited for. So the number of steps tells how many picks arrived, not how many
    // changed something.
    EXPECT_EQ(Stored(data).GetIntensity(), 5000);
    EXPECT_EQ(UndoName(data), "Change alignment threshold");
    // Shift lowers it to the mean (to the field's digits).
    const int digits = absolute.threshold->GetDecimalDigits();
    // The expected value takes the same way through the field's integer as the stored one. With
    // one decimal a mean of 123.46 would become 1235 and then 123.5, and the two can be compared
    // without a tolerance.
    const double shown = LongToDouble(DoubleToLong(mean, digits), digits);
    UserClick(*window, at, true, [&] { return Steps(data) == 2; });
    EXPECT_EQ(Stored(data).GetIntensity(), shown);
    // A Shift click on the same spot again lowers nothing; a spot of the
    // flat background lowers it further; a plain click on the spot raises
    // it back, each pick its own step.
    UserClick(*window, at, true, [&] { return Steps(data) == 3; });
    EXPECT_EQ(Stored(data).GetIntensity(), shown);
    // The threshold already equals the rounded mean, so the plain click again changes nothing but
    // adds its step. Picks do not merge, unlike typed values.
    UserClick(*window, at, false, [&] { return Steps(data) == 4; });
    EXPECT_EQ(Stored(data).GetIntensity(), shown);
    // Of the four steps three are taken back, which leaves the state after the first plain click.
    // That one had kept the threshold, so 5000 is back.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Stored(data).GetIntensity(), 5000);

    // From 0 a plain click raises it to the mean.
    p = Stored(data);
    p.SetIntensity(0);
    Store(data, p);
    panel->UpdatePanel();
    // Waits for the value and not for a step count, since the steps taken back above make a count
    // harder to foresee. Starting from 0 the plain click has to raise the threshold.
    UserClick(*window, at, false, [&] { return Stored(data).GetIntensity() > 0; });
    EXPECT_EQ(Stored(data).GetIntensity(), shown);
}

TEST_F(AlignmentPanelTest, ATabChangeEndsTheRunningCircleEditor)
{
    XData* data = SpotData();
    (void)ShowImage(data);
    // 70 % of the spots' 13 pixels: the circle shows 9 pixels, 69.2 %.
    FAP p = Stored(data);
    p.SetDiameter(0.7);
    Store(data, p);
    Filter* panel = FilterPanel(data);
    SV::TabControl& tabs = *panel->GetTabs();
    ChooseTab(tabs, Filter::PAGE_PARAMETER);
    auto& parameter = panel->GetParameterPage();
    const struct
    {
        uint16_t tool;
        unsigned short editor;
    } cases[] = {
        {Filter::TOOL_EDIT_DIAMETER, PICK_ALIGN_DIAMETER},
        {Filter::TOOL_EDIT_MOBILITY, PICK_MOBILITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(parameter.tools->ClickItem(c.tool));
        ASSERT_EQ(EditorId(data), c.editor);
        EXPECT_TRUE(parameter.tools->IsItemChecked(c.tool));
        // A refresh while the editor runs must not release the tool: the panel has to ask which
        // editor is active instead of resetting its buttons.
        panel->UpdatePanel();
        EXPECT_TRUE(parameter.tools->IsItemChecked(c.tool)) << "shown pressed while it runs";
        ChooseTab(tabs, Filter::PAGE_PROCESS);
        EXPECT_EQ(EditorId(data), 0) << "ended by the tab change";
        // The circle works in whole pixels and had put 69.2 in the field. Had the tab change left
        // it there, the next change of any control would have stored it, so the stored 70.0 must
        // be back.
        EXPECT_EQ(Number(*parameter.diameter), 70.0) << "the stored diameter shown again";
        EXPECT_EQ(Text(*parameter.mobility), " unrestricted ");
        EXPECT_FALSE(parameter.tools->IsItemChecked(c.tool));
        EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
        // Back to the parameter page, so that the next tool is started from a visible page as a
        // user would do it.
        ChooseTab(tabs, Filter::PAGE_PARAMETER);
    }
    // The threshold pick ends too.
    ChooseTab(tabs, Filter::PAGE_PROCESS);
    ASSERT_TRUE(panel->GetProcessPage().absolute->tools->ClickItem(Filter::TOOL_PICK_THRESHOLD));
    ASSERT_EQ(EditorId(data), PICK_THRESHOLD);
    ChooseTab(tabs, Filter::PAGE_PARAMETER);
    EXPECT_EQ(EditorId(data), 0);
}

TEST_F(AlignmentPanelTest, ACircleToolStartedOverAnotherLeavesTheStoredValues)
{
    XData* data = SpotData();
    (void)ShowImage(data);
    // 70 % of the spots' 13 pixels: a cancelled circle shows 9 pixels, 69.2 %.
    FAP p = Stored(data);
    p.SetDiameter(0.7);
    Store(data, p);
    Filter* panel = FilterPanel(data);
    ChooseTab(*panel->GetTabs(), Filter::PAGE_PARAMETER);
    auto& parameter = panel->GetParameterPage();
    ASSERT_TRUE(parameter.tools->ClickItem(Filter::TOOL_EDIT_DIAMETER));
    // The second tool is started while the first editor still runs. This has to cancel the first
    // one and put its field back before the new editor takes over, or the diameter would keep the
    // circle's 69.2.
    ASSERT_TRUE(parameter.tools->ClickItem(Filter::TOOL_EDIT_MOBILITY));
    ASSERT_EQ(EditorId(data), PICK_MOBILITY);
    EXPECT_EQ(Number(*parameter.diameter), 70.0) << "the stored diameter shown again";
    XEditor* editor = data->GetDocWindow(data->GetMasterId())->GetXEditor();
    ASSERT_NE(editor, nullptr);
    (void)editor->End(false);
    // The host does not tell its panels about editors, so the end of the editor is reported by
    // hand, with null for "no editor any more".
    panel->EditorChanged(nullptr);
    EXPECT_EQ(Number(*parameter.diameter), 70.0);
    EXPECT_EQ(Text(*parameter.mobility), " unrestricted ");
    // The box serves as a probe: storing it reads the other fields as well. A rounded circle value
    // left in a field would turn the stored 0.7 into about 0.692 here, although the user cancelled
    // it.
    Toggle(*parameter.applyGrids);
    EXPECT_EQ(Stored(data).GetDiameter(), 0.7);
    EXPECT_EQ(Stored(data).GetMobility(), p.GetMobility());
}

TEST_F(AlignmentPanelTest, ThePanelGoesWhileItsDiameterEditorRuns)
{
    XData* data = SpotData();
    (void)ShowImage(data);
    Filter* panel = FilterPanel(data);
    ChooseTab(*panel->GetTabs(), Filter::PAGE_PARAMETER);
    ASSERT_TRUE(panel->GetParameterPage().tools->ClickItem(Filter::TOOL_EDIT_DIAMETER));
    ASSERT_EQ(EditorId(data), PICK_ALIGN_DIAMETER);
    // The panel is destroyed with its editor still in the window. The editor reports back to the
    // panel, so the destructor has to end it; afterwards the window must have none.
    panels.clear();
    EXPECT_EQ(EditorId(data), 0) << "ended with the panel";
    // Runs what is still waiting in the event queue, so that a late message to the destroyed panel
    // would show up inside this test.
    SV::TestSupport::ProcessEvents();
}

// The panel of the kind among the measurement control's panels, or null.
template <class P> P* Hosted(ArrayMeasurementControl& control)
{
    // Goes through the panels by index and takes the first of the type asked for. Null is a valid
    // answer: the caller uses it to show that a study does not have the other study's panel.
    for (int i = 0; i < control.GetMeasurementPanels().GetCount(); ++i)
        if (auto* p = dynamic_cast<P*>(control.GetMeasurementPanels().GetPanel(i))) return p;
    return nullptr;
}

TEST_F(AlignmentPanelTest, TheMeasurementControlHostsTheAlignmentPanels)
{
    // In the filter study the control's alignment panel is the filter
    // panel, refreshed by the array data's messages: typed diameters still
    // make one undo step, and a tab change ends its circle editor. In the
    // slide study it is the slide alignment panel.
    const std::string folder = m_dir / "config";
    // The folder must exist before the configuration tables are set up in it, and the tables
    // before the control is built, as the lines here are ordered.
    std::filesystem::create_directories(folder);
    InitArrayConfigTables(S(folder));
    XData* data = SpotData();
    (void)ShowImage(data);
    auto* control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test",
                                                ArrayMeasurementControl::NAME_FILTER);
    app.GetXCtlList()->Append(control);
    // Same order as in the application: listed, acquired for the window, then given the
    // evaluation. The panels are looked up after that.
    control->Acquire(app.window);
    app.ActivateData(data);
    control->ActivateData(data);
    Filter* panel = Hosted<Filter>(*control);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Hosted<PanelSlideAlignmentProcess>(*control), nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->IsEnabled());
    auto& parameter = panel->GetParameterPage();
    ChooseTab(*panel->GetTabs(), Filter::PAGE_PARAMETER);
    for (const char* typed : {"50", "60", "70"})
        Type(*parameter.diameter, typed);
    // In the control the array data's messages refresh the panel after every typed value. That
    // refresh must not break the run of typing apart, so the count is still 1 after 50, 60 and 70.
    EXPECT_EQ(Steps(data), 1u);
    EXPECT_EQ(UndoName(data), "Change alignment diameter");
    EXPECT_DOUBLE_EQ(Stored(data).GetDiameter(), 0.7);
    ASSERT_TRUE(parameter.tools->ClickItem(Filter::TOOL_EDIT_DIAMETER));
    ASSERT_EQ(EditorId(data), PICK_ALIGN_DIAMETER);
    ChooseTab(*panel->GetTabs(), Filter::PAGE_PROCESS);
    EXPECT_EQ(EditorId(data), 0);
    Press(*panel->GetCalculateButton());
    // Unlike the tests on the bare host, nothing calls UpdatePanel here or passes an editor's end
    // on: the control has to do both.
    EXPECT_FALSE(panel->GetCalculateButton()->IsEnabled()) << "refreshed by the messages";
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << finding;
    control->Terminate();

    // The study is switched only after the first control has been terminated, and before the slide
    // is made, since the evaluation takes over the study active at that moment.
    UseStudy(STUDY_MICROARRAY);
    XData* slide = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test",
                                          ArrayMeasurementControl::NAME_SLIDE);
    app.GetXCtlList()->Append(control);
    control->Acquire(app.window);
    app.ActivateData(slide);
    control->ActivateData(slide);
    auto* process = Hosted<PanelSlideAlignmentProcess>(*control);
    ASSERT_NE(process, nullptr);
    // The opposite check to the one above: the slide study has the slide panel and must not have
    // the filter panel.
    EXPECT_EQ(Hosted<Filter>(*control), nullptr);
    EXPECT_TRUE(process->GetAlignButton()->IsEnabled());
    control->Terminate();
}

// ============================================================ slide panels

TEST_F(AlignmentPanelTest, TheSlidePageTakesItsPlaceInTheDefinitionControl)
{
    // The definition control of the slide study shows the page as its
    // "Alignment" setting, without its own caption.
    ASSERT_NE(GetArrDefPanelMaker(ArrDefPanel::SLIDE_ALIGNMENT), nullptr);
    UseStudy(STUDY_MICROARRAY);
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    auto* control =
        new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", ArrayDefinitionControl::NAME);
    app.GetXCtlList()->Append(control);
    control->Acquire(app.window);
    app.ActivateData(data);
    control->ActivateData(data);
    // The page is found by its place and checked by its type, so both a changed order and a wrong
    // panel in the first place are noticed.
    auto* page = dynamic_cast<SlideParameter*>(control->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsVisible()) << "the first page shown";
    EXPECT_EQ(page->GetData(), data);
    SV::ListBox& list = *page->GetSegmentationList();
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetEntry(0).StdString(), "Fixed Diameter");
    EXPECT_EQ(list.GetEntry(1).StdString(), "Adapted Diameter");
    EXPECT_EQ(Text(*page->GetLocalBox()), "Local Positioning");
    EXPECT_EQ(Text(*page->GetFixed().diameter.unit), "mm");
    // A new slide's diameter comes from its grid's pitch (half of it, in
    // the image's 10 um pixels), not the built-in 200 um; shown as the whole
    // pixels the segmentation takes of it.
    const double pitch = SlideResultsDocData::SpotPitch(Table(data).GetArrayData());
    ASSERT_GT(pitch, 0);
    char shown[32];
    // Repeats the calculation in steps: half the pitch in micrometres, rounded to whole
    // micrometres, then cut to whole pixels and shown in millimetres. A pitch of 15 pixels gives
    // 7.5 pixels, 75 µm stored, 7 pixels used and "0.070" shown.
    std::snprintf(shown, sizeof shown, "%.3f",
                  std::trunc(std::round(pitch / 2 * 10) / 10) * 10 / 1000);
    EXPECT_EQ(Text(*page->GetFixed().diameter.field), shown) << pitch << " pixels apart";
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*page))
        ADD_FAILURE() << finding;
    control->Terminate();
}

TEST_F(AlignmentPanelTest, TheSegmentationListShowsAndStoresTheStoredKind)
{
    UseStudy(STUDY_MICROARRAY);
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    auto* panel = Add(new SlideParameter(*host), data);
    SV::ListBox& list = *panel->GetSegmentationList();
    // Stored kinds and the list entry each must show: 2 and 3 both appear as the adapted diameter,
    // while 1, 0 and the unknown 7 appear as the fixed one. So an unexpected number in a file
    // still leaves exactly one sub-window visible.
    const struct
    {
        short stored;
        uint16_t entry;
    } shown[] = {{1, 0}, {2, 1}, {3, 1}, {0, 0}, {7, 0}};
    for (const auto& c : shown) {
        SAP p = Slide(data);
        p.SetSegmentation(c.stored);
        Store(data, p);
        panel->UpdatePanel();
        EXPECT_EQ(list.GetSelectEntryPos(), c.entry) << c.stored;
        EXPECT_EQ(panel->GetAdapted().IsVisible(), c.entry == 1) << c.stored;
        EXPECT_EQ(panel->GetFixed().IsVisible(), c.entry == 0) << c.stored;
    }
    // Choosing the adapted entry stores 2 and not 3, although both are shown by it. The undo
    // further down gives 2 again, so the two choices are separate steps.
    Choose(list, 1);
    EXPECT_EQ(Slide(data).GetSegmentation(), 2);
    EXPECT_EQ(UndoName(data), "Change alignment parameter");
    EXPECT_TRUE(panel->GetAdapted().IsVisible());
    Choose(list, 0);
    EXPECT_EQ(Slide(data).GetSegmentation(), 1);
    EXPECT_TRUE(panel->GetFixed().IsVisible());
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Slide(data).GetSegmentation(), 2);
}

TEST_F(AlignmentPanelTest, SlideDiametersShowInTheImageUnitAsTheAlignmentMeasuresThem)
{
    UseStudy(STUDY_MICROARRAY);
    // Diameters of 200, 100 and 400 µm, the field's largest 60 pixels.
    const struct
    {
        ResUnit length;
        const char* unit;
        int digits;
        int32_t spot;
        int32_t shown[3]; // the fields' numbers: diameter, minimum, maximum
        int32_t max;
    } cases[] = {
        {ResUnit(XUNIT_MM, 0.01, 0.01), "mm", 3, 200, {200, 100, 400}, 600},
        {ResUnit(XUNIT_MM, 0.02, 0.02), "mm", 3, 200, {200, 100, 400}, 1200},
        // Without a length unit the stored numbers are pixels.
        {ResUnit(XUNIT_PIXEL, 1, 1), "pixel", 0, 12, {12, 6, 24}, 60},
    };
    // Every round builds its own evaluation and panel, because digits, unit and range all come
    // from the image. The maximum is half the smaller side: 60 pixels are 0.600 mm at 0.01 mm a
    // pixel and 1.200 mm at 0.02.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        XData* data = SlideData(c.length);
        SAP p = Slide(data);
        p.SetSegmentation(2);
        p.SetSpotDiameter(c.spot);
        p.SetMinDiameter(c.spot / 2);
        p.SetMaxDiameter(c.spot * 2);
        Store(data, p);
        auto* panel = Add(new SlideParameter(*host), data);
        const GridData& grid = Table(data).GetArrayData();
        auto& adapted = panel->GetAdapted();
        EXPECT_EQ(Text(*adapted.diameter.unit), c.unit);
        EXPECT_EQ(Text(*adapted.maximum.unit), c.unit);
        EXPECT_EQ(adapted.diameter.field->GetDecimalDigits(), c.digits);
        EXPECT_EQ(adapted.diameter.field->SV::NumericFormatter::GetValue(), c.shown[0]);
        EXPECT_EQ(adapted.minimum.field->SV::NumericFormatter::GetValue(), c.shown[1]);
        EXPECT_EQ(adapted.maximum.field->SV::NumericFormatter::GetValue(), c.shown[2]);
        EXPECT_EQ(Text(*panel->GetFixed().diameter.field), Text(*adapted.diameter.field))
            << "both diameter fields";
        EXPECT_EQ(adapted.maximum.field->GetMax(), c.max) << "half the smaller side";
        // The pixels shown are those the alignment segments with.
        EXPECT_EQ(GetPixelValue(*adapted.diameter.field, panel->GetDisplayLength()),
                  SlideDiameterInPixels(grid, c.spot));
        // A change of another control reads every field back unchanged.
        Toggle(*panel->GetLocalBox());
        EXPECT_EQ(Slide(data).GetSpotDiameter(), c.spot);
        EXPECT_EQ(Slide(data).GetMinDiameter(), c.spot / 2);
        EXPECT_EQ(Slide(data).GetMaxDiameter(), c.spot * 2);
        EXPECT_EQ(UndoName(data), "Change alignment parameter");
        // The panel goes before the next evaluation is made, so that no panel of an earlier round
        // is left attached while the next one is checked.
        panels.clear();
    }
}

// Regression: on 20 µm pixels the fields showed 150 µm spots as 8 pixels
// (7.5 rounded) and the minimum of 37 µm as 2, while the segmentation cuts
// every spot to a 7-pixel disc; 96 µm on 7.5 µm pixels showed 13 where 12
// are used. The fields show the whole pixels the alignment segments with,
// and a change of another control keeps the stored micrometres.
TEST_F(AlignmentPanelTest, SlideDiametersShowThePixelsTheSegmentationUses)
{
    // The sizes are in millimetres, so 0.02 is 20 µm. 150 / 20 = 7.5 gives 7 pixels, 37 / 20 =
    // 1.85 gives 1 and 225 / 20 = 11.25 gives 11; in micrometres these read 140, 20 and 220. On
    // 7.5 µm pixels 96, 24 and 144 give 12, 3 and 19, since 12.8, 3.2 and 19.2 are cut and not
    // rounded.
    UseStudy(STUDY_MICROARRAY);
    const struct
    {
        ResUnit length;
        int32_t spot, minimum, maximum; // stored micrometres
        double shown[3];                // the fields: diameter, minimum, maximum
        int32_t pixels[3];
    } cases[] = {
        {ResUnit(XUNIT_PIXEL, 0.02, 0.02), 150, 37, 225, {7, 1, 11}, {7, 1, 11}},
        {ResUnit(XUNIT_UM, 0.02, 0.02), 150, 37, 225, {140, 20, 220}, {7, 1, 11}},
        {ResUnit(XUNIT_PIXEL, 0.0075, 0.0075), 96, 24, 144, {12, 3, 19}, {12, 3, 19}},
        {ResUnit(XUNIT_UM, 0.0075, 0.0075), 96, 24, 144, {90, 22.5, 142.5}, {12, 3, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length.GetUnit()) + " " +
                     std::to_string(c.length.GetWidth()));
        XData* data = SlideData(c.length);
        SAP p = Slide(data);
        p.SetSegmentation(2);
        p.SetSpotDiameter(c.spot);
        p.SetMinDiameter(c.minimum);
        p.SetMaxDiameter(c.maximum);
        Store(data, p);
        auto* panel = Add(new SlideParameter(*host), data);
        const GridData& grid = Table(data).GetArrayData();
        auto& adapted = panel->GetAdapted();
        SV::NumericField* fields[] = {adapted.diameter.field, adapted.minimum.field,
                                      adapted.maximum.field};
        const int32_t stored[] = {c.spot, c.minimum, c.maximum};
        for (int i = 0; i < 3; ++i) {
            const double shown = LongToDouble(fields[i]->SV::NumericFormatter::GetValue(),
                                              fields[i]->GetDecimalDigits());
            EXPECT_NEAR(shown, c.shown[i], 1e-9) << i;
            EXPECT_EQ(SlideDiameterInPixels(grid, stored[i]), c.pixels[i]) << i;
            EXPECT_NEAR(GetPixelValue(*fields[i], panel->GetDisplayLength()), c.pixels[i], 1e-9)
                << "the pixels segmented with, " << i;
        }
        EXPECT_EQ(Text(*panel->GetFixed().diameter.field), Text(*adapted.diameter.field));
        // The fields now show less than is stored, for instance 140 for 150. Storing the box must
        // therefore leave untouched fields alone instead of reading the shown numbers back.
        Toggle(*panel->GetLocalBox());
        EXPECT_EQ(Slide(data).GetSpotDiameter(), c.spot);
        EXPECT_EQ(Slide(data).GetMinDiameter(), c.minimum);
        EXPECT_EQ(Slide(data).GetMaxDiameter(), c.maximum);
        panels.clear();
    }
}

TEST_F(AlignmentPanelTest, ATypedSlideDiameterBecomesMicrometresWithoutRoundingToPixels)
{
    UseStudy(STUDY_MICROARRAY);
    // Pixels of 30 µm: 0.10 mm are 3.33 pixels, stored as 100 µm.
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.03, 0.03));
    auto* panel = Add(new SlideParameter(*host), data);
    auto& fixed = panel->GetFixed();
    const struct
    {
        const char* typed;
        int32_t stored;
    } cases[] = {{"0.10", 100}, {"0.25", 250}, {"0.03", 30}, {"1.5", 1500}, {"2.5", 1800}};
    for (const auto& c : cases) {
        // The text passes through the field's range before it is stored. Half the smaller side is
        // 60 pixels of 30 µm, so 2.5 mm ends as 1800 µm, while 0.10 mm stays 100 µm although that
        // is no whole number of pixels.
        Type(*fixed.diameter.field, c.typed);
        EXPECT_EQ(Slide(data).GetSpotDiameter(), c.stored) << c.typed;
    }
    EXPECT_EQ(Text(*fixed.diameter.field), "1.800") << "the largest: half the smaller side";
    // A stored value between two pixel lengths survives another change.
    SAP p = Slide(data);
    // 205 µm are 6.83 pixels, which show as 6 pixels or 0.180 mm. Reading that back would store
    // 180, so 205 after the next change proves that the stored value was kept.
    p.SetSpotDiameter(205);
    Store(data, p);
    panel->UpdatePanel();
    Toggle(*panel->GetLocalBox());
    EXPECT_EQ(Slide(data).GetSpotDiameter(), 205);
    // The undo takes back the box alone. The diameter of 205 was written directly and has no step,
    // and the box has to return to what the parameter held then.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Slide(data).GetLocalPositioning(), p.GetLocalPositioning());
}

TEST_F(AlignmentPanelTest, TheSlideDiameterToolsStartTheirEditors)
{
    UseStudy(STUDY_MICROARRAY);
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    SAP p = Slide(data);
    p.SetSegmentation(2);
    Store(data, p);
    auto* panel = Add(new SlideParameter(*host), data);
    auto& adapted = panel->GetAdapted();
    const struct
    {
        SlideParameter::DiameterCtl* ctl;
        uint16_t item;
        unsigned short editor;
    } cases[] = {
        {&adapted.diameter, SlideParameter::TOOL_DIAMETER, PICK_SLIDE_ADAPTED_DIAMETER},
        {&adapted.maximum, SlideParameter::TOOL_MAX_DIAMETER, PICK_SLIDE_MAX_DIAMETER},
        {&adapted.minimum, SlideParameter::TOOL_MIN_DIAMETER, PICK_SLIDE_MIN_DIAMETER},
    };
    // The three tools share the image window, so starting one must leave exactly its own button
    // pressed. The inner loop compares addresses to find the case that is running.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        ASSERT_TRUE(c.ctl->tools->ClickItem(c.item));
        EXPECT_EQ(EditorId(data), c.editor);
        for (const auto& other : cases)
            EXPECT_EQ(other.ctl->tools->IsItemChecked(other.item), &other == &c);
        XEditor* editor = data->GetDocWindow(data->GetMasterId())->GetXEditor();
        ASSERT_NE(editor, nullptr);
        (void)editor->End(false);
        // After the cancelled editor the panel is refreshed by hand, since the host reports
        // nothing, and the tool has to be released by that.
        panel->UpdatePanel();
        EXPECT_FALSE(c.ctl->tools->IsItemChecked(c.item));
    }
    Choose(*panel->GetSegmentationList(), 0);
    // The fixed sub-window has a diameter tool with the same item id as the adapted one. Which
    // editor starts depends on the sub-window it belongs to, hence the other editor id here.
    ASSERT_TRUE(panel->GetFixed().diameter.tools->ClickItem(SlideParameter::TOOL_DIAMETER));
    EXPECT_EQ(EditorId(data), PICK_SLIDE_FIXED_DIAMETER);
    panels.clear();
    EXPECT_EQ(EditorId(data), 0) << "ended with the panel";
}

TEST_F(AlignmentPanelTest, ACancelledSlideDiameterEditorLeavesTheStoredDiameters)
{
    UseStudy(STUDY_MICROARRAY);
    // 10 µm pixels: every stored value lies between two whole pixels, the
    // circles start at whole pixels. The fields show the whole pixels the
    // segmentation uses (20, 15 and 4; they once showed 0.205, 0.155 and
    // 0.045 mm, the fractions of a pixel it drops).
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    SAP p = Slide(data);
    p.SetSegmentation(2);
    p.SetSpotDiameter(205);
    p.SetMaxDiameter(155);
    p.SetMinDiameter(45);
    Store(data, p);
    auto* panel = Add(new SlideParameter(*host), data);
    auto& adapted = panel->GetAdapted();
    // Checks the fields first and then toggles a box, which makes the panel store its parameter.
    // The order matters: the texts show that the circles' values are gone, the stored numbers that
    // the shown 0.200 does not replace the 205. Every call also flips the local positioning.
    const auto expectStored = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Text(*adapted.diameter.field), "0.200");
        EXPECT_EQ(Text(*adapted.maximum.field), "0.150");
        EXPECT_EQ(Text(*adapted.minimum.field), "0.040");
        Toggle(*panel->GetLocalBox());
        EXPECT_EQ(Slide(data).GetSpotDiameter(), 205);
        EXPECT_EQ(Slide(data).GetMaxDiameter(), 155);
        EXPECT_EQ(Slide(data).GetMinDiameter(), 45);
    };
    // One tool after the other: each start cancels the circle before it.
    ASSERT_TRUE(adapted.diameter.tools->ClickItem(SlideParameter::TOOL_DIAMETER));
    ASSERT_TRUE(adapted.maximum.tools->ClickItem(SlideParameter::TOOL_MAX_DIAMETER));
    ASSERT_TRUE(adapted.minimum.tools->ClickItem(SlideParameter::TOOL_MIN_DIAMETER));
    ASSERT_EQ(EditorId(data), PICK_SLIDE_MIN_DIAMETER);
    XEditor* editor = data->GetDocWindow(data->GetMasterId())->GetXEditor();
    ASSERT_NE(editor, nullptr);
    (void)editor->End(false);
    // Reports the cancelled editor to the panel by hand, so that it puts the last field back as
    // well. The two editors before it were cancelled by the start of the next tool.
    panel->EditorChanged(nullptr);
    EXPECT_EQ(EditorId(data), 0);
    expectStored("after the editors");
}

TEST_F(AlignmentPanelTest, TheProcessBoxesStoreWithoutUndoAndMarkTheEvaluationChanged)
{
    UseStudy(STUDY_MICROARRAY);
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    auto* panel = Add(new PanelSlideAlignmentProcess(*host), data);
    EXPECT_TRUE(panel->GetPositioningBox()->IsChecked());
    EXPECT_TRUE(panel->GetSegmentationBox()->IsChecked());
    // The box is the opposite of the stored entry, so a new evaluation, which aligns everything,
    // has it unticked. The other two boxes show their entries directly.
    EXPECT_FALSE(panel->GetRestrictBox()->IsChecked()) << "\"DoAlignAll\" true";
    EXPECT_TRUE(panel->GetAlignButton()->IsEnabled());
    EXPECT_FALSE(panel->GetResetButton()->IsEnabled());
    const struct
    {
        SV::CheckBox* box;
        std::function<bool(const SAP&)> stored;
    } cases[] = {
        {panel->GetPositioningBox(), [](const SAP& p) { return !p.GetDoPositioning(); }},
        {panel->GetSegmentationBox(), [](const SAP& p) { return !p.GetDoSegmentation(); }},
        {panel->GetRestrictBox(), [](const SAP& p) { return !p.GetDoAlignAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(*c.box));
        // The mark is cleared before every box, so that the check below speaks for this box and
        // not for the one before it. With no undo step written, this mark is the only thing here
        // that tells of the change.
        data->ClearDirty();
        ASSERT_FALSE(data->IsDirty());
        Toggle(*c.box);
        EXPECT_TRUE(c.stored(Slide(data)));
        EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "no undo step";
        EXPECT_TRUE(data->IsDirty()) << "closing asks to save it";
    }
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << finding;
    panel->ActivateData(nullptr);
    EXPECT_FALSE(panel->GetPositioningBox()->IsEnabled());
    EXPECT_FALSE(panel->GetAlignButton()->IsEnabled());
    // Called directly without an evaluation, both handlers have to return early; they get null for
    // the control as well.
    EXPECT_EQ(panel->AlignHdl(nullptr), 1);
    EXPECT_EQ(panel->BoxHdl(nullptr), 1);
}

TEST_F(AlignmentPanelTest, SlideAlignWithoutAutoPositioningAlsoClearsLocalPositioning)
{
    UseStudy(STUDY_MICROARRAY);
    XData* data = SlideData(ResUnit(XUNIT_MM, 0.01, 0.01));
    auto* panel = Add(new PanelSlideAlignmentProcess(*host), data);
    // The test needs local positioning to be on in a new slide, or the alignment could not be seen
    // to clear it.
    ASSERT_TRUE(Slide(data).GetLocalPositioning());
    Toggle(*panel->GetPositioningBox());
    Press(*panel->GetAlignButton());
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo()) << "aligned";
    EXPECT_FALSE(Slide(data).GetDoPositioning());
    EXPECT_FALSE(Slide(data).GetLocalPositioning()) << "in the parameter the alignment used";
    // Clearing local positioning belongs to the alignment's step, so undoing the alignment brings
    // it back. Switching off the positioning box was stored without a step and is not part of this
    // undo.
    data->GetUndoBuffer().Undo();
    EXPECT_TRUE(Slide(data).GetLocalPositioning());

    Table(data).GetArrayData().SelectAll();
    panel->UpdatePanel();
    ASSERT_TRUE(panel->GetResetButton()->IsEnabled());
    Press(*panel->GetResetButton());
    EXPECT_EQ(UndoName(data), "Reset array selection");

    Table(data).GetArrayData() = GridData();
    panel->UpdatePanel();
    EXPECT_FALSE(panel->GetAlignButton()->IsEnabled());
    EXPECT_FALSE(panel->GetResetButton()->IsEnabled());
}

TEST_F(AlignmentPanelTest, AdaptedSlideAlignmentFindsTheKnownSpotDiameters)
{
    // The seeded generator's two-channel slide (discs of 5 to 13 pixels
    // over noise) of 10 µm pixels under a 2 x 2 frame of 4 x 4 matrices:
    // "Adapted Diameter" typed in the image's unit, then "Align" with the
    // process panel's defaults; every spot's diameter is within one pixel
    // of its disc's.
    UseStudy(STUDY_MICROARRAY);
    std::vector<Disc> truth;
    XData* data = GeneratedSlide(truth);
    ASSERT_NE(data, nullptr) << "the generator ran";

    // Both panels work on the same evaluation at once, as in the program: one sets the parameter,
    // the other reads it when the alignment starts.
    auto* parameter = Add(new SlideParameter(*host), data);
    auto* process = Add(new PanelSlideAlignmentProcess(*host), data);
    // The adapted entry is chosen before the fields are typed into, since they belong to the
    // sub-window it shows. The limits of 0.03 and 0.15 mm are 3 and 15 pixels of 10 µm and so
    // enclose the discs of 5 to 13 pixels.
    Choose(*parameter->GetSegmentationList(), SlideParameter::ENTRY_ADAPTED);
    auto& adapted = parameter->GetAdapted();
    ASSERT_TRUE(adapted.IsVisible());
    Type(*adapted.diameter.field, "0.09");
    Type(*adapted.minimum.field, "0.03");
    Type(*adapted.maximum.field, "0.15");
    EXPECT_EQ(Text(*adapted.maximum.unit), "mm");
    EXPECT_EQ(adapted.maximum.field->GetMax(), 900) << "half the smaller side, 0.900 mm";
    EXPECT_EQ(Slide(data).GetSpotDiameter(), 90);
    EXPECT_EQ(Slide(data).GetMinDiameter(), 30);
    EXPECT_EQ(Slide(data).GetMaxDiameter(), 150);
    EXPECT_EQ(Slide(data).GetSegmentation(), 2);
    // Every spot selected, so that the matrices move as wholes first.
    Table(data).GetArrayData().SelectAll();
    process->UpdatePanel();
    Press(*process->GetAlignButton());
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo()) << "aligned";
    const std::vector<GridDot*> dots = Spots(data);
    // The list and the spots are paired by index, which works because the layout was written in
    // walk order. The count is checked first, so that the loop stays inside both vectors.
    ASSERT_EQ(dots.size(), truth.size());
    for (size_t k = 0; k < dots.size(); ++k)
        for (short c = 0; c < 2; ++c)
            EXPECT_LE(std::abs(dots[k]->GetValues(c).GetDiameter() - truth[k].d), 1)
                << "spot " << k << " channel " << c;
}

TEST_F(AlignmentPanelTest, AGenePixListsSpotsAreMeasuredAtTheirDiameterOnEitherPixelSize)
{
    // The example slide's GenePix list (spots 80 µm across, 150 µm apart)
    // over a slide drawn by numpy from the same list (tests/scripts/
    // gal_slide.py), its pixel size in the image file and shown in pixels,
    // as a scanner's file opens: imported, placed on the spots and
    // accepted as a user does, the list's diameters are micrometres of
    // 8 or 16 pixels, and "Alignment & Calculation" gives every spot
    // numpy's disc of that diameter.
    UseStudy(STUDY_MICROARRAY);
    const std::string gal = VexaTest::SourceDir() + "/examples/slide-two-channel.gal";
    // The same list is used on two pixel sizes. Its diameters are micrometres, so the pixel counts
    // must double from 10 to 5 µm pixels while the stored numbers stay the same; a mix-up of the
    // two units would pass for one size at most.
    for (const int micrometres : {10, 5}) {
        SCOPED_TRACE(std::to_string(micrometres) + " µm pixels");
        const double mm = micrometres / 1000.0;
        const std::string dir = m_dir / ("gal" + std::to_string(micrometres));
        std::filesystem::create_directories(dir);
        (void)imagetest::RunCommand("/usr/bin/python3 '" + VexaTest::SourceDir() +
                                    "/modules/array-measurement/tests/scripts/gal_slide.py' '" +
                                    gal + "' " + std::to_string(micrometres) + " '" + dir + "'");
        // Both start at 0 and stay there when the file cannot be read, so the check after the read
        // tells whether the script has run.
        int32_t w = 0, h = 0;
        std::ifstream(dir + "/size.txt") >> w >> h;
        ASSERT_GT(w, 0) << "the generator ran";
        std::vector<std::string> channels;
        for (int c = 0; c < 2; ++c) {
            std::ifstream raw(dir + "/channel" + std::to_string(c) + ".raw", std::ios::binary);
            channels.emplace_back(std::istreambuf_iterator<char>(raw),
                                  std::istreambuf_iterator<char>());
        }
        // The area is the number of pixels in the disc the script drew. It is compared exactly,
        // without the one pixel of tolerance the diameters get elsewhere.
        struct Spot
        {
            int32_t x, y, area;
        };
        std::vector<Spot> truth;
        {
            std::ifstream in(dir + "/truth.txt");
            Spot t{};
            while (in >> t.x >> t.y >> t.area)
                truth.push_back(t);
        }
        ASSERT_EQ(truth.size(), 256u);
        // Starts with an empty grid, so every spot found later can only come from the imported
        // list.
        XData* data =
            SlideOf(ResUnit(XUNIT_PIXEL, mm, mm), std::make_unique<GridData>(), w, h, channels);
        XDocWin* window = data->GetDocWindow(XID_ARRAY_MULTI_IMAGE);
        ASSERT_NE(window, nullptr);
        auto* image = dynamic_cast<MultiPart*>(data->GetDocData(XID_ARRAY_MULTI_IMAGE));
        image->GetOutput().SetPixelSize(mm);
        edittest::EnsureDrawing();

        // The import answers false here though no message was raised: the template still has to be
        // placed, and the editor found below is waiting for that.
        EXPECT_FALSE(doc->ImportDoc(*data, S(gal), S("GenePix Array List")));
        EXPECT_TRUE(messages.empty()) << messages.front();
        auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
        ASSERT_NE(editor, nullptr) << "the placement runs";
        // The user drags the template onto the spots: its first spot onto
        // the first disc.
        const auto first = [&] {
            // Works on a clone, because transforming the overlay in place would change the
            // template the editor is still moving. The clone gives the place where the first spot
            // would end up if the placement were accepted now.
            auto copy = std::static_pointer_cast<GridTemplateOverlay>(
                editor->GetTemplateOverlay()->clone(false));
            copy->TransformOverlay();
            return gridtest::Dots(*copy->GetArray()).front()->GetPosition();
        };
        auto* shown = static_cast<TemplatePositionInfo*>(editor->GetData());
        ASSERT_NE(shown, nullptr);
        // The editor's own data is copied, changed and handed back through SetData, instead of
        // being changed behind its back. The position is moved by the distance still missing: a
        // first spot at 40 with its disc at 55 adds 15 to the template's X.
        TemplatePositionInfo moved = *shown;
        const auto at = first();
        moved.SetPosition(
            TemplatePositionInfo::LPoint(moved.GetPosition().X() + truth[0].x - at.X(),
                                         moved.GetPosition().Y() + truth[0].y - at.Y()));
        ASSERT_TRUE(editor->SetData(&moved));
        // Checks the placement before it is accepted, so that a wrong position is reported here
        // and not as hundreds of wrong areas later.
        EXPECT_EQ(first().X(), truth[0].x);
        EXPECT_EQ(first().Y(), truth[0].y);
        ASSERT_TRUE(editor->End(true)) << "OK accepts the placement";
        ASSERT_EQ(Spots(data).size(), 256u) << "the list's spots are the evaluation's";

        // Settings > Alignment: the diameters of 80, 120 and 20 µm shown in
        // the image's pixels.
        EXPECT_EQ(Slide(data).GetSpotDiameter(), 80);
        EXPECT_EQ(Slide(data).GetMaxDiameter(), 120);
        EXPECT_EQ(Slide(data).GetMinDiameter(), 20);
        auto* panel = Add(new SlideParameter(*host), data);
        auto& adapted = panel->GetAdapted();
        EXPECT_EQ(Text(*adapted.diameter.unit), "pixel");
        // With pixels of known size the field reads whole pixels: 80 µm are 8 pixels at 10 µm and
        // 16 at 5 µm, the maximum 12 and 24, the minimum 2 and 4.
        EXPECT_EQ(GetPixelValue(*adapted.diameter.field, panel->GetDisplayLength()),
                  80.0 / micrometres);
        EXPECT_EQ(GetPixelValue(*adapted.maximum.field, panel->GetDisplayLength()),
                  120.0 / micrometres);
        EXPECT_EQ(GetPixelValue(*adapted.minimum.field, panel->GetDisplayLength()),
                  20.0 / micrometres);
        panels.clear();

        // Calls the function directly, not through a button. It aligns with every spot, so no
        // selection is made first, and it calculates what is still missing.
        ASSERT_TRUE(RunAlignmentAndCalculation(*data));
        const std::vector<GridDot*> dots = Spots(data);
        ASSERT_EQ(dots.size(), truth.size());
        // Counts every mismatch among the 512 values of 256 spots in two channels, but describes
        // only the first five, as one wrong diameter would otherwise fill the log. The counter
        // goes up only when the areas differ, since the comparison stands before it.
        int wrong = 0;
        for (size_t k = 0; k < dots.size(); ++k)
            for (short c = 0; c < 2; ++c)
                if (dots[k]->GetValues(c).GetArea() != truth[k].area && ++wrong <= 5)
                    ADD_FAILURE() << "spot " << k << " channel " << c << " at "
                                  << dots[k]->GetPosition().X() << "," << dots[k]->GetPosition().Y()
                                  << ": area " << dots[k]->GetValues(c).GetArea() << ", numpy "
                                  << truth[k].area;
        EXPECT_EQ(wrong, 0);
    }
}

// With VEXA_SLIDE_ALIGN_TRIAL set to a folder, under an X display
// (tests/scripts/slide_align_trial.sh): the slide settings page and the
// slide alignment panel beside the generated slide's image window, each on
// the screen. window.txt tells where the segmentation list's second row,
// the three adapted diameter fields and "Align" are; the window system's
// input chooses "Adapted Diameter", types 0.090, 0.150 and 0.030 mm with
// Return (stage1.txt once stored) and clicks "Align" (stage2.txt: every
// spot within one pixel of its disc); shot.txt ends it.
TEST_F(AlignmentPanelTest, SlideTrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_SLIDE_ALIGN_TRIAL");
    // An empty value counts like a missing one, so an ordinary test run without a screen skips
    // this.
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_SLIDE_ALIGN_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    UseStudy(STUDY_MICROARRAY);
    std::vector<Disc> truth;
    XData* data = GeneratedSlide(truth);
    ASSERT_NE(data, nullptr) << "the generator ran";
    Table(data).GetArrayData().SelectAll();
    // Panels of their own windows on the screen.
    auto* free = new MeasurePanelHost();
    // This host is put in the list but not acquired for the application's window, unlike the
    // fixture's, so the panels made on it can be placed and raised on the screen by themselves.
    app.GetXCtlList()->Append(free);
    auto* parameter = Add(new SlideParameter(*free), data);
    auto* process = Add(new PanelSlideAlignmentProcess(*free), data);
    XDocWin* window = data->GetDocWindow(data->GetMasterId());
    window->SetPosPixel(SP(60, 60));
    parameter->SetPosPixel(SP(560, 60));
    process->SetPosPixel(SP(760, 60));
    for (SV::Window* w : {static_cast<SV::Window*>(window), static_cast<SV::Window*>(parameter),
                          static_cast<SV::Window*>(process)}) {
        w->Show();
        w->ToTop();
    }
    // The adapted fields are laid out once their sub-window shows.
    Choose(*parameter->GetSegmentationList(), SlideParameter::ENTRY_ADAPTED);
    // The condition is never true, so this simply runs the event loop for 800 milliseconds and
    // lets the windows be mapped and laid out before their positions are read.
    ProcessEventsUntil([] { return false; }, 800);
    auto& adapted = parameter->GetAdapted();
    // Gives a point inside the control, a third of the way across and halfway down, in screen
    // coordinates. The control's position counts within its parent, so the owner passed in has to
    // be that parent window.
    const auto Middle = [](SV::Window& owner, SV::Window& control) {
        return owner.OutputToScreenPixel(control.GetPosPixel() +
                                         SP(short(control.GetSizePixel().Width() / 3),
                                            short(control.GetSizePixel().Height() / 2)));
    };
    SV::ListBox& list = *parameter->GetSegmentationList();
    const SP rowAt = list.OutputToScreenPixel(SP(30, 8));
    const SP diameterAt = Middle(adapted, *adapted.diameter.field);
    const SP maxAt = Middle(adapted, *adapted.maximum.field);
    const SP minAt = Middle(adapted, *adapted.minimum.field);
    const SP alignAt = Middle(*process, *process->GetAlignButton());
    // Back to the fixed diameter: the user chooses the adapted one.
    Choose(list, SlideParameter::ENTRY_FIXED);
    // Setting up the layout has left undo steps of its own. They are dropped so that the later
    // count starts with what is done on the screen.
    data->GetUndoBuffer().Clear();
    ProcessEventsUntil([] { return false; }, 300);
    {
        std::ofstream(folder / "window.part") << rowAt.X() << ' ' << rowAt.Y() << '\n'
                                              << diameterAt.X() << ' ' << diameterAt.Y() << '\n'
                                              << maxAt.X() << ' ' << maxAt.Y() << '\n'
                                              << minAt.X() << ' ' << minAt.Y() << '\n'
                                              << alignAt.X() << ' ' << alignAt.Y() << '\n';
    }
    // The positions are written under another name and renamed when complete. The waiting script
    // looks for window.txt and so cannot read a half-written list.
    std::filesystem::rename(folder / "window.part", folder / "window.txt");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            // All four entries have to be right at once, so the order in which the fields are
            // typed does not matter, and a half-typed number does not end the wait.
            return Slide(data).GetSegmentation() == 2 && Slide(data).GetSpotDiameter() == 90 &&
                   Slide(data).GetMaxDiameter() == 150 && Slide(data).GetMinDiameter() == 30;
        },
        120000))
        << "no adapted diameters typed on the screen within two minutes";
    EXPECT_EQ(Text(*adapted.maximum.unit), "mm");
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*parameter, (folder / "parameter.png").c_str()));
    // The count is taken before stage1.txt appears, because that file lets the script click
    // "Align". Taken afterwards, it could already include the alignment, and the wait below would
    // never see a higher number.
    const size_t typed = Steps(data);
    std::ofstream(folder / "stage1.txt") << "1\n";
    ASSERT_TRUE(ProcessEventsUntil([&] { return Steps(data) > typed; }, 120000))
        << "not aligned on the screen";
    const std::vector<GridDot*> dots = Spots(data);
    for (size_t k = 0; k < dots.size(); ++k)
        for (short c = 0; c < 2; ++c)
            EXPECT_LE(std::abs(dots[k]->GetValues(c).GetDiameter() - truth[k].d), 1)
                << "spot " << k << " channel " << c;
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*window, (folder / "image.png").c_str()));
    std::ofstream(folder / "stage2.txt") << "2\n";
    // Keeps the windows on the screen until the script has made its picture, for a minute at the
    // most.
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
}

// ---------------------------------------------------- the real image window

class AlignmentOnTheMembrane : public ArrayProgramTest
{
protected:
    // The member initialisers run before this body, so the host exists when it is put in the list.
    // It is not acquired for a window, which leaves its panel a window of its own.
    AlignmentOnTheMembrane() { app.GetXCtlList()->Append(host); }

    // Declared before the panel: members are destroyed in reverse order, so the panel that refers
    // to this host goes first.
    MeasurePanelHost* host = new MeasurePanelHost();
    // Before the evaluations go.
    std::unique_ptr<Filter> panel;
};

// With VEXA_ALIGN_PANEL_TRIAL set to a folder, under an X display (the
// caller's Xvfb with a window manager, tests/scripts/align_panel_trial.sh):
// the filter alignment panel beside the membrane's image window, each on the
// screen. window.txt tells where the first tab, the "Diameter" field, the
// "Edit Diameter" tool, the "Pick Threshold" tool and a spot are; the window
// system's input does the rest, each stage answered by a file: the
// "Parameter" tab by the keyboard and three diameters typed with Return
// (stage1.txt: one undo step), the circle editor started (stage2.txt), the
// "Process" tab clicked (stage3.txt: the editor ended), the threshold pick
// and a plain click on the spot (stage4.txt: the threshold kept), a Shift
// click (stage5.txt: lowered to the spot's mean); shot.txt ends it.
TEST_F(AlignmentOnTheMembrane, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ALIGN_PANEL_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_ALIGN_PANEL_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    XData* data = OpenMembrane(std::string(dir.Path()));
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    XDocWin* window = data->GetDocWindow(data->GetMasterId());
    ASSERT_NE(window, nullptr);
    GridDocData& table = *GetGridDocData(data);
    table.GetArrayData().Activate(true);
    // Reads the parameter anew at every call, so the waits below see what the screen input has
    // stored in the meantime.
    const auto Stored = [&]() -> const FAP& {
        return table.GetArrayData().GetFilterAlignmentParameter();
    };
    FAP start = Stored();
    start.SetUseBkgThres(false);
    // The start threshold lies far above the spot's mean, so that the plain click has to keep it
    // and the Shift click has to lower it.
    start.SetIntensity(5000);
    table.GetArrayData().SetFilterAlignmentParameter(start);
    panel = std::make_unique<Filter>(*host);
    // The variant is set before the panel gets its evaluation, so it is in place when the panel
    // fills itself for the first time.
    panel->InitVariant(ARR_PANEL_FILTER);
    panel->ActivateData(data);
    window->SetPosPixel(SP(60, 60));
    panel->SetPosPixel(SP(760, 60));
    window->Show();
    panel->Show();
    window->ToTop();
    panel->ToTop();
    ProcessEventsUntil([] { return false; }, 800);

    SV::TabControl& tabs = *panel->GetTabs();
    // The tools are laid out once their page shows: each page shown once.
    ChooseTab(tabs, Filter::PAGE_PARAMETER);
    ProcessEventsUntil([] { return false; }, 300);
    const SP tabAt = tabs.OutputToScreenPixel(SP(24, short(tabs.GetTabBarHeight() / 2)));
    auto& parameter = panel->GetParameterPage();
    const auto Middle = [](SV::Window& page, SV::Window& control) {
        return page.OutputToScreenPixel(control.GetPosPixel() +
                                        SP(short(control.GetSizePixel().Width() / 3),
                                           short(control.GetSizePixel().Height() / 2)));
    };
    // A tool has no window of its own: its rectangle counts within the tool box, and the tool box
    // within the page. Both offsets are added to reach the middle of the tool on the screen.
    const auto ToolMiddle = [](SV::Window& page, XToolBox& tools, uint16_t id) {
        const SV::T_RECTANGLE<short> item = tools.GetItemRect(id);
        return page.OutputToScreenPixel(tools.GetPosPixel()) +
               SP(short((item.Left() + item.Right()) / 2), short((item.Top() + item.Bottom()) / 2));
    };
    const SP fieldAt = Middle(parameter, *parameter.diameter);
    const SP diameterToolAt = ToolMiddle(parameter, *parameter.tools, Filter::TOOL_EDIT_DIAMETER);
    // The pick tool sits on the other page, which has to be shown and laid out before the tool's
    // place can be read. The script then also starts from the process page, as its first action is
    // to change the tab.
    ChooseTab(tabs, Filter::PAGE_PROCESS);
    ProcessEventsUntil([] { return false; }, 300);
    auto& absolute = *panel->GetProcessPage().absolute;
    const SP pickAt = ToolMiddle(absolute, *absolute.tools, Filter::TOOL_PICK_THRESHOLD);
    GridDot& spot = *gridtest::Dots(table.GetArrayData())[7];
    const SP spotAt = window->OutputToScreenPixel(DeviceOf(data, spot.GetPosition()));
    {
        std::ofstream(folder / "window.part")
            << tabAt.X() << ' ' << tabAt.Y() << '\n'
            << fieldAt.X() << ' ' << fieldAt.Y() << '\n'
            << diameterToolAt.X() << ' ' << diameterToolAt.Y() << '\n'
            << pickAt.X() << ' ' << pickAt.Y() << '\n'
            << spotAt.X() << ' ' << spotAt.Y() << '\n';
    }
    std::filesystem::rename(folder / "window.part", folder / "window.txt");
    // The pictures are taken before the stage file is written, because that file tells the script
    // to go on. The other way round the next input could already change what the picture shows.
    const auto Stage = [&](int n) {
        ProcessEventsUntil([] { return false; }, 300);
        EXPECT_TRUE(GrabToPng(*panel, (folder / ("panel" + std::to_string(n) + ".png")).c_str()));
        EXPECT_TRUE(GrabToPng(*window, (folder / ("image" + std::to_string(n) + ".png")).c_str()));
        std::ofstream(folder / ("stage" + std::to_string(n) + ".txt")) << n << '\n';
    };
    UndoBuffer& undo = data->GetUndoBuffer();

    // Waits for the last of the three typed values, so the single step counted afterwards covers
    // the whole run of typing.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return std::abs(Stored().GetDiameter() - 0.7) < 1e-12; }, 120000))
        << "no diameter of 70 % typed on the screen within two minutes";
    EXPECT_EQ(undo.PastSize(), 1u) << "three typed values, one step";
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change alignment diameter");
    Stage(1);

    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return window->GetXEditor() && window->GetXEditor()->Id() == PICK_ALIGN_DIAMETER; },
        60000))
        << "the diameter editor not started on the screen";
    Stage(2);
    // Both conditions are needed: an ended editor alone could also come from a cancelled circle,
    // and the visible page alone would not show that the editor has gone.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !window->GetXEditor() && panel->GetProcessPage().IsVisible(); }, 60000))
        << "the tab change did not end the editor";
    EXPECT_EQ(Number(*parameter.diameter), 70.0) << "the stored diameter shown again";
    EXPECT_EQ(undo.PastSize(), 1u) << "the editor ended without a step";
    Stage(3);

    // The wait counts steps and not values, as a plain click on this spot leaves the threshold at
    // 5000 but still records its step.
    ASSERT_TRUE(ProcessEventsUntil([&] { return undo.PastSize() == 2; }, 60000))
        << "no spot picked with a plain click";
    EXPECT_EQ(Stored().GetIntensity(), 5000) << "a plain click never lowers";
    Stage(4);
    ASSERT_TRUE(ProcessEventsUntil([&] { return undo.PastSize() == 3; }, 60000))
        << "no spot picked with a Shift click";
    // The pick had to calculate the spot to get its mean. That mean is rounded to the digits of
    // the field before it is compared, as the stored threshold has gone through the field too.
    ASSERT_TRUE(spot.IsIntegrated(0));
    const int digits = absolute.threshold->GetDecimalDigits();
    EXPECT_EQ(Stored().GetIntensity(),
              LongToDouble(DoubleToLong(spot.GetValues(0).GetMean(), digits), digits))
        << "lowered to the spot's mean";
    Stage(5);
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
}

} // namespace VEXA_UNITY_ID
} // namespace
