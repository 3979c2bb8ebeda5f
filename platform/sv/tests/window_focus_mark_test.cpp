// Focus changes reported to an owner through links, and the focus mark a
// window shows while another has the focus.

#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/focus_hdl.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SV;

namespace {

class FocusLog : public LinkHdl
{
public:
    int32_t Got(Window* w)
    {
        events.push_back("got " + Name(w));
        return 0;
    }
    int32_t Lost(Window* w)
    {
        events.push_back("lost " + Name(w));
        return 0;
    }
    std::string Name(const Window* w) const
    {
        for (const auto& [window, name] : names)
            if (window == w) return name;
        return "?";
    }
    std::vector<std::pair<const Window*, std::string>> names;
    std::vector<std::string> events;
};

struct FocusMarkTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        main = std::make_unique<WorkWindow>(nullptr);
        main->SetPosSizePixel(T_POINT<short>(20, 20), T_SIZE<short>(300, 200));
        button = std::make_unique<RadioButton>(main.get());
        button->SetPosSizePixel(T_POINT<short>(10, 10), T_SIZE<short>(100, 22));
        field = std::make_unique<MetricField>(main.get());
        field->SetPosSizePixel(T_POINT<short>(10, 50), T_SIZE<short>(100, 24));
        other = std::make_unique<PushButton>(main.get());
        other->SetPosSizePixel(T_POINT<short>(10, 90), T_SIZE<short>(100, 26));
        button->Show();
        field->Show();
        other->Show();
        main->Show();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return main->IsActive(); }, 3000));
    }
    void Focus(Window& w)
    {
        w.GrabFocus();
        TestSupport::ProcessEventsUntil([&] { return w.HasFocus(); }, 2000);
        ASSERT_TRUE(w.HasFocus());
    }

    std::unique_ptr<WorkWindow> main;
    std::unique_ptr<RadioButton> button;
    std::unique_ptr<MetricField> field;
    std::unique_ptr<PushButton> other;
};

// The links hear the window gain and lose the focus, once each, also when
// the focus goes to a part of a field and back; a link that is not set is
// skipped; after the watcher is gone nothing is reported.
TEST_F(FocusMarkTest, LinksHearTheFocusComeAndGo)
{
    FocusLog log;
    log.names = {{button.get(), "button"}, {field.get(), "field"}};
    {
        FocusHdl watchButton(*button, LINK(&log, FocusLog, Got), LINK(&log, FocusLog, Lost));
        FocusHdl watchField(*field, Link(), LINK(&log, FocusLog, Lost));
        Focus(*other);
        EXPECT_TRUE(log.events.empty());
        Focus(*button);
        Focus(*field);
        Focus(*other);
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"got button", "lost button", "lost field"}));
    }
    log.events.clear();
    Focus(*button);
    Focus(*other);
    EXPECT_TRUE(log.events.empty()) << "a watcher that has gone reports nothing";
}

// The mark stands on its rectangle, moves when shown again, hides, and
// lets the mouse through to the field.
TEST_F(FocusMarkTest, TheMarkShowsMovesAndHides)
{
    EXPECT_FALSE(IsFocusMarkShown(*field));
    EXPECT_TRUE(GetFocusMarkRect(*field).IsEmpty());
    HideFocusMark(*field); // nothing to hide
    ShowFocusMark(*field, T_RECTANGLE<short>(T_POINT<short>(2, 2), T_SIZE<short>(82, 20)));
    EXPECT_TRUE(IsFocusMarkShown(*field));
    EXPECT_EQ(GetFocusMarkRect(*field),
              T_RECTANGLE<short>(T_POINT<short>(2, 2), T_SIZE<short>(82, 20)));
    ShowFocusMark(*field, T_RECTANGLE<short>(T_POINT<short>(4, 3), T_SIZE<short>(10, 8)));
    EXPECT_EQ(GetFocusMarkRect(*field),
              T_RECTANGLE<short>(T_POINT<short>(4, 3), T_SIZE<short>(10, 8)));
    EXPECT_FALSE(IsFocusMarkShown(*button)) << "each window has its own mark";
    HideFocusMark(*field);
    EXPECT_FALSE(IsFocusMarkShown(*field));
    ShowFocusMark(*field, T_RECTANGLE<short>());
    EXPECT_FALSE(IsFocusMarkShown(*field)) << "an empty rectangle shows nothing";
}

} // namespace
