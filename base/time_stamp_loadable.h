#pragma once
// A time stamp stored in the binary tagged format as three separate entries
// (date, time and zone word), each one 32-bit value under its own tag, as
// older files keep it.

#include "base/time_stamp.h"
#include "platform/sv/link.h"

class XLoader;
class XLoadList;

class TimeStampOldLoadable : public SV::LinkHdl, public TimeStamp
{
public:
    TimeStampOldLoadable() = default;
    TimeStampOldLoadable(const TimeStamp& stamp) : TimeStamp(stamp) {}
    TimeStampOldLoadable(const TimeStampOldLoadable&) = default;
    TimeStampOldLoadable& operator=(const TimeStampOldLoadable&) = default;
    TimeStampOldLoadable& operator=(const TimeStamp& stamp)
    {
        TimeStamp::operator=(stamp);
        return *this;
    }
    ~TimeStampOldLoadable() override;

    // Access 1 and 2 write, every other access reads.
    void RegistrateDate(int tag, XLoadList* list, short access);
    void RegistrateTime(int tag, XLoadList* list, short access);
    void RegistrateTimeZone(int tag, XLoadList* list, short access);

private:
    void ReadDate(XLoader* loader);
    void ReadTime(XLoader* loader);
    void ReadTimeZone(XLoader* loader);
    void WriteDate(XLoader* loader);
    void WriteTime(XLoader* loader);
    void WriteTimeZone(XLoader* loader);
};
