#pragma once
// RunlenData: the run-length (migration distance) calibration of the lanes
// of a 1D evaluation against standard bands of known value. Per run
// direction it builds from the standard lanes (lanes with enough standards)
// one combined standard table (value against mean position), an equally
// spaced grid of reference positions with the calibrated value at each, and
// for every lane the positions of the combined values and of the grid
// values on that lane: from the lane's own standards for standard lanes, by
// projection (one standard lane), along straight lines (two) or circular
// arcs (three) between the nearest standard lanes for the others. From
// these it gives every band its run length, maps positions between lanes
// and resamples profiles onto the common reference coordinate.
//
// The first calibration of the calibration graph serves both directions
// (its equation, standard parameter and standard value list); the
// calibration's flag word carries four status bits per direction
// (RUNLEN_STATUS_*) and the run-length module's drawing switches.
//
// Modes: 0 stands for the list's current one, except in GridInit (0 gives
// 0) and in the normalisation (the mode as given).

#include "data1d/document/lane_data.h"
#include "data1d/runlen/runlen_list.h"

#include "base/persist/xerror.h"
#include "calcurves/std_value_list.h"
#include "calibration/cali_graph_data.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CaliValueInfo;
class CoordinateAxes;
class ProMap;
class XColumn;
class XMap;

// Errors of Calibrate.
constexpr XERROR RUNLEN_ERR_MEMORY = XERROR(5);    // combined table or grid not allocated
constexpr XERROR RUNLEN_ERR_DIRECTION = XERROR(8); // standard lanes run different ways

// Bits of the calibration's flag word.
enum : uint32_t
{
    RUNLEN_DRAW_ON_IMAGE = 0x100000,
    RUNLEN_DRAW_GRID = 0x200000,
    RUNLEN_DRAW_ON_LANES = 0x400000,
    // Four status bits per direction; the highest means calculated.
    RUNLEN_STATUS_VERTICAL = 0x0F000000,
    RUNLEN_CALCULATED_VERTICAL = 0x08000000,
    RUNLEN_PEAKS_VERTICAL = 0x04000000,
    RUNLEN_STATUS_HORIZONTAL = 0xF0000000,
    RUNLEN_CALCULATED_HORIZONTAL = 0x80000000,
    RUNLEN_PEAKS_HORIZONTAL = 0x40000000,
};

class RunlenData : public CaliGraphData, public RunlenList
{
public:
    using RecordVector = std::vector<RecordPtr>;

    // Tags of the stored form besides the record list's and the
    // calibration's (101).
    enum : short
    {
        TAG_RAW_SIZE = 106,
        TAG_DIVISORS = 116,
        TAG_STEPS = 107,
        TAG_STD_VERTICAL = 112,
        TAG_STD_HORIZONTAL = 113,
        TAG_GRID_VERTICAL = 118,
        TAG_GRID_HORIZONTAL = 119,
        TAG_VERTICAL_FIRST = 120,
        TAG_VERTICAL_LAST = 121,
        TAG_HORIZONTAL_FIRST = 114,
        TAG_HORIZONTAL_LAST = 115,
    };

    // Drawing on the image and on the lanes switched on, the calibration's
    // force-zero option off.
    RunlenData();
    RunlenData(const RunlenData&) = delete;
    RunlenData& operator=(const RunlenData&) = delete;
    ~RunlenData() override;

    // The calibration all directions share (never null).
    Calibration& GetCali() const { return *GetCalibration(0); }

    // --- the calibration of one direction ------------------------------------
    // 0, RUNLEN_ERR_MEMORY or RUNLEN_ERR_DIRECTION; an error leaves the
    // direction and every record of it uncalculated.
    virtual XERROR Calibrate(short mode);
    // Records added since (without RLEN_FLAG_CALCULATED) calculated from the
    // present standard lanes; standards and grid stay. 0.
    XERROR CalibrateLanes(short mode);
    // Marks the standard lanes; their number.
    int InitStds(short mode);
    bool EnoughStds(int n) const;
    bool EnoughStds(int index, short mode) const;
    bool IsStd(int index, short mode) const;
    bool IsStd(const RecordPtr& record, short mode) const;
    // The number of standard lanes when the direction is calculated, else 0.
    int IsCalibrated(short mode) const;
    bool IsCalibrated(int index, short mode) const;
    bool IsCalibrated(const RecordPtr& record, short mode) const;
    int StdLaneCount(short mode) const;
    // Standards of the standard lanes together.
    int StdCount(short mode) const;
    // Standard bands of the lanes taking part (all false: selected records
    // and selected bands only).
    long CountStds(bool all, short mode) const;
    // Entries of the combined table; grid values.
    int StdPeakCount(short mode) const;
    int GridCount(short mode) const;
    RecordVector GetStdLanes(short mode) const;
    // Size and step of the direction (2 or 3 as given, 0 gives 0) on the
    // record when it takes part: 1; else both 0 and 0.
    int GridInit(RLenLane& record, short mode) const;
    int GridInit(int index, short mode) const;
    const XYArray& GetStd(short mode) const;
    // The combined table handed to the calibration.
    void SetStd(short mode);
    const std::vector<double>& GetGridValues(short mode) const;
    // The grid divisor, the grid step and the standards' grid range of a
    // direction.
    int32_t GetGridDivisor(short mode) const;
    short GetGridStep(short mode) const;
    int32_t GetStdFirst(short mode) const;
    int32_t GetStdLast(short mode) const;

    // The previous mode. The standard value list edited in the direction
    // left is kept for it, the other direction's given to the calibration;
    // nothing is recalculated.
    short ChangeApply(short mode);

    virtual void SetStdInfoList(const StdValueList& list);
    // The calibration's standard value list into the current mode's slot.
    void InitStdInfoList();
    void SetStdInfoListIndex(unsigned index) override;
    const StdValueList& GetStdInfoSlot(short mode) const;
    // Applied without its force-zero flag; the current direction becomes
    // uncalculated.
    virtual void SetEquationParameter(const EquationParam& param);
    // The standards removed, and every run-length standard band of the
    // lanes taking part.
    void ClearCalibration() override;

    // The module passes the image's width and height.
    void SetRawSize(const SV::T_SIZE<int32_t>& size);
    SV::T_SIZE<int32_t> GetRawSize() const
    {
        return SV::T_SIZE<int32_t>(m_rawSize.A(), m_rawSize.B());
    }
    const D1LengthUnit& GetLengthUnit() const { return m_unit; }
    D1LengthUnit& GetLengthUnit() { return m_unit; }

    // Keeps the records in step with the lane list.
    virtual void LaneInit();

    // --- band values and coordinates -----------------------------------------
    // Every band of every lane taking part gets its run length from the
    // nearest standard lane. 0; XERR_NOTPROCESSED when some lane could not
    // be mapped onto its standard lane (its bands then lose their run
    // lengths). A band outside its lane's valid range, and a value that an
    // interpolating curve gives beyond its standards or that has the other
    // sign than all standards, is not calibrated (band flag 0x80, shown as
    // not defined), as a standard lane's own bands beyond its curve are.
    XERROR CalibratePeaks(short mode);
    // The value of a position by the standards of the record at the index;
    // the calibration's result (0 success).
    int Calibrate(int index, double position, double& value) const;
    // Whether a calibrated run length may stand (see CalibratePeaks); a
    // value without result is left as it is.
    bool IsSoundRunlength(const CaliValueInfo& value, const XYArray& standards) const;
    // The nearest standard lane record of the mode, or none.
    RecordPtr StdCloseTo(const LineLaneRegion* region, short mode) const;
    // The profiles of the lanes of the mode resampled onto the reference
    // coordinate: XERR_NOTPROCESSED when the direction is not calculated,
    // else 0 or the first error of a profile.
    XERROR Normalize(short mode, bool force);
    XERROR Normalize(int32_t id);
    // 1 when the lanes were normalised (by run length, else by the lane
    // list's own normalisation), 0 otherwise.
    int Renormalize(short mode, bool onlyInLaneView);
    // The outline of the invalid area on one side; room for the records
    // plus 4 points. The number written.
    int GetInvalid(SV::T_POINT<int32_t>* points, short side) const;

    // --- marks and texts --------------------------------------------------------
    // The run-length standard bands of the record's lane at (value, position).
    void DrawStdPeaks(int index, SV::OutputDevice* device, const XMap& map) const;
    // The standard lines of the record in a profile graph (nothing for a
    // negative index).
    void DrawStdLines(int index, SV::OutputDevice* device, const ProMap& map) const;
    // A vertical line at the mean position of every combined value.
    void DrawStdLines(SV::OutputDevice* device, CoordinateAxes* axes) const;
    SV::String GetStdLabel(int index) const;
    SV::String GetLabelText(const XColumn* column, int index) const;

    // The record list, the calibrations (101) and, for access 0 and 1, the
    // direction data.
    void Registrate(XLoadList* list, short access, void* user);
    // The other's mode and its first calibration.
    void Paste(const RunlenData& other);

protected:
    // Combined table, grid and the standard lanes' positions of a direction.
    XERROR BuildCombined(short mode);
    XERROR BuildGrid(short mode);
    XERROR Calculate(short mode);
    // A record calculated from the given standard lanes (1, 2, 3 or more).
    void CalculateFrom(RLenLane& record, const RecordVector& lanes) const;
    void CalculateFrom1(RLenLane& record, const RLenLane& a) const;
    void CalculateFrom2(RLenLane& record, const RLenLane& a, const RLenLane& b) const;
    void CalculateFrom3(RLenLane& record, const RLenLane& a, const RLenLane& b,
                        const RLenLane& c) const;
    void ClearCalculated(short mode);

    struct Direction
    {
        XYArray table{XY_X_VALUES | XY_Y_VALUES};
        std::vector<double> grid;
        int32_t first = 0;
        int32_t last = 0;
        StdValueList slot;
    };
    Direction& Dir(short mode) { return Mode(mode) == RLEN_VERTICAL ? m_vertical : m_horizontal; }
    const Direction& Dir(short mode) const
    {
        return Mode(mode) == RLEN_VERTICAL ? m_vertical : m_horizontal;
    }
    uint32_t CalculatedBit(short mode) const
    {
        return Mode(mode) == RLEN_VERTICAL ? RUNLEN_CALCULATED_VERTICAL
                                           : RUNLEN_CALCULATED_HORIZONTAL;
    }

    SV::T_PAIR<int32_t> m_rawSize;
    // Horizontal, vertical.
    SV::T_PAIR<int32_t> m_divisors;
    SV::T_PAIR<short> m_steps;
    Direction m_vertical;
    Direction m_horizontal;
    D1LengthUnit m_unit;

private:
    void ReadCalibration(XLoadList* list, short access, void* user);
};
