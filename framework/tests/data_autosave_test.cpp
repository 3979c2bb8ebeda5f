// Autosave: the timer only posts a message to the main window; the pass
// writes a temporary copy of every evaluation changed since its last copy,
// stops at the first failure and is skipped while a modal dialog runs. A
// copy names the evaluation it copies, takes its place when it is
// recovered, and goes when the evaluation is saved.

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/sysdepen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

off_t FileSize(const SV::String& file)
{
    struct stat st;
    return ::stat(file.GetStr(), &st) == 0 ? st.st_size : -1;
}

// The number part 10 holds in an evaluation file, -1 when it cannot be read.
int32_t ReadNumber(DocumentsApp& app, const SV::String& file)
{
    XData copy(&app, 1, false);
    copy.ApplyStudy(app.GetActiveStudy());
    XLoader reader(file.GetStr(), XLOAD_LOAD);
    if (reader.Read(&copy) != XERR_NONE) return -1;
    auto* part = dynamic_cast<NumberPart*>(copy.GetDocData(10));
    return part ? part->value : -1;
}

class AutoSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.AddDocument(10, "Image");
        study = app.AddStudy("One", 1000, 1000, 3000, 0, {});
        study->SetLoadTag(1000);
        app.SetActiveStudy(study);
    }
    XData* Changed(int32_t value)
    {
        auto* data = new XData(&app, 1, true);
        data->SetMasterId(10);
        (void)app.CreateMissingDocData(*data);
        dynamic_cast<NumberPart*>(data->GetDocData(10))->Set(value);
        return data;
    }

    DocumentsApp app;
    Study* study = nullptr;
};

TEST_F(AutoSaveTest, WithoutEvaluationsThePassSucceeds)
{
    app.AutoSaveData();
    EXPECT_EQ(app.Status(), SV::String("Autosave succeeds"));
}

TEST_F(AutoSaveTest, NewEvaluationIsCopiedAndAnUnchangedOneIsNot)
{
    XData* data = Changed(42);
    ASSERT_FALSE(data->GetTempName().IsEmpty());
    EXPECT_EQ(FileSize(data->GetTempName()), -1) << "no empty copy before the first autosave";
    app.AutoSaveData();
    EXPECT_EQ(app.Status(), SV::String("Autosave succeeds"));
    EXPECT_GT(FileSize(data->GetTempName()), 0);
    EXPECT_FALSE(data->HasChangedSinceTemp());
    EXPECT_EQ(ReadNumber(app, data->GetTempName()), 42);

    // Unchanged since its copy: the next pass leaves the copy alone.
    ASSERT_EQ(::truncate(data->GetTempName().GetStr(), 0), 0);
    app.AutoSaveData();
    EXPECT_EQ(FileSize(data->GetTempName()), 0);
    EXPECT_EQ(app.Status(), SV::String("Autosave succeeds"));
}

TEST_F(AutoSaveTest, CopiesArePrivateToTheUser)
{
    XData* data = Changed(7);
    app.AutoSaveData();
    struct stat st;
    ASSERT_EQ(::stat(data->GetTempName().GetStr(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SV::String folder = SV::DirEntry(data->GetTempName()).GetPath().GetFull();
    ASSERT_EQ(::stat(folder.GetStr(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(AutoSaveTest, FailingCopyStopsThePassAndIsTriedAgain)
{
    XData* first = Changed(1);
    XData* second = Changed(2);
    // The first copy cannot be written: its name is taken by a folder.
    ASSERT_EQ(::mkdir(first->GetTempName().GetStr(), 0700), 0);
    app.AutoSaveData();
    EXPECT_EQ(app.Status(), SV::String("Autosave failed"));
    EXPECT_TRUE(first->HasChangedSinceTemp());
    EXPECT_TRUE(second->HasChangedSinceTemp()) << "the later evaluation is not copied in that pass";
    EXPECT_EQ(FileSize(second->GetTempName()), -1);

    ASSERT_EQ(::rmdir(first->GetTempName().GetStr()), 0);
    app.AutoSaveData();
    EXPECT_EQ(app.Status(), SV::String("Autosave succeeds"));
    EXPECT_FALSE(first->HasChangedSinceTemp());
    EXPECT_EQ(ReadNumber(app, second->GetTempName()), 2);
}

TEST_F(AutoSaveTest, CopyOfASavedEvaluationKeepsTheBlocksOfOtherStudies)
{
    // The copy is made with the evaluation's own file as the old file, so
    // that a recovered copy still holds what other studies wrote.
    Study* two = app.AddStudy("Two", 2000, 2000, 3001, 0, {});
    two->SetLoadTag(2000);
    const char* tmp = std::getenv("TMPDIR");
    const SV::String file((std::string(tmp ? tmp : "/tmp") + "/two-studies.vdx").c_str());
    {
        app.SetActiveStudy(two);
        XData source(&app, 1, false);
        source.ApplyStudy(two);
        (void)app.CreateMissingDocData(source);
        dynamic_cast<NumberPart*>(source.GetDocData(10))->Set(2222);
        XLoader writer(file.GetStr(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&source), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    app.SetActiveStudy(study);
    auto* data = new XData(&app, 1, false);
    data->ClearNew();
    data->SetFullName(file);
    data->ApplyStudy(study);
    ASSERT_EQ(app.LoadXData(data, file), XERR_NONE);
    (void)app.CreateMissingDocData(*data);
    dynamic_cast<NumberPart*>(data->GetDocData(10))->Set(1111);
    app.AutoSaveData();
    ASSERT_EQ(app.Status(), SV::String("Autosave succeeds"));

    EXPECT_EQ(ReadNumber(app, data->GetTempName()), 1111);
    app.SetActiveStudy(two);
    EXPECT_EQ(ReadNumber(app, data->GetTempName()), 2222) << "the other study's block";
    app.SetActiveStudy(study);
}

TEST_F(AutoSaveTest, TimerOnlyPostsTheMessageThatRunsThePass)
{
    app.InstallHook();
    XData* data = Changed(5);
    const uint32_t pending = SV::Sysdepen::GetPendingMessageCount();
    app.GetAutoSaveTimer().Timeout();
    EXPECT_EQ(SV::Sysdepen::GetPendingMessageCount(), pending + 1);
    EXPECT_EQ(FileSize(data->GetTempName()), -1) << "the handler itself writes nothing";
    for (int i = 0; i < 20 && SV::Sysdepen::GetPendingMessageCount() > pending; ++i)
        SV::Application::Reschedule();
    EXPECT_GT(FileSize(data->GetTempName()), 0);
    EXPECT_FALSE(data->HasChangedSinceTemp());
    app.RemoveHook();
}

TEST_F(AutoSaveTest, PassIsSkippedWhileAModalDialogRuns)
{
    XData* data = Changed(9);
    bool enabledDuringDialog = true;
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([&](SV::ModalDialog& dialog) {
        enabledDuringDialog = app.window->IsEnabled();
        app.AutoSaveData();
        dialog.EndDialog(1);
    });
    SV::ModalDialog dialog(app.window);
    dialog.SetText(SV::String("Question"));
    dialog.Execute();
    EXPECT_FALSE(enabledDuringDialog) << "a modal dialog disables the main window";
    EXPECT_EQ(app.Status(), SV::String("Autosave skipped"));
    EXPECT_EQ(FileSize(data->GetTempName()), -1);
    EXPECT_TRUE(app.window->IsEnabled());
    app.AutoSaveData();
    EXPECT_GT(FileSize(data->GetTempName()), 0);
}

TEST_F(AutoSaveTest, TimerIsArmedAgainOnlyWithAtLeastAMinute)
{
    struct Case
    {
        bool on;
        uint32_t timeout;
        bool armed;
    } cases[] = {{true, 60000, true}, {true, 59999, false}, {false, 600000, false}};
    for (const Case& c : cases) {
        app.GetAutoSaveTimer().Stop();
        app.SetAutoSaveOn(c.on);
        app.GetAutoSaveTimer().SetTimeout(c.timeout);
        app.AutoSaveData();
        EXPECT_EQ(app.GetAutoSaveTimer().IsActive(), c.armed) << c.timeout;
    }
    app.GetAutoSaveTimer().Stop();
}

// The file a copy's evaluation was saved in, in the test's temporary folder.
SV::String TestFile(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return SV::String((std::string(tmp ? tmp : "/tmp") + "/" + name).c_str());
}

TEST_F(AutoSaveTest, ACopyNamesItsEvaluationAndTakesItsPlaceWhenRecovered)
{
    // A saved, signed evaluation, a new one of an image, and a saved one
    // whose file went away since: each copy says whose it is, and the
    // evaluation opened from it comes back under that name and state,
    // changed, with the copy as its own temporary copy.
    const SV::String file = TestFile("counted.vdx");
    {
        XData saved(&app, 1, false);
        saved.ApplyStudy(study);
        XLoader writer(file.GetStr(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&saved), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    XData plain;
    ASSERT_EQ(plain.LoadInfo(file), XERR_NONE);
    EXPECT_FALSE(plain.GetCopyOrigin().present) << "only a copy says whose it is";

    struct Case
    {
        const char* what;
        bool saved;
        bool fileGone;
        std::string name; // expected full name after recovery
        bool newData;
    } cases[] = {
        {"saved", true, false, file.StdString(), false},
        {"image", false, false, "/lab/gel.tif", true},
        {"file gone", true, true, TestFile("gone.vdx").StdString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XData* data = Changed(31);
        if (c.saved) {
            data->ClearNew();
            data->SetFullName(c.fileGone ? TestFile("gone.vdx") : file);
            data->SetIsSigned(true);
            data->SetIsVerified(true);
        } else {
            data->SetRawDataName(SV::String("/lab/gel.tif"), false);
        }
        app.AutoSaveData();
        ASSERT_EQ(app.Status(), SV::String("Autosave succeeds"));
        // A crash leaves the copy behind under another name.
        const std::string left = std::string(data->GetTempName().GetStr()) + ".left.vd~";
        std::filesystem::rename(data->GetTempName().GetStr(), left);
        delete data;

        XData info;
        ASSERT_EQ(info.LoadInfo(SV::String(left.c_str())), XERR_NONE);
        ASSERT_TRUE(info.GetCopyOrigin().present);
        EXPECT_EQ(info.GetCopyOrigin().fullName.StdString(),
                  c.saved ? c.name : std::string("/lab/gel.tif"));
        EXPECT_EQ((info.GetCopyOrigin().flags & XData::FLAG_NEW) != 0, !c.saved);

        auto* back = new XData(&app, 1, false);
        back->ApplyStudy(study);
        ASSERT_EQ(app.LoadXData(back, SV::String(left.c_str())), XERR_NONE);
        (void)app.CreateMissingDocData(*back);
        back->TakeOverCopy(SV::String(left.c_str()));
        EXPECT_EQ(back->GetFullName().StdString(), c.name);
        EXPECT_EQ(back->IsNewData(), c.newData);
        EXPECT_EQ(back->IsSigned(), c.saved);
        EXPECT_TRUE(back->IsDirty()) << "what the copy holds was never saved";
        EXPECT_FALSE(back->HasChangedSinceTemp()) << "the copy is up to date";
        EXPECT_EQ(back->GetTempName().StdString(), left);
        EXPECT_EQ(back->HasFileAccess(2), !c.newData) << "its own file locked again";
        EXPECT_EQ(dynamic_cast<NumberPart*>(back->GetDocData(10))->value, 31);
        delete back;
        EXPECT_FALSE(std::filesystem::exists(left)) << "closed unsaved: the copy is discarded";
    }
}

TEST_F(AutoSaveTest, ACopyOfAnEarlierVersionOpensAsANewEvaluationOfItsImage)
{
    // Copies written before they named their evaluation: new data named
    // after its image, never after the copy.
    auto* data = Changed(4);
    data->SetRawDataName(SV::String("/lab/dots.tif"), false);
    const std::string left = TestFile("vexa-earlier.vd~").StdString();
    {
        XLoader writer(left.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(data), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    delete data;
    auto* back = new XData(&app, 1, false);
    back->ApplyStudy(study);
    ASSERT_EQ(app.LoadXData(back, SV::String(left.c_str())), XERR_NONE);
    back->ClearNew();
    back->TakeOverCopy(SV::String(left.c_str()));
    EXPECT_EQ(back->GetFullName(), SV::String("/lab/dots.tif"));
    EXPECT_TRUE(back->IsNewData());
    EXPECT_TRUE(back->IsDirty());
    delete back;
}

TEST_F(AutoSaveTest, SavingEndsTheCopyUntilTheNextChange)
{
    filestest::Folder keys;
    filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(keys.Path());
    XData* data = Changed(12);
    app.AutoSaveData();
    ASSERT_GT(FileSize(data->GetTempName()), 0);
    const SV::String file = TestFile("saved-now.vdx");
    ASSERT_TRUE(SaveXDataCommand(*data, file, SV::String()).Do());
    EXPECT_EQ(FileSize(data->GetTempName()), -1) << "nothing the file lacks";
    EXPECT_FALSE(data->HasChangedSinceTemp());
    app.AutoSaveData();
    EXPECT_EQ(FileSize(data->GetTempName()), -1) << "unchanged since the save";
    dynamic_cast<NumberPart*>(data->GetDocData(10))->Set(13);
    app.AutoSaveData();
    EXPECT_EQ(ReadNumber(app, data->GetTempName()), 13) << "the next change is copied";
    // The parts heard of the save and of both copies, each with its file.
    const auto& written = dynamic_cast<NumberPart*>(data->GetDocData(10))->written;
    using Written = std::vector<std::pair<std::string, XERROR>>;
    const std::string copy = data->GetTempName().StdString();
    EXPECT_EQ(written,
              (Written{{copy, XERR_NONE}, {file.StdString(), XERR_NONE}, {copy, XERR_NONE}}));
}

TEST_F(AutoSaveTest, AnOpenEvaluationHoldsItsCopyUntilItGoes)
{
    // While the evaluation is open its copy may be read but not written
    // by anyone else (a program started beside this one finds it in use);
    // the autosave itself still replaces it, and what ends the copy (a
    // save, closing the evaluation) ends the hold with it.
    filestest::Folder keys;
    filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(keys.Path());
    auto held = [](const SV::String& copy) {
        return accessFile(copy, XFILE_READ | XFILE_WRITE) == XERR_INUSE;
    };
    XData* data = Changed(21);
    app.AutoSaveData();
    const SV::String copy = data->GetTempName();
    ASSERT_GT(FileSize(copy), 0);
    EXPECT_TRUE(held(copy));
    EXPECT_EQ(accessFile(copy, XFILE_READ), XERR_NONE) << "others may read it";

    dynamic_cast<NumberPart*>(data->GetDocData(10))->Set(22);
    app.AutoSaveData();
    EXPECT_EQ(app.Status(), SV::String("Autosave succeeds"))
        << "the hold is no bar to its own copy";
    EXPECT_EQ(ReadNumber(app, copy), 22);
    EXPECT_TRUE(held(copy)) << "held again after the new copy";

    ASSERT_TRUE(SaveXDataCommand(*data, TestFile("held.vdx"), SV::String()).Do());
    EXPECT_EQ(FileSize(copy), -1);
    dynamic_cast<NumberPart*>(data->GetDocData(10))->Set(23);
    app.AutoSaveData();
    EXPECT_TRUE(held(copy)) << "the next copy is held as the first";

    // Recovered: the evaluation opened from a copy left behind holds it.
    const std::string left = std::string(copy.GetStr()) + ".left.vd~";
    data->ReleaseTempCopy();
    std::filesystem::rename(copy.GetStr(), left);
    delete data;
    EXPECT_FALSE(held(SV::String(left.c_str()))) << "left behind: nobody holds it";
    auto* back = new XData(&app, 1, false);
    back->ApplyStudy(study);
    ASSERT_EQ(app.LoadXData(back, SV::String(left.c_str())), XERR_NONE);
    (void)app.CreateMissingDocData(*back);
    back->TakeOverCopy(SV::String(left.c_str()));
    EXPECT_TRUE(held(SV::String(left.c_str())));
    delete back;
    EXPECT_FALSE(std::filesystem::exists(left)) << "closed: the copy goes with the hold";
}

// A document that sets itself up on an evaluation the way a table of
// results does: it writes its units into its part, which marks it changed.
class SettingUpDocument : public TestDocument
{
public:
    using TestDocument::TestDocument;
    void InitData(XData& data, INITDATA_ACCESS access) override
    {
        TestDocument::InitData(data, access);
        if (auto* part = dynamic_cast<NumberPart*>(data.GetDocData(XId()))) part->Set(part->value);
    }
};

TEST_F(AutoSaveTest, SettingUpAnEvaluationFromItsFileChangesNothing)
{
    // Regression: a reopened evaluation took the opening user as its
    // operator and was copied by the next autosave, as if it had been
    // changed; an evaluation initialised as new is the user's from the start.
    auto* document = new SettingUpDocument(30, "Table");
    app.GetXDocList()->Append(document);
    const SV::String file = TestFile("set-up.vdx");
    {
        XData saved(&app, 1, false);
        saved.ApplyStudy(study);
        (void)app.CreateMissingDocData(saved);
        dynamic_cast<NumberPart*>(saved.GetDocData(10))->Set(5);
        XLoader writer(file.GetStr(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&saved), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    app.GetUserInfo().userName = SV::String("ada");
    for (INITDATA_ACCESS access : {INITDATA_LOADED, INITDATA_NEW}) {
        SCOPED_TRACE(int(access));
        auto* data = new XData(&app, 1, false);
        data->ApplyStudy(study);
        ASSERT_EQ(app.LoadXData(data, file), XERR_NONE);
        data->ClearNew();
        const SV::String operatorId = data->GetUserId();
        app.InitData(*data, access);
        EXPECT_FALSE(data->IsDirty());
        if (access == INITDATA_LOADED) {
            EXPECT_FALSE(data->HasChangedSinceTemp()) << "nothing to copy";
            EXPECT_EQ(data->GetUserId(), operatorId) << "the file's operator";
            app.AutoSaveData();
            EXPECT_FALSE(SV::DirEntry(data->GetTempName()).Exists());
        } else {
            EXPECT_EQ(data->GetUserId(), SV::String("ada"));
        }
        delete data;
    }
    app.GetUserInfo().userName = SV::String();
}

// A part that, like the crystallography's coordinate axes, makes something
// of what it reads (a transformation checked and set) through its ordinary
// setter, which marks it changed.
class NormalisingPart : public NumberPart
{
public:
    using NumberPart::NumberPart;
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        NumberPart::Registrate(list, mode, user);
        if (mode == XLOAD_LOAD) Set(value);
    }
};

class NormalisingDocument : public TestDocument
{
public:
    using TestDocument::TestDocument;
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == XId() ? new NormalisingPart(this, xid, data) : nullptr;
    }
};

TEST_F(AutoSaveTest, WhatAPartDoesWhileItIsReadIsNoChange)
{
    // Read from its file, an evaluation keeps the operator who saved it and
    // has nothing to copy, whatever a part marks while it is being read.
    auto* document = new NormalisingDocument(31, "Axes");
    app.GetXDocList()->Append(document);
    const SV::String file = TestFile("read.vdx");
    app.GetUserInfo().userName = SV::String("bob");
    {
        XData saved(&app, 1, false);
        saved.ApplyStudy(study);
        (void)app.CreateMissingDocData(saved);
        dynamic_cast<NumberPart*>(saved.GetDocData(31))->Set(7);
        ASSERT_EQ(saved.GetUserId(), SV::String("bob"));
        XLoader writer(file.GetStr(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&saved), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    app.GetUserInfo().userName = SV::String("ada");
    auto* data = new XData(&app, 1, false);
    data->ApplyStudy(study);
    ASSERT_EQ(app.LoadXData(data, file), XERR_NONE);
    EXPECT_EQ(dynamic_cast<NumberPart*>(data->GetDocData(31))->value, 7);
    EXPECT_EQ(data->GetUserId(), SV::String("bob")) << "read, not changed by ada";
    EXPECT_FALSE(data->HasChangedSinceTemp());
    data->ClearNew();
    app.InitData(*data, INITDATA_LOADED);
    EXPECT_FALSE(data->IsDirty());
    EXPECT_EQ(data->GetUserId(), SV::String("bob"));
    // A change afterwards is the user's.
    dynamic_cast<NumberPart*>(data->GetDocData(31))->Set(8);
    EXPECT_EQ(data->GetUserId(), SV::String("ada"));
    EXPECT_TRUE(data->IsDirty());
    delete data;
    app.GetUserInfo().userName = SV::String();
}

} // namespace VEXA_UNITY_ID
} // namespace
