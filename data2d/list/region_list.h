#pragma once
// RegionList: the regions of one 2D evaluation, an overlay list of region
// shapes with the unit texts and the scale that region descriptions and
// report columns use. The owner sets units, scale and calibration mode.

#include "data2d/region/reg_overlay_list.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class RegionList : public RegOverlayList
{
public:
    RegionList();
    ~RegionList() override;

    const SV::String& GetActivityUnit() const { return m_activityUnit; }
    void SetActivityUnit(const SV::String& unit) { m_activityUnit = unit; }
    const SV::String& GetCalibrationUnit() const { return m_calibrationUnit; }
    void SetCalibrationUnit(const SV::String& unit) { m_calibrationUnit = unit; }
    // The measure used for calibration (1 and 2 are per-area measures).
    int16_t GetCalibrationMode() const { return m_calibrationMode; }
    void SetCalibrationMode(int16_t mode) { m_calibrationMode = mode; }
    const SV::String& GetAreaUnit() const { return m_areaUnit; }
    void SetAreaUnit(const SV::String& unit) { m_areaUnit = unit; }
    const SV::String& GetDistUnit() const { return m_distUnit; }
    void SetDistUnit(const SV::String& unit) { m_distUnit = unit; }
    // The size of one pixel in the distance unit.
    double GetDistanceFactor() const { return m_distanceFactor; }
    void SetDistanceFactor(double factor) { m_distanceFactor = factor; }
    double GetAreaFactor() const { return m_distanceFactor * m_distanceFactor; }
    // The activity unit, then "/" and the area unit when there is one.
    SV::String GetConcentrationUnit() const;

private:
    SV::String m_activityUnit;
    SV::String m_calibrationUnit;
    SV::String m_areaUnit;
    SV::String m_distUnit;
    double m_distanceFactor = 1.0;
    int16_t m_calibrationMode = 0;
};
