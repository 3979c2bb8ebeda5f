#pragma once
// The graph of the calibrations of one evaluation: one calibration per image
// channel (the numeric state, a CalibrationSet of the calibration library)
// shown on coordinate axes whose x axis carries the standard value and
// whose y axis the measured value. The calibration document data derives
// from it and answers QueryChange, the gate of every change of method,
// standard list, equation or standard value.

#include "calcurves/calibration_set.h"
#include "graphtable/documents/graph_data.h"

#include <memory>
#include <vector>

class XLoadList;

class CaliGraphData : public virtual GraphData
{
public:
    using CalibrationVector = CalibrationSet::CalibrationVector;

    // count new, empty calibrations.
    explicit CaliGraphData(int count = 1);
    CaliGraphData(const CaliGraphData& other);
    CaliGraphData& operator=(const CaliGraphData& other);
    ~CaliGraphData() override;

    // Removes the standards of every calibration.
    virtual void ClearCalibration();
    // The current value of the first calibration's standard value list.
    virtual void SetStdInfoListIndex(unsigned index);
    // Sets the equation of the calibration at index (refitting it); an
    // index without a calibration changes nothing.
    virtual void SetEquationParam(const EquationParam& param, int index);
    // Asked before a change of the given code (1 method, 2 standard list,
    // 3 equation, 5 file import, 6 clipboard import, 8 standard value
    // changed, 9 standard value deleted); true refuses the change. Here
    // nothing is refused.
    virtual bool QueryChange(unsigned short code, const SV::String& text, long param);
    // Draws the standards over the curves: flags 0x1 the points, 0x2 the
    // limits of the standards' range. Here the calibrations' own markers.
    virtual void DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen, int flags);

    int GetCount() const { return m_set.GetCount(); }
    // Null for an index without a calibration.
    std::shared_ptr<Calibration> GetCalibration(int i) const { return m_set.GetCalibration(i); }
    const CalibrationVector& GetCalibrations() const { return m_set.GetCalibrations(); }
    void SetCalibrations(const CalibrationVector& calibrations)
    {
        m_set.SetCalibrations(calibrations);
    }
    void ResizeCalibrations(int count) { m_set.Resize(count); }
    CalibrationSet& GetCalibrationSet() { return m_set; }
    const CalibrationSet& GetCalibrationSet() const { return m_set; }
    // Standards of all calibrations together.
    int GetStdCount() const { return m_set.GetStdCount(); }
    short GetDigits() const { return m_set.GetDigits(); }
    void SetDigits(short d) { m_set.SetDigits(d); }
    // The calibrations shown in the graph: how many, and the index of the
    // first (-1 when none is shown).
    int GetSelectedCalibrationsCount() const { return m_set.GetSelectedCalibrationsCount(); }
    int GetFirstSelected() const { return m_set.GetFirstSelected(); }

    // One coordinate system per calibration, shown when it is selected.
    void CoordInit() override;
    using GraphData::CoordInit;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    // Axes, then each calibration's curve and the standards.
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double fontScale) override;
    void SetXUnit(const SV::String& unit, short digits, double factor) override;
    void SetYUnit(const SV::String& unit, short digits, double factor) override;

    // The calibrations' entries (tag 101 each) and the digits (tag 102).
    void Registrate(XLoadList* list, short mode, void* user);

protected:
    // The curves and standards in the axes' maps.
    void DrawCalibrations(SV::OutputDevice* device, const CoordinateAxes& axes);

private:
    CalibrationSet m_set;
};
