/*
 * Sorts a grid's dots into features and answers questions about them. InitFeatureList detaches
 * every dot, then sends a build visitor through the grid: field matrices choose the replicate
 * group for each block, spotting matrices fit that group to their size, and each cell's pattern
 * entry decides which feature its dot joins. Dot and feature are linked in both directions. A
 * finishing step then splits up the collected empty and guide dots and appends the controls to the
 * probes.
 */
#include "array/quantify/array_feature.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

FeatureRefEntry::~FeatureRefEntry() = default;

// ---------------------------------------------------------------- feature

ArrayFeature::~ArrayFeature() = default;

SV::String ArrayFeature::GetName() const
{
    // The first dot speaks for the whole feature here and in the three getters below; the other
    // dots are not compared with it.
    return m_dots.empty() ? SV::String() : m_dots.front()->GetName();
}

SV::String ArrayFeature::GetIdentifier() const
{
    return m_dots.empty() ? SV::String() : m_dots.front()->GetIdentifier();
}

SV::String ArrayFeature::GetLink3() const
{
    return m_dots.empty() ? SV::String() : m_dots.front()->GetLink3();
}

SV::String ArrayFeature::GetLink4() const
{
    return m_dots.empty() ? SV::String() : m_dots.front()->GetLink4();
}

SV::String ArrayFeature::GetType() const
{
    // The first matching kind wins. A probe built from a cell without a number shows its negative
    // position key, such as -5 for storage index 4.
    if (IsEmpty()) return SV::String("Empty");
    if (IsGuide()) return SV::String("Guide");
    if (IsControl()) return SV::String("Control ") + SV::String(int(m_number));
    if (IsProbe()) return SV::String(int(m_number));
    return SV::String();
}

void ArrayFeature::Select(bool on)
{
    SetFlags(SELECTED, on);
    for (GridDot* dot : m_dots)
        dot->Select(on);
}

void ArrayFeature::UpdateSelect()
{
    bool any = false;
    for (const GridDot* dot : m_dots)
        if (dot->IsSelected()) {
            any = true;
            break;
        }
    SetFlags(SELECTED, any);
}

const ArrayFeature* ArrayFeature::GetCompareFeature() const
{
    if (m_dots.empty()) return nullptr;
    const GridDot* compare = m_dots.front()->GetCompareDot();
    // The returned pointer is borrowed from the compare dot's shared pointer; do not keep it
    // across a rebuild of the features.
    return compare ? compare->GetFeature().get() : nullptr;
}

int ArrayFeature::GetGoodCount(short channel) const
{
    int count = 0;
    // A channel that a dot does not have counts as good, and the range tests also keep GetValues
    // from being called with it. Channel -1 therefore gives the number of dots.
    for (const GridDot* dot : m_dots)
        if (channel < 0 || channel >= dot->GetChannels() ||
            !dot->GetValues(channel).HasBadQuality())
            ++count;
    return count;
}

GridEntry::Point ArrayFeature::GetAveragePosition() const
{
    if (m_dots.empty()) return Point(0, 0);
    // The sums are 64-bit so that many large positions cannot overflow. Division truncates towards
    // zero: 10 and 11 average to 10, -10 and -11 to -10.
    int64_t x = 0, y = 0;
    for (const GridDot* dot : m_dots) {
        x += dot->GetPosition().X();
        y += dot->GetPosition().Y();
    }
    const int64_t n = int64_t(m_dots.size());
    return Point(int32_t(x / n), int32_t(y / n));
}

GridDot* ArrayFeature::GetRepeatDot(short i) const
{
    return i >= 0 && size_t(i) < m_dots.size() ? m_dots[size_t(i)] : nullptr;
}

// ------------------------------------------------------------------- list

ArrayFeatureList::~ArrayFeatureList() = default;

void ArrayFeatureList::AddFeature(const std::shared_ptr<ArrayFeature>& feature)
{
    // This must precede the push_back, while the old size is still the index of the new feature.
    // emplace keeps an existing entry, so the first feature of a number stays the one found. A
    // null feature takes a place in the list but no index entry.
    if (m_indexValid && feature) m_index.emplace(feature->GetNumber(), int32_t(m_features.size()));
    m_features.push_back(feature);
}

const std::shared_ptr<ArrayFeature>& ArrayFeatureList::GetFeature(int32_t i) const
{
    // A static empty pointer gives the reference something to refer to when the index is out of
    // range.
    static const std::shared_ptr<ArrayFeature> none;
    return i >= 0 && size_t(i) < m_features.size() ? m_features[size_t(i)] : none;
}

void ArrayFeatureList::Resize(int32_t n)
{
    // Growing adds null entries and shrinking drops features, so the index is thrown away and
    // rebuilt by the next FindFeature.
    m_features.resize(size_t(n > 0 ? n : 0));
    m_index.clear();
    m_indexValid = false;
}

std::shared_ptr<ArrayFeature> ArrayFeatureList::FindFeature(int32_t number) const
{
    // A const call may thus write the mutable index. Numbers 7, 3, 7 map 7 to index 0. Probes of
    // different groups, or a probe and a control, can share a number; the earlier one in the list
    // is returned.
    if (!m_indexValid) {
        m_index.clear();
        for (size_t i = 0; i < m_features.size(); ++i)
            if (m_features[i]) m_index.emplace(m_features[i]->GetNumber(), int32_t(i));
        m_indexValid = true;
    }
    const auto it = m_index.find(number);
    return it == m_index.end() ? nullptr : m_features[size_t(it->second)];
}

// ---------------------------------------------------------------- building

BuildArrayFeatureVisitor::FeatureList::~FeatureList() = default;

void BuildArrayFeatureVisitor::FeatureList::SetSize(int32_t cols, int32_t rows)
{
    m_cols = cols;
    m_rows = rows;
    // The product is formed in 64 bits, and it only reserves room; children are added as the walk
    // meets them.
    const int64_t n = int64_t(cols) * rows;
    if (n > 0) {
        m_children.reserve(size_t(n));
        m_features.reserve(size_t(n));
    }
}

std::shared_ptr<BuildArrayFeatureVisitor::FeatureList>
BuildArrayFeatureVisitor::FeatureList::FindGroup(int32_t key) const
{
    const auto it = m_groups.find(key);
    return it == m_groups.end() ? nullptr : it->second;
}

std::shared_ptr<ArrayFeature> BuildArrayFeatureVisitor::FeatureList::FindFeature(int32_t key) const
{
    const auto it = m_features.find(key);
    return it == m_features.end() ? nullptr : it->second;
}

void BuildArrayFeatureVisitor::FeatureList::AddGroup(int32_t key,
                                                     const std::shared_ptr<FeatureList>& group)
{
    m_children.push_back(group);
    // emplace would keep an earlier group under the same key, so ChildGroup looks the key up
    // before adding.
    m_groups.emplace(key, group);
}

void BuildArrayFeatureVisitor::FeatureList::AddFeature(int32_t key,
                                                       const std::shared_ptr<ArrayFeature>& feature)
{
    m_children.push_back(feature);
    m_features.emplace(key, feature);
}

BuildArrayFeatureVisitor::~BuildArrayFeatureVisitor() = default;

void BuildArrayFeatureVisitor::Fit(std::shared_ptr<FeatureList>& group, int32_t cols, int32_t rows)
{
    if (!group) group = std::make_shared<FeatureList>(-1);
    if (!group->HasSize()) {
        group->SetSize(cols, rows);
        return;
    }
    if (group->GetCols() == cols && group->GetRows() == rows) return;
    // A replicate block of another size: features of its own.
    group = std::make_shared<FeatureList>(group->GetNumber());
    group->SetSize(cols, rows);
    ++m_misfits;
}

std::shared_ptr<BuildArrayFeatureVisitor::FeatureList>
BuildArrayFeatureVisitor::ChildGroup(FeatureList& group, int32_t key)
{
    std::shared_ptr<FeatureList> child = group.FindGroup(key);
    if (!child) {
        child = std::make_shared<FeatureList>(key);
        group.AddGroup(key, child);
    }
    return child;
}

int32_t BuildArrayFeatureVisitor::VisitArray(GridArray& array)
{
    // All state is made afresh, so one visitor can walk several arrays in turn without mixing
    // their features.
    m_probes = std::make_shared<ArrayFeatureList>();
    m_probes->Reserve(array.TotalCount(3));
    m_controls = std::make_shared<ArrayFeatureList>();
    m_empty = std::make_shared<ArrayFeature>(GridEntry::EMPTY);
    m_guide = std::make_shared<ArrayFeature>(GridEntry::GUIDE);
    m_top = std::make_shared<FeatureList>(-1);
    m_fieldGroup.reset();
    m_spotGroup.reset();
    m_feature.reset();
    m_controlByNumber.clear();
    m_misfits = 0;
    const int32_t sum = GridVisitor::VisitArray(array);
    // Finish has to follow the walk, as it needs the collected empty, guide and control features
    // and then releases the groups.
    Finish();
    return sum;
}

int32_t BuildArrayFeatureVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    const FieldMatrixInfo* info = matrix.GetInfo().get();
    // Without a description the matrix is skipped, and its dots stay without a feature.
    if (!info) return 0;
    const bool nested = matrix.GetLevel() == 2;
    // A nested matrix fits the group that the outer matrix's loop left in m_fieldGroup; the outer
    // one fits m_top.
    std::shared_ptr<FeatureList>& fitted = nested ? m_fieldGroup : m_top;
    Fit(fitted, matrix.GetCols(), matrix.GetRows());
    // The visits below move the visitor's groups on; this matrix keeps its.
    const std::shared_ptr<FeatureList> group = fitted;
    int32_t sum = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        const PatternEntry* entry = info->GetRepeatPatternEntry(i);
        // A numbered block uses its number, so replicates meet under one key. Others get a
        // negative key from their place, -1 for index 0 and -5 for index 4, which cannot collide
        // with a number.
        const int32_t key = entry && entry->GetNumber() >= 1 ? entry->GetNumber() : -(i + 1);
        std::shared_ptr<FeatureList> child = ChildGroup(*group, key);
        // The child may be a further field matrix or a spotting matrix, so the outer loop offers
        // the group to both. This copy must come before the move below empties child.
        if (!nested) m_fieldGroup = child;
        m_spotGroup = std::move(child);
        sum += matrix.begin(i)->Accept(*this);
    }
    return sum;
}

std::shared_ptr<ArrayFeature> BuildArrayFeatureVisitor::FeatureOf(const PatternEntry* entry,
                                                                  int32_t i, FeatureList& group)
{
    // Empty and guide cells are first gathered in one feature each and separated in Finish.
    if (entry && entry->HasSomeFlags(GridEntry::EMPTY)) return m_empty;
    if (entry && entry->HasSomeFlags(GridEntry::GUIDE)) return m_guide;
    if (entry && entry->HasSomeFlags(GridEntry::CONTROL)) {
        // Controls are looked up across the whole grid, regardless of the group. operator[]
        // creates a null slot for a new number, which is filled through the reference.
        std::shared_ptr<ArrayFeature>& control = m_controlByNumber[entry->GetNumber()];
        if (!control) {
            control = std::make_shared<ArrayFeature>(GridEntry::CONTROL, entry->GetNumber());
            m_controls->AddFeature(control);
        }
        return control;
    }
    // The same scheme as for blocks: spot number 12 gives key 12, a cell without a number at index
    // 3 gives -4. As the lookup is within the fitted group, the same cell of a replicate block
    // finds the same feature.
    const int32_t key = entry && entry->GetNumber() > 0 ? entry->GetNumber() : -(i + 1);
    std::shared_ptr<ArrayFeature> feature = group.FindFeature(key);
    if (!feature) {
        feature = std::make_shared<ArrayFeature>(ArrayFeature::PROBE, key);
        group.AddFeature(key, feature);
        m_probes->AddFeature(feature);
    }
    return feature;
}

int32_t BuildArrayFeatureVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    Fit(m_spotGroup, matrix.GetCols(), matrix.GetRows());
    // Taken after Fit, which may have replaced m_spotGroup or created it.
    const std::shared_ptr<FeatureList> group = m_spotGroup;
    const bool pattern = info->HasRepeatPattern();
    int32_t sum = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        // Without a repeat pattern each cell is keyed by its position alone, so replicates arise
        // only between blocks that share the group.
        const PatternEntry* entry = pattern ? info->GetRepeatPatternEntry(i) : nullptr;
        m_feature = FeatureOf(entry, i, *group);
        sum += VisitDot(*matrix.begin(i));
    }
    return sum;
}

int32_t BuildArrayFeatureVisitor::VisitDot(GridDot& dot)
{
    if (!m_feature) return 0;
    dot.SetFeature(m_feature);
    m_feature->AddRepeatDot(&dot);
    // Counting 1 per attached dot makes the sums above the number of dots that received a feature.
    return 1;
}

void BuildArrayFeatureVisitor::Finish()
{
    // Empty and guide dots stand alone, in no list.
    for (const std::shared_ptr<ArrayFeature>& shared : {m_empty, m_guide})
        for (GridDot* dot : shared->GetRepeatDots()) {
            // The new feature takes over the kind flags and is kept alive by its dot alone. The
            // shared one must survive this loop, since its dot list is being walked; m_empty and
            // m_guide are therefore reset only afterwards.
            auto own = std::make_shared<ArrayFeature>(uint16_t(shared->GetFlags()));
            own->AddRepeatDot(dot);
            dot->SetFeature(own);
        }
    // Appending here keeps controls behind all probes, whatever order the walk met them in.
    for (int32_t i = 0; i < m_controls->GetCount(); ++i)
        m_probes->AddFeature(m_controls->GetFeature(i));
    m_empty.reset();
    m_guide.reset();
    m_top.reset();
    m_fieldGroup.reset();
    m_spotGroup.reset();
    m_feature.reset();
    m_controlByNumber.clear();
}

int32_t ClearArrayFeatureVisitor::VisitField(GridField& field)
{
    // An unselected field is left out as a whole, so its dots keep their features.
    if (!m_all && !field.IsSelected()) return 0;
    return GridVisitor::VisitField(field);
}

int32_t ClearArrayFeatureVisitor::VisitDot(GridDot& dot)
{
    dot.SetFeature(nullptr);
    return 1;
}

// ------------------------------------------------------------------ array

void GridArray::InitFeatureList()
{
    // Old links go first, because the build does not reach dots of matrices without a description,
    // and those would otherwise keep features of the previous build.
    m_features.reset();
    ClearArrayFeatureVisitor clear(true);
    Accept(clear);
    BuildArrayFeatureVisitor build;
    Accept(build);
    if (build.GetMisfitCount() != 0)
        SV::WarningBox(SV::Application::GetAppWindow(), SV::WB_OK,
                       SV::String("Found repeated block(s) which do not fit in size."))
            .Execute();
    // Until this point m_features is empty, also while the warning box above is open.
    m_features = build.GetProbeList();
}
