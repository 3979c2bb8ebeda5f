/*
 * Keeps one program-wide set of answerers and hands each dialog, message box or popup menu to the
 * one installed for it. The setters swap a slot and return what it held; an Answers object copies
 * all the slots when built and writes them back when destroyed. An Answer function returns false
 * when its slot is empty. LetDialogRun leaves a one-shot request that the next TakeLetRun uses up.
 */
#include "platform/sv/dialog_test_hook.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace SV::DialogTestHook {

namespace {

struct Hooks
{
    DialogAnswerer aDialog;
    MessageAnswerer aMessage;
    FileDialogAnswerer aFile;
    PopupMenuAnswerer aPopup;
    UnansweredHandler aUnanswered;
};

Hooks& TheHooks()
{
    // Built on first use, so a setter may run during static initialisation.
    static Hooks hooks;
    return hooks;
}

// Copies the answerer before calling it, so that an answerer may replace
// itself (or run a nested dialog) safely.
template <class F, class D> bool Call(const F& rSlot, D& rDialog)
{
    if (!rSlot) return false;
    F aCopy = rSlot;
    aCopy(rDialog);
    return true;
}

} // namespace

DialogAnswerer SetDialogAnswerer(DialogAnswerer a)
{
    return std::exchange(TheHooks().aDialog, a);
}
MessageAnswerer SetMessageAnswerer(MessageAnswerer a)
{
    return std::exchange(TheHooks().aMessage, a);
}
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer a)
{
    return std::exchange(TheHooks().aFile, a);
}
PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer a)
{
    return std::exchange(TheHooks().aPopup, a);
}
UnansweredHandler SetUnansweredHandler(UnansweredHandler a)
{
    return std::exchange(TheHooks().aUnanswered, a);
}

// Copies and does not clear: outer answerers stay in force until replaced. Nested objects must end
// in reverse order.
Answers::Answers()
{
    Hooks& h = TheHooks();
    maDialog = h.aDialog;
    maMessage = h.aMessage;
    maFile = h.aFile;
    maPopup = h.aPopup;
    maUnanswered = h.aUnanswered;
}

Answers::~Answers()
{
    Hooks& h = TheHooks();
    h.aDialog = std::move(maDialog);
    h.aMessage = std::move(maMessage);
    h.aFile = std::move(maFile);
    h.aPopup = std::move(maPopup);
    h.aUnanswered = std::move(maUnanswered);
}

namespace {
// -1 means that no request is pending.
int g_nLetRunMs = -1;
}

void LetDialogRun(int nTimeoutMs)
{
    // TakeLetRun takes only positive values for a request, so 0 becomes 1 ms.
    g_nLetRunMs = nTimeoutMs > 0 ? nTimeoutMs : 1;
}

bool TakeLetRun(int& rTimeoutMs)
{
    rTimeoutMs = g_nLetRunMs;
    g_nLetRunMs = -1;
    return rTimeoutMs > 0;
}

bool AnswerDialog(ModalDialog& rDialog)
{
    return Call(TheHooks().aDialog, rDialog);
}
bool AnswerFileDialog(FileDialog& rDialog)
{
    return Call(TheHooks().aFile, rDialog);
}

bool AnswerPopupMenu(PopupMenu& rMenu, uint16_t& rId)
{
    // Without an answerer rId keeps the caller's value.
    if (!TheHooks().aPopup) return false;
    PopupMenuAnswerer aCopy = TheHooks().aPopup;
    rId = aCopy(rMenu);
    return true;
}

bool AnswerMessage(const MessageInfo& rInfo, short& rResult)
{
    if (!TheHooks().aMessage) return false;
    MessageAnswerer aCopy = TheHooks().aMessage;
    rResult = aCopy(rInfo);
    return true;
}

bool NoUserToAnswer()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           !QGuiApplication::instance();
}

void ReportUnanswered(const std::string& rWhat)
{
    // A handler returns normally here, so the caller still has to end its dialog.
    if (TheHooks().aUnanswered) {
        UnansweredHandler aCopy = TheHooks().aUnanswered;
        aCopy(rWhat);
        return;
    }
    std::fprintf(stderr, "%s\n", rWhat.c_str());
    if (NoUserToAnswer()) std::abort();
}

} // namespace SV::DialogTestHook
