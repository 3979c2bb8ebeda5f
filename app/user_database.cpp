#include "app/user_database.h"

#include "base/persist/file_io.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"

#include <crypt.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

const char SALT[] = "Qz";
constexpr uint32_t MAX_ITERATIONS = 10000000; // beyond this a record is taken as damaged
constexpr int32_t DB_DETAIL = 65536;
constexpr uint16_t TAG_USER = 100;
constexpr uint32_t RECORD_SIZE = 12 + XUserEntry::BUFFER_SIZE;
constexpr uint32_t FIRST_RECORD = 32;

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

uint32_t Now()
{
    return uint32_t(uint64_t(std::time(nullptr)));
}

bool IsBounded(uint32_t expiry)
{
    // 0 and the stored -1 mean no expiry; other values count unsigned.
    return expiry != 0 && expiry != 0xFFFFFFFFu;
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

unsigned short XUserDatabase::Open()
{
    protection_ = -1;
    if (accessFile(path_, XFILE_READ) == XERR_NOTFOUND)
        return uint16_t(Fail(59 + 16 * DB_DETAIL) >> 16);
    handle_ = openFile(path_, XFILE_READ | XFILE_WRITE | XFILE_DENYREAD | XFILE_DENYWRITE);
    if (handle_ < 0) return uint16_t(Fail(59 + 7 * DB_DETAIL) >> 16);
    if (!ReadOK(handle_, header_, sizeof header_)) return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    if (Get16(header_ + 2) > uint16_t(version_)) return uint16_t(Fail(59 + 36 * DB_DETAIL) >> 16);
    if (strncmp(reinterpret_cast<const char*>(header_ + 4), name_, sizeof name_) != 0)
        return uint16_t(Fail(59 + 18 * DB_DETAIL) >> 16);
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
    if (SeekUserEntry(name, entry) != 0) return 60;
    int32_t result = entry.CheckAccount(password);
    // Upgraded password forms and used grace logins go back to the file
    // (SeekUserEntry left it on the record).
    if (entry.NeedsUpgrade()) WriteUserEntry(entry);
    if ((result & 0xFFFF) == 0) out = entry;
    return result;
}

int32_t XUserDatabase::WriteUserEntry(const XUserEntry& entry)
{
    // In place over the user record that the caller's SeekUserEntry found.
    // Its size is known before anything is written, so its header is
    // written whole (tag, flags, size and next offset as they stay), then
    // its data: broken off at any step, the file holds the old or the new
    // record and every record behind it stays reachable.
    int32_t pos = tellFile(handle_);
    if (pos < 0) return Fail(10);
    unsigned char h[12];
    if (!ReadOK(handle_, h, sizeof h) || Get16(h) != TAG_USER) return Fail(10);
    const uint32_t size = Get32(h + 4);
    // A record too short for the data would be overwritten past its end.
    if (size < RECORD_SIZE || uint32_t(pos) + size < uint32_t(pos)) return Fail(10);
    RecordHeader(h, TAG_USER, size, uint32_t(pos) + size);
    if (!SeekOK(handle_, pos) || !WriteOK(handle_, h, 12) || !entry.Write(handle_) ||
        !Win::FlushFileBuffers(handle_) || !SeekOK(handle_, pos + int32_t(size)))
        return Fail(10);
    return 0;
}

int32_t XUserDatabase::AddUserEntry(const XUserEntry& entry)
{
    uint32_t pos = Get32(header_ + 28);
    for (;;) {
        unsigned char h[12];
        if (!SeekOK(handle_, int32_t(pos)) || !ReadOK(handle_, h, sizeof h)) return Fail(9);
        if (Get16(h) == 0) break;
        uint32_t size = Get32(h + 4);
        if (size < 12 || pos + size < pos) return Fail(9);
        pos += size;
    }
    unsigned char end[12] = {};
    unsigned char h[12];
    RecordHeader(h, TAG_USER, RECORD_SIZE, pos + RECORD_SIZE);
    if (!entry.Write(handle_) || !WriteOK(handle_, end, 12) || !SeekOK(handle_, int32_t(pos)) ||
        !WriteOK(handle_, h, 12) || !SeekOK(handle_, int32_t(pos)))
        return Fail(10);
    return 0;
}

int32_t XUserDatabase::DeleteUserEntry(const SV::String& name)
{
    SV::String temp = tempFileName(path_);
    if (temp.IsEmpty()) return 7;
    int out = openFile(temp, XFILE_READ | XFILE_WRITE | XFILE_CREATE);
    if (out < 0) return 7;
    auto abandon = [&](int32_t code) {
        (void)closeFile(out);
        (void)killFile(temp);
        return code;
    };
    if (!WriteHeader(out)) return abandon(10);
    uint32_t pos = FIRST_RECORD, outPos = FIRST_RECORD;
    for (;;) {
        unsigned char h[12];
        if (!SeekOK(handle_, int32_t(pos)) || !ReadOK(handle_, h, sizeof h)) return abandon(10);
        uint16_t tag = Get16(h);
        uint32_t size = Get32(h + 4);
        if (tag == 0) break;
        if (tag == TAG_USER && Get16(h + 2) == 0) {
            XUserEntry entry;
            if (!entry.Read(handle_)) return abandon(10);
            if (!(entry.GetUserName() == name)) {
                RecordHeader(h, TAG_USER, RECORD_SIZE, outPos + RECORD_SIZE);
                if (!WriteOK(out, h, 12) || !entry.Write(out)) return abandon(10);
                outPos += RECORD_SIZE;
            }
        }
        if (size < 12 || pos + size < pos) return abandon(10);
        pos += size;
    }
    unsigned char end[12] = {};
    if (!WriteOK(out, end, 12)) return abandon(10);
    if (closeFile(out) != XERR_NONE) {
        (void)killFile(temp);
        return 8;
    }
    Close();
    // The rebuilt file replaces the database in one step, keeping its
    // rights: there is never a moment without a complete file.
    if (!Win::ReplaceFileA(path_.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        Open();
        return 10;
    }
    return int32_t(Open()) == 0 ? 0 : error_;
}

int32_t XUserDatabase::GetUserList(std::vector<SV::String>& names)
{
    if (!IsOK()) return 0;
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
        SV::String temp = tempFileName(path_);
        if (temp.IsEmpty()) return 7;
        int out = openFile(temp, XFILE_READ | XFILE_WRITE | XFILE_CREATE);
        if (out < 0) {
            (void)killFile(temp);
            return 7;
        }
        unsigned char h[12], end[12] = {};
        RecordHeader(h, TAG_USER, RECORD_SIZE, FIRST_RECORD + RECORD_SIZE);
        const bool written =
            WriteHeader(out) && WriteOK(out, h, 12) && admin.Write(out) && WriteOK(out, end, 12);
        const bool closed = closeFile(out) == XERR_NONE;
        if (!written || !closed ||
            !Win::ReplaceFileA(path_.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
            (void)killFile(temp);
            return Fail(10);
        }
        error_ = 0;
        return Fail(int32_t(Open()) == 0 ? 0 : error_);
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
