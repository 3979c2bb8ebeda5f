#pragma once
// SV::Date, SV::Time and SV::DateTime in their packed forms:
//   date = year * 10000 + month * 100 + day (0 = no date);
//   time = hours * 1000000 + minutes * 10000 + seconds * 100 + hundredths,
//          negative for a negative span; hours may exceed 23 (time
//          arithmetic is span arithmetic and may leave the 0-24 h range).

#include <cstdint>

namespace SV {

enum DayOfWeek
{
    MONDAY = 0,
    TUESDAY,
    WEDNESDAY,
    THURSDAY,
    FRIDAY,
    SATURDAY,
    SUNDAY
};

class Date
{
public:
    // Today (local time).
    Date();
    // A packed date as stored; 0 is no date.
    explicit Date(int32_t packed) : m_date(packed) {}
    Date(uint16_t day, uint16_t month, uint16_t year) { SetDate(day, month, year); }

    int32_t GetDate() const { return m_date; }
    void SetDate(int32_t packed) { m_date = packed; }
    void SetDate(uint16_t day, uint16_t month, uint16_t year);

    uint16_t GetDay() const { return static_cast<uint16_t>(Abs() % 100); }
    uint16_t GetMonth() const { return static_cast<uint16_t>((Abs() / 100) % 100); }
    uint16_t GetYear() const { return static_cast<uint16_t>(Abs() / 10000); }
    void SetDay(uint16_t day) { SetDate(day, GetMonth(), GetYear()); }
    void SetMonth(uint16_t month) { SetDate(GetDay(), month, GetYear()); }
    void SetYear(uint16_t year) { SetDate(GetDay(), GetMonth(), year); }

    // A real calendar day: month 1-12, day within the month, year 1-9999.
    bool IsValid() const;
    // Monday is 0. Meaningful for a valid date only (MONDAY otherwise).
    DayOfWeek GetDayOfWeek() const;
    uint16_t GetDayOfYear() const;
    uint16_t GetDaysInMonth() const { return DaysInMonth(GetMonth(), GetYear()); }
    bool IsLeapYear() const { return IsLeapYear(GetYear()); }
    static bool IsLeapYear(uint16_t year);
    static uint16_t DaysInMonth(uint16_t month, uint16_t year);

    // Calendar arithmetic on valid dates; an invalid date stays as it is.
    Date& operator+=(int32_t days);
    Date& operator-=(int32_t days) { return *this += -days; }
    Date& operator++() { return *this += 1; }
    Date& operator--() { return *this += -1; }
    friend Date operator+(Date d, int32_t days) { return d += days; }
    friend Date operator-(Date d, int32_t days) { return d -= days; }
    // Days from b to a (both valid; 0 otherwise).
    friend int32_t operator-(const Date& a, const Date& b);

    friend bool operator==(const Date& a, const Date& b) { return a.m_date == b.m_date; }
    friend bool operator!=(const Date& a, const Date& b) { return a.m_date != b.m_date; }
    friend bool operator<(const Date& a, const Date& b) { return a.m_date < b.m_date; }
    friend bool operator>(const Date& a, const Date& b) { return a.m_date > b.m_date; }
    friend bool operator<=(const Date& a, const Date& b) { return a.m_date <= b.m_date; }
    friend bool operator>=(const Date& a, const Date& b) { return a.m_date >= b.m_date; }

    // Days since 0001-01-01 (proleptic Gregorian) and back.
    int32_t GetDayNumber() const;
    static Date FromDayNumber(int32_t days);

private:
    int32_t Abs() const { return m_date < 0 ? -m_date : m_date; }
    int32_t m_date = 0;
};

class Time
{
public:
    // Now (local time), with hundredths.
    Time();
    // A packed time as stored.
    explicit Time(int32_t packed) : m_time(packed) {}
    // From parts; values beyond their range carry into the next part and
    // negative parts count backwards (Time(0, -90) is minus 1:30 h).
    Time(int32_t hours, int32_t minutes, int32_t seconds = 0, int32_t hundredths = 0);

    int32_t GetTime() const { return m_time; }
    void SetTime(int32_t packed) { m_time = packed; }

    // Parts of the absolute value.
    uint16_t GetHour() const { return static_cast<uint16_t>(Abs() / 1000000); }
    uint16_t GetMin() const { return static_cast<uint16_t>((Abs() / 10000) % 100); }
    uint16_t GetSec() const { return static_cast<uint16_t>((Abs() / 100) % 100); }
    uint16_t Get100Sec() const { return static_cast<uint16_t>(Abs() % 100); }
    void SetHour(uint16_t h);
    void SetMin(uint16_t m);
    void SetSec(uint16_t s);
    void Set100Sec(uint16_t hs);
    bool IsNegative() const { return m_time < 0; }

    // The span in hundredths of a second, signed.
    int64_t GetHundredths() const;
    static Time FromHundredths(int64_t hundredths);
    // The span in milliseconds, signed.
    int64_t GetMSFromTime() const { return GetHundredths() * 10; }

    Time& operator+=(const Time& t)
    {
        return *this = FromHundredths(GetHundredths() + t.GetHundredths());
    }
    Time& operator-=(const Time& t)
    {
        return *this = FromHundredths(GetHundredths() - t.GetHundredths());
    }
    friend Time operator+(Time a, const Time& b) { return a += b; }
    friend Time operator-(Time a, const Time& b) { return a -= b; }

    friend bool operator==(const Time& a, const Time& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const Time& a, const Time& b) { return a.m_time != b.m_time; }
    friend bool operator<(const Time& a, const Time& b)
    {
        return a.GetHundredths() < b.GetHundredths();
    }
    friend bool operator>(const Time& a, const Time& b) { return b < a; }
    friend bool operator<=(const Time& a, const Time& b) { return !(b < a); }
    friend bool operator>=(const Time& a, const Time& b) { return !(a < b); }

private:
    int32_t Abs() const { return m_time < 0 ? -m_time : m_time; }
    int32_t m_time = 0;
};

// A date and a wall-clock time together.
class DateTime : public Date, public Time
{
public:
    // Now (local time), date and time read from one clock reading.
    DateTime();
    DateTime(const Date& date, const Time& time) : Date(date), Time(time) {}

    const Date& GetDatePart() const { return *this; }
    const Time& GetTimePart() const { return *this; }

    // Adds a span, carrying whole days into the date (for a valid date).
    DateTime& operator+=(const Time& t);
    DateTime& operator-=(const Time& t);

    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return a.GetDate() == b.GetDate() && a.GetTime() == b.GetTime();
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b)
    {
        return a.GetDate() != b.GetDate() ? a.GetDate() < b.GetDate()
                                          : a.GetHundredths() < b.GetHundredths();
    }
    friend bool operator>(const DateTime& a, const DateTime& b) { return b < a; }

    // The current local date and time.
    static DateTime Now();
};

} // namespace SV
