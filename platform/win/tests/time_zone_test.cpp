/*
 * Checks the time zone lookup against known zones, with every test run under a zone scope so that
 * the machine's own setting does not decide the result. Fixed instants come from Utc, and Derive
 * turns the returned biases back into minutes east of UTC, which the table then compares. The
 * other two tests compare the present moment with localtime_r and check that a file time is
 * shifted by the offset of its own date.
 */
#include "platform/win/time_zone.h"

#include "platform/win/file.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Win;

namespace {

using ZoneScope = VexaTest::ScopedTimeZone;

std::time_t Utc(int year, int month, int day)
{
    // struct tm counts years from 1900 and months from 0, so July 2024 becomes 124 and 6. timegm
    // reads the fields as UTC whatever zone is in force, and noon on a mid-month day keeps clear
    // of any clock change.
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return timegm(&tm);
}

// Offsets in minutes east of UTC, as the callers derive them.
struct Derived
{
    DWORD id;
    LONG standard;
    LONG current;
};

// Biases are added to local time to reach UTC, so each is negated to give an offset east. Berlin
// in July has Bias -60 and DaylightBias -60: standard is 60 and current is 60 + 60 = 120. With
// TIME_ZONE_ID_UNKNOWN neither seasonal bias applies and both offsets are equal.
Derived Derive(std::time_t when)
{
    TIME_ZONE_INFORMATION info;
    const DWORD id = GetTimeZoneInformationAt(when, &info);
    const LONG standard = -info.Bias;
    LONG current = standard;
    if (id == TIME_ZONE_ID_STANDARD)
        current = standard - info.StandardBias;
    else if (id == TIME_ZONE_ID_DAYLIGHT)
        current = standard - info.DaylightBias;
    return {id, standard, current};
}

TEST(TimeZone, OffsetsFromTheZoneDatabase)
{
    struct Case
    {
        const char* zone;
        int month;
        DWORD id;
        LONG standard, current;
    };
    // Sydney has daylight time in January, New York lies west of UTC, and Kolkata has a half-hour
    // offset and no daylight time.
    const Case cases[] = {
        {"Europe/Berlin", 1, TIME_ZONE_ID_STANDARD, 60, 60},
        {"Europe/Berlin", 7, TIME_ZONE_ID_DAYLIGHT, 60, 120},
        {"UTC", 1, TIME_ZONE_ID_UNKNOWN, 0, 0},
        {"UTC", 7, TIME_ZONE_ID_UNKNOWN, 0, 0},
        {"America/New_York", 1, TIME_ZONE_ID_STANDARD, -300, -300},
        {"America/New_York", 7, TIME_ZONE_ID_DAYLIGHT, -300, -240},
        {"Australia/Sydney", 1, TIME_ZONE_ID_DAYLIGHT, 600, 660},
        {"Australia/Sydney", 7, TIME_ZONE_ID_STANDARD, 600, 600},
        {"Asia/Kolkata", 7, TIME_ZONE_ID_UNKNOWN, 330, 330},
    };
    for (const Case& c : cases) {
        ZoneScope zone(c.zone);
        const Derived d = Derive(Utc(2024, c.month, 15));
        EXPECT_EQ(d.id, c.id) << c.zone << " month " << c.month;
        EXPECT_EQ(d.standard, c.standard) << c.zone << " month " << c.month;
        EXPECT_EQ(d.current, c.current) << c.zone << " month " << c.month;
    }
}

TEST(TimeZone, NowAgreesWithLocalTime)
{
    ZoneScope zone("Europe/Berlin");
    TIME_ZONE_INFORMATION info;
    const DWORD id = GetTimeZoneInformation(&info);
    const std::time_t now = std::time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    EXPECT_EQ(id, tm.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD);
    // Both biases hold in either season: Bias describes standard time even in summer, and the
    // daylight bias is filled in during winter too.
    EXPECT_EQ(info.Bias, -60);
    EXPECT_EQ(info.DaylightBias, -60);
    EXPECT_EQ(info.StandardName[0], u'C');
}

TEST(TimeZone, LocalFileTimeUsesTheOffsetOfThatInstant)
{
    ZoneScope zone("Europe/Berlin");
    for (int month : {1, 7}) {
        // The expected hour depends on the month of the converted time, not on the season in which
        // the test runs.
        const FILETIME utc = FileTimeFromUnix(Utc(2024, month, 15));
        FILETIME local;
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
        EXPECT_EQ(st.wHour, month == 1 ? 13 : 14) << "12:00 UTC in month " << month;
    }
}

} // namespace
