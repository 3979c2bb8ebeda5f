#pragma once
// kvcal510, the calibration library: standard value lists, the equation
// pool, fitted calibration curves and calibrations with their parameters,
// their stored forms and their drawing. Linear algebra with Eigen, inside
// the sources only.
//
// Decisions, made once (names and ids are stored in ".std" files, settings
// and evaluations and must not change):
//
// Axes. x is the standard (known) value, y the measured value. A curve is
// y = f(x) fitted to the standards; Calculate gives f(x), Calibrate the
// inverse x for a measured y.
//
// The equation pool (EquationPool, equation_pool.h). "Options" lists the
// EquationParam flags that take effect; a flag an equation cannot apply is
// kept in the parameter and ignored. "Min" is the number of distinct
// standard values needed without options.
//   id  name (curve)                                       min  options
//    0  "None" (no curve)                                   -    -
//    1  "Linear Interpolation"                              2    origin
//         straight lines between neighbouring standards
//    2  "Linear Regression"                                 2    origin, weights
//         y = a + b x, least squares
//    3  "Hyperbolic Interpolation"                          2    -
//         y = a + b / x between neighbouring standards (straight lines in 1 / x)
//    4  "Hyperbolic Regression"                             2    weights
//         y = a + b / x, least squares
//    5  "Polynominal Approximation 2nd Degree"              3    linear, origin, weights
//         y = a + b x + c x^2, least squares
//    6  "Hyperbolic Regression 3 Parameters"                3    weights
//         y = a + b / (x - c), nonlinear least squares (Levenberg-Marquardt from the
//         linearised fit and from a pole one range beyond either end; the lowest sum
//         wins); a best fit with its pole within the standards is refused
//    7  "Polynominal Approximation 3rd Degree"              4    linear, origin, weights
//         cubic polynomial, least squares
//    8  "Spline Interpolation Natural"                      2    origin
//         cubic spline, second derivative 0 at both ends
//    9  "Spline Interpolation Monotone"                     2    origin
//         monotone piecewise cubic (Fritsch and Carlson): monotone wherever the
//         standards are
//   10  "Spline Interpolation FMM"                          2    origin
//         cubic spline whose third derivative at each end is that of the cubic
//         through the four end standards (with three standards the parabola)
//   11  "Polynominal Approximation 4th Degree"              5    linear, origin, weights
//         quartic polynomial, least squares
// "Polynominal" is the spelling of the stored and shown method names. The 1D and 2D
// modules offer 1, 2, 4, 7, 9 and 11 (default 2), the run-length module
// 1 to 6 and 8 to 10 (default 4); ids 5 and 6 need at least three
// standards, as the run-length calibration expects. With two
// standards every spline is the straight line through them.
//
// Options.
// - "(0,0) origin" (EQUATION_FORCE_ZERO): regressions lose their constant
//   term (the curve passes through (0, 0)); interpolating curves take (0, 0)
//   as a standard in place of any standard at 0. The range of the
//   standards then includes 0.
// - "linear fit" (EQUATION_FORCE_LINEAR): a polynomial is fitted with
//   degree 1 (with the origin as well: y = b x).
// - "weighted" (EQUATION_WEIGHTED) with weight 0 (1/X) or 1 (1/X squared):
//   each standard's squared residual is weighted by 1 / x or 1 / x^2 of its
//   standard value. 1/X needs every standard value above 0, 1/X squared
//   every one other than 0; otherwise the fit fails (CALI_BAD_WEIGHTS).
//   Any other weight value counts as 1/X.
// - Hyperbolic curves (3, 4) need every standard value above 0.
// - Interpolating curves (1, 3, 8, 9, 10) merge standards of equal value
//   into one point at their mean measured value.
//
// Beyond the standards. Piecewise curves (1, 3) continue their end piece,
// splines the tangent at the end standard as a straight line, regressions
// their formula. A calibrated value outside the standards' range is valid
// and marked: CaliValueInfo state bit 0 (CALI_STATE_EXTRAPOLATED); a value
// the curve never takes gets a state of 4096 or more and no result.
// Calibrate takes, inside the range, the solution of smallest x; outside it,
// the solution nearest to the range.
//
// Status flags set by each fit (Calibration):
// - 0x10 not monotone: the standards, merged by value and in ascending
//   value, do not strictly rise or strictly fall, or the curve does not
//   over the standards' range (sampled at 16 points per interval for
//   regressions, 8 for splines, at the standards for piecewise curves);
// - 0x20 correlation insufficient: a regression whose coefficient of
//   determination (1 - weighted residual sum / weighted total sum about the
//   weighted mean, also for curves through the origin) is below 0.95;
//   interpolating curves have none (GetCorrelation 0) and never get it;
// - 0x100 accuracy insufficient: some standard, calibrated back from its
//   measured value, misses its standard value by more than 5 % of the
//   standards' range, or cannot be calibrated back.
// The other bits (0x40, 0x80 background, 0x2000 imported, the run-length
// module's bits) belong to the callers.
//
// CaliValueInfo is one struct with named fields (result, measured, state);
// see cali_value_info.h for the state codes.
//
// What comes later, above the graph and table documents library: the
// CaliGraphData (a GraphData that holds a CalibrationSet, draws through
// Calibration::DrawGraph and DrawStd with its axes' maps and answers
// QueryChange) and the CaliTemplate of calibration files (a TLoadData that
// stores the calibrations through Calibration's labelled text form).

#include "calcurves/cali_value_info.h"
#include "calcurves/calibration.h"
#include "calcurves/calibration_param.h"
#include "calcurves/calibration_set.h"
#include "calcurves/equation_curve.h"
#include "calcurves/equation_pool.h"
#include "calcurves/linear_coefficients.h"
#include "calcurves/std_value_list.h"
