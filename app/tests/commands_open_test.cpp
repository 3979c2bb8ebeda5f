// The files that the command line or a later start asks to open, the
// commands without an evaluation and the questions before one closes.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Drives VexaApp's Open event, its menu commands and its questions before closing, with file
// access replaced by a recorder. AppEvent splits the file names and passes those not open yet to
// RecordingOpenSave::Load, which stores one LoadCall per attempt and returns the error a test has
// set. Messages go to a hook that keeps their text and replies with the fixture's answer, so a
// test sets failOn, failingPart, saveResult or answer first, acts, and then compares the recorded
// calls and messages.
struct LoadCall
{
    std::string file;
    std::string filter;
    unsigned short access;
    unsigned short studyId;
};

// Records every load; files whose name contains failOn fail with XERR_OPEN.
class RecordingOpenSave : public OpenSaveXDataInterface
{
public:
    RecordingOpenSave() : OpenSaveXDataInterface(DynamicLibrary()) {}
    bool Open() override { return true; }
    bool OpenOneFile(const SV::String&, const SV::String&, unsigned short) override { return true; }
    bool SaveAs(XData&) override { return true; }
    // Counts the attempt even when saveResult makes it fail, so a test can tell a failed save from
    // one never tried.
    bool Save(XData&) override
    {
        ++saves;
        return saveResult;
    }
    bool SaveEvaluationAs(XData&) override { return true; }
    bool SaveEvaluation(XData&) override { return true; }
    XERROR LoadEvaluation(XData*, const SV::String&, unsigned short, unsigned) override
    {
        return XERR_NONE;
    }
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                unsigned short studyId, unsigned) override
    {
        // Recorded before any failure is decided, so a failing file counts as a call too: "a.vdx"
        // and a failing "b.VD~" give two.
        calls.push_back({file.GetStr(), filter.GetStr(), access, studyId});
        // The check for an empty failOn is needed because find("") succeeds at position 0 and
        // would make every file fail.
        if (!failOn.empty() && std::string(file.GetStr()).find(failOn) != std::string::npos)
            return XERR_OPEN;
        // A part that fails on a file of its own names it, as the audit
        // trail's does.
        if (!failingPart.empty()) {
            // The name has to be set before the error is returned, since the caller builds its
            // message after Load comes back.
            if (XApp* app = XApp::Get()) app->SetLoadErrorFile(SV::String(failingPart.c_str()));
            return XERR_BADDATA;
        }
        return XERR_NONE;
    }

    std::vector<LoadCall> calls;
    std::string failOn;
    std::string failingPart;
    int saves = 0;
    bool saveResult = true;
};

class ProgramCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        app = std::make_unique<VexaApp>();
        app->InitVersion();
        // A plain pointer to the object that the application holds through the smart pointer
        // below. Nothing here deletes it, and it must not be used once TearDown has put an empty
        // interface in its place.
        openSave = new RecordingOpenSave;
        app->SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(openSave));
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            // Read through this when the message appears, so a test can change answer between two
            // calls without installing a new handler.
            return answer;
        });
    }
    void TearDown() override
    {
        app->SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
        app.reset();
    }

    std::unique_ptr<VexaApp> app;
    RecordingOpenSave* openSave = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    short answer = SV::RET_OK;
};

TEST_F(ProgramCommands, OpenEventLoadsByExtensionAndStopsAtTheFirstError)
{
    openSave->failOn = "b.VD~";
    // The names are separated by line breaks and taken in order. The failing one stands in the
    // middle, so both the load before it and the missing one after it can be seen.
    app->AppEvent(SV::String("Open"), SV::String("/d/a.vdx\n/d/b.VD~\n/d/c.tif"));
    ASSERT_EQ(openSave->calls.size(), 2u) << "c.tif is not tried after b.VD~ failed";
    EXPECT_EQ(openSave->calls[0].file, "/d/a.vdx");
    EXPECT_EQ(openSave->calls[0].filter, "VEXA Data Format");
    EXPECT_EQ(openSave->calls[1].filter, "VEXA Backup Files") << "the extension in any case";
    for (const LoadCall& c : openSave->calls) {
        EXPECT_EQ(c.access, 0x203);
        EXPECT_EQ(c.studyId, 901);
    }
    ASSERT_EQ(messages.size(), 1u) << "the failing file is named once";
    EXPECT_NE(messages[0].find("b.VD~"), std::string::npos) << messages[0];

    openSave->calls.clear();
    openSave->failOn.clear();
    app->AppEvent(SV::String("Open"), SV::String("/d/x.TIF\n/d/noext"));
    ASSERT_EQ(openSave->calls.size(), 2u);
    EXPECT_EQ(openSave->calls[0].filter, "") << "the interface finds the format of an image";
    EXPECT_EQ(openSave->calls[1].filter, "");

    openSave->calls.clear();
    // The same file that Open loaded above, so only the event's name can be the reason that
    // nothing is loaded.
    app->AppEvent(SV::String("Print"), SV::String("/d/a.vdx"));
    EXPECT_TRUE(openSave->calls.empty()) << "only Open is handled";
}

// Regression: a double click on an evaluation that is open already read it
// again, and its own lock answered "Access denied ... currently used by
// this or another application". An open file comes to the front instead:
// the evaluation read from it, or the new evaluation of that image.
TEST_F(ProgramCommands, AnOpenThatAPartFailsNamesThePartsFile)
{
    // A swapped or damaged trail beside a double-clicked evaluation: the
    // message names the trail, not the evaluation.
    openSave->failingPart = "/d/gel.vlf";
    // Load fails with XERR_BADDATA after naming gel.vlf, so two names compete for the message; the
    // checks below want the part's name in it and the evaluation's name absent.
    app->AppEvent(SV::String("Open"), SV::String("/d/gel.vdx"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Bad data in file /d/gel.vlf"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("gel.vdx"), std::string::npos) << messages[0];
}

TEST_F(ProgramCommands, OpenEventBringsUpWhatIsOpenAlready)
{
    XData saved(app.get(), 1, false);
    saved.SetFullName(SV::String("/d/a.vdx"));
    // An evaluation counts as new until this call, even when built with false as its last
    // argument. saved thus stands for one read from its file, while fresh stays new and is known
    // only by its image's name.
    saved.ClearNew();
    XData fresh(app.get(), 1, false);
    fresh.SetRawDataName(SV::String("/d/c.tif"));
    ASSERT_TRUE(fresh.IsNewData());
    // For "/d/c.tif\n/d/b.tif" the first name brings fresh to the front and only b.tif is loaded,
    // with fresh still active afterwards. "/d/a.tif" differs from the open "/d/a.vdx" in its
    // extension alone and is loaded as a file of its own.
    const struct
    {
        const char* names;
        XData* front;
        std::vector<std::string> loaded;
    } cases[] = {
        {"/d/a.vdx", &saved, {}},
        {"/d/c.tif\n/d/b.tif", &fresh, {"/d/b.tif"}},
        {"/d/a.tif", nullptr, {"/d/a.tif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        openSave->calls.clear();
        // Cleared for each case, or the evaluation brought up by the case before would still be
        // active and hide a missing activation; the last case expects none at all.
        app->ActivateData(nullptr);
        app->AppEvent(SV::String("Open"), SV::String(c.names));
        std::vector<std::string> loaded;
        for (const LoadCall& call : openSave->calls)
            loaded.push_back(call.file);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(app->GetActiveData(), c.front);
        // messages is not cleared between cases, so one from an earlier case fails here as well.
        // front() is evaluated only when the check fails, hence never on an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    // saved and fresh are destroyed at the end of this test while the application lives on until
    // TearDown, so it must not keep one of them as its active data.
    app->ActivateData(nullptr);
}

TEST_F(ProgramCommands, CommandsWithoutAnActiveEvaluation)
{
    // Having no evaluation does not mean failure for every command: 1106, 1108, 1109 and 1404
    // return false, the other nine return true.
    struct Case
    {
        int id;
        bool result;
    } cases[] = {{1106, false}, {1108, false}, {1109, false}, {1107, true}, {1104, true},
                 {1105, true},  {1110, true},  {1120, true},  {1405, true}, {1122, true},
                 {1406, true},  {1404, false}, {1411, true}};
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(app->AppCommand(c.id), c.result) << c.id;
        EXPECT_TRUE(messages.empty()) << c.id << " asks nothing without an evaluation";
    }
}

TEST_F(ProgramCommands, TheAutomaticExportItemsAreAvailable)
{
    // Without default parameters there is no default setting to show: the
    // command fails without a dialog or a message.
    for (int id : {1411, 1412})
        EXPECT_TRUE(VexaApp::IsCommandAvailable(static_cast<unsigned short>(id))) << id;
    messages.clear();
    // The instance is shared by the whole process, so these checks run only when none exists.
    if (!DefaultParameter::Instance()) {
        EXPECT_FALSE(app->AppCommand(1412));
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ProgramCommands, QuestionBeforeClosingAnEvaluation)
{
    XData data(app.get(), 1, true);
    // Yes closes only if the save succeeds: with saveResult false one save is tried and the
    // evaluation stays open. No closes with no save, Cancel stays open with none.
    struct Case
    {
        short answer;
        bool saveResult;
        bool closes;
        int saves;
    } cases[] = {{SV::RET_YES, true, true, 1},
                 {SV::RET_YES, false, false, 1},
                 {SV::RET_NO, true, true, 0},
                 {SV::RET_CANCEL, true, false, 0}};
    for (const Case& c : cases) {
        messages.clear();
        openSave->saves = 0;
        openSave->saveResult = c.saveResult;
        answer = c.answer;
        // QueryCloseData only gives the decision and leaves the evaluation in place, which is why
        // the same data can serve all four cases and the study change question at the end.
        EXPECT_EQ(app->QueryCloseData(&data), c.closes) << "answer " << c.answer;
        EXPECT_EQ(openSave->saves, c.saves);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("\nis new.\nSave document now?"), std::string::npos)
            << "an image never saved: " << messages[0];
    }
    messages.clear();
    XData clean(app.get(), 1, false);
    clean.ClearNew();
    EXPECT_TRUE(app->QueryCloseData(&clean)) << "an unchanged evaluation closes unasked";
    EXPECT_TRUE(messages.empty());
    // The same evaluation that was asked about above for being new; for a study change being new
    // is not enough to ask.
    EXPECT_TRUE(app->QueryCloseOnStudyChange(&data)) << "unchanged: no question on study change";
    EXPECT_TRUE(messages.empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
