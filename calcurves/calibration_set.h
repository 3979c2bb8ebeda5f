#pragma once
// The calibrations of one calibration graph, one per image channel, with
// the digits of their texts: the numeric state of CaliGraphData. The graph
// and table glue (CaliGraphData as a GraphData of the graph documents
// library, its axes and drawing, QueryChange) lives above that library and
// holds one of these.

#include "base/geometry/d_rectangle.h"
#include "base/persist/load_data.h"
#include "calcurves/calibration.h"

#include <memory>
#include <vector>

class CalibrationSet : public XLoadData
{
public:
    using CalibrationVector = std::vector<std::shared_ptr<Calibration>>;

    // count new, empty calibrations.
    explicit CalibrationSet(int count = 1);
    CalibrationSet(const CalibrationSet&) = default;
    CalibrationSet& operator=(const CalibrationSet&) = default;
    ~CalibrationSet() override;

    int GetCount() const { return int(m_calibrations.size()); }
    // Null for an index outside the calibrations.
    std::shared_ptr<Calibration> GetCalibration(int i) const;
    // Replaces the calibration at a valid index (a null one is refused).
    void SetCalibration(int i, std::shared_ptr<Calibration> calibration);
    const CalibrationVector& GetCalibrations() const { return m_calibrations; }
    void SetCalibrations(const CalibrationVector& calibrations);
    // Drops calibrations from the end or appends new, empty ones.
    void Resize(int count);

    // Decimals of the curve texts (2 unless changed).
    short GetDigits() const { return m_digits; }
    void SetDigits(short d) { m_digits = d; }

    // Standards of all calibrations together.
    int GetStdCount() const;
    // Removes the standards (and so the curves) of every calibration.
    void ClearCalibration();
    int GetSelectedCalibrationsCount() const;
    // Index of the first shown calibration, -1 when none is shown.
    int GetFirstSelected() const;
    // The rectangle (left, top = largest y, right, bottom) that holds the
    // standards of the shown calibrations and the origin; (0, 1, 1, 0)
    // without standards.
    DRectangle GetDataRect() const;

    // One tag-101 entry per calibration, each a nested list that the
    // calibration fills, then tag 102 the digits. Reading gives the k-th
    // entry to the k-th calibration; entries beyond the calibrations held
    // become further calibrations rather than overwriting the last one.
    void Registrate(XLoadList* list, short mode, void* user) override;

private:
    CalibrationVector m_calibrations;
    short m_digits = 2;
};
