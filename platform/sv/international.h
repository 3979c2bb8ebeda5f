#pragma once
// SV::International: national forms of numbers, dates and times. The
// default is English (United States): '.' decimal and ',' thousands
// separator, month-first dates and a 12-hour clock with "AM"/"PM".
//
// GetNum never groups thousands unless asked to: callers read the text back
// with the C library ("%lg"), which would stop at a separator.

#include "platform/sv/date_time.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {

enum Language
{
    LANGUAGE_ENGLISH_US = 0,
    LANGUAGE_GERMAN = 1
};

class International
{
public:
    explicit International(Language language = LANGUAGE_ENGLISH_US);

    Language GetLanguage() const { return m_language; }

    char GetNumDecimalSep() const { return m_decimalSep; }
    char GetNumThousandSep() const { return m_thousandSep; }
    char ChangeNumDecimalSep(char c);
    char ChangeNumThousandSep(char c);
    char GetTimeSep() const { return m_timeSep; }
    bool IsTime24Hour() const { return m_time24; }
    bool ChangeTime24Hour(bool on);

    // A scaled integer as a decimal number: value / 10^decimals with exactly
    // decimals digits after the separator ("-0.05" for (-5, 2)).
    String GetNum(int32_t value, uint16_t decimals, bool thousandSep = false) const;

    // "Wednesday", "January"; month 1-12, otherwise empty.
    String GetDayText(DayOfWeek day) const;
    String GetMonthText(uint16_t month) const;
    String GetAbbrevDayText(DayOfWeek day) const;
    String GetAbbrevMonthText(uint16_t month) const;

    // "1/31/2024" (English), "31.01.2024" (German); empty for no date.
    String GetDate(const Date& date) const;
    // "Wednesday, January 31, 2024" (English), "Mittwoch, 31. Januar 2024"
    // (German); empty for a date that is not valid.
    String GetLongDate(const Date& date) const;
    // "2:05:09 PM" (12-hour), "14:05:09" (24-hour); with hundredths
    // "2:05:09.25 PM". A negative span is shown as its absolute value after
    // "-" on a 24-hour clock.
    String GetTime(const Time& time, bool seconds = true, bool hundredths = false) const;

    friend bool operator==(const International& a, const International& b);
    friend bool operator!=(const International& a, const International& b) { return !(a == b); }

private:
    Language m_language;
    char m_decimalSep;
    char m_thousandSep;
    char m_timeSep = ':';
    bool m_time24;
};

} // namespace SV
