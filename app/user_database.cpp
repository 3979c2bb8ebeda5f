#include "app/user_database.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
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

const char SALT[] = "Qz";
constexpr uint32_t MAX_ITERATIONS = 10000000; // beyond this a record is taken as damaged
constexpr int32_t DB_DETAIL = 65536;
constexpr uint16_t TAG_USER = 100;
constexpr uint32_t RECORD_SIZE = 12 + XUserEntry::BUFFER_SIZE;
constexpr uint32_t FIRST_RECORD = 32;
constexpr uint16_t TAG_SEAL = 101;
constexpr uint16_t TAG_KEY = 102;
constexpr uint32_t SEAL_SIZE = 12 + 4 + 32;
constexpr uint32_t SEAL_LEGACY = 1;        // legacy passwords were carried into the seal
constexpr uint32_t MAX_KEY_RECORD = 65536; // beyond this a key record is taken as damaged
constexpr int32_t CHANGED = 59 + 19 * DB_DETAIL;
// The login state in the user record's reserved bytes (behind the stored
// password's key): failures in a row (u16), the last failure (u32), locked
// since (u32), bit 0 of one byte: the lock was reported.
constexpr size_t LOGIN_STATE = 470;
constexpr uint16_t TAG_POLICY = 106; // u16 failed logins before a lock
constexpr uint16_t TAG_LOG = 107;    // the failed logins not yet reported
constexpr size_t LOG_ENTRY = 4 + 32; // moment, login (empty: not a user)
constexpr size_t LOG_LIMIT = 100;    // the newest are kept
// The fixed System Administrator, whom nobody could unlock, is locked for
// this long only.
constexpr uint32_t ADMINISTRATOR_LOCK = 30 * 60;
constexpr int32_t BAD_KEY = 59 + 20 * DB_DETAIL;
constexpr int32_t LOCKED = 72;

// Traditional DES crypt with the program's fixed salt, through the system's
// libcrypt; only the first 8 characters count. Result: 13 characters.
std::string DesCrypt(const char* key)
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* r = crypt_r(key ? key : "", SALT, data.get());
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
uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutText(unsigned char* field, size_t width, const SV::String& s)
{
    size_t n = std::min<size_t>(s.Len(), width - 1);
    std::memcpy(field, s.GetStr(), n);
}

SV::String GetText(const unsigned char* field, size_t width)
{
    size_t n = 0;
    while (n < width && field[n])
        ++n;
    return SV::String(reinterpret_cast<const char*>(field), uint16_t(n));
}

void Pbkdf2(const char* password, const unsigned char* salt, uint32_t rounds, unsigned char* key)
{
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
    kdf.DeriveKey(key, 32, 0, reinterpret_cast<const CryptoPP::byte*>(password),
                  std::strlen(password), salt, 16, rounds);
}

void LegacyEncode(const char* password, unsigned char* out32)
{
    std::memset(out32, 0, 32);
    size_t len = std::strlen(password);
    for (size_t i = 1; i < len && i < 32; ++i)
        out32[i] = uint8_t(password[i - 1]);
}

bool Equal(const void* a, const void* b, size_t n)
{
    return CryptoPP::VerifyBufsEqual(static_cast<const CryptoPP::byte*>(a),
                                     static_cast<const CryptoPP::byte*>(b), n);
}

uint32_t (*g_clock)() = nullptr;

uint32_t Now()
{
    return g_clock ? g_clock() : uint32_t(uint64_t(std::time(nullptr)));
}

bool IsBounded(uint32_t expiry)
{
    // 0 and the stored -1 mean no expiry; other values count unsigned.
    return expiry != 0 && expiry != 0xFFFFFFFFu;
}

std::string Hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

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

void Seal(const std::string& key, const unsigned char* data, size_t n, unsigned char* mac)
{
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                          key.size());
    hmac.CalculateDigest(mac, data, n);
}

// One user's signing key as its record holds it.
struct KeyRecord
{
    SV::String user;
    bool current = false;
    std::string publicHex;
    uint32_t rounds = 0;
    unsigned char salt[16] = {};
    unsigned char iv[12] = {};
    std::string sealed; // ciphertext followed by the 16-byte tag

    static bool Decode(const std::vector<unsigned char>& d, KeyRecord& k)
    {
        if (d.size() < 36) return false;
        k.user = GetText(d.data(), 31);
        k.current = Get16(&d[32]) == 1;
        const size_t p = Get16(&d[34]);
        if (36 + p > d.size()) return false;
        k.publicHex.assign(reinterpret_cast<const char*>(&d[36]), p);
        if (!k.current) return true;
        size_t at = 36 + p;
        if (at + 4 + 16 + 12 + 4 > d.size()) return false;
        k.rounds = Get32(&d[at]);
        std::memcpy(k.salt, &d[at + 4], 16);
        std::memcpy(k.iv, &d[at + 20], 12);
        const size_t c = Get32(&d[at + 32]);
        at += 36;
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
        Put16(&d[32], current ? 1 : 0);
        Put16(&d[34], uint16_t(publicHex.size()));
        std::copy(publicHex.begin(), publicHex.end(), d.begin() + 36);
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
    void Encrypt(const SV::String& password, const std::string& privateHex)
    {
        CryptoPP::AutoSeededRandomPool rng;
        rng.GenerateBlock(salt, sizeof salt);
        rng.GenerateBlock(iv, sizeof iv);
        unsigned char key[32];
        Pbkdf2(password.GetStr(), salt, rounds, key);
        CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
        gcm.SetKeyWithIV(key, sizeof key, iv, sizeof iv);
        sealed.assign(privateHex.size() + 16, '\0');
        auto* out = reinterpret_cast<CryptoPP::byte*>(sealed.data());
        gcm.EncryptAndAuthenticate(
            out, out + privateHex.size(), 16, iv, sizeof iv,
            reinterpret_cast<const CryptoPP::byte*>(user.GetStr()), user.Len(),
            reinterpret_cast<const CryptoPP::byte*>(privateHex.data()), privateHex.size());
        CryptoPP::SecureWipeArray(key, sizeof key);
    }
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
        if (!ok) privateHex.clear();
        return ok;
    }
};

// The records a rebuild keeps besides the user records: signing keys,
// the login policy and the log of failed logins.
bool IsKeptTag(uint16_t tag)
{
    return tag == TAG_USER || tag == TAG_KEY || tag == TAG_POLICY || tag == TAG_LOG;
}

void RecordHeader(unsigned char* h, uint16_t tag, uint32_t size, uint32_t next)
{
    Put16(h, tag);
    Put16(h + 2, 0);
    Put32(h + 4, size);
    Put32(h + 8, next);
}

} // namespace

// ---------------------------------------------------------------- EncodedPassword

uint32_t EncodedPassword::iterations_ = EncodedPassword::DEFAULT_ITERATIONS;

EncodedPassword::EncodedPassword()
{
    std::string c = DesCrypt("");
    std::memcpy(text_, c.data(), std::min<size_t>(c.size(), 31));
}

EncodedPassword EncodedPassword::Make(const char* password)
{
    EncodedPassword p;
    if (!password || !*password) return p;
    p.form_ = FORM_PBKDF2;
    std::memset(p.text_, 0, sizeof p.text_);
    std::memcpy(p.text_, MARKER, sizeof MARKER - 1);
    p.rounds_ = iterations_;
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(p.salt_, sizeof p.salt_);
    Pbkdf2(password, p.salt_, p.rounds_, p.key_);
    return p;
}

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
        unsigned char stored[32] = {};
        std::memcpy(stored, text_, strnlen(reinterpret_cast<const char*>(text_), 31));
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

XUserEntry::XUserEntry(const SV::String& userName, const SV::String& fullName, short level,
                       const SV::String& comment, const EncodedPassword& password)
    : userName_(userName), fullName_(fullName.IsEmpty() ? userName : fullName), password_(password),
      comment_(comment), level_(level)
{
}

int32_t XUserEntry::CheckAccount(const SV::String& password)
{
    if (!(password_.IsEmpty() && password.IsEmpty()) && !password_.Matches(password.GetStr()))
        return 61;
    loginPassword_ = password;
    if (password_.GetForm() != EncodedPassword::FORM_PBKDF2 && !password.IsEmpty()) {
        password_ = EncodedPassword::Make(password.GetStr());
        upgraded_ = true;
    }
    if (!IsBounded(expiry_) || Now() < expiry_) return 0;
    upgraded_ = true; // the grace count is kept in the file
    if (grace_ == 0) return 62 + 68 * DB_DETAIL;
    grace_ = grace_ < 0 ? 5 : grace_ - 1;
    return 67 * DB_DETAIL;
}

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
    if (!(old == password_)) return password_.IsLegacy() ? 61 + 70 * DB_DETAIL : 61;
    size_t len = newPassword ? std::strlen(newPassword) : 0;
    bool ok = (len >= 4 && len <= 31) || (len == 0 && level_ == 0);
    if (!ok) return 66 + 69 * DB_DETAIL;
    return SetPassword(newPassword ? newPassword : "");
}

void XUserEntry::Encode(FileBuffer& b) const
{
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
    loginPassword_ = SV::String();
    upgraded_ = false;
}

int XUserEntry::Write(int handle) const
{
    FileBuffer b;
    Encode(b);
    return WriteOK(handle, b.bytes, sizeof b.bytes) ? 1 : 0;
}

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
    Open();
}

XUserDatabase::~XUserDatabase()
{
    Close();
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

bool XUserDatabase::ReadKey()
{
    key_.clear();
    keySealed_ = false;
    const std::string file = GetKeyFileName().StdString();
    struct stat st;
    if (lstat(file.c_str(), &st) != 0) return errno == ENOENT;
    // A key others may change, or no plain file, cannot vouch for the
    // database; one of the user's own that others may read (an older
    // version's) is closed first.
    if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && !Win::IsSharedFileTrusted(file.c_str()))
        (void)Win::ShareAsFolder(file.c_str());
    if (!Win::IsSharedFileTrusted(file.c_str())) return false;
    std::ifstream in(file, std::ios::binary);
    std::string line, key;
    if (!std::getline(in, line) || !FromHex(line, key) || key.size() != 32) return false;
    key_ = key;
    keySealed_ = std::getline(in, line) && line == "sealed";
    return true;
}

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
    const std::string text = Hex(reinterpret_cast<const unsigned char*>(key_.data()), key_.size()) +
                             "\n" + (sealed ? "sealed\n" : "");
    const bool written =
        WriteOK(out, text.data(), uint32_t(text.size())) && Win::FlushFileBuffers(out);
    const bool closed = closeFile(out) == XERR_NONE;
    if (!written || !closed ||
        !Win::ReplaceFileA(file.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        return false;
    }
    (void)Win::ShareAsFolder(file.GetStr());
    keySealed_ = sealed;
    return true;
}

int32_t XUserDatabase::CheckSeal()
{
    sealed_ = false;
    legacyAllowed_ = false;
    if (!ReadKey()) return BAD_KEY;
    const uint32_t size = sizeOfFile(handle_);
    if (size == XFILE_IOERROR || size > 64u * 1024 * 1024) return 59 + 9 * DB_DETAIL;
    std::vector<unsigned char> b(size);
    if (!SeekOK(handle_, 0) || (size && !ReadOK(handle_, b.data(), size)))
        return 59 + 9 * DB_DETAIL;
    uint32_t pos = Get32(header_ + 28);
    int64_t seal = -1;
    while (uint64_t(pos) + 12 <= size) {
        const uint16_t tag = Get16(&b[pos]);
        const uint32_t step = Get32(&b[pos + 4]);
        if (tag == 0) break;
        if (tag == TAG_SEAL) {
            seal = pos;
            break;
        }
        if (step < 12 || pos + step < pos) break;
        pos += step;
    }
    if (seal < 0) {
        // An unsealed file is an older version's, as long as this database
        // was never sealed.
        if (keySealed_) return CHANGED;
        legacyAllowed_ = true;
        return 0;
    }
    const size_t at = size_t(seal);
    // The seal is the last record: the end of the list follows it.
    if (key_.empty() || Get32(&b[at + 4]) != SEAL_SIZE || at + SEAL_SIZE + 12 > size ||
        Get16(&b[at + SEAL_SIZE]) != 0)
        return CHANGED;
    unsigned char mac[32];
    Seal(key_, b.data(), at + 16, mac);
    if (!Equal(mac, &b[at + 16], 32)) return CHANGED;
    sealed_ = true;
    legacyAllowed_ = (Get32(&b[at + 12]) & SEAL_LEGACY) != 0;
    // A kill after the first sealed file took its name, before the key file
    // said so: finished now.
    if (!keySealed_) WriteKey(true);
    return 0;
}

unsigned short XUserDatabase::Open()
{
    protection_ = -1;
    if (accessFile(path_, XFILE_READ) == XERR_NOTFOUND)
        return uint16_t(Fail(59 + 16 * DB_DETAIL) >> 16);
    handle_ = openFile(path_, XFILE_READ | XFILE_WRITE | XFILE_DENYREAD | XFILE_DENYWRITE);
    if (handle_ < 0) return uint16_t(Fail(59 + 7 * DB_DETAIL) >> 16);
    // The accounts are the owner's alone, or in a folder that carries a
    // group that group's (files of older versions were readable by
    // everyone).
    struct stat st;
    if (stat(path_.GetStr(), &st) == 0 && st.st_uid == geteuid())
        (void)Win::ShareAsFolder(path_.GetStr());
    if (!ReadOK(handle_, header_, sizeof header_)) return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    if (Get16(header_ + 2) > uint16_t(version_)) return uint16_t(Fail(59 + 36 * DB_DETAIL) >> 16);
    if (strncmp(reinterpret_cast<const char*>(header_ + 4), name_, sizeof name_) != 0)
        return uint16_t(Fail(59 + 18 * DB_DETAIL) >> 16);
    if (const int32_t seal = CheckSeal(); seal != 0) return uint16_t(Fail(seal) >> 16);
    if (!SeekOK(handle_, int32_t(Get32(header_ + 28))))
        return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    error_ = 0;
    XUserEntry admin;
    if (SeekUserEntry(SV::String("Administrator"), admin) == 0)
        protection_ = admin.CheckAccount(SV::String()) != 0 ? 1 : 0;
    else
        protection_ = 0;
    error_ = 0;
    return 0;
}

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
    if (error_ & 0xFFFF) return uint16_t(error_ & 0xFFFF);
    return Open();
}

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
        if (tag == TAG_USER && Get16(h + 2) == 0) {
            XUserEntry entry;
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
    const uint32_t position = uint32_t(tellFile(handle_));
    const uint32_t now = Now();
    if (entry.IsLocked() && entry.GetUserLevel() == 0 &&
        now - entry.GetLockedSince() >= ADMINISTRATOR_LOCK) {
        entry.SetLocked(0);
        entry.SetFailures(0, entry.GetLastFailure());
    }
    if (entry.IsLocked()) {
        // Refused whatever the password, in the time a check takes.
        (void)entry.GetEncodedPassword().Matches(password.GetStr());
        entry.SetFailures(uint16_t(std::min<int>(entry.GetFailures() + 1, 0xFFFF)), now);
        (void)RecordLogin(&entry, position, true);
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
        if (failures >= GetLockAfter()) entry.SetLocked(now);
        (void)RecordLogin(&entry, position, true);
        return result;
    }
    // A login forgets the failures before it; upgraded password forms and
    // used grace logins go back to the file as well.
    const bool clear = entry.GetFailures() != 0;
    if (clear) entry.SetFailures(0, entry.GetLastFailure());
    if (clear || entry.NeedsUpgrade()) (void)RecordLogin(&entry, position, false);
    if ((result & 0xFFFF) == 0) out = entry;
    return result;
}

void EncodedPassword::DeriveForTiming(const char* password)
{
    static const unsigned char salt[16] = {};
    unsigned char key[32];
    Pbkdf2(password ? password : "", salt, iterations_, key);
    CryptoPP::SecureWipeArray(key, sizeof key);
}

void XUserDatabase::SetClockForTests(uint32_t (*now)())
{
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

    static LoginLog Decode(const std::vector<unsigned char>& d)
    {
        LoginLog log;
        for (size_t at = 0; at + LOG_ENTRY <= d.size(); at += LOG_ENTRY)
            log.failures.push_back({Get32(&d[at]), GetText(&d[at + 4], 31)});
        return log;
    }
    std::vector<unsigned char> Encode() const
    {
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
            it = records.end() - 1;
        }
        LoginLog log = LoginLog::Decode(it->data);
        log.failures.push_back({Now(), entry ? entry->GetUserName() : SV::String()});
        if (log.failures.size() > LOG_LIMIT)
            log.failures.erase(log.failures.begin(),
                               log.failures.end() - std::ptrdiff_t(LOG_LIMIT));
        it->data = log.Encode();
        return 0;
    });
}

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
    if (attempts == 0) return 66;
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        std::erase_if(records, [](const Record& r) { return r.tag == TAG_POLICY; });
        Record r;
        r.tag = TAG_POLICY;
        r.data.assign(2, 0);
        Put16(r.data.data(), attempts);
        records.push_back(std::move(r));
        return 0;
    });
}

int32_t XUserDatabase::UnlockLogin(const SV::String& name)
{
    XUserEntry entry;
    if (const int32_t r = SeekUserEntry(name, entry); r != 0) return r;
    const uint32_t position = uint32_t(tellFile(handle_));
    entry.SetLocked(0);
    entry.SetFailures(0, entry.GetLastFailure());
    return RecordLogin(&entry, position, false);
}

SV::String XUserDatabase::TakeLoginNotice()
{
    std::vector<Record> records;
    if (!IsOK() || CheckSeal() != 0 || ReadRecords(records) != 0) return SV::String();
    SV::String text;
    for (const Record& r : records) {
        if (r.tag != TAG_USER || r.data.size() < size_t(XUserEntry::BUFFER_SIZE)) continue;
        XUserEntry::FileBuffer b;
        std::memcpy(b.bytes, r.data.data(), sizeof b.bytes);
        XUserEntry e;
        e.Load(b);
        if (!e.IsLocked() || e.IsLockReported()) continue;
        text += "The login '" + e.GetUserName() + "' was locked on " + DateOf(e.GetLockedSince()) +
                " after " + SV::String(int(GetLockAfter())) + " failed attempts in a row.\n";
    }
    for (const Record& r : records) {
        if (r.tag != TAG_LOG) continue;
        const LoginLog log = LoginLog::Decode(r.data);
        if (log.failures.empty()) continue;
        size_t unknown = 0;
        for (const LoginLog::Failure& f : log.failures)
            unknown += f.login.IsEmpty() ? 1 : 0;
        text += SV::String(int(log.failures.size())) + " failed login" +
                (log.failures.size() == 1 ? "" : "s") + " since the last report (" +
                SV::String(int(unknown)) + " with a name that is not a user's), the last on " +
                DateOf(log.failures.back().moment) + ".\n";
    }
    if (text.IsEmpty()) return text;
    (void)Rewrite([](std::vector<Record>& all) -> int32_t {
        std::erase_if(all, [](const Record& r) { return r.tag == TAG_LOG; });
        for (Record& r : all) {
            if (r.tag != TAG_USER || r.data.size() < size_t(XUserEntry::BUFFER_SIZE)) continue;
            XUserEntry::FileBuffer b;
            std::memcpy(b.bytes, r.data.data(), sizeof b.bytes);
            XUserEntry e;
            e.Load(b);
            if (!e.IsLocked()) continue;
            e.SetLockReported();
            e.Encode(b);
            r.data.assign(b.bytes, b.bytes + sizeof b.bytes);
        }
        return 0;
    });
    return "Since the last administrator login:\n\n" + text;
}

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
            if (n > MAX_KEY_RECORD || (tag == TAG_USER && size < RECORD_SIZE)) return 10;
            Record r;
            r.tag = tag;
            r.data.resize(n);
            if (n && !ReadOK(handle_, r.data.data(), n)) return 10;
            r.position = pos;
            out.push_back(std::move(r));
        }
        pos += size;
    }
}

int32_t XUserDatabase::WriteRecords(const std::vector<Record>& records)
{
    // The seal's key first: a kill before the new file takes its name leaves
    // a key that does not yet claim a sealed database.
    if (key_.empty() && !ReadKey()) return 10;
    if (key_.empty() && !WriteKey(false)) return 10;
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
    b.resize(seal + SEAL_SIZE + 12, 0);
    RecordHeader(&b[seal], TAG_SEAL, SEAL_SIZE, uint32_t(seal + SEAL_SIZE));
    // Legacy passwords stay usable only where an older version's file held
    // them before it was sealed.
    Put32(&b[seal + 12], legacy && legacyAllowed_ ? SEAL_LEGACY : 0);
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
    Close();
    // The rebuilt file replaces the database in one step: there is never a
    // moment without a complete file.
    if (!Win::ReplaceFileA(path_.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        Open();
        return 10;
    }
    (void)Win::ShareAsFolder(path_.GetStr());
    error_ = 0;
    return int32_t(Open()) == 0 ? 0 : error_;
}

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
    // whole file is rebuilt and sealed anew.
    const int32_t pos = tellFile(handle_);
    if (pos < 0) return Fail(10);
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        for (Record& r : records)
            if (r.tag == TAG_USER && r.position == uint32_t(pos)) {
                XUserEntry::FileBuffer buffer;
                entry.Encode(buffer);
                r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
                return 0;
            }
        return Fail(10);
    });
}

int32_t XUserDatabase::AddUserEntry(const XUserEntry& entry)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        XUserEntry::FileBuffer buffer;
        entry.Encode(buffer);
        Record r;
        r.tag = TAG_USER;
        r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
        // Behind the last user record, before the signing keys.
        auto it = records.begin();
        for (auto i = records.begin(); i != records.end(); ++i)
            if (i->tag == TAG_USER) it = i + 1;
        records.insert(it, std::move(r));
        return 0;
    });
}

int32_t XUserDatabase::DeleteUserEntry(const SV::String& name)
{
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        std::erase_if(records, [&](const Record& rec) {
            return rec.tag == TAG_USER && GetText(rec.data.data(), 31) == name;
        });
        // The user's public keys stay, so that what the user signed still
        // verifies; the private key goes.
        for (Record& rec : records) {
            KeyRecord k;
            if (rec.tag != TAG_KEY || !KeyRecord::Decode(rec.data, k) || !(k.user == name))
                continue;
            k.current = false;
            rec.data = k.Encode();
        }
        return 0;
    });
}

int32_t XUserDatabase::GetUserList(std::vector<SV::String>& names)
{
    if (!IsOK()) return 0;
    if (const int32_t seal = CheckSeal(); seal != 0) return Fail(seal);
    uint32_t pos = Get32(header_ + 28);
    for (;;) {
        if (!SeekOK(handle_, int32_t(pos))) return Fail(9);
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

int32_t XUserDatabase::Create(const char* password)
{
    XUserEntry admin(SV::String("Administrator"), SV::String("System Administrator"), 0,
                     SV::String("Fixed account for the administration of the user database."),
                     EncodedPassword());
    int32_t r = admin.ChangePassword(EncodedPassword(), password ? password : "");
    if (r != 0) return Fail(r);
    Close();
    XERROR access = accessFile(path_, XFILE_READ);
    error_ = access;
    if (access == XERR_NOTFOUND) {
        // Made whole beside its place and then given its name, so that no
        // half-made database is ever found under it.
        error_ = 0;
        sealed_ = legacyAllowed_ = false;
        XUserEntry::FileBuffer buffer;
        admin.Encode(buffer);
        Record rec;
        rec.tag = TAG_USER;
        rec.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
        const int32_t written = WriteRecords({rec});
        return Fail(written == 0 ? 0 : (error_ ? error_ : written));
    }
    if (access != XERR_NONE) return access;
    if (Open() != 0) return error_;
    XUserEntry existing;
    if (SeekUserEntry(SV::String("Administrator"), existing) == 0) return WriteUserEntry(admin);
    return AddUserEntry(admin);
}

int32_t XUserDatabase::CreateIfMissing()
{
    if (handle_ >= 0 || accessFile(path_, XFILE_READ) != XERR_NOTFOUND) return error_;
    error_ = 0;
    return Create("");
}

// ---------------------------------------------------------------- signing keys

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
    for (const Record& rec : records) {
        KeyRecord k;
        std::string hex;
        if (rec.tag == TAG_KEY && KeyRecord::Decode(rec.data, k) && k.current && k.user == name &&
            k.Decrypt(password, hex)) {
            privateHex = SV::String(hex.c_str());
            CryptoPP::SecureWipeBuffer(hex.data(), hex.size());
            return 0;
        }
    }
    // No key yet (or none the password opens): a new one.
    return RekeySigningKey(name, nullptr, password) == 0
               ? UnlockSigningKey(name, password, privateHex)
               : error_;
}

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
        records.push_back(std::move(rec));
        return 0;
    });
}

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
