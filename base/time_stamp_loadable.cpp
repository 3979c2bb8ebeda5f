/*
 * Registers the reading or writing of a stamp's date, time and zone with a load list, each under
 * its own tag. Registration transfers nothing: it hands the list a callback, which moves one
 * 32-bit value when it is called with a loader. The three parts are independent, so a tag that
 * never comes up leaves its part as it was.
 */
#include "base/time_stamp_loadable.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"

namespace {
bool Writes(short access)
{
    return access == 1 || access == 2;
}
} // namespace

TimeStampOldLoadable::~TimeStampOldLoadable() = default;

void TimeStampOldLoadable::RegistrateDate(int tag, XLoadList* list, short access)
{
    // The direction is fixed here and copied into the callback, which also holds a bare pointer to
    // this object. The object must outlive the list's use of it.
    const bool write = Writes(access);
    list->Registrate(tag, XLoadList::LoaderLink([this, write](XLoader* l, void*) {
                         write ? WriteDate(l) : ReadDate(l);
                     }));
}

void TimeStampOldLoadable::RegistrateTime(int tag, XLoadList* list, short access)
{
    const bool write = Writes(access);
    list->Registrate(tag, XLoadList::LoaderLink([this, write](XLoader* l, void*) {
                         write ? WriteTime(l) : ReadTime(l);
                     }));
}

void TimeStampOldLoadable::RegistrateTimeZone(int tag, XLoadList* list, short access)
{
    const bool write = Writes(access);
    list->Registrate(tag, XLoadList::LoaderLink([this, write](XLoader* l, void*) {
                         write ? WriteTimeZone(l) : ReadTimeZone(l);
                     }));
}

void TimeStampOldLoadable::ReadDate(XLoader* loader)
{
    int32_t v = 0;
    // A failed read keeps the old date instead of storing 0.
    if (loader->ReadLongItem(&v, 1)) m_date.SetDate(v);
}

void TimeStampOldLoadable::ReadTime(XLoader* loader)
{
    int32_t v = 0;
    if (loader->ReadLongItem(&v, 1)) m_time.SetTime(v);
}

void TimeStampOldLoadable::ReadTimeZone(XLoader* loader)
{
    int32_t v = 0;
    if (loader->ReadLongItem(&v, 1)) m_zone.ChangeTimeZone(v);
}

void TimeStampOldLoadable::WriteDate(XLoader* loader)
{
    const int32_t v = m_date.GetDate();
    loader->WriteLongItem(&v, 1);
}

void TimeStampOldLoadable::WriteTime(XLoader* loader)
{
    const int32_t v = m_time.GetTime();
    loader->WriteLongItem(&v, 1);
}

void TimeStampOldLoadable::WriteTimeZone(XLoader* loader)
{
    // The word holds code, offset and uncertain mark together, so one value carries the whole
    // zone.
    const int32_t v = m_zone.GetTimeZone();
    loader->WriteLongItem(&v, 1);
}
