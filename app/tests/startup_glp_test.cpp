// After a login the GxP mode of every GxP study follows the user level, and
// the active study (or the default one) is entered again.

#include "app/study_table.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/data/study.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(StartupGlpMode, GxpStudiesFollowTheUserLevelAndTheDefaultStudyIsEntered)
{
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });

    VexaApp app;
    app.InitVersion();
    FillStudyList(*app.GetStudyList());
    app.SetDefaultStudyId(kDefaultStudyId);
    int glpStudies = 0;
    for (const Study* s : *app.GetStudyList())
        if (s->GetFlags() & 0x0001) ++glpStudies;
    ASSERT_GT(glpStudies, 0) << "the table has GxP studies";

    for (short level : {2, 0, 1}) {
        app.GetUserInfo().level = level;
        app.ApplyUserGlpMode();
        for (const Study* s : *app.GetStudyList()) {
            const bool glp = (s->GetFlags() & 0x0001) != 0;
            EXPECT_EQ((s->GetFlags() & 0x0004) != 0, glp && level > 0)
                << s->GetName().GetStr() << " at level " << level;
        }
        ASSERT_NE(app.GetActiveStudy(), nullptr) << "a study is entered at level " << level;
        EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), kDefaultStudyId);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
