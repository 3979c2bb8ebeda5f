/*
 * Checks a time zone kept as one 32-bit value, with a zone code in the upper half and the offset
 * from GMT in minutes in the lower half. The tests build zones from packed values, codes, pairs of
 * offsets and the system setting, then read the code, the offsets and the text forms back. Tests
 * of the system zone first set it through a scoped object, so the expected values do not rest on
 * the zone of the machine.
 */
#include "base/time_zone.h"

#include "platform/sv/sv_string.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using ScopedTZ = VexaTest::ScopedTimeZone;

TEST(TimeZone, ValuePacksNegativeCodesAndOffsets)
{
    // The code and the offset read back unchanged whatever their signs.
    const struct
    {
        int code, offset;
    } cases[] = {{-2544, -300}, {-2544, 60}, {529, -60}, {0, -720}, {6161, 720}, {-5102, -540}};
    for (auto c : cases) {
        TimeZone z(TimeZone::MakeValue(c.code, c.offset));
        EXPECT_EQ(z.GetCode(), c.code);
        EXPECT_EQ(z.GetLocalBias(), c.offset);
        EXPECT_FALSE(z.IsUncertain());
    }
    // Each half is a 16-bit two's complement number: -2544 is 0xF610 and -300 is 0xFED4. The
    // negative offset must not borrow from the code.
    EXPECT_EQ(static_cast<uint32_t>(TimeZone::MakeValue(-2544, -300)), 0xF610FED4u);
}

TEST(TimeZone, UncertainMarkLiesInTheCodeHalf)
{
    TimeZone z(TimeZone::MakeValue(-2544, -300));
    z.SetUncertain(true);
    EXPECT_TRUE(z.IsUncertain());
    EXPECT_EQ(z.GetTimeZone() & 0x400000, 0x400000);
    EXPECT_EQ(z.GetLocalBias(), -300) << "the mark must not touch the offset";
    EXPECT_EQ(z.GetCode(), -2544);
    EXPECT_EQ(z.GetStdBias(), -300);
    z.SetUncertain(false);
    EXPECT_EQ(z.GetTimeZone(), TimeZone::MakeValue(-2544, -300));
}

TEST(TimeZone, EveryTableCodeEncodesItsStandardOffset)
{
    const CivilianZone* t = TimeZone::Table();
    for (int i = 0; i < TimeZone::TABLE_SIZE; ++i) {
        if (i == 27) continue; // "CAT" shares the code of "CST"
        // The standard offset has to follow from the code alone, whose upper byte counts half
        // hours: -2544 is -10 * 256 + 16 and gives -300.
        TimeZone z(TimeZone::MakeValue(t[i].code, t[i].currentOffset));
        EXPECT_EQ(z.GetStdBias(), t[i].standardOffset) << t[i].abbreviation;
    }
}

TEST(TimeZone, FromCodeTakesTheFirstRow)
{
    // -3056 is -12 * 256 + 16. Only a code is given, so the offset of -360 has to come from the
    // table.
    TimeZone cat(static_cast<TimeZone::CIVILIAN_CODE>(-3056));
    EXPECT_EQ(cat.GetCode(), -3056);
    EXPECT_EQ(cat.GetLocalBias(), -360);
    TimeZone cet(TimeZone::CODE_CET);
    EXPECT_EQ(cet.GetCivilianString(), "CET");
    EXPECT_EQ(cet.GetLocalBias(), 60);

    TimeZone unknown(static_cast<TimeZone::CIVILIAN_CODE>(12345));
    EXPECT_TRUE(unknown.IsUncertain());
}

TEST(TimeZone, TextForms)
{
    const struct
    {
        int code, offset;
        const char *civilian, *iso;
    } cases[] = {
        {0, 0, "GMT", "Z"},
        {0, 330, "GMT+5:30", "+05:30"},
        {-2544, -300, "GMT-5", "-05:00"}, // negative codes are not looked up
        {0, -330, "GMT-5:30", "-05:30"},
        {529, 60, "CET", "+01:00"},
        {544, 120, "MEST", "+02:00"},
    };
    for (auto c : cases) {
        TimeZone z(TimeZone::MakeValue(c.code, c.offset));
        EXPECT_EQ(z.GetCivilianString(), c.civilian);
        EXPECT_EQ(z.GetISO8601String(), c.iso);
    }
}

TEST(TimeZone, LocalZoneFromTheSystem)
{
    {
        ScopedTZ tz("UTC0");
        TimeZone z = TimeZone::getLocal();
        EXPECT_EQ(z.GetLocalBias(), 0);
        EXPECT_EQ(z.GetCode(), 16) << "offset 0 is GMT, not UTC";
    }
    {
        // TZ counts offsets positive to the west, so EST5 is -300 and JST-9 is 540.
        ScopedTZ tz("EST5"); // no daylight rules
        TimeZone z = TimeZone::getLocal();
        EXPECT_EQ(z.GetLocalBias(), -300);
        EXPECT_EQ(z.GetCode(), -2544);
    }
    {
        ScopedTZ tz("JST-9");
        EXPECT_EQ(TimeZone().GetCivilianString(), "JST");
    }
}

TEST(TimeZone, LocalZoneWithDaylightRules)
{
    // standard and daylight offsets as the system reports them
    EXPECT_EQ(TimeZone::FromOffsets(60, 60, 0).GetCode(), 528);
    // The standard offset sets the upper byte and daylight time changes the low byte from 16 to
    // 32: 2 * 256 + 32 is 544.
    EXPECT_EQ(TimeZone::FromOffsets(60, 120, 1).GetCode(), 544);
    EXPECT_EQ(TimeZone::FromOffsets(-300, -240, 1).GetCode(), -2528);
    // A code holds whole half hours only: 345 / 30 is 11, which gives 2832, while the offset keeps
    // the exact 345.
    TimeZone odd = TimeZone::FromOffsets(345, 345, 0);
    EXPECT_EQ(odd.GetLocalBias(), 345);
    EXPECT_EQ(odd.GetCode(), (345 / 30) * 256 + 16);

    ScopedTZ tz("CET-1CEST,M3.5.0,M10.5.0/3");
    TimeZone z = TimeZone::getLocal();
    EXPECT_EQ(z.GetStdBias(), 60);
    // Which of the two offsets applies depends on the day the test runs.
    EXPECT_TRUE(z.GetLocalBias() == 60 || z.GetLocalBias() == 120);
}

TEST(TimeZone, ShiftingAPackedTimeMayLeaveTheDay)
{
    // A packed time reads HHMMSShh in decimal, so 14050900 is 14:05:09.00. The result is not
    // wrapped: 23:30 plus 90 minutes is 25:00.
    EXPECT_EQ(TimeZone::ShiftPackedTime(14050900, -60), 13050900);
    EXPECT_EQ(TimeZone::ShiftPackedTime(30000, -60), -570000) << "00:03 less one hour";
    EXPECT_EQ(TimeZone::ShiftPackedTime(23300000, 90), 25000000);
    EXPECT_EQ(TimeZone::ShiftPackedTime(12345678, 0), 12345678);
}

} // namespace
