#pragma once
// What the run-length module's tests share: the 1D module's test fixture
// (an application with the 1D profile document and a study, evaluations on
// TIFF images) with the run-length document and control made from the
// module's classes and resources (embedded under "vxrln510test"), and
// synthetic gels: vertical lanes laid straight into an evaluation's lane
// list whose bands lie where a ladder of known sizes puts them
// (position = offset + k / size), on straight lanes or with a smile.

#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_commands.h"
#include "modules/run-length/runlen_control.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/run-length/runlen_import.h"

#include "base/audit_trail_info.h"
#include "calcurves/calibration.h"
#include "calcurves/calibration_param.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "overlay/lanes/line_lane_region.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace rltest {

// The ladder's model: position = OFFSET + K / size (image rows from the top).
constexpr double OFFSET = 20.0;
constexpr double K = 500000.0;
constexpr int32_t WIDTH = 200;
constexpr int32_t HEIGHT = 1100;

inline double PositionOf(double size, double shift = 0.0)
{
    return OFFSET + K / size + shift;
}

inline const std::vector<double>& Ladder()
{
    static const std::vector<double> sizes{10000, 8000, 6000, 5000, 4000, 3000,
                                           2000,  1500, 1000, 700,  500};
    return sizes;
}

// An evaluation part that records the audit-trail records it is handed;
// refuse makes it cancel them as a user would.
class TrailPart : public XDocData
{
public:
    explicit TrailPart(XData* data) : XDocData(nullptr, 51, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        trails.push_back(info);
        return refuse;
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const AuditTrailInfo& info : trails)
            for (const TrailChange& c : info)
                out.push_back(c.text.StdString());
        return out;
    }
    std::vector<AuditTrailInfo> trails;
    bool refuse = false;
};

class RunlenTest : public d1test::D1Test
{
protected:
    RunlenTest()
    {
        runlen = new RunlenDoc(DynamicLibrary(), "vxrln510test", RunlenDoc::NAME);
        app.GetXDocList()->Append(runlen);
        runlen->InitMenuIds(800);
        runlen->InitDocDataXIds();
        runlen->CreateXDocument();
        control = new RunlenControl(DynamicLibrary(), "vxrln510test", RunlenControl::NAME);
        app.GetXCtlList()->Append(control);
    }
    ~RunlenTest() override { runlen->DestroyXDocument(); }

    // A new evaluation on a flat image of the gel's size.
    XData* NewGel(const std::string& name = "gel.tif")
    {
        const std::string file = dir / name;
        if (!std::filesystem::exists(file))
            (void)WriteTiff(name, WIDTH, HEIGHT, [](int, int) { return 500; });
        XData* data = NewData(file);
        app.AddXData(data);
        return data;
    }
    // The evaluation keeps a full audit trail from now on.
    TrailPart* TrailOn(XData* data)
    {
        data->GetStudyInfo().GetActiveStudy()->AddFlags(0x7);
        auto* part = new TrailPart(data);
        data->AddDocData(part);
        return part;
    }
    static RunlenDocData* Runlen(const XData* data) { return RunlenAccess::GetDocData(data); }
    static LaneList& List(const XData* data) { return Lanes(data)->GetLanes(); }

    // A vertical lane at x with bands at the given positions (rounded to
    // whole rows); its index in the lane list.
    LaneIndex AddLane(XData* data, int32_t x, const std::vector<double>& positions,
                      const char* name = "")
    {
        LaneList& list = List(data);
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, HEIGHT - 1), 2,
                              255, LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, name, 1);
        lane->SetId(list.NewId());
        lane->SetNumber(list.NewNumber());
        ImgProfile& p = *lane->GetImgProfile(0);
        std::vector<double> samples(size_t(HEIGHT), 10.0);
        std::vector<int32_t> at;
        for (double y : positions) {
            at.push_back(int32_t(std::lround(y)));
            for (int32_t d = -2; d <= 2; ++d)
                if (at.back() + d >= 0 && at.back() + d < HEIGHT)
                    samples[size_t(at.back() + d)] += 100.0 - 30.0 * std::abs(d);
        }
        p.SetData(samples);
        for (int32_t y : at)
            (void)p.AddPeak(Peak(y - 2, y + 2, y), ADD_OVERLAP);
        lane->SetSelected(-1, true);
        list.AddLane(lane);
        list.SetRawSize(SV::T_SIZE<int32_t>(WIDTH, HEIGHT), DEllipse());
        // The lanes changed: the document takes them in.
        (void)runlen->ReceiveMessage(20, 1002, 3, data);
        return LaneIndex(list.GetCount() - 1);
    }
    // The ladder's bands on a lane at x, shifted down by shift rows.
    LaneIndex AddLadder(XData* data, int32_t x, double shift = 0.0)
    {
        std::vector<double> positions;
        for (double s : Ladder())
            positions.push_back(PositionOf(s, shift));
        return AddLane(data, x, positions, "Marker");
    }
    // Every ladder band of the lane gets its size, each as an undoable command.
    void SetLadderStandards(XData* data, LaneIndex lane)
    {
        for (size_t k = 0; k < Ladder().size(); ++k) {
            SetRStdValueCommand command(*data, Runlen(data), control, lane, 0, PeakIndex(k),
                                        Ladder()[k], SV::String("bp"), nullptr);
            EXPECT_TRUE(command.Do()) << k;
        }
    }
    void UseEquation(XData* data, short equation)
    {
        Runlen(data)->SetEquationParameter(EquationParam(equation));
        (void)RunlenDoc::Recalibrate(*Runlen(data), data, true);
    }
    static const Peak& BandAt(XData* data, LaneIndex lane, PeakIndex k)
    {
        return List(data).GetLaneAt(lane)->GetImgProfile(0)->GetPeakList().GetPeakAt(k);
    }

    RunlenDoc* runlen = nullptr;
    RunlenControl* control = nullptr;
};

} // namespace rltest
