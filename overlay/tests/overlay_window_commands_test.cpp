// The image window's overlay commands: copy, cut and paste between two
// overlay managers through the clipboard token, the placing helpers, and
// aligning with undo.

#include "overlay/tests/editor_test_util.h"

#include "overlay/commands/overlay_window_commands.h"
#include "platform/sv/clipboard.h"

namespace {

using namespace edittest;
using SV::T_POINT;

struct TestView : OverlayViewAccess
{
    TestView(XOutput& o, const ResUnit& r) : out(o), res(r) {}
    XOutput& GetViewOutput() override { return out; }
    ResUnit GetViewResolution() const override { return res; }
    short GetViewRotOp() const override { return out.GetRotOp(); }
    T_RECTANGLE<int32_t> GetViewFullDataRect() const override { return out.GetFullDataRect(); }
    XOutput& out;
    ResUnit res;
};

// Two managers (two image windows' overlays) with one client each; the
// evaluation's master window shows the second.
struct CommandsFixture : EditorFixture
{
    CommandsFixture()
    {
        eval.data.SetWindow(1, window.get(), true);
        managerA.AddClient(1003, client.Link());
        managerB.AddClient(1003, clientB.Link());
        clientB.list.Activate(true);
        format = SV::Exchange::RegisterFormatName(SV::String("Vexa test overlays"));
    }
    ~CommandsFixture() override
    {
        window.release(); // the evaluation owns its windows
        SV::Clipboard::Clear();
    }

    RecordingClient clientB;
    ImgOverlayManager managerA;
    ImgOverlayManager managerB;
    TestView view{out, ResUnit(1, 0.0, 0.0)};
    OverlayClipboardData record;
    uint32_t format = 0;
};

TEST_F(CommandsFixture, CopyAndPasteCreateACloneInTheOtherWindowWithUndo)
{
    // The copy leaves the source alone; the paste starts an editor on a
    // clone, and saving it creates the overlay in the other client's list.
    auto box = AddBox(LRect(40, 40, 79, 79));
    box->SetSelected(true);
    CopyOverlaysCommand copy(eval.data, &view, managerA.GetEventHandler(), record, format);
    ASSERT_TRUE(copy.Do());
    ASSERT_EQ(record.GetOverlays().size(), 1u) << "a clone of the selection";
    EXPECT_NE(record.GetOverlays()[0], box);
    EXPECT_EQ(Undo().PastSize(), 0u) << "copying is not undoable";

    PasteOverlaysCommand paste(eval.data, &view, managerB, format);
    ASSERT_TRUE(paste.Do());
    XOverlayEditor* editor = Current();
    ASSERT_NE(editor, nullptr) << "the pasted overlay is being placed";
    Key(SV::KEY_RETURN);
    ASSERT_EQ(clientB.list.size(), 1u);
    EXPECT_EQ(clientB.list.front()->GetBounds(false), LRect(40, 40, 79, 79));
    EXPECT_EQ(client.list.size(), 1u);
    Undo().Undo();
    EXPECT_TRUE(clientB.list.empty()) << "undo removes the pasted overlay";
}

TEST_F(CommandsFixture, CutRemovesTheSelectionAndPasteBringsItBack)
{
    // Cut deletes through the undo history and puts the deleted overlays
    // themselves in the record; undoing the cut restores them.
    auto box = AddBox(LRect(40, 40, 79, 79));
    AddBox(LRect(100, 100, 119, 119));
    box->SetSelected(true);
    CutOverlaysCommand cut(eval.data, &view, managerA.GetEventHandler(), record, format);
    ASSERT_TRUE(cut.Do());
    EXPECT_EQ(client.list.size(), 1u);
    ASSERT_EQ(record.GetOverlays().size(), 1u);
    EXPECT_EQ(record.GetOverlays()[0], box) << "the deleted overlay itself";
    PasteOverlaysCommand paste(eval.data, &view, managerB, format);
    ASSERT_TRUE(paste.Do());
    Key(SV::KEY_RETURN);
    EXPECT_EQ(clientB.list.size(), 1u);
    Undo().Undo(); // the paste
    Undo().Undo(); // the cut
    EXPECT_EQ(client.list.size(), 2u);
}

TEST_F(CommandsFixture, PasteOfForeignOrMissingClipboardDataPastesNothing)
{
    // An empty clipboard, bytes another program wrote, or the token of a
    // record that is gone: no editor, false.
    PasteOverlaysCommand paste(eval.data, &view, managerB, format);
    SV::Clipboard::Clear();
    EXPECT_FALSE(paste.Do());
    const uint64_t forged = 0x12345678u;
    ASSERT_TRUE(SV::Clipboard::CopyData(&forged, sizeof forged, format));
    EXPECT_FALSE(paste.Do());
    {
        OverlayClipboardData gone;
        gone.GetOverlays().push_back(std::make_shared<EditBox>(LRect(0, 0, 9, 9)));
        ASSERT_TRUE(gone.PutOnClipboard(format));
        EXPECT_EQ(OverlayClipboardData::FromClipboard(format), &gone);
    }
    EXPECT_EQ(OverlayClipboardData::FromClipboard(format), nullptr);
    EXPECT_FALSE(paste.Do());
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(CommandsFixture, PlacingHelpersScaleByPixelSizeAndCombineRotations)
{
    // 0.1 mm pixels onto 0.05 mm pixels doubles; an unset source leaves the
    // overlays; rotation 2 onto rotation 2 changes nothing.
    OverlayVector list{std::make_shared<EditBox>(LRect(10, 10, 19, 19))};
    ScaleOverlaysToResolution(list, ResUnit(4, 0.1, 0.1), ResUnit(4, 0.05, 0.05));
    EXPECT_EQ(list[0]->GetBounds(false), LRect(20, 20, 38, 38));
    ScaleOverlaysToResolution(list, ResUnit(1, 0.0, 0.0), ResUnit(4, 0.05, 0.05));
    EXPECT_EQ(list[0]->GetBounds(false), LRect(20, 20, 38, 38));
    RotateOverlaysToView(list, 2, 2, T_SIZE<int32_t>(200, 100));
    EXPECT_EQ(list[0]->GetBounds(false), LRect(20, 20, 38, 38));
}

TEST_F(CommandsFixture, AlignMovesCopiesToTheCommonEdgeWithUndo)
{
    // Mode 1 (left) lines the selected boxes up at the leftmost left edge;
    // undo puts them back; one overlay alone moves nothing.
    auto a = AddBox(LRect(40, 10, 59, 29));
    auto b = AddBox(LRect(10, 50, 29, 69));
    a->SetSelected(true);
    b->SetSelected(true);
    AlignOverlaysCommand align(eval.data, client.Link(), out, 1);
    ASSERT_TRUE(align.Do());
    EXPECT_EQ(a->Rect(), LRect(10, 10, 29, 29));
    EXPECT_EQ(b->Rect(), LRect(10, 50, 29, 69));
    EXPECT_EQ(Undo().GetUndoGUIName(), "Align image overlays");
    Undo().Undo();
    EXPECT_EQ(a->Rect(), LRect(40, 10, 59, 29));

    b->SetSelected(false);
    AlignOverlaysCommand single(eval.data, client.Link(), out, 1);
    EXPECT_FALSE(single.Do());
    EXPECT_EQ(AlignOverlaysCommand::RawAlignMode(1, 6), 2) << "left on screen is top in raw";
}

TEST_F(CommandsFixture, SelectAllAndUnselectAllReachEveryActiveClient)
{
    auto a = AddBox(LRect(40, 10, 59, 29));
    SelectOverlaysCommand select(eval.data, managerA);
    EXPECT_TRUE(select.Do());
    EXPECT_TRUE(a->IsSelected());
    UnselectOverlaysCommand unselect(eval.data, managerA);
    EXPECT_TRUE(unselect.Do());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(Undo().PastSize(), 0u);
}

} // namespace
