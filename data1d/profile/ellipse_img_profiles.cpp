/*
 * Implements the radial and angle kinds of ImgProfile. Both begin with a resolution of 1.0, clone
 * through CloneKind and normalise by installing a reference map without resampling. The radial
 * kind also carries m_waveLength and m_distance through copying and persistence, and answers cells
 * of header bands itself.
 */
#include "data1d/profile/ellipse_img_profiles.h"

#include "base/persist/load_list.h"
#include "graphtable/core/cell_value.h"
#include "overlay/lanes/ellipse_lane_region.h"

namespace {

constexpr double MAX_RESAMPLED = double(1 << 28);

// The map of a ring or sector lane: its reference range must allow a
// resampled profile, but the samples and views stay as they are.
XERROR NormalizeMapOnly(ImgProfile& profile)
{
    double a = 0, b = 0;
    bool inverted = false;
    profile.ReferenceRange(a, b, inverted);
    const double n = b - a + 1;
    // Both ends count, so a range from 10 to 109 gives n = 100. The negated test also rejects NaN,
    // and returning here leaves the installed map untouched.
    if (!(n >= 1 && n <= MAX_RESAMPLED)) return XERR_MEMORY;
    profile.InstallReferenceMap(inverted);
    return XERR_NONE;
}

} // namespace

// ---------------------------------------------------------------- radial

RadialImgProfile::RadialImgProfile(Lane* lane) : ImgProfile(lane)
{
    Init();
}

RadialImgProfile::RadialImgProfile(const RadialImgProfile& other)
    : RadialImgProfile(other.GetParent(), other)
{
}

// Init is not called, so the resolution stays as the base class copy leaves it.
RadialImgProfile::RadialImgProfile(Lane* lane, const RadialImgProfile& other)
    : ImgProfile(lane, other), m_waveLength(other.m_waveLength), m_distance(other.m_distance)
{
}

RadialImgProfile::~RadialImgProfile() = default;

void RadialImgProfile::Init()
{
    SetResolution(1.0);
}

std::shared_ptr<ImgProfile> RadialImgProfile::Clone(Lane* lane) const
{
    return CloneKind(lane, *this);
}

const RadialLaneRegion* RadialImgProfile::GetRadialLaneRegion() const
{
    // Yields null when the region is null or of another kind, so callers must test the result.
    return dynamic_cast<const RadialLaneRegion*>(GetRegion());
}

XERROR RadialImgProfile::Normalize()
{
    return NormalizeMapOnly(*this);
}

// Does nothing, so a region update leaves the band positions as they are.
void RadialImgProfile::MovePeaksDuringUpdate(const LaneRegion&, PeakList*) {}

void RadialImgProfile::GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const
{
    // A header band gets only the attribute and no value; a null band still goes to the base
    // class.
    if (band && band->IsHeader()) {
        cell.SetAttribute(512, true);
        return;
    }
    ImgProfile::GetCellValue(column, band, cell);
}

void RadialImgProfile::Registrate(XLoadList* list, short mode, void* user)
{
    ImgProfile::Registrate(list, mode, user);
    list->Registrate(503, ResolutionField());
    // Code 503 serves both the resolution and the distance, so the number does not identify a
    // field.
    list->Registrate(501, &m_waveLength);
    list->Registrate(503, &m_distance);
}

// Covers neither the base class fields nor the resolution, which this path therefore leaves alone.
void RadialImgProfile::RegistrateOldFields(XLoadList* list)
{
    list->Registrate(501, &m_waveLength);
    list->Registrate(503, &m_distance);
}

// ----------------------------------------------------------------- angle

AngleImgProfile::AngleImgProfile(Lane* lane) : ImgProfile(lane)
{
    Init();
}

AngleImgProfile::AngleImgProfile(const AngleImgProfile& other)
    : AngleImgProfile(other.GetParent(), other)
{
}

AngleImgProfile::AngleImgProfile(Lane* lane, const AngleImgProfile& other) : ImgProfile(lane, other)
{
    Init();
}

AngleImgProfile::~AngleImgProfile() = default;

void AngleImgProfile::Init()
{
    SetResolution(1.0);
}

std::shared_ptr<ImgProfile> AngleImgProfile::Clone(Lane* lane) const
{
    return CloneKind(lane, *this);
}

const AngleLaneRegion* AngleImgProfile::GetAngleLaneRegion() const
{
    return dynamic_cast<const AngleLaneRegion*>(GetRegion());
}

XERROR AngleImgProfile::Normalize()
{
    return NormalizeMapOnly(*this);
}

// As in the radial kind, bands keep their positions when the region changes.
void AngleImgProfile::MovePeaksDuringUpdate(const LaneRegion&, PeakList*) {}

void AngleImgProfile::Registrate(XLoadList* list, short mode, void* user)
{
    ImgProfile::Registrate(list, mode, user);
    // The resolution is the one field added to those of the base class.
    list->Registrate(503, ResolutionField());
}
