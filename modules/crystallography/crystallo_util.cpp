/*
 * Computes the angle between the plane normals of two spots and passes change messages on to the
 * region table. GetVelmarNormalAngle first brings the plate distance into the unit of the points,
 * because radius and distance enter the same arc tangent. TellRegionTable sends only when the
 * table is not among the part's observers, so that it is not told twice.
 */
#include "modules/crystallography/crystallo_util.h"

#include "base/geometry/geometric_functions.h"
#include "base/phys_quantity.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "modules/measurement-common/measurement_variant.h"

#include <algorithm>

#include <cmath>

double CrystalloUtil::GetVelmarNormalAngle(const DPoint& p1, const DPoint& p2, const DPoint& origin,
                                           short unit, const RPhysicalQuantity& distance,
                                           double pixelSize)
{
    double value = 0;
    short u = XUNIT_NONE;
    PhysQuanXUnit::ToXUnit(value, u, distance);
    const double f = (u == XUNIT_PIXEL || unit == XUNIT_PIXEL) ? pixelSize : 1.0;
    const double d = XUnit::FromUnitToUnit(u, unit, value, f);
    // The negated comparisons refuse a NaN distance as well.
    if (!(d > 0) || !(d < XUNIT_IMPOSSIBLE)) return NOT_DEFINED;

    const double r1 = (p1 - origin).Length();
    const double r2 = (p2 - origin).Length();
    const double c = (p1 - p2).Length();
    const double t1 = 0.5 * std::atan2(r1, d);
    const double t2 = 0.5 * std::atan2(r2, d);
    const double cosPhi = r1 * r2 == 0 ? 0.0 : (r1 * r1 + r2 * r2 - c * c) / (2.0 * r1 * r2);
    const double k = cosPhi * t1 * t2 + 1.0;
    // Squaring k drops its sign, which does the folding. Opposite spots with r1 = r2 = d give t1 =
    // t2 = π/8, cosPhi = -1, k of about 0.846 and an angle of about 0.75.
    return MathUtil::SafeAcos(std::sqrt(k * k / ((t1 * t1 + 1.0) * (t2 * t2 + 1.0))));
}

void CrystalloUtil::TellRegionTable(XDocData& part, XData* data)
{
    XApp* app = XApp::Get();
    XDocument* table = app ? app->XDocAtXId(MEA_REGION_TABLE_XID) : nullptr;
    if (!table || !data) return;
    const auto& observers = part.GetObservers();
    if (std::find(observers.begin(), observers.end(), static_cast<XMessageReceiver*>(table)) !=
        observers.end())
        return;
    (void)app->MsgToXId(MEA_REGION_TABLE_XID, part.XId(), MEAMSG_CHANGED, 0, data);
}
