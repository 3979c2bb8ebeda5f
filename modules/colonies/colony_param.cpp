/*
 * Gives the three colony setting collections their default entries and typed access, and moves
 * them between memory and an extension's settings group. Each constructor fills the slots its enum
 * names, and the numeric getters pass the same default again as their fallback. Reading and
 * writing hand one config object to the collections in turn; reading ends by bringing the
 * sensitivity into range.
 */
#include "modules/colonies/colony_param.h"

#include "base/param/typed_parameter.h"
#include "framework/data/parameter_config.h"

#include <memory>

// -------------------------------------------------------------- CCShapeParam

CCShapeParam::CCShapeParam()
    : ParameterCollection(
          std::make_shared<ParameterCollection::CollectionData>(SV::String(NAME), -1, 1))
{
    setParameterAtIndex(SEARCH_AREA_SHAPE, StringParameter(SV::String("SearchAreaShape"), 1,
                                                           SV::String("Circular Petri Dish")));
}

SV::String CCShapeParam::GetShape() const
{
    // The fallback is an empty text, not the dish the constructor sets.
    return getStringParameterValue(SEARCH_AREA_SHAPE, SV::String());
}

void CCShapeParam::SetShape(const SV::String& shape)
{
    setStringParameterValue(SEARCH_AREA_SHAPE, shape);
}

// ------------------------------------------------------------- CCSearchParam

CCSearchParam::CCSearchParam()
    : ParameterCollection(
          std::make_shared<ParameterCollection::CollectionData>(SV::String(NAME), -1, 5))
{
    // The number after each name is its slot plus one: 1 for slot 0, up to 5 for slot 4. A default
    // changed here must be changed in its getter too, as the number stands in both places.
    setParameterAtIndex(SENSITIVITY, LongParameter(SV::String("SearchSensitivity"), 1, 1));
    setParameterAtIndex(MIN_ACTIVITY, DoubleParameter(SV::String("MinActivity"), 2, 0.0));
    setParameterAtIndex(MIN_AREA, DoubleParameter(SV::String("MinArea"), 3, 30.0));
    setParameterAtIndex(MAX_AREA, DoubleParameter(SV::String("MaxArea"), 4, 300.0));
    setParameterAtIndex(CIRCULARITY, DoubleParameter(SV::String("Circularity"), 5, 0.5));
}

int32_t CCSearchParam::GetSensitivity() const
{
    // Corrects only what is returned: a stored 0 reads as 1 and stays 0 in the entry.
    const int32_t v = getLongParameterValue(SENSITIVITY, 1);
    return v < 1 ? 1 : v;
}

double CCSearchParam::GetMinActivity() const
{
    return getDoubleParameterValue(MIN_ACTIVITY, 0.0);
}

double CCSearchParam::GetMinArea() const
{
    return getDoubleParameterValue(MIN_AREA, 30.0);
}

double CCSearchParam::GetMaxArea() const
{
    return getDoubleParameterValue(MAX_AREA, 300.0);
}

double CCSearchParam::GetCircularity() const
{
    return getDoubleParameterValue(CIRCULARITY, 0.5);
}

void CCSearchParam::SetSensitivity(int32_t value)
{
    // Stored as given; a value below 1 stays in the entry until ClampSensitivity runs.
    setLongParameterValue(SENSITIVITY, value);
}

void CCSearchParam::SetMinActivity(double value)
{
    setDoubleParameterValue(MIN_ACTIVITY, value);
}

void CCSearchParam::SetMinArea(double value)
{
    setDoubleParameterValue(MIN_AREA, value);
}

void CCSearchParam::SetMaxArea(double value)
{
    setDoubleParameterValue(MAX_AREA, value);
}

void CCSearchParam::SetCircularity(double value)
{
    setDoubleParameterValue(CIRCULARITY, value);
}

bool CCSearchParam::ClampSensitivity()
{
    // Asks the stored value, because GetSensitivity would hide one below 1.
    if (getLongParameterValue(SENSITIVITY, 1) >= 1) return false;
    setLongParameterValue(SENSITIVITY, 1);
    return true;
}

// --------------------------------------------------------- CCEditColonyParam

CCEditColonyParam::CCEditColonyParam()
    : ParameterCollection(
          std::make_shared<ParameterCollection::CollectionData>(SV::String(NAME), -1, 1))
{
    setParameterAtIndex(GAP_WIDTH, LongParameter(SV::String("SearchAreaShape"), 1, 0));
}

int32_t CCEditColonyParam::GetGapWidth() const
{
    return getLongParameterValue(GAP_WIDTH, 0);
}

void CCEditColonyParam::SetGapWidth(int32_t value)
{
    setLongParameterValue(GAP_WIDTH, value);
}

SV::String CCEditColonyParam::GetGapWidthText() const
{
    return SV::String(std::to_string(GetGapWidth()).c_str());
}

// --------------------------------------------------------- ColonyParamConfig

void ColonyParamConfig::Read(XAppExtension* extension, CCShapeParam& shape, CCSearchParam& search,
                             CCEditColonyParam& edit)
{
    ParameterReadConfig reader(extension, SV::String());
    shape.Accept(reader);
    search.Accept(reader);
    edit.Accept(reader);
    // Comes after the read, so that a low value from the settings is not carried on into the
    // evaluation or a later Write.
    search.ClampSensitivity();
}

void ColonyParamConfig::Write(XAppExtension* extension, const CCShapeParam& shape,
                              const CCSearchParam& search, const CCEditColonyParam& edit)
{
    ParameterWriteConfig writer(extension, SV::String());
    shape.Accept(writer);
    search.Accept(writer);
    edit.Accept(writer);
}
