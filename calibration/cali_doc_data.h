#pragma once
// The calibration document's part of an evaluation: one calibration per
// image channel, shown as the calibration graph and as the calibration
// table. It is the gate of every change of method, standard list, equation
// or standard value: QueryChange asks before a change would throw away a
// calibration and, in a GxP evaluation, writes the change to the audit
// trail.

#include "calibration/cali_graph_data.h"
#include "graphtable/documents/graph_table_doc.h"

#include <memory>
#include <vector>

class CaliDoc;
class CalibrationReportInterface;
class TablePrintInfo;

class CaliDocData : public CaliGraphData, public GraphTableDocData
{
public:
    // Change codes of QueryChange.
    enum : unsigned short
    {
        CHANGE_METHOD = 1,
        CHANGE_STD_LIST = 2,
        CHANGE_EQUATION = 3,
        CHANGE_FILE_IMPORT = 5,
        CHANGE_CLIPBOARD_IMPORT = 6,
        CHANGE_STD_VALUE = 8,
        CHANGE_STD_DELETED = 9,
        CHANGE_QUESTION = 10, // the audit-trail code of a change with a question
    };
    // Binary tag of each calibration's entry.
    static constexpr int TAG_CALIBRATION = 101;

    // count new calibrations.
    CaliDocData(GraphTableDoc* doc, short xid, XData* data, int count);
    ~CaliDocData() override;

    bool QueryChange(unsigned short code, const SV::String& text, long param) override;
    bool CollectTablePages(XPrintList* list, TablePrintInfo& info) override;
    void DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen, int flags) override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return static_cast<CaliGraphData*>(this); }
    bool HasData() const override { return GetStdCount() != 0; }
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override;
    // Besides the graph-and-table flags: 0x4 also reads each equation (and
    // the unit and digits of user-defined standards) from the document's
    // settings, 0x100 rebuilds the column headers.
    void initData(GraphTableDoc* doc, int flags) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;

    void SetXUnit(const SV::String& unit, short digits, double factor) override;
    void SetYUnit(const SV::String& unit, short digits, double factor) override;
    // 0.9 times the smallest positive standard and measured values, 1.1
    // times the largest, while the first calibration has standards.
    const DRectangle& GetLogBound() const override;

    void InitReportHeader();
    // Replaces the calibrations by the given ones, each marked imported;
    // nothing for a null pointer.
    void PasteData(const std::vector<std::shared_ptr<Calibration>>* calibrations,
                   unsigned short unused);
    // Clears the standards of every calibration when all is set or every
    // row is selected; the number of rows then, else 0.
    int DeleteStd(bool all);
    // Sets the standards of the calibration at index, sorted by decreasing
    // x, and the table's standard ids. 1 when nothing was changed (no such
    // calibration or the same standards), 0 when replaced, -1 for bad input.
    int ChangeStdsAndIds(int index, std::vector<double>& x, std::vector<double>& y,
                         std::vector<long>& ids);
    char* LockStdSelection();
    void ReleaseStdSelection();
    bool IsImportedCalibration() const;
    // The table's interface when it is the calibration interface.
    CalibrationReportInterface* GetCalibrationInterface() const;

private:
    void RegistrateCalibrations(XLoadList* list, short mode, void* user);

    mutable DRectangle m_logBound;
};
