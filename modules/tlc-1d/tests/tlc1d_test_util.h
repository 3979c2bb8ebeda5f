#pragma once
// What the 1D TLC module's tests share: an application with the 1D TLC
// control made in the test program (its resources under their own name)
// and its settings file, evaluations of a grey image read through the TIFF
// plug-in with a lane part (data part 20, as the 1D evaluation module keeps
// its lanes) and the TLC part, plates placed by their corner A and their
// two sides, vertical lanes with samples, and the Python that checks.

#include "base/persist/tests/persist_test_util.h"
#include "data1d/document/lane_data.h"
#include "data1d/tests/data1d_test_util.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/tests/support/test_app.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/module_test_support.h"
#include "modules/tlc-1d/d1_tlc_control.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-1d/d1_tlc_overlays.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/config.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlc1dtest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

inline std::string Str(const SV::String& s)
{
    return s.StdString();
}

// The image of an evaluation (data part 10): a grey image read from a file.
class PlateImage : public GrayScaleImage, public XDocData
{
public:
    explicit PlateImage(XData* data) : XDocData(nullptr, 10, data) {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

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

// The Python with numpy, or empty.
inline std::string NumericPython()
{
    const char* python = "/usr/bin/python3";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", "import numpy, configparser"}, {"", false});
    return r.Succeeded() ? python : std::string();
}

// An application with the 1D TLC control of the test program and
// evaluations of grey images.
class Tlc1DTest : public ::testing::Test
{
protected:
    Tlc1DTest()
    {
        app.SetPreferencesName(S(dir / "prefs.ini"));
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        control = new D1TlcControl(DynamicLibrary(), "vxd1t510test", "1D TLC Control");
    }
    ~Tlc1DTest() override
    {
        for (XData* data : evaluations)
            delete data;
        delete control;
        moduletest::TerminateFormats();
    }

    // An evaluation of a w x h image with lanes and the TLC part, set up as
    // a new evaluation is.
    template <class Level> XData* Open(int w, int h, const Level& level)
    {
        const std::string file = dir / ("plate" + std::to_string(evaluations.size()) + ".tif");
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), 16, level)) << file;
        auto* data = new XData(&app, 1, false);
        evaluations.push_back(data);
        auto* image = new PlateImage(data);
        EXPECT_EQ(image->LoadImage(S(file), SV::String(), false), XERR_NONE) << file;
        data->AddDocData(image, true);
        data->AddDocData(new LanePart(data));
        data->AddDocData(control->NewDocData(D1TlcDocData::XID, data));
        control->InitData(*data, INITDATA_NEW);
        return data;
    }
    XData* Open(int w = 200, int h = 100)
    {
        return Open(w, h, [](int, int) { return 1000; });
    }

    static D1TlcDocData* Tlc(XData* data) { return D1TlcControl::GetTlcData(data); }
    static LaneList& Lanes(XData* data)
    {
        return dynamic_cast<LanePart*>(data->GetDocData(20))->GetLanes();
    }
    // The TLC part's template placed as a plate by the creation event.
    static std::shared_ptr<D1TlcPlateOverlay> Place(XData* data)
    {
        D1TlcDocData* tlc = Tlc(data);
        OverlayEvent accept(tlc->GetPlateParam(), OVREVT_ACCEPT, 0);
        EXPECT_EQ(tlc->OverlayPlateEventHandler(&accept), 1);
        return tlc->GetPlateOverlay();
    }

    TempDir dir;
    TestXApp app;
    D1TlcControl* control = nullptr;
    std::vector<XData*> evaluations;
};

} // namespace tlc1dtest
