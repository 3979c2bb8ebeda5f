#include "array/grid/reference_parameter.h"

#include "base/param/typed_parameter.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <algorithm>

using RP = ReferenceParameter;

// ------------------------------------------------------------ ReferenceData

Parameter::Data* RP::ReferenceData::Clone() const
{
    return new ReferenceData(*this);
}

void RP::ReferenceData::RegistrateRead(int tag, XLoadList* list)
{
    list->Registrate(tag, XLoadList::RegisterLink([this](XLoadList* l, short access, void* data) {
                         RegistrateReadReference(l, access, data);
                     }));
}

void RP::ReferenceData::RegistrateReadReference(XLoadList* list, short, void*)
{
    list->Registrate(20, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                         ReadHighestDataValuesThreshold(loader);
                     }));
    registrateSlots(list, true);
}

bool RP::ReferenceData::ReadHighestDataValuesThreshold(XLoader* loader)
{
    double t = 0;
    if (!loader->ReadDoubleItem(&t, 1)) return false;
    // The data range's members are registered for this read: their data
    // objects stay, the values change in place.
    if (m_parameters.size() <= DATA_RANGE) return false;
    auto* range =
        dynamic_cast<CollectionData*>(static_cast<Parameter::Data*>(m_parameters[DATA_RANGE]));
    if (!range || range->m_parameters.size() <= DataRangeParameter::LOWER_LEVEL) return false;
    const double lower = std::clamp(1 - t, 0.0, 1.0);
    ParameterUtil::SetValueInPlace(range->m_parameters[DataRangeParameter::UPPER_LEVEL], 0.0);
    ParameterUtil::SetValueInPlace(range->m_parameters[DataRangeParameter::LOWER_LEVEL], lower);
    return true;
}

// ------------------------------------------------------------ sub-collections

RP::DataRangeParameter::DataRangeParameter(const SV::String& name, short id)
    : FlatParameterCollection(name, id, COUNT)
{
    setParameterAtIndex(UPPER_LEVEL, DoubleParameter("UpperLevel", 23, 0.0));
    setParameterAtIndex(LOWER_LEVEL, DoubleParameter("LowerLevel", 24, 0.0));
    setParameterAtIndex(EXCLUDE_GUIDE, BoolParameter("ExcludeGuide", 21, true));
    setParameterAtIndex(EXCLUDE_EMPTY, BoolParameter("ExcludeEmpty", 22, true));
    setParameterAtIndex(EXCLUDE_BAD, BoolParameter("ExcludeBad", 25, false));
    setParameterAtIndex(MEAN_MODE, ShortParameter("MeanMode", 26, 0));
}

bool RP::DataRangeParameter::IsEqual(const DataRangeParameter& o) const
{
    return GetUpperLevel() == o.GetUpperLevel() && GetLowerLevel() == o.GetLowerLevel() &&
           GetExcludeGuide() == o.GetExcludeGuide() && GetExcludeEmpty() == o.GetExcludeEmpty() &&
           GetExcludeBad() == o.GetExcludeBad() && GetMeanMode() == o.GetMeanMode();
}

RP::ReferenceDotsParameter::ReferenceDotsParameter(const SV::String& name, short id)
    : FlatParameterCollection(name, id, COUNT)
{
    setParameterAtIndex(EXCLUDE_BAD, BoolParameter("ExcludeBad", 35, false));
    setParameterAtIndex(MARK_MODE, ShortParameter("MarkMode", 31, 0));
    setParameterAtIndex(MARK_COLOR, ColorParameter("MarkColor", 32, SV::Color(SV::COL_GREEN)));
    setParameterAtIndex(MEAN_MODE, ShortParameter("MeanMode", 36, 0));
}

bool RP::ReferenceDotsParameter::IsEqual(const ReferenceDotsParameter& o) const
{
    return GetExcludeBad() == o.GetExcludeBad() && GetMarkMode() == o.GetMarkMode() &&
           GetMarkColor() == o.GetMarkColor() && GetMeanMode() == o.GetMeanMode();
}

// ------------------------------------------------------- ReferenceParameter

ReferenceParameter::ReferenceParameter(short id)
    : ParameterCollection(
          std::make_shared<ReferenceData>(SV::String("ReferenceParameter"), id, COUNT))
{
    setParameterAtIndex(MODE, ShortParameter("Mode", 10, 1));
    setParameterAtIndex(FLAGS, ShortParameter("Flags", 1, 0));
    setParameterAtIndex(INTEGRAL, DoubleParameter("Integral", 2, 0.0));
    setParameterAtIndex(BACKGROUND, DoubleParameter("Background", 3, 0.0));
    setParameterAtIndex(DATA_RANGE, DataRangeParameter(SV::String("DataRange"), -1));
    setParameterAtIndex(REFERENCE_DOTS, ReferenceDotsParameter(SV::String("ReferenceDots"), -1));
}

ReferenceParameter::~ReferenceParameter() = default;

bool ReferenceParameter::UseReferenceDotsParameter() const
{
    return GetMode() == REFMODE_GLOBAL_DOTS || GetMode() == REFMODE_GRID_DOTS;
}

void ReferenceParameter::AddFlags(uint16_t flags)
{
    setShortParameterValue(FLAGS, short(uint16_t(getShortParameterValue(FLAGS, 0)) | flags));
}

void ReferenceParameter::ClearFlags(uint16_t flags)
{
    setShortParameterValue(FLAGS, short(uint16_t(getShortParameterValue(FLAGS, 0)) & ~flags));
}

bool ReferenceParameter::HasAllFlags(uint16_t flags) const
{
    return (uint16_t(getShortParameterValue(FLAGS, 0)) & flags) == flags;
}

void ReferenceParameter::SetGlobalReference(double value)
{
    setDoubleParameterValue(INTEGRAL, value);
    AddFlags(FLAG_REFERENCE);
}

void ReferenceParameter::SetGlobalBackground(double value)
{
    setDoubleParameterValue(BACKGROUND, value);
    AddFlags(FLAG_BACKGROUND);
}

double ReferenceParameter::GetGlobalReference() const
{
    return HasAllFlags(FLAG_REFERENCE) ? getDoubleParameterValue(INTEGRAL, 0.0) : 1e100;
}

double ReferenceParameter::GetGlobalBackground() const
{
    return HasAllFlags(FLAG_BACKGROUND) ? getDoubleParameterValue(BACKGROUND, 0.0) : 0.0;
}

double ReferenceParameter::GetGlobalReferenceMinusBkg() const
{
    if (HasAllFlags(FLAG_REFERENCE | FLAG_BACKGROUND))
        return getDoubleParameterValue(INTEGRAL, 0.0) - getDoubleParameterValue(BACKGROUND, 0.0);
    return GetGlobalReference();
}

RP::DataRangeParameter ReferenceParameter::GetDataRangeParameter() const
{
    return DataRangeParameter(getParameterAtIndex(DATA_RANGE));
}

void ReferenceParameter::SetDataRangeParameter(const DataRangeParameter& p)
{
    setParameterAtIndex(DATA_RANGE, p);
}

RP::ReferenceDotsParameter ReferenceParameter::GetReferenceDotsParameter() const
{
    return ReferenceDotsParameter(getParameterAtIndex(REFERENCE_DOTS));
}

void ReferenceParameter::SetReferenceDotsParameter(const ReferenceDotsParameter& p)
{
    setParameterAtIndex(REFERENCE_DOTS, p);
}

const RP::ReferenceData* ReferenceParameter::data() const
{
    return dynamic_cast<const ReferenceData*>(_data());
}

bool ReferenceParameter::IsEqual(const ReferenceParameter& other) const
{
    if (GetMode() != other.GetMode()) return false;
    if (GetMode() <= REFMODE_NONE) return true;
    if (UseReferenceDotsParameter())
        return GetReferenceDotsParameter().IsEqual(other.GetReferenceDotsParameter());
    if (GetMode() == REFMODE_DATA_RANGE)
        return GetDataRangeParameter().IsEqual(other.GetDataRangeParameter());
    return true;
}
