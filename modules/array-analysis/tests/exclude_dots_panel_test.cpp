// The schematic's exclude-dots panel and the probe view: the boxes follow
// the kinds the array has and the schematic's filter, a click is one undo
// step; the counts of the kinds (a compare spot of bad quality counts); the
// probe view's columns and their order, "Configure..." with the column
// dialog, the key "FeatureInfoColumns" read by Python's configparser, and
// the evaluation closed while the view shows its probe.
#include "modules/array-analysis/exclude_dots_panel.h"
#include "modules/array-analysis/probe_view.h"

#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "framework/extension/x_control.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "modules/array-analysis/tests/replicate_fixture.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::Spots;
using replicatetest::NumberedGrid;
using replicatetest::SetIntegral;

// A control that shows the two panels, as the schematic control does.
class HostControl : public XControl
{
public:
    HostControl() : XControl(DynamicLibrary(), "zidi2510test", "Array Elemental Control", 1) {}
    void CreateControl() override
    {
        SV::ResMgr* previous = SetResManager();
        AddSeparator(nullptr);
        exclude = new PanelElementalExcludeDots(this);
        AppendCtlPanel(exclude);
        view = new PanelFeatureView(this, selection);
        AppendCtlPanel(view);
        SV::Resource::SetResManager(previous);
    }
    short XId() const override { return 172; }

    std::vector<unsigned short> selection{67, 12, 13};
    PanelElementalExcludeDots* exclude = nullptr;
    PanelFeatureView* view = nullptr;
};

// The boxes as "e"/"-" (enabled) and "x"/"." (checked), box 1 to 5.
std::string Boxes(const PanelExcludeDots& panel)
{
    std::string s;
    for (int box = 1; box <= 5; ++box)
        s += std::string(panel.GetBox(box).IsEnabled() ? "e" : "-") +
             (panel.GetBox(box).IsChecked() ? "x" : ".");
    return s;
}

class ExcludePanelTest : public ::testing::Test
{
protected:
    ExcludePanelTest()
    {
        host = new HostControl();
        host->InitDocDataXIds();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    ~ExcludePanelTest() override { host->Terminate(); }

    analysistest::AnalysisApp app;
    HostControl* host = nullptr;
};

TEST_F(ExcludePanelTest, BoxesFollowTheKindsAndTheSchematicsFilter)
{
    ASSERT_NE(host->exclude, nullptr);
    EXPECT_EQ(host->exclude->GetTitle().GetText().StdString(), "Exclude from Schematic");
    host->ActivateData(nullptr);
    EXPECT_EQ(Boxes(*host->exclude), "-.-.-.-.-.") << "no evaluation";

    XData* data = app.NewEvaluation(NumberedGrid(3, 4, std::vector<int32_t>(12, 0)));
    std::vector<GridDot*> dots = Spots(analysistest::AnalysisApp::Part(data)->grid);
    dots[0]->AddFlags(0x0100);
    dots[1]->AddFlags(0x0200);
    dots[2]->AddFlags(0x2000);
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    part->GetElementalData().SetExcludeDots(GridDotFilter(0x3100, 0xFF));
    host->ActivateData(data);
    // Empty excluded; guide present; no background spot (though excluded);
    // reference present; no bad spot (though excluded).
    EXPECT_EQ(Boxes(*host->exclude), "exe.-.ex-.");

    // A click writes the boxes only: background and bad quality leave.
    host->exclude->GetBox(2).Check(true);
    host->exclude->GetBox(2).Click();
    EXPECT_EQ(part->GetElementalData().GetExcludeDots(), GridDotFilter(0x2300, 0));
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change schematic dot filtering");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(part->GetElementalData().GetExcludeDots(), GridDotFilter(0x3100, 0xFF));
    host->exclude->UpdatePanel();
    EXPECT_EQ(Boxes(*host->exclude), "exe.-.ex-.");

    // Without the schematic display's part the boxes are off and a click
    // does nothing.
    XData* bare = new XData(&app, 1, true);
    app.result->CreateMissingDocData(*bare);
    host->ActivateData(bare);
    EXPECT_EQ(Boxes(*host->exclude), "-.-.-.-.-.");
    EXPECT_EQ(host->exclude->CheckHdl(nullptr), 0);
}

// Reading the boxes keeps the mask's other bits and sets the switch to 255.
TEST_F(ExcludePanelTest, ReadingTheBoxesKeepsOtherMaskBits)
{
    XData* data = app.NewEvaluation(NumberedGrid(2, 2, std::vector<int32_t>(4, 0)));
    std::vector<GridDot*> dots = Spots(analysistest::AnalysisApp::Part(data)->grid);
    dots[0]->AddFlags(0x1000);
    dots[1]->GetValues(0).SetQuality(1);
    host->ActivateData(data);
    PanelExcludeDots& panel = *host->exclude;
    EXPECT_EQ(Boxes(panel), "-.-.e.-.e.");
    panel.GetBox(3).Check(true);
    panel.GetBox(5).Check(true);
    GridDotFilter filter(0x0800, 0x12);
    panel.ReadFilter(filter);
    EXPECT_EQ(filter.GetExcludeDotTypes(), 0x1800);
    EXPECT_EQ(filter.GetExcludeDotQuality(), 255);
    panel.GetBox(3).Check(false);
    panel.GetBox(5).Check(false);
    panel.ReadFilter(filter);
    EXPECT_EQ(filter.GetExcludeDotTypes(), 0x0800);
    EXPECT_EQ(filter.GetExcludeDotQuality(), 0);
}

// Each kind is counted; a spot whose compare spot is bad counts as bad.
TEST(CountDotAttributes, CountsKindsAndBadCompareSpots)
{
    auto a = NumberedGrid(2, 3, std::vector<int32_t>(6, 0));
    auto b = NumberedGrid(2, 3, std::vector<int32_t>(6, 0));
    std::vector<GridDot*> da = Spots(*a), db = Spots(*b);
    da[0]->AddFlags(0x0100 | 0x2000);
    da[1]->AddFlags(0x0200);
    da[2]->AddFlags(0x1000);
    da[3]->GetValues(0).SetQuality(1);
    CountDotAttributes alone;
    a->Accept(alone);
    EXPECT_EQ(alone.dots, 6);
    EXPECT_EQ(alone.empty, 1);
    EXPECT_EQ(alone.guide, 1);
    EXPECT_EQ(alone.background, 1);
    EXPECT_EQ(alone.reference, 1);
    EXPECT_EQ(alone.badQuality, 1);

    auto* ma = static_cast<GridSpottingMatrix*>(a->GetFieldMatrix()->begin()->GetEntry().get());
    auto* mb = static_cast<GridSpottingMatrix*>(b->GetFieldMatrix()->begin()->GetEntry().get());
    ma->SetCompareGrid(mb);
    ASSERT_EQ(da[5]->GetCompareDot(), db[5]);
    db[5]->GetValues(0).SetQuality(1);
    db[3]->GetValues(0).SetQuality(1);
    CountDotAttributes paired;
    a->Accept(paired);
    EXPECT_EQ(paired.badQuality, 2) << "spot 3 once, spot 5 by its compare spot";
}

// ---- the probe view

class ProbeViewTest : public probetabletest::FeatureTableTest
{
protected:
    ProbeViewTest()
    {
        host = new HostControl();
        host->InitDocDataXIds();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    ~ProbeViewTest() override { host->Terminate(); }

    // Two blocks of 2 x 2 spots: probes of two spots with names,
    // identifiers and links.
    XData* Evaluation()
    {
        auto grid = probetabletest::ReplicateGrid(1, 2, 2, 2, 1);
        int i = 0;
        for (GridDot* dot : gridtest::Dots(*grid)) {
            probetabletest::SetSpot(*dot, 0, 1000.0 + 100 * i, 10, 2, 5.0 + i);
            const std::string k = std::to_string(i % 4);
            dot->SetName(probetabletest::S("Probe " + k));
            dot->SetIdentifier(probetabletest::S("ID-" + k));
            dot->SetLink3(probetabletest::S("third " + k));
            dot->SetLink4(probetabletest::S("fourth " + k));
            ++i;
        }
        grid->InitFeatureList();
        return NewData(std::move(grid));
    }
    // The view's content on a white device, as text lines found by row:
    // the rows that carry ink.
    int InkRows(const std::vector<unsigned short>& columns)
    {
        host->selection = columns;
        SV::VirtualDevice device;
        device.SetOutputSizePixel(SV::T_SIZE<short>(240, 200));
        host->view->DrawContent(device, SV::T_RECTANGLE<short>(0, 0, 239, 199));
        const SV::Bitmap bitmap = device.GetBitmap(SV::T_POINT<short>(0, 0),
                                                   SV::T_SIZE<short>(240, 200));
        int rows = 0;
        for (short y = 0; y < 200; ++y)
            for (short x = 0; x < 240; ++x)
                if (bitmap.GetPixelColor(x, y).GetRed() < 0x8000) {
                    ++rows;
                    break;
                }
        return rows;
    }

    HostControl* host = nullptr;
};

TEST_F(ProbeViewTest, ShowsTheCurrentSpotsProbeAndFollowsIt)
{
    ASSERT_NE(host->view, nullptr);
    host->ActivateData(nullptr);
    EXPECT_FALSE(host->view->IsEnabled()) << "no evaluation, no grid";
    EXPECT_EQ(host->view->GetProbe(), nullptr);

    XData* data = Evaluation();
    host->ActivateData(data);
    EXPECT_TRUE(host->view->IsEnabled());
    EXPECT_TRUE(host->view->HasReport());
    EXPECT_EQ(host->view->GetProbe(), nullptr) << "no spot selected";
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    dots[5]->Select(true);
    Grid(data).SetFirstSelectedDot(dots[5]);
    host->view->UpdatePanel();
    ASSERT_NE(host->view->GetProbe(), nullptr);
    EXPECT_EQ(host->view->GetProbe(), dots[5]->GetFeature());

    // Numeric columns first, one row each; the text block after them.
    const int numeric = InkRows({67});
    const int text = InkRows({13});
    EXPECT_GT(numeric, 0);
    EXPECT_GT(text, 0);
    EXPECT_GT(InkRows({13, 67}), numeric) << "both drawn";
    EXPECT_EQ(InkRows({13, 67}), InkRows({67, 13})) << "the text columns always follow";
    EXPECT_GT(InkRows({35, 36}), text) << "the third and the fourth link, two lines";
    EXPECT_EQ(InkRows({999, 12345}), 0) << "unknown ids are skipped";
    EXPECT_EQ(InkRows({}), 0);

    // With VEXA_PROBE_VIEW_PICTURE naming a PNG file, the panel as the user
    // sees it with the default columns (67, 12, 13).
    if (const char* picture = std::getenv("VEXA_PROBE_VIEW_PICTURE"); picture && *picture) {
        host->selection = {67, 12, 13};
        host->view->Show();
        host->view->UpdatePanel();
        SV::TestSupport::ProcessEventsUntil([] { return false; }, 300);
        EXPECT_TRUE(SV::TestSupport::GrabToPng(*host->view, picture));
    }
}

// "Configure..." takes the dialog's confirmed selection; an unchanged or a
// cancelled one changes nothing.
TEST_F(ProbeViewTest, ConfigureWithTheColumnDialog)
{
    XData* data = Evaluation();
    host->ActivateData(data);
    std::vector<unsigned short> offered;
    int shown = 0;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* dialog = dynamic_cast<DlgSelectColumns*>(&d);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->GetSelection();
        ++shown;
        if (shown == 1) {
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
            return;
        }
        if (shown == 3) {
            // The name moved to the hidden list.
            SV::ListBox* list = dialog->GetShownList();
            list->SetNoSelection();
            list->SelectEntryPos(1);
            dialog->GetArrow(DlgSelectColumns::BUTTON_RIGHT)->Click();
        }
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    const std::vector<unsigned short> start{67, 12, 13};
    EXPECT_EQ(host->view->ConfigureHdl(nullptr), 1);
    EXPECT_EQ(offered, start);
    EXPECT_EQ(host->selection, start) << "cancelled";
    EXPECT_EQ(host->view->ConfigureHdl(nullptr), 1);
    EXPECT_EQ(host->selection, start) << "confirmed unchanged";
    EXPECT_EQ(host->view->ConfigureHdl(nullptr), 1);
    EXPECT_EQ(host->selection, (std::vector<unsigned short>{67, 13}));
    EXPECT_EQ(shown, 3);

    // Without the probe table the button does nothing.
    XData* bare = new XData(&app, 1, false);
    host->ActivateData(bare);
    EXPECT_FALSE(host->view->HasReport());
    EXPECT_EQ(host->view->ConfigureHdl(nullptr), 1);
    EXPECT_EQ(shown, 3);
}

// The key as the control writes it ("%d %d " per id), read back by
// Python's configparser. The settings layer trims a value's ends when it
// writes it, as every reader of ini files does when it reads it.
TEST_F(ProbeViewTest, FeatureInfoColumnsReadByConfigparser)
{
    const SV::String text = GetColumnSelectionAsString(std::vector<unsigned short>{13, 67});
    EXPECT_EQ(text.StdString(), "13 67 ");
    const std::string ini = dir / "columns.ini";
    {
        SV::Config file(probetabletest::S(ini));
        file.SetGroup(SV::String("Array Elemental Control"));
        ASSERT_TRUE(file.WriteKey(SV::String("FeatureInfoColumns"), text));
    }
    const std::string out = imagetest::RunCommand(
        "/usr/bin/python3 -c \"import configparser; c = configparser.ConfigParser(); "
        "c.optionxform = str; c.read('" + ini + "'); "
        "v = c['Array Elemental Control']['FeatureInfoColumns']; "
        "print([int(t) for t in v.split()])\"");
    EXPECT_EQ(out, "[13, 67]\n");
    for (const char* stored : {"13 67 ", "13 67", " 13  67 "}) {
        std::vector<unsigned short> back;
        SetColumnSelectionFromString(SV::String(stored), back);
        EXPECT_EQ(back, (std::vector<unsigned short>{13, 67})) << stored;
    }
}

// The evaluation closed while the view shows its probe: the view keeps
// nothing it would reach afterwards (under the address sanitizer).
TEST_F(ProbeViewTest, EvaluationClosedWhileShown)
{
    XData* data = Evaluation();
    host->ActivateData(data);
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    dots[2]->Select(true);
    Grid(data).SetFirstSelectedDot(dots[2]);
    host->view->UpdatePanel();
    ASSERT_NE(host->view->GetProbe(), nullptr);
    host->view->GetCanvas().Show();
    SV::TestSupport::ProcessEvents();
    app.MsgToAll(0, 0, 0, nullptr);
    host->ReceiveDeleteMessage(data);
    delete data;
    host->view->GetCanvas().Invalidate();
    SV::TestSupport::ProcessEvents();
    host->view->UpdatePanel();
    EXPECT_EQ(host->view->GetProbe(), nullptr);
    EXPECT_EQ(host->view->GetColumns(), nullptr);
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(100, 100));
    host->view->DrawContent(device, SV::T_RECTANGLE<short>(0, 0, 99, 99));
}

} // namespace VEXA_UNITY_ID
} // namespace
