#pragma once
// What the lane control's tests share: the 1D module's test fixture (an
// application with the 1D profile document, a study, gels written as TIFF
// and evaluations on them) with the lane controls made from the module's
// classes and resources (embedded under "vxd1c510test").

#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/lane-control/lane_controls.h"

#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/profile/img_profile.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/lanes/line_lane_region.h"

#include <memory>

namespace lanetest {

// A stand-in for the TLC plate control (122): answers the run direction
// (1033) and whether the plate has one (1021).
class PlateStandIn : public XAppExtension
{
public:
    PlateStandIn() : XAppExtension(DynamicLibrary(), "", "Plate") {}
    short XId() const override { return 122; }
    XParam ReceiveMessage(short, int message, XParam value, XData*) override
    {
        asked.push_back(message);
        if (message == 1033 && hasDirection) {
            auto* v = reinterpret_cast<double*>(value);
            v[0] = direction[0];
            v[1] = direction[1];
            return 1;
        }
        if (message == 1021) return hasDirection ? 1 : 0;
        return 0;
    }
    XParam ReceiveCommand(int command, XParam value, XData*) override
    {
        if (command == 4006 && ellipse) {
            *reinterpret_cast<DEllipse*>(value) = *ellipse;
            return 1;
        }
        return 0;
    }
    bool hasDirection = false;
    double direction[2] = {0, 0};
    const DEllipse* ellipse = nullptr;
    std::vector<int> asked;
};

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
    // The change texts of the last record, one per line.
    std::vector<std::string> LastTexts() const
    {
        std::vector<std::string> out;
        if (!trails.empty())
            for (const TrailChange& c : trails.back())
                out.push_back(c.text.StdString());
        return out;
    }
    std::vector<AuditTrailInfo> trails;
    bool refuse = false;
};

class LaneTest : public d1test::D1Test
{
protected:
    // The evaluation keeps a full audit trail from now on; the part that records it.
    TrailPart* TrailOn(XData* data)
    {
        data->GetStudyInfo().GetActiveStudy()->AddFlags(0x7);
        auto* part = new TrailPart(data);
        data->AddDocData(part);
        return part;
    }
    // A lane drawn on the image as the lane tool hands it over (an undo step).
    LaneList::LanePtr AddLane(XData* data, SV::T_POINT<int32_t> from, SV::T_POINT<int32_t> to,
                              double half = 5)
    {
        auto overlay = std::make_shared<LineLaneOverlayData>(
            LineLaneRegion(from, to, half, 0, LANE_POLYGON), nullptr, "");
        GrayScaleImage* grey = Image(data);
        CreateOvrlistCommand create(*data, OverlayVector(), OverlayVector{overlay},
                                    grey->GetOverlayManager().GetEventHandler(overlay.get()));
        EXPECT_TRUE(create.Do());
        return overlay->GetLane();
    }
    // The three lanes of the standard gel, all selected.
    void AddGelLanes(XData* data)
    {
        for (int x : {30, 60, 90})
            (void)AddLane(data, SV::T_POINT<int32_t>(x, 5), SV::T_POINT<int32_t>(x, 195));
        for (const LaneList::LanePtr& lane : List(data))
            lane->SetSelected(-1, true);
    }
    // The undo names from the newest back, undoing each (then redone again).
    static std::vector<std::string> UndoNames(XData* data)
    {
        std::vector<std::string> names;
        UndoBuffer& buffer = data->GetUndoBuffer();
        while (buffer.CanUndo()) {
            names.push_back(buffer.GetUndoGUIName().StdString());
            buffer.Undo();
        }
        while (buffer.CanRedo())
            buffer.Redo();
        return names;
    }
    // A control of the kind, in the application's control list as the
    // framework links it, made with the test's resources.
    LaneControl* AddControl(LaneControl::Kind kind)
    {
        static const char* names[] = {"1D Lane Control", "TLC Lane Control",
                                      "Crystallography Lane Control"};
        auto* control = static_cast<LaneControl*>(
            CreateLaneControl(DynamicLibrary(), "vxd1c510test", names[kind]));
        app.GetXCtlList()->Append(control);
        return control;
    }
    // A new evaluation of the gel with the control's finders and ini keys.
    XData* NewLaneData(LaneControl& control, const std::string& tiff)
    {
        XData* data = NewData(tiff);
        (void)control.CreateMissingDocData(*data);
        control.InitData(*data, INITDATA_NEW);
        control.ActivateData(data);
        return data;
    }
    static LaneList& List(XData* data) { return Lanes(data)->GetLanes(); }
};

} // namespace lanetest
