// The probe table's report: the filter table against numpy through its
// text export (read by csv) and its Excel export (read by xlrd), a probe
// without good spots, the default column sets, a stored column set kept,
// the slide table's channel ratios with the master channel's own
// sub-column, the compare table's master and client sides with and
// without a compare probe, and the selection that follows the probes.
#include "array/grid/grid_spotting_matrix.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/table_print.h"
#include "gui/print_job.h"
#include "modules/array-analysis/feature_table_columns.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace probetabletest;
using namespace FeatureTableColumns;

// Repeatable values in [lo, hi) (xorshift).
class Values
{
public:
    double Next(double lo, double hi)
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return lo + (hi - lo) * double(m_x % 1000003u) / 1000003.0;
    }

private:
    uint32_t m_x = 2463534242u;
};

// Names the probes "P1", "P2", ... with identifiers "ID1", ... through the
// texts of their spots, and the link columns after the array's links.
void NameProbes(GridData& grid)
{
    const ArrayFeatureList& list = *grid.GetFeatureList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots()) {
            dot->SetName(S("P" + std::to_string(i + 1)));
            dot->SetIdentifier(S("ID" + std::to_string(i + 1)));
        }
    grid.SetUrlLink(1, UrlLink(S("Name"), SV::String()));
    grid.SetUrlLink(2, UrlLink(S("ID"), S("https://example.org/?id=%1")));
}

TEST_F(FeatureTableTest, FilterTableAgainstNumpyThroughTextAndExcel)
{
    // Four probes of four replicate spots: one spot of probe 2 saturated,
    // one of probe 3 saturated but accepted by hand, every spot of probe 4
    // of bad quality.
    auto grid = ReplicateGrid(2, 2, 2, 2, 1);
    NameProbes(*grid);
    Values random;
    const ArrayFeatureList& list = *grid->GetFeatureList();
    ASSERT_EQ(list.GetCount(), 4);
    const std::string spots = dir / "spots.txt";
    std::ofstream out(spots);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots()) {
            const int32_t area = int32_t(random.Next(20, 80));
            const double integral = random.Next(1e3, 9e4), bkg = random.Next(1, 9);
            const double norm = random.Next(0.1, 3);
            uint16_t quality = 0;
            if (i == 1 && dot == list.GetFeature(i)->GetRepeatDot(2))
                quality = GridDotValues::QUALITY_SATURATION;
            if (i == 2 && dot == list.GetFeature(i)->GetRepeatDot(0))
                quality = GridDotValues::QUALITY_SATURATION | GridDotValues::QUALITY_MANUAL_OK;
            if (i == 3) quality = 2;
            SetSpot(*dot, 0, integral, area, bkg, norm, quality);
            char line[200];
            std::snprintf(line, sizeof line, "P%d %.17g %d %.17g %.17g %u\n", i + 1, integral, area,
                          bkg, norm, unsigned(quality));
            out << line;
        }
    out.close();
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(dynamic_cast<ArrayFeatureReportInterface*>(table->GetReportInterface()), nullptr);
    ASSERT_EQ(table->GetRowCount(), 4);
    EXPECT_TRUE(table->HasData());
    // The normalised mean in percent beside the default set; every value
    // with twelve decimals.
    table->GetColumns().Add(
        std::make_shared<FeatureValueColumn>(10, S("Normalized %"), 12, 40, 14, 0), true);
    for (const auto& c : table->GetColumns())
        if (c->GetCellType() == CellValue::TYPE_DOUBLE) c->ChangePrecision(12);
    EXPECT_EQ(Column(data, COL_NAME).GetName().StdString(), "Name");
    EXPECT_EQ(CellText(*table, Column(data, COL_GOOD), 3), "0");
    EXPECT_EQ(CellText(*table, Column(data, COL_NORMALIZED_MEAN), 3), "--");
    EXPECT_EQ(CellText(*table, Column(data, 10), 3), "--") << "an invalid mean is not multiplied";

    const std::string text = dir / "probes.txt", excel = dir / "probes.xls";
    ASSERT_TRUE(doc->ExportDoc(*data, S(text), S("Table ASCII File")));
    ASSERT_TRUE(doc->ExportDoc(*data, S(excel), S("Excel File")));
    EXPECT_EQ(Array(data)->commands, (std::vector<int>{1006, 1006}))
        << "both exports first have every dot calculated";
    EXPECT_EQ(RunScript("probe_table_check.py", "'" + spots + "' '" + text + "' '" + excel + "'"),
              "checked 4 probes\n");
}

TEST_F(FeatureTableTest, SlideTableAgainstNumpyThroughText)
{
    // Four probes of four spots in two channels, some spots of bad quality
    // in one channel (one accepted by hand), every spot of probe 4 bad in
    // channel 2; every column shown with twelve decimals.
    UseStudy(slide);
    auto grid = ReplicateGrid(2, 2, 2, 2, 2);
    NameProbes(*grid);
    Values random;
    const ArrayFeatureList& list = *grid->GetFeatureList();
    ASSERT_EQ(list.GetCount(), 4);
    const std::string spots = dir / "slide.txt";
    std::ofstream out(spots);
    int k = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots()) {
            const double x = random.Next(0.2, 4), y = random.Next(0.2, 4);
            ++k;
            const uint16_t qx =
                k % 5 == 0   ? GridDotValues::QUALITY_HOMOGENITY
                : k % 7 == 0 ? GridDotValues::QUALITY_HOMOGENITY | GridDotValues::QUALITY_MANUAL_OK
                             : 0;
            const uint16_t qy = i == 3 || k % 6 == 0 ? 3 : 0;
            SetSpot(*dot, 0, 1000, 40, 2, x, qx);
            SetSpot(*dot, 1, 1000, 40, 2, y, qy);
            char line[160];
            std::snprintf(line, sizeof line, "P%d %.17g %u %.17g %u\n", i + 1, x, unsigned(qx), y,
                          unsigned(qy));
            out << line;
        }
    out.close();
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    for (const auto& c : table->GetColumns()) {
        c->SetVisible(true);
        if (c->GetCellType() == CellValue::TYPE_DOUBLE) c->ChangePrecision(12);
    }
    const std::string text = dir / "slide-probes.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(text), S("Table ASCII File")));
    EXPECT_EQ(RunScript("probe_slide_check.py", "'" + spots + "' '" + text + "'"),
              "checked 4 probes\n");
}

TEST_F(FeatureTableTest, SortedByNormalizedMeanAndNumbered)
{
    // Sorting by a mean orders the probes by their means (up and down, "--"
    // as the cells compare); the index column numbers the rows as shown.
    auto grid = ReplicateGrid(1, 2, 1, 4, 1);
    NameProbes(*grid);
    const double means[] = {3, 1, 4, 2};
    const ArrayFeatureList& list = *grid->GetFeatureList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots())
            SetSpot(*dot, 0, 100, 10, 1, means[i]);
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    auto order = [&] {
        std::string s;
        for (int32_t r = 0; r < table->GetRowCount(); ++r)
            s += CellText(*table, Column(data, COL_INDEX), r) + ":" +
                 CellText(*table, Column(data, COL_NAME), r) + " ";
        return s;
    };
    EXPECT_EQ(order(), "1:P1 2:P2 3:P3 4:P4 ");
    ASSERT_TRUE(table->SortBy(COL_NORMALIZED_MEAN, 0, 1));
    EXPECT_EQ(order(), "1:P2 2:P4 3:P1 4:P3 ");
    ASSERT_TRUE(table->SortBy(COL_NORMALIZED_MEAN, 0, -1));
    EXPECT_EQ(order(), "1:P3 2:P1 3:P4 4:P2 ");
}

TEST_F(FeatureTableTest, DefaultColumnSets)
{
    // The head, then the variant's value columns, in order, with their
    // visibility; the compare set has master and client sub-columns.
    struct Set
    {
        void (*add)(ReportColumns&);
        std::vector<unsigned short> ids;
        std::vector<unsigned short> hidden;
    };
    const std::vector<unsigned short> head = {1, 12, 13, 35, 36, 48, 49};
    const Set sets[] = {
        {&AddFilterColumns, {4, 76, 6, 77, 8, 78, 5, 79, 9, 80, 67, 68, 69, 70}, {69, 70}},
        {&AddSlideColumns, {67, 68, 69, 70, 57, 72, 73, 71, 58}, {57, 72, 73, 71, 58}},
        {&AddCompareColumns, {67, 68, 69, 70, 57, 72, 73, 0x7000}, {}},
    };
    for (const Set& set : sets) {
        ReportColumns columns;
        set.add(columns);
        std::vector<unsigned short> ids = head;
        ids.insert(ids.end(), set.ids.begin(), set.ids.end());
        ASSERT_EQ(columns.GetCount(), int(ids.size()));
        for (int i = 0; i < columns.GetCount(); ++i) {
            const XColumn& c = *columns.GetEntry(i);
            EXPECT_EQ(c.Id(), ids[size_t(i)]);
            EXPECT_EQ(c.GetIndex(), i + 1);
            const bool hidden =
                std::find(set.hidden.begin(), set.hidden.end(), c.Id()) != set.hidden.end();
            EXPECT_EQ(c.IsVisible(), !hidden) << c.Id();
        }
        EXPECT_EQ(columns.ColumnById(1)->GetFlags() & 0x12, 0x12);
        EXPECT_EQ(columns.ColumnById(48)->GetName().StdString(), "Repeated");
        EXPECT_NE(dynamic_cast<FeatureIdentifierColumn*>(columns.ColumnById(13)), nullptr);
        const bool compareSet = set.add == &AddCompareColumns;
        for (const unsigned short id : {49, 67, 68, 69, 70}) {
            const XColumn& c = *columns.ColumnById(id);
            EXPECT_EQ(c.GetSubCount(), compareSet ? 2 : 1) << id;
            if (compareSet) {
                EXPECT_EQ(c.GetFullWidth(), 2 * c.GetSubWidth()) << id;
            }
        }
    }
    ReportColumns slide;
    AddSlideColumns(slide);
    EXPECT_EQ(slide.ColumnById(58)->GetPrecision(), 2);
    EXPECT_EQ(slide.ColumnById(57)->GetName().StdString(), "Ratio of Normalized Mean");
}

TEST_F(FeatureTableTest, HeadersWholeNoUnusedLinksAndNoDeviationOfOneSpot)
{
    // A fresh table over probes without identifiers and without the two
    // further links: the "ID" column holds its header whole on the window
    // (it showed "D"), the link columns the array does not use start hidden
    // (they were headed "<not used>"), and a probe with one good spot shows
    // its deviations as "not def." (they showed 0.0). A probe with a third
    // link text shows that column.
    auto grid = ReplicateGrid(2, 2, 2, 2, 1);
    const ArrayFeatureList& list = *grid->GetFeatureList();
    ASSERT_EQ(list.GetCount(), 4);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots()) {
            const bool alone = i == 0 && dot != list.GetFeature(i)->GetRepeatDot(0);
            SetSpot(*dot, 0, 1000 + 100 * i + dot->GetPosition().X(), 40, 2,
                    0.5 + 0.01 * dot->GetPosition().Y(), alone ? 2 : 0);
        }
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 4);
    EXPECT_FALSE(Column(data, COL_LINK3).IsVisible());
    EXPECT_FALSE(Column(data, COL_LINK4).IsVisible());
    EXPECT_TRUE(Column(data, COL_NAME).IsVisible());
    EXPECT_TRUE(Column(data, COL_IDENTIFIER).IsVisible());

    auto* window = doc->NewDocWin(data);
    ASSERT_NE(window, nullptr);
    window->Show();
    TableDrawWindow* device = table->GetTableWindow();
    ASSERT_NE(device, nullptr);
    const int cw = table->GetCharWidth();
    ASSERT_GT(cw, 0);
    for (const unsigned short id : {COL_NAME, COL_IDENTIFIER}) {
        const XColumn& c = Column(data, id);
        EXPECT_GE(c.GetFullWidth() * cw, device->GetTextWidth(c.GetHeader()) + cw)
            << c.GetHeader().StdString() << " whole, with room";
    }

    int32_t alone = -1, full = -1;
    for (int32_t r = 0; r < table->GetRowCount(); ++r) {
        const std::string good = CellText(*table, Column(data, COL_GOOD), r);
        if (good == "1") alone = r;
        if (good == "4") full = r;
    }
    ASSERT_GE(alone, 0);
    ASSERT_GE(full, 0);
    for (const unsigned short id : {76, 77, 78, 79, 80, int(COL_NORMALIZED_SD)}) {
        EXPECT_EQ(CellText(*table, Column(data, id), alone), "not def.") << id;
        EXPECT_NE(CellText(*table, Column(data, id), full), "not def.") << id;
        EXPECT_NE(CellText(*table, Column(data, id), full), "--") << id;
    }
    EXPECT_NE(CellText(*table, Column(data, 4), alone), "--") << "its mean stays";
    data->CloseAllWindow(true);

    auto linked = ReplicateGrid(1, 2, 1, 1, 1);
    gridtest::Dots(*linked)[0]->SetLink3(S("GO:0008150"));
    XData* other = NewData(std::move(linked));
    EXPECT_TRUE(Column(other, COL_LINK3).IsVisible()) << "a probe has its text";
    EXPECT_FALSE(Column(other, COL_LINK4).IsVisible());
}

TEST_F(FeatureTableTest, PrintedWithoutUnusedLinksAndNoDeviationOfOneSpot)
{
    // On paper as on the screen: no column headed "<not used>", and the
    // deviations of a probe with one good spot "not def." (pdftotext reads
    // the printed page).
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "no poppler";
    SV::TestSupport::EnsureApplication();
    auto grid = ReplicateGrid(2, 2, 2, 2, 1);
    const ArrayFeatureList& list = *grid->GetFeatureList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (GridDot* dot : list.GetFeature(i)->GetRepeatDots()) {
            const bool alone = i == 0 && dot != list.GetFeature(i)->GetRepeatDot(0);
            SetSpot(*dot, 0, 1000 + 100 * i + dot->GetPosition().X(), 40, 2,
                    0.5 + 0.01 * dot->GetPosition().Y(), alone ? 2 : 0);
        }
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ASSERT_NE(table, nullptr);
    const std::string pdf = dir / "probes.pdf";
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    printer.SetPrinterResolution(300);
    printer.SetPrintFile(SV::String(pdf.c_str()));
    XPrintJob job(&printer, false);
    job.SetName("Probes");
    const SV::T_RECTANGLE<short> space = job.AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
    job.InitJob(space, space);
    TablePrintInfo info = table->GetPrintInfo();
    info.SetPrint(true);
    info.SetAllowOversize(true);
    ASSERT_TRUE(table->CollectTablePages(&job.GetPrintList(), info));
    ASSERT_EQ(job.Print(&printer, 0, 0), 0);
    const std::string text =
        VexaTest::RunProgram({"pdftotext", "-raw", pdf, "-"}, {.keepErrors = false}).output;
    EXPECT_NE(text.find("Index Name ID Repeated Good"), std::string::npos) << text;
    EXPECT_EQ(text.find("not used"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1 4 1 1020.0 not def. 80.0 not def. 940.0 not def."), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n2 4 4 1199.5 45.6 80.0 0.0 1119.5 45.6"), std::string::npos) << text;
}

TEST_F(FeatureTableTest, AStoredColumnSetIsKept)
{
    // Columns read from the settings are re-sorted, named and given units,
    // never replaced by the default set; an array without features gives
    // an empty table.
    auto grid = ReplicateGrid(1, 2, 1, 2, 1);
    NameProbes(*grid);
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ReportColumns& columns = table->GetColumns();
    columns.Resize(0);
    columns.Add(std::make_shared<FeatureCountColumn>(COL_GOOD, S("Good"), 1, 2, 8, 0x10), true);
    columns.Add(std::make_shared<FeatureNameColumn>(COL_NAME, SV::String(), SV::String(), 1, 14, 0),
                true);
    doc->ReceiveMessage(70, 8, 0x20000, data);
    ASSERT_EQ(columns.GetCount(), 2);
    EXPECT_EQ(columns.GetEntry(0)->Id(), COL_NAME) << "sorted by index";
    EXPECT_EQ(columns.GetEntry(0)->GetName().StdString(), "Name");
    EXPECT_EQ(CellText(*table, *columns.GetEntry(0), 1), "P2");

    Grid(data).SetFeatureList(std::make_shared<ArrayFeatureList>());
    doc->ReceiveMessage(70, 8, 0x10, data);
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_FALSE(table->HasData());
    EXPECT_EQ(columns.GetCount(), 2);
}

TEST_F(FeatureTableTest, SlideRatiosPerChannel)
{
    // A slide of two channels, master 0: the ratio cells of channel 1
    // against the master, the master's own sub-column empty in the ratio,
    // delta and expression columns and 0 in the log ratio columns.
    UseStudy(slide);
    auto grid = ReplicateGrid(1, 4, 1, 1, 2);
    NameProbes(*grid);
    const std::vector<GridDot*> dots = gridtest::Dots(*grid);
    const double y[] = {4, 4, 8, 8};
    for (size_t i = 0; i < dots.size(); ++i) {
        SetSpot(*dots[i], 0, 100, 10, 1, 2);
        SetSpot(*dots[i], 1, 100, 10, 1, y[i]);
    }
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ASSERT_NE(dynamic_cast<SlideFeatureReportInterface*>(table->GetReportInterface()), nullptr);
    ASSERT_EQ(table->GetRowCount(), 1);
    for (const unsigned short id : {COL_GOOD, COL_NORMALIZED_MEAN, COL_RATIO, COL_LOG_RATIO_SD})
        EXPECT_EQ(Column(data, id).GetSubCount(), 2) << id;
    auto at = [&](unsigned short id, short channel) {
        const XColumn& c = Column(data, id);
        c.SetSubId(channel);
        const std::string text = CellText(*table, c, 0);
        c.SetSubId(0);
        return text;
    };
    // Means 2 and 6, log means 1 and 2.5; spot log ratios 1, 1, 2, 2.
    EXPECT_EQ(at(COL_NORMALIZED_MEAN, 1), "6.0000");
    EXPECT_EQ(at(COL_RATIO, 1), "3.0000");
    EXPECT_EQ(at(COL_DELTA_LOG_NORMALIZED, 1), "1.5000");
    EXPECT_EQ(at(COL_EXPRESSION, 1), "3.00");
    EXPECT_EQ(at(COL_LOG_RATIO_MEAN, 1), "1.5000");
    EXPECT_EQ(at(COL_LOG_RATIO_SD, 1), "0.5774");
    for (const unsigned short id : {COL_RATIO, COL_DELTA_LOG_NORMALIZED, COL_EXPRESSION})
        EXPECT_EQ(at(id, 0), "") << id;
    EXPECT_EQ(at(COL_LOG_RATIO_MEAN, 0), "0.0000");
    EXPECT_EQ(at(COL_LOG_RATIO_SD, 0), "0.0000");
    // Without a spot that takes part: "--".
    for (GridDot* dot : dots)
        dot->GetValues(0).SetQuality(1);
    EXPECT_EQ(at(COL_LOG_RATIO_MEAN, 0), "--");
}

TEST_F(FeatureTableTest, CompareMasterAndClient)
{
    // Two replicate groups; only the first group's blocks are linked to the
    // compared array. The elemental data compares master channel 0 with
    // client channel 1.
    LoadCompareDocument();
    auto groups = [](short channels) {
        auto frame = gridtest::Fields(1, 4);
        frame->InitRepeatPattern(true);
        for (short c = 0; c < 4; ++c)
            frame->SetRepeatPatternEntry(0, c, PatternEntry(0, c < 2 ? 5 : 7, -1), true);
        auto grid = gridtest::OneLevel<GridData>(
            frame, [](short, short) { return gridtest::Spotting(1, 1); }, LRect(0, 0, 399, 99));
        grid->SetChannels(channels);
        for (GridDot* dot : gridtest::Dots(*grid))
            dot->ResizeValues(channels);
        return grid;
    };
    auto grid = groups(1);
    auto other = groups(2);
    const std::vector<GridDot*> mine = gridtest::Dots(*grid), theirs = gridtest::Dots(*other);
    for (size_t i = 0; i < mine.size(); ++i) {
        SetSpot(*mine[i], 0, 100, 10, 1, 2);
        SetSpot(*theirs[i], 1, 100, 10, 1, 8, i == 1 ? 1 : 0);
    }
    for (size_t i = 0; i < 2; ++i)
        mine[i]->GetOwner()->SetCompareGrid(theirs[i]->GetOwner());
    ASSERT_EQ(grid->GetFeatureList()->GetCount(), 2);
    XData* data = NewData(std::move(grid), true);
    auto* elemental = dynamic_cast<ElementalPart*>(data->GetDocData(72));
    ElementalRatioParameter ratio = elemental->elemental.GetRatioParameter();
    ratio.SetClientIndex(1);
    elemental->elemental.SetRatioParameter(ratio);
    doc->ReceiveMessage(71, 8, 1, data);
    FeatureTableDocData* table = Table(data);
    auto* report = dynamic_cast<CompareFeatureReportInterface*>(table->GetReportInterface());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetClientChannel(), 1);
    ASSERT_EQ(table->GetRowCount(), 2);
    const XColumn& good = Column(data, COL_GOOD);
    EXPECT_EQ(report->GetSubHeaderText(good), "Master");
    auto at = [&](const XColumn& c, short sub, int32_t row) {
        c.SetSubId(sub);
        const std::string text = CellText(*table, c, row);
        EXPECT_EQ(c.GetSubId(), sub) << "the sub-column slot is given back";
        c.SetSubId(0);
        return text;
    };
    good.SetSubId(1);
    EXPECT_EQ(report->GetSubHeaderText(good), "Client");
    good.SetSubId(0);
    // Master good 2 of 2 in channel 0; client 1 of 2 in channel 1.
    EXPECT_EQ(at(good, 0, 0), "2");
    EXPECT_EQ(at(good, 1, 0), "1");
    EXPECT_EQ(at(Column(data, COL_NORMALIZED_MEAN), 1, 0), "8.0");
    EXPECT_EQ(at(Column(data, COL_RATIO), 0, 0), "4.00");
    EXPECT_EQ(at(Column(data, COL_LOG_RATIO_MEAN), 0, 0), "2.0000") << "one good pair";
    EXPECT_EQ(at(Column(data, COL_COMPARE_EXPRESSION), 0, 0), "4.0");
    // The second probe has no compare probe: empty client cells, "--" ratios.
    EXPECT_EQ(at(good, 0, 1), "2");
    EXPECT_EQ(at(good, 1, 1), "");
    EXPECT_EQ(at(Column(data, COL_RATIO), 0, 1), "--");
    EXPECT_EQ(at(Column(data, COL_LOG_RATIO_SD), 0, 1), "--");
    // Without elemental data the defaults come back: client channel 0.
    data->DeleteData(72);
    doc->ReceiveMessage(71, 1001, 0, data);
    EXPECT_EQ(report->GetClientChannel(), 0);
    EXPECT_EQ(at(good, 1, 0), "2");
}

TEST_F(FeatureTableTest, SelectionFollowsTheProbes)
{
    // Selecting a row selects its probe and every spot of it; a row toggled
    // with Ctrl keeps the spots of the probes already selected; the array
    // hears 1001 and every extension the message (78, 1).
    auto grid = ReplicateGrid(1, 2, 1, 3, 1);
    XData* data = NewData(std::move(grid));
    FeatureTableDocData* table = Table(data);
    ReportInterface* report = table->GetReportInterface();
    ASSERT_EQ(table->GetRowCount(), 3);
    const ArrayFeatureList& list = *Grid(data).GetFeatureList();
    auto select = [&](std::vector<int32_t> rows) {
        report->NotifySelectionWillChange();
        for (int32_t r : rows)
            report->DoSelectCell(Column(data, COL_NAME), table->GetRowDataAtIndex(r), true);
        report->NotifySelectionChanged();
    };
    auto spotsSelected = [&](int32_t probe) {
        int n = 0;
        for (const GridDot* dot : list.GetFeature(probe)->GetRepeatDots())
            n += dot->IsSelected() ? 1 : 0;
        return n;
    };
    select({0});
    EXPECT_TRUE(report->IsRowSelected(table->GetRowDataAtIndex(0), 0));
    EXPECT_EQ(spotsSelected(0), 2);
    select({2});
    EXPECT_EQ(spotsSelected(0), 2) << "the probe stays selected with its spots";
    EXPECT_EQ(spotsSelected(2), 2);
    EXPECT_EQ(spotsSelected(1), 0);
    EXPECT_EQ(Array(data)->commands, (std::vector<int>{1001, 1001}));
    EXPECT_EQ(listener->Count(78, 1), 2);
    // The edit menu's select all and unselect.
    table->EditSelectAll(nullptr);
    EXPECT_EQ(spotsSelected(1), 2);
    EXPECT_EQ(table->GetRowSelCount(), 3);
    table->EditUnselect(nullptr);
    EXPECT_EQ(spotsSelected(0) + spotsSelected(1) + spotsSelected(2), 0);
    EXPECT_EQ(table->GetRowSelCount(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
