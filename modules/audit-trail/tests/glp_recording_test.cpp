// What an evaluation's trail records: the start with the image's digest
// lines, the finish by saving, the changes the settings select with the
// user's reason, the conversion of an evaluation of an older study
// version, the refusal of a newer one; and the two reason dialogs.

#include "base/geometry/format_util.h"
#include "base/time_util.h"
#include "data2d/names/name_table.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/win/kill_point.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using Texts = std::vector<std::string>;

// The change texts of entry n (1 the first) of an evaluation's trail.
Texts Entry(XData* data, long n)
{
    // GoToEntry moves the trail's own position and leaves it on entry n, so a later
    // GetCurrentEntry() on the same trail reads that entry. The result of the move is dropped, so
    // n must lie between 1 and Entries(data).
    AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
    (void)trail.GoToEntry(n);
    Texts texts;
    for (const TrailChange& c : trail.GetCurrentEntry().Changes())
        texts.push_back(c.text.StdString());
    return texts;
}

// The start entry counts too, so an evaluation just made has 1, and Entry(data, Entries(data)) is
// the last entry written.
long Entries(XData* data)
{
    return GlpWorld::Part(data)->GetTrail().GetEntryCount();
}

class GlpRecording : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a reason, an answer or a study version set
    // in one test does not reach the next.
    GlpWorld w;
};

TEST_F(GlpRecording, ANewEvaluationBeginsItsTrailWithTheStudyAndTheImagesDigest)
{
    // The first entry: who, the study's start, the master name table when
    // it applies, and what became of the image's measurement digest:
    // verified (the format declares the digest the file has), generated
    // (only the file's own), or missing; a processed image adds its remark.
    const std::string plain = w.Image("plain.tif");
    // The digest has to be known before the table is built: the "verified" case declares it in its
    // image, and the expected texts contain it. A throwaway evaluation of the same plain image
    // supplies it.
    std::string digest;
    {
        XData* probe = w.NewEvaluation(plain);
        digest = probe->GetRawDataDigest().StdString();
        GlpWorld::Close(probe);
    }
    ASSERT_FALSE(digest.empty());
    // The trail writes the digest in this formatted form, while the image's "Image Digest"
    // parameter takes it as GetRawDataDigest returned it.
    const std::string grouped = FormatUtil::FormatDigest(S(digest), false).StdString();
    const std::string started = w.StudyName() + " evaluation started";
    struct Case
    {
        const char* what;
        std::string image;
        // Changes the image for the case that needs it; three of the five cases leave the function
        // empty.
        std::function<void(TestImage&)> prepare;
        bool masterTable;
        Texts texts;
    } cases[] = {
        {"generated",
         plain,
         {},
         false,
         {started, "21 CFR Part 11 compliance: generated measurement digest " + grouped}},
        {"verified",
         w.Image("declared.tif", "Parameter\nImage Digest: " + digest),
         {},
         false,
         {started, "21 CFR Part 11 compliance: verified measurement digest " + grouped}},
        {"missing",
         plain,
         [](TestImage& image) { image.GetFileAccess()->SetImageFileDigest(SV::String()); },
         false,
         {started, "21 CFR Part 11 violation: measurement digest not available"}},
        {"processed",
         plain,
         [](TestImage& image) {
             // The expected remark starts after the opening parenthesis and keeps the closing one:
             // of "Median 3x3 (processed image, 2 passes)" there remains "processed image, 2
             // passes)".
             image.GetFileAccess()->AddComment(S("Median 3x3 (processed image, 2 passes)"));
         },
         false,
         {started, "21 CFR Part 11 compliance: generated measurement digest " + grouped,
          "21 CRF Part 11 remark:\nprocessed image, 2 passes)"}},
        {"master name table",
         plain,
         {},
         true,
         {started,
          "Master Name Table '" +
              RegionMasterNameTable::Instance().GetDescriptorAsString().StdString() +
              "' is applied",
          "21 CFR Part 11 compliance: generated measurement digest " + grouped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings first, then Relink, then the evaluation: the start entry is written while the
        // evaluation is made, and whether it has the master name table line depends on these
        // flags.
        w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS | GlpInfo::GLP_APPLIED |
                             (c.masterTable ? GlpInfo::MASTER_NAME_TABLE : 0));
        w.Relink();
        XData* data = w.NewEvaluation(c.image, c.prepare);
        const AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
        EXPECT_EQ(trail.GetEntryCount(), 1);
        EXPECT_EQ(trail.GetFirstEntry().GetUserName(), S("Ada Lovelace"));
        EXPECT_EQ(trail.GetFirstEntry().GetUserId(), S("ada"));
        EXPECT_EQ(Entry(data, 1), c.texts);
        GlpWorld::Close(data);
    }
}

TEST_F(GlpRecording, SavingAVdxFileFinishesTheEvaluationOnceWhenTheSettingsSaySo)
{
    struct Case
    {
        // The flags and the kind of file must both fit: the second case has a vdx file without the
        // flag for saving, the third has the default flags but another extension.
        const char* what;
        uint16_t flags;
        const char* file;
        bool finished;
    } cases[] = {
        {"saving finishes it", GlpInfo::DEFAULT_FLAGS, "a.vdx", true},
        {"saving does not finish it", GlpInfo::FINISH_BY_CLOSE | GlpInfo::FINISH_BY_STOP, "b.vdx",
         false},
        {"another kind of file", GlpInfo::DEFAULT_FLAGS, "c.eva", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.WriteStudySettings(c.flags | GlpInfo::GLP_APPLIED);
        w.Relink();
        XData* data = w.NewEvaluation(w.Image("gel.tif"));
        // Saved twice to the same path on purpose: the second save adds its own entry but must not
        // finish the evaluation again.
        ASSERT_TRUE(w.Save(*data, w.dir / c.file));
        ASSERT_TRUE(w.Save(*data, w.dir / c.file));
        const GlpInfo* settings = GlpWorld::Part(data)->GetSettings();
        EXPECT_EQ(settings->HasFlag(GlpInfo::FINISHED | GlpInfo::FINISHED_BY_SAVE), c.finished);
        EXPECT_EQ(settings->HasFlag(GlpInfo::IN_PROCESS), !c.finished);
        // One finishing entry at most, and each save's own entry.
        EXPECT_EQ(Entries(data), c.finished ? 4 : 3) << "one finishing entry at most";
        // The finish stands before the first save's entry. The order is start, finish, save, save,
        // which makes 4 entries with the finish at number 2; without a finish it is start, save,
        // save, which makes 3.
        if (c.finished) {
            EXPECT_EQ(Entry(data, 2),
                      Texts{w.StudyName() + " evaluation finished by saving the evaluation"});
        }
        // This test sets no user signer, so the entries of both saves name the installation's key
        // rather than a user.
        const Texts signature{"Evaluation saved and signed with the installation's key"};
        EXPECT_EQ(Entry(data, Entries(data)), signature);
        EXPECT_EQ(Entry(data, Entries(data) - 1), signature);
        GlpWorld::Close(data);
    }
}

TEST_F(GlpRecording, ChangesAreRecordedAsTheSettingsSayWithTheUsersReason)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    // Builds what a command would report. The tag and the change ids, together with the settings,
    // decide the outcome below: recorded with a prompt, recorded without one, or passed over.
    auto report = [](uint16_t tag, std::initializer_list<std::pair<uint16_t, const char*>> c) {
        AuditTrailInfo info(tag);
        for (const auto& [id, text] : c)
            info.AddChange(id, S(text), true);
        return info;
    };
    // A change the settings select: the dialog shows it, the reason goes
    // with the entry; equal neighbouring changes are one.
    AuditTrailInfo attributes = report(
        200, {{0xFFFF, "Unit changed"}, {0xFFFF, "Unit changed"}, {0xFFFF, "Levels inverted"}});
    // TrailChanges returns true when the command must be abandoned and false when it may go on.
    // False therefore does not mean that something was recorded, which is why the entry count is
    // checked each time.
    EXPECT_FALSE(data->TrailChanges(attributes, nullptr));
    ASSERT_EQ(w.confirmations.size(), 1u);
    // Three changes were reported, but the two equal neighbours are folded before the prompt, so
    // the dialog and the entry both show two lines.
    EXPECT_EQ(w.confirmations[0], "Unit changed\nLevels inverted");
    ASSERT_EQ(Entries(data), 2);
    EXPECT_EQ(Entry(data, 2), (Texts{"Unit changed", "Levels inverted"}));
    // Relies on the Entry(data, 2) call just above, which left the trail positioned on this entry.
    const AuditTrailEntry& entry = GlpWorld::Part(data)->GetTrail().GetCurrentEntry();
    EXPECT_EQ(entry.GetReason(), S("typing error"));
    EXPECT_EQ(entry.GetUserName(), S("Ada Lovelace"));
    EXPECT_EQ(entry.GetUserId(), S("ada"));

    // A command that changed nothing (the image attributes confirmed as
    // they were) records nothing and goes on, without a prompt.
    AuditTrailInfo unchanged = report(200, {});
    EXPECT_FALSE(data->TrailChanges(unchanged, nullptr));
    EXPECT_EQ(Entries(data), 2) << "no entry without a change";
    EXPECT_EQ(w.confirmations.size(), 1u);

    // A cancelled reason abandons the command and records nothing.
    w.reason.clear();
    // With w.reason empty the fixture answers the prompt as a cancelled one. The prompt is still
    // shown and counted, so confirmations grows to 2 here.
    AuditTrailInfo cancelled = report(200, {{0xFFFF, "Unit changed again"}});
    EXPECT_TRUE(data->TrailChanges(cancelled, nullptr));
    EXPECT_EQ(Entries(data), 2);
    // Put back so that later prompts give a reason again; left empty, they would count as
    // cancelled and abandon their commands.
    w.reason = "typing error";

    // What the settings do not select is not recorded and goes on; a
    // region that took its name from the master table is recorded without
    // a reason.
    AuditTrailInfo created = report(1001, {{3000, "Region 1 created"}});
    EXPECT_FALSE(data->TrailChanges(created, nullptr));
    EXPECT_EQ(Entries(data), 2) << "region creation is not trailed during the evaluation";
    AuditTrailInfo named = report(312, {{312, "Region 1 named 'Liver' from the master table"}});
    EXPECT_FALSE(data->TrailChanges(named, nullptr));
    EXPECT_EQ(Entries(data), 3);
    // No GoToEntry is needed here: after an append the new entry is the current one. Entry 2 would
    // have given "typing error".
    EXPECT_EQ(GlpWorld::Part(data)->GetTrail().GetCurrentEntry().GetReason(), S(""));
    // The two prompts are the recorded attribute change and the cancelled one; neither region
    // change added a third.
    EXPECT_EQ(w.confirmations.size(), 2u) << "no prompt for it";

    // A warning the user does not confirm abandons the command.
    AuditTrailInfo warned = report(4, {{312, "Region 2 named from the master table"}});
    warned.SetWarning(S("The names of 3 regions are replaced."));
    w.yesNo = SV::RET_NO;
    EXPECT_TRUE(data->TrailChanges(warned, nullptr));
    EXPECT_EQ(Entries(data), 3);
    w.yesNo = SV::RET_YES;
    // The same info is passed again, so a declined warning must leave it fit for another try.
    EXPECT_FALSE(data->TrailChanges(warned, nullptr));
    EXPECT_EQ(Entries(data), 4);

    // An entry that cannot be written abandons the command with a message.
    w.messages.clear();
    Win::KillPoint::ArmFailure(1);
    AuditTrailInfo failing = report(200, {{0xFFFF, "Unit changed"}});
    EXPECT_TRUE(data->TrailChanges(failing, nullptr));
    Win::KillPoint::ArmFailure(0);
    // The messages were cleared before the failure was armed, so this one comes from the failed
    // entry. The failure is disarmed before Close, which may write files of its own.
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("VEXA data trail file"), std::string::npos) << w.messages[0];
    GlpWorld::Close(data);
}

TEST_F(GlpRecording, AnEvaluationOfAnOlderStudyVersionIsConvertedOnlyWhenTheUserAgrees)
{
    // Saved at study version 2, opened at 3: the first question comes at
    // the open, which goes on when declined; a change then asks again and
    // is refused when declined. Agreed, the trail records the conversion
    // (and the master name table the document applies), the evaluation
    // becomes one of version 3 and is signed.
    w.study->SetVersionLong(0x20000);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    const std::string file = w.dir / "old.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    // The version stands above the low 16 bits: 0x20000 is 2 and 0x30000 is 3. The master name
    // table flag is added only now, after the save, so it can reach the evaluation only through
    // the conversion.
    w.study->SetVersionLong(0x30000);
    w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS | GlpInfo::GLP_APPLIED |
                         GlpInfo::MASTER_NAME_TABLE);
    w.Relink();

    w.yesNo = SV::RET_NO;
    XData* open = nullptr;
    ASSERT_EQ(w.Open(file, &open), XERR_NONE) << "declined at the open, it opens";
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("The evaluation \n" + file + "\n is generated by "),
              std::string::npos)
        << w.messages[0];
    EXPECT_FALSE(GlpWorld::Change(*open, "Unit changed")) << "declined, a change is refused";
    // Counted after the refused change, so the difference below belongs to the agreed change
    // alone.
    const long before = Entries(open);

    w.yesNo = SV::RET_YES;
    // A single change writes two entries here: the conversion must come first, so that the change
    // is recorded in an evaluation of the current version.
    ASSERT_TRUE(GlpWorld::Change(*open, "Unit changed"));
    ASSERT_EQ(Entries(open), before + 2) << "the conversion, then the change";
    const Texts converted = Entry(open, before + 1);
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(converted[0], w.StudyName() + " evaluation is converted from " +
                                open->GetSoftwareTitleWithVersion().StdString() + " to " +
                                XVersion::SoftwareTitleWithVersion().StdString());
    // rfind with position 0 can match only at the very start, so this tests the prefix; the rest
    // of the line is the table's descriptor, which varies.
    EXPECT_EQ(converted[1].rfind("Master Name Table '", 0), 0u) << converted[1];
    EXPECT_EQ(open->GetStudyVersion(), 0x30000);
    EXPECT_TRUE(open->IsSigned());
    EXPECT_TRUE(GlpWorld::Part(open)->GetSettings()->HasFlag(GlpInfo::MASTER_NAME_TABLE));
    ASSERT_TRUE(w.Save(*open, file));
    GlpWorld::Close(open);
    EXPECT_EQ(w.Open(file), XERR_NONE);
}

TEST_F(GlpRecording, AnEvaluationOfANewerStudyVersionRefusesEveryChange)
{
    w.study->SetVersionLong(0x40000);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    const std::string file = w.dir / "new.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    w.study->SetVersionLong(0x30000);
    // Unlike an older version, which opens and asks, a newer one is turned away at the open
    // itself, so there is no evaluation left to change.
    EXPECT_EQ(w.Open(file), XERR_ABORTED);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find(" evaluation generated by\n"), std::string::npos);
    EXPECT_NE(w.messages[0].find("\ncannot be opened with this version."), std::string::npos);
}

// --- the reason dialogs --------------------------------------------------------

class ReasonDialogs : public ::testing::Test
{
protected:
    ReasonDialogs() : resources("vxglp510test")
    {
        SV::TestSupport::EnsureApplication();
        previous = SV::Resource::SetResManager(&resources);
    }
    // The previous manager goes back before the members are destroyed; otherwise the global
    // pointer would still refer to resources after its end.
    ~ReasonDialogs() override { SV::Resource::SetResManager(previous); }

    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    SV::DialogTestHook::Answers answers;
};

TEST_F(ReasonDialogs, TheReasonListIsEditedInPlace)
{
    // The dialog is never executed; the test sets its controls and clicks its buttons directly,
    // and GetReasons() shows the list after each step.
    DlgReasonList d(nullptr, {S("a"), S("b"), S("c")});
    using Reasons = std::vector<SV::String>;
    d.GetEdit().SetText(S("b"));
    d.GetAdd().Click();
    EXPECT_EQ(d.GetReasons(), (Reasons{S("a"), S("b"), S("c"), S("b")})) << "equal texts twice";
    EXPECT_EQ(d.GetEdit().GetText(), S(""));
    // The first Add emptied the edit, so this click tries to add an empty text.
    d.GetAdd().Click();
    EXPECT_EQ(d.GetReasons().size(), 4u) << "no empty reason";

    d.GetList().SelectEntryPos(1);
    d.GetEdit().SetText(S(""));
    d.GetModify().Click();
    EXPECT_EQ(d.GetReasons()[1], S("b")) << "Modify with an empty edit does nothing";
    d.GetEdit().SetText(S("second"));
    // Entry 1 is not selected again, so the Modify refused above must have kept the selection.
    d.GetModify().Click();
    EXPECT_EQ(d.GetReasons(), (Reasons{S("a"), S("second"), S("c"), S("b")}));
    // A Modify that succeeds clears the selection, so the next step has to select an entry first.
    EXPECT_EQ(d.GetList().GetSelectEntryCount(), 0u);

    d.GetList().SelectEntryPos(0);
    d.GetDelete().Click();
    EXPECT_EQ(d.GetReasons(), (Reasons{S("second"), S("c"), S("b")}));
}

TEST_F(ReasonDialogs, OkReplacesTheSettingsListAndCancelKeepsIt)
{
    std::unique_ptr<GlpInfo> settings(new D2DensitometryGlpInfo);
    settings->SetReasonTexts({S("typing error")});
    // Cancel must run first, because both rounds share one settings object: after OK its list is
    // replaced and it is marked modified, and the checks for Cancel would fail.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        answers.OnDialog([ok](SV::ModalDialog& dialog) {
            auto& d = dynamic_cast<DlgReasonList&>(dialog);
            d.GetEdit().SetText(S("wrong lane"));
            d.GetAdd().Click();
            d.GetList().SelectEntryPos(0);
            // Add made the list "typing error", "wrong lane"; deleting position 0 leaves "wrong
            // lane" alone, the list OK is expected to store.
            d.GetDelete().Click();
            d.PressButton(ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
        });
        // The result is true after Cancel as well, so it does not tell whether the list changed;
        // IsModified does.
        EXPECT_TRUE(EditReasonList(nullptr, *settings));
        EXPECT_EQ(settings->IsModified(), ok);
        EXPECT_EQ(settings->GetReasonTexts(),
                  std::vector<SV::String>{S(ok ? "wrong lane" : "typing error")});
    }
}

TEST_F(ReasonDialogs, TheConfirmationShowsWhoAndWhenAndRefusesAnEmptyReason)
{
    AuditTrailInfo info(200);
    info.SetUserName(S("Ada Lovelace"));
    info.SetUserId(S("ada"));
    info.AddChange(0xFFFF, S("Unit changed"), true);
    info.AddChange(0xFFFF, S("Levels inverted"), true);
    {
        DlgAuditTrail d(nullptr, info, {S("typing error"), S("wrong lane")});
        EXPECT_EQ(d.GetUser().GetText(),
                  S("Ada Lovelace (ada), ") +
                      TimeUtil::ConvertToLongDateISO8601TimeString(info.GetTimeStamp()));
        EXPECT_EQ(d.GetChanges().GetText(), S("Unit changed\nLevels inverted"));
        EXPECT_EQ(d.GetReasonBox().GetEntryCount(), 2u);
    }
    info.SetUserId(S("Ada Lovelace"));
    DlgAuditTrail same(nullptr, info, {});
    // When the id equals the name, the id in parentheses is left out. "Ada Lovelace, " is 14
    // characters long, so the copy stops just before the time.
    EXPECT_EQ(same.GetUser().GetText().Copy(0, 14), S("Ada Lovelace, "));

    std::vector<std::string> messages;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_OK);
    });
    std::vector<short> results;
    for (const char* typed : {"", "  "}) {
        answers.OnDialog([&, typed](SV::ModalDialog& dialog) {
            auto& d = dynamic_cast<DlgAuditTrail&>(dialog);
            d.GetReasonBox().SetText(S(typed));
            d.PressButton(SV::RSC_OKBUTTON, 1);
            // The refused OK leaves the dialog running, and Execute() below would not return
            // without this. RET_CANCEL in the results thus shows that OK did not close it.
            if (*typed == 0) d.EndDialog(SV::RET_CANCEL); // still open: give up
        });
        DlgAuditTrail d(nullptr, info, {});
        results.push_back(d.Execute());
        // Only the text of two blanks gets here; it counts as a reason and comes back untrimmed.
        if (results.back() == SV::RET_OK) {
            EXPECT_EQ(d.GetReason(), S("  "));
        }
    }
    EXPECT_EQ(results, (std::vector<short>{SV::RET_CANCEL, SV::RET_OK}));
    // One message for two rounds: the empty text caused it, the blanks did not.
    EXPECT_EQ(messages, std::vector<std::string>{DlgAuditTrail::EMPTY_REASON_TEXT});
}

} // namespace VEXA_UNITY_ID
} // namespace
