// The rating and ratio panels on array evaluations: the filter rating
// panel's pages and what each control stores (undone, and unchanged values
// storing nothing), the manual marks by selection and by click in a
// channel, the homogeneity diameter and its deviations, a spot saturated at
// 65535 flagged as numpy counts its saturated pixels, the slide pages'
// ranges and median mode, the slide process panel's channels (stored
// without an undo step but marked changed), the ratio page's cut-off
// formats and bounds, the master channel switched with the "Ratio"
// columns following numpy's form of the ratio rule, and evaluations closed
// while the panels show them.
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/filter_rating_panel.h"
#include "modules/array-measurement/pick_editors.h"
#include "modules/array-measurement/ratio_comparison_panel.h"
#include "modules/array-measurement/slide_rating_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/grid/field_matrix_info.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using QP = QualityParameter;

// A control of the module's resources in the definition control's place
// (the click editors take their pointers from it) that builds nothing.
class RatingPanelHost : public XControl
{
public:
    RatingPanelHost() : XControl(DynamicLibrary(), "dezev510test", "Rating Panel Host", 0) {}
    short XId() const override { return 170; }
    void CreateControl() override {}
};

class SlideChannels : public MultiGrayScaleImage, public XDocData
{
public:
    explicit SlideChannels(XData* data) : XDocData(nullptr, XID_ARRAY_MULTI_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    // Casts to the image base before the address becomes a void pointer. With two base classes
    // their addresses differ, so a receiver that casts back to MultiGrayScaleImage needs exactly
    // this one.
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

void Choose(SV::ListBox& list, uint16_t position)
{
    // Sets the position first and then calls Select(), so that whatever answers the choice reads
    // the new entry and not the former one.
    list.SelectEntryPos(position);
    list.Select();
}

void Type(SV::NumericField& field, const std::string& text)
{
    // Text first, then Modify(), the notice that the content has changed. The page reads the field
    // when it gets the notice, so the other order would store the former value.
    field.SetText(S(text));
    field.Modify();
}

void Tick(SV::CheckBox& box, bool on)
{
    // Check() sets the state and Click() reports it. Click() must not turn the state round by
    // itself: the cases below expect Tick(box, false) to store 0.
    box.Check(on);
    box.Click();
}

double FieldValue(const SV::NumericField& field)
{
    return GdiUtil::GetDoubleValue(field);
}

std::vector<std::string> Entries(const SV::ListBox& list)
{
    std::vector<std::string> out;
    for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
        out.push_back(list.GetEntry(i).StdString());
    return out;
}

class RatingPanelTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        host = new RatingPanelHost();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    void TearDown() override
    {
        // The panels were built on the host and are destroyed before it is terminated; the base
        // class then takes down the application they all used.
        panels.clear();
        host->Terminate();
        ArrayTableTest::TearDown();
    }
    template <class P> P* Add(P* panel, XData* data, int variant = ARR_PANEL_FILTER)
    {
        // Takes ownership before anything else is done with the pointer. The variant is set before
        // the panel gets its data, and the evaluation is made the active one of the application
        // before the panel is told of it.
        panels.emplace_back(panel);
        panel->InitVariant(variant);
        app.ActivateData(data);
        panel->ActivateData(data);
        return panel;
    }
    void Drop(const CtlPanelWindow* panel)
    {
        // Destroys one panel in the middle of a test, to show what its going does to a running
        // editor. It returns right after erase(), which invalidates the iterator; the caller's
        // pointer is dead from then on.
        for (auto i = panels.begin(); i != panels.end(); ++i)
            if (i->get() == panel) {
                panels.erase(i);
                return;
            }
    }
    static std::string UndoName(XData* data)
    {
        return data->GetUndoBuffer().GetUndoGUIName().StdString();
    }
    // The tests compare this pointer before and after an action: another pointer means a new undo
    // step, the same one means that nothing was stored.
    static const XCommand* Last(XData* data) { return data->GetUndoBuffer().GetCurrentCommand(); }
    // Returns a copy, so a test may keep it and change it. A change reaches the grid through
    // SetQualityParameter() alone.
    static QP Quality(XData* data) { return Table(data).GetArrayData().GetQualityParameter(); }

    // Every spot of the grid a member of one of the probes the frame's
    // repeat pattern makes (one spot per block).
    XData* ReplicateData()
    {
        std::unique_ptr<GridData> grid = gridtest::OneLevel<GridData>(
            [] {
                auto frame = gridtest::Fields(1, 2);
                frame->InitRepeatPattern(true);
                // Both fields get the same pattern entry, so a spot of the one and the spot at the
                // same place in the other belong to one probe.
                for (short c = 0; c < 2; ++c)
                    frame->SetRepeatPatternEntry(0, c, PatternEntry(0, 5, -1), true);
                return frame;
            }(),
            [](short, short) { return gridtest::Spotting(3, 4, 6); },
            gridtest::LRect(10, 10, W - 11, H - 11));
        // The image is drawn from the grid's own spot positions before the grid is copied into the
        // evaluation, so each spot lies on its signal.
        XData* data = NewData(GaussSpots(*grid, W, H, 100, 1000, 1.5));
        Table(data).GetArrayData() = *grid;
        Table(data).GetArrayData().InitGrid(15);
        Table(data).GetArrayData().InitFeatureList();
        UseLocalRing(Table(data).GetArrayData());
        Table(data).ChangeEditLevel(3);
        Table(data).UpdateChanges(GridDocData::CHG_OVERLAY);
        grids.push_back(std::move(grid));
        return data;
    }

    // A slide of two (or more) channels "Cy3", "Cy5", ... in the microarray
    // study: channel 0 Gaussians of amplitude 1000, channel c > 0 of
    // 250 x 2^((k + c) mod 5) for spot k; the values of each channel in
    // *values.
    XData* SlideData(short channels = 2, std::vector<std::vector<uint16_t>>* values = nullptr)
    {
        // Comes before the evaluation is made, because ApplyStudy() further down takes whatever
        // study is active at that moment.
        UseStudy(STUDY_MICROARRAY);
        std::unique_ptr<GridData> grid = Grid(2, 3);
        std::vector<std::vector<uint16_t>> v;
        v.push_back(GaussSpots(*grid, W, H, 100, 1000, 1.5));
        for (short c = 1; c < channels; ++c) {
            // A background of 80 where channel 0 has 100, so the two channels differ in background
            // as well as in amplitude.
            std::vector<double> d(size_t(W) * H, 80);
            int k = 0;
            for (const GridDot* dot : gridtest::Dots(*grid)) {
                // Powers of two that repeat after five spots. In channel 1, spot 0 gets 250 x 2 =
                // 500, spot 3 gets 250 x 16 = 4000 and spot 4 starts over with 250. Against the
                // 1000 of channel 0 that gives ratios both below and above 1.
                const double amplitude = 250.0 * double(1 << ((k++ + c) % 5));
                const auto p = dot->GetPosition();
                // Draws 20 pixels to either side, cut at the image's edges. With a sigma of 1.5
                // the Gaussian is down to about e^-89 there, far below what rounding to whole grey
                // values keeps.
                for (int32_t y = std::max(0, p.Y() - 20); y < std::min(H, p.Y() + 21); ++y)
                    for (int32_t x = std::max(0, p.X() - 20); x < std::min(W, p.X() + 21); ++x) {
                        const double dx = x - p.X(), dy = y - p.Y();
                        // Adds to what is there rather than setting it, so the skirts of
                        // neighbouring spots sum up on the common background.
                        d[size_t(y) * W + size_t(x)] +=
                            amplitude * std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5));
                    }
            }
            std::vector<uint16_t> u(d.size());
            // Rounds to the nearest grey value. A spot by itself peaks at 80 + 4000 = 4080, far
            // from the 65535 at which a pixel counts as saturated.
            for (size_t i = 0; i < d.size(); ++i)
                u[i] = uint16_t(std::lround(d[i]));
            v.push_back(u);
        }
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<SlideChannels>(data);
        for (const auto& channel : v) {
            // The running number gives each channel a file name of its own, also when a test makes
            // several slides.
            SmartImageFileAccess access = Image("slide" + std::to_string(++images) + ".raw",
                                                Header(W, H, 16), imagetest::Words(channel));
            EXPECT_EQ(part->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE);
        }
        // release() gives the part up to the evaluation. It has to be in place before
        // CreateMissingDocData(), which adds the parts still lacking, among them the table used
        // right after.
        data->AddDocData(part.release(), true);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        GridDocData& table = Table(data);
        table.GetArrayData() = *grid;
        data->InitData(INITDATA_NEW);
        GridData& g = table.GetArrayData();
        // The channel count was not set by hand: the test expects the grid to have as many
        // channels as images were loaded, once InitData() has run.
        EXPECT_EQ(g.GetChannels(), channels);
        const char* names[] = {"Cy3", "Cy5", "Cy7", "FITC"};
        // Stops at four channels because there are four names; a fifth channel would keep the name
        // it has.
        for (short c = 0; c < g.GetChannels() && c < 4; ++c)
            g.GetChannelInfo(c).SetName(S(names[c]));
        g.InitGrid(15);
        UseLocalRing(g);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        grids.push_back(std::move(grid));
        if (values) *values = v;
        return data;
    }

    // The evaluation's master window (the grey image of a filter, the
    // channels of a slide) showing the whole image 1:1.
    static XDocWin* ShowMaster(XData* data)
    {
        const short id = data->GetMasterId();
        // Uses the evaluation's window if there is one already and makes one only if not, so a
        // second call shows the same window again.
        XDocWin* window = data->GetDocWindow(id);
        if (!window) {
            window = new ImageWindow(*data);
            window->SetXId(id);
            (void)data->SetWindow(id, window, true);
        }
        window->SetOutputSizePixel(SV::T_SIZE<short>(W, H));
        auto* view = dynamic_cast<OutputView*>(data->GetDocData(id));
        EXPECT_NE(view, nullptr);
        // Without an output view there is nothing to lay out. The failure is on record from the
        // line above, and the caller still gets a window.
        if (!view) return window;
        XOutput& output = view->GetOutput();
        // Image area and window area are the same rectangle, so one image pixel is one window
        // pixel and a spot's position can be turned into a place to click.
        output.SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, W - 1, H - 1),
                             SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 1, 0);
        output.SetOutputDevice(window);
        window->Show();
        return window;
    }

    // numpy's form of the ratio rule without cut-off, from the normalised
    // values of a two-channel table: for master 0, then master 1, one row
    // per table row of the other channel's ratio, its base-2 logarithm and
    // its expression (the ratio, or -1 / ratio below 1).
    std::vector<std::vector<std::string>> NumpyRatios(const GridDocData& table)
    {
        std::ostringstream normalised;
        // Seventeen significant digits are enough to bring a double back unchanged from text, so
        // numpy computes with the very values the table holds.
        normalised.precision(17);
        for (int32_t r = 0; r < table.GetRowCount(); ++r)
            normalised << table.GetRowDot(r)->GetValues(0).GetNormalized() << ' '
                       << table.GetRowDot(r)->GetValues(1).GetNormalized() << '\n';
        WriteBytes(m_dir / "norm.txt", normalised.str());
        // The script reads two columns, one per channel, and prints for each master a full run
        // over the rows: the master's index, the ratio, its base-2 logarithm and the expression. A
        // ratio of 0.5 gives -1 and -2, a ratio of 4 gives 2 and 4.
        const std::string out = Python(R"(
import sys
import numpy as np
norm = np.loadtxt(sys.argv[1]).reshape(-1, 2)
for master in (0, 1):
    for e, f in norm:
        m, o = (e, f) if master == 0 else (f, e)
        ratio = o / m
        expression = ratio if ratio >= 1 else -1 / ratio
        print(master, repr(ratio), repr(np.log2(ratio)), repr(expression))
)",
                                       std::string(m_dir / "norm.txt"));
        return arraytest::Rows(out);
    }
    // The table's "Ratio", "Log Ratio" and "Expression" of the channel that
    // is not the master against numpy's rows of that master; the master's
    // own ratio 1.
    static void ExpectRatios(GridDocData& table, const std::vector<std::vector<std::string>>& rows,
                             short master)
    {
        const int32_t n = table.GetRowCount();
        // Two masters times n rows. Checked first, because the index below runs into the second
        // half for master 1.
        ASSERT_EQ(rows.size(), size_t(2 * n));
        const short other = short(1 - master);
        for (int32_t r = 0; r < n; ++r) {
            SCOPED_TRACE(r);
            // The rows of master 1 follow those of master 0: with 12 rows, row 3 under master 1 is
            // entry 1 x 12 + 3 = 15.
            const auto& row = rows[size_t(master * n + r)];
            const double ratio = std::stod(row[1]);
            // The tolerance scales with the ratio, so large and small ratios are held to the same
            // relative precision. The logarithm below has a fixed one, since it comes near 0 for
            // ratios near 1.
            EXPECT_NEAR(Value(table, 57, r, other), ratio, 1e-12 * ratio) << "Ratio";
            EXPECT_NEAR(Value(table, 59, r, other), std::stod(row[2]), 1e-12) << "Log Ratio";
            EXPECT_NEAR(Value(table, 58, r, other), std::stod(row[3]),
                        1e-12 * std::abs(std::stod(row[3])))
                << "Expression";
            // Compared exactly: a value divided by itself is 1 with no rounding.
            EXPECT_EQ(Value(table, 57, r, master), 1.0) << "the master against itself";
        }
    }

    RatingPanelHost* host = nullptr;
    std::vector<std::unique_ptr<CtlPanelWindow>> panels;
};

// ------------------------------------------------------------ filter panel

TEST_F(RatingPanelTest, TheListNamesTheFivePagesAndShowsTheChosenOneAlone)
{
    XData* data = SpotData();
    auto* panel = Add(new PanelFilterRating(*host), data);
    SV::ListBox& list = *panel->GetPageList();
    EXPECT_EQ(Entries(list),
              (std::vector<std::string>{"Manual Bad", "Manual OK", "Pixel Saturation",
                                        "Repetition Deviation", "Dot Homogeneity"}));
    EXPECT_EQ(list.GetSelectEntryPos(), PanelFilterRating::PAGE_MANUAL_BAD);
    EXPECT_EQ(panel->GetShownPage(), panel->GetPage(PanelFilterRating::PAGE_MANUAL_BAD));
    // Starts away from the page that is open at first, goes through all five and comes back to
    // entry 2, so a page is also checked when it is shown for a second time.
    for (uint16_t entry : {2, 0, 4, 1, 3, 2}) {
        Choose(list, entry);
        SV::Window* shown = panel->GetShownPage();
        ASSERT_EQ(shown, panel->GetPage(entry)) << entry;
        EXPECT_EQ(shown->GetText().StdString(), list.GetEntry(entry).StdString())
            << "the entry names the visible page";
        panel->Show();
        for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
            ADD_FAILURE() << list.GetEntry(entry).StdString() << ": " << finding;
        // With VEXA_ARRAY_TRIAL_DIR set, the page as the user sees it.
        if (const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR"); trial && *trial) {
            SV::TestSupport::ProcessEvents();
            EXPECT_TRUE(SV::TestSupport::GrabToPng(
                *panel,
                (std::string(trial) + "/rating_page" + std::to_string(entry) + ".png").c_str()));
        }
    }
    EXPECT_TRUE(panel->IsEnabled());
}

TEST_F(RatingPanelTest, EachAutomaticControlStoresItsSettingOnceAndUndoRestoresIt)
{
    // Needs replicates: without them the two boxes for above and below the average are disabled,
    // and their cases would have nothing to store.
    XData* data = ReplicateData();
    auto* panel = Add(new PanelFilterRating(*host), data);
    auto& sat = panel->GetSaturation();
    auto& rep = panel->GetRepetition();
    auto& dev = panel->GetHomogeneity();
    const struct
    {
        const char* name;
        uint16_t page;
        // Run twice per case, first to store the value and then to show that the same input again
        // stores nothing.
        std::function<void()> act;
        const char* undo;
        // Reads the setting back as a number, switches as 1 or 0, so one comparison serves all
        // cases. Percentages are stored as shares: 12.4 typed is 0.124 here.
        std::function<double(const QP&)> stored;
        double expected;
    } cases[] = {
        {"saturation off", PanelFilterRating::PAGE_SATURATION, [&] { Tick(*sat.apply, false); },
         "Change saturation rating",
         [](const QP& q) { return q.GetSaturationParameter().GetApply() ? 1 : 0; }, 0},
        {"saturation 12.4 %", PanelFilterRating::PAGE_SATURATION,
         [&] { Type(*sat.percentage, "12.4"); }, "Change saturation rating",
         [](const QP& q) { return q.GetSaturationParameter().GetPercentage(); }, 0.124},
        {"below", PanelFilterRating::PAGE_REPETITION, [&] { Tick(*rep.below, true); },
         "Change repetition rating",
         [](const QP& q) { return q.GetRepetitionParameter().GetApplyBelowAverage() ? 1 : 0; }, 1},
        {"above off", PanelFilterRating::PAGE_REPETITION, [&] { Tick(*rep.above, false); },
         "Change repetition rating",
         [](const QP& q) { return q.GetRepetitionParameter().GetApplyAboveAverage() ? 1 : 0; }, 0},
        {"probe average", PanelFilterRating::PAGE_REPETITION, [&] { Choose(*rep.mean, 0); },
         "Change repetition rating",
         [](const QP& q) { return q.GetRepetitionParameter().GetMeanMode(); }, 0},
        {"repetition deviation 40 %", PanelFilterRating::PAGE_REPETITION,
         [&] { Type(*rep.deviation, "40"); }, "Change repetition rating",
         [](const QP& q) { return q.GetRepetitionParameter().GetRelativeError(); }, 0.4},
        {"repetition signal 7", PanelFilterRating::PAGE_REPETITION, [&] { Type(*rep.signal, "7"); },
         "Change repetition rating",
         [](const QP& q) { return q.GetRepetitionParameter().GetBkgThreshold(); }, 7},
        {"homogeneity off", PanelFilterRating::PAGE_HOMOGENEITY, [&] { Tick(*dev.apply, false); },
         "Change homogeneity rating",
         [](const QP& q) { return q.GetDotDeviationParameter().GetApply() ? 1 : 0; }, 0},
        {"homogeneity deviation 33.2 %", PanelFilterRating::PAGE_HOMOGENEITY,
         [&] { Type(*dev.deviation, "33.2"); }, "Change homogeneity rating",
         [](const QP& q) { return q.GetDotDeviationParameter().GetRelativeError(); }, 0.332},
        {"homogeneity signal 2", PanelFilterRating::PAGE_HOMOGENEITY,
         [&] { Type(*dev.signal, "2"); }, "Change homogeneity rating",
         [](const QP& q) { return q.GetDotDeviationParameter().GetBkgThreshold(); }, 2},
        {"homogeneity diameter 80 %", PanelFilterRating::PAGE_HOMOGENEITY,
         [&] { Type(*dev.diameter, "80"); }, "Change homogeneity rating",
         [](const QP& q) { return q.GetDotDeviationParameter().GetDiameter(); }, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(*panel->GetPageList(), c.page);
        // Kept from before the action, since undo has to return to this value and not to a fixed
        // default.
        const double before = c.stored(Quality(data));
        const XCommand* last = Last(data);
        c.act();
        EXPECT_NEAR(c.stored(Quality(data)), c.expected, 1e-12);
        // Another current command than before means that the action stored a step.
        EXPECT_NE(Last(data), last) << "one undo step";
        EXPECT_EQ(UndoName(data), c.undo);
        // The same value again is no change.
        const XCommand* done = Last(data);
        c.act();
        EXPECT_EQ(Last(data), done) << "no second step for the same value";
        // Takes back the case's single step, so the next case starts from the original settings.
        // Had the second action added a step as well, this undo would not reach the old value.
        data->GetUndoBuffer().Undo();
        EXPECT_NEAR(c.stored(Quality(data)), before, 1e-12) << "undone";
        // The undo changed the settings behind the panel; the controls are refreshed so that the
        // next case does not start from a value still standing in a field.
        panel->UpdatePanel();
    }
    // The fields' ranges: 100 % at most, the signal a multiple of 0 to 10.
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_SATURATION);
    // Typed beyond the range, the field ends at its bound and that is what gets stored: 250
    // becomes 100 %, stored as 1.0. The signal of 25 below likewise ends at 10.
    Type(*sat.percentage, "250");
    EXPECT_NEAR(Quality(data).GetSaturationParameter().GetPercentage(), 1.0, 1e-12);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_REPETITION);
    Type(*rep.signal, "25");
    EXPECT_NEAR(Quality(data).GetRepetitionParameter().GetBkgThreshold(), 10, 1e-12);
}

TEST_F(RatingPanelTest, AnUntouchedFieldKeepsTheStoredValueItShowsRounded)
{
    XData* data = ReplicateData();
    // Works on a copy and writes it back to the grid before the panel exists, so the panel shows
    // these values without having stored them itself.
    QP q = Quality(data);
    QP::RepetitionParameter rep = q.GetRepetitionParameter();
    // 2.5 lies between two whole multiples. The signal field shows it as 3, and a page that stored
    // its fields as shown would turn 2.5 into 3.
    rep.SetBkgThreshold(2.5);
    rep.SetRelativeError(0.1234);
    q.SetRepetitionParameter(rep);
    Table(data).GetArrayData().SetQualityParameter(q);
    auto* panel = Add(new PanelFilterRating(*host), data);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_REPETITION);
    auto& page = panel->GetRepetition();
    EXPECT_EQ(page.signal->GetText().StdString(), "3") << "shown as a whole multiple";
    // Changes another control of the same page, which stores the page's settings together. Values
    // whose fields the user did not touch have to come from the stored settings.
    Tick(*page.below, true);
    const QP::RepetitionParameter after = Quality(data).GetRepetitionParameter();
    EXPECT_TRUE(after.GetApplyBelowAverage());
    EXPECT_EQ(after.GetBkgThreshold(), 2.5) << "not rounded to what the field shows";
    EXPECT_EQ(after.GetRelativeError(), 0.1234);
}

TEST_F(RatingPanelTest, WithoutReplicatesAboveAndBelowAreClearedDisabledAndKept)
{
    // This grid has no repeat pattern, so no probe has a second spot to be compared with.
    XData* data = SpotData();
    auto* panel = Add(new PanelFilterRating(*host), data);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_REPETITION);
    auto& page = panel->GetRepetition();
    EXPECT_TRUE(Quality(data).GetRepetitionParameter().GetApplyAboveAverage()) << "the default";
    // The box is cleared although the stored switch is on: it shows what can apply to this grid,
    // not what is stored.
    EXPECT_FALSE(page.above->IsChecked());
    EXPECT_FALSE(page.below->IsChecked());
    EXPECT_FALSE(page.above->IsEnabled());
    EXPECT_FALSE(page.below->IsEnabled());
    EXPECT_TRUE(page.IsEnabled());
    // The signal label follows the mean list with the data unit.
    Choose(*page.mean, 0);
    EXPECT_EQ(page.signalLabel->GetText().StdString(),
              "Average [" + Table(data).GetArrayData().GetDataUnit().GetUnitString().StdString() +
                  "]");
    Choose(*page.mean, 1);
    // A search that may match at position 0 alone: it tests that the label starts with these
    // words, whatever unit follows.
    EXPECT_EQ(page.signalLabel->GetText().StdString().rfind("Median [", 0), 0u);
    // Another field stored; the switches the boxes stand for stay.
    Type(*page.deviation, "50");
    // Storing the deviation must not take the cleared box for the user's wish. The switch stays
    // on, so it works again as soon as a grid has replicates.
    EXPECT_TRUE(Quality(data).GetRepetitionParameter().GetApplyAboveAverage());
    EXPECT_NEAR(Quality(data).GetRepetitionParameter().GetRelativeError(), 0.5, 1e-12);

    XData* replicated = ReplicateData();
    // The same panel is given another evaluation and has to enable the boxes again and fill them
    // from the stored switches, above on and below off.
    panel->ActivateData(replicated);
    EXPECT_TRUE(page.above->IsEnabled());
    EXPECT_TRUE(page.above->IsChecked());
    EXPECT_FALSE(page.below->IsChecked());
}

TEST_F(RatingPanelTest, TheHomogeneityDiameterDiscardsDeviationsOnceTheyExist)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    // Calculates first, so the spots have their measured values; the deviations are then dropped
    // to begin from a state that lacks nothing but them.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    GridData& grid = table.GetArrayData();
    // The deviations the calculation measured, discarded.
    (void)grid.ClearDotValues(&GridDot::ClearDeviation, true);
    auto* panel = Add(new PanelFilterRating(*host), data);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_HOMOGENEITY);
    auto& page = panel->GetHomogeneity();
    const auto deviations = [&] { return grid.CountDotsWithProperty(&GridDot::HasDeviation); };
    ASSERT_EQ(deviations(), 0);
    EXPECT_TRUE(page.calculate->IsEnabled());
    // Before any deviation the diameter is only stored.
    Type(*page.diameter, "70");
    // With no deviation to discard the change is a plain setting under the same undo text. 70 % is
    // stored as 0.7.
    EXPECT_EQ(UndoName(data), "Change homogeneity rating");
    EXPECT_NEAR(Quality(data).GetDotDeviationParameter().GetDiameter(), 0.7, 1e-12);

    page.calculate->Click();
    // Level 3 is that of the spots, so this compares with the number of spots in the grid: the
    // button measured each of them.
    EXPECT_EQ(deviations(), grid.GetEntryCount(3, 0));
    EXPECT_FALSE(page.calculate->IsEnabled()) << "every spot has its deviation";
    // The deviations were measured on the circle of 70 %. With 50 % they no longer fit the
    // setting, so storing it has to drop them all, which makes the button available again.
    Type(*page.diameter, "50");
    EXPECT_NEAR(Quality(data).GetDotDeviationParameter().GetDiameter(), 0.5, 1e-12);
    EXPECT_EQ(deviations(), 0) << "measured on the old circle, discarded";
    EXPECT_TRUE(page.calculate->IsEnabled());
    // The filter page stops at 100 %.
    Type(*page.diameter, "250");
    EXPECT_NEAR(Quality(data).GetDotDeviationParameter().GetDiameter(), 1.0, 1e-12);
}

TEST_F(RatingPanelTest, TheDiameterToolStartsTheCircleShownPressed)
{
    XData* data = SpotData();
    // The tool starts its editor in the window of the evaluation's master image, so that window
    // has to exist before the tool is clicked.
    XDocWin* window = ShowMaster(data);
    auto* panel = Add(new PanelFilterRating(*host), data);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_HOMOGENEITY);
    XToolBox& tools = *panel->GetHomogeneity().tools;
    ASSERT_TRUE(tools.ClickItem(HomogeneityRatingPage::TOOL_EDIT_DIAMETER));
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_EQ(window->GetXEditor()->Id(), PICK_HOMOGENEITY_DIAMETER);
    EXPECT_TRUE(tools.IsItemChecked(HomogeneityRatingPage::TOOL_EDIT_DIAMETER));
    (void)window->GetXEditor()->End(false);
    // Tells the panel by hand that no editor is running now. The tool's pressed state follows this
    // notice.
    panel->EditorChanged(nullptr);
    EXPECT_FALSE(tools.IsItemChecked(HomogeneityRatingPage::TOOL_EDIT_DIAMETER));
}

TEST_F(RatingPanelTest, TheManualToolsFollowTheSelectionAndStoreTheCode)
{
    XData* data = SpotData();
    auto* panel = Add(new PanelFilterRating(*host), data);
    XToolBox& bad = *panel->GetManualBad().tools;
    XToolBox& ok = *panel->GetManualOk().tools;
    NumericField2& code = *panel->GetManualBad().code;
    EXPECT_EQ(code.GetValue(), 1);
    EXPECT_EQ(code.GetMin(), 1);
    // The code has three bits in the quality word, hence 7 at most. It starts at 1 because 0 would
    // mean not bad.
    EXPECT_EQ(code.GetMax(), 7);
    EXPECT_FALSE(bad.IsItemEnabled(ManualRating::TOOL_BAD_SELECTION)) << "nothing selected";
    EXPECT_FALSE(bad.IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION));
    EXPECT_TRUE(bad.IsItemEnabled(ManualRating::TOOL_BAD_CLICK));

    Select(data, {2, 5, 17});
    // The selection was made behind the panel, so the tools are brought up to date by hand before
    // their state is checked.
    panel->UpdatePanel();
    EXPECT_TRUE(bad.IsItemEnabled(ManualRating::TOOL_BAD_SELECTION));
    EXPECT_FALSE(bad.IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION));
    Type(code, "5");
    ASSERT_TRUE(bad.ClickItem(ManualRating::TOOL_BAD_SELECTION));
    EXPECT_EQ(UndoName(data), "Set bad attribiute");
    const std::vector<GridDot*> spots = Spots(data);
    // Goes through all spots, not just the three selected, to show that the code reached no other
    // one. Masking with 7 leaves the bad code alone.
    for (size_t i = 0; i < spots.size(); ++i) {
        const bool marked = i == 2 || i == 5 || i == 17;
        EXPECT_EQ(spots[i]->GetValues(0).GetQuality() & 7, marked ? 5 : 0) << i;
    }
    EXPECT_TRUE(bad.IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION));
    // The "Quality" column shows the code.
    for (int32_t r = 0; r < Table(data).GetRowCount(); ++r)
        if (Table(data).GetRowDot(r) == spots[5]) {
            // The row is found by comparing spot pointers, because the order of the table's rows
            // need not be that of the grid's spots.
            EXPECT_EQ(Cell(Table(data), 39, r), "5 ");
        }
    // Out of range codes end at the bounds.
    Type(code, "9");
    EXPECT_EQ(code.GetValue(), 7);

    // OK: all selected OK disables assigning, enables removing.
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_MANUAL_OK);
    // The selected spots have code 5 but no OK mark, so there is something to assign and nothing
    // to remove. The bad code does not stand in the way of an OK mark.
    EXPECT_TRUE(ok.IsItemEnabled(ManualRating::TOOL_OK_SELECTION));
    EXPECT_FALSE(ok.IsItemEnabled(ManualRating::TOOL_OK_REMOVE_SELECTION));
    ASSERT_TRUE(ok.ClickItem(ManualRating::TOOL_OK_SELECTION));
    EXPECT_EQ(UndoName(data), "Set OK attribiute");
    EXPECT_FALSE(ok.IsItemEnabled(ManualRating::TOOL_OK_SELECTION));
    EXPECT_TRUE(ok.IsItemEnabled(ManualRating::TOOL_OK_REMOVE_SELECTION));
    ASSERT_TRUE(ok.ClickItem(ManualRating::TOOL_OK_REMOVE_SELECTION));
    EXPECT_EQ(UndoName(data), "Clear OK attribute");
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_MANUAL_BAD);
    ASSERT_TRUE(bad.ClickItem(ManualRating::TOOL_BAD_REMOVE_SELECTION));
    EXPECT_EQ(UndoName(data), "Clear bad attribute");
    // After both removals the low four bits, code and OK mark, are 0 in each spot.
    for (const GridDot* dot : spots)
        EXPECT_EQ(dot->GetValues(0).GetQuality() & 0xF, 0);
}

TEST_F(RatingPanelTest, TheBadClickToolTakesTheTypedCodeUntilThePageChanges)
{
    XData* data = SpotData();
    XDocWin* window = ShowMaster(data);
    auto* panel = Add(new PanelFilterRating(*host), data);
    XToolBox& bad = *panel->GetManualBad().tools;
    NumericField2& code = *panel->GetManualBad().code;
    // Typed before the tool is clicked: the editor takes the code over when it starts.
    Type(code, "5");
    ASSERT_TRUE(bad.ClickItem(ManualRating::TOOL_BAD_CLICK));
    auto* editor = dynamic_cast<ArrayDotClickEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Id(), ManualRating::TOOL_BAD_CLICK);
    EXPECT_EQ(editor->GetErrorCode(), 5);
    EXPECT_EQ(editor->GetChannel(), -1);
    EXPECT_TRUE(bad.IsItemChecked(ManualRating::TOOL_BAD_CLICK));
    // A click marks with the code; a new code goes to the following clicks.
    GridDot& first = *Spots(data)[3];
    // The last argument is a condition that becomes true once the mark has arrived, as the click
    // takes its way through the window's events. The code is compared afterwards, so a wrong one
    // shows up as a wrong number.
    UserClick(*window, DeviceOf(data, first.GetPosition()), false,
              [&] { return first.GetValues(0).GetBadQualityValue() != 0; });
    EXPECT_EQ(first.GetValues(0).GetBadQualityValue(), 5);
    Type(code, "3");
    // A new code reaches the editor that is already running, with no need to click the tool again.
    // Spot 3 keeps its 5, the next click gives 3.
    EXPECT_EQ(editor->GetErrorCode(), 3);
    GridDot& second = *Spots(data)[8];
    UserClick(*window, DeviceOf(data, second.GetPosition()), false,
              [&] { return second.GetValues(0).GetBadQualityValue() != 0; });
    EXPECT_EQ(second.GetValues(0).GetBadQualityValue(), 3);
    panel->UpdatePanel();
    EXPECT_EQ(code.GetValue(), 3) << "the editor's code shown";
    // Another page ends the bad editor; the OK editor survives a page change.
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_MANUAL_OK);
    // The bad editor belongs to its page, since the code it marks with is typed there. The OK
    // editor has no such field and goes on when the page changes.
    EXPECT_EQ(window->GetXEditor(), nullptr);
    ASSERT_TRUE(panel->GetManualOk().tools->ClickItem(ManualRating::TOOL_OK_CLICK));
    ASSERT_NE(window->GetXEditor(), nullptr);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_SATURATION);
    EXPECT_NE(window->GetXEditor(), nullptr);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_MANUAL_BAD);
    ASSERT_TRUE(bad.ClickItem(ManualRating::TOOL_BAD_REMOVE_CLICK));
    // Destroys the panel while the editor that removes marks runs. The editor must not outlive the
    // panel it was started from.
    Drop(panel);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the panel going ends its bad editor";
}

TEST_F(RatingPanelTest, ASpotSaturatedAt65535IsFlaggedByPixelSaturationAsNumpyCountsIt)
{
    std::unique_ptr<GridData> grid = Grid();
    std::vector<uint16_t> values = GaussSpots(*grid, W, H, 100, 1000, 1.5);
    // Spot 6 clipped by the scanner: its centre's 3 x 3 pixels at 65535.
    const auto centre = gridtest::Dots(*grid)[6]->GetPosition();
    // Nine pixels are set to the largest 16-bit value, after the image was drawn and before the
    // evaluation is made from it.
    for (int32_t y = centre.Y() - 1; y <= centre.Y() + 1; ++y)
        for (int32_t x = centre.X() - 1; x <= centre.X() + 1; ++x)
            values[size_t(y) * W + size_t(x)] = 65535;
    XData* data = NewData(values);
    GridDocData& table = Table(data);
    table.GetArrayData() = *grid;
    table.GetArrayData().InitGrid(15);
    UseLocalRing(table.GetArrayData());
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    grids.push_back(std::move(grid));
    auto* panel = Add(new PanelFilterRating(*host), data);
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_SATURATION);
    auto& page = panel->GetSaturation();
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    // Switched off first, so the loop below can show that saturated pixels are counted without the
    // rating, while no spot is flagged.
    Tick(*page.apply, false);
    EXPECT_EQ(UndoName(data), "Change saturation rating");

    // numpy: the pixels at 65535 inside each spot's circle.
    std::ostringstream runs;
    CircleLineListHashTable circles;
    const int32_t n = table.GetRowCount();
    for (int32_t r = 0; r < n; ++r) {
        const GridDot* dot = table.GetRowDot(r);
        // Taken as a copy, because the next line moves it to the spot. The same circle serves
        // other spots of equal diameter from its place around the origin.
        ImageLineList circle = circles.GetCircle(dot->GetValues(0).GetDiameter());
        circle.MoveBy(dot->GetPosition().X(), dot->GetPosition().Y());
        // Writes the circle as horizontal runs, one line with row number, y, first and last x. The
        // last x belongs to the run, which is why the script adds 1 to it for its slice.
        for (const ImageLineSegment& s : circle)
            runs << r << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
    }
    WriteBytes(m_dir / "runs.txt", runs.str());
    // Writes the pixels as they lie in memory, two bytes each. The script reads them as
    // little-endian words, so both sides agree on a little-endian machine.
    WriteBytes(m_dir / "img.u2",
               std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2));
    const std::string out =
        Python(R"(
import sys
import numpy as np
w, h, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
img = np.fromfile(folder + '/img.u2', dtype='<u2').reshape(h, w)
masks = {}
for line in open(folder + '/runs.txt'):
    g, y, xs, xe = map(int, line.split())
    m = masks.setdefault(g, np.zeros((h, w), dtype=bool))
    if 0 <= y < h:
        m[y, max(xs, 0):min(xe, w - 1) + 1] = True
for g in sorted(masks):
    print(int((img[masks[g]] == 65535).sum()))
)",
               std::to_string(W) + " " + std::to_string(H) + " '" + m_dir.Path() + "'");
    std::istringstream lines(out);
    std::vector<int> saturated;
    for (int k; lines >> k;)
        saturated.push_back(k);
    // One count per table row is needed before the loops below index by row. On a mismatch the
    // script's output is printed, which also shows an error text in place of numbers.
    ASSERT_EQ(saturated.size(), size_t(n)) << out;
    int flagged = 0;
    for (int32_t r = 0; r < n; ++r) {
        EXPECT_EQ(table.GetRowDot(r)->GetValues(0).GetSaturated(), saturated[size_t(r)]) << r;
        EXPECT_EQ(Cell(table, 39, r).find("sat."), std::string::npos) << "rating off: " << r;
    }
    // Rated: more than 0 % of the area saturated.
    Tick(*page.apply, true);
    for (int32_t r = 0; r < n; ++r) {
        const bool sat = saturated[size_t(r)] > 0;
        flagged += sat ? 1 : 0;
        // The flag must follow numpy's count in both directions: set where at least one pixel is
        // saturated, and not set where there is none.
        EXPECT_EQ(table.GetRowDot(r)->GetValues(0).HasBadPixelSaturationQuality(), sat) << r;
        EXPECT_EQ(Cell(table, 39, r).find("sat. ") != std::string::npos, sat) << r;
    }
    EXPECT_EQ(flagged, 1) << "the clipped spot alone";
    // A share above the spot's: no longer flagged.
    const GridDot& clipped = *Spots(data)[6];
    // The spot's saturated share in percent, as the field expects it. The 1.0 added to it keeps
    // the threshold above the share even when the field rounds what was typed.
    const double share = clipped.GetValues(0).GetSaturatedPerArea() * 100;
    Type(*page.percentage, std::to_string(share + 1.0));
    EXPECT_FALSE(clipped.GetValues(0).HasBadPixelSaturationQuality()) << share;
}

TEST_F(RatingPanelTest, WithoutResultDataThePanelIsDisabledAndHandlersDoNothing)
{
    XData* data = SpotData();
    auto* panel = Add(new PanelFilterRating(*host), data);
    // The panel is shown without an evaluation, while the former one still exists, so its undo
    // steps can be watched for an unwanted entry.
    panel->ActivateData(nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_FALSE(panel->GetManualBad().code->IsEnabled());
    EXPECT_FALSE(panel->GetManualBad().tools->IsItemEnabled(ManualRating::TOOL_BAD_CLICK));
    Choose(*panel->GetPageList(), PanelFilterRating::PAGE_REPETITION);
    // Without an evaluation there is no data unit to add, so the label is the bare word and not
    // one with brackets.
    EXPECT_EQ(panel->GetRepetition().signalLabel->GetText().StdString(), "Average");
    EXPECT_EQ(panel->GetRepetition().mean->GetSelectEntryPos(), 0);
    const XCommand* last = Last(data);
    Tick(*panel->GetRepetition().below, true);
    Type(*panel->GetRepetition().deviation, "60");
    (void)panel->GetManualBad().tools->ClickItem(ManualRating::TOOL_BAD_SELECTION);
    // The box, the field and the tool were all used above. None of them may have stored anything
    // in the evaluation the panel showed before.
    EXPECT_EQ(Last(data), last);
}

TEST_F(RatingPanelTest, AnEvaluationClosedWhileThePanelsShowItLeavesNothingBehind)
{
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        XData* data = kind == 0 ? SpotData() : SlideData();
        XDocWin* window = ShowMaster(data);
        (void)window;
        // Panels of the control, told of the closing by the framework.
        CtlPanelWindow* panel = nullptr;
        if (kind == 0)
            panel = new PanelFilterRating(*host);
        else if (kind == 1)
            panel = new PanelSlideRatingProcess(*host);
        else
            panel = new PanelSlideRatioParameter(*host);
        // Handed to the host and not to the fixture's own list, so the panel hears of the closing
        // through its control, the way it does in the program.
        host->AppendCtlPanel(panel);
        app.ActivateData(data);
        panel->ActivateData(data);
        if (auto* filter = dynamic_cast<PanelFilterRating*>(panel))
            (void)filter->GetManualBad().tools->ClickItem(ManualRating::TOOL_BAD_CLICK);
        if (auto* process = dynamic_cast<PanelSlideRatingProcess*>(panel))
            (void)process->GetBadTools()->ClickItem(ManualRating::TOOL_BAD_CLICK);
        // The evaluation goes while the panel shows it and, for the two rating panels, while a
        // click editor may be running in its window.
        delete data;
        // No call in this test told the panel to let go. A pointer still standing here would be
        // used by the update on the next line.
        EXPECT_EQ(panel->GetData(), nullptr);
        panel->UpdatePanel();
        panel->ActivateData(nullptr);
        EXPECT_FALSE(panel->IsEnabled());
        UseStudy(STUDY_ARRAY_QUORIX);
    }
}

// ------------------------------------------------------------ slide pages

TEST_F(RatingPanelTest, TheSlideSettingsPageHasItsRangesAndAlwaysTheMedian)
{
    XData* data = SlideData();
    auto* panel = Add(new PanelSlideRatingParameter(*host), data, ARR_PANEL_SLIDE);
    EXPECT_FALSE(panel->GetCaption()->IsVisible()) << "the settings list names the page";
    SV::ListBox& list = *panel->GetPageList();
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Pixel Saturation", "Repetition Deviation",
                                                       "Dot Homogeneity"}));
    EXPECT_EQ(panel->GetShownPage(), panel->GetPage(PanelSlideRatingParameter::PAGE_SATURATION));
    // Begins with another page than the one shown at first and returns to it at the end.
    for (uint16_t entry : {1, 2, 0}) {
        Choose(list, entry);
        EXPECT_EQ(panel->GetShownPage(), panel->GetPage(entry));
        panel->Show();
        for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
            ADD_FAILURE() << entry << ": " << finding;
    }
    // Homogeneity up to ten times the spot.
    Choose(list, PanelSlideRatingParameter::PAGE_HOMOGENEITY);
    auto& dev = panel->GetHomogeneity();
    // The slide page has no button to calculate the deviations, so its pointer is null. Code
    // shared with the filter page has to allow for that.
    EXPECT_EQ(dev.calculate, nullptr);
    // The same input ends at 100 % on the filter page. Here 250 is within the range and is stored
    // as 2.5; 5 is below it and ends at 10 %, stored as 0.1.
    Type(*dev.diameter, "250");
    EXPECT_NEAR(Quality(data).GetDotDeviationParameter().GetDiameter(), 2.5, 1e-12);
    Type(*dev.diameter, "5");
    EXPECT_NEAR(Quality(data).GetDotDeviationParameter().GetDiameter(), 0.1, 1e-12)
        << "10 % at least";
    // Repetition: no mean list, the median stored whatever was stored.
    QP q = Quality(data);
    QP::RepetitionParameter stored = q.GetRepetitionParameter();
    // Stores mean mode 0 behind the panel, the setting that the filter page's list offers for the
    // average, although the slide page has no list to show it in.
    stored.SetMeanMode(0);
    q.SetRepetitionParameter(stored);
    Table(data).GetArrayData().SetQualityParameter(q);
    Choose(list, PanelSlideRatingParameter::PAGE_REPETITION);
    auto& rep = panel->GetRepetition();
    EXPECT_EQ(rep.mean, nullptr);
    EXPECT_EQ(rep.signalLabel->GetText().StdString().rfind("Median [", 0), 0u);
    Type(*rep.deviation, "15");
    EXPECT_EQ(UndoName(data), "Change repetition rating");
    // Only the deviation was typed, yet the mode went from 0 to 1 with it: storing the page puts
    // the median in, so label and setting agree again.
    EXPECT_EQ(Quality(data).GetRepetitionParameter().GetMeanMode(), 1);
    EXPECT_NEAR(Quality(data).GetRepetitionParameter().GetRelativeError(), 0.15, 1e-12);
}

TEST_F(RatingPanelTest, TheDefinitionControlHostsTheSlideRatingAndRatioPages)
{
    // The study is chosen before the control is built, as the pages it makes depend on it.
    UseStudy(STUDY_MICROARRAY);
    auto* control =
        new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", ArrayDefinitionControl::NAME);
    app.GetXCtlList()->Append(control);
    control->Acquire(app.window);
    EXPECT_NE(dynamic_cast<PanelSlideRatingParameter*>(control->GetPage(2)), nullptr);
    EXPECT_NE(dynamic_cast<PanelSlideRatioParameter*>(control->GetPage(4)), nullptr);
    auto* ratio = dynamic_cast<PanelSlideRatioParameter*>(control->GetPage(4));
    ASSERT_NE(ratio, nullptr);
    EXPECT_FALSE(ratio->GetCaption()->IsVisible());
    control->Terminate();
}

TEST_F(RatingPanelTest, TheMeasurementControlsHostTheRatingPanelsOfTheirStudy)
{
    const struct
    {
        uint16_t study;
        const char* name;
        bool slide;
    } rows[] = {{STUDY_ARRAY_QUORIX, ArrayMeasurementControl::NAME_FILTER, false},
                {STUDY_MICROARRAY, ArrayMeasurementControl::NAME_SLIDE, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UseStudy(row.study);
        auto* control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test", row.name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        int filter = 0, slide = 0;
        ArrCtlPanelList& list = control->GetMeasurementPanels();
        // Counts the panels by their type, so the test does not depend on their order. It also
        // finds a panel that turns up twice or in the wrong study's control.
        for (int i = 0; i < list.GetCount(); ++i) {
            filter += dynamic_cast<PanelFilterRating*>(list.GetPanel(i)) ? 1 : 0;
            slide += dynamic_cast<PanelSlideRatingProcess*>(list.GetPanel(i)) ? 1 : 0;
        }
        EXPECT_EQ(filter, row.slide ? 0 : 1);
        EXPECT_EQ(slide, row.slide ? 1 : 0);
        control->Terminate();
    }
}

TEST_F(RatingPanelTest, TheProcessPanelListsTheChannelsAndStoresTheChoiceAsAChange)
{
    XData* data = SlideData();
    QP q = Quality(data);
    QP::ManualParameter manual = q.GetManualParameter();
    // Stored before the panel exists, to show that the panel takes its first choice from the
    // evaluation rather than starting at the top of the list.
    manual.SetChannel(1);
    q.SetManualParameter(manual);
    Table(data).GetArrayData().SetQualityParameter(q);
    auto* panel = Add(new PanelSlideRatingProcess(*host), data, ARR_PANEL_SLIDE);
    SV::ListBox& list = *panel->GetChannelList();
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"All Channels", "Cy3", "Cy5"}));
    // The list starts with the entry for all channels, so a position is the channel plus 1:
    // channel 1 is at 2, and position 0 stands for -1.
    EXPECT_EQ(list.GetSelectEntryPos(), 2) << "the stored channel 1";
    EXPECT_EQ(panel->GetChannel(), 1);
    panel->Show();
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << finding;

    // Clears the mark of earlier changes, so that a changed evaluation further down is due to the
    // choice of the channel alone.
    Table(data).ClearDirty();
    const XCommand* last = Last(data);
    Choose(list, 0);
    EXPECT_EQ(Quality(data).GetManualParameter().GetChannel(), -1);
    EXPECT_EQ(Last(data), last) << "no undo step";
    EXPECT_TRUE(Table(data).IsDirty()) << "the choice is saved with the evaluation";
    EXPECT_TRUE(data->IsDirty());

    // The marks of the selection go to the chosen channel alone.
    Select(data, {1, 4});
    // Position 1 is channel 0. The mark that follows must leave channel 1 of every spot at 0.
    Choose(list, 1);
    ASSERT_TRUE(panel->GetBadTools()->ClickItem(ManualRating::TOOL_BAD_SELECTION));
    for (const GridDot* dot : Spots(data))
        EXPECT_EQ(dot->GetValues(1).GetQuality() & 7, 0);
    // The code is 1, the value the code field starts with, as nothing was typed in this test.
    EXPECT_EQ(Spots(data)[4]->GetValues(0).GetQuality() & 7, 1);
    panel->UpdatePanel();
    EXPECT_TRUE(panel->GetBadTools()->IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION));
    Choose(list, 2);
    // The selected spots are bad in the first channel only, so with the second one chosen there is
    // no mark to remove.
    EXPECT_FALSE(panel->GetBadTools()->IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION))
        << "nothing bad in Cy5";
    Choose(list, 0);
    EXPECT_TRUE(panel->GetBadTools()->IsItemEnabled(ManualRating::TOOL_BAD_REMOVE_SELECTION))
        << "bad in some channel";

    // Without result data: "All Channels" alone, disabled.
    panel->ActivateData(nullptr);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"All Channels"}));
    EXPECT_FALSE(list.IsEnabled());
    EXPECT_FALSE(panel->IsEnabled());
}

TEST_F(RatingPanelTest, BadByMouseClickOnChannel2MarksOnlyChannel2)
{
    XData* data = SlideData();
    XDocWin* window = ShowMaster(data);
    auto* panel = Add(new PanelSlideRatingProcess(*host), data, ARR_PANEL_SLIDE);
    SV::ListBox& list = *panel->GetChannelList();
    Type(*panel->GetCodeField(), "5");
    ASSERT_TRUE(panel->GetBadTools()->ClickItem(ManualRating::TOOL_BAD_CLICK));
    auto* editor = dynamic_cast<ArrayDotClickEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetChannel(), -1);
    // The second channel chosen while the editor runs.
    Choose(list, 2);
    // The running editor takes the new channel over at once; otherwise the click below would go to
    // all channels, as the editor was started.
    EXPECT_EQ(editor->GetChannel(), 1);
    EXPECT_EQ(panel->GetChannel(), 1);
    GridDot& spot = *Spots(data)[2];
    UserClick(*window, DeviceOf(data, spot.GetPosition()), false,
              [&] { return spot.GetValues(1).GetBadQualityValue() != 0; });
    EXPECT_EQ(spot.GetValues(1).GetBadQualityValue(), 5);
    EXPECT_EQ(spot.GetValues(0).GetBadQualityValue(), 0) << "channel 1 untouched";
    // The click may mark one spot in one channel. All others are checked in both.
    for (const GridDot* dot : Spots(data))
        if (dot != &spot) {
            EXPECT_EQ(dot->GetValues(0).GetQuality() & 7, 0);
            EXPECT_EQ(dot->GetValues(1).GetQuality() & 7, 0);
        }
    panel->UpdatePanel();
    EXPECT_TRUE(panel->GetBadTools()->IsItemChecked(ManualRating::TOOL_BAD_CLICK));
    Drop(panel);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the panel going ends its bad editor";
}

// ------------------------------------------------------------- ratio page

TEST_F(RatingPanelTest, TheCutOffMethodFormatsItsFieldAndShowsItsValue)
{
    XData* data = SlideData();
    RatioParameter r = Table(data).GetArrayData().GetRatioParameter();
    // Starts at method 0 because the rows below go 1, 2, 0: each choice then is a change and
    // leaves an undo step.
    r.SetCutOffMethod(0);
    // Three values that differ, so the field shows which method it reads. This one needs all four
    // decimals, the other two one.
    r.SetBkgThreshold(12.3456);
    r.SetBkgDevThres(4.5);
    r.SetBkgMultiple(55.5);
    Table(data).GetArrayData().SetRatioParameter(r);
    auto* panel = Add(new PanelSlideRatioParameter(*host), data, ARR_PANEL_SLIDE);
    EXPECT_EQ(Entries(*panel->GetCutOffList()),
              (std::vector<std::string>{"Threshold", "Bkg Deviation", "Bkg Multiple"}));
    panel->Show();
    const struct
    {
        uint16_t entry;
        uint16_t digits;
        double min, max;
        const char* unit;
        double shown;
    } rows[] = {
        {1, 1, 0.0, 10.0, "*StdDev", 4.5},
        {2, 1, 0.0, 100.0, "*Bkg", 55.5},
        {0, 4, 0.0, 100000.0, "", 12.3456},
    };
    NumericField2& field = *panel->GetCutOffField();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        Choose(*panel->GetCutOffList(), row.entry);
        EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetCutOffMethod(), row.entry);
        EXPECT_EQ(UndoName(data), "Change Ratio Settings");
        EXPECT_EQ(field.GetDecimalDigits(), row.digits);
        // The field holds its bounds as whole numbers with the decimals implied: 10.0 at one
        // decimal is held as 100. They have to be converted with the digits of the row's method.
        EXPECT_EQ(LongToDouble(field.GetMin(), row.digits), row.min);
        EXPECT_EQ(LongToDouble(field.GetMax(), row.digits), row.max);
        EXPECT_EQ(panel->GetCutOffUnit()->GetText().StdString(), row.unit);
        EXPECT_NEAR(FieldValue(field), row.shown, 1e-9);
        for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
            ADD_FAILURE() << finding;
    }
    // The field writes the stored method's value only.
    Choose(*panel->GetCutOffList(), 1);
    // Method 1 is stored, so 2.5 goes into the deviation threshold while the values of the other
    // two methods keep what was set above.
    Type(field, "2.5");
    const RatioParameter after = Table(data).GetArrayData().GetRatioParameter();
    EXPECT_EQ(after.GetBkgDevThres(), 2.5);
    EXPECT_EQ(after.GetBkgThreshold(), 12.3456);
    EXPECT_EQ(after.GetBkgMultiple(), 55.5);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetBkgDevThres(), 4.5);
    // A method outside the list leaves list and field as they are.
    RatioParameter odd = Table(data).GetArrayData().GetRatioParameter();
    // A method the list has no entry for. The list stays at the former entry 1, so going by the
    // list would write the field's value for a method that is no longer stored.
    odd.SetCutOffMethod(7);
    Table(data).GetArrayData().SetRatioParameter(odd);
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetCutOffList()->GetSelectEntryPos(), 1);
    const XCommand* last = Last(data);
    Type(field, "3.5");
    EXPECT_EQ(Last(data), last) << "no method to write for";
}

TEST_F(RatingPanelTest, MinExpressionStoresBothBoundsAndMaxRatioItsOwn)
{
    XData* data = SlideData();
    auto* panel = Add(new PanelSlideRatioParameter(*host), data, ARR_PANEL_SLIDE);
    EXPECT_NEAR(FieldValue(*panel->GetMinExpressionField()), 2.0, 1e-12) << "the default";
    EXPECT_NEAR(FieldValue(*panel->GetMaxRatioField()), 100.0, 1e-12);
    const struct
    {
        const char* typed;
        // The upper bound is the typed value held between 1 and 1000, the lower its reciprocal:
        // 2.5 gives 1 / 2.5 = 0.4, 0.5 ends at 1 and 1, and 5000 ends at 1000 and 0.001.
        double upper, lower;
    } rows[] = {{"4.0", 4.0, 0.25}, {"2.5", 2.5, 0.4}, {"0.5", 1.0, 1.0}, {"5000", 1000, 0.001}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Type(*panel->GetMinExpressionField(), row.typed);
        const RatioParameter r = Table(data).GetArrayData().GetRatioParameter();
        EXPECT_EQ(r.GetUpperRatio(), row.upper);
        EXPECT_NEAR(r.GetLowerRatio(), row.lower, 1e-15);
        EXPECT_EQ(UndoName(data), "Change Ratio Settings");
    }
    const XCommand* last = Last(data);
    // The last row typed 5000 and left 1000 stored, so this is the same value in other words and
    // must not leave a step.
    Type(*panel->GetMinExpressionField(), "1000.0");
    EXPECT_EQ(Last(data), last) << "the same bound again";
    Type(*panel->GetMaxRatioField(), "20");
    EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetMaxRatio(), 20.0);
    // Takes back the maximum ratio alone. The bounds typed before are steps of their own.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetMaxRatio(), 100.0);
}

// The page says which normalisation the ratios compare the values of, and
// follows a new one (the ratios of a trimmed data range once read as if
// not normalised).
TEST_F(RatingPanelTest, TheRatioPageSaysTheNormalisationOfTheRatios)
{
    XData* data = SlideData();
    auto* panel = Add(new PanelSlideRatioParameter(*host), data, ARR_PANEL_SLIDE);
    EXPECT_EQ(panel->GetNormalisationText()->GetText().StdString(), "Mean-Bkg, No Normalisation");
    NormalisationParameter p = Table(data).GetArrayData().GetNormalisationParameter();
    p.SetMethod(NormalisationParameter::METHOD_DATA_RANGE);
    auto range = p.GetDataRangeParameter();
    // The levels are shares, shown as percentages: 0.1 reads 10 % and 0.125 reads 12.5 %, with a
    // decimal only where one is needed. The byte A0 in the expected text is a no-break space.
    range.SetUpperLevel(0.1);
    range.SetLowerLevel(0.125);
    p.SetDataRangeParameter(range);
    ASSERT_TRUE(ChangeNormalisationParameterCommand(*data, &Table(data), p).Do());
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetNormalisationText()->GetText().StdString(),
              "Mean-Bkg, Data Range, Arithmetic Mean, upper 10\xA0% and lower 12.5\xA0% left out");
    // Uses the same parameter object again, so the data range levels are still in it. They must
    // not show up in the text for the reference spots.
    p.SetMethod(NormalisationParameter::METHOD_REFERENCE_DOTS);
    p.SetElemental(0);
    p.SetRange(2);
    auto reference = p.GetReferenceDotsParameter();
    reference.SetCalcMode(2);
    p.SetReferenceDotsParameter(reference);
    ASSERT_TRUE(ChangeNormalisationParameterCommand(*data, &Table(data), p).Do());
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetNormalisationText()->GetText().StdString(),
              "Integral, Reference Dots, Variance Stabilisation, Array Blocks");
    panel->ActivateData(nullptr);
    EXPECT_EQ(panel->GetNormalisationText()->GetText().StdString(), "");
}

TEST_F(RatingPanelTest, ThreeChannelsListThreeMastersAndTheSecondStoresIndex1)
{
    XData* data = SlideData(3);
    auto* panel = Add(new PanelSlideRatioParameter(*host), data, ARR_PANEL_SLIDE);
    SV::ListBox& master = *panel->GetMasterList();
    EXPECT_EQ(Entries(master), (std::vector<std::string>{"Cy3", "Cy5", "Cy7"}));
    // A channel without a name is listed by its number.
    Table(data).GetArrayData().GetChannelInfo(1).SetName(SV::String());
    panel->UpdatePanel();
    // The number in the list counts from 1, so the channel of index 1 reads 2. The two named
    // channels are listed as before.
    EXPECT_EQ(Entries(master), (std::vector<std::string>{"Cy3", "Channel 2", "Cy7"}));
    EXPECT_EQ(master.GetSelectEntryPos(), 0);
    Choose(master, 1);
    // The stored index counts from 0 and equals the list's position, as this list has no entry for
    // all channels.
    EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetMasterIndex(), 1);
    EXPECT_EQ(UndoName(data), "Change Ratio Master");
    const XCommand* last = Last(data);
    Choose(master, 1);
    EXPECT_EQ(Last(data), last) << "the same master again";
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Table(data).GetArrayData().GetRatioParameter().GetMasterIndex(), 0);
    panel->UpdatePanel();
    EXPECT_EQ(master.GetSelectEntryPos(), 0);
    // Without result data the page is disabled, "Threshold" chosen.
    panel->ActivateData(nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_EQ(panel->GetCutOffList()->GetSelectEntryPos(), 0);
    // With no evaluation there are no channels to list, so the master list is empty, while the
    // cut-off list keeps its fixed entries.
    EXPECT_EQ(master.GetEntryCount(), 0);
}

TEST_F(RatingPanelTest, TheMasterSwitchedMovesTheRatioColumnsAsNumpyComputesThem)
{
    XData* data = SlideData();
    GridDocData& table = Table(data);
    auto* panel = Add(new PanelSlideRatioParameter(*host), data, ARR_PANEL_SLIDE);
    // An absolute threshold below every value: no ratio is cut off.
    Choose(*panel->GetCutOffList(), 0);
    // Gives the spots their normalised values, from which both the table's ratio columns and
    // numpy's rows are made.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    const int32_t n = table.GetRowCount();
    ASSERT_EQ(n, 12);
    // Computed once, before the master is switched. The normalised values are the same for both
    // masters; what the switch changes is which of the two is divided by the other.
    const std::vector<std::vector<std::string>> rows = NumpyRatios(table);
    ASSERT_EQ(rows.size(), size_t(2 * n));
    for (short master = 0; master < 2; ++master) {
        SCOPED_TRACE(master);
        // Master 0 is the setting at the start and needs no choice; choosing it again would store
        // nothing.
        if (master == 1) {
            Choose(*panel->GetMasterList(), 1);
            ASSERT_EQ(table.GetArrayData().GetRatioParameter().GetMasterIndex(), 1);
        }
        ExpectRatios(table, rows, master);
    }
    data->GetUndoBuffer().Undo();
    // Row 0 of numpy's first block, master 0: after the undo the second channel's ratio in the
    // table must be back at this value.
    EXPECT_NEAR(Value(table, 57, 0, 1), std::stod(rows[0][1]), 1e-12 * std::stod(rows[0][1]))
        << "undone: the first master again";
}

// With VEXA_ARRAY_SLIDE_TRIAL set to a folder, under an X display
// (tests/scripts/rating_panel_trial.sh with "slide"): the ratio page and the slide
// process panel beside the two-channel slide's image window; window.txt
// tells where the master list, the "Min. Expression" field, the channel
// list, the tool "Assign Bad by Mouse Click" and spot 2 are, and the window
// system's input does the rest: the second channel chosen as master
// (stage1.txt once its ratios are checked against numpy), 4 typed as
// "Min. Expression" (stage2.txt once stored), the second channel chosen in
// the process panel, the tool and a click on the spot (stage3.txt once
// marked); shot.txt ends it.
TEST_F(RatingPanelTest, SlideTrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ARRAY_SLIDE_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_ARRAY_SLIDE_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    XData* data = SlideData();
    GridDocData& table = Table(data);
    XDocWin* window = ShowMaster(data);
    table.GetArrayData().Activate(true);
    // Panels of a control without a window of its own: each a window on the
    // screen.
    RatingPanelHost loose;
    auto* ratio = Add(new PanelSlideRatioParameter(loose), data, ARR_PANEL_SLIDE);
    auto* process = Add(new PanelSlideRatingProcess(loose), data, ARR_PANEL_SLIDE);
    Choose(*ratio->GetCutOffList(), 0);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    const std::vector<std::vector<std::string>> rows = NumpyRatios(table);
    ExpectRatios(table, rows, 0);
    window->SetPosPixel(SP(60, 60));
    ratio->SetPosPixel(SP(760, 60));
    process->SetPosPixel(SP(760, 320));
    for (SV::Window* w : {static_cast<SV::Window*>(window), static_cast<SV::Window*>(ratio),
                          static_cast<SV::Window*>(process)}) {
        w->Show();
        w->ToTop();
    }
    // The condition stays false, so this lets the events run for the full 800 milliseconds, time
    // for the windows to be placed before their positions are read.
    ProcessEventsUntil([] { return false; }, 800);
    const auto middle = [](const SV::Window& w) {
        return w.OutputToScreenPixel(
            SP(short(w.GetSizePixel().Width() / 2), short(w.GetSizePixel().Height() / 2)));
    };
    XToolBox& bad = *process->GetBadTools();
    const SV::T_RECTANGLE<short> item = bad.GetItemRect(ManualRating::TOOL_BAD_CLICK);
    // The tool is one item inside a tool box, so its middle comes from the item's rectangle, while
    // the other targets are windows of their own.
    const SP toolAt = bad.OutputToScreenPixel(
        SP(short((item.Left() + item.Right()) / 2), short((item.Top() + item.Bottom()) / 2)));
    GridDot& spot = *Spots(data)[2];
    const SP spotAt = window->OutputToScreenPixel(DeviceOf(data, spot.GetPosition()));
    const SP masterAt = middle(*ratio->GetMasterList());
    const SP minAt = middle(*ratio->GetMinExpressionField());
    const SP channelAt = middle(*process->GetChannelList());
    {
        std::ofstream(folder / "window.part") << masterAt.X() << ' ' << masterAt.Y() << '\n'
                                              << minAt.X() << ' ' << minAt.Y() << '\n'
                                              << channelAt.X() << ' ' << channelAt.Y() << '\n'
                                              << toolAt.X() << ' ' << toolAt.Y() << '\n'
                                              << spotAt.X() << ' ' << spotAt.Y() << '\n';
    }
    // The positions are written under another name and renamed when complete, so a script waiting
    // for window.txt does not read a half-written file.
    std::filesystem::rename(folder / "window.part", folder / "window.txt");

    // Fetches the parameters anew on each call, so the waits below look at the present state and
    // not at a copy from before the input.
    const auto& stored = [&]() -> const RatioParameter& {
        return table.GetArrayData().GetRatioParameter();
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return stored().GetMasterIndex() == 1; }, 120000))
        << "no second master chosen within two minutes";
    // Compares with the rows computed before the input: the choice made on the screen must give
    // the same columns as numpy's second block.
    ExpectRatios(table, rows, 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Ratio Master");
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*ratio, (folder / "panel_master.png").c_str()));
    std::ofstream(folder / "stage1.txt") << "1\n";

    ASSERT_TRUE(ProcessEventsUntil([&] { return stored().GetUpperRatio() == 4.0; }, 120000))
        << "no \"Min. Expression\" of 4 typed within two minutes";
    EXPECT_EQ(stored().GetLowerRatio(), 0.25);
    std::ofstream(folder / "stage2.txt") << "2\n";

    ASSERT_TRUE(
        ProcessEventsUntil([&] { return spot.GetValues(1).GetBadQualityValue() != 0; }, 120000))
        << "no spot marked bad in the second channel within two minutes";
    // Also proves that the channel was chosen before the click: with all channels still set, code
    // and mark would have reached channel 0 too.
    EXPECT_EQ(spot.GetValues(0).GetBadQualityValue(), 0) << "the first channel untouched";
    EXPECT_EQ(process->GetChannel(), 1);
    EXPECT_EQ(Table(data).GetArrayData().GetQualityParameter().GetManualParameter().GetChannel(),
              1);
    for (const GridDot* other : Spots(data))
        if (other != &spot) {
            EXPECT_EQ(other->GetValues(1).GetBadQualityValue(), 0);
        }
    process->UpdatePanel();
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*process, (folder / "panel_process.png").c_str()));
    EXPECT_TRUE(GrabToPng(*window, (folder / "image_slide.png").c_str()));
    std::ofstream(folder / "stage3.txt") << "3\n";
    // An expectation and not an assertion, so the test goes on to the line below even if shot.txt
    // does not appear within the minute.
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
    // These panels were built on the host that is a local of this test. TearDown() would run after
    // that host is gone, so they are destroyed here.
    panels.clear();
}

// ------------------------------------------------- on the screen (trial)

// With VEXA_ARRAY_RATING_TRIAL set to a folder, under an X display (the
// caller's Xvfb with a window manager, tests/scripts/rating_panel_trial.sh):
// the filter rating panel and the ratio page beside the membrane's image
// window, opened through the image module; window.txt tells where the error
// code field, the tool "Assign Bad by Mouse Click", spot 9, the page list
// and the "Min. Expression" field are, and the window system's input does
// the rest: code 5 typed, the tool, a click on the spot (stage1.txt once it
// is bad with code 5), "Pixel Saturation" chosen in the list by the
// keyboard (stage2.txt once shown and the click editor ended), 4 typed as
// "Min. Expression" (stage3.txt once stored); shot.txt ends it.
class RatingPanelsOnTheMembrane : public ArrayProgramTest
{
protected:
    // The member below has its initialiser, which runs before this body, so the host exists when
    // it is appended.
    RatingPanelsOnTheMembrane() { app.GetXCtlList()->Append(host); }

    RatingPanelHost* host = new RatingPanelHost();
    // Before the evaluations go.
    std::unique_ptr<PanelFilterRating> rating;
    std::unique_ptr<PanelSlideRatioParameter> ratio;
};

TEST_F(RatingPanelsOnTheMembrane, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ARRAY_RATING_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_ARRAY_RATING_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    XData* data = OpenMembrane(std::string(dir.Path()));
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    XDocWin* window = data->GetDocWindow(data->GetMasterId());
    ASSERT_NE(window, nullptr);
    GridDocData& table = *GetGridDocData(data);
    table.GetArrayData().Activate(true);
    // The image window and the columns need calculated spots before the input starts, as the
    // "Quality" cell of the marked spot is read later.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    // Held in the fixture's members rather than in the test's locals, so they outlast an assertion
    // that ends the test early and still go before the base class.
    rating = std::make_unique<PanelFilterRating>(*host);
    rating->InitVariant(ARR_PANEL_FILTER);
    rating->ActivateData(data);
    ratio = std::make_unique<PanelSlideRatioParameter>(*host);
    ratio->ActivateData(data);
    window->SetPosPixel(SP(60, 60));
    rating->SetPosPixel(SP(760, 60));
    ratio->SetPosPixel(SP(760, 320));
    for (SV::Window* w : {static_cast<SV::Window*>(window), static_cast<SV::Window*>(rating.get()),
                          static_cast<SV::Window*>(ratio.get())}) {
        w->Show();
        w->ToTop();
    }
    ProcessEventsUntil([] { return false; }, 800);
    const auto middle = [](const SV::Window& w) {
        return w.OutputToScreenPixel(
            SP(short(w.GetSizePixel().Width() / 2), short(w.GetSizePixel().Height() / 2)));
    };
    PanelFilterRating::ManualBadRating& bad = rating->GetManualBad();
    const SV::T_RECTANGLE<short> item = bad.tools->GetItemRect(ManualRating::TOOL_BAD_CLICK);
    const SP toolAt = bad.tools->OutputToScreenPixel(
        SP(short((item.Left() + item.Right()) / 2), short((item.Top() + item.Bottom()) / 2)));
    GridDot& spot = *gridtest::Dots(table.GetArrayData())[9];
    const SP spotAt = window->OutputToScreenPixel(DeviceOf(data, spot.GetPosition()));
    const SP codeAt = middle(*bad.code), listAt = middle(*rating->GetPageList());
    const SP minAt = middle(*ratio->GetMinExpressionField());
    {
        std::ofstream(folder / "window.part") << codeAt.X() << ' ' << codeAt.Y() << '\n'
                                              << toolAt.X() << ' ' << toolAt.Y() << '\n'
                                              << spotAt.X() << ' ' << spotAt.Y() << '\n'
                                              << listAt.X() << ' ' << listAt.Y() << '\n'
                                              << minAt.X() << ' ' << minAt.Y() << '\n';
    }
    // Renamed once complete, as the driving script takes the appearance of window.txt as its sign
    // to begin.
    std::filesystem::rename(folder / "window.part", folder / "window.txt");

    ASSERT_TRUE(
        ProcessEventsUntil([&] { return spot.GetValues(0).GetBadQualityValue() != 0; }, 120000))
        << "no spot marked bad on the screen within two minutes";
    // The wait above ended with the first code other than 0. Comparing here shows whether the
    // typed 5 had reached the editor before the click.
    EXPECT_EQ(spot.GetValues(0).GetBadQualityValue(), 5) << "the typed code";
    for (const GridDot* other : gridtest::Dots(table.GetArrayData()))
        if (other != &spot) {
            EXPECT_EQ(other->GetValues(0).GetBadQualityValue(), 0);
        }
    for (int32_t r = 0; r < table.GetRowCount(); ++r)
        if (table.GetRowDot(r) == &spot) {
            const XColumn* c = table.GetColumns().ColumnById(39);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(
                c->GetCellText(table.GetRowDataAtIndex(r), table.GetReportInterface()).StdString(),
                "5 ")
                << "\"Quality\"";
        }
    // The marks came in through the image window, so the panel is refreshed before its picture is
    // taken.
    rating->UpdatePanel();
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*rating, (folder / "panel_bad.png").c_str()));
    EXPECT_TRUE(GrabToPng(*window, (folder / "image_bad.png").c_str()));
    std::ofstream(folder / "stage1.txt") << "1\n";

    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            // Waits for the page itself to be shown and not just for the list's entry, so the
            // picture and the next stage start from the new page.
            return rating->GetShownPage() == rating->GetPage(PanelFilterRating::PAGE_SATURATION);
        },
        120000))
        << "\"Pixel Saturation\" not chosen within two minutes";
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the page change ended the click editor";
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*rating, (folder / "panel_saturation.png").c_str()));
    std::ofstream(folder / "stage2.txt") << "2\n";

    const auto& stored = [&]() -> const RatioParameter& {
        return table.GetArrayData().GetRatioParameter();
    };
    // The value stays at its default until 4 is complete in the field, so other values on the way
    // do not end the wait.
    ASSERT_TRUE(ProcessEventsUntil([&] { return stored().GetUpperRatio() == 4.0; }, 120000))
        << "no \"Min. Expression\" of 4 typed within two minutes";
    // The reciprocal of 4, stored with the upper bound in the same step.
    EXPECT_EQ(stored().GetLowerRatio(), 0.25);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Ratio Settings");
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*ratio, (folder / "panel_ratio.png").c_str()));
    std::ofstream(folder / "stage3.txt") << "3\n";
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
}

} // namespace VEXA_UNITY_ID
} // namespace
