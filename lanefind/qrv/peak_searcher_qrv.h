#pragma once
// PeakSearcher_QRV: the band finder of thin-layer and crystallography
// profiles. A band is the stretch between two significant minima of the
// heavily smoothed profile: minima deeper than the local noise times the
// factor, the stretch shaped like a peak, wide enough and higher than the
// noise times the factor. The band's borders come from the slopes of the
// peak, and the border between neighbouring bands moves to the valley
// between their maxima.
//
// The sensitivity the thin-layer lane control sets is the factor for
// deleting minima (FactorForDeletingMinima): every search takes it as the
// factor for recognising peaks as well, whatever that factor held.

#include "data1d/search/search_info.h"
#include "data1d/tools/extrema.h"

#include <vector>

class PeakSearcher_QRV : public PeakSearcher
{
public:
    // A factor for recognising peaks of exactly 0 becomes the factor for
    // deleting minima.
    PeakSearcher_QRV(double fwhm, double deletingMinima, double recognizingPeaks);
    ~PeakSearcher_QRV() override;

    // The range is not used: the whole profile is searched. 0 when the
    // search ran; 3 when the profile is too short for the smoothing and
    // derivative or the background shorter than the profile.
    XERROR SearchPeaks(const std::vector<double>& samples, const std::vector<double>* background,
                       const SV::T_RANGE<int32_t>& range, PeakList& bands) override;

    double GetFwhmForSmoothing() const { return m_fwhm; }
    double GetFactorForDeletingMinima() const { return m_deletingMinima; }
    double GetFactorForRecognizingPeaks() const { return m_recognizingPeaks; }

    // The steps of the search, open for the tests.
    // The local noise at sample k times the factor: N[k], or the mean of
    // its neighbours ever further out (up to 9) while it is below 1e-100.
    static double LocalNoise(const std::vector<double>& noise, long k, double factor);
    // The entries of the kinds of the mask that differ from a neighbouring
    // entry by more than the local noise at their sample.
    static std::vector<IndexDoublePoint>
    SelectSignificantMinima(const std::vector<IndexDoublePoint>& extrema, long mask,
                            const std::vector<double>& noise, double factor);
    // Neighbouring bands meet at the first minimum of s between their
    // maxima.
    static void SplitAtValleys(PeakList& bands, const std::vector<double>& s);

private:
    double m_fwhm;
    double m_deletingMinima;
    double m_recognizingPeaks;
    std::vector<double> m_work;
};
