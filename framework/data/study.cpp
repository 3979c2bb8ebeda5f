#include "framework/data/study.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/extension/x_module.h"

#include <algorithm>
#include <memory>

namespace {

const char GLP_SUFFIX[] = " (GxP)";

XModule* SearchModule(const Study::ModuleList& list, const SV::String& name)
{
    for (XModule* module : list)
        if (module->GetIdentifier().IEquals(name)) return module;
    return nullptr;
}

template <class T> void SortByUniqueId(std::vector<T*>& v)
{
    std::stable_sort(v.begin(), v.end(),
                     [](const T* a, const T* b) { return a->GetUniqueId() < b->GetUniqueId(); });
}

template <class T>
T* SearchById(const std::vector<T*>& v, unsigned short uniqueId, unsigned short familyId)
{
    T* best = nullptr;
    for (T* s : v) {
        if (s->GetUniqueId() == uniqueId) return s;
        if (s->GetFamilyId() == familyId && (!best || s->GetUniqueId() > best->GetUniqueId()))
            best = s;
    }
    return best;
}

// The file name part of a path written with either separator.
SV::String FileNamePart(const SV::String& path)
{
    const std::string& s = path.StdString();
    size_t slash = s.find_last_of("/\\");
    return SV::String(slash == std::string::npos ? std::string_view(s)
                                                 : std::string_view(s).substr(slash + 1));
}

} // namespace

StudyBase::~StudyBase() = default;

void StudyBase::Complete()
{
    if (uniqueId_ == NO_ID) {
        auto is = [this](const char* n) { return name_.IEquals(SV::String(n)); };
        switch (familyId_) {
        case 3000:
            if (is("1D Densitometry"))
                uniqueId_ = 2100;
            else if (is("Migration Distance"))
                uniqueId_ = 2200;
            else if (is("1D Multi Labeling") || is("2D Multi Labelling"))
                uniqueId_ = 2500;
            else
                uniqueId_ = 3000;
            break;
        case 4000:
            uniqueId_ = is("Array Light") ? 4010 : 4000;
            break;
        case 5100:
            uniqueId_ = (is("2D Multi Labeling") || is("2D Multi Labelling")) ? 5500 : 5100;
            break;
        default:
            uniqueId_ = familyId_;
            break;
        }
    }
    if (loadTag_ == -1) loadTag_ = short(familyId_);
}

SV::String StudyNameWithoutGlp(const SV::String& name)
{
    uint16_t at = name.Search(GLP_SUFFIX);
    return at == SV::STRING_NOTFOUND ? name : name.Copy(0, at);
}

// ---------------------------------------------------------------- StudyModuleList

StudyModuleList::~StudyModuleList()
{
    Clear();
}

XModule* StudyModuleList::Add(const SV::String& identifier, const SV::String& codeLibrary)
{
    auto module = std::make_unique<XModule>(identifier, codeLibrary);
    m_entries.push_back(module.get());
    return module.release();
}

void StudyModuleList::Clear()
{
    for (XModule* module : m_entries)
        delete module;
    m_entries.clear();
}

// ---------------------------------------------------------------- Study

Study::~Study()
{
    Clear();
}

XModule* Study::SearchDocByName(const SV::String& name) const
{
    return SearchModule(docs_, name);
}

XModule* Study::SearchCtlByName(const SV::String& name) const
{
    return SearchModule(ctls_, name);
}

XModule* Study::SearchExtByName(const SV::String& name) const
{
    return SearchModule(exts_, name);
}

bool Study::MatchName(const SV::String& name) const
{
    return StudyNameWithoutGlp(name_).IEquals(StudyNameWithoutGlp(name));
}

bool Study::SetGlpMode(unsigned short bits, bool set)
{
    if (set)
        AddFlags(bits);
    else
        ClearFlags(bits);
    if (HasAllFlags(0x7)) {
        if (name_.Search(GLP_SUFFIX) == SV::STRING_NOTFOUND) name_ += GLP_SUFFIX;
        return true;
    }
    name_ = StudyNameWithoutGlp(name_);
    return false;
}

bool Study::InitGlp(const SV::String& folder)
{
    SV::String file = FileNamePart(glpFile_.IsEmpty() ? StudyNameWithoutGlp(name_) : glpFile_);
    uint16_t dot = 0xFFFF;
    for (uint16_t i = 0; i < file.Len(); ++i)
        if (file[i] == '.') dot = i;
    if (dot != 0xFFFF) file = file.Copy(0, dot);
    SV::String path = folder;
    if (!path.IsEmpty() && path[path.Len() - 1] != '/' && path[path.Len() - 1] != '\\') path += '/';
    glpFile_ = path + file + ".glp";

    unsigned short value = 0;
    {
        XLoader loader(glpFile_.GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, 1);
        if (loader.IsOK()) {
            XERROR e = loader.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                                       l->Registrate(1, &value);
                                   }),
                                   nullptr);
            if (e != XERR_NONE) value = 0;
        }
    }
    flags_ = uint16_t((value & ~0xFF0) | (flags_ & 0xFF0) | 0x1);
    return SetGlpMode(0x2, (value & 0x2) != 0);
}

void Study::Clear()
{
    flags_ = 0;
    docs_.Clear();
    ctls_.Clear();
    manuals_.Clear();
    exts_.Clear();
    familyId_ = NO_ID;
    uniqueId_ = NO_ID;
    loadTag_ = -1;
}

// ---------------------------------------------------------------- StudyList

StudyList::~StudyList()
{
    for (Study* s : studies_)
        delete s;
}

void StudyList::AddEntry(Study* const& study)
{
    studies_.push_back(study);
    SortByUniqueId(studies_);
}

void StudyList::SetActiveStudy(const Study* study)
{
    auto it = std::find(studies_.begin(), studies_.end(), study);
    active_ = it == studies_.end() ? nullptr : *it;
}

Study* StudyList::SearchByName(const SV::String& name) const
{
    for (Study* s : studies_)
        if (s->MatchName(name)) return s;
    return nullptr;
}

Study* StudyList::SearchByMenuId(unsigned short menuId) const
{
    for (Study* s : studies_)
        if (s->GetMenuId() == menuId) return s;
    return nullptr;
}

Study* StudyList::SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const
{
    return SearchById(studies_, uniqueId, familyId);
}

// ---------------------------------------------------------------- StudyInfo

StudyInfo::StudyInfo() : stamp_(TimeStamp()) {}

StudyInfo::StudyInfo(const StudyBase& base) : StudyBase(base), stamp_(TimeStamp()) {}

StudyInfo::~StudyInfo() = default;

void StudyInfo::Registrate(XLoadList* list, short access, void*)
{
    list->Registrate(4, &name_);
    list->Registrate(1, &version_);
    list->Registrate(9, &flags_);
    list->Registrate(5, &familyId_);
    list->Registrate(10, &uniqueId_);
    list->Registrate(11, &loadTag_);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        // Older files store date and time apart, in a zone of unknown rules.
        stamp_.SetTimeZone(TimeZone(int32_t(64)));
        stamp_.RegistrateDate(6, list, access);
        stamp_.RegistrateTime(7, list, access);
    }
    list->Registrate(12, static_cast<TimeStamp*>(&stamp_));
    list->Registrate(8, &description_);
}

// ---------------------------------------------------------------- StudyInfoList

StudyInfoList::~StudyInfoList()
{
    clear();
}

void StudyInfoList::AddEntry(StudyInfo* const& entry)
{
    entries_.push_back(entry);
    SortByUniqueId(entries_);
}

void StudyInfoList::clear()
{
    for (StudyInfo* e : entries_)
        delete e;
    entries_.clear();
    active_ = nullptr;
}

void StudyInfoList::SetActiveStudy(const StudyInfo* entry)
{
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) {
        active_ = nullptr;
        return;
    }
    active_ = *it;
    SetCurrentStudy(active_);
}

void StudyInfoList::SetCurrentStudy(const StudyBase* study)
{
    if (study) SetCurrentStudy(study->GetUniqueId(), study->GetFamilyId(), study->GetLoadTag());
}

void StudyInfoList::SetCurrentStudy(unsigned short uniqueId, unsigned short familyId, int loadTag)
{
    uniqueId_ = uniqueId;
    familyId_ = familyId;
    loadTag_ = short(loadTag);
}

StudyInfo* StudyInfoList::SearchByName(const SV::String& name) const
{
    for (StudyInfo* e : entries_)
        if (e->GetName().IEquals(name)) return e;
    return nullptr;
}

StudyInfo* StudyInfoList::SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const
{
    return SearchById(entries_, uniqueId, familyId);
}

void StudyInfoList::MakeCurrentCoherent()
{
    for (StudyInfo* e : entries_)
        e->Complete();
    // Completed ids may change the order the list is kept in.
    SortByUniqueId(entries_);
    if (uniqueId_ == 0xFFFF) {
        for (StudyInfo* e : entries_)
            if (e->GetFamilyId() == familyId_) {
                uniqueId_ = e->GetUniqueId();
                loadTag_ = e->GetLoadTag();
                active_ = e;
                return;
            }
        return;
    }
    active_ = nullptr;
    for (StudyInfo* e : entries_) {
        if (!active_ && e->GetFamilyId() == familyId_) active_ = e;
        if (e->GetUniqueId() == uniqueId_) {
            active_ = e;
            break;
        }
    }
}

bool StudyInfoList::ClearGlp()
{
    if (active_) active_->ClearFlags(0x2);
    return true;
}

void StudyInfoList::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(10, &uniqueId_);
    list->Registrate(5, &familyId_);
    list->Registrate(11, &loadTag_);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        clear();
        pending_.clear();
        oldFamilyId_ = 0xFFFF;
        list->Registrate(3, &oldFamilyId_);
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
            if (familyId_ == 0xFFFF && oldFamilyId_ != 0xFFFF) familyId_ = oldFamilyId_;
            MakeCurrentCoherent();
        }));
        list->Registrate(2, XLoadList::RegisterLink(this, &StudyInfoList::RegistrateEntry), user);
        return;
    }
    bool all = list->CanKeepAlive();
    for (StudyInfo* e : entries_) {
        if (!all && e->GetUniqueId() != uniqueId_) continue;
        list->Registrate(2, XLoadList::RegisterLink([e](XLoadList* l, short a, void* u) {
                             e->Registrate(l, a, u);
                         }),
                         user);
    }
}

void StudyInfoList::RegistrateEntry(XLoadList* list, short access, void* user)
{
    pending_.push_back(std::make_unique<StudyInfo>());
    StudyInfo* entry = pending_.back().get();
    entry->Registrate(list, access, user);
    list->RegistrateNotify(XLoadList::RegisterLink([this, entry](XLoadList*, short, void*) {
        auto it = std::find_if(pending_.begin(), pending_.end(),
                               [entry](const auto& p) { return p.get() == entry; });
        if (it == pending_.end()) return;
        it->release();
        pending_.erase(it);
        entry->Complete();
        AddEntry(entry);
        MakeCurrentCoherent();
    }));
}
