#pragma once
// RunlenGraphData: the run-length calibration with its calibration graph,
// one small coordinate system per record of which those of the standard
// lanes are in use. Each shows the lane's own calibration curve (value on
// the x axis, migration position on the y axis), the lane's standard bands,
// where every combined standard value lies on the lane, the equation's
// formula with the coefficient of determination, and the lane's name. It
// attaches the calibration to the lanes of an evaluation. The run-length
// module's document data derives from it and supplies the graph's
// commands (CreateGraphCommand).

#include "data1d/runlen/runlen_data.h"

#include "gui/x_pen.h"

class RunlenGraphData : public RunlenData
{
public:
    // Flags of SetLanes.
    enum : unsigned long
    {
        LANES_EMPTY = 0x1,       // the record list emptied first
        LANES_KEEP_REGIONS = 0x2 // the records keep their lanes and regions
    };

    RunlenGraphData();
    ~RunlenGraphData() override;

    // Attaches the lanes of an evaluation (none: the records go and the
    // lane list is detached): a record for every lane, none for a lane that
    // went, the boundary records on the lane list's edges; sorted.
    void SetLanes(LaneData* data, unsigned long flags);
    // RunlenData::LaneInit, then the coordinate systems.
    void LaneInit() override;

    // One coordinate system per record, in use for the standard lanes of
    // the current mode.
    void CoordInit() override;
    using GraphData::CoordInit;
    // The combined table to the calibration, the systems laid out, and
    // every system's map copied into its record.
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    // x the value, y the position: the combined table's range widened by
    // the standard lanes' standards and positions, then by 10 % (at least 1
    // wide and 1 high).
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double fontScale) override;

    // The pen of lanes taking part (study 2) or not.
    XPEN GetPen() const;
    // The record's pen: outside the current mode, taking part, or selected
    // (unless all).
    XPEN GetPen(int index, bool all) const;

    virtual void Registrate(XLoadList* list, short access, void* user)
    {
        RunlenData::Registrate(list, access, user);
    }
    void Paste(const RunlenGraphData& other) { RunlenData::Paste(other); }

protected:
    void PrintInit(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data) override;

private:
    std::vector<bool> InUse() const;
    // One standard lane's system: its curve with the pen, the combined
    // values on it, its standard bands and its name; formula and r² when
    // texts are asked.
    void DrawRecord(SV::OutputDevice* device, CoordinateAxes& axes, int index, const XMap& map,
                    const SV::Pen& curve, const SV::Pen& markers, bool texts);
};
