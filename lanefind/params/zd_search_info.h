#pragma once
// The parameter sets of the ZD finders: the band finder of every 1D
// profile (PeakSearchInfo_ZD, "PeakFinder1099"), the baseline finder of the
// 1D, thin-layer and crystallography evaluations (BaseSearchInfo_ZD,
// "BaseFinder1099") and the lane finder by window sums along one cross line
// (LaneSearchInfo_ZD, "LaneFinder1099"). Each keeps its values as they are
// given or read; the searchers refuse values they cannot work with.
//
// The ZD sets' smoothing width is set through the integer
// SetSmoothWidthPixel or a parameter text; the virtual one, which takes a
// double, does nothing for them.

#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"

#include <cstdint>
#include <memory>

class BaseSearchInfo_ZD : public BaseSearchInfo
{
public:
    BaseSearchInfo_ZD() = default;
    BaseSearchInfo_ZD(long smoothWidth, short searchLevel);
    BaseSearchInfo_ZD(const BaseSearchInfo_ZD&) = default;
    ~BaseSearchInfo_ZD() override;

    SV::String GetSearcherName() const override;
    // "BaseFinder1099 10, 1" for the defaults.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text, bool common) override;
    void SetSearchLevel(short level) override { m_searchLevel = level; }
    std::shared_ptr<BaseSearchInfo> Clone() const override;
    std::shared_ptr<BaseSearcher> CreateBaseSearcher() const override;

    using SearchInfo::SetSmoothWidthPixel;
    int32_t GetSmoothWidthPixel() const { return m_smoothWidth; }
    void SetSmoothWidthPixel(int32_t width) { m_smoothWidth = width; }
    void SetSmoothWidthPixel(long width);
    short GetSearchLevel() const { return m_searchLevel; }

private:
    int32_t m_smoothWidth = 10;
    short m_searchLevel = 1;
};

class PeakSearchInfo_ZD : public PeakSearchInfo
{
public:
    PeakSearchInfo_ZD() = default;
    PeakSearchInfo_ZD(long smoothWidth, short searchLevel, short slopeLevel);
    PeakSearchInfo_ZD(const PeakSearchInfo_ZD&) = default;
    ~PeakSearchInfo_ZD() override;

    SV::String GetSearcherName() const override;
    // "PeakFinder1099 0g 0g 0" for the defaults; the slope level is not written.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text, bool common) override;
    void SetSearchLevel(short level) override { m_searchLevel = level; }
    std::shared_ptr<PeakSearchInfo> Clone() const override;
    std::shared_ptr<PeakSearcher> CreatePeakSearcher() const override;
    // Twice the smoothing width.
    short GetSearchWidthPixel() const override;

    using SearchInfo::SetSmoothWidthPixel;
    int32_t GetSmoothWidthPixel() const { return m_smoothWidth; }
    void SetSmoothWidthPixel(int32_t width) { m_smoothWidth = width; }
    void SetSmoothWidthPixel(long width);
    short GetSearchLevel() const { return m_searchLevel; }
    short GetSlopeLevel() const { return m_slopeLevel; }
    void SetSlopeLevel(short level) { m_slopeLevel = level; }

private:
    int32_t m_smoothWidth = 0;
    short m_searchLevel = 0;
    short m_slopeLevel = 10;
};

class LaneSearchInfo_ZD : public LaneSearchInfo
{
public:
    LaneSearchInfo_ZD() = default;
    LaneSearchInfo_ZD(double halfWidth, long flags, long smoothWidth, short searchLevel);
    // Without the run direction, as every lane finder's copy.
    LaneSearchInfo_ZD(const LaneSearchInfo_ZD&) = default;
    ~LaneSearchInfo_ZD() override;

    SV::String GetSearcherName() const override;
    // "%s %ld %.12g 1 %d %d": flags, half lane width, a literal 1, smoothing
    // width, search level.
    SV::String GetParameter() const override;
    // Another finder's text gives the flags and the half lane width when
    // common is set.
    void SetParameter(const SV::String& text, bool common) override;
    void SetSearchLevel(short level) override { m_searchLevel = level; }
    std::shared_ptr<LaneSearchInfo> Clone() const override;
    std::shared_ptr<LaneSearcher> CreateLaneSearcher() const override;

    using SearchInfo::SetSmoothWidthPixel;
    int32_t GetSmoothWidthPixel() const { return m_smoothWidth; }
    void SetSmoothWidthPixel(int32_t width) { m_smoothWidth = width; }
    void SetSmoothWidthPixel(long width);
    short GetSearchLevel() const { return m_searchLevel; }

private:
    int32_t m_smoothWidth = 0;
    short m_searchLevel = 0;
};
