/*
 * Keeps descriptions as shared pointers that matrices and copies of the list may hold too, so a
 * change made through one holder shows in the others. Entries come in through AddEntry, directly
 * or from either storage format, without being numbered; NumberEntries later drops the unused
 * ones, numbers the rest and points their owner link at this list. Assignment, destruction,
 * removal and Clear reset that link where it names this list. Slots can be null, so loops test for
 * it. Use counts decide what NumberEntries drops and what MostUsed picks, so an extra shared
 * pointer held elsewhere can change both results.
 */
#include "array/grid/matrix_info_list.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"

#include <algorithm>

template <class Info, class List>
MatrixInfoList<Info, List>& MatrixInfoList<Info, List>::operator=(const MatrixInfoList& other)
{
    // Self-assignment has to leave early, since the loop below would strip the owner links from
    // entries that stay in the list.
    if (&other == this) return *this;
    // Only links to this list are cleared: an entry shared with a copy may have been numbered, and
    // so owned, by that copy since. The entries taken over do not get this list as owner until
    // NumberEntries runs here.
    for (const Entry& e : m_entries)
        if (e && e->m_owner == static_cast<List*>(this)) e->m_owner = nullptr;
    m_entries = other.m_entries;
    m_default = other.m_default;
    return *this;
}

template <class Info, class List> MatrixInfoList<Info, List>::~MatrixInfoList()
{
    for (const Entry& e : m_entries)
        if (e && e->m_owner == static_cast<List*>(this)) e->m_owner = nullptr;
}

template <class Info, class List>
const typename MatrixInfoList<Info, List>::Entry&
MatrixInfoList<Info, List>::operator[](int i) const
{
    // The result is a reference, so the null entry must outlive the call; one static object serves
    // every index out of range.
    static const Entry none;
    return i >= 0 && i < GetCount() ? m_entries[size_t(i)] : none;
}

template <class Info, class List> void MatrixInfoList<Info, List>::Resize(int n)
{
    // A negative count acts as 0. Growing appends null entries: 2 entries resized to 5 give three
    // null slots, which GetCount includes.
    m_entries.resize(size_t(std::max(n, 0)));
}

template <class Info, class List> void MatrixInfoList<Info, List>::AddEntry(const Entry& entry)
{
    if (!entry || std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end()) return;
    m_entries.push_back(entry);
}

template <class Info, class List> void MatrixInfoList<Info, List>::RemoveEntry(const Entry& entry)
{
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end()) return;
    if ((*it)->m_owner == static_cast<List*>(this)) (*it)->m_owner = nullptr;
    m_entries.erase(it);
    if (m_default == entry) m_default.reset();
}

template <class Info, class List> void MatrixInfoList<Info, List>::Clear()
{
    // The links go first because matrices may keep the entries alive after the list lets go. The
    // default is not reset and still holds its description.
    for (const Entry& e : m_entries)
        if (e && e->m_owner == static_cast<List*>(this)) e->m_owner = nullptr;
    m_entries.clear();
}

template <class Info, class List>
void MatrixInfoList<Info, List>::SetGlobalLabeling(const GridMatrixInfo* info)
{
    for (const Entry& e : m_entries)
        if (e) e->SetGlobalLabeling(info);
}

template <class Info, class List>
void MatrixInfoList<Info, List>::SetGlobalOrientation(const GridMatrixInfo* info)
{
    for (const Entry& e : m_entries)
        if (e) e->SetGlobalOrientation(info);
}

template <class Info, class List>
SV::T_PAIR<short> MatrixInfoList<Info, List>::GetMaxDimension() const
{
    // The two maxima are independent and may come from different entries: 4 × 10 and 8 × 3 give
    // (8, 10).
    short rows = 0, cols = 0;
    for (const Entry& e : m_entries) {
        if (!e) continue;
        rows = std::max(rows, e->GetRows());
        cols = std::max(cols, e->GetCols());
    }
    return SV::T_PAIR<short>(rows, cols);
}

template <class Info, class List> int32_t MatrixInfoList<Info, List>::GetMaxPatternNumber() const
{
    int32_t n = 0;
    for (const Entry& e : m_entries)
        if (e) n = std::max(n, e->GetRepeatPattern().GetMaxNumber());
    return n;
}

template <class Info, class List> void MatrixInfoList<Info, List>::OpRot(short type)
{
    for (const Entry& e : m_entries)
        if (e) e->OpRot(type);
}

template <class Info, class List> void MatrixInfoList<Info, List>::SwapNumeration()
{
    for (const Entry& e : m_entries)
        if (e) e->SwapNumeration();
}

template <class Info, class List>
typename MatrixInfoList<Info, List>::Entry MatrixInfoList<Info, List>::ById(int32_t id) const
{
    for (const Entry& e : m_entries)
        if (e && e->GetId() == id) return e;
    return Entry();
}

template <class Info, class List>
typename MatrixInfoList<Info, List>::Entry
MatrixInfoList<Info, List>::ByName(const SV::String& name) const
{
    // Without this test an empty name would find the first unnamed entry.
    if (name.IsEmpty()) return Entry();
    for (const Entry& e : m_entries)
        if (e && e->GetName() == name) return e;
    return Entry();
}

template <class Info, class List> void MatrixInfoList<Info, List>::NumberEntries()
{
    // The list's own reference is the only one of an entry no matrix uses.
    std::vector<Entry> kept;
    for (Entry& e : m_entries) {
        if (!e) continue;
        // The default's reference is taken off first: an entry held by the list and the default
        // has 2 - 1 = 1 and goes, one also held by a matrix has 3 - 1 = 2 and stays. A copy of the
        // list counts as a user as well.
        if (e.use_count() - (m_default == e ? 1 : 0) <= 1) {
            if (e->m_owner == static_cast<List*>(this)) e->m_owner = nullptr;
            if (m_default == e) m_default.reset();
            continue;
        }
        kept.push_back(std::move(e));
    }
    m_entries = std::move(kept);
    // Ids are given afresh on each call, so they can shift when an earlier entry was dropped.
    // Entries shared with another list are renumbered there too and change owner to this one.
    int32_t id = 1;
    for (const Entry& e : m_entries) {
        e->SetId(id++);
        e->m_owner = static_cast<List*>(this);
    }
}

template <class Info, class List>
typename MatrixInfoList<Info, List>::Entry MatrixInfoList<Info, List>::MostUsed() const
{
    Entry best;
    long most = 0;
    for (const Entry& e : m_entries) {
        if (!e) continue;
        // The default's own reference does not count as a use.
        const long uses = e.use_count() - (m_default == e ? 1 : 0);
        // The strict comparison keeps the earliest of equal entries: uses of 2, 3 and 3 pick the
        // second. The count is read before best takes its own reference, which therefore never
        // adds to it.
        if (!best || uses > most) {
            best = e;
            most = uses;
        }
    }
    return best;
}

template <class Info, class List>
typename MatrixInfoList<Info, List>::Entry MatrixInfoList<Info, List>::FirstEntry() const
{
    for (const Entry& e : m_entries)
        if (e) return e;
    return Entry();
}

template <class Info, class List>
void MatrixInfoList<Info, List>::DefaultAfterCommon(const Info& common)
{
    // The old default is still set while MostUsed counts, so its reference is discounted properly
    // before it is replaced.
    m_default = MostUsed();
    // This copy becomes the default only; it is not added to the entries.
    if (!m_default) m_default = std::make_shared<Info>(common);
}

template <class Info, class List>
void MatrixInfoList<Info, List>::TRegistrateEntries(TLoadList* list, int access, const char* label)
{
    if (access != TLOADER_READ) {
        // The link captures the shared pointer by value, so the entry stays alive until the link
        // is gone.
        for (const Entry& e : m_entries)
            if (e)
                list->Registrate(label, TLoadList::RegisterLink([e](TLoadList* l, int a, void*) {
                                     e->TRegistrate(l, a, nullptr);
                                 }));
        return;
    }
    list->Registrate(label, TLoadList::RegisterLink([this](TLoadList* l, int a, void*) {
                         // Each item gets a fresh object, and the captures keep it alive until the
                         // notification adds it. The list itself is captured as a bare pointer and
                         // must outlive the read.
                         const Entry info = std::make_shared<Info>(1, 1);
                         info->TRegistrate(l, a, nullptr);
                         // Added also when its reading failed, with what was read.
                         // A record without the lines that make it has lost
                         // them (its defaults would stand in without a word).
                         l->RegistrateNotify([this, info, l](TLoader* loader) {
                             // An error already reported is kept, so the missing lines do not mask
                             // the first cause.
                             if (!info->TakeRecordLines(*l) && loader->IsOK())
                                 loader->SetErrorAt(XERR_BADDATA, loader->GetLine());
                             info->InitInfo();
                             AddEntry(info);
                         });
                     }));
}

template <class Info, class List>
void MatrixInfoList<Info, List>::XRegistrateEntries(XLoadList* list, short access)
{
    if (access != XLOAD_LOAD && access != XLOAD_IMPORT) {
        for (const Entry& e : m_entries)
            if (e)
                list->Registrate(1, XLoadList::RegisterLink([e](XLoadList* l, short a, void*) {
                                     e->XRegistrate(l, a, nullptr);
                                 }));
        return;
    }
    list->Registrate(1, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                         // This format needs no notification: the nested read runs to its end
                         // inside the link, so the steps after it see the values read. Its result
                         // is dropped, and the entry is added even when the read fails.
                         const Entry info = std::make_shared<Info>(1, 1);
                         (void)loader->Read(
                             XLoadList::RegisterLink([info](XLoadList* l, short a, void*) {
                                 info->XRegistrate(l, a, nullptr);
                             }),
                             nullptr);
                         info->InitInfo();
                         AddEntry(info);
                     }));
}

// The member bodies live in this file, so a list for another pair of types needs its own line here
// to link.
template class MatrixInfoList<SpottingMatrixInfo, SpottingMatrixInfoList>;
template class MatrixInfoList<FieldMatrixInfo, FieldMatrixInfoList>;
