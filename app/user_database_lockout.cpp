// The login against guessing: every failed login is recorded, failed logins
// in a row lock the login (the fixed System Administrator for 30 minutes),
// and an administrator hears of the locks and failures at the next login.

#include "app/user_database_format.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"

#include <algorithm>
#include <iterator>

using namespace UserDb;

namespace {

// The fixed System Administrator, whom nobody could unlock, is locked for
// this long only.
constexpr uint32_t ADMINISTRATOR_LOCK = 30 * 60;
constexpr size_t LOG_ENTRY = 4 + 32; // moment, login (empty: not a user)
constexpr size_t LOG_LIMIT = 100;    // the newest are kept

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
            XUserEntry e = EntryOf(r.data);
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
    if (entry.IsLocked() && entry.GetUserLevel() == 0) {
        if (now < entry.GetLockedSince()) {
            // A clock set back does not lift the lock: it lasts its time
            // from the moment the clock shows now.
            const bool reported = entry.IsLockReported();
            entry.SetLocked(now);
            if (reported) entry.SetLockReported();
        } else if (now - entry.GetLockedSince() >= ADMINISTRATOR_LOCK) {
            entry.SetLocked(0);
            entry.SetFailures(0, entry.GetLastFailure());
        }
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
    if ((result & 0xFFFF) == 0) {
        // In a certified database the record must be the one the
        // administrator certified: a level or a name changed outside the
        // program does not log in.
        std::vector<Record> records;
        if (ReadRecords(records) != 0) return Fail(9);
        if (!RootOf(records).empty() && !CertificateOf(records, name).valid) return CHANGED;
        out = entry;
    }
    return result;
}

void XUserDatabase::SetClockForTests(uint32_t (*now)())
{
    SetClock(now);
}
