// The file of the user database: its header, the records, the look-up of
// an account and the rebuild that every change makes (the whole file
// written beside it, sealed, and renamed into place).

#include "app/user_database_format.h"

#include "base/persist/file_io.h"
#include "framework/files/signing_keys.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/group_folder.h"
#include "platform/win/path.h"
#include "platform/win/temp_file.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

using namespace UserDb;

void UserDb::Put16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void UserDb::Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t UserDb::Get16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t UserDb::Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void UserDb::PutText(unsigned char* field, size_t width, const SV::String& s)
{
    size_t n = std::min<size_t>(s.Len(), width - 1);
    std::memcpy(field, s.GetStr(), n);
}

SV::String UserDb::GetText(const unsigned char* field, size_t width)
{
    size_t n = 0;
    while (n < width && field[n])
        ++n;
    return SV::String(reinterpret_cast<const char*>(field), uint16_t(n));
}

bool UserDb::Equal(const void* a, const void* b, size_t n)
{
    return CryptoPP::VerifyBufsEqual(static_cast<const CryptoPP::byte*>(a),
                                     static_cast<const CryptoPP::byte*>(b), n);
}

namespace {

uint32_t (*g_userDbClock)() = nullptr;

} // namespace

uint32_t UserDb::Now()
{
    return g_userDbClock ? g_userDbClock() : uint32_t(uint64_t(std::time(nullptr)));
}

void UserDb::SetClock(uint32_t (*now)())
{
    g_userDbClock = now;
}

// The records a rebuild keeps besides the user records: signing keys,
// certificates, the registration key and its copies, the login policy and
// the log of failed logins.
bool UserDb::IsKeptTag(uint16_t tag)
{
    return tag == TAG_USER || tag == TAG_KEY || tag == TAG_POLICY || tag == TAG_LOG ||
           tag == TAG_CERT || tag == TAG_ROOT || tag == TAG_ROOTKEY;
}

void UserDb::RecordHeader(unsigned char* h, uint16_t tag, uint32_t size, uint32_t next)
{
    Put16(h, tag);
    Put16(h + 2, 0);
    Put32(h + 4, size);
    Put32(h + 8, next);
}

// The user entry a user record holds (ReadRecords reads each whole).
XUserEntry UserDb::EntryOf(const std::vector<unsigned char>& data)
{
    XUserEntry::FileBuffer b;
    std::memcpy(b.bytes, data.data(), sizeof b.bytes);
    XUserEntry e;
    e.Load(b);
    return e;
}

std::vector<unsigned char> UserDb::DataOf(const XUserEntry& entry)
{
    XUserEntry::FileBuffer buffer;
    entry.Encode(buffer);
    return std::vector<unsigned char>(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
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
    WipeRegistrar();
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
    ShareIfOwn(Win::SystemPath(path_.GetStr()));
    // What a rebuild killed before its rename left beside the database (a
    // full copy of it) goes as soon as the database is open again, whichever
    // account of the folder's group left it.
    (void)Win::RemoveStaleTempFiles(Win::FolderOf(Win::SystemPath(path_.GetStr())));
    if (!ReadOK(handle_, header_, sizeof header_)) return uint16_t(Fail(59 + 9 * DB_DETAIL) >> 16);
    if (Get16(header_ + 2) > uint16_t(version_)) return uint16_t(Fail(59 + 36 * DB_DETAIL) >> 16);
    if (strncmp(reinterpret_cast<const char*>(header_ + 4), name_, sizeof name_) != 0)
        return uint16_t(Fail(59 + 18 * DB_DETAIL) >> 16);
    if (const int32_t seal = CheckSeal(); seal != 0) return uint16_t(Fail(seal) >> 16);
    if (const int32_t pin = CheckPin(); pin != 0) return uint16_t(Fail(pin) >> 16);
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
    SealMac(key_, b.data(), seal + 16, &b[seal + 16]);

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
    // whole file is rebuilt and sealed anew, and in a certified database
    // certified anew when a registrar is at hand (without one, a changed
    // level or name fails the certificate).
    const int32_t pos = tellFile(handle_);
    if (pos < 0) return Fail(10);
    return Rewrite([&](std::vector<Record>& records) -> int32_t {
        for (Record& r : records)
            if (r.tag == TAG_USER && r.position == uint32_t(pos)) {
                XUserEntry::FileBuffer buffer;
                entry.Encode(buffer);
                r.data.assign(buffer.bytes, buffer.bytes + sizeof buffer.bytes);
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
        std::vector<Record> records{rec};
        // With a password the Administrator gets the registration key that
        // certifies every user, and a signing key of his own.
        if (password && *password)
            if (const int32_t e = Certify(records, admin.GetUserName(), SV::String(password));
                e != 0) {
                WipeRegistrar();
                return Fail(e);
            }
        const int32_t written = WriteRecords(records);
        if (written == 0) SetCurrentUser(admin);
        return Fail(written == 0 ? 0 : (error_ ? error_ : written));
    }
    if (access != XERR_NONE) return access;
    if (Open() != 0) return error_;
    if (password && *password && (!pinned_.IsEmpty() || pinUnreadable_)) {
        // A registration key that nobody holds any more would be made anew:
        // not where the installation pins it, and before anything changes.
        std::vector<Record> records;
        if (const int32_t r = ReadRecords(records); r != 0) return Fail(r);
        if (RootOf(records).empty() || !FindRecord(records, TAG_ROOTKEY, nullptr)) return PINNED;
    }
    XUserEntry existing;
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
    if (handle_ >= 0 || accessFile(path_, XFILE_READ) != XERR_NOTFOUND) return error_;
    // A database lost where GxP evaluations were kept is not replaced by
    // an empty one (login off): it is restored from a backup; so is one
    // the installation pins.
    if (HasVersionBook()) return error_;
    if (CheckPin() != 0) return Fail(NOT_PINNED);
    error_ = 0;
    return Create("");
}

bool XUserDatabase::CopyFromInstallation(const SV::String& installedFolder,
                                         const SV::String& targetFolder)
{
    const auto in = [](const SV::String& folder, const char* name) {
        return (SV::DirEntry(folder) + SV::DirEntry(name)).GetFull();
    };
    const SV::String database = in(targetFolder, "vexa.pwd");
    const SV::String key = database + ".key";
    const SV::String installed = in(installedFolder, "vexa.pwd");
    const SV::String installedKey = installed + ".key";
    const auto exists = [](const SV::String& file) {
        return accessFile(file, XFILE_READ) != XERR_NOTFOUND;
    };
    if (exists(database) || !exists(installed)) return false;
    const bool withKey = exists(installedKey);
    // A key file without its database is not this one's.
    if (!withKey && exists(key)) return false;
    // The key first: a database never stands without it.
    if (withKey && copyFile(installedKey, key) != XERR_NONE) {
        (void)killFile(key);
        return false;
    }
    if (copyFile(installed, database) != XERR_NONE) {
        (void)killFile(database);
        if (withKey) (void)killFile(key);
        return false;
    }
    for (const SV::String& file : {key, database})
        ShareIfOwn(Win::SystemPath(file.GetStr()));
    return true;
}

const XUserDatabase::Record* XUserDatabase::FindRecord(const std::vector<Record>& records,
                                                       uint16_t tag, const SV::String* user)
{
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
