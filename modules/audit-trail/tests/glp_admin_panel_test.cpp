// The administration panel of the GxP control over the study's settings:
// its boxes set their bits and write the settings at once, "apply GxP
// support" gives and takes the study's " (GxP)", an active evaluation
// locks the panel, the trail settings dialogs edit one phase, and the
// modified settings reach the study's settings file.

#include "framework/app/x_app_win.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_ctl_list.h"
#include "modules/audit-trail/glp_admin_panel.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/glp_dialogs.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using glptest::GlpWorld;
using glptest::S;

// Logs in an administrator, registers a GxP control with the application and gives the tests a
// panel over the settings of the fixture's study. The tests compare three views of one state: the
// boxes, the settings in memory and the settings file on disk.
class AdminPanelTest : public ::testing::Test
{
protected:
    AdminPanelTest()
    {
        w.app.SetAppWin(&window);
        w.LogIn("root", "Grace Hopper", 1);
        // The control is handed to the application's list; the fixture keeps a plain pointer and
        // does not delete it.
        control = new GlpControl(DynamicLibrary(), "vxglp510test", "GxP Control");
        w.app.GetXCtlList()->Append(control);
    }
    ~AdminPanelTest() override
    {
        // The panel goes while the control, the settings and the main window it works with still
        // exist.
        panel.reset();
        // The window is declared after the world and so is destroyed before it; the application
        // must not keep a pointer to it until then.
        w.app.SetAppWin(nullptr);
    }

    // Makes a fresh panel and puts it in the state without an evaluation. The panel of an earlier
    // call is deleted, so references to it end with the next call.
    AdministratorPanel& Panel(uint16_t resource = GlpControl::RID_ADMIN_PANEL)
    {
        // The control's resources are current only while the panel is built from them; the
        // previous manager is put back before any test code runs.
        SV::ResMgr* previous = control->SetResManager();
        panel.reset(dynamic_cast<AdministratorPanel*>(
            control->CreateAdministratorPanel(Settings(), resource)));
        SV::Resource::SetResManager(previous);
        EXPECT_TRUE(panel);
        panel->ActivateData(nullptr);
        return *panel;
    }
    GlpInfo& Settings() { return *w.doc->GetSettings(); }
    // The flag word in the study's settings file as an outside lister
    // reads it, or an empty text.
    std::string StoredFlags()
    {
        std::string error;
        const auto entries = VexaTest::TaggedEntries(w.doc->GetSettingsPath().StdString(), &error);
        // The flag word is looked up under the key "1.0" and reads as "4 " and the decimal value,
        // so flags of 0x0060 are stored as "4 96". A missing entry returns the lister's error
        // text, which then shows up in the failed comparison.
        const auto at = entries.find("1.0");
        return at == entries.end() ? error : at->second;
    }
    std::string Stored() { return VexaTest::ReadFile(w.doc->GetSettingsPath().StdString()); }

    // Declared first and so destroyed last: the members below work with its application and its
    // study.
    GlpWorld w;
    XAppWin window;
    GlpControl* control = nullptr;
    std::unique_ptr<AdministratorPanel> panel;
};

TEST_F(AdminPanelTest, EachBoxSetsItsBitAndWritesTheSettingsAtOnce)
{
    AdministratorPanel& p = Panel();
    struct Case
    {
        SV::CheckBox* box;
        const char* text;
        uint16_t bit;
    };
    const Case cases[] = {{p.GetApply(), "apply GxP support", 0x0002},
                          {p.GetProofQrl(), "proof QRL check sum", 0x0008},
                          {p.GetFirstSave(), "first save", 0x0010},
                          {p.GetFirstClose(), "first close", 0x0020},
                          {p.GetExplicitStop(), "explicit stop", 0x0040},
                          {p.GetMasterTable(), "apply Master Nametable", 0x2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.box->GetText(), S(c.text));
        EXPECT_TRUE(c.box->IsEnabled());
        // Two rounds flip the bit and flip it back, so setting and clearing are both tested from
        // whatever the study starts with. For "first save", flags of 0x0070 become 0x0060 and then
        // 0x0070 again.
        for (int round = 0; round < 2; ++round) {
            const uint16_t before = Settings().GetFlags();
            EXPECT_EQ(c.box->IsChecked(), (before & c.bit) != 0);
            // Cleared beforehand, so that a mark found after the click could only come from the
            // click itself.
            Settings().SetModified(false);
            // Check sets the mark and Click runs the handler, which takes the mark as it stands.
            // The handler's result is compared with the box at the start of the second round.
            c.box->Check(!c.box->IsChecked());
            c.box->Click();
            // Comparing the whole word also shows that no other bit moved with this one.
            EXPECT_EQ(Settings().GetFlags(), uint16_t(before ^ c.bit));
            EXPECT_EQ(StoredFlags(), "4 " + std::to_string(before ^ c.bit))
                << "written when applied, not at the end of the program";
            EXPECT_FALSE(Settings().IsModified());
        }
    }
    // "first close" keeps the master table bit that its box shows.
    p.GetMasterTable()->Check(true);
    p.GetMasterTable()->Click();
    // Taken off first, so that checking it below is a real change made while the master table bit
    // is set.
    p.GetFirstClose()->Check(false);
    p.GetFirstClose()->Click();
    Settings().SetModified(false);
    p.GetFirstClose()->Check(true);
    p.GetFirstClose()->Click();
    EXPECT_TRUE(Settings().HasFlag(0x2000 | 0x0020));
    EXPECT_EQ(StoredFlags(), "4 " + std::to_string(Settings().GetFlags()));
}

TEST_F(AdminPanelTest, ApplyingGxpSupportNamesTheStudyAndTheMainWindow)
{
    AdministratorPanel& p = Panel();
    // The test starts from a study that has GxP support applied; the name taken here is the one
    // that must come back at the end.
    ASSERT_TRUE(p.GetApply()->IsChecked());
    const std::string name = w.study->GetName().StdString();
    ASSERT_NE(name.find(" (GxP)"), std::string::npos) << name;
    p.GetApply()->Check(false);
    p.GetApply()->Click();
    EXPECT_FALSE(Settings().HasFlag(GlpInfo::GLP_APPLIED));
    EXPECT_EQ(w.study->GetName().StdString().find(" (GxP)"), std::string::npos);
    // The main window's title is the program's title, a slash and the study's name, so it has to
    // follow the renaming.
    EXPECT_EQ(window.GetText().StdString(),
              XVersion::SoftwareTitle().StdString() + "/" + w.study->GetName().StdString());
    p.GetApply()->Check(true);
    p.GetApply()->Click();
    // Equal to the first name as a whole: the suffix is back once, not added twice.
    EXPECT_EQ(w.study->GetName().StdString(), name);
    EXPECT_EQ(window.GetText().StdString(), XVersion::SoftwareTitle().StdString() + "/" + name);
}

TEST_F(AdminPanelTest, AnActiveEvaluationLocksThePanel)
{
    AdministratorPanel& p = Panel();
    // Together 0x204A: apply, check sum, explicit stop and master table are set, first save and
    // first close are not.
    Settings().SetFlags(0x2002 | 0x0008 | 0x0040);
    // The order of the boxes is that of the expected values in shown, which are matched by index.
    auto boxes = [&p] {
        return std::vector<SV::CheckBox*>{p.GetApply(),        p.GetProofQrl(),
                                          p.GetFirstSave(),    p.GetFirstClose(),
                                          p.GetExplicitStop(), p.GetMasterTable()};
    };
    auto buttons = [&p] {
        return std::vector<SV::PushButton*>{p.GetEvaluation(), p.GetAfterwards(), p.GetReasons(),
                                            p.GetMasterTableButton()};
    };
    const bool shown[] = {true, true, false, false, true, true};

    // A GxP evaluation: the study's bits, not the evaluation's, locked.
    XData* glp = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_NE(glp->GetData(GlpDocData::XID), nullptr);
    // The evaluation gets the two bits the study lacks and lacks three that the study has. A panel
    // that read the evaluation's settings would fail at five of the six boxes.
    GlpWorld::Part(glp)->GetSettings()->SetFlags(GlpInfo::GLP_APPLIED | 0x0010 | 0x0020);
    p.ActivateData(glp);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes()[i]->IsChecked(), shown[i]) << i;
        EXPECT_FALSE(boxes()[i]->IsEnabled()) << i;
    }
    for (SV::PushButton* b : buttons())
        EXPECT_FALSE(b->IsEnabled()) << b->GetText().StdString();
    // The default export setting stays open to change while an evaluation is active.
    EXPECT_TRUE(p.GetAutoExport()->IsEnabled());
    // The panel says why, and so does each greyed control's tip.
    const std::string why = "The settings can be changed only while no evaluation is open.";
    // The note keeps its text when unlocked and is only hidden, whereas the tips of the boxes and
    // buttons are emptied.
    auto saysWhy = [&](bool locked) {
        EXPECT_EQ(p.GetLockedNote()->IsVisible(), locked);
        EXPECT_EQ(p.GetLockedNote()->GetText().StdString(), why);
        for (SV::CheckBox* b : boxes())
            EXPECT_EQ(b->GetHelpText().StdString(), locked ? why : "") << b->GetText().StdString();
        for (SV::PushButton* b : buttons())
            EXPECT_EQ(b->GetHelpText().StdString(), locked ? why : "") << b->GetText().StdString();
        EXPECT_EQ(p.GetAutoExport()->GetHelpText().StdString(), "") << "not locked";
    };
    saysWhy(true);

    // Another evaluation: unchecked and locked.
    XData plain(&w.app, 1, false);
    // This evaluation is made without the fixture's GxP set-up, and the study's bits are not shown
    // for it.
    p.ActivateData(&plain);
    for (SV::CheckBox* b : boxes()) {
        EXPECT_FALSE(b->IsChecked());
        EXPECT_FALSE(b->IsEnabled());
    }
    for (SV::PushButton* b : buttons())
        EXPECT_FALSE(b->IsEnabled());
    saysWhy(true);

    // None: everything open again, the bits shown.
    p.ActivateData(nullptr);
    EXPECT_TRUE(p.IsEnabled());
    for (size_t i = 0; i < 6; ++i) {
        // The study's bits are back although the boxes were just unchecked, so showing another
        // evaluation did not write those marks into the settings.
        EXPECT_EQ(boxes()[i]->IsChecked(), shown[i]) << i;
        EXPECT_TRUE(boxes()[i]->IsEnabled());
    }
    for (SV::PushButton* b : buttons())
        EXPECT_TRUE(b->IsEnabled());
    saysWhy(false);
}

TEST_F(AdminPanelTest, OnlyAnAdministratorChangesTheSettings)
{
    // The panel is made for administrators; a click after another user
    // logged in is undone.
    AdministratorPanel& p = Panel();
    // The level changes under a panel that already exists, so the refusal has to come from the
    // click handlers and not from the making of the panel.
    w.app.GetUserInfo().level = 2;
    const uint16_t before = Settings().GetFlags();
    // Cleared so that the check below sees whether a refused click marks the settings as modified.
    Settings().SetModified(false);
    p.GetFirstSave()->Check(!p.GetFirstSave()->IsChecked());
    p.GetFirstSave()->Click();
    p.GetApply()->Check(false);
    p.GetApply()->Click();
    EXPECT_EQ(Settings().GetFlags(), before);
    EXPECT_FALSE(Settings().IsModified());
    // The mark was taken off by the test itself, so the handler must have set the box back to what
    // the settings say.
    EXPECT_TRUE(p.GetApply()->IsChecked());
    EXPECT_EQ(p.GetFirstSave()->IsChecked(), (before & 0x0010) != 0);
    // A dialog that opens in spite of the level fails the test with its title.
    w.onDialog = [](SV::ModalDialog& d) { ADD_FAILURE() << d.GetText().StdString(); };
    p.GetEvaluation()->Click();
    p.GetReasons()->Click();
    EXPECT_TRUE(w.dialogs.empty());
}

TEST_F(AdminPanelTest, TheTrailDialogsEditOnePhaseAndCancelKeepsAll)
{
    AdministratorPanel& p = Panel();
    // Cancel and OK are each tried for both phases; the phase is the bit that its dialog edits in
    // the item, 2 for the evaluation and 1 for changes afterwards.
    for (bool ok : {false, true}) {
        for (uint8_t phase : {uint8_t(2), uint8_t(1)}) {
            SCOPED_TRACE(testing::Message() << ok << " phase " << int(phase));
            // Each round starts with the item at 1 in memory and on disk, so rounds do not build
            // on one another and the text taken below is a valid base for comparison.
            Settings().SetItem(GLP_D1, 1);
            Settings().SetModified(true);
            ASSERT_EQ(w.doc->WriteSettings(), XERR_NONE);
            const std::string before = Stored();
            // Stands in for the user while the click below runs the dialog. The button is captured
            // by value, since the handler stays set after the round ends.
            w.onDialog = [ok](SV::ModalDialog& dialog) {
                auto& d = dynamic_cast<DlgGlpInfo&>(dialog);
                SV::CheckBox* create = d.GetItemBox(GLP_D1);
                create->Check(!create->IsChecked());
                d.PressButton(ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
            };
            (phase == 2 ? p.GetEvaluation() : p.GetAfterwards())->Click();
            // OK flips just the dialog's own bit: phase 2 turns 1 into 3, phase 1 turns it into 0.
            // Cancel leaves 1.
            EXPECT_EQ(Settings().GetItem(GLP_D1), ok ? uint8_t(1 ^ phase) : uint8_t(1));
            // Both directions are checked: the file changes at OK and stays the same, byte for
            // byte, at Cancel.
            EXPECT_EQ(Stored() != before, ok) << "written at OK";
            EXPECT_FALSE(Settings().IsModified());
            EXPECT_EQ(w.dialogs.back(), std::string("Audit Trail Configuration:") +
                                            (phase == 2 ? " Evaluation" : " Changes afterwards"));
        }
    }
    // The reason list edits the study's reasons.
    w.onDialog = [](SV::ModalDialog& dialog) {
        auto& d = dynamic_cast<DlgReasonList&>(dialog);
        d.GetEdit().SetText(S("wrong lane"));
        // The text becomes a reason only through the Add button; OK then takes over the list.
        d.GetAdd().Click();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const std::string before = Stored();
    p.GetReasons()->Click();
    // The new reason is expected at the end of the list.
    EXPECT_EQ(Settings().GetReasonTexts().back(), S("wrong lane"));
    EXPECT_NE(Stored(), before) << "the reasons are written at OK";
    EXPECT_NE(Stored().find("wrong lane"), std::string::npos);
}

TEST_F(AdminPanelTest, TheStudiesWithoutRegionsHideTheRegionNames)
{
    struct Layout
    {
        uint16_t study;
        uint16_t resource;
        short height;
    };
    // The first four studies share the lower layout without regions; 5110 has the one with them,
    // 70 units higher.
    for (const Layout& l :
         {Layout{2110, 4003, 360}, Layout{2210, 4003, 360}, Layout{2300, 4003, 360},
          Layout{3010, 4003, 360}, Layout{5110, 4001, 430}}) {
        SCOPED_TRACE(l.study);
        ASSERT_EQ(GlpControl::AdministratorPanelId(l.study), l.resource);
        AdministratorPanel& p = Panel(l.resource);
        const short height = p.GetOutputSizePixel().Height();
        // The panel's own units are its resource's.
        EXPECT_EQ(height, l.height);
        const bool regions = l.resource == 4001;
        const short masterBottom = short(p.GetMasterTableButton()->GetPosPixel().Y() +
                                         p.GetMasterTableButton()->GetSizePixel().Height());
        // Without regions the master table button still exists but ends below the panel's lower
        // edge, so a caller can get it although it is not fully in view.
        EXPECT_EQ(masterBottom <= height, regions);
        EXPECT_LE(p.GetAutoExport()->GetPosPixel().Y() + p.GetAutoExport()->GetSizePixel().Height(),
                  height);
        EXPECT_EQ(p.GetAutoExport()->GetText(), S("Edit Default Setting..."));
        // The line on why it is locked, below the last button and inside.
        EXPECT_GE(p.GetLockedNote()->GetPosPixel().Y(),
                  p.GetAutoExport()->GetPosPixel().Y() +
                      p.GetAutoExport()->GetSizePixel().Height());
        EXPECT_LE(p.GetLockedNote()->GetPosPixel().Y() + p.GetLockedNote()->GetSizePixel().Height(),
                  height);
        if (!regions) {
            // The export button has moved up above the master table button, which keeps it inside
            // the lower panel.
            EXPECT_LT(p.GetAutoExport()->GetPosPixel().Y(),
                      p.GetMasterTableButton()->GetPosPixel().Y());
        }
    }
}

TEST_F(AdminPanelTest, TheModifiedSettingsReachTheSettingsFile)
{
    AdministratorPanel& p = Panel();
    // The folder's files before the click, to be compared with those after the write.
    const std::vector<std::string> files = w.dir.Files();
    p.GetExplicitStop()->Check(!p.GetExplicitStop()->IsChecked());
    p.GetExplicitStop()->Click();
    const uint16_t flags = Settings().GetFlags();
    // In the file while the program runs: a program that never ends well
    // keeps what the administrator applied.
    EXPECT_EQ(StoredFlags(), "4 " + std::to_string(flags));
    // Written beside it and renamed: no other file is left.
    EXPECT_EQ(w.dir.Files(), files);
    // The panel is released before the document ends, and the settings are read once more
    // afterwards: nothing is left unsaved, and the stored flags are still the ones applied by the
    // click.
    panel.reset();
    w.doc->DestroyXDocument();
    EXPECT_FALSE(Settings().IsModified());
    EXPECT_EQ(StoredFlags(), "4 " + std::to_string(flags));
}

} // namespace VEXA_UNITY_ID
} // namespace
