/*
 * Finds bands in a profile by cutting the smoothed curve at its significant minima and testing
 * each stretch between two neighbouring ones. SearchPeaks prepares a smoothed curve, its
 * derivative and a local noise curve, all of the profile's length, and SelectSignificantMinima
 * uses the noise to choose the cuts. A PeakEx then measures each stretch and supplies the borders
 * of those that pass. SplitAtValleys runs last, because it needs the neighbours already in the
 * list.
 */
#include "lanefind/qrv/peak_searcher_qrv.h"

#include "lanefind/qrv/peak_ex.h"

#include "base/geometry/rounding.h"
#include "data1d/peak/peak_list.h"
#include "data1d/tools/array_util.h"
#include "data1d/tools/smooth_tools.h"

#include <algorithm>
#include <cmath>

PeakSearcher_QRV::PeakSearcher_QRV(double fwhm, double deletingMinima, double recognizingPeaks)
    : m_fwhm(fwhm), m_deletingMinima(deletingMinima),
      m_recognizingPeaks(recognizingPeaks == 0.0 ? deletingMinima : recognizingPeaks)
{
}

PeakSearcher_QRV::~PeakSearcher_QRV() = default;

double PeakSearcher_QRV::LocalNoise(const std::vector<double>& noise, long k, double factor)
{
    const long n = long(noise.size());
    if (k < 0 || k >= n) return 1e-100;
    double a = noise[size_t(k)];
    for (long i = 1; i <= 9 && a < 1e-100; ++i) {
        // The sum starts with a value below 1e-100, so dividing by the neighbours alone gives
        // their mean. For noise 0, 0, 4 with k = 0 and factor 2, the first step gives 0, the
        // second 4, and the result is 8.
        double sum = a;
        int c = 0;
        if (k + i < n) {
            sum += noise[size_t(k + i)];
            ++c;
        }
        if (k - i >= 0) {
            sum += noise[size_t(k - i)];
            ++c;
        }
        if (c > 0) a = sum / c;
    }
    // The floor is returned without the factor and stays above zero, so equal heights never count
    // as a difference.
    return a < 1e-100 ? 1e-100 : a * factor;
}

std::vector<IndexDoublePoint>
PeakSearcher_QRV::SelectSignificantMinima(const std::vector<IndexDoublePoint>& e, long mask,
                                          const std::vector<double>& noise, double factor)
{
    std::vector<IndexDoublePoint> kept;
    if (e.size() < 2) return kept;
    const size_t last = e.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        // Entries outside the mask are not kept but still serve as neighbours, so a minimum is
        // weighed against the maxima beside it.
        if (!(e[i].kind & mask)) continue;
        const double t = LocalNoise(noise, e[i].index, factor);
        const bool before = i > 0 && std::fabs(e[i].value - e[i - 1].value) > t;
        const bool after = i < last && std::fabs(e[i].value - e[i + 1].value) > t;
        // One deep side is enough: for heights 10, 4, 5 and a threshold of 2, the 4 is kept for
        // its drop of 6.
        if (before || after) kept.push_back(e[i]);
    }
    return kept;
}

void PeakSearcher_QRV::SplitAtValleys(PeakList& bands, const std::vector<double>& s)
{
    const long n = long(s.size());
    const PeakList& read = bands;
    for (size_t i = 1; i < bands.size(); ++i) {
        const Peak& previous = read.GetPeakAt(PeakIndex(i - 1));
        const Peak& band = read.GetPeakAt(PeakIndex(i));
        if (band.GetEnd() < band.GetStart()) continue;
        // Interior minima (flags 20: bit 16 names no kind).
        std::vector<IndexDoublePoint> minima;
        if (findExtrema(minima, s.data(), n, EXTREMA_MINIMA | 0x10, previous.GetMaxPos(),
                        band.GetMaxPos()) <= 0)
            continue;
        // A valley at 40 ends the previous band at 39 and starts this one at 40, so they share no
        // sample. Borders move outward as well as inward, closing gaps between bands.
        const int32_t at = int32_t(minima.front().index);
        bands.GetPeakAt(PeakIndex(i - 1)).SetEnd(at - 1);
        bands.GetPeakAt(PeakIndex(i)).SetStart(at);
    }
}

XERROR PeakSearcher_QRV::SearchPeaks(const std::vector<double>& samples,
                                     const std::vector<double>* background,
                                     const SV::T_RANGE<int32_t>&, PeakList& bands)
{
    // FactorForRecognizingPeaks follows FactorForDeletingMinima in every search.
    m_recognizingPeaks = m_deletingMinima;
    const size_t n = samples.size();
    if (background && background->size() < n) return XERR_NOTPROCESSED;
    std::vector<double> y = samples, s, d, N;
    (void)SmoothTools::SmoothForPeaksOfFWHMHeavy(s, samples, m_fwhm);
    // A profile the smoothing or the derivative cannot take has nothing to
    // search: their outputs would not cover it.
    if (s.size() != n || n < 4) return XERR_NOTPROCESSED;
    if (background)
        for (size_t k = 0; k < n; ++k) {
            // Taken from both curves after the smoothing, so their difference, from which the
            // noise comes, is unaffected.
            y[k] -= (*background)[k];
            s[k] -= (*background)[k];
        }
    if (ArrayUtil::FirstDerivate(d, s) != XERR_NONE || d.size() != n) return XERR_NOTPROCESSED;
    (void)ArrayUtil::LocalStdDeviation(N, y, s, std::max(3.0, m_fwhm));
    // With zeros LocalNoise falls to its floor, and practically every extremum counts as
    // significant.
    if (N.size() != n) N.assign(n, 0.0);

    std::vector<IndexDoublePoint> extrema;
    (void)findExtrema(extrema, s.data(), long(n), EXTREMA_MINIMA | EXTREMA_MAXIMA | EXTREMA_ENDS, 0,
                      long(n) - 1);
    const std::vector<IndexDoublePoint> minima =
        SelectSignificantMinima(extrema, EXTREMA_MINIMA, N, m_deletingMinima);
    for (size_t i = 1; i < minima.size(); ++i) {
        const IndexDoublePoint& l = minima[i - 1];
        const IndexDoublePoint& r = minima[i];
        PeakEx candidate(l, r);
        // The smoothed curve is measured against the unsmoothed one, so Residual is the noise
        // about the curve.
        candidate.AnalysePeak(s, d, y, PeakEx::ZeroBaseline);
        if (!candidate.IsPeakShaped()) continue;
        // Clears only state bits: the area, residual and slopes read below are still those of l to
        // r.
        candidate.ShrinkToSlopes(2.0);
        // The mean height over the shrunk width, of the area over l to r.
        const double g = double(candidate.End() - candidate.Start() + 1);
        if (!(candidate.GetMeanHeight() / candidate.Residual > m_recognizingPeaks &&
              g > 0.66 * m_fwhm))
            continue;
        candidate.GrowToSlopes(3.0);
        // Growing may pass the minima that delimit the stretch: a maximum at 50 with its rise at
        // 45 reaches back to 35, but l at 38 holds the start there.
        const long start = std::max(candidate.StartPoint.index, l.index);
        const long end = std::min(candidate.EndPoint.index, r.index);
        bands.AddPeakCheckingOverlap(int32_t(start), int32_t(end), 0.0);
    }
    SplitAtValleys(bands, s);
    return XERR_NONE;
}
