#pragma once
// The 1D TLC study as the program runs it: the image document, the 1D
// profile document, the TLC lane control and the 1D TLC control loaded
// from their module files, a synthetic plate (make_tlc_plates.py: known
// spots between a straight origin and a parabolic front) opened through
// the open interface, and the truth read from the script's file.

#include "base/persist/tests/persist_test_util.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "modules/testing/module_test_support.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-1d/tests/tlc_plates.h"
#include "modules/tlc-1d/tests/tlc_study.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tlcworld {

constexpr uint16_t kTlcStudy = 2300;
class TlcStudy : public TlcStudyBase
{
protected:
    TlcStudy()
    {
        UseStudy(app.AddStudy(
                     "1D Thin Layer Chromatography", kTlcStudy, kTlcStudy, 3102, 0,
                     {{"Single Grayscale Image", "vximg510.dll"}, {"1D Profile", "vxd1_510.dll"}},
                     {{"1D TLC Control", "vxd1t510.dll"}, {"TLC Lane Control", "vxd1c510.dll"}}),
                 kTlcStudy, "TLC Lane Control");
    }

    // The plates made, the program started, the 1D plate opened and
    // active; null when one step fails.
    XData* OpenPlate() { return TlcStudyBase::OpenPlate("plate1d"); }

    // The module's TLC part of the evaluation.
    static D1TlcDocData* Tlc(XData* data)
    {
        return data ? dynamic_cast<D1TlcDocData*>(data->GetDocData(D1TlcDocData::XID)) : nullptr;
    }
    static LaneData* Lanes(XData* data)
    {
        return data ? dynamic_cast<LaneData*>(data->GetDocData(20)) : nullptr;
    }
};

} // namespace tlcworld
