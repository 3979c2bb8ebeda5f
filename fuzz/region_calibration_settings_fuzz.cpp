// Arbitrary bytes read as the settings file that holds the region
// calibration's group "Region Calibration": the graph and table settings,
// the equation of each calibration (its kind, degree and options) and the
// unit and digits of user-defined standards, as the calibration document
// reads them when the settings are loaded. The calibration then fits five
// standards and calibrates values with what was read: a damaged equation
// must end with a curve error or usable values, never a crash.
#include "calcurves/calibration.h"
#include "calibration/cali_doc_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "modules/2d-densitometry/d2_cali_doc.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("region_calibration_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SV::Config config{SV::String(path.c_str())};
        XAppExtension::SetPreferences(&config);
        static D2CaliDoc doc(DynamicLibrary(), "region_calibration_settings_fuzz",
                             "Region Calibration");
        XData evaluation;
        auto* cali = new D2CaliDocData(&doc, D2CaliDoc::XID, &evaluation, 1);
        evaluation.AddDocData(cali, false);
        doc.LoadConfig(evaluation, -1);
        static const double x[] = {1, 2, 4, 8, 16}, y[] = {110, 205, 390, 820, 1610};
        for (const auto& c : cali->GetCalibrations()) {
            if (!c) continue;
            (void)c->SetStd(x, y, 5, true);
            (void)c->CalcCoefficients();
            double standard = 0, measured = 0;
            for (double v : {0.0, 150.0, 1000.0, 5000.0, -3.0}) {
                (void)c->Calibrate(v, standard);
                (void)c->Calculate(v / 100, measured);
            }
            (void)c->GetStdInfoValueText(0);
        }
        XAppExtension::SetPreferences(nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
