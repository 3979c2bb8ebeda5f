// The 1D document's answers to menus, commands and messages: the graph's
// context menu never offers the band matrix, menu states follow bands and
// lanes, unknown commands say so, the grey-value interpretation rebuilds
// every profile (no cancel, no lane lost, message 1019 with 0), and the
// messages' results.
#include "data1d/search/search_info.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Calls the 1D document directly with menus, numbered messages and commands, and checks each
// answer against the state it leaves in the lanes, profiles, undo stack and recorded messages.
// Calls that take the data as an argument get it passed in, while menu set-up and menu commands
// follow an earlier ActivateData. The return value alone often does not tell the outcome, so the
// tests also read a byte, a mode, a band count or a message text.
class DocMessages : public d1test::ScreenTest
{
protected:
    DocMessages() { SV::TestSupport::EnsureApplication(); }
    // All items carry the same text because the tests look them up by id alone.
    static SV::PopupMenu Menu(const std::vector<unsigned short>& ids)
    {
        SV::PopupMenu menu;
        for (unsigned short id : ids)
            menu.InsertItem(id, SV::String("item"));
        return menu;
    }
};

TEST_F(DocMessages, ContextMenusFollowBandsAndLanes)
{
    Open();
    DrawThree();
    // InitBackMenu takes no data argument, so the data whose lanes decide the menu states has to
    // be made active first.
    doc->ActivateData(data);
    SV::PopupMenu graph = Menu({3157, 3159, 1251, 3155, 3165, 3164});
    // The menu is changed in place: an entry that does not apply is removed or disabled, so the
    // checks read the same object that was passed in.
    ASSERT_TRUE(doc->InitBackMenu(3100, &graph));
    EXPECT_EQ(graph.GetItemPos(3159), SV::MENU_ITEM_NOTFOUND) << "no band matrix in the graph";
    EXPECT_FALSE(graph.IsItemEnabled(3157)) << "no band";
    EXPECT_FALSE(graph.IsItemEnabled(3164));
    EXPECT_TRUE(graph.IsItemEnabled(1251));
    SV::PopupMenu table = Menu({3166, 3181, 3157, 3164, 1251, 3165});
    // Drawing leaves the lanes selected, which is why 1251 was enabled above. With every lane
    // unselected the same id has to come back disabled.
    for (const LaneList::LanePtr& l : List())
        l->SetSelected(-1, false);
    ASSERT_TRUE(doc->InitBackMenu(3200, &table));
    EXPECT_EQ(table.GetItemPos(3181), SV::MENU_ITEM_NOTFOUND) << "Bkg Region only in TLC";
    EXPECT_FALSE(table.IsItemEnabled(1251));
    EXPECT_FALSE(table.IsItemEnabled(3165));
    EXPECT_FALSE(table.IsItemEnabled(3166));
}

TEST_F(DocMessages, MessageResultsAndTheCallersByte)
{
    Open();
    XData* empty = NewData(WriteGel("e.tif", d1test::StandardGel()));
    char byte = 0;
    // The address of the byte travels in the integer parameter and the document writes through it,
    // so the byte must live until the call returns. The result is 1 with or without lanes; only
    // the byte tells the two cases apart.
    EXPECT_EQ(doc->ReceiveMessage(10, 1003, reinterpret_cast<XParam>(&byte), empty), 1);
    EXPECT_EQ(byte, 0) << "no lane: the byte keeps its value";
    DrawThree();
    EXPECT_EQ(doc->ReceiveMessage(10, 1003, reinterpret_cast<XParam>(&byte), data), 1);
    EXPECT_EQ(byte, 1);
    // The same message number answers differently by its value: 3 gives 0 and 4 gives 1.
    EXPECT_EQ(doc->ReceiveMessage(20, 5, 3, data), 0);
    EXPECT_EQ(doc->ReceiveMessage(20, 5, 4, data), 1);
    EXPECT_EQ(doc->ReceiveMessage(20, 1016, 0, data), 0);
    EXPECT_EQ(doc->ReceiveMessage(55, 1, 0, data), 0);
    // Null data is a permitted argument here and is answered with 0.
    EXPECT_EQ(doc->ReceiveMessage(20, 1000, 0, nullptr), 0);
}

TEST_F(DocMessages, InterpretationChangeRebuildsEveryProfileWithoutLosingLanes)
{
    Open();
    DrawThree();
    // The samples are copied value by value, since the profiles they come from are overwritten
    // before the message is sent.
    std::vector<std::vector<double>> before;
    for (LaneIndex i = 0; i < 3; ++i) {
        const ProfileData& raw = Profile(i).GetRawData();
        before.emplace_back();
        for (size_t k = 0; k < raw.GetCount(); ++k)
            before.back().push_back(raw.Value(long(k)).Y());
    }
    // Profiles made from something else are sampled again from the image.
    for (LaneIndex i = 0; i < 3; ++i)
        Profile(i).SetData(std::vector<double>(5, 1.0));
    // Cleared after the set-up, so the counts at the end cover only what message 1002 causes.
    recorder->messages.clear();
    EXPECT_EQ(doc->ReceiveMessage(10, 1002, 0, data), 1);
    ASSERT_EQ(List().GetCount(), 3);
    for (LaneIndex i = 0; i < 3; ++i) {
        const ProfileData& raw = Profile(i).GetRawData();
        // A profile still holding its five samples of 1.0 would stop here. The check also keeps k
        // inside the saved samples in the loop below.
        ASSERT_EQ(raw.GetCount(), before[size_t(i)].size()) << i;
        for (size_t k = 0; k < raw.GetCount(); ++k)
            ASSERT_DOUBLE_EQ(raw.Value(long(k)).Y(), before[size_t(i)][k]) << i << " " << k;
    }
    const auto rebuilt = recorder->Of(1019);
    // One message covers all three lanes; it is not sent once per lane.
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(rebuilt[0].value, 0) << "no lane removed";
    EXPECT_EQ(recorder->Of(3).size(), 1u);
}

TEST_F(DocMessages, UnknownMenuCommandSaysSo)
{
    Open();
    doc->ActivateData(data);
    // An unknown menu command still returns 1, so only the message text shows that nothing was
    // carried out. ReceiveCommand differs: it returns 0 for an unknown number.
    EXPECT_EQ(doc->Command(7777), 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Sorry not implemented yet\n (funktion code 7777 ) in " +
                                   doc->GetName().StdString()),
              std::string::npos)
        << messages.back();
}

TEST_F(DocMessages, CommandsOfOtherExtensions)
{
    Open();
    DrawThree();
    doc->ActivateData(data);
    ASSERT_NE(AddBand(0, 20, 40), PEAK_NONE);
    // The command is answered with 1 even though there is no search info to keep the mode in. Once
    // the info is set, the same command stores 2.
    EXPECT_EQ(doc->ReceiveCommand(1018, 2, data), 1);
    EXPECT_EQ(doc->GetManualPeakAddMode(), 0) << "no band finder: the mode reads 0";
    lanes->SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
    EXPECT_EQ(doc->ReceiveCommand(1018, 2, data), 1);
    EXPECT_EQ(doc->GetManualPeakAddMode(), 2);
    (void)List().PeakUnselectAll(0, true);
    // Exactly one band is selected for the next command, after the selection of lane 0 was
    // cleared.
    Profile(0).PeakSelect(0, true, true);
    EXPECT_EQ(doc->ReceiveCommand(1004, 0, data), 1);
    EXPECT_TRUE(lanes->GetDragPeak().IsValid()) << "the one selected band is edited";
    EXPECT_EQ(lanes->GetDragPeak().GetPeakIndex(), 0);
    // The band is still selected from the step before, so this deletes the lane's only band and
    // the count drops from 1 to 0.
    EXPECT_EQ(doc->ReceiveCommand(1001, 0, data), 1);
    EXPECT_EQ(Profile(0).GetPeakCount(), 0);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Delete Selected Peaks");
    EXPECT_EQ(doc->ReceiveCommand(4242, 0, data), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
