#pragma once
// One value of one report row shown in three fixed texts of a control
// panel: the column's name, the formatted cell value and the column's unit.

#include "platform/sv/sv_string.h"

#include <cstdint>

class FixedTextMonoSpaced;
class ReportInterface;
class XColumn;

namespace SV {
class FixedText;
class Window;
} // namespace SV

class RegionInfoLine
{
public:
    // A text is made only for a resource id other than 0.
    RegionInfoLine(SV::Window* parent, uint16_t nameId, uint16_t valueId, uint16_t unitId,
                   const XColumn* column, int32_t row, const char* format = nullptr);
    virtual ~RegionInfoLine();
    RegionInfoLine(const RegionInfoLine&) = delete;
    RegionInfoLine& operator=(const RegionInfoLine&) = delete;

    void Set(const XColumn* column, int32_t row, const ReportInterface* iface);
    void Update(const ReportInterface* iface) const;

    SV::FixedText* GetNameText() const { return m_name; }
    SV::FixedText* GetUnitText() const { return m_unit; }
    FixedTextMonoSpaced* GetValueText() const { return m_value; }
    const SV::String& GetFormat() const { return m_format; }
    // What the value text shows.
    const SV::String& GetShownValue() const { return m_shownValue; }

private:
    SV::FixedText* m_name = nullptr;
    SV::FixedText* m_unit = nullptr;
    FixedTextMonoSpaced* m_value = nullptr;
    const XColumn* m_column;
    int32_t m_row;
    SV::String m_format;
    mutable SV::String m_shownValue;
};
