// The program's save dialog: its start path, title and default extensions,
// and the questions before the image or the evaluation beside it is
// overwritten.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "app/vexa_save_as_dialog.h"
#include "framework/data/x_data.h"
#include "framework/tests/support/documents_fixture.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/svmain.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// Its id 10 is the one NewData sets as master id, and its name is the one expected in the dialog
// titles. The filter names must match exactly what the tests select and what NewData stores as the
// image's format.
class ImageDoc : public TestDocument
{
public:
    ImageDoc() : TestDocument(10, "Single Grayscale Image") {}
    void AddFilter(FileDialogInterface& dialog, int, XCommand*) const override
    {
        dialog.AddFilter(S("VEXA Data Format"), S("*.vdx"), S("VVDX"));
        dialog.AddFilter(S("TIFF Image"), S("*.tif"), S("TIFF"));
        dialog.AddFilter(S("JPEG Image"), S("*.jpg"), S("JPEG"));
    }
    // The data format has no extension here and gives an empty string, so the "vdx" the tests
    // expect for that filter does not come from this method.
    SV::String GetFileExtension(const SV::String& filter) override
    {
        if (filter.IEquals("TIFF Image")) return S("tif");
        if (filter.IEquals("JPEG Image")) return S("jpg");
        return SV::String();
    }
};

// Each message box the dialog opens runs the hook set in SetUp, which appends to four parallel
// vectors and returns `answer`. The same index in all four therefore means the same box, and a
// test must set `answer` before the call that may ask.
class SaveAsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        app = std::make_unique<VexaApp>();
        app->InitVersion();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            kinds.push_back(m.eKind);
            styles.push_back(m.nStyle);
            titles.push_back(m.aTitle.StdString());
            return answer;
        });
    }
    void TearDown() override
    {
        // The evaluation was built with a raw pointer to the application, so it goes first.
        data.reset();
        app.reset();
    }

    // The fixture owns the evaluation, and a second call destroys the one before. The TIFF format
    // set here is why saving as img.vdx expects the image beside it as img.tif.
    XData* NewData(const std::string& image)
    {
        data = std::make_unique<XData>(app.get(), 1, false);
        data->SetMasterId(10);
        data->SetRawDataName(S(image), true);
        data->SetRawDataFormat(S("TIFF Image"));
        return data.get();
    }

    VexaTest::TempFolder dir;
    std::unique_ptr<VexaApp> app;
    std::unique_ptr<XData> data;
    ImageDoc doc;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, titles;
    std::vector<SV::MessBoxKind> kinds;
    std::vector<uint32_t> styles;
    // No unless a test says otherwise, so an unexpected question does not overwrite anything.
    short answer = SV::RET_NO;
};

TEST_F(SaveAsDialog, DecisionTableOfTheTwoFiles)
{
    using D = VexaSaveAsDialog;
    // The arguments are: the evaluation is saved too, the image file exists, the evaluation file
    // exists. Only an export that finds both files is refused instead of asked about.
    EXPECT_EQ(D::Decide(true, false, false), D::QUESTION_NONE);
    EXPECT_EQ(D::Decide(true, false, true), D::QUESTION_EVALUATION_EXISTS);
    EXPECT_EQ(D::Decide(true, true, false), D::QUESTION_IMAGE_EXISTS);
    EXPECT_EQ(D::Decide(true, true, true), D::QUESTION_BOTH_EXIST);
    EXPECT_EQ(D::Decide(false, false, false), D::QUESTION_NONE);
    EXPECT_EQ(D::Decide(false, false, true), D::QUESTION_EXPORT_EVALUATION_EXISTS);
    EXPECT_EQ(D::Decide(false, true, false), D::QUESTION_EXPORT_IMAGE_EXISTS);
    EXPECT_EQ(D::Decide(false, true, true), D::REFUSE_EXPORT_BOTH_EXIST);
    // The whole text is compared here; the cases of the next test check only how a question
    // starts.
    EXPECT_STREQ(D::QuestionText(D::QUESTION_EVALUATION_EXISTS),
                 "VDX file already exists.\nIt maybe refers to another image file.\n\n"
                 "Overwrite existing file?");
}

TEST_F(SaveAsDialog, OkAsksAboutTheFilesItWouldWrite)
{
    NewData(dir / "img.tif");
    struct Case
    {
        const char* filter;
        const char* typed;
        bool image, evaluation;
        short answer;
        const char* start; // of the question, empty: none
        bool closes;
    };
    // The typed name counts as well as the filter: "TIFF Image" with img.vdx saves an evaluation.
    // An export to img.tif still asks when img.vdx lies beside it. In the last row even Yes leaves
    // the dialog open, because that box is a refusal.
    const Case cases[] = {
        {"TIFF Image", "img.tif", false, false, SV::RET_NO, "", true},
        {"VEXA Data Format", "img.vdx", false, false, SV::RET_NO, "", true},
        {"VEXA Data Format", "img.vdx", false, true, SV::RET_NO, "VDX file already", false},
        {"TIFF Image", "img.vdx", false, true, SV::RET_YES, "VDX file already", true},
        {"VEXA Data Format", "img.vdx", true, false, SV::RET_YES, "Image file already", true},
        {"VEXA Data Format", "img.vdx", true, true, SV::RET_NO, "Both VDX and image", false},
        {"TIFF Image", "img.tif", false, true, SV::RET_YES, "There is already an VDX", true},
        {"JPEG Image", "img.jpg", true, false, SV::RET_NO, "Image file already", false},
        {"TIFF Image", "img.tif", true, true, SV::RET_YES, "Both VDX and image", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.typed + " " + c.start);
        // A folder object for each case, apart from `dir` where the evaluation's own image is
        // named, so that only the files written below decide the question.
        VexaTest::TempFolder out("out");
        const std::string imageFile =
            out / (std::string(c.filter) == "JPEG Image" ? "img.jpg" : "img.tif");
        if (c.image) {
            ASSERT_TRUE(VexaTest::WriteFile(imageFile, "image"));
        }
        if (c.evaluation) {
            ASSERT_TRUE(VexaTest::WriteFile(out / "img.vdx", "evaluation"));
        }
        VexaSaveAsDialog dialog(nullptr, &doc, data.get());
        dialog.SetUp(S(dir / "img.tif"), 1);
        // Filter and path are set after SetUp, which puts in the document's current filter and a
        // pattern such as "*.jpg" itself.
        dialog.SetCurFilter(S(c.filter));
        dialog.SetPath(S(out / c.typed));
        // The hook only appends, so without clearing, index 0 would still be the box of an earlier
        // case.
        messages.clear();
        kinds.clear();
        styles.clear();
        answer = c.answer;
        EXPECT_EQ(dialog.OK() != 0, c.closes);
        if (*c.start) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind(c.start, 0), 0u) << messages[0];
            EXPECT_EQ(kinds[0], SV::MessBoxKind::Warning);
            // A refusal offers no choice, so its box must lack the Yes/No style that the questions
            // have.
            const bool refusal = std::string(c.start) == "Both VDX and image" &&
                                 std::string(c.filter) != "VEXA Data Format";
            EXPECT_EQ(styles[0] & SV::WB_YES_NO, refusal ? 0u : SV::WB_YES_NO);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        const bool evaluationMode =
            std::string(c.filter) == "VEXA Data Format" || std::string(c.typed) == "img.vdx";
        // Checked whether or not the dialog closed: the paths are worked out even when the answer
        // is No. For img.vdx they are img.tif and img.vdx; a plain export leaves the evaluation
        // path empty.
        EXPECT_EQ(dialog.GetImagePath(), S(evaluationMode ? out / "img.tif" : imageFile));
        EXPECT_EQ(dialog.GetEvaluationPath(), evaluationMode ? S(out / "img.vdx") : SV::String());
        if (evaluationMode) {
            // Holds also for the row that started with "TIFF Image": typing img.vdx switches the
            // filter.
            EXPECT_EQ(dialog.GetCurFilter(), "VEXA Data Format");
            EXPECT_EQ(dialog.GetImageFilter(), "TIFF Image") << "the image keeps its format";
        }
    }
}

TEST_F(SaveAsDialog, SetUpTitleStartPathAndDefaultExtensions)
{
    doc.ChangeCurrentFilter(S("JPEG Image"), 1);
    {
        // Without an evaluation and a start path, the title names no file and the path is the bare
        // pattern.
        VexaSaveAsDialog dialog(nullptr, &doc, nullptr);
        dialog.SetUp(SV::String(), 1);
        EXPECT_EQ(dialog.GetText(), "Save Single Grayscale Image As");
        EXPECT_EQ(dialog.GetCurFilter(), "JPEG Image");
        EXPECT_EQ(dialog.GetDefaultExt(), "jpg");
        EXPECT_EQ(dialog.GetPath(), "*.jpg");
    }
    NewData(dir / "scan 2.tif");
    VexaSaveAsDialog dialog(nullptr, &doc, data.get());
    dialog.SetUp(S(dir / "scan 2.tif"), 1);
    EXPECT_EQ(dialog.GetText(), "Save Single Grayscale Image As: scan 2.tif");
    // The folder of the start path is kept, while the file name gives way to the pattern of the
    // current filter.
    EXPECT_EQ(dialog.GetPath(), S(dir / "*.jpg"));
    const std::pair<const char*, const char*> cases[] = {
        {"VEXA Data Format", "vdx"}, {"TIFF Image", "tif"}, {"JPEG Image", "jpg"}};
    for (const auto& [f, ext] : cases) {
        dialog.SetCurFilter(S(f));
        EXPECT_EQ(dialog.FilterSelectHdl(nullptr), 1);
        EXPECT_EQ(dialog.GetDefaultExt(), ext) << f;
    }
}

TEST_F(SaveAsDialog, GetSaveNameSetsTheDocumentsPathAndFilter)
{
    NewData(dir / "blot.tif");
    std::string chosen;
    // The hook reads `chosen` by reference at each call: empty cancels the dialog, and setting it
    // later makes the next call accept.
    answers.OnFileDialog([&](SV::FileDialog& d) {
        if (chosen.empty()) {
            d.Cancel();
            return;
        }
        EXPECT_EQ(d.GetDefaultExt(), "jpg") << "the document's current filter";
        EXPECT_TRUE(d.SelectFilter(S("VEXA Data Format")));
        EXPECT_EQ(d.GetDefaultExt(), "vdx");
        d.SelectFile(S(chosen));
        // No file of either name exists in the folder, so nothing is asked; the default answer No
        // would otherwise keep the dialog open.
        EXPECT_TRUE(d.Accept());
    });
    doc.ChangeCurrentFilter(S("JPEG Image"), 1);
    // Goes in as the start path and comes back as the image's path, not as the evaluation's path
    // that was selected.
    SV::String name = S(dir / "blot.tif");
    EXPECT_FALSE(app->GetSaveName(name, &doc, data.get(), 1));
    EXPECT_EQ(name, S(dir / "blot.tif")) << "cancel changes nothing";
    chosen = dir / "with evaluation.vdx";
    ASSERT_TRUE(app->GetSaveName(name, &doc, data.get(), 1));
    EXPECT_EQ(name, S(dir / "with evaluation.tif")) << "the image in its own format";
    EXPECT_EQ(doc.GetCurrentPath(1), name);
    EXPECT_EQ(doc.GetCurrentFilter(1), "VEXA Data Format");
    // `chosen` is still set, so the dialog would be accepted if it opened: the false comes from
    // the null document, not from a cancel.
    EXPECT_FALSE(app->GetSaveName(name, nullptr, data.get(), 1)) << "no document, no name";
}

} // namespace VEXA_UNITY_ID
} // namespace
