#include "data1d/profile/line_img_profile.h"

#include "data1d/lane/lane.h"

#include "base/persist/load_list.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"
#include "overlay/lanes/line_lane_region.h"

#include <cmath>

namespace {

constexpr double UNSET = 1e100;
// A resampled profile longer than this is refused (the lane is corrupt).
constexpr double MAX_RESAMPLED = double(1 << 28);
// The Rf axis stretches a lane whose origin and front lie close together;
// a stretch past this many samples is refused: the lines nearly meet on
// that lane.
constexpr double MAX_RF_RESAMPLED = double(1 << 22);

} // namespace

LineImgProfile::LineImgProfile(Lane* lane) : ImgProfile(lane)
{
    Init();
}

LineImgProfile::LineImgProfile(Lane* lane, const std::vector<double>& samples) : ImgProfile(lane)
{
    Init();
    SetData(samples);
}

LineImgProfile::LineImgProfile(Lane* lane, const LineImgProfile& other) : ImgProfile(lane, other) {}

LineImgProfile::~LineImgProfile() = default;

void LineImgProfile::Init()
{
    SetResolution(1.0);
}

std::shared_ptr<ImgProfile> LineImgProfile::Clone(Lane* lane) const
{
    return CloneKind(lane, *this);
}

const LineLaneRegion* LineImgProfile::GetLineLaneRegion() const
{
    return dynamic_cast<const LineLaneRegion*>(GetRegion());
}

XERROR LineImgProfile::Normalize()
{
    double a = 0, b = 0;
    bool inverted = false;
    ReferenceRange(a, b, inverted);
    const double n = b - a + 1;
    if (!(n >= 1 && n <= MAX_RESAMPLED)) return XERR_MEMORY;
    ShowResampled(a, b,
                  inverted ? &LineImgProfile::InversToProfile : &LineImgProfile::NormalToProfile, 0,
                  Reading::LowerSample);
    InstallReferenceMap(inverted);
    return XERR_NONE;
}

void LineImgProfile::ShowResampled(double a, double b,
                                   double (LineImgProfile::*toProfile)(double) const, double from,
                                   Reading reading)
{
    ProfileData resampled{size_t(b - a + 1)};
    resampled.SetXMin(a);
    resampled.SetXMax(b);
    const ProfileData& work = GetWorkData();
    const double last = double(work.GetCount()) - 1;
    std::vector<double>& y = resampled.MutableY();
    for (size_t i = 0; i < y.size(); ++i) {
        const double x = (this->*toProfile)(from + double(i));
        const double j = std::trunc(x);
        if (reading == Reading::LowerSample) {
            if (j >= 0 && j <= last) y[i] = work.Y(size_t(j));
        } else if (x >= 0 && x <= last) {
            const double t = x - j;
            y[i] = t == 0 ? work.Y(size_t(j))
                          : (1 - t) * work.Y(size_t(j)) + t * work.Y(size_t(j) + 1);
        }
    }
    resampled.recalcMinMaxSum();
    // Only this channel's view: every channel resamples its own samples.
    if (Lane* lane = GetParent())
        lane->SetLaneViewMode(resampled, lane->GetLaneViewMode(), GetSmoothWidth(),
                              GetChannelIndex());
}

double LineImgProfile::ProfileToRFNormal(double x) const
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!r || r->RFLength() == 0) return x;
    const double c = r->RFToRel(0), d = r->RFToRel(1);
    if (c == UNSET || d == UNSET) return x;
    const double e = (d - c) / r->RFLength();
    return std::fabs(e) > 1e-10 ? x / e : x;
}

double LineImgProfile::RFNormalToProfile(double x) const
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!r || r->RFLength() == 0) return x;
    const double c = r->RFToRel(0), d = r->RFToRel(1);
    if (c == UNSET || d == UNSET) return x;
    return (d - c) / r->RFLength() * x;
}

double LineImgProfile::ProfileToRFReference(double x) const
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!r || r->RFLength() == 0) return x;
    const double c = r->RFToRel(0);
    if (c == UNSET) return x;
    return ProfileToRFNormal(x) - ProfileToRFNormal(c);
}

double LineImgProfile::RFReferenceToProfile(double x) const
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!r || r->RFLength() == 0) return x;
    const double c = r->RFToRel(0);
    if (c == UNSET) return x;
    return RFNormalToProfile(x + ProfileToRFNormal(c));
}

double LineImgProfile::GetRFValue(const Peak* band) const
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!band || !r) return UNSET;
    return r->RelToRF(band->GetPos());
}

XERROR LineImgProfile::RFNormalize()
{
    const LineLaneRegion* r = GetLineLaneRegion();
    if (!r || r->RFStart() == UNSET || r->RFFront() == UNSET || r->RFLength() == 0)
        return XERR_NOTPROCESSED;
    const double a = std::trunc(ProfileToRFReference(0));
    const double b = std::trunc(ProfileToRFReference(double(r->RelLength()) - 1));
    if (a > b) return XERR_NOTPROCESSED;
    using C = ProMap::Conversion;
    const std::shared_ptr<ImgProfile> self = weak_from_this().lock();
    if (!self) return XERR_NOTPROCESSED;
    const double n = b - a + 1;
    if (!(n >= 1 && n <= MAX_RF_RESAMPLED)) return XERR_MEMORY;
    // The view samples resampled onto the Rf axis, sample i at reference
    // position a + i, as the plain normalisation does: the curve is drawn
    // from the view samples, the bands, labels and the origin and front
    // marks through the map, and all of them must meet on one axis. A
    // reference position falls between two samples (an Rf unit is not a
    // whole number of them), so the view takes the line between the two.
    // Setting the view resets the map: the Rf conversions come after it.
    ShowResampled(a, b, &LineImgProfile::RFReferenceToProfile, a, Reading::Interpolated);
    GetMap().SetMap(self, static_cast<C>(&LineImgProfile::ProfileToRFReference),
                    static_cast<C>(&LineImgProfile::RFReferenceToProfile),
                    static_cast<C>(&LineImgProfile::ProfileToRFNormal),
                    static_cast<C>(&LineImgProfile::RFNormalToProfile), false);
    return XERR_NONE;
}

void LineImgProfile::MovePeaksDuringUpdate(const LaneRegion& to, PeakList* list)
{
    const LineLaneRegion* from = GetLineLaneRegion();
    const auto* target = dynamic_cast<const LineLaneRegion*>(&to);
    if (!list || !from || !target) return;
    list->MovePeaks(*from, *target);
}

long LineImgProfile::Redim()
{
    Lane* lane = GetParent();
    if (!lane) return long(GetRawData().GetCount());
    const int32_t n = lane->GetLaneRegion().InitLength(nullptr);
    if (n >= 0 && size_t(n) != GetRawData().GetCount()) {
        RawData().Resize(size_t(n));
        CopyRawToStages();
    }
    return long(GetRawData().GetCount());
}

void LineImgProfile::Merge(const LineImgProfile* other)
{
    Lane* lane = GetParent();
    if (!other || !lane) return;
    auto* mine = dynamic_cast<LineLaneRegion*>(&lane->GetLaneRegion());
    const LineLaneRegion* theirs = other->GetLineLaneRegion();
    if (!mine || !theirs) return;
    if (mine->Merge(*theirs)) Redim();
    PeakList& list = PeakListRef();
    const PeakList& others = other->GetPeakList();
    // This lane's bands keep their positions; those now off the lane go.
    if (others.size() == 0) {
        if (list) list.MovePeaks(*mine, *mine);
    } else if (list) {
        list.MovePeaks(*mine, *mine);
        for (const Peak& p : others) {
            Peak moved = p;
            if (moved.Move(*theirs, *mine)) {
                moved.SetParent(this);
                list.AddPeak(moved);
            }
        }
    } else {
        list = others;
        list.MovePeaks(*theirs, *mine);
    }
    if (list) list.BoundPeaks(0, int32_t(GetRawData().GetCount()) - 1);
}

void LineImgProfile::GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const
{
    if (band && band->IsHeader()) {
        cell.SetAttribute(512, true);
        return;
    }
    if (column && band && column->Id() == 30) {
        if (band->IsEmpty())
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(GetRFValue(band));
        return;
    }
    ImgProfile::GetCellValue(column, band, cell);
}

void LineImgProfile::Registrate(XLoadList* list, short mode, void* user)
{
    ImgProfile::Registrate(list, mode, user);
    list->Registrate(503, ResolutionField());
}
