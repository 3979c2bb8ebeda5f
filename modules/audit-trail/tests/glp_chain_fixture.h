#pragma once
// A user registration for the GxP tests: the registry of a user database
// that certifies jdoe and mroe with their keys (the registration key's
// fingerprint in every save), the GxP settings sealed and the version book
// started by its administrator, and the saves of jdoe, mroe and jdoe
// again that the tests attack.

#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"
#include "modules/audit-trail/glp_versions.h"
#include "modules/audit-trail/tests/glp_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glptest {

using filestest::Bytes;
using filestest::WriteBytes;

struct Key
{
    SV::String privateHex, publicHex;
};

// Keys of 1024 bits, made once: jdoe's, jdoe's next, mroe's, a forger's,
// and two registration keys.
inline const Key& KeyOf(int which)
{
    static std::map<int, Key> keys;
    Key& k = keys[which];
    if (k.privateHex.IsEmpty()) SigningKeys::GenerateKeyPair(k.privateHex, k.publicHex, 1024);
    return k;
}
enum : int
{
    JDOE = 1,
    JDOE_NEXT = 2,
    MROE = 3,
    FORGER = 4,
    REGISTRATION = 5,
    OTHER_REGISTRATION = 6
};

inline std::shared_ptr<const MessageSigner> SignerOf(int key)
{
    return std::shared_ptr<const MessageSigner>(
        VexaCrypto::CreateSigner(KeyOf(key).privateHex.GetStr()).release());
}

// The users a registration key certifies.
class TestRegistry : public SigningKeys::Registry
{
public:
    explicit TestRegistry(int key) : m_key(key) {}
    SigningKeys::CertifiedUser Lookup(const SV::String& login) const override
    {
        const auto it = users.find(login.StdString());
        return it == users.end() ? SigningKeys::CertifiedUser() : it->second;
    }
    SV::String GetKey() const override { return KeyOf(m_key).publicHex; }
    void Certify(const char* login, const char* name, std::vector<SigningKeys::CertifiedKey> keys)
    {
        SigningKeys::CertifiedUser u;
        u.certified = true;
        u.fullName = S(name);
        u.keys = std::move(keys);
        users[login] = u;
    }
    std::map<std::string, SigningKeys::CertifiedUser> users;

private:
    int m_key;
};

class GlpChain : public TrailTest
{
protected:
    explicit GlpChain(const GlpStudy& study = GlpStudy::Densitometry2D()) : w({}, study) {}

    void SetUp() override
    {
        TrailTest::SetUp();
        registry = std::make_shared<TestRegistry>(REGISTRATION);
        registry->Certify("jdoe", "John Doe", {{KeyOf(JDOE).publicHex, 0, 0}});
        registry->Certify("mroe", "Mary Roe", {{KeyOf(MROE).publicHex, 0, 0}});
        SigningKeys::SetRegistry(registry);
        // The settings sealed and the version book started by an
        // administrator.
        w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
        ASSERT_TRUE(GlpSettingsSeal(S(w.settingsFile))
                        .Write(SignerOf(REGISTRATION).get(), S("Administrator")));
        w.Relink();
        ASSERT_TRUE(GlpVersionBook(S(w.settingsFile))
                        .Start(SignerOf(REGISTRATION).get(), S("Administrator")));
    }
    void TearDown() override
    {
        SigningKeys::ClearUserSigner();
        SigningKeys::SetRegistry(nullptr);
    }
    // The user logs in: the session signs with that key, certified by the
    // registration key the registry has.
    void LogIn(const char* login, const char* name, int key)
    {
        w.LogIn(login, name, 2);
        SigningKeys::SetUserSigner(S(login), S(name), SignerOf(key), registry->GetFingerprint());
    }
    // jdoe starts and saves, mroe changes with a reason and saves, jdoe
    // changes and saves again.
    void ThreeSaves()
    {
        LogIn("jdoe", "John Doe", JDOE);
        XData* data = w.NewEvaluation(w.Image("gel.tif"));
        ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
        ASSERT_TRUE(w.Save(*data, file));
        GlpWorld::Close(data);
        const struct
        {
            const char *login, *name;
            int key;
            const char *reason, *change;
        } later[] = {{"mroe", "Mary Roe", MROE, "mroe checked the standard", "Gamma changed"},
                     {"jdoe", "John Doe", JDOE, "typing error", "Brightness changed"}};
        for (const auto& save : later) {
            LogIn(save.login, save.name, save.key);
            w.reason = save.reason;
            ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
            ASSERT_TRUE(GlpWorld::Change(*data, save.change));
            ASSERT_TRUE(w.Save(*data, file));
            GlpWorld::Close(data);
        }
        w.messages.clear();
    }
    std::vector<long> Unverified(XData* data)
    {
        AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
        std::vector<long> marked;
        for (long n = 1; n <= trail.GetEntryCount(); ++n)
            if (trail.GetEntryMarks(n) & AuditTrailEntry::MARK_UNVERIFIED) marked.push_back(n);
        return marked;
    }
    // The same length, the last `from` (before `before`, when given) in the
    // working trail of the open evaluation replaced by `to`, as an editor
    // of the file would.
    static void EditWorkingTrail(XData* data, const std::string& from, const std::string& to,
                                 const std::string& before = {})
    {
        AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
        const std::string name = trail.GetFileName().StdString();
        ASSERT_EQ(trail.Close(), XERR_NONE);
        std::string bytes = Bytes(name);
        const size_t at =
            bytes.rfind(from, before.empty() ? std::string::npos : bytes.rfind(before));
        ASSERT_NE(at, std::string::npos) << from;
        ASSERT_EQ(from.size(), to.size());
        bytes.replace(at, from.size(), to);
        WriteBytes(name, bytes);
        ASSERT_EQ(trail.Open(), XERR_NONE);
    }
    std::string ErrorName() { return w.app.GetLoadErrorFile().StdString(); }

    GlpWorld w;
    std::shared_ptr<TestRegistry> registry;
    const std::string file = w.dir / "gel.vdx";
    const std::string trail = w.dir / "gel.vlf";
};

} // namespace glptest
