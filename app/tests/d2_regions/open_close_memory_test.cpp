// What opening and closing evaluations keeps: evaluations of two studies of
// the program's table (1D Evaluation and 2D Densitometry, the study
// changing at every open) opened through the open interface and closed as
// File > Close closes them, many times over. Once the first opens have
// set up what stays for the program's life, the heap must not grow with
// every open: the toolkit's cache of drawn pictures (which fills up to its
// own limit) is emptied before each reading, so that what is counted is
// what the program keeps.
#include "app/study_table.h"
#include "app/tests/program_studies.h"
#include "base/persist/tests/persist_test_util.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
namespace VEXA_UNITY_ID {

// The bytes the program holds on the heap now.
double LiveHeap()
{
#if defined(__SANITIZE_ADDRESS__)
    return double(__sanitizer_get_current_allocated_bytes());
#else
    return double(mallinfo2().uordblks);
#endif
}

int Gel(int x, int y)
{
    const double dx = (x % 40) - 20.0, dy = y - 60.0;
    return int(std::lround(900 + 15000 * std::exp(-(dx * dx) / 30.0 - (dy * dy) / 8.0)));
}

TEST(OpenClose, RegressionOpeningAndClosingKeepsNothingPerEvaluation)
{
    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    SV::TestSupport::EnsureApplication();
    TestXApp app;
    programtest::StartStudies(app, dir.Path(), 3000);
    app.Start();

    // An evaluation of each study, saved beside its image.
    std::vector<std::string> evaluations;
    for (uint16_t study : {uint16_t(3000), uint16_t(5100)}) {
        app.ActivateData(nullptr);
        app.ChangeStudyByStudyId(study, study);
        const std::string image = dir / ("gel" + std::to_string(study) + ".tif");
        ASSERT_TRUE(imagetest::WriteGreyTiff(image, 200, 120, 16, Gel));
        const SmartLoadableFromLibrary<OpenSaveXDataInterface> open =
            app.GetOpenSaveXDataInterface();
        ASSERT_TRUE(open && open->OpenOneFile(SV::String(image.c_str()), SV::String(), 515));
        XData* data = app.GetXDataList().back();
        const std::string evaluation = dir / ("gel" + std::to_string(study) + ".vdx");
        answers.OnFileDialog([&](SV::FileDialog& d) {
            d.SelectFile(SV::String(evaluation.c_str()));
            d.Accept();
        });
        ASSERT_TRUE(open->SaveEvaluationAs(*data));
        ASSERT_TRUE(data->Close(data->GetDocWindow(data->GetMasterId())));
        evaluations.push_back(evaluation);
    }

    const auto openAndClose = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // Held while the study changes under it, as the open command holds it.
            const SmartLoadableFromLibrary<OpenSaveXDataInterface> open =
                app.GetOpenSaveXDataInterface();
            const std::string& file = evaluations[size_t(i) % evaluations.size()];
            ASSERT_TRUE(open && open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
                << file << " " << ::testing::PrintToString(messages);
            ASSERT_EQ(app.GetXDataList().size(), 1u);
            XData* data = app.GetXDataList().back();
            app.ActivateData(data);
            SV::TestSupport::ProcessEvents();
            ASSERT_TRUE(data->Close(data->GetDocWindow(data->GetMasterId())));
            SV::TestSupport::ProcessEvents();
            ASSERT_TRUE(app.GetXDataList().empty());
        }
    };
    openAndClose(20);
    SV::TestSupport::ClearPixmapCache();
    const double before = LiveHeap();
    constexpr int kOpens = 60;
    openAndClose(kOpens);
    SV::TestSupport::ClearPixmapCache();
    const double perOpen = (LiveHeap() - before) / kOpens;
    std::printf("heap kept per open and close: %.1f KB\n", perOpen / 1024);
    EXPECT_LT(perOpen, 4096.0) << "bytes kept by every open and close";
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    programtest::EndStudies(app);
}

} // namespace VEXA_UNITY_ID
} // namespace
