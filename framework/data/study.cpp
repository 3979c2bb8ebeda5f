/*
 * Keeps the studies on offer and the study records of an evaluation, both in lists sorted by
 * unique id that own their entries. Study lookups ignore the " (GxP)" suffix, which SetGlpMode
 * keeps in step with the flags. When records are read, each one waits in m_pending until its
 * notification completes its ids and moves it to the list. MakeCurrentCoherent then matches the
 * active record with the current ids, which are stored separately from the pointer.
 */
#include "framework/data/study.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/extension/x_module.h"

#include <algorithm>
#include <memory>

namespace {

// The leading blank belongs to the suffix, so cutting it off leaves no blank at the end of the
// name.
const char GLP_SUFFIX[] = " (GxP)";

XModule* SearchModule(const Study::ModuleList& list, const SV::String& name)
{
    for (XModule* module : list)
        if (module->GetIdentifier().IEquals(name)) return module;
    return nullptr;
}

// Entries with equal ids keep their order of insertion, and those still at NO_ID (0xFFFF) go to
// the end.
template <class T> void SortByUniqueId(std::vector<T*>& v)
{
    std::stable_sort(v.begin(), v.end(),
                     [](const T* a, const T* b) { return a->GetUniqueId() < b->GetUniqueId(); });
}

// An exact unique id wins wherever it stands, whatever its family. Otherwise the highest unique id
// of the family is taken: with 2100, 2200 and 3000 in family 3000, a search for 2500 gives 3000.
// Returns null if neither matches.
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
    // Takes the last separator of either kind, so "a\b/c.glp" gives "c.glp". A path without one is
    // returned whole.
    size_t slash = s.find_last_of("/\\");
    return SV::String(slash == std::string::npos ? std::string_view(s)
                                                 : std::string_view(s).substr(slash + 1));
}

} // namespace

StudyBase::~StudyBase() = default;

// Tells studies that share a family apart by name: family 3000 with "Migration Distance" becomes
// 2200, and an unknown name gets 3000. An id already set is kept, so repeated calls do no harm.
void StudyBase::Complete()
{
    if (m_uniqueId == NO_ID) {
        auto is = [this](const char* n) { return m_name.IEquals(SV::String(n)); };
        switch (m_familyId) {
        case 3000:
            if (is("1D Densitometry"))
                m_uniqueId = 2100;
            else if (is("Migration Distance"))
                m_uniqueId = 2200;
            else if (is("1D Multi Labeling") || is("2D Multi Labelling"))
                m_uniqueId = 2500;
            else
                m_uniqueId = 3000;
            break;
        case 4000:
            m_uniqueId = is("Array Light") ? 4010 : 4000;
            break;
        case 5100:
            m_uniqueId = (is("2D Multi Labeling") || is("2D Multi Labelling")) ? 5500 : 5100;
            break;
        default:
            // Other families use their own id as unique id. A missing family, 0xFFFF, thus leaves
            // the unique id missing as well.
            m_uniqueId = m_familyId;
            break;
        }
    }
    // A missing family id turns into -1 here, so the tag then still counts as missing.
    if (m_loadTag == -1) m_loadTag = short(m_familyId);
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
    // The unique_ptr frees the descriptor if push_back throws. After that the list owns it, and
    // the caller gets a borrowed pointer.
    auto module = std::make_unique<XModule>(identifier, codeLibrary);
    m_entries.push_back(module.get());
    return module.release();
}

void StudyModuleList::Clear()
{
    // Clearing the vector alone would not free the modules. Pointers obtained from Add or a search
    // are invalid afterwards.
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
    return SearchModule(m_docs, name);
}

XModule* Study::SearchCtlByName(const SV::String& name) const
{
    return SearchModule(m_ctls, name);
}

XModule* Study::SearchExtByName(const SV::String& name) const
{
    return SearchModule(m_exts, name);
}

// Both names lose the suffix first, so a study is found in either mode.
bool Study::MatchName(const SV::String& name) const
{
    return StudyNameWithoutGlp(m_name).IEquals(StudyNameWithoutGlp(name));
}

bool Study::SetGlpMode(unsigned short bits, bool set)
{
    if (set)
        AddFlags(bits);
    else
        ClearFlags(bits);
    if (HasAllFlags(0x7)) {
        // The search prevents a second suffix when the mode is set again.
        if (m_name.Search(GLP_SUFFIX) == SV::STRING_NOTFOUND) m_name += GLP_SUFFIX;
        return true;
    }
    m_name = StudyNameWithoutGlp(m_name);
    return false;
}

bool Study::InitGlp(const SV::String& folder)
{
    // Only the file name is used, so a full path left by an earlier call can be combined with
    // another folder.
    SV::String file = FileNamePart(m_glpFile.IsEmpty() ? StudyNameWithoutGlp(m_name) : m_glpFile);
    uint16_t dot = 0xFFFF;
    // Ends with the position of the last dot, so "a.b.ini" becomes "a.b" and then "a.b.glp".
    // 0xFFFF stands for no dot.
    for (uint16_t i = 0; i < file.Len(); ++i)
        if (file[i] == '.') dot = i;
    if (dot != 0xFFFF) file = file.Copy(0, dot);
    SV::String path = folder;
    // An empty folder gets no separator, which would turn the relative name into one at the root.
    if (!path.IsEmpty() && path[path.Len() - 1] != '/' && path[path.Len() - 1] != '\\') path += '/';
    m_glpFile = path + file + ".glp";

    unsigned short value = 0;
    {
        XLoader loader(m_glpFile.GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, 1);
        if (loader.IsOK()) {
            XERROR e = loader.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                                       l->Registrate(1, &value);
                                   }),
                                   nullptr);
            // A failed read may have filled the value already, so it is reset to the 0 that also
            // applies when the file cannot be opened.
            if (e != XERR_NONE) value = 0;
        }
    }
    // Bits 0xFF0 stay as they are in memory, the others come from the file, and 0x1 is set in any
    // case. Flags 0x0120 and a file value of 0x2006 give 0x2127.
    m_flags = uint16_t((value & ~0xFF0) | (m_flags & 0xFF0) | 0x1);
    // Bit 0x2 already has this state; the call brings the name's suffix in line and supplies the
    // result.
    return SetGlpMode(0x2, (value & 0x2) != 0);
}

// Resets flags, ids, load tag and modules. The name, menu data and settings file name remain.
void Study::Clear()
{
    m_flags = 0;
    m_docs.Clear();
    m_ctls.Clear();
    m_manuals.Clear();
    m_exts.Clear();
    m_familyId = NO_ID;
    m_uniqueId = NO_ID;
    m_loadTag = -1;
}

// ---------------------------------------------------------------- StudyList

StudyList::~StudyList()
{
    for (Study* s : m_studies)
        delete s;
}

// The list takes ownership and deletes the study in its destructor.
void StudyList::AddEntry(Study* const& study)
{
    m_studies.push_back(study);
    SortByUniqueId(m_studies);
}

// A study that is not in the list leaves none active.
void StudyList::SetActiveStudy(const Study* study)
{
    auto it = std::find(m_studies.begin(), m_studies.end(), study);
    m_active = it == m_studies.end() ? nullptr : *it;
}

Study* StudyList::SearchByName(const SV::String& name) const
{
    for (Study* s : m_studies)
        if (s->MatchName(name)) return s;
    return nullptr;
}

Study* StudyList::SearchByMenuId(unsigned short menuId) const
{
    for (Study* s : m_studies)
        if (s->GetMenuId() == menuId) return s;
    return nullptr;
}

Study* StudyList::SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const
{
    return SearchById(m_studies, uniqueId, familyId);
}

// ---------------------------------------------------------------- StudyInfo

StudyInfo::StudyInfo() : m_stamp(TimeStamp()) {}

StudyInfo::StudyInfo(const StudyBase& base) : StudyBase(base), m_stamp(TimeStamp()) {}

StudyInfo::~StudyInfo() = default;

// The numbers identify the fields in the stored block, so changing one would make existing files
// unreadable for that field.
void StudyInfo::Registrate(XLoadList* list, short access, void*)
{
    list->Registrate(4, &m_name);
    list->Registrate(1, &m_version);
    list->Registrate(9, &m_flags);
    list->Registrate(5, &m_familyId);
    list->Registrate(10, &m_uniqueId);
    list->Registrate(11, &m_loadTag);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        // Older files store date and time apart, in a zone of unknown rules.
        m_stamp.SetTimeZone(TimeZone(int32_t(64)));
        m_stamp.RegistrateDate(6, list, access);
        m_stamp.RegistrateTime(7, list, access);
    }
    list->Registrate(12, static_cast<TimeStamp*>(&m_stamp));
    list->Registrate(8, &m_description);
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
    // The active entry has just been deleted, so the pointer must not survive.
    m_active = nullptr;
}

void StudyInfoList::SetActiveStudy(const StudyInfo* entry)
{
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) {
        // Only the pointer is reset; the current ids keep their last values.
        m_active = nullptr;
        return;
    }
    m_active = *it;
    SetCurrentStudy(m_active);
}

void StudyInfoList::SetCurrentStudy(const StudyBase* study)
{
    if (study) SetCurrentStudy(study->GetUniqueId(), study->GetFamilyId(), study->GetLoadTag());
}

// Changes the ids but not m_active, which may point to another entry until MakeCurrentCoherent
// runs.
void StudyInfoList::SetCurrentStudy(unsigned short uniqueId, unsigned short familyId, int loadTag)
{
    m_uniqueId = uniqueId;
    m_familyId = familyId;
    m_loadTag = short(loadTag);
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

// Completes and sorts the entries first, because the search below relies on final ids and their
// order.
void StudyInfoList::MakeCurrentCoherent()
{
    for (StudyInfo* e : entries_)
        e->Complete();
    // Completed ids may change the order the list is kept in.
    SortByUniqueId(entries_);
    // With only a family known, its first entry supplies the unique id and load tag: for family
    // 3000 with entries 2100 and 2200, that is 2100. If the family has no entry, m_active stays as
    // it was.
    if (m_uniqueId == 0xFFFF) {
        for (StudyInfo* e : entries_)
            if (e->GetFamilyId() == m_familyId) {
                m_uniqueId = e->GetUniqueId();
                m_loadTag = e->GetLoadTag();
                m_active = e;
                return;
            }
        return;
    }
    m_active = nullptr;
    for (StudyInfo* e : entries_) {
        // Remembers the family's first entry as a fallback, while an exact unique id further on
        // still replaces it. The current ids are not changed here.
        if (!m_active && e->GetFamilyId() == m_familyId) m_active = e;
        if (e->GetUniqueId() == m_uniqueId) {
            m_active = e;
            break;
        }
    }
}

// Returns true even when no entry is active.
bool StudyInfoList::ClearGlp()
{
    if (m_active) m_active->ClearFlags(0x2);
    return true;
}

void StudyInfoList::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(10, &m_uniqueId);
    list->Registrate(5, &m_familyId);
    list->Registrate(11, &m_loadTag);
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        // Reading replaces the list, so finished and half-read entries of an earlier load are
        // dropped first.
        clear();
        m_pending.clear();
        m_oldFamilyId = 0xFFFF;
        list->Registrate(3, &m_oldFamilyId);
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
            // The older tag 3 counts only if the family id is still missing, and must be applied
            // before the entries are matched against it.
            if (m_familyId == 0xFFFF && m_oldFamilyId != 0xFFFF) m_familyId = m_oldFamilyId;
            MakeCurrentCoherent();
        }));
        list->Registrate(2, XLoadList::RegisterLink(this, &StudyInfoList::RegistrateEntry), user);
        return;
    }
    bool all = list->CanKeepAlive();
    for (StudyInfo* e : entries_) {
        if (!all && e->GetUniqueId() != m_uniqueId) continue;
        // The entry pointer is captured by value, so the link doesn't depend on the loop variable.
        list->Registrate(2, XLoadList::RegisterLink([e](XLoadList* l, short a, void* u) {
                             e->Registrate(l, a, u);
                         }),
                         user);
    }
}

void StudyInfoList::RegistrateEntry(XLoadList* list, short access, void* user)
{
    // m_pending owns the entry until its notification arrives, so an entry whose reading breaks
    // off is still freed.
    m_pending.push_back(std::make_unique<StudyInfo>());
    StudyInfo* entry = m_pending.back().get();
    entry->Registrate(list, access, user);
    list->RegistrateNotify(XLoadList::RegisterLink([this, entry](XLoadList*, short, void*) {
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [entry](const auto& p) { return p.get() == entry; });
        // A new load may have emptied m_pending and deleted the entry; it is then not touched.
        if (it == m_pending.end()) return;
        // Ownership must be given up before the erase, which would otherwise delete the entry.
        it->release();
        m_pending.erase(it);
        // The ids are completed first so that AddEntry sorts by the final unique id.
        entry->Complete();
        AddEntry(entry);
        MakeCurrentCoherent();
    }));
}
