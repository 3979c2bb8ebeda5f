/*
 * Keeps calibration methods with their standard value lists, finds them by name or index, fills
 * list boxes from them and reads and writes them as labelled text. The method list passes requests
 * for boxes and current values to its current method, which turns to its own current value list;
 * an unset index at either level makes GetCurrentStdValueList return null. Lookups return pointers
 * into the vectors, which adding or removing entries can invalidate. Reading a method list only
 * updates methods it already holds, so it must be populated beforehand.
 */
#include "calibration/cali_std_method.h"

#include "calcurves/equation_pool.h"
#include "platform/sv/list_box.h"

const char* const CALI_USER_DEFINED_TEXT = "user defined";

namespace {

// Both npos (-1) and an index past the end fail here, so a stored current index may be out of
// range and then simply counts as no selection.
bool Valid(short i, size_t count)
{
    return i >= 0 && size_t(i) < count;
}

} // namespace

// ---------------------------------------------------------------- CaliStdMethod

CaliStdMethod::CaliStdMethod() = default;

CaliStdMethod::CaliStdMethod(const SV::String& name, const SV::String& alias)
    : m_name(name), m_alias(alias), m_equationId(1)
{
    m_equations[1] = true;
}

CaliStdMethod::~CaliStdMethod() = default;

void CaliStdMethod::Remove(iterator it)
{
    // Erasing end() is undefined, so a failed search may be passed on directly; the iterator must
    // belong to this method.
    if (it != m_lists.end()) m_lists.erase(it);
}

void CaliStdMethod::RemoveAt(short i)
{
    if (Valid(i, m_lists.size())) m_lists.erase(m_lists.begin() + i);
}

void CaliStdMethod::Resize(short n)
{
    // A negative count empties the vector instead of turning into a huge size_t; growing appends
    // default lists.
    m_lists.resize(size_t(n > 0 ? n : 0));
}

short CaliStdMethod::Find(const CaliStdValueList& list) const
{
    return GetIndexByName(list.GetName());
}

void CaliStdMethod::Remove(const CaliStdValueList& list)
{
    RemoveAt(Find(list));
}

short CaliStdMethod::GetIndexByName(const SV::String& name) const
{
    // The comparison ignores case, and with duplicate names the lowest position wins.
    for (size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].GetName().IEquals(name)) return short(i);
    return npos;
}

CaliStdValueList* CaliStdMethod::GetStdValueListByName(const SV::String& name)
{
    const short i = GetIndexByName(name);
    return i == npos ? nullptr : &m_lists[size_t(i)];
}

const CaliStdValueList* CaliStdMethod::GetStdValueListByName(const SV::String& name) const
{
    const short i = GetIndexByName(name);
    return i == npos ? nullptr : &m_lists[size_t(i)];
}

CaliStdValueList* CaliStdMethod::GetCurrentStdValueList()
{
    return Valid(m_current, m_lists.size()) ? &m_lists[size_t(m_current)] : nullptr;
}

const CaliStdValueList* CaliStdMethod::GetCurrentStdValueList() const
{
    return Valid(m_current, m_lists.size()) ? &m_lists[size_t(m_current)] : nullptr;
}

void CaliStdMethod::Paste(const CaliStdMethod& other)
{
    m_lists = other.m_lists;
    // The index is only meaningful for the lists it came with, so both are taken over together.
    m_current = other.m_current;
}

void CaliStdMethod::EnableEquation(short id, bool on)
{
    // The bound 12 is the size of m_equations; other ids are ignored rather than written outside
    // the array.
    if (id >= 0 && id < 12) m_equations[id] = on;
}

bool CaliStdMethod::HasEquation(short id) const
{
    return id >= 0 && id < 12 && m_equations[id];
}

SV::String CaliStdMethod::GetEquationName() const
{
    return EquationPool::GetNameById(m_equationId);
}

void CaliStdMethod::SetEquationByName(const SV::String& name)
{
    // Changes only the default equation. The enabled set is untouched, so HasEquation may still be
    // false for the new id.
    m_equationId = EquationPool::GetIdByName(name);
}

void CaliStdMethod::FillStdBox(SV::ListBox* box, bool withUser) const
{
    if (!box) return;
    box->Clear();
    for (const CaliStdValueList& l : m_lists)
        box->InsertEntry(l.GetName());
    // Goes in front after the list names are in, which moves each of them down by one; the
    // selection below adds that one back: current list 2 is selected at position 3.
    if (withUser) box->InsertEntry(SV::String(CALI_USER_DEFINED_TEXT), 0);
    if (Valid(m_current, m_lists.size()))
        box->SelectEntryPos(uint16_t(m_current + (withUser ? 1 : 0)));
    else if (box->GetEntryCount() > 0)
        box->SelectEntryPos(0);
}

void CaliStdMethod::FillValueBox(SV::ListBox* box) const
{
    if (!box) return;
    // Without a current list the box is still cleared, so it cannot go on showing the values of an
    // earlier selection.
    if (const CaliStdValueList* l = GetCurrentStdValueList())
        l->FillValueBox(box);
    else
        box->Clear();
}

void CaliStdMethod::FillEquationBox(SV::ListBox* box, bool withNone) const
{
    if (!box) return;
    box->Clear();
    if (withNone) box->InsertEntry(EquationPool::GetNameById(EquationPool::EQUATION_NONE));
    // The array is read without a range check here, so the pool's first and last id must stay
    // within 0 to 11.
    for (short id = EquationPool::EQUATION_FIRST; id <= EquationPool::EQUATION_LAST; ++id)
        if (m_equations[id]) box->InsertEntry(EquationPool::GetNameById(id));
    // Selected by name because disabled ids are left out and positions differ from ids: with 1 and
    // 3 enabled after the none entry, equation 3 stands at position 2.
    if (withNone) box->SelectEntry(GetEquationName());
}

// The axis captions and the default equation have no label here, so a file neither stores nor
// changes them.
void CaliStdMethod::Registrate(TLoadList* list, int access, void*)
{
    list->Registrate("Name", &m_name);
    list->Registrate("Alias", &m_alias);
    list->Registrate("Flags", &m_flags);
    list->Registrate("Index", &m_current);
    if (access == TLOADER_READ) {
        // The number of blocks is unknown when reading, so a callback appends one list per block;
        // when writing, the existing lists are registered themselves.
        list->Registrate("Standard", TLoadList::LoaderLink(this, &CaliStdMethod::LoadStd));
        return;
    }
    // Registered for writing only. After reading, the enabled equations are still those set by the
    // constructor or EnableEquation.
    list->Registrate("Calibration", TLoadList::LoaderLink(this, &CaliStdMethod::WriteCalibration));
    for (CaliStdValueList& l : m_lists)
        list->Registrate("Standard", &l);
}

void CaliStdMethod::LoadStd(TLoader* loader, void*)
{
    CaliStdValueList l;
    (void)loader->Read(&l);
    // Reading puts the index straight into the member; here it goes through the setter again, now
    // that the values are present.
    l.SetCurrentIndex(l.GetCurrentIndex());
    m_lists.push_back(l);
}

void CaliStdMethod::WriteCalibration(TLoader* loader, void*)
{
    for (short id = EquationPool::EQUATION_FIRST; id <= EquationPool::EQUATION_LAST; ++id) {
        if (!m_equations[id]) continue;
        // One line per enabled equation: the name in double quotes, a semicolon and a line feed.
        const SV::String line = SV::String("\"") + EquationPool::GetNameById(id) + "\";\n";
        loader->WriteOK(line.GetStr(), line.Len());
    }
}

// ---------------------------------------------------------------- CaliStdMethodList

CaliStdMethodList::~CaliStdMethodList() = default;

void CaliStdMethodList::Remove(iterator it)
{
    if (it != m_methods.end()) m_methods.erase(it);
}

void CaliStdMethodList::RemoveAt(short i)
{
    if (Valid(i, m_methods.size())) m_methods.erase(m_methods.begin() + i);
}

void CaliStdMethodList::Resize(short n)
{
    m_methods.resize(size_t(n > 0 ? n : 0));
}

short CaliStdMethodList::Find(const CaliStdMethod& m) const
{
    // Compares names only, unlike GetIndexByName, so Remove cannot hit a method merely because its
    // alias matches.
    for (size_t i = 0; i < m_methods.size(); ++i)
        if (m_methods[i].GetName().IEquals(m.GetName())) return short(i);
    return npos;
}

void CaliStdMethodList::Remove(const CaliStdMethod& m)
{
    RemoveAt(Find(m));
}

short CaliStdMethodList::GetIndexByName(const SV::String& name) const
{
    // Name and alias of one method are both tested before the next method, so an earlier alias
    // beats a later name: if method 0 has the alias X and method 1 the name X, the result is 0.
    for (size_t i = 0; i < m_methods.size(); ++i)
        if (m_methods[i].GetName().IEquals(name) || m_methods[i].GetAlias().IEquals(name))
            return short(i);
    return npos;
}

CaliStdMethod* CaliStdMethodList::GetMethodByName(const SV::String& name)
{
    const short i = GetIndexByName(name);
    return i == npos ? nullptr : &m_methods[size_t(i)];
}

const CaliStdMethod* CaliStdMethodList::GetMethodByName(const SV::String& name) const
{
    const short i = GetIndexByName(name);
    return i == npos ? nullptr : &m_methods[size_t(i)];
}

CaliStdMethod* CaliStdMethodList::GetCurrentStdMethod()
{
    return Valid(m_current, m_methods.size()) ? &m_methods[size_t(m_current)] : nullptr;
}

const CaliStdMethod* CaliStdMethodList::GetCurrentStdMethod() const
{
    return Valid(m_current, m_methods.size()) ? &m_methods[size_t(m_current)] : nullptr;
}

CaliStdValueList* CaliStdMethodList::GetCurrentStdValueList()
{
    CaliStdMethod* m = GetCurrentStdMethod();
    return m ? m->GetCurrentStdValueList() : nullptr;
}

const CaliStdValueList* CaliStdMethodList::GetCurrentStdValueList() const
{
    const CaliStdMethod* m = GetCurrentStdMethod();
    return m ? m->GetCurrentStdValueList() : nullptr;
}

bool CaliStdMethodList::HasFlags(unsigned short f) const
{
    const CaliStdMethod* m = GetCurrentStdMethod();
    // False without a current method, even for f = 0, which any existing method would satisfy.
    return m && m->HasAllFlags(f);
}

void CaliStdMethodList::FillMethodBox(SV::ListBox* box) const
{
    if (!box) return;
    box->Clear();
    for (const CaliStdMethod& m : m_methods)
        box->InsertEntry(m.GetName());
    // Without a valid current method nothing is selected here; there is no fallback to position 0
    // as in FillStdBox.
    if (Valid(m_current, m_methods.size())) box->SelectEntryPos(uint16_t(m_current));
}

void CaliStdMethodList::FillStdBox(SV::ListBox* box, bool withUser) const
{
    // The method's own function checks the box for null, so only the branch without a method has
    // to do it here.
    if (const CaliStdMethod* m = GetCurrentStdMethod())
        m->FillStdBox(box, withUser);
    else if (box)
        box->Clear();
}

void CaliStdMethodList::FillValueBox(SV::ListBox* box) const
{
    if (const CaliStdMethod* m = GetCurrentStdMethod())
        m->FillValueBox(box);
    else if (box)
        box->Clear();
}

void CaliStdMethodList::FillEquationBox(SV::ListBox* box, bool withNone) const
{
    if (const CaliStdMethod* m = GetCurrentStdMethod())
        m->FillEquationBox(box, withNone);
    else if (box)
        box->Clear();
}

void CaliStdMethodList::Registrate(TLoadList* list, int access, void*)
{
    // The methods are not cleared before reading, because LoadMethod needs them as targets. The
    // list's own name and current index are not stored.
    if (access == TLOADER_READ) {
        list->Registrate("Method", TLoadList::LoaderLink(this, &CaliStdMethodList::LoadMethod));
        return;
    }
    for (CaliStdMethod& m : m_methods)
        list->Registrate("Method", &m);
}

// Reads into a temporary method, so flags, alias and other fields from the file never reach the
// target.
void CaliStdMethodList::LoadMethod(TLoader* loader, void*)
{
    CaliStdMethod read;
    (void)loader->Read(&read);
    CaliStdMethod* target = GetMethodByName(read.GetName());
    // The edit flag of the method in the list decides, not the one in the file; an unknown name is
    // dropped without adding a method.
    if (!target || !target->CanEdit()) return;
    // Emptied first so that the lists read replace the old ones instead of following them. A block
    // without lists therefore leaves the method with none.
    target->Resize(0);
    for (const CaliStdValueList& l : read)
        target->AddEntry(l);
    const short index = read.GetCurrentIndex();
    // The index from the file is unchecked until here: with 3 lists, 2 is kept and 3 becomes npos.
    target->SetCurrentIndex(Valid(index, size_t(target->GetCount())) ? index : npos);
}
