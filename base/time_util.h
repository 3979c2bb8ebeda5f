#pragma once
// Text and Unix-time forms of time stamps, and the parser that reads any of
// them back.

#include "base/time_stamp.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class UniqueDescriptor;

namespace TimeUtil {

// "2024-01-31 14:05:09+01:00"; the zone is left out for an uncertain zone.
SV::String ConvertToISO8601String(const TimeStamp& stamp);
// "2024:01:31 14:05:09", the zone appended as in the ISO form.
SV::String ConvertToTIFFString(const TimeStamp& stamp);
// "2024:01:31 14:05:09" without a zone: the 20 bytes (with the closing
// zero) of a TIFF DateTime tag that TIFF readers expect; empty when unset.
SV::String ConvertToTIFFDateTime(const TimeStamp& stamp);
// The national long date, ", " and "14:05:09" with the ISO zone.
SV::String ConvertToLongDateISO8601TimeString(const TimeStamp& stamp);
// The national long date, ", " and the national time with seconds.
SV::String MakeDateString(const SV::DateTime& dateTime);
// "Wed, 31 Jan 2024 14:05:09 CET".
SV::String ConvertToRFC1123String(const TimeStamp& stamp);
// "Wed Jan 31 14:05:09 2024\n" in one static buffer, overwritten by each call.
const char* ConvertToCTime(const TimeStamp& stamp);

// Seconds since 1970-01-01 00:00:00 UTC; -1 before that or for no date.
int64_t ConvertToUnixTime(const TimeStamp& stamp);
// The local date and time of the instant; 0 and -1 give the unset stamp.
TimeStamp CreateFromUnixTime(int64_t seconds);
const char* ConvertUnixTimeToCTime(int64_t seconds);
// A local date-time text and the Unix time of the same instant.
TimeStamp CreateFromUnixTime(const char* text, int64_t seconds);

TimeStamp CreateFromFileHandle(int handle);
TimeStamp CreateFromFileName(const SV::String& name);

// Reads every text form above (and a few more). A text that fits none, and an
// empty text, give date 0, time 0 and the local zone marked uncertain.
TimeStamp CreateFromString(const char* text);

// "20240131 140509 1234": hours after a blank in place of a sign.
SV::String ConvertToString(const UniqueStamp& stamp);
// The ISO form of the stamp, "/" and the random number.
SV::String ConvertToISO8601PlusRandomString(const UniqueStamp& stamp);
// The unique stamp's text, then " (name, id)" where present.
SV::String ConvertToString(const UniqueDescriptor& descriptor);

} // namespace TimeUtil

namespace NameUtil {
// The name, then " (stamp)" when the stamp text is not empty and differs.
SV::String FormatNameStamp(const SV::String& name, const SV::String& stamp);
} // namespace NameUtil
