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

    const SV::String& GetName() const { return name_; }
    void SetName(const SV::String& name) { name_ = name; }
    int32_t GetVersionLong() const { return version_; }
    void SetVersionLong(int32_t version) { version_ = version; }
    uint16_t GetFlags() const { return flags_; }
    void SetFlags(uint16_t flags) { flags_ = flags; }
    void AddFlags(uint16_t flags) { flags_ = uint16_t(flags_ | flags); }
    void ClearFlags(uint16_t flags) { flags_ = uint16_t(flags_ & ~flags); }
    short GetLoadTag() const { return loadTag_; }
    void SetLoadTag(short tag) { loadTag_ = tag; }
    uint16_t GetFamilyId() const { return familyId_; }
    void SetFamilyId(uint16_t id) { familyId_ = id; }
    uint16_t GetUniqueId() const { return uniqueId_; }
    void SetUniqueId(uint16_t id) { uniqueId_ = id; }

    bool HasAllFlags(uint16_t mask) const { return (flags_ & mask) == mask; }
    bool CanGlp() const { return HasAllFlags(0x1); }
    bool ApplyGlp() const { return HasAllFlags(0x3); }
    bool IsGlp() const { return HasAllFlags(0x7); }
    bool CheckQRL() const { return HasAllFlags(0xF); }
    bool ApplyMasterNameTable() const { return HasAllFlags(0x2007); }

    // Fills in the unique id of an entry from a file written before unique
    // ids existed, and a missing load tag from the family id.
    void Complete();

protected:
    SV::String name_;
    int32_t version_ = 0;
    uint16_t flags_ = 0;
    short loadTag_ = -1;
    uint16_t familyId_ = NO_ID;
    uint16_t uniqueId_ = NO_ID;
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

    const SV::String& GetGlpFile() const { return glpFile_; }
    void SetGlpFile(const SV::String& file) { glpFile_ = file; }
    uint16_t GetMenuId() const { return menuId_; }
    void SetMenuId(uint16_t id) { menuId_ = id; }
    const SV::String& GetMenuText() const { return menuText_; }
    void SetMenuText(const SV::String& text) { menuText_ = text; }
    const SV::String& GetDescription() const { return description_; }
    void SetDescription(const SV::String& text) { description_ = text; }
    const SV::String& GetMasterCtl() const { return masterCtl_; }
    void SetMasterCtl(const SV::String& name) { masterCtl_ = name; }
    // Running number of the study's row in the program's study table.
    uint16_t GetOrdinal() const { return ordinal_; }
    void SetOrdinal(uint16_t ordinal) { ordinal_ = ordinal; }

    // The lists own their modules.
    ModuleList& GetDocList() { return docs_; }
    ModuleList& GetCtlList() { return ctls_; }
    ModuleList& GetManualList() { return manuals_; }
    ModuleList& GetExtList() { return exts_; }
    const ModuleList& GetDocList() const { return docs_; }
    const ModuleList& GetCtlList() const { return ctls_; }
    const ModuleList& GetManualList() const { return manuals_; }
    const ModuleList& GetExtList() const { return exts_; }

private:
    SV::String glpFile_;
    uint16_t menuId_ = 0;
    SV::String menuText_;
    SV::String description_;
    SV::String masterCtl_;
    uint16_t ordinal_ = 0;
    ModuleList docs_;
    ModuleList ctls_;
    ModuleList manuals_;
    ModuleList exts_;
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
    size_t size() const { return studies_.size(); }
    Vector::const_iterator begin() const { return studies_.begin(); }
    Vector::const_iterator end() const { return studies_.end(); }

    Study* GetActiveStudy() const { return active_; }
    void SetActiveStudy(const Study* study);
    Study* SearchByName(const SV::String& name) const;
    Study* SearchByMenuId(unsigned short menuId) const;
    Study* SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const;

private:
    Study* active_ = nullptr;
    Vector studies_;
};

class StudyInfo : public StudyBase
{
public:
    StudyInfo();
    explicit StudyInfo(const StudyBase& base);
    StudyInfo(const StudyInfo& other) = default;
    StudyInfo& operator=(const StudyInfo&) = delete;
    ~StudyInfo() override;

    const TimeStamp& GetTimeStamp() const { return stamp_; }
    void SetTimeStamp(const TimeStamp& stamp) { stamp_ = stamp; }
    const SV::String& GetDescription() const { return description_; }
    void SetDescription(const SV::String& text) { description_ = text; }

    // The entry's block of the evaluation file.
    void Registrate(XLoadList* list, short access, void* user);

private:
    TimeStampOldLoadable stamp_;
    SV::String description_;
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

    StudyInfo* GetActiveStudy() const { return active_; }
    void SetActiveStudy(const StudyInfo* entry);
    void SetCurrentStudy(const StudyBase* study);
    void SetCurrentStudy(unsigned short uniqueId, unsigned short familyId, int loadTag);

    uint16_t GetCurrentUniqueId() const { return uniqueId_; }
    uint16_t GetCurrentFamilyId() const { return familyId_; }
    short GetCurrentLoadTag() const { return loadTag_; }
    bool HasLegalCurrentLoad() const { return uniqueId_ != 0xFFFF && loadTag_ != -1; }

    StudyInfo* SearchByName(const SV::String& name) const;
    StudyInfo* SearchByStudyId(unsigned short uniqueId, unsigned short familyId) const;

    void MakeCurrentCoherent();
    bool ClearGlp();
    bool IsGlp() const { return active_ && active_->IsGlp(); }
    bool CheckQRL() const { return active_ && active_->CheckQRL(); }
    bool ApplyMasterNameTable() const { return active_ && active_->ApplyMasterNameTable(); }
    int32_t GetVersionLong() const { return active_ ? active_->GetVersionLong() : 0; }

    // The study info block of the evaluation file. When writing, entries of
    // every study are written if the list can keep entries alive, else only
    // the current one.
    void Registrate(XLoadList* list, short access, void* user);

private:
    void RegistrateEntry(XLoadList* list, short access, void* user);

    uint16_t uniqueId_ = 0xFFFF;
    uint16_t familyId_ = 0xFFFF;
    short loadTag_ = -1;
    StudyInfo* active_ = nullptr;
    Vector entries_;
    // Entries being read whose block has not ended yet.
    std::vector<std::unique_ptr<StudyInfo>> pending_;
    uint16_t oldFamilyId_ = 0xFFFF;
};
