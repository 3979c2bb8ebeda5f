/*
 * Turns numbers, dates and times into text in the US English or German manner. The constructor
 * sets the separators and the clock from the language, and the Change methods override them one at
 * a time. The formatting methods only read that state. Names and the order of date parts follow
 * the language alone, so a changed separator or clock leaves them as they are. The long date and
 * the short names are built from the full day and month names.
 */
#include "platform/sv/international.h"

#include <cstdio>
#include <string>

namespace SV {

namespace {

const char* const kEnglishMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
// Indexed directly by the DayOfWeek value, so the order here and in the German table must match
// that enum.
const char* const kEnglishDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
// German names in Windows-1252 ("M\xE4rz").
const char* const kGermanMonths[12] = {"Januar",    "Februar", "M\xE4rz",  "April",
                                       "Mai",       "Juni",    "Juli",     "August",
                                       "September", "Oktober", "November", "Dezember"};
const char* const kGermanDays[7] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                    "Freitag", "Samstag",  "Sonntag"};

} // namespace

International::International(Language language) : m_language(language)
{
    if (language == LANGUAGE_GERMAN) {
        m_decimalSep = ',';
        m_thousandSep = '.';
        m_time24 = true;
    } else {
        // Any value other than German ends up as US English, so the later tests need only ask for
        // German.
        m_language = LANGUAGE_ENGLISH_US;
        m_decimalSep = '.';
        m_thousandSep = ',';
        m_time24 = false;
    }
}

char International::ChangeNumDecimalSep(char c)
{
    // The old value goes back to the caller, who can restore it after a temporary change.
    char old = m_decimalSep;
    m_decimalSep = c;
    return old;
}

char International::ChangeNumThousandSep(char c)
{
    char old = m_thousandSep;
    m_thousandSep = c;
    return old;
}

bool International::ChangeTime24Hour(bool on)
{
    bool old = m_time24;
    m_time24 = on;
    return old;
}

String International::GetNum(int32_t value, uint16_t decimals, bool thousandSep) const
{
    bool negative = value < 0;
    // Widened to 64 bits before the sign is changed, because the lowest int32_t has no positive
    // counterpart in 32 bits.
    uint64_t a = negative ? uint64_t(-int64_t(value)) : uint64_t(value);
    std::string digits = std::to_string(a);
    // Pads so that at least one digit stands before the separator: 5 with 2 decimals becomes
    // "005", split into "0" and "05".
    if (decimals > 0 && digits.size() <= decimals)
        digits.insert(0, decimals - digits.size() + 1, '0');
    std::string intPart = digits.substr(0, digits.size() - decimals);
    std::string fracPart = digits.substr(digits.size() - decimals);
    std::string out;
    if (negative) out += '-';
    // A thousands separator of 0 turns grouping off even when the caller asks for it.
    if (thousandSep && m_thousandSep) {
        for (size_t i = 0; i < intPart.size(); ++i) {
            // Separates wherever a multiple of three digits remains: "1234567" gets one before the
            // 2 and the 5, giving "1,234,567".
            if (i > 0 && (intPart.size() - i) % 3 == 0) out += m_thousandSep;
            out += intPart[i];
        }
    } else {
        out += intPart;
    }
    if (decimals > 0) {
        out += m_decimalSep;
        out += fracPart;
    }
    return String(out);
}

String International::GetDayText(DayOfWeek day) const
{
    if (day < MONDAY || day > SUNDAY) return String();
    return String(m_language == LANGUAGE_GERMAN ? kGermanDays[day] : kEnglishDays[day]);
}

String International::GetMonthText(uint16_t month) const
{
    if (month < 1 || month > 12) return String();
    return String(m_language == LANGUAGE_GERMAN ? kGermanMonths[month - 1]
                                                : kEnglishMonths[month - 1]);
}

String International::GetAbbrevDayText(DayOfWeek day) const
{
    return GetDayText(day).Copy(0, 3);
}

String International::GetAbbrevMonthText(uint16_t month) const
{
    return GetMonthText(month).Copy(0, 3);
}

String International::GetDate(const Date& date) const
{
    // Only the zero date is empty here; unlike GetLongDate, this does not ask whether the date is
    // valid.
    if (date.GetDate() == 0) return String();
    char buf[32];
    if (m_language == LANGUAGE_GERMAN)
        std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", unsigned(date.GetDay()),
                      unsigned(date.GetMonth()), unsigned(date.GetYear()));
    else
        std::snprintf(buf, sizeof buf, "%u/%u/%04u", unsigned(date.GetMonth()),
                      unsigned(date.GetDay()), unsigned(date.GetYear()));
    return String(buf);
}

String International::GetLongDate(const Date& date) const
{
    if (!date.IsValid()) return String();
    String day = GetDayText(date.GetDayOfWeek());
    String month = GetMonthText(date.GetMonth());
    char buf[32];
    if (m_language == LANGUAGE_GERMAN) {
        std::snprintf(buf, sizeof buf, ", %u. ", unsigned(date.GetDay()));
        String year(static_cast<int>(date.GetYear()));
        return day + buf + month + " " + year;
    }
    std::snprintf(buf, sizeof buf, " %u, %u", unsigned(date.GetDay()), unsigned(date.GetYear()));
    return day + ", " + month + buf;
}

String International::GetTime(const Time& time, bool seconds, bool hundredths) const
{
    unsigned h = time.GetHour(), m = time.GetMin(), s = time.GetSec(), hs = time.Get100Sec();
    const char* suffix = "";
    if (!m_time24) {
        // Taken before h is reduced to 12 hours: 0 becomes "12 AM", 12 stays "12 PM" and 14
        // becomes "2 PM".
        suffix = (h % 24) >= 12 ? " PM" : " AM";
        h = h % 12;
        if (h == 0) h = 12;
    }
    char buf[48];
    int n =
        std::snprintf(buf, sizeof buf, "%s%u%c%02u", time.IsNegative() ? "-" : "", h, m_timeSep, m);
    // snprintf returns the length it needed, not what it wrote, so n is checked before it serves
    // as an offset into buf.
    if (seconds && n > 0 && n < int(sizeof buf))
        n += std::snprintf(buf + n, sizeof buf - n, "%c%02u", m_timeSep, s);
    // Hundredths appear only together with seconds, and follow the number's decimal separator, so
    // ChangeNumDecimalSep alters times too.
    if (seconds && hundredths && n > 0 && n < int(sizeof buf))
        n += std::snprintf(buf + n, sizeof buf - n, "%c%02u", m_decimalSep, hs);
    if (n > 0 && n < int(sizeof buf)) std::snprintf(buf + n, sizeof buf - n, "%s", suffix);
    return String(buf);
}

bool operator==(const International& a, const International& b)
{
    // Two objects of the same language differ once a separator or the clock of one has been
    // changed.
    return a.m_language == b.m_language && a.m_decimalSep == b.m_decimalSep &&
           a.m_thousandSep == b.m_thousandSep && a.m_timeSep == b.m_timeSep &&
           a.m_time24 == b.m_time24;
}

} // namespace SV
