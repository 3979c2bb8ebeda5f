// The registration key, the root of what the user database trusts: its
// public half in the database certifies every user, each administrator
// holds its private half encrypted under the own password, and an
// administrator's session (the registrar) certifies the changes of the
// user management with it.

#include "app/user_database_format.h"

#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"

#include "platform/win/path.h"

#include <cryptopp/files.h>
#include <cryptopp/hex.h>
#include <cryptopp/misc.h>
#include <cryptopp/rsa.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace UserDb;

namespace {

// The session's registrar, one for the whole process. The key is a std::string so that its buffer
// can be wiped in place.
struct Registrar
{
    SV::String login;
    std::string privateHex;
};

// Built at first use, so it does not depend on the order in which static objects are initialised.
Registrar& TheRegistrar()
{
    static Registrar registrar;
    return registrar;
}

// The public half (hex of X.509 DER) of a private key (hex of PKCS#8 DER);
// empty when it is not an RSA key.
std::string PublicHexOf(const std::string& privateHex)
{
    try {
        std::string der;
        // The true makes the source pump everything at once, so der is complete when the statement
        // ends; the filters are owned and freed by the source.
        CryptoPP::StringSource(privateHex, true,
                               new CryptoPP::HexDecoder(new CryptoPP::StringSink(der)));
        CryptoPP::RSA::PrivateKey key;
        CryptoPP::StringSource source(der, true);
        key.Load(source);
        std::string publicDer;
        CryptoPP::StringSink sink(publicDer);
        CryptoPP::RSA::PublicKey(key).Save(sink);
        return VexaCrypto::ToHex(publicDer.data(), publicDer.size());
    } catch (const CryptoPP::Exception&) {
        // Text that is not a key ends here, as Load throws on malformed DER.
        return std::string();
    }
}

// An empty name means that no pins are in force; CheckPin then passes every database.
SV::String& ThePinFile()
{
    static SV::String file;
    return file;
}

// The path a pin names a database by: absolute, its folder without links.
std::string PinPath(const SV::String& path)
{
    // CheckPin and WritePin both go through this function, so one database gets the same name
    // however its path was typed.
    std::string system = Win::SystemPath(path.GetStr());
    if (!system.empty() && system[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) system = std::string(cwd) + "/" + system;
    }
    const size_t slash = system.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : system.substr(0, slash);
    // Only the folder is resolved, because the database itself may not exist yet. When the folder
    // cannot be resolved, the path stays as it is.
    if (char* real = realpath(folder.c_str(), nullptr)) {
        // For "/a.pwd" the folder is "/" and the result "/a.pwd"; without the test for the root it
        // would be "//a.pwd" and match no pin.
        std::string out =
            std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + system.substr(slash + 1);
        std::free(real);
        return out;
    }
    return system;
}

// Accepts lower case only; ReadPins lowers the text before it asks.
bool IsFingerprint(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The lines of a pin file: fingerprint and database path each.
struct PinLine
{
    // Empty for a line that is only kept; CheckPin and WritePin tell the two kinds apart by this.
    std::string fingerprint;
    std::string path;
    std::string text; // a comment or a line of another form, kept as it is
};

// False when the file exists but cannot be read.
bool ReadPins(const std::string& file, std::vector<PinLine>& out)
{
    out.clear();
    std::ifstream in(file);
    // A missing file is an empty list of pins, not an error.
    if (!in) return errno == ENOENT;
    std::string line;
    while (std::getline(in, line)) {
        PinLine pin;
        std::string fingerprint = line.substr(0, std::min<size_t>(line.size(), 64));
        std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // 64 digits, a space and at least one character of path. The path is the rest of the line,
        // so it may contain spaces.
        if (line.size() > 65 && line[64] == ' ' && IsFingerprint(fingerprint)) {
            pin.fingerprint = fingerprint;
            pin.path = line.substr(65);
        } else {
            pin.text = line;
        }
        out.push_back(pin);
    }
    // Reaching the end sets the fail state as well, so only bad() tells a real read error.
    return !in.bad();
}

} // namespace

// Takes effect at the next CheckPin, such as the one in Open; a database already open is not
// checked again here.
void XUserDatabase::SetPinFile(const SV::String& file)
{
    ThePinFile() = file;
}

SV::String XUserDatabase::GetPinFile()
{
    return ThePinFile();
}

// Returns 0 when no pin names this database or the pinned key is the one found. It also leaves
// pinned_, found_ and pinUnreadable_ behind, which Create and Certify read.
int32_t XUserDatabase::CheckPin()
{
    pinned_ = found_ = SV::String();
    pinUnreadable_ = false;
    const SV::String file = GetPinFile();
    if (file.IsEmpty()) return 0;
    std::vector<PinLine> pins;
    if (!ReadPins(Win::SystemPath(file.GetStr()), pins)) {
        // An unreadable file might hold a pin for this database, so it ends in NOT_PINNED rather
        // than passing.
        pinUnreadable_ = true;
    } else {
        const std::string self = PinPath(path_);
        // With several pins for one path the last one counts.
        for (const PinLine& pin : pins)
            if (!pin.fingerprint.empty() && pin.path == self)
                pinned_ = SV::String(pin.fingerprint.c_str());
        if (pinned_.IsEmpty()) return 0;
    }
    // Without an open file found_ stays empty, so a pinned database gives NOT_PINNED.
    // CreateIfMissing relies on this to refuse an empty replacement.
    if (handle_ >= 0) {
        std::vector<Record> records;
        if (ReadRecords(records) != 0) return 59 + 9 * DB_DETAIL;
        found_ = SigningKeys::FingerprintOf(SV::String(RootOf(records).c_str()));
    }
    return !pinUnreadable_ && found_ == pinned_ ? 0 : NOT_PINNED;
}

// Replaces this database's pin and keeps all other lines, comments included. previous gets the
// fingerprint that was replaced, or stays empty; problem is set only on failure.
bool XUserDatabase::WritePin(const SV::String& pinFile, const SV::String& path,
                             const SV::String& fingerprint, SV::String& previous,
                             std::string& problem)
{
    previous = SV::String();
    const std::string file = Win::SystemPath(pinFile.GetStr());
    std::vector<PinLine> pins;
    if (!ReadPins(file, pins)) {
        problem = file + " cannot be read";
        return false;
    }
    const std::string self = PinPath(path);
    std::string text;
    // The heading goes only into a missing or empty file; later it is kept like any other line.
    if (pins.empty())
        text = "# The registration key each user database must have (its fingerprint, SHA-256\n"
               "# of the public key's DER), written by vexa --pin-registration DATABASE.\n";
    for (const PinLine& pin : pins) {
        if (!pin.fingerprint.empty() && pin.path == self) {
            previous = SV::String(pin.fingerprint.c_str());
            // Old pins for this path are dropped here and the new one is appended below, so one
            // remains.
            continue;
        }
        text += (pin.fingerprint.empty() ? pin.text : pin.fingerprint + " " + pin.path) + "\n";
    }
    text += fingerprint.StdString() + " " + self + "\n";
    // Written beside it and renamed into place: a reader sees the old pins
    // or the new.
    const std::string temp = file + ".~new";
    // Something left under this name is removed first, so that the text goes into a new file.
    std::remove(temp.c_str());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // A full disk may show only once the buffer is written out, so the state is tested after
        // the flush. The block closes the file before it is renamed.
        out.flush();
        if (!out) {
            problem = temp + " cannot be written";
            std::remove(temp.c_str());
            return false;
        }
    }
    // Readable by everyone, because an account that cannot read the pins is refused its database
    // by CheckPin.
    if (chmod(temp.c_str(), 0644) != 0 || std::rename(temp.c_str(), file.c_str()) != 0) {
        problem = file + " cannot be written: " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The registration key's record: u16 length, the public key's hex, u32
// the moment it was made.
std::vector<unsigned char> UserDb::EncodeRoot(const std::string& publicHex, uint32_t made)
{
    // The length field has 16 bits, so the hex must stay below 65536 characters. Four characters
    // make a record of 10 bytes: 2 + 4 + 4.
    std::vector<unsigned char> d(2 + publicHex.size() + 4, 0);
    Put16(d.data(), uint16_t(publicHex.size()));
    std::copy(publicHex.begin(), publicHex.end(), d.begin() + 2);
    Put32(&d[2 + publicHex.size()], made);
    return d;
}

bool UserDb::DecodeRoot(const std::vector<unsigned char>& d, std::string& publicHex)
{
    // The length comes from the file and is checked against the record before it is used. The time
    // behind the key is not read.
    if (d.size() < 2 || size_t(Get16(d.data())) + 2 > d.size()) return false;
    publicHex.assign(reinterpret_cast<const char*>(&d[2]), Get16(d.data()));
    return !publicHex.empty();
}

void XUserDatabase::SetRegistrar(const SV::String& login, const SV::String& privateHex)
{
    // Wipes the old key first; a plain assignment could leave parts of it in memory.
    ClearRegistrar();
    TheRegistrar().login = login;
    TheRegistrar().privateHex = privateHex.StdString();
}

void XUserDatabase::ClearRegistrar()
{
    Registrar& r = TheRegistrar();
    // clear() only resets the length, so the characters are overwritten before it.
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

// Null without a registrar. It uses the session's key alone, not one that Certify has just made in
// this object.
std::unique_ptr<MessageSigner> XUserDatabase::CreateRegistrarSigner()
{
    if (!HasRegistrar()) return nullptr;
    return VexaCrypto::CreateSigner(TheRegistrar().privateHex.c_str());
}

// A key made by this object goes before the session's, since after Certify only the new one fits
// the database. The reference is good until either key is wiped. Empty means no registrar.
const std::string& XUserDatabase::RegistrarKey() const
{
    return registrarKey_.empty() ? TheRegistrar().privateHex : registrarKey_;
}

SV::String XUserDatabase::RegistrarLogin() const
{
    // Asks for the key, not the login, so that name and key come from the same registrar.
    return registrarKey_.empty() ? TheRegistrar().login : registrarLogin_;
}

// Wipes this object's key only; the session's registrar stays until ClearRegistrar.
void XUserDatabase::WipeRegistrar()
{
    if (!registrarKey_.empty())
        CryptoPP::SecureWipeBuffer(registrarKey_.data(), registrarKey_.size());
    registrarKey_.clear();
    registrarLogin_ = SV::String();
}

// Empty both when the record is missing and when it can't be decoded, so callers treat a damaged
// root as an uncertified database.
std::string XUserDatabase::RootOf(const std::vector<Record>& records)
{
    std::string publicHex;
    const Record* root = FindRecord(records, TAG_ROOT, nullptr);
    if (!root || !DecodeRoot(root->data, publicHex)) return std::string();
    return publicHex;
}

// Changes the list only; the caller must still write it. The root record has to be in the list
// already, as its public key goes into the copy.
int32_t XUserDatabase::GrantRegistrationKey(std::vector<Record>& records, const SV::String& name,
                                            const SV::String& password)
{
    if (RegistrarKey().empty()) return NO_REGISTRAR;
    // Otherwise a copy encrypted under an earlier password would stay in the file.
    RevokeRegistrationKey(records, name);
    Record rec;
    rec.tag = TAG_ROOTKEY;
    rec.data = KeyRecord::Current(name, RootOf(records), false, password, RegistrarKey());
    records.push_back(std::move(rec));
    return 0;
}

// Finding no copy is not an error, and records that can't be decoded are left in place.
void XUserDatabase::RevokeRegistrationKey(std::vector<Record>& records, const SV::String& name)
{
    std::erase_if(records, [&](const Record& r) {
        KeyRecord k;
        return r.tag == TAG_ROOTKEY && KeyRecord::Decode(r.data, k) && k.user == name;
    });
}

// False also stands for a database that is closed, fails its seal or can't be read.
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

// A return of 0 means only that the database could be read. Whether the key was unlocked shows in
// privateHex, which is empty if not.
int32_t XUserDatabase::UnlockRegistrationKey(const SV::String& name, const SV::String& password,
                                             SV::String& privateHex)
{
    RegistrarCheck check;
    return CheckRegistrationKey(name, password, check, &privateHex);
}

// The state is set ahead of each test, so an early return leaves the step that failed: NO_COPY,
// NOT_OPENED, OTHER_KEY, and OPENS at the end. The return value reports database errors only.
int32_t XUserDatabase::CheckRegistrationKey(const SV::String& name, const SV::String& password,
                                            RegistrarCheck& check, SV::String* privateHex)
{
    check = RegistrarCheck();
    if (privateHex) *privateHex = SV::String();
    std::vector<Record> records;
    if (!IsOK()) return Fail(11);
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    if (const int32_t r = ReadRecords(records); r != 0) return Fail(r);
    const std::string root = RootOf(records);
    if (root.empty()) return 0;
    check.database = SigningKeys::FingerprintOf(SV::String(root.c_str()));
    KeyRecord k;
    const Record* copy = FindRecord(records, TAG_ROOTKEY, &name);
    check.state = RegistrarCheck::NO_COPY;
    if (!copy || !KeyRecord::Decode(copy->data, k)) return 0;
    std::string hex;
    check.state = RegistrarCheck::NOT_OPENED;
    if (!k.Decrypt(password, hex)) return 0;
    // Only the private half of the registration key itself will do; the
    // public half the copy's record names is not asked, as anyone who may
    // write the file could have written it.
    const std::string held = PublicHexOf(hex);
    check.held = SigningKeys::FingerprintOf(SV::String(held.c_str()));
    const std::unique_ptr<MessageSigner> signer = VexaCrypto::CreateSigner(hex.c_str());
    const std::unique_ptr<MessageVerifier> verifier = VexaCrypto::CreateVerifier(root.c_str());
    // The probe can be any text both sides know. Signing it with the opened key and verifying it
    // with the database's key shows that the two belong together.
    const SV::String probe(VexaCrypto::Sha256Hex(root).c_str());
    check.state = RegistrarCheck::OTHER_KEY;
    if (check.held == check.database && signer && verifier &&
        verifier->Verify(probe, signer->Sign(probe))) {
        check.state = RegistrarCheck::OPENS;
        if (privateHex) *privateHex = SV::String(hex.c_str());
    }
    // Wiped whether or not the key fitted; the copy in privateHex is the caller's to look after.
    CryptoPP::SecureWipeBuffer(hex.data(), hex.size());
    return 0;
}

// An error can leave the list half changed. Create and Rewrite then return before WriteRecords, so
// the file keeps its old state.
int32_t XUserDatabase::Certify(std::vector<Record>& records, const SV::String& name,
                               const SV::String& password)
{
    // A new registration key, this administrator's copy of it, and the
    // certificate of every user as the database holds them now; never for
    // a database the installation pins to its key.
    (void)CheckPin();
    // The fields are asked instead of the result, because even a database that matches its pin
    // must not get a new key.
    if (!pinned_.IsEmpty() || pinUnreadable_) return PINNED;
    SV::String priv, pub;
    if (!SigningKeys::GenerateKeyPair(priv, pub, keyBits_)) return 10;
    WipeRegistrar();
    // Set before the steps below, which take the key from RegistrarKey().
    registrarKey_ = priv.StdString();
    registrarLogin_ = name;
    for (uint16_t i = 0; i < priv.Len(); ++i)
        priv.SetChar(i, 0);
    // The old copies hold the old private half and the old certificates were signed with it, so
    // all go. Other administrators need a new grant afterwards; the users' signing keys stay.
    std::erase_if(records, [](const Record& r) {
        return r.tag == TAG_ROOT || r.tag == TAG_ROOTKEY || r.tag == TAG_CERT;
    });
    Record root;
    root.tag = TAG_ROOT;
    root.data = EncodeRoot(pub.StdString(), Now());
    // Must come before the grant, which reads the public key from the list.
    records.push_back(std::move(root));
    if (const int32_t r = GrantRegistrationKey(records, name, password); r != 0) return r;
    // A current signing key of this administrator is kept; IssueKey runs only when there is none.
    bool ownKey = false;
    for (const Record& rec : records) {
        KeyRecord k;
        ownKey |=
            rec.tag == TAG_KEY && KeyRecord::Decode(rec.data, k) && k.current && k.user == name;
    }
    if (!ownKey)
        if (const int32_t r = IssueKey(records, name, password, false); r != 0) return r;
    // The names are collected first, as WriteCertificate gets the list itself and an added record
    // would invalidate a loop over it.
    std::vector<SV::String> users;
    for (const Record& rec : records)
        if (rec.tag == TAG_USER) users.push_back(GetText(rec.data.data(), 31));
    for (const SV::String& user : users)
        if (const int32_t r = WriteCertificate(records, user); r != 0) return r;
    return 0;
}
