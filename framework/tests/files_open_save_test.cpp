// Opening and saving evaluations end to end through the test image
// document (module xtestdoc510) and its open/save interface: an image opens
// as a new evaluation, is edited through an undoable command, saved signed
// and locked, closed and opened again verified; existing evaluations of an
// image are offered; backups open read only; the save path follows the
// evaluation's state; document import and export and the overwrite
// questions.

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/dlg_select_data_study.h"
#include "framework/files/dlg_select_evaluation.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;

constexpr short kImageXId = 10;

void WriteImage(const std::string& path, const std::vector<int>& values)
{
    std::string text = "VEXA TEST IMAGE\n";
    for (int v : values)
        text += std::to_string(v) + "\n";
    WriteBytes(path, text);
}

// The application with the test image document in its one study, its
// resources, the signing keys of a test folder, and answers to every file
// dialog, dialog and message box.
class FilesFlowTest : public ::testing::Test
{
protected:
    FilesFlowTest() : signing(keys.Path())
    {
        InstallKeys(keys.Path(), TestKeys(0));
        previousRes = SV::Resource::SetResManager(&res);
        app.AddStudy("Test Study", 1000, 1000, 3001, 0, {{"Test Image", "xtestdoc510.dll"}})
            ->SetLoadTag(1000);
        app.SetDefaultStudyId(1000);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return messageAnswer;
        });
        answers.OnFileDialog([this](SV::FileDialog& d) {
            fileDialogs.push_back(d.GetText().StdString());
            if (nextFile.empty()) {
                d.Cancel();
                return;
            }
            d.SelectFile(S(nextFile));
            nextFile.clear();
            d.Accept();
        });
        answers.OnDialog([this](SV::ModalDialog& d) {
            dialogs.push_back(d.GetText().StdString());
            if (onDialog) onDialog(d);
        });
        app.Start();
    }
    ~FilesFlowTest() override
    {
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
        app.Stop();
        SV::Resource::SetResManager(previousRes);
    }

    OpenSaveXDataInterface* Iface() { return app.GetOpenSaveXDataInterface().get(); }
    XData* Only() { return app.GetXDataList().size() == 1 ? app.GetXDataList().front() : nullptr; }
    bool Open(const std::string& file)
    {
        return Iface() && Iface()->OpenOneFile(S(file), SV::String(), 515);
    }
    static int32_t Offset(XData* data) { return data->CmdToXId(kImageXId, 2, 0); }
    // An image gel.tim opened, changed once and saved as gel.vdx.
    XData* SavedGel()
    {
        WriteImage(dir / "gel.tim", {1, 2});
        if (!Open(dir / "gel.tim") || !Only()) return nullptr;
        XData* data = Only();
        data->CmdToXId(kImageXId, 1, 1);
        nextFile = dir / "gel.vdx";
        return Iface()->Save(*data) ? data : nullptr;
    }

    Folder dir, keys;
    SigningFolder signing;
    SV::ResMgr res{"xapptest"};
    SV::ResMgr* previousRes = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, fileDialogs, dialogs;
    short messageAnswer = SV::RET_OK;
    std::string nextFile;
    std::function<void(SV::ModalDialog&)> onDialog;
    TestXApp app;
};

TEST_F(FilesFlowTest, ImageIsEditedSavedSignedLockedAndReopenedVerified)
{
    ASSERT_TRUE(Iface()) << "the image document installs its interface when it is made";
    WriteImage(dir / "plate.tim", {3, 1, 4, 1, 5});
    ASSERT_TRUE(Open(dir / "plate.tim"));
    XData* data = Only();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->IsNewData());
    EXPECT_EQ(data->GetMasterId(), kImageXId);
    EXPECT_EQ(data->CmdToXId(kImageXId, 3, 0), 5);
    EXPECT_EQ(data->CmdToXId(kImageXId, 4, 0), 14);

    ASSERT_EQ(data->CmdToXId(kImageXId, 1, 7), 1);
    EXPECT_EQ(Offset(data), 7);
    EXPECT_TRUE(data->GetUndoBuffer().CanUndo());
    EXPECT_TRUE(data->IsDirty());

    // Autosave copies the edited evaluation; the copy reads back with the
    // edit in it.
    ASSERT_TRUE(data->HasChangedSinceTemp());
    app.AutoSaveData();
    EXPECT_FALSE(data->HasChangedSinceTemp());
    {
        XData copy(&app, 1, false);
        copy.ApplyStudy(app.GetActiveStudy());
        XLoader reader(data->GetTempName().GetStr(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&copy), XERR_NONE);
        EXPECT_EQ(Offset(&copy), 7);
    }

    // A new evaluation goes to Save Evaluation As.
    nextFile = dir / "plate.vdx";
    ASSERT_TRUE(Iface()->Save(*data));
    EXPECT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(data->GetFullName(), S(dir / "plate.vdx"));
    EXPECT_FALSE(data->IsNewData());
    EXPECT_FALSE(data->IsDirty());
    EXPECT_TRUE(data->IsSigned());
    EXPECT_TRUE(data->IsVerified());
    EXPECT_EQ(data->GetFileAccess(), 515);
    EXPECT_EQ(accessFile(S(dir / "plate.vdx"), 3), XERR_INUSE) << "the open evaluation is locked";
    EXPECT_TRUE(OpensslVerifies(dir / "plate.vdx", TestKeys(0).publicHex, keys.Path()));
    EXPECT_EQ(Bytes(dir / "plate.txt"), "7\n") << "the automatic export of the save";

    delete data;
    EXPECT_EQ(accessFile(S(dir / "plate.vdx"), 3), XERR_NONE) << "closing releases the lock";

    ASSERT_TRUE(Open(dir / "plate.vdx")) << ::testing::PrintToString(messages);
    data = Only();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->IsLoaded());
    EXPECT_FALSE(data->IsNewData());
    EXPECT_TRUE(data->IsSigned());
    EXPECT_TRUE(data->IsVerified());
    EXPECT_EQ(Offset(data), 7);
    EXPECT_EQ(data->CmdToXId(kImageXId, 4, 0), 14) << "the image is read from its file";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FilesFlowTest, SecondSaveKeepsBackupWhichOpensReadOnly)
{
    XData* data = SavedGel();
    ASSERT_TRUE(data);
    data->CmdToXId(kImageXId, 1, 1);
    ASSERT_TRUE(Iface()->Save(*data)) << "signed and named: saved over its file";
    EXPECT_EQ(fileDialogs.size(), 1u);
    EXPECT_TRUE(Exists(dir / "gel.vd~"));
    delete data;

    ASSERT_TRUE(Open(dir / "gel.vd~"));
    data = Only();
    ASSERT_TRUE(data);
    EXPECT_EQ(Offset(data), 1) << "the backup holds the first version";
    EXPECT_FALSE(data->HasFileAccess(0x2)) << "a backup is never opened for writing";
    EXPECT_EQ(accessFile(S(dir / "gel.vd~"), 3), XERR_NONE);
    // Saving asks for a new name; No saves nothing and is no failure.
    messageAnswer = SV::RET_NO;
    const std::string before = Bytes(dir / "gel.vd~");
    EXPECT_TRUE(Iface()->Save(*data));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("is opened read only"), std::string::npos) << messages[0];
    EXPECT_EQ(Bytes(dir / "gel.vd~"), before);
}

// Regression: saving an evaluation under the name of its own image (or of
// any file that is no evaluation) replaced that file once the question was
// answered Yes. The saving steps refuse, whatever a dialog let through.
TEST_F(FilesFlowTest, AnEvaluationIsNeverSavedOverAFileThatIsNoEvaluation)
{
    XData* data = SavedGel();
    ASSERT_TRUE(data);
    const std::string image = Bytes(dir / "gel.tim");
    WriteBytes(dir / "notes.vdx", "my notes");
    messageAnswer = SV::RET_YES;
    for (const std::string& target : {dir / "gel.tim", dir / "notes.vdx"}) {
        messages.clear();
        nextFile = target;
        EXPECT_FALSE(Iface()->SaveEvaluationAs(*data)) << target;
        ASSERT_FALSE(messages.empty()) << target;
        EXPECT_NE(messages.back().find("is not an evaluation file"), std::string::npos)
            << messages.back();
        EXPECT_EQ(data->GetFullName(), S(dir / "gel.vdx")) << "the evaluation keeps its name";
    }
    EXPECT_EQ(Bytes(dir / "gel.tim"), image);
    EXPECT_EQ(Bytes(dir / "notes.vdx"), "my notes");
    // Over an evaluation it is saved as before.
    messages.clear();
    nextFile = dir / "copy.vdx";
    ASSERT_TRUE(Iface()->SaveEvaluationAs(*data));
    nextFile = dir / "gel.vdx";
    EXPECT_TRUE(Iface()->SaveEvaluationAs(*data)) << (messages.empty() ? "" : messages.back());
}

TEST_F(FilesFlowTest, OpeningAnEvaluatedImageOffersItsEvaluations)
{
    // "Open Evaluation" loads the chosen evaluation, "Further Evaluation"
    // starts a new one on the image, Cancel opens nothing and says nothing.
    WriteImage(dir / "blot.tim", {9});
    ASSERT_TRUE(Open(dir / "blot.tim"));
    Only()->CmdToXId(kImageXId, 1, 4);
    nextFile = dir / "blot.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    EXPECT_EQ(OpenSaveXDataInterface::FindEvaluationFiles(S(dir / "blot.tim"), 0, 0),
              std::vector<SV::String>{S("blot.vdx")});
    EXPECT_TRUE(OpenSaveXDataInterface::FindEvaluationFiles(S(dir / "gel.tim"), 0, 0).empty());

    const std::pair<int, bool> cases[] = {{2, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        const int button = c.first;
        const bool loaded = c.second;
        SCOPED_TRACE(button);
        std::vector<std::string> listed;
        onDialog = [&](SV::ModalDialog& d) {
            auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
            if (list)
                for (uint16_t i = 0; i < list->GetEntryCount(); ++i)
                    listed.push_back(list->GetEntry(i).StdString());
            if (button == 0)
                d.PressButton(SV::RSC_CANCELBUTTON, 1);
            else
                d.PressButton(SV::RSC_PUSHBUTTON, uint16_t(button));
        };
        dialogs.clear();
        const bool result = Open(dir / "blot.tim");
        EXPECT_EQ(dialogs, std::vector<std::string>{"Open Image"});
        EXPECT_EQ(listed, std::vector<std::string>{"blot.vdx"});
        if (button == 0) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(app.GetXDataList().empty());
        } else {
            ASSERT_TRUE(Only());
            EXPECT_EQ(Only()->IsLoaded(), loaded);
            EXPECT_EQ(Offset(Only()), loaded ? 4 : 0);
            delete Only();
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FilesFlowTest, DocumentImportAndExportGoThroughItsFormats)
{
    WriteImage(dir / "dish.tim", {2, 2});
    ASSERT_TRUE(Open(dir / "dish.tim"));
    XData* data = Only();
    XAppExtension* doc = app.GetXDocList()->XExtAtIdentifier(S("Test Image"));
    ASSERT_TRUE(doc);
    WriteBytes(dir / "in.tof", "12\n");
    nextFile = dir / "in.tof";
    EXPECT_TRUE(ImportDocDataCommand(*data, doc, doc->GetFirstMenuId()).Do());
    EXPECT_EQ(Offset(data), 12);
    nextFile = dir / "out.tof";
    EXPECT_TRUE(ExportDocDataCommand(*data, doc, doc->GetFirstMenuId()).Do());
    EXPECT_EQ(Bytes(dir / "out.tof"), "12\n");
    ASSERT_EQ(fileDialogs.size(), 2u);
    EXPECT_EQ(fileDialogs[0].rfind("Test Image Import", 0), 0u) << fileDialogs[0];
    // A cancelled dialog is a refusal.
    EXPECT_FALSE(ExportDocDataCommand(*data, doc, doc->GetFirstMenuId()).Do());
}

TEST(FilesOpenSave, FileTypesByFilterOrExtension)
{
    struct Case
    {
        const char* filter;
        const char* file;
        bool evaluation, backup, array, arrayBackup;
    } cases[] = {
        {"VEXA Data Format", "/a/b.tif", true, false, false, false},
        {"vexa data format", "/a/b", true, false, false, false},
        {"", "/a/B.VDX", true, false, false, false},
        {"", "/a/b.vd~", false, true, false, false},
        {"VEXA Backup Files", "/a/b.vdx", true, true, false, false},
        {"", "/a/b.ary", false, false, true, false},
        {"Backup Array Compare", "/a/b", false, false, false, true},
        {"", "/a.vdx/b.tif", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.file);
        EXPECT_EQ(OpenSaveXDataInterface::IsVexaEvaluation(c.filter, c.file), c.evaluation);
        EXPECT_EQ(OpenSaveXDataInterface::IsVexaBackup(c.filter, c.file), c.backup);
        EXPECT_EQ(OpenSaveXDataInterface::IsArrayEvaluation(c.filter, c.file), c.array);
        EXPECT_EQ(OpenSaveXDataInterface::IsArrayBackup(c.filter, c.file), c.arrayBackup);
    }
}

TEST(FilesOpenSave, OverwriteQuestionsNameWhatExists)
{
    Folder dir;
    const std::string image = dir / "i.tif", evaluation = dir / "i.vdx", other = dir / "o.tif";
    auto make = [](const std::string& p) { WriteBytes(p, "x"); };
    auto gone = [](const std::string& p) { std::remove(p.c_str()); };
    struct Case
    {
        bool image, evaluation;
        const char* chosen; // "image" or "evaluation"
        unsigned short saveAsStyle;
        const char* saveAsText;
    } cases[] = {
        {false, false, "image", 0, ""},
        {false, true, "image", 0x2040, "Evaluation file already exists."},
        {true, true, "image", 0x2040, "Both evaluation and image files already exist."},
        {true, false, "image", 0x2040, "Image file already exists."},
        {true, true, "evaluation", 0x2040, "Image file already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.image ? " image" : "") +
                     (c.evaluation ? " evaluation" : ""));
        c.image ? make(image) : gone(image);
        c.evaluation ? make(evaluation) : gone(evaluation);
        SV::String text = "prefix ";
        const std::string chosen = std::string(c.chosen) == "image" ? image : evaluation;
        EXPECT_EQ(OpenSaveXDataInterface::LocalSaveAsOverwriteMsg(text, S(chosen), S(image),
                                                                  S(evaluation)),
                  c.saveAsStyle);
        if (c.saveAsStyle)
            EXPECT_EQ(text.StdString().find(c.saveAsText), 7u) << text.StdString();
        else
            EXPECT_EQ(text.StdString(), "prefix ");
    }

    // Export: both existing is refused with OK only, which is never Yes.
    make(image);
    make(evaluation);
    SV::String text;
    EXPECT_EQ(OpenSaveXDataInterface::LocalExportOverwriteMsg(text, S(other), S(image)), 16);
    EXPECT_NE(text.StdString().find("Please choose a different file name!"), std::string::npos);
    text = SV::String();
    EXPECT_EQ(OpenSaveXDataInterface::LocalExportOverwriteMsg(text, S(image), S(image)), 0x2040)
        << "the image itself chosen: only the evaluation of that name is asked about";
    EXPECT_NE(text.StdString().find("There is already an evaluation file"), std::string::npos);

    text = "replaced";
    EXPECT_EQ(OpenSaveXDataInterface::LocalEvaluationOverwriteMsg(text, S(evaluation)), 0x2040);
    EXPECT_EQ(text.StdString(), "Evaluation file '" + evaluation +
                                    "' already exists.\n\nOverwrite existing evaluation file?");
    gone(evaluation);
    EXPECT_EQ(OpenSaveXDataInterface::LocalEvaluationOverwriteMsg(text, S(evaluation)), 0);
}

TEST_F(FilesFlowTest, UnsignedEvaluationAsksBeforeItIsSavedSigned)
{
    // An evaluation from a file without signature: Save shows the warning
    // with the file's path; Cancel writes nothing, "Save Evaluation As"
    // goes to the name dialog, "Save Evaluation" overwrites it signed.
    WriteImage(dir / "old.tim", {5});
    ASSERT_TRUE(Open(dir / "old.tim"));
    nextFile = dir / "old.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    std::string bytes = Bytes(dir / "old.vdx");
    bytes.replace(8, 4, std::string(4, '\0')); // no signature block any more
    WriteBytes(dir / "old.vdx", bytes);
    std::remove((dir / "old.vd~").c_str());

    ASSERT_TRUE(Open(dir / "old.vdx"));
    XData* data = Only();
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->IsSigned());
    EXPECT_FALSE(data->IsVerified());

    struct Case
    {
        int button; // 0 Cancel, 1 Save Evaluation, 2 Save Evaluation As
        bool result;
        bool signedAfter;
        size_t fileDialogs;
    } cases[] = {{0, false, false, 0}, {2, false, false, 1}, {1, true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string text;
        onDialog = [&](SV::ModalDialog& d) {
            if (auto* t = d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 1))
                text = t->GetText().StdString();
            if (c.button == 0)
                d.PressButton(SV::RSC_CANCELBUTTON, 1);
            else
                d.PressButton(SV::RSC_PUSHBUTTON, uint16_t(c.button));
        };
        dialogs.clear();
        fileDialogs.clear();
        EXPECT_EQ(Iface()->Save(*data), c.result);
        EXPECT_EQ(dialogs, std::vector<std::string>{"Save Evaluation: old.vdx"});
        EXPECT_EQ(text, "Evaluation data '" + dir / "old.vdx" +
                            "' are not yet signed by Vexa.\n\nWhen saved the former Vexa "
                            "version can not load the data file anymore. Use 'Save Evaluation "
                            "As'  to store the data set beside this loaded data file.");
        EXPECT_EQ(fileDialogs.size(), c.fileDialogs);
        EXPECT_EQ(data->IsSigned(), c.signedAfter);
        EXPECT_EQ(Exists(dir / "old.vd~"), c.signedAfter) << "written only when saved";
    }
    XLoader reader((dir / "old.vdx").c_str(), XLOAD_LOAD);
    EXPECT_TRUE(SigningKeys().Verify(reader));
}

TEST_F(FilesFlowTest, FileInUseOpensReadOnlyWhenTheUserAgrees)
{
    WriteImage(dir / "spot.tim", {1});
    ASSERT_TRUE(Open(dir / "spot.tim"));
    nextFile = dir / "spot.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    ASSERT_EQ(app.GetXDataList().size(), 1u);

    delete Only();

    // Another holder keeps the file for writing (as another program's open
    // evaluation does): an open asks; No opens nothing and says nothing
    // more, Yes opens it without write access.
    const int holder = openFile(S(dir / "spot.vdx"), 0x203);
    ASSERT_GE(holder, 0);
    messageAnswer = SV::RET_NO;
    EXPECT_FALSE(Open(dir / "spot.vdx"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Write access denied for file\n" + dir / "spot.vdx" +
                               "\n\nOpen file in read only mode?");
    EXPECT_TRUE(app.GetXDataList().empty());
    messageAnswer = SV::RET_YES;
    EXPECT_TRUE(Open(dir / "spot.vdx"));
    ASSERT_EQ(app.GetXDataList().size(), 1u);
    XData* second = app.GetXDataList().back();
    EXPECT_EQ(second->GetFileAccess(), 1);
    EXPECT_TRUE(second->IsVerified());
    EXPECT_EQ(closeFile(holder), XERR_NONE);
}

// Regression: "Open Evaluation" offered for an image whose evaluation file
// is write-protected or in use asked about the image ("Write access denied
// for file ...spot.tim"), or refused it, and a Yes offered the evaluations
// again. The question names the evaluation, and Yes opens it read only, as
// opening the evaluation by its own name does.
TEST_F(FilesFlowTest, AnEvaluationChosenForAnImageOpensReadOnlyWhenTheUserAgrees)
{
    WriteImage(dir / "spot.tim", {1});
    ASSERT_TRUE(Open(dir / "spot.tim"));
    Only()->CmdToXId(kImageXId, 1, 6);
    nextFile = dir / "spot.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    const int holder = openFile(S(dir / "spot.vdx"), 0x203);
    ASSERT_GE(holder, 0);
    onDialog = [](SV::ModalDialog& d) { d.PressButton(SV::RSC_PUSHBUTTON, 2); };
    for (short answer : {SV::RET_NO, SV::RET_YES}) {
        SCOPED_TRACE(answer);
        messages.clear();
        dialogs.clear();
        messageAnswer = answer;
        EXPECT_EQ(Open(dir / "spot.tim"), answer == SV::RET_YES);
        EXPECT_EQ(dialogs, std::vector<std::string>{"Open Image"}) << "offered once";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Write access denied for file\n" + dir / "spot.vdx" +
                                   "\n\nOpen file in read only mode?");
    }
    XData* data = Only();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetFullName(), S(dir / "spot.vdx"));
    EXPECT_TRUE(data->IsLoaded());
    EXPECT_EQ(Offset(data), 6);
    EXPECT_EQ(data->GetFileAccess(), 1);
    EXPECT_EQ(closeFile(holder), XERR_NONE);
}

// Regression: opening an evaluation that this program has open already
// asked "Write access denied ... Open file in read only mode?" (its own
// lock refused it) and, on Yes, opened it a second time. It comes to the
// front instead, by any name of its file, asking nothing.
TEST_F(FilesFlowTest, OpeningAnOpenEvaluationBringsItToTheFront)
{
    // A main window for the evaluations' windows (as the program has).
    struct MainWindow
    {
        explicit MainWindow(TestXApp& a) : app(a)
        {
            window = new XAppWin();
            app.SetAppWindow(window);
            window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(900, 700));
            window->Show();
        }
        ~MainWindow()
        {
            while (!app.GetXDataList().empty())
                delete app.GetXDataList().back();
            app.SetAppWindow(nullptr);
            delete window;
        }
        TestXApp& app;
        XAppWin* window = nullptr;
    } main(app);
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return main.window->IsActive(); }, 3000));
    WriteImage(dir / "spot.tim", {1});
    WriteImage(dir / "other.tim", {2});
    ASSERT_TRUE(Open(dir / "spot.tim"));
    nextFile = dir / "spot.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    XData* spot = Only();
    ASSERT_TRUE(spot);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "sub"));
    std::filesystem::create_symlink(dir / "spot.vdx", dir / "link.vdx");
    const std::string names[] = {dir / "spot.vdx", dir / "sub/../spot.vdx", dir / "link.vdx"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open(dir / "other.tim"));
        XData* other = app.GetXDataList().back();
        ASSERT_NE(other, spot);
        EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
            [&] {
                return app.GetActiveData() == other &&
                       app.GetActiveWindow() == other->GetDocWindow(other->GetMasterId());
            },
            3000));
        messages.clear();
        messageAnswer = SV::RET_YES;
        EXPECT_TRUE(Open(name));
        EXPECT_TRUE(messages.empty()) << messages.front();
        ASSERT_EQ(app.GetXDataList().size(), 2u) << "no second copy";
        EXPECT_TRUE(
            SV::TestSupport::ProcessEventsUntil([&] { return app.GetActiveData() == spot; }, 3000));
        XDocWin* window = spot->GetDocWindow(spot->GetMasterId());
        ASSERT_TRUE(window);
        EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
            [&] { return app.GetActiveWindow() == window; }, 3000));
        EXPECT_EQ(spot->GetFileAccess(), 0x203) << "still the writable one";
        delete other;
    }

    // Regression: an image opened twice became two evaluations of one file.
    // Open as a new evaluation it comes to the front, as does an open
    // evaluation chosen through its image ("Open Evaluation"); "Further
    // Evaluation" on a saved one still starts another.
    ASSERT_TRUE(Open(dir / "other.tim"));
    XData* other = app.GetXDataList().back();
    struct Case
    {
        std::string file;
        int button; // of the image's evaluations; 0 none shown
        XData* front;
        size_t open;
    };
    const Case cases[] = {
        {dir / "other.tim", 0, other, 2},
        {dir / "spot.tim", 2, spot, 2},
        {dir / "spot.tim", 1, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.button));
        XData* away = c.front == spot ? other : spot;
        ASSERT_TRUE(Open(away == spot ? dir / "spot.vdx" : dir / "other.tim"));
        ASSERT_TRUE(
            SV::TestSupport::ProcessEventsUntil([&] { return app.GetActiveData() == away; }, 3000));
        dialogs.clear();
        messages.clear();
        onDialog = [&](SV::ModalDialog& d) { d.PressButton(SV::RSC_PUSHBUTTON, c.button); };
        Open(c.file);
        EXPECT_EQ(dialogs.size(), c.button ? 1u : 0u);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(app.GetXDataList().size(), c.open);
        if (c.front) {
            XDocWin* window = c.front->GetDocWindow(c.front->GetMasterId());
            ASSERT_TRUE(window);
            EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
                [&] { return app.GetActiveData() == c.front && app.GetActiveWindow() == window; },
                3000));
        }
    }
}

TEST_F(FilesFlowTest, BadFilesAreReportedAndOpenNothing)
{
    // An unknown format, a missing file and an evaluation whose signed
    // bytes were changed: the error box names the file, no evaluation
    // stays open.
    WriteBytes(dir / "notes.txt", "hello");
    WriteImage(dir / "cut.tim", {4, 4});
    ASSERT_TRUE(Open(dir / "cut.tim"));
    Only()->CmdToXId(kImageXId, 1, 3);
    nextFile = dir / "cut.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    std::string bytes = Bytes(dir / "cut.vdx");
    bytes[40] = char(bytes[40] ^ 0x01);
    WriteBytes(dir / "cut.vdx", bytes);

    struct Case
    {
        std::string file;
        std::string text;
    } cases[] = {
        {dir / "notes.txt", "Bad format of file " + dir / "notes.txt"},
        {dir / "gone.vdx", "Cannot find " + dir / "gone.vdx"},
        {dir / "cut.vdx", "Signature verification failed for file\n" + dir / "cut.vdx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        EXPECT_FALSE(Open(c.file));
        EXPECT_TRUE(app.GetXDataList().empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.text), std::string::npos) << messages[0];
    }
}

// A part that keeps a file of its own beside the evaluation and cannot
// read it fails the open: the message names that file, not the
// evaluation, which exists.
TEST_F(FilesFlowTest, AFailedPartOfAnEvaluationNamesItsOwnFile)
{
    WriteImage(dir / "with.tim", {4, 4});
    ASSERT_TRUE(Open(dir / "with.tim"));
    ASSERT_EQ(Only()->CmdToXId(kImageXId, 5, 0), 1);
    nextFile = dir / "with.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    WriteBytes(dir / "with.vdx.cmp", "companion");
    messages.clear();
    ASSERT_TRUE(Open(dir / "with.vdx")) << ::testing::PrintToString(messages);
    delete Only();
    ASSERT_EQ(std::remove((dir / "with.vdx.cmp").c_str()), 0);
    messages.clear();
    EXPECT_FALSE(Open(dir / "with.vdx"));
    EXPECT_TRUE(app.GetXDataList().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find " + dir / "with.vdx.cmp") << messages[0];
    // A failure of the evaluation file itself still names it.
    messages.clear();
    EXPECT_FALSE(Open(dir / "gone.vdx"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find " + dir / "gone.vdx") << messages[0];
}

TEST_F(FilesFlowTest, ImageNamedUnderTheEvaluationFiltersOpensAsTheImage)
{
    // The open dialog starts on "VEXA Data Format": an image name typed
    // there arrives with that filter and used to be read as an evaluation
    // ("Bad format of file"). An evaluation under another name keeps
    // opening as one; a file that is neither keeps the evaluation's error.
    WriteImage(dir / "blot.tim", {2, 7, 1});
    WriteImage(dir / "first.tim", {5});
    ASSERT_TRUE(Open(dir / "first.tim"));
    nextFile = dir / "first.vdx";
    ASSERT_TRUE(Iface()->Save(*Only()));
    delete Only();
    WriteBytes(dir / "kept.tim", Bytes(dir / "first.vdx"));
    WriteBytes(dir / "notes.txt", "hello");

    struct Case
    {
        std::string file;
        const char* filter;
        bool opens;
        bool loaded;       // read as an evaluation
        std::string error; // the message of a refusal
    } cases[] = {
        {dir / "blot.tim", "VEXA Data Format", true, false, ""},
        {dir / "blot.tim", "vexa data format", true, false, ""},
        {dir / "blot.tim", "VEXA Backup Files", true, false, ""},
        {dir / "kept.tim", "VEXA Data Format", true, true, ""},
        {dir / "notes.txt", "VEXA Data Format", false, false,
         "Error reading file " + dir / "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.filter);
        messages.clear();
        EXPECT_EQ(Iface()->OpenOneFile(S(c.file), SV::String(c.filter), 515), c.opens)
            << ::testing::PrintToString(messages);
        if (!c.opens) {
            EXPECT_TRUE(app.GetXDataList().empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.error), std::string::npos) << messages[0];
            continue;
        }
        XData* data = Only();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->IsLoaded(), c.loaded);
        if (!c.loaded) {
            EXPECT_TRUE(data->IsNewData());
            EXPECT_EQ(data->GetRawDataName(), S(c.file));
            EXPECT_TRUE(data->GetRawDataFormat().IsEmpty()) << "the format is the file's own";
            EXPECT_EQ(data->CmdToXId(kImageXId, 3, 0), 3) << "the image's values are read";
        }
        delete data;
    }
}

TEST_F(FilesFlowTest, NewEvaluationCommandStartsAgainOnTheSameImage)
{
    WriteImage(dir / "lane.tim", {8, 9});
    ASSERT_TRUE(Open(dir / "lane.tim"));
    XData* data = Only();
    data->CmdToXId(kImageXId, 1, 6);
    app.allowClose = false;
    EXPECT_FALSE(NewXDataCommand(*data));
    EXPECT_EQ(Offset(data), 6) << "refused: nothing changes";
    app.allowClose = true;
    EXPECT_TRUE(NewXDataCommand(*data));
    EXPECT_EQ(app.closeAsked.size(), 2u);
    EXPECT_EQ(Offset(data), 0);
    EXPECT_TRUE(data->IsNewData());
    EXPECT_EQ(data->CmdToXId(kImageXId, 4, 0), 17) << "the image stays";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

TEST_F(FilesFlowTest, TemplateCarriesTheStudyDataIntoAnotherEvaluation)
{
    WriteImage(dir / "a.tim", {1});
    WriteImage(dir / "b.tim", {2});
    ASSERT_TRUE(Open(dir / "a.tim"));
    XData* source = Only();
    source->CmdToXId(kImageXId, 1, 11);
    ASSERT_TRUE(ExportXDataCommand(*source, S(dir / "a.vtf")).Do());
    delete source;
    ASSERT_TRUE(Open(dir / "b.tim"));
    XData* target = Only();
    ASSERT_TRUE(target);
    Study* study = app.GetActiveStudy();
    ASSERT_TRUE(study);
    EXPECT_TRUE(ImportXDataCommand(*target, S(dir / "a.vtf"), study, study->GetName()).Do());
    EXPECT_EQ(Offset(target), 11);
    EXPECT_EQ(target->CmdToXId(kImageXId, 4, 0), 2) << "the image is the target's own";

    Study other;
    other.SetName(S("Colony Counting"));
    other.SetUniqueId(2500);
    other.SetFamilyId(2500);
    messages.clear();
    EXPECT_FALSE(ImportXDataCommand(*target, S(dir / "a.vtf"), &other, other.GetName()).Do());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Template file\n" + dir / "a.vtf" +
                               "\ndoesn't contain Colony Counting evaluation data.");
}

TEST(FilesOpenSave, InterfaceFromALibraryFactory)
{
    // The factory's object keeps its library; a missing library or factory
    // gives none.
    const SV::String library = S(TestXApp::BinFolder() + "/xtestdoc510.so");
    SmartLoadableFromLibrary<OpenSaveXDataInterface> iface(
        OpenSaveXDataInterface::Create(library, "no save as", "XCreateTestOpenSave"));
    ASSERT_TRUE(iface);
    EXPECT_TRUE(iface->GetLibrary().IsValid());
    EXPECT_TRUE(iface->CanOpen());
    EXPECT_FALSE(iface->CanSaveAs());
    EXPECT_TRUE(iface->CanExport());
    EXPECT_EQ(iface->GetCount(), 1);
    EXPECT_FALSE(OpenSaveXDataInterface::Create(library, "", "NoSuchFactory"));
    EXPECT_FALSE(
        OpenSaveXDataInterface::Create(S("/nonexistent/none.so"), "", "XCreateTestOpenSave"));
}

TEST_F(FilesFlowTest, SelectionDialogsListTheirEntriesAndTakeADoubleClick)
{
    // The evaluations of an image, the first one selected; the stored
    // studies, the current one selected; a double click chooses.
    auto evaluations =
        DlgSelectEvaluation::Create(nullptr, S("/lab/gel.tif"), {S("gel.vdx"), S("gel-2.vdx")});
    ASSERT_TRUE(evaluations);
    EXPECT_EQ(evaluations->GetText().StdString(), "Open Image");
    EXPECT_EQ(evaluations->GetList().GetEntryCount(), 2);
    EXPECT_EQ(evaluations->GetSelectedName(), S("gel.vdx"));
    onDialog = [](SV::ModalDialog& d) {
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        ASSERT_TRUE(list);
        list->SelectEntryPos(1);
        list->DoubleClick();
    };
    EXPECT_EQ(evaluations->Execute(), 2);
    EXPECT_EQ(evaluations->GetSelectedName(), S("gel-2.vdx"));
    auto* image = evaluations->GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetText().StdString(), "Image /lab/gel.tif\nis already evaluated.");

    XData data(&app, 1, true);
    data.SetDataName(S("/lab/two.vdx"));
    for (uint16_t id : {1000, 1010}) {
        auto* entry = new StudyInfo();
        entry->SetName(S(id == 1000 ? "Test Study" : "Other Study"));
        entry->SetUniqueId(id);
        entry->SetFamilyId(id);
        entry->SetLoadTag(short(id));
        data.GetStudyInfo().AddEntry(entry);
    }
    data.GetStudyInfo().SetCurrentStudy(1010, 1010, 1010);
    auto studies = DlgSelectDataStudy::Create(nullptr, data);
    ASSERT_TRUE(studies);
    EXPECT_EQ(studies->GetText().StdString(), "Load Evaluation Data: two.vdx");
    EXPECT_EQ(studies->GetList().GetEntryCount(), 2);
    EXPECT_EQ(studies->GetSelectedName(), S("Other Study"));
    onDialog = [](SV::ModalDialog& d) {
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        ASSERT_TRUE(list);
        list->SelectEntryPos(0);
        list->DoubleClick();
    };
    EXPECT_EQ(studies->Execute(), 1);
    EXPECT_EQ(studies->GetSelectedName(), S("Test Study"));
}

TEST(FilesOpenSave, EvaluationsOfAnImageAreFoundByTheStoredImageName)
{
    // The stored name is compared by its file name without regard to
    // case, whatever folder or separator it was written with; damaged
    // files in the folder are passed over; the result is in folder order.
    Folder dir, keys;
    InstallKeys(keys.Path(), TestKeys(0));
    SigningFolder signing(keys.Path());
    SV::TestSupport::EnsureApplication();
    const std::pair<const char*, const char*> stored[] = {
        {"a-windows.vdx", "C:\\scans\\PLATE.TIM"},
        {"b-elsewhere.vdx", "/other/folder/plate.tim"},
        {"c-other-image.vdx", "/lab/plate.tif"},
        {"d-no-image.vdx", ""},
    };
    for (auto [file, raw] : stored) {
        Evaluation e;
        e.data.SetRawDataName(S(raw));
        ASSERT_TRUE(SaveXDataCommand(e.data, S(dir / file), SV::String()).Do());
    }
    WriteBytes(dir / "broken.vdx", "II\x0c");
    EXPECT_EQ(OpenSaveXDataInterface::FindEvaluationFiles(S(dir / "plate.tim"), 0, 0),
              (std::vector<SV::String>{S("a-windows.vdx"), S("b-elsewhere.vdx")}));
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

// An evaluation whose signature was taken off (the header's pointer to it
// zeroed) no longer opens silently as unsigned: the open warns that changes
// to it cannot be detected, and File > Information says so too.
TEST_F(FilesFlowTest, AnEvaluationWithoutASignatureOpensWithAWarning)
{
    WriteImage(dir / "plate.tim", {3, 1, 4});
    ASSERT_TRUE(Open(dir / "plate.tim"));
    XData* data = Only();
    ASSERT_TRUE(data);
    nextFile = dir / "plate.vdx";
    ASSERT_TRUE(Iface()->Save(*data));
    delete data;
    std::string bytes = Bytes(dir / "plate.vdx");
    for (size_t at = 8; at < 12; ++at)
        bytes[at] = 0;
    WriteBytes(dir / "plate.vdx", bytes);
    messages.clear();
    ASSERT_TRUE(Open(dir / "plate.vdx"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The evaluation\n" + dir / "plate.vdx" +
                               "\nis not signed: changes made to it outside the program cannot be "
                               "detected.");
    data = Only();
    ASSERT_TRUE(data);
    PropertyList info;
    data->AddProperties(info, XData::PROP_SIGNATURE);
    EXPECT_NE(info.GetComment().StdString().find(XData::NOT_SIGNED_TEXT), std::string::npos)
        << info.GetComment().StdString();
}

} // namespace VEXA_UNITY_ID
} // namespace
