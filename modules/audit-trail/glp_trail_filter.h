#pragma once
// What the settings types' CheckTrail works with: the trail tags the
// commands of the modules report (the kind of command), the data ids of
// their changes (what was changed), and the two terms of every filter rule.
//
// For a report t and settings with phase mask m:
//   on(x)         item x AND m is not 0;
//   keep(id, c)   when c is false every change of data id id is removed
//                 from t and the term is false; when c is true nothing is
//                 removed and the term tells whether t holds such a change;
//   general       t holds a change of data id 0xFFFF (never removed).
// A rule that joins several keeps with OR evaluates every one of them (Any
// takes their values, all computed before it is called), so that every
// change whose item is off is removed, whatever an earlier term gave.

#include "modules/audit-trail/glp_items.h"

#include <cstdint>
#include <initializer_list>

class AuditTrailInfo;
class GlpInfo;

// The trail tags the settings types handle.
enum GlpTrailTag : uint16_t
{
    GLPTRAIL_CALI_METHOD = 1,   // calibration method changed
    GLPTRAIL_CALI_LIST = 2,     // calibration standard list changed
    GLPTRAIL_CALI_EQUATION = 3, // calibration equation changed
    GLPTRAIL_TEMPLATE_5 = 5,    // a template was loaded (two kinds)
    GLPTRAIL_TEMPLATE_6 = 6,
    GLPTRAIL_STD_CREATE = 7,         // a calibration standard was created
    GLPTRAIL_STD_CHANGE = 8,         // ... changed
    GLPTRAIL_STD_DELETE = 9,         // ... removed
    GLPTRAIL_CALI_ANY = 10,          // a calibration change of any kind
    GLPTRAIL_DATA_TEMPLATE = 101,    // a data template was imported
    GLPTRAIL_AUTO_EXPORT = 102,      // automatic export setting changed
    GLPTRAIL_IMAGE_ATTRIBUTES = 200, // data interpretation or length unit
    GLPTRAIL_INTEGRATION_LIMITS = 301,
    GLPTRAIL_BKG_SETTINGS = 302,
    GLPTRAIL_REGION_NAMES = 303, // region, group or description names
    GLPTRAIL_GROUPING = 304,
    GLPTRAIL_AVERAGE_REGION = 305,
    GLPTRAIL_PERCENT_REFERENCE = 306,
    GLPTRAIL_BKG_REGION = 307,
    GLPTRAIL_TOTAL_REFERENCE = 308,
    GLPTRAIL_REGION_TAKEN_OUT = 309, // out of the standards, background or total reference
    GLPTRAIL_RENUMBERED = 310,
    GLPTRAIL_REGION_DELETED = 311,
    GLPTRAIL_MASTER_NAME = 312, // a region took its name from the master name table
    GLPTRAIL_LANE_GEOMETRY = 401,
    GLPTRAIL_LANE_NAME = 402,
    GLPTRAIL_LANE_NUMBER = 403,
    GLPTRAIL_LANE_WIDTH = 404,
    GLPTRAIL_BASELINE = 405,
    GLPTRAIL_BANDS = 406, // peaks or background regions created or deleted
    GLPTRAIL_BAND_NAMES = 408,
    GLPTRAIL_REFERENCE_PEAK = 409,
    GLPTRAIL_INTEGRATION_MODE = 411,
    GLPTRAIL_PEAK_POSITION = 412,
    GLPTRAIL_BKG_METHOD = 413,
    GLPTRAIL_PROFILE_BANDS = 414, // peaks or background regions of a profile
    GLPTRAIL_OVERLAY_CREATE = 1001,
    GLPTRAIL_OVERLAY_CHANGE = 1002,
    GLPTRAIL_OVERLAY_DELETE = 1003,
    GLPTRAIL_OVERLAY_PROPERTIES = 1004 // properties changed or overlays aligned
};

// The data ids of the changes as the filters use them.
enum GlpDataId : uint16_t
{
    GLPDATA_QUANT_CALI = 0,  // quantity calibration (2D: the region calibration)
    GLPDATA_RUNLEN_CALI = 1, // run-length calibration
    // In the 1D lane and peak reports:
    GLPDATA_CREATED = 1,
    GLPDATA_DELETED = 2,
    GLPDATA_CHANGED = 3,
    GLPDATA_REGION_STANDARD = 9,
    GLPDATA_PICTURE = 100, // the underlying picture
    GLPDATA_REGION_NAMES = 303,
    GLPDATA_GROUPING = 304,
    GLPDATA_BKG_REGIONS = 307,
    GLPDATA_TOTAL_REFERENCE = 308,
    // Recorded without a reason even when no item asks for it.
    GLPDATA_MASTER_NAME = 312,
    GLPDATA_ANNOTATIONS = 1000,
    GLPDATA_LANES = 2000,
    GLPDATA_PEAKS = 2100,
    GLPDATA_BKG_PEAKS = 2101,
    GLPDATA_QUANT_STANDARDS = 2102,
    GLPDATA_RUNLEN_STANDARDS = 2103,
    GLPDATA_REGIONS = 3000,
    GLPDATA_TLC_SAMPLES_1D = 3100,
    GLPDATA_TLC_SAMPLES_2D = 3110,
    GLPDATA_GENERAL = 0xFFFF
};

// A calibration as its rows consult it: the data id of its changes and its
// items for the method or standard list (tags 1, 2), the equation (3), a
// standard created, changed, removed (7, 8, 9; as overlays 1001, 1002,
// 1003 with the standards' own data id); tag 10 consults all but the list
// item, or all of them.
struct GlpCalibration
{
    uint16_t dataId;
    GlpItem list, equation, create, change, remove;
    bool anyWithList;
    uint16_t standardsId;
};

// The terms of the rules for one report and one settings object.
class GlpTrailFilter
{
public:
    // The row's value for a tag the rows do not cover.
    static constexpr int NO_ROW = -1;

    GlpTrailFilter(const GlpInfo& settings, AuditTrailInfo& info);

    bool On(GlpItem item) const;
    bool Keep(uint16_t dataId, bool condition);
    bool General() const;
    static bool Any(std::initializer_list<bool> terms);

    // The calibration's row of the tag (1, 2, 3, 7, 8, 9, 10): keep(data
    // id, on(its item)); NO_ROW for any other tag.
    int Calibration(uint16_t tag, const GlpCalibration& c);
    // The row of its standards as overlays (1001, 1002, 1003): keep(their
    // data id, on(create, change or remove)); NO_ROW for any other tag.
    int Standards(uint16_t tag, const GlpCalibration& c);

private:
    const GlpInfo& m_settings;
    AuditTrailInfo& m_info;
    uint8_t m_mask;
};
