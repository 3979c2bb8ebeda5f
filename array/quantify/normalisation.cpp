/*
 * Turns each dot's measured channel values into values relative to a reference taken from a chosen
 * set of dots, and stores the value, the reference and the equally treated background in the dot.
 * CreateCalculator picks the value kind, the method and the grid level, and
 * NormalizationCalculator walks the grid with NormalizationVisitor. At an entry of that level one
 * walk collects dots, CalcEntry turns them into one normaliser slot per channel, and a second walk
 * over the same entry writes the results. There is one set of slots, refilled for each entry, so
 * an entry's results have to be written before the next one is computed. An entry that yields no
 * slot ends with undefined values rather than a partial or earlier result.
 */
#include "array/quantify/normalisation.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitors.h"
#include "base/progress.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest value taken into a logarithm. A reference has to lie above it before anything is
// divided by it, which also rules out zero and negative references.
constexpr double NORM_TINY = 1e-10;

struct ElementalGetters
{
    // GettersOf fills these by position, so their order has to match its brace lists: the value to
    // normalise, the same quantity before background correction, and the background.
    GridDotValuesGetter value, source, background;
};

ElementalGetters GettersOf(GridDot::Elemental kind)
{
    using V = GridDotValues;
    // The integral and the corrected integral are paired with the integral background, the
    // per-area, mean and median kinds with GetBackground, because the background later passes
    // through the same normaliser as the value. INTEGRAL and unlisted kinds share the default.
    switch (kind) {
    case GridDot::INTEGRAL_MINUS_BKG:
        return {&V::GetIntegralMinusBkg, &V::GetIntegral, &V::GetIntegralBkg};
    case GridDot::INTEGRAL_PER_AREA:
        return {&V::GetIntegralPerArea, &V::GetIntegralPerArea, &V::GetBackground};
    case GridDot::INTEGRAL_PER_AREA_MINUS_BKG:
        return {&V::GetIntegralPerAreaMinusBkg, &V::GetIntegralPerArea, &V::GetBackground};
    case GridDot::MEAN:
        return {&V::GetMean, &V::GetMean, &V::GetBackground};
    case GridDot::MEAN_MINUS_BKG:
        return {&V::GetMeanMinusBkg, &V::GetMean, &V::GetBackground};
    case GridDot::MEDIAN:
        return {&V::GetMedian, &V::GetMedian, &V::GetBackground};
    case GridDot::MEDIAN_MINUS_BKG:
        return {&V::GetMedianMinusBkg, &V::GetMedian, &V::GetBackground};
    default:
        return {&V::GetIntegral, &V::GetIntegral, &V::GetIntegralBkg};
    }
}

// exp of the mean logarithm of the values at or above 1e-10; false when
// there is none.
template <class It, class Value> bool GeometricMean(It first, It last, Value value, double& mean)
{
    double sum = 0;
    size_t n = 0;
    for (It i = first; i != last; ++i) {
        const double v = value(*i);
        // A skipped value does not count in n either: 1, 100 and 0 give exp((0 + 4.605) / 2) = 10.
        if (v < NORM_TINY) continue;
        sum += std::log(v);
        ++n;
    }
    // On false the caller's mean is left as it was.
    if (n == 0) return false;
    mean = std::exp(sum / double(n));
    return true;
}

// Rounded half away from zero.
long RoundCountHalfAway(double v)
{
    return long(std::round(v));
}

} // namespace

// ------------------------------------------------------------ normalisers

GridDotValueNormalizer::~GridDotValueNormalizer() = default;

double GridDotValueNormalizer::GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                                             short channel) const
{
    return (dot.GetValues(channel).*getter)();
}

double GridDotValueNormalizer::GetReference(const GridDot&, GridDotValuesGetter, short) const
{
    return GridDotValues::NOT_FORMED;
}

double ReferenceNormalizer::GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                                          short channel) const
{
    // A mean of background-corrected values can be zero or negative; dividing by it would blow up
    // or flip the sign. GetReference still reports such a reference, so a dot can have a reference
    // and no normalised value.
    if (m_reference <= NORM_TINY) return GridDotValues::NOT_FORMED;
    return (dot.GetValues(channel).*getter)() / m_reference;
}

double ReferenceNormalizer::GetReference(const GridDot&, GridDotValuesGetter, short) const
{
    return m_reference;
}

double VarianceStabilisationNormalizer::GetNormalized(const GridDot& dot,
                                                      GridDotValuesGetter getter,
                                                      short channel) const
{
    // The result is positive and its logarithm is arsinh c, which is nearly linear around 0 and
    // logarithmic for large values. c = 0 gives 1, c = 0.75 gives 0.75 + 1.25 = 2, and c = -0.75
    // gives 1 / (1.25 + 0.75) = 0.5.
    const double c = m_scale * (dot.GetValues(channel).*getter)() + m_offset;
    // exp(arsinh c), formed without cancellation for negative c.
    return c >= 0 ? c + std::sqrt(c * c + 1) : 1 / (std::sqrt(c * c + 1) - c);
}

double VarianceStabilisationNormalizer::GetReference(const GridDot&, GridDotValuesGetter,
                                                     short) const
{
    // Unlike the reference of ReferenceNormalizer this is a factor, not a divisor, and the offset
    // is not reported with it.
    return m_scale;
}

VivaZedNormalizer::~VivaZedNormalizer() = default;

// Reads the curve at a by linear interpolation, and holds the first or last M beyond its ends. The
// curve has to be sorted by ascending A, as Smooth returns it. With the points (2, 0.5) and (4,
// 1.5), a = 2.5 gives 0.5 + 1 * 0.5 / 2 = 0.75.
double VivaZedNormalizer::GetM(double a) const
{
    if (m_curve.empty()) return 0;
    const auto it =
        std::lower_bound(m_curve.begin(), m_curve.end(), a,
                         [](const std::pair<double, double>& p, double v) { return p.first < v; });
    if (it == m_curve.begin()) return m_curve.front().second;
    if (it == m_curve.end()) return m_curve.back().second;
    // Here lo.first < a <= hi.first. Where several points share one A, the first of them serves as
    // hi and the last as lo, so the curve may jump at that A.
    const auto& lo = *(it - 1);
    const auto& hi = *it;
    const double span = hi.first - lo.first;
    if (span <= 0) return hi.second;
    return lo.second + (hi.second - lo.second) * (a - lo.first) / span;
}

// Looks up the curve's log ratio at the mean logarithm of the dot's own channel and master values.
// Both need a usable logarithm; on false m is not set, so callers must not use it.
bool VivaZedNormalizer::MOf(const GridDot& dot, GridDotValuesGetter getter, double& x,
                            double& m) const
{
    x = (dot.GetValues(m_channel).*getter)();
    const double y = (dot.GetValues(m_master).*getter)();
    if (x < NORM_TINY || y < NORM_TINY) return false;
    m = GetM((std::log(x) + std::log(y)) / 2);
    return true;
}

double VivaZedNormalizer::GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                                        short channel) const
{
    if (channel != m_channel) return GridDotValues::UNDEFINED;
    double x, m;
    if (!MOf(dot, getter, x, m)) return GridDotValues::NOT_FORMED;
    // This equals x / exp(m), so the exp(m) given by GetReference is the divisor. With x = 200 and
    // a master value of 100, A is (5.298 + 4.605) / 2 = 4.952; if the curve holds 0.693 there, the
    // result is 100, level with the master.
    return std::exp(std::log(x) - m);
}

double VivaZedNormalizer::GetReference(const GridDot& dot, GridDotValuesGetter getter,
                                       short channel) const
{
    if (channel != m_channel) return GridDotValues::UNDEFINED;
    double x, m;
    if (!MOf(dot, getter, x, m)) return GridDotValues::NOT_FORMED;
    return std::exp(m);
}

// ------------------------------------------------------------ GridDotDataNormalizer

GridDotDataNormalizer::Slot GridDotDataNormalizer::operator[](short channel) const
{
    // An empty slot is the sign for a channel that is not normalised; channels a dot has beyond
    // those of the normaliser end here too.
    if (!d || channel < 0 || size_t(channel) >= d->m_slots.size()) return Slot();
    return d->m_slots[size_t(channel)];
}

double GridDotDataNormalizer::GetNormalized(const GridDot& dot, short channel) const
{
    const Slot slot = (*this)[channel];
    if (!slot || !dot.IsIntegrated(channel)) return GridDotValues::UNDEFINED;
    // No pixels, no value to normalise (of the spot, or of a background its
    // signal is corrected by); the mark keeps the spot complete, so that a
    // full calculation does not normalise it again.
    const GridDotValues& v = dot.GetValues(channel);
    // Missing background pixels matter only where the value is undefined as a consequence; an
    // uncorrected value that is still defined is normalised as usual.
    if (v.HasNoPixels() || (v.HasNoBkgPixels() && !GridDotValues::IsDefined((v.*d->m_value)())))
        return GridDotValues::NOT_FORMED;
    return slot->GetNormalized(dot, d->m_value, channel);
}

double GridDotDataNormalizer::GetBkgNormalized(const GridDot& dot, short channel) const
{
    const Slot slot = (*this)[channel];
    // 0, not UNDEFINED, matches what NormalizationVisitor writes as the background of a dot
    // without a normaliser.
    if (!slot) return 0;
    if (dot.GetValues(channel).HasNoBkgPixels()) return GridDotValues::UNDEFINED;
    // A plain reference divides the background by the same number as the value. VivaZedNormalizer
    // instead reads its curve at the A of the two channels' backgrounds, so the divisor can differ
    // from the dot's reported reference.
    return slot->GetNormalized(dot, d->m_background, channel);
}

double GridDotDataNormalizer::GetReference(const GridDot& dot, short channel) const
{
    const Slot slot = (*this)[channel];
    if (!slot) return GridDotValues::UNDEFINED;
    return slot->GetReference(dot, d->m_value, channel);
}

void GridDotDataNormalizer::SetSlot(short channel, Slot slot)
{
    if (d && channel >= 0 && size_t(channel) < d->m_slots.size())
        d->m_slots[size_t(channel)] = std::move(slot);
}

void GridDotDataNormalizer::ClearSlots()
{
    // The slots are emptied but the vector keeps its length, since SetSlot ignores a channel
    // outside it.
    if (d)
        for (Slot& s : d->m_slots)
            s.reset();
}

// ------------------------------------------------------------ Normalizator

Normalizator::Normalizator(GridDot::Elemental elemental, short channels, short master)
    : m_value(GettersOf(elemental).value), m_channels(channels), m_master(master),
      m_normalizer(GettersOf(elemental).value, GettersOf(elemental).source,
                   GettersOf(elemental).background, channels)
{
}

Normalizator::~Normalizator() = default;

void Normalizator::InitEntry(GridRefEntry&, XProgress*) {}

void Normalizator::CalcEntry(GridRefEntry&, XProgress*) {}

bool Normalizator::HasNoPixels(const GridDot& dot) const
{
    // A single channel without pixels rules out the dot for all channels. The smaller count is
    // needed because VivaZedNormalizator also asks this about a compare dot whose number of
    // channels it has not checked.
    const short n = std::min(dot.GetChannels(), m_channels);
    for (short c = 0; c < n; ++c) {
        const GridDotValues& v = dot.GetValues(c);
        if (v.HasNoPixels() || (v.HasNoBkgPixels() && !GridDotValues::IsDefined(ValueOf(dot, c))))
            return true;
    }
    return false;
}

bool Normalizator::IsComplete(const GridDot& dot) const
{
    // A dot that fails here has not been measured fully. The collecting visitors then set m_valid
    // to false, and the whole entry goes without a normaliser instead of getting one from part of
    // its dots.
    if (!dot.IsIntegrated() || dot.GetChannels() < m_channels) return false;
    // A signal corrected by a background of no pixel is no value, but the
    // spot is measured: it is left out, as a spot of no pixel is.
    for (short c = 0; c < m_channels; ++c)
        if (!GridDotValues::IsDefined(ValueOf(dot, c)) && !dot.GetValues(c).HasNoBkgPixels())
            return false;
    return true;
}

void NoNormalizator::CalcEntry(GridRefEntry&, XProgress*)
{
    // Dividing by 1 keeps the values as they are, while a filled slot makes the visitor write them
    // as normalised values; an empty one would give UNDEFINED.
    for (short c = 0; c < m_channels; ++c)
        m_normalizer.SetSlot(c, std::make_shared<ReferenceNormalizer>(1.0));
}

// ------------------------------------------------------------ reference spots

void ReferenceDotsNormalizator::InitEntry(GridRefEntry&, XProgress*)
{
    // The same object serves one entry after the other, so dots and validity of the previous entry
    // must go before the next walk.
    m_dots.clear();
    m_valid = true;
    m_excludeBad = m_parameter.GetExcludeBad();
}

int32_t ReferenceDotsNormalizator::VisitDot(GridDot& dot)
{
    // Tested before the reference flag: one incomplete dot, even one that is no reference spot,
    // invalidates the entry.
    if (!IsComplete(dot)) {
        m_valid = false;
        return 0;
    }
    if (!dot.IsRef() || (m_excludeBad && dot.HasBadQuality(-1)) || HasNoPixels(dot)) return 0;
    m_dots.push_back(&dot);
    return 1;
}

void ReferenceDotsArithmeticMean::CalcEntry(GridRefEntry&, XProgress*)
{
    // Cleared before the early return, so that an entry without usable dots does not inherit the
    // normalisers of the entry before it.
    m_normalizer.ClearSlots();
    if (!m_valid || m_dots.empty()) return;
    for (short c = 0; c < m_channels; ++c) {
        double sum = 0;
        for (const GridDot* d : m_dots)
            sum += ValueOf(*d, c);
        // Negative corrected values take part in this mean. Reference spots of 100 and 300 give
        // 200, and a dot of 100 then becomes 0.5.
        m_normalizer.SetSlot(c, std::make_shared<ReferenceNormalizer>(sum / double(m_dots.size())));
    }
}

void ReferenceDotsGeometricMean::CalcEntry(GridRefEntry&, XProgress*)
{
    m_normalizer.ClearSlots();
    if (!m_valid || m_dots.empty()) return;
    for (short c = 0; c < m_channels; ++c) {
        double r = 0;
        // A channel whose values are all below 1e-10 keeps an empty slot. The loop goes on, so the
        // other channels still get their reference.
        if (GeometricMean(
                m_dots.begin(), m_dots.end(), [&](const GridDot* d) { return ValueOf(*d, c); }, r))
            m_normalizer.SetSlot(c, std::make_shared<ReferenceNormalizer>(r));
        else
            m_valid = false;
    }
}

// ------------------------------------------------------------ data range

DataRangeNormalizator::DataRangeNormalizator(
    const NormalisationParameter::DataRangeParameter& parameter, GridDot::Elemental elemental,
    short channels, short master)
    : Normalizator(elemental, channels, master), m_parameter(parameter),
      m_oldCompatible(parameter.GetOldCompatible() && (elemental == GridDot::INTEGRAL_MINUS_BKG ||
                                                       elemental == GridDot::MEAN_MINUS_BKG))
{
}

void DataRangeNormalizator::InitEntry(GridRefEntry&, XProgress*)
{
    m_valid = true;
    m_dots.clear();
    m_mask = 0;
    if (m_parameter.GetExcludeGuide()) m_mask |= GridEntry::GUIDE;
    if (m_parameter.GetExcludeEmpty()) m_mask |= GridEntry::EMPTY;
    m_excludeBad = m_parameter.GetExcludeBad();
}

int32_t DataRangeNormalizator::VisitDot(GridDot& dot)
{
    // Here the exclusion comes before the completeness test, the reverse of the reference spots:
    // an excluded dot may be unmeasured without invalidating the entry.
    if (dot.HasSomeFlags(m_mask) || (m_excludeBad && dot.HasBadQuality(-1))) return 0;
    if (!IsComplete(dot)) {
        m_valid = false;
        return 0;
    }
    if (HasNoPixels(dot)) return 0;
    m_dots.push_back(&dot);
    return 1;
}

void DataRangeNormalizator::CalcEntry(GridRefEntry&, XProgress*)
{
    m_normalizer.ClearSlots();
    if (!m_valid || m_dots.empty()) return;
    const long n = long(m_dots.size());
    const double upper = std::clamp(m_parameter.GetUpperLevel(), 0.0, 1.0);
    const double lower = std::clamp(m_parameter.GetLowerLevel(), 0.0, 1.0);
    // s and e bound the dots that are kept once they are sorted from bright to dark. With 10 dots,
    // an upper level of 0.1 and a lower level of 0.25, s is 1 and e is 10 - 3 = 7 (2.5 rounds to
    // 3), so the second to the seventh brightest are averaged.
    const long s = std::min(RoundCountHalfAway(upper * double(n)), n);
    const long e = std::max(0L, n - RoundCountHalfAway(lower * double(n)));
    for (short c = 0; c < m_channels; ++c) {
        // In the compatible mode, possible only for the corrected integral and mean, dots are
        // ranked by the uncorrected integral, but the mean is still taken from the corrected
        // values.
        const GridDotValuesGetter key = m_oldCompatible ? &GridDotValues::GetIntegral : m_value;
        // Sorted anew for each channel, so each one drops its own extremes and a dot can count in
        // one channel and not in another. Ties keep the order left by the previous channel's sort.
        std::stable_sort(m_dots.begin(), m_dots.end(), [&](const GridDot* a, const GridDot* b) {
            return (a->GetValues(c).*key)() > (b->GetValues(c).*key)();
        });
        // The two cuts can use up all dots: levels of 0.6 and 0.5 on 10 dots give s = 6 and e = 5.
        // Going on would divide by a count that is not positive and walk an invalid range. Neither
        // bound depends on the channel, so no channel gets a slot then.
        if (s >= e) {
            m_valid = false;
            continue;
        }
        double r = 0;
        const auto first = m_dots.begin() + s, last = m_dots.begin() + e;
        if (m_parameter.GetCalcMode() == 0) {
            for (auto i = first; i != last; ++i)
                r += ValueOf(**i, c);
            r /= double(e - s);
        } else if (!GeometricMean(
                       first, last, [&](const GridDot* d) { return ValueOf(*d, c); }, r)) {
            m_valid = false;
            continue;
        }
        m_normalizer.SetSlot(c, std::make_shared<ReferenceNormalizer>(r));
    }
}

// ------------------------------------------------------------ VIVA-Zed

void VivaZedNormalizator::InitEntry(GridRefEntry&, XProgress*)
{
    m_dots.clear();
    m_valid = true;
    m_excludeBad = m_parameter.GetExcludeBad();
}

int32_t VivaZedNormalizator::VisitDot(GridDot& dot)
{
    const GridDot* other = dot.GetCompareDot();
    // Every visited dot needs an integrated compare dot, reference spot or not; otherwise the
    // entry is invalid. The compare dot only decides whether the dot takes part: CalcEntry reads
    // its values from the dot itself.
    if (!other || !IsComplete(dot) || !other->IsIntegrated()) {
        m_valid = false;
        return 0;
    }
    if (!dot.IsRef() || (m_excludeBad && (dot.HasBadQuality(-1) || other->HasBadQuality(-1))))
        return 0;
    if (HasNoPixels(dot) || HasNoPixels(*other)) return 0;
    m_dots.push_back(&dot);
    return 1;
}

// Smooths M over A by a weighted mean in a window of 2 * o + 1 neighbouring points, o being 30
// percent of the count rounded down. The result has one point per pair, in ascending A.
VivaZedNormalizer::Curve VivaZedNormalizator::Smooth(VivaZedNormalizer::Curve pairs)
{
    auto byA = [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        return a.first < b.first;
    };
    std::stable_sort(pairs.begin(), pairs.end(), byA);
    const size_t n = pairs.size();
    const size_t o = size_t(0.3 * double(n));
    // Three pairs or fewer leave no neighbours to average; they are returned sorted but
    // unsmoothed.
    if (o == 0) return pairs;
    VivaZedNormalizer::Curve all(pairs);
    all.reserve(n + 2 * o);
    const double a0 = pairs.front().first, aLast = pairs.back().first;
    // Mirrors o points about each end, with their M unchanged, so that windows at the ends are
    // full as well. The A values 1, 2, 4, 5 (o = 1) become 0, 1, 2, 4, 5, 6. After the sort the
    // i-th original A stands at i + o.
    for (size_t j = 1; j <= o; ++j) {
        all.emplace_back(2 * a0 - pairs[j].first, pairs[j].second);
        all.emplace_back(2 * aLast - pairs[n - 1 - j].first, pairs[n - 1 - j].second);
    }
    std::stable_sort(all.begin(), all.end(), byA);
    VivaZedNormalizer::Curve curve(n);
    for (size_t i = 0; i < n; ++i) {
        const double centre = all[i + o].first;
        // The window has a fixed number of points, not a fixed width, so its farther end sets the
        // scale. In the example the centre 2 has the window 1, 2, 4 and a span of 2: the point at
        // 1 weighs (1 - 0.125)^3 = 0.67, the one at 4 weighs 0.
        const double span =
            std::max(std::fabs(all[i + 2 * o].first - centre), std::fabs(all[i].first - centre));
        double wsum = 0, msum = 0;
        for (size_t j = i; j <= i + 2 * o; ++j) {
            double w = 1;
            if (span > 0) {
                const double u = std::fabs(all[j].first - centre) / span;
                const double t = 1 - u * u * u;
                w = t * t * t;
            }
            wsum += w;
            msum += w * all[j].second;
        }
        // Only the window's two ends can weigh 0; a window of equal A has
        // equal weights.
        curve[i] = {centre, wsum > 0 ? msum / wsum : all[i + o].second};
    }
    return curve;
}

void VivaZedNormalizator::CalcEntry(GridRefEntry&, XProgress*)
{
    m_normalizer.ClearSlots();
    if (!m_valid || m_dots.empty()) return;
    if (m_master < 0 || m_master >= m_channels) return;
    for (short k = 0; k < m_channels; ++k) {
        VivaZedNormalizer::Curve pairs;
        pairs.reserve(m_dots.size());
        for (const GridDot* d : m_dots) {
            const double x = ValueOf(*d, k), y = ValueOf(*d, m_master);
            // Each pair is the mean logarithm and the log ratio to the master. For the master
            // channel itself the ratio is 0 throughout, so its curve is 0 and its values stay as
            // they are, apart from rounding.
            if (x > NORM_TINY && y > NORM_TINY)
                pairs.emplace_back((std::log(x) + std::log(y)) / 2, std::log(x) - std::log(y));
        }
        // Only this channel stays without a slot; the others are still computed.
        if (pairs.empty()) continue;
        m_normalizer.SetSlot(
            k, std::make_shared<VivaZedNormalizer>(Smooth(std::move(pairs)), k, m_master));
    }
}

// ------------------------------------------------------------ the walk

void NormalizationVisitor::Compute(GridRefEntry& entry)
{
    // The order is fixed: the reset, then the walk in which the method collects its dots, then the
    // calculation from them. Nothing is written to the dots yet; the caller's second walk does
    // that.
    m_normalizator.InitEntry(entry, m_progress);
    entry.Accept(m_normalizator);
    m_normalizator.CalcEntry(entry, m_progress);
}

int32_t NormalizationVisitor::VisitArray(GridArray& array)
{
    // At another level the base class just walks on down, and the entry of the wanted level does
    // the computing.
    if (m_level != 0) return GridVisitor::VisitArray(array);
    Compute(array);
    m_inside = true;
    const int32_t sum = GridVisitor::VisitArray(array);
    m_inside = false;
    return sum;
}

int32_t NormalizationVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    if (matrix.GetLevel() != m_level) return GridVisitor::VisitFieldMatrix(matrix);
    Compute(matrix);
    const bool was = m_inside;
    m_inside = true;
    const int32_t sum = GridVisitor::VisitFieldMatrix(matrix);
    // The former state is put back, not false, so that leaving an inner entry does not switch off
    // the rest of an enclosing one.
    m_inside = was;
    return sum;
}

int32_t NormalizationVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    // Spotting matrices count as level 3, field matrices by their own GetLevel, and the array as
    // level 0.
    if (m_level != 3) return GridVisitor::VisitSpottingMatrix(matrix);
    Compute(matrix);
    const bool was = m_inside;
    m_inside = true;
    const int32_t sum = GridVisitor::VisitSpottingMatrix(matrix);
    m_inside = was;
    return sum;
}

int32_t NormalizationVisitor::VisitDot(GridDot& dot)
{
    const GridDotDataNormalizer& n = m_normalizator.GetNormalizer();
    for (short c = 0; c < dot.GetChannels(); ++c) {
        GridDotValues& v = dot.GetValues(c);
        // The slots still hold the last entry's normalisers after the walk has left it, so
        // m_inside must be tested too. The other branch overwrites as well, so that no result of
        // an earlier run survives in a dot that now has no normaliser.
        if (m_inside && n[c]) {
            v.SetNormalized(n.GetNormalized(dot, c));
            v.SetReference(n.GetReference(dot, c));
            v.SetBkgNormalized(n.GetBkgNormalized(dot, c));
        } else {
            v.SetNormalized(GridDotValues::UNDEFINED);
            v.SetReference(GridDotValues::UNDEFINED);
            v.SetBkgNormalized(0);
        }
    }
    return 1;
}

NormalizationCalculator::~NormalizationCalculator() = default;

int32_t NormalizationCalculator::Calculate()
{
    if (!m_normalizator) return m_grid.ClearDotValues(&GridDot::ClearNormalized, true);
    NormalizationVisitor visitor(m_level, *m_normalizator, m_progress);
    m_grid.Accept(visitor);
    // Works on the normalised backgrounds, so it has to follow the walk that writes them.
    InitBkgStatisticVisitor statistics(&GridDotValues::GetBkgNormalized);
    m_grid.Accept(statistics);
    return 1;
}

// ------------------------------------------------------------ creation

ArrayCalculator* NormalisationParameter::CreateCalculator(GridArray& grid,
                                                          XProgress* progress) const
{
    short level = 0;
    switch (GetRange()) {
    case 1:
        // Without both field matrix levels in the grid the range falls back to the single spotting
        // matrix.
        level = grid.HasLevel(1, true) && grid.HasLevel(2, true) ? 2 : 3;
        break;
    case 2:
        level = 3;
        break;
    default:
        break;
    }
    // The per-area kinds cannot be chosen here; an unlisted number means the plain integral.
    GridDot::Elemental kind = GridDot::INTEGRAL;
    switch (GetElemental()) {
    case 1:
        kind = GridDot::MEAN;
        break;
    case 2:
        kind = GridDot::MEDIAN;
        break;
    case 3:
        kind = GridDot::INTEGRAL_MINUS_BKG;
        break;
    case 4:
        kind = GridDot::MEAN_MINUS_BKG;
        break;
    case 5:
        kind = GridDot::MEDIAN_MINUS_BKG;
        break;
    default:
        break;
    }
    const short master = grid.GetRatioParameter().GetMasterIndex();
    const short channels = grid.GetChannels();
    Normalizator* method = nullptr;
    switch (GetMethod()) {
    case METHOD_REFERENCE_DOTS: {
        const ReferenceDotsParameter p = GetReferenceDotsParameter();
        switch (p.GetCalcMode()) {
        case 0:
            method = new ReferenceDotsArithmeticMean(p, kind, channels, master);
            break;
        case 1:
            method = new ReferenceDotsGeometricMean(p, kind, channels, master);
            break;
        case 2:
            method = new ReferenceDotsVarianceStabilisation(p, kind, channels, master);
            break;
        default:
            // The level from the range stays in force here, unlike in the outer default, so dots
            // outside an entry of that level become undefined instead of keeping their value.
            method = new NoNormalizator(kind, channels, master);
            break;
        }
        break;
    }
    case METHOD_DATA_RANGE:
        method = new DataRangeNormalizator(GetDataRangeParameter(), kind, channels, master);
        // The data range is taken over the whole array, whatever range was chosen above.
        level = 0;
        break;
    case METHOD_VIVA_ZED:
        method = new VivaZedNormalizator(GetVivaZedParameter(), kind, channels, master);
        break;
    default:
        method = new NoNormalizator(kind, channels, master);
        level = 0;
        break;
    }
    return new NormalizationCalculator(grid, progress, level, method);
}

void GridArray::InitReferenceChanges()
{
    m_normalisation.SetInitialise(false);
    // The calculator belongs to the caller, hence the unique_ptr. It runs at once over the whole
    // array and without a progress object.
    std::unique_ptr<ArrayCalculator> calculator(m_normalisation.CreateCalculator(*this, nullptr));
    if (calculator) calculator->Calculate();
}
