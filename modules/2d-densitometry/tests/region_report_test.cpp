// The region report: the column set of a new report by study, the cells
// of regions and computed rows, the arithmetic of areas, per-area values,
// backgrounds, percentages, group sums, remainders and totals checked by
// numpy on the same records, the row order in both directions, and the
// column titles and units after names and units change.
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/x_column.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

class RegionReport : public RegionTableTest
{
protected:
    // A report of regions in two groups with a background region in
    // group 0 and a total region in group 1, both groups showing sum,
    // remainder and total, in millimetres of 0.05 per pixel.
    RegionDocData& Fixture(XData*& data)
    {
        const ResUnit mm(XUNIT_MM, 0.05, 0.05);
        data = NewData(regiontest::RandomImage(80, 60, 5), &mm);
        RegionDocData& table = *Table(data);
        table.GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_REMAINDER |
                                                      GRPFLAG_TOTAL);
        struct Placed
        {
            LRect rect;
            uint16_t group;
            uint32_t flags;
            double calibrated;
        } placed[] = {
            {LRect(5, 5, 20, 15), 0, 0, 12.5},
            {LRect(25, 5, 40, 20), 0, 0, 30},
            {LRect(45, 5, 55, 12), 0, REGFLAG_BKG, REG_UNDEFINED},
            {LRect(5, 30, 15, 40), 1, 0, 7},
            {LRect(20, 30, 35, 45), 1, 0, REG_UNDEFINED},
            {LRect(40, 30, 70, 55), 1, REGFLAG_TOTAL_REGION, REG_UNDEFINED},
        };
        for (const Placed& p : placed) {
            auto r = Box(p.rect, 0, p.group);
            r->AddFlags(p.flags);
            EXPECT_TRUE(table.AddRegion(r));
            if (p.calibrated < REG_UNDEFINED) r->SetCalibration(p.calibrated, false, false);
        }
        table.Update(REGCHG_RECALIBRATE);
        return table;
    }

    static std::string Key(const RegionData& r)
    {
        const std::string g = std::to_string(r.GetGroupNumber());
        if (r.HasSomeFlags(REGFLAG_SUM)) return "S" + g;
        if (r.HasSomeFlags(REGFLAG_REMAINDER)) return "M" + g;
        if (r.HasSomeFlags(REGFLAG_TOTAL)) return "T" + g;
        return "R" + std::to_string(r.GetRegionNumber());
    }
};

TEST_F(RegionReport, ArithmeticAgreesWithNumpy)
{
    // Areas (pixels times f²), integrals with the group's background per
    // pixel taken off, values per physical area, percentages of the group's
    // reference row, the recalculated value per physical area, and the
    // group sums, remainders (total less sum) and totals (a group's total
    // region; the page total for group 0), every cell of the report
    // against numpy on the regions' own integrals and areas.
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    const RegionList& list = table.GetRegionList();
    EXPECT_DOUBLE_EQ(list.GetDistanceFactor(), 0.05);
    std::ostringstream records;
    records.precision(17);
    for (size_t i = 0; i < list.size(); ++i) {
        const RegionOverlay* r = list.GetRegionAt(i);
        const char* kind = r->IsBkg() ? "bkg" : r->IsTotal() ? "total" : "region";
        records << Key(*r) << ' ' << r->GetGroupNumber() << ' ' << kind << ' ' << r->GetIntegral()
                << ' ' << r->GetArea() << ' ' << r->GetCalibrated() << '\n';
    }
    const PseudoRegion& page = list.GetPageTotal();
    records << "page 0 page " << page.GetIntegral() << ' ' << page.GetArea() << " 1e100\n";
    (void)VexaTest::WriteFile(m_dir / "records.txt", records.str());

    const unsigned short columns[] = {RCOL_AREA,    RCOL_INTEGRAL,    RCOL_INTEGRAL_BKG,
                                      RCOL_DENSITY, RCOL_DENSITY_BKG, 0x4005,
                                      0x4007,       0x4008,           0x4009,
                                      RCOL_RECALC,  RCOL_RECALC_AREA};
    std::ostringstream cells;
    cells.precision(17);
    int rows = 0;
    for (int32_t i = 0; i < table.GetRowCount(); ++i) {
        const RegionData* r = RegionList::GetRecordAtRow(table.GetRowDataAtIndex(i));
        ASSERT_NE(r, nullptr);
        ++rows;
        for (unsigned short id : columns) {
            const XColumn* c = table.GetColumns().ColumnById(id);
            ASSERT_NE(c, nullptr) << id;
            CellValue cell(c->GetCellType(), 12, 0);
            c->GetCellValue(r->GetId(), table.GetReportInterface(), cell);
            cells << Key(*r) << ' ' << id << ' ';
            if (cell.GetCellType() == CellValue::TYPE_INVALID)
                cells << "--";
            else
                cells << double(cell);
            cells << '\n';
        }
    }
    EXPECT_EQ(rows, 11)
        << "six regions (one the total of group 1), sums, remainders, the page total";
    (void)VexaTest::WriteFile(m_dir / "cells.txt", cells.str());

    const std::string out = Python(R"(
import sys, numpy as np
f = 0.05
f2 = f * f
recs = {}
for line in open(sys.argv[1]):
    k, g, kind, i, a, c = line.split()
    recs[k] = dict(g=int(g), kind=kind, i=float(i), a=float(a), c=float(c))
groups = sorted({r['g'] for r in recs.values() if r['kind'] != 'page'})
def members(g, kind):
    return [r for r in recs.values() if r['g'] == g and r['kind'] == kind]
bkg = {}
for g in groups:
    b = members(g, 'bkg')
    bkg[g] = np.sum([r['i'] for r in b]) / np.sum([r['a'] for r in b]) if b else None
for g in groups:
    if bkg[g] is None: bkg[g] = bkg[0]
rows = {}
for k, r in recs.items():
    if r['kind'] != 'page': rows[k] = dict(r, b=bkg[r['g']])
for g in groups:
    plain = members(g, 'region')
    s = dict(g=g, kind='sum', i=np.sum([r['i'] for r in plain]), a=np.sum([r['a'] for r in plain]),
             c=1e100, b=bkg[g])
    rows['S%d' % g] = s
    total = recs['page'] if g == 0 else members(g, 'total')[0]
    rows['T%d' % g] = dict(g=g, kind='tot', i=total['i'], a=total['a'], c=1e100, b=bkg[g])
    rows['M%d' % g] = dict(g=g, kind='rem', i=total['i'] - s['i'], a=total['a'] - s['a'], c=1e100,
                           b=bkg[g])
def value(r, col):
    i, a, b = r['i'], r['a'], r['b']
    if col == 5: return a * f2
    if col == 7: return i
    if col == 8: return i - b * a if a != 0 else 0.0
    if col == 9: return i / a / f2 if a > 0 else None
    if col == 10: return (i - b * a) / a / f2 if a > 0 else None
    if col == 12: return r['c'] if r['c'] < 1e100 else None
    if col == 35: return r['c'] / (a * f2) if r['c'] < 1e100 and a > 0 else None
def cell(k, col):
    r = rows[k]
    if col & 0x4000:
        v, ref = value(r, col & 0xBFFF), value(rows['S%d' % r['g']], col & 0xBFFF)
        if v is None or ref is None or ref < 0: return None
        return v * 100.0 / ref
    return value(r, col)
bad = 0
n = 0
for line in open(sys.argv[2]):
    k, col, got = line.split()
    want = cell(k, int(col))
    n += 1
    if want is None:
        if got != '--': bad += 1; print('want -- got', k, col, got)
        continue
    if got == '--' or abs(float(got) - want) > 1e-9 * max(1.0, abs(want)):
        bad += 1
        print('mismatch', k, col, got, repr(want))
print('checked', n, 'bad', bad)
)",
                                   m_dir / "records.txt" + " " + m_dir / "cells.txt");
    EXPECT_EQ(out, "checked 121 bad 0\n");
}

TEST_F(RegionReport, ComputedRowsShowNoNumberAndNoPosition)
{
    // A sum row: empty "No", "--" in the position columns and both polar
    // columns; a region shows its number and its centroid in the unit.
    UseStudy(STUDY_CRYSTALLOGRAPHY);
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    RegionList& list = table.GetRegionList();
    const RegionData* sum = &list.GetGroups().GetGroup(0)->GetSumRow();
    EXPECT_EQ(Cell(table, RCOL_NUMBER, sum), "");
    for (unsigned short id : {RCOL_POSITION, RCOL_POS_X, RCOL_POS_Y, RCOL_RADIAL, RCOL_ANGULAR}) {
        ASSERT_NE(table.GetColumns().ColumnById(id), nullptr) << id;
        EXPECT_EQ(Cell(table, id, sum), "--") << id;
    }
    const RegionOverlay* r1 = list.GetRegionAt(0);
    EXPECT_EQ(Cell(table, RCOL_NUMBER, r1), "1");
    const double x = r1->GetPosition().A() * 0.05, y = r1->GetPosition().B() * 0.05;
    char position[64];
    std::snprintf(position, sizeof position, "%.1f , %.1f", x, y);
    EXPECT_EQ(Cell(table, RCOL_POSITION, r1), position);
    EXPECT_DOUBLE_EQ(Value(table, RCOL_POS_X, r1), x);
    EXPECT_EQ(Cell(table, RCOL_LIMITS, r1), "--");
    EXPECT_EQ(Cell(table, RCOL_STD, r1), "--");
    EXPECT_EQ(Cell(table, RCOL_TYPE, list.GetRegionAt(2)), "Bkg");
}

TEST_F(RegionReport, regressionABackgroundRegionShowsNoQuantity)
{
    // A background region measures what is taken off the others; the
    // calibration gave it the quantity of no signal (26.1 ng on a blot).
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    RegionOverlay* bkg = table.GetRegionList().GetRegionAt(2);
    ASSERT_TRUE(bkg->IsBkg());
    bkg->SetCalibration(26.1, false, false);
    EXPECT_EQ(Cell(table, RCOL_RECALC, bkg), "--");
    EXPECT_EQ(Cell(table, RCOL_RECALC_AREA, bkg), "--");
    const RegionOverlay* r1 = table.GetRegionList().GetRegionAt(0);
    EXPECT_DOUBLE_EQ(Value(table, RCOL_RECALC, r1), 12.5) << "a sample keeps its quantity";
}

TEST_F(RegionReport, RegressionRecalculatedPerAreaDividesByThePhysicalArea)
{
    // Column 35's unit names the physical area: the value is divided by
    // the area in pixels times f², not by the pixel count.
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    const RegionOverlay* r1 = table.GetRegionList().GetRegionAt(0);
    ASSERT_GT(r1->GetArea(), 0);
    EXPECT_NEAR(Value(table, RCOL_RECALC_AREA, r1), 12.5 / (r1->GetArea() * 0.0025), 1e-9);
    EXPECT_EQ(table.GetColumns().ColumnById(RCOL_RECALC_AREA)->GetUnitWithoutBrackets(), "/mm\xB2")
        << "no calibration unit yet: only the area";
    table.SetCalibrationUnit("ng", REGCALI_INTEGRAL);
    EXPECT_EQ(table.GetColumns().ColumnById(RCOL_RECALC_AREA)->GetUnitWithoutBrackets(),
              "ng/mm\xB2");
}

TEST_F(RegionReport, regressionThePerAreaQuantityShowsTheDigitsItsValuesNeed)
{
    // "Recalc. Quantity/Area [ng/pixel]" kept the quantity's one decimal
    // (every row 0.0 or 0.1). Each region's value per area shows at least
    // as many significant digits as its quantity does, and reads the
    // quantity divided by the area; in pixels and in square millimetres.
    auto significant = [](const std::string& text) {
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
        const size_t first = digits.find_first_not_of('0');
        return first == std::string::npos ? 0 : int(digits.size() - first);
    };
    struct Case
    {
        const char* what;
        double pixelSize; // mm, 0 for pixels
    } cases[] = {{"pixels", 0}, {"50 um pixels", 0.05}, {"1 mm pixels", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResUnit mm(XUNIT_MM, c.pixelSize, c.pixelSize);
        XData* data = NewData(regiontest::RandomImage(120, 90, 5), c.pixelSize > 0 ? &mm : nullptr);
        RegionDocData& table = *Table(data);
        const struct
        {
            LRect rect;
            double quantity;
        } placed[] = {{LRect(5, 5, 14, 14), 12.5},    // 100 pixels
                      {LRect(20, 5, 39, 24), 30.0},   // 400
                      {LRect(45, 5, 84, 44), 7.0},    // 1600
                      {LRect(5, 50, 54, 79), 101.3}}; // 1500
        std::vector<std::shared_ptr<RegionOverlay>> regions;
        for (const auto& p : placed) {
            regions.push_back(Box(p.rect, 0, 1));
            EXPECT_TRUE(table.AddRegion(regions.back()));
            regions.back()->SetCalibration(p.quantity, false, false);
        }
        // A standard list of one decimal gives the quantity one decimal.
        ASSERT_TRUE(table.GetColumns().ChangePrecision(RCOL_RECALC, 1));
        table.Update(REGCHG_RECALIBRATE);
        const double f2 = c.pixelSize > 0 ? c.pixelSize * c.pixelSize : 1.0;
        for (size_t i = 0; i < regions.size(); ++i) {
            const RegionOverlay* r = regions[i].get();
            const std::string quantity = Cell(table, RCOL_RECALC, r);
            const std::string perArea = Cell(table, RCOL_RECALC_AREA, r);
            EXPECT_GE(significant(perArea), significant(quantity))
                << "region " << i + 1 << ": " << quantity << " over " << r->GetArea() * f2
                << " shows " << perArea;
            const double truth = placed[i].quantity / (r->GetArea() * f2);
            const int decimals = table.GetColumns().ColumnById(RCOL_RECALC_AREA)->GetPrecision();
            EXPECT_NEAR(std::stod(perArea), truth, 0.5 * std::pow(10.0, -decimals) + 1e-12)
                << "region " << i + 1;
        }
        const XColumn* exported =
            table.GetTableExportParameter().GetColumnList().ColumnById(RCOL_RECALC_AREA);
        ASSERT_NE(exported, nullptr);
        EXPECT_GE(exported->GetPrecision(),
                  table.GetColumns().ColumnById(RCOL_RECALC_AREA)->GetPrecision())
            << "the export (its quantity at two decimals) writes no fewer decimals";
    }
}

TEST_F(RegionReport, regressionTheAreaShowsTheDigitsOnePixelsAreaNeeds)
{
    // An area of 0.008 cm² (80 pixels of 0.1 mm) showed "0.0": the column
    // kept its one decimal in every unit. It has at least the decimals that
    // the area of one pixel needs in the unit, on the screen and in the
    // export, whether the image comes with its pixel size or gets it later;
    // in pixels it keeps its one.
    struct Case
    {
        const char* what;
        short unit;
        double pixelSize; // mm; 0: pixels
        const char* shown;
    } cases[] = {
        {"pixels", XUNIT_PIXEL, 0, "80.0"},
        {"cm of 0.1 mm pixels", XUNIT_CM, 0.1, "0.0080"},
        {"mm of 50 um pixels", XUNIT_MM, 0.05, "0.200"},
        {"mm of 1 mm pixels", XUNIT_MM, 1.0, "80.0"},
    };
    for (const Case& c : cases)
        for (bool later : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (later ? ", set later" : ", with the image"));
            const ResUnit resolution(c.unit, c.pixelSize, c.pixelSize);
            XData* data = NewData(regiontest::RandomImage(40, 30, 5),
                                  c.pixelSize > 0 && !later ? &resolution : nullptr);
            RegionDocData& table = *Table(data);
            if (later) table.SetDistanceUnit(c.unit, c.pixelSize);
            const auto region = Box(LRect(5, 5, 14, 12), 0, 1); // 80 pixels
            ASSERT_TRUE(table.AddRegion(region));
            ASSERT_EQ(region->GetArea(), 80);
            EXPECT_EQ(Cell(table, RCOL_AREA, region.get()), c.shown);
            const XColumn* exported =
                table.GetTableExportParameter().GetColumnList().ColumnById(RCOL_AREA);
            ASSERT_NE(exported, nullptr);
            EXPECT_EQ(exported->GetPrecision(),
                      table.GetColumns().ColumnById(RCOL_AREA)->GetPrecision())
                << "the export writes the decimals shown";
        }
}

TEST_F(RegionReport, StandardsGroupedShowStdAndSortLastInEveryDirection)
{
    // With standards grouped, a standard shows "std" in "Grp" and "Grp
    // Name" and comes after every other row whatever the sort column and
    // direction; groups keep their order and their computed rows stay last.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(table.AddRegion(Box(LRect(2 + 8 * i, 2, 7 + 8 * i, 7), 0, uint16_t(i % 2))));
    table.GetRegionList().GetRegionAt(1)->SetStd(5.0);
    table.GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_STDS_GROUPED);
    table.Update(REGCHG_RECALIBRATE);
    const RegionData* std2 = table.GetRegionList().GetRegionAt(1);
    EXPECT_EQ(Cell(table, RCOL_GROUP, std2), "std");
    EXPECT_EQ(Cell(table, RCOL_GROUP_NAME, std2), "std");
    struct Case
    {
        unsigned short column;
        short direction;
        const char* order;
    } cases[] = {
        {RCOL_NUMBER, 1, "1 3 5 S0 4 S1 2"},
        {RCOL_NUMBER, -1, "5 3 1 S0 4 S1 2"},
        {RCOL_AREA, -1, "1 3 5 S0 4 S1 2"},
        {RCOL_INTEGRAL, 1, "1 3 5 S0 4 S1 2"},
    };
    for (const Case& c : cases) {
        table.SortBy(c.column, 0, c.direction);
        table.Resort();
        EXPECT_EQ(Order(table), c.order) << c.column << " " << c.direction;
    }
}

TEST_F(RegionReport, GroupsKeepTheirOrderAndComputedRowsTheirPlaceInBothDirections)
{
    // Sorting by a value orders the regions within each group, in the
    // direction chosen; the groups stay in group-number order and each
    // group's sum, remainder and total stay after its regions. Equal cells
    // keep their order (stable), then go by region number.
    XData* data = nullptr;
    RegionDocData& table = Fixture(data);
    // Region 3 is a background region, region 6 the total of group 1.
    table.SortBy(RCOL_NUMBER, 0, 1);
    EXPECT_EQ(Order(table), "1 2 3 S0 R0 T0 4 5 S1 R1 6");
    table.SortBy(RCOL_NUMBER, 0, -1);
    EXPECT_EQ(Order(table), "2 1 3 S0 R0 T0 5 4 S1 R1 6");
    table.SortBy(RCOL_AREA, 0, -1);
    EXPECT_EQ(Order(table), "2 1 3 S0 R0 T0 5 4 S1 R1 6");
    table.SortBy(RCOL_STD, 0, -1);
    EXPECT_EQ(Order(table), "1 2 3 S0 R0 T0 4 5 S1 R1 6") << "equal cells: by number";
}

TEST_F(RegionReport, SortingByNameOrdersGroupsByNameFirst)
{
    // By "Name" (and "Grp Name") a difference of group names decides before
    // the group number; by any other column the group number decides.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(table.AddRegion(Box(LRect(2 + 8 * i, 2, 7 + 8 * i, 7), 0, uint16_t(i + 1))));
    table.Update(0);
    RegionGroups& groups = table.GetRegionList().GetGroups();
    groups.GetGroup(1)->SetName("Brain");
    groups.GetGroup(2)->SetName("Liver");
    groups.GetGroup(3)->SetName("Heart");
    table.GetRegionList().GetGroups().SetDefFlags(0);
    table.Update(REGCHG_RECALIBRATE);
    table.SortBy(RCOL_NUMBER, 0, 1);
    EXPECT_EQ(Order(table), "1 2 3");
    table.SortBy(RCOL_NAME, 0, 1);
    const std::string byName = Order(table);
    table.SortBy(RCOL_GROUP_NAME, 0, 1);
    EXPECT_EQ(Order(table), byName);
    table.SortBy(RCOL_NAME, 0, -1);
    EXPECT_EQ(Order(table), byName) << "the group order does not turn";
    // The group names compared b against a.
    EXPECT_EQ(byName, "2 3 1");
}

// ---------------------------------------------------------------- columns

TEST_F(RegionReport, TheColumnSetOfANewReportByStudy)
{
    // Ids in order, shown flags, indices, widths and aliases of the column
    // set; the name-id block only in 5110, 5200 and 5210, the Rf columns in
    // 5300, the polar columns in 6100, sorted by number.
    struct Expected
    {
        unsigned short id;
        short index;
        int width;
        bool shown;
        const char* alias;
    };
    const std::vector<Expected> base = {
        {1, 0, 4, true, "No"},
        {2, 1, 4, true, "Grp"},
        {21, 2, 10, true, "Grp Name"},
        {3, 3, 14, true, "Name"},
        {33, 4, 14, false, "Description"},
        {4, 5, 8, true, "Type"},
        {5, 6, 10, true, "Area"},
        {0x4005, 5, 10, false, "%Area"},
        {6, 7, 12, false, "Position"},
        {27, 8, 12, false, "Position X"},
        {28, 9, 12, false, "Position Y"},
        {13, 10, 12, false, "Int. Limits"},
        {7, 11, 9, true, "Integral"},
        {0x4007, 12, 11, false, "%Integral"},
        {8, 13, 13, true, "Integral-Bkg"},
        {0x4008, 14, 15, true, "%Integral-Bkg"},
        {9, 15, 18, false, "Integral/Area"},
        {0x4009, 16, 16, false, "%Integral/Area"},
        {10, 17, 22, false, "Integral/Area-Bkg"},
        {0x400A, 18, 20, false, "%Integral/Area-Bkg"},
        {11, 19, 14, true, "Standard"},
        {12, 20, 14, true, "Recalculate"},
        {0x400C, 21, 12, false, "%Recalculate"},
        {35, 22, 14, true, "Recalculate/Area"},
        {0x4023, 23, 12, false, "%Recalculate/Area"},
    };
    auto check = [&](RegionDocData& table, const std::vector<Expected>& want) {
        const ReportColumns& columns = table.GetColumns();
        ASSERT_EQ(columns.GetCount(), int(want.size()));
        // The list is ordered by index: compare by id.
        for (const Expected& e : want) {
            const XColumn* c = columns.ColumnById(e.id);
            ASSERT_NE(c, nullptr) << e.id;
            EXPECT_EQ(c->Id(), e.id);
            EXPECT_EQ(c->GetIndex(), e.index) << e.id;
            EXPECT_EQ(c->GetFullWidth(), e.width) << e.id;
            EXPECT_EQ(c->IsVisible(), e.shown) << e.id;
            EXPECT_EQ(c->GetAlias(), e.alias) << e.id;
        }
        EXPECT_EQ(table.GetSortColumnId(), RCOL_NUMBER);
        EXPECT_EQ(table.GetSortDirection(), 1);
    };
    XData* plain = NewData();
    check(*Table(plain), base);
    EXPECT_EQ(Table(plain)->GetColumns().ColumnById(11)->GetName(), "Std. Quantity");
    EXPECT_EQ(Table(plain)->GetColumns().ColumnById(35)->GetName(), "Recalc. Quantity/Area");

    UseStudy(STUDY_WHOLE_BODY, 0x2007);
    std::vector<Expected> wb(base.begin(), base.begin() + 5);
    wb.push_back({30, 5, 14, true, "Name ID"});
    wb.push_back({31, 6, 14, true, "User Name"});
    wb.push_back({32, 7, 14, true, "User ID"});
    wb.push_back({29, 8, 26, true, "Date and Time"});
    for (size_t i = 5; i < base.size(); ++i) {
        Expected e = base[i];
        if (e.id != 0x4005) e.index = short(e.index + 4);
        wb.push_back(e);
    }
    XData* body = NewData();
    check(*Table(body), wb);
    EXPECT_EQ(Table(body)->GetColumns().ColumnById(11)->GetName(), "Std. Activity");

    UseStudy(STUDY_CRYSTALLOGRAPHY);
    std::vector<Expected> cry = base;
    cry.push_back({25, 24, 19, false, "Radial Position"});
    cry.push_back({26, 25, 20, false, "Angular Position"});
    XData* crystal = NewData();
    check(*Table(crystal), cry);
    EXPECT_NE(dynamic_cast<AngleColumn*>(Table(crystal)->GetColumns().ColumnById(26)), nullptr);

    UseStudy(STUDY_TLC2D);
    XData* tlc = NewData();
    const XColumn* rf = Table(tlc)->GetColumns().ColumnById(RCOL_RF1);
    ASSERT_NE(rf, nullptr);
    EXPECT_EQ(rf->GetIndex(), 10);
    EXPECT_TRUE(rf->IsVisible());
}

TEST_F(RegionReport, CalibrationTypeTwoDisablesTheValuePerArea)
{
    // With calibration type 2 (per area) column 35 and its percent column
    // are disabled; back with type 0 they are enabled again, titled with
    // the quantity name.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.SetQuantityName("Mass");
    table.SetConcentrationName("Dose");
    table.SetCalibrationUnit("ng", REGCALI_AREA);
    for (unsigned short id :
         {static_cast<unsigned short>(RCOL_RECALC_AREA), static_cast<unsigned short>(0x4023)})
        EXPECT_TRUE(table.GetColumns().ColumnById(id)->IsDisabled()) << id;
    EXPECT_EQ(table.GetColumns().ColumnById(RCOL_STD)->GetName(), "Std. Dose");
    EXPECT_EQ(table.GetColumns().ColumnById(RCOL_STD)->GetUnitWithoutBrackets(), "ng");
    table.SetCalibrationUnit("ng", REGCALI_INTEGRAL);
    for (unsigned short id :
         {static_cast<unsigned short>(RCOL_RECALC_AREA), static_cast<unsigned short>(0x4023)}) {
        const XColumn* c = table.GetColumns().ColumnById(id);
        EXPECT_FALSE(c->IsDisabled()) << id;
        EXPECT_EQ(c->GetName(), "Recalc. Mass/Area") << id;
    }
    EXPECT_EQ(table.GetColumns().ColumnById(RCOL_RECALC)->GetName(), "Recalc. Mass");
    const XColumn* exported =
        table.GetTableExportParameter().GetColumnList().ColumnById(RCOL_RECALC);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->GetName(), "Recalc. Mass") << "the export settings' columns follow";
}

TEST_F(RegionReport, UnitsFollowTheImage)
{
    // Square millimetres for areas and the plain millimetre for positions;
    // the activity per area; a unit without "²" is used as it is.
    const ResUnit mm(XUNIT_MM, 0.05, 0.05);
    XData* data = NewData(regiontest::ConstantImage(20, 20, 10), &mm);
    RegionDocData& table = *Table(data);
    auto unit = [&](unsigned short id) {
        return table.GetColumns().ColumnById(id)->GetUnitWithoutBrackets().StdString();
    };
    EXPECT_EQ(unit(RCOL_AREA), "mm\xB2");
    EXPECT_EQ(unit(RCOL_POS_X), "mm");
    EXPECT_EQ(unit(RCOL_POSITION), "mm");
    const std::string activity = table.GetRegionList().GetActivityUnit().StdString();
    EXPECT_EQ(unit(RCOL_INTEGRAL), activity);
    EXPECT_EQ(unit(RCOL_DENSITY), activity + "/mm\xB2");
    table.GetRegionList().SetAreaUnit("px");
    table.GetRegionReportInterface()->UpdateColumnUnits(table.GetColumns(), UNITS_DISTANCE);
    EXPECT_EQ(unit(RCOL_POS_Y), "px");
    // Pixels: no "²", factor 1.
    XData* pixels = NewData();
    EXPECT_EQ(Table(pixels)->GetRegionList().GetDistanceFactor(), 1.0);
    EXPECT_EQ(Table(pixels)->GetColumns().ColumnById(RCOL_AREA)->GetUnitWithoutBrackets(), "pixel");
}

TEST_F(RegionReport, HeaderNamesFollowTheFourNames)
{
    // The quantity columns and their percent twins take the table's names.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.SetIntensityName("Counts");
    table.SetDensityName("Density");
    table.SetQuantityName("Mass");
    table.InitHeader();
    const std::map<unsigned short, const char*> titles = {
        {7, "Counts"},
        {0x4007, "Counts"},
        {8, "Counts-Bkg"},
        {0x4008, "Counts-Bkg"},
        {9, "Density"},
        {0x4009, "Density"},
        {10, "Density-Bkg"},
        {0x400A, "Density-Bkg"},
        {11, "Std. Mass"},
        {12, "Recalc. Mass"},
        {0x400C, "Recalc. Mass"},
        {35, "Recalc. Mass/Area"},
        {0x4023, "Recalc. Mass/Area"},
    };
    for (const auto& [id, title] : titles)
        EXPECT_EQ(table.GetColumns().ColumnById(id)->GetName(), title) << id;
}

TEST_F(RegionReport, RegressionValueColumnsKeepTheirWidthWhenFittedToTheirHeaders)
{
    // The table fits its columns to their headers as it shows them: "Area"
    // and "Intensity" are narrower than the values of a large bright
    // region, whose leading digits the table then cut off ("089.0" for
    // 1089.0). Every value column keeps room for its values.
    XData* data = NewData(regiontest::ConstantImage(160, 160, 65535));
    RegionDocData& table = *Table(data);
    auto box = Box(LRect(0, 0, 149, 149));
    ASSERT_TRUE(table.AddRegion(box));
    table.Update(REGCHG_RECALIBRATE);
    SV::VirtualDevice device;
    const int charWidth = device.GetTextWidth(SV::String("0"));
    ASSERT_GT(charWidth, 0);
    table.SetSizeUnit(SV::T_SIZE<short>(short(charWidth), short(2 * charWidth)));
    table.RecalcColumnsWidth(&device, true);
    for (unsigned short id : {RCOL_AREA, RCOL_INTEGRAL, RCOL_INTEGRAL_BKG}) {
        const XColumn* c = table.GetColumns().ColumnById(id);
        ASSERT_NE(c, nullptr) << id;
        const std::string text = Cell(table, id, box.get());
        EXPECT_GE(size_t(c->GetFullWidth()), text.size()) << id << " shows " << text;
    }
    EXPECT_EQ(Cell(table, RCOL_INTEGRAL, box.get()), "1474537500.0");

    // The type's longest text, "Standard", fits its column as drawn.
    const XColumn* type = table.GetColumns().ColumnById(RCOL_TYPE);
    ASSERT_NE(type, nullptr);
    EXPECT_GE(type->GetFullWidth() * charWidth, device.GetTextWidth(SV::String("Standard")));
}

} // namespace VEXA_UNITY_ID
} // namespace
