#pragma once
// The settings with which an array is aligned to its image: filter
// (membrane) arrays on one grey image, slide arrays on a multi-channel
// image. Each is a parameter collection of fixed members (key, id, type,
// default below), copied on write between copies; getters give false, 0 or
// 0.0 for a member without data.

#include "base/param/parameter_collection.h"

#include <cstdint>

// "FilterAlignmentParameter", 11 members:
//   0 "Diameter" (10) double 1.0: factor on the spot radius giving the
//     radius of every description's align shape
//   1 "Threshold" (1) double 0.0: least mean activity per pixel a spot
//     search accepts (replaced before the run when "UseBkgThres" is set)
//   2 "Mobility" (3) double 0.0: longest move in pixels, 0 no limit
//   3 "NeighbourThreshold" (2) double 0.0, 4 "NeighbourVariance" (6) double 0.5
//   5 "UsePattern" (5) bool true, 6 "AlignAll" (4) bool true (false: the
//     selection only), 7 "ApplyGrids" (11) bool true, 8 "ApplyDots" (12)
//     bool true, 9 "UseBkgThres" (13) bool true
//   10 "BkgThreshold" (14) double 3.0: factor of the derived threshold
class FilterAlignmentParameter : public ParameterCollection
{
public:
    enum : int
    {
        DIAMETER,
        THRESHOLD,
        MOBILITY,
        NEIGHBOUR_THRESHOLD,
        NEIGHBOUR_VARIANCE,
        USE_PATTERN,
        ALIGN_ALL,
        APPLY_GRIDS,
        APPLY_DOTS,
        USE_BKG_THRES,
        BKG_THRESHOLD,
        COUNT
    };

    explicit FilterAlignmentParameter(short id = -1);
    FilterAlignmentParameter(const FilterAlignmentParameter&) = default;
    FilterAlignmentParameter(FilterAlignmentParameter&&) noexcept = default;
    FilterAlignmentParameter& operator=(const FilterAlignmentParameter&) = default;
    FilterAlignmentParameter& operator=(FilterAlignmentParameter&&) noexcept = default;
    ~FilterAlignmentParameter() override;

    double GetDiameter() const { return getDoubleParameterValue(DIAMETER, 0.0); }
    void SetDiameter(double v) { setDoubleParameterValue(DIAMETER, v); }
    double GetIntensity() const { return getDoubleParameterValue(THRESHOLD, 0.0); }
    void SetIntensity(double v) { setDoubleParameterValue(THRESHOLD, v); }
    double GetMobility() const { return getDoubleParameterValue(MOBILITY, 0.0); }
    void SetMobility(double v) { setDoubleParameterValue(MOBILITY, v); }
    bool UseMobility() const { return GetMobility() > 0; }
    double GetNeighbourThreshold() const
    {
        return getDoubleParameterValue(NEIGHBOUR_THRESHOLD, 0.0);
    }
    void SetNeighbourThreshold(double v) { setDoubleParameterValue(NEIGHBOUR_THRESHOLD, v); }
    double GetNeighbourVariance() const { return getDoubleParameterValue(NEIGHBOUR_VARIANCE, 0.0); }
    void SetNeighbourVariance(double v) { setDoubleParameterValue(NEIGHBOUR_VARIANCE, v); }
    bool GetUsePattern() const { return getBoolParameterValue(USE_PATTERN, false); }
    void SetUsePattern(bool v) { setBoolParameterValue(USE_PATTERN, v); }
    bool GetAlignAll() const { return getBoolParameterValue(ALIGN_ALL, false); }
    void SetAlignAll(bool v) { setBoolParameterValue(ALIGN_ALL, v); }
    // The negation of "AlignAll": there is no member of its own.
    bool GetAlignSelected() const { return !GetAlignAll(); }
    void SetAlignSelected(bool v) { SetAlignAll(!v); }
    bool GetAlignSpotting() const { return getBoolParameterValue(APPLY_GRIDS, false); }
    void SetAlignSpotting(bool v) { setBoolParameterValue(APPLY_GRIDS, v); }
    bool GetAlignDots() const { return getBoolParameterValue(APPLY_DOTS, false); }
    void SetAlignDots(bool v) { setBoolParameterValue(APPLY_DOTS, v); }
    bool GetUseBkgThres() const { return getBoolParameterValue(USE_BKG_THRES, false); }
    void SetUseBkgThres(bool v) { setBoolParameterValue(USE_BKG_THRES, v); }
    double GetBkgThreshold() const { return getDoubleParameterValue(BKG_THRESHOLD, 0.0); }
    void SetBkgThreshold(double v) { setDoubleParameterValue(BKG_THRESHOLD, v); }

    // By shared identity (not by value): members 0 to 5, with process also
    // 6 to 8, then 9 and 10.
    bool IsEqual(const FilterAlignmentParameter& other, bool process) const;
};

// "SlideAlignmentParameter", 11 members; the diameters are micrometres:
//   0 "DoAlignAll" (1) bool true (false: the selection only)
//   1 "DoPositioning" (3) bool true, 2 "DoSegmentation" (4) bool true
//   3 "GlobalPositioning" (9) bool false, 4 "LocalPositioning" (5) bool true
//   5 "Segmentation" (6) short 1: 1 fixed diameter, 2 adapted, other none
//   6 "MinDiameter" (7) long 40, 7 "SkipAligned" (8) bool false
//   8 "SpotDiameter" (10) long 200, 9 "MaxDiameter" (11) long 300
//   10 "Mobility" (12) long 0
class SlideAlignmentParameter : public ParameterCollection
{
public:
    enum : int
    {
        DO_ALIGN_ALL,
        DO_POSITIONING,
        DO_SEGMENTATION,
        GLOBAL_POSITIONING,
        LOCAL_POSITIONING,
        SEGMENTATION,
        MIN_DIAMETER,
        SKIP_ALIGNED,
        SPOT_DIAMETER,
        MAX_DIAMETER,
        MOBILITY,
        COUNT
    };

    explicit SlideAlignmentParameter(short id = -1);
    SlideAlignmentParameter(const SlideAlignmentParameter&) = default;
    SlideAlignmentParameter(SlideAlignmentParameter&&) noexcept = default;
    SlideAlignmentParameter& operator=(const SlideAlignmentParameter&) = default;
    SlideAlignmentParameter& operator=(SlideAlignmentParameter&&) noexcept = default;
    ~SlideAlignmentParameter() override;

    bool GetDoAlignAll() const { return getBoolParameterValue(DO_ALIGN_ALL, false); }
    void SetDoAlignAll(bool v) { setBoolParameterValue(DO_ALIGN_ALL, v); }
    bool GetAlignSelected() const { return !GetDoAlignAll(); }
    void SetAlignSelected(bool v) { SetDoAlignAll(!v); }
    bool GetDoPositioning() const { return getBoolParameterValue(DO_POSITIONING, false); }
    void SetDoPositioning(bool v) { setBoolParameterValue(DO_POSITIONING, v); }
    bool GetDoSegmentation() const { return getBoolParameterValue(DO_SEGMENTATION, false); }
    void SetDoSegmentation(bool v) { setBoolParameterValue(DO_SEGMENTATION, v); }
    bool GetGlobalPositioning() const { return getBoolParameterValue(GLOBAL_POSITIONING, false); }
    void SetGlobalPositioning(bool v) { setBoolParameterValue(GLOBAL_POSITIONING, v); }
    bool GetLocalPositioning() const { return getBoolParameterValue(LOCAL_POSITIONING, false); }
    void SetLocalPositioning(bool v) { setBoolParameterValue(LOCAL_POSITIONING, v); }
    short GetSegmentation() const { return getShortParameterValue(SEGMENTATION, 0); }
    void SetSegmentation(short v) { setShortParameterValue(SEGMENTATION, v); }
    int32_t GetMinDiameter() const { return getLongParameterValue(MIN_DIAMETER, 0); }
    void SetMinDiameter(int32_t v) { setLongParameterValue(MIN_DIAMETER, v); }
    bool GetSkipAligned() const { return getBoolParameterValue(SKIP_ALIGNED, false); }
    void SetSkipAligned(bool v) { setBoolParameterValue(SKIP_ALIGNED, v); }
    int32_t GetSpotDiameter() const { return getLongParameterValue(SPOT_DIAMETER, 0); }
    void SetSpotDiameter(int32_t v) { setLongParameterValue(SPOT_DIAMETER, v); }
    int32_t GetMaxDiameter() const { return getLongParameterValue(MAX_DIAMETER, 0); }
    void SetMaxDiameter(int32_t v) { setLongParameterValue(MAX_DIAMETER, v); }
    int32_t GetMobility() const { return getLongParameterValue(MOBILITY, 0); }
    void SetMobility(int32_t v) { setLongParameterValue(MOBILITY, v); }

    // By shared identity: members 8, 9, 6, 10, 4, 3, 5, with process also 0,
    // 1, 2; "SkipAligned" never.
    bool IsEqual(const SlideAlignmentParameter& other, bool process) const;
};
