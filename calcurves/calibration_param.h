#pragma once
// The two parameter sets of a calibration. Both are parameter collections,
// so they travel through the binary and the labelled text format and the
// settings visitors; the settings keys are the collection's name, a point
// and the item's name:
//   "EquationParameter.EquationId", "EquationParameter.Flags",
//   "EquationParameter.Weight";
//   "StdParameter.MethodName", "StdParameter.StdList", "StdParameter.Unit",
//   "StdParameter.Digits".

#include "base/param/parameter_collection.h"

#include <cstdint>

// Option flags of an equation (item 1).
constexpr int32_t EQUATION_FORCE_LINEAR = 0x1; // "linear fit"
constexpr int32_t EQUATION_FORCE_ZERO = 0x2;   // "(0,0) origin"
constexpr int32_t EQUATION_WEIGHTED = 0x4;     // "weighted"
// Weights (item 2).
constexpr short EQUATION_WEIGHT_1_X = 0;  // 1/X
constexpr short EQUATION_WEIGHT_1_X2 = 1; // 1/X squared

class EquationParam : public ParameterCollection
{
public:
    enum Item
    {
        ITEM_EQUATION = 0, // short equation id of the pool, 0 none
        ITEM_FLAGS = 1,    // long EQUATION_* option flags
        ITEM_WEIGHT = 2    // short EQUATION_WEIGHT_*
    };

    explicit EquationParam(short equationId = 0, int32_t flags = 0, short weight = 0);
    EquationParam(const EquationParam&) = default;
    EquationParam(EquationParam&&) noexcept = default;
    EquationParam(const Parameter& other) : ParameterCollection(other) {}
    EquationParam& operator=(const EquationParam&) = default;
    EquationParam& operator=(EquationParam&&) noexcept = default;

    // Equal when equation id, option flags and weight are equal.
    bool operator==(const EquationParam& o) const;
    bool operator!=(const EquationParam& o) const { return !(*this == o); }

    short GetEquationId() const { return getShortParameterValue(ITEM_EQUATION, 0); }
    void SetEquationId(short id) { setShortParameterValue(ITEM_EQUATION, id); }
    int32_t GetFlags() const { return getLongParameterValue(ITEM_FLAGS, 0); }
    void SetFlags(int32_t flags) { setLongParameterValue(ITEM_FLAGS, flags); }
    bool HasFlags(int32_t f) const { return (GetFlags() & f) == f; }
    void SetFlag(int32_t bit, bool on) { SetFlags(on ? GetFlags() | bit : GetFlags() & ~bit); }
    short GetWeight() const { return getShortParameterValue(ITEM_WEIGHT, 0); }
    void SetWeight(short w) { setShortParameterValue(ITEM_WEIGHT, w); }

    // The equation's name followed by the options that take effect on it:
    // "Linear Regression, (0,0) origin, weighted 1/X" (the name of id 0 is
    // "None").
    SV::String GetDescription() const;
    // The same for an equation id, option flags and weight.
    static SV::String Describe(short equationId, int32_t flags, short weight);

    // The callers' typed access by item index.
    using ParameterCollection::getLongParameterValue;
    using ParameterCollection::getShortParameterValue;
    using ParameterCollection::setLongParameterValue;
    using ParameterCollection::setShortParameterValue;
};

class StdParam : public ParameterCollection
{
public:
    enum Item
    {
        ITEM_METHOD = 0,  // method name
        ITEM_STDLIST = 1, // standard list name, empty: user defined
        ITEM_UNIT = 2,    // unit of the standard values
        ITEM_DIGITS = 3   // short decimals of the standard values
    };

    StdParam();
    StdParam(const StdParam&) = default;
    StdParam(StdParam&&) noexcept = default;
    StdParam(const Parameter& other) : ParameterCollection(other) {}
    StdParam& operator=(const StdParam&) = default;
    StdParam& operator=(StdParam&&) noexcept = default;

    bool operator==(const StdParam& o) const;
    bool operator!=(const StdParam& o) const { return !(*this == o); }

    SV::String GetMethodName() const { return getStringParameterValue(ITEM_METHOD, {}); }
    void SetMethodName(const SV::String& s) { setStringParameterValue(ITEM_METHOD, s); }
    SV::String GetStdName() const { return getStringParameterValue(ITEM_STDLIST, {}); }
    void SetStdName(const SV::String& s) { setStringParameterValue(ITEM_STDLIST, s); }
    // No standard list chosen: the standards were entered by hand.
    bool IsUserDefined() const { return GetStdName().IsEmpty(); }
    SV::String GetUnit() const { return getStringParameterValue(ITEM_UNIT, {}); }
    void SetUnit(const SV::String& s) { setStringParameterValue(ITEM_UNIT, s); }
    short GetDigits() const { return getShortParameterValue(ITEM_DIGITS, 0); }
    void SetDigits(short d) { setShortParameterValue(ITEM_DIGITS, d); }

    using ParameterCollection::getShortParameterValue;
    using ParameterCollection::getStringParameterValue;
    using ParameterCollection::setShortParameterValue;
    using ParameterCollection::setStringParameterValue;
};
