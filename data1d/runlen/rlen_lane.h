#pragma once
// RLenLane: the run-length (migration distance) record of one lane: the
// lane's standards (the bands whose standard value the user entered, value
// against absolute position, largest value first), where each combined
// standard value and each grid value of the calibration lies on this lane,
// and the range of grid points over which that holds monotonically. It maps
// positions on its lane to the common reference coordinate (the grid
// coordinate k * step - size / 4) and back, onto other lanes, resamples
// profiles onto the reference coordinate and marks its standards in graphs.
//
// Positions are absolute positions along the lane region (LaneRegion::
// RelToAbs); 1e100 marks a position that could not be determined. A record
// that is not set up (no grid, no step, a valid range outside its grid, as
// a record made or read before its calibration) maps every position to
// itself and normalises nothing.

#include "base/geometry/d_point.h"
#include "base/geometry/x_map.h"
#include "base/geometry/xy_array.h"
#include "base/persist/xerror.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class DRectangle;
class ImgProfile;
class Lane;
class LineLaneRegion;
class ProMap;
class XLoader;
class XLoadList;
struct CaliValueInfo;

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV

// Record flags.
enum : int32_t
{
    RLEN_FLAG_SELECTED = 0x1000,   // the selection, in the stored form only
    RLEN_FLAG_STANDARD = 0x2000,   // enough standards in its direction: a standard lane
    RLEN_FLAG_CALCULATED = 0x4000, // the standard and grid positions are valid
    RLEN_FLAG_RESERVED = 0x8000,   // cleared with RLEN_FLAG_STANDARD when calculated from others
};

// Run directions (apply modes); 0 is the list's current one where an
// operation says so.
enum : short
{
    RLEN_VERTICAL = 2,
    RLEN_HORIZONTAL = 3,
};

// A position that could not be determined.
constexpr double RLEN_UNKNOWN = 1e100;

class RLenLane : public SV::LinkHdl, public std::enable_shared_from_this<RLenLane>
{
public:
    // Tags of the stored form.
    enum : short
    {
        TAG_FLAGS = 102,
        TAG_ID = 103,
        TAG_SIZE = 106,
        TAG_STEP = 107,
        TAG_FIRST = 108,
        TAG_LAST = 109,
        TAG_STD = 110,
        TAG_STD_POSITIONS = 111,
        TAG_GRID_POSITIONS = 117,
    };

    // Flags 0, not selected, empty tables; id and region from the lane
    // (-1 and none without one).
    explicit RLenLane(std::shared_ptr<Lane> lane = nullptr);
    // Everything copied; the lane shared.
    RLenLane(const RLenLane& other);
    RLenLane& operator=(const RLenLane& other);
    ~RLenLane() override;

    static bool IsValid(const std::shared_ptr<RLenLane>& record) { return record != nullptr; }

    int32_t GetId() const { return m_id; }
    const std::shared_ptr<Lane>& GetLane() const { return m_lane; }
    // Reconnects the record to its lane (found by id): the lane and its
    // region as a straight lane region; the id stays.
    void SetLane(std::shared_ptr<Lane> lane);
    const LineLaneRegion* GetRegion() const { return m_region; }
    // Not owned: the caller keeps the region alive while the record uses it.
    void SetRegion(const LineLaneRegion* region) { m_region = region; }
    const XMap& GetMap() const { return m_map; }
    // The coordinate system's data and view rectangles with map flag
    // MAP_INTERPOLATE, re-initialised.
    void MapInit(const XMap& map);
    // The region's running direction, 0 without a region.
    int Signum() const;
    // Takes part in the run direction: the region answers Is(mode); never
    // without a region.
    bool Is(short mode) const;

    int32_t GetFlags() const { return m_flags; }
    void SetFlag(int32_t bits, bool on) { m_flags = on ? m_flags | bits : m_flags & ~bits; }
    void AddFlags(int32_t bits) { m_flags |= bits; }
    void ClearFlags(int32_t bits) { m_flags &= ~bits; }
    // Bits under mask replaced by bits.
    void SetFlagsInPattern(int32_t mask, int32_t bits)
    {
        m_flags = (m_flags & ~mask) | (bits & mask);
    }
    bool HasSomeFlags(int32_t bits) const { return (m_flags & bits) != 0; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool on) { m_selected = on; }

    // --- standards and positions ------------------------------------------
    // x the standard value, y the absolute position; largest value first.
    const XYArray& GetStd() const { return m_std; }
    int StdCount() const { return int(m_std.GetCount()); }
    const std::vector<double>& GetStdPositions() const { return m_stdPositions; }
    const std::vector<double>& GetGridPositions() const { return m_gridPositions; }
    void SetStdPositions(std::vector<double> positions) { m_stdPositions = std::move(positions); }
    void SetGridPositions(std::vector<double> positions)
    {
        m_gridPositions = std::move(positions);
        ++m_gridVersion;
    }
    int32_t GetSize() const { return m_size; }
    int32_t GetStep() const { return m_step; }
    void SetSizeStep(int32_t size, int32_t step)
    {
        m_size = size;
        m_step = step;
    }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }
    void SetRange(int32_t first, int32_t last)
    {
        m_first = first;
        m_last = last;
    }
    // Grid, step and valid range are usable for mapping positions.
    bool IsSetUp() const;

    // The image point of standard or grid position i: false (point
    // untouched) outside the vector or on an unknown position, else
    // LineLaneRegion::AbsToPt.
    bool StdPt(int i, DPoint& point) const;
    bool GridPt(int i, DPoint& point) const;
    // The position on this lane of an image point, of the crossing with the
    // line through two points, of the crossing with the circular arc
    // through three; false without a region or a crossing.
    bool Y(const DPoint& point, double& y) const;
    bool Y(const DPoint& p1, const DPoint& p2, double& y) const;
    bool Y(const DPoint& p1, const DPoint& p2, const DPoint& p3, double& y) const;
    // The standard whose value lies nearest to x (the first of equals); -1
    // without standards.
    int StdCloseTo(double x) const;
    // The standard table from the lane's run-length standard bands (band
    // flag 0x10) over all channels; the number of standards.
    int InitStd(const Lane* lane);
    // The standard pairs written into table from index at (only as many as
    // it has room for); their number.
    int BuildStd(XYArray& table, int at) const;
    // Widens the rectangle (x the value, y the position; top the largest)
    // by the standards and the known standard positions.
    void GetDataRect(DRectangle& rect) const;

    // --- valid range --------------------------------------------------------
    // The valid grid range from the standards' grid range: from where the
    // lane's first and last standard positions lie among its grid
    // positions, the monotonic search of GetMonoton.
    void CalcMonoton(int32_t first, int32_t last);
    // The range of grid points from first to last over which the grid
    // positions run the way the standard positions do, stopped before a
    // turn and before unknown positions at the ends; kept lowest index
    // first. Fewer than three grid positions give the whole grid. A search
    // that ends on unknown positions gives the longest run of known
    // positions that keeps one direction instead.
    void GetMonoton(int32_t first, int32_t last);

    // --- coordinates ----------------------------------------------------------
    // Position x on this lane onto the lane whose grid positions are target;
    // x itself when the grids are equal, or when either is not usable.
    double To(const std::vector<double>& target, double x) const;
    void To(const std::vector<double>& target, double* values, int count) const;
    // The records' positions (measured) mapped in place.
    void To(const std::vector<double>& target, std::vector<CaliValueInfo>& values) const;
    // Whether To maps onto target (this record and target are usable, or
    // the grids are equal).
    bool CanMapTo(const std::vector<double>& target) const;
    // Whether the position lies within the valid range of the grid (between
    // the grid positions at first and last, both known); true for a record
    // without grid, which has no range to judge by.
    bool IsInValidRange(double x) const;
    // Absolute position on this lane to reference coordinate and back;
    // positions outside the valid range go to its nearer end. The argument
    // itself on a record that is not set up.
    double ToReference(double x) const;
    double FromReference(double r) const;
    // The same for profile positions, rounded to whole numbers (halves away
    // from zero); 0 without a region. These are the conversions a
    // normalised profile's map calls.
    double ProfileToReference(double x) const;
    double ReferenceToProfile(double r) const;
    double ProfileToNormal(double x) const;
    double NormalToProfile(double n) const;
    // Resamples the profile's work samples onto the reference coordinate,
    // rebuilds the view of the profile's own channel from them and installs
    // this record's conversions in the profile's map. XERR_NOTPROCESSED on
    // a record that is not set up or without a profile (nothing changes),
    // XERR_MEMORY when the new samples cannot be made. The reference record
    // does not enter the result.
    XERROR Normalize(ImgProfile* profile, const RLenLane& reference);

    // --- drawing ------------------------------------------------------------
    // A marker at (values[i], standard position i) for each i, clipped to
    // the map's view rectangle, when there are as many values as standard
    // positions; colour 0 on a two-colour device, else the pen's.
    void DrawStdY(SV::OutputDevice* device, const std::vector<double>& values,
                  const SV::Pen& pen) const;
    void DrawStdY(SV::OutputDevice* device, const XMap& map, const std::vector<double>& values,
                  const SV::Pen& pen) const;
    // A vertical line through the view rectangle at each standard position
    // with its value ("%.*lf", digits) on the top edge, when there are as
    // many values as standard positions.
    void DrawStdLines(SV::OutputDevice* device, const ProMap& map,
                      const std::vector<double>& values, int digits) const;

    // Access 1 writes, 0 reads; the tables only for these two, the scalar
    // fields for every access.
    void Registrate(XLoadList* list, short access, void* user);

private:
    // Floor and Ceil of x over the valid range of the grid positions, as a
    // walk from any index inside it finds them: below first or above last
    // when x lies beyond the range.
    void Bracket(double x, int32_t& a, int32_t& b) const;
    // The valid range over the longest run of known grid positions that
    // keeps one direction; unchanged when there is none of two points.
    void KnownRun();
    // The absolute position from which normal coordinates count.
    double NormalOrigin() const;

    void ReadStd(XLoader* loader, void* user);
    void WriteStd(XLoader* loader, void* user);
    void ReadStdPositions(XLoader* loader, void* user);
    void WriteStdPositions(XLoader* loader, void* user);
    void ReadGridPositions(XLoader* loader, void* user);
    void WriteGridPositions(XLoader* loader, void* user);

    int32_t m_flags = 0;
    bool m_selected = false;
    XYArray m_std;
    std::vector<double> m_stdPositions;
    std::vector<double> m_gridPositions;
    XMap m_map;
    const LineLaneRegion* m_region = nullptr;
    std::shared_ptr<Lane> m_lane;
    int32_t m_size = 0;
    int32_t m_step = 0;
    int32_t m_first = 0;
    int32_t m_last = 0;
    int32_t m_id = -1;

    // Whether Bracket may bisect the valid range, worked out once for each
    // grid and range (the key names them).
    struct CacheKey
    {
        int32_t first = -1;
        int32_t last = -1;
        uint64_t version = 0;
        bool operator!=(const CacheKey& o) const
        {
            return first != o.first || last != o.last || version != o.version;
        }
    };
    CacheKey BisectKey() const { return CacheKey{m_first, m_last, m_gridVersion}; }
    uint64_t m_gridVersion = 1;
    mutable CacheKey m_bisectKey;
    mutable bool m_bisect = false;
    mutable bool m_rising = false;
};

// The payload of a double vector in the run-length forms: long 0, three
// doubles 0, long n, n doubles. Reading checks n against the entry before it
// sizes anything; 1 on success, 0 (vector unchanged) on failure.
int ReadRunlenVector(XLoader* loader, std::vector<double>& values);
int WriteRunlenVector(XLoader* loader, const std::vector<double>& values);
// A standard table (XYArray's payload) read whole with a value and a
// position for every entry; 1 on success, 0 (table unchanged) on failure.
int ReadRunlenTable(XLoader* loader, XYArray& table);
