/*
 * Derives the pixel shapes of a spot from its radii and widths, registers those values for a text
 * and a binary form, and applies the same operations to whole lists of descriptions. The shapes
 * are rebuilt from the numbers, so Copy and the plain setters leave them as they were until
 * InitInfo or a narrower Init method runs. The three local widths decide which background shapes
 * are built, a negative one meaning not set. The list can merge its entries into one common
 * description for editing and then apply the result to each entry.
 */
#include "array/grid/spotting_matrix_info.h"

#include "array/grid/grid_dot.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"
#include "image/lines/line_list_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using GeometryRounding::RoundHalfAway;

namespace {

// A circle of the radius, or an empty list for a radius no circle can have.
bool BuildShape(ImageLineList& list, double radius)
{
    // The negated range test also catches a NaN, for which both comparisons are false.
    if (!(radius >= 0.0 && radius <= SpottingMatrixInfo::MAX_RADIUS)) {
        list.Clear();
        return false;
    }
    return LineListUtil::BuildCircle(list, radius);
}

short Diameter(double radius)
{
    // The centre pixel adds 1 to twice the radius, so 4.5 gives a diameter of 10. The clamp
    // matters for a radius plus widths, whose diameter may pass 16 bits and would wrap in the
    // cast.
    const int32_t d = RoundHalfAway(2 * radius + 1);
    return short(std::clamp<int32_t>(d, INT16_MIN, INT16_MAX));
}

} // namespace

// --------------------------------------------------------- SpottingMatrixInfo

SpottingMatrixInfo::SpottingMatrixInfo(short rows, short cols) : GridMatrixInfo(rows, cols)
{
    InitInfo();
}

SpottingMatrixInfo::SpottingMatrixInfo(const SpottingMatrixInfo& other) : GridMatrixInfo(other)
{
    m_spotRadius = other.m_spotRadius;
    m_maxRadius = other.m_maxRadius;
    m_shapeType = other.m_shapeType;
    m_inflateWidth = other.m_inflateWidth;
    m_bkgWidth = other.m_bkgWidth;
    m_ringWidth = other.m_ringWidth;
    // InitInfo rebuilds the spot shape and the local shapes the widths ask for, but not the align
    // shape; a copy needs its own InitAlignInfo call.
    InitInfo();
}

SpottingMatrixInfo::~SpottingMatrixInfo() = default;

int32_t SpottingMatrixInfo::GetMaxPatternNumber() const
{
    return m_owner ? m_owner->GetMaxPatternNumber() : 0;
}

void SpottingMatrixInfo::Copy(const SpottingMatrixInfo& other)
{
    if (&other == this) return;
    GridMatrixInfo::Copy(other);
    m_spotRadius = other.m_spotRadius;
    m_maxRadius = other.m_maxRadius;
    m_inflateWidth = other.m_inflateWidth;
    m_bkgWidth = other.m_bkgWidth;
    m_ringWidth = other.m_ringWidth;
    m_shapeType = other.m_shapeType;
}

// The local widths are not compared, so descriptions that differ only in background settings are
// equal here. Radii must match exactly, unlike the rounded test used for merging.
bool SpottingMatrixInfo::IsEqualTo(const SpottingMatrixInfo& other, uint32_t ignore) const
{
    if (!GridMatrixInfo::IsEqualTo(other, ignore)) return false;
    if (!(ignore & DIFF_DERIVED_2) && m_spotRadius != other.m_spotRadius) return false;
    if (!(ignore & DIFF_DERIVED_3) && m_maxRadius != other.m_maxRadius) return false;
    if (!(ignore & DIFF_DERIVED_1) && m_shapeType != other.m_shapeType) return false;
    return true;
}

bool SpottingMatrixInfo::HasEqualSize(const SpottingMatrixInfo& other) const
{
    return m_rows == other.m_rows && m_cols == other.m_cols;
}

short SpottingMatrixInfo::GetSpotDiameter() const
{
    return Diameter(m_spotRadius);
}

short SpottingMatrixInfo::GetMaxDiameter() const
{
    return Diameter(m_maxRadius);
}

short SpottingMatrixInfo::GetInflatedDiameter() const
{
    return Diameter(m_maxRadius + m_inflateWidth);
}

short SpottingMatrixInfo::GetLocalDiameter() const
{
    return Diameter(m_maxRadius + m_inflateWidth + m_bkgWidth);
}

SV::T_RECTANGLE<int32_t> SpottingMatrixInfo::GetDotBound(const GridDot& dot) const
{
    const int32_t d = RoundHalfAway(m_spotRadius);
    const SV::T_POINT<int32_t>& c = dot.GetPosition();
    // For radius 4.5, d is 5 and the diameter 10 is even, so a centre at 100 spans 95 to 104, ten
    // pixels with both ends counted. Radius 4 has the odd diameter 9 and spans 96 to 104 with no
    // shrink.
    const int32_t shrink = GetSpotDiameter() % 2 == 0 ? 1 : 0;
    return SV::T_RECTANGLE<int32_t>(c.X() - d, c.Y() - d, c.X() + d - shrink, c.Y() + d - shrink);
}

// Inverts the diameter formula, so 10 gives radius 4.5. Only the spot shape is rebuilt; the
// inflated and outer circles still follow the previous maximum radius until InitInfo runs.
void SpottingMatrixInfo::SetDiameter(double spot, double maximum)
{
    m_shapeType = 0;
    m_spotRadius = (spot - 1) / 2;
    m_maxRadius = (maximum - 1) / 2;
    InitShape();
}

void SpottingMatrixInfo::SetSize(short rows, short cols)
{
    GridMatrixInfo::SetSize(rows, cols);
    // The base call has to come first, so that GetSize gives the new rows and columns here.
    if (m_repeatPattern) m_repeatPattern.Size(GetSize());
    if (m_labelPattern) m_labelPattern.Size(GetSize());
}

void SpottingMatrixInfo::Scale(double fx, double fy)
{
    const double m = (fx + fy) / 2;
    // The diameter is scaled and rounded to whole pixels, not the radius: 4.5 at factor 1.5 is 10
    // * 1.5 = 15, giving radius 7. The rounding loses information, so scaling diameter 10 by 0.25
    // and then by 4 gives 3 and then 12.
    auto scaled = [m](double r) { return (std::floor((2 * r + 1) * m + 0.5) - 1) / 2; };
    m_spotRadius = scaled(m_spotRadius);
    m_maxRadius = scaled(m_maxRadius);
    // A width that is not set (negative) stays negative.
    m_inflateWidth *= m;
    m_bkgWidth *= m;
    m_ringWidth *= m;
    InitInfo();
}

void SpottingMatrixInfo::SetResUnit(const ResUnit& unit)
{
    const double oldX = m_resolution.GetWidth(), oldY = m_resolution.GetHeight();
    // The factor is old over new: going from 100 to 50 doubles a spot of 10 pixels to 20. When the
    // test fails, the radii keep their pixel values and only the unit and resolutions change.
    if (oldX > 0 && unit.GetWidth() > 0 && unit.GetHeight() > 0)
        Scale(oldX / unit.GetWidth(), oldY / unit.GetHeight());
    m_resolution.SetUnit(unit.GetUnit(), unit.GetWidth(), unit.GetHeight());
}

bool SpottingMatrixInfo::InitShape()
{
    return BuildShape(m_shape, m_spotRadius);
}

bool SpottingMatrixInfo::InitAlignInfo(double factor)
{
    // The lower limit turns a negative product, as from a radius of -1 for not set, into a circle
    // of radius 0, where InitShape would leave an empty list.
    BuildShape(m_alignShape, std::max(m_spotRadius * factor, 0.0));
    return true;
}

// This method and the two local background methods exclude one another: each sets the widths it
// does not use to -1, so that InitInfo can later tell from the widths alone which shapes to
// rebuild.
bool SpottingMatrixInfo::InitInflatedDot(double w)
{
    m_outerShape.Clear();
    m_bkgWidth = -1;
    m_ringWidth = -1;
    m_inflateWidth = w;
    BuildShape(m_inflatedShape, m_maxRadius + w);
    return true;
}

// With maximum radius 4.5, w 2 and b 3, the inflated circle has radius 6.5 and the outer one 9.5;
// the background ring lies between them.
bool SpottingMatrixInfo::InitLocalDotBkg(double w, double b)
{
    m_ringWidth = -1;
    m_inflateWidth = w;
    m_bkgWidth = b;
    BuildShape(m_outerShape, m_maxRadius + w + b);
    BuildShape(m_inflatedShape, m_maxRadius + w);
    return true;
}

bool SpottingMatrixInfo::InitLocalSpottingBkg(double w, double ring)
{
    m_outerShape.Clear();
    m_bkgWidth = -1;
    // The ring width is only stored, with no shape of its own; the inflated circle is the one
    // local shape built here.
    m_ringWidth = ring;
    m_inflateWidth = w;
    BuildShape(m_inflatedShape, m_maxRadius + w);
    return true;
}

void SpottingMatrixInfo::ClearLocalInfo()
{
    m_inflateWidth = m_bkgWidth = m_ringWidth = -1;
    m_outerShape.Clear();
    m_inflatedShape.Clear();
}

bool SpottingMatrixInfo::InitInfo()
{
    CreateLabeling();
    m_repeatPattern.Init();
    // The background width is tested first, so it wins over a ring width set at the same time,
    // which is then dropped. With all three widths negative, existing local shapes are left alone;
    // ClearLocalInfo is what empties them.
    if (m_bkgWidth >= 0) {
        m_ringWidth = -1;
        BuildShape(m_outerShape, m_maxRadius + m_inflateWidth + m_bkgWidth);
        BuildShape(m_inflatedShape, m_maxRadius + m_inflateWidth);
    } else if (m_ringWidth >= 0) {
        m_outerShape.Clear();
        m_bkgWidth = -1;
        BuildShape(m_inflatedShape, m_maxRadius + m_inflateWidth);
    } else if (m_inflateWidth >= 0) {
        InitInflatedDot(m_inflateWidth);
    }
    return InitShape();
}

void SpottingMatrixInfo::TRegistrate(TLoadList* list, int access, void* data)
{
    GridMatrixInfo::TRegistrate(list, access, data);
    list->Registrate("ShapeType", &m_shapeType);
    if (access == TLOADER_READ) {
        // A radius must be a number from 0 to MAX_RADIUS (a spot diameter
        // fits 16 bits); a width a number up to MAX_RADIUS, any negative
        // one meaning not set. Anything else is refused at its line.
        TRegistrateChecked(list, "ShapeWidth", &m_spotRadius, 0.0, MAX_RADIUS);
        TRegistrateChecked(list, "ShapeHeight", &m_maxRadius, 0.0, MAX_RADIUS);
        TRegistrateChecked(list, "SpotRadius", &m_spotRadius, 0.0, MAX_RADIUS);
        TRegistrateChecked(list, "MaxRadius", &m_maxRadius, 0.0, MAX_RADIUS);
        for (auto [label, width] :
             {std::pair{"LocalInflateWidth", &m_inflateWidth},
              std::pair{"LocalBkgWidth", &m_bkgWidth}, std::pair{"LocalRingWidth", &m_ringWidth}})
            TRegistrateChecked(list, label, width, -std::numeric_limits<double>::max(), MAX_RADIUS);
        return;
    }
    // A radius that is not set (-1 in a common description of spots of
    // several sizes) is written as the default it reads back with (a
    // pattern table's record without a radius line reads it as not set).
    static double notSet = DEFAULT_RADIUS;
    for (auto [label, radius] :
         {std::pair{"SpotRadius", &m_spotRadius}, std::pair{"MaxRadius", &m_maxRadius}})
        list->Registrate(label, *radius >= 0.0 && *radius <= MAX_RADIUS ? radius : &notSet);
    list->Registrate("LocalInflateWidth", &m_inflateWidth);
    list->Registrate("LocalBkgWidth", &m_bkgWidth);
    list->Registrate("LocalRingWidth", &m_ringWidth);
}

bool SpottingMatrixInfo::TakeRecordLines(const TLoadList& list)
{
    // Being registered is not enough, since TRegistrate registers all these labels for reading; a
    // line number above 0 shows that the record really held the item. This must therefore run
    // after the list was read.
    const auto read = [&list](const char* label) {
        const TLoadItem* item = list.ItemAtLabel(label);
        return item && item->GetLine() > 0;
    };
    if (!read("SpotRadius") && !read("ShapeWidth")) m_spotRadius = -1;
    if (!read("MaxRadius") && !read("ShapeHeight")) m_maxRadius = -1;
    return GridMatrixInfo::HasItsLines(list);
}

// The result is false when at least one value was replaced. A stored radius of -1 becomes 4.5,
// while a negative finite width passes unchanged because it already means not set.
bool SpottingMatrixInfo::KeepReadValues()
{
    // The binary form holds any double: a radius or width the text form
    // refuses (negative, not a number, beyond 16 bits of diameter) would
    // leave a spot or ring without pixels and its values 0 without a word.
    bool kept = true;
    for (double* radius : {&m_spotRadius, &m_maxRadius})
        if (!(*radius >= -0.5 && *radius <= MAX_RADIUS)) {
            *radius = DEFAULT_RADIUS;
            kept = false;
        }
    for (double* width : {&m_inflateWidth, &m_bkgWidth, &m_ringWidth})
        if (!std::isfinite(*width) || *width > MAX_RADIUS) {
            *width = -1;
            kept = false;
        }
    return kept;
}

void SpottingMatrixInfo::XRegistrate(XLoadList* list, short access, void* data)
{
    GridMatrixInfo::XRegistrate(list, access, data);
    list->Registrate(11, &m_shapeType);
    // The older tags are registered for reading only, so writing puts out each radius once, under
    // 21 and 22.
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        list->Registrate(19, &m_spotRadius);
        list->Registrate(20, &m_maxRadius);
    }
    list->Registrate(21, &m_spotRadius);
    list->Registrate(22, &m_maxRadius);
    list->Registrate(16, &m_inflateWidth);
    list->Registrate(17, &m_bkgWidth);
    list->Registrate(18, &m_ringWidth);
}

// ----------------------------------------------------- SpottingMatrixInfoList

SpottingMatrixInfoList::~SpottingMatrixInfoList() = default;

SpottingMatrixInfoList::Entry
SpottingMatrixInfoList::SpottingByNameEqualSize(const SpottingMatrixInfo& info) const
{
    // Without this test, unnamed descriptions of equal size would match one another by their empty
    // names.
    if (info.GetName().IsEmpty()) return Entry();
    for (const Entry& e : m_entries)
        if (e && e->GetName() == info.GetName() && e->HasEqualSize(info)) return e;
    return Entry();
}

void SpottingMatrixInfoList::Check()
{
    // Numbering also drops unused entries, so it comes before the default is chosen; otherwise the
    // default could be an entry about to go.
    NumberEntries();
    m_default = MostUsed();
    for (const Entry& e : m_entries)
        e->InitInfo();
}

namespace {

// Radii compared as twice the radius rounded, as the spot editor shows them.
bool SameRadius(double a, double b)
{
    // Radii 4.5 and 4.6 are the same here (9 and 9.2 both round to 9), while 4.8 differs (9.6
    // rounds to 10).
    return RoundHalfAway(2 * a) == RoundHalfAway(2 * b);
}

} // namespace

std::shared_ptr<SpottingMatrixInfo> SpottingMatrixInfoList::CreateCommonSpotting() const
{
    auto common = std::make_shared<SpottingMatrixInfo>(1, 1);
    const Entry first = FirstEntry();
    if (!first) return common;
    common->Copy(*first);
    common->SetDifferenceMask(0);
    for (const Entry& e : m_entries) {
        if (!e || e == first) continue;
        const SpottingMatrixInfo& x = *e;
        common->MergeCommon(x, false);
        // The mask is read after MergeCommon to keep the differences found by the base. A bit once
        // set stays set and its property is not compared again, so a later entry that happens to
        // equal the cleared value cannot unmark it.
        uint32_t mask = common->GetDifferenceMask();
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_1) && x.m_shapeType != common->m_shapeType) {
            common->m_shapeType = 0;
            mask |= GridMatrixInfo::DIFF_DERIVED_1;
        }
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_2) &&
            !SameRadius(x.m_spotRadius, common->m_spotRadius)) {
            common->m_spotRadius = -1;
            mask |= GridMatrixInfo::DIFF_DERIVED_2;
        }
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_3) &&
            !SameRadius(x.m_maxRadius, common->m_maxRadius)) {
            common->m_maxRadius = -1;
            mask |= GridMatrixInfo::DIFF_DERIVED_3;
        }
        // Widths have no bit in the mask; a difference shows only as -1. SetCommonSpotting does
        // not hand widths back to the entries.
        if (x.m_inflateWidth != common->m_inflateWidth) common->m_inflateWidth = -1;
        if (x.m_bkgWidth != common->m_bkgWidth) common->m_bkgWidth = -1;
        if (x.m_ringWidth != common->m_ringWidth) common->m_ringWidth = -1;
        common->SetDifferenceMask(mask);
    }
    common->SetId(-1);
    return common;
}

void SpottingMatrixInfoList::SetCommonSpotting(const std::shared_ptr<SpottingMatrixInfo>& common)
{
    if (!common) return;
    const SpottingMatrixInfo& c = *common;
    const uint32_t mask = c.GetDifferenceMask();
    for (const Entry& e : m_entries) {
        if (!e) continue;
        SpottingMatrixInfo& x = *e;
        x.TakeCommon(c);
        if (!(mask & GridMatrixInfo::DIFF_DERIVED_1)) x.m_shapeType = c.m_shapeType;
        // A negative radius is skipped even with its bit clear, so the marker -1 does not
        // overwrite a real radius. For entries of 4.5 and 6 the bit is set, and an editor must
        // clear it as well as enter a new radius for that radius to reach them.
        if (c.m_spotRadius >= 0 && !(mask & GridMatrixInfo::DIFF_DERIVED_2))
            x.m_spotRadius = c.m_spotRadius;
        if (c.m_maxRadius >= 0 && !(mask & GridMatrixInfo::DIFF_DERIVED_3))
            x.m_maxRadius = c.m_maxRadius;
        x.InitInfo();
    }
    DefaultAfterCommon(c);
}

void SpottingMatrixInfoList::Paste(const SpottingMatrixInfoList& other, bool copy)
{
    // The spotting list appends without looking for duplicates.
    const std::vector<Entry> entries = other.m_entries;
    // Walking a copy of the vector keeps the loop valid when a list is pasted into itself, where
    // push_back could move the elements. Without copy both lists share the descriptions, and a
    // change through one shows in the other.
    for (const Entry& e : entries)
        if (e) m_entries.push_back(copy ? std::make_shared<SpottingMatrixInfo>(*e) : e);
}

bool SpottingMatrixInfoList::HasPatternInfo() const
{
    for (const Entry& e : m_entries)
        if (e && e->HasRepeatPattern()) return true;
    return false;
}

bool SpottingMatrixInfoList::HasSomePatternFlags(uint16_t mask) const
{
    for (const Entry& e : m_entries) {
        if (!e) continue;
        const PatternInfo& p = e->GetRepeatPattern();
        for (int32_t i = 0; i < p.GetCount(); ++i)
            if (p.data()[i].HasSomeFlags(mask)) return true;
    }
    return false;
}

bool SpottingMatrixInfoList::InitIntegration()
{
    bool ok = true;
    // The loop goes on after a failure, so the remaining entries still get their shapes.
    for (const Entry& e : m_entries)
        if (e && !e->InitShape()) ok = false;
    return ok;
}

// True does not mean that the circles were built: an entry whose radius plus widths passes
// MAX_RADIUS gets an empty shape and the result is the same.
bool SpottingMatrixInfoList::InitLocalDotBkg(double w, double b)
{
    for (const Entry& e : m_entries)
        if (e) e->InitLocalDotBkg(w, b);
    return true;
}

bool SpottingMatrixInfoList::InitInflatedDot(double w)
{
    for (const Entry& e : m_entries)
        if (e) e->InitInflatedDot(w);
    return true;
}

bool SpottingMatrixInfoList::InitLocalSpottingBkg(double w, double ring)
{
    for (const Entry& e : m_entries)
        if (e) e->InitLocalSpottingBkg(w, ring);
    return true;
}

bool SpottingMatrixInfoList::InitAlignInfo(double factor)
{
    for (const Entry& e : m_entries)
        if (e) e->InitAlignInfo(factor);
    return true;
}

void SpottingMatrixInfoList::ClearLocalInfo()
{
    for (const Entry& e : m_entries)
        if (e) e->ClearLocalInfo();
}

void SpottingMatrixInfoList::TRegistrate(TLoadList* list, int access)
{
    TRegistrateEntries(list, access, "Spotting");
}

void SpottingMatrixInfoList::XRegistrate(XLoadList* list, short access)
{
    // Ids are how matrices refer to descriptions in files, so the entries are renumbered before
    // they are written.
    if (access != XLOAD_LOAD && access != XLOAD_IMPORT) Check();
    XRegistrateEntries(list, access);
}
