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
#include <utility>

XData::XData()
{
    if (DefaultParameter* defaults = DefaultParameter::Instance()) pool_ = *defaults;
}

XData::XData(XApp* app, int channels, bool noName) : XData()
{
    app_ = app;
    channels_ = static_cast<unsigned short>(channels);
    softwareTitle_ = XVersion::SoftwareTitleWithVersion();
    softwareVersion_ = XVersion::SoftwareVersionLong();
    flags_ = FLAG_NEW;
    if (noName) {
        fullName_ = SV::String("\\noname");
        flags_ |= FLAG_NEWMASTER;
    }
    // The pattern names no folder: the name is taken in the user's own
    // temporary folder. The empty file that reserved it goes at once: a
    // copy under this name exists only once the autosave has written it
    // whole (beside it, then renamed), so that a crash never leaves an
    // empty copy that a later start would take for a lost evaluation.
    SV::String pattern("vexa");
    pattern += XVersion::BackupFilter();
    if (pattern.Search('*') == SV::STRING_NOTFOUND) pattern += SV::String("*.tmp");
    SV::DirEntry temp = SV::DirEntry(pattern).TempName();
    if (temp.GetError() == 0) {
        tempName_ = temp.GetFull();
        static_cast<void>(killFile(tempName_));
    }
    if (app_) {
        app_->AddXData(this);
        activeStudy_ = app_->GetActiveStudy();
    }
}

XData::~XData()
{
    if (!tempName_.IsEmpty()) (void)killFile(tempName_);
    // Each list is taken over first, so that what runs while a window or a
    // part goes (menu checks, deactivation) no longer finds it here.
    std::vector<XDocWin*> windows;
    windows.swap(windows_);
    for (XDocWin* w : windows)
        delete w;
    std::vector<XDocData*> parts;
    parts.swap(parts_);
    for (XDocData* p : parts)
        delete p;
    for (XWindowPos* p : positions_)
        delete p;
    positions_.clear();
    if (app_) app_->RemoveXData(this);
    if (lockHandle_ >= 0) (void)closeFile(lockHandle_);
    lockHandle_ = -1;
    if (app_) app_->MsgDeleteToAll(this);
}

void XData::SetExtensionLists(const XAppExtList* docs, const XAppExtList* ctls,
                              const XAppExtList* exts)
{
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
            if (p != part) delete p;
            p = part;
            replaced = true;
            break;
        }
    if (!replaced) parts_.push_back(part);
    if (master) masterId_ = part->XId();
    for (const ParameterSet& set : std::as_const(pool_))
        part->SetParameter(set);
}

bool XData::IsDirty() const
{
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
        flags_ &= ~FLAG_LOADED;
        list->Registrate(studyInfo_.GetCurrentLoadTag(),
                         XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
        return;
    }
    if (access != XLOAD_SAVE && access != XLOAD_EXPORT) return;
    const Study* activeStudy = app_ ? app_->GetActiveStudy() : activeStudy_;
    if (StudyInfo* active = studyInfo_.GetActiveStudy()) {
        active->SetTimeStamp(lastChanged_);
        active->SetVersionLong(activeStudy ? activeStudy->GetVersionLong() : 0);
    }
    if (access == XLOAD_SAVE) {
        softwareTitle_ = XVersion::SoftwareTitleWithVersion();
        softwareVersion_ = XVersion::SoftwareVersionLong();
    }
    if (activeStudy) studyInfo_.SetCurrentStudy(activeStudy);
    list->Registrate(studyInfo_.GetCurrentLoadTag(),
                     XLoadList::RegisterLink(this, &XData::RegistrateStudy), user);
    if (access == XLOAD_SAVE && list->CanKeepAlive()) {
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
    if (!user)
        list->Registrate(12, XLoadList::RegisterLink(&studyInfo_, &StudyInfoList::Registrate));
    pool_.Registrate(17, list, access);
    list->Registrate(18, &rawDataDigest_);
    list->Registrate(19, &channels_);
    if (reading)
        list->RegistrateNotify(XLoadList::RegisterLink(
            [this](XLoadList*, short, void*) { lastChanged_ = savedLastChanged_; }));
}

void XData::RegistrateStudy(XLoadList* list, short access, void* user)
{
    if (access == XLOAD_LOAD) flags_ |= FLAG_LOADED;
    const XAppExtList* lists[3] = {lists_[0], lists_[1], lists_[2]};
    if (app_) {
        lists[0] = app_->GetXDocList();
        lists[1] = app_->GetXCtlList();
        lists[2] = app_->GetXExtList();
    }
    for (const XAppExtList* l : lists)
        if (l)
            for (XAppExtension* e : *l)
                e->RegistrateData(list, this, access);
    if (!user && access == XLOAD_LOAD)
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList* l, short, void*) { WarnIgnoredEntries(l); }));
}

bool XData::HasIgnoredEntries(const XLoadList& list) const
{
    if (!list.HasUnrecognized()) return false;
    const StudyInfo* active = studyInfo_.GetActiveStudy();
    bool keep43 = active && active->GetUniqueId() == 5500;
    for (const auto& item : list) {
        if (item->GetType() != XLT_UNRECOGNIZED) continue;
        int tag = item->GetTag();
        // Entries of parts that older versions wrote and no part reads any
        // more are dropped without a word.
        if ((tag >= 701 && tag <= 999) || tag == 1703 || (tag == 43 && !keep43)) continue;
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
                                 oneDimensional = true;
                             }));
            (void)access;
        }),
        nullptr);
    if (e != XERR_NONE) return e;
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
    fullName_ = file;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    return reader.Read(XLoadList::RegisterLink([this, tag](XLoadList* list, short access, void*) {
                           flags_ &= ~FLAG_LOADED;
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
    if (lockHandle_ >= 0) {
        (void)closeFile(lockHandle_);
        lockHandle_ = -1;
    }
    if (access == 1) {
        fileAccess_ = 1;
        return XERR_NONE;
    }
    if (IsNewData() || fullName_ == rawDataName_) {
        fileAccess_ = 0;
        return XERR_NONE;
    }
    if (XERROR e = accessFile(fullName_, access)) return e;
    int handle = openFile(fullName_, access);
    if (handle < 0) return XERR_OPEN;
    lockHandle_ = handle;
    fileAccess_ = access;
    return XERR_NONE;
}

XERROR XData::UnlockDataFile()
{
    if (lockHandle_ >= 0) {
        (void)closeFile(lockHandle_);
        lockHandle_ = -1;
        return XERR_NONE;
    }
    return fileAccess_ == 1 ? XERR_NONE : XERR_FAILED;
}

void XData::ResetData()
{
    if (studyInfo_.IsGlp()) flags_ |= FLAG_NEW;
    studyInfo_.clear();
    for (XDocData* p : parts_)
        p->ResetData();
}

bool XData::Close(XDocData* part)
{
    auto it = std::find(parts_.begin(), parts_.end(), part);
    if (it == parts_.end() || part->XId() == masterId_) return false;
    parts_.erase(it);
    part->Destroy();
    return true;
}

void XData::CloseAll(bool withMaster)
{
    undo_.Clear();
    CloseAllWindow(withMaster && masterId_ != -1);
    XDocData* master = nullptr;
    for (XDocData* p : parts_) {
        if (p->XId() == masterId_ && masterId_ != -1) {
            master = p;
            continue;
        }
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
    flags_ &= ~FLAG_DIRTY;
}

XERROR XData::WriteInfo(const SV::String& file)
{
    XLoader writer(file, XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    int noStudyInfo = 0;
    XERROR e = writer.Write(
        XLoadList::RegisterLink([this](XLoadList* list, short, void* user) {
            list->Registrate(1, XLoadList::RegisterLink([this, user](XLoadList* l, short a, void*) {
                                 RegistrateInfo(l, a, user);
                             }));
        }),
        &noStudyInfo);
    XERROR c = XERROR(writer.Close());
    return e != XERR_NONE ? e : c;
}

// --- Parts ---------------------------------------------------------------

void* XData::GetData(short xid) const
{
    XDocData* part = GetDocData(xid);
    return part ? part->GetData() : nullptr;
}

bool XData::HasData(short xid) const
{
    XDocData* part = GetDocData(xid);
    return part && part->HasData();
}

void XData::DeleteData(short xid)
{
    auto it = std::find_if(parts_.begin(), parts_.end(),
                           [xid](const XDocData* p) { return p->XId() == xid; });
    if (it == parts_.end()) return;
    XDocData* part = *it;
    parts_.erase(it);
    delete part;
}

void XData::SetChanged()
{
    lastChanged_ = TimeStamp();
    if (app_) {
        userFullName_ = app_->GetUserInfo().fullName;
        userId_ = app_->GetUserInfo().userName;
    }
    flags_ |= FLAG_CHANGED;
}

void XData::InitData(INITDATA_ACCESS access)
{
    for (XDocData* p : parts_)
        p->InitData(*this, access);
    if (access == INITDATA_NEW) {
        ClearDirty();
        lastChanged_ = TimeStamp();
        if (app_) {
            userFullName_ = app_->GetUserInfo().fullName;
            userId_ = app_->GetUserInfo().userName;
        }
    } else if (access == INITDATA_LOADED || int(access) == 6) {
        ClearDirty();
        lastChanged_ = savedLastChanged_;
    }
    for (const ParameterSet& set : std::as_const(pool_))
        for (XDocData* p : parts_)
            p->SetParameter(set);
}

void XData::ImportData(const XData& other)
{
    for (XDocData* p : parts_)
        p->ImportData(other);
    pool_ = other.pool_;
}

void XData::ApplyStudy(const Study* study)
{
    activeStudy_ = study;
    if (!study) return;
    // The evaluation's entry of the study (or of its family) becomes the
    // active one and gives the current ids; an evaluation the study never
    // wrote gets an entry of its own, with the study's GxP flags.
    StudyInfo* entry = studyInfo_.SearchByStudyId(study->GetUniqueId(), study->GetFamilyId());
    if (!entry) {
        entry = new StudyInfo(*study);
        studyInfo_.AddEntry(entry);
    }
    studyInfo_.SetActiveStudy(entry);
}

bool XData::IsGlp() const
{
    return studyInfo_.IsGlp();
}

bool XData::ClearGlp()
{
    if (!IsNewData() || parts_.size() > 1) return false;
    return studyInfo_.ClearGlp();
}

bool XData::TrailChanges(AuditTrailInfo& info, SV::Window* parent)
{
    if (app_) {
        info.SetUserName(app_->GetUserInfo().fullName);
        info.SetUserId(app_->GetUserInfo().userName);
    }
    if (!studyInfo_.GetActiveStudy() || !IsGlp()) return false;
    for (XDocData* p : parts_)
        if (p->TrailChanges(info, parent)) return true;
    return false;
}

void XData::AddProperties(PropertyList& list, PROPERTY kind) const
{
    if (kind == PROP_SUMMARY) {
        list.AddProperty(SV::String("Evaluation file"),
                         IsNewData() ? SV::String("not saved") : fullName_, 7);
        SV::String current, further;
        for (const StudyInfo* e : studyInfo_) {
            if (e->GetUniqueId() == studyInfo_.GetCurrentUniqueId()) {
                current = e->GetName();
            } else {
                further += e->GetName();
                further += "\n";
            }
        }
        SV::String date = TimeUtil::MakeDateString(
            SV::DateTime(lastChanged_.DatePart(), lastChanged_.TimePart()));
        if (IsDirty()) date += " (this session)";
        if (!further.IsEmpty()) {
            further.EraseTrailingChars('\n');
            list.AddProperty(SV::String("Current evaluation"), current);
            list.AddProperty(SV::String("Evaluation date"), date);
            list.AddProperty(SV::String("Further evaluation(s)"), further, Property::MULTILINE);
        } else {
            list.AddProperty(SV::String("Evaluation date"), date);
        }
        SV::String who = NameUtil::FormatNameStamp(userFullName_, userId_);
        if (!who.IsEmpty()) list.AddProperty(SV::String("Evaluation operator"), who);
        list.AddComment(description_);
        return;
    }
    if (kind == PROP_PRINT && !IsNewData())
        list.AddProperty(SV::String("Evaluation file"), fullName_, 7);
    if (kind == PROP_EXPORT) {
        ParameterSet set = pool_.GetParameter(DefaultParameter::AutoExportName());
        if (!set.GetName().IsEmpty())
            list.AddProperty(
                SV::String("Export setting"),
                TimeUtil::ConvertToString(UniqueDescriptor(set.GetUniqueDescriptor())));
    }
    for (const XDocData* p : parts_)
        p->AddProperties(list, kind);
    if (kind == PROP_PRINT) list.AddComment(description_);
    if (kind == PROP_SIGNATURE) {
        list.AddSeparator();
        list.AddTitle(SV::String("Evaluation"));
        const char* state = IsNewData()    ? "not saved"
                            : IsDirty()    ? "modified"
                            : !IsSigned()  ? "not present"
                            : IsVerified() ? "verified"
                                           : "violated";
        list.AddProperty(SV::String("Signature"), SV::String(state));
    }
}

ParameterSet XData::GetParameterSet(const SV::String& name) const
{
    ParameterSet set = pool_.GetParameter(name);
    for (const XDocData* p : parts_)
        p->GetParameter(set);
    return set;
}

void XData::SetParameterSet(const ParameterSet& set)
{
    pool_.SetParameter(set);
    for (XDocData* p : parts_)
        p->SetParameter(set);
}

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
    return SV::DirEntry(fullName_).GetName();
}

void XData::SetDataName(const SV::String& name)
{
    fullName_ = name;
    SV::String fileName = GetName();
    for (XDocWin* w : windows_) {
        SV::String title = w->GetText();
        if (title.IsEmpty()) continue;
        uint16_t colon = title.Search(':');
        SV::String head = colon == SV::STRING_NOTFOUND ? title : title.Copy(0, colon);
        // "Histogram: plate.vdx", with the blank the window's own caption has.
        head += ": ";
        head += fileName;
        w->SetText(head);
    }
    if (XDocWin* master = GetDocWindow(masterId_)) master->SetText(fullName_);
    if (app_) app_->MsgToAll(-1, MSG_NAME_CHANGED, 0, nullptr);
}

void XData::SetRawDataName(const SV::String& name, bool updateWindow)
{
    if (name.IEquals(rawDataName_)) return;
    rawDataName_ = name;
    if (IsNewData()) SetDataName(name);
    if (updateWindow) {
        if (XDocWin* master = GetDocWindow(masterId_)) master->SetText(name);
        if (XDocData* part = GetDocData(masterId_)) part->SetDirty();
    }
}

SV::String XData::GetSoftwareTitleWithVersion() const
{
    uint32_t v = uint32_t(softwareVersion_);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%02u", v >> 16, v & 0xFFFF);
    std::string version(buffer);
    // 5.10 is shown as 5.1.
    if (version.size() > 1 && version.back() == '0') version.pop_back();
    if (softwareTitle_.Search(SV::String(version.c_str())) != SV::STRING_NOTFOUND)
        return softwareTitle_;
    std::string title(softwareTitle_.View());
    size_t blank = title.rfind(' ');
    title = blank == std::string::npos ? std::string() : title.substr(0, blank + 1);
    title += buffer;
    return SV::String(title.c_str());
}

bool XData::IsMaster(const XDocWin* window) const
{
    return window && window->XId() == masterId_;
}

void XData::SetTitle(XFileDialog* dialog, bool raw) const
{
    if (!dialog) return;
    SV::String title = dialog->GetText();
    title += ": ";
    title += SV::DirEntry(raw && !rawDataName_.IsEmpty() ? rawDataName_ : fullName_).GetName();
    dialog->SetText(title);
}

void XData::InitDialog(SV::Dialog& dialog, unsigned short flags) const
{
    SV::String title = dialog.GetText();
    title += ": ";
    bool raw = (flags & 0x1) != 0 && !rawDataName_.IsEmpty();
    title += SV::DirEntry(raw ? rawDataName_ : fullName_).GetName();
    dialog.SetText(title);
    if (flags & 0x2) GdiUtil::CenterOnParent(dialog);
}

// --- Windows -----------------------------------------------------------------

XDocWin* XData::SetWindow(short xid, XDocWin* window, bool master)
{
    if (XDocWin* existing = GetDocWindow(xid)) return existing;
    if (!window) return nullptr;
    windows_.push_back(window);
    window->SetXId(xid);
    if (master) masterId_ = xid;
    if (app_) {
        app_->ChangeMouse(window);
        if (XCtlList* controls = app_->GetXCtlList())
            if (auto* control = dynamic_cast<XControl*>(controls->GetActive()))
                control->ActivateControl(window, true);
    }
    if (!IsMaster(xid)) RestoreWindowPos(window);
    return window;
}

XDocWin* XData::GetDocWindow(short xid) const
{
    for (XDocWin* w : windows_)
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
    int32_t z = top->GetZOrder();
    for (XDocWin* w : windows_)
        if (w->GetZOrder() <= z) w->SetZOrder(w->GetZOrder() + 1);
    top->SetZOrder(0);
}

void XData::InvalidateWindow(short xid)
{
    if (XDocWin* w = GetDocWindow(xid)) w->InvalidateDocWin();
}

void XData::InvalidateAll()
{
    for (XDocWin* w : windows_)
        w->InvalidateDocWin();
}

void XData::UpdateWindow(short xid)
{
    if (XDocWin* w = GetDocWindow(xid)) w->UpdateDocWin();
}

void XData::UpdateAll()
{
    for (XDocWin* w : windows_)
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
    if (w->IsMinimized())
        w->Restore();
    else
        w->ToTop();
    w->Show();
    return true;
}

void XData::ShowAll()
{
    for (XDocWin* w : windows_)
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
    for (XDocWin* w : windows_)
        w->Hide();
}

void XData::RestoreAll(unsigned short mask)
{
    for (XDocWin* w : windows_)
        if (((mask & 0x1) && w->IsMinimized()) || ((mask & 0x2) && w->IsMaximized())) w->Restore();
}

void XData::SaveWindowPos(const XDocWin* window)
{
    if (!window) return;
    XWindowPos* entry = nullptr;
    for (XWindowPos* p : positions_)
        if (p->xid == window->XId()) entry = p;
    if (!entry) {
        entry = new XWindowPos();
        entry->xid = window->XId();
        positions_.push_back(entry);
    }
    entry->maximized = window->IsMaximized();
    entry->minimized = window->IsMinimized();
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
    for (const XDocWin* w : windows_)
        SaveWindowPos(w);
}

void XData::RestoreWindowPos()
{
    for (XDocWin* w : windows_)
        RestoreWindowPos(w);
}

void XData::ApplyPosition(XDocWin* window, const XWindowPos& position) const
{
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
    for (const XWindowPos* p : positions_)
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
    if (control) {
        SV::String defaultPos = window->DefaultPosWindowString();
        XDocument* document = app_->XDocAtXId(xid);
        auto* ctlData = dynamic_cast<XCtlData*>(GetDocData(control->XId()));
        if (!defaultPos.IsEmpty() && document && ctlData) {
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
        if (app_ && !app_->QueryCloseData(this)) return false;
        CloseAll(true);
        delete this;
        return true;
    }
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end()) return false;
    SaveWindowPos(window);
    windows_.erase(it);
    window->CloseDoc(this);
    return true;
}

void XData::CloseAllWindow(bool withMaster)
{
    std::vector<XDocWin*> windows;
    windows.swap(windows_);
    XDocWin* master = nullptr;
    for (XDocWin* w : windows)
        w->EndOverlayEdit(false);
    for (XDocWin* w : windows) {
        if (IsMaster(w)) {
            master = w;
            continue;
        }
        w->CloseDoc(this);
    }
    if (!master) return;
    if (withMaster)
        master->CloseDoc(this);
    else
        windows_.push_back(master);
}
