#pragma once
// SmoothTools: smoothing of sample vectors for peaks of a given full width
// at half maximum (FWHM): binomial, median and local least-squares filters.
// Stateless; results go to an output vector, the input is never changed.

#include "base/geometry/interpolation.h"
#include "base/persist/xerror.h"

#include <vector>

class SmoothTools
{
public:
    enum ST_ERROR
    {
        ST_OK = 0,
        ST_FAILED = 1,     // the computation failed (singular fit, nothing to convolve)
        ST_MEMORY = 2,     // a result vector could not be sized
        ST_TOOSHORT = 3,   // input empty or shorter than the filter
        ST_TOOWIDE = 4,    // filter mask too wide
        ST_MEDIANSMALL = 5 // median window too small
    };

    class Error
    {
    public:
        Error(ST_ERROR e = ST_OK) : m_error(e) {}
        ST_ERROR Get() const { return m_error; }
        XERROR GetXError() const;
        bool operator==(const Error& o) const { return m_error == o.m_error; }
        bool operator!=(const Error& o) const { return m_error != o.m_error; }
        bool operator==(ST_ERROR e) const { return m_error == e; }
        bool operator!=(ST_ERROR e) const { return m_error != e; }

    private:
        ST_ERROR m_error;
    };

    // The n coefficients C(n - 1, k), k = 0 .. n - 1.
    static void PascalschesDreieckReiheMake(std::vector<double>& row, unsigned n);
    // The same into mask (n values); error 4 for n >= GetMaxBinomial().
    static Error BinomialFilterMaskeMake(double* mask, unsigned n);
    static unsigned GetMaxBinomial() { return 1000; }
    // The largest FWHM whose binomial mask stays below GetMaxBinomial() values.
    static double GetMaxFWHMFor_SmoothForPeaksOfFWHM() { return 1330; }

    // Running median of in[first .. last] (range normalised; edges repeat the
    // end samples) into out[first .. last]. Width made odd; 2 or less: error
    // 5; wider than twice the samples and one: error 4.
    static Error MedianFilter(double* out, const double* in, long count, long first, long last,
                              int width);

    // Binomial smoothing; the edges mirror the input with the edge sample repeated.
    static Error SmoothForPeaksOfFWHM(std::vector<double>& out, const std::vector<double>& in,
                                      double fwhm);
    // Median of width max(3, fwhm / 5), then binomial smoothing at fwhm / 4.
    static Error SmoothForPeaksOfFWHMMedian(std::vector<double>& out, const std::vector<double>& in,
                                            double fwhm);
    // A parabola fitted around each sample, half width max(2, fwhm / 2).
    static Error SmoothForPeaksOfFWHMQuadratApprox(std::vector<double>& out,
                                                   const std::vector<double>& in, double fwhm);
    // The band finders' smoothing: binomial and local fits by the FWHM.
    static Error SmoothForPeaksOfFWHMHeavy(std::vector<double>& out, const std::vector<double>& in,
                                           double fwhm);
    // Local least-squares polynomial of degree 0 to 5 (Savitzky-Golay).
    static Error SmoothForPeaksOfFWHMPolyNApprox(std::vector<double>& out,
                                                 const std::vector<double>& in, double fwhm,
                                                 int degree);
    // Local least-squares fit of count basis functions over a window of
    // fwhm / 2 samples to each side; constantLast: the basis ends with the
    // constant 1, whose coefficient is the fitted value.
    static Error SmoothForPeaksOfFWHMGeneralApprox(std::vector<double>& out,
                                                   const std::vector<double>& in, double fwhm,
                                                   const BasisFunction* functions, int count,
                                                   bool constantLast);
};
