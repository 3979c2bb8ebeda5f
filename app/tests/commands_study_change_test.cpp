// The program's study change around an evaluation being opened, and the
// printer setup command, on the program's own application object with the
// test image document (module xtestdoc510) in studies of the test's own.

#include "app/tests/image_study_app.h"
#include "framework/x_ids.h"
#include "gui/x_printer.h"
#include "platform/sv/button.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/printer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;
// Before the globals of the same names that a batched file may see.
using filestest::Exists;
using filestest::WriteBytes;

using imagestudy::kImageStudy;
using imagestudy::kImageXId;
using imagestudy::kOtherStudy;
using imagestudy::kPlainStudy;

class StudyChangeApp : public imagestudy::ImageStudyApp
{
protected:
    // An evaluation of the image study, offset 7, saved signed beside its
    // image and closed; the plain study is active afterwards.
    void MakeEvaluationOfTheImageStudy()
    {
        ChangeTo(kImageStudy);
        WriteBytes(dir / "plate.tim", "VEXA TEST IMAGE\n3\n1\n4\n");
        ASSERT_TRUE(Iface());
        ASSERT_TRUE(Iface()->OpenOneFile(S(dir / "plate.tim"), SV::String(), 515));
        XData* data = Only();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->CmdToXId(kImageXId, 1, 7), 1);
        nextFile = dir / "plate.vdx";
        ASSERT_TRUE(Iface()->SaveEvaluationAs(*data));
        ASSERT_TRUE(Exists(dir / "plate.vdx"));
        delete data;
        ChangeTo(kPlainStudy);
        messages.clear();
        dialogs.clear();
    }
    // The evaluation of the image study is the one open evaluation, loaded
    // whole, and the study changed to it without a question.
    void ExpectOpenedInTheImageStudy(const char* how)
    {
        SCOPED_TRACE(how);
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("Close all data"), std::string::npos) << m;
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        ASSERT_TRUE(app.GetActiveStudy());
        EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), kImageStudy);
        XData* data = Only();
        ASSERT_TRUE(data) << app.GetXDataList().size() << " evaluations";
        EXPECT_TRUE(data->IsLoaded());
        EXPECT_FALSE(data->IsNewData());
        EXPECT_TRUE(data->IsVerified());
        EXPECT_EQ(data->GetFullName(), S(dir / "plate.vdx"));
        EXPECT_EQ(data->CmdToXId(kImageXId, 2, 0), 7) << "the offset from the file";
        EXPECT_EQ(data->CmdToXId(kImageXId, 3, 0), 3) << "the image was read";
        EXPECT_EQ(app.GetLoadingData(), nullptr);
    }
};

// Regression: with another study active and no other evaluation open, the
// evaluation being opened was asked about and, on Yes, deleted while it
// loaded (a use after free); on No it was left half reset.
TEST_F(StudyChangeApp, OpeningAnEvaluationOfAnotherStudyChangesTheStudyAroundIt)
{
    // Through the open dialog's path and through an "Open" event of the
    // command line or the shell, the study changes to the file's without a
    // question and the evaluation opens whole.
    MakeEvaluationOfTheImageStudy();
    {
        // The interface stays held while its module is reloaded by the change.
        const SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = Iface();
        ASSERT_TRUE(iface);
        EXPECT_TRUE(iface->OpenOneFile(S(dir / "plate.vdx"), SV::String(), 515));
    }
    ExpectOpenedInTheImageStudy("open dialog");
    delete Only();

    ChangeTo(kPlainStudy);
    messages.clear();
    app.AppEvent(SV::String("Open"), S(dir / "plate.vdx"));
    ExpectOpenedInTheImageStudy("Open event");
}

TEST_F(StudyChangeApp, OpeningTheEvaluationOfferedForAnImageChangesTheStudyAroundIt)
{
    // An image opened in another study that has the image document too: the
    // evaluation offered for it opens in its own study, without a question
    // about the evaluation that is being opened.
    MakeEvaluationOfTheImageStudy();
    ChangeTo(kOtherStudy);
    onDialog = [](SV::ModalDialog& d) { d.PressButton(SV::RSC_PUSHBUTTON, 2); };
    {
        const SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = Iface();
        ASSERT_TRUE(iface);
        EXPECT_TRUE(iface->OpenOneFile(S(dir / "plate.tim"), SV::String(), 515));
    }
    EXPECT_EQ(dialogs, std::vector<std::string>{"Open Image"}) << "the evaluation was offered";
    ExpectOpenedInTheImageStudy("offered evaluation");
}

TEST_F(StudyChangeApp, OpenEvaluationsAreStillAskedAboutAndReadAgain)
{
    // A study change with an evaluation open keeps it when the new study has
    // its master document and reads it again: loaded when its file holds a
    // block of the new study, else initialised as new.
    MakeEvaluationOfTheImageStudy();
    ChangeTo(kImageStudy);
    ASSERT_TRUE(Iface()->OpenOneFile(S(dir / "plate.vdx"), SV::String(), 515));
    XData* data = Only();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->IsLoaded());
    ASSERT_TRUE(data->GetUserId().IsEmpty()) << "saved with nobody logged in";
    // Initialising an evaluation as new stamps it with the user logged in
    // now; initialising it as loaded keeps what its file says.
    app.GetUserInfo().userName = SV::String("ada");
    messages.clear();
    ChangeTo(kOtherStudy);
    ASSERT_EQ(Only(), data) << "kept: the other study has the image document";
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    EXPECT_FALSE(data->IsLoaded()) << "the file holds no block of the other study";
    EXPECT_EQ(data->CmdToXId(kImageXId, 2, 0), 0);
    EXPECT_EQ(data->GetUserId(), SV::String("ada")) << "initialised as new, not as loaded";

    ChangeTo(kImageStudy);
    ASSERT_EQ(Only(), data);
    EXPECT_TRUE(data->IsLoaded());
    EXPECT_EQ(data->CmdToXId(kImageXId, 2, 0), 7) << "read again from its block";
    EXPECT_TRUE(data->GetUserId().IsEmpty()) << "initialised as loaded: the file's user";
    app.GetUserInfo().userName = SV::String();

    // To a study without the image document: asked first, Yes closes it.
    ASSERT_NE(app.XDocAtXId(kImageXId), nullptr);
    const std::string kind = app.XDocAtXId(kImageXId)->GetName().GetStr();
    ChangeTo(kPlainStudy);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("does not contain '" + kind + "' data"), std::string::npos)
        << "the kind its master document names: " << messages[0];
    EXPECT_NE(messages[0].find("Close all data and change to 'Plain Study' anyway?"),
              std::string::npos)
        << messages[0];
    EXPECT_TRUE(app.GetXDataList().empty());
}

// Regression: a study change asked about each evaluation and closed its
// windows before asking about the next, so a Cancel at the second left the
// first closed. Every changed evaluation is asked about before anything
// closes; a Cancel leaves all of them as they were.
TEST_F(StudyChangeApp, EveryChangedEvaluationIsAskedAboutBeforeAnythingCloses)
{
    ChangeTo(kImageStudy);
    std::vector<XData*> open;
    for (const char* name : {"a.tim", "b.tim", "c.tim"}) {
        WriteBytes(dir / name, "VEXA TEST IMAGE\n3\n1\n4\n");
        XData* data = Open(dir / name);
        ASSERT_TRUE(data) << name;
        open.push_back(data);
    }
    ASSERT_EQ(open[0]->CmdToXId(kImageXId, 1, 7), 1);
    ASSERT_EQ(open[2]->CmdToXId(kImageXId, 1, 9), 1);
    ASSERT_TRUE(open[0]->IsDirty() && !open[1]->IsDirty() && open[2]->IsDirty());
    std::vector<short> replies;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        if (replies.empty()) return short(SV::RET_CANCEL);
        const short reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    auto asked = [&](const char* name) {
        return std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(name) != std::string::npos;
        });
    };

    // Close all: yes; a.tim: do not save; c.tim: cancel.
    messages.clear();
    replies = {SV::RET_YES, SV::RET_NO, SV::RET_CANCEL};
    app.ChangeStudyByStudyId(kPlainStudy, kPlainStudy);
    EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), kImageStudy) << "no change";
    ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(messages);
    EXPECT_EQ(asked("a.tim"), 1);
    EXPECT_EQ(asked("b.tim"), 0) << "unchanged";
    EXPECT_EQ(asked("c.tim"), 1);
    ASSERT_EQ(app.GetXDataList().size(), 3u);
    for (XData* data : open)
        EXPECT_NE(data->GetDocWindow(kImageXId), nullptr)
            << data->GetRawDataName().StdString() << ": nothing closed";

    // Neither saved: both asked, then everything closes.
    messages.clear();
    replies = {SV::RET_YES, SV::RET_NO, SV::RET_NO};
    ChangeTo(kPlainStudy);
    EXPECT_EQ(messages.size(), 3u) << ::testing::PrintToString(messages);
    EXPECT_TRUE(app.GetXDataList().empty());
}

// Regression: "Automatic Export..." and "Autosaving..." shared the mnemonic
// A, so the key opened neither. No two items of the Options menu share one.
TEST_F(StudyChangeApp, EachOptionsItemHasAMnemonicOfItsOwn)
{
    ChangeTo(kImageStudy);
    for (SV::MenuBar* bar : {app.GetMainMenuBar(), app.GetInitMenuBar()}) {
        ASSERT_NE(bar, nullptr);
        SV::PopupMenu* options = bar->GetPopupMenu(MENU_OPTIONS);
        ASSERT_NE(options, nullptr);
        std::map<char, std::string> seen;
        for (uint16_t i = 0; i < options->GetItemCount(); ++i) {
            const std::string text = options->GetItemText(options->GetItemId(i)).StdString();
            const size_t mark = text.find('~');
            if (mark == std::string::npos || mark + 1 >= text.size()) continue;
            const char key = char(std::tolower(static_cast<unsigned char>(text[mark + 1])));
            EXPECT_TRUE(seen.emplace(key, text).second)
                << "'" << text << "' and '" << seen[key] << "' share " << key;
        }
        EXPECT_GE(seen.size(), 5u);
    }
}

// Regression: the dialog was built without the application's printer and
// its choice was thrown away.
TEST_F(StudyChangeApp, PrinterSetupShowsAndChangesTheApplicationsPrinter)
{
    // Printer Setup opens on the application's printer and orientation; OK
    // applies the choice, so the next Printer Setup shows it; Cancel keeps
    // the printer as it is.
    XPrinter* xprinter = app.GetPrinterA();
    ASSERT_TRUE(xprinter && xprinter->GetPrinterA());
    const SV::String name = xprinter->GetPrinterA()->GetName();
    struct Shown
    {
        std::string printer;
        bool landscape = false;
    };
    std::vector<Shown> shown;
    auto answer = [&](bool landscape, bool ok) {
        return [&shown, landscape, ok](SV::ModalDialog& d) {
            auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
            auto* portraitButton = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 1);
            auto* landscapeButton = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 2);
            ASSERT_TRUE(list && portraitButton && landscapeButton);
            shown.push_back({list->GetSelectEntry().StdString(), landscapeButton->IsChecked()});
            (landscape ? landscapeButton : portraitButton)->Check();
            if (ok)
                d.PressButton(SV::RSC_OKBUTTON, 1);
            else
                d.PressButton(SV::RSC_CANCELBUTTON, 1);
        };
    };
    onDialog = answer(true, true);
    EXPECT_TRUE(app.AppCommand(ID_PRINTER_SETUP));
    SV::Printer* printer = app.GetPrinterA() ? app.GetPrinterA()->GetPrinterA() : nullptr;
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->GetOrientation(), SV::ORIENTATION_LANDSCAPE) << "OK applies the choice";
    EXPECT_EQ(printer->GetName(), name);

    onDialog = answer(false, false);
    EXPECT_FALSE(app.AppCommand(ID_PRINTER_SETUP)) << "Cancel";
    printer = app.GetPrinterA()->GetPrinterA();
    EXPECT_EQ(printer->GetOrientation(), SV::ORIENTATION_LANDSCAPE) << "Cancel changes nothing";

    onDialog = answer(false, true);
    EXPECT_TRUE(app.AppCommand(ID_PRINTER_SETUP));
    EXPECT_EQ(app.GetPrinterA()->GetPrinterA()->GetOrientation(), SV::ORIENTATION_PORTRAIT);

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].printer, name.StdString()) << "opened on the application's printer";
    EXPECT_FALSE(shown[0].landscape);
    EXPECT_TRUE(shown[1].landscape) << "the next Printer Setup shows the landscape choice";
    EXPECT_TRUE(shown[2].landscape) << "a cancelled one changed nothing";
}

} // namespace VEXA_UNITY_ID
} // namespace
