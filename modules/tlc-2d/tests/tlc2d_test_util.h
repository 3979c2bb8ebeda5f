#pragma once
// What the 2D TLC module's tests share beyond the TLC tests' support
// (modules/tlc-common/tests): evaluations with a region part (data part
// 40, the region list as the region table hands it out), regions at given
// positions, rectangles placed by a corner and their two sides.

#include "data2d/list/region_list.h"
#include "data2d/region/polygon_overlay.h"
#include "modules/tlc-2d/d2_tlc_control.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-2d/d2_tlc_overlays.h"
#include "modules/tlc-common/tests/tlc_test_support.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlc2dtest {

using namespace tlctest;

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

// The regions of a 2D evaluation (data part 40).
class RegionPart : public XDocData
{
public:
    explicit RegionPart(XData* data) : XDocData(nullptr, 40, data) {}
    void* GetData() override { return &regions; }
    bool HasData() const override { return !regions.empty(); }
    RegionList regions;
};

// A region measured at a position, as the region table measures them.
class MeasuredRegion : public PolygonOverlay
{
public:
    MeasuredRegion(double x, double y) { SetMeasured(1, 0, 1, 1, 0, DPair(x, y)); }
};

inline std::shared_ptr<PolygonOverlay> RegionAt(double x, double y)
{
    return std::make_shared<MeasuredRegion>(x, y);
}

// The rectangle's unit square placed from wherever it lies: corner
// T(0, 0) at a, T(0, 1) at a + u1, T(1, 0) at a + u0.
inline void PlaceRect(RoiOverlay& rect, const DPoint& a, const DPoint& u0, const DPoint& u1)
{
    LinXForm back = rect.GetTransformator();
    back.Invert();
    LinXForm form = back;
    form ^= LinXForm(u0.X(), u1.X(), a.X(), u0.Y(), u1.Y(), a.Y());
    rect.Transform(form);
}

// An application with the 2D TLC control of the test program and
// evaluations of grey images with regions.
class Tlc2DTest : public tlctest::TlcTestOf<D2TlcControl, RegionPart>
{
protected:
    Tlc2DTest() : TlcTestOf("vxd2t510test", "2D TLC Control") {}

    static RegionList& Regions(XData* data)
    {
        return dynamic_cast<RegionPart*>(data->GetDocData(40))->regions;
    }
};

} // namespace tlc2dtest
