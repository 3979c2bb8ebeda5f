/*
 * Turns stamps into text and Unix seconds and back. The writers of forms with a zone leave it out
 * when it is uncertain, and the parser takes its absence there as the same mark, so the doubt
 * survives a round trip. Parsing strips the ends of the text, counts separators to pick candidate
 * forms and tries these in a fixed order until one yields fields in range; the zone is settled
 * last against the local one. A stamp whose date is 0 stands for no result. Conversions with
 * seconds go through day numbers counted from 1 January 1970.
 */
#include "base/time_util.h"

#include "base/param/unique_descriptor.h"
#include "base/persist/file_io.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"
#include "platform/win/file.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Starts with Monday, so the writers rely on GetDayOfWeek giving 0 for it.
const char* const kDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

int EpochDayNumber()
{
    static const int n = SV::Date(1, 1, 1970).GetDayNumber();
    return n;
}

SV::String Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
SV::String Printf(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return SV::String(buf);
}

const SV::International& AppInternational()
{
    // Without an application object the default settings serve, so the writers work there too.
    if (SV::Application* app = SV::GetpApp()) return app->GetAppInternational();
    static const SV::International english;
    return english;
}

SV::String DateTimeText(const TimeStamp& s, char dateSep)
{
    const SV::Date& d = s.DatePart();
    const SV::Time& t = s.TimePart();
    char format[64];
    // This pass only builds the format: each %% becomes % and the separator replaces %c, so '-'
    // gives "%04hu-%02hu-%02hu %02hu:%02hu:%02hu" for the second pass.
    std::snprintf(format, sizeof format, "%%04hu%c%%02hu%c%%02hu %%02hu:%%02hu:%%02hu", dateSep,
                  dateSep);
    char buf[128];
    std::snprintf(buf, sizeof buf, format, d.GetYear(), d.GetMonth(), d.GetDay(), t.GetHour(),
                  t.GetMin(), t.GetSec());
    return SV::String(buf);
}

// Number of runs of c in the text.
int Runs(const std::string& s, char c)
{
    // Repeated separators count once: "Jan  1" has one run of blanks, so padding does not change
    // which form is tried.
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == c && (i == 0 || s[i - 1] != c)) ++n;
    return n;
}

std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> r;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!cur.empty()) r.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) r.push_back(cur);
    return r;
}

// Returns 1 to 12, or 0 for no match. The whole word must equal the abbreviation, so "January"
// gives 0.
int MonthOf(const std::string& word, bool ignoreCase)
{
    for (int m = 0; m < 12; ++m) {
        if (ignoreCase ? strcasecmp(word.c_str(), kMonths[m]) == 0 : word == kMonths[m])
            return m + 1;
    }
    return 0;
}

// The fields one form has read. The zone code and offset count only when hasZone is set; otherwise
// the stamp gets the local zone.
struct Parsed
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasZone = false;
    bool zoneAlways = false; // the RFC form always takes the zone it names
    // A form that names the zone whenever its writer knows it (ISO, TIFF,
    // RFC 1123, the long date with an ISO time) came without one: the writer
    // did not know it for sure.
    bool uncertain = false;
    int zoneCode = 0, zoneOffset = 0;
};

bool InRange(const Parsed& p)
{
    // The upper bounds are inclusive, so hour 24 and second 60 pass. The year is not looked at,
    // which lets callers expand two digits afterwards.
    return p.day >= 1 && p.day <= 31 && p.month >= 1 && p.month <= 12 && p.hour >= 0 &&
           p.hour <= 24 && p.minute >= 0 && p.minute <= 60 && p.second >= 0 && p.second <= 60;
}

bool ReadHMS(const std::string& s, Parsed& p, size_t* used = nullptr)
{
    int n = 0;
    if (std::sscanf(s.c_str(), "%d:%d:%d%n", &p.hour, &p.minute, &p.second, &n) != 3) return false;
    if (used) *used = static_cast<size_t>(n);
    return true;
}

// "Z", "+hh:mm", "-hh:mm", "+hhmm" or "+hh" after an ISO or TIFF time.
bool ReadIsoZone(const char* z, Parsed& p)
{
    while (*z == ' ')
        ++z;
    if (*z == 'Z' || *z == 'z') {
        p.hasZone = true;
        p.zoneOffset = 0;
        return true;
    }
    if (*z != '+' && *z != '-') return false;
    const int sign = *z == '-' ? -1 : 1;
    const char* q = z + 1;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The tests stop at the terminating null, so a short text such as "+1" is not read past its
    // end.
    if (!digit(q[0]) || !digit(q[1])) return false;
    const int h = (q[0] - '0') * 10 + (q[1] - '0');
    int m = 0;
    q += 2;
    if (*q == ':') ++q;
    // The minutes are optional: "+01" gives 60, and "-05:30" gives -(5 * 60 + 30) = -330.
    if (digit(q[0]) && digit(q[1])) m = (q[0] - '0') * 10 + (q[1] - '0');
    p.hasZone = true;
    p.zoneOffset = sign * (h * 60 + m);
    return true;
}

// The zone text of the RFC form: "GMT", "UT", "+hhmm", a civilian abbreviation
// (its real offset) or the "GMT+h:mm" that the writer gives for zones it
// cannot name. False for an offset of more hours or minutes than two digits
// hold: no zone has one.
bool ReadRfcZone(const std::string& z, Parsed& p)
{
    // These defaults mean GMT. An abbreviation that the table lacks keeps them and is still
    // accepted.
    p.hasZone = true;
    p.zoneAlways = true;
    p.zoneCode = 0;
    p.zoneOffset = 0;
    if (z.empty() || z == "GMT" || z == "UT") return true;
    // A number as atoi reads it, refused beyond the bound.
    const auto number = [](const char* text, long bound, long& v, const char** end) {
        char* stop = nullptr;
        // On overflow strtol returns its extreme value, which the bound then refuses, so the
        // arithmetic on v stays within int.
        v = std::strtol(text, &stop, 10);
        if (end) *end = stop;
        return v >= -bound && v <= bound;
    };
    if (z[0] == '+' || z[0] == '-') {
        long v = 0;
        if (!number(z.c_str() + 1, 9999, v, nullptr)) return false;
        // "-0530" has v = 530, split into 5 hours and 30 minutes: -330.
        p.zoneOffset = (z[0] == '-' ? -1 : 1) * int((v / 100) * 60 + v % 100);
        return true;
    }
    if (z.size() > 3 && strncasecmp(z.c_str(), "GMT", 3) == 0 && (z[3] == '+' || z[3] == '-')) {
        long h = 0, m = 0;
        const char* end = nullptr;
        if (!number(z.c_str() + 4, 99, h, &end)) return false;
        // Minutes are read only after a colon: "GMT-5" is -300 and "GMT+5:30" is 330.
        if (*end == ':' && !number(end + 1, 99, m, nullptr)) return false;
        p.zoneOffset = (z[3] == '-' ? -1 : 1) * int(h * 60 + m);
        // The writer's form for a zone without a name of its own: an offset
        // alone, read like an ISO zone.
        p.zoneAlways = false;
        return true;
    }
    if (const CivilianZone* c = TimeZone::FindAbbreviation(z.c_str())) {
        p.zoneCode = c->code;
        p.zoneOffset = c->currentOffset;
    }
    return true;
}

// Splits the century at 70: 69 becomes 2069, 70 becomes 1970, and 100 or more stays as it is.
int TwoDigitYear(int y)
{
    if (y < 70) return y + 2000;
    if (y < 100) return y + 1900;
    return y;
}

// s: the text without blanks at either end; raw: the text without line ends
// only, whose closing blank the RFC 1123 form of an uncertain stamp keeps.
bool ParseForms(const std::string& s, const std::string& raw, Parsed& p)
{
    // The counts only choose which forms to try. Each form fills its own q and copies it to p
    // after its last check, so a failed attempt leaves nothing behind for the next one.
    const int blanks = Runs(s, ' '), colons = Runs(s, ':'), hyphens = Runs(s, '-'),
              slashes = Runs(s, '/'), dots = Runs(s, '.'), commas = Runs(s, ',');
    const std::vector<std::string> w = Words(s);

    // 1. C time: Wed Jan 31 14:05:09 2024
    if (blanks > 3 && colons >= 2 && w.size() >= 5) {
        // The size check above makes w[1] to w[4] valid. The weekday is not compared, and no zone
        // is read, so the local one applies.
        Parsed q;
        q.month = MonthOf(w[1], true);
        if (q.month && std::sscanf(w[2].c_str(), "%d", &q.day) == 1 && ReadHMS(w[3], q) &&
            std::sscanf(w[4].c_str(), "%d", &q.year) == 1 && InRange(q)) {
            p = q;
            return true;
        }
    }
    // 2. TIFF: 2024:01:31 14:05:09
    if (colons >= 4 && blanks >= 1) {
        // Date and time bring two colons each; a zone such as +01:00 adds a fifth.
        Parsed q;
        int n = 0;
        // %n stores how far the scan came without counting as a conversion, so 6 means that all
        // fields were read and n is where a zone may start.
        if (std::sscanf(s.c_str(), "%d:%d:%d %d:%d:%d%n", &q.year, &q.month, &q.day, &q.hour,
                        &q.minute, &q.second, &n) == 6 &&
            InRange(q)) {
            q.uncertain = !ReadIsoZone(s.c_str() + n, q);
            p = q;
            return true;
        }
    }
    // 3. 31-Jan-2024 14:05:09
    if (hyphens >= 2 && colons >= 2 && blanks >= 1) {
        Parsed q;
        // One more than the 15 characters the scan may store, for the terminating null.
        char month[16] = {};
        if (std::sscanf(s.c_str(), "%d-%15[^-]-%d %d:%d:%d", &q.day, month, &q.year, &q.hour,
                        &q.minute, &q.second) == 6) {
            q.month = MonthOf(month, true);
            // An ISO date also passes the scan, with "01" as its month text; month 0 sends it on
            // to form 7.
            if (q.month && InRange(q)) {
                p = q;
                return true;
            }
        }
    }
    // 4. 12/31/99 23:59:59
    if (slashes == 2 && colons == 2 && blanks == 1) {
        // Slashes mean month first, while the dots of form 5 mean day first.
        Parsed q;
        if (std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d", &q.month, &q.day, &q.year, &q.hour,
                        &q.minute, &q.second) == 6 &&
            InRange(q)) {
            q.year = TwoDigitYear(q.year);
            p = q;
            return true;
        }
    }
    // 5. 31.12.99 23:59:59
    if (dots >= 2 && colons >= 2 && blanks >= 1) {
        Parsed q;
        if (std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d", &q.day, &q.month, &q.year, &q.hour,
                        &q.minute, &q.second) == 6 &&
            InRange(q)) {
            q.year = TwoDigitYear(q.year);
            p = q;
            return true;
        }
    }
    // 6. Wednesday, January 31, 2024, 2:05:09 PM; with a 24-hour time and
    // an ISO zone (one blank less) as the long date with ISO time is written.
    if (commas == 3 &&
        ((colons == 2 && blanks == 5) || ((colons == 2 || colons == 3) && blanks == 4))) {
        // The long date may spell the month out, so its first three letters are searched and the
        // scan starts at the next blank, past the rest of the name.
        for (int m = 0; m < 12; ++m) {
            const size_t at = s.find(kMonths[m]);
            if (at == std::string::npos) continue;
            Parsed q;
            q.month = m + 1;
            const size_t after = s.find(' ', at);
            if (after == std::string::npos) break;
            int n = 0;
            if (std::sscanf(s.c_str() + after, " %d, %d, %d:%d:%d%n", &q.day, &q.year, &q.hour,
                            &q.minute, &q.second, &n) == 5) {
                // n counts from after, not from the start of s.
                const std::string rest = s.substr(after + n);
                // Four runs of blanks mean the ISO time, as in "Wednesday, January 31, 2024,
                // 14:05:09+01:00"; a fifth stands before AM or PM.
                if (blanks == 4) {
                    if (!InRange(q)) break;
                    q.uncertain = !ReadIsoZone(rest.c_str(), q);
                    p = q;
                    return true;
                }
                // A 12-hour clock: 12 AM is 0 h and 12 PM stays 12 h.
                if (rest.find("PM") != std::string::npos)
                    q.hour = q.hour % 12 + 12;
                else if (rest.find("AM") != std::string::npos)
                    q.hour = q.hour % 12;
                if (!InRange(q)) break;
                p = q;
                return true;
            }
            // The first month found decides; if its scan fails, the remaining forms are tried.
            break;
        }
    }
    // 7. ISO 8601: 2024-01-31 14:05:09+01:00
    if (colons >= 2 && hyphens >= 2 && blanks >= 1) {
        Parsed q;
        int n = 0;
        if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%n", &q.year, &q.month, &q.day, &q.hour,
                        &q.minute, &q.second, &n) == 6 &&
            InRange(q)) {
            q.uncertain = !ReadIsoZone(s.c_str() + n, q);
            p = q;
            return true;
        }
    }
    // 8. RFC 1123: Wed, 31 Jan 2024 14:05:09 GMT; an uncertain stamp is
    // written with the closing blank and no zone text.
    const bool withZone = blanks == 5 && w.size() == 6;
    // The closing blank is the only trace of the missing zone: "Wed, 31 Jan 2024 14:05:09 " is
    // accepted, but refused without that blank. Both cases guarantee that w[4] exists.
    const bool withoutZone = blanks == 4 && w.size() == 5 && raw.size() > s.size();
    if (commas == 1 && (withZone || withoutZone) && Runs(w[4], ':') == 2) {
        Parsed q;
        bool dayOk = false;
        // Only the first three letters count, so "Wed," matches with its comma; case matters.
        for (const char* d : kDays)
            dayOk = dayOk || w[0].compare(0, 3, d) == 0;
        int month = 0;
        for (int m = 0; m < 12; ++m)
            if (w[2].compare(0, 3, kMonths[m]) == 0) month = m + 1;
        q.month = month;
        if (dayOk && month && std::sscanf(w[1].c_str(), "%d", &q.day) == 1 &&
            std::sscanf(w[3].c_str(), "%d", &q.year) == 1 && ReadHMS(w[4], q) && InRange(q)) {
            if (w.size() == 6) {
                // An offset out of bounds rejects the whole text instead of keeping its date and
                // time with a guessed zone.
                if (!ReadRfcZone(w[5], q)) return false;
            } else {
                q.uncertain = true;
            }
            p = q;
            return true;
        }
    }
    return false;
}

TimeStamp Unset()
{
    TimeZone local = TimeZone::getLocal();
    local.SetUncertain(true);
    // Date 0 makes IsSet false, which is how callers notice that parsing failed.
    return TimeStamp(SV::Date(0), SV::Time(0), local);
}

} // namespace

namespace TimeUtil {

SV::String ConvertToISO8601String(const TimeStamp& stamp)
{
    if (!stamp.IsSet()) return SV::String();
    SV::String text = DateTimeText(stamp, '-');
    // An uncertain zone is omitted, and CreateFromString then marks the stamp uncertain again.
    if (!stamp.GetZone().IsUncertain()) text += stamp.GetZone().GetISO8601String();
    return text;
}

SV::String ConvertToTIFFString(const TimeStamp& stamp)
{
    if (!stamp.IsSet()) return SV::String();
    SV::String text = DateTimeText(stamp, ':');
    if (!stamp.GetZone().IsUncertain()) text += stamp.GetZone().GetISO8601String();
    return text;
}

SV::String ConvertToTIFFDateTime(const TimeStamp& stamp)
{
    if (!stamp.IsSet()) return SV::String();
    // Even a known zone is left out here, so reading the text back yields an uncertain local zone.
    return DateTimeText(stamp, ':');
}

SV::String ConvertToLongDateISO8601TimeString(const TimeStamp& stamp)
{
    if (!stamp.DatePart().IsValid()) return SV::String();
    const SV::Time& t = stamp.TimePart();
    // The long date follows the application's settings, whereas form 6 of the parser looks for an
    // English month name.
    SV::String text = AppInternational().GetLongDate(stamp.DatePart());
    text += Printf(", %02hu:%02hu:%02hu", t.GetHour(), t.GetMin(), t.GetSec());
    if (!stamp.GetZone().IsUncertain()) text += stamp.GetZone().GetISO8601String();
    return text;
}

SV::String MakeDateString(const SV::DateTime& dateTime)
{
    if (!dateTime.GetDatePart().IsValid()) return SV::String();
    const SV::International& intl = AppInternational();
    return intl.GetLongDate(dateTime.GetDatePart()) + ", " +
           intl.GetTime(dateTime.GetTimePart(), true, false);
}

SV::String ConvertToRFC1123String(const TimeStamp& stamp)
{
    if (!stamp.DatePart().IsValid()) return SV::String();
    const SV::Date& d = stamp.DatePart();
    const SV::Time& t = stamp.TimePart();
    // The format ends in a blank that stays when the zone is left out; the parser needs it to
    // recognise an uncertain stamp.
    SV::String text =
        Printf("%s, %02hu %s %04hu %02hu:%02hu:%02hu ", kDays[d.GetDayOfWeek()], d.GetDay(),
               kMonths[d.GetMonth() - 1], d.GetYear(), t.GetHour(), t.GetMin(), t.GetSec());
    if (!stamp.GetZone().IsUncertain()) text += stamp.GetZone().GetCivilianString();
    return text;
}

const char* ConvertToCTime(const TimeStamp& stamp)
{
    // All calls share this buffer: the next call overwrites the text, and two threads must not
    // call at once. Callers must not free it.
    static char buffer[64];
    const SV::Date& d = stamp.DatePart();
    if (!d.IsValid()) {
        std::strcpy(buffer, "\n");
        return buffer;
    }
    const SV::Time& t = stamp.TimePart();
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %04d\n",
                  kDays[d.GetDayOfWeek()], kMonths[d.GetMonth() - 1], d.GetDay(), t.GetHour(),
                  t.GetMin(), t.GetSec(), d.GetYear());
    return buffer;
}

int64_t ConvertToUnixTime(const TimeStamp& stamp)
{
    const SV::Date& d = stamp.DatePart();
    if (!d.IsValid()) return -1;
    // Days and time of day give local seconds, and taking off the offset leads to UTC: 1 January
    // 1970 01:00 at offset 60 is 3600 - 3600 = 0.
    const int64_t days = d.GetDayNumber() - EpochDayNumber();
    const int64_t seconds = days * 86400 + stamp.TimePart().GetHundredths() / 100 -
                            static_cast<int64_t>(stamp.GetZone().GetLocalBias()) * 60;
    // -1 stands both for an invalid date and for an instant before 1970.
    return seconds < 0 ? -1 : seconds;
}

TimeStamp CreateFromUnixTime(int64_t seconds)
{
    // Both values count as no time given, so the epoch itself also yields an unset stamp.
    if (seconds == 0 || seconds == -1) return TimeStamp(SV::Date(0), SV::Time(0), TimeZone(0));
    const TimeZone local = TimeZone::getLocal();
    int64_t s = seconds + static_cast<int64_t>(local.GetLocalBias()) * 60;
    int64_t days = s / 86400, rest = s % 86400;
    // Division rounds towards zero, so local times before 1970 need a borrow: at offset -300, 3600
    // s becomes -14400, then day -1 with 72000 s, which is 31 December 1969, 20:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const SV::Date date = SV::Date::FromDayNumber(static_cast<int32_t>(EpochDayNumber() + days));
    const SV::Time time(static_cast<int32_t>(rest / 3600), static_cast<int32_t>(rest / 60 % 60),
                        static_cast<int32_t>(rest % 60));
    return TimeStamp(date, time, local);
}

const char* ConvertUnixTimeToCTime(int64_t seconds)
{
    return ConvertToCTime(CreateFromUnixTime(seconds));
}

// Finds the zone of a text by comparing its clock with the UTC clock of seconds. A zone named in
// the text is not used, and if the text cannot be read, seconds alone decide.
TimeStamp CreateFromUnixTime(const char* text, int64_t seconds)
{
    TimeStamp parsed = CreateFromString(text);
    if (!parsed.IsSet()) return CreateFromUnixTime(seconds);
    TimeZone zone = TimeZone::getLocal();
    if (seconds != 0 && seconds != -1) {
        int64_t days = seconds / 86400, rest = seconds % 86400;
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        const SV::Date utcDate =
            SV::Date::FromDayNumber(static_cast<int32_t>(EpochDayNumber() + days));
        const int uh = static_cast<int>(rest / 3600), um = static_cast<int>(rest / 60 % 60),
                  us = static_cast<int>(rest % 60);
        const SV::Time& t = parsed.TimePart();
        // Offsets are whole minutes, so the seconds must agree: 14:05:09 against 13:05:09 UTC
        // gives 60. Where the text's date differs from the UTC date no offset is worked out, and
        // the local zone is marked uncertain.
        if (utcDate == parsed.DatePart() && us == t.GetSec()) {
            zone = TimeZone(TimeZone::MakeValue(0, (t.GetHour() - uh) * 60 + (t.GetMin() - um)));
        } else {
            zone.SetUncertain(true);
        }
    }
    return TimeStamp(parsed.DatePart(), parsed.TimePart(), zone);
}

TimeStamp CreateFromFileHandle(int handle)
{
    // The instant of the last write, as date and time of the local zone.
    Win::FILETIME written;
    // An unset date reports the failure. The handle is left open for the caller in either case.
    if (!Win::GetFileTime(handle, nullptr, nullptr, &written))
        return TimeStamp(SV::DateTime(SV::Date(0), SV::Time(0)), true);
    return CreateFromUnixTime(Win::UnixFromFileTime(written));
}

TimeStamp CreateFromFileName(const SV::String& name)
{
    const int handle = openFile(name, XFILE_READ);
    if (handle == -1) return TimeStamp(SV::DateTime(SV::Date(0), SV::Time(0)), true);
    // A failed read also comes back as a stamp, so the handle opened here is closed on that path
    // too.
    const TimeStamp stamp = CreateFromFileHandle(handle);
    (void)closeFile(handle);
    return stamp;
}

TimeStamp CreateFromString(const char* text)
{
    if (!text || !*text) return Unset();
    std::string raw(text);
    // Takes off the newline that ConvertToCTime writes. Leading blanks go as well, so raw and s
    // differ only by closing blanks, which form 8 detects from their lengths.
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
        raw.pop_back();
    while (!raw.empty() && raw.front() == ' ')
        raw.erase(raw.begin());
    std::string s = raw;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    Parsed p;
    if (!ParseForms(s, raw, p)) return Unset();
    TimeZone zone = TimeZone::getLocal();
    // A zone the text names explicitly is kept when it differs from the local
    // one, so the stamp still marks the same instant. A text that leaves out
    // the zone its form carries gets the local zone, marked uncertain.
    if (p.uncertain)
        zone.SetUncertain(true);
    else if (p.hasZone && (p.zoneAlways || p.zoneOffset != zone.GetLocalBias()))
        zone = TimeZone(TimeZone::MakeValue(p.zoneCode, p.zoneOffset));
    // Packs the date as YYYYMMDD, 20240131 for 31 January 2024; the remainder keeps the year to
    // four digits.
    const int32_t date = (p.year % 10000) * 10000 + p.month * 100 + p.day;
    return TimeStamp(SV::Date(date), SV::Time(p.hour, p.minute, p.second), zone);
}

SV::String ConvertToString(const UniqueStamp& stamp)
{
    const SV::Date d(stamp.GetDate());
    const SV::Time t(stamp.GetTime());
    return Printf("%04d%02d%02d% 02d%02d%02d %04d", d.GetYear(), d.GetMonth(), d.GetDay(),
                  t.GetHour(), t.GetMin(), t.GetSec(), static_cast<int>(stamp.GetRandom()));
}

SV::String ConvertToISO8601PlusRandomString(const UniqueStamp& stamp)
{
    // The random part has at least four digits: 42 gives "/0042" and 10000 gives five. An unset
    // stamp leaves only this part.
    return ConvertToISO8601String(stamp.GetTimeStamp()) +
           Printf("/%04d", static_cast<int>(stamp.GetRandom()));
}

SV::String ConvertToString(const UniqueDescriptor& descriptor)
{
    SV::String text = ConvertToString(descriptor.stamp);
    // Parentheses appear only if there is a name or an id, and the comma only if there are both.
    if (!descriptor.name.IsEmpty() || !descriptor.id.IsEmpty()) {
        text += " (";
        if (!descriptor.name.IsEmpty() && !descriptor.id.IsEmpty())
            text += descriptor.name + ", " + descriptor.id;
        else
            text += descriptor.name.IsEmpty() ? descriptor.id : descriptor.name;
        text += ")";
    }
    return text;
}

} // namespace TimeUtil

namespace NameUtil {

SV::String FormatNameStamp(const SV::String& name, const SV::String& stamp)
{
    // An empty part never leaves bare parentheses, and a stamp equal to the name is not repeated.
    if (name.IsEmpty()) return stamp;
    if (stamp.IsEmpty() || stamp == name) return name;
    return name + " (" + stamp + ")";
}

} // namespace NameUtil
