#pragma once
// RegionData: the result record of one image region of a 2D evaluation: its
// kind (flag bits), identity (number, group, name), the values measured
// inside it, its backgrounds, its standard and calibrated values, its Rf
// point and its level limits. Every region shape carries one as a base and
// stores it beside its own entries; PseudoRegion is a computed report row
// (Sum, Remainder, Total, group headers) with its own storage and selection.
//
// Stored and compared words are fixed width: long is 64 bits on this
// platform, and the record's files hold 32-bit flags and 16-bit numbers.
//
// References between records (report rows, group totals and percent
// references, average members, calibration standards) are weak: each
// record has an id of its own, unique among the living records and never
// stored, and a holder keeps the id and finds the record through
// FindById, which answers null once the record is gone. A copy is a new
// record with a new id; assignment keeps the id. Ids are positive, so 0
// stays free for "no row" in report row data.

#include "base/geometry/d_point.h"
#include "base/persist/load_data.h"
#include "base/time_stamp.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class RegionList;
class XLoadList;

// Flag bits of a region record; several may be set.
enum : uint32_t
{
    REGFLAG_BKG = 0x1,            // background region ("Bkg")
    REGFLAG_SUM = 0x2,            // Sum row of a group
    REGFLAG_TOTAL_REGION = 0x4,   // stands for its group's total (group not 0)
    REGFLAG_REMAINDER = 0x8,      // Remainder row of a group
    REGFLAG_TOTAL = 0x10,         // computed Total row
    REGFLAG_LOCAL_BKG = 0x20,     // measured with a local background frame
    REGFLAG_STD = 0x40,           // standard region
    REGFLAG_LIMITS = 0x80,        // integration limits in force
    REGFLAG_PERCENT_REF = 0x100,  // percent reference of its group
    REGFLAG_EXTRAPOLATED = 0x200, // calibrated value extrapolated
    REGFLAG_CALI_NOT_OK = 0x400,  // calibration not valid
    REGFLAG_AVERAGE = 0x800,      // average region
    REGFLAG_LEFT_REPORT = 0x2000, // removed from the report, no row
    REGFLAG_MEASURED = 0x4000,    // set by a completed integration
    REGFLAG_HEADER1 = 0x8000,     // first group header row
    REGFLAG_HEADER2 = 0x10000,    // second group header row

    // Computed rows: headers, average, Total, Remainder, Sum.
    REGMASK_COMPUTED = 0x1881A,
    REGMASK_NO_BKG = 0x189FE,
    REGMASK_NO_LIMITS = 0x1883B,
    REGMASK_NO_LOCAL_BKG = 0x1889B,
    REGMASK_NO_TOTAL = 0x1885B,
    // Rows whose background is their own (average, local background, Sum).
    REGMASK_OWN_BKG = 0x822,
};

// The marker of a value that is not defined.
constexpr double REG_UNDEFINED = 1e100;

class RegionData
{
public:
    RegionData();
    RegionData(const RegionData& other);
    RegionData& operator=(const RegionData& other);
    virtual ~RegionData();

    // The record's weak-reference id, and the living record of an id (null
    // for 0 or a record that is gone).
    int32_t GetId() const { return m_id; }
    static RegionData* FindById(int32_t id);

    // The region type text ("IntLim", "LclBkg", "Bkg", "Sum", "Rem", "Ttl",
    // "Average", "Standard" or empty), first match in that order.
    virtual SV::String GetRegionType() const;
    virtual bool IsSelected() const { return false; }
    virtual void Select(bool) {}
    virtual SV::String GetDescription() const;

    // Region info, transformed position and the stamp are not compared.
    bool operator==(const RegionData& other) const;
    bool operator!=(const RegionData& other) const { return !(*this == other); }

    // The record's tags (100-144) in writing order; tag 102 (the 16-bit
    // flags of old files) only when reading.
    void RegistrateData(XLoadList* list, short mode);

    double GetIntegral() const { return m_integral; }
    double GetMinActivity() const { return m_minActivity; }
    double GetMaxActivity() const { return m_maxActivity; }
    double GetArea() const { return m_area; }
    double GetDeviation() const { return m_deviation; }
    double GetPerimeter() const { return m_perimeter; }
    void SetPerimeter(double value) { m_perimeter = value; }
    double GetCircularity() const { return m_circularity; }
    void SetCircularity(double value) { m_circularity = value; }
    double GetCalibrated() const { return m_calibrated; }
    void SetCalibrated(double value) { m_calibrated = value; }
    double GetStd() const { return m_std; }
    const DPair& GetPosition() const { return m_position; }
    const DPair& GetRFPoint() const { return m_rfPoint; }
    void SetRFPoint(const DPair& point) { m_rfPoint = point; }
    DPoint GetTransformedPosition() const
    {
        return DPoint(m_transformedPosition.A(), m_transformedPosition.B());
    }
    void SetTransformedPosition(const DPoint& point)
    {
        m_transformedPosition = DPair(point.X(), point.Y());
    }
    const SV::String& GetRegionInfo() const { return m_regionInfo; }
    void SetRegionInfo(const SV::String& text) { m_regionInfo = text; }
    const SV::String& GetName() const { return m_name; }
    const SV::String& GetNameId() const { return m_nameId; }
    void SetName(const SV::String& name, const SV::String& nameId)
    {
        m_name = name;
        m_nameId = nameId;
    }
    int16_t GetRegionNumber() const { return m_number; }
    void SetRegionNumber(int16_t number) { m_number = number; }
    uint16_t GetGroupNumber() const { return m_group; }
    void SetGroupNumber(uint16_t group) { m_group = group; }
    // Low and high limit.
    SV::T_RANGE<int32_t> GetLimits() const { return SV::T_RANGE<int32_t>(m_lowLimit, m_highLimit); }
    uint16_t GetLowLimit() const { return m_lowLimit; }
    uint16_t GetHighLimit() const { return m_highLimit; }
    double GetBkgValue() const { return m_background; }
    double GetOwnBkg() const { return m_ownBackground; }
    void SetOwnBkg(double value) { m_ownBackground = value; }
    const SV::String& GetStampUser() const { return m_stampUser; }
    const SV::String& GetStampComment() const { return m_stampComment; }
    const TimeStamp& GetTimeStamp() const { return m_stamp; }
    RegionList* GetOwner() const { return m_owner; }
    void SetOwner(RegionList* owner) { m_owner = owner; }

    uint32_t GetFlags() const { return m_regionFlags; }
    // The same; on a region shape GetFlags names the overlay's flag word.
    uint32_t GetRegionFlags() const { return m_regionFlags; }
    void AddFlags(uint32_t bits) { m_regionFlags |= bits; }
    void SetFlag(uint32_t bits, bool on)
    {
        m_regionFlags = on ? (m_regionFlags | bits) : (m_regionFlags & ~bits);
    }
    bool HasAllFlags(uint32_t bits) const { return (m_regionFlags & bits) == bits; }
    bool HasSomeFlags(uint32_t bits) const { return (m_regionFlags & bits) != 0; }
    bool HasTimeStamp() const { return m_stamp.GetDate() != 0; }

    // The std value; sets the standard flag.
    void SetStd(double value);
    // The background from outside; a region with local background keeps its own.
    void SetBkgValue(double value);
    // Low and high from the range (16 bits each); the limits flag is set
    // when they narrow the window 0 .. topLevel.
    void SetLimits(const SV::T_RANGE<int32_t>& range, int32_t topLevel);
    // User and comment; the stamp when its date is set, else now.
    void SetTimeStamp(const SV::String& user, const SV::String& comment, const TimeStamp& stamp);
    void ClearCalibration();
    void SetCalibration(double value, bool extrapolated, bool invalid);
    // Adds to the calibrated value; the two state flags are only ever set.
    void AddCalibration(double value, bool extrapolated, bool invalid);

    bool IsStd() const { return HasAllFlags(REGFLAG_STD); }
    bool HasLimits() const { return HasAllFlags(REGFLAG_LIMITS); }
    bool HasLocalBkg() const { return HasAllFlags(REGFLAG_LOCAL_BKG); }
    bool IsExtrapolated() const { return HasAllFlags(REGFLAG_EXTRAPOLATED); }
    bool IsCaliNotOk() const { return HasAllFlags(REGFLAG_CALI_NOT_OK); }
    bool IsBkg() const { return HasAllFlags(REGFLAG_BKG); }
    bool IsCalibrated() const { return m_calibrated < REG_UNDEFINED; }
    bool IsTotal() const { return HasAllFlags(REGFLAG_TOTAL_REGION) && m_group != 0; }
    bool IsRegular() const { return !HasSomeFlags(REGMASK_COMPUTED); }
    bool CanSetBkg() const { return !HasSomeFlags(REGMASK_NO_BKG); }
    bool CanSetLimits() const { return !HasSomeFlags(REGMASK_NO_LIMITS); }
    bool CanSetLocalBkg() const { return !HasSomeFlags(REGMASK_NO_LOCAL_BKG); }
    bool CanSetTotal() const { return !HasSomeFlags(REGMASK_NO_TOTAL) && m_group != 0; }

    // The own background for average, local-background and Sum rows, else
    // the background set from outside.
    double GetBkg() const;
    double GetIntegralBkg() const { return GetBkg() * m_area; }
    // 0 for an empty area.
    double GetIntegralMinusBkg() const;
    // 1e100 for an empty area.
    double GetIntegralPerArea() const;
    double GetIntegralPerAreaMinusBkg() const;
    // 4 pi area / perimeter², at most 1, stored and returned; 0 (nothing
    // stored) without perimeter or area.
    double CalcCircularity();

protected:
    // The measured values of an integration, with the flag of a completed one.
    void SetMeasured(double integral, double minActivity, double maxActivity, double area,
                     double deviation, const DPair& position);

    RegionList* m_owner = nullptr;
    int32_t m_id = 0;
    uint32_t m_regionFlags = 0;
    SV::String m_name;
    SV::String m_nameId;
    SV::String m_stampUser;
    SV::String m_stampComment;
    TimeStamp m_stamp{SV::Date(0), SV::Time(0), TimeZone(0)};
    SV::String m_regionInfo;
    int16_t m_number = 0;
    uint16_t m_group = 0;
    double m_integral = 0;
    double m_minActivity = 0;
    double m_maxActivity = 0;
    double m_area = 0;
    double m_deviation = 0;
    double m_perimeter = 0;
    double m_circularity = 0;
    double m_background = 0;
    double m_ownBackground = 0;
    double m_std = 0;
    double m_calibrated = REG_UNDEFINED;
    DPair m_position{0, 0};
    DPair m_rfPoint{REG_UNDEFINED, REG_UNDEFINED};
    uint16_t m_lowLimit = 0;
    uint16_t m_highLimit = 0xFFFF;
    DPair m_transformedPosition{0, 0}; // a point, stored as a pair
};

// A computed report row: kinds 2 "Sum", 8 "Remainder", 16 "Total"; other
// kinds (the group header rows 0x8000 and 0x10000) have no name. The kind
// becomes the flags.
class PseudoRegion : public XLoadData, public RegionData
{
public:
    explicit PseudoRegion(uint32_t kind);
    PseudoRegion(const PseudoRegion& other) = default;
    PseudoRegion& operator=(const PseudoRegion& other) = default;
    ~PseudoRegion() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsSelected() const override { return m_selected; }
    void Select(bool on) override { m_selected = on; }

    // Measured values cleared (deviation 1e100), calibration state flags and
    // stamp cleared; the calibrated value stays.
    void Reset();

    // Values of a computed row, set by the groups and lists.
    void SetValues(double integral, double minActivity, double maxActivity, double area,
                   double deviation)
    {
        m_integral = integral;
        m_minActivity = minActivity;
        m_maxActivity = maxActivity;
        m_area = area;
        m_deviation = deviation;
    }

private:
    bool m_selected = false;
};
