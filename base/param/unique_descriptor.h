#pragma once
// Name, id and unique stamp that identify a parameter set.

#include "base/time_stamp.h"
#include "platform/sv/sv_string.h"

class UniqueDescriptor
{
public:
    UniqueDescriptor() = default;
    UniqueDescriptor(const SV::String& name, const SV::String& id, const UniqueStamp& stamp)
        : name(name), id(id), stamp(stamp)
    {
    }

    SV::String name;
    SV::String id;
    UniqueStamp stamp;
};
