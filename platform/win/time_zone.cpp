/*
 * Derives Windows-style biases from localtime_r by sampling the zone at the requested instant and
 * in the middle of January and July of the same local year. Take reads one sample;
 * GetTimeZoneInformationAt then chooses a standard and a daylight sample and turns their offsets
 * in seconds into biases in minutes.
 */
#include "platform/win/time_zone.h"

#include <initializer_list>

namespace Win {

namespace {

void CopyName(const char* name, WCHAR (&out)[32])
{
    size_t i = 0;
    // Stops at 31 characters to leave room for the closing zero; a null name gives an empty
    // string. The step through unsigned char keeps bytes above 127 from being sign-extended.
    for (; name && name[i] && i < 31; ++i)
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
    out[i] = 0;
}

struct Sample
{
    long offset = 0; // seconds east of UTC
    bool daylight = false;
    const char* zone = nullptr;
};

bool Take(std::time_t t, Sample* s)
{
    struct tm tm;
    if (!localtime_r(&t, &tm)) return false;
    s->offset = tm.tm_gmtoff;
    s->daylight = tm.tm_isdst > 0;
    s->zone = tm.tm_zone;
    return true;
}

} // namespace

DWORD GetTimeZoneInformationAt(std::time_t when, TIME_ZONE_INFORMATION* info)
{
    if (!info) return TIME_ZONE_ID_INVALID;
    // localtime_r need not reread TZ by itself, so a change made since the last call could go
    // unnoticed without this.
    tzset();
    Sample now;
    struct tm nowTm;
    if (!localtime_r(&when, &nowTm) || !Take(when, &now)) return TIME_ZONE_ID_INVALID;

    // Mid-winter and mid-summer of the current year tell the standard and
    // the daylight offset (either hemisphere).
    struct tm probe = {};
    probe.tm_year = nowTm.tm_year;
    probe.tm_mday = 15;
    probe.tm_hour = 12;
    Sample samples[2];
    int count = 0;
    for (int month : {0, 6}) {
        probe.tm_mon = month;
        // A failed sample does not advance count, so its slot is reused and the first count
        // entries are valid.
        if (Take(timegm(&probe), &samples[count])) ++count;
    }
    // The instant itself comes first; the probes only supply the kind of time it is not in.
    const Sample* standard = now.daylight ? nullptr : &now;
    const Sample* daylight = now.daylight ? &now : nullptr;
    for (int i = 0; i < count; ++i) {
        if (!standard && !samples[i].daylight) standard = &samples[i];
        if (!daylight && samples[i].daylight) daylight = &samples[i];
    }
    // If no sample shows standard time, daylight time is taken to be one hour ahead of it.
    const long standardOffset = standard ? standard->offset : now.offset - 3600;

    *info = TIME_ZONE_INFORMATION();
    info->Bias = static_cast<LONG>(-standardOffset / 60);
    CopyName(standard ? standard->zone : "", info->StandardName);
    CopyName(daylight ? daylight->zone : "", info->DaylightName);
    if (now.daylight) {
        // Berlin in July: 7200 - 3600 seconds gives a bias of -60.
        info->DaylightBias = static_cast<LONG>(-(now.offset - standardOffset) / 60);
        return TIME_ZONE_ID_DAYLIGHT;
    }
    if (daylight) info->DaylightBias = static_cast<LONG>(-(daylight->offset - standardOffset) / 60);
    return daylight ? TIME_ZONE_ID_STANDARD : TIME_ZONE_ID_UNKNOWN;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info)
{
    return GetTimeZoneInformationAt(std::time(nullptr), info);
}

} // namespace Win
