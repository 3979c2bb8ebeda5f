#pragma once
// Studies: the kinds of evaluation the application offers (Study in a
// StudyList, one of them active) and the record of the studies that wrote an
// evaluation (StudyInfo in a StudyInfoList, stored in the evaluation file).

#include "base/time_stamp_loadable.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class XModule;
class XLoadList;
class XLoader;

class StudyBase : public SV::LinkHdl
{
public:
    static constexpr uint16_t NO_ID = 0xFFFF;

    StudyBase() = default;
    StudyBase(const StudyBase&) = default;
    StudyBase& operator=(const StudyBase&) = default;
    ~StudyBase() override;

    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    int32_t GetVersionLong() const { return m_version; }
    void SetVersionLong(int32_t version) { m_version = version; }
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    void AddFlags(uint16_t flags) { m_flags = uint16_t(m_flags | flags); }
    void ClearFlags(uint16_t flags) { m_flags = uint16_t(m_flags & ~flags); }
    short GetLoadTag() const { return m_loadTag; }
    void SetLoadTag(short tag) { m_loadTag = tag; }
    uint16_t GetFamilyId() const { return m_familyId; }
    void SetFamilyId(uint16_t id) { m_familyId = id; }
    uint16_t GetUniqueId() const { return m_uniqueId; }
    void SetUniqueId(uint16_t id) { m_uniqueId = id; }

    bool HasAllFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    bool CanGlp() const { return HasAllFlags(0x1); }
    bool ApplyGlp() const { return HasAllFlags(0x3); }
    bool IsGlp() const { return HasAllFlags(0x7); }
    bool CheckQRL() const { return HasAllFlags(0xF); }
    bool ApplyMasterNameTable() const { return HasAllFlags(0x2007); }

    // Fills in the unique id of an entry from a file written before unique
    // ids existed, and a missing load tag from the family id.
    void Complete();

protected:
    SV::String m_name;
    int32_t m_version = 0;
    uint16_t m_flags = 0;
    short m_loadTag = -1;
    uint16_t m_familyId = NO_ID;
    uint16_t m_uniqueId = NO_ID;
};

// The name up to its first " (GxP)".
SV::String StudyNameWithoutGlp(const SV::String& name);

// One of a study's lists of module descriptors (documents, controls,
// manuals, extensions) in menu order. The list owns its entries: they are
// added and removed through it only, so that none is lost or freed twice.
class StudyModuleList
{
public:
    using const_iterator = std::vector<XModule*>::const_iterator;

    StudyModuleList() = default;
    StudyModuleList(const StudyModuleList&) = delete;
    StudyModuleList& operator=(const StudyModuleList&) = delete;
    ~StudyModuleList();

    // Appends a descriptor (identifier and module file); returns it.
    XModule* Add(const SV::String& identifier, const SV::String& codeLibrary);
    // Appends a descriptor made with new; the list owns and deletes it.
    void push_back(XModule* module) { m_entries.push_back(module); }
    // Removes and deletes every entry.
    void Clear();

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    XModule* operator[](size_t index) const { return m_entries[index]; }
    XModule* front() const { return m_entries.front(); }
    XModule* back() const { return m_entries.back(); }
    const std::vector<XModule*>& Entries() const { return m_entries; }

private:
    std::vector<XModule*> m_entries;
};

class Study : public StudyBase
{
public:
    Study() = default;
    Study(const Study&) = delete;
    Study& operator=(const Study&) = delete;
    ~Study() override;

    using ModuleList = StudyModuleList;

    XModule* SearchDocByName(const SV::String& name) const;
    XModule* SearchCtlByName(const SV::String& name) const;
    XModule* SearchExtByName(const SV::String& name) const;
    bool MatchName(const SV::String& name) const;
    // Sets or clears bits; the name carries " (GxP)" exactly when all of
    // 0x7 are set afterwards (the result).
    bool SetGlpMode(unsigned short bits, bool set);
    // Reads the study's GxP settings file from folder.
    bool InitGlp(const SV::String& folder);
    void Clear();

    const SV::String& GetGlpFile() const { return m_glpFile; }
    void SetGlpFile(const SV::String& file) { m_glpFile = file; }
    uint16_t GetMenuId() const { return m_menuId; }
    void SetMenuId(uint16_t id) { m_menuId = id; }
    const SV::String& GetMenuText() const { return m_menuText; }
    void SetMenuText(const SV::String& text) { m_menuText = text; }
    const SV::String& GetDescription() const { return m_description; }
    void SetDescription(const SV::String& text) { m_description = text; }
    const SV::String& GetMasterCtl() const { return m_masterCtl; }
    void SetMasterCtl(const SV::String& name) { m_masterCtl = name; }
    // Running number of the study's row in the program's study table.
    uint16_t GetOrdinal() const { return m_ordinal; }
    void SetOrdinal(uint16_t ordinal) { m_ordinal = ordinal; }

    // The lists own their modules.
    ModuleList& GetDocList() { return m_docs; }
    ModuleList& GetCtlList() { return m_ctls; }
    ModuleList& GetManualList() { return m_manuals; }
    ModuleList& GetExtList() { return m_exts; }
    const ModuleList& GetDocList() const { return m_docs; }
    const ModuleList& GetCtlList() const { return m_ctls; }
    const ModuleList& GetManualList() const { return m_manuals; }
    const ModuleList& GetExtList() const { return m_exts; }

private:
    SV::String m_glpFile;
    uint16_t m_menuId = 0;
    SV::String m_menuText;
    SV::String m_description;
    SV::String m_masterCtl;
    uint16_t m_ordinal = 0;
    ModuleList m_docs;
    ModuleList m_ctls;
    ModuleList m_manuals;
    ModuleList m_exts;
};

class StudyList
{
public:
    using Vector = std::vector<Study*>;

    StudyList() = default;
    StudyList(const StudyList&) = delete;
    StudyList& operator=(const StudyList&) = delete;
    ~StudyList();

    // Appends and keeps the list sorted by unique id (stable).
    void AddEntry(Study* const& study);
    size_t size() const { return m_studies.size(); }
    Vector::const_iterator begin() const { return m_studies.begin(); }
    Vector::const_iterator end() const { return m_studies.end(); }

    Study* GetActiveStudy() const { return m_active; }
    void SetActiveStudy(const Study* study);
    Study* SearchByName(const SV::String& name) const;
    Study* SearchByMenuId(unsigned short menuId) const;
    Study* SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const;

private:
    Study* m_active = nullptr;
    Vector m_studies;
};

class StudyInfo : public StudyBase
{
public:
    StudyInfo();
    explicit StudyInfo(const StudyBase& base);
    StudyInfo(const StudyInfo& other) = default;
    StudyInfo& operator=(const StudyInfo&) = delete;
    ~StudyInfo() override;

    const TimeStamp& GetTimeStamp() const { return m_stamp; }
    void SetTimeStamp(const TimeStamp& stamp) { m_stamp = stamp; }
    const SV::String& GetDescription() const { return m_description; }
    void SetDescription(const SV::String& text) { m_description = text; }

    // The entry's block of the evaluation file.
    void Registrate(XLoadList* list, short access, void* user);

private:
    TimeStampOldLoadable m_stamp;
    SV::String m_description;
};

class StudyInfoList : public SV::LinkHdl
{
public:
    using Vector = std::vector<StudyInfo*>;

    StudyInfoList() = default;
    StudyInfoList(const StudyInfoList&) = delete;
    StudyInfoList& operator=(const StudyInfoList&) = delete;
    ~StudyInfoList() override;

    void AddEntry(StudyInfo* const& entry);
    size_t size() const { return entries_.size(); }
    Vector::const_iterator begin() const { return entries_.begin(); }
    Vector::const_iterator end() const { return entries_.end(); }
    // Deletes every entry; the current ids stay.
    void clear();

    StudyInfo* GetActiveStudy() const { return m_active; }
    void SetActiveStudy(const StudyInfo* entry);
    void SetCurrentStudy(const StudyBase* study);
    void SetCurrentStudy(unsigned short uniqueId, unsigned short familyId, int loadTag);

    uint16_t GetCurrentUniqueId() const { return m_uniqueId; }
    uint16_t GetCurrentFamilyId() const { return m_familyId; }
    short GetCurrentLoadTag() const { return m_loadTag; }
    bool HasLegalCurrentLoad() const { return m_uniqueId != 0xFFFF && m_loadTag != -1; }

    StudyInfo* SearchByName(const SV::String& name) const;
    StudyInfo* SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const;

    void MakeCurrentCoherent();
    bool ClearGlp();
    bool IsGlp() const { return m_active && m_active->IsGlp(); }
    bool CheckQRL() const { return m_active && m_active->CheckQRL(); }
    bool ApplyMasterNameTable() const { return m_active && m_active->ApplyMasterNameTable(); }
    int32_t GetVersionLong() const { return m_active ? m_active->GetVersionLong() : 0; }

    // The study info block of the evaluation file. When writing, entries of
    // every study are written if the list can keep entries alive, else only
    // the current one.
    void Registrate(XLoadList* list, short access, void* user);

private:
    void RegistrateEntry(XLoadList* list, short access, void* user);

    uint16_t m_uniqueId = 0xFFFF;
    uint16_t m_familyId = 0xFFFF;
    short m_loadTag = -1;
    StudyInfo* m_active = nullptr;
    Vector entries_;
    // Entries being read whose block has not ended yet.
    std::vector<std::unique_ptr<StudyInfo>> m_pending;
    uint16_t m_oldFamilyId = 0xFFFF;
};
