// The users' signing keys: each user's key pair with the private half
// encrypted under the user's password, retired keys kept with their public
// half so that what they signed still verifies.

#include "app/user_database_format.h"

#include "framework/files/signing_keys.h"

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>

#include <cstring>

using namespace UserDb;

namespace UserDb {

// Rebuilds a key record from the bytes that Encode writes. Every length is checked against the
// data before it is used, so a cut or damaged record gives false. By then k may be partly filled,
// so callers must drop it on false, as the loops below do by skipping the record.
bool KeyRecord::Decode(const std::vector<unsigned char>& d, KeyRecord& k)
{
    if (d.size() < 36) return false;
    k.user = GetText(d.data(), 31);
    // State 2: current, issued by an administrator (older versions read
    // it as retired).
    const uint16_t state = Get16(&d[32]);
    // A state other than 0, 1 or 2 also reads as retired, so such a key can still verify but not
    // sign.
    k.current = state == 1 || state == 2;
    k.issued = state == 2;
    const size_t p = Get16(&d[34]);
    // With a public key of 64 hex digits, p is 64 and the record needs at least 36 + 64 = 100
    // bytes.
    if (36 + p > d.size()) return false;
    k.publicHex.assign(reinterpret_cast<const char*>(&d[36]), p);
    // A retired record ends with its public half; whatever follows it is ignored.
    if (!k.current) return true;
    size_t at = 36 + p;
    if (at + 4 + 16 + 12 + 4 > d.size()) return false;
    k.rounds = Get32(&d[at]);
    std::memcpy(k.salt, &d[at + 4], 16);
    std::memcpy(k.iv, &d[at + 20], 12);
    const size_t c = Get32(&d[at + 32]);
    at += 36;
    // The sealed text holds at least its 16-byte tag. The limit on rounds matters because Decrypt
    // runs PBKDF2 that many times, and a damaged count could stall a login.
    if (c < 16 || at + c > d.size() || k.rounds == 0 || k.rounds > MAX_ITERATIONS) return false;
    k.sealed.assign(reinterpret_cast<const char*>(&d[at]), c);
    return true;
}

std::vector<unsigned char> KeyRecord::Encode() const
{
    // Sized first and copied into: inserting at the end made GCC 12's
    // -O3 -Warray-bounds report a write beyond the 36 bytes.
    std::vector<unsigned char> d(36 + publicHex.size(), 0);
    PutText(d.data(), 32, user);
    Put16(&d[32], current ? (issued ? 2 : 1) : 0);
    Put16(&d[34], uint16_t(publicHex.size()));
    std::copy(publicHex.begin(), publicHex.end(), d.begin() + 36);
    // Retiring a key rests on this return: encoding with current unset leaves salt, IV and private
    // half out of the record, so they are gone once the record is stored.
    if (!current) return d;
    const size_t at = d.size();
    d.resize(at + 36, 0);
    Put32(&d[at], rounds);
    std::memcpy(&d[at + 4], salt, 16);
    std::memcpy(&d[at + 20], iv, 12);
    Put32(&d[at + 32], uint32_t(sealed.size()));
    d.insert(d.end(), sealed.begin(), sealed.end());
    return d;
}

std::vector<unsigned char> KeyRecord::Current(const SV::String& user, const std::string& publicHex,
                                              bool issued, const SV::String& password,
                                              const std::string& privateHex)
{
    KeyRecord k;
    k.user = user;
    k.current = true;
    k.issued = issued;
    k.publicHex = publicHex;
    k.rounds = EncodedPassword::GetIterations();
    // Encrypt reads user and rounds, so both must be set before this call.
    k.Encrypt(password, privateHex);
    return k.Encode();
}

void KeyRecord::Renew(const SV::String& password, const std::string& privateHex)
{
    rounds = EncodedPassword::GetIterations();
    issued = false;
    Encrypt(password, privateHex);
}

// Seals the private half under a key derived from the password. The login goes in as authenticated
// data, so a sealed key copied into another user's record does not open there, even with the same
// password.
void KeyRecord::Encrypt(const SV::String& password, const std::string& privateHex)
{
    CryptoPP::AutoSeededRandomPool rng;
    // Salt and IV are drawn anew for each encryption, as GCM loses its protection when a key and
    // IV pair is used twice.
    rng.GenerateBlock(salt, sizeof salt);
    rng.GenerateBlock(iv, sizeof iv);
    unsigned char key[32];
    Pbkdf2(password.GetStr(), salt, rounds, key);
    CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
    gcm.SetKeyWithIV(key, sizeof key, iv, sizeof iv);
    // GCM ciphertext is as long as its plaintext, so 16 more bytes hold the tag: 100 hex digits
    // give 116 bytes.
    sealed.assign(privateHex.size() + 16, '\0');
    auto* out = reinterpret_cast<CryptoPP::byte*>(sealed.data());
    gcm.EncryptAndAuthenticate(out, out + privateHex.size(), 16, iv, sizeof iv,
                               reinterpret_cast<const CryptoPP::byte*>(user.GetStr()), user.Len(),
                               reinterpret_cast<const CryptoPP::byte*>(privateHex.data()),
                               privateHex.size());
    CryptoPP::SecureWipeArray(key, sizeof key);
}

bool KeyRecord::Decrypt(const SV::String& password, std::string& privateHex) const
{
    // Retired records carry no private half. This return also keeps the subtraction of 16 below
    // from wrapping around.
    if (!current || sealed.size() < 16) return false;
    unsigned char key[32];
    Pbkdf2(password.GetStr(), salt, rounds, key);
    CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
    gcm.SetKeyWithIV(key, sizeof key, iv, sizeof iv);
    privateHex.assign(sealed.size() - 16, '\0');
    const auto* in = reinterpret_cast<const CryptoPP::byte*>(sealed.data());
    const bool ok = gcm.DecryptAndVerify(reinterpret_cast<CryptoPP::byte*>(privateHex.data()),
                                         in + privateHex.size(), 16, iv, sizeof iv,
                                         reinterpret_cast<const CryptoPP::byte*>(user.GetStr()),
                                         user.Len(), in, privateHex.size());
    CryptoPP::SecureWipeArray(key, sizeof key);
    // The decrypted text is written out before the tag is known to match, so a wrong password or
    // altered record would otherwise leave garbage with the caller.
    if (!ok) privateHex.clear();
    return ok;
}

} // namespace UserDb

// Hands out the user's private key. A result of 0 does not promise one: with an empty password, or
// in a certified database without a matching key, privateHex stays empty, so callers must test it.
int32_t XUserDatabase::UnlockSigningKey(const SV::String& name, const SV::String& password,
                                        SV::String& privateHex)
{
    privateHex = SV::String();
    if (password.IsEmpty()) return 0;
    XUserEntry entry;
    if (const int32_t r = SeekUserEntry(name, entry); r != 0) return r;
    // Only the user's own password opens (or makes) the user's key.
    if (!entry.GetEncodedPassword().Matches(password.GetStr())) return 61;
    std::vector<Record> records;
    if (const int32_t r = ReadRecords(records); r != 0) return Fail(r);
    const bool certified = !RootOf(records).empty();
    const Certificate certificate = certified ? CertificateOf(records, name) : Certificate();
    for (const Record& rec : records) {
        KeyRecord k;
        std::string hex;
        if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !k.current ||
            !(k.user == name) || !k.Decrypt(password, hex))
            continue;
        // In a certified database only the key the certificate names as
        // current signs.
        bool named = !certified;
        // In a certified database a key that the password opens is still passed over unless the
        // certificate lists its public half as not retired.
        for (const CertifiedKey& c : certificate.keys)
            named |= c.retired == 0 && c.publicHex.StdString() == k.publicHex;
        if (named) {
            privateHex = SV::String(hex.c_str());
            // A key an administrator issued is the user's from the first
            // login on: encrypted anew under the password, as a password
            // change does.
            if (k.issued) {
                // Rewrite passes its own list of records, so the key is found again by login and
                // public half. A failed rewrite is ignored: the key is usable now, and the record,
                // still marked as issued, is tried again at the next unlock.
                const std::string publicHex = k.publicHex;
                (void)Rewrite([&](std::vector<Record>& all) -> int32_t {
                    for (Record& r : all) {
                        KeyRecord mine;
                        if (r.tag != TAG_KEY || !KeyRecord::Decode(r.data, mine) || !mine.current ||
                            !(mine.user == name) || mine.publicHex != publicHex)
                            continue;
                        mine.Renew(password, hex);
                        r.data = mine.Encode();
                    }
                    return 0;
                });
            }
        }
        // The plain text is wiped for a key that was passed over too, before the search goes on.
        CryptoPP::SecureWipeBuffer(hex.data(), hex.size());
        if (named) return 0;
    }
    // A certified database never makes a key of its own: the
    // administrator issues it.
    if (certified) return 0;
    // No key yet (or none the password opens): a new one.
    return RekeySigningKey(name, nullptr, password) == 0
               ? UnlockSigningKey(name, password, privateHex)
               : error_;
}

// Carries the user's key over to a new password, or replaces it. Without an old password, or with
// one that does not open the key, the current key is retired and a new pair is made; an empty new
// password retires without making one.
int32_t XUserDatabase::RekeySigningKey(const SV::String& name, const SV::String* oldPassword,
                                       const SV::String& newPassword)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        bool kept = false;
        for (Record& rec : records) {
            KeyRecord k;
            if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !k.current ||
                !(k.user == name))
                continue;
            std::string privateHex;
            // One key at most is carried over; further current records of the login are retired
            // below.
            if (oldPassword && !kept && !newPassword.IsEmpty() &&
                k.Decrypt(*oldPassword, privateHex)) {
                // The same key under the new password.
                k.rounds = EncodedPassword::GetIterations();
                k.Encrypt(newPassword, privateHex);
                rec.data = k.Encode();
                CryptoPP::SecureWipeBuffer(privateHex.data(), privateHex.size());
                kept = true;
                continue;
            }
            // The public half stays in the record so that earlier signatures still verify.
            k.current = false;
            rec.data = k.Encode();
        }
        if (kept || newPassword.IsEmpty()) return 0;
        SV::String priv, pub;
        if (!SigningKeys::GenerateKeyPair(priv, pub, keyBits_)) return 10;
        KeyRecord k;
        k.user = name;
        k.current = true;
        k.publicHex = pub.StdString();
        k.rounds = EncodedPassword::GetIterations();
        k.Encrypt(newPassword, priv.StdString());
        Record rec;
        rec.tag = TAG_KEY;
        rec.data = k.Encode();
        // Appending keeps the newest key last, which GetPublicKeys relies on for its order.
        records.push_back(std::move(rec));
        return 0;
    });
}

// Lists the public halves for checking signatures. An unusable database gives an empty list, the
// same as a user without keys.
std::vector<SV::String> XUserDatabase::GetPublicKeys(const SV::String& name)
{
    std::vector<SV::String> keys;
    if (!IsOK() || CheckSeal() != 0) return keys;
    std::vector<Record> records;
    if (ReadRecords(records) != 0) return keys;
    // The current key first, then the retired ones, newest first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        KeyRecord k;
        if (it->tag != TAG_KEY || !KeyRecord::Decode(it->data, k) || !(k.user == name)) continue;
        const SV::String hex(k.publicHex.c_str());
        if (k.current)
            keys.insert(keys.begin(), hex);
        else
            keys.push_back(hex);
    }
    return keys;
}

// Changes just the list passed in; the caller has to store it.
void XUserDatabase::RetireKeys(std::vector<Record>& records, const SV::String& name)
{
    for (Record& rec : records) {
        KeyRecord k;
        if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !k.current ||
            !(k.user == name))
            continue;
        k.current = k.issued = false;
        rec.data = k.Encode();
    }
}

int32_t XUserDatabase::IssueKey(std::vector<Record>& records, const SV::String& name,
                                const SV::String& password, bool issued)
{
    SV::String priv, pub;
    // The pair is made before the old keys are retired, so a failure leaves the records untouched.
    if (!SigningKeys::GenerateKeyPair(priv, pub, keyBits_)) return 10;
    RetireKeys(records, name);
    std::string secret = priv.StdString();
    Record rec;
    rec.tag = TAG_KEY;
    rec.data = KeyRecord::Current(name, pub.StdString(), issued, password, secret);
    // Both plain copies, this one and priv, are overwritten once the record holds the encrypted
    // form.
    CryptoPP::SecureWipeBuffer(secret.data(), secret.size());
    for (uint16_t i = 0; i < priv.Len(); ++i)
        priv.SetChar(i, 0);
    records.push_back(std::move(rec));
    return 0;
}
