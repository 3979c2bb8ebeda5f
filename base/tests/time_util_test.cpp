/*
 * Checks how time stamps are written as text, read back, converted to and from Unix time and moved
 * between zones. Dates are numbers of the form yyyymmdd, times are hhmmss followed by hundredths,
 * and zones combine a code with an offset in minutes east of UTC. A zone may be marked uncertain,
 * and writers then leave it out of the text. Results that use the local zone depend on the TZ
 * setting, so those tests fix it with ScopedTZ before they create or parse a stamp.
 */
#include "base/param/unique_descriptor.h"
#include "base/time_util.h"
#include "platform/win/crt_rand.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using ScopedTZ = VexaTest::ScopedTimeZone;

// Builds a stamp with a zone known for sure; for example 14050900 is 14:05:09.00, and offset 60 is
// one hour ahead of UTC.
TimeStamp Stamp(int32_t date, int32_t time, int code, int offset)
{
    return TimeStamp(SV::Date(date), SV::Time(time), TimeZone(TimeZone::MakeValue(code, offset)));
}

TEST(TimeUtil, TextFormsOfAStamp)
{
    const TimeStamp s = Stamp(20240131, 14050900, 529, 60);
    EXPECT_EQ(TimeUtil::ConvertToISO8601String(s), "2024-01-31 14:05:09+01:00");
    EXPECT_EQ(TimeUtil::ConvertToTIFFString(s), "2024:01:31 14:05:09+01:00");
    // This form names the zone by its code, 529 giving CET, where the ISO and TIFF forms write the
    // offset.
    EXPECT_EQ(TimeUtil::ConvertToRFC1123String(s), "Wed, 31 Jan 2024 14:05:09 CET");
    EXPECT_STREQ(TimeUtil::ConvertToCTime(s), "Wed Jan 31 14:05:09 2024\n");
    EXPECT_EQ(TimeUtil::ConvertToLongDateISO8601TimeString(s),
              "Wednesday, January 31, 2024, 14:05:09+01:00");
    EXPECT_EQ(TimeUtil::MakeDateString(s), "Wednesday, January 31, 2024, 2:05:09 PM");

    TimeStamp uncertain = s;
    uncertain.SetUncertainTimeZone(true);
    EXPECT_EQ(TimeUtil::ConvertToISO8601String(uncertain), "2024-01-31 14:05:09");
    // The blank before the missing zone stays in the text, so the reader has to accept it.
    EXPECT_EQ(TimeUtil::ConvertToRFC1123String(uncertain), "Wed, 31 Jan 2024 14:05:09 ");

    // A stamp without a date gives empty text instead of a date of zeros; the C form still ends
    // its line.
    const TimeStamp unset = Stamp(0, 0, 0, 0);
    EXPECT_EQ(TimeUtil::ConvertToISO8601String(unset), "");
    EXPECT_EQ(TimeUtil::ConvertToRFC1123String(unset), "");
    EXPECT_STREQ(TimeUtil::ConvertToCTime(unset), "\n");
}

TEST(TimeUtil, ParsesEveryForm)
{
    ScopedTZ tz("UTC0");
    // A form that carries a zone (TIFF, ISO, RFC 1123) but comes without one
    // gives the local zone marked uncertain: its writer leaves the zone out
    // exactly when it is not known for sure. Forms without a zone give the
    // local zone.
    const struct
    {
        // Slashes mean month first and dots mean day first, so 01.02.05 is 1 February 2005, and
        // the two-digit year 99 is 1999. On the 12-hour clock 12:30 PM stays 12:30, but 12:30 AM
        // becomes 00:30, written 300000. A final Z makes the zone certain.
        const char* text;
        int32_t date, time;
        bool uncertain;
    } cases[] = {
        {"Wed Jan 31 14:05:09 2024\n", 20240131, 14050900, false},
        {"2024:01:31 14:05:09", 20240131, 14050900, true},
        {"2024:01:31 14:05:09Z", 20240131, 14050900, false},
        {"31-jan-2024 14:05:09", 20240131, 14050900, false},
        {"12/31/99 23:59:59", 19991231, 23595900, false},
        {"01.02.05 10:00:00", 20050201, 10000000, false},
        {"Wednesday, January 31, 2024, 2:05:09 PM", 20240131, 14050900, false},
        {"Wednesday, January 31, 2024, 12:30:00 PM", 20240131, 12300000, false},
        {"Wednesday, January 31, 2024, 12:30:00 AM", 20240131, 300000, false},
        {"Wednesday, January 31, 2024, 14:05:09Z", 20240131, 14050900, false},
        {"Wednesday, January 31, 2024, 14:05:09", 20240131, 14050900, true},
        {"2024-01-31 14:05:09", 20240131, 14050900, true},
        {"2024-01-31 14:05:09Z", 20240131, 14050900, false},
        {"Wed, 31 Jan 2024 14:05:09 GMT", 20240131, 14050900, false},
        {"Wed, 31 Jan 2024 14:05:09 GMT ", 20240131, 14050900, false},
        {"Wed, 31 Jan 2024 14:05:09 ", 20240131, 14050900, true},
    };
    for (const auto& c : cases) {
        const TimeStamp s = TimeUtil::CreateFromString(c.text);
        EXPECT_EQ(s.GetDate(), c.date) << c.text;
        EXPECT_EQ(s.GetTime(), c.time) << c.text;
        EXPECT_EQ(s.GetZone().IsUncertain(), c.uncertain) << c.text;
        // With TZ set to UTC0 both a written UTC and the assumed local zone have offset 0, so this
        // holds for uncertain stamps too.
        EXPECT_EQ(s.GetZone().GetLocalBias(), 0) << c.text;
    }
}

TEST(TimeUtil, ParsesRfcZones)
{
    ScopedTZ tz("UTC0");
    // Numeric zones give code 0 and an offset of hours * 60 + minutes: +0130 is 90, and GMT+99:99
    // is 99 * 60 + 99 = 6039, the largest that two digits each can give. Names such as CET and EDT
    // bring their own code along with the offset.
    const struct
    {
        const char* zone;
        int code, offset;
    } cases[] = {{"+0130", 0, 90},   {"-0500", 0, -300},   {"GMT", 0, 0},
                 {"UT", 0, 0},       {"CET", 529, 60},     {"EDT", -2528, -240},
                 {"GMT-5", 0, -300}, {"GMT+5:30", 0, 330}, {"GMT+99:99", 0, 6039},
                 {"-9999", 0, -6039}};
    for (const auto& c : cases) {
        const std::string text = std::string("Wed, 31 Jan 2024 14:05:09 ") + c.zone;
        const TimeStamp s = TimeUtil::CreateFromString(text.c_str());
        EXPECT_EQ(s.GetDate(), 20240131) << text;
        EXPECT_EQ(s.GetZone().GetLocalBias(), c.offset) << text;
        EXPECT_EQ(s.GetZone().GetCode(), c.code) << text;
    }
}

TEST(TimeUtil, EmptyOrUnknownTextGivesUnsetUncertainStamp)
{
    // Zone offsets of more hours or minutes than two digits hold are none;
    // so are days and hours beyond their ranges in the RFC and long forms
    // (a day of two billion overflowed the date).
    for (const char* text :
         {static_cast<const char*>(nullptr), "", "not a date", "99/99/99 1:2:3",
          "Wed, 31 Jan 2024 14:05:09 GMT+1111111111111111", "Wed, 31 Jan 2024 14:05:09 GMT+100",
          "Wed, 31 Jan 2024 14:05:09 GMT+5:100", "Wed, 31 Jan 2024 14:05:09 +99999999999",
          "Wed, 31 Jan 2024 14:05:09 -10000", "Wed, 2133386126 Jan 2024 14:05:09 GMT",
          "Wed, 32 Jan 2024 14:05:09 GMT", "Wed, 31 Jan 2024 105:0:09 GMT",
          "Wed, 2133386126 Jan 2024 14:05:09 ", "Wednesday, January 2133386126, 2024, 2:05:09 PM",
          "Wednesday, January 31, 2024, 2:61:09 PM"}) {
        // A null pointer is allowed as well. A text that fails in one part gives a wholly unset
        // stamp, not one with the parts that could be read.
        const TimeStamp s = TimeUtil::CreateFromString(text);
        EXPECT_FALSE(s.IsSet());
        EXPECT_TRUE(s.GetZone().IsUncertain());
    }
}

TEST(TimeUtil, StampsRoundTripThroughTextInTwoZones)
{
    // In POSIX zone texts the sign is reversed: CET-1 is one hour east of UTC and EST5 five hours
    // west. One zone on each side catches a wrong sign.
    for (const char* tzName : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
        ScopedTZ tz(tzName);
        const TimeStamp local(SV::DateTime(SV::Date(20240131), SV::Time(14050900)), true);
        for (auto form : {&TimeUtil::ConvertToISO8601String, &TimeUtil::ConvertToTIFFString,
                          &TimeUtil::ConvertToRFC1123String}) {
            const SV::String text = form(local);
            const TimeStamp back = TimeUtil::CreateFromString(text.GetStr());
            EXPECT_EQ(back.GetDate(), local.GetDate()) << text.GetStr();
            EXPECT_EQ(back.GetTime(), local.GetTime()) << text.GetStr();
            // Equal dates and times could hide a wrong offset, so the instants are compared as
            // well.
            EXPECT_EQ(TimeUtil::ConvertToUnixTime(back), TimeUtil::ConvertToUnixTime(local))
                << tzName << " " << text.GetStr();
        }
        // The C form carries no zone, so it is read as local time and only date and time are
        // compared.
        const TimeStamp viaCTime = TimeUtil::CreateFromString(TimeUtil::ConvertToCTime(local));
        EXPECT_EQ(viaCTime.GetDate(), local.GetDate());
        EXPECT_EQ(viaCTime.GetTime(), local.GetTime());

        // A stamp of another zone keeps its instant through the ISO text.
        const TimeStamp tokyo = Stamp(20240131, 23300000, 4624, 540);
        // 23:30 at +09:00 is 14:30 UTC. The offset in the text must win over the local zone, or
        // the instant would shift.
        const TimeStamp back =
            TimeUtil::CreateFromString(TimeUtil::ConvertToISO8601String(tokyo).GetStr());
        EXPECT_EQ(TimeUtil::ConvertToUnixTime(back), TimeUtil::ConvertToUnixTime(tokyo));
    }
}

// Regression: the RFC 1123 text of an uncertain stamp ("..., 14:05:09 ",
// closing blank, no zone) did not read back at all.
TEST(TimeUtil, EveryTextTheWriterMakesReadsBackToTheSameStamp)
{
    // In each of three local zones, a local stamp taken for sure, the same
    // stamp uncertain, and stamps of other zones, through every text form
    // that names a zone: date, time, offset and the uncertain mark come back,
    // and a stamp of the local zone comes back whole. The C time names no
    // zone, so only a local stamp taken for sure survives it whole.
    const TimeStamp tokyo = Stamp(20240131, 23300000, 4624, 540);
    // Stamps at awkward places: a leap day, and below it the last second of a year in a zone with
    // a half-hour offset.
    const TimeStamp newYork = Stamp(20240229, 9053000, -2544, -300);
    const TimeStamp india = Stamp(20231231, 23595900, 2832, 330);
    TimeStamp tokyoUncertain = tokyo;
    tokyoUncertain.SetUncertainTimeZone(true);
    const struct
    {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing; they adapt
        // writers whose argument or result type differs.
        SV::String (*write)(const TimeStamp&);
    } forms[] = {
        {"ISO 8601", &TimeUtil::ConvertToISO8601String},
        {"TIFF", &TimeUtil::ConvertToTIFFString},
        {"RFC 1123", &TimeUtil::ConvertToRFC1123String},
        {"long date, ISO time", &TimeUtil::ConvertToLongDateISO8601TimeString},
        {"ISO 8601 and random",
         [](const TimeStamp& t) {
             // This writer appends a slash and the random number, which the reader must skip
             // without losing the zone.
             return TimeUtil::ConvertToISO8601PlusRandomString(UniqueStamp(t, 42));
         }},
        {"C time", [](const TimeStamp& t) { return SV::String(TimeUtil::ConvertToCTime(t)); }},
    };
    for (const char* tzName :
         {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30"}) {
        ScopedTZ tz(tzName);
        // Local stamps are built inside the loop, after TZ is set, since they take the zone in
        // force at that moment.
        const TimeStamp local(SV::DateTime(SV::Date(20240131), SV::Time(14050900)), true);
        const TimeStamp localUncertain(SV::DateTime(SV::Date(20240131), SV::Time(14050900)), false);
        // A July date, when the first two zones are on summer time and the third has none.
        const TimeStamp summer(SV::DateTime(SV::Date(20240715), SV::Time(9050000)), true);
        for (const auto& form : forms) {
            const bool namesZone = std::string(form.name) != "C time";
            for (const TimeStamp& stamp :
                 {local, localUncertain, summer, tokyo, newYork, india, tokyoUncertain}) {
                const SV::String text = form.write(stamp);
                const TimeStamp back = TimeUtil::CreateFromString(text.GetStr());
                const std::string where =
                    std::string(tzName) + ", " + form.name + ": \"" + text.StdString() + "\"";
                EXPECT_EQ(back.GetDate(), stamp.GetDate()) << where;
                EXPECT_EQ(back.GetTime(), stamp.GetTime()) << where;
                // The uncertain mark is cleared on a copy, so that an uncertain local stamp is
                // still recognized as one of the local zone.
                TimeZone certain = stamp.GetZone();
                certain.SetUncertain(false);
                const bool localZone = certain.GetTimeZone() == TimeZone::getLocal().GetTimeZone();
                // Text without a zone is read as certain local time, so for all other stamps the
                // zone cannot match, and the checks end with date and time.
                if (!namesZone && !(localZone && !stamp.GetZone().IsUncertain())) continue;
                EXPECT_EQ(back.GetZone().IsUncertain(), stamp.GetZone().IsUncertain()) << where;
                // An uncertain stamp's offset is not in its text and the reader fills in the local
                // one, so comparing offsets would fail for Tokyo.
                if (!stamp.GetZone().IsUncertain()) {
                    EXPECT_EQ(back.GetZone().GetLocalBias(), stamp.GetZone().GetLocalBias())
                        << where;
                }
                if (localZone) {
                    // Compares the whole zone value, so the code has to match as well as the
                    // offset.
                    EXPECT_EQ(back.GetTimeZone(), stamp.GetTimeZone())
                        << where << ": a stamp of the local zone comes back whole";
                }
            }
        }
    }
}

TEST(TimeUtil, UnixTime)
{
    ScopedTZ tz("JST-9");
    // The stamp's own zone counts, not the local one: in Japan's zone, midnight at offset 0 is
    // still second 0.
    EXPECT_EQ(TimeUtil::ConvertToUnixTime(Stamp(19700101, 0, 0, 0)), 0);
    // An instant before the epoch gives -1 and not the -3600 that plain arithmetic would, so -1
    // has to be read as no valid time.
    EXPECT_EQ(TimeUtil::ConvertToUnixTime(Stamp(19700101, 0, 529, 60)), -1)
        << "23:00 UTC of the day before the epoch";
    // 14:05:09 at offset 60 is 13:05:09 UTC; the offset is subtracted to get the seconds.
    EXPECT_EQ(TimeUtil::ConvertToUnixTime(Stamp(20240131, 14050900, 0, 60)), 1706706309);

    // Second 0 stands for no time and gives an unset stamp, so the epoch itself does not survive a
    // round trip.
    const TimeStamp none = TimeUtil::CreateFromUnixTime(0);
    EXPECT_EQ(none.GetDate(), 0);
    EXPECT_EQ(none.GetTimeZone(), 0);

    const TimeStamp local = TimeUtil::CreateFromUnixTime(1706706309); // 13:05:09 UTC
    EXPECT_EQ(local.GetDate(), 20240131);
    EXPECT_EQ(local.GetTime(), 22050900);
    EXPECT_EQ(local.GetZone().GetLocalBias(), 540);
    // Three hours later it would be 25:05:09 local time, which becomes 01:05:09 on the next day;
    // as a number the time loses its leading zero.
    const TimeStamp nextDay = TimeUtil::CreateFromUnixTime(1706706309 + 3 * 3600);
    EXPECT_EQ(nextDay.GetDate(), 20240201) << "the date is carried across midnight";
    EXPECT_EQ(nextDay.GetTime(), 1050900);

    // The offset is derived by comparing the local text with the UTC time: 14:35:09 - 13:05:09 =
    // 90 minutes. No zone name is known, so the code is 0.
    const TimeStamp given = TimeUtil::CreateFromUnixTime("2024-01-31 14:35:09", 1706706309);
    EXPECT_EQ(given.GetZone().GetCode(), 0);
    EXPECT_EQ(given.GetZone().GetLocalBias(), 90);
    // One second more makes the gap 90 minutes and 1 second, which no offset in minutes can
    // express, so the zone becomes uncertain.
    const TimeStamp differs = TimeUtil::CreateFromUnixTime("2024-01-31 14:35:10", 1706706309);
    EXPECT_TRUE(differs.GetZone().IsUncertain());
}

TEST(TimeStamp, ConvertingToAnotherZoneCarriesTheDate)
{
    const TimeStamp cet = Stamp(20240131, 23300000, 529, 60);
    // 23:30 at +01:00 is 22:30 UTC and 07:30 at +09:00, which falls on the next day.
    const TimeStamp tokyo = cet.ConvertToTimeZone(TimeZone(TimeZone::MakeValue(4624, 540)));
    EXPECT_EQ(tokyo.GetDate(), 20240201);
    EXPECT_EQ(tokyo.GetTime(), 7300000);
    EXPECT_EQ(tokyo.GetZone().GetLocalBias(), 540);
    // The same in the other direction: 01:00 at +01:00 is midnight UTC, and five hours earlier is
    // 19:00 on the last day of the year before.
    const TimeStamp ny = Stamp(20240101, 1000000, 0, 60)
                             .ConvertToTimeZone(TimeZone(TimeZone::MakeValue(-2544, -300)));
    EXPECT_EQ(ny.GetDate(), 20231231);
    EXPECT_EQ(ny.GetTime(), 19000000);

    // 30000 is 00:03:00; taking off 60 minutes leaves -57 minutes, written -570000. Callers must
    // expect a negative time with the date left as it was.
    const SV::DateTime utc = Stamp(20240131, 30000, 529, 60).ConvertToUTC();
    EXPECT_EQ(utc.GetDate(), 20240131) << "only the time part moves";
    EXPECT_EQ(utc.GetTime(), -570000);
}

TEST(UniqueStamp, TextFormsAndRandomRange)
{
    UniqueStamp u(Stamp(20240131, 9050900, 529, 60), 42);
    // The hour has no leading zero and the hundredths are dropped. The random number is padded to
    // four digits, but 10000 takes five, so the text has no fixed width.
    EXPECT_EQ(TimeUtil::ConvertToString(u), "20240131 90509 0042");
    UniqueStamp afternoon(Stamp(20240131, 14050900, 529, 60), 10000);
    EXPECT_EQ(TimeUtil::ConvertToString(afternoon), "20240131 140509 10000");
    EXPECT_EQ(TimeUtil::ConvertToISO8601PlusRandomString(u), "2024-01-31 09:05:09+01:00/0042");

    // Name and identifier follow in brackets; an empty one is left out with its comma, and if both
    // are empty the brackets go too.
    EXPECT_EQ(TimeUtil::ConvertToString(UniqueDescriptor("n", "i", u)),
              "20240131 90509 0042 (n, i)");
    EXPECT_EQ(TimeUtil::ConvertToString(UniqueDescriptor("", "i", u)), "20240131 90509 0042 (i)");
    EXPECT_EQ(TimeUtil::ConvertToString(UniqueDescriptor("", "", u)), "20240131 90509 0042");

    // A fixed seed gives the same sequence on each run, so the check on the upper end below cannot
    // fail by chance.
    Win::SRand(1);
    // Starting each bound at the opposite end of the range makes the first number drawn replace
    // it.
    int lo = 10000, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const int r = UniqueStamp::NewRandom();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 10000);
    EXPECT_GT(hi, 9900) << "the whole range is used";
}

TEST(NameUtil, FormatNameStamp)
{
    // The stamp goes in brackets behind the name, unless one of them is empty or both are equal;
    // then a single text is enough.
    EXPECT_EQ(NameUtil::FormatNameStamp("", "s"), "s");
    EXPECT_EQ(NameUtil::FormatNameStamp("n", ""), "n");
    EXPECT_EQ(NameUtil::FormatNameStamp("n", "n"), "n");
    EXPECT_EQ(NameUtil::FormatNameStamp("n", "s"), "n (s)");
}

} // namespace
