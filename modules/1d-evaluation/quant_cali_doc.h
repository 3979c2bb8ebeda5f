#pragma once
// The 1D quantity calibration ("1D Quantity Calibration", extension 21):
// one calibration curve per image channel, fitted to the bands that carry a
// standard value, turns the band values of that channel into quantities
// (or, for the method "Concentration", concentrations per area) and writes
// them into the bands. Whenever the 1D profile document reports a change of
// bands, profiles, background or units, the standards are collected again,
// the curves refitted and the results written back; every recalculation
// ends with message 100 from id 21.
//
// A channel is in band mode (standards from bands) or in table mode
// (calibration flag 0x2000: standards from the standard table, e.g. an
// imported calibration), which keeps its standards until band standards
// appear.
//
// Files: quant_cali_doc.cpp (document and data), quant_cali_report.cpp
// (the table), quant_std_commands.cpp, quant_cali_control.cpp,
// quant_cali_window.cpp.

#include "base/x_unit.h"
#include "calibration/cali_doc.h"
#include "calibration/cali_doc_data.h"
#include "calibration/calibration_report_interface.h"

#include <cstdint>
#include <memory>

class Calibration;
class LaneList;
class ResUnit;
class XEdit;

namespace SV {
class Menu;
}

class D1CaliDocData;

// The table of the quantity calibration: in band mode one row per band with
// a standard value (PeakRowData of the band) with its signal, standard,
// recalculated quantity and errors; in table mode the rows and cells of the
// calibration table.
class D1CalibrationReportInterface : public CalibrationReportInterface
{
public:
    // Column ids of the band mode.
    enum : unsigned short
    {
        COL_PROFILE = 1,
        COL_PEAK = 2,
        COL_NAME = 4,
    };
    // Alias ids of the standard and recalculated columns (also the band
    // table's standard and calibrated quantity columns).
    enum : short
    {
        ALIAS_VALUE = 14,
        ALIAS_STANDARD = 15,
        ALIAS_RECALCULATE = 16,
    };

    explicit D1CalibrationReportInterface(D1CaliDocData& data);
    ~D1CalibrationReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionChanged() override;
    bool DoEditSelection(const XColumn& column, const RowData& row) override;
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;
    // The calibration's headers and units; in band mode the signal column
    // keeps "Integral-Bkg", the value it shows.
    void InitHeader(ReportColumns& columns) const override;

    // parts 0x2: the limits of the standards' range; 0x1: a marker per row
    // (unselected rows first).
    void DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen, int parts) const;
    // The rows' selection from the bands' selection, then the markers.
    void SyncSelection();
    // The ten columns of the band mode (the list emptied first).
    static void InitBandColumns(ReportColumns& columns);

    // The band of a row in band mode; null when it names none.
    Peak* Band(const RowData& row) const;
    int GetPendingMessage() const { return m_pending; }

private:
    bool BandMode() const;
    LaneList* Lanes() const;

    D1CaliDocData& m_data;
    mutable LaneList* m_lanes = nullptr;
    int m_pending = 1013;
};

class D1CaliDocData : public CaliDocData
{
public:
    static constexpr short XID = 21;

    D1CaliDocData(CaliDoc* doc, short id, XData* data, int channels, bool withReport = true);
    ~D1CaliDocData() override;

    // Band flags 3 (standard and calibrated quantity) cleared in all bands,
    // then the calibrations' standards.
    void ClearCalibration() override;
    void DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                 int parts) override;
    // With 0x1000 the axes "Quantity" and "Integral-Bkg" first.
    void initData(GraphTableDoc* doc, int flags) override;

    // The band list of the evaluation's 1D data (null before InitData finds it).
    LaneList* GetLaneList() const { return m_lanes; }
    void SetLaneList(LaneList* lanes) { m_lanes = lanes; }
    // The mean pixel size of the image in its unit.
    const XLength& GetPixelLength() const { return m_pixelLength; }
    void SetPixelLength(const ResUnit& resolution);
    double PixelFactor() const;

    // "Concentration" as the first calibration's method.
    bool IsConcentration() const;
    // The first calibration holds standards of the standard table (0x2000).
    bool IsTableMode() const;
    D1CalibrationReportInterface* GetD1Interface() const;

    // The axis names and units for the activity unit and the image's pixel size.
    void SetUnits(const SV::String& activityUnit, const ResUnit& resolution);
    // Fits channel i and writes its bands' quantities or concentrations.
    void CalibrateChannel(int channel);
    // Every channel's standards taken from its bands (a channel in table mode
    // without band standards keeps its table), each channel recalibrated;
    // r of ChangeStdsAndIds for the last channel (1 unchanged).
    int CollectStds();
    // Band mode: CollectStds; table mode: every channel recalibrated. Then 100.
    void RecalculateAll();

private:
    void Announce(int message);

    LaneList* m_lanes = nullptr;
    XLength m_pixelLength{XUNIT_PIXEL, 1.0, 1.0};
};

class D1CaliDoc : public CaliDoc
{
public:
    static constexpr short XID = 21;
    static constexpr const char* NAME = "1D Quantity Calibration";
    static constexpr unsigned short MENU_TABLE = 3200;
    static constexpr unsigned short ITEM_DELETE_STDS = 3251;
    static constexpr unsigned short ITEM_COPY_CONTENT = 1209;
    static constexpr int CMD_DELETE_STDS = 1;
    // The band table's request to enter the standards of the selected bands.
    static constexpr int CMD_PROMPT_STDS = 1003;

    D1CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D1CaliDoc() override;

    short XId() const override { return XID; }
    XDocData* NewDocData(short id, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    int32_t MenuCommand(SV::Menu* menu);
    int32_t EditActivate(SV::Menu* menu);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditDelete(XEdit* edit);

    static D1CaliDocData* GetD1CaliDocData(const XData* data);

private:
    // Runs a DeleteStdCommand for the evaluation; 1 without one.
    int32_t DeleteStds(XData* data);
    XData* CurrentEvaluation() const;
};
