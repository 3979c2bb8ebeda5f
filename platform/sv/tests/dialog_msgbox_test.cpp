// Message boxes: buttons and results of the styles, answers from a test.

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using namespace SV;

// The styles the callers pass, with the preselected button and the
// result of closing the box through its frame.
TEST(MessBox, StylesGiveButtonsDefaultsAndCloseResults)
{
    struct Case
    {
        uint32_t nStyle;
        short nDefault;
        short nClose;
    };
    const Case aCases[] = {
        {16, RET_OK, RET_OK},
        {0x1040, RET_YES, RET_NO},
        {0x2040, RET_NO, RET_NO},
        {WB_OK_CANCEL, RET_OK, RET_CANCEL},
        {WB_OK_CANCEL | WB_DEF_CANCEL, RET_CANCEL, RET_CANCEL},
        {WB_YES_NO_CANCEL | WB_DEF_NO, RET_NO, RET_CANCEL},
        {WB_RETRY_CANCEL, RET_RETRY, RET_CANCEL},
        {WB_OK | WB_DEF_YES, RET_OK, RET_OK}, // a default without its button is ignored
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(MessBox::GetDefaultResult(c.nStyle), c.nDefault) << std::hex << c.nStyle;
        EXPECT_EQ(MessBox::GetCloseResult(c.nStyle), c.nClose) << std::hex << c.nStyle;
    }
}

// A test answers each box; it sees the kind, the style and the text with
// its line ends normalised.
TEST(MessBox, AnsweredFromTest)
{
    TestSupport::EnsureApplication();
    DialogTestHook::Answers answers;
    std::vector<MessageInfo> seen;
    answers.OnMessage([&](const MessageInfo& m) {
        seen.push_back(m);
        return m.nStyle == 0x1040 ? RET_NO : RET_OK;
    });
    EXPECT_EQ(QueryBox(nullptr, 0x1040, "Write access denied for file\r\nx.vdx\r\rOpen?").Execute(),
              RET_NO);
    EXPECT_EQ(ErrorBox(nullptr, 16, "Error in CommDlg.dll:\nNo hook").Execute(), RET_OK);
    EXPECT_EQ(WarningBox(nullptr, 16, "w").Execute(), RET_OK);
    EXPECT_EQ(InfoBox(nullptr, "i").Execute(), RET_OK);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].eKind, MessBoxKind::Query);
    EXPECT_EQ(seen[0].aText.StdString(), "Write access denied for file\nx.vdx\n\nOpen?");
    EXPECT_EQ(seen[1].eKind, MessBoxKind::Error);
    EXPECT_EQ(seen[2].eKind, MessBoxKind::Warning);
    EXPECT_EQ(seen[3].eKind, MessBoxKind::Info);
    EXPECT_EQ(seen[3].nStyle, WB_OK);
}

// Without an answer no user could press a button on the offscreen
// platform: the box is reported and ends as if closed.
TEST(MessBox, UnansweredBoxIsReportedNotWaitedFor)
{
    TestSupport::EnsureApplication();
    DialogTestHook::Answers answers;
    std::string report;
    answers.OnUnanswered([&](const std::string& s) { report = s; });
    EXPECT_EQ(QueryBox(nullptr, 0x1040, "Save changes?").Execute(), RET_NO);
    EXPECT_EQ(report, "message box 'Save changes?' was not answered");
}

} // namespace
