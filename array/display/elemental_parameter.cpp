/*
 * Builds the three parameter collections of a display, each slot getting a name, a storage id and
 * a default. The getters in the header find values by slot index and repeat the same defaults as
 * fallback, so a changed default has to be changed in both places. ElementalData registers the
 * elemental and ratio settings directly beside its own items, so their ids must differ from each
 * other and from 9, 10, 11, 15, 18 and 50.
 */
#include "array/display/elemental_parameter.h"

#include "base/param/typed_parameter.h"

// A count that is too small is raised to COUNT, so every index used below exists; a larger one
// leaves room for further slots.
ElementalParameter::ElementalParameter(const SV::String& name, short id, int32_t count)
    : FlatParameterCollection(name, id, count < COUNT ? COUNT : count)
{
    setParameterAtIndex(ELEMENTAL, ShortParameter("Elemental", 1, 0));
    setParameterAtIndex(OPERATION, ShortParameter("Operation", 13, 4));
    setParameterAtIndex(METHOD, ShortParameter("Method", 2, 0));
    setParameterAtIndex(PITCH_SD, ShortParameter("PitchSD", 12, 30));
    setParameterAtIndex(NUM_COLORS, ShortParameter("NumColors", 7, 3));
    setParameterAtIndex(CHANNEL, ShortParameter("Channel", 19, 0));
}

ElementalParameter::~ElementalParameter() = default;

bool ElementalParameter::IsBkgCorrected() const
{
    // Masks off the feature flags above the low byte: 0x803 counts as kind 3.
    const int kind = GetElemental() & 0xFF;
    return kind == 1 || kind == 3 || kind == 7 || kind == 9;
}

// Compares the six values only; name and id don't matter.
bool ElementalParameter::IsEqual(const ElementalParameter& o) const
{
    return GetElemental() == o.GetElemental() && GetOperation() == o.GetOperation() &&
           GetMethod() == o.GetMethod() && GetPitchSD() == o.GetPitchSD() &&
           GetNumColors() == o.GetNumColors() && GetChannel() == o.GetChannel();
}

ElementalRatioParameter::ElementalRatioParameter() = default;

ElementalRatioParameter::ElementalRatioParameter(const SV::String& name, short id, int32_t count)
    : FlatParameterCollection(name, id, count < COUNT ? COUNT : count)
{
    setParameterAtIndex(MAX_RATIO, DoubleParameter("MaxRatio", 14, 100.0));
    setParameterAtIndex(CUT_OFF_METHOD, ShortParameter("CutOffMethod", 20, 1));
    setParameterAtIndex(BKG_THRESHOLD, DoubleParameter("BkgThreshold", 16, 1e-10));
    setParameterAtIndex(BKG_DEV_THRES, DoubleParameter("BkgDevThres", 21, 3.0));
    setParameterAtIndex(BKG_MULTIPLE, DoubleParameter("BkgMultiple", 22, 3.0));
    setParameterAtIndex(UPPER_RATIO, DoubleParameter("UpperRatio", 23, 2.0));
    setParameterAtIndex(LOWER_RATIO, DoubleParameter("LowerRatio", 24, 0.5));
    setParameterAtIndex(MASTER_INDEX, ShortParameter("MasterIndex", 25, 0));
    setParameterAtIndex(CLIENT_INDEX, ShortParameter("ClientIndex", 26, 0));
}

ElementalRatioParameter::~ElementalRatioParameter() = default;

ElementalStatisticData::ElementalStatisticData(const SV::String& name, short id, int32_t count)
    : ParameterCollection(name, id, count < COUNT ? COUNT : count)
{
    setParameterAtIndex(MEAN, DoubleParameter("Mean", 1, 0.0));
    setParameterAtIndex(DEVIATION, DoubleParameter("Deviation", 2, 0.0));
    // Starts at the mark for missing statistics, so a new display is invalid until a real minimum
    // is set.
    setParameterAtIndex(MIN, DoubleParameter("Min", 3, 1e100));
    setParameterAtIndex(MAX, DoubleParameter("Max", 4, 0.0));
    setParameterAtIndex(MIN_ABOVE_NULL, DoubleParameter("MinAboveNull", 5, 1e-10));
}

ElementalStatisticData::~ElementalStatisticData() = default;
