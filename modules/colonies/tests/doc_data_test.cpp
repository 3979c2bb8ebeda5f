// The colony part of an evaluation: its three overlay clients (search
// area, colonies, backgrounds), the rules by which background regions and
// example colonies set the search settings, the colony table built from
// it, and its storage.
#include "data2d/region/contour_region.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/tests/support/table_fit.h"
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/colony_report_interface.h"
#include "modules/colonies/tests/colony_test_util.h"
#include "platform/sv/dialog_test_hook.h"

#include <numbers>
#include <random>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

// Each test starts with one opened plate, its colony part and a circular search area already laid.
// Both pointers are plain ones set in SetUp and not deleted here. A test that needs an evaluation
// without a search area has to use ColonyTest itself.
class DocDataTest : public ColonyTest
{
protected:
    // 200 x 100: on the left the levels 60 and 120 (two of 60 to one of
    // 120, mean 80), on the right 75 and 150 (mean 100), background 10,
    // and a colony of 5000 at (150, 70).
    void SetUp() override
    {
        // The disc is tested first and lies clear of both patches. The left patch has 10 columns
        // of 120 (x = 0, 3 .. 27) and 20 of 60, so its mean is (10 * 120 + 20 * 60) / 30 = 80. The
        // right one has 10 columns of 150 (42, 45 .. 69) and 20 of 75, which gives 100. The tests
        // rely on each mean lying below the other patch's maximum, so keep that when changing
        // levels.
        data = Open(WritePlate("p.tif", 200, 100, [](int x, int y) {
            if (std::hypot(x - 150, y - 70) <= 6) return 5000;
            if (y < 30 && x < 30) return (x % 3 == 0) ? 120 : 60;
            if (y < 30 && x >= 40 && x < 70) return (x % 3 == 0) ? 150 : 75;
            return 10;
        }));
        colonies = Colonies(data);
        // The area has to be laid before Bkg is used, because BkgEventHdl answers 0 to an accept
        // while there is no search area.
        LayArea(data, Dish(100, 50, 99), "Circular Petri Dish");
    }
    // Places a background region and hands it in through the accept event. The same object is
    // returned, and since the handler measures it, a test can read its integral, area and maximum
    // from the pointer afterwards.
    std::shared_ptr<BkgRegionOverlay> Bkg(const LRect& r)
    {
        auto bkg = std::make_shared<BkgRegionOverlay>();
        Place(*bkg, r);
        OverlayEvent accept(bkg, OVREVT_ACCEPT, 0);
        EXPECT_EQ(colonies->BkgEventHdl(&accept), 1);
        return bkg;
    }
    // Read anew from the settings on every call, so it shows the state after the latest event.
    double MinActivity() const { return colonies->GetSearchParam().GetMinActivity(); }
    // Converts a pixel level with the image's own raw data, so the expectations can be written as
    // levels and do not depend on the calibration.
    double Activity(int level) const { return colonies->GetRawData()->GetLevelActivity(level); }

    XData* data = nullptr;
    ColonyDocData* colonies = nullptr;
};

// Follows the minimum through three starting points: a value above both regions, zero, and the
// value left by the change. Accept leaves the setting alone; a change and a delete each compute
// it, by different rules.
TEST_F(DocDataTest, BackgroundsSetTheLowestColonyActivity)
{
    auto left = Bkg(LRect(0, 0, 29, 29));
    auto right = Bkg(LRect(40, 0, 69, 29));
    EXPECT_NEAR(left->GetIntegral() / left->GetArea(), Activity(80), 1e-6);
    EXPECT_NEAR(right->GetMaxActivity(), Activity(150), 1e-9);
    EXPECT_EQ(MinActivity(), 0) << "accepting alone sets nothing";
    // Above both, a change of a region whose mean is not the minimum leaves it.
    OverlayEvent changed(right, OVREVT_CHANGED, 0);
    // The means are 80 and 100, and neither exceeds 200, so the change event is handled (it
    // returns 1) without touching the setting.
    colonies->GetSearchParam().SetMinActivity(Activity(200));
    EXPECT_EQ(colonies->BkgEventHdl(&changed), 1);
    EXPECT_NEAR(MinActivity(), Activity(200), 1e-9);
    // A change: the running maximum of the regions whose mean exceeds it.
    colonies->GetSearchParam().SetMinActivity(0);
    // Starting from 0, the left region's mean 80 exceeds 0 and lifts the minimum to its maximum
    // 120; the right one's mean 100 does not exceed 120 and is passed over. The result depends on
    // the order: with the right region first, 100 exceeds 0 and gives 150, and 80 then changes
    // nothing.
    colonies->BkgEventHdl(&changed);
    EXPECT_NEAR(MinActivity(), Activity(120), 1e-9) << "100 does not exceed 120";
    // Before a delete: the greatest maximum.
    OverlayEvent remove(OVREVT_DELETE_SELECTED, 0);
    // The return value is the number of regions removed. The new minimum, the larger of 120 and
    // 150, comes from the regions that are being deleted, so it must be taken before they leave
    // the list.
    EXPECT_EQ(colonies->BkgEventHdl(&remove), 2) << "both were selected";
    EXPECT_NEAR(MinActivity(), Activity(150), 1e-9);
}

TEST_F(DocDataTest, BackgroundsAreNoColoniesAndGoOnlyWhenThereIsData)
{
    auto bkg = Bkg(LRect(0, 0, 29, 29));
    EXPECT_TRUE(colonies->HasData()) << "a background is data";
    OverlayVector selected;
    // One event object serves both handlers, and each appends to the vector whose address it
    // carries. The vector is therefore emptied between the calls, or the background found first
    // would be taken for a colony.
    OverlayEvent get(&selected, OVREVT_GET_SELECTED, 0);
    EXPECT_EQ(colonies->BkgEventHdl(&get), 1);
    EXPECT_EQ(selected.size(), 1u);
    selected.clear();
    // The answer is 1 although nothing was added: here it says that the request was handled and
    // does not count the regions.
    EXPECT_EQ(colonies->ColonyEventHdl(&get), 1);
    EXPECT_TRUE(selected.empty()) << "not among the colonies";
    // The search area cannot go while it holds a background.
    const OverlayPtr area = colonies->GetSearchArea().GetAreaOverlay();
    area->StateSet(OVRSTATE_SELECTED, true);
    OverlayEvent removeArea(area, OVREVT_REMOVE, 0);
    // Returns 0 and keeps the area. The background has to go first, which the steps below do, and
    // then the very same event succeeds.
    EXPECT_EQ(colonies->SearchAreaEventHdl(&removeArea), 0);
    EXPECT_TRUE(colonies->GetSearchArea().GetAreaOverlay());
    OverlayEvent removeBkg(bkg, OVREVT_REMOVE, 0);
    EXPECT_EQ(colonies->BkgEventHdl(&removeBkg), 1);
    EXPECT_TRUE(colonies->GetSearchArea().GetBkgList().empty());
    // Selected once more, so that the second try differs from the refused one only in the
    // background being gone.
    area->StateSet(OVRSTATE_SELECTED, true);
    EXPECT_EQ(colonies->SearchAreaEventHdl(&removeArea), 1);
    EXPECT_FALSE(colonies->GetSearchArea().GetAreaOverlay());
    EXPECT_FALSE(colonies->IsAreaSet());
    EXPECT_TRUE(colonies->GetSearchArea().GetSegments().empty());
    // The region itself is the one that was accepted at the start; what has changed is that no
    // area is there to take it.
    OverlayEvent late(bkg, OVREVT_ACCEPT, 0);
    EXPECT_EQ(colonies->BkgEventHdl(&late), 0) << "without a search area nothing is taken";
}

TEST_F(DocDataTest, AcceptedColoniesJoinTheSegmentOfTheirCentre)
{
    auto dish = std::dynamic_pointer_cast<CircularSearchAreaOverlay>(
        colonies->GetSearchArea().GetAreaOverlay());
    // Setting the dividers changes the dish only; the segment list follows when RebuildSegments is
    // called, and the indexes used below are valid from then on.
    dish->SetDividers({std::numbers::pi / 2}); // left and right halves
    colonies->RebuildSegments(dish);
    SegmentList& segments = colonies->GetSearchArea().GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    // The index is asked for by position, so the test does not depend on which half comes first in
    // the list.
    const int right = colonies->SegmentAt(DPoint(150, 70));
    auto colony = std::make_shared<EllipseOverlay>(false);
    Place(*colony, LRect(144, 64, 156, 76));
    OverlayEvent accept(colony, OVREVT_ACCEPT, 0);
    EXPECT_EQ(colonies->ColonyEventHdl(&accept), 1);
    ASSERT_EQ(segments[size_t(right)].GetColonies().size(), 1u);
    // The ellipse has half axes of about 6 pixels, hence an area of roughly 113 or a little more.
    // It had no measured values before the accept, so these checks show that the handler filled
    // them in.
    EXPECT_GT(colony->GetArea(), 100) << "measured";
    EXPECT_GT(colony->GetPerimeter(), 0);
    EXPECT_GT(colony->GetCircularity(), 0.5);
    EXPECT_EQ(colony->GetGroupNumber(), segments[size_t(right)].GetNumber());
    // The qualified name calls the version of XOverlayData itself, whatever a derived class
    // declares under the same name.
    EXPECT_TRUE(colony->XOverlayData::IsSelected());
    EXPECT_EQ(colony->GetRegionNumber(), 1);

    // A vector: the next numbers of the list, then renumbered in list order.
    ColonyList& list = segments.At(size_t(right)).GetColoniesForWrite();
    // The counter is set ahead of the list, which holds one colony, to tell the two numberings
    // apart: the pasted ones draw 8, 9 and 10 and the counter ends at 10, while the renumbering
    // that follows gives the four colonies 1 to 4. The counter is thus no measure of the list's
    // size.
    list.SetLastColonyNumber(7);
    OverlayVector pasted;
    for (int k = 0; k < 3; ++k) {
        auto e = std::make_shared<EllipseOverlay>(false);
        // The centres lie near x = 142, 147 and 152, right of the divider at x = 100, so the three
        // join the segment that already holds the first colony.
        Place(*e, LRect(140 + 5 * k, 60, 144 + 5 * k, 64));
        pasted.push_back(e);
    }
    // The event carries the vector's address, so the vector must outlive the call. The last
    // argument is the value that decides about the selection: 1 keeps what was selected, 0 clears
    // it, as the example colony shows further down.
    OverlayEvent paste(&pasted, OVREVT_ACCEPT, 1);
    EXPECT_EQ(colonies->ColonyEventHdl(&paste), 3);
    const ColonyList& now = segments[size_t(right)].GetColonies();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now.GetLastColonyNumber(), 10) << "8, 9 and 10 were handed out";
    for (size_t k = 0; k < now.size(); ++k)
        EXPECT_EQ(dynamic_cast<RegionOverlay&>(*now[k]).GetRegionNumber(), int16_t(k + 1));
    EXPECT_TRUE(colony->XOverlayData::IsSelected()) << "value 1: the selection stays";

    // An example colony keeps its group.
    auto example = std::make_shared<EllipseOverlay>(false);
    Place(*example, LRect(20, 60, 30, 70));
    // This flag marks an example colony. It has to be set before the accept, since an accept
    // otherwise overwrites the group number with that of the segment, as happened to the first
    // colony.
    example->SetFlag(0x40000, true);
    example->SetGroupNumber(77);
    OverlayEvent exampleAccept(example, OVREVT_ACCEPT, 0);
    colonies->ColonyEventHdl(&exampleAccept);
    EXPECT_EQ(example->GetGroupNumber(), 77);
    EXPECT_FALSE(colony->XOverlayData::IsSelected()) << "value 0: the rest unselected";

    // Deleting the selected colonies renumbers the rest.
    OverlayEvent remove(OVREVT_DELETE_SELECTED, 0);
    // Accepting the example with value 0 left it as the sole selected colony, so one goes. The
    // count below is then the first colony plus the three pasted ones, 4.
    EXPECT_EQ(colonies->ColonyEventHdl(&remove), 1) << "the example colony alone is selected";
    OverlayCountRecord counts;
    // The record's address travels in the event's integer value and the handler writes into the
    // record through it, so the record must still exist when the event is handled.
    OverlayEvent count(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    colonies->ColonyEventHdl(&count);
    EXPECT_EQ(counts.counts[0], 4);
}

// The first example defines the range of areas, the least activity and the circularity; a later
// one widens the range. Each example is accepted and then reported as changed before the settings
// are read.
TEST_F(DocDataTest, AnExampleColonySetsTheSearchSettings)
{
    auto example = std::make_shared<EllipseOverlay>(false);
    Place(*example, LRect(143, 63, 157, 77));
    example->SetFlag(0x40000, true);
    OverlayEvent accept(example, OVREVT_ACCEPT, 0);
    colonies->ColonyEventHdl(&accept);
    OverlayEvent changed(example, OVREVT_CHANGED, 0);
    colonies->ColonyEventHdl(&changed);
    // The area is cut to a whole number before it is used, and the maximum is twice the cut value:
    // an area of 153.9 would give the limits 153 and 306, not 307.8.
    const double area = std::trunc(example->GetArea());
    EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMinArea(), area);
    EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMaxArea(), 2 * area);
    EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMinActivity(), example->GetMinActivity());
    // Ten percent below the example's own value, so a colony slightly less round still passes: an
    // example of 0.80 sets 0.72.
    EXPECT_NEAR(colonies->GetSearchParam().GetCircularity(), example->GetCircularity() * 0.9,
                1e-12);
    // A second, larger one raises the maximum only.
    auto second = std::make_shared<EllipseOverlay>(false);
    // About 80 by 70 pixels, so near 4400 in area, far beyond twice the first example's area. The
    // maximum becomes this example's own truncated area, without the doubling the first one got,
    // and the minimum stays with the smaller example.
    Place(*second, LRect(110, 20, 190, 90));
    second->SetFlag(0x40000, true);
    OverlayEvent accept2(second, OVREVT_ACCEPT, 0);
    colonies->ColonyEventHdl(&accept2);
    OverlayEvent changed2(second, OVREVT_CHANGED, 0);
    colonies->ColonyEventHdl(&changed2);
    EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMinArea(), area);
    EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMaxArea(), std::trunc(second->GetArea()));
}

TEST_F(DocDataTest, AnAutoContourColonyIsFoundOnTheImage)
{
    ContourData request;
    request.x = 150;
    request.y = 70;
    // The colony of 5000 stands 4990 above the background of 10, so a delta of 4000 lies within
    // that step.
    request.delta = 4000;
    OverlayEvent find(OVREVT_NONE, reinterpret_cast<intptr_t>(&request));
    // The type is set afterwards by a cast number, as the tracing request is not sent through a
    // named constant here. The request goes in by address and comes back with its status and
    // contour filled in.
    find.SetType(OverlayEventType(44));
    EXPECT_EQ(colonies->ColonyEventHdl(&find), 1);
    EXPECT_EQ(request.status, 0);
    // A circle of radius 6 measures about 38 pixels round, so more than 20 steps rules out a
    // contour that caught just a fragment of the colony.
    EXPECT_GT(request.contour.GetStepCount(), 20);
    // The colony enters as its polygon.
    auto contour = std::make_shared<ContourRegion>();
    contour->SetContourData(request);
    OverlayEvent accept(contour, OVREVT_ACCEPT, 0);
    EXPECT_EQ(colonies->ColonyEventHdl(&accept), 1);
    const ColonyList& list = colonies->GetSearchArea()
                                 .GetSegments()[size_t(colonies->SegmentAt(DPoint(150, 70)))]
                                 .GetColonies();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetType(), OVRTYPE_REG_POLYGON);
    // A failed search with the report flag says why.
    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    // Answers the message box with OK, so the test does not wait for a user, and keeps its text.
    // The callback refers to the vector, which is declared first and so outlives the hook.
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    ContourData outside;
    outside.x = 5000;
    outside.y = 5;
    // The point x = 5000 lies far beyond the image width of 200. The handler returns 0, and with
    // this flag set it also shows the message that the hook collects.
    outside.reportErrors = true;
    OverlayEvent fail(OVREVT_NONE, reinterpret_cast<intptr_t>(&outside));
    fail.SetType(OverlayEventType(44));
    EXPECT_EQ(colonies->ColonyEventHdl(&fail), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error detecting contour:\nUnable to detect contour");
}

// Checks the row layout of a table of three segments, that sorting moves rows only within their
// segment, and the texts of the caption and position cells. The row indexes used throughout depend
// on the layout of 14 rows checked first.
TEST_F(DocDataTest, TheTableListsSegmentsAndColoniesAndKeepsThemTogether)
{
    auto dish = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*dish, LRect(0, 0, 199, 99));
    // Vertical dividers at about x = 67 and x = 133. This area takes the place of the circular one
    // from SetUp, which the three segments confirm.
    dish->SetDividers({}, {1.0 / 3, 2.0 / 3});
    LayArea(data, dish, "Rectangular Petri Dish");
    SegmentList& segments = colonies->GetSearchArea().GetSegments();
    ASSERT_EQ(segments.size(), 3u);
    // Colonies of different areas in every cell.
    for (int cell = 0; cell < 3; ++cell)
        for (int k = 0; k < 2 + cell; ++k) {
            auto e = std::make_shared<EllipseOverlay>(false);
            // Cells are 67 apart and colonies 12, and the box grows by 3 each time. Cell 2 starts
            // its colonies at 139, 151, 163 and 175, and the last ends at 188, so the colonies
            // stay inside their cell and differ in area.
            const int x = 5 + cell * 67 + 12 * k;
            Place(*e, LRect(x, 40, x + 4 + 3 * k, 44 + 3 * k));
            OverlayEvent accept(e, OVREVT_ACCEPT, 0);
            colonies->ColonyEventHdl(&accept);
        }
    segments.At(0).SetName(SV::String("A1"));
    segments.At(1).SetName(SV::String());
    colonies->RefreshTable();
    // Writes the row types as one digit each, which works because the types met here are below 10.
    // In the expected string 1 heads a segment, 2 is a colony and 4 separates two segments.
    const auto kinds = [&]() {
        std::string s;
        for (int32_t i = 0; i < colonies->GetRowCount(); ++i)
            s += char('0' + colonies->GetRowAtIndex(i).GetType());
        return s;
    };
    // The adjacent literals join to one string. The segments take rows 0 to 2, 4 to 7 and 9 to 13,
    // with the separators at 3 and 8; the indexes in the checks below come from this.
    EXPECT_EQ(kinds(), "122"
                       "4"
                       "1222"
                       "4"
                       "12222");
    // The -1 asks for descending order. The colonies were entered with growing areas, so the sort
    // has to reverse every block.
    ASSERT_TRUE(colonies->SortBy(ColonyReportInterface::COL_AREA, 0, -1));
    EXPECT_EQ(kinds(), "122"
                       "4"
                       "1222"
                       "4"
                       "12222")
        << "sorting keeps every segment's block";
    double last = 1e300;
    // Row 9 heads the third segment, so its four colonies begin at row 10. The starting value of
    // 1e300 lets the first of them pass.
    for (int32_t i = 10; i < colonies->GetRowCount(); ++i) {
        const RegionData* r = ColonyReportInterface::Record(colonies->GetRowDataAtIndex(i));
        EXPECT_LE(r->GetArea(), last) << "descending within the block";
        last = r->GetArea();
    }

    const ReportInterface* iface = colonies->GetReportInterface();
    XColumn caption(0, 0, SV::String(), 0, 0, 10, 0);
    // A cell starts as the column's initial value and the report interface then fills it from the
    // row's data, so the text read here is the one the interface produces for that column.
    auto text = [&](int32_t row, const XColumn& column) {
        CellValue cell = column.InitialCellValue();
        iface->GetCellValue(column, colonies->GetRowDataAtIndex(row), cell);
        return cell.GetText().StdString();
    };
    // Row 0 heads the first segment and row 4 the second. The name and the colon are put before
    // the count, so an empty name leaves the colon at the start.
    EXPECT_EQ(text(0, caption), "A1: 2 colonies found");
    EXPECT_EQ(text(4, caption), ": 3 colonies found") << "an unnamed segment";
    const XColumn* position =
        colonies->GetColumns().ColumnById(ColonyReportInterface::COL_POSITION);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(text(3, *position), "--") << "a separator (sum) row has no position";
    EXPECT_NE(text(1, *position).find(" , "), std::string::npos);
}

TEST_F(DocDataTest, ANewTableShowsItsColumnsWithTheImagesUnits)
{
    const ReportColumns& columns = colonies->GetColumns();
    const char* shown[] = {"No",       "Area",     "Perimeter",     "Circularity",
                           "Position", "Integral", "Max. Intensity"};
    for (const char* name : shown) {
        const XColumn* c = columns.ColumnByName(SV::String(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->IsVisible()) << name;
    }
    for (const char* name : {"Name", "Type"}) {
        const XColumn* c = columns.ColumnByName(SV::String(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_FALSE(c->IsVisible()) << name;
    }
    EXPECT_EQ(colonies->GetSortColumnId(), ColonyReportInterface::COL_NUMBER);
    // Millimetres of 0.1 by 0.2: area factor their product, lengths their mean.
    Image(data)->SetViewResolution(ResUnit(3, 0.1, 0.2));
    // Has to follow the change of resolution, since the factors are derived from it. The columns
    // are altered in place: the reference taken at the start of the test reads the new factors.
    colonies->GetColonyReport()->SetColumnUnits(colonies->GetColumns(), 15);
    const double fx = XUnit::GetFactor(3, 0.1), fy = XUnit::GetFactor(3, 0.2);
    EXPECT_DOUBLE_EQ(columns.ColumnById(ColonyReportInterface::COL_AREA)->GetFactor(), fx * fy);
    EXPECT_DOUBLE_EQ(columns.ColumnById(ColonyReportInterface::COL_PERIMETER)->GetFactor(),
                     (fx + fy) * 0.5);
    EXPECT_DOUBLE_EQ(columns.ColumnById(ColonyReportInterface::COL_POSITION)->GetFactor(),
                     (fx + fy) * 0.5);
}

// A colony record of the widest values a colony of a large 16-bit image
// can have: the whole image's integral, area and perimeter, a position at
// its far corner.
struct WidestColony : RegionData
{
    // The numbers belong together: 10000 x 10000 pixels are an area of 1e8, at 65535 each they sum
    // to 6553500000000, the perimeter is 4 * 10000, and the circularity of a square is pi / 4,
    // about 0.785. Change one and the others should follow.
    WidestColony()
    {
        SetMeasured(6553500000000.0, 0, 65535.0, 1e8, 0, DPair(9999.5, 9999.5));
        SetPerimeter(40000);
        SetCircularity(0.785);
    }
};

TEST_F(DocDataTest, RegressionWidestValuesFitTheirColumns)
{
    // Fitted to their headers, "Area", "Position" and "Integral" cut digits
    // off their values from the left, even in a maximised window. In
    // micrometres (of 0.1 mm pixels), every cell of the widest values fits its
    // column.
    Image(data)->SetViewResolution(ResUnit(XUNIT_UM, 0.1, 0.1));
    colonies->GetColonyReport()->SetColumnUnits(colonies->GetColumns(), 15);
    TableDrawWindow window(nullptr, colonies);
    WidestColony widest;
    colonies->GetRowList().Clear();
    // The row refers to its record by id and does not hold it, so the colony must stay alive until
    // the cells have been checked. The row also has to be in place before the widths are computed.
    colonies->GetRowList().AddRow(ReportRow(ReportRow::KIND_NORMAL, widest.GetId(), false));
    colonies->RecalcColumnsWidth(&window, true);
    const XColumn* position =
        colonies->GetColumns().ColumnById(ColonyReportInterface::COL_POSITION);
    ASSERT_NE(position, nullptr);
    // The farthest position, 9999.5 pixels of 100 micrometres, reads 999950.000. That is six
    // digits before the point, and the pattern leaves room for seven and a sign in both
    // coordinates.
    EXPECT_EQ(position->GetWidestValue(), SV::String("-0000000.000 , -0000000.000"));
    const std::vector<std::string> cut =
        tablefit::CutCells(*colonies, window, colonies->GetCharWidth());
    // The message is evaluated only when the check fails, that is when the list has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first: " << cut.front();
    int shown = 0;
    for (const auto& c : colonies->GetColumns())
        shown += c->IsVisible();
    // The same seven columns that a new table shows: fitting the widths must not be achieved by
    // hiding one.
    EXPECT_EQ(shown, 7);
}

// Regression: a drawn 24-well search area left the evaluation unchanged, so
// a study change (and closing) let it go without a question. Drawing,
// changing and removing the area each change the evaluation.
TEST_F(ColonyTest, TheSearchAreaIsAChangeOfTheEvaluation)
{
    // Runs on the plain fixture, because DocDataTest lays a search area in SetUp and the
    // evaluation would no longer be unchanged at the start.
    XData* data = Open(WritePlate("plate24.tif", 200, 100, [](int, int) { return 10; }));
    ColonyDocData* colonies = Colonies(data);
    ASSERT_FALSE(data->IsDirty()) << "a new evaluation of the image";
    const OverlayPtr dish = Dish(100, 50, 40);
    OverlayEvent accept(dish, OVREVT_ACCEPT, 0);
    ASSERT_EQ(colonies->SearchAreaEventHdl(&accept), 1);
    EXPECT_TRUE(data->IsDirty()) << "drawn";
    // The mark is cleared after each step; otherwise the first change would make the later checks
    // pass whatever the events did.
    data->ClearDirty();
    OverlayEvent changed(dish, OVREVT_CHANGED, 0);
    ASSERT_EQ(colonies->SearchAreaEventHdl(&changed), 1);
    EXPECT_TRUE(data->IsDirty()) << "moved";
    data->ClearDirty();
    OverlayEvent remove(dish, OVREVT_DELETE_SELECTED, 0);
    ASSERT_EQ(colonies->SearchAreaEventHdl(&remove), 1);
    EXPECT_FALSE(colonies->IsAreaSet());
    EXPECT_TRUE(data->IsDirty()) << "removed";
}

TEST_F(DocDataTest, ThePartIsStoredWithItsAreaSegmentsColoniesAndSettings)
{
    auto bkg = Bkg(LRect(0, 0, 29, 29));
    auto bkgCirc = std::make_shared<BkgCircRegionOverlay>();
    // Entered after the rectangular one. The order matters, as the list read back is checked by
    // position: rectangular at 0, circular at 1.
    Place(*bkgCirc, LRect(40, 0, 69, 29));
    OverlayEvent accept(bkgCirc, OVREVT_ACCEPT, 0);
    colonies->BkgEventHdl(&accept);
    CCSearchParam p;
    p.SetMinArea(20);
    p.SetMaxArea(900);
    // The settings must be in place before the detection. The colony of radius 6 covers 113
    // pixels, well inside the range 20 to 900, so exactly one is found.
    colonies->SetSearchParam(p);
    colonies->SetLabelMode(1);
    ASSERT_TRUE(Detect(data));
    ASSERT_EQ(colonies->GetSearchArea().GetSegments()[0].GetColonies().size(), 1u);
    // The second plate is a uniform 10 and has no colony, so whatever the evaluation holds after
    // the reading must come from the stored part.
    XData* back = Open(WritePlate("q.tif", 200, 100, [](int, int) { return 10; }));
    // The same Registrate serves writing and reading; the two holders differ in the evaluation
    // they pass it to.
    ovrtest::Holder out([&](XLoadList* l, short m) { colonies->Registrate(l, m, nullptr); });
    ovrtest::Holder in([&](XLoadList* l, short m) { Colonies(back)->Registrate(l, m, nullptr); });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "colonies.vdx", out, in), XERR_NONE);
    ColonyDocData* c = Colonies(back);
    EXPECT_TRUE(c->IsAreaSet());
    EXPECT_NE(dynamic_cast<CircularSearchAreaOverlay*>(c->GetSearchArea().GetAreaOverlay().get()),
              nullptr);
    ASSERT_EQ(c->GetSearchArea().GetSegments().size(), 1u);
    EXPECT_EQ(c->GetSearchArea().GetSegments()[0].GetColonies().size(), 1u);
    const ColonyList& bkgs = c->GetSearchArea().GetBkgList();
    ASSERT_EQ(bkgs.size(), 2u);
    EXPECT_NE(dynamic_cast<BkgRegionOverlay*>(bkgs[0].get()), nullptr) << "kept on saving";
    EXPECT_NE(dynamic_cast<BkgCircRegionOverlay*>(bkgs[1].get()), nullptr)
        << "read back as a background, not a colony";
    EXPECT_DOUBLE_EQ(c->GetSearchParam().GetMaxArea(), 900);
    EXPECT_EQ(c->GetLabelMode(), 1);
    EXPECT_TRUE(c->HasData());
}

TEST_F(DocDataTest, WhatADamagedFileHoldsFarOutsideTheImageIsLeftOutAndTheUserIsTold)
{
    // The image is 200 x 100: what lies beyond twice its size on every side
    // (x from -400 to 599, y from -200 to 299) comes from a damaged file and
    // would size a search or a line list by its coordinates. Colonies and
    // background regions go one by one; a search area out there takes all
    // it holds with it. The user is told once.
    auto polygon = [](std::vector<LPoint> points) {
        auto p = std::make_shared<PolygonOverlay>();
        EXPECT_TRUE(p->SetPoints(points));
        p->recalcBounds();
        return p;
    };
    Bkg(LRect(0, 0, 29, 29));
    ColonyList& list = colonies->GetSearchArea().GetSegments().At(0).GetColoniesForWrite();
    // The first triangle lies in the image and stays. The second has a single corner far out, at x
    // = 2^30 = 1073741824, and goes. The third reaches x = -401, one pixel past the limit of -400,
    // and goes too although its other corners at -190 are within it.
    list.push_back(polygon({{140, 60}, {160, 60}, {160, 80}}));
    list.push_back(polygon({{140, 60}, {1 << 30, 60}, {160, 80}}));
    list.push_back(polygon({{-401, 60}, {-190, 60}, {-190, 80}}));
    auto farBkg = std::make_shared<BkgRegionOverlay>();
    Place(*farBkg, LRect(0, 1 << 24, 10, (1 << 24) + 10));
    colonies->GetSearchArea().GetBkgList().push_back(farBkg);
    moduletest::MessageLog log;
    std::vector<std::string>& messages = log.texts;
    // Stores the evaluation and reads it into a new one of the same image size. The sorting out
    // happens in InitData after loading, so the messages are cleared just before that call and
    // those left belong to it.
    const auto reread = [&](const char* name) {
        XData* back = Open(WritePlate(name, 200, 100, [](int, int) { return 10; }));
        ovrtest::Holder out([&](XLoadList* l, short m) { colonies->Registrate(l, m, nullptr); });
        ovrtest::Holder in(
            [&](XLoadList* l, short m) { Colonies(back)->Registrate(l, m, nullptr); });
        EXPECT_EQ(ovrtest::RoundTrip(dir / "colonies.vdx", out, in), XERR_NONE);
        messages.clear();
        Colonies(back)->InitData(*back, INITDATA_LOADED);
        return Colonies(back);
    };
    ColonyDocData* c = reread("q.tif");
    ASSERT_EQ(c->GetSearchArea().GetSegments().size(), 1u);
    EXPECT_EQ(c->GetSearchArea().GetSegments()[0].GetColonies().size(), 1u);
    EXPECT_EQ(c->GetSearchArea().GetBkgList().size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("is damaged: 2 colonies and 1 background region lay far outside the "
                               "image and were left out."),
              std::string::npos)
        << messages[0];

    // The dish itself far out: nothing of the search area stands.
    colonies->GetSearchArea().GetAreaOverlay()->MoveBy(LPoint(0, 1 << 20));
    c = reread("r.tif");
    EXPECT_EQ(c->GetSearchArea().GetAreaOverlay(), nullptr);
    EXPECT_TRUE(c->GetSearchArea().GetSegments().empty());
    EXPECT_TRUE(c->GetSearchArea().GetBkgList().empty());
    EXPECT_FALSE(c->IsAreaSet());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("is damaged: the search area lay far outside the image and was left "
                               "out with its 3 colonies and its background regions."),
              std::string::npos)
        << messages[0];
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

// Lays no search area, since the painting test first needs an evaluation without one; each test
// opens a plate of its own.
class PaintTest : public ColonyTest
{
};

TEST_F(PaintTest, TheSearchAreaIsPaintedWithItsSegmentsAndColonies)
{
    // Nothing without an area; the segments in the pen of their selection,
    // selected ones on top, and the colonies inside them.
    PlateLevels levels;
    levels.discs = {{60, 60, 8, 5000}};
    XData* data = Open(WritePlate("p.tif", 200, 200, levels));
    ColonyDocData* c = Colonies(data);
    // As large as the image, so a point on the canvas can be compared directly with image
    // coordinates.
    ovrtest::Canvas canvas(200, 200, 0);
    c->PaintOverlays(canvas.out);
    EXPECT_TRUE(canvas.Marked().empty()) << "no search area: nothing painted";
    auto dish = Dish(100, 100, 90);
    // A divider at angle 0 separates the upper from the lower half, where pi / 2 separated left
    // from right.
    dish->SetDividers({0.0});
    LayArea(data, dish, "Circular Petri Dish");
    ASSERT_TRUE(Detect(data));
    SegmentList& segments = c->GetSearchArea().GetSegments();
    // Clears the selection first, so that the lower half alone, found by the point (100, 150)
    // below the centre, is drawn in the selection's pen.
    segments.UnselectAll();
    segments.At(size_t(c->SegmentAt(DPoint(100, 150)))).Select(true);
    canvas.Clear();
    c->PaintOverlays(canvas.out);
    const SV::Color selected = XPen::GetPen(XPEN_MAGENTA_11).GetColor();
    const SV::Color plain = XPen::GetPen(XPEN_BLUE_9).GetColor();
    // Each channel may differ by less than 0x800 = 2048, so a colour that comes back from the
    // canvas slightly rounded still matches.
    auto same = [](const SV::Color& a, const SV::Color& b) {
        return std::abs(int(a.GetRed()) - b.GetRed()) < 0x800 &&
               std::abs(int(a.GetGreen()) - b.GetGreen()) < 0x800 &&
               std::abs(int(a.GetBlue()) - b.GetBlue()) < 0x800;
    };
    // The rims: the lower half is selected.
    int lower = 0, upper = 0;
    // The rim of radius 90 around y = 100 runs from y = 10 to 190. The bands beyond 160 and before
    // 40 hold parts of it while avoiding the divider at 100 and the colony at 52 to 68.
    for (const auto& [x, y] : canvas.Marked()) {
        const SV::Color at = canvas.At(short(x), short(y));
        if (y > 160 && same(at, selected)) ++lower;
        if (y < 40 && same(at, plain)) ++upper;
    }
    EXPECT_GT(lower, 20);
    EXPECT_GT(upper, 20);
    // The colony's outline around (60, 60).
    int colony = 0;
    // Counts marks between 6 and 10 pixels from the centre, a ring about the radius of 8. The full
    // outline is about 50 pixels long, so more than 20 leaves room for gaps in how it is drawn.
    for (const auto& [x, y] : canvas.Marked())
        if (std::abs(std::hypot(x - 60, y - 60) - 8) < 2) ++colony;
    EXPECT_GT(colony, 20);
}

TEST_F(PaintTest, SelectingTheAreaTwiceByTogglingLeavesIt)
{
    XData* data = Open(WritePlate("p.tif", 100, 100, [](int, int) { return 7; }));
    ColonyDocData* c = Colonies(data);
    LayArea(data, Dish(50, 50, 40), "Circular Petri Dish");
    SearchArea& area = c->GetSearchArea();
    const bool before = area.GetAreaOverlay()->IsSelected();
    const SV::T_SIZE<int32_t> size(3, 3);
    // The point (90, 50) lies on the rim of the dish of radius 40 around (50, 50). With 0x2000 a
    // hit toggles the selection, and it returns 1 whether it selects or unselects.
    EXPECT_EQ(area.SelectAt(LPoint(90, 50), size, 0x2000), 1);
    EXPECT_EQ(area.SelectAt(LPoint(90, 50), size, 0x2000), 1);
    EXPECT_EQ(area.GetAreaOverlay()->IsSelected(), before);
    EXPECT_EQ(area.SelectAt(LPoint(300, 300), size, 0x2000), 0) << "not hit";
}

// ------------------------------------------------------ example colonies

// 240 x 200: domed colonies of radius 5, 8, 12 and 16 (3000 above the
// background at the edge, a quarter more at the centre) on a background
// of 6000 rising to 9000 from left to right, with Gaussian noise of 600
// (Box-Muller from a seeded Mersenne twister); a lone pixel of 30000 at
// (20, 180) and a line of five at (40..44, 180).
class ExampleTraceTest : public ColonyTest
{
protected:
    struct Disc
    {
        int cx, cy, r;
    };
    // The order matters to the last test, which uses index 3, the disc of radius 16 at (100, 130).
    static constexpr Disc kDiscs[] = {{40, 40, 5}, {110, 50, 8}, {180, 60, 12}, {100, 130, 16}};

    void SetUp() override
    {
        // With a fixed seed this generator yields the same sequence on every platform, so the
        // noise and the traced outlines can be repeated. The order of the draws is part of that:
        // one more draw changes the whole image.
        std::mt19937 twister(20240611);
        std::vector<double> noise(240 * 200);
        for (size_t i = 0; i < noise.size(); i += 2) {
            // Adding 1 keeps u above 0, where the logarithm below would be infinite; u runs from
            // 2^-32 to 1 and v from 0 to just under 1. Each pair gives two noise values, and the
            // 48000 entries are an even number, so i + 1 stays in range.
            const double u = (double(twister()) + 1.0) / 4294967296.0;
            const double v = double(twister()) / 4294967296.0;
            const double m = 600 * std::sqrt(-2 * std::log(u));
            noise[i] = m * std::cos(2 * std::numbers::pi * v);
            noise[i + 1] = m * std::sin(2 * std::numbers::pi * v);
        }
        data = Open(WritePlate("noisy.tif", 240, 200, [&](int x, int y) {
            // Returned before any noise is added, so these six pixels are exactly 30000, against a
            // background between about 6000 and 9000.
            if (y == 180 && (x == 20 || (x >= 40 && x <= 44))) return 30000;
            double level = 6000 + 3000 * x / 240.0 + noise[size_t(y) * 240 + size_t(x)];
            for (const Disc& d : kDiscs) {
                // The squared distance in units of the radius: 0 at the centre, where the lift is
                // 3750, and 1 at the edge, where it is 3000. The test q <= 1 picks the same pixels
                // that Pixels counts.
                const double q = (std::pow(x - d.cx, 2) + std::pow(y - d.cy, 2)) / (d.r * d.r);
                if (q <= 1) level += 3000 * (1 + 0.25 * (1 - q));
            }
            // Noise is unbounded, so the level is limited to the 16-bit range before it is
            // rounded.
            return int(std::lround(std::clamp(level, 0.0, 65535.0)));
        }));
        colonies = Colonies(data);
        LayArea(data, Dish(120, 100, 119), "Circular Petri Dish");
    }
    // The pixels of a disc: those within its radius of its centre.
    static int Pixels(const Disc& d)
    {
        // Adds one for every true comparison. The radii 5, 8, 12 and 16 give 81, 197, 441 and 797
        // pixels.
        int n = 0;
        for (int y = d.cy - d.r; y <= d.cy + d.r; ++y)
            for (int x = d.cx - d.r; x <= d.cx + d.r; ++x)
                n += (x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) <= d.r * d.r;
        return n;
    }
    // The outline the example tool gets for a click (overlay event 44).
    bool Trace(int x, int y, ContourData& request)
    {
        // Starts from a fresh request, so a status or contour from an earlier click cannot pass
        // for the result of this one. The delta keeps its default, unlike in the test that sets
        // 4000.
        request = ContourData();
        request.x = x;
        request.y = y;
        OverlayEvent find(OVREVT_NONE, reinterpret_cast<intptr_t>(&request));
        find.SetType(OverlayEventType(44));
        return colonies->ColonyEventHdl(&find) == 1 && request.status == 0;
    }

    XData* data = nullptr;
    ColonyDocData* colonies = nullptr;
};

TEST_F(ExampleTraceTest, regressionAClickOnANoisyColonyTracesTheWholeColony)
{
    // Every pixel within a third of the radius of each centre clicked: the
    // outline holds the colony's pixels within 10 %. (The brightest noise
    // pixel near a click stood apart from its neighbours by more than the
    // colony's noisy edge, and clicks traced a few pixels only.)
    for (const Disc& d : kDiscs) {
        const int truth = Pixels(d);
        int clicks = 0;
        std::vector<std::string> off;
        for (int y = d.cy - d.r; y <= d.cy + d.r; ++y)
            for (int x = d.cx - d.r; x <= d.cx + d.r; ++x) {
                // For the radius of 5 the limit is 1.67, which leaves the centre and its eight
                // neighbours, 9 clicks. The check for more than 5 clicks makes sure that the loop
                // did test something.
                if (std::hypot(x - d.cx, y - d.cy) > d.r / 3.0) continue;
                ++clicks;
                ContourData request;
                ASSERT_TRUE(Trace(x, y, request)) << x << ", " << y;
                ContourRegion outline;
                outline.SetContourData(request);
                ImageLineList pixels;
                // The outline is turned into pixel runs, so its area is a pixel count like the
                // expected one. For the disc of radius 5 the allowed difference is 8.1, so 73 to
                // 89 pixels pass.
                outline.BuildLineList(pixels);
                if (std::abs(double(pixels.GetArea()) - truth) > 0.1 * truth)
                    off.push_back("(" + std::to_string(x) + ", " + std::to_string(y) +
                                  "): " + std::to_string(pixels.GetArea()));
            }
        EXPECT_GT(clicks, 5);
        EXPECT_TRUE(off.empty()) << "disc of radius " << d.r << " (" << truth << " pixels), "
                                 << off.size() << " of " << clicks
                                 << " clicks traced another area:" << ::testing::PrintToString(off);
    }
}

TEST_F(ExampleTraceTest, regressionAnExampleOfOnePixelOrALineIsRefusedAndSetsNothing)
{
    // Four recognisable values; after each refused example they must read back exactly, which
    // shows that neither the accept nor the change wrote to the settings.
    CCSearchParam settings;
    settings.SetMinArea(30);
    settings.SetMaxArea(700);
    settings.SetMinActivity(12);
    settings.SetCircularity(0.5);
    colonies->SetSearchParam(settings);
    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    const SegmentList& segments = colonies->GetSearchArea().GetSegments();
    // Sums over the segments, so a colony would be noticed in whichever of them it was put.
    auto held = [&] {
        size_t n = 0;
        for (const Segment& s : segments)
            n += s.GetColonies().size();
        return n;
    };
    // The lone pixel and the middle of the line, clicked with the example
    // tool: the outline is the pixel, the line.
    for (const int x : {20, 42}) {
        SCOPED_TRACE(x);
        messages.clear();
        ContourData request;
        ASSERT_TRUE(Trace(x, 180, request));
        auto example = std::make_shared<ContourRegion>();
        example->SetContourData(request);
        example->SetFlag(0x40000, true);
        ImageLineList pixels;
        example->BuildLineList(pixels);
        // The trace itself succeeds and covers 1 or 5 pixels. The refusal below therefore does not
        // rest on an empty pixel count, though its message speaks of no area.
        EXPECT_EQ(pixels.GetArea(), x == 20 ? 1 : 5);
        OverlayEvent accept(example, OVREVT_ACCEPT, 0);
        EXPECT_EQ(colonies->ColonyEventHdl(&accept), 0) << "refused";
        EXPECT_EQ(held(), 0u);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("no area"), std::string::npos) << messages[0];
        // A change of it afterwards sets nothing either.
        OverlayEvent changed(example, OVREVT_CHANGED, 0);
        colonies->ColonyEventHdl(&changed);
        EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMinArea(), 30);
        EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMaxArea(), 700);
        EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetMinActivity(), 12);
        EXPECT_DOUBLE_EQ(colonies->GetSearchParam().GetCircularity(), 0.5);
    }
    // An example with an inside is taken and sets the areas.
    ContourData request;
    ASSERT_TRUE(Trace(100, 130, request));
    auto example = std::make_shared<ContourRegion>();
    example->SetContourData(request);
    example->SetFlag(0x40000, true);
    OverlayEvent accept(example, OVREVT_ACCEPT, 0);
    EXPECT_EQ(colonies->ColonyEventHdl(&accept), 1);
    OverlayEvent changed(example, OVREVT_CHANGED, 0);
    colonies->ColonyEventHdl(&changed);
    // The minimum moves from 30 up to about 797, the pixels of the disc, within 10 %. The first
    // example taken thus replaces the limits set before, even a smaller minimum, whereas a second
    // one would leave a smaller minimum standing.
    EXPECT_NEAR(colonies->GetSearchParam().GetMinArea(), Pixels(kDiscs[3]),
                0.1 * Pixels(kDiscs[3]));
}

} // namespace VEXA_UNITY_ID
} // namespace
