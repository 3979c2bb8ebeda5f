#pragma once
// Features (probes): the sets of dots that carry the same substance, the
// replicates of one spot inside a block and the corresponding spots of
// replicate blocks. GridArray::InitFeatureList groups the dots of a grid by
// walking it with a BuildArrayFeatureVisitor that follows the repeat
// patterns of the field and spotting descriptions:
// - dots at the same place of blocks whose pattern entries carry the same
//   number (replicate blocks of equal size) share one probe feature;
// - dots of one block with the same spot number are replicates;
// - control dots share one feature per number across the whole grid;
// - cells without a number form features of their own, keyed by position;
// - empty and guide dots each get a feature of their own that no list
//   holds.
// Features appear in the list in the order in which the walk first meets
// them, probes before controls. A replicate block of another size than its
// group gets features of its own, and one warning per build says so.
//
// Features hold plain pointers to their dots (the grid owns the dots); every
// dot holds a shared pointer to its feature. A rebuild replaces every
// feature, also those that a change of the grid left pointing at dots that
// no longer exist.
//
// Decision kept in this file: lookups by key while features are built, and
// FindFeature, use hash maps, so a build is linear in the dots.

#include "array/grid/grid_entry.h"
#include "array/grid/grid_visitor.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class GridDot;
class PatternEntry;

class FeatureRefEntry : public GridEntry
{
public:
    explicit FeatureRefEntry(uint16_t flags = 0) : GridEntry(flags) {}
    ~FeatureRefEntry() override;

    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }

protected:
    int32_t m_number = -1;
};

class ArrayFeature : public FeatureRefEntry
{
public:
    // On a feature the lettered bit 0x0400 marks a probe.
    enum : uint16_t
    {
        PROBE = LETTERED
    };

    explicit ArrayFeature(uint16_t flags = 0) : FeatureRefEntry(flags) {}
    ArrayFeature(uint16_t flags, int32_t number) : FeatureRefEntry(flags) { m_number = number; }
    ~ArrayFeature() override;

    // The texts of the first dot; empty without dots.
    SV::String GetName() const;
    SV::String GetIdentifier() const;
    SV::String GetLink3() const;
    SV::String GetLink4() const;
    // "Empty", "Guide", "Control " and the number, the number of a probe,
    // else empty.
    SV::String GetType() const;
    bool IsEmpty() const { return HasAllFlags(EMPTY); }
    bool IsGuide() const { return HasAllFlags(GUIDE); }
    bool IsProbe() const { return HasAllFlags(PROBE); }
    bool IsControl() const { return HasAllFlags(CONTROL); }

    // The feature's selected bit and every dot through its spotting matrix.
    void Select(bool on);
    // Selected exactly when one of its dots is.
    void UpdateSelect();
    // The feature of the compare dot of the first dot, null without one.
    const ArrayFeature* GetCompareFeature() const;
    // The dots whose quality in the channel is good (low byte 0 or manually
    // accepted).
    int GetGoodCount(short channel) const;
    // The mean of the dots' positions (truncated), (0, 0) without dots.
    Point GetAveragePosition() const;

    void AddRepeatDot(GridDot* dot) { m_dots.push_back(dot); }
    short GetRepeatCount() const { return short(m_dots.size()); }
    // Null outside the dots.
    GridDot* GetRepeatDot(short i) const;
    const std::vector<GridDot*>& GetRepeatDots() const { return m_dots; }

private:
    std::vector<GridDot*> m_dots;
};

class ArrayFeatureList : public FeatureRefEntry
{
public:
    ArrayFeatureList() = default;
    ~ArrayFeatureList() override;

    void AddFeature(const std::shared_ptr<ArrayFeature>& feature);
    int32_t GetCount() const { return int32_t(m_features.size()); }
    int32_t GetSize() const { return GetCount(); }
    // Null outside the list.
    const std::shared_ptr<ArrayFeature>& GetFeature(int32_t i) const;
    void Reserve(int32_t n) { m_features.reserve(size_t(n > 0 ? n : 0)); }
    void Resize(int32_t n);
    // The first feature with the number, or an empty pointer.
    std::shared_ptr<ArrayFeature> FindFeature(int32_t number) const;

private:
    std::vector<std::shared_ptr<ArrayFeature>> m_features;
    // Number to the index of its first feature; rebuilt after a Resize.
    mutable std::unordered_map<int32_t, int32_t> m_index;
    mutable bool m_indexValid = true;
};

class BuildArrayFeatureVisitor : public GridVisitor
{
public:
    // A replicate group while features are built: its key, its children
    // (groups or features) and the size of the matrices fitted to it.
    class FeatureList : public FeatureRefEntry
    {
    public:
        explicit FeatureList(int32_t number) { m_number = number; }
        ~FeatureList() override;

        bool HasSize() const { return m_cols != 0 || m_rows != 0; }
        int32_t GetCols() const { return m_cols; }
        int32_t GetRows() const { return m_rows; }
        // Room for the children of a matrix of the size.
        void SetSize(int32_t cols, int32_t rows);
        // The child group or feature of a key, null when there is none (a
        // group and a feature may carry the same key in a grid that mixes
        // the depths of its blocks; they never stand for each other).
        std::shared_ptr<FeatureList> FindGroup(int32_t key) const;
        std::shared_ptr<ArrayFeature> FindFeature(int32_t key) const;
        void AddGroup(int32_t key, const std::shared_ptr<FeatureList>& group);
        void AddFeature(int32_t key, const std::shared_ptr<ArrayFeature>& feature);

    private:
        std::vector<std::shared_ptr<FeatureRefEntry>> m_children;
        std::unordered_map<int32_t, std::shared_ptr<FeatureList>> m_groups;
        std::unordered_map<int32_t, std::shared_ptr<ArrayFeature>> m_features;
        int32_t m_cols = 0;
        int32_t m_rows = 0;
    };

    BuildArrayFeatureVisitor() = default;
    ~BuildArrayFeatureVisitor() override;

    int32_t VisitArray(GridArray& array) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

    // After the walk: the probes with the controls after them.
    const std::shared_ptr<ArrayFeatureList>& GetProbeList() const { return m_probes; }
    // The number of replicate blocks that did not fit their group.
    int32_t GetMisfitCount() const { return m_misfits; }

private:
    // The group fitted to a matrix of the size: taken over by a group
    // without size, replaced by a new one when it differs.
    void Fit(std::shared_ptr<FeatureList>& group, int32_t cols, int32_t rows);
    // The child group of a key, made when missing.
    std::shared_ptr<FeatureList> ChildGroup(FeatureList& group, int32_t key);
    // The feature of a dot with its pattern entry at storage index i.
    std::shared_ptr<ArrayFeature> FeatureOf(const PatternEntry* entry, int32_t i,
                                            FeatureList& group);
    // Empty and guide dots each get a feature of their own; the controls go
    // after the probes; the groups are released.
    void Finish();

    std::shared_ptr<ArrayFeatureList> m_probes;
    std::shared_ptr<ArrayFeatureList> m_controls;
    std::shared_ptr<ArrayFeature> m_empty;
    std::shared_ptr<ArrayFeature> m_guide;
    std::shared_ptr<FeatureList> m_top;
    std::shared_ptr<FeatureList> m_fieldGroup;
    std::shared_ptr<FeatureList> m_spotGroup;
    std::shared_ptr<ArrayFeature> m_feature;
    int32_t m_misfits = 0;
    std::unordered_map<int32_t, std::shared_ptr<ArrayFeature>> m_controlByNumber;
};

// Detaches the dots from their features: every dot (all) or those of the
// selected fields.
class ClearArrayFeatureVisitor : public GridVisitor
{
public:
    explicit ClearArrayFeatureVisitor(bool all) : m_all(all) {}
    int32_t VisitField(GridField& field) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    bool m_all;
};
