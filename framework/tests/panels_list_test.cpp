// Control panels and the panel list of a control: activation, updates of
// the visible panels, ranges of positions, and who destroys the panels.

#include "framework/data/x_data.h"
#include "framework/panels/ctl_panel_list.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Log = std::vector<std::string>;

class ProbePanel : public CtlPanelWindow
{
public:
    ProbePanel(SV::Window* parent, Log& log, std::string name)
        : CtlPanelWindow(parent), log_(log), m_name(std::move(name))
    {
    }
    ~ProbePanel() override { log_.push_back("destroy " + m_name); }
    void UpdatePanel() override
    {
        log_.push_back("update " + m_name + (GetData() ? " with data" : " without data"));
    }
    void SaveData(XData* data) override
    {
        log_.push_back("save " + m_name + (data ? " with data" : " without data"));
    }

private:
    Log& log_;
    std::string m_name;
};

class PanelListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        host_ = std::make_unique<SV::Window>(nullptr);
    }
    // count panels named "0", "1", ..., shown where `shown` has a '1'.
    void Fill(CtlPanelList& list, int count, const char* shown)
    {
        for (int i = 0; i < count; ++i) {
            auto* panel = new ProbePanel(host_.get(), log_, std::to_string(i));
            panel->Show(shown[i] == '1');
            list.AddPanel(panel);
        }
    }
    static std::string Visible(const CtlPanelList& list)
    {
        std::string s;
        for (int i = 0; i < list.GetCount(); ++i)
            s += list.GetPanel(i)->IsVisible() ? '1' : '0';
        return s;
    }
    static std::string Enabled(const CtlPanelList& list)
    {
        std::string s;
        for (int i = 0; i < list.GetCount(); ++i)
            s += list.GetPanel(i)->IsEnabled() ? '1' : '0';
        return s;
    }

    std::unique_ptr<SV::Window> host_;
    Log log_;
};

// A panel is enabled exactly while it shows an evaluation, and it is
// refreshed on every activation, also the one that takes the evaluation.
TEST_F(PanelListTest, ActivationEnablesWithDataAndAlwaysRefreshes)
{
    XData data;
    CtlPanelList list;
    Fill(list, 2, "11");
    list.ActivateAll(&data);
    EXPECT_EQ(Enabled(list), "11");
    EXPECT_EQ(list.GetPanel(0)->GetData(), &data);

    log_.clear();
    list.GetPanel(1)->ActivateData(nullptr);
    EXPECT_EQ(Enabled(list), "10");
    EXPECT_EQ(list.GetPanel(1)->GetData(), nullptr);
    EXPECT_EQ(log_, Log({"update 1 without data"}));

    log_.clear();
    list.SaveAll(&data);
    EXPECT_EQ(log_, Log({"save 0 with data", "save 1 with data"}));
}

// Updates reach the visible panels only; single positions outside the list
// do nothing.
TEST_F(PanelListTest, UpdatesReachOnlyVisiblePanels)
{
    CtlPanelList list;
    Fill(list, 4, "1010");
    log_.clear();
    list.UpdateAll();
    EXPECT_EQ(log_, Log({"update 0 without data", "update 2 without data"}));

    log_.clear();
    list.UpdatePanel(3); // hidden, but asked for by position
    list.UpdatePanel(-1);
    list.UpdatePanel(4);
    list.ShowPanel(7);
    list.HidePanel(-2);
    EXPECT_EQ(log_, Log({"update 3 without data"}));
    EXPECT_EQ(Visible(list), "1010");
    EXPECT_EQ(list.GetPanel(4), nullptr);
    EXPECT_EQ(list.GetPanel(-1), nullptr);

    list.AddPanel(nullptr);
    EXPECT_EQ(list.GetCount(), 4) << "a null panel is not added";
}

// Ranges run from first through last, or to the end for a negative last;
// a last beyond the end is cut, and a range ending before first is empty.
TEST_F(PanelListTest, RangesOfPositions)
{
    enum Op
    {
        SHOW,
        HIDE,
        DISABLE
    };
    struct Case
    {
        Op op;
        int count;
        const char* shown;
        int first, last;
        const char* visible;
        const char* enabled;
    };
    const Case cases[] = {
        {DISABLE, 5, "11011", 2, -1, "11011", "11100"}, // hidden 2 keeps its state
        {SHOW, 3, "000", 1, 10, "011", "111"},
        {HIDE, 5, "11111", 1, 3, "10001", "11111"},
        {HIDE, 4, "1111", 3, 1, "1111", "1111"}, // ends before it starts
        {SHOW, 4, "0000", 0, -1, "1111", "1111"},
        {DISABLE, 3, "111", 5, -1, "111", "111"}, // starts past the end
        {SHOW, 3, "000", 2, 2, "001", "111"},
    };
    for (const Case& c : cases) {
        CtlPanelList list;
        Fill(list, c.count, c.shown);
        switch (c.op) {
        case SHOW:
            list.ShowAll(c.first, c.last);
            break;
        case HIDE:
            list.HideAll(c.first, c.last);
            break;
        case DISABLE:
            list.DisableAll(c.first, c.last);
            break;
        }
        const std::string which = std::to_string(c.op) + " " + c.shown + " " +
                                  std::to_string(c.first) + ".." + std::to_string(c.last);
        EXPECT_EQ(Visible(list), c.visible) << which;
        EXPECT_EQ(Enabled(list), c.enabled) << which;
    }
}

// An owning list (the default) destroys its panels when cleared and when
// destroyed; a list that does not own them only forgets them.
TEST_F(PanelListTest, OnlyAnOwningListDestroysItsPanels)
{
    {
        CtlPanelList list;
        EXPECT_TRUE(list.OwnsPanels());
        Fill(list, 2, "11");
        log_.clear();
        list.RemoveAll();
        EXPECT_EQ(log_, Log({"destroy 0", "destroy 1"}));
        EXPECT_EQ(list.GetCount(), 0);
        Fill(list, 1, "1");
        log_.clear();
    }
    EXPECT_EQ(log_, Log({"destroy 0"})) << "the destructor destroys what is left";

    log_.clear();
    std::vector<std::unique_ptr<ProbePanel>> kept;
    {
        CtlPanelList list(false);
        for (int i = 0; i < 2; ++i) {
            kept.push_back(std::make_unique<ProbePanel>(host_.get(), log_, std::to_string(i)));
            list.AddPanel(kept.back().get());
        }
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        list.AddPanel(kept[0].get());
    }
    EXPECT_TRUE(log_.empty()) << "panels of a list that does not own them stay alive";
    kept[1]->Show();
    EXPECT_TRUE(kept[1]->IsVisible());
}

} // namespace VEXA_UNITY_ID
} // namespace
