#pragma once
// What the list of spotting descriptions and the list of field descriptions
// of a grid share: the entries by shared pointer, the default description,
// lookups by id and name, the global references, the turning of every
// entry, the numbering and owner links of Check and the storage of the
// entries in both formats. SpottingMatrixInfoList and FieldMatrixInfoList
// (spotting_matrix_info.h, field_matrix_info.h) add what differs.

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class GridMatrixInfo;
class TLoadList;
class XLoadList;

template <class Info, class List> class MatrixInfoList : public SV::LinkHdl
{
public:
    using Entry = std::shared_ptr<Info>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    MatrixInfoList() = default;
    // Copies share the entry objects and the default.
    MatrixInfoList(const MatrixInfoList& other) = default;
    MatrixInfoList& operator=(const MatrixInfoList& other);
    // Entries whose owner is this list lose it: a description may outlive
    // the list that numbered it.
    ~MatrixInfoList() override;

    int GetCount() const { return int(m_entries.size()); }
    // Null outside the entries.
    const Entry& operator[](int i) const;
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    void Resize(int n);
    const Entry& GetDefault() const { return m_default; }
    void SetDefault(const Entry& entry) { m_default = entry; }
    // Appends the entry unless the same object is in the list already.
    void AddEntry(const Entry& entry);
    // Removes the entry; the default too when it is the entry.
    void RemoveEntry(const Entry& entry);

    // The global labelling or orientation description of every entry.
    void SetGlobalLabeling(const GridMatrixInfo* info);
    void SetGlobalOrientation(const GridMatrixInfo* info);
    // (largest row count, largest column count); (0, 0) without entries.
    SV::T_PAIR<short> GetMaxDimension() const;
    // The largest number in the repeat patterns of all entries, at least 0.
    int32_t GetMaxPatternNumber() const;
    // The description's rotation for every entry; labelling and shapes are
    // rebuilt by the next InitInfo.
    void OpRot(short type);
    void SwapNumeration();

protected:
    // The first entry with the id, else null.
    Entry ById(int32_t id) const;
    // For a non-empty name the first entry with an equal name (byte for
    // byte), else null.
    Entry ByName(const SV::String& name) const;
    // Check: entries held by nobody but the list are removed, the others
    // numbered 1, 2, 3... and owned by this list.
    void NumberEntries();
    // The entry with the highest use count (the first of equal ones), null
    // without entries.
    Entry MostUsed() const;
    // The first entry, or null.
    Entry FirstEntry() const;
    // After a common description was applied: the most used entry is the
    // default, without entries a copy of the common description.
    void DefaultAfterCommon(const Info& common);
    // Every entry a nested item under the label (writing), or each such item
    // read into a new 1 × 1 description, initialised and added (reading).
    void TRegistrateEntries(TLoadList* list, int access, const char* label);
    // Every entry a nested item under tag 1 (writing), or each tag 1 item
    // read as above.
    void XRegistrateEntries(XLoadList* list, short access);

    std::vector<Entry> m_entries;
    Entry m_default;
};
