/*
 * Carries an evaluation between its file and the parts in memory. The same registration methods
 * describe the file for reading and writing: Registrate names the blocks, RegistrateInfo the
 * fields of the information block, and RegistrateStudy lets the listed extensions add their parts,
 * so the lists must be set before a load or save. LoadInfo, LoadData and WriteInfo use these
 * methods for selected blocks. The parts are owned here, at most one per XId, and each receives
 * the pooled parameters when it joins.
 */
#include "framework/x_data.h"

#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/version.h"
#include "framework/default_parameter.h"
#include "framework/x_app_ext_list.h"
#include "framework/x_app_extension.h"
#include "framework/x_doc_data.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <utility>

XData::XData()
{
    if (DefaultParameter* defaults = DefaultParameter::Instance()) pool_ = *defaults;
}

XData::XData(XApp* app, int channels, bool noName) : XData()
{
    // The delegated constructor has already filled the pool with the default parameters.
    app_ = app;
    channels_ = static_cast<unsigned short>(channels);
    softwareTitle_ = XVersion::SoftwareTitleWithVersion();
    softwareVersion_ = XVersion::SoftwareVersionLong();
    flags_ = FLAG_NEW;
    if (noName) {
        fullName_ = SV::String("\\noname");
        flags_ |= FLAG_NEWMASTER;
    }
    // The pattern names no folder: the name is taken, and the file reserved
    // empty and private to the user, in the user's own temporary folder.
    SV::String pattern("vexa");
    pattern += XVersion::BackupFilter();
    // A backup filter without an asterisk gets one here; an empty filter, for example, would give
    // "vexa*.tmp".
    if (pattern.Search('*') == SV::STRING_NOTFOUND) pattern += SV::String("*.tmp");
    SV::DirEntry temp = SV::DirEntry(pattern).TempName();
    // On an error tempName_ stays empty, and the destructor then has no file to remove.
    if (temp.GetError() == 0) tempName_ = temp.GetFull();
}

XData::~XData()
{
    if (!tempName_.IsEmpty()) killFile(tempName_);
    if (lockHandle_ >= 0) closeFile(lockHandle_);
    for (XDocData* p : parts_)
        delete p;
}

void XData::SetExtensionLists(const XAppExtList* docs, const XAppExtList* ctls,
                              const XAppExtList* exts)
{
    // The lists are borrowed: the destructor leaves them alone, and a null list is skipped when
    // the study block is registered.
    lists_[0] = docs;
    lists_[1] = ctls;
    lists_[2] = exts;
}

XDocData* XData::GetDocData(short xid) const
{
    for (XDocData* p : parts_)
        if (p->XId() == xid) return p;
    return nullptr;
}

void XData::AddDocData(XDocData* part, bool master)
{
    if (!part) return;
    bool replaced = false;
    for (XDocData*& p : parts_)
        if (p->XId() == part->XId()) {
            // Adding the very part that is already held must not delete it.
            if (p != part) delete p;
            p = part;
            replaced = true;
            break;
        }
    if (!replaced) parts_.push_back(part);
    if (master) masterId_ = part->XId();
    // Runs for a replacing part as well, so that it gets the same parameters as a new one.
    for (const ParameterSet& set : std::as_const(pool_))
        part->SetParameter(set);
}

bool XData::IsDirty() const
{
    // The evaluation's own flag covers changes outside the parts, such as the description.
    if (flags_ & FLAG_DIRTY) return true;
    for (const XDocData* p : parts_)
        if (p->IsDirty()) return true;
    return false;
}

void XData::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(1, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                         RegistrateInfo(l, a, nullptr);
                     }),
                     user);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        // RegistrateStudy sets the flag again, but only for a load, so it stays clear after an
        // import.
        flags_ &= ~FLAG_LOADED;
        list->Registrate(studyInfo_.GetCurrentLoadTag(),
                         XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
        return;
    }
    if (access != XLOAD_SAVE && access != XLOAD_EXPORT) return;
    if (StudyInfo* active = studyInfo_.GetActiveStudy()) {
        // The active study's record takes the evaluation's time stamp and the running study's
        // version, or version 0 when no active study is set.
        active->SetTimeStamp(lastChanged_);
        active->SetVersionLong(activeStudy_ ? activeStudy_->GetVersionLong() : 0);
    }
    // An export leaves title and version alone, so they still name the software of the last save
    // or load.
    if (access == XLOAD_SAVE) {
        softwareTitle_ = XVersion::SoftwareTitleWithVersion();
        softwareVersion_ = XVersion::SoftwareVersionLong();
    }
    // Must come before the next call, which takes the load tag from the current study.
    if (activeStudy_) studyInfo_.SetCurrentStudy(activeStudy_);
    list->Registrate(studyInfo_.GetCurrentLoadTag(),
                     XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
    if (access == XLOAD_SAVE && list->CanKeepAlive()) {
        // Blocks of the other studies are marked to be kept. An entry that shares the current load
        // tag is left out, because that block is being written anew by this save.
        for (const StudyInfo* e : studyInfo_)
            if (e->GetUniqueId() != studyInfo_.GetCurrentUniqueId() &&
                e->GetLoadTag() != studyInfo_.GetCurrentLoadTag())
                list->AddKeepAlive(e->GetLoadTag());
    }
}

void XData::RegistrateInfo(XLoadList* list, short access, void* user)
{
    bool reading = access == XLOAD_LOAD || access == XLOAD_IMPORT;
    list->Registrate(1, &softwareVersion_);
    list->Registrate(2, &softwareTitle_);
    list->Registrate(3, &rawDataName_);
    list->Registrate(4, &rawDataFormat_);
    list->Registrate(5, &masterId_);
    if (reading) {
        // The stamp is reset first so that values from an earlier read cannot remain when the file
        // lacks these entries. Tags 6 and 7 hold date and time separately, tag 16 the whole stamp;
        // writing uses tag 16 alone.
        savedLastChanged_ = TimeStamp(SV::Date(0), SV::Time(0), TimeZone(int32_t(64)));
        savedLastChanged_.RegistrateDate(6, list, access);
        savedLastChanged_.RegistrateTime(7, list, access);
        list->Registrate(16, static_cast<TimeStamp*>(&savedLastChanged_));
    } else {
        list->Registrate(16, &lastChanged_);
    }
    list->Registrate(8, &userFullName_);
    list->Registrate(15, &userId_);
    list->Registrate(9, &description_);
    // A non-null `user` leaves out the study record; WriteInfo asks for this.
    if (!user)
        list->Registrate(12, XLoadList::RegisterLink(&studyInfo_, &StudyInfoList::Registrate));
    pool_.Registrate(17, list, access);
    list->Registrate(18, &rawDataDigest_);
    list->Registrate(19, &channels_);
    // lastChanged_ is replaced only through the notification, since the stamp may come from either
    // form and is gathered in savedLastChanged_ first.
    if (reading)
        list->RegistrateNotify(XLoadList::RegisterLink(
            [this](XLoadList*, short, void*) { lastChanged_ = savedLastChanged_; }));
}

void XData::RegistrateStudy(XLoadList* list, short access, void* user)
{
    if (access == XLOAD_LOAD) flags_ |= FLAG_LOADED;
    for (const XAppExtList* l : lists_)
        if (l)
            for (XAppExtension* e : *l)
                e->RegistrateData(list, this, access);
    // LoadData passes a non-null `user` and so gets no warning about ignored entries.
    if (!user && access == XLOAD_LOAD)
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList* l, short, void*) { WarnIgnoredEntries(l); }));
}

bool XData::HasIgnoredEntries(const XLoadList& list) const
{
    if (!list.HasUnrecognized()) return false;
    const StudyInfo* active = studyInfo_.GetActiveStudy();
    // Tag 43 is dropped silently except when the active study has the unique id 5500, where it
    // counts as ignored data.
    bool keep43 = active && active->GetUniqueId() == 5500;
    for (const auto& item : list) {
        if (item->GetType() != XLT_UNRECOGNIZED) continue;
        int tag = item->GetTag();
        // Entries of parts that older versions wrote and no part reads any
        // more are dropped without a word.
        if ((tag >= 701 && tag <= 999) || tag == 1703 || (tag == 43 && !keep43)) continue;
        // One entry outside the exempt tags is enough: tag 700 leads to a warning, tag 701 does
        // not.
        return true;
    }
    return false;
}

void XData::WarnIgnoredEntries(const XLoadList* list) const
{
    if (list && HasIgnoredEntries(*list))
        ShowXWarningMessage(XWARN_DATAIGNORED, list->GetFilename().GetStr(), nullptr);
}

XERROR XData::LoadInfo(const SV::String& file)
{
    // Any code but zero is an error, and it is returned before the evaluation is touched.
    if (XERROR e = accessFile(file, XFILE_READ)) return e;
    bool oneDimensional = false;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    XERROR e = reader.Read(
        XLoadList::RegisterLink([this, &oneDimensional](XLoadList* list, short access, void*) {
            list->Registrate(1, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                                 RegistrateInfo(l, a, nullptr);
                             }));
            list->Registrate(3000,
                             XLoadList::RegisterLink([&oneDimensional](XLoadList*, short, void*) {
                                 // The content of block 3000 is not read here; its presence alone
                                 // sets the marker.
                                 oneDimensional = true;
                             }));
            (void)access;
        }),
        nullptr);
    if (e != XERR_NONE) return e;
    // A file can hold block 3000 without a study record for it. An entry is then built from the
    // information block and made active, so that the evaluation can be found like any other; an
    // existing 3000 entry is left as it is.
    if (oneDimensional && !studyInfo_.SearchByStudyId(3000, 3000)) {
        auto* entry = new StudyInfo();
        entry->SetName(SV::String("1D Evaluation"));
        entry->SetFamilyId(3000);
        entry->SetUniqueId(3000);
        entry->SetLoadTag(3000);
        entry->SetTimeStamp(lastChanged_);
        entry->SetDescription(description_);
        entry->SetVersionLong(0x10000);
        studyInfo_.AddEntry(entry);
        studyInfo_.SetActiveStudy(entry);
    }
    studyInfo_.MakeCurrentCoherent();
    return XERR_NONE;
}

XERROR XData::LoadData(const SV::String& file, unsigned short tag)
{
    if (XERROR e = accessFile(file, XFILE_READ)) return e;
    // Set after the access check, so an unreadable file leaves the old name in place.
    fullName_ = file;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    return reader.Read(XLoadList::RegisterLink([this, tag](XLoadList* list, short access, void*) {
                           flags_ &= ~FLAG_LOADED;
                           // The block is registered under the caller's tag, whatever the study
                           // record calls current. Passing `this` merely makes `user` non-null.
                           list->Registrate(short(tag), XLoadList::RegisterLink(
                                                            [this](XLoadList* l, short a, void*) {
                                                                RegistrateStudy(l, a, this);
                                                            }));
                           (void)access;
                       }),
                       nullptr);
}

XERROR XData::LockDataFile(unsigned short access)
{
    if (access == 0) access = fileAccess_;
    // The old handle is always given up first, so if the new lock fails the file is left unlocked
    // while fileAccess_ keeps the former mode.
    if (lockHandle_ >= 0) {
        closeFile(lockHandle_);
        lockHandle_ = -1;
    }
    if (access == 1) {
        fileAccess_ = 1;
        return XERR_NONE;
    }
    // New data has no file of its own yet, and a name equal to the raw data's is not locked
    // either; both count as success.
    if (IsNewData() || fullName_ == rawDataName_) {
        fileAccess_ = 0;
        return XERR_NONE;
    }
    if (XERROR e = accessFile(fullName_, access)) return e;
    int handle = openFile(fullName_, access);
    if (handle < 0) return XERR_OPEN;
    // Handle and mode are stored only after the file has opened.
    lockHandle_ = handle;
    fileAccess_ = access;
    return XERR_NONE;
}

XERROR XData::UnlockDataFile()
{
    if (lockHandle_ >= 0) {
        closeFile(lockHandle_);
        // fileAccess_ is kept, so LockDataFile(0) can later lock again with the same mode.
        lockHandle_ = -1;
        return XERR_NONE;
    }
    // With no handle open, only mode 1, which means unlocked by choice, counts as success.
    return fileAccess_ == 1 ? XERR_NONE : XERR_FAILED;
}

void XData::ResetData()
{
    // Must be asked before clear() empties the record that gives the answer.
    if (studyInfo_.IsGlp()) flags_ |= FLAG_NEW;
    studyInfo_.clear();
    for (XDocData* p : parts_)
        p->ResetData();
}

bool XData::Close(XDocData* part)
{
    auto it = std::find(parts_.begin(), parts_.end(), part);
    // Returns false for null and for parts not held here, since neither is found in the list.
    if (it == parts_.end() || part->XId() == masterId_) return false;
    // Taken out of the list before it is destroyed, so that GetDocData cannot return a part that
    // is going away.
    parts_.erase(it);
    part->Destroy();
    return true;
}

void XData::CloseAll(bool withMaster)
{
    undo_.Clear();
    XDocData* master = nullptr;
    for (XDocData* p : parts_) {
        // A masterId_ of -1 means there is no master, so then every part goes, even one whose XId
        // is -1.
        if (p->XId() == masterId_ && masterId_ != -1) {
            master = p;
            continue;
        }
        // The parameters are removed first because the XId must be read while the part still
        // exists.
        pool_.RemoveParameterForId(p->XId());
        p->Destroy();
    }
    parts_.clear();
    if (!master) return;
    if (withMaster) {
        pool_.RemoveParameterForId(master->XId());
        master->Destroy();
        return;
    }
    parts_.push_back(master);
    if (const StudyInfo* active = studyInfo_.GetActiveStudy()) {
        // The active entry belongs to the list about to be cleared, so a copy is made first and
        // becomes the only and active entry.
        auto* keep = new StudyInfo(*active);
        studyInfo_.clear();
        studyInfo_.AddEntry(keep);
        studyInfo_.SetActiveStudy(keep);
    }
}

void XData::ClearDirty()
{
    for (XDocData* p : parts_)
        p->ClearDirty();
    // FLAG_CHANGED stays set, although SetDirty sets both flags.
    flags_ &= ~FLAG_DIRTY;
}

XERROR XData::WriteInfo(const SV::String& file)
{
    XLoader writer(file, XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    // Only the address matters: it makes `user` non-null, which drops the study record. The value
    // is never read.
    int noStudyInfo = 0;
    XERROR e = writer.Write(
        XLoadList::RegisterLink([this](XLoadList* list, short, void* user) {
            list->Registrate(1, XLoadList::RegisterLink([this, user](XLoadList* l, short a, void*) {
                                 RegistrateInfo(l, a, user);
                             }));
        }),
        &noStudyInfo);
    // The file is closed even after a failed write, and the write error takes precedence over the
    // closing error.
    XERROR c = XERROR(writer.Close());
    return e != XERR_NONE ? e : c;
}
