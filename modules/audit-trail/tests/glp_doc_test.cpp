// The audit-trail document and the GxP control: the module's two names,
// the study's settings files and when the document may serve a study, the
// settings written back, the evaluations that get audit-trail data, their
// properties, and the user panel with its two commands.

#include "base/persist/property_list.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_ctl_list.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::Exists;
using filestest::WriteBytes;

// Links the built module by extension name, as a program would, and checks which extension comes
// back. The two valid names are tried in different letter cases; an incomplete or empty name has
// to give XLINK_NOEXTENSION.
TEST(GlpModule, OffersTheDocumentAndTheControlByNameInAnyCase)
{
    TestXApp app;
    Study study;
    study.SetUniqueId(5110);
    VexaTest::TempFolder dir("glp-module");
    study.SetGlpFile(S(dir.Path() + "/2d-densitometry.glp"));
    // The user level is static and has to be set before linking: the module refuses to link while
    // nobody is logged in, as the end of this test shows. Level 1 is the administrator, who is
    // served although the folder holds no settings file.
    XAppExtension::SetUserLevel(1);
    // One name to link. The xid is compared only after a successful link, so the 0 in the failing
    // rows is just a filler.
    struct Case
    {
        const char* name;
        unsigned short code;
        short xid;
    } cases[] = {
        {"Audit Trail", XLINK_OK, 51},   {"audit trail", XLINK_OK, 51},
        {"GxP Control", XLINK_OK, 151},  {"GXP CONTROL", XLINK_OK, 151},
        {"Audit", XLINK_NOEXTENSION, 0}, {"", XLINK_NOEXTENSION, 0},
    };
    const std::string module = TestXApp::BinFolder() + "/vxglp510.so";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(module.c_str(), c.name, &study, ext), c.code);
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr);
            EXPECT_EQ(ext->XId(), c.xid);
            EXPECT_TRUE(ext->IsGlp()) << "linked only through InitGlp";
        }
        DeleteExtension(ext);
    }
    // The same name that linked above is refused once the level is -1. The code is XLINK_NOGLP and
    // not XLINK_NOEXTENSION, so the caller can tell a refusal from an unknown name.
    XAppExtension::SetUserLevel(-1);
    XAppExtension* refused = nullptr;
    EXPECT_EQ(LinkExtensionModule(module.c_str(), "Audit Trail", &study, refused), XLINK_NOGLP)
        << "nobody logged in";
    EXPECT_EQ(refused, nullptr);
}

// The study's GxP entry supplies only the folder, and the study's type supplies the file names.
TEST(GlpSettingsFiles, AreNamedAfterTheStudysTypeInTheFolderOfItsGxpFile)
{
    // The entry and type id going in, and the three paths expected to come out.
    struct Case
    {
        const char* glpFile;
        uint16_t id;
        const char* settings;
        const char* names;
        const char* parameters;
    } cases[] = {
        {"/cfg/1d-runlength.glp", 2210, "/cfg/1d-runlength.glp", "/cfg/1d-runlength-name.glp",
         "/cfg/1d-runlength-param.glp"},
        {"/cfg/gxp", 2210, "/cfg/gxp/1d-runlength.glp", "/cfg/gxp/1d-runlength-name.glp",
         "/cfg/gxp/1d-runlength-param.glp"},
        {"/cfg/other.GLP", 5300, "/cfg/2d-tlc.glp", "/cfg/2d-tlc-name.glp",
         "/cfg/2d-tlc-param.glp"},
        {"/cfg/x.glp", 4000, "/cfg/wba.glp", "/cfg/wba-name.glp", "/cfg/wba-param.glp"},
        {"/cfg/x.glp", 0, "/cfg/wba.glp", "/cfg/wba-name.glp", "/cfg/wba-param.glp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glpFile);
        SV::String settings, names, parameters;
        // A path ending in .glp, in any case, loses its last part: "/cfg/other.GLP" with id 5300
        // gives "/cfg/2d-tlc.glp", and "other" is dropped. "/cfg/gxp" has no such ending and is
        // used as the folder itself. The ids 4000 and 0 both end up as "wba".
        GlpDoc::SettingsFiles(S(c.glpFile), c.id, settings, names, parameters);
        EXPECT_EQ(settings, S(c.settings));
        EXPECT_EQ(names, S(c.names));
        EXPECT_EQ(parameters, S(c.parameters));
    }
    // These names become part of file names on disk, so changing one would leave existing settings
    // files unfound.
    for (const auto& [id, name] :
         std::initializer_list<std::pair<uint16_t, const char*>>{{2110, "1d-densitometry"},
                                                                 {2210, "1d-runlength"},
                                                                 {2300, "1d-tlc"},
                                                                 {3010, "1d-evaluation"},
                                                                 {5110, "2d-densitometry"},
                                                                 {5300, "2d-tlc"},
                                                                 {5500, "wba"}})
        EXPECT_STREQ(GlpDoc::TypeName(id), name);
}

TEST(GlpSettingsFiles, TheBuildsWriterLeavesFilesAnAdministratorSetUp)
{
    // The build writes a fresh installation's files into the program's
    // configuration folder on every change of the module: what an
    // administrator stored there stays, a missing file comes back.
    VexaTest::TempFolder dir{"glp-writer"};
    const std::string writer = TestXApp::BinFolder() + "/vxglp510_settings " + dir.Path();
    // The first run fills an empty folder, and its files are the reference for the second run.
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const std::string settings = dir / "2d-densitometry.glp";
    const std::string names = dir / "2d-densitometry-name.glp";
    // Both files are read before either is touched, since the next steps overwrite one and delete
    // the other.
    const std::string fresh = Bytes(settings), freshNames = Bytes(names);
    ASSERT_FALSE(fresh.empty());
    // One file is altered and the other removed, so that a single second run has to handle both
    // cases.
    WriteBytes(settings, "set up by the administrator");
    std::filesystem::remove(names);
    ASSERT_EQ(std::system(writer.c_str()), 0);
    EXPECT_EQ(Bytes(settings), "set up by the administrator");
    // Written again (its stamp is the time of writing).
    EXPECT_EQ(Bytes(names).size(), freshNames.size()) << "a missing file is written again";
}

// Each test gets its own GlpWorld with study, document, folder and message list, so files and
// settings changed in one test do not reach the next.
class GlpDocTest : public ::testing::Test
{
protected:
    GlpWorld w;
};

TEST_F(GlpDocTest, TheDocumentServesAStudyByTheUserAndTheSettingsFile)
{
    // An administrator is always served, with the type's defaults when the
    // file is missing; any other user only when the file applies GxP
    // support; nobody without a login. A file that exists but cannot be
    // read is reported with its path, and gives the defaults.
    const std::string file = w.dir / "2d-densitometry.glp";
    // The valid bytes are kept because the rows below delete or damage the file, and later steps
    // need it whole again.
    const std::string settings = Bytes(file);
    // One login and one state of the file. linked is the expected result of InitGlp; reported says
    // whether exactly one message is expected.
    struct Case
    {
        const char* what;
        short level;
        const char* content; // null: the settings as written, "": none
        bool linked;
        bool reported;
    } cases[] = {
        {"user, GxP applied", 2, nullptr, true, false},
        {"administrator, no file", 1, "", true, false},
        {"user, no file", 2, "", false, false},
        {"nobody", 0, nullptr, false, false},
        {"administrator, damaged file", 1, "II\x0c\x00garbage", true, true},
        {"user, damaged file", 3, "II\x0c\x00garbage", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets up the file for this row. The damaged content contains a zero byte, so its length
        // of 12 is given explicitly: a plain conversion from the pointer would stop after three
        // characters.
        if (!c.content)
            WriteBytes(file, settings);
        else if (*c.content)
            WriteBytes(file, std::string(c.content, 12));
        else
            std::remove(file.c_str());
        // Emptied for each row, so that the count below covers only the messages of this InitGlp
        // call.
        w.messages.clear();
        XAppExtension::SetUserLevel(c.level);
        EXPECT_EQ(w.doc->InitGlp(w.study), c.linked);
        // Settings are present even when a logged-in user is refused, as in the row "user, no
        // file". With level 0 they are not looked at.
        if (c.level > 0) {
            ASSERT_NE(w.doc->GetSettings(), nullptr);
            // The right side is true only for the first row, where the file is intact and the link
            // succeeds. The other rows checked here work with defaults, which do not have the
            // flag.
            EXPECT_EQ(w.doc->GetSettings()->HasFlag(GlpInfo::GLP_APPLIED), !c.content && c.linked)
                << "GxP applied as the file says, else the defaults";
        }
        // A missing file is no reason for a message; only a file that exists and cannot be read
        // is.
        ASSERT_EQ(w.messages.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(w.messages[0].find(file), std::string::npos) << w.messages[0];
        }
    }
    XAppExtension::SetUserLevel(2);
    WriteBytes(file, settings);
    // This file is present and readable but lacks GLP_APPLIED, so the refusal comes from the flag
    // and not from an error.
    w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS);
    EXPECT_FALSE(w.doc->InitGlp(w.study)) << "a user, GxP support not applied";
}

// Closing the document writes modified settings. A failed write has to keep the modified flag,
// because that flag is what makes the second close try again.
TEST_F(GlpDocTest, ModifiedSettingsAreWrittenBackOrTheFailureIsShown)
{
    const std::string file = w.dir / "2d-densitometry.glp";
    GlpInfo* settings = w.doc->GetSettings();
    ASSERT_NE(settings, nullptr);
    settings->SetReasonTexts({S("typing error"), S("wrong lane")});
    settings->SetModified(true);
    // A folder in the file's place: the message, still modified.
    const std::string kept = Bytes(file);
    // With a directory under the file's name the write fails, whatever rights the account running
    // the test has.
    std::remove(file.c_str());
    std::filesystem::create_directory(file);
    w.doc->DestroyXDocument();
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0],
              "Writing GLP Settings failed.\n\nAccess to file\n" + file + "\nis denied.");
    EXPECT_TRUE(settings->IsModified());
    // Clears the obstacle. The directory is empty, so a plain remove is enough, and the next close
    // can create the file.
    std::filesystem::remove(file);
    w.doc->DestroyXDocument();
    EXPECT_FALSE(settings->IsModified());
    // Read into a new object of the study's type, so the comparison is with what reached the disk
    // and not with what is still in memory.
    std::unique_ptr<GlpInfo> read(CreateGlpInfo(*w.study));
    XLoader reader(file.c_str(), XLOAD_LOAD);
    ASSERT_EQ(reader.Read(read.get()), XERR_NONE);
    EXPECT_EQ(read->GetReasonTexts(), settings->GetReasonTexts());
    EXPECT_NE(Bytes(file), kept);
}

TEST_F(GlpDocTest, SettingsInAFolderThatCarriesAGroupAreThatGroups)
{
    // Several OS accounts share the settings through a folder their group
    // may write: the settings are written for that group; elsewhere they
    // are the writer's alone.
    const std::string file = w.dir / "2d-densitometry.glp";
    // A folder mode and the file mode that has to follow from it. 0770 gives the group read and
    // write access; 0777 does not, although the group may write there too, because the folder is
    // open to everyone.
    struct Case
    {
        mode_t folder;
        mode_t file;
    } cases[] = {{0770, 0660}, {0700, 0600}, {0777, 0600}};
    for (const Case& c : cases) {
        // The mode is printed as a decimal number in a failure: 504 stands for 0770.
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(chmod(w.dir.Path().c_str(), c.folder), 0);
        // The starting mode 0644 matches none of the expected ones, so a write that left the mode
        // alone would fail the check.
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        w.doc->GetSettings()->SetModified(true);
        ASSERT_EQ(w.doc->WriteSettings(), XERR_NONE);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mask removes the file type bits and keeps the permissions.
        EXPECT_EQ(st.st_mode & 0777, c.file);
    }
    ASSERT_EQ(chmod(w.dir.Path().c_str(), 0700), 0);
}

TEST_F(GlpDocTest, OnlyEvaluationsInGxpModeGetAuditTrailDataAndABlockInTheirFile)
{
    XData* glp = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_NE(GlpWorld::Part(glp), nullptr);
    EXPECT_TRUE(GlpWorld::Part(glp)->GetSettings()->HasFlag(GlpInfo::IN_PROCESS));
    EXPECT_FALSE(GlpWorld::Part(glp)->GetSettings()->HasFlag(GlpInfo::IMAGE_WITH_PARAMETERS))
        << "a TIFF has no parameter file";
    EXPECT_EQ(w.app.GetXDataList().size(), 1u);

    // From here on a new evaluation of this study gets no audit-trail data. The one created above
    // is not affected.
    w.study->SetGlpMode(0x4, false);
    w.app.SetActiveStudy(w.study);
    XData* plain = w.NewEvaluation(w.Image("plain.tif"));
    EXPECT_EQ(plain->GetDocData(GlpDocData::XID), nullptr);
    const std::string file = w.dir / "plain.vdx";
    ASSERT_TRUE(w.Save(*plain, file));
    EXPECT_FALSE(Exists(w.dir / "plain.vlf"));
    XData info;
    ASSERT_EQ(info.LoadInfo(S(file)), XERR_NONE);
    std::string error;
    // Walks the entries of the saved file by path. 51 is the id of the audit-trail document, so an
    // entry with "/51." would be its block.
    for (const auto& [path, value] : VexaTest::TaggedEntryList(file, &error))
        EXPECT_EQ(path.find("/51."), std::string::npos) << path;
}

TEST_F(GlpDocTest, TheTrailsPropertiesSayWhereItIsAndWhetherTheEvaluationIsFinished)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    // Builds a new list on each call, so properties collected before the save cannot be mistaken
    // for later ones.
    auto properties = [&](XData::PROPERTY kind) {
        PropertyList list("Audit Trail");
        data->AddProperties(list, kind);
        return list;
    };
    PropertyList fresh = properties(XData::PROP_AUDITTRAIL);
    EXPECT_EQ(fresh.GetProperty("Audit trail file"), S("not saved"));
    EXPECT_EQ(fresh.GetProperty("Evaluation status"), S("Evaluation is in process."));
    EXPECT_NE(fresh.GetComment().Search("yes/yes:\tImage attributes"), SV::STRING_NOTFOUND);
    // Saving does two things at once: the trail gets its file, gel.vlf beside gel.vdx, and the
    // evaluation changes from in process to finished.
    ASSERT_TRUE(w.Save(*data, w.dir / "gel.vdx"));
    PropertyList saved = properties(XData::PROP_AUDITTRAIL);
    EXPECT_EQ(saved.GetProperty("Audit trail file"), S(w.dir / "gel.vlf"));
    EXPECT_EQ(saved.GetProperty("Evaluation status"), S("Evaluation is finished."));
    EXPECT_EQ(properties(XData::PROP_EXPORT).FindProperty("Master nametable"), PropertyList::npos)
        << "no master name table applied";
}

// --- the GxP control --------------------------------------------------------

TEST(GlpUserPanel, TheStatusSaysHowTheEvaluationIsOrWillBeFinished)
{
    using G = GlpInfo;
    // The inputs of StatusText and its expected text. settings says whether a settings object is
    // passed at all, and evaluation whether there is an evaluation to describe.
    struct Case
    {
        const char* what;
        uint16_t flags;
        bool settings;
        bool evaluation;
        const char* text;
    } cases[] = {
        {"finished by saving, QRL proofed",
         G::IMAGE_WITH_PARAMETERS | G::GLP_PROOF_QRL | G::FINISHED | G::FINISHED_BY_SAVE, true,
         true, "QRL check sum proofed\n\nEvaluation is finished by\nsaving the evaluation"},
        {"in process, first save and explicit stop",
         G::IN_PROCESS | G::FINISH_BY_SAVE | G::FINISH_BY_STOP, true, true,
         "Evaluation is in process.\nFinish evaluation by\n\t-first save\n\t-explicit stop"},
        {"in process, QRL not proofed", G::IMAGE_WITH_PARAMETERS | G::FINISH_BY_CLOSE, true, true,
         "QRL check sum not proofed\n\nEvaluation is in process.\nFinish evaluation by\n\t-close "
         "the image"},
        {"finished by an explicit stop", G::FINISHED | G::FINISHED_BY_STOP, true, true,
         "Evaluation is finished by\nexplicit stop"},
        {"not in GxP mode", 0, false, true,
         "No trailing data present.\nGLP conditions not applied to evaluation."},
        {"no evaluation", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D2DensitometryGlpInfo settings;
        settings.SetFlags(c.flags);
        // The QRL line appears only with IMAGE_WITH_PARAMETERS, and GLP_PROOF_QRL chooses its
        // wording. The third row has no IN_PROCESS flag and still reads "in process", so the
        // missing FINISHED decides. Without settings the text depends on evaluation alone.
        EXPECT_EQ(UserPanel::StatusText(c.settings ? &settings : nullptr, c.evaluation).StdString(),
                  c.text);
    }
}

TEST_F(GlpDocTest, TheUserPanelStopsTheEvaluationAndShowsItsTrail)
{
    // "Stop Evaluation" is there only while an explicit stop may finish the
    // evaluation; it finishes it in the trail, and the panel follows.
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    // The document reads the settings file when it is linked, so the flags written above take
    // effect only after this.
    w.Relink();
    auto* control = new GlpControl(DynamicLibrary(), "vxglp510test", "GxP Control");
    w.app.GetXCtlList()->Append(control);
    // The panel loads its controls from the control's resources while it is constructed. The
    // control's manager is therefore installed just around the constructor, and the previous one
    // is put back straight after.
    SV::ResMgr* previous = control->SetResManager();
    UserPanel panel(nullptr, *control);
    SV::Resource::SetResManager(previous);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    panel.ActivateData(data);
    EXPECT_TRUE(panel.GetStop()->IsEnabled());
    EXPECT_TRUE(panel.GetView()->IsEnabled());
    EXPECT_EQ(panel.GetStatus()->GetText(),
              S("Evaluation is in process.\nFinish evaluation by\n\t-explicit stop"));

    // The control keeps its own active evaluation, apart from the panel's, and its commands act on
    // that one.
    control->ActivateData(data);
    EXPECT_EQ(control->Command(GlpControl::CMD_STOP_EVALUATION), 1);
    const GlpInfo* settings = GlpWorld::Part(data)->GetSettings();
    EXPECT_TRUE(settings->HasFlag(GlpInfo::FINISHED | GlpInfo::FINISHED_BY_STOP));
    AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
    // The second entry is the stop; the trail already had one before the command.
    ASSERT_EQ(trail.GetEntryCount(), 2);
    EXPECT_EQ(trail.GetCurrentEntry().GetChange(0).text.StdString(),
              w.StudyName() + " evaluation finished by explicit stop");
    panel.ActivateData(data);
    EXPECT_FALSE(panel.GetStop()->IsEnabled());
    // The command still counts as handled and returns 1, but a finished evaluation gets no further
    // entry. An unknown command, such as 1234 below, returns 0.
    EXPECT_EQ(control->Command(GlpControl::CMD_STOP_EVALUATION), 1);
    EXPECT_EQ(trail.GetEntryCount(), 2) << "finished once";

    EXPECT_EQ(control->Command(GlpControl::CMD_VIEW_TRAIL), 1);
    auto* shown = dynamic_cast<GlpDocWindow*>(data->GetDocWindow(GlpDocData::XID));
    ASSERT_NE(shown, nullptr);
    // The trail's window shows the trail's icon, not the toolkit's.
    XDocument* document = shown->GetXDoc();
    ASSERT_TRUE(document && document->IsResAvailable(SV::RSC_ICON, 3000));
    // The icon is loaded with the document's resource manager in place, and the previous manager
    // is restored before the comparison.
    previous = document->SetResManager();
    const SV::Bitmap icon(document->MakeResId(3000).SetRT(SV::RSC_ICON));
    SV::Resource::SetResManager(previous);
    EXPECT_TRUE(SV::TestSupport::ShowsIcon(*shown, icon));
    EXPECT_EQ(control->Command(1234), 0);
    // Without an evaluation both buttons are disabled and the status is empty, so nothing of the
    // last evaluation stays on the panel.
    panel.ActivateData(nullptr);
    EXPECT_FALSE(panel.GetStop()->IsEnabled());
    EXPECT_FALSE(panel.GetView()->IsEnabled());
    EXPECT_EQ(panel.GetStatus()->GetText(), S(""));
}

TEST(GlpControlPaths, AreKeptPerKindForTheRun)
{
    GlpControl control(DynamicLibrary(), "vxglp510test", "GxP Control");
    // A change stores the new value for its kind and returns the old one, which is empty the first
    // time. The later change of kind 2 to "/in2" therefore returns "/in", while kind 3 keeps
    // "/out".
    EXPECT_EQ(control.ChangeCurrentPath(S("/in"), 2), S(""));
    EXPECT_EQ(control.ChangeCurrentPath(S("/out"), 3), S(""));
    EXPECT_EQ(control.ChangeCurrentFilter(S("Text"), 3), S(""));
    EXPECT_EQ(control.ChangeCurrentPath(S("/in2"), 2), S("/in"));
    EXPECT_EQ(control.GetCurrentPath(2), S("/in2"));
    EXPECT_EQ(control.GetCurrentPath(3), S("/out"));
    EXPECT_EQ(control.GetCurrentFilter(3), S("Text"));
    EXPECT_EQ(control.GetCurrentFilter(2), S(""));
    // Kind 5 is not kept: the change returns an empty string, and so does the read that follows.
    EXPECT_EQ(control.ChangeCurrentPath(S("/x"), 5), S(""));
    EXPECT_EQ(control.GetCurrentPath(5), S(""));
    EXPECT_FALSE(control.HasAllFlags(XControl::FLAG_MOUSE)) << "no mouse control";
    // The 1D types share panel 4003 and the 2D types share panel 4001.
    for (const auto& [id, panel] : std::initializer_list<std::pair<uint16_t, uint16_t>>{
             {2300, 4003}, {2110, 4003}, {2210, 4003}, {3010, 4003}, {5110, 4001}, {5300, 4001}})
        EXPECT_EQ(GlpControl::AdministratorPanelId(id), panel) << id;
}

} // namespace VEXA_UNITY_ID
} // namespace
