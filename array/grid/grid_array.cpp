/*
 * Forms the top of the grid tree: a root field holds the child tree, and the array adds what
 * belongs to the whole, such as channel data, matrix descriptions and the global labelling.
 * Geometry, selection and counting are passed to the root, while work on the dots goes through
 * visitors. InitGrid links the tree, collects its descriptions into the lists, refreshes channels
 * and statistics and then renews the labelling. The descriptions hold pointers to label members of
 * this array, so these must be detached before the array goes.
 */
#include "array/grid/grid_array.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/grid_visitors.h"
#include "array/quantify/array_feature.h"

#include <algorithm>

// ---------------------------------------------------------------- channels

GridArray::ChannelInfo::ChannelInfo() = default;

GridArray::ChannelInfo::~ChannelInfo() = default;

GridArray::ChannelInfoCollection::ChannelInfoCollection() : m_infos(1) {}

GridArray::ChannelInfoCollection::~ChannelInfoCollection() = default;

// At least one channel info is kept, so channel 0 can be indexed even after a request for 0 or -2
// channels.
void GridArray::ChannelInfoCollection::Resize(short n)
{
    m_infos.resize(size_t(std::max<short>(n, 1)));
}

// ------------------------------------------------------------ construction

namespace {

const char* const kUrlNames[GridArray::URL_LINKS] = {"Label", "Name", "ID", "<not used>",
                                                     "<not used>"};

} // namespace

GridArray::GridArray() : m_root(std::make_shared<GridField>(EMPTY))
{
    for (int i = 0; i < URL_LINKS; ++i)
        m_urls[i].SetName(SV::String(kUrlNames[i]));
}

GridArray::GridArray(const GridField& root) : GridArray()
{
    *m_root = root;
    // SelectIn and SelectAt OR this value into the mode they are given, so a mode of 1 reaches the
    // root as 3.
    m_selectMode = 2;
}

GridArray::GridArray(const GridArray& other) : GridArray()
{
    Copy(other);
}

GridArray& GridArray::operator=(const GridArray& other)
{
    Copy(other);
    return *this;
}

GridArray::~GridArray()
{
    // The descriptions are held by shared pointers and may outlive the array; without this they
    // would keep pointers to its destroyed m_globalLabel and m_globalOrientation.
    ReleaseGlobalLabeling();
}

// Assigns through m_root, so the array keeps its own root field, but the child tree is then shared
// with the source. Use Clone where the dots must be independent.
void GridArray::Copy(const GridArray& other)
{
    if (&other == this) return;
    m_flags = other.m_flags;
    *m_root = *other.m_root;
    m_channels = other.m_channels;
    m_frame = other.m_frame;
    m_fieldList = other.m_fieldList;
    m_spottingList = other.m_spottingList;
    m_features = other.m_features;
    m_normalisation = other.m_normalisation;
    m_ratio = other.m_ratio;
    m_background = other.m_background;
    m_quality = other.m_quality;
    m_filterAlign = other.m_filterAlign;
    m_slideAlign = other.m_slideAlign;
    m_report = other.m_report;
    m_drawLabel = other.m_drawLabel;
    m_name = other.m_name;
    m_resolution = other.m_resolution;
    m_dataUnit = other.m_dataUnit;
    SetGlobalLabel(other.m_globalLabel);
    m_selectMode = other.m_selectMode;
    for (int i = 0; i < URL_LINKS; ++i)
        m_urls[i] = other.m_urls[i];
}

// An entry of another type is ignored without notice; the type test is what makes the downcast
// valid.
GridRefEntry& GridArray::operator=(const GridRefEntry& other)
{
    if (&other != this && other.GetType() == ARRAY) Copy(static_cast<const GridArray&>(other));
    return *this;
}

// Copies the array first, which shares the child, then puts a clone of that child in its place. An
// empty root gives a clone without a tree, while a child that yields no copy gives null.
std::shared_ptr<GridRefEntry> GridArray::Clone(GridRefEntry*, GridRefEntry*, bool all) const
{
    auto array = std::make_shared<GridArray>(*this);
    if (const std::shared_ptr<GridRefEntry>& child = m_root->GetEntry()) {
        std::shared_ptr<GridRefEntry> copy = child->Clone(nullptr, nullptr, all);
        // Without a copy of the tree there is no clone: a clone sharing the
        // tree would change the source's dots.
        if (!copy) return nullptr;
        array->m_root->SetEntry(copy);
        array->m_features.reset();
    }
    return array;
}

void GridArray::SetDataUnit(const DataUnit& unit)
{
    m_dataUnit.SetUnitString(unit.GetUnitString());
    m_dataUnit.SetDigits(unit.GetDigits());
    m_dataUnit.SetFactor(unit.GetFactor());
    m_dataUnit.SetMaxData(unit.GetMaxData());
    m_dataUnit.SetMinData(unit.GetMinData());
}

// Null for an empty root or a child of another type. The pointer does not own the matrix and holds
// only while something keeps that child alive.
GridFieldMatrix* GridArray::GetFieldMatrix() const
{
    const std::shared_ptr<GridRefEntry>& child = m_root->GetEntry();
    return child && child->GetType() == FIELD_MATRIX ? static_cast<GridFieldMatrix*>(child.get())
                                                     : nullptr;
}

// --------------------------------------------------------------- interface

std::shared_ptr<GridMatrixInfo> GridArray::GetMatrixInfo(short kind, int32_t id) const
{
    if (kind <= 1) return m_frame;
    if (kind == 2) return m_fieldList.FieldInfoById(id);
    return m_spottingList.SpottingById(id);
}

GridEntry::LPair GridArray::GetTotalIndex(const GridEntry*, short, PairStack&) const
{
    return LPair(0, 0);
}

int32_t GridArray::GetTotalRows(short level, PairStack& positions) const
{
    return IsEmptyRoot() ? 0 : m_root->GetTotalRows(level, positions);
}

int32_t GridArray::GetTotalCols(short level, PairStack& positions) const
{
    return IsEmptyRoot() ? 0 : m_root->GetTotalCols(level, positions);
}

void GridArray::InitGrid(int flags, short, GridRefEntry*, GridRefEntry*)
{
    if (GridFieldMatrix* matrix = GetFieldMatrix()) m_frame = matrix->GetInfo();
    // Reaches just the descriptions now in the lists, so it comes before the visitors below are
    // given those lists. SetNumerationInfo attaches the labelling again further down.
    ReleaseGlobalLabeling();
    // The tree is linked before the descriptions are collected: the nested
    // field matrices are picked by their level, which a matrix made or read
    // since the last initialisation learns only here.
    m_root->InitGrid(flags, 0, this, this);
    AddFieldMatrixInfoVisitor fields(m_fieldList, true, 2);
    Accept(fields);
    AddSpottingMatrixInfoVisitor spottings(m_spottingList, true);
    Accept(spottings);
    InitChannelCountVisitor channels(1);
    Accept(channels);
    if (m_normalisation.GetInitialise()) InitReferenceChanges();
    InitBkgStatisticVisitor statistics(&GridDotValues::GetBkgNormalized);
    Accept(statistics);
    // Forced, because the tree may have changed its size while the numeration and the global flag,
    // passed on as they stand, compare equal.
    SetNumerationInfo(GetNumerationInfo(), HasAllFlags(0x1000), true);
    if ((flags & 4) != 0) InitFeatureList();
}

void GridArray::InitLevel(short level)
{
    m_root->InitLevel(level);
}

bool GridArray::HasLevel(short level, bool any) const
{
    return m_root->HasLevel(level, any);
}

int32_t GridArray::GetEntryCount(short level, uint16_t flags) const
{
    return m_root->GetEntryCount(level, flags);
}

GridDot* GridArray::GetDotAt(const Point& point, const Size& size, bool any) const
{
    return m_root->GetDotAt(point, size, any);
}

GridDot* GridArray::GetDiagramDotAt(const Point& point) const
{
    return m_root->GetDiagramDotAt(point);
}

// A companion of another type is passed on as null, so a visitor has to cope with a missing
// partner.
int32_t GridArray::Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const
{
    const GridArray* other = companion && companion->GetType() == ARRAY
                                 ? static_cast<const GridArray*>(companion)
                                 : nullptr;
    return visitor.VisitArray(*this, other);
}

int32_t GridArray::Accept(CompanionVisitor& visitor, GridRefEntry* companion)
{
    GridArray* other =
        companion && companion->GetType() == ARRAY ? static_cast<GridArray*>(companion) : nullptr;
    return visitor.VisitArray(*this, other);
}

int32_t GridArray::Accept(ConstGridVisitor& visitor) const
{
    return visitor.VisitArray(*this);
}

int32_t GridArray::Accept(GridVisitor& visitor)
{
    return visitor.VisitArray(*this);
}

// The corners passed in are not used: the root is rearranged within its own edges. These are
// copied first because GetEdges points at data of the root, which the call may change while
// reading its argument.
void GridArray::Rearange(const Point[4], bool all)
{
    Point corners[4];
    std::copy(m_root->GetEdges(), m_root->GetEdges() + 4, corners);
    m_root->Rearange(corners, all);
}

// An alignment state found for the old position no longer holds after a move, so it is cleared, as
// in Transform.
void GridArray::MoveBy(const Point& offset)
{
    m_root->MoveBy(offset);
    ClearFlags(ALIGN_STATE);
}

void GridArray::Transform(short level, const EdgeForm& form)
{
    m_root->Transform(level, form);
    ClearFlags(ALIGN_STATE);
}

GridEntry::Rect GridArray::GetBoundRect(short level, const EdgeForm& form, bool all) const
{
    return m_root->GetBoundRect(level, form, all);
}

bool GridArray::GetSelBound(short level, Point corners[4], bool first, bool all) const
{
    return m_root->GetSelBound(level, corners, first, all);
}

bool GridArray::SelectIn(short level, const Rect& rect, uint16_t mode)
{
    return m_root->SelectIn(level, rect, uint16_t(mode | m_selectMode));
}

bool GridArray::SelectAt(short level, const Point& point, const Size& size, uint16_t mode)
{
    return m_root->SelectAt(level, point, size, uint16_t(mode | m_selectMode));
}

int32_t GridArray::SelCount(short level) const
{
    return IsEmptyRoot() ? 0 : m_root->SelCount(level);
}

void GridArray::SelectAll()
{
    m_root->SelectAll();
}

void GridArray::UnselectAll()
{
    m_root->UnselectAll();
}

// ------------------------------------------------------------ whole array

int32_t GridArray::TotalCount(short level) const
{
    return IsEmptyRoot() ? 0 : m_root->GetEntryCount(level, 0);
}

void GridArray::InitQualityRating()
{
    InitChannelCountVisitor channels(1);
    Accept(channels);
    // The marks of one spot depend on its own values and its feature's
    // values, none on another spot's marks: one walk sets them all.
    InitQualityMarksVisitor marks;
    Accept(marks);
}

// Builds a separate cut-off for each channel by the method set in m_ratio. Method 1 is handed the
// channel's mean and deviation as they stand, so the background statistics have to be ready
// before; method 2 gets getters instead of values. With another method number cutOff stays null
// and the channel keeps the cut-off it had.
void GridArray::InitRatioCutOff()
{
    for (short c = 0; c < GetChannels(); ++c) {
        ChannelInfo& info = m_channels[c];
        const BkgStatisticData& statistic = info.GetBkgStatistic();
        std::shared_ptr<RatioCutOff::Data> cutOff;
        switch (m_ratio.GetCutOffMethod()) {
        case 0:
            cutOff = std::make_shared<RatioCutOff::ThresholdData>(c, m_ratio.GetBkgThreshold());
            break;
        case 1:
            cutOff = std::make_shared<RatioCutOff::BkgDeviationData>(
                c, statistic.GetMean(), statistic.GetDeviation(), m_ratio.GetBkgDevThres());
            break;
        case 2:
            cutOff = std::make_shared<RatioCutOff::BkgMultipleData>(
                c, &GridDotValues::GetNormalized, &GridDotValues::GetBkgNormalized,
                m_ratio.GetBkgMultiple());
            break;
        default:
            break;
        }
        if (cutOff) info.SetRatioCutOff(RatioCutOff(cutOff));
    }
}

// Values per area join the data unit and the resolution's unit, so "a" and "b" give "a/b". An
// elemental not listed gives an empty string.
SV::String GridArray::GetElementalUnitString(GridDot::Elemental elemental) const
{
    switch (elemental) {
    case GridDot::INTEGRAL:
    case GridDot::INTEGRAL_MINUS_BKG:
    case GridDot::MEAN:
    case GridDot::MEAN_MINUS_BKG:
    case GridDot::MEDIAN:
    case GridDot::MEDIAN_MINUS_BKG:
    case GridDot::BACKGROUND:
        return m_dataUnit.GetUnitString();
    case GridDot::INTEGRAL_PER_AREA:
    case GridDot::INTEGRAL_PER_AREA_MINUS_BKG:
        return m_dataUnit.GetUnitString() + "/" + m_resolution.GetUnitString(true);
    case GridDot::NORMALIZED_PERCENT:
        return SV::String("%");
    default:
        return SV::String();
    }
}

int32_t GridArray::ClearDotValues(GridDotClear clear, bool all)
{
    ClearDotValueVisitor visitor(clear, all);
    return Accept(visitor);
}

int32_t GridArray::CountDotsWithProperty(GridDotPredicate predicate) const
{
    CountDotWithPropertyVisitor visitor(predicate);
    return Accept(visitor);
}

// --------------------------------------------------------------- labelling

bool GridArray::SetNumerationInfo(const NumerationInfo& info, bool global, bool force)
{
    if (!force && GetNumerationInfo() == info && IsGlobalLabeling() == global) return false;
    // The largest matrices of each level name the column (row) along which
    // the whole array's rows (columns) are counted.
    PairStack largest;
    // The order of the pushes counts: spottings, then fields, then the frame on top, with the
    // field dimension standing in when there is no frame. Both counts below take this same stack
    // by reference.
    largest.Push(m_spottingList.GetMaxDimension());
    largest.Push(m_fieldList.GetMaxDimension());
    largest.Push(m_frame ? m_frame->GetDimension() : m_fieldList.GetMaxDimension());
    const int32_t rows = m_root->GetTotalRows(3, largest);
    const int32_t cols = m_root->GetTotalCols(3, largest);
    // The matrix size is given in shorts: 40000 rows are held at 32767, where a bare cast would
    // wrap to -25536.
    const short r = short(std::clamp<int32_t>(rows, 0, INT16_MAX));
    const short c = short(std::clamp<int32_t>(cols, 0, INT16_MAX));
    m_globalLabel.SetSize(r, c);
    m_globalOrientation.SetSize(r, c);
    SetFlags(0x1000, global);
    // Copied first: info may be the description's own numeration.
    const NumerationInfo numeration = info;
    m_globalLabel.SetNumeration(numeration);
    ApplyGlobalLabeling(global);
    return true;
}

// A null labelling detaches the descriptions from the global one, whereas the orientation is
// attached in both cases. The lists are given addresses of members of this array, which
// ReleaseGlobalLabeling has to take back before those members go.
void GridArray::ApplyGlobalLabeling(bool global)
{
    const GridMatrixInfo* labeling = global ? &m_globalLabel : nullptr;
    m_globalLabel.SetGlobalLabeling(labeling);
    m_spottingList.SetGlobalLabeling(labeling);
    m_fieldList.SetGlobalLabeling(labeling);
    m_spottingList.SetGlobalOrientation(&m_globalOrientation);
    m_fieldList.SetGlobalOrientation(&m_globalOrientation);
}

// Clears a pointer only if it names this array's own member, so a description shared with another
// array keeps that array's labelling.
void GridArray::ReleaseGlobalLabeling()
{
    auto release = [this](GridMatrixInfo& info) {
        if (info.m_globalLabeling == &m_globalLabel) info.m_globalLabeling = nullptr;
        if (info.m_globalOrientation == &m_globalOrientation) info.m_globalOrientation = nullptr;
    };
    for (const auto& e : m_spottingList)
        if (e) release(*e);
    for (const auto& e : m_fieldList)
        if (e) release(*e);
}

// A global label points at itself, so the pointer is set anew to this array's copy; left as
// copied, it would dangle once the source array is gone.
void GridArray::SetGlobalLabel(const GridMatrixInfo& info)
{
    const bool global = info.IsGlobalLabeling();
    m_globalLabel.Copy(info);
    // The copied pointers name another array's descriptions.
    m_globalLabel.m_globalLabeling = global ? &m_globalLabel : nullptr;
    m_globalLabel.m_globalOrientation = nullptr;
}

// The descriptions refer to this matrix for their orientation, so it must not refer on to another
// array's matrices itself.
void GridArray::SetGlobalOrientation(const GridMatrixInfo& info)
{
    m_globalOrientation.Copy(info);
    m_globalOrientation.m_globalLabeling = nullptr;
    m_globalOrientation.m_globalOrientation = nullptr;
}
