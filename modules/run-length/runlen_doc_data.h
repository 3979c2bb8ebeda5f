#pragma once
// RunlenDocData: the run-length part of a 1D evaluation (part 30). The
// run-length calibration of the lanes with its graph (data1d's
// RunlenGraphData) joined to the graph-and-table part, with the two label
// fonts (image, lane profiles) and the image's pixel length. It is attached
// to the evaluation's lane data, stored with the evaluation, draws the
// calibration on the image and on the lane profiles
// (runlen_doc_data_draw.cpp) and collects the print pages of its graph and
// table (runlen_report.cpp).

#include "data1d/runlen/runlen_graph_data.h"
#include "graphtable/documents/graph_table_doc.h"

#include "base/x_unit.h"
#include "platform/sv/font.h"

#include <memory>

class CoordinateAxes;
class GraphPrintInfo;
class LaneData;
class RunlenReportInterface;
class TablePrintInfo;
class XOutput;
class XPrintList;

class RunlenDocData : public RunlenGraphData, public GraphTableDocData
{
public:
    enum : int
    {
        TAG_IMAGE_FONT = 401,
        TAG_LANE_FONT = 402,
    };
    // initData flags besides the graph-and-table ones.
    enum : int
    {
        INIT_AXES = 0x100,
        INIT_SETTINGS = 0x4,
    };
    static constexpr short DEFAULT_FONT_HEIGHT = 6;

    RunlenDocData(GraphTableDoc* document, short xid, XData* data);
    RunlenDocData(const RunlenDocData&) = delete;
    RunlenDocData& operator=(const RunlenDocData&) = delete;
    ~RunlenDocData() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    // The run-length graph: the same address as its calibration graph part,
    // which the 1D document reads.
    void* GetData() override { return static_cast<RunlenGraphData*>(this); }
    bool HasData() const override;
    void initData(GraphTableDoc* document, int flags) override;
    bool CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info) override;
    bool CollectTilePages(XPrintList* list, GraphPrintInfo& info) override;
    bool CollectTablePages(XPrintList* list, TablePrintInfo& info) override;
    short GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;
    // Standards cleared in every lane, the current direction's list emptied;
    // an imported calibration drops the import (part 31 deleted).
    void ClearCalibration() override;

    // --- pixel length, lanes, report ---------------------------------------
    // The image's unit and the mean of its pixel sizes; the graph's y unit
    // and the position column follow.
    void SetPixelLength(const XLength& length);
    // The pixel length and the raw size from the evaluation's master image
    // (nothing without one).
    void TakeImage(const XData& data);
    const XLength& GetPixelLength() const { return m_pixelLength; }
    // The position column (6) in the pixel length's unit, with at least the
    // decimals that show one pixel (a finer choice stays).
    void UpdatePositionColumn(ReportColumns& columns) const;
    // Every record's selected mark from its lane's selection (false for a
    // record outside the current direction).
    void SyncLaneSelection(const LaneData& lanes);
    // The report rows of the standard bands selected as their records and
    // bands are (-1: every record, with the graph's standard marks drawn).
    void SelectStandardRows(int index);
    void InitReportColumns(short access);
    void UpdateReportColumns(short access);
    RunlenReportInterface* GetRunlenInterface() const;
    // Through SetDirty of the part.
    void MarkChanged() { SetDirty(); }
    // The serial of the clipboard entry that names this evaluation (0: none).
    uint64_t GetClipboardSerial() const { return m_clipboardSerial; }
    void SetClipboardSerial(uint64_t serial) { m_clipboardSerial = serial; }

    // --- drawing (runlen_doc_data_draw.cpp) ---------------------------------
    void DrawCalibrationOnImage(XOutput& output, bool keepClip);
    void DrawCalibrationOnLanes(SV::OutputDevice* device, CoordinateAxes* axes, double scale);
    short GetFontHeight(int index) const;
    // Mode 0 only a height of 0 changes, 1 only for a positive height, 2 always.
    void SetFontHeight(int index, short height, int mode);
    const SV::Font& GetLabelFont(int index) const { return m_fonts[index ? 1 : 0]; }

private:
    // The rows of the standard bands of record i (in the report's form).
    void AddRecordRows(ReportRows& rows, int index) const;
    friend class RunlenReportInterface;

    XLength m_pixelLength;
    SV::Font m_fonts[2];
    uint64_t m_clipboardSerial = 0;
};

// The evaluation's image rectangle as a raw size: each side plus 1 when its
// difference is zero or positive, minus 1 when negative; an empty rectangle
// gives 0 x 0.
SV::T_SIZE<int32_t> RunlenRawSize(const SV::T_RECTANGLE<int32_t>& rect);
