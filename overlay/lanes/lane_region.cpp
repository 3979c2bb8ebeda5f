/*
 * Provides what all lanes share: the copy-on-write data block and the conversion between relative
 * positions and distances from the start. Changing a handle goes through _uniquedata, which clones
 * the block if others hold it. The conversions take start and end from the subclass through
 * virtual calls.
 */
#include "overlay/lanes/lane_region.h"

#include "base/geometry/interpolation.h"
#include "overlay/lanes/profile_calculator.h"

#include <cmath>
#include <typeinfo>

ProfileCalculator::~ProfileCalculator() = default;

LaneRegion::Data::~Data() = default;

// Each derived data class has to override this, or copy on write would cut it down to the base
// fields.
LaneRegion::Data* LaneRegion::Data::clone() const
{
    return new Data(*this);
}

bool LaneRegion::Data::Equals(const Data& other) const
{
    return typeid(*this) == typeid(other) && m_type == other.m_type && m_id == other.m_id &&
           m_number == other.m_number && m_maxPixelValue == other.m_maxPixelValue &&
           m_flags == other.m_flags;
}

LaneRegion::LaneRegion() : m_data(std::make_shared<Data>()) {}

LaneRegion::LaneRegion(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

LaneRegion::~LaneRegion() = default;

LaneRegion::Data* LaneRegion::_uniquedata()
{
    if (!m_data) {
        m_data = std::make_shared<Data>();
    } else if (m_data.use_count() != 1) {
        m_data = std::shared_ptr<Data>(m_data->clone());
    }
    return m_data.get();
}

bool LaneRegion::operator==(const LaneRegion& other) const
{
    // Geometry is not compared, so two different rings with these five values equal count as
    // equal.
    return GetType() == other.GetType() && GetId() == other.GetId() &&
           GetNumber() == other.GetNumber() && GetMaxPixelValue() == other.GetMaxPixelValue() &&
           GetFlags() == other.GetFlags();
}

bool LaneRegion::HasSameData(const LaneRegion& other) const
{
    // Two empty handles are equal here; one empty handle never equals a filled one.
    if (m_data == other.m_data) return true;
    return m_data && other.m_data && m_data->Equals(*other.m_data);
}

bool LaneRegion::IsIn(const SV::T_POINT<int32_t>& point, int tolerance) const
{
    return IsNear(point, SV::T_SIZE<int32_t>(tolerance, tolerance));
}

double LaneRegion::RelToAbs(double rel) const
{
    const double s = GetAbsStartPos(), e = GetAbsEndPos();
    // Start and end at one place: no scale to map by; distances count from the start.
    if (s == e) return rel - s;
    return LinearDouble(s, e, 0.0, std::fabs(e - s), rel);
}

double LaneRegion::AbsToRel(double abs) const
{
    const double s = GetAbsStartPos(), e = GetAbsEndPos();
    if (s == e) return s + abs;
    if (e >= s) return LinearDouble(0.0, e - s, s, e, abs);
    // Inverts RelToAbs for a lane running downwards: with start 60 and end 10, distance 25 gives
    // position 35.
    return LinearDouble(0.0, s - e, s, e, abs);
}

bool LaneRegion::PtToAbs(const DPoint& point, double& abs) const
{
    double rel = 0;
    if (!PtToRel(point, rel)) return false;
    abs = RelToAbs(rel);
    return true;
}
