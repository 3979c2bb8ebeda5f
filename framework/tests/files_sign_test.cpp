// The signing key as a setting of the installation: a new installation gets
// a key pair, a saved evaluation is signed with it and verifies here and
// with openssl, only this installation's and trusted keys verify, and a key
// file that other users could read gives no signer.

#include "base/persist/loader.h"
#include "base/persist/vexa_crypto.h"
#include "base/version.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;

bool VerifiesHere(const std::string& file, const std::string& keyFolder)
{
    XLoader reader(file.c_str(), XLOAD_LOAD);
    return SigningKeys(S(keyFolder)).Verify(reader);
}

// Saves an evaluation with that description; error boxes are collected.
// With `user`, its part asks for the user's own signature.
bool Save(const std::string& file, const char* description,
          std::vector<SV::String>* messages = nullptr, bool user = false,
          SV::String* signedBy = nullptr)
{
    SV::TestSupport::EnsureApplication();
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        if (messages) messages->push_back(m.aText);
        return short(SV::RET_OK);
    });
    Evaluation e;
    e.data.ChangeDescription(SV::String(description));
    e.Part()->value = 7;
    e.Part()->userSignature = user;
    const bool saved = SaveXDataCommand(e.data, S(file), SV::String()).Do();
    if (signedBy) *signedBy = e.data.GetSignedBy();
    return saved;
}

// The signer login the newest signature block verifies for, or "-".
std::string VerifiedSigner(const std::string& file)
{
    XLoader reader(file.c_str(), XLOAD_LOAD);
    SV::String login;
    return SigningKeys().VerifySigner(reader, &login) ? login.StdString() : std::string("-");
}

TEST(FilesSigning, NewInstallationGetsItsOwnKeyPair)
{
    // No key yet: a pair is made in a new folder of mode 0700, the private
    // key in an ini file of mode 0600 that openssl reads as PKCS#8; the
    // next start keeps that pair.
    Folder dir;
    std::string folder = dir / "config/Kolvane/Vexa";
    SigningKeys keys(S(folder));
    ASSERT_EQ(keys.EnsureKeyPair(), XERR_NONE);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder + "/signing.ini"), 0600u);
    VexaCrypto::PrivateKey key(S(folder));
    std::string hex = key.GetKey();
    WriteBytes(dir / "key.der", Unhex(hex));
    const VexaTest::ProgramResult text = VexaTest::RunProgram(
        {"openssl", "pkey", "-inform", "DER", "-in", dir / "key.der", "-noout", "-text"});
    EXPECT_NE(text.output.find("Private-Key: (2048 bit"), std::string::npos) << text;

    ASSERT_EQ(keys.EnsureKeyPair(), XERR_NONE);
    EXPECT_EQ(std::string(VexaCrypto::PrivateKey(S(folder)).GetKey()), hex);
    EXPECT_TRUE(keys.CreateSigner());
    EXPECT_EQ(keys.CreateVerifiers().size(), 1u);
}

TEST(FilesSigning, SavedEvaluationVerifiesHereAndWithOpenssl)
{
    // The save signs with the configured key; our verifier and openssl
    // accept the signature with the installation's public key and refuse
    // it with another key; a changed byte in the signed range fails both.
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    std::string file = dir / "plate.vdx";
    ASSERT_TRUE(Save(file, "plate 1"));
    EXPECT_EQ(ReadSignatureBlock(Bytes(file)).signer, XVersion::SoftwareTitle().StdString());
    EXPECT_TRUE(VerifiesHere(file, dir.Path()));
    EXPECT_TRUE(OpensslVerifies(file, TestKeys(0).publicHex, dir.Path()));
    EXPECT_FALSE(OpensslVerifies(file, TestKeys(1).publicHex, dir.Path()));

    std::string bytes = Bytes(file);
    size_t at = bytes.find("plate 1");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 6] = '2';
    WriteBytes(file, bytes);
    EXPECT_FALSE(VerifiesHere(file, dir.Path()));
    EXPECT_FALSE(OpensslVerifies(file, TestKeys(0).publicHex, dir.Path()));
}

TEST(FilesSigning, AnEvaluationThatAsksForItIsSignedWithTheLoggedInUsersOwnKey)
{
    // The signature block names the user; it verifies with that user's
    // public key only, looked up by the login it names. An evaluation that
    // does not ask for it, or a session without a user key, keeps the
    // installation's key.
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    SigningFolder signing(dir.Path());
    struct Session
    {
        Session()
        {
            SigningKeys::SetUserKeyLookup([](const SV::String& login) {
                return login == S("ada") ? std::vector<SV::String>{TestKeys(1).publicHex}
                                         : std::vector<SV::String>{};
            });
        }
        ~Session()
        {
            SigningKeys::ClearUserSigner();
            SigningKeys::SetUserKeyLookup({});
        }
    } session;
    const std::string title = XVersion::SoftwareTitle().StdString();
    const std::string plain = dir / "plain.vdx", own = dir / "own.vdx", none = dir / "none.vdx";
    ASSERT_TRUE(Save(none, "no user key yet", nullptr, true));
    SigningKeys::SetUserSigner(S("ada"), S("Ada Lovelace"),
                               std::shared_ptr<const MessageSigner>(
                                   VexaCrypto::CreateSigner(TestKeys(1).privateHex.GetStr())));
    SV::String signedBy;
    ASSERT_TRUE(Save(plain, "plate", nullptr, false, &signedBy));
    EXPECT_EQ(signedBy.StdString(), SigningKeys::INSTALLATION);
    ASSERT_TRUE(Save(own, "plate", nullptr, true, &signedBy));
    EXPECT_EQ(signedBy.StdString(), "ada");

    EXPECT_EQ(ReadSignatureBlock(Bytes(plain)).signer, title);
    EXPECT_EQ(ReadSignatureBlock(Bytes(none)).signer, title);
    EXPECT_EQ(ReadSignatureBlock(Bytes(own)).signer, title + " / user ada");
    EXPECT_TRUE(OpensslVerifies(own, TestKeys(1).publicHex, dir.Path()));
    EXPECT_FALSE(OpensslVerifies(own, TestKeys(0).publicHex, dir.Path()));
    EXPECT_EQ(VerifiedSigner(plain), SigningKeys::INSTALLATION);
    EXPECT_EQ(VerifiedSigner(none), SigningKeys::INSTALLATION);
    EXPECT_EQ(VerifiedSigner(own), "ada");
    EXPECT_FALSE(VerifiesHere(own, dir.Path())) << "not with the installation's keys";

    // The user's signature under another name verifies for nobody.
    std::string bytes = Bytes(own);
    const size_t at = bytes.find(" / user ada");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 10] = 'b';
    WriteBytes(dir / "renamed.vdx", bytes);
    EXPECT_EQ(VerifiedSigner(dir / "renamed.vdx"), "-");
    // Without the user's public key it does not verify.
    SigningKeys::SetUserKeyLookup({});
    EXPECT_EQ(VerifiedSigner(own), "-");
}

TEST(FilesSigning, OnlyOwnAndTrustedKeysVerify)
{
    // A file signed by another installation verifies only once its public
    // key is listed as trusted; without any key nothing verifies.
    Folder other, own, empty;
    std::string file = other / "foreign.vdx";
    {
        InstallKeys(other.Path(), TestKeys(1));
        SigningFolder signing(other.Path());
        ASSERT_TRUE(Save(file, "foreign"));
    }
    InstallKeys(own.Path(), TestKeys(0));
    EXPECT_FALSE(VerifiesHere(file, own.Path()));
    EXPECT_TRUE(SigningKeys(S(empty.Path())).CreateVerifiers().empty());
    EXPECT_FALSE(VerifiesHere(file, empty.Path())) << "no verifier: not verified";

    SigningKeys keys(S(own.Path()));
    EXPECT_EQ(keys.AddTrustedKey("Lab 2", TestKeys(1).publicHex), XERR_NONE);
    EXPECT_EQ(Mode(own / "signing.ini"), 0600u);
    EXPECT_TRUE(VerifiesHere(file, own.Path()));
    EXPECT_TRUE(keys.CreateSigner()) << "the own private key survives the edit";
    EXPECT_NE(keys.AddTrustedKey("Lab 3", "30820122zz"), XERR_NONE);
    EXPECT_NE(keys.AddTrustedKey("A=B", TestKeys(1).publicHex), XERR_NONE);
    EXPECT_EQ(keys.CreateVerifiers().size(), 2u);
}

TEST(FilesSigning, KeyOthersCouldSeeOrChangeGivesNoSignerAndNoSave)
{
    // A private key file that group or others may read or write, a
    // symbolic link in its place, or a text that is no key: no signer, the
    // save fails with a message, the previous file stays as it was, and the
    // file is not taken over by a new key pair.
    struct Case
    {
        const char* what;
        unsigned mode;
        bool link;
        bool garbage;
    } cases[] = {
        {"group readable", 0640, false, false}, {"world readable", 0604, false, false},
        {"group writable", 0620, false, false}, {"symbolic link", 0600, true, false},
        {"not a key", 0600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir, real;
        KeyPair pair = TestKeys(0);
        if (c.garbage) pair.privateHex = "3082ABCD";
        if (c.link) {
            InstallKeys(real.Path(), pair);
            ASSERT_EQ(::symlink((real / "signing.ini").c_str(), (dir / "signing.ini").c_str()), 0);
        } else {
            InstallKeys(dir.Path(), pair, {}, c.mode);
        }
        SigningKeys keys(S(dir.Path()));
        SV::String problem;
        EXPECT_FALSE(keys.CreateSigner(&problem));
        EXPECT_FALSE(problem.IsEmpty());

        std::string file = dir / "kept.vdx";
        WriteBytes(file, "previous version");
        SigningFolder signing(dir.Path());
        std::vector<SV::String> messages;
        EXPECT_FALSE(Save(file, "new", &messages));
        EXPECT_EQ(Bytes(file), "previous version");
        EXPECT_FALSE(Exists(dir / "kept.vd~"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].StdString().find("cannot be saved signed"), std::string::npos);
        if (!c.garbage && !c.link) {
            EXPECT_EQ(Mode(dir / "signing.ini"), c.mode) << "left for the user to settle";
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
