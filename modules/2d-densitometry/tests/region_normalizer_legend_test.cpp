// The normalised region table of the multi-labelling study (its copy of
// the regions, the flag that makes its cells and the region table's
// channel columns show values, and the flag cleared by every change of
// values), and the region legend on the image (made with the first region,
// its text following the label format, switched off by deleting it).
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

// Tests the second region table that a multi-labelling study keeps beside the normal one. The copy
// command fills it and sets a flag on both tables; while the flag is off, the cells that depend on
// the copy show "--".
class Normalizer : public RegionTableTest
{
protected:
    // The study is chosen before any data is made. The test without a normalised table replaces
    // this choice in its own body.
    Normalizer() { UseStudy(STUDY_MULTI_LABELING); }

    static std::string NormCell(NormalizerDocData& n, unsigned short id, const RegionData* r)
    {
        const XColumn* c = n.GetColumns().ColumnById(id);
        if (!c || !r) return "<none>";
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        // The column finds the region by its identifier through the table's report interface, not
        // through the pointer passed in.
        c->GetCellValue(r->GetId(), n.GetReportInterface(), cell);
        return cell.GetText().StdString();
    }
};

TEST_F(Normalizer, RegressionTakingTheCopySetsTheFlagAndChangesClearIt)
{
    // Before a copy every cell of the normalised table is "--", "No" and
    // "Name" too; the copy sets the flag, so its cells and the region
    // table's channel and normalised columns show values; a change of the
    // region table's values clears the flag again.
    XData* data = NewData(regiontest::RandomImage(60, 40, 3));
    RegionDocData& table = *Table(data);
    NormalizerDocData* norm = RegionDoc::GetNormalizerDocData(data);
    ASSERT_NE(norm, nullptr);
    // Three boxes, 10 wide and 15 apart, at x = 2, 17 and 32, each in a group of its own.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(table.AddRegion(Box(LRect(2 + 15 * i, 4, 12 + 15 * i, 20), 0, uint16_t(i))));
    table.Update(0);
    ASSERT_NE(table.GetColumns().ColumnById(RCOL_NORM), nullptr) << "channel columns in 5500";

    // The command refers to the live data and table, so the same object can be run again later and
    // then copies the regions as they are at that time.
    MultiLabelingNormalisationCommand copy(*data, table);
    ASSERT_TRUE(copy.Do());
    EXPECT_TRUE(table.IsNormalized());
    EXPECT_TRUE(norm->IsNormalized());
    ASSERT_EQ(norm->GetRegionList().size(), 3u);
    const RegionData* c1 = norm->GetRegionList().GetRegionAt(0);
    EXPECT_EQ(NormCell(*norm, RCOL_NUMBER, c1), "1");
    // Both cells are turned back into numbers, so the copy must show the same integral as the
    // original region, not just some value.
    EXPECT_DOUBLE_EQ(double(std::stod(NormCell(*norm, RCOL_INTEGRAL, c1))),
                     std::stod(Cell(table, RCOL_INTEGRAL, table.GetRegionList().GetRegionAt(0))));
    const RegionData* r1 = table.GetRegionList().GetRegionAt(0);
    // The channel column of the region table takes its value from the copy. As the copy was made
    // from this very table, it equals the region's own integral.
    EXPECT_DOUBLE_EQ(Value(table, RCOL_CHANNEL2, r1), r1->GetIntegral());
    EXPECT_DOUBLE_EQ(Value(table, RCOL_NORM, r1), 1.0) << "a copy of itself: ratio 1";

    // Taking the copy again replaces the first.
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 25, 12, 35))));
    table.Update(0);
    EXPECT_FALSE(table.IsNormalized()) << "a new region changes the values";
    ASSERT_TRUE(copy.Do());
    // Four and not seven: the first copy's three regions are replaced, not added to.
    EXPECT_EQ(norm->GetRegionList().size(), 4u);

    // The flag is cleared on both tables at once. The regions of the copy stay in its list; only
    // their cells go back to "--".
    table.Update(REGCHG_RECALIBRATE);
    EXPECT_FALSE(table.IsNormalized());
    EXPECT_FALSE(norm->IsNormalized());
    // The pointer is fetched anew for each column, since the second copy replaced the list from
    // which it was first taken.
    for (unsigned short id : {RCOL_NUMBER, RCOL_NAME, RCOL_INTEGRAL, RCOL_AREA})
        EXPECT_EQ(NormCell(*norm, id, c1 = norm->GetRegionList().GetRegionAt(0)), "--") << id;
    EXPECT_EQ(Cell(table, RCOL_CHANNEL2, r1), "--");
}

TEST_F(Normalizer, WithoutANormalisedTableTheCopyFails)
{
    // Overrides the study set by the fixture, and must come before the data is made, so that the
    // data has no normalised table.
    UseStudy(STUDY_2D);
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    EXPECT_EQ(RegionDoc::GetNormalizerDocData(data), nullptr);
    MultiLabelingNormalisationCommand copy(*data, table);
    EXPECT_FALSE(copy.Do());
    // A failed copy must not leave the flag set, or the region table would count as normalised
    // without a copy to read from.
    EXPECT_FALSE(table.IsNormalized());
}

TEST_F(Normalizer, TheBlockRoundTripsRegionsGroupsAndTheFlag)
{
    XData* data = NewData(regiontest::RandomImage(60, 40, 5));
    RegionDocData& table = *Table(data);
    // i / 2 puts the regions in pairs: 0 and 1 in group 0, 2 and 3 in group 1.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(
            table.AddRegion(Box(LRect(2 + 12 * i, 4, 10 + 12 * i, 20), 0, uint16_t(i / 2))));
    table.Update(0);
    // Named before the copy is taken, so the name has to pass through both the copy and the file
    // to be found at the end.
    table.GetRegionList().GetGroups().GetGroup(1)->SetName(S("Liver"));
    MultiLabelingNormalisationCommand copy(*data, table);
    ASSERT_TRUE(copy.Do());
    NormalizerDocData& norm = *RegionDoc::GetNormalizerDocData(data);

    // The receiving table belongs to a second data object without regions, so what is found in it
    // came from the file.
    XData* other = NewData(regiontest::RandomImage(60, 40, 5));
    NormalizerDocData& read = *RegionDoc::GetNormalizerDocData(other);
    ASSERT_EQ(ovrtest::RoundTrip(m_dir / "norm.vdx", norm, read), XERR_NONE);
    // The block alone is not the end of loading; the table is initialised for its new data before
    // the flag and the regions are checked.
    read.InitData(*other, INITDATA_LOADED);
    EXPECT_TRUE(read.IsNormalized());
    const RegionList& back = read.GetRegionList();
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Region numbers count from 1 while the list counts from 0, so index 2 shows "3".
        EXPECT_EQ(back.GetRegionAt(i)->GetRegionNumber(), int16_t(i + 1));
        EXPECT_EQ(back.GetRegionAt(i)->GetGroupNumber(), uint16_t(i / 2));
        EXPECT_DOUBLE_EQ(back.GetRegionAt(i)->GetIntegral(),
                         norm.GetRegionList().GetRegionAt(i)->GetIntegral());
    }
    ASSERT_NE(back.GetGroups().GetGroup(1), nullptr);
    EXPECT_EQ(back.GetGroups().GetGroup(1)->GetName(), "Liver");
    EXPECT_EQ(back.GetPageTotal().GetArea(), norm.GetRegionList().GetPageTotal().GetArea());
    EXPECT_EQ(NormCell(read, RCOL_NUMBER, back.GetRegionAt(2)), "3");
}

// The legend is an annotation overlay that the table makes and removes by itself during Update().
// The flag that governs it is negative: while REGLABEL_LEGEND_OFF is set there is none.
class Legend : public RegionTableTest
{
protected:
    // Counts instead of just searching, so a second legend made by a repeated update would be
    // noticed. Empty pointers in the list are passed over.
    static size_t Legends(RegionDocData& table)
    {
        size_t n = 0;
        for (const OverlayPtr& o : table.GetAnnotationOverlays())
            n += o && o->IsA(OVRTYPE_LEGEND) ? 1 : 0;
        return n;
    }
    // Returns the first legend or null. The pointer is only borrowed from the table's list, so it
    // is fetched again after an update.
    static LegendTextOverlay* TheLegend(RegionDocData& table)
    {
        for (const OverlayPtr& o : table.GetAnnotationOverlays())
            if (auto* l = dynamic_cast<LegendTextOverlay*>(o.get())) return l;
        return nullptr;
    }
};

TEST_F(Legend, MadeWithTheFirstRegionAndSwitchedOffByDeletingIt)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    // The default label flags hold 0x80: a new table shows no legend.
    EXPECT_TRUE(table.GetRegionList().GetRegionLabelFormat().HasLabelFlags(REGLABEL_LEGEND_OFF));
    // Clearing the flag allows the legend; the first Update() after a region exists then makes it.
    table.GetRegionList().SetRegionLabelFlags(REGLABEL_LEGEND_OFF, false);
    table.GetRegionList().GetRegionLabelFormat().SetColumnSelection({RCOL_NUMBER, RCOL_AREA});
    table.Update(REGCHG_LABELS);
    EXPECT_EQ(Legends(table), 0u) << "no regions: no legend";

    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 12, 12))));
    table.Update(0);
    ASSERT_EQ(Legends(table), 1u);
    LegendTextOverlay* legend = TheLegend(table);
    ASSERT_NE(legend, nullptr);
    const std::string text = legend->GetText().StdString();
    // rfind with position 0 can match only at the start, so the heading must be the first line of
    // the text. The chosen area column must follow somewhere after it.
    EXPECT_EQ(text.rfind("Region's labels:\n", 0), 0u) << text;
    EXPECT_NE(text.find("Area"), std::string::npos) << text;
    table.Update(REGCHG_LABELS);
    EXPECT_EQ(Legends(table), 1u) << "one legend, however often updated";

    // Copying all overlays leaves the legend out.
    OverlayVector all;
    // The event gathers overlays into the vector. The legend is the only candidate here, so the
    // result is 0 and the vector stays empty.
    OverlayEvent copyAll(&all, OVREVT_GET_ALL, 0);
    EXPECT_EQ(table.OverlayEventHandler2(&copyAll), 0);
    EXPECT_TRUE(all.empty());

    // Labels without a column: the legend stays with an empty text.
    table.GetRegionList().GetRegionLabelFormat().SetColumnSelection({});
    table.Update(REGCHG_LABELS);
    ASSERT_EQ(Legends(table), 1u);
    EXPECT_EQ(TheLegend(table)->GetText().StdString(), "");

    // Deleting the selected legend switches it off; no region goes.
    TheLegend(table)->StateSet(OVRSTATE_SELECTED, true);
    OverlayEvent del(OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(table.OverlayEventHandler2(&del), 1);
    EXPECT_EQ(Legends(table), 0u);
    EXPECT_EQ(table.GetRegionList().GetRegionCount(), 1);
    EXPECT_TRUE(table.GetRegionList().GetRegionLabelFormat().HasLabelFlags(REGLABEL_LEGEND_OFF));
    ASSERT_TRUE(table.AddRegion(Box(LRect(20, 2, 30, 12))));
    table.Update(REGCHG_LABELS);
    EXPECT_EQ(Legends(table), 0u) << "off stays off";
}

// The second way to lose the legend: the event names the overlay itself instead of relying on the
// selection.
TEST_F(Legend, RemovingTheLegendOverlaySwitchesItOff)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.GetRegionList().SetRegionLabelFlags(REGLABEL_LEGEND_OFF, false);
    table.GetRegionList().GetRegionLabelFormat().SetColumnSelection({RCOL_NUMBER});
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 12, 12))));
    table.Update(0);
    ASSERT_EQ(Legends(table), 1u);
    // The shared pointer keeps the overlay alive after the table has dropped it from its list.
    OverlayPtr legend = table.GetAnnotationOverlays().front();
    OverlayEvent remove(legend, OVREVT_REMOVE, 0);
    EXPECT_EQ(table.OverlayEventHandler2(&remove), 1);
    EXPECT_EQ(Legends(table), 0u);
    // A text overlay that was never in the table gives the same result of 1, so that value does
    // not prove that something was removed.
    OverlayEvent other(std::make_shared<TextOverlay>(), OVREVT_REMOVE, 0);
    EXPECT_EQ(table.OverlayEventHandler2(&other), 1);
}

TEST_F(Legend, ThePositionKeyRoundTripsThroughTheSettings)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.SetLegendPosRelative(DPoint(0.25, 0.75));
    table.WriteConfig(doc);
    // A different position is set between writing and reading, so the old one can only come back
    // from the settings. X and Y differ, which would show a swap.
    table.SetLegendPosRelative(DPoint(0.5, 0.5));
    table.ReadConfig(doc);
    EXPECT_DOUBLE_EQ(table.GetLegendPosRelative().X(), 0.25);
    EXPECT_DOUBLE_EQ(table.GetLegendPosRelative().Y(), 0.75);
}

} // namespace VEXA_UNITY_ID
} // namespace
