#pragma once
// The content of a calibration file ("*.cal", type "CALI"): copies of the
// calibrations of a calibration graph with the digits and the axes' labels
// and units, in the labelled text format. Reading yields as many
// calibrations as the file holds.

#include "base/persist/text_loader.h"
#include "calcurves/calibration.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class CaliGraphData;

class CaliTemplate : public TLoadData
{
public:
    CaliTemplate() = default;
    // Deep copies of the graph's calibrations.
    explicit CaliTemplate(const CaliGraphData& data);
    ~CaliTemplate() override;

    void Registrate(TLoadList* list, int access, void* arg) override;

    // The calibrations replace those of data (as fresh copies, marked
    // imported); the axes take the stored labels and units. Nothing happens
    // without a calibration.
    void PasteTo(CaliGraphData& data) const;

    const std::vector<std::shared_ptr<Calibration>>& GetCalibrations() const
    {
        return m_calibrations;
    }

private:
    void ReadCalibration(TLoader* loader, void*);

    std::vector<std::shared_ptr<Calibration>> m_calibrations;
    short m_digits = 2;
    SV::String m_xLabel, m_xUnit, m_yLabel, m_yUnit;
};
