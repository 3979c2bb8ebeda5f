#pragma once
// The parameter sets of the QRV finders of the thin-layer and
// crystallography evaluations: the rolling-disk baseline finder
// (BaseSearchInfo_QRV, "BaseFinder0300"), the band finder between
// significant minima (PeakSearchInfo_QRV, "PeakFinder1199", written in its
// text and matched by HasParameter although GetSearcherName is empty) and
// the lane finders by a fitted lane grid (LaneSearchInfo_QRV1,
// "LaneFinder1199", and LaneSearchInfo_QRV2, "LaneFinder0200", which adds
// nine tuning values after the tag "LF0800 ").

#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"

#include <array>
#include <cstdint>
#include <memory>

class BaseSearchInfo_QRV : public BaseSearchInfo
{
public:
    BaseSearchInfo_QRV() = default;
    BaseSearchInfo_QRV(double smoothWidth, short searchLevel);
    BaseSearchInfo_QRV(const BaseSearchInfo_QRV&) = default;
    ~BaseSearchInfo_QRV() override;

    SV::String GetSearcherName() const override;
    // "%s %.12g %.12g": smoothing width, search level.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text, bool common) override;
    void SetSearchLevel(short level) override { m_searchLevel = level; }
    void SetSmoothWidthPixel(double width) override { m_smoothWidth = width; }
    std::shared_ptr<BaseSearchInfo> Clone() const override;
    std::shared_ptr<BaseSearcher> CreateBaseSearcher() const override;

    double GetSmoothWidthPixel() const { return m_smoothWidth; }
    short GetSearchLevel() const { return m_searchLevel; }

private:
    double m_smoothWidth = 10.0;
    short m_searchLevel = 1;
};

class PeakSearchInfo_QRV : public PeakSearchInfo
{
public:
    PeakSearchInfo_QRV() = default;
    // A factor for recognising peaks of exactly 0 becomes the factor for
    // deleting minima.
    PeakSearchInfo_QRV(double fwhm, double deletingMinima, double recognizingPeaks);
    PeakSearchInfo_QRV(const PeakSearchInfo_QRV&) = default;
    ~PeakSearchInfo_QRV() override;

    // "%s %.12g %.12g %.12g %ld" with "PeakFinder1199": width, the two
    // factors, manual mode.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text, bool common) override;
    // Token 0 is "PeakFinder1199".
    bool HasParameter(const SV::String& text) const override;
    // The width for smoothing becomes (w - 0.75) / 2.
    void SetSmoothWidthPixel(double width) override;
    std::shared_ptr<PeakSearchInfo> Clone() const override;
    std::shared_ptr<PeakSearcher> CreatePeakSearcher() const override;
    // Twice the smoothing width in pixels, truncated.
    short GetSearchWidthPixel() const override;

    double GetFwhmForSmoothing() const { return m_fwhm; }
    void SetFwhmForSmoothing(double fwhm) { m_fwhm = fwhm; }
    double GetFactorForDeletingMinima() const { return m_deletingMinima; }
    void SetFactorForDeletingMinima(double f) { m_deletingMinima = f; }
    double GetFactorForRecognizingPeaks() const { return m_recognizingPeaks; }
    void SetFactorForRecognizingPeaks(double f) { m_recognizingPeaks = f; }
    // 2 * width for smoothing + 0.75.
    double GetSmoothWidthPixel() const { return 2 * m_fwhm + 0.75; }

private:
    double m_fwhm = 0.0;
    double m_deletingMinima = 1.0;
    double m_recognizingPeaks = 1.0;
};

class LaneSearcher_QRV;

class LaneSearchInfo_QRV : public LaneSearchInfo
{
public:
    ~LaneSearchInfo_QRV() override;

    // "%s %ld, %.12g %d": flags (the comma right after them), half lane
    // width, number of lanes.
    SV::String GetParameter() const override;
    // Another finder's text gives the flags and the half lane width when
    // common is set.
    void SetParameter(const SV::String& text, bool common) override;

    // The search for exactly one lane: the searcher's number of lanes fixed
    // to 1.
    XERROR SearchSingleLane(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                            LaneList& lanes) const;
    // Half the lane width measured in the rectangle (at a tenth of the
    // height of its cross profile), in raw pixels; the half lane width,
    // truncated, when none can be measured.
    long SearchLaneWidth(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect) const;

    short GetNumberOfLanes() const { return m_numberOfLanes; }
    void SetNumberOfLanes(short n) { m_numberOfLanes = n; }
    void AndMode(unsigned long mask) { SetMode(int32_t(uint32_t(GetMode()) & uint32_t(mask))); }
    void OrMode(unsigned long mask) { SetMode(int32_t(uint32_t(GetMode()) | uint32_t(mask))); }
    // All bits of the mask set.
    bool HasMode(unsigned long mask) const
    {
        return (uint32_t(GetMode()) & uint32_t(mask)) == uint32_t(mask);
    }

    // The mode bit of a fixed number of lanes.
    static constexpr unsigned long FIXED_NUMBER = 0x10000;

protected:
    LaneSearchInfo_QRV() = default;
    // NumberFixed on the searcher when the mode asks for a fixed number.
    void FixNumber(LaneSearcher_QRV& searcher) const;
    LaneSearchInfo_QRV(double halfWidth, short numberOfLanes, long flags);
    LaneSearchInfo_QRV(const LaneSearchInfo_QRV&) = default;

private:
    short m_numberOfLanes = 1;
};

class LaneSearchInfo_QRV1 : public LaneSearchInfo_QRV
{
public:
    LaneSearchInfo_QRV1() = default;
    LaneSearchInfo_QRV1(double halfWidth, short numberOfLanes, long flags);
    LaneSearchInfo_QRV1(const LaneSearchInfo_QRV1&) = default;
    ~LaneSearchInfo_QRV1() override;

    SV::String GetSearcherName() const override;
    std::shared_ptr<LaneSearchInfo> Clone() const override;
    std::shared_ptr<LaneSearcher> CreateLaneSearcher() const override;
};

class LaneSearchInfo_QRV2 : public LaneSearchInfo_QRV
{
public:
    // The nine tuning values of the lane searcher ("LF0800" values 1 to 9).
    using Values = std::array<double, 9>;

    LaneSearchInfo_QRV2();
    LaneSearchInfo_QRV2(double halfWidth, short numberOfLanes, long flags);
    LaneSearchInfo_QRV2(const LaneSearchInfo_QRV2&) = default;
    ~LaneSearchInfo_QRV2() override;

    SV::String GetSearcherName() const override;
    // The common text, then directly "LF0800 " and each value as "%.6g ".
    SV::String GetParameter() const override;
    // The common part as LaneSearchInfo_QRV reads it; then, whatever id the
    // text has, the nine values after the first "LF0800 " (runs of blanks
    // collapsed); without the tag they stay.
    void SetParameter(const SV::String& text, bool common) override;
    std::shared_ptr<LaneSearchInfo> Clone() const override;
    std::shared_ptr<LaneSearcher> CreateLaneSearcher() const override;

    const Values& GetValues() const { return m_values; }
    double GetValue(int index) const { return m_values[size_t(index)]; }
    void SetValue(int index, double v) { m_values[size_t(index)] = v; }
    static const Values& DefaultValues();

private:
    // The nine defaults again; nothing else changes.
    void Init();

    Values m_values;
};
