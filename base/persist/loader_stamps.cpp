// Payload codecs and registrations of time stamps and unique stamps.
#include "base/persist/loader.h"
#include "base/persist/loader_codec.h"
#include "base/time_stamp.h"

using namespace XLoaderCodec;

int XLoader::ReadTimeStampItem(TimeStamp* p, int32_t)
{
    // The three longs land in a local array first, so a short read returns 0 and leaves *p as it
    // was.
    int32_t v[3];
    if (!p || !ReadLongItem(v, 3)) return 0;
    *p = TimeStamp(SV::Date(v[0]), SV::Time(v[1]), TimeZone(v[2]));
    return 1;
}

int XLoader::WriteTimeStampItem(const TimeStamp* p, int32_t)
{
    if (!p) return 0;
    // Date, time, zone: ReadTimeStampItem takes them back by index in this order, so the two must
    // change together.
    int32_t v[3] = {p->GetDate(), p->GetTime(), p->GetTimeZone()};
    return WriteLongItem(v, 3);
}

int XLoader::ReadUniqueStampItem(UniqueStamp* p, int32_t)
{
    int32_t v[4];
    if (!p || !ReadLongItem(v, 4)) return 0;
    *p = UniqueStamp(TimeStamp(SV::Date(v[0]), SV::Time(v[1]), TimeZone(v[2])), v[3]);
    return 1;
}

int XLoader::WriteUniqueStampItem(const UniqueStamp* p, int32_t)
{
    if (!p) return 0;
    // The first three longs are laid out as in a time stamp; the random number follows as v[3].
    int32_t v[4] = {p->GetDate(), p->GetTime(), p->GetTimeZone(), p->GetRandom()};
    return WriteLongItem(v, 4);
}

XLOADER_REGISTRATE1(TimeStamp, XLT_TIMESTAMP, ReadTimeStampItem, WriteTimeStampItem)
XLOADER_REGISTRATE1(UniqueStamp, XLT_UNIQUESTAMP, ReadUniqueStampItem, WriteUniqueStampItem)
