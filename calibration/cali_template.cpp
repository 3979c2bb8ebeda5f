// The content of calibration files.
#include "calibration/cali_template.h"

#include "calibration/cali_graph_data.h"

CaliTemplate::CaliTemplate(const CaliGraphData& data)
    : m_digits(data.GetDigits()), m_xLabel(data.GetXName()), m_xUnit(data.GetXUnit()),
      m_yLabel(data.GetYName()), m_yUnit(data.GetYUnit())
{
    // Copies the calibrations, not just the pointers, so later changes in the graph do not reach
    // the template. Each pointer must be non-null.
    for (const auto& c : data.GetCalibrations())
        m_calibrations.push_back(std::make_shared<Calibration>(*c));
}

CaliTemplate::~CaliTemplate() = default;

void CaliTemplate::Registrate(TLoadList* list, int access, void*)
{
    list->Registrate("DIGITS", &m_digits);
    list->Registrate("XLABEL", &m_xLabel);
    list->Registrate("XUNIT", &m_xUnit);
    list->Registrate("YLABEL", &m_yLabel);
    list->Registrate("YUNIT", &m_yUnit);
    if (access == TLOADER_READ) {
        // Drops earlier calibrations, so reading replaces the content instead of appending to it.
        m_calibrations.clear();
        list->Registrate("CALIBRATION",
                         TLoadList::LoaderLink(this, &CaliTemplate::ReadCalibration));
        return;
    }
    for (const auto& c : m_calibrations)
        list->Registrate("CALIBRATION", c.get());
}

void CaliTemplate::ReadCalibration(TLoader* loader, void*)
{
    auto c = std::make_shared<Calibration>();
    // A block that fails to read is left out, while those read before it stay.
    if (loader->Read(c.get()) == XERR_NONE) m_calibrations.push_back(std::move(c));
}

void CaliTemplate::PasteTo(CaliGraphData& data) const
{
    // Leaves before anything is changed, so the graph also keeps its digits and axes.
    if (m_calibrations.empty()) return;
    CaliGraphData::CalibrationVector copies;
    for (const auto& c : m_calibrations) {
        // Copied again so that graphs pasted from one template share no calibration, and the
        // imported flag stays off the template's own.
        auto copy = std::make_shared<Calibration>(*c);
        copy->AddFlags(CALI_FLAG_IMPORTED);
        copies.push_back(std::move(copy));
    }
    data.SetCalibrations(copies);
    data.SetDigits(m_digits);
    // Axis digits and unit factor are not in the template, so the graph's present ones are passed
    // back.
    data.SetXAxis(m_xLabel, m_xUnit, data.GetXDigits(), data.GetXUnitFactor());
    data.SetYAxis(m_yLabel, m_yUnit, data.GetYDigits(), data.GetYUnitFactor());
}
