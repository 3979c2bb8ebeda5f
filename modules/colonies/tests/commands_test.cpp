// The undoable colony commands (search settings, the disjoin gap, the split
// of a colony) and the disjoin as the dragger of the disjoin line receives
// the drawn line: which colony is split, what the two parts are, and that
// undo gives the colony back.
#include "modules/colonies/colony_disjoin.h"
#include "modules/colonies/colony_intersection.h"
#include "modules/colonies/colony_mouse_commands.h"
#include "modules/colonies/colony_report_interface.h"
#include "modules/colonies/tests/colony_test_util.h"

#include "gui/x_mouse.h"
#include "platform/sv/dialog_test_hook.h"

#include <numbers>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;
using Points = std::vector<LPoint>;

class CommandsTest : public ColonyTest
{
protected:
    void SetUp() override
    {
        data = Open(WritePlate("p.tif", 120, 100, [](int x, int y) { return 100 + x + y; }));
        colonies = Colonies(data);
        LayArea(data, Dish(60, 50, 49), "Circular Petri Dish");
    }
    // A colony drawn by hand on the rectangle.
    std::shared_ptr<EllipseOverlay> Hand(const LRect& r)
    {
        auto e = std::make_shared<EllipseOverlay>(false);
        Place(*e, r);
        e->SetFlag(COLONY_FLAG_HAND_DRAWN, true);
        OverlayEvent accept(e, OVREVT_ACCEPT, 0);
        EXPECT_EQ(colonies->ColonyEventHdl(&accept), 1);
        return e;
    }
    // The line handed to a dragger of the segment of its first point (as
    // the disjoin mode makes it at the press), as the editor hands it; the
    // message it shows, empty for none.
    std::string DrawLine(const Points& points, int32_t gap)
    {
        auto line = std::make_shared<ColonyIntersectionOverlay>(LRect(0, 0, 119, 99), gap);
        for (const LPoint& p : points)
            line->SetEdge(line->GetEdgeCount(), p);
        const int32_t at = colonies->SegmentAt(DPoint(points[0].X(), points[0].Y()));
        auto* dragger = new IntersectColonyDragger(*data, *colonies, size_t(std::max(at, 0)));
        std::string message;
        SV::DialogTestHook::Answers answers;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            EXPECT_TRUE(message.empty()) << "one message";
            message = m.aText.StdString();
            return SV::RET_OK;
        });
        OverlayEvent accept(line, OVREVT_ACCEPT, 0);
        EXPECT_EQ(dragger->EventHandler(&accept), 1);
        OverlayEvent end(line, OVREVT_EDITOR_END, 0);
        EXPECT_EQ(dragger->EventHandler(&end), 1) << "the dragger goes with the editor";
        return message;
    }
    const ColonyList& List() const
    {
        return colonies->GetSearchArea().GetSegments()[0].GetColonies();
    }
    const RegionOverlay& At(size_t i) const
    {
        return dynamic_cast<const RegionOverlay&>(*List()[i]);
    }
    UndoBuffer& Undo() { return data->GetUndoBuffer(); }

    XData* data = nullptr;
    ColonyDocData* colonies = nullptr;
};

TEST_F(CommandsTest, SearchSettingsAndTheGapChangeAndComeBackOnUndo)
{
    CCSearchParam wanted;
    wanted.SetSensitivity(7);
    wanted.SetMinArea(400);
    wanted.SetMaxArea(100);
    wanted.SetCircularity(0.4);
    const CCSearchParam before = colonies->GetSearchParam();
    ChangeColonySearchParamCommand change(*data, wanted);
    ASSERT_TRUE(change.Do());
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Search Parameter");
    EXPECT_EQ(colonies->GetSearchParam().GetSensitivity(), 7);
    EXPECT_EQ(colonies->GetSearchParam().GetMinArea(), 400);
    EXPECT_EQ(colonies->GetSearchParam().GetMaxArea(), 800)
        << "a minimum above the maximum doubles";

    ResetSearchParamCommand reset(*data);
    ASSERT_TRUE(reset.Do());
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Reset Search Parameter");
    EXPECT_EQ(colonies->GetSearchParam().GetSensitivity(), CCSearchParam().GetSensitivity());
    EXPECT_EQ(colonies->GetSearchParam().GetMinArea(), CCSearchParam().GetMinArea());
    Undo().Undo();
    EXPECT_EQ(colonies->GetSearchParam().GetSensitivity(), 7);
    EXPECT_EQ(colonies->GetSearchParam().GetMaxArea(), 800);
    Undo().Undo();
    EXPECT_EQ(colonies->GetSearchParam().GetSensitivity(), before.GetSensitivity());
    EXPECT_EQ(colonies->GetSearchParam().GetMinArea(), before.GetMinArea());
    Undo().Redo();
    EXPECT_EQ(colonies->GetSearchParam().GetMinArea(), 400);

    CCEditColonyParam gap;
    gap.SetGapWidth(4);
    const int32_t oldGap = colonies->GetEditParam().GetGapWidth();
    ChangeEditParamCommand edit(*data, gap);
    ASSERT_TRUE(edit.Do());
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Intersectrion Gap");
    EXPECT_EQ(colonies->GetEditParam().GetGapWidth(), 4);
    Undo().Undo();
    EXPECT_EQ(colonies->GetEditParam().GetGapWidth(), oldGap);
}

TEST_F(CommandsTest, ALineAcrossAColonySplitsItIntoTwoMeasuredPolygons)
{
    struct Case
    {
        int32_t gap;
        bool whole; // the parts make up the colony
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.gap);
        auto hand = Hand(LRect(30, 30, 60, 60));
        const double area = hand->GetArea();
        ASSERT_GT(area, 600);
        ASSERT_EQ(List().size(), 1u);
        const size_t done = Undo().PastSize();
        EXPECT_EQ(DrawLine({{45, 20}, {46, 70}}, c.gap), "") << "no message";
        ASSERT_EQ(List().size(), 2u);
        EXPECT_EQ(Undo().PastSize(), done + 1);
        EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Intersect Colony");
        double sum = 0;
        for (size_t i = 0; i < 2; ++i) {
            const RegionOverlay& part = At(i);
            EXPECT_NE(dynamic_cast<const PolygonOverlay*>(&part), nullptr);
            EXPECT_EQ(part.GetRegionNumber(), int16_t(i + 1));
            EXPECT_EQ(part.GetGroupNumber(), 1);
            EXPECT_TRUE(part.XOverlayData::IsSelected());
            EXPECT_FALSE(part.HasSomeFlags(COLONY_FLAG_HAND_DRAWN))
                << "parts are no hand-drawn colonies";
            EXPECT_GT(part.GetIntegral(), 0) << "measured over the image";
            sum += part.GetArea();
        }
        if (c.whole)
            EXPECT_DOUBLE_EQ(sum, area);
        else
            EXPECT_NEAR(sum, area - c.gap * 31, 2 * 31) << "about a band of the gap's width less";
        EXPECT_EQ(colonies->GetRowCount(), 3) << "the table follows";

        Undo().Undo();
        ASSERT_EQ(List().size(), 1u);
        EXPECT_EQ(List()[0], hand) << "undo gives the colony itself back";
        EXPECT_EQ(At(0).GetRegionNumber(), 1);
        Undo().Redo();
        EXPECT_EQ(List().size(), 2u);
        // Clear for the next case.
        Undo().Undo();
        colonies->GetSearchArea().GetSegments().At(0).SetColonies(ColonyList());
    }
}

TEST_F(CommandsTest, OnlyTheFirstCrossedColonyIsSplitAndALineEndingInsideSplitsNothing)
{
    auto first = Hand(LRect(20, 40, 40, 60));
    auto second = Hand(LRect(60, 40, 80, 60));
    ASSERT_EQ(List().size(), 2u);
    const size_t done = Undo().PastSize();

    EXPECT_EQ(DrawLine({{30, 30}, {30, 50}}, 0),
              std::string(ColonyDisjoin::kNotDisjoined) + ColonyDisjoin::kNotAcross);
    EXPECT_EQ(List().size(), 2u) << "the line ends inside";
    EXPECT_EQ(DrawLine({{33, 30}, {33, 47}}, 0),
              std::string(ColonyDisjoin::kNotDisjoined) + ColonyDisjoin::kNotAcross)
        << "one crossing: the line enters the colony and ends in it";
    EXPECT_EQ(List().size(), 2u);
    EXPECT_EQ(DrawLine({{5, 5}, {10, 10}}, 0), ColonyDisjoin::kNoColony);
    EXPECT_EQ(List().size(), 2u) << "no colony met";
    EXPECT_EQ(Undo().PastSize(), done) << "nothing recorded";

    DrawLine({{10, 50}, {90, 51}}, 0);
    ASSERT_EQ(List().size(), 3u) << "across both, only the first of the list is split";
    EXPECT_EQ(List()[0], second);
    EXPECT_EQ(std::count(List().begin(), List().end(), first), 0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(At(i).GetRegionNumber(), int16_t(i + 1)) << "renumbered";
}

TEST_F(CommandsTest, ASplitWhosePartFallsIntoPiecesIsRefused)
{
    // A U-shaped colony cut across both arms: the part below the line is
    // one piece, the part above it two, which one outline cannot hold.
    auto u = std::make_shared<PolygonOverlay>();
    u->GetPolyPoints().Points() = {{30, 30}, {40, 30}, {40, 50}, {50, 50},
                                   {50, 30}, {60, 30}, {60, 60}, {30, 60}};
    u->recalcBounds();
    OverlayEvent accept(u, OVREVT_ACCEPT, 0);
    ASSERT_EQ(colonies->ColonyEventHdl(&accept), 1);
    ASSERT_EQ(List().size(), 1u);
    const size_t done = Undo().PastSize();
    EXPECT_EQ(DrawLine({{20, 40}, {70, 40}}, 0),
              std::string(ColonyDisjoin::kNotDisjoined) + ColonyDisjoin::kPieces);
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0], u) << "the colony stays whole";
    EXPECT_EQ(Undo().PastSize(), done);
}

TEST_F(CommandsTest, ALineBegunOutsideTheSegmentSplitsTheColonyItCrosses)
{
    // Hand-drawn colonies of every kind in the sectors of a divided dish:
    // a line begun outside the dish, or in the sector next to the colony,
    // splits the colony it crosses (it split nothing, silently, when only
    // the segment of the press was searched). What splits nothing says why.
    auto dish = Dish(60, 50, 49);
    dish->SetDividers({0.0, std::numbers::pi / 2});
    colonies->GetSearchArea().GetSegments() = SegmentList();
    LayArea(data, dish, "Circular Petri Dish");
    ASSERT_EQ(colonies->GetSearchArea().GetSegments().size(), 4u);
    auto polygon = std::make_shared<PolygonOverlay>();
    polygon->GetPolyPoints().Points() = {{70, 10}, {90, 10}, {90, 30}, {70, 30}};
    polygon->recalcBounds();
    polygon->SetFlag(COLONY_FLAG_HAND_DRAWN, true);
    OverlayEvent accept(polygon, OVREVT_ACCEPT, 0);
    ASSERT_EQ(colonies->ColonyEventHdl(&accept), 1);
    auto ellipse = Hand(LRect(25, 60, 45, 80));
    auto count = [&]() {
        size_t n = 0;
        for (const Segment& s : colonies->GetSearchArea().GetSegments())
            n += s.GetColonies().size();
        return n;
    };
    ASSERT_EQ(count(), 2u);
    const size_t done = Undo().PastSize();
    EXPECT_EQ(DrawLine({{80, 0}, {80, 40}}, 0), "") << "from above the dish";
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(DrawLine({{35, 45}, {35, 90}}, 0), "") << "from the sector above";
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(Undo().PastSize(), done + 2);
    for (const Segment& s : colonies->GetSearchArea().GetSegments())
        for (const OverlayPtr& o : s.GetColonies())
            EXPECT_EQ(dynamic_cast<const RegionOverlay&>(*o).GetGroupNumber(), s.GetNumber())
                << "the parts stay in their colony's segment";

    // A colony too thin to be split: two runs.
    auto thin = std::make_shared<PolygonOverlay>();
    thin->GetPolyPoints().Points() = {{20, 40}, {30, 40}, {30, 41}, {20, 41}};
    thin->recalcBounds();
    OverlayEvent acceptThin(thin, OVREVT_ACCEPT, 0);
    ASSERT_EQ(colonies->ColonyEventHdl(&acceptThin), 1);
    EXPECT_EQ(DrawLine({{25, 35}, {25, 46}}, 0),
              std::string(ColonyDisjoin::kNotDisjoined) + ColonyDisjoin::kTooSmall);
    // A gap as wide as the colony leaves no part on one side.
    EXPECT_EQ(DrawLine({{90, 62}, {90, 85}}, 0), ColonyDisjoin::kNoColony);
    auto small = Hand(LRect(60, 60, 64, 64));
    EXPECT_EQ(DrawLine({{62, 55}, {62, 70}}, 10),
              std::string(ColonyDisjoin::kNotDisjoined) + ColonyDisjoin::kOneSide);
    EXPECT_EQ(Undo().PastSize(), done + 2) << "refusals record nothing";
}

TEST_F(CommandsTest, DrawingASearchAreaNamesItsShapeAndKeepsNoUndoEntry)
{
    // Without a client for the search areas the command starts no drawing
    // and still succeeds; the area would enter through the editor's own
    // command, so the command itself leaves nothing to undo.
    Image(data)->GetOverlayManager().RemoveClient(
        ColonyDocData::FAMILY_SEARCH_AREA, EventLink(colonies, &ColonyDocData::SearchAreaEventHdl));
    struct Case
    {
        unsigned short mode;
        const char* shape;
    };
    for (const Case& c : {Case{2011, "Rectangular Petri Dish"}, Case{2012, "Circular Petri Dish"},
                          Case{2013, "Micro Titer 24"}, Case{2014, "Micro Titer 96"}}) {
        XMouse mouse;
        mouse.SetId(c.mode);
        const size_t done = Undo().PastSize();
        CreateSearchAreaCommand command(*data, &mouse, colonies);
        EXPECT_TRUE(command.Do()) << c.mode;
        EXPECT_EQ(Undo().PastSize(), done) << c.mode;
        EXPECT_EQ(colonies->GetShapeParam().GetShape().StdString(), c.shape);
    }
    XMouse other;
    other.SetId(2015);
    CreateSearchAreaCommand none(*data, &other, colonies);
    EXPECT_EQ(none.MakeOverlay(), nullptr) << "no area outside 2011 to 2014";
}

TEST_F(CommandsTest, OnlySegmentRowsShowTheSegmentCaption)
{
    // A hand-drawn colony carries 0x20000 of the segment rows' 0x30000.
    auto hand = Hand(LRect(30, 30, 40, 40));
    colonies->RefreshTable();
    ASSERT_EQ(colonies->GetRowCount(), 2);
    const ReportInterface* iface = colonies->GetReportInterface();
    XColumn caption(0, 0, SV::String(), 0, 0, 10, 0);
    auto text = [&](int32_t row) {
        CellValue cell = caption.InitialCellValue();
        iface->GetCellValue(caption, colonies->GetRowDataAtIndex(row), cell);
        return cell.GetText().StdString();
    };
    const std::string shown = text(0);
    EXPECT_EQ(shown.substr(shown.find(':')), ": 1 colony found") << shown << ": one, singular";
    EXPECT_EQ(text(1), "") << "a colony row has no caption";

    // A segment row whose group is past the segment list has none either.
    SegmentList& segments = colonies->GetSearchArea().GetSegments();
    segments.At(0).GetSegmentDataForWrite().SetGroupNumber(7);
    EXPECT_EQ(text(0), "");
    segments.At(0).GetSegmentDataForWrite().SetGroupNumber(0);
    EXPECT_EQ(text(0), "");
}

} // namespace VEXA_UNITY_ID
} // namespace
