// The open/save interface of the grey image study driven through its
// dialogs: the open dialog's filters and several files at once, the save-as
// dialog's filters, default extensions and overwrite questions, the
// save-evaluation-as start path, and the refusal of evaluations made by
// another image document.

#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/tests/support/test_app.h"
#include "image/output/files/image_open_save_interface.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "testing/temp_folder.h"

#include "gui/mru_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// The grey image document as the interface sees it: its image filters and
// extensions, and a raw save that writes a small file.
class ImageTestDoc : public TestDocument
{
public:
    ImageTestDoc() : TestDocument(10, "Single Grayscale Image") {}
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const override
    {
        // Notes which dialog asked: the tests expect 0 from the open dialog and 1 from the save-as
        // dialog.
        kinds.push_back(kind);
        dialog.AddFilter(S("TIFF Image"), S("*.tif"), S("TIFF"));
        dialog.AddFilter(S("GEL Image"), S("*.gel"), S("GEL "));
    }
    SV::String GetFileExtension(const SV::String& filter) override
    {
        if (filter.IEquals("TIFF Image")) return S("tif");
        if (filter.IEquals("GEL Image")) return S("gel");
        // A filter that is not one of the document's own gets an empty extension.
        return SV::String();
    }
    bool SaveDoc(XData&, const SV::String& file, const SV::String& filter, bool) override
    {
        // Kept as "path|filter", so that one comparison checks both the target and the format. The
        // file is then really written, and later checks for its existence see it.
        saved.push_back(file.StdString() + "|" + filter.StdString());
        return VexaTest::WriteFile(file.StdString(), "image");
    }
    // Mutable because AddFilter is const and still has to record its calls.
    mutable std::vector<int> kinds;
    std::vector<std::string> saved;
};

// Records what the open loop hands to Load, and opens nothing.
class RecordingOpenSave : public ImageOpenSaveInterface
{
public:
    // The 10 is the id ImageTestDoc registers under, so the interface finds that document and its
    // filters.
    RecordingOpenSave() : ImageOpenSaveInterface(DynamicLibrary(), 10) {}
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                unsigned short, unsigned) override
    {
        // The access flags are recorded as a decimal number, the last part of
        // "path|filter|access".
        loads.push_back(file.StdString() + "|" + filter.StdString() + "|" + std::to_string(access));
        return XERR_ABORTED; // shows nothing; the loop goes on
    }
    std::vector<std::string> loads;
};

class OpenSaveTest : public ::testing::Test
{
protected:
    OpenSaveTest()
    {
        doc = new ImageTestDoc;
        app.GetXDocList()->Append(doc);
        // This study becomes the active one, which NewImageData applies to its evaluations and
        // whose name appears in the question about missing data.
        Study* study = app.AddStudy("2D Densitometry", 1000, 1000, 3000, 0, {});
        study->SetLoadTag(1000);
        app.SetActiveStudy(study);
        // Every message box is answered here without being shown. The answer is read from
        // messageAnswer at the time of the call, so a test can change it between two questions.
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            styles.push_back(m.nStyle);
            return messageAnswer;
        });
        answers.OnFileDialog([this](SV::FileDialog& d) {
            titles.push_back(d.GetText().StdString());
            // With no onFile set the dialog is cancelled, so a test that expects no dialog or a
            // cancelled one needs no handler.
            if (onFile)
                onFile(d);
            else
                d.Cancel();
        });
    }
    ~OpenSaveTest() override
    {
        // Relies on an XData taking itself off the application's list when deleted; otherwise the
        // loop would not end. Evaluations that a test keeps on the stack are gone before this
        // runs.
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
    }

    // A new evaluation of the image, never saved.
    XData* NewImageData(const std::string& image)
    {
        // Callers don't delete the result: the fixture's destructor does, through the
        // application's list.
        auto* data = new XData(&app, 1, false);
        data->ApplyStudy(app.GetActiveStudy());
        // Matches the id of ImageTestDoc; a test that wants the image document to be absent sets
        // another id afterwards.
        data->SetMasterId(10);
        data->SetRawDataName(S(image), true);
        data->SetRawDataFormat(S("TIFF Image"));
        return data;
    }

    // The smallest file of the evaluation format: its header alone.
    static std::string EmptyEvaluation() { return std::string("II\x0b\0\x0c\0\0\0\0\0\0\0", 12); }

    static std::vector<std::string> Filters(const SV::FileDialog& d)
    {
        // One entry per filter in the dialog's order, written as "name wildcard", for example
        // "TIFF Image *.tif".
        std::vector<std::string> out;
        for (uint16_t i = 0; i < d.GetFilterCount(); ++i)
            out.push_back(d.GetFilterName(i).StdString() + " " +
                          d.GetFilterWildcard(i).StdString());
        return out;
    }

    // Declared before app, so the folder is removed only after the application is gone.
    VexaTest::TempFolder dir;
    TestXApp app;
    ImageTestDoc* doc = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, titles;
    std::vector<uint32_t> styles;
    // No is the default, so a question a test did not expect is not answered with consent to
    // overwrite.
    short messageAnswer = SV::RET_NO;
    std::function<void(SV::FileDialog&)> onFile;
};

} // namespace

TEST_F(OpenSaveTest, OpenDialogOffersItsFiltersAndOpensEveryChosenFileInOrder)
{
    for (const char* f : {"a gel.tif", "b.tif", "c.tif"})
        ASSERT_TRUE(VexaTest::WriteFile(dir / f, "x"));
    // Sets both the folder, in which the bare names chosen below are looked up, and the filter the
    // dialog is to start with.
    app.SetLastUsedPath(S(dir.Path() + "/"), S("TIFF Image"), XApp::USEDPATH_OPEN, 0x2000);
    RecordingOpenSave iface;
    std::vector<std::string> filters;
    std::string current;
    onFile = [&](SV::FileDialog& d) {
        filters = Filters(d);
        current = d.GetCurFilter().StdString();
        EXPECT_TRUE(d.GetStyle() & SV::WB_MULTISELECTION);
        // Several files arrive as quoted names with blanks between them. The first name contains a
        // blank itself, so splitting at blanks alone would break it in two.
        d.SelectFile(S("\"a gel.tif\" \"b.tif\" \"c.tif\""));
        EXPECT_TRUE(d.Accept());
    };
    EXPECT_FALSE(iface.Open()) << "each file opens into its own evaluation";
    EXPECT_EQ(titles, std::vector<std::string>{"Open VEXA Data"});
    // The document's two filters stand between the interface's own: the evaluation format comes
    // first, all files and the backups last.
    const std::vector<std::string> expected = {"VEXA Data Format *.vdx", "TIFF Image *.tif",
                                               "GEL Image *.gel", "All Files (*.*) *.*",
                                               "VEXA Backup Files *.vd~"};
    EXPECT_EQ(filters, expected);
    // A single entry: the document is asked for its filters once per dialog, not once per chosen
    // file.
    EXPECT_EQ(doc->kinds, std::vector<int>{0});
    EXPECT_EQ(current, "TIFF Image") << "the last used filter";
    const std::vector<std::string> loads = {dir / "a gel.tif|TIFF Image|515",
                                            dir / "b.tif|TIFF Image|515",
                                            dir / "c.tif|TIFF Image|515"};
    // All three are there although Load returned XERR_ABORTED for each, so one failed file does
    // not stop those after it.
    EXPECT_EQ(iface.loads, loads);

    // Cancel opens nothing.
    iface.loads.clear();
    onFile = nullptr;
    EXPECT_FALSE(iface.Open());
    EXPECT_TRUE(iface.loads.empty());
}

TEST_F(OpenSaveTest, OpenDialogWithoutTheDocumentKeepsTheEvaluationFilters)
{
    // No document with id 16 is registered, so the two image filters drop out and three of the
    // five remain.
    ImageOpenSaveInterface::DlgOpen dialog(nullptr, 16);
    EXPECT_EQ(dialog.GetFilterCount(), 3);
    EXPECT_EQ(dialog.GetText(), "Open VEXA Data");
    EXPECT_EQ(dialog.GetCurFilter(), "VEXA Data Format");
    // Copying must neither lose the filters nor add them a second time.
    ImageOpenSaveInterface::DlgOpen copy = dialog;
    EXPECT_EQ(copy.GetFilterCount(), 3);
}

TEST_F(OpenSaveTest, SaveAsFollowsTheFilterWithTheDefaultExtension)
{
    XData* data = NewImageData(dir / "plate 1.tif");
    ImageOpenSaveInterface::DlgSaveAs dialog(nullptr, data);
    ASSERT_TRUE(dialog.GetMasterDoc());
    EXPECT_EQ(dialog.GetText(), "Save As: plate 1.tif") << "the caption names the image";
    // The proposal swaps the image's extension for the evaluation's: "plate 1.tif" becomes "plate
    // 1.vdx" in the same folder.
    EXPECT_EQ(dialog.GetDataPath(), S(dir / "plate 1.vdx")) << "a new evaluation: the image name";
    EXPECT_EQ(dialog.GetCurFilter(), "VEXA Data Format");
    EXPECT_EQ(dialog.GetDefaultExt(), "vdx");
    EXPECT_EQ(doc->kinds, std::vector<int>{1});
    const std::vector<std::string> filters = {"VEXA Data Format *.vdx", "TIFF Image *.tif",
                                              "GEL Image *.gel"};
    EXPECT_EQ(Filters(dialog), filters);

    // The save-as dialog does not offer backups itself. The filter is added here with a pattern in
    // capitals, and the extension is still expected as "vd~" in small letters.
    dialog.AddFilter(S("VEXA Backup Files"), S("*.VD~"), SV::String());
    // The order makes each step change the extension: the dialog starts at "vdx", which comes up
    // again only after two others, so a handler that did nothing would fail at once.
    const std::pair<const char*, const char*> cases[] = {{"VEXA Backup Files", "vd~"},
                                                         {"GEL Image", "gel"},
                                                         {"VEXA Data Format", "vdx"},
                                                         {"TIFF Image", "tif"}};
    for (const auto& [filter, ext] : cases) {
        dialog.SetCurFilter(S(filter));
        // The dialog is not running, so nothing calls the handler after SetCurFilter; the test
        // does it by hand.
        EXPECT_EQ(dialog.FilterSelectHdl(nullptr), 1);
        EXPECT_EQ(dialog.GetDefaultExt(), ext) << filter;
    }
}

TEST_F(OpenSaveTest, SaveAsAsksOnceAboutEveryFileItWouldOverwrite)
{
    XData* data = NewImageData(dir / "gel.tif");
    struct Case
    {
        const char* filter;
        // Whether new.tif and new.vdx lie in the target folder before OK is pressed.
        bool image, evaluation;
        short answer;
        const char* question; // empty: none
        bool closes;
    };
    // The evaluation format concerns both files, so two existing ones give one joint question
    // instead of two. An image export asks even if only an evaluation of that name exists, and
    // with both present it is refused: the answer OK does not close the dialog.
    const Case cases[] = {
        {"VEXA Data Format", false, false, SV::RET_NO, "", true},
        {"VEXA Data Format", true, true, SV::RET_NO, "Both evaluation and image files", false},
        {"VEXA Data Format", true, true, SV::RET_YES, "Both evaluation and image files", true},
        {"VEXA Data Format", false, true, SV::RET_YES, "Evaluation file already exists", true},
        {"VEXA Data Format", true, false, SV::RET_NO, "Image file already exists", false},
        {"TIFF Image", true, false, SV::RET_YES, "Image file already exists", true},
        {"TIFF Image", false, true, SV::RET_YES, "There is already an evaluation file", true},
        {"TIFF Image", true, true, SV::RET_OK, "Saving would corrupt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.question);
        // A new folder for each case, so that files left by the case before cannot raise a
        // question.
        VexaTest::TempFolder out("out");
        if (c.image) {
            ASSERT_TRUE(VexaTest::WriteFile(out / "new.tif", "old image"));
        }
        if (c.evaluation) {
            ASSERT_TRUE(VexaTest::WriteFile(out / "new.vdx", "old evaluation"));
        }
        // The evaluation's own image is gel.tif in another folder, so new.tif counts as a foreign
        // file that would be overwritten.
        ImageOpenSaveInterface::DlgSaveAs dialog(nullptr, data);
        dialog.SetCurFilter(S(c.filter));
        // The file the user typed, as the dialog hands it to OK.
        dialog.SetPath(S(
            out / (std::string("new.") + (std::string(c.filter) == "TIFF Image" ? "tif" : "vdx"))));
        messages.clear();
        messageAnswer = c.answer;
        EXPECT_EQ(dialog.OK() != 0, c.closes);
        if (*c.question) {
            // An assertion that stops the test, because the next line reads messages[0].
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.question), std::string::npos) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty());
        }
        // The same for both formats: a typed "new.vdx" also yields "new.tif", the image's name
        // beside the evaluation, with the extension of the raw format.
        EXPECT_EQ(dialog.GetRawPath(), S(out / "new.tif"));
        EXPECT_EQ(dialog.IsExportRaw(), std::string(c.filter) == "TIFF Image");
        if (!dialog.IsExportRaw()) {
            EXPECT_EQ(dialog.GetDataPath(), S(out / "new.vdx"));
            EXPECT_EQ(dialog.GetRawFormat(), "TIFF Image") << "the evaluation's raw format";
        } else {
            EXPECT_EQ(dialog.GetRawFormat(), "TIFF Image") << "the chosen image format";
        }
    }
}

TEST_F(OpenSaveTest, SaveAsWritesImageAndEvaluationOrTheImageAlone)
{
    XData* data = NewImageData(dir / "blot.tif");
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    // The image alone in another format.
    onFile = [&](SV::FileDialog& d) {
        // Unlike SetCurFilter in the tests above, SelectFilter acts like a choice by the user: the
        // default extension follows without a call of the handler.
        EXPECT_TRUE(d.SelectFilter(S("GEL Image")));
        EXPECT_EQ(d.GetDefaultExt(), "gel");
        d.SelectFile(S(dir / "copy of blot.gel"));
        EXPECT_TRUE(d.Accept());
    };
    EXPECT_TRUE(iface.SaveAs(*data));
    // One raw save under the chosen name and filter, though the evaluation's own raw format is
    // TIFF.
    EXPECT_EQ(doc->saved, std::vector<std::string>{dir / "copy of blot.gel|GEL Image"});
    EXPECT_FALSE(VexaTest::Exists(dir / "copy of blot.vdx")) << "no evaluation for an export";
    // Regression: the exported image entered the recent evaluations.
    MostRecentUsedList* recent = app.GetRecentFiles();
    ASSERT_NE(recent, nullptr);
    // Looks for the name in the first ten entries, whatever else the list may hold.
    for (uint16_t i = 0; i < 10; ++i) {
        EXPECT_EQ(recent->GetFullName(i, 0).StdString().find("copy of blot"), std::string::npos)
            << recent->GetFullName(i, 0).StdString();
    }

    // Cancel writes nothing.
    doc->saved.clear();
    onFile = nullptr;
    // Without a handler the hook cancels the dialog, and SaveAs reports that as false.
    EXPECT_FALSE(iface.SaveAs(*data));
    EXPECT_TRUE(doc->saved.empty());
}

TEST_F(OpenSaveTest, SaveAsWithoutTheImageDocumentSaysSo)
{
    XData* data = NewImageData(dir / "x.tif");
    // The interface belongs to id 10, which is registered; it is the evaluation's id 16 that has
    // no document, and that one decides.
    data->SetMasterId(16);
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    EXPECT_FALSE(iface.SaveAs(*data));
    EXPECT_TRUE(titles.empty()) << "no dialog without the document that writes the image";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not loaded"), std::string::npos);
}

TEST_F(OpenSaveTest, SaveEvaluationAsStartsAtTheImageAndAsksBeforeOverwriting)
{
    XData* data = NewImageData(dir / "colonies 3.tif");
    {
        ImageOpenSaveInterface::DlgSaveEvaluationAs dialog(nullptr, data);
        // The first 20 characters are exactly the fixed part of the caption, blank included; what
        // follows is not checked.
        EXPECT_EQ(dialog.GetText().Copy(0, 20), "Save Evaluation As: ");
        EXPECT_EQ(dialog.GetPath(), S(dir / "colonies 3.vdx"));
        EXPECT_EQ(dialog.GetDefaultExt(), "vdx");
        EXPECT_EQ(dialog.GetFilterCount(), 1);
        EXPECT_EQ(dialog.OK(), 1) << "nothing there yet";
    }
    // The content matters: a file of this name that is no evaluation would be refused instead of
    // asked about.
    ASSERT_TRUE(VexaTest::WriteFile(dir / "colonies 3.vdx", EmptyEvaluation()));
    {
        ImageOpenSaveInterface::DlgSaveEvaluationAs dialog(nullptr, data);
        EXPECT_EQ(dialog.GetPath(), S(dir / "*.vdx")) << "an existing evaluation is not proposed";
        dialog.SetPath(S(dir / "colonies 3.vdx"));
        // The same dialog is confirmed twice: No leaves it open with 0, and the second OK with Yes
        // closes it. The count of one message is checked between the two.
        messageAnswer = SV::RET_NO;
        EXPECT_EQ(dialog.OK(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("already exist"), std::string::npos) << messages[0];
        messageAnswer = SV::RET_YES;
        EXPECT_EQ(dialog.OK(), 1);
    }
    // A missing image folder: the proposal is still the image's name.
    XData* lost = NewImageData(dir / "gone/x.tif");
    // The folder "gone" was never made, and the path is still built from the image's name without
    // an error or a wildcard.
    ImageOpenSaveInterface::DlgSaveEvaluationAs dialog(nullptr, lost);
    EXPECT_EQ(dialog.GetPath(), S(dir / "gone/x.vdx"));
}

// Regression: Save Evaluation As saved under the name as typed, and typing
// an image's name turned that image into an evaluation once the overwrite
// question was answered Yes. The name gets the evaluation extension, and a
// file of that name that is not an evaluation is never replaced.
TEST_F(OpenSaveTest, SaveEvaluationAsWritesEvaluationsOverEvaluationsOnly)
{
    // Evaluations are really written here, so signing is pointed at a folder with test keys. The
    // keys are installed before that, and keys is declared first so that its folder outlives
    // signing.
    filestest::Folder keys;
    filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(keys.Path());
    // The length is given because the text contains zero bytes: 8 bytes of header and the 5 of
    // "image". It starts with "II" like an evaluation, so the first two bytes do not tell the two
    // formats apart.
    const std::string tiff("II*\0\x08\0\0\0image", 13);
    ASSERT_TRUE(VexaTest::WriteFile(dir / "victim.tif", tiff));
    ASSERT_TRUE(VexaTest::WriteFile(dir / "image.vdx", tiff));
    ASSERT_TRUE(VexaTest::WriteFile(dir / "old.vdx", EmptyEvaluation()));
    XData* data = NewImageData(dir / "blot.tif");
    data->ClearNewMaster(); // the image is a file: only the evaluation is written
    struct Case
    {
        // The file expected on disk; empty means that nothing is written and SaveEvaluationAs
        // returns false.
        std::string typed, written;
        short answer;
        const char* message; // empty: none
    };
    // Only the last extension is replaced: "chan1.vdxslide.tif" keeps the ".vdx" in its middle and
    // becomes "chan1.vdxslide.vdx", while "plain" simply gets one added. "old.vdx" is refused
    // first and then allowed, since after the Yes it is no longer the bare header.
    const Case cases[] = {
        {"victim.tif", "victim.vdx", SV::RET_YES, ""},
        {"chan1.vdxslide.tif", "chan1.vdxslide.vdx", SV::RET_YES, ""},
        {"plain", "plain.vdx", SV::RET_YES, ""},
        {"image.vdx", "", SV::RET_YES, "is not an evaluation file"},
        {"old.vdx", "", SV::RET_NO, "already exists"},
        {"old.vdx", "old.vdx", SV::RET_YES, "already exists"},
    };
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        messageAnswer = c.answer;
        bool closed = false;
        onFile = [&](SV::FileDialog& d) {
            d.SelectFile(S(dir / c.typed));
            closed = d.Accept();
            // A refused name leaves the dialog open, so the handler has to cancel it for
            // SaveEvaluationAs to return.
            if (!closed) d.Cancel();
        };
        EXPECT_EQ(iface.SaveEvaluationAs(*data), !c.written.empty());
        EXPECT_EQ(closed, !c.written.empty());
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        } else {
            // The text after the check is evaluated only when it fails, and then there is a first
            // message to show.
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        if (!c.written.empty()) {
            EXPECT_EQ(data->GetFullName(), S(dir / c.written));
            EXPECT_TRUE(OpenSaveXDataInterface::IsEvaluationFormatFile(S(dir / c.written)));
            // A bare header is 12 bytes long, so old.vdx passes only if it was really rewritten.
            EXPECT_GT(filestest::Bytes(dir / c.written).size(), 12u) << "an evaluation written";
        }
        (void)data->UnlockDataFile();
        // Checked after every case, so a damaged file is reported under the name that was typed.
        EXPECT_EQ(filestest::Bytes(dir / "victim.tif"), tiff);
        EXPECT_EQ(filestest::Bytes(dir / "image.vdx"), tiff);
    }
    // Nothing was written under the name as typed, only under the one with the evaluation
    // extension.
    EXPECT_FALSE(VexaTest::Exists(dir / "chan1.vdxslide.tif"));
}

// Regression: Save As of a saved evaluation started in the working folder
// (the evaluation's name without its folder); the save dialogs and the
// document's export start in the evaluation's folder, a new evaluation's in
// its image's folder, never in the folder of another evaluation's export.
TEST_F(OpenSaveTest, SaveAndExportDialogsStartInTheEvaluationsFolder)
{
    // Three separate folders, so that the start path of a dialog shows which of them it was taken
    // from.
    VexaTest::TempFolder images("images"), evaluations("evaluations"), exports("exports");
    // If the tests ran inside the images folder, a dialog starting in the working folder would
    // look correct.
    ASSERT_NE(std::filesystem::current_path().string(), images.Path());
    XData* fresh = NewImageData(images / "plate.tif");
    XData* saved = NewImageData(images / "blot.tif");
    // With a full name and the new mark cleared this counts as saved, though no file is written.
    // Its image lies in another folder, so the two cannot be mixed up.
    saved->SetFullName(S(evaluations / "blot.vdx"));
    saved->ClearNew();
    // Has neither a file nor an image name, so there is no folder of its own to start in.
    XData* nowhere = NewImageData("");
    {
        ImageOpenSaveInterface::DlgSaveAs dialog(nullptr, fresh);
        EXPECT_EQ(dialog.GetPath(), S(images / "*.vdx"));
    }
    {
        ImageOpenSaveInterface::DlgSaveAs dialog(nullptr, saved);
        EXPECT_EQ(dialog.GetPath(), S(evaluations / "*.vdx"));
        EXPECT_EQ(dialog.GetDataPath(), "blot.vdx") << "the evaluation's name, as before";
    }
    {
        ImageOpenSaveInterface::DlgSaveEvaluationAs dialog(nullptr, saved);
        EXPECT_EQ(dialog.GetPath(), S(evaluations / "*.vdx")) << "no folder used before";
    }

    // The export: the last export went elsewhere.
    doc->ChangeCurrentPath(S(exports.Path()), XDocument::PATH_EXPORT);
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    // The saved evaluation starts in its own folder and the new one in its image's folder. Only
    // the one without any folder falls back to that of the last export.
    const std::pair<XData*, std::string> cases[] = {
        {saved, evaluations.Path()}, {fresh, images.Path()}, {nowhere, exports.Path()}};
    for (const auto& [data, folder] : cases) {
        std::string start;
        // Set again in each pass because it refers to that pass's start. It notes the path before
        // cancelling, so nothing is exported.
        onFile = [&](SV::FileDialog& d) {
            start = d.GetPath().StdString();
            d.Cancel();
        };
        titles.clear();
        EXPECT_FALSE(iface.Export(doc, data, nullptr));
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(start, folder) << titles[0];
    }
}

// Save As with the evaluation format writes the image beside the
// evaluation too; the status names both files.
TEST_F(OpenSaveTest, SaveAsOfTheEvaluationSaysThatItWritesTheImageToo)
{
    filestest::Folder keys;
    filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(keys.Path());
    VexaTest::TempFolder images("images"), evaluations("evaluations");
    ASSERT_TRUE(VexaTest::WriteFile(images / "blot.tif", "image"));
    XData* data = NewImageData(images / "blot.tif");
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    onFile = [&](SV::FileDialog& d) {
        // The target folder differs from the image's, which is why the image has to be written
        // there as well.
        d.SelectFile(S(evaluations / "blot.vdx"));
        EXPECT_TRUE(d.Accept());
    };
    ASSERT_TRUE(iface.SaveAs(*data));
    EXPECT_TRUE(VexaTest::Exists(evaluations / "blot.vdx"));
    // The image takes the evaluation's new name with its raw format's extension; the original in
    // the images folder is not the target.
    EXPECT_EQ(doc->saved, std::vector<std::string>{evaluations / "blot.tif|TIFF Image"});
    // The slash binds tighter than the plus, so each path is joined before it is put into the
    // sentence.
    EXPECT_EQ(app.GetStatusText(), S("Evaluation " + evaluations / "blot.vdx" +
                                     " saved with its image " + evaluations / "blot.tif"));
}

// Regression: Save As with the evaluation format and the evaluation's own
// image typed ("dish75.tif") asked "Image file already exists. Overwrite
// existing image file?", though only dish75.vdx is written. The question is
// about the evaluation file, and only when it exists; the image is left as
// it is.
TEST_F(OpenSaveTest, RegressionSaveAsAsksAboutTheFileItWrites)
{
    filestest::Folder keys;
    filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(keys.Path());
    VexaTest::TempFolder out("out");
    ASSERT_TRUE(VexaTest::WriteFile(out / "dish75.tif", "the plate"));
    XData* data = NewImageData(out / "dish75.tif");
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    onFile = [&](SV::FileDialog& d) {
        EXPECT_EQ(d.GetCurFilter(), "VEXA Data Format");
        // An image name typed under the evaluation filter: it is expected to lead to dish75.vdx
        // beside it.
        d.SelectFile(S(out / "dish75.tif"));
        EXPECT_TRUE(d.Accept());
    };
    // With Yes a wrongly asked question would not stop the save; the check for an empty message
    // list is what reveals it.
    messageAnswer = SV::RET_YES;
    ASSERT_TRUE(iface.SaveAs(*data));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(doc->saved.empty()) << "the image is its own file";
    EXPECT_EQ(VexaTest::ReadFile(out / "dish75.tif"), "the plate");
    EXPECT_TRUE(VexaTest::Exists(out / "dish75.vdx"));

    // Another evaluation of the image, saved over that one: the question
    // names the evaluation file; No keeps the dialog open and writes nothing.
    XData* other = NewImageData(out / "dish75.tif");
    // dish75.vdx exists by now from the save above, so this time a question is due. The dialog is
    // confirmed directly and not run through SaveAs.
    ImageOpenSaveInterface::DlgSaveAs dialog(nullptr, other);
    dialog.SetCurFilter(S("VEXA Data Format"));
    dialog.SetPath(S(out / "dish75.tif"));
    messages.clear();
    messageAnswer = SV::RET_NO;
    EXPECT_EQ(dialog.OK(), 0);
    ASSERT_EQ(messages.size(), 1u);
    // The whole text is compared: the name typed was dish75.tif, and the question must speak of
    // dish75.vdx.
    EXPECT_EQ(messages[0], "Evaluation file '" + out / "dish75.vdx" +
                               "' already exists.\n\nOverwrite existing evaluation file?");
}

TEST_F(OpenSaveTest, LoadEvaluationRefusesOtherMasterDocuments)
{
    // Neither id is the interface's 10. For 16 the message gives the kind of image by name, for 12
    // it falls back to general words.
    const std::pair<short, const char*> cases[] = {{16, "a Multi Grayscale Image"},
                                                   {12, "an unknown rawdata"}};
    for (const auto& [master, words] : cases) {
        SCOPED_TRACE(master);
        const std::string file = dir / ("made by " + std::to_string(master) + ".vdx");
        {
            XData source(&app, 1, false);
            source.ApplyStudy(app.GetActiveStudy());
            source.SetMasterId(master);
            source.SetRawDataName(S(dir / "image.tif"), true);
            XLoader writer(file.c_str(), XLOAD_SAVE);
            ASSERT_EQ(writer.Write(&source), XERR_NONE);
            // Closed before the file is loaded again below; the source evaluation ends with this
            // block too.
            writer.Close();
        }
        ImageOpenSaveInterface iface(DynamicLibrary(), 10);
        // On the stack, so it ends before the fixture's destructor deletes what is left in the
        // application's list.
        XData data(&app, 1, false);
        messages.clear();
        EXPECT_EQ(iface.LoadEvaluation(&data, S(file), 901, 0), XERR_NOTPROCESSED);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::string("Cannot change from a Single Grayscale Image\nto ") +
                                   words + " evaluation mode automatical.");
        // The file's name is set even though the evaluation was refused.
        EXPECT_EQ(data.GetFullName(), S(file));
    }
    // A file that is no evaluation passes its error on and says nothing.
    ASSERT_TRUE(VexaTest::WriteFile(dir / "broken.vdx", "not an evaluation"));
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    XData data(&app, 1, false);
    messages.clear();
    // Any error will do; what counts is that no message box appears for it, unlike for the refused
    // evaluations above.
    EXPECT_NE(iface.LoadEvaluation(&data, S(dir / "broken.vdx"), 901, 0), XERR_NONE);
    EXPECT_TRUE(messages.empty());
}

TEST_F(OpenSaveTest, EvaluationWithoutDataOfTheStudyAsksBeforeANewEvaluation)
{
    // Written in another study; another evaluation is open, so the active
    // study stays and the file has no data of it.
    const std::string file = dir / "other study.vdx";
    // Not added to the application, whose active study keeps the id 1000. It is declared outside
    // the block below because source uses it there.
    Study other;
    other.SetName(S("Colony Counting"));
    other.SetUniqueId(2000);
    other.SetFamilyId(2000);
    other.SetLoadTag(2000);
    XData* open = NewImageData(dir / "open.tif");
    ASSERT_TRUE(open);
    {
        XData source(&app, 1, false);
        source.ApplyStudy(&other);
        source.SetMasterId(10);
        source.SetRawDataName(S(dir / "plate.tif"), true);
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&source), XERR_NONE);
        writer.Close();
    }
    ImageOpenSaveInterface iface(DynamicLibrary(), 10);
    XData data(&app, 1, false);
    messageAnswer = SV::RET_NO;
    // Declining the new evaluation ends the load as aborted, not as an error of the file.
    EXPECT_EQ(iface.LoadEvaluation(&data, S(file), 901, 0), XERR_ABORTED);
    ASSERT_EQ(messages.size(), 1u);
    // The study named is the active one, for which data are missing, not "Colony Counting", which
    // wrote the file. The image is the one recorded in the file, plate.tif, not that of the open
    // evaluation.
    EXPECT_EQ(messages[0], "Evaluation\n" + file + "\nhas no 2D Densitometry data. \n\nShould " +
                               "Vexa load the underlying image\n" + (dir / "plate.tif") +
                               "\nand start a new evaluation?");
    // Both buttons' bits must be set, while other style bits may be there too. The hook stores
    // text and style together, so styles[0] belongs to messages[0].
    EXPECT_EQ(styles[0] & SV::WB_YES_NO, SV::WB_YES_NO);
}
