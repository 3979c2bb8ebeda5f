#pragma once
// Field descriptions: a matrix description of fields (blocks of spots) with
// the relative positions of the field boundaries and the gaps between
// fields along the rows and the columns (the tabs). A grid keeps its field
// descriptions in a FieldMatrixInfoList.

#include "array/grid/grid_matrix_info.h"
#include "array/grid/matrix_info_list.h"
#include "base/geometry/d_point.h"

#include <cstdint>
#include <memory>
#include <vector>

class FieldMatrixInfoList;

class FieldMatrixInfo : public GridMatrixInfo
{
public:
    // One tab: position k is the fraction of the usable edge length (the
    // edge less every gap) at which field k ends; spacing k is the gap in
    // pixels between field k - 1 and field k.
    class Tip : public DPair
    {
    public:
        Tip() = default;
        Tip(double position, double spacing) : DPair(position, spacing) {}
        double GetPosition() const { return A(); }
        double GetSpacing() const { return B(); }
        void SetPosition(double position) { A() = position; }
        void SetSpacing(double spacing) { B() = spacing; }
    };

    // The tabs of the rows or of the columns, one per row or column. The
    // spacing of tab 0 is no gap; it serves as the value for the whole list.
    class FieldTips : public SV::LinkHdl
    {
    public:
        FieldTips() = default;
        FieldTips(const FieldTips&) = default;
        FieldTips(FieldTips&&) noexcept = default;
        FieldTips& operator=(const FieldTips&) = default;
        FieldTips& operator=(FieldTips&&) noexcept = default;
        ~FieldTips() override;

        int GetCount() const { return int(m_tips.size()); }
        int GetSize() const { return GetCount(); }
        // A default tab outside the list.
        const Tip& operator[](int k) const;
        double PositionAt(int k) const { return (*this)[k].GetPosition(); }
        // 0 for k below 1 (and outside the list).
        double SpacingAt(int k) const { return k < 1 ? 0.0 : (*this)[k].GetSpacing(); }
        void SetAt(int k, const Tip& tip);
        void AddEntry(const Tip& tip) { m_tips.push_back(tip); }
        void Reserve(int n);
        void Resize(int n);
        // The sum of the spacings 1..k for 0 <= k < count - 1, otherwise the
        // total gap (spacings 1..count - 1); 0 for fewer than two tabs.
        double SpacingSum(int k) const;
        // The point on the segment P1 to P2 in the middle of the gap after
        // field k, for k from 0 to count - 2. A segment of 1e-10 or less, or
        // k below 0, gives P1; the last field (k = count - 1) and beyond give
        // P2.
        DPoint GetTipPoint(int k, const SV::T_POINT<int32_t>& p1,
                           const SV::T_POINT<int32_t>& p2) const;

        // One "Tab" item (position, spacing) per tab; reading empties the
        // list and appends one tab per item.
        void TRegistrate(TLoadList* list, int access);
        // The count, then count pairs of doubles. A count that the bytes left
        // in the item cannot hold, or a position or spacing that is no
        // coordinate (FileCoordinates), is refused with XERR_BADDATA, as is
        // such a "Tab" of the text form (at its line).
        bool XWrite(XLoader* loader) const;
        bool XRead(XLoader* loader);

        friend bool operator==(const FieldTips& a, const FieldTips& b)
        {
            return a.m_tips == b.m_tips;
        }
        friend bool operator!=(const FieldTips& a, const FieldTips& b) { return !(a == b); }

    private:
        // One "Tab" item: its value up to ';' as a pair of doubles.
        void TLoadTip(TLoader* loader);

        std::vector<Tip> m_tips;
    };

    // GridMatrixInfo(0, 0), then SetSize(rows, cols).
    FieldMatrixInfo(short rows, short cols);
    FieldMatrixInfo() : FieldMatrixInfo(1, 1) {}
    // Both tab lists and the description's values, no owner; then InitInfo.
    FieldMatrixInfo(const FieldMatrixInfo& other);
    FieldMatrixInfo& operator=(const FieldMatrixInfo& other)
    {
        Copy(other);
        return *this;
    }
    ~FieldMatrixInfo() override;

    int32_t GetMaxPatternNumber() const override;
    FieldMatrixInfoList* GetOwner() const { return m_owner; }

    void Copy(const FieldMatrixInfo& other);
    // GridMatrixInfo::IsEqualTo and equal row tabs (unless ignore has
    // DIFF_DERIVED_1) and column tabs (DIFF_DERIVED_2).
    bool IsEqualTo(const FieldMatrixInfo& other, uint32_t ignore) const;
    // The size and a new labelling; an existing repeat or label pattern
    // becomes R·C default entries; R row tabs at (k + 1) / R and C column
    // tabs at (k + 1) / C, keeping the spacing of each list's first tab.
    void SetSize(short rows, short cols);
    const FieldTips& GetRowTips() const { return m_rowTips; }
    const FieldTips& GetColTips() const { return m_colTips; }
    void SetRowTips(const FieldTips& tips) { m_rowTips = tips; }
    void SetColTips(const FieldTips& tips) { m_colTips = tips; }
    // The spacing of tab k for 0 <= k < count, otherwise of every tab.
    void SetRowSpacing(double spacing, int k);
    void SetColSpacing(double spacing, int k);
    // The spacing of tab 0; 0 for an empty list.
    double GetRowSpacing() const { return First(m_rowTips); }
    double GetColSpacing() const { return First(m_colTips); }
    // The positions of equal counts (not the spacings); false for itself,
    // true when the rows or the columns matched.
    bool CopyTips(const FieldMatrixInfo& other);
    // Row-tab spacings (gaps along y) times fy, column-tab spacings (gaps
    // along x) times fx, so that a grid scaled by (fx, fy) lays its fields
    // out scaled by (fx, fy).
    void Scale(double fx, double fy);
    // GridMatrixInfo::OpRot; types that exchange the axes exchange the tab
    // lists too (each keeps its order).
    void OpRot(short type);
    // Tab lists of another count than R or C are laid out evenly again with
    // the first tab's spacing; then the labelling. True.
    bool InitInfo();

    // The items of GridMatrixInfo, then "RowTabs" and "ColumnTabs" (binary
    // tags 11 and 12).
    void TRegistrate(TLoadList* list, int access, void* data);
    void XRegistrate(XLoadList* list, short access, void* data);

private:
    friend class MatrixInfoList<FieldMatrixInfo, FieldMatrixInfoList>;
    friend class FieldMatrixInfoList;

    static double First(const FieldTips& tips)
    {
        return tips.GetCount() > 0 ? tips[0].GetSpacing() : 0.0;
    }

    FieldTips m_rowTips;
    FieldTips m_colTips;
    FieldMatrixInfoList* m_owner = nullptr;
};

class FieldMatrixInfoList : public MatrixInfoList<FieldMatrixInfo, FieldMatrixInfoList>
{
public:
    FieldMatrixInfoList() = default;
    FieldMatrixInfoList(const FieldMatrixInfoList&) = default;
    FieldMatrixInfoList& operator=(const FieldMatrixInfoList&) = default;
    ~FieldMatrixInfoList() override;

    Entry FieldInfoById(int32_t id) const { return ById(id); }
    Entry FieldInfoByName(const SV::String& name) const { return ByName(name); }

    // Entries used by nobody else are removed, the rest numbered 1, 2, 3...,
    // owned by the list and initialised.
    void Check();
    std::shared_ptr<FieldMatrixInfo> CreateCommonFieldInfo() const;
    void SetCommonFieldInfo(const std::shared_ptr<FieldMatrixInfo>& common);
    // Appends other's entries through AddEntry, as new copies when copy is
    // true.
    void Paste(const FieldMatrixInfoList& other, bool copy);

    // "FieldMatrixInfo" items, the layout of arr-field.tbl at its top level.
    void TRegistrate(TLoadList* list, int access);
    // Writing runs Check first.
    void XRegistrate(XLoadList* list, short access);
};
