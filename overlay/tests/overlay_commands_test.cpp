// Overlay commands do, undo and redo through the evaluation's undo buffer
// against a client that owns the overlays, with the events, undo names and
// audit-trail texts spelt as the audit trail stores them.
#include "base/progress.h"
#include "framework/tests/files_test_util.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/lanes/line_overlay.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;
using Kinds = std::vector<OverlayEventType>;

std::shared_ptr<BoxOverlay> Box(const char* description, const LRect& r = LRect(0, 0, 10, 10))
{
    auto b = std::make_shared<BoxOverlay>(1003, r);
    b->description = SV::String(description);
    return b;
}

// An evaluation with or without audit trail and a client with a list.
struct CommandFixture : ::testing::Test
{
    explicit CommandFixture(uint16_t flags = 0) : eval(40, flags) {}

    Kinds Take()
    {
        Kinds k = client.Kinds();
        client.seen.clear();
        return k;
    }
    std::vector<std::pair<uint16_t, std::string>> TrailTexts(size_t record) const
    {
        std::vector<std::pair<uint16_t, std::string>> t;
        const auto& trails = const_cast<filestest::Evaluation&>(eval).Part()->trails;
        if (record >= trails.size()) return t;
        for (const TrailChange& c : trails[record])
            t.emplace_back(c.tag, c.text.StdString());
        return t;
    }
    UndoBuffer& Undo() { return eval.data.GetUndoBuffer(); }

    filestest::Evaluation eval;
    RecordingClient client;
};

struct GxpCommandFixture : CommandFixture
{
    GxpCommandFixture() : CommandFixture(0x7) {}
};

TEST_F(CommandFixture, CreateAddsThroughTheClientAndUndoRemovesWithValue1)
{
    // Do: 17, 20, 21; undo: 35, 38 with value 1, 40; redo: 35, 20, 21, 40.
    auto box = Box("new");
    CreateOverlayCommand cmd(eval.data, OverlayPtr(), box, client.Link());
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(Take(), (Kinds{OVREVT_CREATING, OVREVT_ACCEPT, OVREVT_CHANGED}));
    EXPECT_EQ(client.list.size(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName(), "Create Annotation");
    Undo().Undo();
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_REMOVE, OVREVT_CHANGE_END}));
    EXPECT_TRUE(client.list.empty());
    Undo().Redo();
    const auto seen = client.seen;
    EXPECT_EQ(Take(),
              (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_ACCEPT, OVREVT_CHANGED, OVREVT_CHANGE_END}));
    ASSERT_EQ(client.list.size(), 1u);
    EXPECT_EQ(client.list.front(), box) << "the same overlay comes back";
    EXPECT_EQ(seen[1].value, 0);
    Undo().Undo();
    EXPECT_EQ(client.seen[1].type, OVREVT_REMOVE);
    EXPECT_EQ(client.seen[1].value, 1) << "a creation undone";
}

TEST_F(CommandFixture, ChangeSwapsStatesAndKeepsTheListsOverlay)
{
    // After Do the list's overlay has the edited state and the command the
    // old; undo and redo swap again; the list keeps the same object.
    auto live = Box("old", LRect(0, 0, 10, 10));
    client.list.push_back(live);
    auto edited = std::static_pointer_cast<BoxOverlay>(live->clone(true));
    edited->SetRect(LRect(5, 5, 20, 20));
    edited->description = SV::String("moved");
    ChangeOverlayCommand cmd(eval.data, live, edited, client.Link());
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGED}));
    EXPECT_EQ(live->Rect(), LRect(5, 5, 20, 20));
    EXPECT_EQ(live->description, "moved");
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change Annotation");
    Undo().Undo();
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_CHANGED, OVREVT_CHANGE_END}));
    EXPECT_EQ(live->Rect(), LRect(0, 0, 10, 10));
    EXPECT_EQ(live->description, "old");
    Undo().Redo();
    EXPECT_EQ(live->Rect(), LRect(5, 5, 20, 20));
    EXPECT_EQ(client.list.front(), live) << "the same object throughout";
    EXPECT_EQ(cmd.GetOverlayB()->GetBounds(false), LRect(0, 0, 10, 10))
        << "the command's copy holds the old state";
}

TEST_F(CommandFixture, DeleteNeedsTheClientToRemove)
{
    // Do: 35, 38 with value 0, 40; a client that removes nothing makes Do
    // fail and keeps the command out of the undo buffer.
    auto box = Box("gone");
    client.list.push_back(box);
    DeleteOverlayCommand cmd(eval.data, box, box, client.Link(), 0);
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_REMOVE, OVREVT_CHANGE_END}));
    EXPECT_TRUE(client.list.empty());
    EXPECT_EQ(Undo().GetUndoGUIName(), "Delete Annotation");
    Undo().Undo();
    EXPECT_EQ(Take(),
              (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_ACCEPT, OVREVT_CHANGED, OVREVT_CHANGE_END}));
    EXPECT_EQ(client.list.size(), 1u);
    Undo().Redo();
    EXPECT_EQ(client.seen[1].type, OVREVT_REMOVE);
    EXPECT_EQ(client.seen[1].value, 0) << "a redone deletion";
    EXPECT_TRUE(client.list.empty());
    Take();
    const size_t past = Undo().PastSize();
    DeleteOverlayCommand missing(eval.data, box, box, client.Link(), 0);
    EXPECT_FALSE(missing.Do()) << "not in the list any more";
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_REMOVE}));
    EXPECT_EQ(Undo().PastSize(), past);
    DeleteOverlayCommand unlinked(eval.data, box, box, EventLink(), 0);
    EXPECT_FALSE(unlinked.Do()) << "without a link nothing is removed";
}

TEST_F(CommandFixture, DeleteListNamesAndParameters)
{
    // Three selected: "Delete " + " image overlays"; one: its family text;
    // both collect bytes set: parameter 2 for 37, its undo (20) and redo (39).
    for (auto b : {Box("a"), Box("b"), Box("c")}) {
        b->SetSelected(true);
        client.list.push_back(b);
    }
    DeleteOvrlistCommand three(eval.data, client.Link(), 0);
    ASSERT_TRUE(three.Do());
    EXPECT_EQ(three.GetGUIName(), "Delete  image overlays");
    EXPECT_EQ(Take(), (Kinds{OVREVT_GET_SELECTED, OVREVT_CHANGE_BEGIN, OVREVT_DELETE_SELECTED,
                             OVREVT_CHANGE_END}));
    EXPECT_TRUE(client.list.empty());
    EXPECT_EQ(three.GetDeleteParam(), 1u);
    Undo().Undo();
    EXPECT_EQ(client.list.size(), 3u) << "the collected overlays come back";
    Undo().Redo();
    EXPECT_TRUE(client.list.empty());

    auto one = Box("only");
    one->SetSelected(true);
    client.list.push_back(one);
    client.setDeleteBytes = true;
    Take();
    DeleteOvrlistCommand single(eval.data, client.Link(), 0);
    ASSERT_TRUE(single.Do());
    EXPECT_EQ(single.GetDeleteParam(), 2u);
    EXPECT_EQ(single.GetGUIName(), "Delete  image overlays") << "bit 1 set: the general name";
    EXPECT_EQ(client.seen[2].value, 2);
    Take();
    Undo().Undo();
    EXPECT_EQ(client.seen[1].type, OVREVT_ACCEPT);
    EXPECT_EQ(client.seen[1].value, 2);
    Take();
    Undo().Redo();
    EXPECT_EQ(client.seen[1].type, OVREVT_REMOVE_LIST);
    EXPECT_EQ(client.seen[1].value, 2);

    client.setDeleteBytes = false;
    auto alone = Box("alone");
    alone->SetSelected(true);
    client.list.push_back(alone);
    DeleteOvrlistCommand named(eval.data, client.Link(), 0);
    ASSERT_TRUE(named.Do());
    EXPECT_EQ(named.GetGUIName(), "Delete Annotation");
}

TEST_F(CommandFixture, DeleteListWithoutSelectionFails)
{
    // Nothing selected: the general name, events 5, 35, 37 and 40, false,
    // nothing in the undo buffer.
    client.list.push_back(Box("unselected"));
    DeleteOvrlistCommand cmd(eval.data, client.Link(), 0);
    EXPECT_FALSE(cmd.Do());
    EXPECT_EQ(cmd.GetGUIName(), "Delete  image overlays");
    EXPECT_EQ(Take(), (Kinds{OVREVT_GET_SELECTED, OVREVT_CHANGE_BEGIN, OVREVT_DELETE_SELECTED,
                             OVREVT_CHANGE_END}));
    EXPECT_EQ(Undo().PastSize(), 0u);
    EXPECT_EQ(client.list.size(), 1u);
}

TEST_F(CommandFixture, ListCreateAndChange)
{
    // "Create overlay list" and "Change overlay list"; the list change swaps
    // pairwise and announces the first list.
    OverlayVector added{Box("a"), Box("b")};
    CreateOvrlistCommand create(eval.data, OverlayVector(), added, client.Link());
    ASSERT_TRUE(create.Do());
    EXPECT_EQ(Undo().GetUndoGUIName(), "Create overlay list");
    EXPECT_EQ(client.list.size(), 2u);
    Take();
    Undo().Undo();
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_REMOVE_LIST, OVREVT_CHANGE_END}));
    EXPECT_TRUE(client.list.empty());
    Undo().Redo();
    EXPECT_EQ(client.list.size(), 2u);
    Take();

    OverlayVector copies;
    for (const OverlayPtr& o : client.list) {
        auto c = std::static_pointer_cast<BoxOverlay>(o->clone(true));
        c->MoveBy(LPoint(100, 0));
        copies.push_back(c);
    }
    ChangeOvrlistCommand change(eval.data, client.list, copies, client.Link());
    ASSERT_TRUE(change.Do());
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change overlay list");
    EXPECT_EQ(client.list[0]->GetBounds(false), LRect(100, 0, 110, 10));
    EXPECT_EQ(client.seen.back().listSize, 2u);
    Undo().Undo();
    EXPECT_EQ(client.list[1]->GetBounds(false), LRect(0, 0, 10, 10));
    EXPECT_EQ(added[0], client.list[0]) << "the lists' overlays keep their identity";
}

TEST_F(CommandFixture, WithoutAuditTrailNoQueryButAFreshStamp)
{
    // No event 36 is sent and Do never refuses; event 21 still carries the
    // user and time of DoAction, also from undo and redo.
    auto box = Box("x");
    CreateOverlayCommand cmd(eval.data, OverlayPtr(), box, client.Link());
    ASSERT_TRUE(cmd.Do());
    for (const SeenEvent& s : client.seen)
        EXPECT_NE(s.type, OVREVT_TRAIL_QUERY);
    EXPECT_EQ(cmd.GetTrail().GetTag(), OVRTRAIL_CREATE) << "the trail is renewed";
    EXPECT_TRUE(eval.Part()->trails.empty());
    Undo().Undo();
    Undo().Redo();
    ASSERT_EQ(client.changes.size(), 2u);
    EXPECT_EQ(client.changes[0].userName, client.changes[1].userName);
    EXPECT_EQ(client.changes[0].date.GetDate(), client.changes[1].date.GetDate());
    EXPECT_EQ(client.changes[0].time.GetTime(), client.changes[1].time.GetTime());
}

TEST_F(GxpCommandFixture, AuditTrailTextsOfSingleOverlays)
{
    // Create, change and delete hand "Annotation '…' created", "changed" and
    // "deleted" under the family id, with kinds 1001, 1002 and 1003.
    auto box = Box("first box");
    CreateOverlayCommand create(eval.data, OverlayPtr(), box, client.Link());
    ASSERT_TRUE(create.Do());
    auto edited = std::static_pointer_cast<BoxOverlay>(box->clone(true));
    edited->description = SV::String("second box");
    ChangeOverlayCommand change(eval.data, box, edited, client.Link());
    ASSERT_TRUE(change.Do());
    DeleteOverlayCommand remove(eval.data, box, box, client.Link(), 0);
    ASSERT_TRUE(remove.Do());
    const auto& trails = eval.Part()->trails;
    ASSERT_EQ(trails.size(), 3u);
    EXPECT_EQ(trails[0].GetTag(), 1001);
    EXPECT_EQ(trails[1].GetTag(), 1002);
    EXPECT_EQ(trails[2].GetTag(), 1003);
    using T = std::vector<std::pair<uint16_t, std::string>>;
    EXPECT_EQ(TrailTexts(0), (T{{1000, "Annotation 'first box' created"}}));
    EXPECT_EQ(TrailTexts(1), (T{{1000, "Annotation 'first box' changed"}}))
        << "the overlay as it stood";
    EXPECT_EQ(TrailTexts(2), (T{{1000, "Annotation 'second box' deleted"}}));
    EXPECT_TRUE(trails[0].GetChange(0).confirm);
    const auto queries =
        std::count_if(client.seen.begin(), client.seen.end(),
                      [](const SeenEvent& s) { return s.type == OVREVT_TRAIL_QUERY; });
    EXPECT_EQ(queries, 3);
}

TEST_F(GxpCommandFixture, AChangeThatChangesNothingLeavesNoStepAndNoTrail)
{
    // A lane edit ended at once: the copy has the lane's data. The command
    // succeeds (the editor may end) but sends nothing, asks the trail
    // nothing and enters no undo step; a real change after it still does.
    using P = SV::T_POINT<int32_t>;
    auto live = std::make_shared<LineOverlayData>(
        OVRTYPE_LINE_LANE, LineLaneRegion(P(10, 20), P(10, 300), 2, 255, LANE_VERTICAL), "L");
    client.list.push_back(live);
    auto same = live->clone(true);
    same->StateSet(OVRSTATE_SELECTED, true);
    ChangeOverlayCommand nothing(eval.data, live, same, client.Link());
    ASSERT_TRUE(nothing.Do());
    EXPECT_EQ(Take(), Kinds{});
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_TRUE(eval.Part()->trails.empty());
    EXPECT_FALSE(live->IsSelected()) << "the list's overlay is left as it was";

    auto moved = live->clone(true);
    moved->MoveBy(P(3, 0));
    ChangeOverlayCommand change(eval.data, live, moved, client.Link());
    ASSERT_TRUE(change.Do());
    EXPECT_EQ(Take(), (Kinds{OVREVT_TRAIL_QUERY, OVREVT_CHANGED}));
    EXPECT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change 1D Calibration");
    ASSERT_EQ(eval.Part()->trails.size(), 1u);
    using T = std::vector<std::pair<uint16_t, std::string>>;
    EXPECT_EQ(TrailTexts(0), (T{{2000, "1D Calibration '1D LineOverlayData' changed"}}));
    EXPECT_EQ(live->GetEdge(0), P(13, 20));
    Undo().Undo();
    EXPECT_EQ(live->GetEdge(0), P(10, 20));

    // Overlays that cannot compare their data keep every change as a step.
    auto box = Box("box");
    client.list.push_back(box);
    ChangeOverlayCommand boxed(eval.data, box, box->clone(true), client.Link());
    ASSERT_TRUE(boxed.Do());
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change Annotation");
}

TEST_F(GxpCommandFixture, AuditTrailTextsOfLists)
{
    // A changed list names both descriptions with two blanks before the
    // second quote; a client that writes its own text suppresses the
    // default for that overlay only.
    OverlayVector added{Box("a"), Box("b")};
    client.answerTrailFor = added[1].get();
    CreateOvrlistCommand create(eval.data, OverlayVector(), added, client.Link());
    ASSERT_TRUE(create.Do());
    using T = std::vector<std::pair<uint16_t, std::string>>;
    EXPECT_EQ(TrailTexts(0), (T{{1000, "Annotation 'a' created"}}));
    client.answerTrailFor = nullptr;
    OverlayVector copies;
    for (const OverlayPtr& o : added) {
        auto c = std::static_pointer_cast<BoxOverlay>(o->clone(true));
        c->description += SV::String("2");
        copies.push_back(c);
    }
    ChangeOvrlistCommand change(eval.data, added, copies, client.Link());
    ASSERT_TRUE(change.Do());
    EXPECT_EQ(TrailTexts(1), (T{{1000, "Annotation 'a' changed to  'a2'"},
                                {1000, "Annotation 'b' changed to  'b2'"}}));
    for (const OverlayPtr& o : client.list)
        o->SetSelected(true);
    DeleteOvrlistCommand remove(eval.data, client.Link(), 0);
    ASSERT_TRUE(remove.Do());
    EXPECT_EQ(TrailTexts(2),
              (T{{1000, "Annotation 'a2' deleted"}, {1000, "Annotation 'b2' deleted"}}));
}

TEST_F(GxpCommandFixture, RefusedTrailChangesNothing)
{
    // When the trail refuses, Do is false, the client saw only event 17 of a
    // creation, and nothing enters the undo buffer.
    eval.Part()->refuse = true;
    auto box = Box("refused");
    CreateOverlayCommand create(eval.data, OverlayPtr(), box, client.Link());
    EXPECT_FALSE(create.Do());
    EXPECT_EQ(Take(), (Kinds{OVREVT_CREATING, OVREVT_TRAIL_QUERY}));
    EXPECT_TRUE(client.list.empty());
    client.list.push_back(box);
    auto edited = std::static_pointer_cast<BoxOverlay>(box->clone(true));
    edited->SetRect(LRect(50, 50, 60, 60));
    ChangeOverlayCommand change(eval.data, box, edited, client.Link());
    EXPECT_FALSE(change.Do());
    EXPECT_EQ(box->Rect(), LRect(0, 0, 10, 10));
    DeleteOverlayCommand remove(eval.data, box, box, client.Link(), 0);
    EXPECT_FALSE(remove.Do());
    EXPECT_EQ(client.list.size(), 1u);
    EXPECT_EQ(Undo().PastSize(), 0u);
}

TEST_F(CommandFixture, UndoBufferKeepsClonesSharingTheOverlays)
{
    // The buffer's clone works on the same overlays as the command.
    auto box = Box("shared");
    {
        CreateOverlayCommand cmd(eval.data, OverlayPtr(), box, client.Link());
        ASSERT_TRUE(cmd.Do());
    }
    EXPECT_EQ(box.use_count(), 3) << "this test, the client's list and the buffer's clone";
    Undo().Undo();
    EXPECT_EQ(box.use_count(), 2) << "removed from the list, kept by the clone";
    EXPECT_TRUE(Undo().CanRedo());
}

// One drag of an overlay: the client's overlay changed to the rectangle.
bool Drag(XData& data, const std::shared_ptr<BoxOverlay>& live, const LRect& to,
          const EventLink& link)
{
    auto edited = std::static_pointer_cast<BoxOverlay>(live->clone(true));
    edited->SetRect(to);
    return ChangeOverlayCommand(data, live, edited, link).Do();
}

TEST_F(CommandFixture, DragsOfOneOverlayInOneGestureAreOneStep)
{
    // Three drags: one undo step, undone to the first state in one change
    // (35, 21, 40), redone to the last.
    auto live = Box("dragged", LRect(0, 0, 10, 10));
    client.list.push_back(live);
    {
        UndoGesture gesture(Undo());
        for (int32_t d : {5, 10, 15})
            ASSERT_TRUE(Drag(eval.data, live, LRect(d, d, d + 10, d + 10), client.Link()));
    }
    EXPECT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change Annotation");
    Take();
    Undo().Undo();
    EXPECT_EQ(Take(), (Kinds{OVREVT_CHANGE_BEGIN, OVREVT_CHANGED, OVREVT_CHANGE_END}));
    EXPECT_EQ(live->Rect(), LRect(0, 0, 10, 10));
    EXPECT_FALSE(Undo().CanUndo());
    Undo().Redo();
    EXPECT_EQ(live->Rect(), LRect(15, 15, 25, 25));
    EXPECT_EQ(client.list.front(), live);
}

TEST_F(CommandFixture, DragsMergeOnlyForOneOverlayOfOneClient)
{
    // Between two drags of one overlay: another overlay's drag, another
    // command, another client's drag of it; or no gesture at all.
    enum Between
    {
        OTHER_OVERLAY,
        CREATE,
        OTHER_CLIENT,
        NO_GESTURE,
    };
    for (Between between : {OTHER_OVERLAY, CREATE, OTHER_CLIENT, NO_GESTURE}) {
        filestest::Evaluation e;
        RecordingClient owner, other;
        auto live = Box("a", LRect(0, 0, 10, 10));
        auto second = Box("b", LRect(50, 50, 60, 60));
        owner.list.push_back(live);
        owner.list.push_back(second);
        UndoBuffer& buffer = e.data.GetUndoBuffer();
        if (between != NO_GESTURE) buffer.BeginGesture();
        ASSERT_TRUE(Drag(e.data, live, LRect(1, 1, 11, 11), owner.Link()));
        if (between == OTHER_OVERLAY) {
            ASSERT_TRUE(Drag(e.data, second, LRect(51, 51, 61, 61), owner.Link()));
        } else if (between == CREATE) {
            ASSERT_TRUE(CreateOverlayCommand(e.data, OverlayPtr(), Box("new"), owner.Link()).Do());
        } else if (between == OTHER_CLIENT) {
            ASSERT_TRUE(Drag(e.data, live, LRect(2, 2, 12, 12), other.Link()));
        }
        ASSERT_TRUE(Drag(e.data, live, LRect(3, 3, 13, 13), owner.Link()));
        if (between != NO_GESTURE) buffer.EndGesture();
        const size_t steps = between == NO_GESTURE ? 2u : 3u;
        EXPECT_EQ(buffer.PastSize(), steps) << between;
        while (buffer.CanUndo())
            buffer.Undo();
        EXPECT_EQ(live->Rect(), LRect(0, 0, 10, 10)) << between;
        EXPECT_EQ(second->Rect(), LRect(50, 50, 60, 60)) << between;
    }
}

TEST_F(CommandFixture, UndoAfterTheClientIsGoneDoesNothing)
{
    // The client that owned the overlays is destroyed (its module went):
    // undo and redo of its commands call nothing, change no overlay and
    // drop the steps; the status bar says so.
    std::vector<std::string> status;
    struct Log : ProgressFactory
    {
        std::vector<std::string>* texts;
        void SetStatusText(const SV::String& t) override { texts->push_back(t.StdString()); }
    };
    auto* log = new Log;
    log->texts = &status;
    XProgress::SetFactory(log);

    auto owner = std::make_unique<RecordingClient>();
    auto live = Box("kept", LRect(0, 0, 10, 10));
    owner->list.push_back(live);
    ASSERT_TRUE(CreateOverlayCommand(eval.data, OverlayPtr(), Box("made"), owner->Link()).Do());
    ASSERT_TRUE(Drag(eval.data, live, LRect(5, 5, 15, 15), owner->Link()));
    ASSERT_TRUE(Drag(eval.data, live, LRect(7, 7, 17, 17), owner->Link()));
    Undo().Undo();
    ASSERT_EQ(live->Rect(), LRect(5, 5, 15, 15));
    const EventLink link = owner->Link();
    owner.reset();
    EXPECT_FALSE(link.IsSet());
    EXPECT_TRUE(link.IsReceiverGone());

    Undo().Redo();
    Undo().Undo();
    EXPECT_EQ(live->Rect(), LRect(5, 5, 15, 15)) << "no overlay changed";
    EXPECT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().FutureSize(), 0u);
    Undo().Undo();
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(status, (std::vector<std::string>{
                          "Cannot redo 'Change Annotation': what it changed no longer exists",
                          "Cannot undo 'Change Annotation': what it changed no longer exists",
                          "Cannot undo 'Create Annotation': what it changed no longer exists"}));
    XProgress::SetFactory(nullptr);
}

} // namespace
