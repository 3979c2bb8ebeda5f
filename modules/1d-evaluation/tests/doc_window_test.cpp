// The window of the 1D profile document: graph, tool strip, splitter and
// band table laid out from the splitter position, the step buttons and the
// baseline buttons as the lane selection allows them, the lane list that
// chooses the shown profiles, and the smoothing width in the text field.
#include "framework/app/x_tool_box.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace VEXA_UNITY_ID {

class DocWindow : public d1test::ScreenTest
{
protected:
    DocWindow() { SV::TestSupport::EnsureApplication(); }
    LaneDocWindow* Window()
    {
        if (!window) window.reset(static_cast<LaneDocWindow*>(doc->NewWindow(*data)));
        return window.get();
    }
    void TearDown() override { window.reset(); }
    std::unique_ptr<LaneDocWindow> window;
};

TEST_F(DocWindow, LayoutFollowsTheSplitter)
{
    Open();
    DrawThree();
    LaneDocWindow* w = Window();
    ASSERT_NE(w, nullptr);
    w->SetOutputSizePixel(SV::T_SIZE<short>(600, 400));
    w->SetSplitPos(500);
    w->Resize();
    EXPECT_EQ(w->GetGraphWindow()->GetSizePixel(), (SV::T_SIZE<short>(600, 200 - 27)));
    EXPECT_EQ(w->GetToolBox().GetPosPixel(), (SV::T_POINT<short>(0, 200 - 27)));
    EXPECT_EQ(w->GetToolBox().GetSizePixel(), (SV::T_SIZE<short>(600, 26)));
    EXPECT_EQ(w->GetTableWindow()->GetPosPixel(), (SV::T_POINT<short>(0, 201)));
    EXPECT_EQ(w->GetTableWindow()->GetSizePixel(), (SV::T_SIZE<short>(600, 199)));

    w->SetSplitPos(30); // 12 pixels: the graph is hidden
    w->Resize();
    EXPECT_FALSE(w->GetGraphWindow()->IsVisible());
    EXPECT_EQ(w->GetToolBox().GetPosPixel(), (SV::T_POINT<short>(0, 0)));
    w->SetSplitPos(960); // 16 pixels left for the table: the strip at the bottom
    w->Resize();
    EXPECT_FALSE(w->GetTableWindow()->IsVisible());
    EXPECT_EQ(w->GetToolBox().GetPosPixel(), (SV::T_POINT<short>(0, 400 - 27)));
}

TEST_F(DocWindow, StepButtonsAndBaselineButtons)
{
    Open();
    DrawThree();
    LaneDocWindow* w = Window();
    XToolBox& box = w->GetToolBox().GetMainBox();
    w->UpdateControl();
    EXPECT_FALSE(box.IsItemEnabled(D1TOOL_NEXT)) << "three lanes selected";
    EXPECT_FALSE(box.IsItemEnabled(D1TOOL_PREVIOUS));
    (void)List().UnselectAll();
    LaneAt(0)->SetSelected(-1, true);
    w->UpdateControl();
    EXPECT_TRUE(box.IsItemEnabled(D1TOOL_NEXT));
    EXPECT_FALSE(box.IsItemEnabled(D1TOOL_PREVIOUS));
    w->StepProfile(true);
    EXPECT_FALSE(LaneAt(0)->IsSelected(-1));
    EXPECT_TRUE(LaneAt(1)->IsSelected(-1));
    EXPECT_EQ(recorder->Of(D1MSG_LANE_SELECTION).size(), 1u);
    EXPECT_TRUE(box.IsItemEnabled(D1TOOL_PREVIOUS));

    // Aligned lanes disable the baseline buttons whatever baselines exist.
    (void)List().SetLaneViewMode(4);
    w->UpdateControl();
    EXPECT_TRUE(box.IsItemChecked(D1TOOL_ALIGN));
    EXPECT_FALSE(box.IsItemEnabled(D1TOOL_SHOW_BASE));
    EXPECT_FALSE(box.IsItemEnabled(D1TOOL_SUBTRACT_BASE));
    EXPECT_EQ(w->GetToolBox().GetTextField().GetText().StdString(), "smoothed by 0 pixel");
}

TEST_F(DocWindow, TheLaneListChoosesTheShownProfiles)
{
    Open();
    DrawThree();
    LaneAt(1)->SetName(SV::String("Marker"));
    LaneDocWindow* w = Window();
    LaneSelectList& list = w->GetToolBox().GetList();
    (void)w->MoreClickHdl(nullptr);
    EXPECT_TRUE(list.IsShownList());
    ASSERT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.GetEntry(1).StdString(), std::to_string(LaneAt(1)->GetNumber()) + ": Marker");
    EXPECT_EQ(list.GetSelectEntryCount(), 3);

    list.SelectEntryPos(2, false); // one change: the list stays open
    (void)w->ListSelectHdl(&list);
    EXPECT_FALSE(LaneAt(2)->IsSelected(0));
    EXPECT_TRUE(list.IsShownList());
    list.SelectEntryPos(0, false);
    list.SelectEntryPos(1, false);
    (void)w->ListSelectHdl(&list);
    EXPECT_FALSE(list.IsShownList()) << "two changes at once close it";
    EXPECT_EQ(List().GetSelectedLanesCount(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
