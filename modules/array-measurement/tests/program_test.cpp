// The study "Array Quorix" as the program runs it: the image document and
// the array result table loaded from their module files, a 16-bit membrane
// TIFF opened through the open interface, a grid laid over its spots,
// calculated, saved as an evaluation file and opened again. With
// VEXA_ARRAY_TRIAL_DIR set, the membrane and its evaluation are written
// there for a trial of the program.
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/tests/persist_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/panel_dialog.h"
#include "framework/tests/support/test_app.h"
#include "image/access/image_format_list.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "image/tests/grey_tiff.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/filter_alignment_panel.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using ArrayQuorixProgram = arraymodtest::ArrayProgramTest;

TEST_F(ArrayQuorixProgram, AMembraneWithItsGridIsSavedAndOpenedAgain)
{
    // The synthetic membrane and its grid of two blocks of 3 x 4 spots.
    const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
    const std::string folder = trial && *trial ? std::string(trial) : std::string(dir.Path());
    XData* data = OpenMembrane(folder);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr) << "the result table's part in the study";
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, table, false).Do());
    ASSERT_EQ(table->GetRowCount(), 24);
    for (int32_t r = 0; r < table->GetRowCount(); ++r)
        EXPECT_NEAR(table->GetRowDot(r)->GetValues(0).GetBackground(), 100.0, 0.5)
            << "the flat background, row " << r;
    const std::vector<std::string> before = arraymodtest::TableTexts(*table);

    const std::string file = folder + "/membrane16.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* reopened = Open(file);
    ASSERT_NE(reopened, nullptr) << (messages.empty() ? "" : messages.front());
    ASSERT_NE(reopened, data);
    GridDocData* again = GetGridDocData(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(arraymodtest::TableTexts(*again), before);
}

// Whether the user can press the window: it and every window around it
// enabled.
bool Pressable(const SV::Window& window)
{
    for (const SV::Window* w = &window; w; w = w->GetParent())
        if (!w->IsEnabled()) return false;
    return true;
}

// "Align", "Reset" and "Final Calculation" of the measurement control are
// enabled exactly when they can act: with nothing open none is (the column
// once showed them enabled until an evaluation was activated); a membrane
// with its grid can be aligned and calculated, a selection reset; once
// every spot is calculated, also after the evaluation is saved and opened
// again, there is nothing left to calculate until a change drops values.
// For an image and points "x,y": each point and the brightest pixel within 5
// pixels of it, "x,y bx,by" a line.
const char kBrightestNear[] = R"(
import sys, numpy, tifffile
a = tifffile.imread(sys.argv[1]).astype(float)
for p in sys.argv[2:]:
    x, y = (int(v) for v in p.split(','))
    w = a[y - 5:y + 6, x - 5:x + 6]
    by, bx = numpy.unravel_index(numpy.argmax(w), w.shape)
    print('%d,%d %d,%d' % (x, y, x - 5 + bx, y - 5 + by))
)";

TEST_F(ArrayQuorixProgram, AFreshStartListsTheShippedTemplatesAndTheMembranesTemplateFitsItsSpots)
{
    // A fresh configuration: the array module copies the shipped template
    // table into the configuration folder; "Fixed Templates" lists the
    // example membrane's template, and its grid has a spot on each spot of
    // examples/membrane.tif: 2 x 2 fields of 8 x 12 spots 12 pixels apart,
    // the fields 166 and 118 pixels apart, the first spot at (40, 40)
    // (scripts/make-examples).
    // The program's folders: the settings folder of this test's HOME, the
    // shipped configuration beside the program's folder.
    app.Start();
    const std::string config = app.GetConfigPath().StdString();
    ASSERT_FALSE(config.empty());
    const std::string table = config + "/arr-grid.tbl";
    ASSERT_FALSE(std::filesystem::exists(table)) << "a fresh configuration";
    // As the array result table does when it is made.
    InitArrayConfigTables(app.GetConfigPath());
    EXPECT_EQ(GetGridTablePath().StdString(), table);
    EXPECT_TRUE(std::filesystem::is_regular_file(table)) << "copied from the shipped configuration";
    GridTemplateList list;
    ASSERT_EQ(ReadTemplateNames(list), XERR_NONE);
    std::string identifier;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetEntry(i)->GetName().StdString() == "Example membrane")
            identifier = list.GetEntry(i)->GetIdentifier().StdString();
    ASSERT_EQ(identifier, "ExampleMembrane") << "the list names the shipped template";

    GridTemplateData templ;
    ASSERT_EQ(ReadInternTemplate(templ, SV::String(identifier.c_str())), XERR_NONE);
    std::set<std::pair<int, int>> spots;
    for (int fy = 0; fy < 2; ++fy)
        for (int fx = 0; fx < 2; ++fx)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 12; ++c)
                    spots.insert({40 + fx * 166 + c * 12, 40 + fy * 118 + r * 12});
    const std::vector<GridDot*> dots = gridtest::Dots(templ.GetArrayData());
    ASSERT_EQ(dots.size(), spots.size());
    std::set<std::pair<int, int>> placed;
    for (const GridDot* d : dots)
        placed.insert(
            {int(std::lround(d->GetPosition().X())), int(std::lround(d->GetPosition().Y()))});
    EXPECT_EQ(placed, spots);

    // On the membrane itself (read by tifffile): the brightest pixel within
    // 5 pixels of each of the fields' corner spots, the bright guide spots,
    // lies within a pixel of the template's spot.
    std::vector<std::string> args = {VexaTest::Python3(), "-c", kBrightestNear,
                                     VexaTest::SourceDir() + "/examples/membrane.tif"};
    for (const auto& [x, y] : placed)
        if ((x - 40) % 166 % 132 == 0 && (y - 40) % 118 % 84 == 0)
            args.push_back(std::to_string(x) + "," + std::to_string(y));
    ASSERT_EQ(args.size(), 4u + 16u) << "four corner spots a field";
    const VexaTest::ProgramResult found = VexaTest::RunProgram(args);
    ASSERT_TRUE(found.Succeeded()) << found;
    std::istringstream lines(found.output);
    int corners = 0;
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0, bx = 0, by = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d %d,%d", &x, &y, &bx, &by), 4) << line;
        EXPECT_LE(std::abs(bx - x), 1) << line;
        EXPECT_LE(std::abs(by - y), 1) << line;
        ++corners;
    }
    EXPECT_EQ(corners, 16);
    ResetArrayConfigTables();
}

TEST_F(ArrayQuorixProgram, TheMeasurementButtonsAreEnabledExactlyWhenTheyCanAct)
{
    const std::string config = std::string(dir.Path()) + "/config";
    std::filesystem::create_directories(config);
    InitArrayConfigTables(SV::String(config.c_str()));
    auto* control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test",
                                                ArrayMeasurementControl::NAME_FILTER);
    app.GetXCtlList()->Append(control);
    control->Acquire(app.GetAppWin());
    PanelFilterAlignmentProcess* panel = nullptr;
    for (int i = 0; i < control->GetMeasurementPanels().GetCount() && !panel; ++i)
        panel =
            dynamic_cast<PanelFilterAlignmentProcess*>(control->GetMeasurementPanels().GetPanel(i));
    ASSERT_NE(panel, nullptr);
    SV::PushButton& align = *panel->GetAlignButton();
    SV::PushButton& reset = *panel->GetResetButton();
    SV::PushButton& calculate = *panel->GetCalculateButton();
    const auto states = [&] {
        return std::string(Pressable(align) ? "A" : "-") + (Pressable(reset) ? "R" : "-") +
               (Pressable(calculate) ? "C" : "-");
    };
    EXPECT_EQ(states(), "---") << "nothing open";
    EXPECT_FALSE(Pressable(*control->GetTemplatePanel()->GetAlignCalcButton()));

    XData* data = OpenMembrane(std::string(dir.Path()));
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr);
    control->ActivateData(data);
    EXPECT_EQ(states(), "A-C") << "a grid of spots, nothing selected, nothing calculated";
    table->GetArrayData().SelectAll();
    table->UpdateChanges(GridDocData::CHG_SELECTION);
    EXPECT_EQ(states(), "ARC") << "the fields selected";
    table->GetArrayData().UnselectAll();
    table->UpdateChanges(GridDocData::CHG_SELECTION);
    EXPECT_EQ(states(), "A-C");
    calculate.Click();
    EXPECT_EQ(states(), "A--") << "every spot calculated";

    const std::string file = std::string(dir.Path()) + "/buttons.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* reopened = Open(file);
    ASSERT_NE(reopened, nullptr) << (messages.empty() ? "" : messages.front());
    GridDocData* again = GetGridDocData(reopened);
    ASSERT_NE(again, nullptr);
    control->ActivateData(reopened);
    EXPECT_EQ(states(), "A--") << "reopened: every spot is still calculated";
    BackgroundParameter wider = again->GetArrayData().GetBackgroundParameter();
    auto local = wider.GetBkgByLocalParameter();
    local.SetWidth(local.GetWidth() + 2);
    wider.SetBkgByLocalParameter(local);
    ASSERT_TRUE(ChangeBackgroundParameterCommand(*reopened, again, wider).Do());
    EXPECT_EQ(states(), "A-C") << "the background changed: values to calculate";
    calculate.Click();
    EXPECT_EQ(states(), "A--");

    control->ActivateData(nullptr);
    EXPECT_EQ(states(), "---") << "nothing active";
    control->Terminate();
}

TEST_F(ArrayQuorixProgram, TheArrayOverlayPageStandsAboveTheDialogsButtonsWithItsFontShown)
{
    // Options > Overlays of the membrane's window: the "Array Overlay" page
    // leaves the dialog's OK and Cancel buttons free, its font box names the
    // labels' font and its size field the labels' height in points.
    constexpr uint32_t w = 160, h = 120;
    std::unique_ptr<GridData> grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(3, 4, 6); },
        gridtest::LRect(10, 10, w - 11, h - 11));
    const std::vector<uint16_t> values = arraymodtest::GaussSpots(*grid, w, h, 100, 1000, 1.5);
    const std::string tif = std::string(dir.Path()) + "/membrane.tif";
    ASSERT_TRUE(imagetest::WriteGreyTiff(
        tif, w, h, 16, [&](int x, int y) { return int(values[size_t(y) * w + size_t(x)]); }));
    XData* data = Open(tif);
    ASSERT_NE(data, nullptr);
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr);
    table->GetArrayData() = *grid;
    table->GetArrayData().InitGrid(15);
    table->UpdateChanges(GridDocData::CHG_OVERLAY);

    using Rect = SV::T_RECTANGLE<int32_t>;
    auto rectOf = [](const SV::Window& window, SV::T_POINT<short> at) {
        const SV::T_SIZE<short> size = window.GetSizePixel();
        return Rect(at.X(), at.Y(), at.X() + size.Width() - 1, at.Y() + size.Height() - 1);
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.Left() <= b.Right() && b.Left() <= a.Right() && a.Top() <= b.Bottom() &&
               b.Top() <= a.Bottom();
    };
    bool seen = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* dialog = dynamic_cast<DlgPanelDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        std::vector<Rect> buttons;
        SV::T_POINT<short> panelAt(0, 0);
        for (uint16_t i = 0; i < d.GetChildCount(); ++i) {
            SV::Window* child = d.GetChild(i);
            if (dynamic_cast<SV::OKButton*>(child) || dynamic_cast<SV::CancelButton*>(child))
                buttons.push_back(rectOf(*child, child->GetPosPixel()));
            for (DlgPanelWindow* panel : dialog->GetPanels())
                if (child == panel && panel->IsVisible()) panelAt = panel->GetPosPixel();
        }
        EXPECT_EQ(buttons.size(), 2u);
        const SV::T_SIZE<short> area = d.GetOutputSizePixel();
        for (DlgPanelWindow* panel : dialog->GetPanels()) {
            SV::FixedText* caption = nullptr;
            SV::ListBox* fonts = nullptr;
            SV::NumericField* size = nullptr;
            for (uint16_t i = 0; i < panel->GetChildCount(); ++i) {
                SV::Window* child = panel->GetChild(i);
                if (auto* text = dynamic_cast<SV::FixedText*>(child); text && !caption)
                    caption = text;
                if (auto* list = dynamic_cast<SV::ListBox*>(child)) fonts = list;
                if (auto* field = dynamic_cast<SV::NumericField*>(child)) size = field;
            }
            if (!caption || caption->GetText().StdString() != "Array Overlay") continue;
            seen = true;
            // Every page stands where the dialog shows its pages.
            const Rect page = rectOf(*panel, panelAt);
            for (const Rect& button : buttons)
                EXPECT_FALSE(overlap(page, button)) << "the page covers a button";
            EXPECT_LE(page.Bottom(), area.Height() - 1) << "the page inside the dialog";
            EXPECT_LE(page.Right(), area.Width() - 1);
            ASSERT_TRUE(fonts && size);
            ASSERT_EQ(fonts->GetSelectEntryCount(), 1) << "the font box names a font";
            EXPECT_EQ(fonts->GetSelectEntry().StdString(), "Arial");
            EXPECT_EQ(size->GetText().StdString(), "0.6") << "the stored height of 6 tenths";
        }
        d.EndDialog(0);
    });
    SetupImageOverlaysCommand command(*data, 10);
    EXPECT_FALSE(command.Do()) << "cancelled";
    EXPECT_TRUE(seen) << "the array page in the dialog";
}

} // namespace VEXA_UNITY_ID
} // namespace
