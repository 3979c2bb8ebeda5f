// The region table document in the test program: its window and the
// region edit commands, the settings it reads for each configuration, the
// print pages read back by pdftotext, the export on save under the
// evaluation-file filter in any case and the Excel export read by xlrd, the
// print panels, the observer links to the crystallography parts and the
// calibration's y unit from the image.
#include "framework/data/parameter_config.h"
#include "framework/data/x_message.h"
#include "framework/tests/print_test_util.h"
#include "graphtable/documents/table_print_panels.h"
#include "gui/print_job.h"
#include "gui/x_key.h"
#include "modules/2d-densitometry/d2_cali_doc.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_doc_window.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/tests/region_table_fixture.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <filesystem>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

// The base fixture builds a fresh application, study and document for each test and takes them
// down afterwards. This class adds an evaluation whose table already holds regions, so a test can
// start from known names and positions.
class RegionTableDoc : public RegionTableTest
{
protected:
    // Three named regions on a random image.
    XData* Placed()
    {
        // The image is 80 pixels wide and the boxes advance by 25: they span x from 5 to 20, 30 to
        // 45 and 55 to 70. All three fit in the image and none overlaps another.
        XData* data = NewData(regiontest::RandomImage(80, 60, 5));
        RegionDocData& table = *Table(data);
        // The print and export tests look for these names in this order, so a change here has to
        // be carried over to them.
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 3; ++i) {
            auto box = Box(LRect(5 + 25 * i, 10, 20 + 25 * i, 40));
            box->SetName(SV::String(names[i]), SV::String());
            EXPECT_TRUE(table.AddRegion(box));
        }
        table.Update(0);
        return data;
    }
};

TEST_F(RegionTableDoc, WindowEditsActOnTheRegions)
{
    XData* data = Placed();
    auto* window = dynamic_cast<RegionDocWindow*>(doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRegionDocData(), Table(data));
    XEdit& edit = window->GetEdit();
    EXPECT_FALSE(edit.HasCut());
    EXPECT_FALSE(edit.HasCopy());
    EXPECT_FALSE(edit.HasPaste());
    EXPECT_TRUE(edit.HasDelete());
    EXPECT_TRUE(edit.HasSelect());
    EXPECT_TRUE(edit.HasUnselect());
    EXPECT_TRUE(edit.HasCopyContent());
    const RegionList& list = Table(data)->GetRegionList();
    // Counts through a reference to the table's own list, so each call sees the current selection.
    // The results of EditCmd are dropped; the selection flags of the regions decide whether a
    // command worked.
    auto selected = [&list] {
        int n = 0;
        for (size_t i = 0; i < list.size(); ++i)
            n += list.GetRegionAt(i)->IsSelected() ? 1 : 0;
        return n;
    };
    (void)edit.EditCmd(window, 7, nullptr);
    EXPECT_EQ(selected(), 3) << "select all";
    (void)edit.EditCmd(window, 8, nullptr);
    EXPECT_EQ(selected(), 0) << "unselect all";
    // Nothing is checked after these two calls; they only have to return with regions in the
    // table.
    window->Invalidate();
    window->Update();
    // The window came from NewDocWin and is closed through the evaluation. The second window below
    // is made with new and therefore deleted by hand.
    data->CloseAllWindow(true);

    // An evaluation without region table: no region edit commands.
    auto* bare = new XData(&app, 1, false);
    // Built directly instead of through NewDocWin, on an evaluation to which no parts were added,
    // so the window has to cope with a null region table.
    auto* empty = new RegionDocWindow(doc, *bare);
    EXPECT_EQ(empty->GetRegionDocData(), nullptr);
    EXPECT_FALSE(empty->GetEdit().HasDelete());
    EXPECT_FALSE(empty->GetEdit().HasSelect());
    delete empty;
}

TEST_F(RegionTableDoc, SettingsReadForEachConfiguration)
{
    XData* data = Placed();
    RegionDocData& table = *Table(data);
    OverlayMatrixParameter& matrix = RegionMatrixParameter();
    // The matrix settings are reached through a free function and do not belong to the fixture.
    // The copy is put back on the last line, so that later tests in the same program find the old
    // values.
    const OverlayMatrixParameter saved = matrix;
    OverlayMatrixParameter stored;
    stored.SetRows(7);
    stored.SetColumns(5);
    ParameterWriteConfig writer(doc, SV::String());
    // Puts 7 rows and 5 columns into the preferences before any load. A default object has 1 and
    // 1, so the expectations below can tell settings that were read from settings left alone.
    stored.Accept(writer);
    config.SetGroup(doc->GetName());
    struct Case
    {
        short id;
        const char* name;  // the intensity name stored for this case
        bool takesNames;   // the table's own keys read
        bool takesMatrix;  // the matrix settings read
    };
    // The rows rise from reading nothing to reading everything. With 140 the name becomes
    // Counts140 while the matrix stays 1 by 1; with -1 the name becomes CountsAll and the matrix 7
    // by 5.
    const Case cases[] = {
        {150, "Counts150", false, false},
        {140, "Counts140", true, false},
        {-1, "CountsAll", true, true},
    };
    for (const Case& c : cases) {
        // Both targets go back to known values in each pass; otherwise a value read for an earlier
        // case could pass for one read now.
        matrix = OverlayMatrixParameter();
        table.SetIntensityName("Intensity");
        // Selected again in each pass, because the key must land in the document's group whatever
        // group the previous load left current.
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String("IntensityName"), SV::String(c.name));
        doc->LoadConfig(*data, c.id);
        EXPECT_EQ(table.GetIntensityName(), c.takesNames ? c.name : "Intensity") << c.id;
        EXPECT_EQ(matrix.GetRows(), c.takesMatrix ? 7 : 1) << c.id;
        EXPECT_EQ(matrix.GetColumns(), c.takesMatrix ? 5 : 1) << c.id;
        EXPECT_EQ(table.GetRegionList().GetRegionCount(), 3u) << "the regions stay, " << c.id;
    }
    // Saving writes the table's own keys, but not the matrix settings.
    table.SetIntensityName("Written");
    // The 9 exists only in memory. After the save with 140 and a reset to defaults, the load with
    // -1 gives 7, the value stored at the start, which proves that the save did not write the
    // matrix.
    matrix.SetRows(9);
    doc->SaveConfig(*data, 140);
    config.SetGroup(doc->GetName());
    // Read straight from the preferences and not through the table, so the check covers what was
    // stored and not what the table still remembers.
    EXPECT_EQ(config.ReadKey(SV::String("IntensityName")).StdString(), "Written");
    matrix = OverlayMatrixParameter();
    doc->LoadConfig(*data, -1);
    EXPECT_EQ(matrix.GetRows(), 7);
    matrix = saved;
}

TEST_F(RegionTableDoc, PrintedPagesReadByPdftotext)
{
    SV::TestSupport::EnsureApplication();
    XData* data = Placed();
    SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
    XPrintJob job(&printer, false);
    // The second rectangle is the first with its sides swapped, which gives the job a page size
    // for upright and for landscape print.
    job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799), SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    doc->GetPrintInfo().SetPrint(true);
    doc->GetPrintInfo().SetLandscape(true);
    // The fixture's message hook returns this member whenever a message box opens, so it must be
    // set before CollectPages can ask. Its default is RET_OK, which is not the answer to a yes or
    // no question.
    reply = SV::RET_YES; // a table wider than the page is printed
    ASSERT_TRUE(doc->CollectPages(&job.GetPrintList(), *data, COLLECT_PRINT));
    const std::string pdf = m_dir / "regions.pdf";
    printer.SetPrintFile(S(pdf));
    const unsigned short pages = job.GetPrintList().BuildPages();
    ASSERT_GE(pages, 1);
    ASSERT_EQ(job.Print(&printer, 1, pages), 0);
    // The pages are joined into one text, since a region's name and its integral may stand on
    // different pages.
    std::string text;
    for (const std::string& page : printtest::PdfPagesText(pdf))
        text += page;
    EXPECT_NE(text.find("2D Region Report"), std::string::npos) << "[" << text << "]";
    // Each search starts where the previous name was found, so the loop also checks that the rows
    // are printed in the order Alpha, Beta, Gamma.
    size_t at = 0;
    RegionDocData& table = *Table(data);
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const size_t found = text.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " in\n" << text;
        at = found;
        // The row carries the region's area as the table shows it; the
        // integral is printed with the columns that did not fit beside it.
        const RegionData* r = nullptr;
        for (size_t i = 0; i < table.GetRegionList().size(); ++i)
            if (table.GetRegionList().GetRegionAt(i)->GetName() == name)
                r = table.GetRegionList().GetRegionAt(i);
        const std::string area = Cell(table, RCOL_AREA, r);
        // Cuts the text from the name to the end of its line. Without a further line break the
        // length becomes very large and substr stops at the end of the text.
        const std::string line = text.substr(found, text.find('\n', found) - found);
        EXPECT_NE(line.find(area), std::string::npos) << area << " in " << line;
        const std::string integral = Cell(table, RCOL_INTEGRAL, r);
        EXPECT_NE(text.find(integral), std::string::npos) << integral;
    }
    // With printing off the document gives no pages.
    job.GetPrintList().Clear();
    // The list was cleared just before, so the count of 0 below cannot be confused with pages from
    // the first run. CollectPages still returns true: having nothing to print is not a failure.
    doc->GetPrintInfo().SetPrint(false);
    ASSERT_TRUE(doc->CollectPages(&job.GetPrintList(), *data, COLLECT_PRINT));
    EXPECT_EQ(job.GetPrintList().GetItems().size(), 0u);
}

TEST_F(RegionTableDoc, ExportOnSaveByFilterInAnyCaseAndExcelReadByXlrd)
{
    XData* data = Placed();
    RegionDocData& table = *Table(data);
    // Starts from a copy of the table's own parameter, so that only the automatic export changes
    // and the other settings stay as they were.
    RegionReportConfiguredExportParameter p(table.GetTableExportParameter());
    p.SetAutoExportSetting(1);
    table.SetTableExportParameter(p);
    const std::string base = m_dir / "saved";
    // The filter name is in lower case here and in mixed case for the bare evaluation below. The
    // table is expected in a file of its own, named after the saved file, the document and .txt.
    ASSERT_TRUE(doc->ExportDoc(*data, S(base + ".vdx"), S("vexa data format")));
    const std::string file = base + "." + doc->GetName().StdString() + ".txt";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // The script prints each matching cell row by row, so the comparison fails on a missing name,
    // a repeated one or a wrong order.
    const std::string names = Python(R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='latin-1'), delimiter='\t'))
print(' '.join(c for r in rows for c in r if c in ('Alpha', 'Beta', 'Gamma')))
)",
                                     "'" + file + "'");
    EXPECT_EQ(names, "Alpha Beta Gamma\n");

    auto* bare = new XData(&app, 1, false);
    EXPECT_FALSE(doc->ExportDoc(*bare, S(base + "2.vdx"), S("VEXA Data Format")))
        << "no region table, no export";

    // Only the Excel part depends on xlrd. The skip leaves the test at this point, after the text
    // export has been checked, so checks that do not need xlrd belong above it.
    if (VexaTest::RunProgram({"/usr/bin/python3", "-c", "import xlrd"}, {.keepErrors = false})
            .exitCode != 0)
        GTEST_SKIP() << "python3-xlrd is installed by scripts/install-deps";
    const std::string xls = m_dir / "regions.xls";
    ASSERT_TRUE(doc->ExportDoc(*data, S(xls), S("Excel File")));
    // The column is found by its header, so its position in the sheet may change. A missing header
    // raises an error in the script, and the comparison below fails.
    const std::string cells = Python(R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252').sheet_by_index(0)
head = [str(c.value) for c in s.row(0)]
name = head.index('Name')
print(' '.join(str(s.cell_value(r, name)) for r in range(1, s.nrows)
               if s.cell_value(r, name) in ('Alpha', 'Beta', 'Gamma')))
)",
                                     "'" + xls + "'");
    EXPECT_EQ(cells, "Alpha Beta Gamma\n");
}

TEST_F(RegionTableDoc, PrintPanelsObserverLinksAndCalibrationUnit)
{
    XData* data = Placed();
    struct Case
    {
        short configuration;
        unsigned short panel;
        bool setup, reduced;
    };
    // Panel 1000 appears twice, with configuration 50 and with -2, to show that the number alone
    // does not choose the print setup; the configuration counts too.
    for (const Case& c : {Case{50, 1000, true, false}, Case{50, 1010, false, true},
                          Case{50, 1020, false, false}, Case{-2, 1000, false, false}}) {
        // A null page passes the rows that expect neither type, because dynamic_cast of a null
        // pointer gives null.
        std::unique_ptr<DlgPanelWindow> page(doc->CreatePanelWindow(app.window, c.configuration,
                                                                    c.panel));
        EXPECT_EQ(dynamic_cast<TablePrintSetup*>(page.get()) != nullptr, c.setup) << c.panel;
        EXPECT_EQ(dynamic_cast<TableReducedPrintSetup*>(page.get()) != nullptr, c.reduced)
            << c.panel;
    }

    // The crystallography parts are observed while loaded or reset.
    auto* transform = new CommandPart(data, XID_TRANSFORM_DATA);
    auto* crystal = new CommandPart(data, XID_CRYSTAL_DATA);
    data->AddDocData(transform, false);
    data->AddDocData(crystal, false);
    // The observer list is compared with the document as an XMessageReceiver, the base under which
    // it would be entered.
    auto observes = [&](XDocData* part) {
        const auto& o = part->GetObservers();
        return std::find(o.begin(), o.end(), static_cast<XMessageReceiver*>(doc)) != o.end();
    };
    struct Kind
    {
        short kind;
        bool observed;
    };
    // The commands run in sequence on the same two parts, so each expectation builds on the one
    // before: LOADED links, CLOSING unlinks, RESET links again and DETACH leaves that link in
    // place. Reordering the rows would change the expected values.
    for (const Kind& k : {Kind{XObserverCommand::ATTACH, false}, Kind{XObserverCommand::LOADED, true},
                          Kind{XObserverCommand::CLOSING, false}, Kind{XObserverCommand::RESET, true},
                          Kind{XObserverCommand::DETACH, true}}) {
        doc->ChangeObserverLinks(XObserverCommand(data, nullptr, k.kind));
        EXPECT_EQ(observes(transform), k.observed) << k.kind;
        EXPECT_EQ(observes(crystal), k.observed) << k.kind;
    }
    // Takes off the links that RESET made. The command after it carries no evaluation and only has
    // to return.
    doc->ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::CLOSING));
    doc->ChangeObserverLinks(XObserverCommand(nullptr, nullptr, XObserverCommand::LOADED));

    // A region calibration of the evaluation takes the image's activity
    // unit as its y unit.
    auto* cali = new D2CaliDocData(nullptr, XID_REGION_CALIBRATION, data, 1);
    data->AddDocData(cali, false);
    // A unit set on purpose, so that the comparison below shows that InitData replaced it.
    cali->SetYUnit(SV::String("none"), 0, 1.0);
    // NewData already ran this once, before the calibration existed, so it has to run again to
    // reach the new part.
    doc->InitData(*data, INITDATA_NEW);
    const auto raw = ImageOf(data)->GetImageRawData();
    ASSERT_TRUE(raw);
    EXPECT_EQ(cali->GetYUnit(), raw->GetActivityUnit());
    EXPECT_EQ(Table(data)->GetInitDataState(), INITDATA_IDLE);
}

} // namespace VEXA_UNITY_ID
} // namespace
