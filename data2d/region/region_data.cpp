/*
 * Keeps the result records of image regions: their identity, storage, calibration state,
 * background arithmetic and report texts. Constructors enter each record in a process-wide
 * registry and the destructor takes it out, which lets FindById turn a kept id into a living
 * record or null. Measured values come in through SetMeasured or from storage, and the getters
 * derive net and per-area figures from them through GetBkg. PseudoRegion reuses the same record
 * for computed rows, where the kind doubles as the flag word.
 */
#include "data2d/region/region_data.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_list.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

constexpr double kFourPi = 12.566370614359172;

// Reads the 16-bit flags of old files into the low half of the flags.
void ReadOldFlags(XLoader* loader, uint32_t* flags)
{
    // Flags 0x18000 with an old word of 0x0041 become 0x10041: the upper half survives and the
    // lower half is replaced. A failed read leaves the flags as they were.
    unsigned short v = 0;
    if (loader->ReadUShortItem(&v, 1)) *flags = (*flags & 0xFFFF0000u) | v;
}

} // namespace

// ---------------------------------------------------------------- RegionData

namespace {

// The living records by id. One thread; ids run up to the largest int32
// and start again at 1, skipping those still in use.
struct RecordRegistry
{
    // The pointers are not owned; an entry is valid because the record's destructor removes it.
    std::unordered_map<int32_t, RegionData*> records;
    int32_t next = 1;

    int32_t Enter(RegionData* record)
    {
        for (;;) {
            const int32_t id = next;
            // The largest value is tested before the increment, since going past it would overflow
            // a signed integer.
            next = next == std::numeric_limits<int32_t>::max() ? 1 : next + 1;
            // emplace leaves an existing entry alone and reports false, so a living record is not
            // displaced after the ids wrap round; the loop then tries the next id.
            if (records.emplace(id, record).second) return id;
        }
    }
};

RecordRegistry& Registry()
{
    static RecordRegistry* registry = new RecordRegistry; // outlives static records
    return *registry;
}

} // namespace

RegionData::RegionData() : m_id(Registry().Enter(this)) {}

// Written out by hand because a member-wise copy would duplicate the id. A field added to the
// class must be added here, in operator= and, if it counts for equality, in operator==.
RegionData::RegionData(const RegionData& other)
    : m_owner(other.m_owner), m_id(Registry().Enter(this)), m_regionFlags(other.m_regionFlags),
      m_name(other.m_name), m_nameId(other.m_nameId), m_stampUser(other.m_stampUser),
      m_stampComment(other.m_stampComment), m_stamp(other.m_stamp),
      m_regionInfo(other.m_regionInfo), m_number(other.m_number), m_group(other.m_group),
      m_integral(other.m_integral), m_minActivity(other.m_minActivity),
      m_maxActivity(other.m_maxActivity), m_area(other.m_area), m_deviation(other.m_deviation),
      m_perimeter(other.m_perimeter), m_circularity(other.m_circularity),
      m_background(other.m_background), m_ownBackground(other.m_ownBackground), m_std(other.m_std),
      m_calibrated(other.m_calibrated), m_position(other.m_position), m_rfPoint(other.m_rfPoint),
      m_lowLimit(other.m_lowLimit), m_highLimit(other.m_highLimit),
      m_transformedPosition(other.m_transformedPosition)
{
}

// The id stays because the registry maps it to this object, and holders of the id must go on
// finding this record with its new contents.
RegionData& RegionData::operator=(const RegionData& other)
{
    if (this == &other) return *this;
    const int32_t id = m_id;
    // Every field but the id.
    m_owner = other.m_owner;
    m_regionFlags = other.m_regionFlags;
    m_name = other.m_name;
    m_nameId = other.m_nameId;
    m_stampUser = other.m_stampUser;
    m_stampComment = other.m_stampComment;
    m_stamp = other.m_stamp;
    m_regionInfo = other.m_regionInfo;
    m_number = other.m_number;
    m_group = other.m_group;
    m_integral = other.m_integral;
    m_minActivity = other.m_minActivity;
    m_maxActivity = other.m_maxActivity;
    m_area = other.m_area;
    m_deviation = other.m_deviation;
    m_perimeter = other.m_perimeter;
    m_circularity = other.m_circularity;
    m_background = other.m_background;
    m_ownBackground = other.m_ownBackground;
    m_std = other.m_std;
    m_calibrated = other.m_calibrated;
    m_position = other.m_position;
    m_rfPoint = other.m_rfPoint;
    m_lowLimit = other.m_lowLimit;
    m_highLimit = other.m_highLimit;
    m_transformedPosition = other.m_transformedPosition;
    m_id = id;
    return *this;
}

RegionData::~RegionData()
{
    // Without this, FindById would hand out a pointer to a destroyed record.
    Registry().records.erase(m_id);
}

RegionData* RegionData::FindById(int32_t id)
{
    if (id == 0) return nullptr;
    const auto& records = Registry().records;
    const auto it = records.find(id);
    return it == records.end() ? nullptr : it->second;
}

// Owner and id are left out as well, so a fresh copy equals its source unless a field holds NaN.
// The plain doubles are compared exactly, without a tolerance.
bool RegionData::operator==(const RegionData& o) const
{
    return m_regionFlags == o.m_regionFlags && m_name == o.m_name && m_nameId == o.m_nameId &&
           m_number == o.m_number && m_group == o.m_group && m_integral == o.m_integral &&
           m_minActivity == o.m_minActivity && m_maxActivity == o.m_maxActivity &&
           m_area == o.m_area && m_deviation == o.m_deviation && m_perimeter == o.m_perimeter &&
           m_circularity == o.m_circularity && m_background == o.m_background &&
           m_ownBackground == o.m_ownBackground && m_std == o.m_std &&
           m_calibrated == o.m_calibrated && m_position == o.m_position &&
           m_rfPoint == o.m_rfPoint && m_lowLimit == o.m_lowLimit && m_highLimit == o.m_highLimit;
}

void RegionData::RegistrateData(XLoadList* list, short mode)
{
    // The link captures this record, which must therefore still exist when the loader calls it.
    // Saving writes the flags under tag 133 alone.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT)
        list->Registrate(102, XLoadList::LoaderLink(
                                  [this](XLoader* l, void*) { ReadOldFlags(l, &m_regionFlags); }));
    // Both backgrounds and the calibrated value have no tag here, so loading through these entries
    // leaves them as they were and they have to be set again.
    list->Registrate(133, &m_regionFlags);
    list->Registrate(100, &m_number);
    list->Registrate(101, &m_name);
    list->Registrate(142, &m_regionInfo);
    list->Registrate(103, &m_group);
    list->Registrate(104, &m_integral);
    list->Registrate(140, &m_minActivity);
    list->Registrate(141, &m_maxActivity);
    list->Registrate(105, &m_deviation);
    list->Registrate(106, &m_area);
    list->Registrate(107, &m_position);
    list->Registrate(143, &m_circularity);
    list->Registrate(144, &m_perimeter);
    list->Registrate(108, &m_std);
    list->Registrate(109, &m_lowLimit);
    list->Registrate(110, &m_highLimit);
    list->Registrate(134, &m_rfPoint);
    list->Registrate(135, &m_transformedPosition);
    list->Registrate(136, &m_nameId);
    list->Registrate(137, &m_stampUser);
    list->Registrate(138, &m_stampComment);
    list->Registrate(139, &m_stamp);
}

void RegionData::SetStd(double value)
{
    m_std = value;
    m_regionFlags |= REGFLAG_STD;
}

void RegionData::SetBkgValue(double value)
{
    // Average and Sum rows do accept the value, but GetBkg does not show it, because it reads
    // their own background instead.
    if (!HasLocalBkg()) m_background = value;
}

void RegionData::SetLimits(const SV::T_RANGE<int32_t>& range, int32_t topLevel)
{
    // The casts keep the low 16 bits, so both ends must lie in 0 to 65535. With topLevel 65535,
    // the range 0 to 65535 clears the flag and 100 to 65535 sets it.
    m_lowLimit = uint16_t(range.Min());
    m_highLimit = uint16_t(range.Max());
    SetFlag(REGFLAG_LIMITS, m_lowLimit > 0 || int32_t(m_highLimit) < topLevel);
}

void RegionData::SetTimeStamp(const SV::String& user, const SV::String& comment,
                              const TimeStamp& stamp)
{
    m_stampUser = user;
    m_stampComment = comment;
    // HasTimeStamp takes date 0 as "no stamp", so such a stamp is replaced by a
    // default-constructed one.
    m_stamp = stamp.GetDate() != 0 ? stamp : TimeStamp();
}

void RegionData::ClearCalibration()
{
    m_regionFlags &= ~(REGFLAG_EXTRAPOLATED | REGFLAG_CALI_NOT_OK);
    // This marker makes IsCalibrated answer false, as it tests for values below it.
    m_calibrated = REG_UNDEFINED;
}

void RegionData::SetCalibration(double value, bool extrapolated, bool invalid)
{
    m_calibrated = value;
    SetFlag(REGFLAG_EXTRAPOLATED, extrapolated);
    SetFlag(REGFLAG_CALI_NOT_OK, invalid);
}

void RegionData::AddCalibration(double value, bool extrapolated, bool invalid)
{
    // The sum needs a defined start, for example SetCalibration(0, false, false). Added to the
    // undefined marker 1e100, a value such as 5 is lost in rounding and the record stays
    // uncalibrated.
    m_calibrated += value;
    if (extrapolated) m_regionFlags |= REGFLAG_EXTRAPOLATED;
    if (invalid) m_regionFlags |= REGFLAG_CALI_NOT_OK;
}

double RegionData::GetBkg() const
{
    return HasSomeFlags(REGMASK_OWN_BKG) ? m_ownBackground : m_background;
}

double RegionData::GetIntegralMinusBkg() const
{
    // The background is a value per unit of area: integral 500, area 20 and background 5 give 500
    // - 100 = 400.
    return m_area == 0 ? 0.0 : m_integral - m_area * GetBkg();
}

double RegionData::GetIntegralPerArea() const
{
    return m_area == 0 ? REG_UNDEFINED : m_integral / m_area;
}

double RegionData::GetIntegralPerAreaMinusBkg() const
{
    // With the same 500, 20 and 5 this gives 25 - 5 = 20. The marker is returned unchanged, so
    // callers can compare with REG_UNDEFINED exactly.
    return m_area == 0 ? REG_UNDEFINED : m_integral / m_area - GetBkg();
}

double RegionData::CalcCircularity()
{
    if (m_perimeter == 0 || m_area == 0) return 0;
    // A 10 by 10 square has area 100 and perimeter 40, giving 1256.6 / 1600 = 0.785; a circle
    // gives 1. Area 100 with perimeter 30 would give 1.396 and is cut to 1.
    m_circularity = kFourPi * m_area / (m_perimeter * m_perimeter);
    if (m_circularity > 1) m_circularity = 1;
    return m_circularity;
}

void RegionData::SetMeasured(double integral, double minActivity, double maxActivity, double area,
                             double deviation, const DPair& position)
{
    m_integral = integral;
    m_minActivity = minActivity;
    m_maxActivity = maxActivity;
    m_area = area;
    m_deviation = deviation;
    m_position = position;
    // Perimeter and circularity are not part of this call and keep their earlier values.
    m_regionFlags |= REGFLAG_MEASURED;
}

SV::String RegionData::GetRegionType() const
{
    if (m_regionFlags == 0) return SV::String();
    // The order decides when several bits are set: limits together with standard (0xC0) reads
    // "IntLim". A record with just the measured bit falls through to the empty text.
    if (HasSomeFlags(REGFLAG_LIMITS)) return SV::String("IntLim");
    if (HasSomeFlags(REGFLAG_LOCAL_BKG)) return SV::String("LclBkg");
    if (HasSomeFlags(REGFLAG_BKG)) return SV::String("Bkg");
    if (HasSomeFlags(REGFLAG_SUM)) return SV::String("Sum");
    if (HasSomeFlags(REGFLAG_REMAINDER)) return SV::String("Rem");
    // Unlike IsTotal, this does not look at the group, so a total region in group 0 also reads
    // "Ttl".
    if (HasSomeFlags(REGFLAG_TOTAL_REGION | REGFLAG_TOTAL)) return SV::String("Ttl");
    if (HasSomeFlags(REGFLAG_AVERAGE)) return SV::String("Average");
    if (HasSomeFlags(REGFLAG_STD)) return SV::String("Standard");
    return SV::String();
}

SV::String RegionData::GetDescription() const
{
    using FormatUtil::MakeDoubleString;
    SV::String s;
    if (m_number > 0) {
        s += "R";
        s += SV::String(short(m_number));
    }
    s += " in group ";
    s += SV::String(short(m_group));
    s += " (";
    if (m_name.Len() > 0) {
        s += m_name;
        s += " ";
    }
    if (m_owner) {
        double value;
        SV::String unit;
        const short mode = m_owner->GetCalibrationMode();
        if (mode == 1 || mode == 2) {
            value = GetIntegralPerAreaMinusBkg();
            // The marker must skip the division: once divided, it would no longer equal
            // REG_UNDEFINED and would be printed below as a value.
            if (value != REG_UNDEFINED) {
                value /= m_owner->GetAreaFactor();
                // Tiny remainders of the background subtraction are shown as 0.
                if (std::fabs(value) < 1e-10) value = 0;
            }
            unit = m_owner->GetConcentrationUnit();
        } else {
            // An empty area yields 0 here and is printed, whereas the per-area branch prints no
            // value for it.
            value = GetIntegralMinusBkg();
            unit = m_owner->GetActivityUnit();
        }
        if (value != REG_UNDEFINED) {
            s += MakeDoubleString(value);
            s += " ";
            s += unit;
            s += " ";
        }
        const SV::String& dist = m_owner->GetDistUnit();
        s += "on position(";
        s += MakeDoubleString(m_position.A());
        s += " ";
        s += dist;
        s += ", ";
        s += MakeDoubleString(m_position.B());
        s += " ";
        s += dist;
        s += ")";
    }
    // A standard shows its given value even if a calibrated one is set too. Both need the owner
    // for the unit.
    if (IsStd() && m_owner) {
        s += "std. ";
        s += MakeDoubleString(m_std);
        s += " ";
        s += m_owner->GetCalibrationUnit();
    } else if (m_calibrated != REG_UNDEFINED && m_owner) {
        s += "recalc. ";
        s += MakeDoubleString(m_calibrated);
        s += " ";
        s += m_owner->GetCalibrationUnit();
    }
    // Closes the bracket according to how the text ends. Without an owner, region 3 of group 1
    // named "A" goes from "R3 in group 1 (A " to "R3 in group 1 (A)"; without a name the empty "
    // (" is dropped, leaving "R3 in group 1".
    const uint16_t n = s.Len();
    const char last = n > 0 ? s[uint16_t(n - 1)] : '\0';
    if (last == '(')
        s.Erase(uint16_t(n - 2), 2);
    else if (last == ' ') {
        s.Erase(uint16_t(n - 1), 1);
        s += ")";
    } else
        s += ")";
    return s;
}

// -------------------------------------------------------------- PseudoRegion

PseudoRegion::PseudoRegion(uint32_t kind)
{
    // The kind is compared as a whole, so a combination of bits gets no name.
    m_regionFlags = kind;
    if (kind == REGFLAG_SUM)
        m_name = "Sum";
    else if (kind == REGFLAG_REMAINDER)
        m_name = "Remainder";
    else if (kind == REGFLAG_TOTAL)
        m_name = "Total";
}

PseudoRegion::~PseudoRegion() = default;

void PseudoRegion::Registrate(XLoadList* list, short mode, void*)
{
    // The selection is not registered, so it is not stored with the row.
    RegistrateData(list, mode);
}

void PseudoRegion::Reset()
{
    // The kind bits stay, so a Sum row is still a Sum row after the reset.
    m_regionFlags &= ~(REGFLAG_EXTRAPOLATED | REGFLAG_CALI_NOT_OK);
    m_integral = m_minActivity = m_maxActivity = m_area = 0;
    m_deviation = REG_UNDEFINED;
    m_stampUser = SV::String();
    m_stampComment = SV::String();
    // The zero date is spelled out so that HasTimeStamp answers false.
    m_stamp = TimeStamp(SV::Date(0), SV::Time(0), TimeZone(0));
}
