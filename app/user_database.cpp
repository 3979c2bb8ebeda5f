/*
 * Keeps a program's users in one binary file: a header, tagged records, a seal with an HMAC over
 * everything before it, and an end mark. Look-ups walk the records through one open handle and
 * check the seal first. Changes to an existing file go through Rewrite, which reads the records
 * into memory, lets a callback edit them and has WriteRecords replace the file with a newly sealed
 * one and open it again. A login compares the password, writes failure counts and upgraded forms
 * back and, in a certified database, demands a certificate signed by the registration key. That
 * key's private half lies encrypted in each administrator's copy and in memory with the registrar.
 */
#include "app/user_database.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/group_folder.h"

#include <crypt.h>
#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A DES crypt result starts with its salt, so these two letters also tell a stored crypt text from
// a legacy one when a record is read.
const char SALT[] = "Qz";
constexpr uint32_t MAX_ITERATIONS = 10000000; // beyond this a record is taken as damaged
// Details are added in the upper 16 bits: 59 + 19 * 65536 is main number 59 with detail 19.
// Callers test the main number with & 0xFFFF and get the detail with >> 16.
constexpr int32_t DB_DETAIL = 65536;
constexpr uint16_t TAG_USER = 100;
// A record header takes 12 bytes: tag (u16), a u16 written as 0, the size including the header
// (u32) and the offset of the next record (u32). With 512 bytes of data a user record is 524 bytes
// long.
constexpr uint32_t RECORD_SIZE = 12 + XUserEntry::BUFFER_SIZE;
constexpr uint32_t FIRST_RECORD = 32;
constexpr uint16_t TAG_SEAL = 101;
constexpr uint16_t TAG_KEY = 102;
// Header, flags and HMAC-SHA256: 48 bytes.
constexpr uint32_t SEAL_SIZE = 12 + 4 + 32;
constexpr uint32_t SEAL_LEGACY = 1;        // legacy passwords were carried into the seal
constexpr uint32_t MAX_KEY_RECORD = 65536; // beyond this a key record is taken as damaged
// Returned when the seal does not fit the file, when an unsealed file stands where a sealed one
// was, and when a certified database has no valid certificate for a login.
constexpr int32_t CHANGED = 59 + 19 * DB_DETAIL;
// The login state in the user record's reserved bytes (behind the stored
// password's key): failures in a row (u16), the last failure (u32), locked
// since (u32), bit 0 of one byte: the lock was reported.
constexpr size_t LOGIN_STATE = 470;
constexpr uint16_t TAG_POLICY = 106;  // u16 failed logins before a lock
constexpr uint16_t TAG_LOG = 107;     // the failed logins not yet reported
constexpr uint16_t TAG_CERT = 103;    // a user's certificate, signed by the registration key
constexpr uint16_t TAG_ROOT = 104;    // the registration key's public half
constexpr uint16_t TAG_ROOTKEY = 105; // an administrator's copy of its private half
// Returned by changes that have to sign a certificate while no registration key is at hand. It
// comes out of the callback, so Rewrite then writes nothing.
constexpr int32_t NO_REGISTRAR = 74;
constexpr size_t LOG_ENTRY = 4 + 32; // moment, login (empty: not a user)
constexpr size_t LOG_LIMIT = 100;    // the newest are kept
// The fixed System Administrator, whom nobody could unlock, is locked for
// this long only.
constexpr uint32_t ADMINISTRATOR_LOCK = 30 * 60;
// The key file is there but cannot be read, has the wrong form or may be changed by others.
constexpr int32_t BAD_KEY = 59 + 20 * DB_DETAIL;
constexpr int32_t LOCKED = 72;

// Traditional DES crypt with the program's fixed salt, through the system's
// libcrypt; only the first 8 characters count. Result: 13 characters.
std::string DesCrypt(const char* key)
{
    // The work area is large, so it lives on the heap. crypt_r needs it cleared before the first
    // use.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* r = crypt_r(key ? key : "", SALT, data.get());
    // libcrypt reports a failure as null or as a text starting with '*'. Both become an empty
    // string, which Matches takes as no match.
    return (r && r[0] != '*') ? std::string(r) : std::string();
}

void Put16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, so that a top byte of 0x80 or more stays an unsigned
// value.
uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The field must be zeroed beforehand, because neither a terminator nor padding is written. At
// least one byte is left for the zero: a field of 32 takes 31 characters, and longer text is cut.
void PutText(unsigned char* field, size_t width, const SV::String& s)
{
    size_t n = std::min<size_t>(s.Len(), width - 1);
    std::memcpy(field, s.GetStr(), n);
}

// Stops at the first zero or at the width, so a field without a terminator is not read beyond its
// end.
SV::String GetText(const unsigned char* field, size_t width)
{
    size_t n = 0;
    while (n < width && field[n])
        ++n;
    return SV::String(reinterpret_cast<const char*>(field), uint16_t(n));
}

// Derives 32 bytes from a 16-byte salt. It serves both the password check and the encryption of
// private keys; each use has a random salt of its own, so the key stored in a user record is not
// the one that opens the user's key record.
void Pbkdf2(const char* password, const unsigned char* salt, uint32_t rounds, unsigned char* key)
{
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
    kdf.DeriveKey(key, 32, 0, reinterpret_cast<const CryptoPP::byte*>(password),
                  std::strlen(password), salt, 16, rounds);
}

// The oldest form shifts the text by one place and drops the last character: "wxyz" becomes 0,
// 'w', 'x', 'y' and zeros.
void LegacyEncode(const char* password, unsigned char* out32)
{
    std::memset(out32, 0, 32);
    size_t len = std::strlen(password);
    for (size_t i = 1; i < len && i < 32; ++i)
        out32[i] = uint8_t(password[i - 1]);
}

// Compares in a time that does not depend on where the first difference lies, unlike memcmp.
bool Equal(const void* a, const void* b, size_t n)
{
    return CryptoPP::VerifyBufsEqual(static_cast<const CryptoPP::byte*>(a),
                                     static_cast<const CryptoPP::byte*>(b), n);
}

uint32_t (*g_clock)() = nullptr;

// Seconds since 1970 cut to 32 unsigned bits. Read unsigned they reach beyond 2038, which is why
// the expiry is compared unsigned too.
uint32_t Now()
{
    return g_clock ? g_clock() : uint32_t(uint64_t(std::time(nullptr)));
}

bool IsBounded(uint32_t expiry)
{
    // 0 and the stored -1 mean no expiry; other values count unsigned.
    return expiry != 0 && expiry != 0xFFFFFFFFu;
}

// Takes pairs of digits in either case: "0a" gives 0 * 16 + 10 = 10. An odd length or any other
// character fails, and out may then hold the bytes decoded so far. An empty text succeeds with no
// bytes.
bool FromHex(const std::string& text, std::string& out)
{
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out += char(v);
    }
    return true;
}

// Writes 32 bytes to mac, which must have room for them.
void Seal(const std::string& key, const unsigned char* data, size_t n, unsigned char* mac)
{
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                          key.size());
    hmac.CalculateDigest(mac, data, n);
}

// One user's signing key as its record holds it.
struct KeyRecord
{
    // Layout of the record's data: login (32 bytes), state (u16), length of the public hex (u16)
    // and the hex itself. A current key goes on with rounds (u32), salt (16), iv (12), length
    // (u32) and the sealed private half.
    SV::String user;
    // Only a current key has the encrypted part. Setting this to false and encoding the record
    // again is how a private key is removed while its public half stays.
    bool current = false;
    bool issued = false; // made by an administrator, not yet taken up
    std::string publicHex;
    uint32_t rounds = 0;
    unsigned char salt[16] = {};
    unsigned char iv[12] = {};
    std::string sealed; // ciphertext followed by the 16-byte tag

    // Checks every length before it reads that far. On failure k may be filled in part, so callers
    // decode into a fresh KeyRecord and skip the record on false.
    static bool Decode(const std::vector<unsigned char>& d, KeyRecord& k)
    {
        if (d.size() < 36) return false;
        k.user = GetText(d.data(), 31);
        // State 2: current, issued by an administrator (older versions read
        // it as retired).
        const uint16_t state = Get16(&d[32]);
        k.current = state == 1 || state == 2;
        k.issued = state == 2;
        const size_t p = Get16(&d[34]);
        if (36 + p > d.size()) return false;
        k.publicHex.assign(reinterpret_cast<const char*>(&d[36]), p);
        // A retired key ends after its public half.
        if (!k.current) return true;
        size_t at = 36 + p;
        // The fixed part of a current key is another 36 bytes: 4 for the rounds, 16 for the salt,
        // 12 for the iv and 4 for the length.
        if (at + 4 + 16 + 12 + 4 > d.size()) return false;
        k.rounds = Get32(&d[at]);
        std::memcpy(k.salt, &d[at + 4], 16);
        std::memcpy(k.iv, &d[at + 20], 12);
        const size_t c = Get32(&d[at + 32]);
        at += 36;
        // The sealed part holds at least the 16-byte tag. The limit on the rounds keeps a damaged
        // number from causing a derivation that takes minutes.
        if (c < 16 || at + c > d.size() || k.rounds == 0 || k.rounds > MAX_ITERATIONS) return false;
        k.sealed.assign(reinterpret_cast<const char*>(&d[at]), c);
        return true;
    }
    std::vector<unsigned char> Encode() const
    {
        // Sized first and copied into: inserting at the end made GCC 12's
        // -O3 -Warray-bounds report a write beyond the 36 bytes.
        std::vector<unsigned char> d(36 + publicHex.size(), 0);
        PutText(d.data(), 32, user);
        Put16(&d[32], current ? (issued ? 2 : 1) : 0);
        // The length field has 16 bits, so the public key's hex must stay below 65536 characters.
        Put16(&d[34], uint16_t(publicHex.size()));
        std::copy(publicHex.begin(), publicHex.end(), d.begin() + 36);
        // Leaving here drops rounds, salt, iv and ciphertext of a retired key.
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
    // The current key of the login, its private half encrypted under the
    // password.
    static std::vector<unsigned char> Current(const SV::String& user, const std::string& publicHex,
                                              bool issued, const SV::String& password,
                                              const std::string& privateHex)
    {
        // Login and rounds have to be set before Encrypt, which derives the key with the rounds
        // and binds the ciphertext to the login.
        KeyRecord k;
        k.user = user;
        k.current = true;
        k.issued = issued;
        k.publicHex = publicHex;
        k.rounds = EncodedPassword::GetIterations();
        k.Encrypt(password, privateHex);
        return k.Encode();
    }
    // The private half encrypted anew under the password, as the login's
    // own key (no longer one an administrator issued).
    void Renew(const SV::String& password, const std::string& privateHex)
    {
        rounds = EncodedPassword::GetIterations();
        issued = false;
        Encrypt(password, privateHex);
    }
    // Every call draws a new salt and iv, since GCM must not use the same key and iv for two
    // texts. The rounds must already be set.
    void Encrypt(const SV::String& password, const std::string& privateHex)
    {
        CryptoPP::AutoSeededRandomPool rng;
        rng.GenerateBlock(salt, sizeof salt);
        rng.GenerateBlock(iv, sizeof iv);
        unsigned char key[32];
        Pbkdf2(password.GetStr(), salt, rounds, key);
        CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
        gcm.SetKeyWithIV(key, sizeof key, iv, sizeof iv);
        // The ciphertext is as long as the plain text, and the 16-byte tag goes right behind it in
        // the same string.
        sealed.assign(privateHex.size() + 16, '\0');
        auto* out = reinterpret_cast<CryptoPP::byte*>(sealed.data());
        // The login is authenticated along with the key, though not encrypted. A key record moved
        // to another login therefore fails to open even with the right password.
        gcm.EncryptAndAuthenticate(
            out, out + privateHex.size(), 16, iv, sizeof iv,
            reinterpret_cast<const CryptoPP::byte*>(user.GetStr()), user.Len(),
            reinterpret_cast<const CryptoPP::byte*>(privateHex.data()), privateHex.size());
        CryptoPP::SecureWipeArray(key, sizeof key);
    }
    // False means a wrong password, another login or damaged data; the three cannot be told apart.
    // privateHex is then empty.
    bool Decrypt(const SV::String& password, std::string& privateHex) const
    {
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
        // The decrypted bytes are in the buffer before the tag's verdict is known, so a failed
        // check has to remove them.
        if (!ok) privateHex.clear();
        return ok;
    }
};

// The records a rebuild keeps besides the user records: signing keys,
// the login policy and the log of failed logins.
bool IsKeptTag(uint16_t tag)
{
    // A rebuild leaves out the seal, because WriteRecords makes a new one, and tags unknown to
    // this version. A new kind of record has to be added here, or the next change to the database
    // drops it. CheckSeal also uses this list to recognise a file that only a sealing version can
    // have written.
    return tag == TAG_USER || tag == TAG_KEY || tag == TAG_POLICY || tag == TAG_LOG ||
           tag == TAG_CERT || tag == TAG_ROOT || tag == TAG_ROOTKEY;
}

// The size includes these 12 bytes and next is an offset from the start of the file. A user record
// at 32 has size 524 and next 556. The walks in this class step by the size.
void RecordHeader(unsigned char* h, uint16_t tag, uint32_t size, uint32_t next)
{
    Put16(h, tag);
    Put16(h + 2, 0);
    Put32(h + 4, size);
    Put32(h + 8, next);
}

// The user entry a user record holds (ReadRecords reads each whole).
XUserEntry EntryOf(const std::vector<unsigned char>& data)
{
    // Copies a whole buffer, so data must be at least that long. ReadRecords refuses shorter user
    // records.
    XUserEntry::FileBuffer b;
    std::memcpy(b.bytes, data.data(), sizeof b.bytes);
    XUserEntry e;
    e.Load(b);
    return e;
}

} // namespace

// ---------------------------------------------------------------- EncodedPassword

uint32_t EncodedPassword::iterations_ = EncodedPassword::DEFAULT_ITERATIONS;

// The default value is the empty password in crypt form, a 13-character text starting with the
// fixed salt. IsEmpty compares with it, and a new entry starts with it.
EncodedPassword::EncodedPassword()
{
    std::string c = DesCrypt("");
    std::memcpy(text_, c.data(), std::min<size_t>(c.size(), 31));
}

// An empty or null password gives the default value, so the PBKDF2 form never stands for an empty
// one. Any other password gets a random salt; two calls with the same text give values that
// compare as different.
EncodedPassword EncodedPassword::Make(const char* password)
{
    EncodedPassword p;
    if (!password || !*password) return p;
    p.form_ = FORM_PBKDF2;
    // Removes the crypt text the constructor put there. The zero behind the marker matters,
    // because reading a record compares the marker with its terminator.
    std::memset(p.text_, 0, sizeof p.text_);
    std::memcpy(p.text_, MARKER, sizeof MARKER - 1);
    // The rounds are stored with the key, so passwords made earlier still match after the
    // iteration count changes.
    p.rounds_ = iterations_;
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(p.salt_, sizeof p.salt_);
    Pbkdf2(password, p.salt_, p.rounds_, p.key_);
    return p;
}

// The form is chosen by the text: the marker, then the fixed crypt salt, and whatever is left
// counts as legacy. The reserved bytes are read only for the PBKDF2 form: form at 0, rounds at 1,
// salt at 5, key at 21 to 52.
EncodedPassword::EncodedPassword(const unsigned char* text32, const unsigned char* reserved)
{
    std::memcpy(text_, text32, 32);
    if (std::memcmp(text_, MARKER, sizeof MARKER) == 0) {
        form_ = FORM_PBKDF2;
        uint32_t rounds = Get32(reserved + 1);
        // A damaged record keeps 0 rounds and never matches.
        if (reserved[0] == FORM_PBKDF2 && rounds > 0 && rounds <= MAX_ITERATIONS) rounds_ = rounds;
        std::memcpy(salt_, reserved + 5, 16);
        std::memcpy(key_, reserved + 21, 32);
    } else if (text_[0] == SALT[0] && text_[1] == SALT[1]) {
        form_ = FORM_CRYPT;
    } else {
        form_ = FORM_LEGACY;
    }
}

// Writes the reserved bytes only for the PBKDF2 form, so the caller must clear them first. From
// offset 398 of the record they end at 451, below the login state at 470.
void EncodedPassword::Store(unsigned char* text32, unsigned char* reserved) const
{
    std::memcpy(text32, text_, 32);
    if (form_ != FORM_PBKDF2) return;
    reserved[0] = FORM_PBKDF2;
    Put32(reserved + 1, rounds_);
    std::memcpy(reserved + 5, salt_, 16);
    std::memcpy(reserved + 21, key_, 32);
}

bool EncodedPassword::IsEmpty() const
{
    switch (form_) {
    case FORM_LEGACY:
        for (unsigned char c : text_)
            if (c) return false;
        return true;
    case FORM_CRYPT:
        // Two texts count as empty: none at all and the crypt result of the empty password.
        return text_[0] == 0 ||
               strncmp(reinterpret_cast<const char*>(text_),
                       reinterpret_cast<const char*>(EncodedPassword().text_), 32) == 0;
    default:
        return false;
    }
}

bool EncodedPassword::Matches(const char* password) const
{
    if (!password) password = "";
    switch (form_) {
    case FORM_LEGACY: {
        unsigned char typed[32];
        LegacyEncode(password, typed);
        return Equal(typed, text_, 32);
    }
    case FORM_CRYPT: {
        std::string c = DesCrypt(password);
        unsigned char typed[32] = {};
        // Both texts are copied into zeroed buffers, the stored one only up to its terminator. The
        // comparison of all 32 bytes then depends on the texts alone and not on what followed them
        // in the record.
        std::memcpy(typed, c.data(), std::min<size_t>(c.size(), 31));
        unsigned char stored[32] = {};
        std::memcpy(stored, text_, strnlen(reinterpret_cast<const char*>(text_), 31));
        return !c.empty() && Equal(typed, stored, 32);
    }
    case FORM_PBKDF2: {
        // Rounds of 0 mark a record that was damaged when read; no password fits it.
        if (rounds_ == 0) return false;
        unsigned char key[32];
        Pbkdf2(password, salt_, rounds_, key);
        return Equal(key, key_, 32);
    }
    }
    return false;
}

// Compares stored forms and not passwords: a PBKDF2 value equals another only with the same
// rounds, salt and key. To test a typed password use Matches.
bool EncodedPassword::operator==(const EncodedPassword& o) const
{
    if (form_ != o.form_) return false;
    switch (form_) {
    case FORM_LEGACY:
        return std::memcmp(text_, o.text_, 32) == 0;
    case FORM_CRYPT:
        return strncmp(reinterpret_cast<const char*>(text_), reinterpret_cast<const char*>(o.text_),
                       32) == 0;
    case FORM_PBKDF2:
        return rounds_ == o.rounds_ && std::memcmp(salt_, o.salt_, 16) == 0 &&
               Equal(key_, o.key_, 32);
    }
    return false;
}

// ---------------------------------------------------------------- XUserEntry

XUserEntry::XUserEntry() = default;

XUserEntry::XUserEntry(const SV::String& userName, const EncodedPassword& password)
    : userName_(userName), password_(password)
{
}

// An empty full name is replaced with the login, so a user "late" without a name is shown as
// "late".
XUserEntry::XUserEntry(const SV::String& userName, const SV::String& fullName, short level,
                       const SV::String& comment, const EncodedPassword& password)
    : userName_(userName), fullName_(fullName.IsEmpty() ? userName : fullName), password_(password),
      comment_(comment), level_(level)
{
}

// Gives 61 for a wrong password, 0 for a good one, 67 with main number 0 for a login on grace, and
// 62 with detail 68 once the grace is used up. It changes this object only; the caller writes it
// back when NeedsUpgrade says so.
int32_t XUserEntry::CheckAccount(const SV::String& password)
{
    if (!(password_.IsEmpty() && password.IsEmpty()) && !password_.Matches(password.GetStr()))
        return 61;
    loginPassword_ = password;
    // Here the typed password is known to be right, which is the one moment an old form can be
    // turned into a PBKDF2 key. An empty one stays as it is, since Make would give the crypt form
    // again.
    if (password_.GetForm() != EncodedPassword::FORM_PBKDF2 && !password.IsEmpty()) {
        password_ = EncodedPassword::Make(password.GetStr());
        upgraded_ = true;
    }
    if (!IsBounded(expiry_) || Now() < expiry_) return 0;
    upgraded_ = true; // the grace count is kept in the file
    if (grace_ == 0) return 62 + 68 * DB_DETAIL;
    // A count of -1 means the grace has not begun. The first expired login sets 5, later ones
    // count down to 0, and the login after that is refused above.
    grace_ = grace_ < 0 ? 5 : grace_ - 1;
    return 67 * DB_DETAIL;
}

// Applies no rules for length; ChangePassword does that first. With a validity period the expiry
// starts anew from now, otherwise it keeps its value, and the grace count goes back to not begun.
int32_t XUserEntry::SetPassword(const char* password)
{
    password_ = EncodedPassword::Make(password);
    loginPassword_ = SV::String(password);
    if (validity_ > 0) expiry_ = Now() + uint32_t(validity_);
    grace_ = -1;
    return 0;
}

int32_t XUserEntry::ChangePassword(const EncodedPassword& old, const char* newPassword)
{
    // The old password is expected in its stored form. A legacy value gets a detail of its own, so
    // that a caller can tell this case from a wrong password.
    if (!(old == password_)) return password_.IsLegacy() ? 61 + 70 * DB_DETAIL : 61;
    size_t len = newPassword ? std::strlen(newPassword) : 0;
    // 4 to 31 characters, or none for level 0. A text of 3 or of 32 characters gives 66 with
    // detail 69.
    bool ok = (len >= 4 && len <= 31) || (len == 0 && level_ == 0);
    if (!ok) return 66 + 69 * DB_DETAIL;
    return SetPassword(newPassword ? newPassword : "");
}

// The record's fixed layout: login at 0, full name at 32, password text at 96, comment at 128,
// level at 384, validity at 386, expiry at 390, grace at 394, the password's key from 398 and the
// login state from 470. Decode has to use the same offsets.
void XUserEntry::Encode(FileBuffer& b) const
{
    // PutText and Store leave bytes untouched and count on these zeros for terminators and unused
    // fields.
    std::memset(b.bytes, 0, sizeof b.bytes);
    PutText(b.bytes, 32, userName_);
    PutText(b.bytes + 32, 64, fullName_);
    PutText(b.bytes + 128, 256, comment_);
    Put16(b.bytes + 384, uint16_t(level_));
    Put32(b.bytes + 386, uint32_t(validity_));
    Put32(b.bytes + 390, expiry_);
    Put32(b.bytes + 394, uint32_t(grace_));
    password_.Store(b.bytes + 96, b.bytes + 398);
    Put16(b.bytes + LOGIN_STATE, failures_);
    Put32(b.bytes + LOGIN_STATE + 2, lastFailure_);
    Put32(b.bytes + LOGIN_STATE + 6, lockedSince_);
    b.bytes[LOGIN_STATE + 10] = loginState_;
}

void XUserEntry::Decode(const FileBuffer& b)
{
    // Each text is read one byte short of its field, so the result is at most as long as what
    // PutText can store.
    userName_ = GetText(b.bytes, 31);
    fullName_ = GetText(b.bytes + 32, 63);
    comment_ = GetText(b.bytes + 128, 255);
    password_ = EncodedPassword(b.bytes + 96, b.bytes + 398);
    level_ = short(Get16(b.bytes + 384));
    validity_ = int32_t(Get32(b.bytes + 386));
    expiry_ = Get32(b.bytes + 390);
    grace_ = int32_t(Get32(b.bytes + 394));
    failures_ = Get16(b.bytes + LOGIN_STATE);
    lastFailure_ = Get32(b.bytes + LOGIN_STATE + 2);
    lockedSince_ = Get32(b.bytes + LOGIN_STATE + 6);
    loginState_ = b.bytes[LOGIN_STATE + 10];
    // The typed password is not kept in the file, so an entry just read has none. It also counts
    // as unchanged until a check alters it.
    loginPassword_ = SV::String();
    upgraded_ = false;
}

int XUserEntry::Write(int handle) const
{
    FileBuffer b;
    Encode(b);
    return WriteOK(handle, b.bytes, sizeof b.bytes) ? 1 : 0;
}

// Reads from the handle's present position, right behind a record header. A short read gives 0 and
// leaves the entry as it was.
int XUserEntry::Read(int handle)
{
    FileBuffer b;
    if (!ReadOK(handle, b.bytes, sizeof b.bytes)) return 0;
    Decode(b);
    return 1;
}

// ---------------------------------------------------------------- XUserDatabase

unsigned XUserDatabase::keyBits_ = XUserDatabase::DEFAULT_KEY_BITS;

XUserDatabase::XUserDatabase(const char* name, const char* path) : path_(path)
{
    // Cut to fit and always terminated.
    if (name) std::snprintf(name_, sizeof name_, "%s", name);
    // A failed opening is only noted in the error, and the object stays usable for Create and
    // CreateIfMissing.
    Open();
}

XUserDatabase::~XUserDatabase()
{
    Close();
    WipeRegistrar();
}

void XUserDatabase::WipeRegistrar()
{
    // Overwrites the bytes first, because clear alone would leave the private key in memory.
    if (!registrarKey_.empty())
        CryptoPP::SecureWipeBuffer(registrarKey_.data(), registrarKey_.size());
    registrarKey_.clear();
    registrarLogin_ = SV::String();
}

bool XUserDatabase::WriteHeader(int handle) const
{
    unsigned char h[32] = {};
    Put16(h, 0x4949);
    Put16(h + 2, uint16_t(version_));
    std::memcpy(h + 4, name_, sizeof name_);
    Put32(h + 28, FIRST_RECORD);
    return WriteOK(handle, h, sizeof h);
}

// No key file is a success with an empty key, the state before the first sealing. False means
// there is something that cannot serve as the key, and the database is then not opened.
bool XUserDatabase::ReadKey()
{
    key_.clear();
    keySealed_ = false;
    const std::string file = GetKeyFileName().StdString();
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the key file's place is not taken for a
    // plain file below.
    if (lstat(file.c_str(), &st) != 0) return errno == ENOENT;
    // A key others may change, or no plain file, cannot vouch for the
    // database; one of the user's own that others may read (an older
    // version's) is closed first.
    if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && !Win::IsSharedFileTrusted(file.c_str()))
        (void)Win::ShareAsFolder(file.c_str());
    if (!Win::IsSharedFileTrusted(file.c_str())) return false;
    std::ifstream in(file, std::ios::binary);
    std::string line, key;
    // The first line is the key in hex, 64 digits for 32 bytes.
    if (!std::getline(in, line) || !FromHex(line, key) || key.size() != 32) return false;
    key_ = key;
    // The second line says that a sealed database has existed. With it, an unsealed file in the
    // database's place is refused instead of being taken for an older version's.
    keySealed_ = std::getline(in, line) && line == "sealed";
    return true;
}

// Makes a key only when there is none. An existing one is written again unchanged, because the
// seal of the present file depends on it. The text goes to a temporary file that then takes the
// key file's name, so a failure leaves the old key file in place.
bool XUserDatabase::WriteKey(bool sealed)
{
    if (key_.empty()) {
        unsigned char key[32];
        CryptoPP::AutoSeededRandomPool().GenerateBlock(key, sizeof key);
        key_.assign(reinterpret_cast<const char*>(key), sizeof key);
        CryptoPP::SecureWipeArray(key, sizeof key);
    }
    const SV::String file = GetKeyFileName();
    SV::String temp = tempFileName(file);
    if (temp.IsEmpty()) return false;
    int out = openFile(temp, XFILE_READ | XFILE_WRITE | XFILE_CREATE);
    if (out < 0) {
        (void)killFile(temp);
        return false;
    }
    const std::string text =
        VexaCrypto::ToHex(key_.data(), key_.size()) + "\n" + (sealed ? "sealed\n" : "");
    // Flushed before the file gets its name, so that a crash cannot leave the name on a file whose
    // content never reached the disk.
    const bool written =
        WriteOK(out, text.data(), uint32_t(text.size())) && Win::FlushFileBuffers(out);
    const bool closed = closeFile(out) == XERR_NONE;
    if (!written || !closed ||
        !Win::ReplaceFileA(file.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        return false;
    }
    (void)Win::ShareAsFolder(file.GetStr());
    // Set last, so that the member never claims more than the file on disk says.
    keySealed_ = sealed;
    return true;
}

// Reads the whole file, walks to the seal and compares its HMAC, then sets sealed_ and
// legacyAllowed_. It moves the handle's position, so a caller that needs a position has to take it
// before or seek again afterwards.
int32_t XUserDatabase::CheckSeal()
{
    // Cleared first, so that every failure below leaves a database that counts as neither sealed
    // nor allowed legacy passwords.
    sealed_ = false;
    legacyAllowed_ = false;
    if (!ReadKey()) return BAD_KEY;
    const uint32_t size = sizeOfFile(handle_);
    // A file above 64 MiB is refused before memory is taken for it.
    if (size == XFILE_IOERROR || size > 64u * 1024 * 1024) return 59 + 9 * DB_DETAIL;
    std::vector<unsigned char> b(size);
    if (!SeekOK(handle_, 0) || (size && !ReadOK(handle_, b.data(), size)))
        return 59 + 9 * DB_DETAIL;
    uint32_t pos = Get32(header_ + 28);
    int64_t seal = -1;
    bool sealersRecords = false;
    // The sum is made in 64 bits, so a position near the top of the range cannot wrap. A whole
    // 12-byte header must fit.
    while (uint64_t(pos) + 12 <= size) {
        const uint16_t tag = Get16(&b[pos]);
        const uint32_t step = Get32(&b[pos + 4]);
        if (tag == 0) break;
        if (tag == TAG_SEAL) {
            seal = pos;
            break;
        }
        sealersRecords |= tag != TAG_USER && IsKeptTag(tag);
        // A size below a header would not advance, and a sum that wraps would go backwards. Both
        // end the walk without a seal.
        if (step < 12 || pos + step < pos) break;
        pos += step;
    }
    if (seal < 0) {
        // An unsealed file is an older version's, as long as this database
        // was never sealed: no key file says it was, it holds no record
        // that only a sealing version writes, and no GxP evaluation was
        // kept beside it (a version book in its folder).
        if (keySealed_ || sealersRecords || HasVersionBook()) return CHANGED;
        // This lets legacy passwords log in, and the next rebuild can carry the permission into
        // the seal's flags.
        legacyAllowed_ = true;
        return 0;
    }
    const size_t at = size_t(seal);
    // The seal is the last record: the end of the list follows it.
    if (key_.empty() || Get32(&b[at + 4]) != SEAL_SIZE || at + SEAL_SIZE + 12 > size ||
        Get16(&b[at + SEAL_SIZE]) != 0)
        return CHANGED;
    unsigned char mac[32];
    // Covers everything from the first byte to the end of the flags, so the header, the records
    // and the flags cannot change unnoticed. With the seal at 556 these are bytes 0 to 571; the
    // HMAC takes 572 to 603.
    Seal(key_, b.data(), at + 16, mac);
    if (!Equal(mac, &b[at + 16], 32)) return CHANGED;
    sealed_ = true;
    // Where GxP evaluations are kept, no legacy password counts.
    legacyAllowed_ = (Get32(&b[at + 12]) & SEAL_LEGACY) != 0 && !HasVersionBook();
    // A kill after the first sealed file took its name, before the key file
    // said so: finished now.
    if (!keySealed_) WriteKey(true);
    return 0;
}

// Returns the detail half of the error, 0 on success; the whole code is in error_. The steps run
// from cheap to costly, and no record is used before the seal has been checked.
unsigned short XUserDatabase::Open()
{
    protection_ = -1;
    if (accessFile(path_, XFILE_READ) == XERR_NOTFOUND)
        return uint16_t(Fail(59 + 16 * DB_DETAIL) >> 16);
    // The handle stays open until Close, and all reads share its position. While it is open, other
    // programs are to be kept from reading and writing the file.
    handle_ = openFile(path_, XFILE_READ | XFILE_WRITE | XFILE_DENYREAD | XFILE_DENYWRITE);
    if (handle_ < 0) return uint16_t(Fail(59 + 7 * DB_DETAIL) >> 16);
    // The accounts are the owner's alone, or in a folder that carries a
    // group that group's (files of older versions were readable by
    // everyone).
    struct stat st;
    if (stat(path_.GetStr(), &st) == 0 && st.st_uid == geteuid())
        (void)Win::ShareAsFolder(path_.GetStr());
    // The header is kept in header_, and every later walk takes the first record's offset from
    // there.
    if (!ReadOK(handle_, header_, sizeof header_)) return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    // A newer format is refused, since its records may not be understood. Older versions are
    // accepted.
    if (Get16(header_ + 2) > uint16_t(version_)) return uint16_t(Fail(59 + 36 * DB_DETAIL) >> 16);
    if (strncmp(reinterpret_cast<const char*>(header_ + 4), name_, sizeof name_) != 0)
        return uint16_t(Fail(59 + 18 * DB_DETAIL) >> 16);
    if (const int32_t seal = CheckSeal(); seal != 0) return uint16_t(Fail(seal) >> 16);
    if (!SeekOK(handle_, int32_t(Get32(header_ + 28))))
        return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    // The look-up below refuses to work while an error is set.
    error_ = 0;
    XUserEntry admin;
    // Protection is 1 when the Administrator refuses the empty password, and 0 when the empty
    // password is enough or there is no such user. The check works on a copy that is not written
    // back.
    if (SeekUserEntry(SV::String("Administrator"), admin) == 0)
        protection_ = admin.CheckAccount(SV::String()) != 0 ? 1 : 0;
    else
        protection_ = 0;
    // What went wrong in the look-up does not fail the opening; the next call that reads the
    // records meets it again.
    error_ = 0;
    return 0;
}

// The handle is set to -1 before the result is looked at, so a second call does not close it
// twice. An error already set is returned, even when closing worked.
unsigned short XUserDatabase::Close()
{
    if (handle_ >= 0) {
        XERROR e = closeFile(handle_);
        handle_ = -1;
        if (e != XERR_NONE) return uint16_t(Fail(8));
    }
    return uint16_t(error_ & 0xFFFF);
}

unsigned short XUserDatabase::Reload()
{
    Close();
    // An error from earlier or from closing stops the reload, and the database then stays closed.
    if (error_ & 0xFFFF) return uint16_t(error_ & 0xFFFF);
    return Open();
}

// Gives 0 and leaves the position at the start of the found record, which callers read with
// tellFile to say which record they mean. An unknown name gives 60 and leaves the position at the
// end mark. The 60 is returned without Fail, so it is not noted as an error of the database.
int32_t XUserDatabase::SeekUserEntry(const SV::String& name, XUserEntry& out)
{
    if (!IsOK()) return Fail(11);
    // The file is checked at every look-up: held open by this program, it
    // may still be written by others.
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    uint32_t pos = Get32(header_ + 28);
    for (;;) {
        unsigned char h[12];
        if (!SeekOK(handle_, int32_t(pos)) || !ReadOK(handle_, h, sizeof h)) return Fail(9);
        uint16_t tag = Get16(h);
        uint32_t size = Get32(h + 4);
        if (tag == 0) {
            if (!SeekOK(handle_, int32_t(pos))) return Fail(9);
            return 60;
        }
        // A record whose second field is not 0 is passed over, as in ReadRecords.
        if (tag == TAG_USER && Get16(h + 2) == 0) {
            XUserEntry entry;
            // The 12 header bytes have just been read, so the handle stands at the entry's data.
            if (!entry.Read(handle_)) return Fail(9);
            if (entry.GetUserName() == name) {
                if (!SeekOK(handle_, int32_t(pos))) return Fail(9);
                out = entry;
                return 0;
            }
        }
        // A size below a record header would never advance.
        if (size < 12 || pos + size < pos) return Fail(9);
        pos += size;
    }
}

// Fills out only when the login succeeds, which includes a login on grace. Failures are counted in
// the user's record and logged, so even a refused login rebuilds the file.
int32_t XUserDatabase::GetUserAccount(const SV::String& name, const SV::String& password,
                                      XUserEntry& out)
{
    XUserEntry entry;
    const int32_t found = SeekUserEntry(name, entry);
    if (found != 0) {
        // An unknown login takes the time a known one takes: the key is
        // derived all the same and the failure is recorded as well.
        EncodedPassword::DeriveForTiming(password.GetStr());
        if (found == 60 && IsOK()) (void)RecordLogin(nullptr, 0, true);
        return 60;
    }
    // Taken now, because later steps move the handle. The offset is what RecordLogin uses to find
    // this record again.
    const uint32_t position = uint32_t(tellFile(handle_));
    const uint32_t now = Now();
    // At level 0 a lock ends by itself after 1800 seconds: locked at 1000, the condition holds
    // from 2800 on. The failure count is reset too, or the next wrong password would lock the
    // login at once.
    if (entry.IsLocked() && entry.GetUserLevel() == 0 &&
        now - entry.GetLockedSince() >= ADMINISTRATOR_LOCK) {
        entry.SetLocked(0);
        entry.SetFailures(0, entry.GetLastFailure());
    }
    if (entry.IsLocked()) {
        // Refused whatever the password, in the time a check takes.
        (void)entry.GetEncodedPassword().Matches(password.GetStr());
        // The counter stops at 65535 instead of wrapping to 0, which would make a long row of
        // failures look like none.
        entry.SetFailures(uint16_t(std::min<int>(entry.GetFailures() + 1, 0xFFFF)), now);
        (void)RecordLogin(&entry, position, true);
        // A level 0 login gets a detail of its own, since its lock ends with time, while other
        // users need UnlockLogin.
        return entry.GetUserLevel() == 0 ? LOCKED + 73 * DB_DETAIL : LOCKED;
    }
    // A legacy password in a sealed database was put there by hand.
    int32_t result = 61;
    if (!entry.GetEncodedPassword().IsLegacy() || legacyAllowed_)
        result = entry.CheckAccount(password);
    else
        (void)entry.GetEncodedPassword().Matches(password.GetStr());
    if ((result & 0xFFFF) == 61) {
        const uint16_t failures = uint16_t(std::min<int>(entry.GetFailures() + 1, 0xFFFF));
        entry.SetFailures(failures, now);
        // The attempt that reaches the limit sets the lock but still returns the wrong-password
        // code. With a limit of 3 the third failure locks, and the fourth attempt is the first to
        // hear of it.
        if (failures >= GetLockAfter()) entry.SetLocked(now);
        (void)RecordLogin(&entry, position, true);
        return result;
    }
    // A login forgets the failures before it; upgraded password forms and
    // used grace logins go back to the file as well.
    const bool clear = entry.GetFailures() != 0;
    if (clear) entry.SetFailures(0, entry.GetLastFailure());
    // An expired login that is refused comes this way too. Only this call puts an upgraded
    // password form and a lowered grace count into the file; without it every login would find the
    // old values.
    if (clear || entry.NeedsUpgrade()) (void)RecordLogin(&entry, position, false);
    // Compares the main number only, so a login on grace passes as well.
    if ((result & 0xFFFF) == 0) {
        // In a certified database the record must be the one the
        // administrator certified: a level or a name changed outside the
        // program does not log in.
        std::vector<Record> records;
        // Read only now, because RecordLogin may have rebuilt the file and moved its records.
        if (ReadRecords(records) != 0) return Fail(9);
        if (!RootOf(records).empty() && !CertificateOf(records, name).valid) return CHANGED;
        out = entry;
    }
    return result;
}

// The derived key is thrown away. It uses the present iteration count, so the call costs about as
// much as checking a password stored with that count.
void EncodedPassword::DeriveForTiming(const char* password)
{
    static const unsigned char salt[16] = {};
    unsigned char key[32];
    Pbkdf2(password ? password : "", salt, iterations_, key);
    CryptoPP::SecureWipeArray(key, sizeof key);
}

void XUserDatabase::SetClockForTests(uint32_t (*now)())
{
    // Applies to the whole process; null brings back the system clock.
    g_clock = now;
}

namespace {

// The failed logins not yet reported: moment and login of each, oldest
// first.
struct LoginLog
{
    struct Failure
    {
        uint32_t moment = 0;
        SV::String login; // empty: a name that is not a user's
    };
    std::vector<Failure> failures;

    // Entries are 36 bytes each: the moment, then the login in 32 bytes. A rest too short for one
    // is ignored, so 80 bytes give two entries.
    static LoginLog Decode(const std::vector<unsigned char>& d)
    {
        LoginLog log;
        for (size_t at = 0; at + LOG_ENTRY <= d.size(); at += LOG_ENTRY)
            log.failures.push_back({Get32(&d[at]), GetText(&d[at + 4], 31)});
        return log;
    }
    std::vector<unsigned char> Encode() const
    {
        // The zeros end the texts, since PutText writes no terminator.
        std::vector<unsigned char> d(failures.size() * LOG_ENTRY, 0);
        for (size_t i = 0; i < failures.size(); ++i) {
            Put32(&d[i * LOG_ENTRY], failures[i].moment);
            PutText(&d[i * LOG_ENTRY + 4], 32, failures[i].login);
        }
        return d;
    }
};

SV::String DateOf(uint32_t moment)
{
    return TimeUtil::ConvertToLongDateISO8601TimeString(TimeUtil::CreateFromUnixTime(moment));
}

} // namespace

// Puts the entry and the log line into the file in one rebuild, so one is never stored without the
// other. A null entry stands for a login that is not a user's, and nothing but the log changes
// then. The position must be that of the record in the present file.
int32_t XUserDatabase::RecordLogin(const XUserEntry* entry, uint32_t position, bool failed)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        if (entry)
            for (Record& r : records)
                if (r.tag == TAG_USER && r.position == position) {
                    XUserEntry::FileBuffer buffer;
                    entry->Encode(buffer);
                    r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
                }
        if (!failed) return 0;
        auto it = std::find_if(records.begin(), records.end(),
                               [](const Record& r) { return r.tag == TAG_LOG; });
        if (it == records.end()) {
            Record r;
            r.tag = TAG_LOG;
            records.push_back(std::move(r));
            // push_back may have moved the records, so the iterator is taken anew.
            it = records.end() - 1;
        }
        LoginLog log = LoginLog::Decode(it->data);
        log.failures.push_back({Now(), entry ? entry->GetUserName() : SV::String()});
        // Drops from the front, where the oldest are: with 101 entries the first one goes and 100
        // stay.
        if (log.failures.size() > LOG_LIMIT)
            log.failures.erase(log.failures.begin(),
                               log.failures.end() - std::ptrdiff_t(LOG_LIMIT));
        it->data = log.Encode();
        return 0;
    });
}

// Falls back to the default when the database cannot be read and when the policy is missing, too
// short or 0. A lock limit therefore always exists.
uint16_t XUserDatabase::GetLockAfter()
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return DEFAULT_LOCK_AFTER;
    for (const Record& r : records)
        if (r.tag == TAG_POLICY && r.data.size() >= 2 && Get16(r.data.data()) > 0)
            return Get16(r.data.data());
    return DEFAULT_LOCK_AFTER;
}

int32_t XUserDatabase::SetLockAfter(uint16_t attempts)
{
    // 0 is refused because GetLockAfter reads it as no policy at all.
    if (attempts == 0) return 66;
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        // The old policy goes first, since GetLockAfter uses the first one it finds.
        std::erase_if(records, [](const Record& r) { return r.tag == TAG_POLICY; });
        Record r;
        r.tag = TAG_POLICY;
        r.data.assign(2, 0);
        Put16(r.data.data(), attempts);
        records.push_back(std::move(r));
        return 0;
    });
}

// Ends the lock and the row of failures but keeps the moment of the last one. Passing false to
// RecordLogin means that no failed login is logged.
int32_t XUserDatabase::UnlockLogin(const SV::String& name)
{
    XUserEntry entry;
    if (const int32_t r = SeekUserEntry(name, entry); r != 0) return r;
    const uint32_t position = uint32_t(tellFile(handle_));
    entry.SetLocked(0);
    entry.SetFailures(0, entry.GetLastFailure());
    return RecordLogin(&entry, position, false);
}

// Reading the notice uses it up: after the text is made, the log is removed and the locked logins
// are marked as reported. A second call gives an empty text until something new happens.
SV::String XUserDatabase::TakeLoginNotice()
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return SV::String();
    SV::String text;
    for (const Record& r : records) {
        if (r.tag != TAG_USER || r.data.size() < size_t(XUserEntry::BUFFER_SIZE)) continue;
        const XUserEntry e = EntryOf(r.data);
        if (!e.IsLocked() || e.IsLockReported()) continue;
        text += "The login '" + e.GetUserName() + "' was locked on " + DateOf(e.GetLockedSince()) +
                " after " + SV::String(int(GetLockAfter())) + " failed attempts in a row.\n";
    }
    for (const Record& r : records) {
        if (r.tag != TAG_LOG) continue;
        const LoginLog log = LoginLog::Decode(r.data);
        if (log.failures.empty()) continue;
        size_t unknown = 0;
        // An empty login in the log stands for a name that is not a user's.
        for (const LoginLog::Failure& f : log.failures)
            unknown += f.login.IsEmpty() ? 1 : 0;
        text += SV::String(int(log.failures.size())) + " failed login" +
                (log.failures.size() == 1 ? "" : "s") + " since the last report (" +
                SV::String(int(unknown)) + " with a name that is not a user's), the last on " +
                DateOf(log.failures.back().moment) + ".\n";
    }
    // With nothing to report the file is not rebuilt.
    if (text.IsEmpty()) return text;
    (void)Rewrite([](std::vector<Record>& all) -> int32_t {
        std::erase_if(all, [](const Record& r) { return r.tag == TAG_LOG; });
        for (Record& r : all) {
            if (r.tag != TAG_USER || r.data.size() < size_t(XUserEntry::BUFFER_SIZE)) continue;
            XUserEntry e = EntryOf(r.data);
            // Each login locked at this moment is marked, and unlocked ones are left alone.
            if (!e.IsLocked()) continue;
            e.SetLockReported();
            XUserEntry::FileBuffer b;
            e.Encode(b);
            r.data.assign(b.bytes, b.bytes + sizeof b.bytes);
        }
        return 0;
    });
    return "Since the last administrator login:\n\n" + text;
}

// Appends the kept records to out, which callers pass in empty. Any break in the structure gives
// 10 and leaves out filled in part, so a rebuild must not go on from there. The caller checks the
// seal first.
int32_t XUserDatabase::ReadRecords(std::vector<Record>& out)
{
    uint32_t pos = Get32(header_ + 28);
    for (;;) {
        unsigned char h[12];
        if (!SeekOK(handle_, int32_t(pos)) || !ReadOK(handle_, h, sizeof h)) return 10;
        const uint16_t tag = Get16(h);
        const uint32_t size = Get32(h + 4);
        if (tag == 0) return 0;
        if (size < 12 || pos + size < pos) return 10;
        if (Get16(h + 2) == 0 && IsKeptTag(tag)) {
            const uint32_t n = tag == TAG_USER ? uint32_t(XUserEntry::BUFFER_SIZE) : size - 12;
            // Checked before memory is taken: other records are limited to 65536 bytes of data,
            // and a user record must hold a whole entry. A longer user record is cut to the entry.
            if (n > MAX_KEY_RECORD || (tag == TAG_USER && size < RECORD_SIZE)) return 10;
            Record r;
            r.tag = tag;
            r.data.resize(n);
            if (n && !ReadOK(handle_, r.data.data(), n)) return 10;
            // The offset of the header, the same value SeekUserEntry leaves in the handle. It
            // holds until the next rebuild.
            r.position = pos;
            out.push_back(std::move(r));
        }
        pos += size;
    }
}

// Builds the whole file in memory, seals it, writes it beside the database, lets it take the name
// and opens it again. Opening checks the new seal and, for a first sealed file, marks the key file
// as sealed. Records keep the order of the vector.
int32_t XUserDatabase::WriteRecords(const std::vector<Record>& records)
{
    // The seal's key first: a kill before the new file takes its name leaves
    // a key that does not yet claim a sealed database.
    if (key_.empty() && !ReadKey()) return 10;
    // There is no key file at all, so a new key is made and stored first.
    if (key_.empty() && !WriteKey(false)) return 10;
    // The seal's flag is set only when a legacy password is still there and was already allowed.
    // Once the last one has been upgraded the flag becomes 0, and the check after the rebuild no
    // longer allows any.
    bool legacy = false;
    std::vector<unsigned char> b(FIRST_RECORD, 0);
    Put16(&b[0], 0x4949);
    Put16(&b[2], uint16_t(version_));
    std::memcpy(&b[4], name_, sizeof name_);
    Put32(&b[28], FIRST_RECORD);
    for (const Record& r : records) {
        const size_t at = b.size();
        b.resize(at + 12 + r.data.size(), 0);
        RecordHeader(&b[at], r.tag, uint32_t(12 + r.data.size()),
                     uint32_t(at + 12 + r.data.size()));
        std::memcpy(&b[at + 12], r.data.data(), r.data.size());
        if (r.tag == TAG_USER && r.data.size() >= 398)
            legacy |= EncodedPassword(&r.data[96], &r.data[398]).IsLegacy();
    }
    const size_t seal = b.size();
    // Adds room for the seal and for 12 zero bytes that end the list. With one user the seal
    // starts at 556 and the file ends at 556 + 48 + 12 = 616.
    b.resize(seal + SEAL_SIZE + 12, 0);
    RecordHeader(&b[seal], TAG_SEAL, SEAL_SIZE, uint32_t(seal + SEAL_SIZE));
    // Legacy passwords stay usable only where an older version's file held
    // them before it was sealed.
    Put32(&b[seal + 12], legacy && legacyAllowed_ ? SEAL_LEGACY : 0);
    // The last change to the buffer, since any later one below this point would break the seal.
    Seal(key_, b.data(), seal + 16, &b[seal + 16]);

    SV::String temp = tempFileName(path_);
    if (temp.IsEmpty()) return 7;
    int out = openFile(temp, XFILE_READ | XFILE_WRITE | XFILE_CREATE);
    if (out < 0) {
        (void)killFile(temp);
        return 7;
    }
    const bool written = WriteOK(out, b.data(), uint32_t(b.size())) && Win::FlushFileBuffers(out);
    if (closeFile(out) != XERR_NONE) {
        (void)killFile(temp);
        return 8;
    }
    if (!written) {
        (void)killFile(temp);
        return 10;
    }
    // The handle still belongs to the old file and has to be given up before the new one takes its
    // place.
    Close();
    // The rebuilt file replaces the database in one step: there is never a
    // moment without a complete file.
    if (!Win::ReplaceFileA(path_.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        // The old file is still complete, so it is opened again and the database stays in use
        // after the failed change.
        Open();
        return 10;
    }
    (void)Win::ShareAsFolder(path_.GetStr());
    error_ = 0;
    // Open returns only the detail half, so the full code comes from error_.
    return int32_t(Open()) == 0 ? 0 : error_;
}

// Every change to an existing database comes through here. The callback may edit, add and remove
// records freely; when it returns anything but 0, nothing is written and the file stays as it was.
// That code is returned without being noted in error_. After a success the file has been opened
// anew and offsets taken earlier may be stale.
int32_t XUserDatabase::Rewrite(const std::function<int32_t(std::vector<Record>&)>& change)
{
    if (!IsOK()) return Fail(11);
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    std::vector<Record> records;
    if (const int32_t r = ReadRecords(records); r != 0) return Fail(r);
    if (const int32_t r = change(records); r != 0) return r;
    const int32_t r = WriteRecords(records);
    return r == 0 ? 0 : Fail(r);
}

int32_t XUserDatabase::WriteUserEntry(const XUserEntry& entry)
{
    // Replaces the user record that the caller's SeekUserEntry found; the
    // whole file is rebuilt and sealed anew, and in a certified database
    // certified anew when a registrar is at hand (without one, a changed
    // level or name fails the certificate).
    const int32_t pos = tellFile(handle_);
    if (pos < 0) return Fail(10);
    // The position was taken before this call, because Rewrite moves the handle. A position that
    // is not a user record's, such as that of the end mark after a failed search, changes nothing
    // and gives 10.
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        for (Record& r : records)
            if (r.tag == TAG_USER && r.position == uint32_t(pos)) {
                XUserEntry::FileBuffer buffer;
                entry.Encode(buffer);
                r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
                // Without a registrar the record is stored but not certified. The old certificate
                // goes on fitting as long as level and full name stay the same.
                if (RootOf(records).empty() || RegistrarKey().empty()) return 0;
                return WriteCertificate(records, entry.GetUserName());
            }
        return Fail(10);
    });
}

int32_t XUserDatabase::AddUserEntry(const XUserEntry& entry)
{
    // The password the entry was last given is the one its signing key is
    // encrypted under (none: the key comes with a password set later).
    return AddUser(entry, entry.GetLoginPassword());
}

int32_t XUserDatabase::DeleteUserEntry(const SV::String& name)
{
    return DeleteUser(name);
}

// Appends to names in file order. A database in error gives 0 and no names.
int32_t XUserDatabase::GetUserList(std::vector<SV::String>& names)
{
    if (!IsOK()) return 0;
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    uint32_t pos = Get32(header_ + 28);
    for (;;) {
        if (!SeekOK(handle_, int32_t(pos))) return Fail(9);
        // The physical end of the file is accepted in place of an end mark.
        if (endOfFile(handle_)) return 0;
        unsigned char h[12];
        if (!ReadOK(handle_, h, sizeof h)) return Fail(9);
        uint16_t tag = Get16(h);
        if (tag == 0) return 0;
        if (tag == TAG_USER) {
            XUserEntry entry;
            if (!entry.Read(handle_)) return Fail(9);
            names.push_back(entry.GetUserName());
        }
        uint32_t size = Get32(h + 4);
        if (size < 12 || pos + size < pos) return Fail(9);
        pos += size;
    }
}

// Makes a new database with one user, or gives the Administrator of an existing one this password
// and fresh values. The existing file is kept with its other records.
int32_t XUserDatabase::Create(const char* password)
{
    XUserEntry admin(SV::String("Administrator"), SV::String("System Administrator"), 0,
                     SV::String("Fixed account for the administration of the user database."),
                     EncodedPassword());
    // Goes through the password rules. The entry is at level 0, so an empty password is allowed,
    // while 1 to 3 characters are refused before any file is touched.
    int32_t r = admin.ChangePassword(EncodedPassword(), password ? password : "");
    if (r != 0) return Fail(r);
    Close();
    XERROR access = accessFile(path_, XFILE_READ);
    error_ = access;
    if (access == XERR_NOTFOUND) {
        // Made whole beside its place and then given its name, so that no
        // half-made database is ever found under it.
        error_ = 0;
        // A new database owes nothing to an older one, so its seal must not allow legacy
        // passwords.
        sealed_ = legacyAllowed_ = false;
        XUserEntry::FileBuffer buffer;
        admin.Encode(buffer);
        Record rec;
        rec.tag = TAG_USER;
        rec.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
        std::vector<Record> records{rec};
        // With a password the Administrator gets the registration key that
        // certifies every user, and a signing key of his own.
        if (password && *password)
            if (const int32_t e = Certify(records, admin.GetUserName(), SV::String(password));
                e != 0) {
                // Certify puts the new private key into this object before it can fail further on.
                WipeRegistrar();
                return Fail(e);
            }
        const int32_t written = WriteRecords(records);
        if (written == 0) SetCurrentUser(admin);
        return Fail(written == 0 ? 0 : (error_ ? error_ : written));
    }
    if (access != XERR_NONE) return access;
    if (Open() != 0) return error_;
    XUserEntry existing;
    // The search leaves the handle at the record it found, which is where WriteUserEntry takes its
    // position from. No other call may come between the two.
    const int32_t stored = SeekUserEntry(admin.GetUserName(), existing) == 0 ? WriteUserEntry(admin)
                                                                             : AddUserEntry(admin);
    if (stored != 0 || !password || !*password) return stored;
    SetCurrentUser(admin);
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        // The registration key stays while an administrator holds it; one
        // that nobody can open any more is made anew.
        if (!RootOf(records).empty() && FindRecord(records, TAG_ROOTKEY, nullptr)) return 0;
        return Certify(records, admin.GetUserName(), SV::String(password));
    });
}

// Looks beside the database for either file. Any answer but "not found" counts as present, so a
// book that cannot be read still keeps the stricter rules.
bool XUserDatabase::HasVersionBook() const
{
    for (const char* name : {SigningKeys::VERSION_BOOK, SigningKeys::VERSION_BOOK_KEY}) {
        SV::DirEntry entry(path_);
        entry.ChangeName(SV::String(name));
        if (accessFile(entry.GetFull(), XFILE_READ) != XERR_NOTFOUND) return true;
    }
    return false;
}

int32_t XUserDatabase::CreateIfMissing()
{
    // A file that is there but did not open keeps its error and is not replaced.
    if (handle_ >= 0 || accessFile(path_, XFILE_READ) != XERR_NOTFOUND) return error_;
    // A database lost where GxP evaluations were kept is not replaced by
    // an empty one (login off): it is restored from a backup.
    if (HasVersionBook()) return error_;
    // The error of the missing file has to go before the new database is made.
    error_ = 0;
    return Create("");
}

// ---------------------------------------------------------------- signing keys

int32_t XUserDatabase::UnlockSigningKey(const SV::String& name, const SV::String& password,
                                        SV::String& privateHex)
{
    // Emptied at the start, since a result of 0 can also mean that there is no key to give: with
    // an empty password, or in a certified database without a usable key. Callers have to look at
    // the text as well.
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
        // A certificate that failed its check has no keys, so in a certified database nothing is
        // unlocked then.
        for (const CertifiedKey& c : certificate.keys)
            named |= c.retired == 0 && c.publicHex.StdString() == k.publicHex;
        if (named) {
            privateHex = SV::String(hex.c_str());
            // A key an administrator issued is the user's from the first
            // login on: encrypted anew under the password, as a password
            // change does.
            if (k.issued) {
                // The record is found again by its public key, because the rebuild reads the
                // records afresh.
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
        // The rebuild above still needs the private key, so it is wiped only now, whether or not
        // it was used.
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

// With the old password, the first current key it opens is kept and encrypted under the new one;
// other current keys are retired. Without it, all of them are retired and a new pair is made. An
// empty new password retires the keys and makes none, since nothing could encrypt one.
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
            // Encoding a key that is not current leaves out its private half, so this removes it
            // for good.
            k.current = false;
            rec.data = k.Encode();
        }
        if (kept || newPassword.IsEmpty()) return 0;
        SV::String priv, pub;
        // When no pair can be made the callback fails and nothing is written, so the keys retired
        // above remain current in the file.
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
        records.push_back(std::move(rec));
        return 0;
    });
}

// New keys are appended, so walking backwards meets the newest first. Records A and B retired and
// C current come out as C, B, A. An unreadable database gives an empty list.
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

// ---------------------------------------------------------------- certificates

namespace {

struct Registrar
{
    SV::String login;
    std::string privateHex;
};

// One registrar for the whole process, shared by all database objects. It is created at the first
// call.
Registrar& TheRegistrar()
{
    static Registrar registrar;
    return registrar;
}

const char CERTIFICATE_HEAD[] = "VEXA user certificate 1";

// The text a certificate signs: its head, then one "name=value" line each
// for the login, the full name, the level, every key ("<public key hex>
// <issued> <retired>", seconds since 1970 UTC, retired 0 for the current
// key) and the certification ("<moment> <certifying login>").
std::string CertificateBody(const XUserDatabase::Certificate& c)
{
    // This text is stored next to its signature. A check hashes the stored text and does not build
    // it again, but ParseCertificateBody must still accept what is written here.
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

// Strict on purpose of the format: each line must end with a line feed, and the fields must come
// in the order CertificateBody writes them. On failure c may be filled in part.
bool ParseCertificateBody(const std::string& body, XUserDatabase::Certificate& c)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < body.size()) {
        const size_t end = body.find('\n', from);
        if (end == std::string::npos) return false;
        lines.push_back(body.substr(from, end - from));
        from = end + 1;
    }
    // Head, login, name, level and certification make 5 lines when the user has no key.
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
    // Takes key lines until another name comes. i then stands at the line that has to be the
    // certification.
    for (; i < lines.size() && value(i, "key", text); ++i) {
        XUserDatabase::CertifiedKey k;
        char hex[4096] = {};
        unsigned long issued = 0, retired = 0;
        // A text that fills the buffer is refused, so the key is never read in a shortened form.
        // All three parts must be there.
        if (text.size() >= sizeof hex ||
            std::sscanf(text.c_str(), "%4095s %lu %lu", hex, &issued, &retired) != 3)
            return false;
        k.publicHex = SV::String(hex);
        k.issued = uint32_t(issued);
        k.retired = uint32_t(retired);
        c.keys.push_back(k);
    }
    // The certification must also be the last line, so nothing can follow it unnoticed.
    if (!value(i, "certified", text) || i + 1 != lines.size()) return false;
    // Split at the first blank only; a login that contains blanks stays whole.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    c.moment = uint32_t(std::strtoul(text.substr(0, blank).c_str(), nullptr, 10));
    c.certifier = SV::String(text.substr(blank + 1));
    return true;
}

// A certificate record: u32 length and the body, u16 length and the
// signature's hex.
std::vector<unsigned char> EncodeCertificate(const std::string& body, const std::string& signature)
{
    std::vector<unsigned char> d(4 + body.size() + 2 + signature.size(), 0);
    Put32(d.data(), uint32_t(body.size()));
    std::copy(body.begin(), body.end(), d.begin() + 4);
    Put16(&d[4 + body.size()], uint16_t(signature.size()));
    std::copy(signature.begin(), signature.end(), d.begin() + 4 + std::ptrdiff_t(body.size()) + 2);
    return d;
}

bool DecodeCertificate(const std::vector<unsigned char>& d, std::string& body,
                       std::string& signature)
{
    if (d.size() < 6) return false;
    const size_t n = Get32(d.data());
    // Compared with the rest of the data and not added up, so a huge length cannot wrap. The 6
    // bytes are the two length fields.
    if (n > d.size() - 6) return false;
    const size_t m = Get16(&d[4 + n]);
    // The parts must fill the record exactly; bytes left over fail it.
    if (4 + n + 2 + m != d.size()) return false;
    body.assign(reinterpret_cast<const char*>(&d[4]), n);
    signature.assign(reinterpret_cast<const char*>(&d[4 + n + 2]), m);
    return true;
}

// The registration key's record: u16 length, the public key's hex, u32
// the moment it was made.
std::vector<unsigned char> EncodeRoot(const std::string& publicHex, uint32_t made)
{
    std::vector<unsigned char> d(2 + publicHex.size() + 4, 0);
    Put16(d.data(), uint16_t(publicHex.size()));
    std::copy(publicHex.begin(), publicHex.end(), d.begin() + 2);
    Put32(&d[2 + publicHex.size()], made);
    return d;
}

bool DecodeRoot(const std::vector<unsigned char>& d, std::string& publicHex)
{
    // Reads the public key only. The moment behind it is not needed here, and an empty key counts
    // as none.
    if (d.size() < 2 || size_t(Get16(d.data())) + 2 > d.size()) return false;
    publicHex.assign(reinterpret_cast<const char*>(&d[2]), Get16(d.data()));
    return !publicHex.empty();
}

} // namespace

void XUserDatabase::SetRegistrar(const SV::String& login, const SV::String& privateHex)
{
    // The former registrar's key is wiped before the new one is stored over it.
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
    // A key this object made itself, in Certify, comes before the one set for the process.
    // RegistrarLogin chooses in the same way, so key and login belong together.
    return registrarKey_.empty() ? TheRegistrar().privateHex : registrarKey_;
}

SV::String XUserDatabase::RegistrarLogin() const
{
    return registrarKey_.empty() ? TheRegistrar().login : registrarLogin_;
}

const XUserDatabase::Record* XUserDatabase::FindRecord(const std::vector<Record>& records,
                                                       uint16_t tag, const SV::String* user)
{
    // The last match wins, because newer records are appended. With a user given, user records are
    // compared by their login field and other tags are read as key records. The pointer goes into
    // the vector and is lost as soon as records are added or removed.
    const Record* found = nullptr;
    for (const Record& r : records) {
        if (r.tag != tag) continue;
        if (user) {
            if (tag == TAG_USER && !(GetText(r.data.data(), 31) == *user)) continue;
            KeyRecord k;
            if (tag != TAG_USER && (!KeyRecord::Decode(r.data, k) || !(k.user == *user))) continue;
        }
        found = &r;
    }
    return found;
}

// An empty result means that the database is not certified; the other methods use it as that test.
std::string XUserDatabase::RootOf(const std::vector<Record>& records)
{
    std::string publicHex;
    const Record* root = FindRecord(records, TAG_ROOT, nullptr);
    if (!root || !DecodeRoot(root->data, publicHex)) return std::string();
    return publicHex;
}

// Reads and checks the signature only; CertificateOf adds the comparison with the user's record.
// Without a registration key, a fitting certificate or a good signature it gives false.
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
        // The newest certificate of the login decides. When its signature fails, older ones are
        // not tried, or an outdated one could take its place.
        if (!verifier->Verify(SV::String(VexaCrypto::Sha256Hex(body).c_str()),
                              SV::String(signature.c_str())))
            return false;
        out = c;
        out.valid = true;
        return true;
    }
    return false;
}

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

void XUserDatabase::RetireKeys(std::vector<Record>& records, const SV::String& name)
{
    for (Record& rec : records) {
        KeyRecord k;
        if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !k.current ||
            !(k.user == name))
            continue;
        k.current = k.issued = false;
        // Encoding drops the private half and leaves the public one for checking old signatures.
        rec.data = k.Encode();
    }
}

int32_t XUserDatabase::IssueKey(std::vector<Record>& records, const SV::String& name,
                                const SV::String& password, bool issued)
{
    SV::String priv, pub;
    // The pair is made before the old key is retired, so a failure here leaves the records
    // unchanged.
    if (!SigningKeys::GenerateKeyPair(priv, pub, keyBits_)) return 10;
    RetireKeys(records, name);
    std::string secret = priv.StdString();
    Record rec;
    rec.tag = TAG_KEY;
    rec.data = KeyRecord::Current(name, pub.StdString(), issued, password, secret);
    CryptoPP::SecureWipeBuffer(secret.data(), secret.size());
    // The string is overwritten character by character, so that the private key does not stay in
    // memory in this copy either.
    for (uint16_t i = 0; i < priv.Len(); ++i)
        priv.SetChar(i, 0);
    records.push_back(std::move(rec));
    return 0;
}

// Certifies the records as they stand, so a caller has to finish its changes to the user and the
// keys first. It replaces the login's certificate with one that lists all of the user's keys.
int32_t XUserDatabase::WriteCertificate(std::vector<Record>& records, const SV::String& name)
{
    const std::unique_ptr<MessageSigner> signer =
        RegistrarKey().empty() ? nullptr : VexaCrypto::CreateSigner(RegistrarKey().c_str());
    if (!signer) return NO_REGISTRAR;
    const uint32_t now = Now();
    // Supplies the moments of the keys already certified and, for a user who has just been
    // deleted, the full name and level.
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
        // A key issued at 100 and retired in this change at 500 is written as "100 500", and later
        // certificates keep the 500. A current key always has 0.
        if (!k.current && ck.retired == 0) ck.retired = now;
        if (k.current) ck.retired = 0;
        c.keys.push_back(ck);
    }
    c.moment = now;
    c.certifier = RegistrarLogin();
    const std::string body = CertificateBody(c);
    const SV::String signature = signer->Sign(SV::String(VexaCrypto::Sha256Hex(body).c_str()));
    if (signature.IsEmpty()) return 10;
    // The old certificate goes only after the new one has been signed, so a failure on the way
    // leaves it in the records.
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

int32_t XUserDatabase::GrantRegistrationKey(std::vector<Record>& records, const SV::String& name,
                                            const SV::String& password)
{
    if (RegistrarKey().empty()) return NO_REGISTRAR;
    // An older copy of this login is removed first, so that each administrator holds one.
    RevokeRegistrationKey(records, name);
    Record rec;
    rec.tag = TAG_ROOTKEY;
    // The copy has the form of a user's key, but its public half is the registration key's and its
    // sealed half the registration key itself, encrypted under the administrator's password.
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
    // A database that cannot be read also gives false above, so this alone does not prove that
    // there are no certificates.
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

XUserDatabase::Certificate XUserDatabase::GetCertificate(const SV::String& name)
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return Certificate();
    return CertificateOf(records, name);
}

// Returns 0 with an empty privateHex when the database is not certified, the login has no copy or
// the password does not open it. Other codes mean that the database could not be read.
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
    // Signs the hash of the public key with the opened private key and verifies it with the
    // database's public key. This succeeds only when the two halves belong together.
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
    // The new key has to be in this object before the steps below, since GrantRegistrationKey and
    // WriteCertificate fetch it through RegistrarKey.
    WipeRegistrar();
    registrarKey_ = priv.StdString();
    registrarLogin_ = name;
    for (uint16_t i = 0; i < priv.Len(); ++i)
        priv.SetChar(i, 0);
    // Certificates and copies of a former registration key are worthless under the new one.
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
    // A current signing key is kept and only certified. Otherwise one is made directly as the
    // administrator's own, with nothing left to take up at the first login.
    if (!ownKey)
        if (const int32_t r = IssueKey(records, name, password, false); r != 0) return r;
    // The names are collected first, because WriteCertificate removes and adds records and would
    // upset a loop over them.
    std::vector<SV::String> users;
    for (const Record& rec : records)
        if (rec.tag == TAG_USER) users.push_back(GetText(rec.data.data(), 31));
    for (const SV::String& user : users)
        if (const int32_t r = WriteCertificate(records, user); r != 0) return r;
    return 0;
}

// Needs a user of level 0 or 1 and the right password, else 61. A database that is already
// certified is left as it is.
int32_t XUserDatabase::CertifyDatabase(const SV::String& name, const SV::String& password)
{
    XUserEntry entry;
    if (const int32_t r = SeekUserEntry(name, entry); r != 0) return r;
    if (entry.GetUserLevel() > 1 || !entry.GetEncodedPassword().Matches(password.GetStr()))
        return 61;
    if (IsCertified()) return 0;
    const int32_t r =
        Rewrite([&](std::vector<Record>& records) { return Certify(records, name, password); });
    // Certify set the key before the file was written. When the change failed, no database goes
    // with that key.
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
        auto it = records.begin();
        // Finds the place behind the last user record, so that users stay together in front of
        // keys and certificates and keep the order in which they were added.
        for (auto i = records.begin(); i != records.end(); ++i)
            if (i->tag == TAG_USER) it = i + 1;
        records.insert(it, std::move(r));
        if (RootOf(records).empty()) return 0;
        // In a certified database the user could not log in without a certificate, so the whole
        // change is refused and nothing is written.
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        if (!password.IsEmpty()) {
            // The key is marked as issued, because the administrator chose the password.
            // UnlockSigningKey encrypts it anew at the user's first login.
            if (const int32_t e = IssueKey(records, name, password, true); e != 0) return e;
            // Levels 0 and 1 may certify others and so receive a copy of the registration key.
            if (entry.GetUserLevel() <= 1)
                if (const int32_t e = GrantRegistrationKey(records, name, password); e != 0)
                    return e;
        }
        // Comes last, because the certificate lists the key just added.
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
        // Returns before anything is written, so an unknown name leaves the file alone.
        if (!found) return 60;
        if (RootOf(records).empty()) return 0;
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        // A user who is no longer an administrator loses the copy of the registration key. Giving
        // one to a new administrator would need the password, which this method does not have.
        if (entry.GetUserLevel() > 1) RevokeRegistrationKey(records, name);
        return WriteCertificate(records, name);
    });
}

// With the old password this is the user's own change, and the keys are carried over. Without it,
// it is an administrator's reset: the old private key cannot be opened, so a new one takes its
// place.
int32_t XUserDatabase::ChangeUserPassword(const SV::String& name, const SV::String* oldPassword,
                                          const SV::String& newPassword, XUserEntry* changed)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        Record* user = nullptr;
        for (Record& r : records)
            if (r.tag == TAG_USER && GetText(r.data.data(), 31) == name) user = &r;
        if (!user) return 60;
        XUserEntry entry = EntryOf(user->data);
        if (oldPassword && !entry.GetEncodedPassword().Matches(oldPassword->GetStr())) return 61;
        // The typed password was checked above. ChangePassword wants the stored form, so the
        // entry's own is handed back to it and only the rules for the new password can still
        // refuse.
        const EncodedPassword stored = entry.GetEncodedPassword();
        if (const int32_t r = entry.ChangePassword(stored, newPassword.GetStr()); (r & 0xFFFF) != 0)
            return r;
        XUserEntry::FileBuffer b;
        entry.Encode(b);
        // Stored before any key is added, because the pointer goes into the vector and would not
        // survive that.
        user->data.assign(b.bytes, b.bytes + sizeof b.bytes);
        // Filled before the file is written, so it counts only when the method returns 0.
        if (changed) *changed = entry;
        const bool certified = !RootOf(records).empty();
        if (oldPassword && !newPassword.IsEmpty()) {
            // The same keys under the new password: the user's signing key
            // and an administrator's copy of the registration key.
            for (Record& rec : records) {
                KeyRecord k;
                std::string secret;
                if ((rec.tag != TAG_KEY && rec.tag != TAG_ROOTKEY) ||
                    !KeyRecord::Decode(rec.data, k) || !k.current || !(k.user == name) ||
                    !k.Decrypt(*oldPassword, secret))
                    continue;
                k.Renew(newPassword, secret);
                CryptoPP::SecureWipeBuffer(secret.data(), secret.size());
                rec.data = k.Encode();
            }
            // No new certificate is needed: public keys, level and name are the same, and only the
            // encryption of the private halves has changed.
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
            // Nothing can be encrypted under an empty password, so a copy of the registration key
            // cannot stay usable.
            RevokeRegistrationKey(records, name);
        } else {
            // IssueKey also retires the current key, and the certificate written below then gives
            // that key its end.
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
        // Removes every user record with this login.
        std::erase_if(records, [&](const Record& rec) {
            return rec.tag == TAG_USER && GetText(rec.data.data(), 31) == name;
        });
        // The user's public keys stay, so that what the user signed still
        // verifies; the private key goes.
        RetireKeys(records, name);
        if (RootOf(records).empty()) return 0;
        if (RegistrarKey().empty()) return NO_REGISTRAR;
        RevokeRegistrationKey(records, name);
        // The user's record is gone, so name and level come from the previous certificate, and the
        // retired keys get this moment as their end.
        return WriteCertificate(records, name);
    });
}
