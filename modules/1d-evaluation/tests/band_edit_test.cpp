// Band and baseline editing of the 1D document: the edit commands with
// their undo names, audit-trail texts and undo back to the stored form byte
// for byte; the overlap rules of the add modes; edits merged within one
// gesture; the band drawn and dragged with the mouse in the graph of the
// document's window (the table then lists it); baselines activated,
// dragged and committed; the edit menu, the clipboard token and drops.
#include "base/persist/loader.h"
#include "data1d/baseline/base_line.h"
#include "data1d/peak/drag_peak.h"
#include "framework/data/x_command.h"
#include "graphtable/documents/graph_table_doc.h"
#include "modules/1d-evaluation/band_edit_commands.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/drag_server.h"
#include "platform/sv/events.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Texts = std::vector<std::vector<std::string>>;
using SP = SV::T_POINT<short>;

// Drives the edit commands of the 1D document in two ways. Some tests build a dragged band or
// baseline themselves and run the command on it, while others send mouse, key, menu, clipboard or
// drop input to the document and its windows. An edit is first held as a working copy in the lanes
// (drag peak or drag base) and reaches the profile when a command commits it, so tests check both
// places. Undo is judged by serialising the 1D part before and after and comparing the bytes. A
// test has to open the evaluation and draw the three lanes before it uses any profile.
class BandEdit : public d1test::ScreenTest
{
protected:
    // GoogleTest builds a fresh fixture for every test, so this runs again ahead of each test
    // body, after the base fixture's constructor.
    BandEdit() { SV::TestSupport::EnsureApplication(); }

    // The stored form of the 1D part.
    std::string Stored()
    {
        // Adapter that forwards the registration to the lanes, so the file holds what the 1D part
        // registers and not the rest of the evaluation.
        struct Part : XLoadData
        {
            // Not owned. It has to be set before the write, because Registrate dereferences it
            // without a check.
            LaneDocData* part;
            void Registrate(XLoadList* list, short mode, void* user) override
            {
                part->Registrate(list, mode, user);
            }
        } out;
        out.part = lanes;
        // The name is the same on each call, so a later call replaces the file. Callers keep the
        // returned string, which is how a before and an after can be compared.
        const std::string file = dir / "stored.bin";
        {
            // The writer is closed and gone at the end of this scope, before the file is opened
            // for reading, so no bytes are still held back in it.
            XLoader writer(file.c_str(), XLOAD_SAVE);
            EXPECT_EQ(writer.Write(&out), XERR_NONE);
            (void)writer.Close();
        }
        // Binary mode keeps line-end translation out of the comparison, and the string also keeps
        // zero bytes.
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The band start..end of a profile as the graph drags it.
    DragPeak Drag(int start, int end, LaneIndex lane = -1, short channel = -1,
                  PeakIndex band = PEAK_NONE, int32_t flags = 0)
    {
        // The conversion uses profile 0 whichever lane is named, so the lane index decides where
        // the band goes but not how its limits are scaled. Left at their defaults, lane and
        // channel address all selected lanes, and PEAK_NONE asks for a new band instead of a
        // change to an existing one.
        DragPeak d = PeakToDragPeak(Peak(start, end, 0), Profile(0));
        d.SetMultipleIndex(MultipleIndex(lane, channel, band));
        d.SetFlags(flags);
        return d;
    }
    // Limits as (first, last) sample pairs in the order of the peak list, so a comparison also
    // checks that order.
    std::vector<std::pair<int, int>> Bands(LaneIndex lane)
    {
        std::vector<std::pair<int, int>> out;
        for (const Peak& p : Profile(lane).GetPeakList())
            out.emplace_back(p.GetStart(), p.GetEnd());
        return out;
    }
    // The texts of the most recent trail, one per changed band or baseline. With no trail recorded
    // the result is empty, so a comparison fails instead of reading past the end.
    std::vector<std::string> LastTrail()
    {
        const Texts all = trail->Texts();
        return all.empty() ? std::vector<std::string>() : all.back();
    }
    // The document's window, active, showing the first lane's profile alone
    // with its graph mapped; null without it.
    LaneDocWindow* ShowFirstProfile()
    {
        auto* window = dynamic_cast<LaneDocWindow*>(OpenWindow());
        if (!window || !window->GetGraphWindow()) return nullptr;
        // The size is set before the coordinates are laid out below, since the tests turn data
        // positions into pixels of this graph.
        window->SetOutputSizePixel(SV::T_SIZE<short>(600, 500));
        window->Show();
        doc->ActivateXDoc(window, data);
        doc->ActivateData(data);
        // Starts at 1 so that the first lane stays selected and is the one profile left in the
        // graph.
        for (LaneIndex i = 1; i < List().GetCount(); ++i)
            LaneAt(i)->SetSelected(-1, false);
        // Has to follow the change of selection, so that the coordinates are laid out for the
        // remaining profile. The repaint comes after it.
        lanes->CoordInit();
        window->GetGraphWindow()->Invalidate();
        window->GetGraphWindow()->Update();
        return window;
    }
    // The text the audit trail uses for a band, in the current units. Tests read it before the
    // edit, because afterwards the index may name a changed or different band.
    std::string Description(LaneIndex lane, PeakIndex band)
    {
        return Profile(lane).GetPeakDescription(*Profile(lane).PeakAt(band), lanes->GetUnits())
            .StdString();
    }
};

TEST_F(BandEdit, ANewBandOverAllSelectedLanesIsOneUndoStepBackToTheStoredBytes)
{
    // The tests that read the audit trail open with true; the others leave it out.
    Open(true);
    DrawThree();
    const std::string before = Stored();
    EditPeakCommand command(*data, lanes, Drag(20, 40), ADD_OVERLAP);
    ASSERT_TRUE(command.Do());
    // One entry per lane, yet the undo stack below grows by a single step.
    ASSERT_EQ(command.GetEntries().size(), 3u);
    ASSERT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Create Peaks");
    for (LaneIndex i = 0; i < 3; ++i) {
        ASSERT_EQ(Bands(i), (std::vector<std::pair<int, int>>{{20, 40}})) << i;
        EXPECT_TRUE(Profile(i).PeakAt(0)->IsSelected());
    }
    // Profiles are numbered from 1 in the texts while lane indices start at 0, so lane 0 appears
    // as profile 1.
    EXPECT_EQ(LastTrail(), (std::vector<std::string>{"'Peak (20-40) in profile 1' created",
                                                     "'Peak (20-40) in profile 2' created",
                                                     "'Peak (20-40) in profile 3' created"}));
    EXPECT_EQ(trail->trails.back().Changes()[0].tag, D1CHANGE_SET);
    const std::string after = Stored();
    // Guards the undo check: if the stored form did not contain bands at all, before and after
    // would be equal and the comparison after Undo would prove nothing.
    ASSERT_NE(after, before);
    Undo().Undo();
    EXPECT_EQ(Stored(), before);
    Undo().Redo();
    EXPECT_EQ(Stored(), after);
    // The band table lists the new bands (message 1003 rebuilt its rows).
    int rows = 0;
    // Adds 1 for each row that shows band index 0. Each of the three lanes has one band, so the
    // sum is 3; extra rows carry negative indices and do not count.
    for (int32_t r = 0; r < lanes->GetRowCount(); ++r)
        rows += RowDataToMultipleIndex(lanes->RowDataAtIndex(r)).peak == 0;
    EXPECT_EQ(rows, 3);
}

TEST_F(BandEdit, AddModesTrimDeleteOrAskAboutNeighbours)
{
    struct Case
    {
        const char* name;
        std::pair<int, int> existing;
        int32_t mode;
        std::vector<std::pair<int, int>> result;
        // Empty where the neighbour stays untouched; then the creation text is expected to be the
        // only one.
        std::string trailTail; // what follows the neighbour's description
    };
    // The new band is 20-40 in each case. A neighbour at 30-60 keeps the part after it and so
    // starts at 40 + 1 = 41. One at 10-50 would leave a piece on both sides, and it is deleted,
    // not split.
    const Case cases[] = {
        {"trimmed right", {30, 60}, ADD_AVOID, {{20, 40}, {41, 60}},
         " changed to 'Peak (41-60) in profile 1'"},
        {"inside the new band", {25, 35}, ADD_AVOID, {{20, 40}}, " deleted"},
        {"around the new band", {10, 50}, ADD_AVOID, {{20, 40}}, " deleted"},
        {"overlap allowed", {30, 60}, ADD_OVERLAP, {{20, 40}, {30, 60}}, ""},
    };
    Open(true);
    DrawThree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The undo at the end of the previous case brought its neighbour back, so the list is
        // emptied here before the next one is added.
        Profile(0).SetPeakList(PeakList());
        ASSERT_NE(AddBand(0, c.existing.first, c.existing.second), PEAK_NONE);
        const std::string neighbour = Description(0, 0);
        const std::string before = Stored();
        EditPeakCommand command(*data, lanes, Drag(20, 40, 0, 0), c.mode);
        ASSERT_TRUE(command.Do());
        EXPECT_EQ(Bands(0), c.result);
        const std::vector<std::string> texts = LastTrail();
        ASSERT_FALSE(texts.empty());
        // The creation text comes last; what happened to a neighbour is reported ahead of it.
        EXPECT_EQ(texts.back(), "'Peak (20-40) in profile 1' created");
        if (!c.trailTail.empty()) {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts.front(), neighbour + c.trailTail);
        } else {
            EXPECT_EQ(texts.size(), 1u);
        }
        Undo().Undo();
        // Trimming and deleting lose data of the neighbour, so equal bytes show that the command
        // kept the whole old band and not just its limits.
        EXPECT_EQ(Stored(), before) << "the neighbour comes back exactly";
    }
}

TEST_F(BandEdit, WarnModeAsksOnceAndAvoidHoldsForTheRest)
{
    Open();
    DrawThree();
    for (LaneIndex i = 0; i < 3; ++i)
        ASSERT_NE(AddBand(i, 30, 60), PEAK_NONE);
    int asked = 0;
    std::string text;
    // Stands in for the user: it counts the questions, keeps the text and presses the second push
    // button, which the checks below show to mean avoiding the overlap.
    answers.OnDialog([&](SV::ModalDialog& d) {
        ++asked;
        text = d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 1)->GetText().StdString();
        d.PressButton(SV::RSC_PUSHBUTTON, 2);
    });
    EditPeakCommand command(*data, lanes, Drag(20, 40), ADD_ASK);
    ASSERT_TRUE(command.Do());
    // All three lanes have an overlapping band, but the answer given for the first one is applied
    // to the others too.
    EXPECT_EQ(asked, 1);
    EXPECT_NE(text.find("'profile 1'"), std::string::npos) << text;
    // The command was built with ADD_ASK; the answer has replaced its mode, which is why no
    // further question came.
    EXPECT_EQ(command.GetAddMode(), ADD_AVOID);
    for (LaneIndex i = 0; i < 3; ++i)
        EXPECT_EQ(Bands(i), (std::vector<std::pair<int, int>>{{20, 40}, {41, 60}})) << i;
    // Cancel leaves every profile out: nothing is recorded.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    const size_t steps = Undo().PastSize();
    // After the first command each lane holds 20-40 and 41-60. The range 10-45 touches both, so
    // the question is certain to come up again.
    EditPeakCommand cancelled(*data, lanes, Drag(10, 45), ADD_ASK);
    EXPECT_FALSE(cancelled.Do());
    EXPECT_EQ(Undo().PastSize(), steps);
}

TEST_F(BandEdit, ChangedBandLockedBandAndCancelledReason)
{
    Open(true);
    DrawThree();
    ASSERT_NE(AddBand(1, 30, 60), PEAK_NONE);
    const std::string old = Description(1, 0);
    // The last argument names band 0 of lane 1, so 30-60 is replaced by 35-70 and the lane still
    // has one band.
    EditPeakCommand change(*data, lanes, Drag(35, 70, 1, 0, 0), ADD_OVERLAP);
    ASSERT_TRUE(change.Do());
    EXPECT_EQ(Bands(1), (std::vector<std::pair<int, int>>{{35, 70}}));
    EXPECT_EQ(LastTrail(), std::vector<std::string>{old + " changed to 'Peak (35-70) in profile 2'"});
    EXPECT_EQ(trail->trails.back().Changes()[0].tag, D1CHANGE_CHANGED);
    // The undo name is the same for a change as for a creation. It is singular here because one
    // profile is affected, against "Create Peaks" for three.
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Create Peak");

    const size_t steps = Undo().PastSize();
    // The range 1-9 is clear of the existing 35-70, so an overlap cannot be the reason for the
    // refusal.
    EditPeakCommand locked(*data, lanes, Drag(1, 9, 1, 0, PEAK_NONE, PEAK_FLAG_EMPTY), 0);
    EXPECT_FALSE(locked.Do());
    // From here the trail turns the edit down, as when the user cancels the reason. The command
    // must then fail without touching the band or the undo stack.
    trail->refuse = true;
    EditPeakCommand refused(*data, lanes, Drag(80, 90, 1, 0), ADD_OVERLAP);
    EXPECT_FALSE(refused.Do());
    EXPECT_EQ(Undo().PastSize(), steps);
    EXPECT_EQ(Bands(1), (std::vector<std::pair<int, int>>{{35, 70}}));

    trail->refuse = false;
    EditPeakCommand background(*data, lanes, Drag(80, 90, 1, 0, PEAK_NONE, PEAK_FLAG_BKG), 0);
    ASSERT_TRUE(background.Do());
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Create Bkg Region");
    EXPECT_EQ(LastTrail(), std::vector<std::string>{"'Bkg region (80-90) in profile 2' created"});
    EXPECT_EQ(trail->trails.back().GetTag(), D1TRAIL_BKG_REGIONS);
}

TEST_F(BandEdit, EditsOfOneBandWithinAGestureMergeIntoOneUndoStep)
{
    Open();
    DrawThree();
    ASSERT_NE(AddBand(0, 30, 60), PEAK_NONE);
    const std::string before = Stored();
    {
        // Merging lasts as long as this object lives, so the three commands have to run inside its
        // scope.
        UndoGesture gesture(Undo());
        for (int end : {65, 70, 75}) {
            EditPeakCommand step(*data, lanes, Drag(30, end, 0, 0, 0), ADD_OVERLAP);
            ASSERT_TRUE(step.Do());
        }
    }
    EXPECT_EQ(Bands(0), (std::vector<std::pair<int, int>>{{30, 75}}));
    // The band made by AddBand is not an undo step, so the one step counted here is the merged
    // gesture.
    ASSERT_EQ(Undo().PastSize(), 1u);
    const std::string after = Stored();
    Undo().Undo();
    // One undo goes back to the original end at 60, not to the intermediate 70.
    EXPECT_EQ(Stored(), before);
    Undo().Redo();
    EXPECT_EQ(Stored(), after);
    // Outside a gesture each edit is its own step; another band never merges.
    EditPeakCommand a(*data, lanes, Drag(30, 50, 0, 0, 0), ADD_OVERLAP);
    ASSERT_TRUE(a.Do());
    EditPeakCommand b(*data, lanes, Drag(100, 120, 1, 0), ADD_OVERLAP);
    ASSERT_TRUE(b.Do());
    // The merged gesture, the later edit of the same band and the new band on lane 1 make three.
    // The second did not join the first, although both change band 0 of lane 0.
    EXPECT_EQ(Undo().PastSize(), 3u);
}

TEST_F(BandEdit, BaselineCommandCreatesChangesAndUndoesToTheStoredBytes)
{
    Open(true);
    DrawThree();
    ImgProfile& profile = Profile(0);
    const std::string before = Stored();
    const int32_t id = LaneAt(0)->GetId();
    // The baseline runs from sample 0 to the last one, whose index is the count minus 1.
    const double last = double(profile.GetRawData().GetCount() - 1);
    BaseLine work(DPoint(0, 100), DPoint(last, 200), 0, id);
    work.GetNodeList().AddNode(DNode(90, 50));
    profile.MapBase(&work, 0);
    // The command is given no line of its own. It commits the document's drag base, so the edited
    // line has to be put there first.
    lanes->ChangeDragBase(work);
    EditBaseCommand command(*data, lanes, LaneAt(0)->GetImgProfile(0));
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Edit Base line");
    EXPECT_EQ(LastTrail(), std::vector<std::string>{"Base line of profile 1 created"});
    // The two ends and the node added at x 90. Nodes are ordered by x, so the added one has index
    // 1.
    ASSERT_EQ(profile.GetBaseLine().GetNodeList().GetCount(), 3);
    EXPECT_NEAR(profile.GetBaseLine().GetNodeList().NodeY(1), 50, 1e-9);
    const std::string after = Stored();
    Undo().Undo();
    EXPECT_EQ(Stored(), before);
    Undo().Redo();
    EXPECT_EQ(Stored(), after);
    // The redo left a baseline in the profile, so committing the same working line now counts as a
    // change and no longer as a creation.
    EditBaseCommand again(*data, lanes, LaneAt(0)->GetImgProfile(0));
    ASSERT_TRUE(again.Do());
    EXPECT_EQ(LastTrail(), std::vector<std::string>{"Base line of profile 1 changed"});
}

TEST_F(BandEdit, ABandDrawnAndDraggedInTheGraphIsCommittedAndListed)
{
    Open();
    DrawThree();
    LaneDocWindow* window = ShowFirstProfile();
    ASSERT_NE(window, nullptr);
    // Peak mode on the window.
    doc->ChangeMouse(LaneDoc::MOUSE_PEAK, window);
    SV::Window* graph = window->GetGraphWindow();
    const XMap* map = lanes->GetCoordMap(lanes->GetCoordIndexByProfileInfo(0, 0));
    ASSERT_NE(map, nullptr);
    // Needs room in pixels, so that the positions used below are clearly apart.
    ASSERT_GT(map->ViewWidth(), 50);
    const short y = short((map->ViewTop() + map->ViewBottom()) / 2);
    const short x1 = map->ToViewX(40), x2 = map->ToViewX(90);
    SV::TestSupport::MouseDown(*graph, SP(x1, y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, SP(short(x1 + 10), y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, SP(x2, y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*graph, SP(x2, y), SV::MOUSE_LEFT);
    const DragPeak& drawn = lanes->GetDragPeak();
    ASSERT_TRUE(drawn.IsValid());
    // The expected limit is computed back from the pixel, not taken as 40, because a view position
    // is a whole pixel and the round trip need not return the exact value.
    EXPECT_NEAR(drawn.GetStart(), map->ToDataX(x1), 1e-9);
    EXPECT_NEAR(drawn.GetEnd(), map->ToDataX(x2), 1e-9);
    EXPECT_EQ(Profile(0).GetPeakCount(), 0) << "dragging alone changes nothing";
    // The right edge dragged further, then Return commits.
    const short x3 = map->ToViewX(120);
    // Pressed exactly where the first drag ended, so that it takes hold of the right edge and does
    // not begin another band.
    SV::TestSupport::MouseDown(*graph, SP(x2, y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, SP(short(x2 + 10), y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, SP(x3, y), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*graph, SP(x3, y), SV::MOUSE_LEFT);
    EXPECT_NEAR(lanes->GetDragPeak().GetEnd(), map->ToDataX(x3), 1e-9);
    SV::TestSupport::KeyPress(*graph, SV::KEY_RETURN);
    // Committing clears the working band, so a further Return would have nothing left to enter.
    EXPECT_FALSE(lanes->GetDragPeak().IsValid());
    ASSERT_EQ(Profile(0).GetPeakCount(), 1);
    const Peak band = *Profile(0).PeakAt(0);
    // Goes through the same conversion from data position to sample as a dragged band. The 0 is a
    // filler for the end, which is not compared.
    EXPECT_EQ(band.GetStart(), DragPeakToPeak(DragPeak(map->ToDataX(x1), 0), Profile(0)).GetStart());
    // Drawing the band and moving its edge were two mouse drags, but the commit by Return is the
    // one thing recorded.
    EXPECT_EQ(Undo().PastSize(), 1u);
    bool listed = false;
    for (int32_t r = 0; r < lanes->GetRowCount(); ++r)
        listed |= RowDataToMultipleIndex(lanes->RowDataAtIndex(r)) == MultipleIndex(0, 0, 0);
    EXPECT_TRUE(listed) << "the dragged band is a row of the band table";
    Undo().Undo();
    EXPECT_EQ(Profile(0).GetPeakCount(), 0);
}

TEST_F(BandEdit, BaselineModeActivatesDragsInsertsAndCommits)
{
    Open();
    DrawThree();
    LaneDocWindow* window = ShowFirstProfile();
    ASSERT_NE(window, nullptr);
    SV::Window* graph = window->GetGraphWindow();
    // Baseline mode takes the one shown profile: a straight default line.
    doc->ChangeMouse(LaneDoc::MOUSE_BASE, window);
    // A reference to the document's working line, so the checks further down see it change with
    // every mouse and key action.
    const BaseLine& drag = lanes->GetDragBase();
    ASSERT_EQ(drag.GetNodeList().GetCount(), 2);
    EXPECT_EQ(drag.GetId(), LaneAt(0)->GetId());
    graph->Invalidate();
    graph->Update();
    const ProMap& map = Profile(0).GetMap();
    // Dragging a point of the segment inserts a node there; it stays
    // between its neighbours.
    const double mid = drag.GetNodeList().NodeX(1) / 2;
    // The mean of both end heights is the height of a straight line at its middle, which puts the
    // press on the line itself.
    const double yMid =
        (drag.GetNodeList().NodeY(0) + drag.GetNodeList().NodeY(1)) / 2;
    const SP on(map.DataToViewX(mid), map.ToViewY(yMid, 0));
    // View y grows downwards, so subtracting 40 moves the node up on the screen.
    const SP to(on.X(), short(on.Y() - 40));
    SV::TestSupport::MouseDown(*graph, on, SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, SP(on.X(), short(on.Y() - 10)), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*graph, to, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*graph, to, SV::MOUSE_LEFT);
    ASSERT_EQ(drag.GetNodeList().GetCount(), 3);
    EXPECT_NEAR(drag.GetNodeList().NodeY(1), map.ToDataY(to.Y()), 1e-6);
    EXPECT_EQ(drag.GetNodeList().NodeX(0), 0) << "the ends keep their places";
    // The profile itself has no baseline yet; the nodes exist in the working line until Return.
    EXPECT_EQ(Profile(0).GetBaseLine().GetNodeList().GetCount(), 0);
    // Delete (the edit menu's) under the mouse removes the inner node
    // again; Insert adds it.
    SV::TestSupport::MouseMove(*graph, to, 0);
    SV::TestSupport::KeyPress(*graph, SV::KEY_DELETE);
    EXPECT_EQ(drag.GetNodeList().GetCount(), 2);
    SV::TestSupport::KeyPress(*graph, SV::KEY_INSERT);
    ASSERT_EQ(drag.GetNodeList().GetCount(), 3);
    SV::TestSupport::KeyPress(*graph, SV::KEY_RETURN);
    ASSERT_EQ(Profile(0).GetBaseLine().GetNodeList().GetCount(), 3);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Edit Base line");
    // Dragging, deleting and inserting nodes changed the working line and left no undo steps of
    // their own.
    EXPECT_EQ(Undo().PastSize(), 1u);
    Undo().Undo();
    EXPECT_EQ(Profile(0).GetBaseLine().GetNodeList().GetCount(), 0);
}

TEST_F(BandEdit, CopyPasteAndDropTakeOnlyTokensOfLiveLists)
{
    // A profile-only evaluation: the 1D document is its master.
    Open();
    DrawThree();
    doc->ActivateData(data);
    // Leaves two of the three lanes selected, which is the count the copied list must have.
    LaneAt(0)->SetSelected(-1, false);
    ASSERT_EQ(doc->EditCopy(nullptr), 1);
    const uint32_t format = SV::Exchange::RegisterFormatName(SV::String(LaneDoc::LANE_FORMAT));
    const std::vector<uint8_t> bytes = SV::Clipboard::PasteData(format);
    // The clipboard carries an eight-byte token that refers to a list in this process, not the
    // lanes' data.
    ASSERT_EQ(bytes.size(), sizeof(uint64_t));
    const LaneList* copied = LaneDoc::LaneListOfBytes(bytes);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetCount(), 2);
    // Not the master: paste does nothing.
    EXPECT_EQ(doc->EditPaste(nullptr), 0);

    XData* other = NewData("");
    other->SetMasterId(LaneDoc::XID);
    LaneDocData* target = Lanes(other);
    ASSERT_NE(target, nullptr);
    doc->ActivateData(other);
    EXPECT_EQ(doc->EditPaste(nullptr), 1);
    EXPECT_EQ(target->GetLanes().GetCount(), 2);
    // A forged or stale token is no item.
    uint64_t forged = 0;
    // Copied bytewise, since a byte vector does not promise the alignment of a 64-bit integer.
    std::memcpy(&forged, bytes.data(), sizeof forged);
    ++forged;
    ASSERT_TRUE(SV::Clipboard::CopyData(&forged, sizeof forged, format));
    // The call still returns 1, so the unchanged lane count on the next line is what shows that
    // nothing was pasted.
    EXPECT_EQ(doc->EditPaste(nullptr), 1);
    EXPECT_EQ(target->GetLanes().GetCount(), 2);
    // Three bytes are too short for a token, and this must give null instead of a read past the
    // end.
    EXPECT_EQ(LaneDoc::LaneListOfBytes(std::vector<uint8_t>(3, 0)), nullptr);

    // A drop carries the token the same way.
    auto* window = dynamic_cast<LaneDocWindow*>(doc->NewWindow(*other));
    ASSERT_NE(window, nullptr);
    (void)other->SetWindow(LaneDoc::XID, window, true);
    const SV::DropEvent drop(SP(5, 5), SV::DROP_COPY);
    {
        // The dragged items exist while this object lives, so the drop has to happen inside the
        // scope.
        SV::DragServer::Scope items({{format, bytes}});
        EXPECT_TRUE(window->Drop(drop));
    }
    // The drop adds its two lanes to the two pasted before, even though they come from the same
    // list.
    EXPECT_EQ(target->GetLanes().GetCount(), 4);
    {
        // Eight bytes is the right length, so the refusal comes from looking the token up and not
        // from its size.
        SV::DragServer::Scope items({{format, std::vector<uint8_t>(8, 0)}});
        EXPECT_FALSE(window->Drop(drop)) << "a token of no live list";
    }
    other->CloseAllWindow(true);
}

TEST_F(BandEdit, EditMenuStatesAndSelection)
{
    Open();
    DrawThree();
    doc->ActivateData(data);
    SV::PopupMenu menu;
    // The items must be in the menu before EditActivate, which sets their states.
    for (unsigned short id : {1209, 1203, 1204, 1205, 1206, 1207, 1208})
        menu.InsertItem(id, SV::String("item"));
    ASSERT_NE(AddBand(0, 20, 40), PEAK_NONE);
    ASSERT_NE(AddBand(0, 60, 80), PEAK_NONE);
    (void)List().PeakUnselectAll(0, true);
    (void)doc->EditActivate(&menu);
    EXPECT_TRUE(menu.IsItemEnabled(1209));
    EXPECT_FALSE(menu.IsItemEnabled(1206)) << "no band selected";
    EXPECT_FALSE(menu.IsItemEnabled(1208));
    EXPECT_TRUE(menu.IsItemEnabled(1207));
    EXPECT_FALSE(menu.IsItemEnabled(1203));
    EXPECT_EQ(doc->EditDelete(nullptr), 0);
    // Drops the messages of the setup, so that the count below belongs to EditSelect alone.
    recorder->messages.clear();
    EXPECT_EQ(doc->EditSelect(nullptr), 1);
    // Two bands become selected, but the change is announced once.
    EXPECT_EQ(recorder->Of(D1MSG_BAND_SELECTION).size(), 1u);
    (void)doc->EditActivate(&menu);
    EXPECT_FALSE(menu.IsItemEnabled(1207)) << "all bands selected";
    EXPECT_TRUE(menu.IsItemEnabled(1206));
    EXPECT_EQ(doc->EditSelect(nullptr), 1);
    EXPECT_EQ(recorder->Of(D1MSG_BAND_SELECTION).size(), 1u) << "nothing changed, no message";
    EXPECT_EQ(doc->EditDelete(nullptr), 1);
    EXPECT_EQ(Profile(0).GetPeakCount(), 0);
}

TEST_F(BandEdit, OnTheImageAClickStartsANewBandAndTheEditedBandsEdgeIsDragged)
{
    Open();
    DrawThree();
    auto* window = dynamic_cast<LaneDocWindow*>(OpenWindow());
    ASSERT_NE(window, nullptr);
    doc->ActivateXDoc(window, data);
    doc->ActivateData(data);
    // The image window in band mode, as the lane control sets it.
    // The evaluation closes the window with its others.
    XDocWin& image = *new XDocWin(nullptr, *data);
    image.SetOutputSizePixel(SV::T_SIZE<short>(120, 200));
    // The same id under which the window is registered with the evaluation just below.
    image.SetXId(10);
    (void)data->SetWindow(10, &image, true);
    ShowOneToOne(*Image(data));
    Image(data)->GetOutput().SetOutputDevice(&image);
    image.ChangeFirstMouse(XMouseAction(LINK(doc, LaneDoc, BandLeft), LINK(doc, LaneDoc, BandRight),
                                        LINK(doc, LaneDoc, BandMove)));
    // One full drag at a fixed x, sent straight to the window's mouse handler in the order press,
    // move, release. It reaches the document through the links set above.
    auto press = [&](short x, short y, short toY) {
        const SV::MouseEvent down(SP(x, y), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT);
        (void)image.GetMouse().Down(&image, down, nullptr);
        const SV::MouseEvent move(SP(x, toY), 1, SV::MOUSE_SIMPLEMOVE, SV::MOUSE_LEFT);
        (void)image.GetMouse().Move(&image, move, nullptr);
        const SV::MouseEvent up(SP(x, toY), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT);
        (void)image.GetMouse().Up(&image, up, nullptr);
    };
    // A press on the middle lane at y 40 dragged to 70: a new band there.
    press(60, 40, 70);
    // A copy, so the limits of the first drag stay available until it is read again after the
    // second.
    DragPeak drag = lanes->GetDragPeak();
    ASSERT_TRUE(drag.IsValid());
    EXPECT_EQ(drag.GetLaneIndex(), 1);
    // No existing band was hit, so the drag describes a new one.
    EXPECT_EQ(drag.GetPeakIndex(), PEAK_NONE);
    const double top = drag.GetStart(), bottom = drag.GetEnd();
    EXPECT_LT(top, bottom);
    // Its lower edge dragged further down moves only that edge.
    press(60, 70, 90);
    drag = lanes->GetDragPeak();
    // Compared exactly: the edge that was not taken hold of must keep its value and not be
    // recomputed from a pixel.
    EXPECT_DOUBLE_EQ(drag.GetStart(), top);
    EXPECT_GT(drag.GetEnd(), bottom);
    EXPECT_EQ(Profile(1).GetPeakCount(), 0) << "dragging alone changes nothing";
    // Commits the working band as Return does in the graph.
    ASSERT_EQ(doc->PeakEnter(true), 1);
    ASSERT_EQ(Profile(1).GetPeakCount(), 1);
    EXPECT_EQ(Profile(0).GetPeakCount(), 0);
    // The image's output still points to the window, so the link is cut before the window is
    // closed with the evaluation.
    Image(data)->GetOutput().SetOutputDevice(nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
