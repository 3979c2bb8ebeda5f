// Loading an evaluation file into an open evaluation: the signature decides
// the signed and verified flags, a signature that cannot be checked counts
// as not verified, and the loaded file stays locked against writers.

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/version.h"
#include "framework/files/signing_keys.h"
#include "framework/tests/support/documents_fixture.h"
#include "platform/sv/dialog_test_hook.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Returns a folder below TMPDIR, or below /tmp when that is unset, creating it with access for the
// user alone. The result of mkdir is ignored on purpose: a folder that already exists, from an
// earlier call or run, is simply used again.
std::string Folder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// Each test starts with a fresh application that has one document (10) and one active study, plus
// three key folders: two with a key pair of their own and one where none is made. Tests write a
// file with Write(), choose the folder to verify with through SigningKeys::SetFolder(), and then
// load.
class LoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.AddDocument(10, "Image");
        Study* study = app.AddStudy("One", 1000, 1000, 3000, 0, {});
        // The tag a loaded entry is measured against; the test of another application writes 1500
        // instead.
        study->SetLoadTag(1000);
        app.SetActiveStudy(study);
        keysA = Folder("keys-a");
        keysB = Folder("keys-b");
        noKeys = Folder("keys-none");
        ASSERT_EQ(SigningKeys(SV::String(keysA.c_str())).EnsureKeyPair(), XERR_NONE);
        ASSERT_EQ(SigningKeys(SV::String(keysB.c_str())).EnsureKeyPair(), XERR_NONE);
    }
    // The key folder is static state and outlives the fixture, so it is reset here lest the next
    // test verify with this one's keys.
    void TearDown() override { SigningKeys::SetFolder(SV::String()); }

    // Writes an evaluation whose part 10 holds `value`, signed with the
    // keys of `signFolder` (unsigned when empty).
    SV::String Write(const char* name, int32_t value, const std::string& signFolder)
    {
        std::string file = Folder("evaluations") + "/" + name;
        XData source(&app, 1, false);
        source.ApplyStudy(app.GetActiveStudy());
        // Part 10 belongs to the document added in SetUp() and has to be created before the cast
        // below, whose result is used unchecked.
        source.SetMasterId(10);
        (void)app.CreateMissingDocData(source);
        dynamic_cast<NumberPart*>(source.GetDocData(10))->Set(value);
        XLoader writer(file.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr,
                       XLOADER_BACKUP | XLOADER_SIGNABLE);
        EXPECT_EQ(writer.Write(&source), XERR_NONE);
        if (!signFolder.empty()) {
            auto signer = SigningKeys(SV::String(signFolder.c_str())).CreateSigner();
            // ASSERT_ macros need a function returning void, so this helper uses EXPECT_ and
            // guards the dereference itself.
            EXPECT_NE(signer, nullptr);
            if (signer) {
                // Signing comes after the content is written and before Close() ends the file.
                EXPECT_EQ(writer.Sign(XVersion::SoftwareTitle(), *signer), 0);
            }
        }
        EXPECT_EQ(writer.Close(), 0);
        return SV::String(file.c_str());
    }

    DocumentsApp app;
    std::string keysA, keysB, noKeys;
};

TEST_F(LoadTest, SignatureDecidesSignedAndVerified)
{
    // The third case, for example, is signed with pair B and checked with pair A: the load reports
    // XERR_SIGNATURE, and the evaluation ends up signed but not verified.
    struct Case
    {
        const char* name;
        std::string signedBy;
        std::string verifyWith;
        XERROR result;
        bool isSigned;
        bool verified;
    } cases[] = {
        {"unsigned.vdx", "", keysA, XERR_NONE, false, false},
        {"signed.vdx", keysA, keysA, XERR_NONE, true, true},
        {"other-key.vdx", keysB, keysA, XERR_SIGNATURE, true, false},
        // No key to check with: signed, but never taken as verified.
        {"no-verifier.vdx", keysA, noKeys, XERR_SIGNATURE, true, false},
    };
    for (const Case& c : cases) {
        SV::String file = Write(c.name, 77, c.signedBy);
        SigningKeys::SetFolder(SV::String(c.verifyWith.c_str()));
        XData data(&app, 1, false);
        data.ApplyStudy(app.GetActiveStudy());
        // Both flags start as the opposite of what is expected, so a load that left either alone
        // would fail. For "signed.vdx" they start false and must both become true.
        data.SetIsSigned(!c.isSigned);
        data.SetIsVerified(!c.verified);
        EXPECT_EQ(app.LoadXData(&data, file), c.result) << c.name;
        EXPECT_EQ(data.IsSigned(), c.isSigned) << c.name;
        EXPECT_EQ(data.IsVerified(), c.verified) << c.name;
        auto* part = dynamic_cast<NumberPart*>(data.GetDocData(10));
        ASSERT_NE(part, nullptr) << c.name;
        EXPECT_EQ(part->value, 77) << c.name << ": the evaluation keeps what was read";
        // A failed signature check gives the "load failed" status even though the value 77 was
        // read.
        SV::String status = SV::String("Evaluation ") + file +
                            SV::String(c.result == XERR_NONE ? " loaded" : " load failed");
        EXPECT_EQ(app.Status(), status);
        if (c.result == XERR_NONE) {
            EXPECT_EQ(data.GetFullName(), file);
        }
    }
}

TEST_F(LoadTest, LoadedFileIsLockedAgainstWriters)
{
    SV::String file = Write("locked.vdx", 5, keysA);
    SigningKeys::SetFolder(SV::String(keysA.c_str()));
    // Held by pointer so that the evaluation can be destroyed in the middle of the test, which is
    // what gives up its lock.
    auto data = std::make_unique<XData>(&app, 1, false);
    data->ClearNew(); // an evaluation that lives in its own file
    data->SetFullName(file);
    data->ApplyStudy(app.GetActiveStudy());
    ASSERT_EQ(app.LoadXData(data.get(), file), XERR_NONE);
    EXPECT_LT(openFile(file, XFILE_READ | XFILE_WRITE), 0) << "another writer is refused";
    int reader = openFile(file, XFILE_READ);
    EXPECT_GE(reader, 0) << "readers may still look";
    if (reader >= 0) (void)closeFile(reader);
    data.reset();
    int writer = openFile(file, XFILE_READ | XFILE_WRITE);
    EXPECT_GE(writer, 0) << "closing the evaluation releases the file";
    if (writer >= 0) (void)closeFile(writer);
}

TEST_F(LoadTest, DataOfAnotherApplicationWarnAndTakeTheStudysLoadTag)
{
    // A file whose entry of this study names another load tag was written
    // by a different application of the system: the user is told, and the
    // entry takes this study's tag.
    Study writer;
    // Same name and ids as the study of SetUp(), so the entry is matched to it; only the load tag
    // differs, 1500 against 1000.
    writer.SetName(SV::String("One"));
    writer.SetUniqueId(1000);
    writer.SetFamilyId(1000);
    writer.SetLoadTag(1500);
    std::string file = Folder("evaluations") + "/other-app.vdx";
    {
        XData source(&app, 1, false);
        source.ApplyStudy(&writer);
        XLoader out(file.c_str(), XLOAD_SAVE);
        source.SetActiveStudy(&writer);
        ASSERT_EQ(out.Write(&source), XERR_NONE);
        ASSERT_EQ(out.Close(), 0);
    }
    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    // Answers the warning with OK in place of a user and keeps its text for the checks below.
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_OK);
    });
    SigningKeys::SetFolder(SV::String(keysA.c_str()));
    XData data(&app, 1, false);
    data.ApplyStudy(app.GetActiveStudy());
    ASSERT_EQ(app.LoadXData(&data, SV::String(file.c_str())), XERR_NONE);
    // Exactly one warning, asserted before the first element is read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("created by a different VEXA application"), std::string::npos);
    ASSERT_NE(data.GetStudyInfo().GetActiveStudy(), nullptr);
    // Both the entry and the current tag must have gone from the file's 1500 to 1000.
    EXPECT_EQ(data.GetStudyInfo().GetActiveStudy()->GetLoadTag(), 1000);
    EXPECT_EQ(data.GetStudyInfo().GetCurrentLoadTag(), 1000);
}

TEST_F(LoadTest, MissingFileFailsWithoutTouchingTheEvaluation)
{
    XData data(&app, 1, false);
    // A name set beforehand shows whether the failed load replaced it.
    data.SetFullName(SV::String("/before.vdx"));
    XERROR e = app.LoadXData(&data, SV::String("/no/such/folder/file.vdx"));
    EXPECT_NE(e, XERR_NONE);
    EXPECT_EQ(data.GetFullName(), SV::String("/before.vdx"));
    EXPECT_FALSE(data.IsSigned());
}

} // namespace VEXA_UNITY_ID
} // namespace
