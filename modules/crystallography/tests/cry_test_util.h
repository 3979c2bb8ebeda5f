#pragma once
// What the crystallography module's tests share: an application with the
// measurement control made in the test program (its resources under their
// own name), evaluations of grey images read through the TIFF plug-in with
// the control's parts, and the Python with numpy that checks the numbers.

#include "base/persist/tests/persist_test_util.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/crystallography/coord_trafo_ext.h"
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/distance_doc.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "modules/testing/module_test_support.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace crytest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

// The image of an evaluation (data part 10): a grey image read from a file.
class MeaImage : public GrayScaleImage, public XDocData
{
public:
    explicit MeaImage(XData* data) : XDocData(nullptr, 10, data) {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

// The Python with numpy, or empty (the test is then skipped).
inline std::string NumericPython()
{
    // Debian's Python, where python3-numpy installs numpy.
    const std::string python = "/usr/bin/python3";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", "import numpy, configparser"}, {"", false});
    return r.Succeeded() ? python : std::string();
}

// A double as a text that reads back to the same value.
inline std::string Exact(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Runs a Python script with arguments; its standard output, or the failure.
inline std::string RunPython(const std::string& python, const std::string& script,
                             const std::vector<std::string>& args = {})
{
    std::vector<std::string> command{python, "-c", script};
    command.insert(command.end(), args.begin(), args.end());
    const VexaTest::ProgramResult r = VexaTest::RunProgram(command, {"", false});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    return r.output;
}

// An application with the measurement control of the test program and
// evaluations of grey images.
class CryTest : public ::testing::Test
{
protected:
    explicit CryTest(const MeasurementVariant& variant = CrystallographyMeasurementVariant(),
                     const char* module = "vxcry510test",
                     const char* name = "Cry Distance Measurement Control")
    {
        app.SetPreferencesName(S(dir / "prefs.ini"));
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        control = new DistControl(DynamicLibrary(), module, name, variant);
        control->InitDocDataXIds(); // as the framework does when it links the control
    }
    ~CryTest() override
    {
        for (XData* data : evaluations)
            delete data;
        delete control;
        moduletest::TerminateFormats();
    }

    // An evaluation of a w x h 16-bit image (pixel size in mm, 0 for none),
    // set up as a new evaluation is.
    template <class Level>
    XData* Open(int w, int h, const Level& level, double pixelSize = 0,
                INITDATA_ACCESS access = INITDATA_NEW)
    {
        const std::string file = dir / ("image" + std::to_string(evaluations.size()) + ".tif");
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), 16, level,
                                             PHOTOMETRIC_MINISBLACK, pixelSize))
            << file;
        auto* data = new XData(&app, 1, false);
        evaluations.push_back(data);
        auto* image = new MeaImage(data);
        EXPECT_EQ(image->LoadImage(S(file), SV::String(), false), XERR_NONE) << file;
        data->AddDocData(image, true);
        for (short xid : control->GetUniqueXIds())
            if (XDocData* part = control->NewDocData(xid, data)) data->AddDocData(part);
        control->InitData(*data, access);
        ShowImage(data, 1);
        return data;
    }

    // The image window (document 10) of the evaluation, showing the whole
    // image at 1:zoomOut; the evaluation closes it with its others.
    static XDocWin* ShowImage(XData* data, int zoomOut)
    {
        GrayScaleImage* image = Image(data);
        XDocWin* window = data->GetDocWindow(10);
        if (!window) {
            window = new XDocWin(nullptr, *data);
            window->SetXId(10);
            (void)data->SetWindow(10, window, true);
        }
        const LRect full = image->GetImageRawData()->GetDataRect();
        const short w = short((full.Right() + 1) / zoomOut),
                    h = short((full.Bottom() + 1) / zoomOut);
        window->SetOutputSizePixel(SV::T_SIZE<short>(w, h));
        image->GetOutput().SetupWorkArea(
            full, SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), 1, 0);
        image->GetOutput().SetOutputDevice(window);
        return window;
    }
    XData* Open(int w = 200, int h = 100, double pixelSize = 0)
    {
        return Open(
            w, h, [](int, int) { return 1000; }, pixelSize);
    }

    static MeasurementData* Mea(const XData* data) { return DistControl::GetMeasurement(data); }
    static GrayScaleImage* Image(const XData* data)
    {
        return dynamic_cast<GrayScaleImage*>(data->GetDocData(10));
    }
    static XOutput& Output(const XData* data) { return Image(data)->GetOutput(); }

    TempDir dir;
    TestXApp app;
    DistControl* control = nullptr;
    std::vector<XData*> evaluations;
};

// The crystallography module's other extensions beside the control, made
// in the test program and in the application's lists (which own them), so
// that commands and messages reach them as in the program: the coordinate
// axes (390), the crystallography extension (392) and the distance report
// (1003). Open gives every evaluation their parts and links the observers.
class CryPlateTest : public CryTest
{
protected:
    CryPlateTest()
    {
        coord = new CoordTrafoExt(DynamicLibrary(), "vxcry510test", "Coord Trafo Ext");
        crystallo = new CrystalloExt(DynamicLibrary(), "vxcry510test", "Crystallo Ext");
        report = new DistanceDoc(DynamicLibrary(), "vxcry510test", "Distance Measurement");
        for (XAppExtension* e :
             {static_cast<XAppExtension*>(coord), static_cast<XAppExtension*>(crystallo)}) {
            e->InitDocDataXIds();
            app.GetXExtList()->Append(e);
        }
        report->InitDocDataXIds();
        app.GetXDocList()->Append(report);
    }
    ~CryPlateTest() override
    {
        for (XData* data : evaluations)
            app.ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::CLOSING));
    }

    template <class Level>
    XData* OpenPlate(int w, int h, const Level& level, double pixelSize = 0,
                     INITDATA_ACCESS access = INITDATA_NEW)
    {
        XData* data = Open(w, h, level, pixelSize, access);
        for (XAppExtension* e :
             {static_cast<XAppExtension*>(coord), static_cast<XAppExtension*>(crystallo),
              static_cast<XAppExtension*>(report)}) {
            for (short xid : e->GetUniqueXIds())
                if (!data->GetDocData(xid))
                    if (XDocData* part = e->NewDocData(xid, data)) data->AddDocData(part);
            e->InitData(*data, access);
        }
        app.ActivateData(data);
        app.ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::RESET));
        return data;
    }
    XData* OpenPlate(int w = 400, int h = 300, double pixelSize = 0)
    {
        return OpenPlate(
            w, h, [](int, int) { return 1000; }, pixelSize);
    }

    static CoordTrafoDocData* Coord(const XData* data) { return CoordTrafoExt::GetCoordData(data); }
    static CrystalloDocData* Crystallo(const XData* data)
    {
        return CrystalloExt::GetCrystalloData(data);
    }
    static DistanceTableDocData* Report(const XData* data)
    {
        return DistanceDoc::GetDistanceData(data);
    }
    // Axes to image (command 4002) and image to axes (4001), as the other
    // extensions ask.
    DPoint ToImage(XData* data, DPoint p)
    {
        EXPECT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&p), data), 1);
        return p;
    }
    DPoint ToAxes(XData* data, DPoint p)
    {
        EXPECT_EQ(app.CmdToAny(4001, reinterpret_cast<XParam>(&p), data), 1);
        return p;
    }
    // A measurement added as an editor hands it over (event 20).
    static void Accept(XData* data, const OverlayPtr& overlay)
    {
        OverlayEvent event(overlay, OVREVT_ACCEPT, 0);
        (void)Mea(data)->OverlayEventHandler(&event);
    }
    static OverlayPtr OriginLine(LPoint a, LPoint b)
    {
        auto line = std::make_shared<OriginSetterDistanceOverlay>();
        line->SetEdge(0, a);
        line->SetEdge(1, b);
        return line;
    }
    static std::shared_ptr<MeaDistanceOverlay> Distance(LPoint a, LPoint b)
    {
        auto line = std::make_shared<MeaDistanceOverlay>();
        line->SetEdge(0, a);
        line->SetEdge(1, b);
        return line;
    }

    CoordTrafoExt* coord = nullptr;
    CrystalloExt* crystallo = nullptr;
    DistanceDoc* report = nullptr;
};

} // namespace crytest
