#pragma once
// Interpolation, resampling, least-squares fits and the roots of quadratic
// and cubic equations.

#include "base/geometry/d_point.h"
#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

// y at x on the line through (x1, y1) and (x2, y2).
double LinearDouble(double x1, double x2, double y1, double y2, double x);
// The same plus 0.5, truncated toward zero.
int LinearInt(double x1, double x2, double y1, double y2, double x);
// Interpolation over decimal logarithms; l1 and l2 are already logarithms.
int LinearLog(double l1, double l2, double y1, double y2, double x);
double LinearDPoint(const DPoint& p1, const DPoint& p2, double x);
// The point at distance d from p1 towards p2 (p1 itself when they coincide).
SV::T_POINT<short> LinearPoint(const SV::T_POINT<short>& p1, const SV::T_POINT<short>& p2,
                               double d);
// Decimal logarithm; -100 below 1e-10.
double LogDouble(double x);
// 10 to the power x.
double ExpDouble(double x);
// Undivided first and second difference stencils around p.
double abl_1(double* p);
double abl_2(double* p);

// Stretches the first m values to n values in place (linear), times factor.
void ExpandInterpol(double* values, int32_t n, int32_t m, double factor);
// Overlap-weighted means of the m values of src into n values of dst, times factor.
void CompressInterpol(double* dst, double* src, int32_t n, int32_t m, double factor);

// Makes [first, last] a valid index range of count elements (last -1: the last one).
void Normalize(int32_t count, int32_t& first, int32_t& last);

// Least-squares parabola y = a x² + b x + c: 3 for fewer than 3 points, 1 when
// the normal equations cannot be solved.
XERROR QuadratApprox(double& a, double& b, double& c, const std::vector<DPoint>& points);
XERROR QuadratApprox(double& a, double& b, double& c, std::vector<DPoint>& points, bool replace);
// The same over (i, ys[i]) for i in the normalised range [first, last].
XERROR QuadratApprox(double& a, double& b, double& c, const double* ys, int32_t n, int32_t first,
                     int32_t last);
XERROR QuadratApprox(double& a, double& b, double& c, double* ys, int32_t n, int32_t first,
                     int32_t last, bool replace);

using BasisFunction = double (*)(double);
// Least-squares coefficients of m basis functions over x = first .. min(last, size - 1).
XERROR GeneralApprox(std::vector<double>& coeffs, int m, const std::vector<double>& ys,
                     const BasisFunction* basis, int32_t first, int32_t last);

// Appends a, b, c of the parabola through three points: 3, or -3 (zeros
// appended) when the system cannot be solved.
int MakeParabelFromThreePoints(const DPoint& p1, const DPoint& p2, const DPoint& p3,
                               std::vector<double>& coeffs);

// Number of real roots of a x² + b x + c = 0 written (0 for |a| < 1e-10).
int QuadraticEquation(double a, double b, double c, double& x1, double& x2);
// Distinct real roots of c[0] x³ + c[1] x² + c[2] x + c[3] = 0, appended to
// *roots when roots is not null.
int CubicEquation(const std::vector<double>& c, std::vector<double>* roots);

// n row pointers to n doubles each, not initialised.
double** NewMatrix(int n);
void DeleteMatrix(double** rows, int n);
