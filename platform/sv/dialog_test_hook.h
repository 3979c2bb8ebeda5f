#pragma once
// The test hook for modal dialogs and message boxes.
//
// A test that makes code run a modal dialog installs answerers. When a
// dialog starts, its answerer is called with the dialog already built and
// shown: it sets control values through the controls' own operations,
// presses a button (PressButton, EndDialog) and returns; the dialog then
// ends at once with that result, without an event loop. A dialog the
// answerer leaves open (an OK handler refused), or one without an answerer
// while the program runs on the offscreen platform, is reported through
// the unanswered handler and ends with Cancel, so a test fails instead of
// hanging. Message boxes are answered with their result. The printer
// dialogs are modal dialogs too and answered like any other.
//
//     SV::DialogTestHook::Answers answers;
//     answers.OnDialog([](SV::ModalDialog& d) {
//         d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->SetText("abc");
//         d.PressButton(SV::RSC_OKBUTTON, 1);
//     });
//     answers.OnMessage([](const SV::MessageInfo& m) { return SV::RET_YES; });

#include "platform/sv/msgbox.h"
#include "platform/sv/sv_string.h"

#include <functional>
#include <string>

namespace SV {

class ModalDialog;
class FileDialog;
class PopupMenu;

// What a test sees of a message box.
struct MessageInfo
{
    MessBoxKind eKind;
    uint32_t nStyle;
    String aTitle;
    String aText; // line ends as shown: "\n"
};

namespace DialogTestHook {

using DialogAnswerer = std::function<void(ModalDialog&)>;
using MessageAnswerer = std::function<short(const MessageInfo&)>;
using FileDialogAnswerer = std::function<void(FileDialog&)>;
// The id of the item to choose, 0 for none.
using PopupMenuAnswerer = std::function<uint16_t(PopupMenu&)>;
using UnansweredHandler = std::function<void(const std::string& rWhat)>;

// Each setter returns the previous answerer; an empty one removes it.
DialogAnswerer SetDialogAnswerer(DialogAnswerer aAnswerer);
MessageAnswerer SetMessageAnswerer(MessageAnswerer aAnswerer);
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer aAnswerer);
// Called with "modal dialog 'Title' was not answered" and the like. Without
// a handler the text goes to the log and the program aborts, but only on
// the offscreen platform, where no user could ever answer.
PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer aAnswerer);
UnansweredHandler SetUnansweredHandler(UnansweredHandler aHandler);

// Installs answerers for its lifetime and puts the previous ones back.
class Answers
{
public:
    Answers();
    ~Answers();
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    void OnDialog(DialogAnswerer a) { SetDialogAnswerer(std::move(a)); }
    void OnMessage(MessageAnswerer a) { SetMessageAnswerer(std::move(a)); }
    void OnFileDialog(FileDialogAnswerer a) { SetFileDialogAnswerer(std::move(a)); }
    void OnPopupMenu(PopupMenuAnswerer a) { SetPopupMenuAnswerer(std::move(a)); }
    void OnUnanswered(UnansweredHandler h) { SetUnansweredHandler(std::move(h)); }

private:
    DialogAnswerer maDialog;
    MessageAnswerer maMessage;
    FileDialogAnswerer maFile;
    PopupMenuAnswerer maPopup;
    UnansweredHandler maUnanswered;
};

// Called by an answerer that leaves the dialog open on purpose: the dialog
// then runs its event loop as for a user (so that posted key and mouse
// events reach it) until it ends, or until the time is up, which is
// reported as unanswered.
void LetDialogRun(int nTimeoutMs = 5000);
// Used by the dialogs: whether the answerer asked for that, and for how long
// (the request is used up by the call).
bool TakeLetRun(int& rTimeoutMs);

// Used by the dialogs themselves. Each returns false when no answerer is
// installed and the dialog must run for a user.
bool AnswerDialog(ModalDialog& rDialog);
bool AnswerMessage(const MessageInfo& rInfo, short& rResult);
bool AnswerFileDialog(FileDialog& rDialog);
bool AnswerPopupMenu(PopupMenu& rMenu, uint16_t& rId);
// Whether a dialog without an answerer would wait forever (offscreen).
bool NoUserToAnswer();
// Reports a dialog that nobody answered.
void ReportUnanswered(const std::string& rWhat);

} // namespace DialogTestHook

} // namespace SV
