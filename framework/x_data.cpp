#include "framework/x_data.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/version.h"
#include "framework/default_parameter.h"
#include "framework/x_app_ext_list.h"
#include "framework/x_app_extension.h"
#include "framework/x_doc_data.h"

XData::XData()
{
    if (DefaultParameter* defaults = DefaultParameter::Instance()) pool_ = *defaults;
}

XData::~XData()
{
    for (XDocData* p : parts_)
        delete p;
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

void XData::AddDocData(XDocData* part)
{
    for (XDocData*& p : parts_)
        if (p->XId() == part->XId()) {
            if (p != part) delete p;
            p = part;
            return;
        }
    parts_.push_back(part);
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
    if (StudyInfo* active = studyInfo_.GetActiveStudy()) {
        active->SetTimeStamp(lastChanged_);
        active->SetVersionLong(activeStudy_ ? activeStudy_->GetVersionLong() : 0);
    }
    if (access == XLOAD_SAVE) {
        softwareTitle_ = XVersion::SoftwareTitleWithVersion();
        softwareVersion_ = XVersion::SoftwareVersionLong();
    }
    if (activeStudy_) studyInfo_.SetCurrentStudy(activeStudy_);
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

void XData::RegistrateStudy(XLoadList* list, short access, void*)
{
    if (access == XLOAD_LOAD) flags_ |= FLAG_LOADED;
    for (const XAppExtList* l : lists_)
        if (l)
            for (XAppExtension* e : *l)
                e->RegistrateData(list, this, access);
}
