// Stored passwords and the user record: the modern salted PBKDF2 form this
// program writes, the DES crypt and shifted plain forms of earlier files
// (read only to check a password), and the 512 bytes of one account.

#include "app/user_database_format.h"

#include "base/persist/file_io.h"

#include <crypt.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace UserDb;

namespace {

// Traditional DES crypt with the program's fixed salt, through the system's
// libcrypt; only the first 8 characters count. Result: 13 characters.
std::string DesCrypt(const char* key)
{
    // The work area is too large to put on the stack lightly, and crypt_r wants it zeroed before
    // its first use.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* r = crypt_r(key ? key : "", SALT, data.get());
    // Depending on the library a failure is null or a text that starts with '*'. Both become an
    // empty string, which Matches refuses.
    return (r && r[0] != '*') ? std::string(r) : std::string();
}

// Characters move up by one place, so byte 0 stays zero. The zero fill matters because Matches
// compares all 32 bytes.
void LegacyEncode(const char* password, unsigned char* out32)
{
    std::memset(out32, 0, 32);
    size_t len = std::strlen(password);
    for (size_t i = 1; i < len && i < 32; ++i)
        out32[i] = uint8_t(password[i - 1]);
}

bool IsBounded(uint32_t expiry)
{
    // 0 and the stored -1 mean no expiry; other values count unsigned.
    return expiry != 0 && expiry != 0xFFFFFFFFu;
}

} // namespace

// Needs a non-null password, 16 bytes of salt and room for 32 bytes of key. Callers replace or
// reject null first, as strlen would fail on it.
void UserDb::Pbkdf2(const char* password, const unsigned char* salt, uint32_t rounds,
                    unsigned char* key)
{
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
    kdf.DeriveKey(key, 32, 0, reinterpret_cast<const CryptoPP::byte*>(password),
                  std::strlen(password), salt, 16, rounds);
}

// ---------------------------------------------------------------- EncodedPassword

uint32_t EncodedPassword::iterations_ = EncodedPassword::DEFAULT_ITERATIONS;

// The default object stands for "no password": its text is the crypt of the empty string, the same
// text IsEmpty compares with.
EncodedPassword::EncodedPassword()
{
    std::string c = DesCrypt("");
    std::memcpy(text_, c.data(), std::min<size_t>(c.size(), 31));
}

// Null and empty give the default object, so a PBKDF2 form never stands for an empty password. The
// rounds are kept with each password, so a later change of iterations_ leaves stored ones valid.
EncodedPassword EncodedPassword::Make(const char* password)
{
    EncodedPassword p;
    if (!password || !*password) return p;
    p.form_ = FORM_PBKDF2;
    std::memset(p.text_, 0, sizeof p.text_);
    // Copied without its last byte. The zero fill above supplies that byte, which the reading
    // constructor compares too.
    std::memcpy(p.text_, MARKER, sizeof MARKER - 1);
    p.rounds_ = iterations_;
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(p.salt_, sizeof p.salt_);
    Pbkdf2(password, p.salt_, p.rounds_, p.key_);
    return p;
}

// Reads what Store wrote. The text alone decides the form: the full marker first, then the two
// salt characters of DES crypt, and whatever is left counts as legacy.
EncodedPassword::EncodedPassword(const unsigned char* text32, const unsigned char* reserved)
{
    std::memcpy(text_, text32, 32);
    if (std::memcmp(text_, MARKER, sizeof MARKER) == 0) {
        form_ = FORM_PBKDF2;
        // The upper limit keeps a record from making one password check run for billions of
        // rounds.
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

// The second area takes 53 bytes: form at 0, rounds at 1, salt at 5, key at 21 to 52. Older forms
// leave it untouched, so the caller must have zeroed it, as Encode does.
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
    // strncmp stops at the terminator, so leftover bytes behind the 13 characters don't count.
    case FORM_CRYPT:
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
        std::memcpy(typed, c.data(), std::min<size_t>(c.size(), 31));
        // The stored text is copied only up to its terminator and padded with zeros, so that the
        // fixed-length comparison sees the same padding on both sides.
        unsigned char stored[32] = {};
        std::memcpy(stored, text_, strnlen(reinterpret_cast<const char*>(text_), 31));
        // Without the test for empty, a failed crypt would equal a stored text that is itself
        // empty.
        return !c.empty() && Equal(typed, stored, 32);
    }
    case FORM_PBKDF2: {
        if (rounds_ == 0) return false;
        unsigned char key[32];
        Pbkdf2(password, salt_, rounds_, key);
        return Equal(key, key_, 32);
    }
    }
    return false;
}

// Compares stored forms, not passwords: two Make results for one password differ by their random
// salt. An equal object therefore comes from copying, or from the same stored bytes.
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

// Costs as much as a PBKDF2 check at the current round count but yields nothing. The wipe also
// keeps the key from staying on the stack.
void EncodedPassword::DeriveForTiming(const char* password)
{
    static const unsigned char salt[16] = {};
    unsigned char key[32];
    Pbkdf2(password ? password : "", salt, iterations_, key);
    CryptoPP::SecureWipeArray(key, sizeof key);
}

// ---------------------------------------------------------------- XUserEntry

XUserEntry::XUserEntry() = default;

XUserEntry::XUserEntry(const SV::String& userName, const EncodedPassword& password)
    : userName_(userName), password_(password)
{
}

XUserEntry::XUserEntry(const SV::String& userName, const SV::String& fullName, short level,
                       const SV::String& comment, const EncodedPassword& password)
    : userName_(userName), fullName_(fullName.IsEmpty() ? userName : fullName), password_(password),
      comment_(comment), level_(level)
{
}

// Changes the entry in memory only; upgraded_ tells the caller that it should be written back. A
// wrong password returns before anything changes, so it uses up no grace login.
int32_t XUserEntry::CheckAccount(const SV::String& password)
{
    if (!(password_.IsEmpty() && password.IsEmpty()) && !password_.Matches(password.GetStr()))
        return 61;
    loginPassword_ = password;
    // Only here is the plain password at hand to replace an older form. Open's probe with an empty
    // password leaves the form alone.
    if (password_.GetForm() != EncodedPassword::FORM_PBKDF2 && !password.IsEmpty()) {
        password_ = EncodedPassword::Make(password.GetStr());
        upgraded_ = true;
    }
    if (!IsBounded(expiry_) || Now() < expiry_) return 0;
    upgraded_ = true; // the grace count is kept in the file
    if (grace_ == 0) return 62 + 68 * DB_DETAIL;
    // A negative count means that grace has not begun. The first login after expiry sets 5, the
    // next five count down to 0, and the seventh gets 62.
    grace_ = grace_ < 0 ? 5 : grace_ - 1;
    return 67 * DB_DETAIL;
}

// Does no length check; that is ChangePassword's part. With a validity of 86400 the password
// expires one day from now, and the grace count starts afresh.
int32_t XUserEntry::SetPassword(const char* password)
{
    password_ = EncodedPassword::Make(password);
    loginPassword_ = SV::String(password);
    if (validity_ > 0) expiry_ = Now() + uint32_t(validity_);
    grace_ = -1;
    return 0;
}

// The old password is given in its stored form, so a copy taken before CheckAccount upgraded the
// entry no longer fits.
int32_t XUserEntry::ChangePassword(const EncodedPassword& old, const char* newPassword)
{
    if (!(old == password_)) return password_.IsLegacy() ? 61 + 70 * DB_DETAIL : 61;
    size_t len = newPassword ? std::strlen(newPassword) : 0;
    // Lengths 4 to 31 pass, 3 and 32 don't. Empty is allowed at level 0 only, which lets
    // Create("") make an Administrator without a password.
    bool ok = (len >= 4 && len <= 31) || (len == 0 && level_ == 0);
    if (!ok) return 66 + 69 * DB_DETAIL;
    return SetPassword(newPassword ? newPassword : "");
}

void XUserEntry::Encode(FileBuffer& b) const
{
    // Needed for correctness: PutText writes no terminator, and Store skips the second password
    // area for older forms.
    std::memset(b.bytes, 0, sizeof b.bytes);
    PutText(b.bytes, 32, userName_);
    PutText(b.bytes + 32, 64, fullName_);
    PutText(b.bytes + 128, 256, comment_);
    Put16(b.bytes + 384, uint16_t(level_));
    Put32(b.bytes + 386, uint32_t(validity_));
    Put32(b.bytes + 390, expiry_);
    Put32(b.bytes + 394, uint32_t(grace_));
    // WriteRecords finds the password at the same offsets, 96 and 398, so they must change
    // together.
    password_.Store(b.bytes + 96, b.bytes + 398);
    Put16(b.bytes + LOGIN_STATE, failures_);
    Put32(b.bytes + LOGIN_STATE + 2, lastFailure_);
    Put32(b.bytes + LOGIN_STATE + 6, lockedSince_);
    b.bytes[LOGIN_STATE + 10] = loginState_;
}

void XUserEntry::Decode(const FileBuffer& b)
{
    // One less than the field's width, matching the most PutText writes.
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
    // Neither value is in the file; clearing them keeps a reused entry from carrying over another
    // login's state.
    loginPassword_ = SV::String();
    upgraded_ = false;
}

// Returns 1 for success and 0 for failure, unlike the error codes elsewhere.
int XUserEntry::Write(int handle) const
{
    FileBuffer b;
    Encode(b);
    return WriteOK(handle, b.bytes, sizeof b.bytes) ? 1 : 0;
}

// The file must stand just behind the 12-byte record header. A short read leaves the entry as it
// was.
int XUserEntry::Read(int handle)
{
    FileBuffer b;
    if (!ReadOK(handle, b.bytes, sizeof b.bytes)) return 0;
    Decode(b);
    return 1;
}
