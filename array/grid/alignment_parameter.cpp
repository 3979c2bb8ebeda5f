/*
 * Fills the two collections of alignment settings with their members and defaults, and compares
 * one set with another. Each constructor puts a typed parameter at every index of its enum, and
 * the getters and setters of the header find the members by that index. IsEqual goes through the
 * members in groups, and its process flag decides whether the choice of entries and steps counts
 * too.
 */
#include "array/grid/alignment_parameter.h"

#include "array/grid/parameter_util.h"
#include "base/param/typed_parameter.h"

FilterAlignmentParameter::FilterAlignmentParameter(short id)
    : ParameterCollection(SV::String("FilterAlignmentParameter"), id, COUNT)
{
    // Index and id are separate numberings: "Diameter" sits at index 0 with id 10, "Threshold" at
    // index 1 with id 1. The type given here has to agree with the typed getter and setter of the
    // same index.
    setParameterAtIndex(DIAMETER, DoubleParameter("Diameter", 10, 1.0));
    setParameterAtIndex(THRESHOLD, DoubleParameter("Threshold", 1, 0.0));
    setParameterAtIndex(MOBILITY, DoubleParameter("Mobility", 3, 0.0));
    setParameterAtIndex(NEIGHBOUR_THRESHOLD, DoubleParameter("NeighbourThreshold", 2, 0.0));
    setParameterAtIndex(NEIGHBOUR_VARIANCE, DoubleParameter("NeighbourVariance", 6, 0.5));
    setParameterAtIndex(USE_PATTERN, BoolParameter("UsePattern", 5, true));
    setParameterAtIndex(ALIGN_ALL, BoolParameter("AlignAll", 4, true));
    setParameterAtIndex(APPLY_GRIDS, BoolParameter("ApplyGrids", 11, true));
    setParameterAtIndex(APPLY_DOTS, BoolParameter("ApplyDots", 12, true));
    setParameterAtIndex(USE_BKG_THRES, BoolParameter("UseBkgThres", 13, true));
    setParameterAtIndex(BKG_THRESHOLD, DoubleParameter("BkgThreshold", 14, 3.0));
}

FilterAlignmentParameter::~FilterAlignmentParameter() = default;

bool FilterAlignmentParameter::IsEqual(const FilterAlignmentParameter& other, bool process) const
{
    using ParameterUtil::SharesMembers;
    // "Threshold" counts here even when "UseBkgThres" is set and the value is to be replaced
    // before the run.
    if (!SharesMembers(
            *this, other,
            {DIAMETER, THRESHOLD, MOBILITY, NEIGHBOUR_THRESHOLD, NEIGHBOUR_VARIANCE, USE_PATTERN}))
        return false;
    // These three choose which spots are aligned and which steps are applied, not how a spot is
    // searched, so they count only on request.
    if (process && !SharesMembers(*this, other, {ALIGN_ALL, APPLY_GRIDS, APPLY_DOTS})) return false;
    return SharesMembers(*this, other, {USE_BKG_THRES, BKG_THRESHOLD});
}

SlideAlignmentParameter::SlideAlignmentParameter(short id)
    : ParameterCollection(SV::String("SlideAlignmentParameter"), id, COUNT)
{
    setParameterAtIndex(DO_ALIGN_ALL, BoolParameter("DoAlignAll", 1, true));
    setParameterAtIndex(DO_POSITIONING, BoolParameter("DoPositioning", 3, true));
    setParameterAtIndex(DO_SEGMENTATION, BoolParameter("DoSegmentation", 4, true));
    setParameterAtIndex(GLOBAL_POSITIONING, BoolParameter("GlobalPositioning", 9, false));
    setParameterAtIndex(LOCAL_POSITIONING, BoolParameter("LocalPositioning", 5, true));
    setParameterAtIndex(SEGMENTATION, ShortParameter("Segmentation", 6, 1));
    setParameterAtIndex(MIN_DIAMETER, LongParameter("MinDiameter", 7, 40));
    setParameterAtIndex(SKIP_ALIGNED, BoolParameter("SkipAligned", 8, false));
    // The defaults are ordered minimum 40, spot 200, maximum 300; the setters store any value, so
    // keeping that order is up to the caller.
    setParameterAtIndex(SPOT_DIAMETER, LongParameter("SpotDiameter", 10, 200));
    setParameterAtIndex(MAX_DIAMETER, LongParameter("MaxDiameter", 11, 300));
    setParameterAtIndex(MOBILITY, LongParameter("Mobility", 12, 0));
}

SlideAlignmentParameter::~SlideAlignmentParameter() = default;

bool SlideAlignmentParameter::IsEqual(const SlideAlignmentParameter& other, bool process) const
{
    using ParameterUtil::SharesMembers;
    if (!SharesMembers(*this, other,
                       {SPOT_DIAMETER, MAX_DIAMETER, MIN_DIAMETER, MOBILITY, LOCAL_POSITIONING,
                        GLOBAL_POSITIONING, SEGMENTATION}))
        return false;
    return !process || SharesMembers(*this, other, {DO_ALIGN_ALL, DO_POSITIONING, DO_SEGMENTATION});
}
