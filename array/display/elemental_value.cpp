/*
 * Turns one or two spots of an array grid into the number a display shows, together with a code
 * telling how far that number can be relied on. The factories take the low byte of a kind to pick
 * a member function of GridDotValues and the feature flags to pick the class that applies it. A
 * getter's GetValue first checks spots, features and channels, then reads the master from the
 * first spot and the client from the second, sorts out the marker values 1e100 and -1e100, and
 * finally applies an operation function or a ratio rule. Log ratios over features do not pool the
 * two sides first: Walk forms a log ratio per replicate pair and averages those. The quality
 * getters at the end stand apart from the values and only report bad spots.
 */
#include "array/display/elemental_value.h"

#include "array/display/elemental_parameter.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "base/x_unit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sets the marker and returns the matching code in one step, so a getter can leave with a single
// return and the two cannot disagree.
int ElementalUndefined(double& value)
{
    value = GridDotValues::UNDEFINED;
    return 2;
}

int ElementalNotFormed(double& value)
{
    value = GridDotValues::NOT_FORMED;
    return 1;
}

// Channels are signed, so a negative one is refused here as well. The getters ask this before
// GetValues, relying on short-circuit evaluation to keep an unsuitable channel from being read.
bool HasElementalChannel(const GridDot& dot, short channel)
{
    return channel >= 0 && channel < dot.GetChannels();
}

double OpSum(double a, double b)
{
    return a + b;
}
double OpDifference(double a, double b)
{
    return b - a;
}
double OpProduct(double a, double b)
{
    return std::abs(a * b);
}
double OpRatio(double a, double b)
{
    return std::abs(a) > 1e-10 ? std::abs(b / a) : GridDotValues::UNDEFINED;
}
// The operate getters check both sides before they call the function, so even this one yields no
// value when the client is a marker, although the client is otherwise ignored.
double OpMaster(double a, double)
{
    return a;
}
double OpClient(double, double b)
{
    return b;
}
// Stands in for operations without a function. returnValue turns its 1e100 into code 2, so an
// unknown operation shows up as undefined instead of needing a null check at the call.
double OpConstant(double, double)
{
    return GridDotValues::UNDEFINED;
}

// The two sides of an operation checked as the getters do: 1e100 with code
// 2 before -1e100 with code 1; -1 when both are values.
int CheckElementalSides(double& value, double a, double b)
{
    // Markers have to be caught before any arithmetic, since they would otherwise blend into
    // plausible results: 1e100 plus -1e100 is 0, and 1e100 divided by 1e100 is 1. With one side
    // undefined and the other too low, undefined wins. A side that is not a number passes both
    // tests and is left to the later steps.
    if (a >= GridDotValues::UNDEFINED || b >= GridDotValues::UNDEFINED)
        return ElementalUndefined(value);
    if (a <= GridDotValues::NOT_FORMED || b <= GridDotValues::NOT_FORMED)
        return ElementalNotFormed(value);
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// GetElemental

GetElemental::~GetElemental() = default;

SV::String GetElemental::GetOperationString(short operation)
{
    switch (operation) {
    case 1:
        return SV::String("Sum");
    case 2:
        return SV::String("Difference");
    case 3:
        return SV::String("Product");
    case 4:
        return SV::String("Ratio");
    case 0x103:
    case 0x203:
        return SV::String("Log Product");
    case 0x104:
    case 0x204:
        return SV::String("Log Ratio");
    default:
        return SV::String("Data");
    }
}

// Only plain operations are known here. The log codes such as 0x104 end in the constant; log
// ratios are built by CreateRatioElemental instead. The function for 4 takes the absolute value
// and knows no cut-offs, unlike the signed b / a of the ratio getters.
GetElemental::OperationFunction GetElemental::GetOperationOP(short operation)
{
    switch (operation) {
    case 1:
        return &OpSum;
    case 2:
        return &OpDifference;
    case 3:
        return &OpProduct;
    case 4:
        return &OpRatio;
    case 5:
        return &OpMaster;
    case 6:
        return &OpClient;
    default:
        return &OpConstant;
    }
}

// A product of 0 falls under the threshold, so log10 is not asked for the logarithm of 0. For 100
// and 10 the product is 1000 and the result 3. When used through CreateOperationElemental the
// sides have been checked already; otherwise a marker of 1e100 times 1 would come out as an
// ordinary looking 100.
double GetElemental::LogProduct(double a, double b)
{
    const double p = std::abs(a * b);
    return p < 1e-10 ? GridDotValues::NOT_FORMED : std::log10(p);
}

// A ratio of 4 stays 4 and a ratio of 0.25 becomes -4, so apart from the marker no result lies
// strictly between -1 and 1. The lower threshold keeps the division away from 0 and sends negative
// ratios to the marker.
double GetElemental::RatioToExpression(double r)
{
    if (r >= 1) return r;
    if (r > 1e-10) return -1 / r;
    return GridDotValues::NOT_FORMED;
}

int GetElemental::returnValue(double& value, double v)
{
    // The markers are tested as ranges, not for equality, so an overflow to plus or minus infinity
    // is folded into them too. Comparisons with a value that is not a number are false, which is
    // why that case needs its own test afterwards.
    if (v >= GridDotValues::UNDEFINED) return ElementalUndefined(value);
    if (v <= GridDotValues::NOT_FORMED) return ElementalNotFormed(value);
    // A value that is not a number has no place in a display either.
    if (std::isnan(v)) return ElementalUndefined(value);
    value = v;
    return 0;
}

// ---------------------------------------------------------------------------
// GetElementalValue

GetElementalValue::~GetElementalValue() = default;

// Objects of the base class itself are what the factories hand out for a kind without getter, so
// callers get a working object that reports code 2 and need not test for null.
int GetElementalValue::GetValue(double& value, const GridDot*, const GridDot*) const
{
    return ElementalUndefined(value);
}

SV::String GetElementalValue::GetElementalString(short kind)
{
    static const char* const texts[] = {
        "Integral",      "Integral-Bkg", "Integral/Area", "Integral/Area-Bkg",
        "Normalized",    "Normalized",   "Mean",          "Mean-Bkg",
        "Median",        "Median-Bkg",   "Background",    "Background",
        "Log Normalized"};
    // The mask drops the flags and also leaves a number from 0 to 255, so only the upper end of
    // the table needs a check. The table must keep the order of the cases in GetElementalGetter.
    const int k = kind & 0xFF;
    return k <= 12 ? SV::String(texts[k]) : SV::String();
}

// Kinds 2 and 6 read the same member, as do 3 and 7; what separates them is the text and the unit,
// since BuildUnit scales only 2 and 3 by area. Each factory tests the null answer before it builds
// a getter, because calling through a null member pointer is undefined.
GridDotValuesGetter GetElementalValue::GetElementalGetter(short kind)
{
    switch (kind & 0xFF) {
    case 0:
        return &GridDotValues::GetIntensity;
    case 1:
        return &GridDotValues::GetIntensityMinusBkg;
    case 2:
        return &GridDotValues::GetMean;
    case 3:
        return &GridDotValues::GetMeanMinusBkg;
    case 4:
        return &GridDotValues::GetNormalized;
    case 5:
        return &GridDotValues::GetNormalizedPercent;
    case 6:
        return &GridDotValues::GetMean;
    case 7:
        return &GridDotValues::GetMeanMinusBkg;
    case 8:
        return &GridDotValues::GetMedian;
    case 9:
        return &GridDotValues::GetMedianMinusBkg;
    case 10:
        return &GridDotValues::GetBackground;
    case 11:
        return &GridDotValues::GetIntegralBkg;
    case 12:
        return &GridDotValues::GetLogNormalized;
    default:
        return nullptr;
    }
}

DataUnit GetElementalValue::BuildUnit(short kind, const DataUnit& channelUnit,
                                      const ResUnit& resolution)
{
    DataUnit unit(channelUnit);
    // The channel's own factor is dropped from the copy; only the per-area kinds set another one
    // below.
    unit.SetFactor(1);
    // The feature flags are removed first, so a mean or median over a feature is shown in the same
    // unit as the single spot's value.
    const int k = kind & ~FEATURE_FLAGS & 0xFFFF;
    if (k == 2 || k == 3) {
        unit.SetUnitString(channelUnit.GetUnitString() + "/" + resolution.GetUnitString(true));
        const short type = resolution.GetUnit();
        // One over the area of a pixel, with width and height each converted by the factor of the
        // resolution's unit.
        const double f = 1 / (XUnit::GetFactor(type, resolution.GetWidth()) *
                              XUnit::GetFactor(type, resolution.GetHeight()));
        unit.SetFactor(f);
        // Guards the conversion to int: the logarithm of 0 or of an infinite factor cannot be
        // converted. In that case the digits copied from the channel stay.
        if (f > 1e-10 && std::isfinite(f)) {
            // Larger factors make larger numbers, which need fewer decimals. With 2 channel digits
            // a factor of 0.01 gives 2 + 2 = 4 digits, while a factor of 10000 gives 2 - 4 = -2,
            // raised to 0 by the clamp. The conversion cuts towards 0, so a factor of 500 counts
            // as 2 powers of ten.
            const int digits = channelUnit.GetDigits() - int(std::log10(f));
            unit.SetDigits(short(std::clamp(digits, 0, 6)));
        }
    } else if (k == 4) {
        unit.SetUnitString(SV::String());
        unit.SetDigits(4);
    } else if (k == 5) {
        unit.SetUnitString(SV::String("%"));
        unit.SetDigits(1);
    } else if (k > 10) {
        unit.SetUnitString(SV::String());
        unit.SetDigits(3);
    }
    return unit;
}

std::shared_ptr<GetElementalValue> GetElementalValue::CreateDotElemental(short kind, short channel)
{
    const GridDotValuesGetter getter = GetElementalGetter(kind);
    if (!getter) return std::make_shared<GetElementalValue>();
    // The order of these tests decides when several flags are set: 0xC00 carries both mean flags
    // and gives the mean of good quality. The other factories test in the same order, so a kind is
    // pooled alike whichever of them builds the getter.
    if (kind & FEATURE_MEAN_GOOD)
        return std::make_shared<GetFeatureElemental<GetFeatureMeanGoodValue>>(getter, channel);
    if (kind & FEATURE_MEAN)
        return std::make_shared<GetFeatureElemental<GetFeatureMeanValue>>(getter, channel);
    if (kind & FEATURE_MEDIAN)
        return std::make_shared<GetFeatureElemental<GetFeatureMedianValue>>(getter, channel);
    return std::make_shared<GetDotElemental>(getter, channel);
}

// Resolves the code to a function and passes on to the overload below. An operation without
// function still yields a getter, one that answers code 2 for every pair.
std::shared_ptr<GetElementalValue>
GetElementalValue::CreateOperationElemental(short kind, short operation, short master, short client)
{
    return CreateOperationElemental(kind, GetOperationOP(operation), master, client);
}

std::shared_ptr<GetElementalValue> GetElementalValue::CreateOperationElemental(short kind,
                                                                               OperationFunction op,
                                                                               short master,
                                                                               short client)
{
    const GridDotValuesGetter getter = GetElementalGetter(kind);
    if (!getter) return std::make_shared<GetElementalValue>();
    if (kind & FEATURE_MEAN_GOOD)
        return std::make_shared<GetFeatureOperateElemental<GetFeatureMeanGoodValue>>(getter, master,
                                                                                     client, op);
    if (kind & FEATURE_MEAN)
        return std::make_shared<GetFeatureOperateElemental<GetFeatureMeanValue>>(getter, master,
                                                                                 client, op);
    if (kind & FEATURE_MEDIAN)
        return std::make_shared<GetFeatureOperateElemental<GetFeatureMedianValue>>(getter, master,
                                                                                   client, op);
    // The same member function reads both sides; only the channels differ.
    return std::make_shared<OperateDotElemental>(getter, master, getter, client, op);
}

namespace {

// Picks the log-ratio class from the flags for either logarithm. The limit must arrive already as
// a logarithm of base L, whereas lower and upper stay plain ratios, because LogRatio compares them
// with the values before taking logarithms.
template <class L>
std::shared_ptr<GetElementalValue>
MakeLogRatio(short kind, double limit, double lower, double upper, GridDotValuesGetter getter,
             short master, short client, const RatioCutOff& mc, const RatioCutOff& cc)
{
    if (kind & GetElementalValue::FEATURE_MEAN_GOOD)
        return std::make_shared<GetLogRatioFeatureMeanGoodElemental<L>>(limit, lower, upper, getter,
                                                                        master, client, mc, cc);
    if (kind & GetElementalValue::FEATURE_MEAN)
        return std::make_shared<GetLogRatioFeatureMeanElemental<L>>(limit, lower, upper, getter,
                                                                    master, client, mc, cc);
    if (kind & GetElementalValue::FEATURE_MEDIAN)
        return std::make_shared<GetLogRatioFeatureMedianElemental<L>>(limit, lower, upper, getter,
                                                                      master, client, mc, cc);
    return std::make_shared<GetLogRatioDotElemental<L>>(limit, lower, upper, getter, master, client,
                                                        mc, cc);
}

} // namespace

// Operation 4 and the two log ratios apply the cut-offs and the three settings. Everything else
// goes to CreateOperationElemental, where cut-offs and settings have no effect.
std::shared_ptr<GetElementalValue>
GetElementalValue::CreateRatioElemental(short kind, short operation, short master, short client,
                                        const RatioCutOff& mc, const RatioCutOff& cc,
                                        const ElementalRatioParameter& settings)
{
    const GridDotValuesGetter getter = GetElementalGetter(kind);
    if (!getter) return std::make_shared<GetElementalValue>();
    const double lower = settings.GetLowerRatio();
    const double upper = settings.GetUpperRatio();
    const double limit = settings.GetMaxRatio();
    switch (operation) {
    case 4:
        if (kind & FEATURE_MEAN_GOOD)
            return std::make_shared<GetFeatureRatioElemental<GetFeatureMeanGoodValue>>(
                limit, lower, upper, getter, master, client, mc, cc);
        if (kind & FEATURE_MEAN)
            return std::make_shared<GetFeatureRatioElemental<GetFeatureMeanValue>>(
                limit, lower, upper, getter, master, client, mc, cc);
        if (kind & FEATURE_MEDIAN)
            return std::make_shared<GetFeatureRatioElemental<GetFeatureMedianValue>>(
                limit, lower, upper, getter, master, client, mc, cc);
        return std::make_shared<GetRatioDotElemental>(limit, lower, upper, getter, master, client,
                                                      mc, cc);
    case 0x104:
        // With a maximum ratio of 100 the getter holds 2 here; the Log2 case would hold about
        // 6.64. Taking the logarithm once at this point spares it in each GetValue.
        return MakeLogRatio<Log10>(kind, Log10::Of(limit), lower, upper, getter, master, client, mc,
                                   cc);
    case 0x204:
        return MakeLogRatio<Log2>(kind, Log2::Of(limit), lower, upper, getter, master, client, mc,
                                  cc);
    default:
        return CreateOperationElemental(kind, operation, master, client);
    }
}

// ---------------------------------------------------------------------------
// Single values and operations

int GetDotElemental::GetValue(double& value, const GridDot* dot, const GridDot*) const
{
    if (!dot || !HasElementalChannel(*dot, m_channel)) return ElementalUndefined(value);
    // The stored member pointer is applied to the channel's values, and returnValue derives the
    // code from the result.
    return returnValue(value, (dot->GetValues(m_channel).*m_getter)());
}

template <class F>
int GetFeatureElemental<F>::GetValue(double& value, const GridDot* dot, const GridDot*) const
{
    // The channel is checked on the spot although the value comes from its feature; the functor
    // already carries getter and channel from its construction.
    if (!dot || !dot->GetFeature() || !HasElementalChannel(*dot, m_channel))
        return ElementalUndefined(value);
    return returnValue(value, m_functor(*dot->GetFeature()));
}

int OperateDotElemental::GetValue(double& value, const GridDot* dot, const GridDot* other) const
{
    if (!dot || !other || !HasElementalChannel(*dot, m_masterChannel) ||
        !HasElementalChannel(*other, m_clientChannel))
        return ElementalUndefined(value);
    const double a = (dot->GetValues(m_masterChannel).*m_master)();
    const double b = (other->GetValues(m_clientChannel).*m_client)();
    const int code = CheckElementalSides(value, a, b);
    // A code of -1 means that both sides are usable; only then is the function called. Its own
    // result goes through returnValue, because a ratio or log product may answer a marker even for
    // two good sides.
    return code >= 0 ? code : returnValue(value, m_op(a, b));
}

template <class F>
int GetFeatureOperateElemental<F>::GetValue(double& value, const GridDot* dot,
                                            const GridDot* other) const
{
    // Both features are tested before the functors dereference them.
    if (!dot || !other || !dot->GetFeature() || !other->GetFeature() ||
        !HasElementalChannel(*dot, m_masterChannel) ||
        !HasElementalChannel(*other, m_clientChannel))
        return ElementalUndefined(value);
    const double a = m_master(*dot->GetFeature());
    const double b = m_client(*other->GetFeature());
    const int code = CheckElementalSides(value, a, b);
    return code >= 0 ? code : returnValue(value, m_op(a, b));
}

// ---------------------------------------------------------------------------
// Ratios

double RatioElemental::DotValue(const GridDot& dot, GridDotValuesGetter getter, short channel)
{
    // GetRatioDotElemental has checked the channels before, but Walk has checked them only on the
    // two spots it was given, not on their replicates. A replicate without the channel is
    // therefore caught here and ends the walk as undefined.
    if (!HasElementalChannel(dot, channel)) return GridDotValues::UNDEFINED;
    return (dot.GetValues(channel).*getter)();
}

bool RatioElemental::HasChannels(const GridDot* dot, const GridDot* other) const
{
    return dot && other && HasElementalChannel(*dot, m_masterChannel) &&
           HasElementalChannel(*other, m_clientChannel);
}

// Code 0 marks a ratio taken as it is, code 3 one touched by the cut-offs. The cases run from both
// sides cut, over neither, to exactly one; the steps after the second case rely on exactly one
// flag being set.
int RatioElemental::Ratio(double& value, double a, double b, bool masterCut, bool clientCut) const
{
    const int code = CheckElementalSides(value, a, b);
    if (code >= 0) return code;
    // With both sides too weak the ratio carries no information and is shown as unchanged, 1.
    if (masterCut && clientCut) {
        value = 1;
        return 3;
    }
    if (!masterCut && !clientCut) {
        // No ratio to a master of 0; beyond the defined range the common
        // conversion.
        if (a == 0) return ElementalUndefined(value);
        return returnValue(value, b / a);
    }
    // One weak side does no harm while the ratio stays in the band. The test multiplies instead of
    // dividing, so a master of 0 fails it (0 < b < 0) before b / a is formed. With a band of 0.5
    // to 2, values 100 and 150 pass as 50 < 150 < 200 and give 1.5 with code 0.
    if (m_lower * a < b && b < m_upper * a) {
        value = b / a;
        return 0;
    }
    // Outside the band the ratio is kept, but marked, while it is within the limit: for a limit of
    // 10, values 100 and 400 give 4 with code 3. Both values must be clearly positive, which also
    // keeps the divisions sound.
    if (a > 1e-10 && b > 1e-10 && 1 / m_limit < b / a && b / a < m_limit) {
        value = b / a;
        return 3;
    }
    // What remains is replaced by the limit. The direction follows from the weak side, not from b
    // / a: a cut master gives 10, a cut client 0.1 for a limit of 10.
    value = masterCut ? m_limit : 1 / m_limit;
    return 3;
}

int GetRatioDotElemental::GetValue(double& value, const GridDot* dot, const GridDot* other) const
{
    if (!HasChannels(dot, other)) return ElementalUndefined(value);
    // HasChannels has proved both pointers, so they can be dereferenced for the values and the
    // cut-offs.
    return Ratio(value, DotValue(*dot, m_master, m_masterChannel),
                 DotValue(*other, m_client, m_clientChannel), m_masterCutOff(*dot),
                 m_clientCutOff(*other));
}

template <class F>
int GetFeatureRatioElemental<F>::GetValue(double& value, const GridDot* dot,
                                          const GridDot* other) const
{
    if (!HasChannels(dot, other) || !dot->GetFeature() || !other->GetFeature())
        return ElementalUndefined(value);
    const ArrayFeature& mf = *dot->GetFeature();
    const ArrayFeature& cf = *other->GetFeature();
    // The functors are built for each call, since the base class stores the getter and the
    // channels rather than an F. The cut-offs are asked about the features here, not about the
    // single spots.
    return Ratio(value, F(m_master, m_masterChannel)(mf), F(m_client, m_clientChannel)(cf),
                 m_masterCutOff(mf), m_clientCutOff(cf));
}

double Log10::Of(double x)
{
    return std::log10(x);
}

double Log2::Of(double x)
{
    return std::log2(x);
}

// Follows the cases of Ratio on a logarithmic scale: the neutral 1 becomes 0, the limit becomes m
// and its reciprocal -m. The result is positive when the client is the stronger side.
template <class L>
int LogRatioElemental<L>::LogRatio(double& value, double a, double b, bool masterCut,
                                   bool clientCut, bool sides) const
{
    if (sides) {
        const int code = CheckElementalSides(value, a, b);
        if (code >= 0) return code;
    }
    if (masterCut && clientCut) {
        value = 0;
        return 3;
    }
    const double m = this->m_limit;
    if (!masterCut && !clientCut) {
        // No logarithm exists for such values. When sides is false this also catches a side of
        // -1e100 that no cut-off has claimed. With Log10, values 100 and 1000 pass and give 3 - 2
        // = 1.
        if (a <= 0 || b <= 0) return ElementalNotFormed(value);
        value = L::Of(b) - L::Of(a);
        return 0;
    }
    if (this->m_lower * a < b && b < this->m_upper * a) {
        // A lower bound below 0 would let a client of 0 or less through the band, so the quotient
        // is tested before its logarithm.
        if (b / a <= 0) return ElementalNotFormed(value);
        value = L::Of(b / a);
        return 0;
    }
    // Values at or below the threshold, among them a cut-off side of -1e100, skip the logarithms
    // and take the limit. With Log2 and a maximum ratio of 16, m is 4: values 10 and 80 give 3
    // with code 3, while 10 and 640 give 6 and are replaced by 4 or -4.
    if (a > 1e-10 && b > 1e-10) {
        const double d = L::Of(b) - L::Of(a);
        if (std::abs(d) < m) {
            value = d;
            return 3;
        }
    }
    value = masterCut ? m : -m;
    return 3;
}

// Forms one log ratio per replicate pair, then their mean or median. Pairs are matched by position
// in the two lists, so both features must keep their replicates in corresponding order. A finished
// walk answers code 0 even if single pairs were limited with code 3.
template <class L>
int LogRatioElemental<L>::Walk(double& value, const GridDot* dot, const GridDot* other, bool good,
                               bool median) const
{
    if (!this->HasChannels(dot, other) || !dot->GetFeature() || !other->GetFeature())
        return ElementalUndefined(value);
    const std::vector<GridDot*>& ms = dot->GetFeature()->GetRepeatDots();
    const std::vector<GridDot*>& cs = other->GetFeature()->GetRepeatDots();
    // No pair means no result. Code 2 comes with 0 here and not with 1e100, so callers must go by
    // the code.
    if (ms.empty()) {
        value = 0;
        return 2;
    }
    const size_t n = std::min(ms.size(), cs.size());
    double sum = 0;
    int32_t count = 0;
    std::vector<double> collected;
    for (size_t i = 0; i < n; ++i) {
        const GridDot& md = *ms[i];
        const GridDot& cd = *cs[i];
        if (good) {
            const bool mbad = HasElementalChannel(md, this->m_masterChannel) &&
                              md.GetValues(this->m_masterChannel).HasBadQuality();
            const bool cbad = HasElementalChannel(cd, this->m_clientChannel) &&
                              cd.GetValues(this->m_clientChannel).HasBadQuality();
            // One bad side drops the whole pair, which keeps the remaining values paired. A
            // replicate without the channel does not count as bad and goes on to the checks below.
            if (mbad || cbad) continue;
        }
        const bool cm = this->m_masterCutOff(md);
        const bool cc = this->m_clientCutOff(cd);
        if (cm && cc) {
            // The mean counts the pair with 0; the median leaves it out.
            if (!median) ++count;
            continue;
        }
        const double a = this->DotValue(md, this->m_master, this->m_masterChannel);
        const double b = this->DotValue(cd, this->m_client, this->m_clientChannel);
        // A single undefined replicate makes the whole feature undefined; it is not skipped.
        if (a >= GridDotValues::UNDEFINED || b >= GridDotValues::UNDEFINED)
            return ElementalUndefined(value);
        // Values of -1e100 go to the rule: a cut-off side of them is
        // limited like any other.
        double v = 0;
        const int code = LogRatio(v, a, b, cm, cc, false);
        // Codes 1 and 2 end the walk with the marker already in v. Codes 0 and 3 both contribute
        // their value, so limited ratios count fully.
        if (code == 1 || code == 2) {
            value = v;
            return code;
        }
        if (median)
            collected.push_back(v);
        else
            sum += v;
        ++count;
    }
    // Reached when every pair was skipped or the client has no replicates. It also protects the
    // division below and, as count equals the number of collected values for the median, the
    // access to them. If all pairs are cut on both sides, the mean is 0 with code 0 but the median
    // ends here.
    if (count == 0) {
        value = 0;
        return 2;
    }
    if (!median) {
        // Ratios of 1 and 2 with one doubly cut pair give 3 / 3 = 1; the median of the same pairs
        // is 1.5.
        value = sum / count;
        return 0;
    }
    const size_t k = collected.size() / 2;
    // Puts the element of rank k in place with nothing larger before it, without a full sort. For
    // an even number the lower middle value is then the largest of the front part: 4, 1, 3, 2
    // gives k = 2, value 3, front maximum 2 and the median 2.5.
    std::nth_element(collected.begin(), collected.begin() + std::ptrdiff_t(k), collected.end());
    value = collected[k];
    if (collected.size() % 2 == 0)
        value =
            (value + *std::max_element(collected.begin(), collected.begin() + std::ptrdiff_t(k))) /
            2;
    return 0;
}

template <class L>
int GetLogRatioDotElemental<L>::GetValue(double& value, const GridDot* dot,
                                         const GridDot* other) const
{
    if (!this->HasChannels(dot, other)) return ElementalUndefined(value);
    // The sides argument keeps its default of true, so for single spots a value of -1e100 answers
    // code 1 even when its side is cut off, unlike in Walk.
    return this->LogRatio(value, this->DotValue(*dot, this->m_master, this->m_masterChannel),
                          this->DotValue(*other, this->m_client, this->m_clientChannel),
                          this->m_masterCutOff(*dot), this->m_clientCutOff(*other));
}

// This getter and the next two differ only in the flags they pass, so pairing and skipping rules
// belong in Walk. The median does not look at quality.
template <class L>
int GetLogRatioFeatureMeanElemental<L>::GetValue(double& value, const GridDot* dot,
                                                 const GridDot* other) const
{
    return this->Walk(value, dot, other, false, false);
}

template <class L>
int GetLogRatioFeatureMeanGoodElemental<L>::GetValue(double& value, const GridDot* dot,
                                                     const GridDot* other) const
{
    return this->Walk(value, dot, other, true, false);
}

template <class L>
int GetLogRatioFeatureMedianElemental<L>::GetValue(double& value, const GridDot* dot,
                                                   const GridDot* other) const
{
    return this->Walk(value, dot, other, false, true);
}

// The template bodies stand in this file only, so these lines make them available to code
// elsewhere. A new functor or logarithm needs its own lines here, or its users fail to link.
template class GetFeatureElemental<GetFeatureMeanValue>;
template class GetFeatureElemental<GetFeatureMeanGoodValue>;
template class GetFeatureElemental<GetFeatureMedianValue>;
template class GetFeatureOperateElemental<GetFeatureMeanValue>;
template class GetFeatureOperateElemental<GetFeatureMeanGoodValue>;
template class GetFeatureOperateElemental<GetFeatureMedianValue>;
template class GetFeatureRatioElemental<GetFeatureMeanValue>;
template class GetFeatureRatioElemental<GetFeatureMeanGoodValue>;
template class GetFeatureRatioElemental<GetFeatureMedianValue>;
template class LogRatioElemental<Log10>;
template class LogRatioElemental<Log2>;
template class GetLogRatioDotElemental<Log10>;
template class GetLogRatioDotElemental<Log2>;
template class GetLogRatioFeatureMeanElemental<Log10>;
template class GetLogRatioFeatureMeanElemental<Log2>;
template class GetLogRatioFeatureMeanGoodElemental<Log10>;
template class GetLogRatioFeatureMeanGoodElemental<Log2>;
template class GetLogRatioFeatureMedianElemental<Log10>;
template class GetLogRatioFeatureMedianElemental<Log2>;

// ---------------------------------------------------------------------------
// Quality

GetElementalQuality::~GetElementalQuality() = default;

bool GetElementalQuality::HasBadQuality(const GridDot*, const GridDot*) const
{
    return false;
}

// A missing spot or channel answers false, so false does not promise that there is a value; the
// code of GetValue tells that.
bool GetDotElementalQuality::HasBadQuality(const GridDot* dot, const GridDot*) const
{
    return dot && HasElementalChannel(*dot, m_channel) && dot->GetValues(m_channel).HasBadQuality();
}

bool GetRatioElementalQuality::HasBadQuality(const GridDot* dot, const GridDot* other) const
{
    // With only one spot there is no pair to judge, and the answer is false even if that spot is
    // bad.
    if (!dot || !other) return false;
    return (HasElementalChannel(*dot, m_master) && dot->GetValues(m_master).HasBadQuality()) ||
           (HasElementalChannel(*other, m_client) && other->GetValues(m_client).HasBadQuality());
}
