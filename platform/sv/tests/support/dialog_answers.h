#pragma once
// Answers the program's dialogs in the order a test expects them; message
// boxes (the studies' modules that cannot be loaded yet among them) are
// answered OK and recorded; a dialog nobody expects fails the test.

#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/msgbox.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class Answers
{
public:
    using Step = std::function<void(SV::ModalDialog&)>;
    Answers()
    {
        m_answers.OnDialog([this](SV::ModalDialog& d) {
            ASSERT_FALSE(m_steps.empty()) << "unexpected dialog '" << d.GetText().GetStr() << "'";
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            s(d);
        });
        m_answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            return SV::RET_OK;
        });
        m_answers.OnUnanswered([](const std::string& what) { ADD_FAILURE() << what; });
    }
    void Then(Step s) { m_steps.push_back(std::move(s)); }
    bool Done() const { return m_steps.empty(); }
    std::vector<std::string> messages;

private:
    SV::DialogTestHook::Answers m_answers;
    std::deque<Step> m_steps;
};
