/*
 * Turns a probe's spot values on a master and a client side into ratio cells, along two paths. For
 * the cells built on means, MeansCell averages the good spots of both sides, asks the cut-offs
 * about the two probes and hands the results to one of three rules. For the log ratio cells,
 * SumLogRatios pairs the spots, lets PairLogRatio judge a pair at a time, and MeanCell or
 * DeviationCell finishes the sums. The rules share the maximum, lower and upper ratios, which no
 * method here changes, so the cells can be asked for in any order.
 */
#include "modules/array-analysis/probe_ratio_value.h"

#include "array/display/elemental_value.h"
#include "array/grid/feature_value.h"
#include "array/grid/grid_dot.h"
#include "array/grid/ratio_cut_off.h"
#include "array/quantify/array_feature.h"
#include "graphtable/core/cell_value.h"

#include <cmath>
#include <memory>

namespace {

// Both markers travel as ordinary doubles and are tested as thresholds: at or above kUndefined a
// value is missing, at or below kNotFormed it could not be formed. They must be caught before any
// arithmetic, which would turn them into plausible numbers.
constexpr double kUndefined = GridDotValues::UNDEFINED;
constexpr double kNotFormed = GridDotValues::NOT_FORMED;
// Values of a magnitude at or below this are no denominator; values below
// it have no logarithm.
constexpr double kTiny = 1e-10;

void Marked(CellValue& cell, double v)
{
    cell.SetValue(v);
    cell.SetAttribute(CellValue::ATTR_ITALIC, true);
}

void RatioText(CellValue& cell, const char* text)
{
    cell.SetAttribute(CellValue::ATTR_LEFT, true);
    cell.SetValue(SV::String(text));
}

// The side's cut-off, the plain kind of its channel without one.
RatioCutOff CutOffOf(const ProbeRatioSide& side)
{
    // Returned by value, so both cases look alike to the caller; without a cut-off new data is
    // allocated, which is why SumLogRatios calls this before its loop and not per spot.
    if (side.cutOff) return *side.cutOff;
    return RatioCutOff(std::make_shared<RatioCutOff::Data>(side.channel));
}

double MeanGood(const ArrayFeature& probe, GridDotValuesGetter getter, short channel)
{
    return GetFeatureMeanGoodValue(getter, channel)(probe);
}

bool IsGood(const GridDot& dot, short channel)
{
    return channel >= 0 && channel < dot.GetChannels() && !dot.GetValues(channel).HasBadQuality();
}

double Normalized(const GridDot& dot, short channel)
{
    return channel >= 0 && channel < dot.GetChannels() ? dot.GetValues(channel).GetNormalized()
                                                       : kUndefined;
}

// A side without a value: "--" for none, "not def." for one not formed.
bool NoValue(CellValue& cell, double m, double c)
{
    // Missing is tested first, so a pair with one side missing and the other not formed shows
    // "--".
    if (m >= kUndefined || c >= kUndefined)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else if (m <= kNotFormed || c <= kNotFormed)
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
    else
        return false;
    return true;
}

} // namespace

double ProbeRatioValue::Log2(double x)
{
    // Keeps 0 from giving minus infinity and a negative value from giving NaN.
    return x < kTiny ? kNotFormed : std::log2(x);
}

// ---- the rules on values

void ProbeRatioValue::RatioCell(CellValue& cell, double m, double c, bool masterCut,
                                bool clientCut) const
{
    if (NoValue(cell, m, c)) return;
    if (!masterCut && !clientCut) {
        // No ratio to a master mean of 0; a negative one gives its ratio.
        if (std::abs(m) <= kTiny)
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        else
            cell.SetValue(c / m);
        return;
    }
    // Inside the window the measured ratio stands even when a side is cut off: with 0.5 and 2, m =
    // 100 and c = 150 give 1.5. As long as the lower ratio is below the upper, no m of 0 or less
    // can pass, so the division is sound.
    if (m_lower * m < c && c < m_upper * m) {
        cell.SetValue(c / m);
    } else if (masterCut && clientCut) {
        // Two cut-off sides outside the window count as unchanged, ratio 1.
        Marked(cell, 1.0);
    } else if (m > kTiny && c > kTiny && c / m < m_maximum) {
        // With the master cut off and a maximum of 100, m = 10 and c = 500 still show 50, while m
        // = 1 and c = 500 fall through to the marked 100.
        cell.SetValue(c / m);
    } else {
        Marked(cell, masterCut ? m_maximum : 1 / m_maximum);
    }
}

void ProbeRatioValue::DeltaLogCell(CellValue& cell, double m, double c, bool masterCut,
                                   bool clientCut) const
{
    if (NoValue(cell, m, c)) return;
    const double d = c - m;
    const double limit = Log2(m_maximum);
    if (!masterCut && !clientCut) {
        // The values are already logarithms, so a ratio becomes a difference and the window a sum:
        // 0.5 and 2 allow c to lie within 1 of m.
        cell.SetValue(d);
    } else if (m + Log2(m_lower) < c && c < m + Log2(m_upper)) {
        cell.SetValue(d);
    } else if (masterCut && clientCut) {
        Marked(cell, 0.0);
    } else if (std::abs(d) < limit) {
        // A maximum of 100 gives a limit of about 6.64: with the master cut off, m = 2 and c = 7
        // show 5, but m = 2 and c = 10 show the marked 6.64.
        cell.SetValue(d);
    } else {
        Marked(cell, masterCut ? limit : -limit);
    }
}

void ProbeRatioValue::ExpressionCell(CellValue& cell, double m, double c, bool masterCut,
                                     bool clientCut) const
{
    // Tested before the missing values, unlike in RatioCell, so two cut-off sides read "NO" even
    // when a mean is missing or the ratio lies in the window.
    if (masterCut && clientCut) {
        RatioText(cell, "NO");
        return;
    }
    if (NoValue(cell, m, c)) return;
    if (!masterCut && !clientCut) {
        if (std::abs(m) <= kTiny)
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        else
            cell.SetValue(GetElemental::RatioToExpression(c / m));
    } else if (m_lower * m < c && c < m_upper * m) {
        cell.SetValue(GetElemental::RatioToExpression(c / m));
    } else {
        // A master that is cut off means signal on the client side alone, hence "ON"; the reverse
        // is "OFF".
        RatioText(cell, masterCut ? "ON" : "OFF");
    }
}

int ProbeRatioValue::PairLogRatio(double x, double y, bool masterCut, bool clientCut,
                                  double& v) const
{
    v = 0;
    // Comes before the test for missing values, so such a pair counts as a log ratio of 0 and
    // pulls the mean towards 0.
    if (masterCut && clientCut) return 1;
    if (x >= kUndefined || y >= kUndefined) return 2;
    if (!masterCut && !clientCut) {
        if (x <= kTiny || y <= kTiny) return 0;
        v = std::log2(y) - std::log2(x);
        return 1;
    }
    const double limit = Log2(m_maximum);
    if (m_lower * x < y && y < m_upper * x && x > 0) {
        v = std::log2(y / x);
    } else if (x > kTiny && y > kTiny && std::abs(std::log2(y) - std::log2(x)) < limit) {
        v = std::log2(y) - std::log2(x);
    } else {
        // With one side cut off a pair without a usable logarithm still counts, at the limit: x =
        // 0 and y = 50 with the master cut off give about 6.64 for a maximum of 100.
        v = masterCut ? limit : -limit;
    }
    return 1;
}

void ProbeRatioValue::MeanCell(CellValue& cell, const LogRatioSums& sums)
{
    if (sums.undefined || sums.n == 0)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else
        cell.SetValue(sums.sum / sums.n);
}

void ProbeRatioValue::DeviationCell(CellValue& cell, const LogRatioSums& sums)
{
    if (sums.undefined || sums.n == 0) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return;
    }
    // A deviation of one log ratio is not defined.
    if (sums.n == 1) {
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        return;
    }
    // The sample deviation from running sums: log ratios 1 and 3 give 10 - 16 / 2 = 2, divided by
    // 1, so about 1.41. Rounding can push the radicand of equal values slightly below 0, which
    // would make the root NaN.
    const double radicand = sums.squares - sums.sum * sums.sum / sums.n;
    cell.SetValue(radicand > 0 ? std::sqrt(radicand / (sums.n - 1)) : 0.0);
}

// ---- the cells of a probe

template <class Rule>
void ProbeRatioValue::MeansCell(CellValue& cell, const ProbeRatioSide& master,
                                const ProbeRatioSide& client, GridDotValuesGetter getter,
                                Rule rule) const
{
    // Must precede the call below, which dereferences both probes.
    if (!master.probe || !client.probe) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return;
    }
    (this->*rule)(cell, MeanGood(*master.probe, getter, master.channel),
                  MeanGood(*client.probe, getter, client.channel), CutOffOf(master)(*master.probe),
                  CutOffOf(client)(*client.probe));
}

void ProbeRatioValue::GetMeanNormalizedRatio(CellValue& cell, const ProbeRatioSide& master,
                                             const ProbeRatioSide& client) const
{
    MeansCell(cell, master, client, &GridDotValues::GetNormalized, &ProbeRatioValue::RatioCell);
}

void ProbeRatioValue::GetDeltaLogNormalized(CellValue& cell, const ProbeRatioSide& master,
                                            const ProbeRatioSide& client) const
{
    // Averages the spots' log values, which differs from the logarithm of the averaged values.
    MeansCell(cell, master, client, &GridDotValues::GetLogNormalized,
              &ProbeRatioValue::DeltaLogCell);
}

void ProbeRatioValue::GetExpression(CellValue& cell, const ProbeRatioSide& master,
                                    const ProbeRatioSide& client) const
{
    MeansCell(cell, master, client, &GridDotValues::GetNormalized,
              &ProbeRatioValue::ExpressionCell);
}

ProbeRatioValue::LogRatioSums ProbeRatioValue::SumLogRatios(const ProbeRatioSide& master,
                                                            const ProbeRatioSide& client,
                                                            Partner partner) const
{
    LogRatioSums sums;
    if (!master.probe || !client.probe) {
        sums.undefined = true;
        return sums;
    }
    const RatioCutOff masterCut = CutOffOf(master);
    const RatioCutOff clientCut = CutOffOf(client);
    for (const GridDot* dot : master.probe->GetRepeatDots()) {
        const GridDot* other = partner == Partner::SAME_SPOT ? dot : dot->GetCompareDot();
        // Both spots must be good in their own channel; one bad spot drops the whole pair.
        if (!other || !IsGood(*dot, master.channel) || !IsGood(*other, client.channel)) continue;
        double v = 0;
        const int kind =
            PairLogRatio(Normalized(*dot, master.channel), Normalized(*other, client.channel),
                         masterCut(*dot), clientCut(*other), v);
        if (kind == 0) continue;
        ++sums.n;
        if (kind == 2) {
            sums.undefined = true;
            // One such pair settles the result, so the sums stay partial; readers must test
            // undefined before using them.
            break;
        }
        sums.sum += v;
        sums.squares += v * v;
    }
    return sums;
}

void ProbeRatioValue::GetLogRatioMean(CellValue& cell, const ProbeRatioSide& master,
                                      const ProbeRatioSide& client, Partner partner) const
{
    MeanCell(cell, SumLogRatios(master, client, partner));
}

void ProbeRatioValue::GetLogRatioDeviation(CellValue& cell, const ProbeRatioSide& master,
                                           const ProbeRatioSide& client, Partner partner) const
{
    DeviationCell(cell, SumLogRatios(master, client, partner));
}
