/*
 * Fills the two parameter collections of a calibration with their default items, compares them and
 * puts an equation choice into words. The constructors place typed items at the positions of the
 * header's ITEM_* enums, which the getters and setters there use to find them. Describe looks the
 * id up in EquationPool and lets the EquationInfo decide which options are worth naming.
 */
#include "calcurves/calibration_param.h"

#include "base/param/typed_parameter.h"
#include "calcurves/equation_pool.h"

EquationParam::EquationParam(short equationId, int32_t flags, short weight)
    : ParameterCollection(SV::String("EquationParameter"), 1, 3)
{
    setParameterAtIndex(ITEM_EQUATION, ShortParameter(SV::String("EquationId"), 1, equationId));
    setParameterAtIndex(ITEM_FLAGS, LongParameter(SV::String("Flags"), 2, flags));
    setParameterAtIndex(ITEM_WEIGHT, ShortParameter(SV::String("Weight"), 3, weight));
}

// Flags are compared as stored, so two sets can differ by an option that has no effect on their
// equation.
bool EquationParam::operator==(const EquationParam& o) const
{
    return GetEquationId() == o.GetEquationId() && GetFlags() == o.GetFlags() &&
           GetWeight() == o.GetWeight();
}

SV::String EquationParam::Describe(short equationId, int32_t flags, short weight)
{
    const EquationInfo* info = EquationPool::GetEquation(equationId);
    // An id the pool does not know still gives a text, such as "Equation 99"; its flags and weight
    // are left out.
    if (!info) return SV::String("Equation ") + SV::String(int(equationId));
    SV::String text(info->GetName());
    if (info->CanForceLinear() && (flags & EQUATION_FORCE_LINEAR)) text += ", linear fit";
    if (info->CanForceZero() && (flags & EQUATION_FORCE_ZERO)) text += ", (0,0) origin";
    // A weight other than EQUATION_WEIGHT_1_X2 reads as 1/X, the same fallback EquationCurve::Fit
    // applies.
    if (info->CanWeight() && (flags & EQUATION_WEIGHTED))
        text += weight == EQUATION_WEIGHT_1_X2 ? ", weighted 1/X\xB2" : ", weighted 1/X";
    return text;
}

SV::String EquationParam::GetDescription() const
{
    return Describe(GetEquationId(), GetFlags(), GetWeight());
}

StdParam::StdParam() : ParameterCollection(SV::String("StdParameter"), 2, 4)
{
    setParameterAtIndex(ITEM_METHOD, StringParameter(SV::String("MethodName"), 1, SV::String()));
    setParameterAtIndex(ITEM_STDLIST, StringParameter(SV::String("StdList"), 2, SV::String()));
    setParameterAtIndex(ITEM_UNIT, StringParameter(SV::String("Unit"), 3, SV::String()));
    setParameterAtIndex(ITEM_DIGITS, ShortParameter(SV::String("Digits"), 4, 0));
}

bool StdParam::operator==(const StdParam& o) const
{
    return GetMethodName() == o.GetMethodName() && GetStdName() == o.GetStdName() &&
           GetUnit() == o.GetUnit() && GetDigits() == o.GetDigits();
}
