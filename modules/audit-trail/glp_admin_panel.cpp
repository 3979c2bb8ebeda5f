/*
 * Shows the GLP settings of one GlpInfo as a control-area panel and lets a user of level 1 change
 * them. The settings object is held by reference, and edits go straight into it. A click that
 * changes settings first passes MayChange, then updates the object and ends in Store, which writes
 * it only if it is modified and is the one the GlpDoc holds. UpdatePanel works the other way: it
 * brings the controls in line with the settings and locks them while evaluation data is present.
 */
#include "modules/audit-trail/glp_admin_panel.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/glp_dialogs.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_reasons.h"
#include "modules/audit-trail/master_table_dialog.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/font.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

AdministratorPanel::AdministratorPanel(GlpControl& control, GlpInfo& settings, uint16_t resource)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(resource)), m_control(control),
      m_settings(settings)
{
    // The controls are read from the panel's own resource record, so each Add has to come between
    // OpenRecord and EndRecord. Ids count per control type: text 1, check box 1 and push button 1
    // are three different controls.
    Controls().OpenRecord(control.GetWindow(), SV::ResId(resource));
    m_title = Controls().Add<SV::FixedText>(1);
    m_apply = Controls().Add<SV::CheckBox>(1);
    m_proofQrl = Controls().Add<SV::CheckBox>(5);
    m_trailTitle = Controls().Add<SV::FixedText>(2);
    m_evaluation = Controls().Add<SV::PushButton>(1);
    m_afterwards = Controls().Add<SV::PushButton>(2);
    m_reasons = Controls().Add<SV::PushButton>(3);
    m_finishTitle = Controls().Add<SV::FixedText>(3);
    m_firstSave = Controls().Add<SV::CheckBox>(2);
    m_firstClose = Controls().Add<SV::CheckBox>(3);
    m_explicitStop = Controls().Add<SV::CheckBox>(4);
    m_regionTitle = Controls().Add<SV::FixedText>(4);
    m_masterTable = Controls().Add<SV::CheckBox>(6);
    m_masterTableButton = Controls().Add<SV::PushButton>(4);
    m_exportTitle = Controls().Add<SV::FixedText>(5);
    m_autoExport = Controls().Add<SV::PushButton>(5);
    m_lockedNote = Controls().Add<SV::FixedText>(6);
    Controls().EndRecord();

    // Only the font's name is replaced; working on a copy of the title's font keeps its other
    // attributes.
    SV::Font font = m_title->GetFont();
    font.ChangeName(SV::String("Arial"));
    m_title->ChangeFont(font);

    m_apply->ChangeClickHdl(LINK(this, AdministratorPanel, ApplyHdl));
    m_proofQrl->ChangeClickHdl(LINK(this, AdministratorPanel, ProofQrlHdl));
    for (SV::CheckBox* box : {m_firstSave, m_firstClose, m_explicitStop})
        box->ChangeClickHdl(LINK(this, AdministratorPanel, FinishHdl));
    m_masterTable->ChangeClickHdl(LINK(this, AdministratorPanel, MasterTableHdl));
    m_evaluation->ChangeClickHdl(LINK(this, AdministratorPanel, EvaluationHdl));
    m_afterwards->ChangeClickHdl(LINK(this, AdministratorPanel, AfterwardsHdl));
    m_reasons->ChangeClickHdl(LINK(this, AdministratorPanel, ReasonsHdl));
    m_masterTableButton->ChangeClickHdl(LINK(this, AdministratorPanel, MasterTableButtonHdl));
    m_autoExport->ChangeClickHdl(LINK(this, AdministratorPanel, AutoExportHdl));
    for (int i = 0; i < 6; ++i)
        Boxes(i).box->Check(m_settings.HasFlag(Boxes(i).bit));
}

AdministratorPanel::~AdministratorPanel() = default;

// Pairs each check box with its flag, so that the constructor and UpdatePanel can treat all six
// alike. The index must be 0 to 5 and is not checked; a new box also needs the loop bounds raised.
// The member pointers are read on each call, so the controls must exist first.
AdministratorPanel::Box AdministratorPanel::Boxes(int i) const
{
    const Box boxes[6] = {{m_apply, BIT_APPLY},
                          {m_proofQrl, BIT_PROOF_QRL},
                          {m_firstSave, BIT_FIRST_SAVE},
                          {m_firstClose, BIT_FIRST_CLOSE},
                          {m_explicitStop, BIT_EXPLICIT_STOP},
                          {m_masterTable, BIT_MASTER_TABLE}};
    return boxes[i];
}

void AdministratorPanel::UpdatePanel()
{
    XData* data = GetData();
    // True only for an evaluation that is marked GLP and also carries GlpDocData.
    const bool glpEvaluation = data && data->IsGlp() && data->GetData(GlpDocData::XID);
    for (int i = 0; i < 6; ++i) {
        const Box b = Boxes(i);
        // Without data a box shows its flag and can be clicked. With a GLP evaluation it shows the
        // flag but is locked, and with any other evaluation it is unchecked and locked. Only the
        // display changes here; the flags in m_settings stay as they are.
        b.box->Check(data && !glpEvaluation ? false : m_settings.HasFlag(b.bit));
        b.box->Enable(!data);
    }
    for (SV::PushButton* button : {m_evaluation, m_afterwards, m_reasons, m_masterTableButton})
        button->Enable(!data);
    // Greyed controls say why: the panel's line and each control's tip.
    const SV::String why = data ? m_lockedNote->GetText() : SV::String();
    m_lockedNote->Show(data != nullptr);
    for (int i = 0; i < 6; ++i)
        Boxes(i).box->SetHelpText(why);
    for (SV::PushButton* button : {m_evaluation, m_afterwards, m_reasons, m_masterTableButton})
        button->SetHelpText(why);
    if (!data) Enable();
}

void AdministratorPanel::AddItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    // The casts give the braced list a single element type, which the loop needs. RemoveItems
    // names the same twelve controls; a control added to one list belongs in the other too.
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_title), static_cast<SV::Window*>(m_apply),
          static_cast<SV::Window*>(m_proofQrl), static_cast<SV::Window*>(m_trailTitle),
          static_cast<SV::Window*>(m_evaluation), static_cast<SV::Window*>(m_afterwards),
          static_cast<SV::Window*>(m_reasons), static_cast<SV::Window*>(m_finishTitle),
          static_cast<SV::Window*>(m_firstSave), static_cast<SV::Window*>(m_firstClose),
          static_cast<SV::Window*>(m_explicitStop), static_cast<SV::Window*>(m_masterTableButton)})
        menuWindow->AddItem(w, GetPosPixel(), SV::T_SIZE<short>(0, 0), 5);
}

void AdministratorPanel::RemoveItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_title), static_cast<SV::Window*>(m_apply),
          static_cast<SV::Window*>(m_proofQrl), static_cast<SV::Window*>(m_trailTitle),
          static_cast<SV::Window*>(m_evaluation), static_cast<SV::Window*>(m_afterwards),
          static_cast<SV::Window*>(m_reasons), static_cast<SV::Window*>(m_finishTitle),
          static_cast<SV::Window*>(m_firstSave), static_cast<SV::Window*>(m_firstClose),
          static_cast<SV::Window*>(m_explicitStop), static_cast<SV::Window*>(m_masterTableButton)})
        menuWindow->RemoveItem(w);
}

bool AdministratorPanel::MayChange(SV::CheckBox* box) const
{
    const XApp* app = XApp::Get();
    if (app && app->GetUserInfo().level == 1) return true;
    // The box has already switched when its click handler runs, so a refusal flips it back to
    // match the unchanged flag. Push buttons have no state to restore and pass null. Without an
    // application object the change is refused as well.
    if (box) box->Check(!box->IsChecked());
    return false;
}

void AdministratorPanel::SetBit(uint16_t bit, bool on, bool studyMode)
{
    m_settings.SetFlag(bit, on);
    // Must come before Store, which returns at once for unmodified settings.
    m_settings.SetModified(true);
    if (studyMode)
        if (XApp* app = XApp::Get()) app->SetStudyGlpMode(bit, on);
    Store();
}

void AdministratorPanel::Store()
{
    if (!m_settings.IsModified()) return;
    XApp* app = XApp::Get();
    auto* document = app ? dynamic_cast<GlpDoc*>(app->XDocAtXId(GlpDoc::XID)) : nullptr;
    // The comparison is by address: if the panel edits a GlpInfo other than the document's, the
    // change stays in that object and nothing is written.
    if (document && document->GetSettings() == &m_settings) (void)document->WriteSettings();
}

int32_t AdministratorPanel::ApplyHdl(SV::CheckBox* box)
{
    // MayChange has to run first, since it may flip the box back. Once it agrees, IsChecked is the
    // new state the user chose.
    if (MayChange(box)) SetBit(BIT_APPLY, box->IsChecked(), true);
    return 0;
}

int32_t AdministratorPanel::ProofQrlHdl(SV::CheckBox* box)
{
    if (MayChange(box)) SetBit(BIT_PROOF_QRL, box->IsChecked(), true);
    return 0;
}

int32_t AdministratorPanel::FinishHdl(SV::CheckBox* box)
{
    if (!MayChange(box)) return 0;
    // Shared by the three finish boxes, so it takes over the state of each whichever was clicked,
    // and one Store covers them all. Unlike SetBit, it does not call SetStudyGlpMode.
    m_settings.SetFlag(BIT_FIRST_SAVE, m_firstSave->IsChecked());
    m_settings.SetFlag(BIT_FIRST_CLOSE, m_firstClose->IsChecked());
    m_settings.SetFlag(BIT_EXPLICIT_STOP, m_explicitStop->IsChecked());
    m_settings.SetFlag(BIT_MASTER_TABLE, m_masterTable->IsChecked());
    m_settings.SetModified(true);
    Store();
    return 0;
}

int32_t AdministratorPanel::MasterTableHdl(SV::CheckBox* box)
{
    if (MayChange(box)) SetBit(BIT_MASTER_TABLE, box->IsChecked(), true);
    return 0;
}

// Edits the items of one phase in a dialog created by the settings object and owned here. The
// dialog is filled from the settings before it runs and is copied back only on OK, so cancelling
// leaves m_settings unmodified by this method.
void AdministratorPanel::EditItems(uint8_t phase)
{
    if (!MayChange(nullptr)) return;
    std::unique_ptr<DlgGlpInfo> dialog(m_settings.CreateDialog(this, phase));
    if (!dialog) return;
    dialog->SetFromGlpInfo(m_settings);
    if (dialog->Execute() == SV::RET_OK) {
        dialog->SaveToGlpInfo(m_settings);
        m_settings.SetModified(true);
        Store();
    }
}

int32_t AdministratorPanel::EvaluationHdl(SV::PushButton*)
{
    EditItems(GlpInfo::PHASE_EVALUATION);
    return 0;
}

int32_t AdministratorPanel::AfterwardsHdl(SV::PushButton*)
{
    EditItems(GlpInfo::PHASE_AFTERWARDS);
    return 0;
}

int32_t AdministratorPanel::ReasonsHdl(SV::PushButton*)
{
    if (!MayChange(nullptr)) return 0;
    // The dialog runs with the resource manager set by m_control; the previous one has to be put
    // back on every path after this, so a return must not be added in between.
    SV::ResMgr* previous = m_control.SetResManager();
    (void)EditReasonList(this, m_settings);
    SV::Resource::SetResManager(previous);
    // SetModified is not called here, so this writes only if the settings are already marked as
    // modified when the reason list closes.
    Store();
    return 0;
}

int32_t AdministratorPanel::MasterTableButtonHdl(SV::PushButton*)
{
    if (!MayChange(nullptr)) return 0;
    XApp* app = XApp::Get();
    auto* document = app ? dynamic_cast<GlpDoc*>(app->XDocAtXId(GlpDoc::XID)) : nullptr;
    // The table's path comes from the document, so without a GlpDoc there is nothing to prompt
    // for. The command receives that path and not m_settings, and no Store follows.
    if (!document) return 0;
    PromptMasterNameTableCommand command(this, document->GetNameTablePath(), m_control);
    (void)command.Prompt();
    return 0;
}

int32_t AdministratorPanel::AutoExportHdl(SV::PushButton*)
{
    // Leaves m_settings alone: the command is handed to the application, and its result is not
    // used.
    if (XApp* app = XApp::Get()) (void)app->AppCommand(CMD_DEFAULT_AUTO_EXPORT);
    return 0;
}
