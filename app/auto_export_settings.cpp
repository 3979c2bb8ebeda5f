/*
 * Lets the user view, edit, save, select and delete automatic export settings, and puts the chosen
 * one into an evaluation or into the default parameters. The view dialog is the hub: its buttons
 * open the other dialogs on a copy of the shown set, and a confirmed result is shown in place of
 * the old one. Nothing reaches the evaluation or the defaults until the view dialog itself ends
 * with OK. A null evaluation pointer stands for the default setting throughout and switches the
 * rule on who may edit. The set's descriptor tells saved settings apart and decides whether the
 * evaluation's setting has changed.
 */
#include "app/auto_export_settings.h"

#include "base/audit_trail_info.h"
#include "base/persist/xerror.h"
#include "base/time_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "gui/gdi_util.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

namespace {

// The audit-trail data id of a changed automatic export setting.
constexpr uint16_t TRAIL_AUTO_EXPORT_CHANGED = 102;

// Level 1 is the only one accepted. Without an application object nobody counts as administrator,
// so the default setting is then not editable.
bool IsAdministrator()
{
    const XApp* app = XApp::Get();
    return app && app->GetUserInfo().level == 1;
}

bool IsGlpStudy()
{
    const XApp* app = XApp::Get();
    return app && app->IsStudyGlp();
}

// Falls back to the toolkit's application window when there is no XApp or it has no window yet, so
// the dialogs opened from here get the best parent there is.
SV::Window* MainWindow()
{
    if (XApp* app = XApp::Get())
        if (SV::Window* window = app->GetAppWin()) return window;
    return SV::Application::GetAppWindow();
}

// This one text form serves the delete prompt, the error messages, the audit trail entry and the
// comparison in PromptAutoExportSettingCommand::DoAction. Changing the format therefore also
// affects what counts as a changed setting.
SV::String DescriptorText(const UniqueDescriptorParameter& descriptor)
{
    return TimeUtil::ConvertToString(UniqueDescriptor(descriptor));
}

SV::String DescriptorText(const ParameterSet& set)
{
    return DescriptorText(set.GetUniqueDescriptor());
}

// A dialog of an evaluation names it in its title and stands centred;
// without one it is centred on its parent.
void Place(SV::Dialog& dialog, const XData* data)
{
    if (data)
        data->InitDialog(dialog, 2);
    else
        GdiUtil::CenterOnParent(dialog);
}

// Visibility and enabled state move together here, so a hidden button is disabled as well.
void ShowButton(SV::PushButton& button, bool shown)
{
    button.Enable(shown);
    if (shown)
        button.Show();
    else
        button.Hide();
}

} // namespace

// The two cases ask different questions: an evaluation's setting depends only on the study, not on
// the user's level, while the default setting depends only on the level. An administrator in a GxP
// study may thus edit the default but not an evaluation's setting.
bool MayEditAutoExportSetting(const XData* data)
{
    return data ? !IsGlpStudy() : IsAdministrator();
}

// ---------------------------------------------------------------- view dialog

DlgViewAutoExportSetting::DlgViewAutoExportSetting(SV::Window* parent, XData* data)
    : DlgPanelDialog(parent, SV::ResId(RID_DLG_VIEW_AUTO_EXPORT, SV::RSC_MODALDIALOG, nullptr)),
      m_data(data)
{
    // Resource ids count separately for each kind of control, which is why 1 appears for a text, a
    // button, the line and the tool box. All controls have to be created before FreeResource, as
    // they take their layout from the dialog's loaded resource.
    m_nameLabel = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_idLabel = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_stampLabel = std::make_unique<SV::FixedText>(this, SV::ResId(3));
    m_name = std::make_unique<SV::FixedText>(this, SV::ResId(4));
    m_id = std::make_unique<SV::FixedText>(this, SV::ResId(5));
    m_stamp = std::make_unique<SV::FixedText>(this, SV::ResId(6));
    m_select = std::make_unique<SV::PushButton>(this, SV::ResId(1));
    m_edit = std::make_unique<SV::PushButton>(this, SV::ResId(2));
    m_save = std::make_unique<SV::PushButton>(this, SV::ResId(3));
    m_line = std::make_unique<SV::FixedLine>(this, SV::ResId(1));
    m_box = std::make_unique<SV::ToolBox>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    FreeResource();
    // The tool box is handed over before InitExtDialog sets up the panels, since the panels answer
    // to it. The destructor takes the same steps in reverse.
    SetExtBox(m_box.get());
    m_select->ChangeClickHdl(LINK(this, DlgViewAutoExportSetting, SelectSettingHdl));
    m_edit->ChangeClickHdl(LINK(this, DlgViewAutoExportSetting, EditSettingHdl));
    m_save->ChangeClickHdl(LINK(this, DlgViewAutoExportSetting, SaveSettingHdl));
    InitExtDialog(XApp::Get(), -1, AUTO_EXPORT_PANEL_VIEW);
    Place(*this, data);
}

DlgViewAutoExportSetting::~DlgViewAutoExportSetting()
{
    // The panels go before the tool box they answer to.
    ResetDialog(GetApp(), GetOwnerId(), GetPanelId());
    // The base class must let go of the tool box here: m_box is destroyed right after this body,
    // before the base class destructor runs.
    SetExtBox(nullptr);
}

// Takes over the set as the dialog's current one and refreshes texts, buttons and panels from it.
// It serves both the first display and each confirmed result of the select, edit and save buttons,
// so it has to be called before Execute for the dialog to show anything.
void DlgViewAutoExportSetting::ShowSetting(const ParameterSet& set)
{
    m_set = set;
    // The reference is into m_set, not the caller's set, so the texts match what GetSetting later
    // returns.
    const UniqueDescriptorParameter& descriptor = m_set.GetUniqueDescriptor();
    m_name->SetText(descriptor.GetDescriptorName());
    m_id->SetText(descriptor.GetDescriptorId());
    m_stamp->SetText(TimeUtil::ConvertToString(descriptor.GetDescriptorStamp()));
    const bool mayEdit = MayEditAutoExportSetting(m_data);
    ShowButton(*m_edit, mayEdit);
    ShowButton(*m_save, mayEdit);
    SetParameter(m_set);
    m_ok->GrabFocus();
}

SV::String DlgViewAutoExportSetting::GetShownName() const
{
    return m_name->GetText();
}

SV::String DlgViewAutoExportSetting::GetShownId() const
{
    return m_id->GetText();
}

SV::String DlgViewAutoExportSetting::GetShownStamp() const
{
    return m_stamp->GetText();
}

// Returning 1 lets the dialog end as confirmed, 0 keeps it open. The question comes only for the
// default setting, when an administrator has edited it and not saved it: editing clears the
// descriptor, so the name is empty.
long DlgViewAutoExportSetting::OK()
{
    if (!m_data && IsAdministrator() && m_set.GetUniqueDescriptor().GetDescriptorName().IsEmpty()) {
        SV::QueryBox query(this, SV::WB_YES_NO | SV::WB_DEF_YES,
                           SV::String("Current parameter set is not saved yet.\n"
                                      "Quit dialog anyway?"));
        // Yes closes the dialog with 0 instead of 1, so EditDefaultAutoExportSetting does not see
        // RET_OK and leaves the default as it was. No returns to the dialog, where the setting can
        // still be saved.
        if (query.Execute() == SV::RET_YES) EndDialog(0);
        return 0;
    }
    return 1;
}

// Selecting needs no right to edit, so this handler works in a GxP study too. The copy keeps m_set
// whole when the select dialog is cancelled.
int32_t DlgViewAutoExportSetting::SelectSettingHdl(SV::PushButton*)
{
    ParameterSet set = m_set;
    if (SelectAutoExportSetting(m_data, set)) ShowSetting(set);
    return 0;
}

int32_t DlgViewAutoExportSetting::EditSettingHdl(SV::PushButton*)
{
    // The button is already hidden without the right; the handler asks again so that the rule does
    // not rest on the button's state alone.
    if (!MayEditAutoExportSetting(m_data)) return 0;
    ParameterSet set = m_set;
    if (EditAutoExportSetting(m_data, set)) ShowSetting(set);
    return 0;
}

int32_t DlgViewAutoExportSetting::SaveSettingHdl(SV::PushButton*)
{
    if (!MayEditAutoExportSetting(m_data)) return 0;
    ParameterSet set = m_set;
    // On success the set comes back with its new descriptor, and showing it gives the dialog a
    // named setting, so OK no longer asks about an unsaved one.
    if (SaveAutoExportSetting(m_data, set)) ShowSetting(set);
    return 0;
}

// ---------------------------------------------------------------- edit dialog

DlgEditAutoExportSetting::DlgEditAutoExportSetting(SV::Window* parent)
    : DlgPanelDialog(parent, SV::ResId(RID_DLG_EDIT_AUTO_EXPORT, SV::RSC_MODALDIALOG, nullptr))
{
    m_box = std::make_unique<SV::ToolBox>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    FreeResource();
    SetExtBox(m_box.get());
    InitExtDialog(XApp::Get(), -1, AUTO_EXPORT_PANEL_SETUP);
}

DlgEditAutoExportSetting::~DlgEditAutoExportSetting()
{
    ResetDialog(GetApp(), GetOwnerId(), GetPanelId());
    SetExtBox(nullptr);
}

// The panels are filled from the set and write back into it only after OK, so a cancelled edit
// leaves the caller's set and its descriptor untouched.
bool EditAutoExportSetting(XData* data, ParameterSet& set)
{
    DlgEditAutoExportSetting dialog(MainWindow());
    Place(dialog, data);
    dialog.SetParameter(set);
    if (dialog.Execute() != SV::RET_OK) return false;
    dialog.GetParameter(set);
    // The edited setting is a new one, not yet named.
    set.SetUniqueDescriptor(UniqueDescriptorParameter());
    return true;
}

// ---------------------------------------------------------------- lists of saved settings

DlgAutoExportSettingList::DlgAutoExportSettingList(SV::Window* parent, uint16_t resource,
                                                   XData* data, const ParameterSet& set)
    : SV::ModalDialog(parent, SV::ResId(resource, SV::RSC_MODALDIALOG, nullptr)), m_data(data),
      m_mayEdit(MayEditAutoExportSetting(data)), m_set(set)
{
    const XApp* app = XApp::Get();
    // The set's own name, not its descriptor's, picks the group of saved settings; the
    // descriptor's name then tells the single settings within that group apart.
    m_file = ParameterSetFile(app ? app->GetConfigPath() : SV::String(), m_set.GetName());
    m_list = std::make_unique<SV::ListBox>(this, SV::ResId(1));
    m_delete = std::make_unique<SV::PushButton>(this, SV::ResId(1));
    m_stamp = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_name = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_id = std::make_unique<SV::FixedText>(this, SV::ResId(3));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    m_list->ChangeSelectHdl(LINK(this, DlgAutoExportSettingList, ListSelectHdl));
    m_delete->ChangeClickHdl(LINK(this, DlgAutoExportSettingList, DeleteHdl));
    // FreeResource and FillList are left to the derived constructors: the save dialog still has
    // controls to create from the resource, and FillList calls the virtual ShowSelected, which
    // would not reach an override while this constructor runs.
    ShowButton(*m_delete, m_mayEdit);
}

DlgAutoExportSettingList::~DlgAutoExportSettingList() = default;

SV::PushButton& DlgAutoExportSettingList::GetOKButton()
{
    return *m_ok;
}

SV::String DlgAutoExportSettingList::GetShownStamp() const
{
    return m_stamp->GetText();
}

SV::String DlgAutoExportSettingList::GetShownName() const
{
    return m_name->GetText();
}

SV::String DlgAutoExportSettingList::GetShownId() const
{
    return m_id->GetText();
}

// Reads the saved settings afresh, so it has to run after each removal to keep m_descriptors and
// the visible list in step. A name that is empty or no longer listed leaves nothing selected, and
// ShowSelected then clears the texts.
void DlgAutoExportSettingList::FillList(const SV::String& selected)
{
    m_descriptors = ParameterDescriptorList();
    m_file.List(m_descriptors);
    m_list->Clear();
    for (int i = 0; i < m_descriptors.GetParameterCount(); ++i)
        m_list->InsertEntry(m_descriptors.GetDescriptorParameterAtIndex(i).GetDescriptorName());
    if (!selected.IsEmpty() && m_list->GetEntryPos(selected) != SV::LISTBOX_ENTRY_NOTFOUND)
        m_list->SelectEntry(selected);
    ShowSelected();
}

UniqueDescriptorParameter DlgAutoExportSettingList::SelectedDescriptor() const
{
    if (m_list->GetSelectEntryCount() == 0) return UniqueDescriptorParameter(Parameter());
    // The lookup goes by name, not by list position, so it does not depend on the order in which
    // the list box keeps its entries. This relies on names being unique, which the save dialog
    // enforces.
    return m_descriptors.GetDescriptorParameter(m_list->GetSelectEntry());
}

UniqueDescriptorParameter DlgAutoExportSettingList::ShowSelected()
{
    const UniqueDescriptorParameter descriptor = SelectedDescriptor();
    const bool found = descriptor.HasData();
    m_stamp->SetText(found ? descriptor.GetDescriptorStampAsString() : SV::String());
    m_name->SetText(found ? descriptor.GetDescriptorName() : SV::String());
    m_id->SetText(found ? descriptor.GetDescriptorId() : SV::String());
    // Only the enabled state follows the selection; whether the button is visible was settled once
    // in the constructor.
    m_delete->Enable(found && m_mayEdit);
    return descriptor;
}

int32_t DlgAutoExportSettingList::ListSelectHdl(SV::ListBox*)
{
    ShowSelected();
    return 0;
}

int32_t DlgAutoExportSettingList::DeleteHdl(SV::PushButton*)
{
    const UniqueDescriptorParameter descriptor = SelectedDescriptor();
    // The list is filled again only when the file is really gone; a refused question or a failed
    // removal keeps the selection.
    if (descriptor.HasData() && RemoveAutoExportSetting(m_file, descriptor, this))
        FillList(SV::String());
    return 0;
}

// False covers three cases: a descriptor without data, a user who did not answer yes, and a failed
// removal, which has already been reported here. Callers need no message of their own.
bool RemoveAutoExportSetting(const ParameterSetFile& file,
                             const UniqueDescriptorParameter& descriptor, SV::Window* parent)
{
    if (!descriptor.HasData()) return false;
    const SV::String text = DescriptorText(descriptor);
    SV::QueryBox query(parent, SV::WB_YES_NO | SV::WB_DEF_YES,
                       "This operation cannot be undone.\nDo you really want to remove "
                       "'Automatic Export' setting file \n'" +
                           text + "'?");
    if (query.Execute() != SV::RET_YES) return false;
    const int error = file.Remove(descriptor);
    if (error != XERR_NONE) {
        ShowXErrorMessage(XERROR(error), text.GetStr());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- select dialog

DlgSelectAutoExportSetting::DlgSelectAutoExportSetting(SV::Window* parent, XData* data,
                                                       const ParameterSet& set)
    : DlgAutoExportSettingList(parent, RID_DLG_SELECT_AUTO_EXPORT, data, set)
{
    FreeResource();
    m_list->ChangeDoubleClickHdl(LINK(this, DlgSelectAutoExportSetting, DoubleClickHdl));
    // Preselects the setting in use when it is still among the saved ones. The call is made in
    // this constructor so that this class's ShowSelected runs and OK starts disabled when nothing
    // is selected.
    FillList(m_set.GetUniqueDescriptor().GetDescriptorName());
}

DlgSelectAutoExportSetting::~DlgSelectAutoExportSetting() = default;

UniqueDescriptorParameter DlgSelectAutoExportSetting::ShowSelected()
{
    const UniqueDescriptorParameter descriptor = DlgAutoExportSettingList::ShowSelected();
    m_ok->Enable(descriptor.HasData());
    return descriptor;
}

long DlgSelectAutoExportSetting::OK()
{
    // Returning 0 keeps the dialog open, both without a selection and when the file cannot be
    // read.
    if (m_list->GetSelectEntryCount() == 0) return 0;
    // Read into a copy: a failed read leaves the dialog's setting whole.
    ParameterSet read = m_set;
    if (m_file.Read(m_list->GetSelectEntry(), read) != XERR_NONE) return 0;
    m_set = read;
    return 1;
}

int32_t DlgSelectAutoExportSetting::DoubleClickHdl(SV::ListBox*)
{
    // Calling OK directly only reads the setting; unlike a click on the button it does not close
    // the dialog, so that is done here, with the 1 that marks a confirmed end.
    if (OK()) EndDialog(1);
    return 0;
}

bool SelectAutoExportSetting(XData* data, ParameterSet& set)
{
    DlgSelectAutoExportSetting dialog(MainWindow(), data, set);
    Place(dialog, data);
    if (dialog.Execute() != SV::RET_OK) return false;
    set = dialog.GetSetting();
    return true;
}

// ---------------------------------------------------------------- save dialog

DlgSaveAutoExportSetting::DlgSaveAutoExportSetting(SV::Window* parent, XData* data,
                                                   const ParameterSet& set)
    : DlgAutoExportSettingList(parent, RID_DLG_SAVE_AUTO_EXPORT, data, set)
{
    m_nameLabel = std::make_unique<SV::FixedText>(this, SV::ResId(4));
    m_idLabel = std::make_unique<SV::FixedText>(this, SV::ResId(5));
    m_nameEdit = std::make_unique<SV::Edit>(this, SV::ResId(1));
    m_idEdit = std::make_unique<SV::Edit>(this, SV::ResId(2));
    FreeResource();
    const UniqueDescriptorParameter& descriptor = m_set.GetUniqueDescriptor();
    m_nameEdit->SetText(descriptor.GetDescriptorName());
    m_idEdit->SetText(descriptor.GetDescriptorId());
    // Marks the setting's present name in the list when it is saved already. Confirming that name
    // unchanged is then refused by OK as a duplicate, so a saved setting is not overwritten: the
    // user deletes it first or types another name.
    FillList(descriptor.GetDescriptorName());
    m_nameEdit->GrabFocus();
}

DlgSaveAutoExportSetting::~DlgSaveAutoExportSetting() = default;

long DlgSaveAutoExportSetting::OK()
{
    const SV::String name = m_nameEdit->GetText();
    if (name.IsEmpty()) {
        SV::ErrorBox(this, SV::WB_OK,
                     SV::String("Please enter a name, or click on the Cancel button to abort "
                                "saving the setting."))
            .Execute();
        m_nameEdit->GrabFocus();
        return 0;
    }
    // Checked against the list as last filled, before anything is written.
    if (m_descriptors.GetDescriptorParameter(name).HasData()) {
        SV::ErrorBox(this, SV::WB_OK,
                     SV::String("The name is already used by another setting. Please type in an "
                                "unique name."))
            .Execute();
        // Selecting the clashing entry shows its stamp and id and makes the delete button act on
        // it.
        m_list->SelectEntry(name);
        ShowSelected();
        m_nameEdit->GrabFocus();
        return 0;
    }
    UniqueDescriptorParameter descriptor;
    descriptor.SetDescriptorName(name);
    descriptor.SetDescriptorId(m_idEdit->GetText());
    // Records whether the setting was saved in a GxP study; DeleteHdl of this dialog later asks
    // for administrator rights because of this mark.
    descriptor.SetDescriptorGlp(IsGlpStudy());
    ParameterSet saved = m_set;
    saved.SetUniqueDescriptor(descriptor);
    // Writes a copy carrying the new descriptor. Only after the write succeeds does it become
    // m_set, so after an error the dialog still holds the setting with its former descriptor.
    const int error = m_file.Write(name, saved);
    if (error != XERR_NONE) {
        ShowXErrorMessage(XERROR(error), DescriptorText(descriptor).GetStr());
        return 0;
    }
    m_set = saved;
    return 1;
}

int32_t DlgSaveAutoExportSetting::DeleteHdl(SV::PushButton* button)
{
    const UniqueDescriptorParameter descriptor = SelectedDescriptor();
    // With nothing selected the check is passed over and the base handler does nothing. For an
    // unmarked setting, or an administrator, the base handler goes on to ask and delete.
    if (descriptor.HasData() && descriptor.GetDescriptorGlp() && !IsAdministrator()) {
        SV::ErrorBox(this, SV::WB_OK,
                     SV::String("This operation requieres administrator previleges."))
            .Execute();
        return 0;
    }
    return DlgAutoExportSettingList::DeleteHdl(button);
}

bool SaveAutoExportSetting(XData* data, ParameterSet& set)
{
    DlgSaveAutoExportSetting dialog(MainWindow(), data, set);
    Place(dialog, data);
    if (dialog.Execute() != SV::RET_OK) return false;
    set = dialog.GetSetting();
    return true;
}

// ---------------------------------------------------------------- the default setting

bool EditDefaultAutoExportSetting(SV::Window* parent)
{
    // The null evaluation makes the dialog apply the administrator rule. The dialog works on its
    // own copy, and the default parameters are replaced only after OK.
    DefaultParameter* defaults = DefaultParameter::Instance();
    if (!defaults) return false;
    DlgViewAutoExportSetting dialog(parent, nullptr);
    dialog.ShowSetting(defaults->GetParameter(SV::String(DefaultParameter::AutoExportName())));
    if (dialog.Execute() != SV::RET_OK) return false;
    DefaultParameter::SetParameterSet(dialog.GetSetting());
    return true;
}

// ---------------------------------------------------------------- commands

PromptAutoExportSettingCommand::PromptAutoExportSettingCommand(XData& data, SV::Window* parent)
    : XCommand(data), m_parent(parent)
{
    EnableUndo(SV::String("Change Automatic Export Setting"), true, true);
}

PromptAutoExportSettingCommand::~PromptAutoExportSettingCommand() = default;

// False means that nothing was changed: the dialog was cancelled, the same setting was confirmed,
// or the audit trail step stopped the change. Both whole sets are kept in the command, so Undo and
// Redo do not need the saved files.
bool PromptAutoExportSettingCommand::DoAction()
{
    XData& data = GetData();
    m_old = data.GetParameterSet(SV::String(DefaultParameter::AutoExportName()));
    m_new = m_old;
    {
        // The inner block destroys the dialog and its panels before the evaluation is changed.
        DlgViewAutoExportSetting dialog(m_parent ? m_parent : MainWindow(), &data);
        dialog.ShowSetting(m_new);
        if (dialog.Execute() != SV::RET_OK) return false;
        m_new = dialog.GetSetting();
    }
    const SV::String before = DescriptorText(m_old);
    const SV::String after = DescriptorText(m_new);
    // Settings are compared by descriptor text, not by their panel values. Opening the dialog and
    // pressing OK at once gives equal texts and ends here, without an audit entry or a dirty
    // evaluation.
    if (before == after) return false;
    if (data.IsGlp()) {
        AuditTrailInfo info;
        info.AddChange(TRAIL_AUTO_EXPORT_CHANGED,
                       "Automatic Export Setting '" + before + "' changed to '" + after + "'",
                       true);
        // The trail comes before the change: a true result leaves the evaluation with its old
        // setting.
        if (data.TrailChanges(info, nullptr)) return false;
    }
    data.SetParameterSet(m_new);
    data.SetDirty();
    return true;
}

// Restoring the old setting is itself a change to the evaluation, so it is marked dirty again
// instead of returning to its earlier state.
bool PromptAutoExportSettingCommand::Undo()
{
    GetData().SetParameterSet(m_old);
    GetData().SetDirty();
    return true;
}

bool PromptAutoExportSettingCommand::Redo()
{
    GetData().SetParameterSet(m_new);
    GetData().SetDirty();
    return true;
}

SendToMasterCommand::SendToMasterCommand(XData& data, int commandId, long parameter)
    : XCommand(data), m_commandId(commandId), m_parameter(parameter)
{
}

// The master document is looked up by id at the time of the call, so no pointer to it is kept.
// Without an application or an open master the command reports false, just as when the document
// answers 0.
bool SendToMasterCommand::DoAction()
{
    XApp* app = XApp::Get();
    XDocument* master = app ? app->XDocAtXId(GetData().GetMasterId()) : nullptr;
    if (!master) return false;
    return master->ReceiveCommand(m_commandId, XParam(m_parameter), &GetData()) != 0;
}
