#pragma once
// The program's studies on a test's application object: images read through
// a format list of TIFF alone in the test's folder, the preferences there,
// the program's study table with the test's study chosen; and their end.

#include "app/study_table.h"
#include "framework/data/x_data.h"
#include "framework/tests/support/test_app.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace programtest {

inline void StartStudies(TestXApp& app, const std::string& folder, uint16_t study)
{
    moduletest::InitFormats(folder, "tif=vmtif510.dll\n");
    app.SetPreferencesName(SV::String(std::string_view(folder + "/prefs.ini")));
    FillStudyList(*app.GetStudyList());
    app.SetDefaultStudyId(study);
}

// Every evaluation deleted, the application stopped, the format list ended.
inline void EndStudies(TestXApp& app)
{
    for (XData* data : std::vector<XData*>(app.GetXDataList()))
        delete data;
    app.Stop();
    moduletest::TerminateFormats();
}

} // namespace programtest
