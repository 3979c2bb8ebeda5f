// Crash recovery on the program's own application object with the test
// image document: every autosave copy a crash left is offered at once in one
// dialog, opens under the name and in the state of the evaluation it copies
// and stays until that evaluation is saved or closed; Discard deletes the
// chosen copies, Later keeps them all for the next start; copies that are
// cut off, linked or unreadable are handled without loss.

#include "app/recovery.h"
#include "app/tests/image_study_app.h"
#include "framework/window/x_doc_win.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using filestest::Exists;
using filestest::S;
using filestest::WriteBytes;
using imagestudy::kImageStudy;
using imagestudy::kImageXId;
using imagestudy::kOtherStudy;

// What the recovery dialog showed.
struct Shown
{
    std::vector<std::string> entries;
    std::vector<bool> selected;
    std::string details;
};

class Recovery : public imagestudy::ImageStudyApp
{
protected:
    Recovery() { ChangeTo(kImageStudy); }

    std::string TempFolder() const { return SV::System::GetTempFolder().GetStr(); }

    // The copies "vexa*.vd~" in the temporary folder.
    std::vector<std::string> Copies() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("vexa", 0) == 0 && entry.path().extension() == ".vd~")
                found.push_back(entry.path().string());
        }
        return found;
    }

    // A test image opened as a new evaluation and changed by `offset`.
    XData* OpenChanged(const std::string& name, int32_t offset)
    {
        WriteBytes(dir / name, "VEXA TEST IMAGE\n3\n1\n4\n");
        const size_t before = app.GetXDataList().size();
        EXPECT_TRUE(Iface()->OpenOneFile(S(dir / name), SV::String(), 515)) << name;
        if (app.GetXDataList().size() != before + 1) return nullptr;
        XData* data = app.GetXDataList().back();
        EXPECT_EQ(data->CmdToXId(kImageXId, 1, offset), 1);
        return data;
    }

    // What a crash leaves behind: one autosave pass, then every evaluation
    // gone without closing, its copy still there.
    void Crash()
    {
        app.AutoSaveData();
        std::vector<std::pair<std::string, std::string>> kept;
        for (XData* data : app.GetXDataList()) {
            const std::string copy = data->GetTempName().GetStr();
            if (!Exists(copy)) continue;
            kept.emplace_back(copy, copy + ".kept");
            std::filesystem::copy_file(copy, copy + ".kept");
        }
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
        for (const auto& [copy, saved] : kept)
            std::filesystem::rename(saved, copy);
        messages.clear();
        dialogs.clear();
    }

    // The recovery dialog is recorded and answered by `press`.
    void Answer(std::function<void(DlgRecovery&)> press)
    {
        onDialog = [this, press](SV::ModalDialog& d) {
            auto* dialog = dynamic_cast<DlgRecovery*>(&d);
            ASSERT_TRUE(dialog) << d.GetText().StdString();
            Shown s;
            SV::MultiListBox& list = dialog->GetList();
            for (uint16_t i = 0; i < list.GetEntryCount(); ++i) {
                s.entries.push_back(list.GetEntry(i).StdString());
                s.selected.push_back(list.IsEntryPosSelected(i));
            }
            s.details = dialog->GetDetails().GetText().StdString();
            shown.push_back(s);
            press(*dialog);
        };
    }

    XData* ByName(const std::string& file) const
    {
        for (XData* data : app.GetXDataList())
            if (data->GetFullName() == S(file)) return data;
        return nullptr;
    }

    std::vector<Shown> shown;
};

TEST_F(Recovery, EveryCopyIsOfferedInOneDialogAndOpensAsTheEvaluationItCopies)
{
    // A saved evaluation changed since, a new one never saved, and one saved
    // and unchanged since (no copy: its file holds everything).
    XData* saved = OpenChanged("plate.tim", 7);
    ASSERT_TRUE(saved);
    nextFile = dir / "plate.vdx";
    ASSERT_TRUE(Iface()->SaveEvaluationAs(*saved));
    ASSERT_EQ(saved->CmdToXId(kImageXId, 1, 2), 1);
    ASSERT_TRUE(OpenChanged("second.tim", 5));
    XData* clean = OpenChanged("third.tim", 1);
    ASSERT_TRUE(clean);
    nextFile = dir / "third.vdx";
    ASSERT_TRUE(Iface()->SaveEvaluationAs(*clean));
    Crash();
    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 2u) << "the two evaluations with unsaved changes";

    Answer([](DlgRecovery& d) { d.GetOpen().Click(); });
    EXPECT_TRUE(app.OfferRecovery());
    EXPECT_EQ(dialogs, std::vector<std::string>{"Recover Evaluations"}) << "one dialog for all";
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::string> entries = shown[0].entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"plate.vdx  (Image Study, changed since saved)",
                                                 "second.tim  (Image Study, never saved)"}));
    EXPECT_EQ(shown[0].selected, std::vector<bool>(2, true)) << "every copy offered for opening";
    EXPECT_NE(shown[0].details.find("Copy: " + TempFolder()), std::string::npos)
        << shown[0].details;
    // The copy's whole name on the label: its "~" doubled, not taken for a mark.
    EXPECT_EQ(shown[0].details.substr(shown[0].details.size() - 5), ".vd~~") << shown[0].details;
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    // Under its own name and file, in its own state, changed and not saved.
    ASSERT_EQ(app.GetXDataList().size(), 2u);
    XData* plate = ByName(dir / "plate.vdx");
    XData* second = ByName(dir / "second.tim");
    ASSERT_TRUE(plate && second);
    EXPECT_EQ(plate->CmdToXId(kImageXId, 2, 0), 9) << "the change made after the save";
    EXPECT_EQ(second->CmdToXId(kImageXId, 2, 0), 5);
    EXPECT_FALSE(plate->IsNewData()) << "saved again into its own file";
    EXPECT_TRUE(plate->IsSigned());
    EXPECT_TRUE(plate->HasFileAccess(2)) << "locked for writing, as when opened";
    EXPECT_TRUE(second->IsNewData()) << "never saved: Save asks for a name";
    for (XData* data : {plate, second}) {
        EXPECT_TRUE(data->IsDirty()) << data->GetFullName().StdString();
        ASSERT_TRUE(data->GetDocWindow(kImageXId));
        const std::string title = data->GetDocWindow(kImageXId)->GetText().StdString();
        EXPECT_EQ(title.find(".vd~"), std::string::npos) << "not the copy's name: " << title;
        EXPECT_NE(title.find(data->GetName().StdString()), std::string::npos) << title;
        EXPECT_TRUE(Exists(data->GetTempName().GetStr())) << "the copy stays until saved";
        EXPECT_EQ(std::count(copies.begin(), copies.end(), data->GetTempName().StdString()), 1);
    }

    // Saving ends the copy; closing without saving discards it.
    ASSERT_TRUE(Iface()->Save(*plate));
    EXPECT_FALSE(plate->IsDirty());
    EXPECT_FALSE(Exists(plate->GetTempName().GetStr())) << "the file holds what the copy held";
    delete second;
    EXPECT_TRUE(Copies().empty());
    delete plate;
    ASSERT_TRUE(Iface()->OpenOneFile(S(dir / "plate.vdx"), SV::String(), 515));
    ASSERT_TRUE(Only());
    EXPECT_EQ(Only()->CmdToXId(kImageXId, 2, 0), 9) << "the recovered change was saved";
    EXPECT_FALSE(app.OfferRecovery()) << "nothing left to recover";
}

TEST_F(Recovery, DiscardDeletesTheChosenCopiesAndLaterKeepsTheRest)
{
    for (const char* name : {"a.tim", "b.tim", "c.tim"})
        ASSERT_TRUE(OpenChanged(name, 1));
    Crash();
    ASSERT_EQ(Copies().size(), 3u);
    // The audit trail an autosave of a GxP evaluation writes beside its
    // copy goes with the copy, and only with it.
    auto trailOf = [](const std::string& copy) { return copy.substr(0, copy.size() - 4) + ".vl~"; };
    for (const std::string& copy : Copies())
        WriteBytes(trailOf(copy), "trail");

    // The first entry alone: No to the question keeps it, Yes deletes it;
    // then Later.
    std::vector<short> replies = {SV::RET_NO, SV::RET_YES};
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        const short reply = replies.empty() ? short(SV::RET_NO) : replies.front();
        if (!replies.empty()) replies.erase(replies.begin());
        return reply;
    });
    std::string discarded;
    size_t listedAfter = 0;
    Answer([&](DlgRecovery& d) {
        d.GetList().SetNoSelection();
        d.GetList().SelectEntryPos(0);
        discarded = d.GetSelected().front().path.StdString();
        d.GetDiscard().Click();
        EXPECT_EQ(d.GetCopies().size(), 3u) << "No keeps it";
        d.GetDiscard().Click();
        listedAfter = d.GetList().GetEntryCount();
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(app.OfferRecovery());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Discard the temporary copy of "), std::string::npos) << messages[0];
    EXPECT_EQ(listedAfter, 2u);
    EXPECT_FALSE(Exists(discarded));
    EXPECT_FALSE(Exists(trailOf(discarded)));
    EXPECT_EQ(Copies().size(), 2u) << "Later keeps the others";
    for (const std::string& copy : Copies())
        EXPECT_TRUE(Exists(trailOf(copy))) << copy;
    EXPECT_TRUE(app.GetXDataList().empty());

    // The next start offers what was kept; discarding all ends the dialog.
    replies = {SV::RET_YES};
    Answer([](DlgRecovery& d) { d.GetDiscard().Click(); });
    EXPECT_FALSE(app.OfferRecovery());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].entries.size(), 2u);
    EXPECT_TRUE(Copies().empty());
}

TEST_F(Recovery, CutLinkedAndUnreadableCopiesAreHandledWithoutLoss)
{
    // A copy under 8 bytes is deleted unasked; a link is neither offered
    // nor touched; an unreadable copy is listed and, when it cannot be
    // opened, may be deleted (Yes) or kept (No).
    struct Case
    {
        short deleteAnswer;
        bool remains;
    } cases[] = {{SV::RET_NO, true}, {SV::RET_YES, false}};
    for (const Case& c : cases) {
        const std::string cut = TempFolder() + "/vexa1.vd~";
        WriteBytes(cut, "12345");
        const std::string target = dir / "elsewhere.vdx";
        WriteBytes(target, std::string(64, 'v'));
        const std::string link = TempFolder() + "/vexa0.vd~";
        std::filesystem::remove(link);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        const std::string broken = TempFolder() + "/vexa2.VD~";
        WriteBytes(broken, std::string(64, 'v'));
        messages.clear();
        shown.clear();
        answers.OnMessage([&](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return m.nStyle & SV::WB_YES_NO ? c.deleteAnswer : short(SV::RET_OK);
        });
        Answer([](DlgRecovery& d) { d.GetOpen().Click(); });
        EXPECT_FALSE(app.OfferRecovery());
        EXPECT_FALSE(Exists(cut)) << "cut off before it held anything";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].entries, std::vector<std::string>{"vexa2.VD~  (cannot be read)"});
        ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
        EXPECT_NE(messages[0].find("vexa2.VD~"), std::string::npos) << "the error names it";
        EXPECT_NE(messages[1].find("cannot be opened"), std::string::npos) << messages[1];
        EXPECT_EQ(Exists(broken), c.remains);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(Exists(target));
        std::filesystem::remove(broken);
    }
}

TEST_F(Recovery, TheCopyOfAnEvaluationStillOpenIsLeftAlone)
{
    // A program running beside this one (another session of the user)
    // holds the copies of its open evaluations: they are neither offered
    // nor deleted; once that program is gone they are offered.
    ASSERT_TRUE(OpenChanged("open.tim", 3));
    app.AutoSaveData();
    ASSERT_EQ(Copies().size(), 1u);
    Answer([](DlgRecovery& d) { d.GetOpen().Click(); });
    EXPECT_FALSE(app.OfferRecovery());
    EXPECT_TRUE(shown.empty()) << "in use: not offered";
    EXPECT_EQ(Copies().size(), 1u);
    Crash();
    EXPECT_TRUE(app.OfferRecovery());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Recovery, CopiesOfAnotherStudyWaitForAStartInTheirStudy)
{
    // One study is open at a time: the copies of the first study opened
    // open, the others stay and are named.
    ASSERT_TRUE(OpenChanged("one.tim", 1));
    Crash();
    ChangeTo(kOtherStudy);
    ASSERT_TRUE(OpenChanged("other.tim", 2));
    Crash();
    ASSERT_EQ(Copies().size(), 2u);

    Answer([](DlgRecovery& d) { d.GetOpen().Click(); });
    EXPECT_TRUE(app.OfferRecovery());
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].entries.size(), 2u);
    ASSERT_TRUE(Only());
    const bool first = Only()->GetName() == SV::String("one.tim");
    EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), first ? kImageStudy : kOtherStudy);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(
        messages[0].find(first ? "\nother.tim (Other Image Study)" : "\none.tim (Image Study)"),
        std::string::npos)
        << messages[0];
    EXPECT_EQ(Copies().size(), 2u) << "the opened copy as its temporary copy, the other kept";
}

TEST_F(Recovery, AStartAfterACrashComesBackInTheStudyInUseAndNamesTheEvaluation)
{
    // A crash skips the shut-down, which remembered the study: the next
    // start then came up in the default study and switched when the copy
    // opened. The study in use is remembered as it changes.
    const auto lastStudy = [this] {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup(SV::String("Application"));
        return ini.ReadKey(SV::String("Current"), SV::String()).StdString();
    };
    EXPECT_EQ(lastStudy(), "Image Study");
    // What the status bar said belongs to the study left.
    app.SetStatusText(SV::String("Evaluation /elsewhere/blot.vdx loaded"));
    ChangeTo(kOtherStudy);
    EXPECT_EQ(app.GetStatusText().StdString(), "");
    EXPECT_EQ(lastStudy(), "Other Image Study");

    ASSERT_TRUE(OpenChanged("other.tim", 2));
    Crash();
    Answer([](DlgRecovery& d) { d.GetOpen().Click(); });
    EXPECT_TRUE(app.OfferRecovery());
    ASSERT_TRUE(Only());
    // The status names the evaluation, not its temporary copy.
    EXPECT_EQ(app.GetStatusText().StdString(),
              "Evaluation " + (dir / "other.tim") + " recovered from its temporary copy");
}

} // namespace VEXA_UNITY_ID
} // namespace
