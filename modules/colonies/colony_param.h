#pragma once
// The colony settings of one evaluation, three parameter collections with
// copy-on-write data: the kind of search area last drawn (CCShapeParam),
// the settings of the colony search (CCSearchParam) and the gap of the
// disjoin operation (CCEditColonyParam). Their names and the names of their
// entries are the keys of the settings file ("CCSeacrhParam.MinArea") and
// are stored with the evaluation, so they are kept as they are, spelling
// included.

#include "base/param/parameter_collection.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XAppExtension;

// The kind of the search area: "Circular Petri Dish", "Rectangular Petri
// Dish", "Micro Titer 24" or "Micro Titer 96".
class CCShapeParam : public ParameterCollection
{
public:
    static constexpr const char* NAME = "ColonyShapeParam";
    enum : int
    {
        SEARCH_AREA_SHAPE = 0,
    };

    CCShapeParam();
    CCShapeParam(const Parameter& other) : ParameterCollection(other) {}
    CCShapeParam(const CCShapeParam&) = default;
    CCShapeParam& operator=(const CCShapeParam&) = default;

    SV::String GetShape() const;
    void SetShape(const SV::String& shape);

    using ParameterCollection::getStringParameterValue;
    using ParameterCollection::setStringParameterValue;
};

class CCSearchParam : public ParameterCollection
{
public:
    static constexpr const char* NAME = "CCSeacrhParam";
    enum : int
    {
        SENSITIVITY = 0,  // long: grey levels per level step of the search
        MIN_ACTIVITY = 1, // double: lowest activity of a colony pixel, 0 none
        MIN_AREA = 2,     // double: smallest colony, pixels
        MAX_AREA = 3,     // double: area from which a region is too large
        CIRCULARITY = 4,  // double: lowest circularity, 0 no test
    };

    CCSearchParam();
    CCSearchParam(const Parameter& other) : ParameterCollection(other) {}
    CCSearchParam(const CCSearchParam&) = default;
    CCSearchParam& operator=(const CCSearchParam&) = default;

    // The search divides by the sensitivity: a value below 1 that a file
    // or the settings hold reads as 1.
    int32_t GetSensitivity() const;
    double GetMinActivity() const;
    double GetMinArea() const;
    double GetMaxArea() const;
    double GetCircularity() const;
    void SetSensitivity(int32_t value);
    void SetMinActivity(double value);
    void SetMinArea(double value);
    void SetMaxArea(double value);
    void SetCircularity(double value);
    // A stored sensitivity below 1 becomes 1 (after reading a file or the
    // settings); true when it changed.
    bool ClampSensitivity();

    using ParameterCollection::getDoubleParameterValue;
    using ParameterCollection::getLongParameterValue;
    using ParameterCollection::setDoubleParameterValue;
    using ParameterCollection::setLongParameterValue;
};

// One entry, named "SearchAreaShape" like the shape's (the name is the ini
// key and is stored): the gap in pixels that the disjoin operation leaves.
class CCEditColonyParam : public ParameterCollection
{
public:
    static constexpr const char* NAME = "CCEditColonyParam";
    enum : int
    {
        GAP_WIDTH = 0,
    };

    CCEditColonyParam();
    CCEditColonyParam(const Parameter& other) : ParameterCollection(other) {}
    CCEditColonyParam(const CCEditColonyParam&) = default;
    CCEditColonyParam& operator=(const CCEditColonyParam&) = default;

    int32_t GetGapWidth() const;
    void SetGapWidth(int32_t value);
    // The gap as its readers take it: decimal text.
    SV::String GetGapWidthText() const;

    using ParameterCollection::getLongParameterValue;
    using ParameterCollection::setLongParameterValue;
};

// The three collections read from and written to an extension's settings
// group, keys "<collection>.<entry>", in the order shape, search, edit. A
// missing key keeps the value; the sensitivity read is clamped to 1 or more.
namespace ColonyParamConfig {
void Read(XAppExtension* extension, CCShapeParam& shape, CCSearchParam& search,
          CCEditColonyParam& edit);
void Write(XAppExtension* extension, const CCShapeParam& shape, const CCSearchParam& search,
           const CCEditColonyParam& edit);
} // namespace ColonyParamConfig
