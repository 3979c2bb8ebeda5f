// The click editor on a document window, driven by mouse and keys as the
// user gives them: pointers and help texts with and without Shift, every
// left click to the module's handler, and the ways editing ends.

#include "framework/tests/support/test_app.h"

#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/window/click_editor.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "platform/sv/events.h"
#include "platform/sv/pointer.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using SV::T_POINT;

// A document window that routes its mouse input through its input object,
// as the modules' windows do.
class ClickWindow : public XDocWin
{
public:
    explicit ClickWindow(XData& data) : XDocWin(nullptr, data)
    {
        SetSizePixel(SV::T_SIZE<short>(200, 150));
        Show();
    }
    void MouseButtonDown(const SV::MouseEvent& e) override { GetMouse().Down(this, e, nullptr); }
    void MouseButtonUp(const SV::MouseEvent& e) override { GetMouse().Up(this, e, nullptr); }
    void MouseMove(const SV::MouseEvent& e) override { GetMouse().Move(this, e, nullptr); }
};

// Records the framework messages it receives.
class Listener : public XAppExtension
{
public:
    explicit Listener(std::vector<int>& messages)
        : XAppExtension(DynamicLibrary(), "", "Listener"), messages_(messages)
    {
    }
    short XId() const override { return -1; }
    XParam ReceiveMessage(short, int msg, XParam, XData*) override
    {
        messages_.push_back(msg);
        return 0;
    }

private:
    std::vector<int>& messages_;
};

// The module side: collects the points of the clicks.
struct ClickTarget : SV::LinkHdl
{
    int32_t Clicked(XMouse* mouse)
    {
        points.push_back(mouse->GetPoint());
        return 1;
    }
    std::vector<T_POINT<short>> points;
};

class ClickEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app_.GetXExtList()->Append(new Listener(messages_));
        statusHost_ = std::make_unique<SV::Window>(nullptr);
        status_ = std::make_unique<SV::StatusBar>(statusHost_.get());
        app_.SetStatus(status_.get());
        m_window = std::make_unique<ClickWindow>(m_data);
    }
    void TearDown() override
    {
        m_window.reset();
        app_.SetStatus(nullptr);
    }
    ClickEditor* StartEditor(bool withShift)
    {
        auto* editor = new ClickEditor(77);
        editor->SetPointer(SV::Pointer(SV::POINTER_CROSS), "Click the next point");
        if (withShift) editor->SetShiftPointer(SV::Pointer(SV::POINTER_HAND), "Click the end");
        EXPECT_TRUE(editor->Start(m_window.get(), LINK(&target_, ClickTarget, Clicked)));
        return editor;
    }
    int Count1002() const
    {
        int n = 0;
        for (int m : messages_)
            n += m == 1002;
        return n;
    }

    TestXApp app_;
    std::vector<int> messages_;
    XData m_data;
    std::unique_ptr<SV::Window> statusHost_;
    std::unique_ptr<SV::StatusBar> status_;
    std::unique_ptr<ClickWindow> m_window;
    ClickTarget target_;
};

// A new editor holds its id and nothing else; starting without a window
// fails but has already switched the plain mouse mode on.
TEST_F(ClickEditorTest, StartWithoutWindowFailsAfterSwitchingTheMouseMode)
{
    auto editor = std::make_unique<ClickEditor>(12);
    EXPECT_EQ(editor->Id(), 12);
    EXPECT_FALSE(editor->HasShiftPointer());
    EXPECT_EQ(editor->GetParent(), nullptr);
    editor->SetFlags(0x6, true);
    editor->SetFlags(0x2, false);
    EXPECT_TRUE(editor->HasFlag(0x5));
    EXPECT_FALSE(editor->HasFlag(0x2));

    app_.ChangeMouse(1904);
    EXPECT_FALSE(editor->Start(nullptr, SV::Link()));
    EXPECT_EQ(app_.GetMouseMode(), 1901);
}

// Every left click reaches the module's handler with its point; moving
// shows the pointer and the help text; cursor keys and Return are consumed
// without ending; Escape ends editing once.
TEST_F(ClickEditorTest, ClicksReachTheHandlerUntilEscape)
{
    ClickEditor* editor = StartEditor(false);
    messages_.clear(); // the mode change announced itself
    EXPECT_EQ(m_window->GetXEditor(), editor);
    EXPECT_EQ(editor->GetParent(), m_window.get());

    SV::TestSupport::MouseMove(*m_window, T_POINT<short>(5, 5), SV::KEY_SHIFT);
    EXPECT_EQ(m_window->GetPointer().GetStyle(), SV::POINTER_CROSS)
        << "without a shift pointer Shift changes nothing";
    EXPECT_STREQ(status_->GetText().GetStr(), "Click the next point");

    for (T_POINT<short> p : {T_POINT<short>(10, 20), T_POINT<short>(30, 40)}) {
        SV::TestSupport::MouseDown(*m_window, p, SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*m_window, p, SV::MOUSE_LEFT);
    }
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(target_.points,
              std::vector<T_POINT<short>>({T_POINT<short>(10, 20), T_POINT<short>(30, 40)}));

    for (uint16_t key : {SV::KEY_RETURN, SV::KEY_LEFT, SV::KEY_DOWN})
        SV::TestSupport::KeyPress(*m_window, key);
    EXPECT_EQ(m_window->GetXEditor(), editor) << "only Escape ends";
    EXPECT_EQ(Count1002(), 0);

    SV::TestSupport::KeyPress(*m_window, SV::KEY_ESCAPE);
    EXPECT_EQ(m_window->GetXEditor(), nullptr);
    EXPECT_EQ(Count1002(), 1) << "the end is announced once";

    // The window's input is its own again.
    SV::TestSupport::MouseDown(*m_window, T_POINT<short>(50, 50), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*m_window, T_POINT<short>(50, 50), SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(target_.points.size(), 2u);
}

// With a shift pointer, moving with Shift held shows it and its text, and
// releasing Shift brings the normal pair back; the right button ends.
TEST_F(ClickEditorTest, ShiftPointerWhileShiftIsHeldAndRightButtonEnds)
{
    ClickEditor* editor = StartEditor(true);
    messages_.clear();
    EXPECT_TRUE(editor->HasShiftPointer());

    struct Step
    {
        uint16_t code;
        SV::PointerStyle pointer;
        const char* text;
    };
    for (const Step& s : {Step{SV::KEY_SHIFT, SV::POINTER_HAND, "Click the end"},
                          Step{0, SV::POINTER_CROSS, "Click the next point"},
                          Step{SV::KEY_SHIFT, SV::POINTER_HAND, "Click the end"}}) {
        SV::TestSupport::MouseMove(*m_window, T_POINT<short>(20, 20), s.code);
        EXPECT_EQ(m_window->GetPointer().GetStyle(), s.pointer) << s.text;
        EXPECT_STREQ(status_->GetText().GetStr(), s.text);
    }

    SV::TestSupport::MouseDown(*m_window, T_POINT<short>(60, 70), SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*m_window, T_POINT<short>(60, 70), SV::MOUSE_RIGHT);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(m_window->GetXEditor(), nullptr);
    EXPECT_TRUE(target_.points.empty()) << "the right button is no click";
    EXPECT_EQ(Count1002(), 1);
}

// A window that takes another editor ends the click editor once, and a
// window that closes ends it too.
TEST_F(ClickEditorTest, TheWindowEndsItsEditor)
{
    StartEditor(false);
    messages_.clear();
    auto* second = new ClickEditor(78);
    ASSERT_TRUE(second->Start(m_window.get(), LINK(&target_, ClickTarget, Clicked)));
    EXPECT_EQ(m_window->GetXEditor(), second);
    EXPECT_EQ(Count1002(), 2) << "the mode change and the end of the replaced editor";
    messages_.clear();

    SV::TestSupport::MouseDown(*m_window, T_POINT<short>(8, 9), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*m_window, T_POINT<short>(8, 9), SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(target_.points.size(), 1u) << "only the running editor reports the click";

    EXPECT_TRUE(second->End(true));
    EXPECT_EQ(m_window->GetXEditor(), nullptr);
    EXPECT_EQ(Count1002(), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
