// The users' certificates: what the registration key signs of each user
// (login, full name, level, every key with the moments it was issued and
// retired), and the changes of the user management, each of which
// certifies what it changes.

#include "app/user_database_format.h"

#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace UserDb;

namespace {

// Written as line one of every body and compared whole when one is read. With any other text here,
// ParseCertificateBody turns down the certificates already stored.
const char CERTIFICATE_HEAD[] = "VEXA user certificate 1";

} // namespace

// The text a certificate signs: its head, then one "name=value" line each
// for the login, the full name, the level, every key ("<public key hex>
// <issued> <retired>", seconds since 1970 UTC, retired 0 for the current
// key) and the certification ("<moment> <certifying login>").
std::string UserDb::CertificateBody(const XUserDatabase::Certificate& c)
{
    // ParseCertificateBody finds login, name and level by line position and takes the keys as one
    // run before the last line, so the order here has to stay in step with it. Every line needs
    // its closing newline, since the parser refuses a body whose last line lacks one.
    std::string b = std::string(CERTIFICATE_HEAD) + "\n";
    b += "login=" + c.login.StdString() + "\n";
    b += "name=" + c.fullName.StdString() + "\n";
    b += "level=" + std::to_string(c.level) + "\n";
    for (const XUserDatabase::CertifiedKey& k : c.keys)
        b += "key=" + k.publicHex.StdString() + " " + std::to_string(k.issued) + " " +
             std::to_string(k.retired) + "\n";
    b += "certified=" + std::to_string(c.moment) + " " + c.certifier.StdString() + "\n";
    return b;
}

// Splits the body into lines and reads them by position, and returns false at the first one that
// does not fit. By then c may be partly filled, and keys are appended to those it has, so callers
// pass a fresh Certificate and use it only on true.
bool UserDb::ParseCertificateBody(const std::string& body, XUserDatabase::Certificate& c)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < body.size()) {
        const size_t end = body.find('\n', from);
        if (end == std::string::npos) return false;
        lines.push_back(body.substr(from, end - from));
        from = end + 1;
    }
    // Five lines are the least a body can have: head, login, name, level and certification, for a
    // user without a key.
    if (lines.size() < 5 || lines.front() != CERTIFICATE_HEAD) return false;
    const auto value = [&](size_t i, const char* name, std::string& out) {
        const std::string prefix = std::string(name) + "=";
        if (i >= lines.size() || lines[i].compare(0, prefix.size(), prefix) != 0) return false;
        out = lines[i].substr(prefix.size());
        return true;
    };
    std::string text;
    if (!value(1, "login", text)) return false;
    c.login = SV::String(text);
    if (!value(2, "name", text)) return false;
    c.fullName = SV::String(text);
    if (!value(3, "level", text) || text.empty() || text.size() > 5) return false;
    c.level = short(std::atoi(text.c_str()));
    size_t i = 4;
    // Stops at the first line that is not a key, which leaves i on the certification line.
    for (; i < lines.size() && value(i, "key", text); ++i) {
        XUserDatabase::CertifiedKey k;
        char hex[4096] = {};
        unsigned long issued = 0, retired = 0;
        // The length check comes first so that the %4095s below can never cut a key short. Fewer
        // than three fields also refuse the body, so a key line always carries both moments.
        if (text.size() >= sizeof hex ||
            std::sscanf(text.c_str(), "%4095s %lu %lu", hex, &issued, &retired) != 3)
            return false;
        k.publicHex = SV::String(hex);
        k.issued = uint32_t(issued);
        k.retired = uint32_t(retired);
        c.keys.push_back(k);
    }
    if (!value(i, "certified", text) || i + 1 != lines.size()) return false;
    // Split at the first blank only: the moment has none, while the certifying login after it may
    // contain blanks.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    c.moment = uint32_t(std::strtoul(text.substr(0, blank).c_str(), nullptr, 10));
    c.certifier = SV::String(text.substr(blank + 1));
    return true;
}

// A certificate record: u32 length and the body, u16 length and the
// signature's hex.
std::vector<unsigned char> UserDb::EncodeCertificate(const std::string& body,
                                                     const std::string& signature)
{
    // A body of 300 bytes and a signature of 512 give 4 + 300 + 2 + 512 = 818 bytes: the body at
    // 4, the signature's length at 304, the signature at 306. That length is a u16, so a signature
    // may have at most 65535 characters.
    std::vector<unsigned char> d(4 + body.size() + 2 + signature.size(), 0);
    Put32(d.data(), uint32_t(body.size()));
    std::copy(body.begin(), body.end(), d.begin() + 4);
    Put16(&d[4 + body.size()], uint16_t(signature.size()));
    std::copy(signature.begin(), signature.end(), d.begin() + 4 + std::ptrdiff_t(body.size()) + 2);
    return d;
}

bool UserDb::DecodeCertificate(const std::vector<unsigned char>& d, std::string& body,
                               std::string& signature)
{
    // The two length fields alone take 6 bytes. Without this check the subtraction below would
    // wrap around for a shorter record and let any length through.
    if (d.size() < 6) return false;
    const size_t n = Get32(d.data());
    if (n > d.size() - 6) return false;
    const size_t m = Get16(&d[4 + n]);
    // The lengths must account for the record to the last byte, so a record with spare bytes at
    // its end is refused as well as one cut short.
    if (4 + n + 2 + m != d.size()) return false;
    body.assign(reinterpret_cast<const char*>(&d[4]), n);
    signature.assign(reinterpret_cast<const char*>(&d[4 + n + 2]), m);
    return true;
}

// Searches from the end, so the last certificate of the login decides. Records that do not parse
// or name another login are passed over, but a bad signature on the login's own certificate ends
// the search: an earlier one is not taken in its place. Without a registration key the result is
// false and out is empty.
bool XUserDatabase::ReadCertificate(const std::vector<Record>& records, const SV::String& name,
                                    Certificate& out)
{
    out = Certificate();
    const std::string root = RootOf(records);
    if (root.empty()) return false;
    const std::unique_ptr<MessageVerifier> verifier = VexaCrypto::CreateVerifier(root.c_str());
    if (!verifier) return false;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        std::string body, signature;
        Certificate c;
        if (it->tag != TAG_CERT || !DecodeCertificate(it->data, body, signature) ||
            !ParseCertificateBody(body, c) || !(c.login == name))
            continue;
        // The signature is over the hex text of the body's SHA-256, as WriteCertificate signs it.
        // The stored bytes are hashed, not a body built again from the parsed fields.
        if (!verifier->Verify(SV::String(VexaCrypto::Sha256Hex(body).c_str()),
                              SV::String(signature.c_str())))
            return false;
        out = c;
        out.valid = true;
        return true;
    }
    return false;
}

// Adds the comparison with the user's record to what ReadCertificate checks. A login without a
// user record, such as a deleted one, keeps its certificate valid, so its keys can still be looked
// up.
XUserDatabase::Certificate XUserDatabase::CertificateOf(const std::vector<Record>& records,
                                                        const SV::String& name)
{
    Certificate c;
    if (!ReadCertificate(records, name, c)) return Certificate();
    // The user's record says what the certificate says: a level or a name
    // changed outside the program fails it.
    if (const Record* user = FindRecord(records, TAG_USER, &name)) {
        const XUserEntry e = EntryOf(user->data);
        if (e.GetUserLevel() != c.level || !(e.GetFullName() == c.fullName)) return Certificate();
    }
    return c;
}

// Builds the login's certificate from the records as they stand, so callers first make all their
// changes to the user and key records and call this last. Name and level come from the user
// record; once that is gone they are carried over from the previous certificate.
int32_t XUserDatabase::WriteCertificate(std::vector<Record>& records, const SV::String& name)
{
    const std::unique_ptr<MessageSigner> signer =
        RegistrarKey().empty() ? nullptr : VexaCrypto::CreateSigner(RegistrarKey().c_str());
    if (!signer) return NO_REGISTRAR;
    const uint32_t now = Now();
    // Stays empty when there is no certificate or it does not verify; every key then counts as
    // issued now.
    Certificate previous;
    (void)ReadCertificate(records, name, previous);
    Certificate c;
    c.login = name;
    c.fullName = previous.fullName;
    c.level = previous.level;
    if (const Record* user = FindRecord(records, TAG_USER, &name)) {
        const XUserEntry e = EntryOf(user->data);
        c.fullName = e.GetFullName();
        c.level = e.GetUserLevel();
    }
    const auto known = [&](const std::string& hex) -> const CertifiedKey* {
        for (const CertifiedKey& k : previous.keys)
            if (k.publicHex.StdString() == hex) return &k;
        return nullptr;
    };
    // The keys the user has had: what the previous certificate said of
    // them; a key retired since then retired now, a new one issued now.
    for (const Record& rec : records) {
        KeyRecord k;
        if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !(k.user == name)) continue;
        CertifiedKey ck;
        ck.publicHex = SV::String(k.publicHex.c_str());
        if (const CertifiedKey* p = known(k.publicHex)) {
            ck.issued = p->issued;
            ck.retired = p->retired;
        } else {
            ck.issued = now;
        }
        // If a key issued at 1000 is replaced at 5000, its record is no longer current and gets
        // retired 5000, while the new key gets issued 5000 and retired 0. A certificate written at
        // 9000 finds 5000 already set for the old key and leaves it.
        if (!k.current && ck.retired == 0) ck.retired = now;
        if (k.current) ck.retired = 0;
        c.keys.push_back(ck);
    }
    c.moment = now;
    c.certifier = RegistrarLogin();
    const std::string body = CertificateBody(c);
    const SV::String signature = signer->Sign(SV::String(VexaCrypto::Sha256Hex(body).c_str()));
    if (signature.IsEmpty()) return 10;
    // The old certificates go only after signing has succeeded, and they go whether or not they
    // verify, so one per login remains.
    std::erase_if(records, [&](const Record& r) {
        std::string b, sig;
        Certificate other;
        return r.tag == TAG_CERT && DecodeCertificate(r.data, b, sig) &&
               ParseCertificateBody(b, other) && other.login == name;
    });
    Record rec;
    rec.tag = TAG_CERT;
    rec.data = EncodeCertificate(body, signature.StdString());
    records.push_back(std::move(rec));
    return 0;
}

// A file error, a seal that does not fit and a missing certificate all give the same result with
// valid false; the caller cannot tell them apart here.
XUserDatabase::Certificate XUserDatabase::GetCertificate(const SV::String& name)
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return Certificate();
    return CertificateOf(records, name);
}

int32_t XUserDatabase::CertifyDatabase(const SV::String& name, const SV::String& password)
{
    XUserEntry entry;
    if (const int32_t r = SeekUserEntry(name, entry); r != 0) return r;
    // Checked before IsCertified, so a wrong password gives 61 even when the database is already
    // certified and nothing would be done.
    if (entry.GetUserLevel() > 1 || !entry.GetEncodedPassword().Matches(password.GetStr()))
        return 61;
    if (IsCertified()) return 0;
    const int32_t r =
        Rewrite([&](std::vector<Record>& records) { return Certify(records, name, password); });
    // The key made for the failed rebuild is not in the file. If it were kept, RegistrarKey would
    // prefer it to the session's and later changes would be signed with a key the database does
    // not have.
    if (r != 0) WipeRegistrar();
    return r;
}

int32_t XUserDatabase::AddUser(const XUserEntry& entry, const SV::String& password)
{
    const SV::String name = entry.GetUserName();
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        XUserEntry::FileBuffer buffer;
        entry.Encode(buffer);
        Record r;
        r.tag = TAG_USER;
        r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
        // The new record goes right behind the last user record, or to the front when there is
        // none, which keeps it ahead of the key and certificate records that follow the users.
        auto it = records.begin();
        for (auto i = records.begin(); i != records.end(); ++i)
            if (i->tag == TAG_USER) it = i + 1;
        records.insert(it, std::move(r));
        if (RootOf(records).empty()) return 0;
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        // A key is encrypted under the password, so a user added with an empty one gets none, and
        // the certificate below then lists no keys.
        if (!password.IsEmpty()) {
            if (const int32_t e = IssueKey(records, name, password, true); e != 0) return e;
            if (entry.GetUserLevel() <= 1)
                if (const int32_t e = GrantRegistrationKey(records, name, password); e != 0)
                    return e;
        }
        return WriteCertificate(records, name);
    });
}

int32_t XUserDatabase::ModifyUser(const XUserEntry& entry)
{
    const SV::String name = entry.GetUserName();
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        bool found = false;
        for (Record& r : records)
            if (r.tag == TAG_USER && GetText(r.data.data(), 31) == name) {
                XUserEntry::FileBuffer buffer;
                entry.Encode(buffer);
                r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
                found = true;
            }
        if (!found) return 60;
        if (RootOf(records).empty()) return 0;
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        // From level 2 on the user is no administrator and loses the copy of the registration key.
        // Raising a user to level 0 or 1 grants no copy here, as there is no password to encrypt
        // it under.
        if (entry.GetUserLevel() > 1) RevokeRegistrationKey(records, name);
        return WriteCertificate(records, name);
    });
}

int32_t XUserDatabase::ChangeUserPassword(const SV::String& name, const SV::String* oldPassword,
                                          const SV::String& newPassword, XUserEntry* changed)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        // Points into the vector, so it must not be used once a step below may have added records;
        // its last use is writing the entry back.
        Record* user = nullptr;
        for (Record& r : records)
            if (r.tag == TAG_USER && GetText(r.data.data(), 31) == name) user = &r;
        if (!user) return 60;
        XUserEntry entry = EntryOf(user->data);
        if (oldPassword && !entry.GetEncodedPassword().Matches(oldPassword->GetStr())) return 61;
        const EncodedPassword stored = entry.GetEncodedPassword();
        // The stored form itself is handed over as the old password, because a reset does not know
        // the typed one. Only the low 16 bits are the error; the high word is a detail, so 67 <<
        // 16 alone counts as success.
        if (const int32_t r = entry.ChangePassword(stored, newPassword.GetStr()); (r & 0xFFFF) != 0)
            return r;
        XUserEntry::FileBuffer b;
        entry.Encode(b);
        user->data.assign(b.bytes, b.bytes + sizeof b.bytes);
        // Filled before the rebuild is written, so the caller may rely on it only when the method
        // returns 0.
        if (changed) *changed = entry;
        const bool certified = !RootOf(records).empty();
        if (oldPassword && !newPassword.IsEmpty()) {
            // The same keys under the new password: the user's signing key
            // and an administrator's copy of the registration key.
            for (Record& rec : records) {
                // Records the old password does not open are left as they are. The certificate
                // needs no renewal in this branch, since it lists public keys and moments and none
                // of them change; that is why the user's own change works without a registrar.
                KeyRecord k;
                std::string secret;
                if ((rec.tag != TAG_KEY && rec.tag != TAG_ROOTKEY) ||
                    !KeyRecord::Decode(rec.data, k) || !k.current || !(k.user == name) ||
                    !k.Decrypt(*oldPassword, secret))
                    continue;
                k.Renew(newPassword, secret);
                // The secret is the private key in clear, so it is wiped before the string gives
                // its memory back.
                CryptoPP::SecureWipeBuffer(secret.data(), secret.size());
                rec.data = k.Encode();
            }
            return 0;
        }
        if (!certified) {
            // A database without certificates: the key is retired, a new
            // one made at the user's next login.
            RetireKeys(records, name);
            return 0;
        }
        // An administrator's reset: a new key under the new password,
        // certified; the old one retired now.
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        if (newPassword.IsEmpty()) {
            RevokeRegistrationKey(records, name);
        } else {
            if (const int32_t e = IssueKey(records, name, newPassword, true); e != 0) return e;
            if (entry.GetUserLevel() <= 1)
                if (const int32_t e = GrantRegistrationKey(records, name, newPassword); e != 0)
                    return e;
        }
        return WriteCertificate(records, name);
    });
}

int32_t XUserDatabase::DeleteUser(const SV::String& name)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        // A name that is not a user's changes nothing (the file is still
        // rebuilt).
        if (!FindRecord(records, TAG_USER, &name)) return 0;
        std::erase_if(records, [&](const Record& rec) {
            return rec.tag == TAG_USER && GetText(rec.data.data(), 31) == name;
        });
        // The user's public keys stay, so that what the user signed still
        // verifies; the private key goes.
        RetireKeys(records, name);
        if (RootOf(records).empty()) return 0;
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        RevokeRegistrationKey(records, name);
        return WriteCertificate(records, name);
    });
}
