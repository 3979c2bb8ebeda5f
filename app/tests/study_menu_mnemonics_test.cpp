// The Evaluation menu of every study as the running program builds it: no
// two items share a mnemonic, so that the letter of each item opens it (a
// letter that two items carry only moves between them and opens nothing).

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/app/x_app_types.h"
#include "framework/data/study.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The items of the menu by their mnemonic letter (upper case); "~~" is a
// plain tilde.
std::map<char, std::vector<std::string>> ItemsByMnemonic(const SV::Menu& menu)
{
    std::map<char, std::vector<std::string>> items;
    for (uint16_t pos = 0; pos < menu.GetItemCount(); ++pos) {
        const uint16_t id = menu.GetItemId(pos);
        if (id == 0) continue;
        const std::string text = menu.GetItemText(id).StdString();
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '~') continue;
            if (text[i + 1] == '~') {
                ++i;
                continue;
            }
            items[char(std::toupper(static_cast<unsigned char>(text[i + 1])))].push_back(text);
            break;
        }
    }
    return items;
}

// Regression: in the array studies "~Display Control" and "Array
// ~Definition" both took D.
TEST(StudyMenu, EveryStudysEvaluationMenuGivesEachItemItsOwnMnemonic)
{
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    answers.OnUnanswered([](const std::string&) {});

    VexaApp app;
    int studies = 0;
    const auto inspect = [&](SV::WorkWindow*) {
        ASSERT_TRUE(app.GetStudyList());
        std::vector<const Study*> all(app.GetStudyList()->begin(), app.GetStudyList()->end());
        for (const Study* study : all) {
            app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
            const Study* active = app.GetActiveStudy();
            ASSERT_TRUE(active);
            const std::string name = active->GetName().StdString();
            if (active != study) continue;
            ++studies;
            for (APPMENUTYPE type : {APPMENU_EVALUATION, APPMENU_INIT_EVALUATION}) {
                const SV::Menu* menu = app.GetAppSubMenu(type);
                if (!menu) continue;
                for (const auto& [letter, texts] : ItemsByMnemonic(*menu)) {
                    std::string joined;
                    for (const std::string& t : texts)
                        joined += " \"" + t + "\"";
                    EXPECT_EQ(texts.size(), 1u)
                        << name << ": " << letter << " is the mnemonic of" << joined;
                }
            }
        }
    };
    EXPECT_TRUE(VexaTest::RunWithMainWindow(app, inspect, [&] { return !app.IsTwainLooking(); }));
    EXPECT_GE(studies, 3) << "the array studies among them";
}

} // namespace VEXA_UNITY_ID
} // namespace
