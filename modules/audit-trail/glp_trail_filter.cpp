// CheckTrail of the settings base and of every settings type.
#include "modules/audit-trail/glp_trail_filter.h"

#include "base/audit_trail_info.h"
#include "framework/files/x_file_commands.h"
#include "modules/audit-trail/glp_info_types.h"
#include "overlay/commands/overlay_commands.h"

// These checks tie the numbers used here to those of the commands and of the trail report. A
// number changed on one side stops the build; without them the switches below could take a report
// for another kind.
static_assert(int(GLPTRAIL_DATA_TEMPLATE) == int(XAppTrailInfo::TRAIL_TEMPLATE_IMPORTED));
static_assert(int(GLPTRAIL_OVERLAY_CREATE) == int(OVRTRAIL_CREATE));
static_assert(int(GLPTRAIL_OVERLAY_CHANGE) == int(OVRTRAIL_CHANGE));
static_assert(int(GLPTRAIL_OVERLAY_DELETE) == int(OVRTRAIL_DELETE));
static_assert(int(GLPTRAIL_OVERLAY_PROPERTIES) == int(OVRTRAIL_ALIGN));
static_assert(int(GLPDATA_GENERAL) == int(AuditTrailInfo::ntag));

// The phase mask is read once, so a filter answers for the phase at its making. Settings and
// report are held by reference and must outlive it.
GlpTrailFilter::GlpTrailFilter(const GlpInfo& settings, AuditTrailInfo& info)
    : m_settings(settings), m_info(info), m_mask(settings.GetPhaseMask())
{
}

bool GlpTrailFilter::On(GlpItem item) const
{
    // One shared bit is enough. An item with the bits 0b101 is on under the mask 0b100 and off
    // under 0b010; a mask of 0 turns every item off.
    return (m_settings.GetItem(item) & m_mask) != 0;
}

bool GlpTrailFilter::Keep(uint16_t dataId, bool condition)
{
    // A false condition changes the report itself, so the call counts even where its value is not
    // needed.
    return m_info.QueryTrail(dataId, condition);
}

bool GlpTrailFilter::General() const
{
    return m_info.QueryTrail(GLPDATA_GENERAL, true);
}

bool GlpTrailFilter::Any(std::initializer_list<bool> terms)
{
    // The early return skips the reading of values, not the work: the braced list was evaluated in
    // full, left to right, before this loop. Joining the terms with || at the call instead would
    // stop at the first true one and leave the later data ids unfiltered.
    for (bool t : terms)
        if (t) return true;
    return false;
}

int GlpTrailFilter::Calibration(uint16_t tag, const GlpCalibration& c)
{
    switch (tag) {
    case GLPTRAIL_CALI_METHOD:
    case GLPTRAIL_CALI_LIST:
        return Keep(c.dataId, On(c.list));
    case GLPTRAIL_CALI_EQUATION:
        return Keep(c.dataId, On(c.equation));
    case GLPTRAIL_STD_CREATE:
        return Keep(c.dataId, On(c.create));
    case GLPTRAIL_STD_CHANGE:
        return Keep(c.dataId, On(c.change));
    case GLPTRAIL_STD_DELETE:
        return Keep(c.dataId, On(c.remove));
    case GLPTRAIL_CALI_ANY:
        // Short-circuiting does no harm here because On() changes nothing; the one Keep runs after
        // the whole condition is known. With just the list item on, a calibration with anyWithList
        // set keeps its changes, and one without it has them removed.
        return Keep(c.dataId, (c.anyWithList && On(c.list)) || On(c.equation) || On(c.create) ||
                                  On(c.change) || On(c.remove));
    default:
        return NO_ROW;
    }
}

int GlpTrailFilter::Standards(uint16_t tag, const GlpCalibration& c)
{
    switch (tag) {
    case GLPTRAIL_OVERLAY_CREATE:
        return Keep(c.standardsId, On(c.create));
    case GLPTRAIL_OVERLAY_CHANGE:
        return Keep(c.standardsId, On(c.change));
    case GLPTRAIL_OVERLAY_DELETE:
        return Keep(c.standardsId, On(c.remove));
    default:
        return NO_ROW;
    }
}

namespace {

// The 1D quantity and run-length calibrations with their standards as
// overlays, and the 2D region calibration, whose standards are regions
// with rows of their own (no standards id).
constexpr GlpCalibration QUANTITY{
    GLPDATA_QUANT_CALI, GLP_Q0, GLP_Q1, GLP_Q2, GLP_Q4, GLP_Q3, false, GLPDATA_QUANT_STANDARDS};
// The items follow the struct's fields, change before remove, which is why item 4 stands before
// item 3 here and 13 before 12 in REGIONS.
constexpr GlpCalibration RUNLENGTH{
    GLPDATA_RUNLEN_CALI, GLP_R0, GLP_R1, GLP_R2, GLP_R4, GLP_R3, true, GLPDATA_RUNLEN_STANDARDS};
// The last 0 is a filler: Standards() must not be called with this one, as it would then filter
// data id 0, the calibration's own.
constexpr GlpCalibration REGIONS{
    GLPDATA_QUANT_CALI, GLP_D9, GLP_D10, GLP_D11, GLP_D13, GLP_D12, true, 0};

// A 1D type with its calibrations: a calibration tag gives the OR of their
// rows; every other tag the 1D rule OR the rows of their standards. Every
// row is evaluated.
bool WithCalibrations(const D1GlpInfo& settings, AuditTrailInfo& info,
                      std::initializer_list<GlpCalibration> calibrations)
{
    GlpTrailFilter f(settings, info);
    const uint16_t tag = info.GetTag();
    bool calibrationTag = false, result = false;
    for (const GlpCalibration& c : calibrations) {
        const int row = f.Calibration(tag, c);
        // Overwriting it on each pass is enough: the tags Calibration() covers do not depend on
        // the calibration, so all passes agree.
        calibrationTag = row != GlpTrailFilter::NO_ROW;
        // The row is already computed, so no pass skips its Keep. With rows 1 and 0 for {QUANTITY,
        // RUNLENGTH} the result stays true.
        result = row == 1 || result;
    }
    if (calibrationTag) return result;
    // The qualified name pins the call to the 1D rule. Dispatch on the object's real type would
    // lead back here through the derived CheckTrail, without end.
    result = settings.D1GlpInfo::CheckTrail(info);
    // Standards() is the left operand so that it runs even when the 1D rule already gave true;
    // NO_ROW is not 1 and leaves the result as it was.
    for (const GlpCalibration& c : calibrations)
        result = f.Standards(tag, c) == 1 || result;
    return result;
}

} // namespace

bool GlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    GlpTrailFilter f(*this, info);
    switch (info.GetTag()) {
    case GLPTRAIL_TEMPLATE_5:
    case GLPTRAIL_TEMPLATE_6:
    case GLPTRAIL_DATA_TEMPLATE:
        // The item alone decides; no data id is asked for, so the report keeps its changes
        // whatever the answer.
        return f.On(GLP_C1);
    case GLPTRAIL_AUTO_EXPORT:
        return f.On(GLP_C2);
    case GLPTRAIL_IMAGE_ATTRIBUTES:
        return f.On(GLP_C0);
    case GLPTRAIL_OVERLAY_CREATE:
        // A general change makes the answer true on its own, even with the item off; the
        // annotation changes are still removed in that case.
        return f.Any({f.General(), f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C3))});
    case GLPTRAIL_OVERLAY_CHANGE:
        return f.Any({f.General(), f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5))});
    case GLPTRAIL_OVERLAY_DELETE:
        return f.Any({f.General(), f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C4))});
    case GLPTRAIL_OVERLAY_PROPERTIES:
        return f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5));
    default:
        return false;
    }
}

// Lanes, peaks and background of every 1D type. The common items' tags
// take the base rule's rows; no general changes are consulted, and the
// other tags do not fall back to the base rule.
bool D1GlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    GlpTrailFilter f(*this, info);
    switch (info.GetTag()) {
    case GLPTRAIL_TEMPLATE_5:
    case GLPTRAIL_TEMPLATE_6:
    case GLPTRAIL_DATA_TEMPLATE:
    case GLPTRAIL_AUTO_EXPORT:
    case GLPTRAIL_IMAGE_ATTRIBUTES:
        return GlpInfo::CheckTrail(info); // the common items alone
    case GLPTRAIL_LANE_GEOMETRY:
    case GLPTRAIL_LANE_WIDTH:
        return f.Keep(GLPDATA_CHANGED, f.On(GLP_L1));
    case GLPTRAIL_LANE_NAME:
        return f.Keep(GLPDATA_CHANGED, f.On(GLP_L3));
    case GLPTRAIL_LANE_NUMBER:
        return f.Keep(GLPDATA_CHANGED, f.On(GLP_L4));
    case GLPTRAIL_BASELINE:
    case GLPTRAIL_BKG_METHOD:
    case GLPTRAIL_PROFILE_BANDS:
        // In these reports the ids 1, 2 and 3 tell created, deleted and changed apart. With L11
        // alone on, the changes of ids 1 and 2 are removed and the answer depends on whether one
        // of id 3 is there.
        return f.Any({f.Keep(GLPDATA_CREATED, f.On(GLP_L10)),
                      f.Keep(GLPDATA_DELETED, f.On(GLP_L12)),
                      f.Keep(GLPDATA_CHANGED, f.On(GLP_L11))});
    case GLPTRAIL_BANDS:
    case GLPTRAIL_REFERENCE_PEAK:
        return f.Any({f.Keep(GLPDATA_CREATED, f.On(GLP_L6)), f.Keep(GLPDATA_DELETED, f.On(GLP_L8)),
                      f.Keep(GLPDATA_CHANGED, f.On(GLP_L7))});
    case GLPTRAIL_BAND_NAMES:
        return f.On(GLP_L9);
    case GLPTRAIL_INTEGRATION_MODE:
        return f.Keep(GLPDATA_CHANGED, f.On(GLP_L5));
    case GLPTRAIL_PEAK_POSITION:
        return f.On(GLP_L7);
    case GLPTRAIL_OVERLAY_CREATE:
        // An overlay report can mix kinds of objects, so the ids have items of their own. With L0
        // alone on, a report of a new lane and a new annotation loses the annotation, keeps the
        // lane and gives true.
        return f.Any({f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C3)),
                      f.Keep(GLPDATA_LANES, f.On(GLP_L0)), f.Keep(GLPDATA_PEAKS, f.On(GLP_L6)),
                      f.Keep(GLPDATA_BKG_PEAKS, f.On(GLP_L10))});
    case GLPTRAIL_OVERLAY_CHANGE:
        return f.Any({f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5)),
                      f.Keep(GLPDATA_LANES, f.On(GLP_L1)), f.Keep(GLPDATA_PEAKS, f.On(GLP_L7)),
                      f.Keep(GLPDATA_BKG_PEAKS, f.On(GLP_L11))});
    case GLPTRAIL_OVERLAY_DELETE:
        return f.Any({f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C4)),
                      f.Keep(GLPDATA_LANES, f.On(GLP_L2)), f.Keep(GLPDATA_PEAKS, f.On(GLP_L8)),
                      f.Keep(GLPDATA_BKG_PEAKS, f.On(GLP_L12))});
    case GLPTRAIL_OVERLAY_PROPERTIES:
        // Peak and background ids are not asked for under this tag, so such changes neither count
        // nor are removed.
        return f.Any(
            {f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5)), f.Keep(GLPDATA_LANES, f.On(GLP_L1))});
    default:
        return false;
    }
}

// The quantity calibration (data id 0) with its standards as overlays
// (data id 2102); tag 10 does not consult the standard list.
bool D1DensitometryGlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    return WithCalibrations(*this, info, {QUANTITY});
}

// The rules of 1D densitometry, then the TLC samples (data id 3100).
bool D1TlcGlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    // The densitometry rule filters its own ids first; the sample id is not among them, so the
    // terms below do not depend on what it removed.
    const bool r = D1DensitometryGlpInfo::CheckTrail(info);
    GlpTrailFilter f(*this, info);
    switch (info.GetTag()) {
    case GLPTRAIL_OVERLAY_CREATE:
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_1D, f.On(GLP_T0))});
    case GLPTRAIL_OVERLAY_CHANGE:
    case GLPTRAIL_OVERLAY_PROPERTIES:
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_1D, f.On(GLP_T1))});
    case GLPTRAIL_OVERLAY_DELETE:
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_1D, f.On(GLP_T2))});
    default:
        return r;
    }
}

// The run-length calibration (data id 1) with its standards as overlays
// (data id 2103); the run direction (tag 4) falls to the 1D rule and is not
// recorded.
bool D1RunlengthGlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    return WithCalibrations(*this, info, {RUNLENGTH});
}

// Both calibrations.
bool D1EvaluationGlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    return WithCalibrations(*this, info, {QUANTITY, RUNLENGTH});
}

// The picture, regions and region calibration of every 2D type; the tags
// it does not handle fall back to the base rule.
bool D2GlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    GlpTrailFilter f(*this, info);
    const bool general = f.General();
    const int calibration = f.Calibration(info.GetTag(), REGIONS);
    // NO_ROW has to be sorted out before the value becomes a bool, since -1 converts to true. A
    // calibration tag ends here with 0 or 1 and does not reach the base rule.
    if (calibration != GlpTrailFilter::NO_ROW) return calibration;
    switch (info.GetTag()) {
    case GLPTRAIL_INTEGRATION_LIMITS:
        return f.On(GLP_D5);
    case GLPTRAIL_BKG_SETTINGS:
    case GLPTRAIL_BKG_REGION:
        return f.On(GLP_D4);
    case GLPTRAIL_REGION_NAMES:
        return f.Keep(GLPDATA_REGION_NAMES, f.On(GLP_D8));
    case GLPTRAIL_GROUPING:
    case GLPTRAIL_AVERAGE_REGION:
    case GLPTRAIL_PERCENT_REFERENCE:
    case GLPTRAIL_TOTAL_REFERENCE:
        return f.On(GLP_D6);
    case GLPTRAIL_REGION_TAKEN_OUT:
        return f.Any({f.Keep(GLPDATA_BKG_REGIONS, f.On(GLP_D4)),
                      f.Keep(GLPDATA_TOTAL_REFERENCE, f.On(GLP_D6)),
                      f.Keep(GLPDATA_REGION_STANDARD, f.On(GLP_D12))});
    case GLPTRAIL_RENUMBERED:
        return f.On(GLP_D7);
    case GLPTRAIL_REGION_DELETED:
        return f.On(GLP_D2);
    case GLPTRAIL_OVERLAY_CREATE:
        // Grouping is consulted on creation; the change and delete rows have no term for it, so
        // its changes stay in those reports.
        return f.Any({general, f.Keep(GLPDATA_PICTURE, f.On(GLP_D0)),
                      f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C3)),
                      f.Keep(GLPDATA_REGIONS, f.On(GLP_D1)),
                      f.Keep(GLPDATA_GROUPING, f.On(GLP_D6))});
    case GLPTRAIL_OVERLAY_CHANGE:
        return f.Any({general, f.Keep(GLPDATA_PICTURE, f.On(GLP_D0)),
                      f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5)),
                      f.Keep(GLPDATA_REGIONS, f.On(GLP_D3))});
    case GLPTRAIL_OVERLAY_DELETE:
        return f.Any({general, f.Keep(GLPDATA_PICTURE, f.On(GLP_D0)),
                      f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C4)),
                      f.Keep(GLPDATA_REGIONS, f.On(GLP_D2))});
    case GLPTRAIL_OVERLAY_PROPERTIES:
        return f.Keep(GLPDATA_ANNOTATIONS, f.On(GLP_C5));
    default:
        // Templates, automatic export and image attributes are answered by the base from its C
        // items. Tags neither rule knows, such as 312, come back false.
        return GlpInfo::CheckTrail(info);
    }
}

// The rules of the 2D types, then the TLC samples (data id 3110).
bool D2TlcGlpInfo::CheckTrail(AuditTrailInfo& info) const
{
    const bool r = D2GlpInfo::CheckTrail(info);
    GlpTrailFilter f(*this, info);
    switch (info.GetTag()) {
    case GLPTRAIL_REGION_TAKEN_OUT:
    case GLPTRAIL_OVERLAY_DELETE:
        // The items are numbered otherwise than for the 1D samples: S1 is removal and S2 change,
        // where T1 is change and T2 removal.
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_2D, f.On(GLP_S1))});
    case GLPTRAIL_OVERLAY_CREATE:
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_2D, f.On(GLP_S0))});
    case GLPTRAIL_OVERLAY_CHANGE:
    case GLPTRAIL_OVERLAY_PROPERTIES:
        return f.Any({r, f.Keep(GLPDATA_TLC_SAMPLES_2D, f.On(GLP_S2))});
    default:
        return r;
    }
}
