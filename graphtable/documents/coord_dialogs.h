#pragma once
// The three dialogs that set the view of a graph: "Data Scaling" (fixed or
// automatic range, linear or logarithmic scale per axis, the 3D point),
// "Grid" (grid lines at no, major or all tics per direction) and "Zoom
// Scaling" (the zoomed range per axis). Each is filled from the graph's
// axes, run modally and, on OK, written back into the axes.

#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class CoordinateAxes;
class FloatField;

namespace SV {
class CancelButton;
class CheckBox;
class FixedText;
class GroupBox;
class HelpButton;
class OKButton;
class RadioButton;
} // namespace SV

class DlgCoordScales : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID_DIALOG = 1103;
    // What the dialog grows by with the 3D controls.
    static constexpr short HEIGHT_3D = 80;

    explicit DlgCoordScales(SV::Window* parent);
    ~DlgCoordScales() override;

    // graphFlags as GraphData's: 0x1 no x log, 0x2 no y log, 0x4 3D point.
    void SetFromAxes(const CoordinateAxes& axes, uint16_t graphFlags);
    void SetToAxes(CoordinateAxes& axes) const;
    // The validation of the OK button: the message shown, empty when the
    // dialog may end (a beep and the message otherwise).
    SV::String Validate();
    // The OK button: ends the dialog only when Validate passes.
    long OK() override;

    FloatField* GetField(int i) const { return m_field[i - 1]; }
    SV::CheckBox* GetXLog() const { return m_xLog; }
    SV::CheckBox* GetYLog() const { return m_yLog; }
    SV::CheckBox* GetXAuto() const { return m_xAuto; }
    SV::CheckBox* GetYAuto() const { return m_yAuto; }
    SV::GroupBox* Get3DGroup() const { return m_group3d; }
    int GetXDigits() const { return m_xDigits; }
    int GetYDigits() const { return m_yDigits; }

private:
    void ReadFields();
    void RefreshFields();
    int32_t LogHdl(SV::CheckBox* box);
    int32_t ModifyHdl(FloatField* field);

    SV::GroupBox* m_groupX;
    SV::GroupBox* m_groupY;
    SV::GroupBox* m_group3d;
    SV::FixedText* m_text[8];
    FloatField* m_field[6];
    SV::CheckBox* m_xLog;
    SV::CheckBox* m_yLog;
    SV::CheckBox* m_xAuto;
    SV::CheckBox* m_yAuto;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
    // x min, y max, x max, y min in unit values.
    double m_xMin = 0, m_yMax = 0, m_xMax = 0, m_yMin = 0;
    double m_logX = 1e-10, m_logY = 1e-10;
    int m_xDigits = 0, m_yDigits = 0;
    bool m_filling = false;
};

class DlgCoordGrid : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID_DIALOG = 1104;

    explicit DlgCoordGrid(SV::Window* parent);
    ~DlgCoordGrid() override;

    void SetFromAxes(const CoordinateAxes& axes);
    void SetToAxes(CoordinateAxes& axes) const;
    // 1 "None", 2 "Big Tics", 3 "Small Tics" (horizontal), 4 to 6 vertical.
    SV::RadioButton* GetButton(int i) const { return m_button[i - 1]; }

private:
    SV::GroupBox* m_horizontal;
    SV::GroupBox* m_vertical;
    SV::RadioButton* m_button[6];
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
};

class DlgZoomScales : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID_DIALOG = 1105;

    explicit DlgZoomScales(SV::Window* parent);
    ~DlgZoomScales() override;

    void SetFromAxes(const CoordinateAxes& axes);
    void SetToAxes(CoordinateAxes& axes) const;

    FloatField* GetField(int i) const { return m_field[i - 1]; }
    bool IsXAutomatic() const { return m_xAuto; }
    bool IsYAutomatic() const { return m_yAuto; }
    int GetXDigits() const { return m_xDigits; }
    int GetYDigits() const { return m_yDigits; }

private:
    int32_t ModifyHdl(FloatField* field);

    SV::GroupBox* m_groupX;
    SV::GroupBox* m_groupY;
    SV::FixedText* m_text[4];
    FloatField* m_field[4];
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
    bool m_xAuto = false;
    bool m_yAuto = false;
    int m_xDigits = 2, m_yDigits = 2;
    bool m_filling = false;
};
