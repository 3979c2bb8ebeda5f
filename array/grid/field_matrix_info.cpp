/*
 * Keeps the layout of the fields of a grid: one list of tabs for the rows and one for the columns,
 * each tab being a boundary position and a gap, from which points along an edge are computed.
 * SetSize and InitInfo bring the lists to the row and column counts, so InitInfo has to run after
 * tabs of another count were set or read. Descriptions can be merged into a common one, whose
 * difference mask then tells SetCommonFieldInfo which tab lists to write back to the entries.
 */
#include "array/grid/field_matrix_info.h"

#include "base/geometry/file_coordinates.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

// ------------------------------------------------------------------ FieldTips

using FileCoordinates::IsCoordinate;

FieldMatrixInfo::FieldTips::~FieldTips() = default;

const FieldMatrixInfo::Tip& FieldMatrixInfo::FieldTips::operator[](int k) const
{
    static const Tip none;
    return k >= 0 && k < GetCount() ? m_tips[size_t(k)] : none;
}

// An index outside the list is ignored and never grows it, so Resize has to come first, as in
// LayOut.
void FieldMatrixInfo::FieldTips::SetAt(int k, const Tip& tip)
{
    if (k >= 0 && k < GetCount()) m_tips[size_t(k)] = tip;
}

void FieldMatrixInfo::FieldTips::Reserve(int n)
{
    if (n > 0) m_tips.reserve(size_t(n));
}

void FieldMatrixInfo::FieldTips::Resize(int n)
{
    m_tips.resize(size_t(std::max(n, 0)));
}

// The loop starts at 1 because the spacing of tab 0 is no gap. With spacings 7, 10 and 20 the sum
// is 0 for k = 0, 10 for k = 1, and 30 for k = 2, -1 or 5.
double FieldMatrixInfo::FieldTips::SpacingSum(int k) const
{
    const int n = GetCount();
    if (n < 2) return 0.0;
    const int last = (k >= 0 && k < n - 1) ? k : n - 1;
    double sum = 0.0;
    for (int j = 1; j <= last; ++j)
        sum += m_tips[size_t(j)].GetSpacing();
    return sum;
}

// The positions share out the length left once the gaps are taken off; the gaps passed so far and
// half the next one are then added. For a length of 320, three even tabs and spacings of 10, 300
// remain: k = 1 gives 300 * 2/3 + 10 + 5 = 215, the middle of the gap from 210 to 220.
DPoint FieldMatrixInfo::FieldTips::GetTipPoint(int k, const SV::T_POINT<int32_t>& p1,
                                               const SV::T_POINT<int32_t>& p2) const
{
    const DPoint a(p1), b(p2);
    const DPoint d = b - a;
    const double length = d.Length();
    // No direction to lay the fields out in, or no gap after the field.
    if (length <= 1e-10 || k < 0) return a;
    if (k >= GetCount() - 1) return b;
    const DPoint u = d / length;
    const double total = SpacingSum(-1);
    return a + d * ((1 - total / length) * PositionAt(k)) +
           u * (SpacingSum(k) + SpacingAt(k + 1) / 2);
}

void FieldMatrixInfo::FieldTips::TRegistrate(TLoadList* list, int access)
{
    if (access != TLOADER_READ) {
        for (Tip& t : m_tips)
            list->Registrate("Tab", static_cast<DPair*>(&t));
        return;
    }
    // The callback registered below appends, so without this a second read would add its tabs to
    // the old ones.
    m_tips.clear();
    list->Registrate("Tab",
                     TLoadList::LoaderLink([this](TLoader* loader, void*) { TLoadTip(loader); }));
}

void FieldMatrixInfo::FieldTips::TLoadTip(TLoader* loader)
{
    std::string text;
    if (const int read = TReadValueText(loader, text)) {
        loader->SetError(read == 1 ? XERR_EOF : XERR_BADDATA);
        return;
    }
    // A tab that is no pair of numbers, or no coordinates, would be lost or
    // lay the fields out nowhere.
    DPair pair;
    if (!loader->ReadDPairItem(text.c_str(), &pair) || !IsCoordinate(pair.A()) ||
        !IsCoordinate(pair.B())) {
        loader->SetErrorAt(XERR_BADDATA, loader->GetLine());
        return;
    }
    m_tips.emplace_back(pair.A(), pair.B());
}

bool FieldMatrixInfo::FieldTips::XWrite(XLoader* loader) const
{
    const int32_t count = GetCount();
    if (!loader->WriteLongItem(&count, 1)) return false;
    std::vector<DPair> pairs;
    pairs.reserve(m_tips.size());
    for (const Tip& t : m_tips)
        pairs.emplace_back(t.GetPosition(), t.GetSpacing());
    return count == 0 || loader->WriteDPairItem(pairs.data(), count) == 1;
}

// Reads into a local buffer and replaces the tabs only after the count and each number passed, so
// a refused item leaves the old tabs in place.
bool FieldMatrixInfo::FieldTips::XRead(XLoader* loader)
{
    int32_t count = 0;
    if (!loader->ReadLongItem(&count, 1)) return false;
    // The count drives the allocation: it must fit the rest of the item.
    if (count < 0 || uint64_t(count) * 16u > loader->Available()) {
        loader->SetError(XERR_BADDATA, loader->GetFilename());
        return false;
    }
    std::vector<DPair> pairs;
    try {
        pairs.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        loader->SetError(XERR_MEMORY, loader->GetFilename());
        return false;
    }
    if (count > 0 && !loader->ReadDPairItem(pairs.data(), count)) return false;
    for (const DPair& p : pairs)
        if (!IsCoordinate(p.A()) || !IsCoordinate(p.B())) {
            loader->SetError(XERR_BADDATA, loader->GetFilename());
            return false;
        }
    m_tips.clear();
    for (const DPair& p : pairs)
        m_tips.emplace_back(p.A(), p.B());
    return true;
}

// ------------------------------------------------------------ FieldMatrixInfo

FieldMatrixInfo::FieldMatrixInfo(short rows, short cols) : GridMatrixInfo(0, 0)
{
    SetSize(rows, cols);
}

FieldMatrixInfo::FieldMatrixInfo(const FieldMatrixInfo& other)
    : GridMatrixInfo(other), m_rowTips(other.m_rowTips), m_colTips(other.m_colTips)
{
    InitInfo();
}

FieldMatrixInfo::~FieldMatrixInfo() = default;

int32_t FieldMatrixInfo::GetMaxPatternNumber() const
{
    return m_owner ? m_owner->GetMaxPatternNumber() : 0;
}

// Leaves m_owner alone, so assigning to an entry does not change which list owns it. Unlike the
// copy constructor it does not run InitInfo.
void FieldMatrixInfo::Copy(const FieldMatrixInfo& other)
{
    if (&other == this) return;
    GridMatrixInfo::Copy(other);
    m_rowTips = other.m_rowTips;
    m_colTips = other.m_colTips;
}

bool FieldMatrixInfo::IsEqualTo(const FieldMatrixInfo& other, uint32_t ignore) const
{
    if (!GridMatrixInfo::IsEqualTo(other, ignore)) return false;
    if (!(ignore & DIFF_DERIVED_1) && m_rowTips != other.m_rowTips) return false;
    if (!(ignore & DIFF_DERIVED_2) && m_colTips != other.m_colTips) return false;
    return true;
}

namespace {

// n tabs at (k + 1) / n, each with the spacing.
void LayOut(FieldMatrixInfo::FieldTips& tips, int n, double spacing)
{
    tips.Resize(n);
    for (int k = 0; k < n; ++k)
        tips.SetAt(k, FieldMatrixInfo::Tip(double(k + 1) / n, spacing));
}

} // namespace

// Discards positions and gaps set one by one: just the spacing of tab 0 survives. Row spacings 5
// and 8 resized to 4 rows become tabs at 0.25, 0.5, 0.75 and 1, each with spacing 5.
void FieldMatrixInfo::SetSize(short rows, short cols)
{
    const double rowSpacing = First(m_rowTips), colSpacing = First(m_colTips);
    GridMatrixInfo::SetSize(rows, cols);
    // A pattern kept at the old count would no longer match the cells.
    if (m_repeatPattern) m_repeatPattern.Size(GetSize());
    if (m_labelPattern) m_labelPattern.Size(GetSize());
    LayOut(m_rowTips, m_rows, rowSpacing);
    LayOut(m_colTips, m_cols, colSpacing);
}

namespace {

void SetSpacing(FieldMatrixInfo::FieldTips& tips, double spacing, int k)
{
    for (int i = 0; i < tips.GetCount(); ++i)
        if (k < 0 || k >= tips.GetCount() || i == k)
            tips.SetAt(i, FieldMatrixInfo::Tip(tips[i].GetPosition(), spacing));
}

} // namespace

void FieldMatrixInfo::SetRowSpacing(double spacing, int k)
{
    SetSpacing(m_rowTips, spacing, k);
}

void FieldMatrixInfo::SetColSpacing(double spacing, int k)
{
    SetSpacing(m_colTips, spacing, k);
}

// Rows and columns are judged apart: with 3 row tabs on both sides but 4 and 5 column tabs, just
// the row positions are taken over and the result is true.
bool FieldMatrixInfo::CopyTips(const FieldMatrixInfo& other)
{
    if (&other == this) return false;
    const bool rows = m_rowTips.GetCount() == other.m_rowTips.GetCount();
    const bool cols = m_colTips.GetCount() == other.m_colTips.GetCount();
    if (rows)
        for (int k = 0; k < m_rowTips.GetCount(); ++k)
            m_rowTips.SetAt(k, Tip(other.m_rowTips[k].GetPosition(), m_rowTips[k].GetSpacing()));
    if (cols)
        for (int k = 0; k < m_colTips.GetCount(); ++k)
            m_colTips.SetAt(k, Tip(other.m_colTips[k].GetPosition(), m_colTips[k].GetSpacing()));
    return rows || cols;
}

void FieldMatrixInfo::Scale(double fx, double fy)
{
    // The gaps between rows lie along the left and right edges, which run
    // down the image: they scale with y; the gaps between columns with x.
    for (int k = 0; k < m_rowTips.GetCount(); ++k)
        m_rowTips.SetAt(k, Tip(m_rowTips[k].GetPosition(), m_rowTips[k].GetSpacing() * fy));
    for (int k = 0; k < m_colTips.GetCount(); ++k)
        m_colTips.SetAt(k, Tip(m_colTips[k].GetPosition(), m_colTips[k].GetSpacing() * fx));
}

void FieldMatrixInfo::OpRot(short type)
{
    GridMatrixInfo::OpRot(type);
    if (OrientationUtil::Swaps(type)) std::swap(m_rowTips, m_colTips);
}

// A list whose count already fits is left alone, so edited tabs survive repeated calls.
// SetRowTips, SetColTips and the readers do not compare the count with the size; a mismatch is
// settled here.
bool FieldMatrixInfo::InitInfo()
{
    if (m_rowTips.GetCount() != m_rows) LayOut(m_rowTips, m_rows, First(m_rowTips));
    if (m_colTips.GetCount() != m_cols) LayOut(m_colTips, m_cols, First(m_colTips));
    CreateLabeling();
    return true;
}

void FieldMatrixInfo::TRegistrate(TLoadList* list, int access, void* data)
{
    GridMatrixInfo::TRegistrate(list, access, data);
    list->Registrate("RowTabs", TLoadList::RegisterLink([this](TLoadList* l, int a, void*) {
                         m_rowTips.TRegistrate(l, a);
                     }));
    list->Registrate("ColumnTabs", TLoadList::RegisterLink([this](TLoadList* l, int a, void*) {
                         m_colTips.TRegistrate(l, a);
                     }));
}

void FieldMatrixInfo::XRegistrate(XLoadList* list, short access, void* data)
{
    GridMatrixInfo::XRegistrate(list, access, data);
    // Decided at registration and captured by value, since the callbacks are not given the access
    // code. An access other than load or import writes.
    const bool read = access == XLOAD_LOAD || access == XLOAD_IMPORT;
    list->Registrate(11, XLoadList::LoaderLink([this, read](XLoader* loader, void*) {
                         read ? m_rowTips.XRead(loader) : m_rowTips.XWrite(loader);
                     }));
    list->Registrate(12, XLoadList::LoaderLink([this, read](XLoader* loader, void*) {
                         read ? m_colTips.XRead(loader) : m_colTips.XWrite(loader);
                     }));
}

// -------------------------------------------------------- FieldMatrixInfoList

FieldMatrixInfoList::~FieldMatrixInfoList() = default;

void FieldMatrixInfoList::Check()
{
    NumberEntries();
    for (const Entry& e : m_entries)
        e->InitInfo();
}

// Starts from a copy of the first entry and blanks what differs. A tab list that differs from an
// entry's is emptied and its mask bit set, which ends its comparison: row tabs A, A, B end as an
// empty row list with DIFF_DERIVED_1 set.
std::shared_ptr<FieldMatrixInfo> FieldMatrixInfoList::CreateCommonFieldInfo() const
{
    auto common = std::make_shared<FieldMatrixInfo>(1, 1);
    const Entry first = FirstEntry();
    if (!first) return common;
    common->Copy(*first);
    common->SetDifferenceMask(0);
    for (const Entry& e : m_entries) {
        if (!e || e == first) continue;
        const FieldMatrixInfo& x = *e;
        common->MergeCommon(x, true);
        uint32_t mask = common->GetDifferenceMask();
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_1) && x.m_rowTips != common->m_rowTips) {
            common->m_rowTips = FieldMatrixInfo::FieldTips();
            mask |= GridMatrixInfo::DIFF_DERIVED_1;
        }
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_2) && x.m_colTips != common->m_colTips) {
            common->m_colTips = FieldMatrixInfo::FieldTips();
            mask |= GridMatrixInfo::DIFF_DERIVED_2;
        }
        common->SetDifferenceMask(mask);
    }
    common->SetId(-1);
    return common;
}

// The counterpart of CreateCommonFieldInfo: a set mask bit means that the entries differed in that
// tab list, so each keeps its own.
void FieldMatrixInfoList::SetCommonFieldInfo(const std::shared_ptr<FieldMatrixInfo>& common)
{
    if (!common) return;
    const FieldMatrixInfo& c = *common;
    const uint32_t mask = c.GetDifferenceMask();
    for (const Entry& e : m_entries) {
        if (!e) continue;
        FieldMatrixInfo& x = *e;
        x.TakeCommon(c);
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_1)) x.m_rowTips = c.m_rowTips;
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_2)) x.m_colTips = c.m_colTips;
        // An entry that kept its own tabs may now have another row or column count from the common
        // description; InitInfo lays such tabs out again.
        x.InitInfo();
    }
    DefaultAfterCommon(c);
}

void FieldMatrixInfoList::Paste(const FieldMatrixInfoList& other, bool copy)
{
    // Walks a copy of the entries, because pasting a list into itself would otherwise extend the
    // vector being walked.
    const std::vector<Entry> entries = other.m_entries;
    for (const Entry& e : entries)
        if (e) AddEntry(copy ? std::make_shared<FieldMatrixInfo>(*e) : e);
}

void FieldMatrixInfoList::TRegistrate(TLoadList* list, int access)
{
    TRegistrateEntries(list, access, "FieldMatrixInfo");
}

void FieldMatrixInfoList::XRegistrate(XLoadList* list, short access)
{
    // Check may remove and renumber entries, so it has to be done before they are registered.
    if (access != XLOAD_LOAD && access != XLOAD_IMPORT) Check();
    XRegistrateEntries(list, access);
}
