/*
 * Puts the autosave interval and the template file choice in front of the user and carries out
 * what is confirmed. EditAutoSave() reads the application's timer, shows the dialog and restarts
 * the timer. Export and import share one path: the last used path seeds the file dialog, the
 * chosen path is stored back, and a data command then does the reading or writing. A dialog result
 * other than 1 returns false before the timer or the stored path is touched.
 */
#include "app/autosave_settings.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/files/x_file_commands.h"
#include "gui/gdi_util.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/res_mgr.h"

const char* const TEMPLATE_FILTER_NAME = "VEXA Template Format";
const char* const TEMPLATE_PATTERN = "*.vtf";
const char* const TEMPLATE_TYPE = "VATF";

namespace {

constexpr int32_t MS_PER_MINUTE = 60000;

// A last used path that names a file in an existing folder.
bool IsUsablePath(const SV::String& path)
{
    if (path.IsEmpty()) return false;
    const SV::DirEntry entry(path);
    // Only the folder has to exist: "/data/run1.vtf" is usable while "/data" is a folder, even
    // when run1.vtf itself is gone.
    if (entry.GetName().IsEmpty()) return false;
    return entry.GetPath().IsDir();
}

void AddTemplateFilter(XFileDialog& dialog)
{
    dialog.AddFilter(SV::String(TEMPLATE_FILTER_NAME), SV::String(TEMPLATE_PATTERN),
                     SV::String(TEMPLATE_TYPE));
}

} // namespace

// ---------------------------------------------------------------- autosave

DlgAutoSave::DlgAutoSave(SV::Window* parent, int32_t minutes)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_AUTOSAVE, SV::RSC_MODALDIALOG, nullptr)),
      m_title(this, SV::ResId(1)), m_every(this, SV::ResId(2)), m_minutes(this, SV::ResId(1)),
      m_unit(this, SV::ResId(3)), m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    // 0 has to stay inside the range, since it is the value that switches autosave off.
    m_minutes.SetMin(0);
    m_minutes.SetMax(120);
    m_minutes.SetFirst(0);
    m_minutes.SetLast(120);
    m_minutes.SetSpinSize(1);
    m_minutes.SetValue(minutes);
}

bool EditAutoSave(XApp& app, SV::Window* parent)
{
    SV::Timer& timer = app.GetAutoSaveTimer();
    // Whole minutes only: a timeout of 150000 ms is shown as 2. With autosave off the field shows
    // 0, whatever timeout the timer still holds.
    const int32_t minutes = app.IsAutoSaveOn() ? int32_t(timer.GetTimeout() / MS_PER_MINUTE) : 0;
    DlgAutoSave dialog(parent, minutes);
    GdiUtil::CenterOnParent(dialog);
    if (dialog.Execute() != 1) return false;
    // Stopped only after confirmation, so that cancelling leaves a running timer alone. The branch
    // for 0 relies on this stop too.
    timer.Stop();
    const int32_t value = dialog.GetMinutes();
    if (value <= 0) {
        app.SetAutoSaveOn(false);
        return true;
    }
    // The field's limit of 120 gives at most 7200000 ms, well within 32 bits.
    timer.SetTimeout(uint32_t(value) * MS_PER_MINUTE);
    app.SetAutoSaveOn(true);
    timer.Start();
    return true;
}

// ---------------------------------------------------------------- templates

bool ExportTemplate(XData& data, SV::Window* parent)
{
    XApp* app = XApp::Get();
    SV::String lastPath, lastFilter;
    // Without an application object lastPath stays empty, and the dialog starts with the template
    // pattern instead.
    if (app) app->GetLastUsedPath(lastPath, lastFilter, XApp::USEDPATH_EXPORT);

    XFileDialog dialog(parent, SV::WB_SAVEAS);
    dialog.SetText("Export Template");
    data.SetTitle(&dialog, false);
    AddTemplateFilter(dialog);
    if (IsUsablePath(lastPath)) {
        const SV::DirEntry entry(lastPath);
        const SV::String ext = entry.GetExtension();
        dialog.SetPath(entry.GetPath().GetFull() + "/*" + (ext.IsEmpty() ? "" : "." + ext));
    } else {
        dialog.SetPath(SV::String(TEMPLATE_PATTERN));
    }
    if (dialog.Execute() != 1) return false;
    const SV::String path = dialog.GetPath();
    // Stored before the command runs, so a failed export still changes the folder offered next
    // time.
    if (app) app->SetLastUsedPath(path, dialog.GetCurFilter(), XApp::USEDPATH_EXPORT, 0x2000);
    ExportXDataCommand command(data, path);
    return command.Do();
}

// The window and the study are held as plain pointers, which clone() copies as well; both must
// outlive the command and its clones.
ImportTemplateCommand::ImportTemplateCommand(XData& data, SV::Window* parent, const Study* study,
                                             const SV::String& studyName)
    : XCommand(data), parent_(parent), study_(study), studyName_(studyName)
{
}

bool ImportTemplateCommand::DoAction()
{
    XApp* app = XApp::Get();
    SV::String lastPath, lastFilter;
    if (app) app->GetLastUsedPath(lastPath, lastFilter, XApp::USEDPATH_IMPORT);

    XFileDialog dialog(parent_, SV::WB_OPEN);
    dialog.SetText("Import Template");
    GetData().SetTitle(&dialog, false);
    AddTemplateFilter(dialog);
    if (IsUsablePath(lastPath)) {
        dialog.SetPath(lastPath);
        // The filter is restored only together with a usable path; otherwise the template filter's
        // pattern applies.
        if (!lastFilter.IsEmpty()) dialog.SetCurFilter(lastFilter);
    } else {
        dialog.SetPath(SV::String(TEMPLATE_PATTERN));
    }
    if (dialog.Execute() != 1) return false;
    const SV::String path = dialog.GetPath();
    if (app) app->SetLastUsedPath(path, dialog.GetCurFilter(), XApp::USEDPATH_IMPORT, 0x2000);
    ImportXDataCommand command(GetData(), path, study_, studyName_);
    if (!command.Do()) return false;
    // Reached only after a successful import, so a failed one does not activate the evaluation.
    if (app) app->ActivateData(&GetData());
    return true;
}
