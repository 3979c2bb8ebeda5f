/*
 * Builds the quality settings as four nested groups with their defaults and passes each group in
 * and out as a whole. The repetition and dot deviation groups compare by shared value objects, not
 * by value, so two groups built separately differ even with the same numbers. Before a read, one
 * default is switched so that input lacking that member gets a different value from a new object.
 */
#include "array/grid/quality_parameter.h"

#include "array/grid/parameter_util.h"
#include "base/param/typed_parameter.h"

using QP = QualityParameter;

QP::RepetitionParameter::RepetitionParameter()
    : ParameterCollection(SV::String("RepetitionParameter"), 1, COUNT)
{
    // Slot order and storage ids differ here: this member is slot 0 with id 3, while "RelError" is
    // slot 2 with id 1. Neither can be derived from the other.
    setParameterAtIndex(APPLY_ABOVE, BoolParameter("ApplyAbove", 3, true));
    setParameterAtIndex(APPLY_BELOW, BoolParameter("ApplyBelow", 4, false));
    setParameterAtIndex(REL_ERROR, DoubleParameter("RelError", 1, 0.25));
    setParameterAtIndex(BKG_THRES, DoubleParameter("BkgThres", 2, 5.0));
    setParameterAtIndex(MEAN_MODE, ShortParameter("MeanMode", 5, 1));
}

bool QP::RepetitionParameter::IsEqual(const RepetitionParameter& other) const
{
    // "MeanMode" is left out, so groups that differ only in it still count as equal.
    return ParameterUtil::SharesMembers(*this, other,
                                        {APPLY_ABOVE, APPLY_BELOW, REL_ERROR, BKG_THRES});
}

QP::DotDeviationParameter::DotDeviationParameter()
    : ParameterCollection(SV::String("DotDeviationParameter"), 2, COUNT)
{
    setParameterAtIndex(APPLY, BoolParameter("Apply", 4, true));
    setParameterAtIndex(DIAMETER, DoubleParameter("Diameter", 3, 1.0));
    setParameterAtIndex(REL_ERROR, DoubleParameter("RelError", 1, 0.25));
    setParameterAtIndex(BKG_THRES, DoubleParameter("BkgThres", 2, 5.0));
}

bool QP::DotDeviationParameter::IsEqual(const DotDeviationParameter& other) const
{
    return ParameterUtil::SharesMembers(*this, other, {APPLY, DIAMETER, REL_ERROR, BKG_THRES});
}

QP::SaturationParameter::SaturationParameter()
    : ParameterCollection(SV::String("SaturationParameter"), 3, COUNT)
{
    setParameterAtIndex(APPLY, BoolParameter("Apply", 1, true));
    setParameterAtIndex(PERCENTAGE, DoubleParameter("Percentage", 2, 0.0));
}

QP::ManualParameter::ManualParameter()
    : ParameterCollection(SV::String("ManualParameter"), 4, COUNT)
{
    setParameterAtIndex(CHANNEL, ShortParameter("Channel", 1, -1));
}

QualityParameter::QualityParameter(short id)
    : ParameterCollection(SV::String("QualityParameter"), id, COUNT)
{
    // Each group's name and id, 1 to 4, are fixed in its own constructor, so only the slot is
    // chosen here.
    setParameterAtIndex(REPETITION, RepetitionParameter());
    setParameterAtIndex(DOT_DEVIATION, DotDeviationParameter());
    setParameterAtIndex(SATURATION, SaturationParameter());
    setParameterAtIndex(MANUAL, ManualParameter());
}

QualityParameter::~QualityParameter() = default;

QP::RepetitionParameter QualityParameter::GetRepetitionParameter() const
{
    return RepetitionParameter(getParameterAtIndex(REPETITION));
}

void QualityParameter::SetRepetitionParameter(const RepetitionParameter& p)
{
    setParameterAtIndex(REPETITION, p);
}

QP::DotDeviationParameter QualityParameter::GetDotDeviationParameter() const
{
    return DotDeviationParameter(getParameterAtIndex(DOT_DEVIATION));
}

void QualityParameter::SetDotDeviationParameter(const DotDeviationParameter& p)
{
    setParameterAtIndex(DOT_DEVIATION, p);
}

QP::SaturationParameter QualityParameter::GetSaturationParameter() const
{
    return SaturationParameter(getParameterAtIndex(SATURATION));
}

void QualityParameter::SetSaturationParameter(const SaturationParameter& p)
{
    setParameterAtIndex(SATURATION, p);
}

QP::ManualParameter QualityParameter::GetManualParameter() const
{
    return ManualParameter(getParameterAtIndex(MANUAL));
}

void QualityParameter::SetManualParameter(const ManualParameter& p)
{
    setParameterAtIndex(MANUAL, p);
}

void QualityParameter::BeforeRegistrateRead()
{
    // The constructor sets "MeanMode" to 1; here it becomes 0, which remains if the input has no
    // such entry. The group fetched is a handle of its own, so the change has to be set back to
    // reach this object. This replaces the stored group, so it must happen before a reading
    // registration points into its data.
    RepetitionParameter repetition = GetRepetitionParameter();
    repetition.SetMeanMode(0);
    SetRepetitionParameter(repetition);
}
