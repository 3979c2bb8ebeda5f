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
#include "data1d/profile/img_profile.h"
#include "framework/data/x_data.h"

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

class LaneTest : public d1test::D1Test
{
protected:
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
