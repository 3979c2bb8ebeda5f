// The measurement road's panels in the measurement control: a stored
// template chosen from "Fixed Templates", placed with the template editor
// and moved by typed offsets, OK taking it over; "Alignment & Calculation"
// against numpy's centres of mass and sums, undone in one step; an imported
// template file placed from its file; the placement fields without and with
// resolutions (nothing rescaled by typing an offset); the list's errors and
// Cancel; "Final Calculation" and the template panel's name and button.
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_template_list.h"
#include "array/tests/grid_test_util.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/files/x_file_commands.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_template_list.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Two blocks of 3 x 4 spots of radius 6 over the fixture's rectangle (as
// its grid), without a resolution ("T1"), and the same made for pixels of
// 50 µm ("T2").
std::string Record(const char* id, const char* name, const char* resolution)
{
    return std::string(id) + "\n{\nName=\"" + name + "\";\n" + resolution +
           "SpottingInfo\n{\nIdentifier=1;\nName=\"Spots 3x4\";\nRows=3;\nColumns=4;\n"
           "SpotRadius=6;\nMaxRadius=6;\n}\n"
           "FieldMatrixInfo\n{\nIdentifier=1;\nName=\"Blocks 1x2\";\nRows=1;\nColumns=2;\n}\n"
           "GridMatrix\n{\nIdentifier=1;\nSpotting=1;\nEdge_0=10,10;\nEdge_1=10,109;\n"
           "Edge_2=149,109;\nEdge_3=149,10;\n}\n}\n";
}

const std::string kTable =
    "ArrayTemplates\n{\n"
    "Template\n{\nName=\"Membrane_2x12\";\nIdentifier=\"T1\";\nFile=\"\";\n}\n"
    "Template\n{\nName=\"Membrane 50\";\nIdentifier=\"T2\";\nFile=\"\";\n}\n"
    "Template\n{\nName=\"No key\";\nIdentifier=\"\";\nFile=\"\";\n}\n"
    "}\n" +
    Record("T1", "Membrane_2x12", "") +
    Record("T2", "Membrane 50", "Unit=3;\nxResolution=0.05;\nyResolution=0.05;\n");

// No resolution: a unit in pixels or a pixel size of 0 (or 1 by 1 pixels).
bool IsPixelResolutionOf(const ResUnit& u)
{
    return u.GetWidth() == 0 || u.GetHeight() == 0 ||
           (u.GetUnit() == XUNIT_PIXEL && u.GetWidth() == 1 && u.GetHeight() == 1);
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Positions of the grid's spots, "x,y " each.
std::string Positions(GridArray& grid)
{
    std::ostringstream s;
    for (const GridDot* d : gridtest::Dots(grid))
        s << d->GetPosition().X() << ',' << d->GetPosition().Y() << ' ';
    return s.str();
}

std::string Moved(GridArray& grid, int dx, int dy)
{
    std::ostringstream s;
    for (const GridDot* d : gridtest::Dots(grid))
        s << d->GetPosition().X() + dx << ',' << d->GetPosition().Y() + dy << ' ';
    return s.str();
}

class TemplatePanels : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        // The alignment and rating panels are other tests' business.
        for (int i = 0; i < int(ArrMeaPanel::COUNT); ++i) {
            kept.push_back(GetArrMeaPanelMaker(ArrMeaPanel(i)));
            RegisterArrMeaPanel(ArrMeaPanel(i), nullptr);
        }
        folder = m_dir / "config";
        std::filesystem::create_directories(folder);
        InitArrayConfigTables(S(folder));
        WriteBytes(GetGridTablePath().StdString(), kTable);
        control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test",
                                              ArrayMeasurementControl::NAME_FILTER);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        app.window->Show();
    }
    void TearDown() override
    {
        if (window && window->GetXEditor()) window->GetXEditor()->End(false);
        control->Terminate();
        for (int i = 0; i < int(ArrMeaPanel::COUNT); ++i)
            RegisterArrMeaPanel(ArrMeaPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }

    // An evaluation over the Gaussian spots, its image window shown and
    // active.
    XData* Open()
    {
        XData* data = SpotData(&values);
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
        return data;
    }
    PanelSelectTemplate* List() const { return control->GetSelectionPanel(); }
    SubPanelTemplate* Sub() const { return control->GetEditPanel()->GetSubPanel(); }
    SubPanelTemplate::TemplateField* Field(uint16_t id) const { return Sub()->GetField(id); }
    GridTemplateEditor* Placement() const
    {
        return window ? dynamic_cast<GridTemplateEditor*>(window->GetXEditor()) : nullptr;
    }
    const TemplatePositionInfo* Placed() const
    {
        GridTemplateEditor* editor = Placement();
        return editor ? static_cast<TemplatePositionInfo*>(editor->GetData()) : nullptr;
    }
    // "Fixed Templates", the named template chosen and OK.
    bool Choose(XData* data, const char* name)
    {
        if (!List()->IsVisible()) (void)control->ToggleTemplateSelection(data);
        const uint16_t at = List()->GetList()->GetEntryPos(S(name));
        if (at == SV::LISTBOX_ENTRY_NOTFOUND) return false;
        List()->GetList()->SelectEntryPos(at);
        List()->GetOKButton()->Click();
        return Placement() != nullptr;
    }
    // The text typed into the field as a user does.
    void Type(SV::Edit& field, const std::string& text)
    {
        app.window->ToTop();
        ASSERT_TRUE(
            SV::TestSupport::ProcessEventsUntil([&] { return app.window->IsActive(); }, 3000));
        field.GrabFocus();
        ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return field.HasFocus(); }, 3000));
        field.SetSelection(SV::Selection(0, 32767));
        ASSERT_TRUE(SV::TestSupport::TypeText(text.c_str()));
        SV::TestSupport::ProcessEvents();
    }

    std::vector<ArrMeaPanelMaker> kept;
    std::string folder;
    ArrayMeasurementControl* control = nullptr;
    XDocWin* window = nullptr;
    std::vector<uint16_t> values;
};

TEST_F(TemplatePanels, AStoredTemplateIsPlacedMovedByTypedOffsetsAndTakenOver)
{
    XData* data = Open();
    GridDocData& table = Table(data);
    const std::string fixture = Positions(table.GetArrayData());
    ASSERT_TRUE(Choose(data, "Membrane_2x12"));
    EXPECT_EQ(Placement()->Id(), GRID_EDITOR_TEMPLATE);
    EXPECT_FALSE(List()->IsVisible());

    // The edit panel alone, showing the placement in pixels.
    EXPECT_TRUE(control->GetEditPanel()->IsVisible());
    EXPECT_TRUE(control->GetEditPanel()->IsEnabled());
    EXPECT_FALSE(control->GetTemplatePanel()->IsVisible());
    EXPECT_EQ(control->GetEditPanel()->GetEditor(), Placement());
    const TemplatePositionInfo* shown = Placed();
    ASSERT_NE(shown, nullptr);
    const int32_t x = shown->GetPosition().X(), y = shown->GetPosition().Y();
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_X_OFFSET)->GetValue(), x);
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_Y_OFFSET)->GetValue(), y);
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_X_OFFSET)->GetMin(), -shown->GetTemplateSize().Width());
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_X_OFFSET)->GetMax(), shown->GetImageSize().Width());
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_DIAMETER)->GetValue(), 13) << "spots of radius 6";
    EXPECT_EQ(Sub()->GetUnitText(SubPanelTemplate::FIELD_X_OFFSET)->GetText(),
              XUnit::GetUnitString(XUNIT_PIXEL));
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_IMAGE_RES)->GetText().StdString(), "")
        << "no resolution shows as none";
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_ARRAY_RES)->GetText().StdString(), "");

    // Offsets typed: the template moves by them, nothing else changes.
    const TemplatePositionInfo::LSize size = shown->GetTemplateSize();
    Type(*Field(SubPanelTemplate::FIELD_X_OFFSET), std::to_string(x + 3));
    Type(*Field(SubPanelTemplate::FIELD_Y_OFFSET), std::to_string(y + 2));
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(Placed()->GetPosition(), TemplatePositionInfo::LPoint(x + 3, y + 2));
    EXPECT_EQ(Placed()->GetTemplateSize(), size) << "not rescaled";
    EXPECT_TRUE(IsPixelResolutionOf(Placed()->GetAppliedResolution()));
    EXPECT_DOUBLE_EQ(Placed()->GetSpotRadius(), 6.0);

    // OK: the grid is the template's, where it was moved to.
    control->GetEditPanel()->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_FALSE(control->GetEditPanel()->IsVisible());
    EXPECT_TRUE(control->GetTemplatePanel()->IsVisible());
    EXPECT_EQ(table.GetArrayData().GetGridName().StdString(), "Membrane_2x12");
    std::unique_ptr<GridData> expected = Grid();
    EXPECT_EQ(Positions(table.GetArrayData()), Moved(*expected, 3, 2));
    EXPECT_EQ(fixture, Positions(*expected)) << "the template is the fixture's layout";
}

TEST_F(TemplatePanels, AlignmentAndCalculationMeetNumpyAndUndoRestoresTheGrid)
{
    // The grid three pixels right and two down of its spots.
    XData* data = Open();
    GridDocData& table = Table(data);
    const std::string truth = Positions(table.GetArrayData());
    table.GetArrayData().MoveBy(GridEntry::Point(3, 2));
    table.GetArrayData().InitGrid(15);
    const std::string moved = Positions(table.GetArrayData());
    ASSERT_NE(moved, truth);
    // The faint spots pass a threshold just above the background.
    FilterAlignmentParameter align = table.GetArrayData().GetFilterAlignmentParameter();
    align.SetUseBkgThres(false);
    align.SetIntensity(110);
    table.GetArrayData().SetFilterAlignmentParameter(align);
    control->UpdatePanels();
    PanelMeaTemplate* panel = control->GetTemplatePanel();
    ASSERT_TRUE(panel->GetAlignCalcButton()->IsEnabled());
    const size_t undo = data->GetUndoBuffer().PastSize();
    panel->GetAlignCalcButton()->Click();
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), undo + 1) << "one undo step";
    ASSERT_EQ(table.GetRowCount(), 24);

    // numpy: each Gaussian's centre of mass above the flat background, and
    // the sum over each spot's circle.
    WriteBytes(m_dir / "img.u2",
               std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2));
    std::ostringstream centres;
    const std::unique_ptr<GridData> truthGrid = Grid();
    for (const GridDot* d : gridtest::Dots(*truthGrid))
        centres << d->GetPosition().X() << ' ' << d->GetPosition().Y() << '\n';
    WriteBytes(m_dir / "centres.txt", centres.str());
    const std::string out =
        Python(R"(
import sys
import numpy as np
w, h = int(sys.argv[2]), int(sys.argv[3])
img = np.fromfile(sys.argv[1], dtype="<u2").reshape(h, w).astype(float) - 100.0
for line in open(sys.argv[4]):
    cx, cy = (int(v) for v in line.split())
    win = np.clip(img[cy - 7:cy + 8, cx - 7:cx + 8], 0, None)
    ys, xs = np.mgrid[cy - 7:cy + 8, cx - 7:cx + 8]
    print(float((xs * win).sum() / win.sum()), float((ys * win).sum() / win.sum()))
)",
               std::string(m_dir / "img.u2") + " " + std::to_string(W) + " " + std::to_string(H) +
                   " " + std::string(m_dir / "centres.txt"));
    std::istringstream lines(out);
    std::vector<std::pair<double, double>> mass;
    double mx = 0, my = 0;
    while (lines >> mx >> my)
        mass.emplace_back(mx, my);
    const std::vector<GridDot*> dots = Spots(data);
    ASSERT_EQ(mass.size(), dots.size()) << "numpy ran: " << out;
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_LE(std::abs(dots[i]->GetPosition().X() - mass[i].first), 1.0) << i;
        EXPECT_LE(std::abs(dots[i]->GetPosition().Y() - mass[i].second), 1.0) << i;
        EXPECT_TRUE(dots[i]->IsCalculated()) << i;
    }
    // The "Integral" column: numpy's sum over the spot's circle.
    std::ostringstream runs;
    CircleLineListHashTable circles;
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        const GridDot* dot = table.GetRowDot(r);
        ImageLineList circle = circles.GetCircle(dot->GetValues(0).GetDiameter());
        circle.MoveBy(dot->GetPosition().X(), dot->GetPosition().Y());
        for (const ImageLineSegment& s : circle)
            runs << r << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
    }
    WriteBytes(m_dir / "runs.txt", runs.str());
    const auto raw = ImageOf(data)->GetImageRawData();
    std::string act;
    for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
        const double v = raw->GetLevelActivity(l);
        act.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    WriteBytes(m_dir / "img.act", act);
    std::ostringstream args;
    args << (m_dir / "img.u2") << ' ' << W << ' ' << H << ' ' << (m_dir / "img.act") << ' '
         << (m_dir / "runs.txt") << " 1e300";
    const auto rows = arraytest::Rows(arraytest::RunScript("pixel_stats.py", args.str()));
    ASSERT_EQ(rows.size(), 24u) << "numpy ran";
    for (int32_t r = 0; r < 24; ++r)
        EXPECT_EQ(Value(table, 4, r), std::stod(rows[size_t(r)][2])) << "Integral " << r;

    // Undo: the grid where it was before, its values gone with the
    // alignment.
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo());
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Positions(table.GetArrayData()), moved);
}

TEST_F(TemplatePanels, AnImportedTemplateFileIsPlacedFromItsFile)
{
    // A template file written by the framework's template export, entered
    // in the table with a file and no identifier.
    XData* source = SpotData();
    Table(source).GetArrayData().SetGridName(S("Exported"));
    const std::string file = m_dir / "membrane.vtf";
    ASSERT_TRUE(ExportXDataCommand(*source, S(file)).DoAction());
    GridTemplateList list;
    ASSERT_EQ(ReadTemplateNames(list), XERR_NONE);
    auto entry = std::make_shared<GridTemplate>();
    entry->SetName(S("From file"));
    entry->SetFile(S(file));
    list.AddEntry(entry);
    ASSERT_EQ(WriteTemplateNames(list), XERR_NONE);

    {
        GridData read;
        ASSERT_EQ(ReadTemplateFile(read, S(file)), XERR_NONE);
        ASSERT_NE(read.GetFieldMatrix(), nullptr) << "the file holds the grid";
    }
    XData* data = Open();
    GridDocData& table = Table(data);
    table.GetArrayData().MoveBy(GridEntry::Point(5, 5));
    table.GetArrayData().InitGrid(15);
    ASSERT_TRUE(Choose(data, "From file")) << (messages.empty() ? "" : messages[0]);
    control->GetEditPanel()->GetOKButton()->Click();
    EXPECT_EQ(table.GetArrayData().GetGridName().StdString(), "From file");
    EXPECT_EQ(Positions(table.GetArrayData()), Positions(*Grid()))
        << "placed where the file has it";

    // The result table's template import reads the same file (it once read
    // the evaluation file as if it were the grid alone).
    ASSERT_TRUE(doc->ImportDoc(*data, S(file), S(GridDoc::FILTER_TEMPLATE)));
    ASSERT_NE(Placement(), nullptr) << (messages.empty() ? "" : messages[0]);
    control->GetEditPanel()->GetOKButton()->Click();
    EXPECT_EQ(Positions(table.GetArrayData()), Positions(*Grid()));

    // A file that went away: its path in the error, nothing placed.
    std::filesystem::remove(file);
    messages.clear();
    EXPECT_FALSE(Choose(data, "From file"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
    EXPECT_TRUE(List()->IsVisible()) << "the list stays for another choice";
}

// The user's road for a template file: "Import..." in the template list
// dialog (the file chosen, the proposed name taken), the dialog closed and
// opened again, "Fixed Templates" listing the new entry, which is placed.
TEST_F(TemplatePanels, ATemplateImportedThroughTheListDialogIsListedAndPlaced)
{
    XData* source = SpotData();
    const std::string file = m_dir / "exported membrane.vtf";
    ASSERT_TRUE(ExportXDataCommand(*source, S(file)).DoAction());
    std::vector<std::string> shown;
    bool import = true;
    answers.OnDialog([&](SV::ModalDialog& d) {
        if (auto* list = dynamic_cast<DlgTemplateList*>(&d)) {
            if (import) {
                EXPECT_TRUE(list->PressButton(SV::RSC_PUSHBUTTON, 1));
            }
            shown.clear();
            for (uint16_t i = 0; i < list->GetListBox().GetEntryCount(); ++i)
                shown.push_back(list->GetListBox().GetEntry(i).StdString());
            d.EndDialog(SV::RET_OK);
        } else if (dynamic_cast<DlgTemplateName*>(&d)) {
            EXPECT_TRUE(d.PressButton(SV::RSC_OKBUTTON, 1));
        }
    });
    answers.OnFileDialog([&](SV::FileDialog& d) {
        d.SelectFile(S(file));
        EXPECT_TRUE(d.Accept());
    });
    ASSERT_TRUE(ShowTemplateListDialog());
    const std::vector<std::string> want{"Membrane_2x12", "Membrane 50", "No key",
                                        "exported membrane"};
    EXPECT_EQ(shown, want) << "the list with the new entry";
    import = false;
    (void)ShowTemplateListDialog();
    EXPECT_EQ(shown, want) << "the entry is still there when the dialog is opened again";

    XData* data = Open();
    GridDocData& table = Table(data);
    table.GetArrayData().MoveBy(GridEntry::Point(5, 5));
    table.GetArrayData().InitGrid(15);
    (void)control->ToggleTemplateSelection(data);
    ASSERT_TRUE(List()->IsVisible());
    std::vector<std::string> fixed;
    for (uint16_t i = 0; i < List()->GetList()->GetEntryCount(); ++i)
        fixed.push_back(List()->GetList()->GetEntry(i).StdString());
    EXPECT_EQ(fixed, want) << "Fixed Templates lists it";
    ASSERT_TRUE(Choose(data, "exported membrane")) << (messages.empty() ? "" : messages[0]);
    control->GetEditPanel()->GetOKButton()->Click();
    EXPECT_EQ(table.GetArrayData().GetGridName().StdString(), "exported membrane");
    EXPECT_EQ(Positions(table.GetArrayData()), Positions(*Grid()))
        << "placed where the exported grid lies";
}

TEST_F(TemplatePanels, TypingAnOffsetRescalesNoTemplateWhoseImageHasNoResolution)
{
    // A template made for 50 µm pixels on an image without resolution: it
    // is placed unscaled, and stays so when an offset is typed (the missing
    // resolution was once read back as 1 µm and rescaled it fifty-fold).
    XData* data = Open();
    ASSERT_TRUE(Choose(data, "Membrane 50"));
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_IMAGE_RES)->GetText().StdString(), "");
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_ARRAY_RES)->GetValue(), 500) << "50.0 µm";
    const TemplatePositionInfo::LSize size = Placed()->GetTemplateSize();
    const int32_t x = Placed()->GetPosition().X();
    Type(*Field(SubPanelTemplate::FIELD_X_OFFSET), std::to_string(x + 4));
    EXPECT_EQ(Placed()->GetPosition().X(), x + 4);
    EXPECT_EQ(Placed()->GetTemplateSize(), size);
    EXPECT_TRUE(IsPixelResolutionOf(Placed()->GetAppliedResolution()));
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_IMAGE_RES)->GetText().StdString(), "");

    // The user gives the image a resolution of 25 µm: the template doubles.
    Type(*Field(SubPanelTemplate::FIELD_IMAGE_RES), "25.0");
    const ResUnit& applied = Placed()->GetAppliedResolution();
    EXPECT_EQ(applied.GetUnit(), XUNIT_MM);
    EXPECT_DOUBLE_EQ(applied.GetWidth(), 0.025);
    EXPECT_NEAR(Placed()->GetTemplateSize().Width(), 2.0 * size.Width(), 2.0);
    EXPECT_EQ(Field(SubPanelTemplate::FIELD_IMAGE_RES)->GetValue(), 250);
}

TEST_F(TemplatePanels, ThePlacementFieldsInPixelsAndInMicrometres)
{
    // The sub-panel on its own: without resolution the offsets are pixels
    // and a diameter of 9 is a radius of 4; with one the unit is µm, the
    // resolutions read in tenths, and values the user leaves alone come back
    // as they were (42.33 µm is no whole tenth).
    XData* data = Open();
    (void)data;
    std::vector<TemplatePositionInfo> handed;
    struct Sink : SV::LinkHdl
    {
        std::vector<TemplatePositionInfo>* out;
        int32_t Hdl(TemplatePositionInfo* info)
        {
            out->push_back(*info);
            return 1;
        }
    } sink;
    sink.out = &handed;
    SubPanelTemplate sub(control->GetWindow(), *control, LINK(&sink, Sink, Hdl));
    control->GetEditPanel()->ActivateData(data);
    for (uint16_t id : {SubPanelTemplate::FIELD_IMAGE_RES, SubPanelTemplate::FIELD_ARRAY_RES}) {
        sub.GetField(id)->SetDecimalDigits(1);
        sub.GetField(id)->SetMin(10);
        sub.GetField(id)->SetMax(10000);
    }
    sub.Show();

    TemplatePositionInfo info;
    info.SetPosition(TemplatePositionInfo::LPoint(12, 7));
    info.SetImageSize(TemplatePositionInfo::LSize(160, 120));
    info.SetTemplateSize(TemplatePositionInfo::LSize(140, 100));
    info.SetSpotRadius(6);
    sub.SetPositionInfo(&info);
    EXPECT_TRUE(sub.IsEnabled());
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_X_OFFSET)->GetValue(), 12);
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_Y_OFFSET)->GetMin(), -100);
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_Y_OFFSET)->GetMax(), 120);
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_DIAMETER)->GetMax(), 160);
    EXPECT_TRUE(handed.empty()) << "showing is no change";
    Type(*sub.GetField(SubPanelTemplate::FIELD_DIAMETER), "9");
    ASSERT_FALSE(handed.empty());
    EXPECT_DOUBLE_EQ(handed.back().GetSpotRadius(), 4.0);
    EXPECT_EQ(handed.back().GetPosition(), TemplatePositionInfo::LPoint(12, 7));
    EXPECT_TRUE(IsPixelResolutionOf(handed.back().GetAppliedResolution()));
    EXPECT_TRUE(IsPixelResolutionOf(handed.back().GetTemplateResolution()));

    // 42.33 µm pixels (in mm) and a template of no common spot diameter.
    info.SetAppliedResolution(ResUnit(XUNIT_MM, 0.04233, 0.04233));
    info.SetTemplateResolution(ResUnit(XUNIT_MM, 0.02, 0.02));
    info.SetSpotRadius(-0.5);
    handed.clear();
    sub.SetPositionInfo(&info);
    EXPECT_EQ(sub.GetUnitText(SubPanelTemplate::FIELD_X_OFFSET)->GetText(),
              XUnit::GetUnitString(XUNIT_UM));
    // Regression: no common diameter showed the field's one-pixel minimum
    // (42.3 µm here, "20" µm on 20 µm pixels) as if it were the spots'.
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_DIAMETER)->GetText().StdString(), "")
        << "no diameter shown for spots of different diameters";
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_IMAGE_RES)->GetValue(), 423);
    EXPECT_EQ(sub.GetField(SubPanelTemplate::FIELD_ARRAY_RES)->GetValue(), 200);
    auto* x = sub.GetField(SubPanelTemplate::FIELD_X_OFFSET);
    EXPECT_EQ(GetPixelValue(*x, XLength(XUNIT_UM, 0.04233, 0.04233)), 12.0);
    // 20 pixels further right, typed in µm.
    Type(*x, x->CreateFieldText(DoubleToLong(32 * 42.33, x->GetDecimalDigits())).StdString());
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back().GetPosition().X(), 32);
    EXPECT_EQ(handed.back().GetAppliedResolution(), info.GetAppliedResolution())
        << "a resolution left alone keeps its value";
    EXPECT_EQ(handed.back().GetTemplateResolution(), info.GetTemplateResolution());
    EXPECT_DOUBLE_EQ(handed.back().GetSpotRadius(), -0.5) << "the spots keep their diameters";

    sub.SetPositionInfo(nullptr);
    EXPECT_FALSE(sub.IsEnabled());
}

TEST_F(TemplatePanels, TheListsErrorsAndItsCancel)
{
    XData* data = Open();
    // An entry without a key, or no selection: nothing happens.
    ASSERT_EQ(control->ToggleTemplateSelection(data), 1);
    EXPECT_FALSE(Choose(data, "No key"));
    List()->GetList()->SetNoSelection();
    List()->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_TRUE(List()->IsVisible());
    EXPECT_TRUE(messages.empty());

    // Opening while shown does not read the table again.
    WriteBytes(GetGridTablePath().StdString(), "ArrayTemplates\n{\n}\n");
    EXPECT_TRUE(List()->Open(data));
    EXPECT_EQ(List()->GetList()->GetEntryCount(), 3);

    // Cancel: the column as after any grid editor.
    List()->GetCancelButton()->Click();
    EXPECT_FALSE(List()->IsVisible());
    EXPECT_TRUE(control->GetTemplatePanel()->IsVisible());
    EXPECT_TRUE(control->GetMeasurementPanels().GetPanel(1)->IsVisible());
    EXPECT_TRUE(control->GetMeasurementPanels().GetPanel(1)->IsEnabled());

    // A table that cannot be read: its path shown, the list stays hidden.
    std::filesystem::remove(GetGridTablePath().StdString());
    std::filesystem::create_directory(GetGridTablePath().StdString());
    messages.clear();
    EXPECT_FALSE(List()->Open(data));
    EXPECT_FALSE(List()->IsVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(GetGridTablePath().StdString()), std::string::npos) << messages[0];
}

TEST_F(TemplatePanels, TheTemplatePanelAndTheFinalCalculationFollowTheGrid)
{
    XData* data = Open();
    GridDocData& table = Table(data);
    table.GetArrayData().SetGridName(S("My_grid_1"));
    control->UpdatePanels();
    PanelMeaTemplate* panel = control->GetTemplatePanel();
    EXPECT_EQ(panel->GetNameText()->GetText().StdString(), "My_grid_1");
    EXPECT_TRUE(panel->GetAlignCalcButton()->IsEnabled());

    // The name is drawn with blanks for '_': as "My grid 1" would be.
    auto grab = [&](const char* name, const char* file) {
        panel->GetNameText()->SetText(S(name));
        panel->GetNameText()->Invalidate();
        const std::string path = m_dir / file;
        EXPECT_TRUE(SV::TestSupport::GrabOutputToPng(*panel->GetNameText(), path.c_str()));
        return Bytes(path);
    };
    EXPECT_EQ(grab("My_grid_1", "a.png"), grab("My grid 1", "b.png"));
    EXPECT_NE(grab("My grid 1", "b.png"), grab("", "c.png")) << "the text is drawn";

    // "Final Calculation" (the slide study's last panel) on its own.
    PanelMeaCalculate calculate(*control);
    calculate.ActivateData(data);
    EXPECT_TRUE(calculate.GetButton()->IsEnabled()) << "nothing calculated yet";
    calculate.GetButton()->Click();
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    calculate.UpdatePanel();
    EXPECT_FALSE(calculate.GetButton()->IsEnabled()) << "every spot calculated";

    // A grid without spots: nothing to align or calculate.
    table.GetArrayData() = GridData();
    control->UpdatePanels();
    calculate.UpdatePanel();
    EXPECT_FALSE(panel->GetAlignCalcButton()->IsEnabled());
    EXPECT_FALSE(calculate.GetButton()->IsEnabled());
    calculate.ActivateData(nullptr);
    EXPECT_FALSE(calculate.GetButton()->IsEnabled());
}

// Regression: the name a GenePix list gives its template ("slide-two-
// channel.gal (12/28/2026)", two lines) was cut at its second line. The
// frame holds such names whole; a longer one ends in "..." within the frame,
// and the whole name is the control's tip.
TEST_F(TemplatePanels, TheTemplatesNameFitsItsFrame)
{
    XData* data = Open();
    GridDocData& table = Table(data);
    PanelMeaTemplate* panel = control->GetTemplatePanel();
    PanelMeaTemplate::TextControl& text = *panel->GetNameText();
    const SV::T_SIZE<short> size = text.GetOutputSizePixel();
    const SV::T_RECTANGLE<short> inner(5, 5, short(size.Width() - 6), short(size.Height() - 6));
    const auto linesHeight = [&](const SV::String& shown) {
        const SV::T_RECTANGLE<short> r = text.GetTextRect(inner, shown, SV::TEXT_DRAW_WORDBREAK);
        return r.IsEmpty() ? 0 : r.Bottom() - r.Top() + 1;
    };
    const int room = inner.Bottom() - inner.Top() + 1;
    for (const char* name : {"slide-two-channel.gal (12/28/2026)", "user defined",
                             "Human_Exonic_Evidence_Oligo_v2.gal (12/28/2026)"}) {
        SCOPED_TRACE(name);
        table.GetArrayData().SetGridName(S(name));
        control->UpdatePanels();
        std::string whole = name;
        std::replace(whole.begin(), whole.end(), '_', ' ');
        EXPECT_EQ(text.ShownText().StdString(), whole) << "shown whole";
        EXPECT_LE(linesHeight(text.ShownText()), room) << "within the frame";
        EXPECT_EQ(text.GetHelpText().StdString(), name);
    }
    const std::string longName =
        "A_very_long_array_list_name_of_a_supplier_with_its_revision_and_batch_number_"
        "and_more.gal (12/28/2026)";
    table.GetArrayData().SetGridName(S(longName));
    control->UpdatePanels();
    const std::string shown = text.ShownText().StdString();
    EXPECT_LE(linesHeight(text.ShownText()), room);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_GT(shown.size(), 40u) << "as much of the name as the frame holds";
    EXPECT_EQ(text.GetHelpText().StdString(), longName);
}

// The measurement road on the screen (tests/scripts/mea_trial.sh, with
// VEXA_ARRAY_MEA_TRIAL naming a folder, under an X display): the control's
// column and the membrane's image window are shown; window.txt tells where
// "Fixed Templates", the list's first entry, the list's OK, the x offset
// field, the edit panel's OK and "Alignment & Calculation" are, and the
// window system's input does the rest, a stage file after each step for
// the script's screenshots: the template chosen and placed (stage1.txt),
// the offset typed (stage2.txt), OK (stage3.txt), aligned and calculated
// (stage4.txt, the undo waiting for aligned.txt), undone (stage5.txt);
// shot.txt ends it.
TEST_F(TemplatePanels, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ARRAY_MEA_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_ARRAY_MEA_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    auto stage = [&](const char* name) { std::ofstream(folder / name) << "1\n"; };
    auto centre = [](const SV::Window& w) {
        return w.OutputToScreenPixel(
            SP(short(w.GetSizePixel().Width() / 2), short(w.GetSizePixel().Height() / 2)));
    };

    XData* data = Open();
    GridDocData& table = Table(data);
    const std::unique_ptr<GridData> truth = Grid();
    FilterAlignmentParameter align = table.GetArrayData().GetFilterAlignmentParameter();
    align.SetUseBkgThres(false);
    align.SetIntensity(110);
    app.window->SetPosPixel(SP(20, 20));
    app.window->SetSizePixel(SV::T_SIZE<short>(900, 900));
    app.window->Show();
    // The control's column at the main window's left, the image beside it.
    control->SetPosSizePixel(SP(0, 60), SV::T_SIZE<short>(200, 800));
    control->Show();
    // The image's grey levels (background 100 black, a spot's top white),
    // the overlays the modules draw and the running editor, as the image
    // documents paint them.
    auto* shown = dynamic_cast<ImageWindow*>(window);
    ASSERT_NE(shown, nullptr);
    shown->onPaint = [&](const SV::T_RECTANGLE<short>& rect) {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const int32_t v =
                    std::clamp((int32_t(values[size_t(y * W + x)]) - 100) / 4, 0, 255);
                shown->DrawPixel(
                    SP(short(x), short(y)),
                    SV::Color(uint16_t(v * 257), uint16_t(v * 257), uint16_t(v * 257)));
            }
        if (XApp* app = XApp::Get())
            app->PaintOverlays(shown->XId(), ImageOf(data)->GetOutput(), *data);
        if (XEditor* editor = shown->GetXEditor()) editor->Draw(rect);
    };
    window->SetPosPixel(SP(240, 80));
    window->SetOutputSizePixel(SV::T_SIZE<short>(W, H));
    window->Show();
    window->ToTop();
    app.window->ToTop();
    ProcessEventsUntil([] { return false; }, 800);

    XToolBox& tools = *control->GetTemplatePanel()->GetTools();
    const SV::T_RECTANGLE<short> item = tools.GetItemRect(PanelMeaTemplate::TOOL_FIXED_TEMPLATES);
    const SP toolAt = tools.OutputToScreenPixel(
        SP(short((item.Left() + item.Right()) / 2), short((item.Top() + item.Bottom()) / 2)));
    const SP entryAt = List()->GetList()->OutputToScreenPixel(SP(30, 8));
    const SP listOkAt = centre(*List()->GetOKButton());
    const SP fieldAt = centre(*Field(SubPanelTemplate::FIELD_X_OFFSET));
    const SP editOkAt = centre(*control->GetEditPanel()->GetOKButton());
    const SP alignAt = centre(*control->GetTemplatePanel()->GetAlignCalcButton());
    {
        std::ofstream(folder / "window.part") << toolAt.X() << ' ' << toolAt.Y() << '\n'
                                              << entryAt.X() << ' ' << entryAt.Y() << '\n'
                                              << listOkAt.X() << ' ' << listOkAt.Y() << '\n'
                                              << fieldAt.X() << ' ' << fieldAt.Y() << '\n'
                                              << editOkAt.X() << ' ' << editOkAt.Y() << '\n'
                                              << alignAt.X() << ' ' << alignAt.Y() << '\n';
    }
    std::filesystem::rename(folder / "window.part", folder / "window.txt");

    ASSERT_TRUE(ProcessEventsUntil([&] { return Placement() != nullptr; }, 120000))
        << "no template placed on the screen within two minutes";
    const int32_t x = Placed()->GetPosition().X();
    std::ofstream(folder / "offset.txt") << x + 3 << '\n';
    ProcessEventsUntil([] { return false; }, 300);
    stage("stage1.txt");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Placed() && Placed()->GetPosition().X() == x + 3; },
                                   120000))
        << "no offset typed on the screen within two minutes";
    ProcessEventsUntil([] { return false; }, 300);
    stage("stage2.txt");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Placement() == nullptr; }, 120000))
        << "the placement was not ended on the screen";
    EXPECT_EQ(Positions(table.GetArrayData()), Moved(*truth, 3, 0)) << "placed 3 pixels right";
    table.GetArrayData().SetFilterAlignmentParameter(align);
    const std::string placed = Positions(table.GetArrayData());
    ProcessEventsUntil([] { return false; }, 300);
    stage("stage3.txt");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated) == 24; },
        120000))
        << "not aligned and calculated on the screen";
    const std::vector<GridDot*> dots = Spots(data);
    const std::vector<GridDot*> want = gridtest::Dots(*truth);
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_LE(std::abs(dots[i]->GetPosition().X() - want[i]->GetPosition().X()), 1) << i;
        EXPECT_LE(std::abs(dots[i]->GetPosition().Y() - want[i]->GetPosition().Y()), 1) << i;
    }
    ProcessEventsUntil([] { return false; }, 300);
    stage("stage4.txt");
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "aligned.txt"); }, 60000))
        << "the aligned grid was not shot";
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo());
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Positions(table.GetArrayData()), placed) << "undo restores the placed grid";
    data->InvalidateWindow(data->GetMasterId());
    ProcessEventsUntil([] { return false; }, 500);
    stage("stage5.txt");
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return std::filesystem::exists(folder / "shot.txt"); }, 60000));
}

} // namespace VEXA_UNITY_ID
} // namespace
