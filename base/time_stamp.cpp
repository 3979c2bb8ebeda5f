/*
 * Builds stamps from the clock or a given date and time, and moves them between zones by the
 * difference of the zone offsets.
 */
#include "base/time_stamp.h"

#include "platform/win/crt_rand.h"

TimeStamp::TimeStamp()
{
    // One reading supplies both parts, so they cannot fall on either side of midnight.
    const SV::DateTime now = SV::DateTime::Now();
    m_date = now.GetDatePart();
    m_time = now.GetTimePart();
    m_zone = TimeZone::getLocal();
}

TimeStamp::TimeStamp(const SV::DateTime& dateTime, bool certain)
    : m_date(dateTime.GetDatePart()), m_time(dateTime.GetTimePart()), m_zone(TimeZone::getLocal())
{
    if (!certain) m_zone.SetUncertain(true);
}

SV::DateTime TimeStamp::ConvertToUTC() const
{
    return SV::DateTime(m_date, getUtcTime());
}

TimeStamp TimeStamp::ConvertToTimeZone(const TimeZone& zone) const
{
    // Shift through the whole date and time so the date follows the time
    // across midnight.
    SV::DateTime dt(m_date, SV::Time(0));
    const int64_t minutes = static_cast<int64_t>(zone.GetLocalBias()) - m_zone.GetLocalBias();
    // A minute is 6000 hundredths. From -300 to 60 the shift is 360 minutes: 23:30 becomes 29:30,
    // carried to 05:30 of the next day.
    dt += SV::Time::FromHundredths(m_time.GetHundredths() + minutes * 6000);
    return TimeStamp(dt.GetDatePart(), dt.GetTimePart(), zone);
}

UniqueStamp::UniqueStamp() : m_random(NewRandom())
{
    const TimeStamp now;
    m_date = now.DatePart();
    m_time = now.TimePart();
    m_zone = now.GetZone();
}

void UniqueStamp::SetTimeStamp(const TimeStamp& stamp)
{
    m_date = stamp.DatePart();
    m_time = stamp.TimePart();
    m_zone = stamp.GetZone();
}

int32_t UniqueStamp::NewRandom()
{
    // Integer division yields 10000 only for the highest random value.
    return Win::Rand() * 10000 / Win::RAND_MAX15;
}
