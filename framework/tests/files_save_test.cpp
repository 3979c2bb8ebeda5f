// Saving an evaluation file: signed, through a temporary file, the previous
// version kept as backup; every failure leaves the evaluation and the files
// as they were and is reported, never as saved.

#include "base/persist/loader.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"
#include "platform/win/kill_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;

std::string DescriptionOf(const std::string& file)
{
    XData data;
    if (data.LoadInfo(S(file)) != XERR_NONE) return "<unreadable>";
    return data.GetDescription().StdString();
}

bool Verifies(const std::string& file, const std::string& keys)
{
    XLoader reader(file.c_str(), XLOAD_LOAD);
    return SigningKeys(S(keys)).Verify(reader);
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Message boxes shown while this object lives, answered with OK.
struct Messages
{
    Messages()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            texts.push_back(m.aText.StdString());
            return short(SV::RET_OK);
        });
    }
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> texts;
};

TEST(FilesSave, SaveOverAFileKeepsThePreviousVersionAsBackup)
{
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    Messages messages;
    const std::string file = dir / "gel.vdx";
    Evaluation e;
    e.data.ChangeDescription(S("first"));
    ASSERT_TRUE(SaveXDataCommand(e.data, S(file), SV::String()).Do());
    EXPECT_EQ(e.data.GetFullName(), S(file));
    EXPECT_TRUE(e.data.IsSigned());
    EXPECT_TRUE(e.data.IsVerified());
    EXPECT_FALSE(e.data.IsDirty());
    EXPECT_FALSE(Exists(dir / "gel.vd~")) << "nothing to keep on the first save";

    e.data.ChangeDescription(S("second"));
    ASSERT_TRUE(SaveXDataCommand(e.data, S(file), S(file)).Do());
    EXPECT_EQ(DescriptionOf(file), "second");
    EXPECT_EQ(DescriptionOf(dir / "gel.vd~"), "first");
    EXPECT_TRUE(Verifies(file, dir.Path()));
    EXPECT_TRUE(Verifies(dir / "gel.vd~", dir.Path()));
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"gel.vdx", "gel.vd~", "signing.ini", "signing.pub"}))
        << "no temporary file is left behind";
    EXPECT_TRUE(messages.texts.empty());
}

TEST(FilesSave, FailedSaveChangesNothingAndIsReported)
{
    // Each failure: false, one error box naming the file, the evaluation
    // keeps its name, its last-changed stamp, its signed state and its
    // dirty mark, and the previous file is byte for byte the same.
    struct Case
    {
        const char* what;
        const char* target;  // relative to the folder
        const char* prepare; // "backup-folder", "target-folder", "no-keys", ""
        const char* text;    // part of the message
    } cases[] = {
        {"folder missing", "missing/gel.vdx", "", "missing/gel.vdx"},
        {"backup name taken by a folder", "gel.vdx", "backup-folder", "gel.vdx"},
        {"target is a folder", "shelf.vdx", "target-folder", "shelf.vdx"},
        {"no signing key", "gel.vdx", "no-keys", "cannot be saved signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir, keys;
        InstallKeys(keys.Path(), TestKeys(0));
        SigningFolder signing(keys.Path());
        Messages messages;
        Evaluation e;
        e.data.ChangeDescription(S("saved"));
        ASSERT_TRUE(SaveXDataCommand(e.data, S(dir / "gel.vdx"), SV::String()).Do());
        const std::string before = Bytes(dir / "gel.vdx");
        if (std::string(c.prepare) == "backup-folder") {
            std::filesystem::create_directory(dir / "gel.vd~");
            WriteBytes(dir / "gel.vd~/inside", "x");
        } else if (std::string(c.prepare) == "target-folder") {
            std::filesystem::create_directory(dir / "shelf.vdx");
        } else if (std::string(c.prepare) == "no-keys") {
            ::chmod((keys / "signing.ini").c_str(), 0644);
        }
        const std::set<std::string> namesBefore = Names(dir.Path());
        e.data.ChangeDescription(S("changed"));
        const SV::String name = e.data.GetFullName();
        const TimeStamp changed = e.data.GetLastChanged();

        EXPECT_FALSE(SaveXDataCommand(e.data, S(dir / c.target), name).Do());
        EXPECT_EQ(e.data.GetFullName(), name);
        EXPECT_TRUE(e.data.GetLastChanged() == changed);
        EXPECT_TRUE(e.data.IsDirty()) << "the change is not reported as saved";
        EXPECT_TRUE(e.data.IsSigned()) << "the state of the last good save";
        EXPECT_EQ(Bytes(dir / "gel.vdx"), before);
        EXPECT_EQ(Names(dir.Path()), namesBefore) << "no temporary file is left behind";
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find(c.text), std::string::npos) << messages.texts[0];
    }
}

TEST(FilesSave, BlocksOfOtherStudiesSurviveASaveUnderANewName)
{
    // A file holding study 50's block, loaded and saved by study 40 under
    // a new name: the new file still holds study 50's block, unread.
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    Messages messages;
    const std::string first = dir / "first.vdx", second = dir / "second.vdx";
    {
        Evaluation other(50);
        other.Part()->value = 5050;
        ASSERT_TRUE(SaveXDataCommand(other.data, S(first), SV::String()).Do());
    }
    Evaluation e(40);
    ASSERT_EQ(e.data.LoadInfo(S(first)), XERR_NONE);
    ASSERT_TRUE(e.data.GetStudyInfo().SearchByStudyId(50, 50));
    auto* entry = new StudyInfo(e.study);
    e.data.GetStudyInfo().AddEntry(entry);
    e.data.GetStudyInfo().SetActiveStudy(entry);
    e.data.SetDataName(S(first));
    e.data.ClearNew();
    e.Part()->value = 4040;
    ASSERT_TRUE(SaveXDataCommand(e.data, S(second), S(first)).Do());

    Evaluation check50(50), check40(40);
    ASSERT_EQ(check50.data.LoadData(S(second), 50), XERR_NONE);
    EXPECT_EQ(check50.Part()->value, 5050);
    ASSERT_EQ(check40.data.LoadData(S(second), 40), XERR_NONE);
    EXPECT_EQ(check40.Part()->value, 4040);
    EXPECT_TRUE(Verifies(second, dir.Path()));
}

TEST(FilesSave, GxpEvaluationAsksTheTrailFirstAndARefusalWritesNothing)
{
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    Messages messages;
    const std::string file = dir / "gxp.vdx";
    Evaluation e(40, 0x7);
    ASSERT_TRUE(e.data.IsGlp());
    e.Part()->refuse = true;
    EXPECT_FALSE(SaveXDataCommand(e.data, S(file), SV::String()).Do());
    EXPECT_EQ(e.Part()->trailTags, std::vector<uint16_t>{103});
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(messages.texts.empty()) << "a refusal shows no message";
    EXPECT_TRUE(e.data.GetFullName().IsEmpty());

    e.Part()->refuse = false;
    EXPECT_TRUE(SaveXDataCommand(e.data, S(file), SV::String()).Do());
    EXPECT_EQ(e.Part()->trailTags, (std::vector<uint16_t>{103, 103}));
    EXPECT_TRUE(Verifies(file, dir.Path()));
}

TEST(FilesSave, EveryPartHearsHowTheWrittenFileEnded)
{
    // After the loader closed the file, each part is told the file and the
    // save's result: 0 when the new file is in place, the error when it is
    // not (a write failed); a save refused before anything is written
    // tells nothing.
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    Messages messages;
    Evaluation e;
    const std::string file = dir / "gel.vdx";
    ASSERT_TRUE(SaveXDataCommand(e.data, S(file), SV::String()).Do());
    using Written = std::vector<std::pair<std::string, XERROR>>;
    EXPECT_EQ(e.Part()->written, (Written{{file, XERR_NONE}}));

    // The loader's first write fails, as on a full disk.
    Win::KillPoint::ArmFailure(1);
    EXPECT_FALSE(SaveXDataCommand(e.data, S(file), S(file)).Do());
    Win::KillPoint::ArmFailure(0);
    ASSERT_EQ(e.Part()->written.size(), 2u);
    EXPECT_EQ(e.Part()->written[1].first, file);
    EXPECT_NE(e.Part()->written[1].second, XERR_NONE);
    EXPECT_TRUE(Verifies(file, dir.Path())) << "the file saved before stands";

    e.data.GetStudyInfo().GetActiveStudy()->SetFlags(0x7);
    e.Part()->refuse = true;
    EXPECT_FALSE(SaveXDataCommand(e.data, S(file), S(file)).Do());
    EXPECT_EQ(e.Part()->written.size(), 2u) << "refused by the trail: nothing written";
}

} // namespace VEXA_UNITY_ID
} // namespace
