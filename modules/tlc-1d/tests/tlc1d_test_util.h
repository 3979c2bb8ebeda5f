#pragma once
// What the 1D TLC module's tests share beyond the TLC tests' support
// (modules/tlc-common/tests): evaluations with a lane part (data part 20,
// as the 1D evaluation module keeps its lanes), plates placed by their
// corner A and their two sides, vertical lanes with samples.

#include "data1d/document/lane_data.h"
#include "data1d/tests/data1d_test_util.h"
#include "modules/tlc-1d/d1_tlc_control.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-1d/d1_tlc_overlays.h"
#include "modules/tlc-common/tests/tlc_test_support.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlc1dtest {

using namespace tlctest;

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

inline std::string Str(const SV::String& s)
{
    return s.StdString();
}

// The lanes of a 1D evaluation (data part 20).
class LanePart : public XDocData, public LaneData
{
public:
    explicit LanePart(XData* data) : XDocData(nullptr, 20, data) {}
    void* GetData() override { return static_cast<LaneData*>(this); }
    bool HasData() const override { return GetLanes().GetCount() > 0; }
};

// The plate's unit square placed with corner A at a, side A -> B along u
// and side A -> D along v.
inline void PlacePlate(D1TlcPlateOverlay& plate, const DPoint& a, const DPoint& u, const DPoint& v)
{
    plate.Transform(LinXForm(u.X(), v.X(), a.X(), u.Y(), v.Y(), a.Y()));
}

// A vertical lane from (x, y0) down to (x, y1) with one profile of samples.
inline std::shared_ptr<d1test::StraightLane> VerticalLane(int32_t x, int32_t y0, int32_t y1,
                                                          const std::vector<double>& samples)
{
    auto lane = std::make_shared<d1test::StraightLane>(LPoint(x, y0), LPoint(x, y1));
    lane->Fill(samples.empty() ? std::vector<double>(size_t(y1 - y0 + 1), 0.0) : samples);
    return lane;
}

// A straight line region between two points, as the plate's lines are made.
inline LineLaneRegionEx* Line(const std::vector<LPoint>& nodes, unsigned short type)
{
    auto* r = new LineLaneRegionEx(nodes.front(), nodes.back(), 0, 1, 1);
    for (size_t i = 1; i + 1 < nodes.size(); ++i)
        r->AddPoint(nodes[i], unsigned(i));
    r->SetLineType(type);
    return r;
}

// An application with the 1D TLC control of the test program and
// evaluations of grey images with lanes.
class Tlc1DTest : public tlctest::TlcTestOf<D1TlcControl, LanePart>
{
protected:
    Tlc1DTest() : TlcTestOf("vxd1t510test", "1D TLC Control") {}

    static LaneList& Lanes(XData* data)
    {
        return dynamic_cast<LanePart*>(data->GetDocData(20))->GetLanes();
    }
};

} // namespace tlc1dtest
