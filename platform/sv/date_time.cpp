/*
 * Calculates with packed decimal dates and times by turning them into a linear count and packing
 * the result again. Dates go through a day number, times through signed hundredths of a second,
 * and DateTime joins the two by carrying whole days into the date. The current moment comes from
 * one shared clock reader.
 */
#include "platform/sv/date_time.h"

#include <sys/time.h>
#include <time.h>

namespace SV {

namespace {

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end. 1970-01-01 is month 10 of
    // 1969: era 4, year 369, day 306, which gives 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reverses DaysFromCivil; mp counts from March, so January and February (10 and 11) belong to the
// next calendar year, added in the last line.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

const int64_t kDay0001 = DaysFromCivil(1, 1, 1);

struct LocalNow
{
    struct tm tm;
    int hundredths;
};

LocalNow ReadClock()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    LocalNow now{};
    time_t t = tv.tv_sec;
    localtime_r(&t, &now.tm);
    now.hundredths = static_cast<int>(tv.tv_usec / 10000);
    return now;
}

Date DateOf(const LocalNow& n)
{
    return Date(uint16_t(n.tm.tm_mday), uint16_t(n.tm.tm_mon + 1), uint16_t(n.tm.tm_year + 1900));
}

Time TimeOf(const LocalNow& n)
{
    return Time(n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.hundredths);
}

constexpr int64_t kDayHundredths = 24LL * 60 * 60 * 100;

} // namespace

// ---- Date

Date::Date()
{
    *this = DateOf(ReadClock());
}

// Each part is cut to its own decimal digits so that it cannot spill into the next. The calendar
// is not checked: 31, 2, 2024 is stored as 20240231, which IsValid rejects.
void Date::SetDate(uint16_t day, uint16_t month, uint16_t year)
{
    m_date = int32_t(year % 10000) * 10000 + int32_t(month % 100) * 100 + int32_t(day % 100);
}

bool Date::IsLeapYear(uint16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint16_t Date::DaysInMonth(uint16_t month, uint16_t year)
{
    static const uint16_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool Date::IsValid() const
{
    // The getters drop the sign, so a negative value must be turned away before its parts pass for
    // a real date.
    if (m_date <= 0) return false;
    uint16_t y = GetYear(), m = GetMonth(), d = GetDay();
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(m, y);
}

// 1970-01-01 is day 719162. Both 0001-01-01 and an invalid date give 0; only IsValid tells them
// apart.
int32_t Date::GetDayNumber() const
{
    if (!IsValid()) return 0;
    return static_cast<int32_t>(DaysFromCivil(GetYear(), GetMonth(), GetDay()) - kDay0001);
}

Date Date::FromDayNumber(int32_t days)
{
    int64_t y;
    unsigned m, d;
    CivilFromDays(days + kDay0001, y, m, d);
    if (y < 1 || y > 9999) return Date(0);
    return Date(uint16_t(d), uint16_t(m), uint16_t(y));
}

DayOfWeek Date::GetDayOfWeek() const
{
    if (!IsValid()) return MONDAY;
    // 0001-01-01 was a Monday.
    return static_cast<DayOfWeek>(GetDayNumber() % 7);
}

uint16_t Date::GetDayOfYear() const
{
    if (!IsValid()) return 0;
    return static_cast<uint16_t>(GetDayNumber() - Date(1, 1, GetYear()).GetDayNumber() + 1);
}

// A sum outside years 1 to 9999 comes back as Date(0) and is dropped: 9999-12-31 plus one day
// stays as it is.
Date& Date::operator+=(int32_t days)
{
    if (!IsValid()) return *this;
    Date d = FromDayNumber(GetDayNumber() + days);
    if (d.GetDate() != 0) *this = d;
    return *this;
}

int32_t operator-(const Date& a, const Date& b)
{
    if (!a.IsValid() || !b.IsValid()) return 0;
    return a.GetDayNumber() - b.GetDayNumber();
}

// ---- Time

Time::Time()
{
    *this = TimeOf(ReadClock());
}

Time::Time(int32_t hours, int32_t minutes, int32_t seconds, int32_t hundredths)
{
    *this = FromHundredths(((int64_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths);
}

int64_t Time::GetHundredths() const
{
    int64_t a = Abs();
    int64_t v = ((a / 1000000) * 3600 + ((a / 10000) % 100) * 60 + (a / 100) % 100) * 100 + a % 100;
    return m_time < 0 ? -v : v;
}

Time Time::FromHundredths(int64_t hs)
{
    bool negative = hs < 0;
    int64_t a = negative ? -hs : hs;
    // 2146 is the last hour that fits with any minutes: 2147:59 would pack to 2147590000, above
    // INT32_MAX.
    int64_t hours = a / 360000;
    // Hours beyond the packed range are kept at its largest value.
    if (hours > 2146) return Time(negative ? -2146999999 : 2146999999);
    int64_t packed = hours * 1000000 + ((a / 6000) % 60) * 10000 + ((a / 100) % 60) * 100 + a % 100;
    return Time(static_cast<int32_t>(negative ? -packed : packed));
}

// Works on the absolute value and puts the sign back; an hour that would overflow the packed form
// leaves the time unchanged.
void Time::SetHour(uint16_t h)
{
    int64_t v = int64_t(h) * 1000000 + Abs() % 1000000;
    if (v > INT32_MAX) return;
    m_time = static_cast<int32_t>(m_time < 0 ? -v : v);
}

void Time::SetMin(uint16_t m)
{
    int32_t a = Abs();
    int32_t v = (a / 1000000) * 1000000 + int32_t(m % 100) * 10000 + a % 10000;
    m_time = m_time < 0 ? -v : v;
}

void Time::SetSec(uint16_t s)
{
    int32_t a = Abs();
    int32_t v = (a / 10000) * 10000 + int32_t(s % 100) * 100 + a % 100;
    m_time = m_time < 0 ? -v : v;
}

void Time::Set100Sec(uint16_t hs)
{
    int32_t a = Abs();
    int32_t v = (a / 100) * 100 + int32_t(hs % 100);
    m_time = m_time < 0 ? -v : v;
}

// ---- DateTime

DateTime::DateTime()
{
    LocalNow n = ReadClock();
    // The base constructors have each read the clock already; one reading replaces both, so date
    // and time cannot fall on different sides of midnight.
    static_cast<Date&>(*this) = DateOf(n);
    static_cast<Time&>(*this) = TimeOf(n);
}

DateTime DateTime::Now()
{
    return DateTime();
}

DateTime& DateTime::operator+=(const Time& t)
{
    int64_t total = GetHundredths() + t.GetHundredths();
    // Without a valid date there is nowhere to carry days, so the time may pass 24 hours or go
    // below zero.
    if (!Date::IsValid()) {
        static_cast<Time&>(*this) = FromHundredths(total);
        return *this;
    }
    int64_t days = total / kDayHundredths;
    int64_t rest = total % kDayHundredths;
    // Division rounds toward zero, so a negative rest borrows a day: 1:00 minus 2:00 is -360000,
    // which becomes 8280000 (23:00) on the day before.
    if (rest < 0) {
        rest += kDayHundredths;
        --days;
    }
    static_cast<Date&>(*this) += static_cast<int32_t>(days);
    static_cast<Time&>(*this) = FromHundredths(rest);
    return *this;
}

DateTime& DateTime::operator-=(const Time& t)
{
    return *this += Time::FromHundredths(-t.GetHundredths());
}

} // namespace SV
