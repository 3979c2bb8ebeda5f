#pragma once
// Plane affine transform: a 2×3 matrix (x' = m0·x + m1·y + m2,
// y' = m3·x + m4·y + m5) with flags that collapse an axis.

#include "base/geometry/d_point.h"
#include "base/persist/load_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <vector>

class LinXForm : public XLoadData
{
public:
    LinXForm() = default;
    LinXForm(const LinXForm&) = default;
    explicit LinXForm(const double (&m)[6]);
    LinXForm(double m0, double m1, double m2, double m3, double m4, double m5);
    // The translation by t.
    explicit LinXForm(const DPoint& t);
    // Maps (0, 0) to p0, (1, 0) to p1 and (0, 1) to p2.
    LinXForm(const DPoint& p0, const DPoint& p1, const DPoint& p2);
    // The orientation code's map (0..7) followed by the translation back into
    // the target extent size. Any other code gives the identity.
    LinXForm(short code, const DSize& size);
    ~LinXForm() override = default;

    const LinXForm& operator=(const LinXForm& o);
    const LinXForm& operator=(const double* m);

    // Maps s1 to d1, s2 to d2 and s3 to d3 (undefined for collinear sources).
    static LinXForm CreateFrom6DPoints(const DPoint& s1, const DPoint& d1, const DPoint& s2,
                                       const DPoint& d2, const DPoint& s3, const DPoint& d3);
    static LinXForm
    CreateFrom6LPoints(const SV::T_POINT<int32_t>& s1, const SV::T_POINT<int32_t>& d1,
                       const SV::T_POINT<int32_t>& s2, const SV::T_POINT<int32_t>& d2,
                       const SV::T_POINT<int32_t>& s3, const SV::T_POINT<int32_t>& d3);

    // Each of these acts after the present transform.
    void MoveBy(double dx, double dy);
    LinXForm& operator+=(const DPoint& p);
    LinXForm& operator+=(const SV::T_POINT<int32_t>& p);
    LinXForm& operator-=(const DPoint& p);
    LinXForm& operator-=(const SV::T_POINT<int32_t>& p);
    void ScaleBy(double sx, double sy, bool xZero, bool yZero);
    void RotateBy(double s, double c);
    void RotateBy(double angle);
    // This transform first, then b.
    LinXForm& operator^=(const LinXForm& b);
    // In place; a zero determinant or a set flag gives six zero coefficients.
    void Invert();
    // A zero determinant gives six zeros and no flags; the flags are not tested.
    LinXForm Invers() const;

    bool operator==(const LinXForm& o) const;
    bool operator!=(const LinXForm& o) const { return !(*this == o); }

    // Integer results round halves away from zero.
    void TranslateInPlace(SV::T_POINT<int32_t>& p) const;
    SV::T_POINT<int32_t> Translate(const SV::T_POINT<int32_t>& p) const;
    SV::T_POINT<int32_t> Translate(const DPoint& p) const;
    void TranslateDoubleInPlace(DPoint& p) const;
    DPoint TranslateDouble(const SV::T_POINT<int32_t>& p) const;
    DPoint TranslateDouble(const DPoint& p) const;
    // Maps both corners (an empty right or bottom taken as left or top) and justifies.
    void Translate(SV::T_RECTANGLE<int32_t>& r) const;
    void TranslateInPlace(std::vector<DPoint>& v) const;
    void TranslateInPlace(std::vector<SV::T_POINT<int32_t>>& v) const;
    // The orientation code of the given code combined with this transform's.
    short TranslateRotOp(short code) const;

    bool BXZero() const { return m_xZero; }
    bool BYZero() const { return m_yZero; }
    double* GetMatrix() { return m_m; }
    const double* GetMatrix() const { return m_m; }
    const double (&GetLinXFormMatrix() const)[6] { return m_m; }

    // "%.12g " for each coefficient, then both flags as "0 " or "1 ".
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

    void Registrate(XLoadList* list, short mode, void* user) override;

private:
    void Map(double x, double y, double& ox, double& oy) const;

    double m_m[6] = {1, 0, 0, 0, 1, 0};
    bool m_xZero = false;
    bool m_yZero = false;
};
