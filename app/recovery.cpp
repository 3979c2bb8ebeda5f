#include "app/recovery.h"

#include "app/vexa_app.h"
#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "base/time_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "platform/sv/date_time.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/win/find_file.h"
#include "platform/win/path.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A copy of the user's own: a regular file (no link) owned by this user.
bool OwnRegularFile(const std::string& systemPath, off_t& size)
{
    struct stat st;
    if (lstat(systemPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return false;
    size = st.st_size;
    return true;
}

// What the copy's information block says of its evaluation.
RecoveryCopy Describe(const std::string& systemPath)
{
    RecoveryCopy copy;
    copy.path = SV::String(Win::FromSystemPath(systemPath));
    copy.name = SV::DirEntry(copy.path).GetName();
    XData info;
    if (info.LoadInfo(copy.path) != XERR_NONE) return copy;
    copy.readable = true;
    const XData::CopyOrigin& origin = info.GetCopyOrigin();
    copy.file =
        origin.present && !origin.fullName.IsEmpty() ? origin.fullName : info.GetRawDataName();
    copy.saved =
        origin.present && !origin.fullName.IsEmpty() && (origin.flags & XData::FLAG_NEW) == 0;
    if (!copy.file.IsEmpty()) copy.name = SV::DirEntry(copy.file).GetName();
    const StudyInfoList& studies = info.GetStudyInfo();
    copy.uniqueId = studies.GetCurrentUniqueId();
    copy.familyId = studies.GetCurrentFamilyId();
    if (const StudyInfo* study = studies.SearchByStudyId(copy.uniqueId, copy.familyId))
        copy.study = study->GetName();
    const TimeStamp& changed = info.GetSavedLastChanged();
    if (changed.IsSet()) copy.changed = TimeUtil::MakeDateString(SV::DateTime(changed));
    return copy;
}

// The audit trail an autosave writes beside a copy of a GxP evaluation:
// the copy's name with the extension "vl~". It goes with its copy.
void RemoveCopyTrail(const std::string& systemPath)
{
    const size_t dot = systemPath.rfind('.');
    if (dot == std::string::npos || systemPath.find('/', dot) != std::string::npos) return;
    const std::string trail = systemPath.substr(0, dot) + ".vl~";
    off_t size = 0;
    if (OwnRegularFile(trail, size)) (void)unlink(trail.c_str());
}

} // namespace

std::vector<RecoveryCopy> FindRecoveryCopies(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (Win::MatchesPattern("vexa*.vd~", name)) names.push_back(name);
        }
        closedir(dir);
    }
    // Name order, so that the list does not depend on the folder's order.
    std::sort(names.begin(), names.end());
    std::vector<RecoveryCopy> copies;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        off_t size = 0;
        if (!OwnRegularFile(path, size)) continue;
        // The copy of an evaluation open in a program running beside this
        // one (another session of the user) is that program's.
        if (accessFile(SV::String(Win::FromSystemPath(path)), XFILE_READ | XFILE_WRITE) ==
            XERR_INUSE)
            continue;
        // Too short to hold an evaluation: a copy cut off by the crash.
        if (size < 8) {
            (void)unlink(path.c_str());
            RemoveCopyTrail(path);
            continue;
        }
        copies.push_back(Describe(path));
    }
    return copies;
}

bool DiscardRecoveryCopy(const RecoveryCopy& copy)
{
    const std::string path = Win::SystemPath(copy.path.GetStr());
    if (unlink(path.c_str()) != 0) return false;
    RemoveCopyTrail(path);
    return true;
}

// --- the dialog -------------------------------------------------------------

DlgRecovery::DlgRecovery(SV::Window* parent, std::vector<RecoveryCopy> copies)
    : SV::ModalDialog(parent, SV::ResId(RES_ID, SV::RSC_MODALDIALOG, nullptr)),
      m_intro(this, SV::ResId(1)), m_list(this, SV::ResId(1)), m_details(this, SV::ResId(2)),
      m_hint(this, SV::ResId(3)), m_open(this, SV::ResId(1)), m_discard(this, SV::ResId(2)),
      m_later(this, SV::ResId(1)), m_copies(std::move(copies))
{
    FreeResource();
    m_open.ChangeClickHdl(LINK(this, DlgRecovery, OpenHdl));
    m_discard.ChangeClickHdl(LINK(this, DlgRecovery, DiscardHdl));
    m_list.ChangeSelectHdl(LINK(this, DlgRecovery, SelectHdl));
    m_list.ChangeDoubleClickHdl(LINK(this, DlgRecovery, OpenHdl));
    Fill();
    if (parent) CenterOnParent();
}

DlgRecovery::~DlgRecovery() = default;

SV::String DlgRecovery::EntryText(const RecoveryCopy& copy)
{
    if (!copy.readable) return copy.name + "  (cannot be read)";
    SV::String text = copy.name + "  (";
    if (!copy.study.IsEmpty()) text += copy.study + ", ";
    text += copy.saved ? "changed since saved" : "never saved";
    return text + ")";
}

void DlgRecovery::Fill()
{
    m_list.Clear();
    for (const RecoveryCopy& copy : m_copies)
        m_list.InsertEntry(EntryText(copy));
    for (uint16_t i = 0; i < m_list.GetEntryCount(); ++i)
        m_list.SelectEntryPos(i);
    ShowDetails();
}

void DlgRecovery::ShowDetails()
{
    const std::vector<RecoveryCopy> selected = GetSelected();
    m_open.Enable(!selected.empty());
    m_discard.Enable(!selected.empty());
    if (selected.empty()) {
        m_details.SetText(SV::String());
        return;
    }
    const RecoveryCopy& copy = selected.front();
    SV::String text;
    if (copy.readable) {
        text = (copy.saved ? SV::String("Evaluation: ") : SV::String("Image: ")) +
               SV::Control::LiteralText(copy.file);
        if (!copy.changed.IsEmpty()) text += "\nLast change: " + copy.changed;
    }
    // The copy's name ends in "~": shown as it is, not as a mark.
    text +=
        (text.IsEmpty() ? "" : "\n") + SV::String("Copy: ") + SV::Control::LiteralText(copy.path);
    m_details.SetText(text);
}

std::vector<RecoveryCopy> DlgRecovery::GetSelected() const
{
    std::vector<RecoveryCopy> selected;
    for (uint16_t i = 0; i < m_list.GetEntryCount() && i < m_copies.size(); ++i)
        if (m_list.IsEntryPosSelected(i)) selected.push_back(m_copies[i]);
    return selected;
}

int32_t DlgRecovery::OpenHdl(SV::PushButton*)
{
    if (!GetSelected().empty()) EndDialog(RET_OPEN);
    return 0;
}

int32_t DlgRecovery::DiscardHdl(SV::PushButton*)
{
    const std::vector<RecoveryCopy> selected = GetSelected();
    if (selected.empty()) return 0;
    const SV::String question =
        selected.size() == 1
            ? SV::String("Discard the temporary copy of ") + selected.front().name +
                  "?\n\nWhat was changed in it since it was last saved is lost."
            : SV::String("Discard the temporary copies of the ") +
                  SV::String(int(selected.size())) +
                  " selected evaluations?\n\nWhat was changed in them since they were last "
                  "saved is lost.";
    if (SV::QueryBox(this, SV::WB_YES_NO | SV::WB_DEF_NO, question).Execute() != SV::RET_YES)
        return 0;
    std::vector<RecoveryCopy> kept;
    std::vector<SV::String> refused;
    for (uint16_t i = 0; i < m_copies.size(); ++i) {
        if (i < m_list.GetEntryCount() && m_list.IsEntryPosSelected(i) &&
            DiscardRecoveryCopy(m_copies[i]))
            continue;
        if (i < m_list.GetEntryCount() && m_list.IsEntryPosSelected(i))
            refused.push_back(m_copies[i].path);
        kept.push_back(m_copies[i]);
    }
    m_copies = std::move(kept);
    if (!refused.empty()) {
        SV::String text("The temporary file\n");
        text += refused.front();
        text += "\ncannot be deleted.";
        SV::ErrorBox(this, SV::WB_OK, text).Execute();
    }
    if (m_copies.empty()) {
        EndDialog(0);
        return 0;
    }
    Fill();
    return 0;
}

int32_t DlgRecovery::SelectHdl(SV::ListBox*)
{
    ShowDetails();
    return 0;
}

// --- opening ----------------------------------------------------------------

bool VexaApp::OfferRecovery()
{
    if (!GetOpenSaveXDataInterface()) return false;
    const std::string folder = Win::SystemPath(SV::System::GetTempFolder().GetStr());
    if (folder.empty()) return false;
    std::vector<RecoveryCopy> copies = FindRecoveryCopies(folder);
    if (copies.empty()) return false;
    DlgRecovery dialog(GetAppWindow(), std::move(copies));
    // Later (or closing the dialog) keeps every copy for the next start.
    if (dialog.Execute() != DlgRecovery::RET_OPEN) return false;

    bool opened = false;
    const std::vector<RecoveryCopy> chosen = dialog.GetSelected();
    const RecoveryCopy* first = nullptr;
    std::vector<SV::String> otherStudies;
    for (const RecoveryCopy& copy : chosen) {
        // The evaluations of one study are open at a time: the first copy
        // opened decides it; the others wait for a start in their study.
        if (first && !copy.SameStudy(*first)) {
            // Named with its study: a copy of the same image may be open now.
            otherStudies.push_back(copy.study.IsEmpty() ? copy.name
                                                        : copy.name + " (" + copy.study + ")");
            continue;
        }
        SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
        if (!openSave) break;
        const std::vector<XData*> before = GetXDataList();
        ClearLoadErrorFile();
        const XERROR error = openSave->Load(copy.path, SV::String("VEXA Backup Files"), 1, 901, 0);
        if (error == XERR_ABORTED) continue; // the user cancelled a choice; the copy stays
        if (error != XERR_NONE) {
            XErrorMessage(error, GetLoadErrorFile().IsEmpty() ? copy.path : GetLoadErrorFile());
            // A copy that cannot be opened would be offered at every start:
            // the user may delete it now.
            const short remove =
                SV::QueryBox(GetAppWindow(), SV::WB_YES_NO | SV::WB_DEF_NO,
                             SV::String("The temporary file\n") + copy.path +
                                 "\ncannot be opened.\n\nDelete the temporary file?")
                    .Execute();
            if (remove == SV::RET_YES) (void)DiscardRecoveryCopy(copy);
            continue;
        }
        for (XData* data : GetXDataList())
            if (std::find(before.begin(), before.end(), data) == before.end()) {
                data->TakeOverCopy(copy.path);
                ReopenDocWindows(data);
                // The load named the temporary copy; the user knows the
                // evaluation by its own name.
                SetStatusText(SV::String("Evaluation ") + data->GetFullName() +
                              " recovered from its temporary copy");
            }
        opened = true;
        if (!first) first = &copy;
    }
    if (!otherStudies.empty()) {
        SV::String text("Evaluations of one study are open at a time. These are kept and offered "
                        "again at the next start:\n");
        for (const SV::String& name : otherStudies)
            text += "\n" + name;
        SV::InfoBox(GetAppWindow(), text).Execute();
    }
    if (opened) CheckAppMenu();
    return opened;
}
