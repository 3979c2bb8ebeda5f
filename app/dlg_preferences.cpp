/*
 * Offers three choices in modal dialogs: the preferences file, the evaluation mode and the way
 * dragging is drawn. Each has a free function that centres and runs the dialog and returns false
 * when it is not confirmed. DlgPreferences does its work in its button handlers while still open,
 * whereas the other two only collect a choice that the free function applies afterwards. The state
 * lives in XApp and XPalette, and the dialogs read it on construction to preselect the current
 * setting.
 */
#include "app/dlg_preferences.h"

#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "gui/gdi_util.h"
#include "gui/x_palette.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"

namespace {

// The study list can contain divider entries under this name, in either case; they are no modes to
// choose from.
bool IsSeparator(const SV::String& name)
{
    return name.IEquals(SV::String("Separator"));
}

} // namespace

// ---------------------------------------------------------------- DlgPreferences

DlgPreferences::DlgPreferences(SV::Window* parent, XApp& app)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_PREFERENCES, SV::RSC_MODALDIALOG, nullptr)),
      m_app(app), m_current(app.GetPreferencesName()), m_label(this, SV::ResId(1)),
      m_combo(this, SV::ResId(1)), m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1)),
      m_load(this, SV::ResId(1)), m_save(this, SV::ResId(2))
{
    // Comes after the member controls are built, because they take their parts from the dialog's
    // resource.
    FreeResource();
    const SV::DirEntry current(m_current);
    const SV::String folder = current.GetPath().GetFull();
    const SV::Dir files(SV::DirEntry(folder + "/*.ini"), SV::FSYS_KIND_FILE);
    // Only base names are listed; GetChosenPath() puts folder and extension back.
    for (uint16_t i = 0; i < files.Count(); ++i)
        m_combo.InsertEntry(files[i].GetBase());
    m_combo.SetText(current.GetBase());
    // Load and Save work on the active evaluation, so both are disabled without one.
    const bool active = app.GetActiveData() != nullptr;
    m_load.Enable(active);
    m_save.Enable(active);
    m_ok.ChangeClickHdl(LINK(this, DlgPreferences, OkHdl));
    m_load.ChangeClickHdl(LINK(this, DlgPreferences, LoadHdl));
    m_save.ChangeClickHdl(LINK(this, DlgPreferences, SaveHdl));
}

// Builds the path from the typed name and the folder and extension of the file in force when the
// dialog opened: "lab" beside "/conf/vexa.ini" gives "/conf/lab.ini". An empty result means there
// is no valid choice.
SV::String DlgPreferences::GetChosenPath() const
{
    const SV::String base = m_combo.GetText();
    if (m_current.IsEmpty()) return SV::String();
    // Only a name is taken: a typed path never leads out of the folder of
    // the preferences files.
    if (base.IsEmpty() || base.Search('/') != SV::STRING_NOTFOUND ||
        base.Search('\\') != SV::STRING_NOTFOUND || base == "." || base == "..")
        return SV::String();
    const SV::DirEntry current(m_current);
    SV::String ext = current.GetExtension();
    return current.GetPath().GetFull() + "/" + base + (ext.IsEmpty() ? "" : "." + ext);
}

void DlgPreferences::ApplyChoice()
{
    const SV::String path = GetChosenPath();
    // Compares with the application's present name, not m_current, so applying the same choice
    // again sets nothing. An invalid name keeps the present file.
    if (!path.IsEmpty() && !(path == m_app.GetPreferencesName())) m_app.SetPreferencesName(path);
}

int32_t DlgPreferences::OkHdl(SV::PushButton*)
{
    ApplyChoice();
    EndDialog(1);
    return 1;
}

int32_t DlgPreferences::LoadHdl(SV::PushButton*)
{
    // The chosen file name has to be in force before the configuration is loaded, otherwise
    // LoadConfig() would run under the previous name.
    ApplyChoice();
    if (XData* data = m_app.GetActiveData()) {
        m_app.LoadConfig(*data, -1);
        m_app.ActivateData(data);
    }
    EndDialog(1);
    return 1;
}

int32_t DlgPreferences::SaveHdl(SV::PushButton*)
{
    // As with loading, the name is switched first, so that saving takes place under the chosen
    // name.
    ApplyChoice();
    if (XData* data = m_app.GetActiveData()) m_app.SaveConfig(*data, -1);
    EndDialog(1);
    return 1;
}

bool EditPreferences(XApp& app, SV::Window* parent)
{
    DlgPreferences dialog(parent, app);
    GdiUtil::CenterOnParent(dialog);
    if (dialog.Execute() != 1) return false;
    // Usually a repeat of what the button handler did, and then without effect, because
    // ApplyChoice() skips a name already set.
    dialog.ApplyChoice();
    return true;
}

// ---------------------------------------------------------------- DlgSelectStudy

DlgSelectStudy::DlgSelectStudy(SV::Window* parent, XApp& app)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_SELECTSTUDY, SV::RSC_MODALDIALOG, nullptr)),
      m_label(this, SV::ResId(1)), m_list(this, SV::ResId(1)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    FreeResource();
    if (const StudyList* studies = app.GetStudyList())
        for (const Study* study : *studies)
            if (study && !IsSeparator(study->GetName())) m_list.InsertEntry(study->GetName());
    const SV::String current = app.GetStudyName(false);
    // Preselects the current mode, ignoring case; if no entry matches, the list is left without a
    // selection from here.
    for (uint16_t i = 0; i < m_list.GetEntryCount(); ++i)
        if (m_list.GetEntry(i).IEquals(current)) {
            m_list.SelectEntryPos(i);
            break;
        }
    m_list.ChangeDoubleClickHdl(LINK(this, DlgSelectStudy, DoubleClickHdl));
}

// A double click counts as OK: Execute() returns 1 and the caller reads the selected entry.
int32_t DlgSelectStudy::DoubleClickHdl(SV::ListBox*)
{
    EndDialog(1);
    return 1;
}

bool ChangeEvaluationMode(XApp& app, SV::Window* parent)
{
    // Declared outside the block so that the name survives the dialog.
    SV::String chosen;
    {
        DlgSelectStudy dialog(parent, app);
        GdiUtil::CenterOnParent(dialog);
        if (dialog.Execute() != 1) return false;
        chosen = dialog.GetSelected();
    }
    // The study changes after the dialog is gone: the change may ask about
    // open evaluations.
    if (!chosen.IsEmpty() && !chosen.IEquals(app.GetStudyName(false)) && app.GetStudyList())
        if (const Study* study = app.GetStudyList()->SearchByName(chosen))
            app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
    // True means confirmed, not changed: an empty choice, the current mode or a name not found
    // also ends here.
    return true;
}

// ---------------------------------------------------------------- DlgDragMode

DlgDragMode::DlgDragMode(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_DRAGMODE, SV::RSC_MODALDIALOG, nullptr)),
      m_text(this, SV::ResId(1)), m_xor(this, SV::ResId(1)), m_bitmap(this, SV::ResId(2)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    SV::String text = m_text.GetText();
    m_text.SetText(text.ConvertLineEnd());
    // The two options exclude each other, so the one matching the present global setting is
    // checked.
    if (XPalette::isXOrDrag())
        m_xor.Check();
    else
        m_bitmap.Check();
}

bool EditDragMode(SV::Window* parent)
{
    DlgDragMode dialog(parent);
    GdiUtil::CenterOnParent(dialog);
    if (dialog.Execute() != 1) return false;
    // Only the XOR option is read back; the bitmap option being chosen shows as false.
    XPalette::SetXOrDrag(dialog.IsXOrChecked());
    return true;
}
