#pragma once
// A local date and wall-clock time with the zone in which they were taken,
// and the unique stamp that adds a random number to identify objects.

#include "base/time_zone.h"
#include "platform/sv/date_time.h"

#include <cstdint>

class TimeStamp
{
public:
    // Now, in the local zone.
    TimeStamp();
    TimeStamp(const SV::Date& date, const SV::Time& time, const TimeZone& zone)
        : m_date(date), m_time(time), m_zone(zone)
    {
    }
    // The local zone, marked uncertain when certain is false.
    TimeStamp(const SV::DateTime& dateTime, bool certain);
    TimeStamp(const TimeStamp&) = default;
    TimeStamp(TimeStamp&&) = default;
    TimeStamp& operator=(const TimeStamp&) = default;
    TimeStamp& operator=(TimeStamp&&) = default;

    int32_t GetDate() const { return m_date.GetDate(); }
    int32_t GetTime() const { return m_time.GetTime(); }
    int32_t GetTimeZone() const { return m_zone.GetTimeZone(); }
    const TimeZone& GetZone() const { return m_zone; }
    operator const SV::Date&() const { return m_date; }
    operator const SV::Time&() const { return m_time; }
    operator SV::DateTime() const { return SV::DateTime(m_date, m_time); }
    const SV::Date& DatePart() const { return m_date; }
    const SV::Time& TimePart() const { return m_time; }

    void SetDate(const SV::Date& date) { m_date = date; }
    void SetTime(const SV::Time& time) { m_time = time; }
    void SetTimeZone(const TimeZone& zone) { m_zone = zone; }
    void SetUncertainTimeZone(bool uncertain) { m_zone.SetUncertain(uncertain); }
    bool IsSet() const { return m_date.GetDate() != 0; }

    // The stored date with the time less the offset (the date is not moved).
    SV::DateTime ConvertToUTC() const;
    // The same instant as date and time of another zone; the date moves with
    // the time across midnight.
    TimeStamp ConvertToTimeZone(const TimeZone& zone) const;

    bool operator==(const TimeStamp& o) const
    {
        return m_date == o.m_date && m_time == o.m_time && m_zone == o.m_zone;
    }
    bool operator!=(const TimeStamp& o) const { return !(*this == o); }

protected:
    SV::Time getUtcTime() const { return m_zone.GetUTCTime(m_time); }

    SV::Date m_date{0};
    SV::Time m_time{0};
    TimeZone m_zone{0};
};

class UniqueStamp
{
public:
    // Now, the local zone and a random number from 0 to 10000.
    UniqueStamp();
    UniqueStamp(const TimeStamp& stamp, int32_t random)
        : m_date(stamp.DatePart()), m_time(stamp.TimePart()), m_zone(stamp.GetZone()),
          m_random(random)
    {
    }
    UniqueStamp(const UniqueStamp&) = default;
    UniqueStamp& operator=(const UniqueStamp&) = default;

    TimeStamp GetTimeStamp() const { return TimeStamp(m_date, m_time, m_zone); }
    int32_t GetDate() const { return m_date.GetDate(); }
    int32_t GetTime() const { return m_time.GetTime(); }
    int32_t GetTimeZone() const { return m_zone.GetTimeZone(); }
    int32_t GetRandom() const { return m_random; }
    void SetRandom(int32_t random) { m_random = random; }
    void SetTimeStamp(const TimeStamp& stamp);

    // The random part from the 15-bit generator: 0 to 10000.
    static int32_t NewRandom();

    bool operator==(const UniqueStamp& o) const
    {
        return m_date == o.m_date && m_time == o.m_time && m_zone == o.m_zone &&
               m_random == o.m_random;
    }
    bool operator!=(const UniqueStamp& o) const { return !(*this == o); }

private:
    SV::Date m_date{0};
    SV::Time m_time{0};
    TimeZone m_zone{0};
    int32_t m_random = 0;
};
