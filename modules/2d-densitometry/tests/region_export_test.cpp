// The region report's export on save and its clipboard copy, read back by
// Python's csv module and compared cell by cell with the report's own
// cells: the rows chosen group by group (header line, regions, sum,
// remainder, total, group 0 or not), and the settings' defaults and the
// completion of parameter sets from older files.
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "base/param/parameter_set.h"
#include "framework/data/ascii_export_parameter.h"
#include "framework/data/default_parameter.h"
#include "modules/2d-densitometry/region_report_export_panels.h"
#include "platform/sv/button.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;
using Param = RegionReportConfiguredExportParameter;

// Compares a delimited file with the expected cells (one row a line, cells
// separated by the unit separator 0x1f) through csv; prints "ok" or the
// first difference.
const char* kCompare = R"(
import csv, sys
sep = sys.argv[3]
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    got = [r if r else [''] for r in csv.reader(f, delimiter=sep)]
with open(sys.argv[2], encoding='latin-1') as f:
    want = [l.rstrip('\n').split('\x1f') for l in f]
got = got[int(sys.argv[4]):]
if len(got) != len(want):
    print('rows', len(got), len(want)); sys.exit()
for i, (g, w) in enumerate(zip(got, want)):
    if g != w:
        print('row', i, g, w); sys.exit()
print('ok')
)";

class RegionExport : public RegionTableTest
{
protected:
    // Regions in groups 0, 1 and 2, group 1 with a total region, sums,
    // remainders and totals shown.
    RegionDocData& Fixture(XData*& data)
    {
        data = NewData(regiontest::RandomImage(80, 60, 9));
        RegionDocData& table = *Table(data);
        table.GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_REMAINDER |
                                                      GRPFLAG_TOTAL);
        const struct
        {
            LRect rect;
            uint16_t group;
            uint32_t flags;
        } placed[] = {
            {LRect(2, 2, 10, 10), 0, 0},  {LRect(12, 2, 20, 12), 1, 0},
            {LRect(22, 2, 30, 14), 1, 0}, {LRect(32, 2, 60, 30), 1, REGFLAG_TOTAL_REGION},
            {LRect(2, 40, 12, 50), 2, 0},
        };
        for (const auto& p : placed) {
            auto r = Box(p.rect, 0, p.group);
            r->AddFlags(p.flags);
            EXPECT_TRUE(table.AddRegion(r));
        }
        table.GetRegionList().GetGroups().GetGroup(1)->SetName(SV::String("Liver; left"));
        table.Update(REGCHG_RECALIBRATE);
        return table;
    }

    // The cells of the row in the export's columns, as the report gives them.
    static std::string Expected(RegionDocData& table, const Param& p, const RegionData& r)
    {
        std::string line;
        bool first = true;
        for (const auto& c : p.GetColumnList()) {
            if (!c || (c->GetFlags() & (XColumn::COL_VISIBLE | XColumn::COL_DISABLED)) !=
                          XColumn::COL_VISIBLE)
                continue;
            const XColumn* live = table.GetColumns().ColumnById(c->Id());
            if (!live) continue;
            CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
            live->GetCellValue(r.GetId(), table.GetReportInterface(), cell);
            if (!first) line += '\x1f';
            first = false;
            line += cell.GetText().StdString();
        }
        return line;
    }

    // The expected lines of the export for the settings, group by group.
    static std::string ExpectedExport(RegionDocData& table, const Param& p)
    {
        std::ostringstream s;
        RegionList& list = table.GetRegionList();
        for (const auto& group : list.GetGroups()) {
            RegionGroup& g = *group;
            if (g.GetNumber() == 0 && !p.GetExportGroup0()) continue;
            if (p.GetExportHeaderRows()) s << g.GetName().StdString() << '\n';
            if (p.GetExportRegionRows())
                for (int32_t i = 0; i < table.GetRowCount(); ++i) {
                    const RegionData* r = RegionList::GetRecordAtRow(table.GetRowDataAtIndex(i));
                    if (r && r->GetGroupNumber() == g.GetNumber() &&
                        !r->HasSomeFlags(REGMASK_COMPUTED))
                        s << Expected(table, p, *r) << '\n';
                }
            if (p.GetExportSumRows()) s << Expected(table, p, g.GetSumRow()) << '\n';
            if (g.HasTotal()) {
                if (p.GetExportRemainderRows())
                    s << Expected(table, p, g.GetRemainderRow()) << '\n';
                if (p.GetExportTotalRows()) s << Expected(table, p, *g.GetTotal()) << '\n';
            }
        }
        return s.str();
    }
};

TEST_F(RegionExport, RowsChosenGroupByGroupAsCsvReadsThem)
{
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    Param p(table.GetTableExportParameter());
    p.SetAutoExportSetting(1);
    p.SetWithParameter(false);
    p.SetWithProperties(false);
    p.SetWithTableHeader(false);
    AsciiExportParameter ascii = p.GetAsciiExportParameter();
    ascii.SetListCode(2);
    ascii.SetDecimalCode(0);
    p.SetAsciiExportParameter(ascii);
    ASSERT_EQ(p.GetAsciiExportParameter().GetListSeparator(), ';');

    struct Case
    {
        bool regions, header, sum, total, remainder, group0;
    } cases[] = {
        {true, false, true, false, false, true}, // the defaults
        {true, true, true, true, true, true},
        {false, true, false, true, false, false},
        {true, false, false, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        p.SetExportRegionRows(c.regions);
        p.SetExportHeaderRows(c.header);
        p.SetExportSumRows(c.sum);
        p.SetExportTotalRows(c.total);
        p.SetExportRemainderRows(c.remainder);
        p.SetExportGroup0(c.group0);
        table.SetTableExportParameter(p);
        const std::string base = m_dir / ("gel" + std::to_string(++n));
        ASSERT_TRUE(doc->ExportDoc(*data, S(base + ".vdx"), S("VEXA Data Format")));
        const std::string file = base + "." + doc->GetName().StdString() + ".txt";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const std::string want = m_dir / ("want" + std::to_string(n) + ".txt");
        ASSERT_TRUE(VexaTest::WriteFile(want, ExpectedExport(table, p)));
        EXPECT_EQ(Python(kCompare, "'" + file + "' '" + want + "' ';' 0"), "ok\n") << "case " << n;
    }
}

TEST_F(RegionExport, TheClipboardCopyAsCsvReadsIt)
{
    // "Copy Content" of the selected rows: after the document's properties
    // the header line and the rows, tab separated, as the report's cells.
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    table.SelectAllRows();
    ASSERT_EQ(table.EditCopyContent(nullptr), 1);
    const std::string text = SV::Clipboard::PasteString().StdString();
    const size_t header = text.find("No\tGrp\t");
    ASSERT_NE(header, std::string::npos) << text;
    const std::string copied = m_dir / "copied.txt";
    ASSERT_TRUE(VexaTest::WriteFile(copied, text.substr(header)));

    std::ostringstream want;
    for (int32_t i = 0; i < table.GetRowCount(); ++i) {
        const RegionData* r = RegionList::GetRecordAtRow(table.GetRowDataAtIndex(i));
        ASSERT_NE(r, nullptr);
        bool first = true;
        for (const auto& c : table.GetColumns()) {
            if (!c || !c->IsVisible() || c->IsDisabled()) continue;
            CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
            c->GetCellValue(r->GetId(), table.GetReportInterface(), cell);
            if (!first) want << '\x1f';
            first = false;
            want << cell.GetText().StdString();
        }
        want << '\n';
    }
    const std::string wanted = m_dir / "wanted.txt";
    ASSERT_TRUE(VexaTest::WriteFile(wanted, want.str()));
    EXPECT_EQ(Python(kCompare, "'" + copied + "' '" + wanted + "' '\t' 1"), "ok\n");
}

TEST_F(RegionExport, DefaultsAndCompletion)
{
    // A new table writes region and sum rows of every group, group 0 too.
    Param fresh(S("Region Table"), XID_REGION_TABLE);
    EXPECT_TRUE(fresh.GetExportRegionRows());
    EXPECT_FALSE(fresh.GetExportHeaderRows());
    EXPECT_TRUE(fresh.GetExportSumRows());
    EXPECT_FALSE(fresh.GetExportTotalRows());
    EXPECT_FALSE(fresh.GetExportRemainderRows());
    EXPECT_TRUE(fresh.GetExportGroup0());
    EXPECT_EQ(fresh.GetParameterCount(), 13);

    // A stored collection of the table entries alone is completed to 13.
    TableConfiguredExportParameter plain(S("Region Table"), XID_REGION_TABLE, 7);
    plain.SetAutoExportSetting(1);
    const Param completed = Param::Completed(plain);
    EXPECT_EQ(completed.GetParameterCount(), 13);
    EXPECT_EQ(completed.GetAutoExportSetting(), 1);
    EXPECT_TRUE(completed.GetExportRegionRows());
    EXPECT_FALSE(completed.GetExportTotalRows());
}

TEST_F(RegionExport, PanelsShowAndKeepTheRowChoices)
{
    // The set-up panel's five boxes are the entries 7, 9, 10, 11 and 12;
    // saving keeps the header-line choice, which has no box; a parameter
    // set without region export settings gets all 13 entries; the view
    // shows "yes" or "no".
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    Param p(table.GetTableExportParameter());
    p.SetExportHeaderRows(true);
    table.SetTableExportParameter(p);
    SV::Window* parent = app.GetAppWin();
    ASSERT_NE(parent, nullptr);

    std::unique_ptr<DlgPanelWindow> panel(
        doc->CreatePanelWindow(parent, -1, RegionDoc::PANEL_EXPORT_SETUP));
    auto* setup = dynamic_cast<RegionReportAutoExportSetup*>(panel.get());
    ASSERT_NE(setup, nullptr);
    setup->InitFromXData(*data);
    const bool defaults[] = {true, true, false, false, true};
    for (int i = 0; i < RegionReportAutoExportSetup::CHOICES; ++i)
        EXPECT_EQ(setup->GetChoiceBox(i)->IsChecked(), defaults[i]) << i;
    setup->GetChoiceBox(0)->Check(false); // "Region Row"
    setup->GetChoiceBox(2)->Check(true);  // "Total Row"
    setup->SaveToXData(*data);
    const Param saved(table.GetTableExportParameter());
    EXPECT_FALSE(saved.GetExportRegionRows());
    EXPECT_TRUE(saved.GetExportTotalRows());
    EXPECT_TRUE(saved.GetExportHeaderRows()) << "no box: kept";

    ParameterSet set(S("Settings"), 1);
    setup->GetParameter(set);
    const Param stored(set.GetParameterForId(XID_REGION_TABLE));
    EXPECT_EQ(stored.GetParameterCount(), 13);
    EXPECT_FALSE(stored.GetExportRegionRows());
    EXPECT_TRUE(stored.GetExportTotalRows());

    std::unique_ptr<DlgPanelWindow> viewPanel(
        doc->CreatePanelWindow(parent, -1, RegionDoc::PANEL_EXPORT_VIEW));
    auto* view = dynamic_cast<RegionReportAutoExportView*>(viewPanel.get());
    ASSERT_NE(view, nullptr);
    view->SetParams(Param(S(""), XID_REGION_TABLE));
    const char* labels[] = {"Region Row:", "Sum Row:", "Total Row: ", "Remainder Row:", "Group 0:"};
    const char* values[] = {"yes", "yes", "no", "no", "yes"};
    for (int i = 0; i < RegionReportAutoExportSetup::CHOICES; ++i) {
        EXPECT_EQ(view->GetChoiceLabel(i).StdString(), labels[i]);
        EXPECT_EQ(view->GetChoiceValue(i).StdString(), values[i]);
    }
    view->InitFromXData(*data);
    EXPECT_EQ(view->GetChoiceValue(0).StdString(), "no");
    EXPECT_EQ(view->GetChoiceValue(2).StdString(), "yes");
}

TEST(RegionExportPanels, RegressionTheDialogsButtonsStayUncoveredByThePanels)
{
    // The automatic export dialogs of the program show the module's panels
    // beside their tool box, 20 pixels above its top, and grow to hold
    // them; their OK and Cancel buttons stay where they are. The view panel
    // reached over both buttons, and the setting could only be cancelled.
    SV::ResMgr program((VexaTest::SourceDir() + "/app/res/auto_export.res").c_str());
    SV::ResMgr module("vxd2_510test");
    ASSERT_TRUE(program.IsValid());
    ASSERT_TRUE(module.IsValid());
    struct Case
    {
        uint16_t dialog;
        uint16_t panel;
    };
    for (const Case c :
         {Case{2125, RID_PANEL_REGION_EXPORT_VIEW}, Case{2127, RID_PANEL_REGION_EXPORT_SETUP}}) {
        const SV::ResEntry* dialog = program.Find(SV::RSC_MODALDIALOG, c.dialog);
        const SV::ResEntry* panel = module.Find(SV::RSC_WINDOW, c.panel);
        ASSERT_NE(dialog, nullptr) << c.dialog;
        ASSERT_NE(panel, nullptr) << c.panel;
        const SV::ResEntry* box = dialog->FindChild(SV::RSC_TOOLBOX, 1);
        ASSERT_NE(box, nullptr);
        const int32_t bottom = box->Number(2) - 20 + panel->Number(4);
        for (uint16_t type : {SV::RSC_OKBUTTON, SV::RSC_CANCELBUTTON}) {
            const SV::ResEntry* button = dialog->FindChild(type, 1);
            ASSERT_NE(button, nullptr) << type;
            EXPECT_LT(bottom, button->Number(2))
                << "panel " << c.panel << " covers a button of dialog " << c.dialog;
        }
    }
}

TEST_F(RegionExport, RegressionEveryEvaluationsAutomaticExportKeepsTheShownColumns)
{
    // Options > Automatic Export... on one evaluation after another in one
    // session: the set-up panel is given the evaluation's setting, the
    // export is switched to automatic and the setting taken back. The
    // panel read a column's "Included" from its export mark, which a column
    // list only gets once stored: a fresh list showed no column included,
    // and taking the setting back hid every column, so the export on save
    // held the row numbers alone.
    const char* header = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    rows = [r for r in csv.reader(f, delimiter='\t') if r and r[0] == 'No']
print('|'.join(rows[0]) if rows else 'none')
)";
    SV::Window* parent = app.GetAppWin();
    ASSERT_NE(parent, nullptr);
    for (int evaluation = 1; evaluation <= 2; ++evaluation) {
        XData* data = NewData(regiontest::RandomImage(40, 30, uint32_t(evaluation)));
        RegionDocData& table = *Table(data);
        ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 12, 12), 0, 1)));
        table.Update(REGCHG_RECALIBRATE);
        std::string shown;
        for (const auto& c : table.GetColumns())
            if (c && c->IsVisible() && !c->IsDisabled())
                shown += (shown.empty() ? "" : "|") + c->GetHeader().StdString();

        ParameterSet set = data->GetParameterSet(SV::String(DefaultParameter::AutoExportName()));
        std::unique_ptr<DlgPanelWindow> panel(
            doc->CreatePanelWindow(parent, -1, RegionDoc::PANEL_EXPORT_SETUP));
        auto* setup = dynamic_cast<RegionReportAutoExportSetup*>(panel.get());
        ASSERT_NE(setup, nullptr);
        setup->SetParameter(set);
        EXPECT_TRUE(setup->GetIncludedBox()->IsChecked()) << "\"No\", evaluation " << evaluation;
        setup->GetSettingList()->SelectEntryPos(1); // automatic
        setup->GetParameter(set);
        data->SetParameterSet(set);

        const std::string base = m_dir / ("image" + std::to_string(evaluation));
        ASSERT_TRUE(doc->ExportDoc(*data, S(base + ".vdx"), S("VEXA Data Format")));
        const std::string file = base + "." + doc->GetName().StdString() + ".txt";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(Python(header, "'" + file + "'"), shown + "\n") << "evaluation " << evaluation;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
