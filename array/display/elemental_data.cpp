/*
 * Turns the settings of one display into value getters, colour getters, scale descriptions and
 * three parallel threshold tables. Statistics come in through SetDataStatisticInfo, which rebuilds
 * the tables or only renews their top entries; without a minimum below 1e100 the colour getter
 * builders return the invalid colour. InitColors ties the colour table and the selected threshold
 * table to one count, so it has to run again after the elemental settings change. Ratios use two
 * scales: thresholds, minimum and maximum are plain ratios, while mean and deviation belong to
 * decimal logarithms, and each builder pairs its getter with the scale it needs.
 */
#include "array/display/elemental_data.h"

#include "array/grid/grid_dot.h"
#include "base/geometry/statistic_info.h"
#include "base/persist/load_list.h"

#include <cmath>

ElementalData::ElementalData()
    : m_elemental(SV::String("ElementalParameter"), -1, ElementalParameter::COUNT),
      m_statistic(SV::String(), -1, ElementalStatisticData::COUNT),
      m_ratio(SV::String("RatioParameter"), -1, ElementalRatioParameter::COUNT), m_scatter(-1),
      m_unit(SV::String(), 0, 0, 0)
{
    // Runs in the body because it reads the count and operation from m_elemental. The defaults,
    // operation 4 and 3 colours, give the table 10, 8, 12.
    InitColors();
}

// The base is built afresh, not moved. The source loses its getters and its colour table but keeps
// m_selected, so its colours can't be used again before InitColors.
ElementalData::ElementalData(ElementalData&& o) noexcept
    : XLoadData(), m_value(std::move(o.m_value)), m_feature(std::move(o.m_feature)),
      m_third(std::move(o.m_third)), m_exclude(o.m_exclude),
      m_masterCutOff(std::move(o.m_masterCutOff)), m_clientCutOff(std::move(o.m_clientCutOff)),
      m_elemental(std::move(o.m_elemental)), m_statistic(std::move(o.m_statistic)),
      m_ratio(std::move(o.m_ratio)), m_scatter(std::move(o.m_scatter)), m_maxLevel(o.m_maxLevel),
      m_unit(o.m_unit), m_title(o.m_title), m_colors(std::move(o.m_colors)),
      m_thresholds3(o.m_thresholds3), m_thresholds5(o.m_thresholds5),
      m_thresholds7(o.m_thresholds7), m_selected(o.m_selected)
{
}

ElementalData& ElementalData::operator=(ElementalData&& o) noexcept
{
    // Without this test a self-move could empty the getters and the colour table.
    if (this == &o) return *this;
    m_value = std::move(o.m_value);
    m_feature = std::move(o.m_feature);
    m_third = std::move(o.m_third);
    m_exclude = o.m_exclude;
    m_masterCutOff = std::move(o.m_masterCutOff);
    m_clientCutOff = std::move(o.m_clientCutOff);
    m_elemental = std::move(o.m_elemental);
    m_statistic = std::move(o.m_statistic);
    m_ratio = std::move(o.m_ratio);
    m_scatter = std::move(o.m_scatter);
    m_maxLevel = o.m_maxLevel;
    m_unit = o.m_unit;
    m_title = o.m_title;
    m_colors = std::move(o.m_colors);
    m_thresholds3 = o.m_thresholds3;
    m_thresholds5 = o.m_thresholds5;
    m_thresholds7 = o.m_thresholds7;
    m_selected = o.m_selected;
    return *this;
}

ElementalData::~ElementalData() = default;

// The getters are snapshots of the settings at this call. Later changes of operation, channel or
// cut-offs reach m_value, m_feature and the title only through another call.
void ElementalData::InitElemental(const DataUnit& unit, bool build)
{
    if (build) {
        m_value = BuildGetElementalValue(0);
        m_feature = BuildGetElementalValue(GetElementalValue::FEATURE_MEAN_GOOD);
    } else {
        m_value.reset();
        m_feature.reset();
    }
    const short op = m_elemental.GetOperation();
    const SV::String kind = GetElementalValue::GetElementalString(m_elemental.GetElemental());
    m_title = op != 0 ? GetElemental::GetOperationString(op) + " " + kind : kind;
    m_unit = unit;
}

std::shared_ptr<GetElementalValue> ElementalData::BuildGetElementalValue(short flags) const
{
    // The flags are OR-ed onto the stored kind, so 0x800 on kind 3 asks for 0x803; a flag already
    // stored can't be switched off here.
    const short k = GetElemental(flags);
    const short op = m_elemental.GetOperation();
    // Operation 0 shows a single value and takes its channel from the elemental settings; the
    // other operations take two channels from the ratio settings.
    if (op == 0) return GetElementalValue::CreateDotElemental(k, m_elemental.GetChannel());
    // Only these three ratio operations use the cut-offs of both channels. The rest combine the
    // two values without them.
    if (op == 4 || op == 0x104 || op == 0x204)
        return GetElementalValue::CreateRatioElemental(k, op, m_ratio.GetMasterIndex(),
                                                       m_ratio.GetClientIndex(), m_masterCutOff,
                                                       m_clientCutOff, m_ratio);
    return GetElementalValue::CreateOperationElemental(k, op, m_ratio.GetMasterIndex(),
                                                       m_ratio.GetClientIndex());
}

// Gives the values on the scale on which mean and deviation are meant. It differs from
// BuildGetElementalValue for ratios and products, where it delivers logarithms, so the two getters
// must not be exchanged when colouring by deviations.
std::shared_ptr<GetElementalValue> ElementalData::BuildGetStatisticValue(short flags) const
{
    const short k = GetElemental(flags);
    const short op = m_elemental.GetOperation();
    const short master = m_ratio.GetMasterIndex();
    const short client = m_ratio.GetClientIndex();
    switch (op) {
    case 0:
        return GetElementalValue::CreateDotElemental(k, m_elemental.GetChannel());
    case 4:
        // Statistics of ratios are taken on their decimal logarithm.
        return GetElementalValue::CreateRatioElemental(k, 0x104, master, client, m_masterCutOff,
                                                       m_clientCutOff, m_ratio);
    case 3:
        // Likewise the product on its decimal logarithm, on the channels of
        // the displayed product.
        return GetElementalValue::CreateOperationElemental(k, &GetElemental::LogProduct, master,
                                                           client);
    default:
        return GetElementalValue::CreateRatioElemental(k, op, master, client, m_masterCutOff,
                                                       m_clientCutOff, m_ratio);
    }
}

std::shared_ptr<GetElementalQuality> ElementalData::BuildGetElementalQuality() const
{
    // A comparison depends on the quality of both spots, hence master and client index; a single
    // value depends on one channel only.
    if (m_elemental.GetOperation() != 0)
        return std::make_shared<GetRatioElementalQuality>(m_ratio.GetMasterIndex(),
                                                          m_ratio.GetClientIndex());
    return std::make_shared<GetDotElementalQuality>(m_elemental.GetChannel());
}

SV::String ElementalData::GetDotDataString(const GridDot* dot) const
{
    if (!m_value || !dot) return SV::String();
    // Preset so that a defined "undefined" value is formatted if the getter leaves v untouched.
    double v = GridDotValues::UNDEFINED;
    m_value->GetValue(v, dot, dot->GetCompareDot());
    return m_unit.GetValueString(v, true, true);
}

SV::String ElementalData::GetFeatureDataString(const GridDot* dot) const
{
    if (!m_feature || !dot) return SV::String();
    double v = GridDotValues::UNDEFINED;
    m_feature->GetValue(v, dot, dot->GetCompareDot());
    return m_unit.GetValueString(v, true, true);
}

SV::String ElementalData::GetMeanDataString() const
{
    return m_unit.GetValueString(m_statistic.GetMean(), true, true);
}

SV::String ElementalData::GetSDDataString() const
{
    return m_unit.GetValueString(m_statistic.GetDeviation(), true, true);
}

// Colour table, selected count, statistics, cut-offs, unit and getters stay as they were. If the
// imported colour count or operation differs, InitColors or InitData must follow, and
// InitElemental for getters and title.
void ElementalData::ImportData(const ElementalData& o)
{
    m_elemental = o.m_elemental;
    m_scatter = o.m_scatter;
    m_ratio = o.m_ratio;
    m_exclude = o.m_exclude;
    m_thresholds3 = o.m_thresholds3;
    m_thresholds5 = o.m_thresholds5;
    m_thresholds7 = o.m_thresholds7;
}

void ElementalData::SetDataStatisticInfo(const SimpleStatisticInfo& info, bool thresholds)
{
    const int32_t n = info.Count();
    // The count is tested first to avoid a division by zero when no spot contributed.
    m_statistic.SetMean(n > 0 ? info.GetData().sum / n : 0.0);
    m_statistic.SetDeviation(info.GetStdDev());
    if (n == 0) {
        m_statistic.SetMax(0);
        // The minimum of 1e100 marks missing statistics: IsValid becomes false, and a maximum
        // below the minimum sends DefaultThresholds to the maximum level.
        m_statistic.SetMin(1e100);
        m_statistic.SetMinAboveNull(1e-10);
    } else {
        const short op = m_elemental.GetOperation();
        double max = info.GetMax(), min = info.GetMin();
        if (op == 4) {
            // A ratio limit above 1 replaces the measured range by one symmetric around 1 on a
            // logarithmic scale: the default 100 gives 0.01 to 100. A limit of 1 or less keeps the
            // measured range.
            if (m_ratio.GetMaxRatio() > 1) {
                max = m_ratio.GetMaxRatio();
                min = 1 / max;
            }
        } else if (op == 2) {
            // Operation 2 gets a range symmetric around zero, so that zero lies in the middle of
            // the scale: values from -3 to 5 give -5 to 5.
            const double hi = std::max(-info.GetMin(), info.GetMax());
            const double lo = std::min(-info.GetMax(), info.GetMin());
            max = hi;
            min = lo;
        }
        m_statistic.SetMax(max);
        m_statistic.SetMin(min);
        m_statistic.SetMinAboveNull(info.GetMinAboveNull());
    }
    if (thresholds) {
        DefaultThresholds();
    } else {
        // Keeps the inner thresholds and renews only the last entry of each table, the top of the
        // scale. All three tables are updated, not just the selected one, so a later change of the
        // colour count finds a current top.
        const bool limited = m_elemental.GetOperation() == 4 && m_ratio.GetMaxRatio() > 1;
        const double top = limited ? m_ratio.GetMaxRatio() : m_statistic.GetMax();
        m_thresholds3[2] = top;
        m_thresholds5[4] = top;
        m_thresholds7[6] = top;
    }
}

// Chooses thresholds placed symmetrically around ratio 1. o is the natural logarithm of the
// largest factor away from 1, taken from the limit or else from the larger of the maximum and the
// reciprocal of the smallest positive value: maximum 3 and smallest 0.2 give ln 5.
void ElementalData::RatioThresholds()
{
    const double max = m_statistic.GetMax();
    const double limit = m_ratio.GetMaxRatio();
    double o = 0;
    if (limit > 1) {
        o = std::log(limit);
    } else {
        const double mab = m_statistic.GetMinAboveNull();
        bool any = false;
        // Values up to 1e-10 are left out because their logarithm would be meaningless or
        // infinite.
        if (max > 1e-10) {
            o = std::log(max);
            any = true;
        }
        if (mab > 1e-10) o = any ? std::max(o, -std::log(mab)) : -std::log(mab);
    }
    const double ln2 = std::log(2.0), ln3 = std::log(3.0), ln4 = std::log(4.0), ln8 = std::log(8.0);
    // The list must hold n-1 values; the last place belongs to the maximum.
    auto fill = [&](double* t, int n, std::initializer_list<double> v) {
        int i = 0;
        for (double x : v)
            t[i++] = x;
        t[n - 1] = max;
    };
    // Places the inner thresholds at fractions of the logarithmic range. With limit 1.5, o is
    // about 0.405 and the three-colour table becomes about 0.875, 1.143 and the maximum.
    auto exps = [&](double* t, int n, std::initializer_list<double> ks) {
        int i = 0;
        for (double k : ks)
            t[i++] = std::exp(k * o);
        t[n - 1] = max;
    };
    double* t3 = m_thresholds3.data();
    double* t5 = m_thresholds5.data();
    double* t7 = m_thresholds7.data();
    // No spread around 1, for example when all ratios are exactly 1: every entry gets the maximum.
    if (o <= 0) {
        m_thresholds3.fill(max);
        m_thresholds5.fill(max);
        m_thresholds7.fill(max);
        return;
    }
    // Round ratios are used only where the range reaches beyond the outermost of them. For limit
    // 100 the five-colour table is 0.25, 0.5, 2, 4, 100. Narrower ranges fall back to finer ratios
    // or to exps, so that thresholds stay inside the range.
    if (o > ln2)
        fill(t3, 3, {0.5, 2});
    else
        exps(t3, 3, {-0.33, 0.33});
    if (o > ln4)
        fill(t5, 5, {0.25, 0.5, 2, 4});
    else if (o > ln3)
        fill(t5, 5, {0.3333, 0.5, 2, 3});
    else if (o > ln2)
        fill(t5, 5, {0.5, 0.6667, 1.5, 2});
    else
        exps(t5, 5, {-0.75, -0.25, 0.25, 0.75});
    if (o > ln8)
        fill(t7, 7, {0.125, 0.25, 0.5, 2, 4, 8});
    else if (o > ln4)
        fill(t7, 7, {0.25, 0.33, 0.5, 2, 3, 4});
    else
        exps(t7, 7, {-0.625, -0.375, -0.125, 0.125, 0.375, 0.625});
}

void ElementalData::DefaultThresholds()
{
    if (m_elemental.GetOperation() == 4) {
        RatioThresholds();
        return;
    }
    const double max = m_statistic.GetMax(), min = m_statistic.GetMin();
    const bool product = m_elemental.GetOperation() == 3;
    // A maximum below the minimum means no statistics. With no positive maximum level either, the
    // tables are zeroed, which InitData reports as false.
    if (max < min && !(m_maxLevel > 0)) {
        m_thresholds3.fill(0);
        m_thresholds5.fill(0);
        m_thresholds7.fill(0);
        return;
    }
    // Writes n ascending steps, the last one being the top of the range. Products are divided
    // evenly in the logarithm, so 1 to 1000 gives 10, 100, 1000 for n = 3; other values are
    // divided linearly, so 0 to 300 gives 100, 200, 300. A product minimum of 1e-10 or less also
    // falls back to linear steps, since its logarithm is unusable.
    auto steps = [&](double* t, int n) {
        for (int i = 1; i <= n; ++i) {
            double v;
            if (product && max > min && min > 1e-10)
                v = std::exp(std::log(min) + i * (std::log(max) - std::log(min)) / n);
            else if (max > min)
                v = min + i * (max - min) / n;
            else if (max < min)
                v = i * m_maxLevel / n;
            else
                v = max;
            t[i - 1] = v;
        }
    };
    steps(m_thresholds3.data(), 3);
    steps(m_thresholds5.data(), 5);
    steps(m_thresholds7.data(), 7);
}

void ElementalData::InitColors()
{
    short n = m_elemental.GetNumColors();
    if (n != 3 && n != 5 && n != 7) {
        n = 3;
        // The corrected count is written back, so the settings agree with the table and the
        // corrected value is what gets stored.
        m_elemental.SetNumColors(n);
    }
    // The first colour depends on whether two channels are compared, so a change of operation also
    // requires a new call. The seven-colour table holds both 9 and 10 and only swaps them.
    const uint16_t f = m_elemental.GetOperation() != 0 ? 10 : 9;
    const uint16_t s = f == 10 ? 9 : 10;
    if (n == 3)
        m_colors = {f, 8, 12};
    else if (n == 5)
        m_colors = {f, 11, 8, 14, 12};
    else
        m_colors = {f, s, 11, 8, 14, 13, 12};
    // Must always equal the size of m_colors: the colour builders pass the size of one together
    // with the thresholds chosen by the other.
    m_selected = n;
}

bool ElementalData::InitData(int check)
{
    // Runs whatever check says; check only affects the result.
    InitColors();
    return check && m_thresholds3[2] != 0 && m_thresholds5[4] != 0 && m_thresholds7[6] != 0;
}

// The pointer leads into this object's own table of 3, 5 or 7 entries. It follows later threshold
// changes, but after a change of the count it still leads to the old table.
const double* ElementalData::GetThresholds() const
{
    return m_selected == 7   ? m_thresholds7.data()
           : m_selected == 5 ? m_thresholds5.data()
                             : m_thresholds3.data();
}

double* ElementalData::SelectedThresholds()
{
    return const_cast<double*>(GetThresholds());
}

bool ElementalData::SetThreshold(short i, double x)
{
    const int n = m_selected;
    // The last entry is the top of the scale and can't be set here: with 5 colours i runs from 0
    // to 3. Equality with a neighbour is allowed.
    if (i < 0 || i > n - 2) return false;
    double* t = SelectedThresholds();
    if (i > 0 && x < t[i - 1]) return false;
    if (i < n - 2 && x > t[i + 1]) return false;
    if (x == t[i]) return false;
    t[i] = x;
    return true;
}

double ElementalData::Step() const
{
    // "PitchSD" counts tenths, so the default 30 makes a step of three deviations. For ratios the
    // step is in decimal logarithms.
    return m_statistic.GetDeviation() * m_elemental.GetPitchSD() / 10.0;
}

double ElementalData::GetLowerDataThreshold() const
{
    if (m_elemental.GetMethod() == 0) return GetThresholds()[0];
    // Number of colour steps on each side of the mean: 1, 2 or 3 for 3, 5 or 7 colours. With 5
    // colours, mean 100, deviation 10 and pitch 30 the lower limit is 100 - 60 = 40.
    const int half = (m_selected - 1) / 2;
    const double v = m_statistic.GetMean() -
                     m_elemental.GetPitchSD() * (half * m_statistic.GetDeviation()) / 10.0;
    // A ratio's mean and deviation are logarithmic, so the limit is converted back to a plain
    // ratio.
    return m_elemental.GetOperation() == 4 ? ElementalColorInfo::Power(v) : v;
}

double ElementalData::GetUpperDataThreshold() const
{
    // Index n-2 is the highest inner threshold; n-1 would be the top of the scale.
    if (m_elemental.GetMethod() == 0) return GetThresholds()[m_selected - 2];
    const int half = (m_selected - 1) / 2;
    const double v = m_statistic.GetMean() +
                     m_elemental.GetPitchSD() * (half * m_statistic.GetDeviation()) / 10.0;
    return m_elemental.GetOperation() == 4 ? ElementalColorInfo::Power(v) : v;
}

// Thresholds, minimum and maximum are on the scale of the displayed values, so methods 0 and 2 use
// the plain value getter. Any other method colours by mean and step and therefore needs the
// statistic getter.
std::shared_ptr<GetElementalColor> ElementalData::BuildGetElementalColor(short flags) const
{
    if (!IsValid()) return std::make_shared<InvalidElementalColor>();
    const short n = short(m_colors.size());
    switch (m_elemental.GetMethod()) {
    case 0:
        return std::make_shared<ThresholdElementalColor>(BuildGetElementalValue(flags),
                                                         GetThresholds(), m_colors.data(), n);
    case 2:
        return std::make_shared<ContinuousElementalColor>(BuildGetElementalValue(flags),
                                                          m_statistic.GetMin(),
                                                          m_statistic.GetMax(), m_colors.data(), n);
    default:
        return std::make_shared<StatisticElementalColor>(
            BuildGetStatisticValue(flags), m_statistic.GetMean(), Step(), m_colors.data(), n);
    }
}

// Here the statistic getter serves every method. For ratios it delivers logarithms while
// thresholds and limits remain plain ratios, which is why the log ratio colours are chosen. An
// unknown method gives null, unlike in BuildGetElementalColor.
std::shared_ptr<GetElementalColor> ElementalData::BuildGetStatisticColor(short flags) const
{
    if (!IsValid()) return std::make_shared<InvalidElementalColor>();
    auto getter = BuildGetStatisticValue(flags);
    const short n = short(m_colors.size());
    const short method = m_elemental.GetMethod();
    const bool ratio = m_elemental.GetOperation() == 4;
    if (method == 1)
        return std::make_shared<StatisticElementalColor>(getter, m_statistic.GetMean(), Step(),
                                                         m_colors.data(), n);
    if (method == 0) {
        if (ratio)
            return std::make_shared<ThresholdLogRatioColor>(getter, GetThresholds(),
                                                            m_colors.data(), n);
        return std::make_shared<ThresholdElementalColor>(getter, GetThresholds(), m_colors.data(),
                                                         n);
    }
    if (method == 2) {
        if (ratio)
            return std::make_shared<ContinuousLogRatioColor>(
                getter, m_statistic.GetMin(), m_statistic.GetMax(), m_colors.data(), n);
        return std::make_shared<ContinuousElementalColor>(getter, m_statistic.GetMin(),
                                                          m_statistic.GetMax(), m_colors.data(), n);
    }
    return nullptr;
}

// Returns null for the continuous scale and for unknown methods, so callers must test the result.
// Validity is not checked: without statistics the minimum passed on is 1e100.
std::shared_ptr<ElementalColorInfo> ElementalData::BuildElementalColorInfo() const
{
    const int n = int(m_colors.size());
    const bool ratio = m_elemental.GetOperation() == 4;
    const double min = m_statistic.GetMin(), max = m_statistic.GetMax();
    const double mean = m_statistic.GetMean();
    switch (m_elemental.GetMethod()) {
    case 0:
        if (ratio)
            return std::make_shared<ElementalRatioDataColorInfo>(m_colors.data(), n, min, max, mean,
                                                                 GetThresholds());
        return std::make_shared<ElementalDataColorInfo>(m_colors.data(), n, min, max, mean,
                                                        GetThresholds());
    case 1:
        if (ratio)
            return std::make_shared<ElementalRatioSDColorInfo>(m_colors.data(), n, min, max, mean,
                                                               Step());
        return std::make_shared<ElementalSDColorInfo>(m_colors.data(), n, min, max, mean, Step());
    default:
        return nullptr;
    }
}

void ElementalData::Registrate(XLoadList* list, short mode, void*)
{
    m_elemental.Registrate(-1, list, mode);
    // Must come before the ratio settings are registered: an item missing from the data then
    // leaves 0 in place of the constructor's default 1.
    if (mode == 0) m_ratio.SetCutOffMethod(0);
    m_ratio.Registrate(-1, list, mode);
    m_scatter.Registrate(50, list, mode);
    list->Registrate(9, m_thresholds3.data(), 3);
    list->Registrate(10, m_thresholds5.data(), 5);
    list->Registrate(11, m_thresholds7.data(), 7);
    list->Registrate(15, &m_maxLevel);
    list->Registrate(18, &m_exclude);
    // The colour count is known only once reading has finished, so the table is rebuilt in the
    // notification. The link holds this object's address, so the object must neither move nor end
    // before it is called.
    if (mode == 0)
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList*, short, void*) { InitColors(); }));
}
