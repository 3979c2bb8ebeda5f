#pragma once
// Operations on the window library's integer rectangles, points and sizes that
// respect its empty marker; clipping of a segment to a rectangle; stepping
// along the integer points of a line.

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

// Each of these leaves an empty rectangle unchanged; 16-bit values wrap.
SV::T_RECTANGLE<short>& InflateRectangle(SV::T_RECTANGLE<short>& r, short dx, short dy);
SV::T_RECTANGLE<int32_t>& InflateRectangle(SV::T_RECTANGLE<int32_t>& r, int32_t dx, int32_t dy);
SV::T_RECTANGLE<short>& OffsetRectangle(SV::T_RECTANGLE<short>& r, short dx, short dy);
SV::T_RECTANGLE<int32_t>& OffsetRectangle(SV::T_RECTANGLE<int32_t>& r, int32_t dx, int32_t dy);
// An empty rectangle becomes the one-point rectangle of p.
SV::T_RECTANGLE<short>& UnionRectangle(SV::T_RECTANGLE<short>& r, const SV::T_POINT<short>& p);
SV::T_RECTANGLE<int32_t>& UnionRectangle(SV::T_RECTANGLE<int32_t>& r,
                                         const SV::T_POINT<int32_t>& p);
SV::T_SIZE<short>& InflateSize(SV::T_SIZE<short>& s, short dw, short dh);
SV::T_SIZE<int32_t>& InflateSize(SV::T_SIZE<int32_t>& s, int32_t dw, int32_t dh);

// Points just beside a rectangle, within dist (exclusive), for edge hit tests.
bool PtBelowRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist);
bool PtAboveRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist);
bool PtLeftBesideRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist);
bool PtRightBesideRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist);
// Inside the x range but outside the y range, and the reverse.
bool PtInXOutY(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r);
bool PtOutXInY(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r);

double Distance(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b);

// Clips the segment a-b to the rectangle, moving clipped ends margin beyond
// the border; false when no part of it meets the rectangle.
bool IntersectLine(DPoint& a, DPoint& b, const DRectangle& rect, int margin);
bool IntersectLine(SV::T_POINT<short>& a, SV::T_POINT<short>& b, const SV::T_RECTANGLE<short>& rect,
                   int margin);

using LineDDAProc = void (SV::LinkHdl::*)(int32_t x, int32_t y);

// Calls handler for every integer point from (x1, y1) towards (x2, y2), the
// end excluded.
void LineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineDDAProc handler,
             SV::LinkHdl* object);
// Both ends included, four-connected: an extra point before every minor step.
void LineDDA_s(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineDDAProc handler,
               SV::LinkHdl* object);
// The same points appended to a vector.
void LineDDA_s(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               std::vector<SV::T_POINT<int32_t>>& points);
