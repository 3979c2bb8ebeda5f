// The registration key, the root of what the user database trusts: its
// public half in the database certifies every user, each administrator
// holds its private half encrypted under the own password, and an
// administrator's session (the registrar) certifies the changes of the
// user management with it.

#include "app/user_database_format.h"

#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"

#include <cryptopp/misc.h>

#include <algorithm>

using namespace UserDb;

namespace {

struct Registrar
{
    SV::String login;
    std::string privateHex;
};

Registrar& TheRegistrar()
{
    static Registrar registrar;
    return registrar;
}

} // namespace

// The registration key's record: u16 length, the public key's hex, u32
// the moment it was made.
std::vector<unsigned char> UserDb::EncodeRoot(const std::string& publicHex, uint32_t made)
{
    std::vector<unsigned char> d(2 + publicHex.size() + 4, 0);
    Put16(d.data(), uint16_t(publicHex.size()));
    std::copy(publicHex.begin(), publicHex.end(), d.begin() + 2);
    Put32(&d[2 + publicHex.size()], made);
    return d;
}

bool UserDb::DecodeRoot(const std::vector<unsigned char>& d, std::string& publicHex)
{
    if (d.size() < 2 || size_t(Get16(d.data())) + 2 > d.size()) return false;
    publicHex.assign(reinterpret_cast<const char*>(&d[2]), Get16(d.data()));
    return !publicHex.empty();
}

void XUserDatabase::SetRegistrar(const SV::String& login, const SV::String& privateHex)
{
    ClearRegistrar();
    TheRegistrar().login = login;
    TheRegistrar().privateHex = privateHex.StdString();
}

void XUserDatabase::ClearRegistrar()
{
    Registrar& r = TheRegistrar();
    if (!r.privateHex.empty()) CryptoPP::SecureWipeBuffer(r.privateHex.data(), r.privateHex.size());
    r.privateHex.clear();
    r.login = SV::String();
}

bool XUserDatabase::HasRegistrar()
{
    return !TheRegistrar().privateHex.empty();
}

SV::String XUserDatabase::GetRegistrarLogin()
{
    return TheRegistrar().login;
}

std::unique_ptr<MessageSigner> XUserDatabase::CreateRegistrarSigner()
{
    if (!HasRegistrar()) return nullptr;
    return VexaCrypto::CreateSigner(TheRegistrar().privateHex.c_str());
}

const std::string& XUserDatabase::RegistrarKey() const
{
    return registrarKey_.empty() ? TheRegistrar().privateHex : registrarKey_;
}

SV::String XUserDatabase::RegistrarLogin() const
{
    return registrarKey_.empty() ? TheRegistrar().login : registrarLogin_;
}

void XUserDatabase::WipeRegistrar()
{
    if (!registrarKey_.empty())
        CryptoPP::SecureWipeBuffer(registrarKey_.data(), registrarKey_.size());
    registrarKey_.clear();
    registrarLogin_ = SV::String();
}

std::string XUserDatabase::RootOf(const std::vector<Record>& records)
{
    std::string publicHex;
    const Record* root = FindRecord(records, TAG_ROOT, nullptr);
    if (!root || !DecodeRoot(root->data, publicHex)) return std::string();
    return publicHex;
}

int32_t XUserDatabase::GrantRegistrationKey(std::vector<Record>& records, const SV::String& name,
                                            const SV::String& password)
{
    if (RegistrarKey().empty()) return NO_REGISTRAR;
    RevokeRegistrationKey(records, name);
    Record rec;
    rec.tag = TAG_ROOTKEY;
    rec.data = KeyRecord::Current(name, RootOf(records), false, password, RegistrarKey());
    records.push_back(std::move(rec));
    return 0;
}

void XUserDatabase::RevokeRegistrationKey(std::vector<Record>& records, const SV::String& name)
{
    std::erase_if(records, [&](const Record& r) {
        KeyRecord k;
        return r.tag == TAG_ROOTKEY && KeyRecord::Decode(r.data, k) && k.user == name;
    });
}

bool XUserDatabase::IsCertified()
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return false;
    return !RootOf(records).empty();
}

SV::String XUserDatabase::GetRegistrationKey()
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return SV::String();
    return SV::String(RootOf(records).c_str());
}

SV::String XUserDatabase::GetFingerprint()
{
    return SigningKeys::FingerprintOf(GetRegistrationKey());
}

int32_t XUserDatabase::UnlockRegistrationKey(const SV::String& name, const SV::String& password,
                                             SV::String& privateHex)
{
    privateHex = SV::String();
    std::vector<Record> records;
    if (!IsOK()) return Fail(11);
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    if (const int32_t r = ReadRecords(records); r != 0) return Fail(r);
    const std::string root = RootOf(records);
    KeyRecord k;
    const Record* copy = FindRecord(records, TAG_ROOTKEY, &name);
    std::string hex;
    if (root.empty() || !copy || !KeyRecord::Decode(copy->data, k) || !k.Decrypt(password, hex))
        return 0;
    // Only the private half of the registration key itself will do.
    const std::unique_ptr<MessageSigner> signer = VexaCrypto::CreateSigner(hex.c_str());
    const std::unique_ptr<MessageVerifier> verifier = VexaCrypto::CreateVerifier(root.c_str());
    const SV::String probe(VexaCrypto::Sha256Hex(root).c_str());
    if (signer && verifier && verifier->Verify(probe, signer->Sign(probe)))
        privateHex = SV::String(hex.c_str());
    CryptoPP::SecureWipeBuffer(hex.data(), hex.size());
    return 0;
}

int32_t XUserDatabase::Certify(std::vector<Record>& records, const SV::String& name,
                               const SV::String& password)
{
    // A new registration key, this administrator's copy of it, and the
    // certificate of every user as the database holds them now.
    SV::String priv, pub;
    if (!SigningKeys::GenerateKeyPair(priv, pub, keyBits_)) return 10;
    WipeRegistrar();
    registrarKey_ = priv.StdString();
    registrarLogin_ = name;
    for (uint16_t i = 0; i < priv.Len(); ++i)
        priv.SetChar(i, 0);
    std::erase_if(records, [](const Record& r) {
        return r.tag == TAG_ROOT || r.tag == TAG_ROOTKEY || r.tag == TAG_CERT;
    });
    Record root;
    root.tag = TAG_ROOT;
    root.data = EncodeRoot(pub.StdString(), Now());
    records.push_back(std::move(root));
    if (const int32_t r = GrantRegistrationKey(records, name, password); r != 0) return r;
    bool ownKey = false;
    for (const Record& rec : records) {
        KeyRecord k;
        ownKey |=
            rec.tag == TAG_KEY && KeyRecord::Decode(rec.data, k) && k.current && k.user == name;
    }
    if (!ownKey)
        if (const int32_t r = IssueKey(records, name, password, false); r != 0) return r;
    std::vector<SV::String> users;
    for (const Record& rec : records)
        if (rec.tag == TAG_USER) users.push_back(GetText(rec.data.data(), 31));
    for (const SV::String& user : users)
        if (const int32_t r = WriteCertificate(records, user); r != 0) return r;
    return 0;
}
