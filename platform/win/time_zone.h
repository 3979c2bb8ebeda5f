#pragma once
// The local time zone as GetTimeZoneInformation gives it, from the tz
// database (TZ or /etc/localtime). Biases are minutes to add to local time
// to get UTC: Bias = -(standard offset), the current offset is
// -(Bias + StandardBias) in standard time and -(Bias + DaylightBias) in
// daylight time.

#include "platform/win/win_types.h"

#include <ctime>

namespace Win {

struct TIME_ZONE_INFORMATION
{
    LONG Bias = 0;
    WCHAR StandardName[32] = {};
    SYSTEMTIME StandardDate; // not filled in
    LONG StandardBias = 0;
    WCHAR DaylightName[32] = {};
    SYSTEMTIME DaylightDate; // not filled in
    LONG DaylightBias = 0;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0; // the zone has no daylight time
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

// The zone as it is now. The standard offset is that of the part of the
// current year without daylight time; the daylight bias makes the current
// offset exact while daylight time is in force.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);
// The same as at the given instant.
DWORD GetTimeZoneInformationAt(std::time_t when, TIME_ZONE_INFORMATION* info);

} // namespace Win
