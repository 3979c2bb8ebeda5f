#pragma once
// What the 2D TLC module's tests share: an application with the 2D TLC
// control made in the test program (its resources under their own name),
// evaluations of a grey image read through the TIFF plug-in with a region
// part (data part 40, the region list as the region table hands it out)
// and the TLC part, regions at given positions, plates placed by their
// corner A and their two sides, and the Python that checks.

#include "base/persist/tests/persist_test_util.h"
#include "data2d/list/region_list.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/tests/support/test_app.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/module_test_support.h"
#include "modules/tlc-2d/d2_tlc_control.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-2d/d2_tlc_overlays.h"
#include "overlay/tests/overlay_test_util.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlc2dtest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

// The image of an evaluation (data part 10): a grey image read from a file.
class PlateImage : public GrayScaleImage, public XDocData
{
public:
    explicit PlateImage(XData* data) : XDocData(nullptr, 10, data) {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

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

// The Python with numpy, or empty.
inline std::string NumericPython()
{
    const char* python = "/usr/bin/python3";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", "import numpy, configparser"}, {"", false});
    return r.Succeeded() ? python : std::string();
}

// An application with the 2D TLC control of the test program and
// evaluations of grey images.
class Tlc2DTest : public ::testing::Test
{
protected:
    Tlc2DTest()
    {
        app.SetPreferencesName(S(dir / "prefs.ini"));
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        control = new D2TlcControl(DynamicLibrary(), "vxd2t510test", "2D TLC Control");
    }
    ~Tlc2DTest() override
    {
        for (XData* data : evaluations)
            delete data;
        delete control;
        moduletest::TerminateFormats();
    }

    // An evaluation of a w x h image with regions and the TLC part, set up
    // as a new evaluation is.
    template <class Level> XData* Open(int w, int h, const Level& level)
    {
        const std::string file = dir / ("plate" + std::to_string(evaluations.size()) + ".tif");
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), 16, level)) << file;
        auto* data = new XData(&app, 1, false);
        evaluations.push_back(data);
        auto* image = new PlateImage(data);
        EXPECT_EQ(image->LoadImage(S(file), SV::String(), false), XERR_NONE) << file;
        data->AddDocData(image, true);
        data->AddDocData(new RegionPart(data));
        data->AddDocData(control->NewDocData(D2TlcDocData::XID, data));
        control->InitData(*data, INITDATA_NEW);
        return data;
    }
    XData* Open(int w = 200, int h = 100)
    {
        return Open(w, h, [](int, int) { return 1000; });
    }

    static D2TlcDocData* Tlc(XData* data) { return D2TlcControl::GetTlcData(data); }
    static RegionList& Regions(XData* data)
    {
        return dynamic_cast<RegionPart*>(data->GetDocData(40))->regions;
    }
    // The TLC part's template placed as a plate by the creation event.
    static std::shared_ptr<D2TlcPlateOverlay> Place(XData* data)
    {
        D2TlcDocData* tlc = Tlc(data);
        OverlayEvent accept(tlc->GetPlateParam(), OVREVT_ACCEPT, 0);
        EXPECT_EQ(tlc->OverlayPlateEventHandler(&accept), 1);
        return tlc->GetPlateOverlay();
    }

    TempDir dir;
    TestXApp app;
    D2TlcControl* control = nullptr;
    std::vector<XData*> evaluations;
};

} // namespace tlc2dtest
