/*
 * Sets up the stored defaults of the normalisation settings and compares two settings by the
 * values that matter for the chosen method. The three method groups are nested collections, each
 * read and written as a whole. To change one member, fetch the group, set the member and hand the
 * group back, because a write to shared data goes to a copy.
 */
#include "array/grid/normalisation_parameter.h"

#include "base/param/typed_parameter.h"

using NP = NormalisationParameter;

NP::ReferenceDotsParameter::ReferenceDotsParameter(const SV::String& name, short id)
    : ParameterCollection(name, id, COUNT)
{
    // The enum value is the slot in memory, while the name and the number after it are the keys
    // for storage. Reordering the enum is harmless to stored data as long as names and numbers
    // stay.
    setParameterAtIndex(CALC_MODE, ShortParameter("CalcMode", 1, 0));
    setParameterAtIndex(EXCLUDE_BAD, BoolParameter("ExcludeBad", 2, true));
    setParameterAtIndex(MARK_MODE, ShortParameter("MarkMode", 3, 0));
    setParameterAtIndex(MARK_COLOR, ColorParameter("MarkColor", 4, SV::Color(SV::COL_GREEN)));
}

bool NP::ReferenceDotsParameter::IsEqual(const ReferenceDotsParameter& o) const
{
    // Compares values, so assigning a member the value it already had keeps two groups equal,
    // unlike the shared identity test of QualityParameter's groups.
    return GetCalcMode() == o.GetCalcMode() && GetExcludeBad() == o.GetExcludeBad() &&
           GetMarkMode() == o.GetMarkMode() && GetMarkColor() == o.GetMarkColor();
}

NP::DataRangeParameter::DataRangeParameter(const SV::String& name, short id)
    : ParameterCollection(name, id, COUNT)
{
    setParameterAtIndex(CALC_MODE, ShortParameter("CalcMode", 1, 0));
    setParameterAtIndex(UPPER_LEVEL, DoubleParameter("UpperLevel", 2, 0.0));
    setParameterAtIndex(LOWER_LEVEL, DoubleParameter("LowerLevel", 3, 0.0));
    setParameterAtIndex(EXCLUDE_GUIDE, BoolParameter("ExcludeGuide", 4, true));
    setParameterAtIndex(EXCLUDE_EMPTY, BoolParameter("ExcludeEmpty", 5, true));
    setParameterAtIndex(EXCLUDE_BAD, BoolParameter("ExcludeBad", 6, true));
    setParameterAtIndex(OLD_COMPATIBLE, BoolParameter("OldCompatible", 7, false));
}

bool NP::DataRangeParameter::IsEqual(const DataRangeParameter& o) const
{
    // The levels are compared exactly, without a tolerance: 0.3 and 0.1 + 0.2 count as different.
    return GetCalcMode() == o.GetCalcMode() && GetUpperLevel() == o.GetUpperLevel() &&
           GetLowerLevel() == o.GetLowerLevel() && GetExcludeGuide() == o.GetExcludeGuide() &&
           GetExcludeEmpty() == o.GetExcludeEmpty() && GetExcludeBad() == o.GetExcludeBad();
}

NP::VivaZedParameter::VivaZedParameter(const SV::String& name, short id)
    : ParameterCollection(name, id, COUNT)
{
    // The mean mode and both factors are stored but take no part in IsEqual, so groups with
    // factors 1.0 and 2.0 can still be equal.
    setParameterAtIndex(MEAN_MODE, ShortParameter("MeanMode", 1, 1));
    setParameterAtIndex(EXCLUDE_BAD, BoolParameter("ExcludeBad", 2, false));
    setParameterAtIndex(MARK_MODE, ShortParameter("MarkMode", 3, 0));
    setParameterAtIndex(MARK_COLOR, ColorParameter("MarkColor", 4, SV::Color(SV::COL_GREEN)));
    setParameterAtIndex(FACTOR1, DoubleParameter("Factor1", 5, 1.0));
    setParameterAtIndex(FACTOR2, DoubleParameter("Factor2", 6, 1.0));
}

bool NP::VivaZedParameter::IsEqual(const VivaZedParameter& o) const
{
    return GetExcludeBad() == o.GetExcludeBad() && GetMarkMode() == o.GetMarkMode() &&
           GetMarkColor() == o.GetMarkColor();
}

NormalisationParameter::NormalisationParameter(short id)
    : ParameterCollection(SV::String("NormalisationParameter"), id, COUNT)
{
    setParameterAtIndex(METHOD, ShortParameter("Method", 1, 0));
    setParameterAtIndex(RANGE, ShortParameter("Range", 2, 0));
    // GetElemental passes 0 as its fallback, so the default signal 4 comes from this line alone.
    setParameterAtIndex(VALUE, ShortParameter("Value", 3, 4));
    setParameterAtIndex(INITIALISE, BoolParameter("Initialise", 4, false));
    // The nested groups take their ids from 100 on, apart from the plain members' 1 to 4.
    setParameterAtIndex(REFERENCE_DOTS, ReferenceDotsParameter(SV::String("ReferenceDots"), 100));
    setParameterAtIndex(DATA_RANGE, DataRangeParameter(SV::String("DataRange"), 101));
    setParameterAtIndex(VIVA_ZED, VivaZedParameter(SV::String("VivaZed"), 102));
}

NormalisationParameter::~NormalisationParameter() = default;

NP::ReferenceDotsParameter NormalisationParameter::GetReferenceDotsParameter() const
{
    return ReferenceDotsParameter(getParameterAtIndex(REFERENCE_DOTS));
}

void NormalisationParameter::SetReferenceDotsParameter(const ReferenceDotsParameter& p)
{
    setParameterAtIndex(REFERENCE_DOTS, p);
}

NP::DataRangeParameter NormalisationParameter::GetDataRangeParameter() const
{
    return DataRangeParameter(getParameterAtIndex(DATA_RANGE));
}

void NormalisationParameter::SetDataRangeParameter(const DataRangeParameter& p)
{
    setParameterAtIndex(DATA_RANGE, p);
}

NP::VivaZedParameter NormalisationParameter::GetVivaZedParameter() const
{
    return VivaZedParameter(getParameterAtIndex(VIVA_ZED));
}

void NormalisationParameter::SetVivaZedParameter(const VivaZedParameter& p)
{
    setParameterAtIndex(VIVA_ZED, p);
}

bool NormalisationParameter::IsEqual(const NormalisationParameter& o) const
{
    if (GetElemental() != o.GetElemental() || GetMethod() != o.GetMethod() ||
        GetRange() != o.GetRange())
        return false;
    // Both methods are equal by now, so one of them picks the group to compare. With method 1 on
    // both sides, differing data range levels do not matter.
    switch (GetMethod()) {
    case METHOD_REFERENCE_DOTS:
        return GetReferenceDotsParameter().IsEqual(o.GetReferenceDotsParameter());
    case METHOD_DATA_RANGE:
        return GetDataRangeParameter().IsEqual(o.GetDataRangeParameter());
    case METHOD_VIVA_ZED:
        return GetVivaZedParameter().IsEqual(o.GetVivaZedParameter());
    // Method 0 and unknown values use no group, so equal signal, method and range are enough.
    default:
        return true;
    }
}
