// Each save signed on its own, by its author, certified by the user
// registration: with the registry of a user database that certifies jdoe,
// mroe and their keys (the registration key's fingerprint in every save),
// one user cannot rewrite another's entries and sign them as his own, a
// retired key signs nothing dated after its retirement, an evaluation a
// certified user did not sign last is only read, a save does not make
// entries nobody vouched for verified, and another registration's saves
// are told.

#include "base/persist/vexa_crypto.h"
#include "base/progress.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/signing_keys.h"
#include "modules/audit-trail/glp_versions.h"
#include "modules/audit-trail/tests/glp_chain_fixture.h"
#include "modules/audit-trail/trail_chain.h"
#include "platform/win/kill_point.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::WriteBytes;

TEST_F(GlpChain, EverySaveIsSignedByItsAuthorAndVerifiesOnOpen)
{
    ThreeSaves();
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_TRUE(Unverified(data).empty());
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    AuditTrailFile& t = GlpWorld::Part(data)->GetTrail();
    std::vector<std::string> signers;
    SV::String identity;
    for (long n = 1; n <= t.GetEntryCount(); ++n) {
        ASSERT_NE(t.GoToEntry(n), XERR_READ);
        const AuditTrailEntry& e = t.GetCurrentEntry();
        if (!e.IsSigned()) continue;
        signers.push_back(e.GetSigner().StdString());
        EXPECT_EQ(e.GetCertifier(), registry->GetFingerprint());
        if (identity.IsEmpty()) identity = e.GetIdentity();
        EXPECT_EQ(e.GetIdentity(), identity) << "one identity throughout";
    }
    EXPECT_EQ(signers, (std::vector<std::string>{"jdoe", "mroe", "jdoe"}));
    EXPECT_EQ(identity.Len(), 32);
    GlpWorld::Close(data);
}

TEST_F(GlpChain, AnotherUsersEntryRewrittenAndSignedAsOnesOwnIsRefused)
{
    // jdoe opens the evaluation, rewrites mroe's reason in the history and
    // saves: the program signs the save and the file with jdoe's key. The
    // next open says which save no longer verifies.
    ThreeSaves();
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EditWorkingTrail(data, "mroe checked the standard", "jdoe checked the standard");
    ASSERT_TRUE(GlpWorld::Change(*data, "Saturation changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    w.messages.clear();
    EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
    EXPECT_NE(ErrorName().find("gel.vlf\nThe save of "), std::string::npos) << ErrorName();
    EXPECT_NE(ErrorName().find(") signed by Mary Roe (mroe) no longer verifies."),
              std::string::npos)
        << ErrorName();
}

TEST_F(GlpChain, AnEntryInAnotherUsersNameCoveredByOnesOwnSignatureIsRefused)
{
    // The entry's user changed to mroe (what jdoe wrote, now in mroe's
    // name) and jdoe's save signed anew over it: not mroe's signature.
    ThreeSaves();
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_TRUE(GlpWorld::Change(*data, "Saturation changed"));
    const std::string id("\x08\x00\x04\x00", 4);
    EditWorkingTrail(data, "John Doe" + id + "jdoe", "Mary Roe" + id + "mroe",
                     "Saturation changed");
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
    EXPECT_NE(ErrorName().find(" is not by jdoe, whose signature covers it"), std::string::npos)
        << ErrorName();
}

TEST_F(GlpChain, ARetiredKeySignsOnlyWhatIsDatedBeforeItsRetirement)
{
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    // The administrator sets jdoe's password: the key is retired now, a
    // new one issued.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const int64_t retired = int64_t(std::time(nullptr));
    registry->Certify("jdoe", "John Doe",
                      {{KeyOf(JDOE).publicHex, 0, retired}, {KeyOf(JDOE_NEXT).publicHex, 0, 0}});
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // What the retired key signed before still verifies; saved anew with
    // the new key, too.
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    GlpWorld::Close(data);
    // Someone who kept the retired key signs a later save with it.
    LogIn("jdoe", "John Doe", JDOE);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    EXPECT_NE(w.Open(file), XERR_NONE);
    LogIn("jdoe", "John Doe", JDOE_NEXT);
    EXPECT_NE(w.Open(file), XERR_NONE) << "whoever opens it";
}

TEST_F(GlpChain, AnEvaluationACertifiedUserDidNotSignLastIsOnlyRead)
{
    // Saved with the account's key (anyone on the account has it) over
    // jdoe's saves: opened read only, its entries no certified signature
    // covers unverified; a change and a save are refused, so no later save
    // makes them look verified.
    ThreeSaves();
    XData* data = nullptr;
    LogIn("jdoe", "John Doe", JDOE);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_TRUE(GlpWorld::Change(*data, "Saturation changed"));
    SigningKeys::ClearUserSigner();
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    LogIn("jdoe", "John Doe", JDOE);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("gel.vdx\nis not signed by a user whom the user registration "
                                 "certifies.\n\nIt is open for reading only"),
              std::string::npos)
        << w.messages[0];
    const long count = GlpWorld::Part(data)->GetTrail().GetEntryCount();
    EXPECT_EQ(Unverified(data).size(), 2u) << "the change and the save after jdoe's last";
    EXPECT_EQ(Unverified(data).back(), count);
    EXPECT_FALSE(GlpWorld::Change(*data, "Hue changed"));
    const std::string before = Bytes(file);
    EXPECT_FALSE(w.Save(*data, file));
    EXPECT_EQ(Bytes(file), before);
    GlpWorld::Close(data);
}

TEST_F(GlpChain, EntriesNobodyVouchedForStayUnverifiedInEveryLaterSave)
{
    // Saved before each save was signed: its entries stay unverified when
    // jdoe saves it again, and in the text export of the next open.
    GlpDocData::SetEarlierLinkForTests(true);
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    GlpDocData::SetEarlierLinkForTests(false);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_EQ(Unverified(data), (std::vector<long>{1, 2}));
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_EQ(Unverified(data), (std::vector<long>{1, 2}));
    EXPECT_EQ(GlpWorld::Part(data)->GetTrail().GetEntryCount(), 4);
    EXPECT_EQ(w.UnverifiedInExport(*data), 2u);
    GlpWorld::Close(data);
}

TEST_F(GlpChain, SavesCertifiedByAnotherRegistrationAreTold)
{
    // A database and its key replaced by a pair made elsewhere (its own
    // Administrator, the same jdoe and mroe with their keys): the
    // evaluation's own signature is jdoe's, whom both certify, but its
    // saves name another registration key. Opened read only, and so where
    // no registration certifies at all (the user database lists the same
    // keys).
    ThreeSaves();
    auto other = std::make_shared<TestRegistry>(OTHER_REGISTRATION);
    other->Certify("jdoe", "John Doe", {{KeyOf(JDOE).publicHex, 0, 0}});
    other->Certify("mroe", "Mary Roe", {{KeyOf(MROE).publicHex, 0, 0}});
    SigningKeys::SetUserKeyLookup([](const SV::String& login) {
        return std::vector<SV::String>{KeyOf(login == SV::String("mroe") ? MROE : JDOE).publicHex};
    });
    for (const bool none : {false, true}) {
        SCOPED_TRACE(none);
        SigningKeys::SetRegistry(none ? nullptr : other);
        SigningKeys::SetUserSigner(S("jdoe"), S("John Doe"), SignerOf(JDOE),
                                   none ? SV::String() : other->GetFingerprint());
        w.messages.clear();
        XData* data = nullptr;
        ASSERT_EQ(w.Open(file, &data), XERR_NONE);
        ASSERT_FALSE(w.messages.empty());
        EXPECT_NE(w.messages[0].find("gel.vdx\nis signed by users of another user registration"),
                  std::string::npos)
            << w.messages[0];
        EXPECT_FALSE(GlpWorld::Change(*data, "Hue changed")) << "read only";
        const std::string before = Bytes(file);
        EXPECT_FALSE(w.Save(*data, file));
        EXPECT_EQ(Bytes(file), before);
        GlpWorld::Close(data);
    }
    SigningKeys::SetUserKeyLookup({});
}

TEST_F(GlpChain, TakingUpAnOlderVersionAsksForItsReason)
{
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 1"));
    ASSERT_TRUE(w.Save(*data, file));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 2"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    std::filesystem::rename(w.dir / "gel.vd~", file);
    std::filesystem::rename(w.dir / "gel.vl~", trail);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_TRUE(GlpWorld::Part(data)->IsOlderVersion());
    w.confirmations.clear();
    w.reason = "the later version was wrong";
    ASSERT_TRUE(GlpWorld::Change(*data, "version 3"));
    ASSERT_FALSE(w.confirmations.empty());
    EXPECT_NE(w.confirmations[0].find("Older version of "), std::string::npos)
        << w.confirmations[0];
    AuditTrailFile& t = GlpWorld::Part(data)->GetTrail();
    (void)t.GoToEntry(t.GetEntryCount() - 1);
    EXPECT_EQ(t.GetCurrentEntry().GetReason().StdString(), "the later version was wrong");
    GlpWorld::Close(data);
}

TEST_F(GlpChain, WhatHappensToTheVersionBookIsToldAndTheOlderPairOnlyRead)
{
    // Two versions saved; the older pair put back in the evaluation's
    // place. With the book as it is, the older version is told; with the
    // book deleted, its older copy put back or its line removed, the book
    // is told and the evaluation read only; the older pair copied under
    // another name is told as the older version it is.
    const std::string book = w.dir / SigningKeys::VERSION_BOOK;
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 1"));
    ASSERT_TRUE(w.Save(*data, file));
    const std::string firstBook = Bytes(book);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 2"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string olderFile = Bytes(w.dir / "gel.vd~"), olderTrail = Bytes(w.dir / "gel.vl~");
    const std::string lastBook = Bytes(book);
    std::string noLine = lastBook;
    const size_t line = noLine.find("\n", noLine.find("[Evaluations]")) + 1;
    noLine.erase(line, noLine.find("\n", line) + 1 - line);
    struct Case
    {
        const char* what;
        std::function<void()> forge;
        std::string opened; // the evaluation opened
        const char* told;
    } cases[] = {
        {"the book as it is", [] {}, file, "is an older version than the one last saved"},
        {"the book deleted", [&] { std::remove(book.c_str()); }, file,
         "glp-versions.ini\nis missing."},
        {"its older copy put back", [&] { WriteBytes(book, firstBook); }, file,
         "glp-versions.ini\nhas been changed outside the program."},
        {"the evaluation's line removed", [&] { WriteBytes(book, noLine); }, file,
         "glp-versions.ini\nhas been changed outside the program."},
        {"the older pair copied under another name", [] {}, w.dir / "copy.vdx",
         "is an older version than the one last saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(book, lastBook);
        const std::string opened = c.opened;
        WriteBytes(opened, olderFile);
        WriteBytes(opened.substr(0, opened.size() - 3) + "vlf", olderTrail);
        c.forge();
        w.messages.clear();
        ASSERT_EQ(w.Open(opened, &data), XERR_NONE);
        ASSERT_FALSE(w.messages.empty());
        EXPECT_NE(w.messages[0].find(c.told), std::string::npos) << w.messages[0];
        w.yesNo = SV::RET_NO;
        EXPECT_FALSE(GlpWorld::Change(*data, "version 3")) << "read only";
        w.yesNo = SV::RET_YES;
        GlpWorld::Close(data);
    }
    // An administrator confirms the book: the evaluation opens again as the
    // older version it is.
    std::remove(book.c_str());
    WriteBytes(file, olderFile);
    WriteBytes(trail, olderTrail);
    SigningKeys::SetRegistrarSigner(S("Administrator"), SignerOf(REGISTRATION));
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
    ASSERT_FALSE(w.messages.empty());
    EXPECT_NE(w.messages[0].find("Confirm the book as it is now?"), std::string::npos)
        << w.messages[0];
    EXPECT_EQ(GlpVersionBook(S(w.settingsFile)).Check(), GlpVersionBook::BOOK_OK);
    GlpWorld::Close(data);
}

TEST_F(GlpChain, TheAdministratorWhoSetsGxpFirstStartsTheVersionBook)
{
    const GlpVersionBook book(S(w.settingsFile));
    for (const char* name : {SigningKeys::VERSION_BOOK, SigningKeys::VERSION_BOOK_KEY})
        std::remove((w.dir / name).c_str());
    ASSERT_EQ(book.Check(), GlpVersionBook::BOOK_NONE);
    w.doc->GetSettings()->SetModified(true);
    ASSERT_EQ(w.doc->WriteSettings(), XERR_NONE);
    EXPECT_EQ(book.Check(), GlpVersionBook::BOOK_NONE) << "a user starts none";
    SigningKeys::SetRegistrarSigner(S("Administrator"), SignerOf(REGISTRATION));
    w.doc->GetSettings()->SetModified(true);
    ASSERT_EQ(w.doc->WriteSettings(), XERR_NONE);
    SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
    EXPECT_EQ(book.Check(), GlpVersionBook::BOOK_OK);
}

TEST_F(GlpChain, AnUntouchedAutosaveCopyGivesTheWorkBackAndAChangedOneIsRefused)
{
    // jdoe's unsaved change is in the autosave copy when the program dies.
    // The copy is signed with jdoe's key: the recovery takes it up as it
    // is (the trail says so) and it is worked on and saved; a copy changed
    // since is refused.
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    data->SetChanged();
    w.app.AutoSaveData();
    const std::string copy = data->GetTempName().StdString();
    const std::string copyTrail = GlpDocData::TrailPathOf(S(copy)).StdString();
    const std::string kept = Bytes(copy), keptTrail = Bytes(copyTrail);
    GlpWorld::Close(data); // what the crash left behind, put back
    struct Case
    {
        const char* what;
        std::function<void()> forge;
        XERROR opened;
    } cases[] = {
        {"the copy's trail changed",
         [&] {
             std::string t = keptTrail;
             t.replace(t.rfind("Gamma changed"), 13, "Gamma chanGed");
             WriteBytes(copyTrail, t);
         },
         XERR_INTEGRITY},
        // The last byte flipped: it may be any byte, "0" among them.
        {"the copy changed",
         [&] {
             std::string changed = kept;
             changed.back() = char(changed.back() ^ 0x01);
             WriteBytes(copy, changed);
         },
         XERR_SIGNATURE},
        {"untouched", [] {}, XERR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(copy, kept);
        WriteBytes(copyTrail, keptTrail);
        c.forge();
        w.messages.clear();
        XData* recovered = nullptr;
        ASSERT_EQ(w.Open(copy, &recovered), c.opened);
        if (!recovered) continue;
        recovered->TakeOverCopy(S(copy));
        EXPECT_TRUE(w.messages.empty()) << w.messages.front();
        AuditTrailFile& t = GlpWorld::Part(recovered)->GetTrail();
        (void)t.GoToEntry(t.GetEntryCount());
        EXPECT_EQ(t.GetCurrentEntry().GetChange(0).text.StdString().rfind(
                      "Recovered from the autosave copy of ", 0),
                  0u);
        ASSERT_TRUE(GlpWorld::Change(*recovered, "Hue changed")) << "the work goes on";
        ASSERT_TRUE(w.Save(*recovered, file));
        GlpWorld::Close(recovered);
        ASSERT_EQ(w.Open(file, &recovered), XERR_NONE);
        EXPECT_TRUE(Unverified(recovered).empty());
        EXPECT_TRUE(w.messages.empty()) << w.messages.front();
        GlpWorld::Close(recovered);
    }
}

TEST_F(GlpChain, TheOutsideReaderVerifiesEverySaveWithTheCertifiedKeys)
{
    // trail_reader.py walks the trail with struct, hashes the bytes each
    // signed entry signs and asks openssl to verify its signature with the
    // keys the registry certifies; jdoe's rewrite of mroe's entry fails
    // mroe's save there too. It also takes the evaluation's trail link and
    // content digest from the evaluation file: the last save's signed entry
    // names that content, and not that of the save before it put in its
    // place.
    ThreeSaves();
    const std::string keys = w.dir / "keys.json";
    WriteBytes(keys, "{\"jdoe\": [\"" + KeyOf(JDOE).publicHex.StdString() + "\"], \"mroe\": [\"" +
                         KeyOf(MROE).publicHex.StdString() + "\"]}");
    const auto chain = [&] {
        std::vector<std::string> args{"chain"};
        for (const std::string& d : TrailDefaults())
            args.push_back(d);
        args.push_back(keys);
        args.push_back(trail);
        std::string error;
        std::vector<std::string> lines = RunPython("trail_reader.py", args, &error);
        EXPECT_FALSE(lines.empty()) << error;
        return lines;
    };
    std::vector<std::string> lines = chain();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    const std::string fingerprint = registry->GetFingerprint().StdString();
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_NE(lines[i].find(std::string(i == 1 ? " mroe" : " jdoe") + " verified " +
                                fingerprint + " "),
                  std::string::npos);
    }
    const auto bound = [&](const std::string& evaluation) {
        std::vector<std::string> args{"bound"};
        for (const std::string& d : TrailDefaults())
            args.push_back(d);
        for (const std::string& a : {keys, evaluation, trail})
            args.push_back(a);
        std::string error;
        std::vector<std::string> lines = RunPython("trail_reader.py", args, &error);
        EXPECT_EQ(lines.size(), 1u) << error;
        return lines.empty() ? error : lines[0];
    };
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].size() - 65, 1), " ")
            << "a content digest: " << lines[i];
    EXPECT_EQ(bound(file), "7 jdoe verified linked match");
    std::string earlier = Bytes(w.dir / "gel.vd~");
    PutLink(earlier, Bytes(file));
    const std::string forged = w.dir / "forged.vdx";
    WriteBytes(forged, earlier);
    EXPECT_EQ(bound(forged), "7 jdoe verified linked differs");
    std::string t = Bytes(trail);
    t.replace(t.find("mroe checked the standard"), 25, "jdoe checked the standard");
    WriteBytes(trail, t);
    lines = chain();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" jdoe verified "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" mroe failed "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" jdoe failed "), std::string::npos) << lines[2];
    EXPECT_EQ(bound(file), "7 jdoe failed unlinked match") << "the link names the bytes as saved";
}

// Opens an evaluation as the program's open command does: its information
// block, the GxP check, the study, then the evaluation.
class ProgramOpen : public OpenSaveXDataInterface
{
public:
    ProgramOpen() : OpenSaveXDataInterface(DynamicLibrary()) {}
    bool Open() override { return true; }
    bool OpenOneFile(const SV::String&, const SV::String&, unsigned short) override { return true; }
    bool SaveAs(XData&) override { return true; }
    bool SaveEvaluationAs(XData&) override { return true; }
    bool SaveEvaluation(XData&) override { return true; }
    XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                          unsigned flags) override
    {
        return LocalLoadEvaluationFile(data, file, studyId, flags);
    }
    XERROR Load(const SV::String&, const SV::String&, unsigned short, unsigned short,
                unsigned) override
    {
        return XERR_NONE;
    }
};

TEST_F(GlpChain, GxpSettingsChangedOutsideTheProgramAreToldAndKeepTheTrailChecked)
{
    // mroe's reason rewritten in the stored trail, and the GxP settings
    // changed by hand so that the study would no longer apply GxP support.
    // The program starts (the study reads its settings), jdoe logs in and
    // opens the evaluation as the program does.
    ThreeSaves();
    std::string bytes = Bytes(trail);
    const size_t at = bytes.find("mroe checked the standard");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "jdoe");
    WriteBytes(trail, bytes);
    const std::string settings = w.settingsFile, seal = settings + ".seal";
    const std::string book = w.dir / SigningKeys::VERSION_BOOK,
                      bookKey = w.dir / SigningKeys::VERSION_BOOK_KEY;
    const std::string sealedSettings = Bytes(settings), sealBytes = Bytes(seal),
                      bookBytes = Bytes(book), bookKeyBytes = Bytes(bookKey);
    const char* changed = "have been changed outside the program.";
    const char* unsealed = "are not sealed by an administrator.";
    struct Case
    {
        const char* what;
        std::function<void()> forge;
        const char* told; // the settings' warning, none where they stand
        bool glp;         // the study under GxP afterwards
        XERROR opened;    // what opening the evaluation gives
    } cases[] = {
        {"the settings as sealed", [] {}, nullptr, true, XERR_INTEGRITY},
        {"GxP support cleared", [&] { w.WriteStudySettings(GlpInfo::FINISH_BY_STOP); }, changed,
         true, XERR_INTEGRITY},
        {"another setting changed",
         [&] { w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS | GlpInfo::GLP_APPLIED); }, changed,
         true, XERR_INTEGRITY},
        {"the settings deleted", [&] { std::remove(settings.c_str()); }, changed, true,
         XERR_INTEGRITY},
        {"GxP support cleared and the seal deleted",
         [&] {
             w.WriteStudySettings(GlpInfo::FINISH_BY_STOP);
             std::remove(seal.c_str());
         },
         unsealed, true, XERR_INTEGRITY},
        // With the seal and the version book gone as well the settings read
        // as a fresh installation's: the GxP evaluation is refused.
        {"GxP support cleared, the seal and the book deleted",
         [&] {
             w.WriteStudySettings(GlpInfo::FINISH_BY_STOP);
             for (const std::string& name : {seal, book, bookKey})
                 std::remove(name.c_str());
         },
         nullptr, false, XERR_GXP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(settings, sealedSettings);
        WriteBytes(seal, sealBytes);
        WriteBytes(book, bookBytes);
        WriteBytes(bookKey, bookKeyBytes);
        c.forge();
        w.messages.clear();
        (void)w.study->InitGlp(S(w.dir.Path()));
        (void)w.study->SetGlpMode(0x4, true);
        w.LogIn("jdoe", "John Doe", 2);
        const std::string told =
            c.told ? "The GxP settings\n" + settings + "\n" + c.told : std::string();
        if (c.told) {
            ASSERT_EQ(w.messages.size(), 1u);
            EXPECT_EQ(w.messages[0], told + "\n\nGxP support stays applied to the study until an "
                                            "administrator saves its GxP settings.");
        } else {
            EXPECT_TRUE(w.messages.empty()) << w.messages[0];
        }
        EXPECT_EQ(w.study->IsGlp(), c.glp);
        EXPECT_EQ(w.linked, c.glp);
        ProgramOpen open;
        auto* data = new XData(&w.app, 1, false);
        EXPECT_EQ(open.LoadEvaluation(data, S(file), 0, 0), c.opened);
        GlpWorld::Close(data);
    }
    // An administrator holding the registration key seals the settings as
    // they are, with GxP support applied; openssl checks the seal with the
    // registration key.
    const auto outside = [&] {
        std::string error;
        const std::vector<std::string> lines =
            RunPython("trail_reader.py",
                      {"seal", KeyOf(REGISTRATION).publicHex.StdString(), settings, seal}, &error);
        EXPECT_FALSE(lines.empty()) << error;
        return lines;
    };
    WriteBytes(settings, sealedSettings);
    WriteBytes(seal, sealBytes);
    EXPECT_EQ(outside(), std::vector<std::string>{"sealed"});
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP);
    EXPECT_EQ(outside(), std::vector<std::string>{"changed"});
    SigningKeys::SetRegistrarSigner(S("Administrator"), SignerOf(REGISTRATION));
    w.messages.clear();
    w.LogIn("Administrator", "Administrator", 1);
    SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("Seal the settings as they are now, with GxP support applied?"),
              std::string::npos)
        << w.messages[0];
    EXPECT_EQ(GlpSettingsSeal(S(settings)).Check(), GlpSettingsSeal::SEAL_OK);
    EXPECT_EQ(outside(), std::vector<std::string>{"sealed"});
    w.messages.clear();
    w.LogIn("jdoe", "John Doe", 2);
    EXPECT_TRUE(w.messages.empty()) << w.messages[0];
    EXPECT_TRUE(w.linked);
    EXPECT_TRUE(w.doc->GetSettings()->HasFlag(GlpInfo::GLP_APPLIED));
}

TEST_F(GlpChain, AKillWhileTheSettingsAreWrittenLeavesTheOldPairOrTheNew)
{
    // An administrator saves changed GxP settings; the program is killed at
    // each changing file operation in turn. Afterwards the settings are the
    // old ones or the new ones, sealed as they are, and the next login says
    // nothing.
    const std::string settings = w.settingsFile;
    const std::string before = Bytes(settings), seal = Bytes(settings + ".seal");
    int killed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 100);
        WriteBytes(settings, before);
        WriteBytes(settings + ".seal", seal);
        std::remove((settings + ".seal+").c_str());
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            XProgress::SetFactory(nullptr);
            SigningKeys::SetRegistrarSigner(S("Administrator"), SignerOf(REGISTRATION));
            w.doc->GetSettings()->SetFlag(GlpInfo::FINISH_BY_SAVE, true);
            w.doc->GetSettings()->SetModified(true);
            if (w.doc->WriteSettings() != XERR_NONE) _exit(3);
        });
        ASSERT_GE(r, 0) << "the child failed otherwise";
        EXPECT_EQ(GlpSettingsSeal(S(settings)).Check(), GlpSettingsSeal::SEAL_OK);
        w.messages.clear();
        w.LogIn("jdoe", "John Doe", 2);
        EXPECT_TRUE(w.messages.empty()) << w.messages.front();
        EXPECT_TRUE(w.linked);
        EXPECT_EQ(w.doc->GetSettings()->HasFlag(GlpInfo::FINISH_BY_SAVE), Bytes(settings) != before)
            << "the new settings, or the old";
        if (r == 0) break;
        ++killed;
    }
    EXPECT_GE(killed, 3);
}

} // namespace VEXA_UNITY_ID
} // namespace
