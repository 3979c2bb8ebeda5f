// The overlay list of an image: hit tests and selection, the events it
// answers, painting and printing, copying and storage by tag.
#include "base/geometry/lin_x_form.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/select_area.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;

// The list and the test share ownership of the box, so a test can keep its pointer and check the
// same object after the list has changed it.
std::shared_ptr<BoxOverlay> Box(const LRect& r, OvrType type = 1003)
{
    return std::make_shared<BoxOverlay>(type, r);
}

// The event lives only for this call, so just the handler's answer and the contents of the vector
// come back. Tests that need the overlay the handler leaves in the event build their own
// OverlayEvent. The value carries a flag or, for some kinds, the address of an output or a count
// record.
int32_t Send(ImgOverlayList& list, OverlayEventType kind, intptr_t value = 0,
             OverlayVector* vector = nullptr, const OverlayPtr& overlay = OverlayPtr())
{
    OverlayEvent e(overlay, kind, value);
    e.SetList(vector);
    return list.VirtualOverlayEventHandler(&e);
}

// Takes a snapshot in list order, so entry i belongs to the overlay inserted at position i.
std::vector<bool> Selection(const ImgOverlayList& list)
{
    std::vector<bool> s;
    for (const OverlayPtr& o : list)
        s.push_back(o->IsSelected());
    return s;
}

TEST(ImgOverlayList, EmptyListFindsAndSelectsNothing)
{
    // No overlay at a point, no changes, no common selection; kind 3 without
    // an overlay leaves the event's overlay empty and answers 0.
    ImgOverlayList list;
    EXPECT_FALSE(list.GetOverlayAt(LPoint(1, 1), LSize(2, 2)));
    EXPECT_EQ(list.SelectAt(LPoint(1, 1), LSize(2, 2), 0), 0);
    EXPECT_EQ(list.SelectIn(LRect(0, 0, 9, 9), 0), 0);
    EXPECT_FALSE(list.GetCommonSelected());
    OverlayEvent e(Box(LRect(0, 0, 1, 1)), OVREVT_COMMON_TYPE, 0);
    e.SetOverlay(OverlayPtr());
    // The answer is 0 because nothing is selected; a selection whose members have no common type
    // answers 1 to the same empty event.
    EXPECT_EQ(list.VirtualOverlayEventHandler(&e), 0);
    EXPECT_FALSE(e.GetOverlay());
    EXPECT_FALSE(list.IsActive());
    EXPECT_EQ(list.GetLabelFont().GetName(), "Arial");
    EXPECT_EQ(list.GetLabelFont().GetSize().Height(), 100);
    EXPECT_TRUE(list.GetLabelFont().IsTransparent());
}

TEST(ImgOverlayList, NearestOverlayWinsAndTiesGoToTheEarlier)
{
    // The smallest hit distance wins; of equal ones the earlier; an overlay
    // with a negative distance is never returned and loses its selection.
    ImgOverlayList list;
    // The first two boxes have the same rectangle, which forces a tie. The third is inserted
    // before them and is also hit, so it must lose by distance and not by position.
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(0, 0, 10, 10)), far = Box(LRect(0, 0, 30, 30));
    auto negative = Box(LRect(4, 4, 6, 6));
    // The box contains (5, 5), so it is the fixed distance of -1, not its place, that rules it
    // out. It starts selected so that losing the selection can be seen.
    negative->fixedDistance = std::make_shared<double>(-1);
    negative->SetSelected(true);
    list.insert(list.end(), {far, a, b, negative});
    EXPECT_EQ(list.GetOverlayAt(LPoint(5, 5), LSize(0, 0)), a);
    // The return value counts every switch on the way, not the net difference. One overlay goes on
    // and off again (2), the winner goes on (1) and the negative one goes off (1), which makes 4,
    // although only two overlays end up different.
    const int32_t changes = list.SelectAt(LPoint(5, 5), LSize(0, 0), 0);
    EXPECT_EQ(Selection(list), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(changes, 4) << "far selected, then unselected for a; negative unselected";
}

TEST(ImgOverlayList, SelectAtByModifier)
{
    // Shift adds, Ctrl toggles, both select alone unless already selected.
    ImgOverlayList list;
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(20, 0, 30, 10));
    list.insert(list.end(), {a, b});
    EXPECT_EQ(list.SelectAt(LPoint(5, 5), LSize(0, 0), OVRSELECT_SHIFT), 1);
    // The same click again changes nothing, since Shift only ever adds, and so it counts 0.
    EXPECT_EQ(list.SelectAt(LPoint(5, 5), LSize(0, 0), OVRSELECT_SHIFT), 0);
    EXPECT_EQ(list.SelectAt(LPoint(25, 5), LSize(0, 0), OVRSELECT_SHIFT), 1);
    EXPECT_EQ(Selection(list), (std::vector<bool>{true, true}));
    EXPECT_EQ(list.SelectAt(LPoint(25, 5), LSize(0, 0), OVRSELECT_ALONE), 0)
        << "an existing multiple selection survives a click on a member";
    EXPECT_EQ(Selection(list), (std::vector<bool>{true, true}));
    EXPECT_EQ(list.SelectAt(LPoint(25, 5), LSize(0, 0), OVRSELECT_CTRL), 1);
    EXPECT_EQ(Selection(list), (std::vector<bool>{true, false}));
    // Only the first box was selected, so this click moves the selection to the second one. The
    // answer is 1 although two overlays change; the Alt click at the end makes the opposite swap
    // and answers 2.
    EXPECT_EQ(list.SelectAt(LPoint(25, 5), LSize(0, 0), OVRSELECT_ALONE), 1);
    EXPECT_EQ(Selection(list), (std::vector<bool>{false, true}));
    // A Shift click that hits nothing leaves the selection as it is. The 2 expected from the next
    // call depends on that: one overlay gained, one lost.
    EXPECT_EQ(list.SelectAt(LPoint(50, 50), LSize(0, 0), OVRSELECT_SHIFT), 0);
    EXPECT_EQ(list.SelectAt(LPoint(5, 5), LSize(0, 0), OVRSELECT_ALT), 2) << "Alt replaces";
}

TEST(ImgOverlayList, SelectInByModifier)
{
    // Ctrl toggles the hit ones and returns how many; replace makes the
    // selection exactly the hit ones.
    ImgOverlayList list;
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(20, 0, 30, 10)), c = Box(LRect(60, 0, 70, 10));
    list.insert(list.end(), {a, b, c});
    a->SetSelected(true);
    c->SetSelected(true);
    // The first box goes off and the second on, which makes 2. The third starts at x = 60, outside
    // the rectangle, and keeps its selection.
    EXPECT_EQ(list.SelectIn(LRect(0, 0, 40, 40), OVRSELECT_CTRL), 2);
    EXPECT_EQ(Selection(list), (std::vector<bool>{false, true, true}));
    // Both boxes in the rectangle are hit, but the second is already selected, so only the first
    // counts.
    EXPECT_EQ(list.SelectIn(LRect(0, 0, 40, 40), OVRSELECT_SHIFT), 1);
    // All three are selected here and the narrower rectangle hits only the first. The 2 are the
    // other overlays losing their selection; the hit one does not change.
    EXPECT_EQ(list.SelectIn(LRect(0, 0, 15, 40), 0), 2);
    EXPECT_EQ(Selection(list), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(list.SelCount(), 1);
    // Counts only the two overlays that were not yet selected.
    EXPECT_EQ(list.SelectAll(), 2);
    EXPECT_EQ(list.UnselectAllOf(1003), 3);
    EXPECT_EQ(list.SelectAllOf(1004), 0);
}

TEST(ImgOverlayList, CommonSelectionIsTheMostSpecificType)
{
    // A measurement distance covers a plain distance; a text and a legend
    // have no common type.
    ImgOverlayList list;
    auto plain = std::make_shared<DistanceOverlay>(5);
    auto measure = std::make_shared<DistanceOverlay>(1501);
    list.insert(list.end(), {plain, measure});
    list.SelectAll();
    // The plain distance comes first in the list, so the result depends on the type and not on the
    // order.
    EXPECT_EQ(list.GetCommonSelected(), measure);
    auto text = std::make_shared<TextOverlay>();
    auto legend = std::make_shared<LegendTextOverlay>(short(1));
    ImgOverlayList mixed;
    mixed.insert(mixed.end(), {text, legend});
    mixed.SelectAll();
    EXPECT_FALSE(mixed.GetCommonSelected());
    // Kind 3 with a representative: a covering one replaces it, none clears it.
    OverlayEvent withPlain(std::make_shared<DistanceOverlay>(5), OVREVT_COMMON_TYPE, 0);
    // An answer of 0 means that a common type was found. The representative passed in takes part
    // in the comparison and is replaced by the more specific overlay from the list.
    EXPECT_EQ(list.VirtualOverlayEventHandler(&withPlain), 0);
    EXPECT_EQ(withPlain.GetOverlay(), measure);
    OverlayEvent withBox(Box(LRect(0, 0, 1, 1)), OVREVT_COMMON_TYPE, 0);
    // A box and the distances have no type in common, so the answer is 1 and the event's overlay
    // is emptied.
    EXPECT_EQ(list.VirtualOverlayEventHandler(&withBox), 1);
    EXPECT_FALSE(withBox.GetOverlay());
    OverlayEvent none(OverlayPtr(), OVREVT_COMMON_TYPE, 0);
    EXPECT_EQ(mixed.VirtualOverlayEventHandler(&none), 1) << "a selection without a common type";
}

TEST(ImgOverlayList, EventsThatCollectAndCount)
{
    // Kinds 1, 2, 4, 5, 6, 7, 41 and the removals 37 to 39.
    ImgOverlayList list;
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(20, 0, 30, 10)), c = Box(LRect(40, 0, 50, 10));
    list.insert(list.end(), {a, b, c, Box(LRect(60, 0, 70, 10)), Box(LRect(80, 0, 90, 10))});
    a->SetSelected(true);
    c->SetSelected(true);
    EXPECT_EQ(Send(list, OVREVT_COUNT_SELECTED), 2);
    EXPECT_EQ(Send(list, OVREVT_COUNT), 5);
    EXPECT_EQ(Send(list, OVREVT_ACTIVATE, 0x30001), 1);
    EXPECT_TRUE(list.IsActive());
    // Activating the list also sets the state on its overlays, including this one, which is not
    // selected.
    EXPECT_TRUE(b->HasState(OVRSTATE_ACTIVE));
    // The whole value is non-zero, so a plain test for zero would activate the list here instead
    // of switching it off.
    EXPECT_EQ(Send(list, OVREVT_ACTIVATE, 0x30000), 1) << "the flag is the low part";
    EXPECT_FALSE(list.IsActive());
    OverlayVector got;
    EXPECT_EQ(Send(list, OVREVT_GET_SELECTED, 0, &got), 1);
    EXPECT_EQ(got, (OverlayVector{a, c}));
    // Emptied before each collecting event so that the following checks see only what that event
    // delivered.
    got.clear();
    EXPECT_EQ(Send(list, OVREVT_GET_ALL, 0, &got), 1);
    EXPECT_EQ(got.size(), 5u);
    EXPECT_EQ(Send(list, OVREVT_GET_ALL), 1) << "no vector: still 1";
    OverlayCountRecord counts;
    // The record is passed by address in the event's value and the handler writes into it. The
    // first count equals the five overlays in the list, the other four the two that are selected.
    EXPECT_EQ(Send(list, OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts)), 1);
    EXPECT_EQ(std::vector<int32_t>(counts.counts, counts.counts + 5),
              (std::vector<int32_t>{5, 2, 2, 2, 2}));
    // Clones of the selection, shifted by 10 device pixels on an output.
    Canvas cv(200, 100, 0);
    got.clear();
    EXPECT_EQ(Send(list, OVREVT_GET_CLONES, reinterpret_cast<intptr_t>(&cv.out), &got), 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], a);
    // The canvas has 200 device pixels for 100 units of width, so 10 pixels are 5 units and (0, 0,
    // 10, 10) becomes (5, 5, 15, 15).
    EXPECT_EQ(got[0]->GetBounds(false), LRect(5, 5, 15, 15));
    got.clear();
    EXPECT_EQ(Send(list, OVREVT_GET_CLONES, 0, &got), 1);
    EXPECT_EQ(got[1]->GetBounds(false), c->GetBounds(false)) << "no output, no shift";
    // Removals.
    OverlayVector some{b, c};
    // A single removal names its overlay in the event, a removal of several takes them from the
    // vector. The list shrinks from 5 to 4 and then to 2.
    EXPECT_EQ(Send(list, OVREVT_REMOVE, 0, nullptr, a), 1);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(Send(list, OVREVT_REMOVE_LIST, 0, &some), 1);
    EXPECT_EQ(list.size(), 2u);
    // Both selected overlays have been removed by now, so one of the remaining two has to be
    // selected for the next event to have something to delete.
    list.front()->SetSelected(true);
    EXPECT_EQ(Send(list, OVREVT_DELETE_SELECTED), 1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Send(list, OverlayEventType(99)), 0) << "unknown kinds answer 0";
}

TEST(ImgOverlayList, EventsWithASelectionArea)
{
    // Kinds 8, 9, 10, 25 and 26 need a SelectArea as the event's overlay.
    ImgOverlayList list;
    // The first two boxes overlap at (7, 7), the third lies apart. This separates the nearest hit
    // from all hits at a point.
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(5, 5, 20, 20)), c = Box(LRect(40, 40, 50, 50));
    list.insert(list.end(), {a, b, c});
    auto at = std::make_shared<SelectArea>(LPoint(7, 7), 0);
    OverlayVector got;
    EXPECT_EQ(Send(list, OVREVT_GET_AT_POINT, 0, &got, at), 1);
    ASSERT_EQ(got.size(), 1u);
    got.clear();
    // The box covers the same point as the SelectArea before it, so the refusal is due to the kind
    // of overlay and not to its position.
    EXPECT_EQ(Send(list, OVREVT_GET_AT_POINT, 0, &got, Box(LRect(7, 7, 7, 7))), 0)
        << "no SelectArea, nothing";
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Send(list, OVREVT_GET_ALL_AT_POINT, 0, &got, at), 1);
    EXPECT_EQ(got, (OverlayVector{a, b}));
    // Moved to the origin and scaled by 30, the band takes in the first two boxes but not the
    // third, which starts at 40.
    auto band = std::make_shared<SelectArea>(4003, 0);
    band->MoveBy(LPoint(0, 0));
    band->ScaleBy(30, 30, false, false);
    got.clear();
    EXPECT_EQ(Send(list, OVREVT_GET_IN_RECT, 0, &got, band), 1);
    EXPECT_EQ(got, (OverlayVector{a, b}));
    EXPECT_EQ(Send(list, OVREVT_SELECT_IN_RECT, 0, nullptr, band), 2);
    EXPECT_EQ(Selection(list), (std::vector<bool>{true, true, false}));
    // The modifier travels inside the SelectArea, not in the event's value. With Shift the two
    // overlays selected by the band stay selected and the third joins them.
    auto click = std::make_shared<SelectArea>(LPoint(45, 45), OVRSELECT_SHIFT);
    EXPECT_EQ(Send(list, OVREVT_SELECT_AT_POINT, 0, nullptr, click), 1);
    EXPECT_EQ(list.SelCount(), 3);
    EXPECT_EQ(Send(list, OVREVT_UNSELECT_ALL), 3);
    EXPECT_EQ(Send(list, OVREVT_SELECT_ALL), 3);
    EXPECT_EQ(Send(list, OVREVT_SELECT_AT_POINT, 0, nullptr, Box(LRect(0, 0, 1, 1))), 0);
}

// Counts the order of drawing across overlays.
struct Order
{
    // Plain pointers, used only for comparison; the shared pointers held by the tests keep the
    // overlays alive meanwhile.
    std::vector<const XOverlayData*> drawn;
};

// A box that reports each drawing to a shared Order and counts how often it is asked to choose its
// own pen. The Order must outlive the box, since only its address is kept.
struct OrderedBox : BoxOverlay
{
    OrderedBox(Order& order, const LRect& r, OvrType type = 1003)
        : BoxOverlay(type, r), order(&order)
    {
    }
    void Draw(XOutput& output) override
    {
        order->drawn.push_back(this);
        BoxOverlay::Draw(output);
    }
    void ChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font, XOutput& out) override
    {
        ++penChoices;
        // The choice itself is still made by the base implementation; counting alone would leave
        // the pen unset and spoil the pen checks.
        XOverlayData::ChangePenAndColor(state, pen, font, out);
    }
    Order* order;
    int penChoices = 0;
};

TEST(ImgOverlayList, PaintingPensAndOrder)
{
    // Inactive: every overlay in pen 10; active: the unselected ones in pen
    // 9, then the selected ones in pen 11 on top; the output keeps its pen.
    Canvas cv(100, 100, 0);
    Order order;
    ImgOverlayList list;
    auto a = std::make_shared<OrderedBox>(order, LRect(0, 0, 10, 10));
    auto b = std::make_shared<OrderedBox>(order, LRect(20, 0, 30, 10));
    auto c = std::make_shared<OrderedBox>(order, LRect(40, 0, 50, 10));
    list.insert(list.end(), {a, b, c});
    a->SetSelected(true);
    // The first box is selected, yet an inactive list draws it in the same pen as the others.
    list.PaintOverlays(cv.out);
    ASSERT_EQ(order.drawn.size(), 3u);
    for (const auto& o : {a, b, c})
        EXPECT_EQ(o->pensSeen.back(), XPen::GetPen(XPEN_DARKBLUE_10));
    list.Activate(true);
    order.drawn.clear();
    list.PaintOverlays(cv.out);
    EXPECT_EQ(order.drawn, (std::vector<const XOverlayData*>{b.get(), c.get(), a.get()}));
    EXPECT_EQ(a->pensSeen.back(), XPen::GetPen(XPEN_MAGENTA_11));
    EXPECT_EQ(b->pensSeen.back(), XPen::GetPen(XPEN_BLUE_9));
    EXPECT_EQ(cv.out.GetPen(), SV::Pen(Black())) << "the output's pen is restored";
    // Each overlay's own choice: only where the state changes, or always
    // with draw flag 0x8000.
    order.drawn.clear();
    c->DrawFlagSet(OVRDRAW_OWN_PEN, true);
    list.PaintOverlays2(cv.out);
    // Here the overlays are drawn in list order; the selected one is not moved to the end as in
    // PaintOverlays.
    EXPECT_EQ(order.drawn, (std::vector<const XOverlayData*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(a->pensSeen.back(), XPen::GetPen(XPEN_MAGENTA_11));
    EXPECT_EQ(b->pensSeen.back(), XPen::GetPen(XPEN_BLUE_9));
    // The counters have run since the boxes were made, so a 1 also shows that the two
    // PaintOverlays passes never asked. The one request comes from the change from the selected
    // first box to this unselected one.
    EXPECT_EQ(b->penChoices, 1);
    EXPECT_EQ(c->penChoices, 1) << "the same state as b, but draw flag 0x8000";
}

TEST(ImgOverlayList, PrintingLeavesPrintAreasOut)
{
    // Print areas (4002) are painted, not printed; labels print with an odd
    // orientation.
    Canvas cv(100, 100, 0);
    Order order;
    ImgOverlayList list;
    auto box = std::make_shared<OrderedBox>(order, LRect(0, 0, 10, 10));
    // Both overlays are of the same class, so only the type passed here can keep this one off the
    // print.
    auto area = std::make_shared<OrderedBox>(order, LRect(20, 0, 30, 10), OVRTYPE_PRINT_AREA);
    list.insert(list.end(), {box, area});
    list.PrintOverlays(cv.out);
    EXPECT_EQ(order.drawn, (std::vector<const XOverlayData*>{box.get()}));
    order.drawn.clear();
    list.PaintOverlays(cv.out);
    EXPECT_EQ(order.drawn.size(), 2u);
}

TEST(ImgOverlayList, CopiesShareOrCloneTheOverlays)
{
    // PasteList shares the overlays, CopyList clones them; CopyData assigns
    // pairwise, PasteData takes the label font.
    ImgOverlayList from;
    from.push_back(Box(LRect(0, 0, 10, 10)));
    ImgOverlayList pasted, copied;
    pasted.PasteList(from);
    copied.CopyList(from);
    // Moving the source after the copying tells the two apart: a shared overlay follows the move,
    // a clone stays where it was.
    from.front()->MoveBy(LPoint(5, 5));
    EXPECT_EQ(pasted.front()->GetBounds(false), LRect(5, 5, 15, 15));
    EXPECT_EQ(copied.front()->GetBounds(false), LRect(0, 0, 10, 10));
    // The values are assigned into the overlay the target already holds. Its bounds follow the
    // source while the object stays a separate one.
    copied.CopyData(from);
    EXPECT_EQ(copied.front()->GetBounds(false), LRect(5, 5, 15, 15));
    EXPECT_NE(copied.front(), from.front());
    SV::Font f(SV::String("Courier"), T_SIZE<short>(0, 80));
    from.SetLabelFont(f);
    copied.PasteData(from);
    EXPECT_EQ(copied.GetLabelFont().GetName(), "Courier");
    const ImgOverlayList assigned(from);
    EXPECT_EQ(assigned.front(), from.front()) << "a copied list shares its overlays";
}

TEST(ImgOverlayList, OperationsOnAllOverlays)
{
    // Flags by type, state, transform with united bounds, extension of the
    // selection, label positions.
    ImgOverlayList list;
    auto a = Box(LRect(0, 0, 10, 10)), b = Box(LRect(20, 0, 30, 10), 1501);
    list.insert(list.end(), {a, b});
    // The flag is limited to type 1501, so only the second box is locked.
    list.FlagSet(OVRFLAG_LOCKED, 1501, true);
    EXPECT_FALSE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    list.StateSet(OVRSTATE_ACTIVE, true);
    EXPECT_TRUE(a->HasState(OVRSTATE_ACTIVE));
    LRect ext(0, 0, kEmpty, kEmpty);
    b->SetSelected(true);
    // With false only selected overlays count, which leaves the second box; with true the
    // unselected one is united as well.
    list.GetOverlayExtension(&ext, false);
    EXPECT_EQ(ext, LRect(20, 0, 30, 10));
    list.GetOverlayExtension(&ext, true);
    EXPECT_EQ(ext, LRect(0, 0, 30, 10));
    BoxOverlay parent;
    list.ParentSet(&parent);
    EXPECT_EQ(a->Parent(), &parent);
    a->CornerLabels().Setup(a.get(), SV::String("A"), 0x20, 0, 4, LPoint(0, 0));
    list.SetLabelPos(OVRLABELS_OUTSIDE);
    // The label position replaces the flags as a whole, while the number of labels given at setup
    // is kept.
    EXPECT_EQ(a->CornerLabels().GetFlags(), uint32_t(OVRLABELS_OUTSIDE));
    EXPECT_EQ(a->CornerLabels().GetCount(), 4);
}

TEST(ImgOverlayList, StorageByTypeTag)
{
    // Each overlay under the tag of its exact type; types without a tag (or
    // tag 0) are not written; two types of one tag read back as the first.
    TempDir dir;
    BoxList out;
    out.AddTag(7, 1003);
    out.AddTag(7, 1004);
    out.AddTag(0, 1005);
    out.AddTag(8, 1501);
    auto first = Box(LRect(1, 1, 2, 2), 1003);
    first->SetLabelText(SV::String("one"), 0);
    // Three of these five are written: 1003 and 1004 under tag 7 and 1501 under tag 8. Type 1005
    // has tag 0 and 1999 has no tag at all.
    out.insert(out.end(), {first, Box(LRect(3, 3, 4, 4), 1004), Box(LRect(5, 5, 6, 6), 1005),
                           Box(LRect(7, 7, 8, 8), 1501), Box(LRect(9, 9, 9, 9), 1999)});
    SV::Font font(SV::String("Courier"), T_SIZE<short>(0, 120));
    out.SetLabelFont(font);
    EXPECT_EQ(out.GetTag(1004), 7);
    // The mapping is not reversible once types share a tag: 1004 gives tag 7, but tag 7 gives
    // 1003, the pair added first.
    EXPECT_EQ(out.GetType(7), 1003);
    EXPECT_EQ(out.GetTag(1999), 0);
    BoxList in;
    // The reading list needs its own pairs, since it turns the stored tags back into types with
    // them. Their order matters for tag 7.
    in.AddTag(7, 1003);
    in.AddTag(7, 1004);
    in.AddTag(8, 1501);
    Holder a = ListBlock(out), b = ListBlock(in);
    ASSERT_EQ(RoundTrip(dir / "list", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0]->GetType(), 1003);
    EXPECT_EQ(in[0]->GetOvrLabel().GetText(), "one");
    EXPECT_EQ(in[1]->GetType(), 1003) << "the type of the first pair with that tag";
    // Only the type is lost through the shared tag; the rectangle is the one the 1004 box was
    // stored with.
    EXPECT_EQ(in[1]->GetBounds(false), LRect(3, 3, 4, 4));
    EXPECT_EQ(in[2]->GetType(), 1501);
    EXPECT_EQ(in.GetLabelFont().GetName(), "Courier");
    // A plain list has no factory and loads nothing.
    ImgOverlayList plain;
    // The tag is known to this list, so the missing factory is the only reason why nothing is
    // loaded. Reading still ends without an error.
    plain.AddTag(7, 1003);
    Holder c = ListBlock(plain);
    XLoader r((dir / "list").c_str(), XLOAD_LOAD);
    EXPECT_EQ(r.Read(&c), XERR_NONE);
    EXPECT_TRUE(plain.empty());
}

TEST(ImgOverlayList, StorageUnderConsecutiveTags)
{
    // Flag bit 1: overlay i under firstTag + i, read into the overlays the
    // list already holds.
    TempDir dir;
    ImgOverlayList out, in;
    for (int i = 0; i < 3; ++i) {
        out.push_back(Box(LRect(i, i, 10 + i, 10 + i)));
        // The reading list needs its three boxes beforehand, because this way of storing fills
        // existing overlays. Their different rectangle shows that the values really came from the
        // file.
        in.push_back(Box(LRect(0, 0, 1, 1)));
    }
    auto fill = [](ImgOverlayList& list) {
        // The list is captured by reference, so it must live as long as the Holder that registers
        // it.
        return Holder([&list](XLoadList* l, short mode) {
            list.RegistrateList2(l, mode, ImgOverlayList::REGISTRATE_BY_INDEX, 20);
        });
    };
    Holder a = fill(out), b = fill(in);
    XLoadList probe(nullptr);
    out.RegistrateList2(&probe, XLOAD_SAVE, ImgOverlayList::REGISTRATE_BY_INDEX, 20);
    // Registering alone is enough to see the tags: three overlays from tag 20 on take 20, 21 and
    // 22, so the entry at index 2 has 22.
    ASSERT_EQ(probe.Count(), 3);
    EXPECT_EQ(probe.ItemAt(2)->GetTag(), 22);
    XLoadList none(nullptr);
    // Without the flag for storage by index, nothing is registered at all.
    out.RegistrateList2(&none, XLOAD_SAVE, 0, 20);
    EXPECT_EQ(none.Count(), 0);
    ASSERT_EQ(RoundTrip(dir / "fixed", a, b), XERR_NONE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(in[size_t(i)]->GetBounds(false), LRect(i, i, 10 + i, 10 + i)) << i;
}

} // namespace
