// Opening and saving evaluations end to end through the test image
// document (module xtestdoc510) and its open/save interface: an image opens
// as a new evaluation, is edited through an undoable command, saved signed
// and locked, closed and opened again verified; existing evaluations of an
// image are offered; backups open read only; the save path follows the
// evaluation's state; document import and export and the overwrite
// questions.

#include "base/persist/file_io.h"
#include "framework/open_save_xdata_interface.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/test_app.h"
#include "framework/x_app_ext_list.h"
#include "framework/x_data.h"
#include "framework/x_document.h"
#include "framework/x_file_commands.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace filestest;

namespace {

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

} // namespace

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
    WriteImage(dir / "gel.tim", {1, 2});
    ASSERT_TRUE(Open(dir / "gel.tim"));
    XData* data = Only();
    ASSERT_TRUE(data);
    data->CmdToXId(kImageXId, 1, 1);
    nextFile = dir / "gel.vdx";
    ASSERT_TRUE(Iface()->Save(*data));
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
    for (auto [button, loaded] : cases) {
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
