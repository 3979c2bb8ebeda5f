// The program's error texts by code, and the message box that shows them.

#include "app/error_texts.h"

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Compares the text for each code with a fixed table, then checks through a message hook that a
// code with an empty text opens no box and another opens one error box.
TEST(ProgramErrorTexts, TextByCode)
{
    struct Case
    {
        int code;
        const char* name;
        const char* text;
    };
    // Three codes give an empty text. The last five rows, some between known codes and some beyond
    // them, fall back to the name and "Unknown error". Code 37 is given a null name, which must
    // read as an empty one.
    const Case cases[] = {
        {0, "a.vdx", ""},
        {2, "a.vdx", ""},
        {3, "a.vdx", ""},
        {7, "a.vdx", "Error opening file a.vdx"},
        {13, "a.vdx", "Out of disk space"},
        {15, "a.vdx",
         "Access denied for file a.vdx\nThe file is currently used by this or another "
         "application."},
        {32, "img.tif", "Cannot find image to evaluation\r\nimg.tif"},
        {36, "a.vdx", "Evaluation a.vdx\r\nhas higher version. Cannot open file."},
        {37, nullptr, ":\nOut of memory"},
        {42, "", "Print error:\nPrintjob terminated.\n"},
        {49, "", "Cannot open more than one TWAIN Source."},
        {1, "a.vdx", "a.vdx: Unknown error"},
        {12, "a.vdx", "a.vdx: Unknown error"},
        {34, "a.vdx", "a.vdx: Unknown error"},
        {50, "a.vdx", "a.vdx: Unknown error"},
        {-5, "a.vdx", "a.vdx: Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProgramErrorText(c.code, c.name).StdString(), c.text) << c.code;
}

TEST(ProgramErrorTexts, ShownInAnErrorBoxExceptForSilentCodes)
{
    SV::TestSupport::EnsureApplication();
    std::vector<SV::MessageInfo> shown;
    SV::DialogTestHook::Answers answers;
    // Records each box and answers it with OK, so nothing waits for a user.
    answers.OnMessage([&](const SV::MessageInfo& m) {
        shown.push_back(m);
        return SV::RET_OK;
    });
    ShowProgramError(nullptr, 2, "a.vdx");
    EXPECT_TRUE(shown.empty()) << "an aborted operation shows nothing";
    ShowProgramError(nullptr, 32, "img.tif");
    // Fatal, because shown[0] is read next and must exist.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].eKind, SV::MessBoxKind::Error);
    // Masked, so other style bits may be set beside OK.
    EXPECT_EQ(shown[0].nStyle & SV::WB_OK, SV::WB_OK);
    // The text by code has "\r\n" here, while the box must get a plain "\n".
    EXPECT_EQ(std::string(shown[0].aText.GetStr()), "Cannot find image to evaluation\nimg.tif");
}

} // namespace VEXA_UNITY_ID
} // namespace
