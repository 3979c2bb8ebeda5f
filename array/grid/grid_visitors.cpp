/*
 * Walks an array grid to set flags, count, collect, prepare the dots and remove children. The base
 * visits carry control down and sum the counts on the way back. Settings of the array or a matrix
 * are put in members before the descent, and the dot visits read them there. The quality visitors
 * separate Prepare from Marks so that InitQualityMarksVisitor can apply three rules in one walk.
 * The background visitor gathers sums at the dots and forms statistics and cut-offs after the
 * walk. The deleting visitors first turn their level into a field level, then go no deeper than
 * fields of that level.
 */
#include "array/grid/grid_visitors.h"

#include "array/grid/feature_value.h"
#include "array/grid/grid_array.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/statistic_info.h"

#include <algorithm>
#include <cmath>
#include <utility>

// ------------------------------------------------------------------- flags

int32_t SetFlagsVisitor::Apply(GridEntry& entry, GridEntry::Type type) const
{
    if (m_type != GridEntry::ANY && m_type != type) return 0;
    // The filter needs all its bits present; a node with only some of them is neither changed nor
    // counted.
    if (!entry.HasAllFlags(m_filter)) return 0;
    entry.SetFlags(m_flags, m_set);
    return 1;
}

int32_t SetFlagsVisitor::VisitArray(GridArray& array)
{
    // The subtree is handled first, so a node's own flags are tested and changed after those of
    // the nodes below it. The matrix and field visits keep the same order.
    const int32_t below = GridVisitor::VisitArray(array);
    return below + Apply(array, GridEntry::ARRAY);
}

int32_t SetFlagsVisitor::VisitField(GridField& field)
{
    const int32_t below = GridVisitor::VisitField(field);
    return below + Apply(field, GridEntry::FIELD);
}

int32_t SetFlagsVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    const int32_t below = GridVisitor::VisitFieldMatrix(matrix);
    return below + Apply(matrix, GridEntry::FIELD_MATRIX);
}

int32_t SetFlagsVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const int32_t below = GridVisitor::VisitSpottingMatrix(matrix);
    return below + Apply(matrix, GridEntry::SPOTTING_MATRIX);
}

int32_t SetFlagsVisitor::VisitDot(GridDot& dot)
{
    return Apply(dot, GridEntry::DOT);
}

// ------------------------------------------------------ counting, clearing

int32_t CountDotWithPropertyVisitor::VisitDot(const GridDot& dot)
{
    return (dot.*m_predicate)() ? 1 : 0;
}

int32_t ClearDotValueVisitor::VisitDot(GridDot& dot)
{
    // With m_all false, an unselected dot is left as it is and adds nothing to the count.
    if (!m_all && !dot.IsSelected()) return 0;
    (dot.*m_clear)();
    return 1;
}

// ------------------------------------------------------------- collecting

int32_t AddFieldMatrixVisitor::VisitField(GridField& field)
{
    // Descending first puts the fields of nested matrices into the list before the field that
    // encloses them.
    int32_t sum = GridVisitor::VisitField(field);
    if (field.GetEntry() && field.GetEntry()->GetType() == GridEntry::FIELD_MATRIX) {
        m_list.AddEntry(field.shared_from_this());
        ++sum;
    }
    return sum;
}

int32_t AddFieldMatrixVisitor::VisitSpottingMatrix(GridSpottingMatrix&)
{
    // Ends the walk at a spotting matrix: its dots could only add 0, so visiting them would be
    // wasted work.
    return 0;
}

int32_t AddSpottingMatrixVisitor::VisitField(GridField& field)
{
    int32_t sum = GridVisitor::VisitField(field);
    if (field.GetEntry() && field.GetEntry()->GetType() == GridEntry::SPOTTING_MATRIX) {
        m_list.AddEntry(field.shared_from_this());
        ++sum;
    }
    return sum;
}

int32_t AddSpottingMatrixVisitor::VisitSpottingMatrix(GridSpottingMatrix&)
{
    return 0;
}

int32_t AddFieldMatrixInfoVisitor::VisitArray(const GridArray& array)
{
    // The list is emptied before the walk and checked once after it, when it is complete. A walk
    // started below the array does neither and simply appends.
    m_list.Clear();
    const int32_t sum = ConstGridVisitor::VisitArray(array);
    m_list.Check();
    return sum;
}

int32_t AddFieldMatrixInfoVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    const int32_t sum = ConstGridVisitor::VisitFieldMatrix(matrix);
    // The selection tested is that of the matrix itself. An unselected matrix, or one of another
    // level, is still descended through, so a selected matrix beneath it is found.
    if ((m_all || matrix.IsSelected()) && matrix.GetLevel() == m_level) {
        // A matrix without a description is counted but not added, so the returned count can
        // exceed the number of entries added.
        if (matrix.GetInfo()) m_list.AddEntry(matrix.GetInfo());
        return sum + 1;
    }
    return sum;
}

int32_t AddFieldMatrixInfoVisitor::VisitSpottingMatrix(const GridSpottingMatrix&)
{
    return 0;
}

int32_t AddSpottingMatrixInfoVisitor::VisitArray(const GridArray& array)
{
    m_list.Clear();
    const int32_t sum = ConstGridVisitor::VisitArray(array);
    m_list.Check();
    return sum;
}

int32_t AddSpottingMatrixInfoVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    // Returns without descending in either case, since what is collected belongs to the matrix and
    // not to its dots.
    if (!m_all && !matrix.IsSelected()) return 0;
    if (matrix.GetInfo()) m_list.AddEntry(matrix.GetInfo());
    return 1;
}

// ---------------------------------------------------------- dot set-up

int32_t InitChannelCountVisitor::VisitArray(GridArray& array)
{
    // At least one record per dot is kept: an array that reports 0 channels gives a count of 1,
    // and 0 is then the only valid master index.
    m_count = std::max<short>(array.GetChannels(), 1);
    const short master = array.GetRatioParameter().GetMasterIndex();
    // A master channel read from a file may name no channel at all; the
    // ratio cells index the channels with it.
    if (master < 0 || master >= m_count) {
        // The settings are copied, changed and set back as a whole, before the walk resizes any
        // dot.
        RatioParameter ratio = array.GetRatioParameter();
        ratio.SetMasterIndex(0);
        array.SetRatioParameter(ratio);
    }
    return GridVisitor::VisitArray(array);
}

int32_t InitChannelCountVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    // A negative size becomes 0 before the conversion to size_t, which would otherwise turn it
    // into a huge count.
    m_left = size_t(std::max<int32_t>(matrix.GetSize(), 0));
    const int32_t visited = GridVisitor::VisitSpottingMatrix(matrix);
    // The pool was sized for the spots of this matrix, so it is dropped here and the next matrix
    // makes its own when it needs one.
    m_pool.reset();
    return visited;
}

int32_t InitChannelCountVisitor::VisitDot(GridDot& dot)
{
    // The first spot of a matrix that takes new records makes the pool for
    // it and the spots after it.
    if (dot.GetChannels() != m_count && !m_pool && m_left > 1) m_pool.emplace(m_left);
    // m_left still includes this dot when the pool is made. In a matrix of 100 spots whose first
    // 40 already have the right count, the 41st makes a pool for 60. A last spot on its own gets
    // no pool and passes null.
    dot.ResizeValues(m_count, m_pool ? &*m_pool : nullptr);
    // The test keeps the unsigned counter from wrapping when a dot is visited outside a matrix
    // walk, where m_left is 0.
    if (m_left > 0) --m_left;
    return 1;
}

int32_t InitDotShapeVisitor::VisitField(GridField& field)
{
    // Selection is needed at each step down: without m_all, a selected dot in an unselected field
    // or matrix is not reached and keeps its shape.
    if (!m_all && !field.IsSelected()) return 0;
    return GridVisitor::VisitField(field);
}

int32_t InitDotShapeVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    if (!m_all && !matrix.IsSelected()) return 0;
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    // These members serve the dots of this matrix until the next one replaces them. Without a
    // description both are 0, and the dots are given 0 rather than keeping their former shape.
    m_diameter = info ? info->GetSpotDiameter() : short(0);
    m_area = info ? info->GetDotArea() : 0;
    return GridVisitor::VisitSpottingMatrix(matrix);
}

int32_t InitDotShapeVisitor::VisitDot(GridDot& dot)
{
    if (!m_all && !dot.IsSelected()) return 0;
    dot.SetDiameter(m_diameter);
    dot.SetArea(m_area);
    return 1;
}

// ---------------------------------------------------------------- quality

namespace {

// The quality bits under the mask set to those of bits. A spot's value
// block is written, and so unshared from the holders that keep it (an undo
// step's states), only where its bits change.
void SetQualityBits(GridDot& dot, short channel, uint16_t mask, uint16_t bits)
{
    // Bits under the mask that are absent from bits are cleared, so passing 0 removes old marks.
    // The test reads through a const dot to leave the block alone when nothing changes.
    if (!std::as_const(dot).GetValues(channel).HasAllQualityFlagsInMask(mask, bits))
        dot.GetValues(channel).SetQualityFlagsInMask(mask, bits);
}

} // namespace

int32_t InitDotDeviationVisitor::VisitArray(GridArray& array)
{
    Prepare(array);
    return GridVisitor::VisitArray(array);
}

void InitDotDeviationVisitor::Prepare(const GridArray& array)
{
    const QualityParameter::DotDeviationParameter parameter =
        array.GetQualityParameter().GetDotDeviationParameter();
    m_apply = parameter.GetApply();
    m_bkgThreshold = parameter.GetBkgThreshold();
    m_relativeError = parameter.GetRelativeError();
}

int32_t InitDotDeviationVisitor::VisitDot(GridDot& dot)
{
    // With the setting off, Marks gives 0, so the walk still runs and clears the marks of an
    // earlier pass.
    for (short c = 0; c < dot.GetChannels(); ++c)
        SetQualityBits(dot, c, GridDotValues::QUALITY_HOMOGENITY,
                       Marks(std::as_const(dot).GetValues(c)));
    return 1;
}

int32_t InitDotDeviationVisitor::VisitData(GridDotValues& values) const
{
    // With a threshold of 2 and a relative error of 0.5, a record of mean 500, background 100, net
    // mean 400 and deviation 250 is bad: 500 exceeds 200 and 250 exceeds 200. A deviation of 150
    // would pass.
    const bool bad = IsBad(values);
    values.SetBadHomogenityQuality(bad);
    return bad ? 1 : 0;
}

int32_t InitRepetitionDeviationVisitor::VisitArray(GridArray& array)
{
    Prepare(array);
    return GridVisitor::VisitArray(array);
}

void InitRepetitionDeviationVisitor::Prepare(const GridArray& array)
{
    // Pairs the value to compare with its background: integrals go with GetIntegralBkg, means and
    // medians with GetBackground. Marks calls through both pointers, which are null until this has
    // run.
    switch (array.GetNormalisationParameter().GetElemental()) {
    case 1:
        m_value = &GridDotValues::GetMean;
        m_background = &GridDotValues::GetBackground;
        break;
    case 2:
        m_value = &GridDotValues::GetMedian;
        m_background = &GridDotValues::GetBackground;
        break;
    case 3:
        m_value = &GridDotValues::GetIntegralMinusBkg;
        m_background = &GridDotValues::GetIntegralBkg;
        break;
    case 4:
        m_value = &GridDotValues::GetMeanMinusBkg;
        m_background = &GridDotValues::GetBackground;
        break;
    case 5:
        m_value = &GridDotValues::GetMedianMinusBkg;
        m_background = &GridDotValues::GetBackground;
        break;
    // Any other code, 0 included, compares plain integrals.
    default:
        m_value = &GridDotValues::GetIntegral;
        m_background = &GridDotValues::GetIntegralBkg;
        break;
    }
    const QualityParameter::RepetitionParameter parameter =
        array.GetQualityParameter().GetRepetitionParameter();
    m_above = parameter.GetApplyAboveAverage();
    m_below = parameter.GetApplyBelowAverage();
    m_median = parameter.GetMeanMode() == 1;
    m_bkgThreshold = parameter.GetBkgThreshold();
    m_relativeError = parameter.GetRelativeError();
}

bool InitRepetitionDeviationVisitor::Applies(const GridDot& dot) const
{
    // Callers ask this before Marks, which dereferences the dot's feature without testing it.
    return (m_above || m_below) && dot.IsRepeated();
}

uint16_t InitRepetitionDeviationVisitor::Marks(const GridDot& dot, short channel) const
{
    const ArrayFeature& feature = *dot.GetFeature();
    const double reference = m_median ? GetFeatureMedianValue(m_value, channel)(feature)
                                      : GetFeatureMeanValue(m_value, channel)(feature);
    // The background reference is the feature's mean even when the value's reference is the
    // median.
    const double bkgReference = GetFeatureMeanValue(m_background, channel)(feature);
    // No mark is given when a reference reaches 1e100 or the signal does not rise far enough above
    // background.
    if (reference < 1e100 && bkgReference < 1e100 && reference > m_bkgThreshold * bkgReference) {
        const double v = (dot.GetValues(channel).*m_value)();
        // With a reference of 1000 and a relative error of 0.3, the tolerance is 300: a value of
        // 650 departs by 350 and is marked below, while 1250 departs by 250 and is not marked. If
        // that side is switched off, the result stays 0.
        if (std::fabs(reference - v) > std::fabs(m_relativeError * reference)) {
            if (m_below && v < reference) return GridDotValues::QUALITY_REPETITION_BELOW;
            if (m_above && v > reference) return GridDotValues::QUALITY_REPETITION_ABOVE;
        }
    }
    return 0;
}

int32_t InitRepetitionDeviationVisitor::VisitDot(GridDot& dot)
{
    // Both sides are in the mask, so a dot that moves from below to above loses the old mark as it
    // gains the new one, and a dot that no longer applies loses both.
    const uint16_t marks =
        GridDotValues::QUALITY_REPETITION_BELOW | GridDotValues::QUALITY_REPETITION_ABOVE;
    const bool applies = Applies(dot);
    for (short c = 0; c < dot.GetChannels(); ++c)
        SetQualityBits(dot, c, marks, applies ? Marks(std::as_const(dot), c) : uint16_t(0));
    return 1;
}

int32_t InitSaturationDeviationVisitor::VisitArray(GridArray& array)
{
    Prepare(array);
    return GridVisitor::VisitArray(array);
}

void InitSaturationDeviationVisitor::Prepare(const GridArray& array)
{
    const QualityParameter::SaturationParameter parameter =
        array.GetQualityParameter().GetSaturationParameter();
    m_apply = parameter.GetApply();
    m_percentage = parameter.GetPercentage();
}

int32_t InitSaturationDeviationVisitor::VisitDot(GridDot& dot)
{
    for (short c = 0; c < dot.GetChannels(); ++c)
        SetQualityBits(dot, c, GridDotValues::QUALITY_SATURATION,
                       Marks(std::as_const(dot).GetValues(c)));
    return 1;
}

int32_t InitQualityMarksVisitor::VisitArray(GridArray& array)
{
    // The three members never walk themselves; they only hold settings and supply Marks, so each
    // must be prepared before the first dot.
    m_deviation.Prepare(array);
    m_repetition.Prepare(array);
    m_saturation.Prepare(array);
    return GridVisitor::VisitArray(array);
}

int32_t InitQualityMarksVisitor::VisitDot(GridDot& dot)
{
    // The marks are disjoint, and none reads a mark: formed together, they
    // are those the three walks set one after another.
    constexpr uint16_t marks =
        GridDotValues::QUALITY_HOMOGENITY | GridDotValues::QUALITY_REPETITION_BELOW |
        GridDotValues::QUALITY_REPETITION_ABOVE | GridDotValues::QUALITY_SATURATION;
    const GridDot& constDot = dot;
    // Repetition depends on the dot and not on the channel, so it is asked once, and it guards the
    // call of m_repetition.Marks below.
    const bool repeated = m_repetition.Applies(constDot);
    for (short c = 0; c < dot.GetChannels(); ++c) {
        const GridDotValues& values = constDot.GetValues(c);
        const uint16_t bits =
            uint16_t(m_deviation.Marks(values) | (repeated ? m_repetition.Marks(constDot, c) : 0) |
                     m_saturation.Marks(values));
        SetQualityBits(dot, c, marks, bits);
    }
    return 1;
}

// ----------------------------------------------------- background, cut-off

int32_t InitBkgStatisticVisitor::VisitArray(GridArray& array)
{
    const short kind = array.GetNormalisationParameter().GetElemental();
    // These are the codes for which InitRepetitionDeviationVisitor chooses the
    // background-subtracted values; the mean background is recorded as 0 for them.
    const bool subtracted = kind == 3 || kind == 4 || kind == 5;
    const RatioParameter& ratio = array.GetRatioParameter();
    // One walk sums every channel, each in the order of the walk.
    const short channels = std::max<short>(array.GetChannels(), 0);
    // Fresh sums, one per channel, must exist before the walk because VisitDot adds to them by
    // index.
    m_sums.assign(size_t(channels), Sums());
    GridVisitor::VisitArray(array);
    for (m_channel = 0; m_channel < channels; ++m_channel) {
        const Sums& sums = m_sums[size_t(m_channel)];
        StatisticInfo::Data data;
        data.sum = sums.sum;
        data.sumSquares = sums.sumSquares;
        // Defined values 10, 20 and 30 give a count of 3, a sum of 60 and a mean of 20. With no
        // values the mean is 0, which also avoids dividing by zero. The deviation is formed from
        // the sums even where the mean is forced to 0.
        const double mean = sums.count == 0 || subtracted ? 0 : sums.sum / sums.count;
        const double deviation = data.StdDev(sums.count);
        GridArray::ChannelInfo& info = array.GetChannelInfo(m_channel);
        BkgStatisticData statistic = info.GetBkgStatistic();
        statistic.SetMean(mean);
        statistic.SetDeviation(deviation);
        info.SetBkgStatistic(statistic);
        std::shared_ptr<RatioCutOff::Data> cutOff;
        // Only method 1 uses the mean and deviation just formed; methods 0 and 2 take their limits
        // from the ratio settings. For any other method cutOff stays null and the channel keeps
        // the cut-off it had.
        switch (ratio.GetCutOffMethod()) {
        case 0:
            cutOff =
                std::make_shared<RatioCutOff::ThresholdData>(m_channel, ratio.GetBkgThreshold());
            break;
        case 1:
            cutOff = std::make_shared<RatioCutOff::BkgDeviationData>(m_channel, mean, deviation,
                                                                     ratio.GetBkgDevThres());
            break;
        case 2:
            cutOff = std::make_shared<RatioCutOff::BkgMultipleData>(
                m_channel, &GridDotValues::GetNormalized, &GridDotValues::GetBkgNormalized,
                ratio.GetBkgMultiple());
            break;
        default:
            break;
        }
        if (cutOff) info.SetRatioCutOff(RatioCutOff(cutOff));
    }
    // Answers 1 for the array, not the number of dots walked.
    return 1;
}

int32_t InitBkgStatisticVisitor::VisitDot(GridDot& dot)
{
    const GridDot& constDot = dot;
    // The smaller count bounds the loop, so a dot with more records than the array has channels
    // does not index past m_sums, and one with fewer is not read past its end.
    const short channels = std::min<short>(dot.GetChannels(), short(m_sums.size()));
    for (short c = 0; c < channels; ++c) {
        const double v = (constDot.GetValues(c).*m_getter)();
        // Undefined values are left out of the count as well as the sums, so the mean is taken
        // over defined values only.
        if (GridDotValues::IsDefined(v)) {
            Sums& sums = m_sums[size_t(c)];
            ++sums.count;
            sums.sum += v;
            sums.sumSquares += v * v;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- deleting

short DeleteEntriesCompanionVisitor::FieldLevel(short level, const GridRefEntry& grid)
{
    // Levels other than 3 go down by one: 1 becomes 0 and 2 becomes 1. Level 3 becomes 2 when the
    // grid has a level 2, otherwise 1.
    return level != 3 || grid.HasLevel(2, true) ? short(level - 1) : short(1);
}

namespace {

// The child of a field of the target level or deeper is removed when the
// chooser (the child itself, or the companion field's child) is selected and
// the field or the chooser has the target level.
bool RemoveChild(GridField& field, const GridRefEntry* chooser, short level, bool all)
{
    if (!field.GetEntry() || !chooser) return false;
    if (!all && !chooser->IsSelected()) return false;
    // Either level may match, so a deeper field is still handled when the chooser itself has the
    // target level.
    if (field.GetLevel() != level && chooser->GetLevel() != level) return false;
    // Only the child is detached; the field stays in its matrix, so the layout and numbering
    // around it do not change.
    field.SetEntry(nullptr);
    return true;
}

} // namespace

int32_t DeleteSelectedEntriesVisitor::VisitArray(GridArray& array)
{
    // The member is overwritten, so one visitor serves one walk: a second would convert again and
    // turn 3 into 2 and then 1 in a two-level grid.
    m_level = DeleteEntriesCompanionVisitor::FieldLevel(m_level, array);
    return GridVisitor::VisitArray(array);
}

int32_t DeleteSelectedEntriesVisitor::VisitField(GridField& field)
{
    // Fields above the target level are only passed through. From the target level on the walk
    // ends, whether or not the child is removed.
    if (field.GetLevel() < m_level) return GridVisitor::VisitField(field);
    return RemoveChild(field, field.GetEntry().get(), m_level, false) ? 1 : 0;
}

int32_t DeleteEntriesCompanionVisitor::VisitArray(GridArray& array, GridArray* companion)
{
    // The array's visit leads on to its field matrix, whose visit converts too. The flag lets only
    // the first of them do so; otherwise 3 would become 2 and then 1.
    if (!m_fieldLevel) {
        m_level = FieldLevel(m_level, array);
        m_fieldLevel = true;
    }
    return CompanionVisitor::VisitArray(array, companion);
}

int32_t DeleteEntriesCompanionVisitor::VisitFieldMatrix(GridFieldMatrix& matrix,
                                                        GridFieldMatrix* companion)
{
    // Converts only when the walk started at this matrix; nested matrices find the flag set and
    // leave the level alone.
    if (!m_fieldLevel) {
        m_level = FieldLevel(m_level, matrix);
        m_fieldLevel = true;
    }
    return CompanionVisitor::VisitFieldMatrix(matrix, companion);
}

int32_t DeleteEntriesCompanionVisitor::VisitField(GridField& field, GridField* companion)
{
    if (field.GetLevel() < m_level) return CompanionVisitor::VisitField(field, companion);
    // A companion field with a child is needed even with m_all, which lifts the selection test
    // only. Where the companion has none, the child here is kept.
    if (!companion || !companion->GetEntry()) return 0;
    return RemoveChild(field, companion->GetEntry().get(), m_level, m_all) ? 1 : 0;
}
