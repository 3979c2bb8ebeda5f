/*
 * Gives the schematic display its three kinds of data: one array alone, a master with a client
 * array on a slide, and a master compared with a client. Each kind hands RunUpdate its own set of
 * steps, gathers a statistic by walking the spots with a visitor, and derives the unit in which
 * the values are shown. The walks and the units work on the shared members m_master, m_client and
 * m_elemental. In the comparison the unit for operation 3 is computed from the stored statistic,
 * so the statistic has to be there first.
 */
#include "modules/array-analysis/elemental_kinds.h"

#include "array/display/elemental_value.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_filter.h"
#include "framework/data/x_data.h"
#include "image/display/activity_look_up.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/array-analysis/analysis_module.h"

#include <algorithm>
#include <cmath>

namespace {

// A spot is left out for its type marks, or for a bad quality in any
// channel when the filter's quality byte is set.
bool Excluded(const GridDot& dot, uint16_t types, uint16_t quality)
{
    return GridDotFilter(types, short(quality)).ExcludeDot(dot);
}

// Adds the spot's value only when the getter returns code 0; with any other code the statistic
// stays untouched and the caller must not count the spot. The companion is null in the walk over a
// single array.
bool AddValue(const GetElementalValue& getter, const GridDot& dot, const GridDot* companion,
              SimpleStatisticInfo& statistic)
{
    double v = 0;
    if (getter.GetValue(v, &dot, companion) != 0) return false;
    statistic.AddDataValue(v);
    return true;
}

// The view's pixel size and rotation from the image part of that id, and
// the maximum level: a grey image's the maximum of its activity look-up
// (with its pixels only), a multi-channel image's the largest maximum
// activity of its channels (they may differ; the common one is the first
// channel's), the common one without channels.
void TakeImageView(ElementalDocData& part, XData& data, short xid)
{
    // A part that is missing or is not an output view gives null here, and the pixel size,
    // rotation and maximum level then keep their present values.
    auto* image = dynamic_cast<OutputView*>(data.GetDocData(xid));
    if (!image) return;
    part.GetOutput().SetPixelSize(image->GetOutput().GetPixelSize());
    part.GetOutput().SetRotOp(image->GetRotOp());
    if (auto* grey = dynamic_cast<GrayScaleImage*>(image)) {
        if (const auto raw = grey->GetImageRawData())
            part.GetElementalData().SetMaxLevel(raw->GetActivityLookUp().GetMaxValue());
    } else if (auto* multi = dynamic_cast<MultiGrayScaleImage*>(image)) {
        // The smaller of the two counts bounds the loop, so an index is valid for both the
        // channels and their parameters: 4 channels with 3 parameters read only 0 to 2.
        const uint32_t channels = std::min<uint32_t>(
            multi->GetChannelCount(), uint32_t(multi->GetChannelParameterCollection().GetCount()));
        // With channels the search starts at 0, so the level can't fall below 0; channel maxima of
        // 1000 and 65535 give 65535. Without channels the loop doesn't run and the common
        // parameter's maximum stands.
        double level = channels > 0 ? 0.0 : multi->GetCommonParameter().GetMaxActivity();
        for (uint32_t i = 0; i < channels; ++i)
            level = std::max(level, multi->GetChannelParameter(i).GetMaxActivity());
        part.GetElementalData().SetMaxLevel(level);
    }
}

// The kinds with two arrays ask this of both master and client before a paired walk, since an
// empty partner would leave nothing to pair.
bool HasSpots(const GridArray& array)
{
    return array.TotalCount(3) > 0;
}

} // namespace

// ------------------------------------------------------------- visitors

CalcArrayElementalStatisticVisitor::CalcArrayElementalStatisticVisitor(
    std::shared_ptr<GetElementalValue> getter, const GridDotFilter& filter)
    : m_getter(std::move(getter)), m_types(filter.GetExcludeDotTypes()),
      m_quality(filter.GetExcludeDotQuality())
{
}

// Returns 1 for a spot whose value went into the statistic and 0 for one passed over, so m_count
// stays in step with the values added. Without a getter nothing is counted and the statistic keeps
// its initial state.
int32_t CalcArrayElementalStatisticVisitor::VisitDot(const GridDot& dot)
{
    if (!m_getter || Excluded(dot, m_types, m_quality)) return 0;
    if (!AddValue(*m_getter, dot, nullptr, m_statistic)) return 0;
    ++m_count;
    return 1;
}

CalcSlideElementalStatisticVisitor::CalcSlideElementalStatisticVisitor(
    std::shared_ptr<GetElementalValue> getter, const GridDotFilter& filter)
    : m_getter(std::move(getter)), m_types(filter.GetExcludeDotTypes()),
      m_quality(filter.GetExcludeDotQuality())
{
}

// A pair is dropped when either spot is excluded. A missing companion does not exclude the pair:
// the getter receives the null pointer and decides through its return code whether there is a
// value.
int32_t CalcSlideElementalStatisticVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    if (!m_getter || Excluded(dot, m_types, m_quality)) return 0;
    if (companion && Excluded(*companion, m_types, m_quality)) return 0;
    if (!AddValue(*m_getter, dot, companion, m_statistic)) return 0;
    ++m_count;
    return 1;
}

// ------------------------------------------------------------- filter

namespace {

// The single array runs with the default steps, so changing a default of UpdateSteps changes this
// kind directly, and the other two wherever they don't set that field themselves.
ElementalDocData::UpdateSteps FilterSteps()
{
    return ElementalDocData::UpdateSteps();
}

ElementalDocData::UpdateSteps SlideSteps()
{
    ElementalDocData::UpdateSteps steps;
    steps.layoutSets = ElementalDocData::UPDATE_STATISTIC;
    steps.layoutWithoutGrid = true;
    steps.copy = ElementalDocData::UpdateSteps::Copy::MasterAndClient;
    steps.unitAfterStatistic = true;
    steps.scatter = true;
    steps.broadcastOptional = true;
    steps.zoom = false;
    return steps;
}

ElementalDocData::UpdateSteps CompareSteps()
{
    ElementalDocData::UpdateSteps steps;
    steps.layoutSets = ElementalDocData::UPDATE_STATISTIC;
    steps.layoutMaster = true;
    steps.rotationFromCompare = true;
    steps.copy = ElementalDocData::UpdateSteps::Copy::None;
    steps.ratio = false;
    steps.resolution = false;
    // InitElementalUnit reads the maximum and mean of the statistic for operation 3; a unit built
    // before the statistic would be scaled by outdated values.
    steps.unitAfterStatistic = true;
    steps.thresholdsOnCompare = true;
    steps.broadcastOptional = true;
    steps.zoom = false;
    return steps;
}

} // namespace

ArrayElementalDocData::ArrayElementalDocData(ElementalDoc* document, short xid, XData* data)
    : ElementalDocData(document, xid, data)
{
    // The parameter is fetched, changed and set back as a whole; without the last call the change
    // would stay in the local variable. Operation 0 is the only one this kind keeps, and
    // InitElementalUnit restores it if another has been set since.
    ElementalParameter elemental = m_elemental.GetElementalParameter();
    elemental.SetOperation(0);
    m_elemental.SetElementalParameter(elemental);
}

ArrayElementalDocData::~ArrayElementalDocData() = default;

void ArrayElementalDocData::UpdateData(uint32_t flags)
{
    RunUpdate(flags, FilterSteps());
}

void ArrayElementalDocData::CalcStatistic(bool thresholds)
{
    // This kind takes its getter from BuildGetElementalValue, while the two paired kinds use
    // BuildGetStatisticValue. The result is stored even when no spot was counted, so an earlier
    // statistic does not survive.
    CalcArrayElementalStatisticVisitor visitor(m_elemental.BuildGetElementalValue(0),
                                               m_elemental.GetExcludeDots());
    m_master.Accept(visitor);
    m_elemental.SetDataStatisticInfo(visitor.GetStatistic(), thresholds);
}

void ArrayElementalDocData::InitElementalUnit()
{
    ElementalParameter elemental = m_elemental.GetElementalParameter();
    bool changed = false;
    if (elemental.GetOperation() != 0) {
        elemental.SetOperation(0);
        changed = true;
    }
    // Channels count from 0, so channel 2 of an array with 2 channels is already out of range and
    // falls back to 0. This must precede BuildUnit, which uses the corrected parameter.
    if (elemental.GetChannel() >= m_master.GetChannels()) {
        elemental.SetChannel(0);
        changed = true;
    }
    if (changed) m_elemental.SetElementalParameter(elemental);
    const DataUnit unit = GetElementalValue::BuildUnit(
        elemental.GetElemental(), m_master.GetDataUnit(), m_master.GetResUnit());
    m_elemental.InitElemental(unit, true);
}

void ArrayElementalDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    TakeImageView(*this, data, ArrayAnalysis::XID_GREY_IMAGE);
    // Set before the base class runs, so that its InitData already finds the update pending; the
    // image's view is taken over earlier for the same reason.
    if (int(access) == 1 || int(access) == 6) SetPending(UPDATE_KEEP_THRESHOLDS);
    ElementalDocData::InitData(data, access);
}

// ------------------------------------------------------------- slide

SlideElementalDocData::SlideElementalDocData(ElementalDoc* document, short xid, XData* data)
    : ElementalDocData(document, xid, data)
{
}

SlideElementalDocData::~SlideElementalDocData() = default;

void SlideElementalDocData::UpdateData(uint32_t flags)
{
    RunUpdate(flags, SlideSteps());
}

void SlideElementalDocData::CalcStatistic(bool thresholds)
{
    CalcSlideElementalStatisticVisitor visitor(m_elemental.BuildGetStatisticValue(0),
                                               m_elemental.GetExcludeDots());
    // When either array has no spots the walk is left out, and the visitor's untouched statistic
    // replaces the stored one below.
    if (HasSpots(m_master) && HasSpots(m_client)) m_master.Accept(visitor, &m_client);
    m_elemental.SetDataStatisticInfo(visitor.GetStatistic(), thresholds);
}

// The operation is tested before the kind, so operations 4 and 516 settle the unit whatever the
// kind is: kind 5 gets its "%" only under other operations. The value range comes from the master
// alone.
void SlideElementalDocData::InitElementalUnit()
{
    const DataUnit& master = m_master.GetDataUnit();
    const DataUnit& client = m_client.GetDataUnit();
    const short kind = m_elemental.GetElementalParameter().GetElemental();
    const short operation = m_elemental.GetOperation();
    DataUnit unit(SV::String(), 0, master.GetMaxData(), master.GetMinData());
    unit.SetFactor(1.0);
    if (operation == 4) {
        // One digit more than the finer of the two arrays: 0 and 1 digits give 2.
        unit.SetDigits(short(std::max(master.GetDigits(), client.GetDigits()) + 1));
    } else if (operation == 516) {
        unit.SetDigits(3);
    } else if (kind == 2 || kind == 3) {
        unit.SetUnitString(master.GetUnitString() + SV::String("/") +
                           m_master.GetResUnit().GetUnitString(true));
        unit.SetDigits(short(master.GetDigits() + 1));
        const double area = m_master.GetResUnit().GetAreaFactor();
        // Scales to a value per area: an area factor of 4 gives 0.25. A factor that is not
        // positive gives 1, which avoids dividing by zero.
        unit.SetFactor(area > 0 ? 1.0 / area : 1.0);
    } else if (kind == 4 || kind == 12) {
        unit.SetDigits(4);
    } else if (kind == 5) {
        unit.SetUnitString(SV::String("%"));
        unit.SetDigits(1);
    } else {
        unit.SetUnitString(master.GetUnitString());
        unit.SetDigits(short(master.GetDigits() + 1));
    }
    m_elemental.InitElemental(unit, HasSpots(m_master) && HasSpots(m_client));
}

void SlideElementalDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    TakeImageView(*this, data, ArrayAnalysis::XID_MULTI_CHANNEL);
    if (int(access) == 1 || int(access) == 6) SetPending(UPDATE_KEEP_THRESHOLDS);
    ElementalDocData::InitData(data, access);
}

// ------------------------------------------------------------- comparison

CompareElementalDocData::CompareElementalDocData(ElementalDoc* document, short xid, XData* data)
    : ElementalDocData(document, xid, data)
{
    // A new comparison starts with operation 4 and kind 4. InitData sets the operation again but
    // leaves the kind as it is then.
    ElementalParameter elemental = m_elemental.GetElementalParameter();
    elemental.SetOperation(4);
    elemental.SetElemental(4);
    m_elemental.SetElementalParameter(elemental);
}

CompareElementalDocData::~CompareElementalDocData() = default;

void CompareElementalDocData::UpdateData(uint32_t flags)
{
    RunUpdate(flags, CompareSteps());
}

void CompareElementalDocData::CalcStatistic(bool thresholds)
{
    CalcCompareElementalStatisticVisitor visitor(m_elemental.BuildGetStatisticValue(0),
                                                 m_elemental.GetExcludeDots());
    if (HasSpots(m_master) && HasSpots(m_client)) m_master.Accept(visitor, &m_client);
    m_elemental.SetDataStatisticInfo(visitor.GetStatistic(), thresholds);
}

namespace ElementalUnits {

// Chooses unit text, digits and factor so that the largest product a, written with its digits as a
// whole number, fits 32 bits where possible. With t = 0 and a = 5e9 the limit 2147483647 is
// exceeded; two divisions by 10 bring a to 5e7, giving "product/100", factor 0.01 and one digit.
void ProductUnit(double a, short t, double mean, DataUnit& unit)
{
    const double limit = 2147483647.0 / std::pow(10.0, t);
    unit.SetFactor(1.0);
    // Written as a negation so that a NaN also takes this branch and gets the plain unit.
    if (!(a > limit)) {
        unit.SetUnitString(SV::String("product"));
        unit.SetDigits(t);
        return;
    }
    double factor = 1.0;
    int64_t n = 1;
    // A finite A needs at most ~308 steps; n stops short of overflowing.
    while (std::isfinite(a) && factor * a > 214748364.7 && n <= INT64_MAX / 10) {
        factor /= 10;
        n *= 10;
    }
    unit.SetFactor(factor);
    if (n > 1) {
        unit.SetUnitString(SV::String("product/") + SV::String(std::to_string(n).c_str()));
        unit.SetDigits(1);
    } else {
        unit.SetUnitString(SV::String("product"));
        // Reached when a exceeds the limit but needs no division, as with t = 2 and a = 1e8, or
        // when a is infinite. A small mean gets more digits: 0.05 has the logarithm -1.3, rounded
        // down to -2, hence 6 digits.
        unit.SetDigits(mean > 1e-10 && mean < 1 ? short(4 - std::floor(std::log10(mean)))
                                                : short(1));
    }
}

} // namespace ElementalUnits

void CompareElementalDocData::InitElementalUnit()
{
    const DataUnit& master = m_master.GetDataUnit();
    const DataUnit& client = m_client.GetDataUnit();
    const ResUnit& mres = m_master.GetResUnit();
    const ResUnit& cres = m_client.GetResUnit();
    const short kind = m_elemental.GetElementalParameter().GetElemental();
    const short operation = m_elemental.GetOperation();
    const short t = std::max(master.GetDigits(), client.GetDigits());
    DataUnit unit(SV::String(), 0, master.GetMaxData(), master.GetMinData());
    unit.SetFactor(1.0);
    // Both the data units and the resolution units must match by their text. Otherwise the unit is
    // "--" with factor 1, whatever the operation and kind, because no common unit can be named.
    const bool agree = master.GetUnitString() == client.GetUnitString() &&
                       mres.GetUnitString() == cres.GetUnitString();
    const double fm = mres.GetXFactor() * mres.GetYFactor();
    const double fc = cres.GetXFactor() * cres.GetYFactor();
    const auto inverse = [](double f) { return f > 0 ? 1.0 / f : 1.0; };
    if (!agree) {
        unit.SetUnitString(SV::String("--"));
        unit.SetDigits(short(t + 1));
    } else if (operation == 4) {
        unit.SetDigits(short(t + 1));
        // Only these two kinds are rescaled by the resolutions: fm = 100 and fc = 25 give the
        // factor 4. The test of fc prevents a division by zero.
        if ((kind == 2 || kind == 3) && fc > 0) unit.SetFactor(fm / fc);
    } else if (operation == 3) {
        const double max = m_elemental.GetElementalStatistic().GetMax();
        // The maximum is divided by both resolution factors in turn: 1e12 with fc = fm = 10 gives
        // 1e10. If either is not positive, it is used undivided.
        const double a = (fc > 0 && fm > 0) ? max / fc / fm : max;
        ElementalUnits::ProductUnit(a, t, m_elemental.GetElementalStatistic().GetMean(), unit);
        // Must follow ProductUnit, which sets the factor outright; here the area factors are
        // multiplied onto it, so a division by powers of ten is kept.
        if (kind == 2 || kind == 3)
            unit.SetFactor(unit.GetFactor() * inverse(cres.GetAreaFactor()) *
                           inverse(mres.GetAreaFactor()));
    } else if (kind == 0 || kind == 1) {
        // From here on the operation is neither 3 nor 4, and the unit texts are known to agree, so
        // the master's text serves for both arrays.
        unit.SetUnitString(master.GetUnitString());
        unit.SetDigits(short(master.GetDigits() + 1));
    } else if (kind == 2 || kind == 3) {
        unit.SetUnitString(master.GetUnitString() + SV::String("/") + mres.GetUnitString(true));
        unit.SetDigits(short(master.GetDigits() + 1));
        unit.SetFactor(inverse(mres.GetAreaFactor()));
    } else if (kind == 4) {
        unit.SetDigits(4);
    } else if (kind == 5) {
        unit.SetUnitString(SV::String("%"));
        unit.SetDigits(1);
    } else {
        // Remaining kinds have neither unit text nor decimals here, unlike in the slide's unit,
        // where they take the master's text.
        unit.SetDigits(0);
    }
    m_elemental.InitElemental(unit, HasSpots(m_master) && HasSpots(m_client));
}

void CompareElementalDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // Only the rotation is taken from the compare view; unlike the other two kinds, this one sets
    // no pixel size, maximum level or pending update here.
    if (auto* view = dynamic_cast<OutputView*>(data.GetDocData(ArrayAnalysis::XID_COMPARE)))
        GetOutput().SetRotOp(view->GetRotOp());
    ElementalParameter elemental = m_elemental.GetElementalParameter();
    elemental.SetOperation(4);
    m_elemental.SetElementalParameter(elemental);
    ElementalDocData::InitData(data, access);
}

// One filled array is not enough: the same condition decides whether CalcStatistic walks the pairs
// and is passed to InitElemental with the unit.
bool CompareElementalDocData::HasData() const
{
    return HasSpots(m_master) && HasSpots(m_client);
}
