// Dates and times in their packed forms; national number, date and time texts.
#include "platform/sv/date_time.h"
#include "platform/sv/international.h"

#include <gtest/gtest.h>

using SV::Date;
using SV::Time;

// A packed date is the decimal number YYYYMMDD. The constructor accepts numbers that name no real
// day, and IsValid tells them apart: 2023 has no February 29, 20241301 has month 13 and 20240100
// has day 0.
TEST(ValuesDate, PackingDayOfWeekAndValidity)
{
    struct Case
    {
        int32_t packed;
        bool valid;
        // Compared only where valid is true; MONDAY in the invalid rows just fills the field.
        SV::DayOfWeek day;
    } cases[] = {
        {20240131, true, SV::WEDNESDAY}, {20240101, true, SV::MONDAY},
        {20240229, true, SV::THURSDAY},  {20230229, false, SV::MONDAY},
        {19000301, true, SV::THURSDAY},  {20000229, true, SV::TUESDAY},
        {20241301, false, SV::MONDAY},   {20240100, false, SV::MONDAY},
        {0, false, SV::MONDAY},          {19700101, true, SV::THURSDAY},
        {20241229, true, SV::SUNDAY},
    };
    for (const Case& c : cases) {
        Date d(c.packed);
        EXPECT_EQ(d.IsValid(), c.valid) << c.packed;
        if (c.valid) {
            EXPECT_EQ(d.GetDayOfWeek(), c.day) << c.packed;
        }
    }
    Date d(31, 1, 2024);
    EXPECT_EQ(d.GetDate(), 20240131);
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 1);
    EXPECT_EQ(d.GetDay(), 31);
    // January 31 plus 29 days is February 29, so 30 days reach March 1. The year day below counts
    // from 1: 31 + 29 + 1 = 61.
    EXPECT_EQ((d + 30).GetDate(), 20240301) << "through a leap February";
    EXPECT_EQ(Date(20250101) - Date(20240101), 366);
    EXPECT_EQ(Date(20240301).GetDayOfYear(), 61);
    EXPECT_TRUE(Date().IsValid()) << "today";
}

// A packed time is HHMMSScc, the last two digits being hundredths of a second. The sign belongs to
// the whole number, so minus ninety minutes is -1300000, read as -(1:30:00.00).
TEST(ValuesTime, PackingSpansAndCarry)
{
    Time t(14, 5, 9, 25);
    EXPECT_EQ(t.GetTime(), 14050925);
    EXPECT_EQ(t.GetHour(), 14);
    EXPECT_EQ(t.GetMin(), 5);
    EXPECT_EQ(t.GetSec(), 9);
    EXPECT_EQ(t.Get100Sec(), 25);

    EXPECT_EQ(Time(0, 90).GetTime(), 1300000) << "minutes carry into hours";
    EXPECT_EQ(Time(0, -90).GetTime(), -1300000) << "a negative span";
    EXPECT_EQ((Time(1, 0) - Time(2, 30)).GetTime(), -1300000);
    EXPECT_EQ((Time(23, 30) + Time(0, 60)).GetTime(), 24300000)
        << "time arithmetic may leave the 0-24 h range";
    EXPECT_EQ((Time(0, 30) + Time(0, -60)).GetTime(), -300000);
    EXPECT_TRUE(Time(0, -1) < Time(0, 0));

    // Unlike a plain Time, the sum stays within one day: 23:30 plus 0:45 gives 0:15 on January 1,
    // packed as 150000, and taking off an hour goes back over the year's end.
    SV::DateTime dt(Date(20241231), Time(23, 30));
    dt += Time(0, 45);
    EXPECT_EQ(dt.GetDate(), 20250101) << "DateTime carries whole days into the date";
    EXPECT_EQ(dt.GetTime(), 150000);
    dt -= Time(1, 0);
    EXPECT_EQ(dt.GetDate(), 20241231);
    EXPECT_EQ(dt.GetTime(), 23150000);
}

TEST(ValuesInternational, NumbersWithoutGrouping)
{
    SV::International en;
    struct Case
    {
        int32_t value;
        // How many of the value's last digits stand after the separator; short values are filled
        // with zeros, so 7 with 4 decimals gives 0.0007. INT32_MIN is in the table because its
        // magnitude does not fit an int32_t.
        uint16_t decimals;
        const char* text;
    } cases[] = {
        {123000, 2, "1230.00"},   {5, 2, "0.05"},          {-5, 2, "-0.05"},
        {-123456, 3, "-123.456"}, {42, 0, "42"},           {INT32_MIN, 0, "-2147483648"},
        {7, 4, "0.0007"},         {1234567, 0, "1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(en.GetNum(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(en.GetNum(123456789, 2, true), "1,234,567.89");
    EXPECT_EQ(en.GetNumDecimalSep(), '.');

    SV::International de(SV::LANGUAGE_GERMAN);
    EXPECT_EQ(de.GetNum(-123456, 2), "-1234,56");
    EXPECT_EQ(de.GetNum(123456, 2, true), "1.234,56");
}

// The long date and time form that the stamp parser reads back:
// "Wednesday, January 31, 2024, 2:05:09 PM".
TEST(ValuesInternational, LongDateAndTimeTexts)
{
    SV::International en;
    EXPECT_EQ(en.GetLongDate(Date(20240131)) + ", " + en.GetTime(Time(14, 5, 9)),
              "Wednesday, January 31, 2024, 2:05:09 PM");
    // On the 12-hour clock hour 0 and hour 12 both show as 12, told apart by AM and PM. The first
    // flag of GetTime keeps the seconds, the second adds the hundredths.
    EXPECT_EQ(en.GetTime(Time(0, 5, 9)), "12:05:09 AM");
    EXPECT_EQ(en.GetTime(Time(12, 0)), "12:00:00 PM");
    EXPECT_EQ(en.GetTime(Time(9, 5, 9, 25), true, true), "9:05:09.25 AM");
    EXPECT_EQ(en.GetTime(Time(9, 5, 9), false), "9:05 AM");
    EXPECT_EQ(en.GetLongDate(Date(20230229)), "") << "no text for an invalid date";
    EXPECT_EQ(en.GetDate(Date(20240131)), "1/31/2024");
    EXPECT_EQ(en.GetMonthText(12), "December");
    EXPECT_EQ(en.GetMonthText(13), "");

    SV::International de(SV::LANGUAGE_GERMAN);
    EXPECT_EQ(de.GetLongDate(Date(20240131)), "Mittwoch, 31. Januar 2024");
    EXPECT_EQ(de.GetTime(Time(14, 5, 9)), "14:05:09");
    EXPECT_EQ(de.GetDate(Date(20240305)), "05.03.2024");
}
