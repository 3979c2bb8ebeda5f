// The distance report: the numbering of unnumbered distances (after stored
// numbers below 1 and round 32767), its four columns (all shown in a new
// report) and the distance unit, lengths in mm and in pixels (pixels alone
// without a pixel size), origin lines marked as such, "not def." for
// coincident ends and without a plate distance,
// the plane-normal angles of distances between spots against numpy's from
// the true spot positions, one row per distance after any number of
// changes, the selection shared with the image, the Edit menu's state and
// commands (select all, unselect, delete with undo), "Change Names..." with
// its prompts and a cancel, and the text export read by Python's csv.
#include "modules/crystallography/tests/cry_test_util.h"

#include "framework/data/x_command.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/table_print_panels.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/menu.h"
#include "platform/sv/resource.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

constexpr double kPi = 3.141592653589793;

class DistanceReport : public CryPlateTest
{
protected:
    DistanceReport()
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
    }
    // The distances given to the measurement data as the editor hands them over.
    std::shared_ptr<MeaDistanceOverlay> Draw(XData* data, LPoint a, LPoint b, short number = -32000)
    {
        auto line = Distance(a, b);
        line->SetNumber(number);
        Accept(data, line);
        return line;
    }
    // The text of a cell of the row of the i-th listed distance.
    static std::string Cell(XData* data, unsigned short id, int32_t i)
    {
        DistanceTableDocData* table = Report(data);
        const XColumn* c = table->GetColumns().ColumnById(id);
        if (!c) return "<no column>";
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        c->GetCellValue(i + 1, table->GetReportInterface(), cell);
        return cell.GetText().StdString();
    }
    static std::vector<short> Numbers(XData* data)
    {
        std::vector<short> n;
        for (const OverlayPtr& o : Report(data)->GetDistanceList())
            n.push_back(static_cast<const DistanceOverlay*>(o.get())->GetNumber());
        return n;
    }

    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
};

TEST_F(DistanceReport, UnnumberedDistancesGetTheNextNumber)
{
    // 3, none, 5 become 3, 4, 5; none then 1 become 1 and 1; angles and
    // origin lines are listed only when they are distances.
    XData* data = OpenPlate();
    Draw(data, {10, 10}, {50, 10}, 3);
    Draw(data, {10, 20}, {50, 20});
    Draw(data, {10, 30}, {50, 30}, 5);
    Accept(data, std::make_shared<AngleOverlay>());
    Accept(data, OriginLine({0, 0}, {9, 9}));
    Report(data)->UpdateDistanceList();
    EXPECT_EQ(Numbers(data), (std::vector<short>{3, 4, 5, 6})) << "the origin line is a distance";
    EXPECT_EQ(Report(data)->NextDistanceNumber(), 7);
    EXPECT_EQ(Cell(data, 4, 3), "origin line") << "and its row says what it is";
    static_cast<DistanceOverlay*>(Report(data)->GetDistanceList()[3].get())
        ->SetName(SV::String("beam stop"));
    EXPECT_EQ(Cell(data, 4, 3), "beam stop (origin line)");
    EXPECT_EQ(Cell(data, 4, 0), "") << "a distance shows its name alone";

    // Stored numbers: those below 1 count as well, and 16-bit numbers wrap
    // round after 32767.
    struct Case
    {
        std::vector<short> stored; // -32000: none
        std::vector<short> numbered;
    } cases[] = {
        {{-32000, 1}, {1, 1}},
        {{-7, -32000}, {-7, -6}},
        {{-32000, -32000}, {1, 2}},
        {{0, -32000}, {0, 1}},
        {{32766, -32000, -32000}, {32766, 32767, -32768}},
    };
    for (const Case& c : cases) {
        XData* other = OpenPlate();
        int32_t y = 10;
        for (short number : c.stored) {
            y += 10;
            Draw(other, {10, y}, {50, y}, number);
        }
        Report(other)->UpdateDistanceList();
        EXPECT_EQ(Numbers(other), c.numbered) << c.stored.front();
    }
}

TEST_F(DistanceReport, ColumnsLengthsAndUnits)
{
    // A new report shows all four columns: "No", "Name", "Distance" and
    // "Flaechennormalenwinkel" (what the report is for); the distance
    // column's unit is the measurement data's; 200 pixels of 0.05 mm are
    // 10.00 mm (the decimals one pixel needs), and 200.0 in pixels.
    XData* data = OpenPlate(400, 300, 0.05);
    Mea(data)->SetDistanceUnit(XUNIT_MM);
    const ReportColumns& columns = Report(data)->GetColumns();
    ASSERT_EQ(columns.GetCount(), 4);
    struct Expect
    {
        unsigned short id;
        const char* name;
        bool shown;
    } expect[] = {{1, "No", true},
                  {4, "Name", true},
                  {2, "Distance", true},
                  {3, "Flaechennormalenwinkel", true}};
    for (int i = 0; i < 4; ++i) {
        const XColumn* c = columns.GetEntry(i).get();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Id(), expect[i].id) << i;
        EXPECT_EQ(c->GetName().StdString(), expect[i].name);
        EXPECT_EQ((c->GetFlags() & 0x104) == 4, expect[i].shown) << expect[i].name;
    }
    EXPECT_EQ(columns.ColumnById(2)->GetHeader().StdString(), "Distance [mm]");

    auto line = Distance({0, 0}, {0, 0});
    line->SetDistance(DPoint(100, 100), DPoint(300, 100));
    line->SetUnit(XUNIT_MM);
    Accept(data, line);
    Report(data)->UpdateDistanceList();
    EXPECT_EQ(Cell(data, 2, 0), "10.00");
    line->SetUnit(XUNIT_PIXEL);
    EXPECT_EQ(Cell(data, 2, 0), "200.0");
    Mea(data)->SetDistanceUnit(XUNIT_UM);
    EXPECT_EQ(columns.ColumnById(2)->GetHeader().StdString(), "Distance [\xB5m]")
        << "message 2 brings the new unit";
    // A unit set while the table does not observe the measurement data
    // reaches the header at the next rebuild of the rows.
    Mea(data)->DetachObserver(Report(data));
    Mea(data)->SetDistanceUnit(XUNIT_MM);
    Mea(data)->AttachObserver(Report(data));
    EXPECT_EQ(columns.ColumnById(2)->GetHeader().StdString(), "Distance [\xB5m]");
    Report(data)->Invalidate(false);
    (void)Report(data)->GetRowCount();
    EXPECT_EQ(columns.ColumnById(2)->GetHeader().StdString(), "Distance [mm]");

    // Without a pixel size a length is known in pixels only: the header and
    // the cells say pixels, as the image's label does, whatever the unit.
    XData* plain = OpenPlate();
    Mea(plain)->SetDistanceUnit(XUNIT_MM);
    auto other = Distance({0, 0}, {0, 0});
    other->SetDistance(DPoint(10, 10), DPoint(140, 10));
    Accept(plain, other);
    Report(plain)->Invalidate(false);
    (void)Report(plain)->GetRowCount();
    EXPECT_EQ(other->GetUnit(), XUNIT_MM);
    EXPECT_EQ(Report(plain)->GetColumns().ColumnById(2)->GetHeader().StdString(),
              "Distance [pixel]");
    EXPECT_EQ(Cell(plain, 2, 0), "130.0");
}

TEST_F(DistanceReport, regressionALengthShowsTheDecimalsOnePixelNeeds)
{
    // The distance column showed one decimal whatever the pixel: at 50 um
    // a distance of 101 pixels and one of 102 both read 5.1 mm. Each row
    // shows its length (n pixels times the pixel size, the known truth) to
    // the decimals that tell one pixel more from one less, in its own unit.
    struct Case
    {
        double pixel; // mm
        short unit;
        double perMm;     // units a millimetre
        const char* text; // 101 pixels
    } cases[] = {
        {0.05, XUNIT_MM, 1, "5.05"},  {0.025, XUNIT_MM, 1, "2.53"},
        {0.01, XUNIT_MM, 1, "1.01"},  {0.007, XUNIT_MM, 1, "0.707"},
        {0.1, XUNIT_CM, 0.1, "1.01"}, {0.05, XUNIT_UM, 1000, "5050.0"},
        {0.2, XUNIT_MM, 1, "20.2"},   {0.0254, XUNIT_INCH, 1 / 25.4, "0.101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel) + " mm, unit " + std::to_string(c.unit));
        XData* data = OpenPlate(400, 300, c.pixel);
        Mea(data)->SetDistanceUnit(c.unit);
        std::vector<std::string> shown;
        for (int n : {101, 102}) {
            auto line = Distance({0, 0}, {0, 0});
            line->SetDistance(DPoint(10, 10 + n), DPoint(10 + n, 10 + n));
            line->SetUnit(c.unit);
            Accept(data, line);
        }
        Report(data)->UpdateDistanceList();
        for (int32_t i = 0; i < 2; ++i) {
            shown.push_back(Cell(data, 2, i));
            const double truth = (101 + i) * c.pixel * c.perMm;
            const size_t point = shown.back().find('.');
            const int decimals =
                point == std::string::npos ? 0 : int(shown.back().size() - point - 1);
            EXPECT_NEAR(std::stod(shown.back()), truth, 0.5 * std::pow(10.0, -decimals) + 1e-9)
                << shown.back();
        }
        EXPECT_EQ(shown[0], c.text);
        EXPECT_NE(shown[0], shown[1]) << "one pixel more reads more";
    }
}

TEST_F(DistanceReport, AnglesOfDistancesBetweenSpotsAgreeWithNumpy)
{
    // Spots at sub-pixel places around the origin; the distances join the
    // pixels nearest to them; a plate 80 mm away, pixels of 0.1 mm. The
    // angles shown agree with numpy's from the true places within 2e-3 rad.
    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy";
    XData* data = OpenPlate(1000, 1000, 0.1);
    const DPoint origin(501.3, 488.7);
    Coord(data)->SetOrigin(origin);
    Crystallo(data)->SetDistance(80, XUNIT_MM);
    std::vector<DPoint> spots;
    for (int i = 0; i < 12; ++i) {
        const double r = 60 + 30 * i, w = 0.9 * i;
        spots.push_back(origin + DPoint(r * std::cos(w) + 0.23, r * std::sin(w) - 0.31));
    }
    std::vector<std::string> args = {Exact(origin.X()), Exact(origin.Y())};
    for (size_t i = 0; i + 1 < spots.size(); ++i) {
        const LPoint a(int32_t(std::lround(spots[i].X())), int32_t(std::lround(spots[i].Y())));
        const LPoint b(int32_t(std::lround(spots[i + 1].X())),
                       int32_t(std::lround(spots[i + 1].Y())));
        Draw(data, a, b);
        for (const DPoint& p : {spots[i], spots[i + 1]}) {
            args.push_back(Exact(p.X()));
            args.push_back(Exact(p.Y()));
        }
    }
    const char* reference = R"(
import numpy as np, sys
v = [float(a) for a in sys.argv[1:]]
o, D = np.array(v[:2]), 800.0
for x1, y1, x2, y2 in np.array(v[2:]).reshape(-1, 4):
    n = []
    for p in (np.array([x1, y1]) - o, np.array([x2, y2]) - o):
        t, a = 0.5 * np.arctan2(np.hypot(*p), D), np.arctan2(p[1], p[0])
        n.append(np.array([t * np.cos(a), t * np.sin(a), 1.0]))
    c = abs(n[0] @ n[1]) / np.linalg.norm(n[0]) / np.linalg.norm(n[1])
    print(repr(float(np.arccos(min(c, 1.0)))))
)";
    std::istringstream out(RunPython(python, reference, args));
    Report(data)->UpdateDistanceList();
    // The angle column's formatter shows degrees.
    for (int32_t i = 0; i + 1 < int32_t(spots.size()); ++i) {
        double expected = -1;
        out >> expected;
        const std::string text = Cell(data, 3, i);
        const double shown = std::atof(text.c_str()) * kPi / 180;
        EXPECT_NEAR(shown, expected, 2e-3) << "distance " << i << ": " << text;
    }
}

TEST_F(DistanceReport, NoAngleWithoutPlateDistanceOrLength)
{
    // The plate distance starts at 0 m: "not def." (not π/4); coincident
    // ends have angle 0, shown "not def." too; without the crystallography
    // extension there is no angle either.
    XData* data = OpenPlate(400, 300, 0.1);
    Draw(data, {100, 100}, {300, 200});
    Draw(data, {150, 150}, {150, 150});
    Report(data)->UpdateDistanceList();
    EXPECT_EQ(Cell(data, 3, 0), "not def.");
    Crystallo(data)->SetDistance(80, XUNIT_MM);
    EXPECT_NE(Cell(data, 3, 0), "not def.") << "message 8 of part 92 asks anew";
    EXPECT_EQ(Cell(data, 3, 1), "not def.");
    app.ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::CLOSING));
    data->DeleteData(92);
    Report(data)->GetDistanceReport().ForgetPlate();
    EXPECT_EQ(Cell(data, 3, 0), "not def.") << "no crystallography data";
}

TEST_F(DistanceReport, EachDistanceInExactlyOneRow)
{
    // Any number of changes: the rows are built from the list rebuilt at
    // their start, once per distance; a deleted one leaves its row.
    XData* data = OpenPlate();
    DistanceTableDocData* table = Report(data);
    Draw(data, {10, 10}, {50, 10});
    Draw(data, {10, 20}, {50, 20});
    for (int i = 0; i < 2; ++i)
        Mea(data)->MsgToObservers(8, 0);
    table->Invalidate(false);
    EXPECT_EQ(table->GetRowCount(), 2);
    Draw(data, {10, 30}, {50, 30});
    table->Invalidate(false);
    EXPECT_EQ(table->GetRowCount(), 3);
    Mea(data)->GetList().erase(Mea(data)->GetList().begin());
    table->Invalidate(false);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(Cell(data, 1, 0), "2");
}

TEST_F(DistanceReport, SelectionAndTheEditMenu)
{
    // A row selected in the table selects its distance on the image; "Select
    // All" and "Unselect" work on the listed distances and are enabled as
    // the Edit menu says; "Delete" removes the selected distances (and only
    // them) as one step that undo brings back.
    XData* data = OpenPlate();
    DistanceTableDocData* table = Report(data);
    auto a = Draw(data, {10, 10}, {50, 10});
    auto b = Draw(data, {10, 20}, {50, 20});
    auto angle = std::make_shared<AngleOverlay>();
    Accept(data, angle);
    table->Invalidate(false);
    a->SetSelected(false);
    b->SetSelected(false);
    angle->SetSelected(false);
    ASSERT_EQ(table->GetRowCount(), 2);
    table->GetReportInterface()->DoSelectCell(*table->GetColumns().GetEntry(0).get(), 1, true);
    EXPECT_TRUE(a->IsSelected()) << "the row's distance";
    EXPECT_EQ(table->GetRowSelCount(), 1);

    SV::Menu edit;
    for (uint16_t id = 1203; id <= 1209; ++id)
        edit.InsertItem(id, SV::String("item"));
    (void)table->EditActivate(&edit);
    for (uint16_t id : {1203, 1204, 1205})
        EXPECT_FALSE(edit.IsItemEnabled(id)) << id;
    for (uint16_t id : {1206, 1207, 1208, 1209})
        EXPECT_TRUE(edit.IsItemEnabled(id)) << id;
    (void)table->EditSelect(nullptr);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(angle->IsSelected()) << "only the listed distances";
    (void)table->EditActivate(&edit);
    EXPECT_FALSE(edit.IsItemEnabled(1207)) << "every row selected";
    (void)table->EditUnselect(nullptr);
    EXPECT_EQ(table->GetRowSelCount(), 0);
    (void)table->EditActivate(&edit);
    EXPECT_FALSE(edit.IsItemEnabled(1206));

    b->SetSelected(true);
    angle->SetSelected(true);
    UndoBuffer& undo = data->GetUndoBuffer();
    const size_t steps = undo.PastSize();
    (void)table->EditDelete(nullptr);
    ASSERT_EQ(Mea(data)->GetList().size(), 2u);
    EXPECT_EQ(Mea(data)->GetList()[0], a) << "the unselected distance stays";
    EXPECT_EQ(Mea(data)->GetList()[1], angle) << "the angle is not listed, so not deleted";
    table->Invalidate(false);
    EXPECT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(undo.PastSize(), steps + 1);
    undo.Undo();
    EXPECT_EQ(Mea(data)->GetList().size(), 3u) << "undo brings the distance back";
}

TEST_F(DistanceReport, ChangeNamesAsksForEachSelectedDistance)
{
    // Disabled without a selected row; with distances 2 and 4 selected the
    // dialog comes twice, first for 2; cancelling the second keeps the
    // first name; the names mark the evaluation changed.
    XData* data = OpenPlate();
    DistanceTableDocData* table = Report(data);
    std::vector<std::shared_ptr<MeaDistanceOverlay>> lines;
    for (int i = 1; i <= 4; ++i)
        lines.push_back(Draw(data, {10, 10 * i}, {60, 10 * i}, short(i)));
    for (auto& l : lines)
        l->SetSelected(false);
    table->Invalidate(false);
    SV::Menu context;
    context.InsertItem(3305, SV::String("Select Columns..."));
    context.InsertItem(2050, SV::String("Change Names..."));
    ASSERT_TRUE(report->InitBackMenu(3200, &context));
    EXPECT_FALSE(context.IsItemEnabled(2050));
    lines[1]->SetSelected(true);
    lines[3]->SetSelected(true);
    ASSERT_TRUE(report->InitBackMenu(3200, &context));
    EXPECT_TRUE(context.IsItemEnabled(2050));

    std::vector<std::string> prompts;
    answers.OnDialog([&](SV::ModalDialog& d) {
        prompts.push_back(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 1)->GetText().StdString());
        if (prompts.size() == 1) {
            d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(SV::String("(200) reflex"));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        } else {
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
        }
    });
    data->ClearDirty();
    EXPECT_EQ(report->Command(2050), 1);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "Set name of 2. distance to");
    EXPECT_EQ(prompts[1], "Set name of 4. distance to");
    EXPECT_EQ(lines[1]->GetName().StdString(), "(200) reflex");
    EXPECT_TRUE(lines[3]->GetName().IsEmpty()) << "cancelled";
    EXPECT_EQ(Cell(data, 4, 1), "(200) reflex");
    EXPECT_TRUE(data->IsDirty()) << "a new name is a change of the evaluation";
    EXPECT_FALSE(report->CmdNameDistances(nullptr));
}

TEST_F(DistanceReport, TheTextExportReadByCsv)
{
    // "Table ASCII File": the shown columns with a header row and a row per
    // distance, as Python's csv reads it.
    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no Python";
    XData* data = OpenPlate();
    auto a = Draw(data, {10, 10}, {50, 10});
    a->SetName(SV::String("Alpha"));
    auto b = Draw(data, {10, 20}, {90, 20});
    b->SetName(SV::String("Beta"));
    Report(data)->Invalidate(false);
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    const std::string file = dir / "distances.txt";
    ASSERT_TRUE(report->ExportDoc(*data, S(file), S("Table ASCII File")));
    ASSERT_TRUE(std::filesystem::exists(file)) << (messages.empty() ? "" : messages.front());
    const char* read = R"(
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1], encoding='cp1252'), delimiter='\t') if r]
head = next(i for i, r in enumerate(rows) if 'No' in r)
no, name = rows[head].index('No'), rows[head].index('Name')
print(' '.join(r[no] + ':' + r[name] for r in rows[head + 1:]))
)";
    EXPECT_EQ(RunPython(python, read, {file}), "1:Alpha 2:Beta\n");
}

TEST_F(DistanceReport, ItsOwnPrintEntryAndWindowIcon)
{
    // The print dialog asks every document for its entry (preview panel
    // 1010): the report has one of its own, "Distance Report Options", and
    // the preview's page setup 1000; its window shows the report's picture
    // rather than the toolkit's.
    SV::Window parent(nullptr);
    std::unique_ptr<DlgPanelWindow> entry(report->GetPanelWindow(&parent, 50, 1010));
    auto* reduced = dynamic_cast<TableReducedPrintSetup*>(entry.get());
    ASSERT_TRUE(reduced);
    ASSERT_TRUE(reduced->GetCheckPrint(0));
    EXPECT_EQ(reduced->GetCheckPrint(0)->GetText().StdString(), "Distance Report Options");
    std::unique_ptr<DlgPanelWindow> setup(report->GetPanelWindow(&parent, 50, 1000));
    EXPECT_TRUE(dynamic_cast<TablePrintSetup*>(setup.get()));
    EXPECT_FALSE(report->GetPanelWindow(&parent, 50, 1020));

    SV::ResMgr* previous = report->SetResManager();
    const SV::Bitmap icon(report->MakeResId(3000).SetRT(SV::RSC_ICON));
    SV::Resource::SetResManager(previous);
    EXPECT_FALSE(icon.IsEmpty()) << "the window icon is the report's own";
}

} // namespace VEXA_UNITY_ID
} // namespace
