#pragma once
// What the tests of both TLC modules share: an application with the
// module's control made in the test program (its resources under their own
// name) and its settings file, evaluations of a grey image read through the
// TIFF plug-in with the part the module reads (Part) and the TLC part, the
// template placed as a plate by the creation event; the control acquired
// in a window with its panels; evaluations joined to an audited study;
// overlays written and read in the binary tagged format; the user's
// message about a damaged plate; and Python's configparser on the settings
// file.

#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/string_util.h"
#include "data2d/region/file_bounds.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/tests/support/test_app.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/audited_study.h"
#include "modules/testing/module_test_support.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/field.h"
#include "platform/sv/window.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tlctest {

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

// The Python with numpy, or empty.
inline std::string NumericPython()
{
    const char* python = "/usr/bin/python3";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", "import numpy, configparser"}, {"", false});
    return r.Succeeded() ? python : std::string();
}

// Python's configparser on a settings file (strict, keys as written, in
// cp1252) as c, then body.
inline VexaTest::ProgramResult Configparser(const std::string& python, const std::string& file,
                                            const std::string& body)
{
    const std::string script = "import configparser, sys\n"
                               "c = configparser.RawConfigParser(strict=True)\n"
                               "c.optionxform = str\n"
                               "c.read(sys.argv[1], encoding='cp1252')\n" +
                               body;
    return VexaTest::RunProgram({python, "-c", script, file});
}

// The object written to a file of the binary tagged format, or read from it.
inline XERROR WriteTagged(const std::string& file, XLoadData& out)
{
    XLoader w(file.c_str(), XLOAD_SAVE);
    return w.Write(&out);
}
inline XERROR ReadTagged(const std::string& file, XLoadData& in)
{
    XLoader r(file.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

// The one message the user got about a damaged file's plate, and the
// template in its place lying on the image of w x h.
template <class Plate>
void ExpectPlateLeftOut(const std::vector<std::string>& messages, const Plate* stored, int32_t w,
                        int32_t h, const std::string& what)
{
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_NE(messages[0].find("is damaged: the plate lay far outside the image and was left "
                               "out: set the plate again."),
              std::string::npos)
        << messages[0];
    ASSERT_TRUE(stored);
    EXPECT_TRUE(FileBounds::Holds(FileBounds::AroundImage(w, h), *stored))
        << what << ": the template in its place lies on the image";
}

// An application with a TLC module's control (Control, made under the
// test program's resource name) and evaluations of grey images with the
// part the module reads (Part) and the TLC part.
template <class Control, class Part> class TlcTestOf : public ::testing::Test
{
protected:
    using Doc = std::remove_pointer_t<decltype(Control::GetTlcData(nullptr))>;
    using Plate = typename decltype(std::declval<Doc&>().GetPlateOverlay())::element_type;

    TlcTestOf(const char* resources, const char* name)
    {
        app.SetPreferencesName(S(dir / "prefs.ini"));
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        control = new Control(DynamicLibrary(), resources, name);
    }
    ~TlcTestOf() override
    {
        for (XData* data : evaluations)
            delete data;
        delete control;
        moduletest::TerminateFormats();
    }

    // An evaluation of a w x h image with the module's part and the TLC
    // part, set up as a new evaluation is.
    template <class Level> XData* Open(int w, int h, const Level& level)
    {
        const std::string file = dir / ("plate" + std::to_string(evaluations.size()) + ".tif");
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), 16, level)) << file;
        auto* data = new XData(&app, 1, false);
        evaluations.push_back(data);
        auto* image = new PlateImage(data);
        EXPECT_EQ(image->LoadImage(S(file), SV::String(), false), XERR_NONE) << file;
        data->AddDocData(image, true);
        data->AddDocData(new Part(data));
        data->AddDocData(control->NewDocData(Doc::XID, data));
        control->InitData(*data, INITDATA_NEW);
        return data;
    }
    XData* Open(int w = 200, int h = 100)
    {
        return Open(w, h, [](int, int) { return 1000; });
    }

    static Doc* Tlc(XData* data) { return Control::GetTlcData(data); }
    // The TLC part's template placed as a plate by the creation event.
    static std::shared_ptr<Plate> Place(XData* data)
    {
        Doc* tlc = Tlc(data);
        OverlayEvent accept(tlc->GetPlateParam(), OVREVT_ACCEPT, 0);
        EXPECT_EQ(tlc->OverlayPlateEventHandler(&accept), 1);
        return tlc->GetPlateOverlay();
    }

    TempDir dir;
    TestXApp app;
    Control* control = nullptr;
    std::vector<XData*> evaluations;
};

// The control acquired in a window, the application's list owning it, an
// evaluation of 300 x 200 active in it.
template <class Fixture> class ControlTestOf : public Fixture
{
protected:
    ControlTestOf()
    {
        parent = std::make_unique<SV::Window>(nullptr);
        // The application's list owns the control from now on, and hands
        // it the messages of the TLC data.
        this->app.GetXCtlList()->Append(this->control);
        this->control->Acquire(parent.get());
        data = this->Open(300, 200);
        tlc = this->Tlc(data);
        this->control->ActivateData(data);
    }
    ~ControlTestOf() override
    {
        this->control->ActivateData(nullptr);
        this->control->Terminate();
        this->control = nullptr;
    }
    template <class Panel> Panel* Get(int i) const
    {
        return dynamic_cast<Panel*>(this->control->GetPanelList().GetPanel(i));
    }
    void Update() { this->control->GetPanelList().UpdateAll(); }
    // The field's value as shown.
    static double Shown(const SV::NumericField* field)
    {
        return LongToDouble(field->SV::NumericFormatter::GetValue(), field->GetDecimalDigits());
    }
    // A typed value, as the user's edit reaches the panel.
    static void Type(SV::NumericField* field, double value)
    {
        field->SetText(SV::String(
            std::string_view(std::to_string(DoubleToLong(value, field->GetDecimalDigits())))));
        field->SV::NumericFormatter::SetValue(DoubleToLong(value, field->GetDecimalDigits()));
    }

    std::unique_ptr<SV::Window> parent;
    XData* data = nullptr;
    typename Fixture::Doc* tlc = nullptr;
};

// Evaluations of a study with an audit trail whose part records (and can
// refuse) every change.
template <class Fixture> class AuditedTestOf : public Fixture
{
protected:
    // The evaluations go before the study they joined.
    ~AuditedTestOf() override
    {
        for (XData* data : this->evaluations)
            delete data;
        this->evaluations.clear();
    }
    XData* Audited(int w = 300, int h = 200)
    {
        XData* data = this->Open(w, h);
        audited.Attach(*data);
        return data;
    }
    static std::string LastTrail(XData* data) { return moduletest::AuditedStudy::LastText(*data); }

    moduletest::AuditedStudy audited;
};

} // namespace tlctest
