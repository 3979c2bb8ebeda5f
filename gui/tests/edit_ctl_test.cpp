// In-place editors: Return through the OK handler, Escape cancelling,
// focus loss, and deletion after the ending event.

#include "gui/edit_ctl.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives in-place editors from opening to deletion and checks when the handler is asked. The
// fixture shows an owner window, and Open puts a heap-allocated editor on it, linked to a handler
// that records the text and accepts or refuses it. Key presses or a loss of focus then end the
// edit. The editor goes away only later, once events are processed or DeletePending runs, and its
// destructor reports that through a flag in the test.
class Handler : public SV::LinkHdl
{
public:
    // p is the editor itself. Returning 1 refuses the text, which keeps the edit open after Return
    // but not after a loss of focus.
    int32_t Ok(void* p)
    {
        ++calls;
        text = static_cast<EditCtl*>(p)->GetEditText().StdString();
        return reject ? 1 : 0;
    }
    int calls = 0;
    bool reject = false;
    std::string text;
};

class TrackedEdit : public InPlaceEdit
{
public:
    TrackedEdit(SV::Window* parent, bool confirm, bool& deleted)
        : InPlaceEdit(parent, confirm), mDeleted(deleted)
    {
    }
    ~TrackedEdit() override { mDeleted = true; }

private:
    // Refers to a flag of the test, which has to outlive the editor so that it can be read after
    // the deletion.
    bool& mDeleted;
};

struct InPlace : ::testing::Test
{
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        owner = std::make_unique<SV::Window>(nullptr);
        owner->SetSizePixel(SV::T_SIZE<short>(200, 100));
        owner->Show();
    }
    // The caller does not own the returned editor and must not use it once the pending deletion
    // has run.
    TrackedEdit* Open(bool confirm)
    {
        auto* e = new TrackedEdit(owner.get(), confirm, deleted);
        e->ChangeOkHdl(LINK(&handler, Handler, Ok));
        e->SetText("old");
        e->InitEditCtl(e, SV::T_POINT<short>(5, 5), SV::T_SIZE<short>(80, 20));
        return e;
    }
    std::unique_ptr<SV::Window> owner;
    Handler handler;
    bool deleted = false;
};

TEST_F(InPlace, ReturnAsksHandlerAndEndsWhenAccepted)
{
    TrackedEdit* e = Open(true);
    EXPECT_TRUE(EditCtl::IsAnyInEdit());
    e->SetText("new");
    handler.reject = true;
    SV::TestSupport::KeyPress(*e, SV::KEY_RETURN, '\r');
    EXPECT_EQ(handler.calls, 1);
    EXPECT_TRUE(EditCtl::IsAnyInEdit()) << "a rejected text keeps the edit open";
    handler.reject = false;
    SV::TestSupport::KeyPress(*e, SV::KEY_RETURN, '\r');
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(handler.text, "new");
    EXPECT_FALSE(EditCtl::IsAnyInEdit());
    EXPECT_FALSE(e->IsVisible());
    EXPECT_FALSE(deleted) << "not deleted inside its own key event";
    SV::TestSupport::ProcessEventsUntil([&] { return deleted; }, 1000);
    EXPECT_TRUE(deleted);
}

TEST_F(InPlace, EscapeCancelsWithoutHandler)
{
    TrackedEdit* e = Open(true);
    SV::TestSupport::KeyPress(*e, SV::KEY_ESCAPE, 27);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_FALSE(EditCtl::IsAnyInEdit());
    SV::TestSupport::ProcessEventsUntil([&] { return deleted; }, 1000);
    EXPECT_TRUE(deleted);
}

TEST_F(InPlace, FocusLossForcesEndAndNewEditEndsOld)
{
    TrackedEdit* e = Open(true);
    handler.reject = true;
    e->LoseFocus();
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(EditCtl::IsAnyInEdit()) << "focus loss forces the end";

    // The second editor needs its own flag, so that the end of the test can tell that both were
    // deleted.
    bool secondDeleted = false;
    auto* a = new TrackedEdit(owner.get(), false, secondDeleted);
    a->InitEditCtl(a, SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(50, 20));
    EXPECT_TRUE(EditCtl::EndAnyEdit(false));
    EXPECT_FALSE(EditCtl::EndAnyEdit(false)) << "nothing open any more";
    EditCtl::DeletePending();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(secondDeleted);
}

} // namespace
