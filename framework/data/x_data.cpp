/*
 * Keeps one evaluation together: it owns the parts holding the data, the windows showing them and
 * the saved window places, and finds them by XId. Reading and writing run through XLoader, which
 * calls the Registrate methods back; these name the tagged fields and let the extensions add their
 * own. One XId may be the master's: its part and window go last when everything is closed. The
 * full name, the flags and the lock handle are shared by naming, locking and autosave handling, so
 * a change to one of them usually has to follow in the others.
 */
#include "framework/data/x_data.h"
#include "framework/app/x_app.h"

#include "base/audit_trail_info.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/time_util.h"
#include "base/version.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/date_time.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

XData::XData()
{
    // The other constructor delegates to this one, so both start from the default parameters.
    // Parts added later receive them from AddDocData.
    if (DefaultParameter* defaults = DefaultParameter::Instance()) m_pool = *defaults;
}

XData::XData(XApp* app, int channels, bool noName) : XData()
{
    app_ = app;
    m_channels = static_cast<unsigned short>(channels);
    m_softwareTitle = XVersion::SoftwareTitleWithVersion();
    m_softwareVersion = XVersion::SoftwareVersionLong();
    m_flags = FLAG_NEW;
    if (noName) {
        m_fullName = SV::String("\\noname");
        m_flags |= FLAG_NEWMASTER;
    }
    // The pattern names no folder: the name is taken in the user's own
    // temporary folder. The empty file that reserved it goes at once: a
    // copy under this name exists only once the autosave has written it
    // whole (beside it, then renamed), so that a crash never leaves an
    // empty copy that a later start would take for a lost evaluation.
    SV::String pattern("vexa");
    pattern += XVersion::BackupFilter();
    // A filter that brings no star of its own gets one, so that the pattern given to TempName has
    // a variable place.
    if (pattern.Search('*') == SV::STRING_NOTFOUND) pattern += SV::String("*.tmp");
    SV::DirEntry temp = SV::DirEntry(pattern).TempName();
    // On an error the name stays empty. The code that deletes or holds the temporary copy tests
    // for that, and the evaluation works on without one.
    if (temp.GetError() == 0) {
        m_tempName = temp.GetFull();
        static_cast<void>(killFile(m_tempName));
    }
    if (app_) {
        app_->AddXData(this);
        m_activeStudy = app_->GetActiveStudy();
    }
}

XData::~XData()
{
    // The hold on the copy is closed before the file is deleted, because an open handle can keep a
    // file from being deleted.
    ReleaseTempCopy();
    if (!m_tempName.IsEmpty()) (void)killFile(m_tempName);
    // Each list is taken over first, so that what runs while a window or a
    // part goes (menu checks, deactivation) no longer finds it here.
    std::vector<XDocWin*> windows;
    windows.swap(m_windows);
    for (XDocWin* w : windows)
        delete w;
    std::vector<XDocData*> parts;
    parts.swap(m_parts);
    for (XDocData* p : parts)
        delete p;
    for (XWindowPos* p : m_positions)
        delete p;
    m_positions.clear();
    if (app_) app_->RemoveXData(this);
    if (m_lockHandle >= 0) (void)closeFile(m_lockHandle);
    m_lockHandle = -1;
    // Sent last: by now windows and parts are gone and the application no longer lists this
    // evaluation. A receiver may use the pointer to drop its own reference, not to look anything
    // up.
    if (app_) app_->MsgDeleteToAll(this);
}

void XData::SetExtensionLists(const XAppExtList* docs, const XAppExtList* ctls,
                              const XAppExtList* exts)
{
    // Documents, controls, extensions, in this order. RegistrateStudy uses these lists when there
    // is no application; with one, the application's lists replace all three.
    m_lists[0] = docs;
    m_lists[1] = ctls;
    m_lists[2] = exts;
}

XDocData* XData::GetDocData(short xid) const
{
    for (XDocData* p : m_parts)
        if (p->XId() == xid) return p;
    return nullptr;
}

// Takes ownership of the part. A part with an XId already present takes over the old one's slot
// and the old one is deleted, so pointers to it become invalid; adding the very same object again
// deletes nothing. This keeps XIds unique, on which GetDocData relies when it returns the first
// match.
void XData::AddDocData(XDocData* part, bool master)
{
    if (!part) return;
    bool replaced = false;
    for (XDocData*& p : m_parts)
        if (p->XId() == part->XId()) {
            if (p != part) delete p;
            p = part;
            replaced = true;
            break;
        }
    if (!replaced) m_parts.push_back(part);
    if (master) m_masterId = part->XId();
    // The pool may have been filled before this part existed, so the part catches up on its sets
    // here.
    for (const ParameterSet& set : std::as_const(m_pool))
        part->SetParameter(set);
}

bool XData::IsDirty() const
{
    // The evaluation's own flag covers changes that belong to no part; otherwise one dirty part is
    // enough.
    if (m_flags & FLAG_DIRTY) return true;
    for (const XDocData* p : m_parts)
        if (p->IsDirty()) return true;
    return false;
}

// Names the top-level blocks for one read or write: tag 1 is the information block, and the
// current load tag is the block of the current study. Nothing is transferred here; the links are
// called when the loader reaches their block.
void XData::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(1, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                         RegistrateInfo(l, a, nullptr);
                     }),
                     user);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        // Cleared before a read and set by RegistrateStudy, so that afterwards the flag tells
        // whether the study's block was met. CheckBlocks depends on this.
        m_flags &= ~FLAG_LOADED;
        list->Registrate(m_studyInfo.GetCurrentLoadTag(),
                         XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
        // The block read as the current study's (the read may change the
        // current study).
        const int tag = m_studyInfo.HasLegalCurrentLoad() ? m_studyInfo.GetCurrentLoadTag() : -1;
        // An import, or a read with a user pointer, goes without this check. A tag of -1 means
        // there is no legal current study, and then a missing block is not counted as an error.
        if (access == XLOAD_LOAD && !user)
            list->RegistrateNotify(XLoadList::RegisterLink(
                [this, tag](XLoadList* l, short, void*) { CheckBlocks(*l, tag); }));
        return;
    }
    if (access != XLOAD_SAVE && access != XLOAD_EXPORT) return;
    // The application's study goes first; the one remembered by ApplyStudy serves when there is no
    // application.
    const Study* activeStudy = app_ ? app_->GetActiveStudy() : m_activeStudy;
    if (StudyInfo* active = m_studyInfo.GetActiveStudy()) {
        active->SetTimeStamp(m_lastChanged);
        active->SetVersionLong(activeStudy ? activeStudy->GetVersionLong() : 0);
    }
    if (access == XLOAD_SAVE) {
        // A save stamps the running program's title and version on the evaluation, whereas an
        // export passes on those it already has.
        m_softwareTitle = XVersion::SoftwareTitleWithVersion();
        m_softwareVersion = XVersion::SoftwareVersionLong();
    }
    // Must come before the next call, which asks for the current load tag: otherwise the block
    // would go out under the tag of the study that was current before.
    if (activeStudy) m_studyInfo.SetCurrentStudy(activeStudy);
    list->Registrate(m_studyInfo.GetCurrentLoadTag(),
                     XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
    // The file may hold blocks of other studies, which this save does not write itself. Their tags
    // are listed to be kept. An entry sharing the id or the tag of the current study is left out,
    // since that block is written anew: with studies under tags 5 and 7 and 7 current, 5 is kept.
    if (access == XLOAD_SAVE && list->CanKeepAlive()) {
        for (const StudyInfo* e : m_studyInfo)
            if (e->GetUniqueId() != m_studyInfo.GetCurrentUniqueId() &&
                e->GetLoadTag() != m_studyInfo.GetCurrentLoadTag())
                list->AddKeepAlive(e->GetLoadTag());
    }
}

// Lists the fields of the information block. A user pointer that is not null leaves out the study
// list under tag 12; WriteInfo makes use of that.
void XData::RegistrateInfo(XLoadList* list, short access, void* user)
{
    bool reading = access == XLOAD_LOAD || access == XLOAD_IMPORT;
    list->Registrate(1, &m_softwareVersion);
    list->Registrate(2, &m_softwareTitle);
    list->Registrate(3, &m_rawDataName);
    list->Registrate(4, &m_rawDataFormat);
    list->Registrate(5, &m_masterId);
    if (reading) {
        // Reading accepts date and time apart under 6 and 7 as well as the whole stamp under 16,
        // while writing makes 16 alone. The target is set to a fixed value first, so that nothing
        // of an earlier read remains when a file has none of them.
        m_savedLastChanged = TimeStamp(SV::Date(0), SV::Time(0), TimeZone(int32_t(64)));
        m_savedLastChanged.RegistrateDate(6, list, access);
        m_savedLastChanged.RegistrateTime(7, list, access);
        list->Registrate(16, static_cast<TimeStamp*>(&m_savedLastChanged));
    } else {
        list->Registrate(16, &m_lastChanged);
    }
    list->Registrate(8, &m_userFullName);
    list->Registrate(15, &m_userId);
    list->Registrate(9, &m_description);
    if (!user)
        list->Registrate(12, XLoadList::RegisterLink(&m_studyInfo, &StudyInfoList::Registrate));
    m_pool.Registrate(17, list, access);
    list->Registrate(18, &m_rawDataDigest);
    list->Registrate(19, &m_channels);
    // Only an autosave copy says which evaluation it copies; any file may
    // be read for it.
    const XLoader* loader = list->GetLoader();
    // Reset before each read, or a file without this block would seem to carry the origin of the
    // copy read before it.
    if (reading) m_copyOrigin = CopyOrigin();
    if (reading || (access == XLOAD_SAVE && loader && loader->HasFlag(XLOADER_AUTOSAVE)))
        list->Registrate(20, XLoadList::RegisterLink(this, &XData::RegistrateCopyOrigin));
    // The stamp is taken over in the notification because at this point the fields are merely
    // registered and hold no values from the file yet.
    if (reading)
        list->RegistrateNotify(XLoadList::RegisterLink(
            [this](XLoadList*, short, void*) { m_lastChanged = m_savedLastChanged; }));
}

void XData::RegistrateCopyOrigin(XLoadList* list, short access, void*)
{
    // Writing first takes a snapshot of the name and of the four state flags that TakeOverCopy
    // later puts back. In reading, the mere call proves that the block exists, which is what
    // `present` records.
    if (access == XLOAD_SAVE) {
        m_copyOrigin.fullName = m_fullName;
        m_copyOrigin.flags = m_flags & (FLAG_NEW | FLAG_NEWMASTER | FLAG_SIGNED | FLAG_VERIFIED);
    } else {
        m_copyOrigin.present = true;
    }
    list->Registrate(1, &m_copyOrigin.fullName);
    list->Registrate(2, &m_copyOrigin.flags);
}

void XData::RegistrateStudy(XLoadList* list, short access, void* user)
{
    // Being called at all means that the block was found. An import does not set the flag.
    if (access == XLOAD_LOAD) m_flags |= FLAG_LOADED;
    const XAppExtList* lists[3] = {m_lists[0], m_lists[1], m_lists[2]};
    if (app_) {
        lists[0] = app_->GetXDocList();
        lists[1] = app_->GetXCtlList();
        lists[2] = app_->GetXExtList();
    }
    for (const XAppExtList* l : lists)
        if (l)
            for (XAppExtension* e : *l)
                e->RegistrateData(list, this, access);
    // LoadData passes a user pointer and so gets no warning about ignored entries; a load without
    // one does.
    if (!user && access == XLOAD_LOAD)
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList* l, short, void*) { WarnIgnoredEntries(l); }));
}

// Tells whether the file just read holds something that the next save would lose. The loader's
// count covers entries inside the parts; the loop looks at the blocks of this list itself.
bool XData::HasIgnoredEntries(const XLoadList& list) const
{
    // Entries that a part's own lists could not place are lost with the
    // part's next save, whatever their tag.
    if (const XLoader* loader = list.GetLoader(); loader && loader->GetIgnoredInside() > 0)
        return true;
    if (!list.HasUnrecognized()) return false;
    const StudyInfo* active = m_studyInfo.GetActiveStudy();
    bool keep43 = active && active->GetUniqueId() == 5500;
    for (const auto& item : list) {
        if (item->GetType() != XLT_UNRECOGNIZED) continue;
        // For example, an unrecognized tag 850 or 1703 is passed over, while 1000 is reported. Tag
        // 43 is reported if the active study has the id 5500 and passed over otherwise.
        int tag = item->GetTag();
        // Entries of parts that older versions wrote and no part reads any
        // more are dropped without a word.
        if ((tag >= 701 && tag <= 999) || tag == 1703 || (tag == 43 && !keep43)) continue;
        return true;
    }
    return false;
}

// Runs as a notification of a load, when the study list and FLAG_LOADED have their values from the
// file. A loader that has already failed keeps its first error.
void XData::CheckBlocks(const XLoadList& list, int tag) const
{
    XLoader* loader = list.GetLoader();
    if (!loader || !loader->IsOK()) return;
    const auto listed = [this](int t) {
        // Both sides are cut to 16 bits, because a tag can pass through a signed short: 40000 then
        // turns up as -25536, and only in 16 bits are the two equal.
        for (const StudyInfo* e : m_studyInfo)
            if (uint16_t(e->GetLoadTag()) == uint16_t(t)) return true;
        return false;
    };
    // Beside the information block the file holds one block per study of
    // its study list (and an old 1D block): any other is no block of this
    // evaluation. A study the list names has its block.
    bool bad = tag != -1 && !(m_flags & FLAG_LOADED) && listed(tag);
    for (const auto& item : list)
        if (item->GetType() == XLT_UNRECOGNIZED && item->GetTag() != 3000 &&
            !listed(item->GetTag()))
            bad = true;
    // A notification returns nothing, so the verdict is left in the loader as its error, together
    // with the file's name.
    if (bad) loader->SetError(XERR_BADDATA, list.GetFilename());
}

void XData::WarnIgnoredEntries(const XLoadList* list) const
{
    if (list && HasIgnoredEntries(*list))
        ShowXWarningMessage(XWARN_DATAIGNORED, list->GetFilename().GetStr(), nullptr);
}

// Reads the information block without the data of a study, so that the caller learns which studies
// the file holds. LoadData then reads one of them by its tag.
XERROR XData::LoadInfo(const SV::String& file)
{
    if (XERROR e = accessFile(file, XFILE_READ)) return e;
    bool oneDimensional = false;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    XERROR e = reader.Read(
        XLoadList::RegisterLink([this, &oneDimensional](XLoadList* list, short access, void*) {
            list->Registrate(1, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                                 RegistrateInfo(l, a, nullptr);
                             }));
            // This link reads nothing from the block; being called shows that the file has one.
            list->Registrate(3000,
                             XLoadList::RegisterLink([&oneDimensional](XLoadList*, short, void*) {
                                 oneDimensional = true;
                             }));
            (void)access;
        }),
        nullptr);
    if (e != XERR_NONE) return e;
    // Such a file can hold its data without an entry in the study list. An entry is made from the
    // file's own date and description, so that the block can be chosen by its tag like the others.
    if (oneDimensional && !m_studyInfo.SearchByStudyId(3000, 3000)) {
        auto* entry = new StudyInfo();
        entry->SetName(SV::String("1D Evaluation"));
        entry->SetFamilyId(3000);
        entry->SetUniqueId(3000);
        entry->SetLoadTag(3000);
        entry->SetTimeStamp(m_lastChanged);
        entry->SetDescription(m_description);
        entry->SetVersionLong(0x10000);
        m_studyInfo.AddEntry(entry);
        m_studyInfo.SetActiveStudy(entry);
    }
    m_studyInfo.MakeCurrentCoherent();
    return XERR_NONE;
}

XERROR XData::LoadData(const SV::String& file, unsigned short tag)
{
    if (XERROR e = accessFile(file, XFILE_READ)) return e;
    // Set before the read, so the name stays changed even when the read fails.
    m_fullName = file;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    const ReadingScope reading(*this);
    return reader.Read(XLoadList::RegisterLink([this, tag](XLoadList* list, short access, void*) {
                           // After the read this flag tells whether the block with the wanted tag
                           // was met; RegistrateStudy sets it again.
                           m_flags &= ~FLAG_LOADED;
                           list->Registrate(short(tag), XLoadList::RegisterLink(
                                                            [this](XLoadList* l, short a, void*) {
                                                                // `this` serves merely as a user pointer that is not
                                                                // null, which turns off the warning about ignored
                                                                // entries.
                                                                RegistrateStudy(l, a, this);
                                                            }));
                           (void)access;
                       }),
                       nullptr);
}

// Replaces the lock on the evaluation file. An access of 0 repeats the last one, and 1 asks for no
// lock. The old handle is closed before anything else, so after an error no lock is held at all,
// not even the former one.
XERROR XData::LockDataFile(unsigned short access)
{
    if (access == 0) access = m_fileAccess;
    if (m_lockHandle >= 0) {
        (void)closeFile(m_lockHandle);
        m_lockHandle = -1;
    }
    if (access == 1) {
        m_fileAccess = 1;
        return XERR_NONE;
    }
    // A new evaluation has no file of its own yet, and one that still goes under its image's name
    // must not lock the image.
    if (IsNewData() || m_fullName == m_rawDataName) {
        m_fileAccess = 0;
        return XERR_NONE;
    }
    // Asked before opening because it returns a particular error, while a failed openFile gives
    // just a negative handle, reported as XERR_OPEN.
    if (XERROR e = accessFile(m_fullName, access)) return e;
    int handle = openFile(m_fullName, access);
    if (handle < 0) return XERR_OPEN;
    m_lockHandle = handle;
    m_fileAccess = access;
    return XERR_NONE;
}

// Keeps m_fileAccess, so that LockDataFile(0) can take the same lock again. Without a handle it
// succeeds only if no lock was wanted, that is with an access of 1.
XERROR XData::UnlockDataFile()
{
    if (m_lockHandle >= 0) {
        (void)closeFile(m_lockHandle);
        m_lockHandle = -1;
        return XERR_NONE;
    }
    return m_fileAccess == 1 ? XERR_NONE : XERR_FAILED;
}

void XData::ResetData()
{
    // Has to be asked before the study list is cleared, since the answer comes from that list.
    if (m_studyInfo.IsGlp()) m_flags |= FLAG_NEW;
    m_studyInfo.clear();
    for (XDocData* p : m_parts)
        p->ResetData();
}

// Closes one part. The master's part is refused, as is a pointer that is not in the list; both
// give false. The part leaves the list before Destroy, so that nothing it sets off can find it
// again.
bool XData::Close(XDocData* part)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (it == m_parts.end() || part->XId() == m_masterId) return false;
    m_parts.erase(it);
    part->Destroy();
    return true;
}

void XData::CloseAll(bool withMaster)
{
    // The order counts: undo commands may refer to parts and windows, and windows show parts, so
    // each goes before the things it depends on.
    m_undo.Clear();
    CloseAllWindow(withMaster && m_masterId != -1);
    // Each part leaves the list just before it goes, so that what a part
    // looks up while it goes finds only parts that are still there; the
    // master's part goes last.
    XDocData* master = nullptr;
    // The index moves on only past the master, because erasing shifts the next part into the same
    // place. With A, master, B: A goes at 0, the master is passed, B goes at 1, and the master
    // alone is left.
    for (size_t i = 0; i < m_parts.size();) {
        XDocData* p = m_parts[i];
        if (p->XId() == m_masterId && m_masterId != -1 && !master) {
            master = p;
            ++i;
            continue;
        }
        m_parts.erase(m_parts.begin() + std::ptrdiff_t(i));
        m_pool.RemoveParameterForId(p->XId());
        p->Destroy();
    }
    // Takes the master out as well, so that it is not found while it is destroyed. If it is to
    // stay, it is put back below.
    m_parts.clear();
    if (!master) return;
    if (withMaster) {
        m_pool.RemoveParameterForId(master->XId());
        master->Destroy();
        return;
    }
    m_parts.push_back(master);
    if (const StudyInfo* active = m_studyInfo.GetActiveStudy()) {
        // Copied before the clear, since `active` points to an entry of the list being emptied.
        // The evaluation that stays keeps this one study.
        auto* keep = new StudyInfo(*active);
        m_studyInfo.clear();
        m_studyInfo.AddEntry(keep);
        m_studyInfo.SetActiveStudy(keep);
    }
}

// Leaves FLAG_CHANGED alone: that flag concerns the temporary copy and is cleared when the copy is
// dropped or taken over.
void XData::ClearDirty()
{
    for (XDocData* p : m_parts)
        p->ClearDirty();
    m_flags &= ~FLAG_DIRTY;
}

XERROR XData::WriteInfo(const SV::String& file)
{
    XLoader writer(file, XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    // Its value does not matter. The address is a user pointer that is not null, by which
    // RegistrateInfo leaves out the study list.
    int noStudyInfo = 0;
    XERROR e = writer.Write(
        XLoadList::RegisterLink([this](XLoadList* list, short, void* user) {
            list->Registrate(1, XLoadList::RegisterLink([this, user](XLoadList* l, short a, void*) {
                                 RegistrateInfo(l, a, user);
                             }));
        }),
        &noStudyInfo);
    // Closing can fail too, for instance when the last data cannot be written. It is done after a
    // failed write as well, but then the write's error is the one returned.
    XERROR c = XERROR(writer.Close());
    return e != XERR_NONE ? e : c;
}

// Makes an autosave copy the working copy of this evaluation. The copy must have been read before,
// because m_copyOrigin is filled by that read.
void XData::TakeOverCopy(const SV::String& copy)
{
    // Its own temporary name was never written: the copy takes its place.
    ReleaseTempCopy();
    // Compared with the copy's name so that the file being taken over is not deleted.
    if (!m_tempName.IsEmpty() && !(m_tempName == copy)) (void)killFile(m_tempName);
    m_tempName = copy;
    HoldTempCopy();
    const uint32_t state = FLAG_NEW | FLAG_NEWMASTER | FLAG_SIGNED | FLAG_VERIFIED;
    // All four are cleared first: the state must come from the copy, not from what this object was
    // before the read.
    m_flags &= ~state;
    SV::String name = m_copyOrigin.fullName;
    if (m_copyOrigin.present && !name.IsEmpty()) {
        m_flags |= m_copyOrigin.flags & state;
    } else {
        // A copy that does not say whose it is: a new evaluation of its
        // image, as it was before its first save.
        m_flags |= FLAG_NEW;
        name = m_rawDataName;
    }
    // Must come before the lock below, which is taken on m_fullName.
    if (!name.IsEmpty()) SetDataName(name);
    // What the copy holds was never saved; it is itself the latest copy.
    m_flags |= FLAG_DIRTY;
    m_flags &= ~FLAG_CHANGED;
    // If the original cannot be locked, for instance because another program holds it, the
    // evaluation goes on as a new one and the lock is asked for again in that state.
    if (LockDataFile(0x203) != XERR_NONE) {
        m_flags |= FLAG_NEW;
        (void)LockDataFile(0x203);
    }
}

// Deletes the copy but keeps its name, so that a later autosave can use it again. With
// FLAG_CHANGED cleared, the evaluation counts as having nothing to copy until the next SetChanged.
void XData::DropTempCopy()
{
    ReleaseTempCopy();
    if (!m_tempName.IsEmpty()) (void)killFile(m_tempName);
    m_flags &= ~FLAG_CHANGED;
}

// Keeps the copy open with writing denied to others. An autosave that replaces the file has to
// release the hold first. A failed open is not reported; the negative handle then means that there
// is no hold.
void XData::HoldTempCopy()
{
    ReleaseTempCopy();
    if (!m_tempName.IsEmpty()) m_tempHold = openFile(m_tempName, XFILE_READ | XFILE_DENYWRITE);
}

void XData::ReleaseTempCopy()
{
    if (m_tempHold >= 0) (void)closeFile(m_tempHold);
    m_tempHold = -1;
}

// --- Parts ---------------------------------------------------------------

void* XData::GetData(short xid) const
{
    // Null does not prove that the part is missing: XCtlData returns null here although its
    // HasData is true.
    XDocData* part = GetDocData(xid);
    return part ? part->GetData() : nullptr;
}

bool XData::HasData(short xid) const
{
    XDocData* part = GetDocData(xid);
    return part && part->HasData();
}

// Unlike Close, this deletes the part directly and does not refuse the master's. The sets in the
// pool stay, so a part added later under the same XId gets them again.
void XData::DeleteData(short xid)
{
    auto it = std::find_if(m_parts.begin(), m_parts.end(),
                           [xid](const XDocData* p) { return p->XId() == xid; });
    if (it == m_parts.end()) return;
    XDocData* part = *it;
    m_parts.erase(it);
    delete part;
}

// Records who changed the evaluation and when, and marks the temporary copy as out of date. It
// does not set FLAG_DIRTY; that is up to the caller or the part.
void XData::SetChanged()
{
    m_lastChanged = TimeStamp();
    if (app_) {
        m_userFullName = app_->GetUserInfo().fullName;
        m_userId = app_->GetUserInfo().userName;
    }
    m_flags |= FLAG_CHANGED;
}

void XData::InitData(INITDATA_ACCESS access)
{
    m_initialised = true;
    // The parts go first because setting themselves up may mark them dirty or move the date. The
    // branches below then put both right.
    for (XDocData* p : m_parts)
        p->InitData(*this, access);
    if (access == INITDATA_NEW) {
        ClearDirty();
        m_lastChanged = TimeStamp();
        if (app_) {
            m_userFullName = app_->GetUserInfo().fullName;
            m_userId = app_->GetUserInfo().userName;
        }
    } else if (access == INITDATA_LOADED || int(access) == 6) {
        ClearDirty();
        // Brings back the date read from the file, in case the set-up of a part has replaced it.
        m_lastChanged = m_savedLastChanged;
    }
    // Comes after the parts' own set-up, so that the values of the pool have the last word.
    for (const ParameterSet& set : std::as_const(m_pool))
        for (XDocData* p : m_parts)
            p->SetParameter(set);
}

void XData::ImportData(const XData& other)
{
    for (XDocData* p : m_parts)
        p->ImportData(other);
    // The pool is replaced as a whole. Its sets are not handed to the parts here; InitData does
    // that.
    m_pool = other.m_pool;
}

void XData::ApplyStudy(const Study* study)
{
    // Stored even when null. In that case the study list and its active entry stay as they are.
    m_activeStudy = study;
    if (!study) return;
    // The evaluation's entry of the study (or of its family) becomes the
    // active one and gives the current ids; an evaluation the study never
    // wrote gets an entry of its own, with the study's GxP flags.
    StudyInfo* entry = m_studyInfo.SearchByStudyId(study->GetUniqueId(), study->GetFamilyId());
    if (!entry) {
        entry = new StudyInfo(*study);
        m_studyInfo.AddEntry(entry);
    }
    m_studyInfo.SetActiveStudy(entry);
}

bool XData::IsGlp() const
{
    return m_studyInfo.IsGlp();
}

bool XData::ClearGlp()
{
    // Possible only before the first save and with at most one part, so while hardly any work
    // depends on the GLP state.
    if (!IsNewData() || m_parts.size() > 1) return false;
    return m_studyInfo.ClearGlp();
}

bool XData::TrailChanges(AuditTrailInfo& info, SV::Window* parent)
{
    // The user is filled in before the tests, so the caller has the name and id in `info` even
    // when the result is false.
    if (app_) {
        info.SetUserName(app_->GetUserInfo().fullName);
        info.SetUserId(app_->GetUserInfo().userName);
    }
    if (!m_studyInfo.GetActiveStudy() || !IsGlp()) return false;
    // The first part that returns true ends the loop, and the parts after it are not asked.
    for (XDocData* p : m_parts)
        if (p->TrailChanges(info, parent)) return true;
    return false;
}

bool XData::WantsUserSignature() const
{
    for (const XDocData* p : m_parts)
        if (p && p->WantsUserSignature()) return true;
    return false;
}

XERROR XData::ContentWritten(XLoader& loader)
{
    // Runs over a copy of the list, because a part may add or remove parts in this call and so
    // invalidate the iterators. The first error ends the loop.
    for (XDocData* p : std::vector<XDocData*>(m_parts))
        if (const XERROR e = p->ContentWritten(loader)) return e;
    return XERR_NONE;
}

void XData::FileWritten(const SV::String& file, XERROR result)
{
    // Each part in the copied list is told, after a failure too: `result` says how the writing
    // ended.
    for (XDocData* p : std::vector<XDocData*>(m_parts))
        p->FileWritten(file, result);
}

void XData::AddProperties(PropertyList& list, PROPERTY kind) const
{
    // The summary is complete in itself: it returns without asking the parts for properties.
    if (kind == PROP_SUMMARY) {
        list.AddProperty(SV::String("Evaluation file"),
                         IsNewData() ? SV::String("not saved") : m_fullName, 7);
        SV::String current, further;
        for (const StudyInfo* e : m_studyInfo) {
            if (e->GetUniqueId() == m_studyInfo.GetCurrentUniqueId()) {
                current = e->GetName();
            } else {
                further += e->GetName();
                // Each name ends in a line break and the last one is taken off again below:
                // "A\nB\n" becomes "A\nB".
                further += "\n";
            }
        }
        SV::String date = TimeUtil::MakeDateString(
            SV::DateTime(m_lastChanged.DatePart(), m_lastChanged.TimePart()));
        if (IsDirty()) date += " (this session)";
        // The name of the current study is listed only when there are others to tell it from.
        if (!further.IsEmpty()) {
            further.EraseTrailingChars('\n');
            list.AddProperty(SV::String("Current evaluation"), current);
            list.AddProperty(SV::String("Evaluation date"), date);
            list.AddProperty(SV::String("Further evaluation(s)"), further, Property::MULTILINE);
        } else {
            list.AddProperty(SV::String("Evaluation date"), date);
        }
        SV::String who = NameUtil::FormatNameStamp(m_userFullName, m_userId);
        if (!who.IsEmpty()) list.AddProperty(SV::String("Evaluation operator"), who);
        list.AddComment(m_description);
        return;
    }
    if (kind == PROP_PRINT && !IsNewData())
        list.AddProperty(SV::String("Evaluation file"), m_fullName, 7);
    if (kind == PROP_EXPORT) {
        ParameterSet set = m_pool.GetParameter(DefaultParameter::AutoExportName());
        // An empty name means that the pool has no such set, and the property is left out.
        if (!set.GetName().IsEmpty())
            list.AddProperty(
                SV::String("Export setting"),
                TimeUtil::ConvertToString(UniqueDescriptor(set.GetUniqueDescriptor())));
    }
    for (const XDocData* p : m_parts)
        p->AddProperties(list, kind);
    if (kind == PROP_PRINT) list.AddComment(m_description);
    if (kind == PROP_SIGNATURE) {
        list.AddSeparator();
        list.AddTitle(SV::String("Evaluation"));
        list.AddProperty(SV::String("Signature"), SV::String(GetSignatureState()));
        // Left out for an evaluation that was not saved, as the signature property already says
        // so.
        if (!IsNewData() && !IsSigned()) list.AddComment(SV::String(NOT_SIGNED_TEXT));
    }
}

// Puts the file's name on a line of its own between the subject and the rest of the standard text.
// The assertion stops the build if that text no longer begins with the subject, as the cut after
// 15 characters would then fall in the wrong place.
SV::String XData::NotSignedText(const SV::String& file)
{
    constexpr std::string_view text(NOT_SIGNED_TEXT), subject("The evaluation ");
    static_assert(text.starts_with(subject));
    return "The evaluation\n" + file + "\n" + SV::String(text.substr(subject.size()));
}

const char* XData::GetSignatureState() const
{
    // The first match decides, so the order matters: a signed evaluation with unsaved changes is
    // "modified", even if its signature was verified.
    return IsNewData()    ? "not saved"
           : IsDirty()    ? "modified"
           : !IsSigned()  ? "not present"
           : IsVerified() ? "verified"
                          : "violated";
}

ParameterSet XData::GetParameterSet(const SV::String& name) const
{
    // The pool gives the starting values, then each part may put in its current ones. Where two
    // parts set the same value, the later in the list wins.
    ParameterSet set = m_pool.GetParameter(name);
    for (const XDocData* p : m_parts)
        p->GetParameter(set);
    return set;
}

void XData::SetParameterSet(const ParameterSet& set)
{
    // Stored in the pool as well, so that parts added later receive it too.
    m_pool.SetParameter(set);
    for (XDocData* p : m_parts)
        p->SetParameter(set);
}

// Returns 0 when there is no such part, which the caller cannot tell from a part that answers 0.
XParam XData::CmdToXId(short xid, int cmd, XParam param)
{
    XDocData* part = GetDocData(xid);
    return part ? part->ReceiveCommand(cmd, param, this) : 0;
}

XParam XData::MsgToXId(short xid, short from, int msg, XParam param)
{
    XDocData* part = GetDocData(xid);
    return part ? part->ReceiveMessage(from, msg, param, this) : 0;
}

// --- Names -------------------------------------------------------------------

SV::String XData::GetName() const
{
    return SV::DirEntry(m_fullName).GetName();
}

void XData::SetDataName(const SV::String& name)
{
    m_fullName = name;
    SV::String fileName = GetName();
    for (XDocWin* w : m_windows) {
        SV::String title = w->GetText();
        // A window without a title is left without one.
        if (title.IsEmpty()) continue;
        // The part before the first colon is kept: in "Histogram: old.vdx" the colon is at 9,
        // which leaves "Histogram" for the new file name to follow.
        uint16_t colon = title.Search(':');
        SV::String head = colon == SV::STRING_NOTFOUND ? title : title.Copy(0, colon);
        // "Histogram: plate.vdx", with the blank the window's own caption has.
        head += ": ";
        head += fileName;
        w->SetText(head);
    }
    // The master shows the full path. This must follow the loop, which cuts its title at the first
    // colon as well, so that "C:\data\a.vdx" has become "C: a.vdx".
    if (XDocWin* master = GetDocWindow(m_masterId)) master->SetText(m_fullName);
    if (app_) app_->MsgToAll(-1, MSG_NAME_CHANGED, 0, nullptr);
}

void XData::SetRawDataName(const SV::String& name, bool updateWindow)
{
    // Names that differ only in upper and lower case count as equal, and the old spelling is kept.
    if (name.IEquals(m_rawDataName)) return;
    m_rawDataName = name;
    // Until its first save an evaluation goes under the name of its image, so the two change
    // together.
    if (IsNewData()) SetDataName(name);
    if (updateWindow) {
        if (XDocWin* master = GetDocWindow(m_masterId)) master->SetText(name);
        if (XDocData* part = GetDocData(m_masterId)) part->SetDirty();
    }
}

SV::String XData::GetSoftwareTitleWithVersion() const
{
    uint32_t v = uint32_t(m_softwareVersion);
    char buffer[32];
    // The upper 16 bits are the main version, the lower ones the subversion with at least two
    // digits: 0x5000A gives "5.10" and 0x50002 gives "5.02".
    std::snprintf(buffer, sizeof buffer, "%u.%02u", v >> 16, v & 0xFFFF);
    std::string version(buffer);
    // 5.10 is shown as 5.1.
    if (version.size() > 1 && version.back() == '0') version.pop_back();
    if (m_softwareTitle.Search(SV::String(version.c_str())) != SV::STRING_NOTFOUND)
        return m_softwareTitle;
    std::string title(m_softwareTitle.View());
    size_t blank = title.rfind(' ');
    // The stored title names another version, so its last word is replaced by the full number:
    // "Title 4.02" becomes "Title 5.10". A title without a blank is replaced as a whole.
    title = blank == std::string::npos ? std::string() : title.substr(0, blank + 1);
    title += buffer;
    return SV::String(title.c_str());
}

bool XData::IsMaster(const XDocWin* window) const
{
    return window && window->XId() == m_masterId;
}

void XData::SetTitle(XFileDialog* dialog, bool raw) const
{
    if (!dialog) return;
    SV::String title = dialog->GetText();
    title += ": ";
    // The image's name is used if asked for and known, otherwise the evaluation's: "Export"
    // becomes "Export: plate.vdx".
    title += SV::DirEntry(raw && !m_rawDataName.IsEmpty() ? m_rawDataName : m_fullName).GetName();
    dialog->SetText(title);
}

void XData::InitDialog(SV::Dialog& dialog, unsigned short flags) const
{
    SV::String title = dialog.GetText();
    title += ": ";
    // Bit 0x1 asks for the image's name, with the evaluation's as the fallback; bit 0x2 centers
    // the dialog on its parent.
    bool raw = (flags & 0x1) != 0 && !m_rawDataName.IsEmpty();
    title += SV::DirEntry(raw ? m_rawDataName : m_fullName).GetName();
    dialog.SetText(title);
    if (flags & 0x2) GdiUtil::CenterOnParent(dialog);
}

// --- Windows -----------------------------------------------------------------

XDocWin* XData::SetWindow(short xid, XDocWin* window, bool master)
{
    // A window already held under this XId wins, and the one passed in is not taken over. The
    // caller has to compare the result with its own pointer to know who owns that window.
    if (XDocWin* existing = GetDocWindow(xid)) return existing;
    if (!window) return nullptr;
    m_windows.push_back(window);
    // The XId must be set before the calls below, since the saved place is looked up by it.
    window->SetXId(xid);
    if (master) m_masterId = xid;
    if (app_) {
        app_->ChangeMouse(window);
        if (XCtlList* controls = app_->GetXCtlList())
            if (auto* control = dynamic_cast<XControl*>(controls->GetActive()))
                control->ActivateControl(window, true);
    }
    // This also shows the window. The master is left out, so showing and placing it is up to the
    // caller.
    if (!IsMaster(xid)) RestoreWindowPos(window);
    return window;
}

XDocWin* XData::GetDocWindow(short xid) const
{
    for (XDocWin* w : m_windows)
        if (w->XId() == xid) return w;
    return nullptr;
}

XEditor* XData::GetXEditor(short xid) const
{
    XDocWin* w = GetDocWindow(xid);
    return w ? w->GetXEditor() : nullptr;
}

bool XData::IsVisible(short xid) const
{
    XDocWin* w = GetDocWindow(xid);
    return w && w->IsVisible();
}

void XData::ZOrder(short xid)
{
    XDocWin* top = GetDocWindow(xid);
    if (!top) return;
    // Read before the loop, which changes it. Windows in front of this one move back by one and
    // those behind stay: with A0, B1, C2, D3, raising C gives C0, A1, B2, D3.
    int32_t z = top->GetZOrder();
    for (XDocWin* w : m_windows)
        if (w->GetZOrder() <= z) w->SetZOrder(w->GetZOrder() + 1);
    top->SetZOrder(0);
}

void XData::InvalidateWindow(short xid)
{
    if (XDocWin* w = GetDocWindow(xid)) w->InvalidateDocWin();
}

void XData::InvalidateAll()
{
    for (XDocWin* w : m_windows)
        w->InvalidateDocWin();
}

void XData::UpdateWindow(short xid)
{
    if (XDocWin* w = GetDocWindow(xid)) w->UpdateDocWin();
}

void XData::UpdateAll()
{
    for (XDocWin* w : m_windows)
        w->UpdateDocWin();
}

void XData::PaintWindowOverlays(short xid)
{
    if (XDocWin* w = GetDocWindow(xid)) w->PaintOverlays();
}

bool XData::ShowWindow(short xid)
{
    XDocWin* w = GetDocWindow(xid);
    if (!w) return false;
    // A minimized window is restored instead of brought to the top, then both kinds are shown.
    if (w->IsMinimized())
        w->Restore();
    else
        w->ToTop();
    w->Show();
    return true;
}

void XData::ShowAll()
{
    for (XDocWin* w : m_windows)
        w->Show();
}

bool XData::HideWindow(short xid)
{
    XDocWin* w = GetDocWindow(xid);
    if (!w) return false;
    w->Hide();
    return true;
}

void XData::HideAll()
{
    for (XDocWin* w : m_windows)
        w->Hide();
}

void XData::RestoreAll(unsigned short mask)
{
    // Bit 0x1 takes in minimized windows and bit 0x2 maximized ones; 3 restores both.
    for (XDocWin* w : m_windows)
        if (((mask & 0x1) && w->IsMinimized()) || ((mask & 0x2) && w->IsMaximized())) w->Restore();
}

void XData::SaveWindowPos(const XDocWin* window)
{
    if (!window) return;
    XWindowPos* entry = nullptr;
    // The entry of an earlier save is reused, so that an XId has one entry in the list.
    for (XWindowPos* p : m_positions)
        if (p->xid == window->XId()) entry = p;
    if (!entry) {
        entry = new XWindowPos();
        entry->xid = window->XId();
        m_positions.push_back(entry);
    }
    entry->maximized = window->IsMaximized();
    entry->minimized = window->IsMinimized();
    // A maximized or minimized window has no useful place of its own at the moment. The place from
    // an earlier save stays in the entry.
    if (!entry->maximized && !entry->minimized) {
        SV::T_POINT<short> pos = window->GetPosPixel();
        SV::T_SIZE<short> size = window->GetSizePixel();
        // Window positions are relative to the MDI area already, below the
        // tool box: taking its height off again would move the window up
        // by that much on every save and restore.
        entry->x = pos.X();
        entry->y = pos.Y();
        entry->width = size.Width();
        entry->height = size.Height();
    }
    entry->visible = window->IsVisible();
    entry->zOrder = window->GetZOrder();
}

void XData::SaveWindowPos()
{
    for (const XDocWin* w : m_windows)
        SaveWindowPos(w);
}

void XData::RestoreWindowPos()
{
    for (XDocWin* w : m_windows)
        RestoreWindowPos(w);
}

void XData::ApplyPosition(XDocWin* window, const XWindowPos& position) const
{
    // A width or height of zero means that no normal place was ever saved; the window then stays
    // where it is.
    if (position.maximized)
        window->Maximize();
    else if (position.minimized)
        window->Minimize();
    else if (position.width != 0 && position.height != 0)
        window->SetPosSizePixel(SV::T_POINT<short>(position.x, position.y),
                                SV::T_SIZE<short>(position.width, position.height));
}

void XData::RestoreWindowPos(XDocWin* window)
{
    if (!window) return;
    const short xid = window->XId();
    // A place saved in this evaluation goes before the defaults of the control.
    for (const XWindowPos* p : m_positions)
        if (p->xid == xid) {
            ApplyPosition(window, *p);
            window->Show();
            return;
        }
    XControl* control = nullptr;
    if (app_) {
        if (XCtlList* controls = app_->GetXCtlList())
            control = dynamic_cast<XControl*>(controls->GetActive());
        if (!control) control = app_->GetStudyMasterCtl();
    }
    // A control can come only from the application, so app_ is not null in here.
    if (control) {
        SV::String defaultPos = window->DefaultPosWindowString();
        XDocument* document = app_->XDocAtXId(xid);
        auto* ctlData = dynamic_cast<XCtlData*>(GetDocData(control->XId()));
        if (!defaultPos.IsEmpty() && document && ctlData) {
            // The stored setting of this document, with the window's own default as the fallback,
            // goes through the control's part, which turns the text into a position. When that
            // part has no entry to give, the lookup returns the end and no place is applied.
            ctlData->SetPosString(xid, control->ReadKey(document->GetName(), defaultPos));
            auto it = ctlData->GetWindowPos(xid);
            if (it != ctlData->GetWindowPosField().end()) ApplyPosition(window, *it);
        }
    }
    window->Show();
}

bool XData::Close(XDocWin* window)
{
    if (!window) return false;
    if (IsMaster(window)) {
        // The user may refuse here, and then nothing has been closed yet.
        if (app_ && !app_->QueryCloseData(this)) return false;
        CloseAll(true);
        // After true for the master's window this object no longer exists, so the caller must not
        // touch it again.
        delete this;
        return true;
    }
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it == m_windows.end()) return false;
    // Needs the window while it still exists. It leaves the list before it closes, so that nothing
    // finds it on the way.
    SaveWindowPos(window);
    m_windows.erase(it);
    window->CloseDoc(this);
    return true;
}

void XData::CloseAllWindow(bool withMaster)
{
    std::vector<XDocWin*> windows;
    // With the list emptied first, lookups made while the windows close do not find one that is
    // half gone.
    windows.swap(m_windows);
    XDocWin* master = nullptr;
    // Open overlay edits are ended in all windows before the first one closes, as ending an edit
    // may still need the others.
    for (XDocWin* w : windows)
        w->EndOverlayEdit(false);
    for (XDocWin* w : windows) {
        if (IsMaster(w)) {
            master = w;
            continue;
        }
        w->CloseDoc(this);
    }
    // The master's window closes last, or returns to the list if it is to stay. This method itself
    // saves no window places; a caller that wants them kept calls SaveWindowPos first.
    if (!master) return;
    if (withMaster)
        master->CloseDoc(this);
    else
        m_windows.push_back(master);
}
