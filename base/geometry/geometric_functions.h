#pragma once
// Circles through three points, arc bounds, point-list conversion, bit counts,
// grid rounding and grey-value transfer functions.

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

// The circle through three points: 1 when they turn in the positive sense, 2
// in the negative sense, -1 when nearly collinear or the circle exceeds 1e10.
int CalcCircleDouble(const DPoint& p1, const DPoint& p2, const DPoint& p3, DPoint& centre,
                     double& radius);
int CalcCircleInt(const SV::T_POINT<short>& p1, const SV::T_POINT<short>& p2,
                  const SV::T_POINT<short>& p3, SV::T_POINT<short>& centre, int& radius);

// a.x·b.y - a.y·b.x.
double Kreuz(const DPoint& a, const DPoint& b);
// 2m - v, the mirror image of v at m.
double Spiegle(double v, double m);

namespace MathUtil {
// Arc cosine of x clamped to [-1, 1].
double SafeAcos(double x);
} // namespace MathUtil

// Bounding rectangle of the circular arc from start to end about centre.
DRectangle ArcExtension(const DPoint& centre, const DPoint& start, const DPoint& end);
SV::T_RECTANGLE<int32_t> ArcExtension(const SV::T_POINT<int32_t>& centre,
                                      const SV::T_POINT<int32_t>& start,
                                      const SV::T_POINT<int32_t>& end);

void Copy(std::vector<DPoint>& dst, const std::vector<SV::T_POINT<int32_t>>& src);
// Coordinates rounded half away from zero.
void Copy(std::vector<SV::T_POINT<int32_t>>& dst, const std::vector<DPoint>& src);

uint16_t NoOfSetBits(uint32_t w);
uint16_t NoOfDifferentBits(uint32_t a, uint32_t b);

// Grid value origin + k·step at or below v (one step below for negative exact
// multiples) / above v (for non-negative exact multiples) or at it; k stored.
double RoundDown(double v, double step, double origin, int& k);
double RoundUp(double v, double step, double origin, int& k);

// Grey-value transfer functions; m is the maximum grey value.
double IDDouble(double m, double g);
double InversDouble(double m, double g);
double ODDouble(double m, double g);
double ODInvers(double m, double d);
double TransDouble(double m, double g);
double TransInvers(double m, double t);
double AbsorbDouble(double m, double g);
double AbsorbInvers(double m, double a);
