#pragma once
// Four-corner outlines. An array grid is laid out in a quadrilateral that
// the user deforms by dragging its corners, turns, moves and scales.
// EdgeForm maps points through such a deformation: the bilinear map that
// carries the source quadrilateral onto the target quadrilateral, followed
// by an affine transform. Only the affine part is ever stored.
//
// Corner order: the corners follow each other along the border; in
// orientation 0 (screen coordinates, y downwards) corner 0 is top-left, 1
// bottom-left, 2 bottom-right and 3 top-right, so side 0-1 runs down the
// rows and side 0-3 across the columns. A point of the source has the
// bilinear parameters (e, f): s(e, f) = s0 + e·(s1 - s0) + f·(s3 - s0 +
// e·(s2 - s3 - s1 + s0)), and maps to the target point of the same (e, f).
// A point less than one unit from the line through a side is taken onto
// that side. Of the two solutions for a parameter the one within 0 to 1 is
// taken when only one is (every point inside a convex outline has such a
// solution); otherwise the one whose cross direction is nearest to a right
// angle with the sides'.

#include "base/geometry/d_point.h"
#include "base/geometry/lin_x_form.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class EdgeForm : public LinXForm
{
public:
    // The identity, all corners (0, 0), no deformation.
    EdgeForm() = default;
    // Source and target both the corners.
    EdgeForm(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3);
    EdgeForm(const EdgeForm& other) = default;
    // The affine part and both corner sets; the derived terms anew.
    EdgeForm& operator=(const EdgeForm& other);
    ~EdgeForm() override;

    // Target corner i (0-3).
    const DPoint& Edge(int i) const { return m_target[i & 3]; }
    DPoint& Edge(int i) { return m_target[i & 3]; }
    const DPoint& SourceEdge(int i) const { return m_source[i & 3]; }
    // Target corner i after the affine part, rounded.
    SV::T_POINT<int32_t> GetEdge(int i) const;
    // Source and target corner i become the point.
    void InitEdge(int i, const DPoint& p);
    // Source and target corners become the corners.
    void InitEdges(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3);
    void InitEdges(const SV::T_POINT<int32_t>& p0, const SV::T_POINT<int32_t>& p1,
                   const SV::T_POINT<int32_t>& p2, const SV::T_POINT<int32_t>& p3);
    // Target corner i (0-3) becomes the point mapped back through the affine
    // part; other indexes are ignored.
    void SetEdge(int i, const SV::T_POINT<int32_t>& p);
    // The derived terms from the corners; deformed exactly when source and
    // target differ.
    void InitForm();
    // The target corners through the affine part, the affine part the
    // identity, the corners in orientation 0 (NormalizeEdges), the source
    // the target.
    void Normalize();
    // The orientation of the corners after the affine part (GetEdgesRotOp).
    short GetRotOp() const;
    bool IsIdentity() const;
    bool IsDeformed() const { return m_deformed; }

    // The deformation, then the affine part; whole pixels are rounded half
    // away from zero. A rectangle becomes the smallest one holding its
    // mapped corners (an empty right or bottom taken as the left or top).
    SV::T_POINT<int32_t> Translate(const SV::T_POINT<int32_t>& p) const;
    SV::T_POINT<int32_t> Translate(const DPoint& p) const;
    void Translate(SV::T_RECTANGLE<int32_t>& r) const;
    DPoint TranslateDouble(const SV::T_POINT<int32_t>& p) const;
    DPoint TranslateDouble(const DPoint& p) const;
    void TranslateInPlace(SV::T_POINT<int32_t>& p) const;
    void TranslateDoubleInPlace(DPoint& p) const;

protected:
    // The deformation alone.
    DPoint TranslateEdge(const DPoint& p) const;

private:
    // Source side vectors A = s1 - s0, B = s3 - s0, C = s2 - s3, D = s2 - s1,
    // their lengths, and the cross products A × C and B × D.
    DPoint m_a, m_b, m_c, m_d;
    double m_lenA = 0, m_lenB = 0, m_lenC = 0, m_lenD = 0;
    double m_axc = 0, m_bxd = 0;
    // The target side vectors d1 - d0, d3 - d0, d2 - d3.
    DPoint m_t1, m_t3, m_t23;
    bool m_deformed = false;
    DPoint m_source[4];
    DPoint m_target[4];
};

// The orientation (rotation operation 0-7) of four corners, -1 for an
// irregular quadrilateral.
short GetEdgesRotOp(const SV::T_POINT<int32_t>* p);
// Corners 0 and 3 lie beside corners 1 and 2 rather than above or below.
bool IsSwappedEdges(const SV::T_POINT<int32_t>* p);
// p grows to hold q, coordinate by coordinate as its orientation says; an
// irregular p is left as it is.
void InflateEdges(SV::T_POINT<int32_t>* p, const SV::T_POINT<int32_t>* q);
// p becomes the source with each side lengthened by distance at both ends.
void InflateEdges(SV::T_POINT<int32_t>* p, const SV::T_POINT<int32_t>* source, double distance);
// The corners brought into orientation 0, in place.
void NormalizeEdges(SV::T_POINT<int32_t>* p);
void NormalizeEdges(DPoint* p);
