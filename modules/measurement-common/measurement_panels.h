#pragma once
// The panels of the measurement control. The crystallography module shows
// three: the image-plate panel (origin tools, plate distance, wavelength),
// the general measurement panel (distance and angle tools, units, label
// font, the distance report) and the spot panel (point-region tools and
// the spot search). The measurement module shows one, PanelMeasurement,
// the general panel with a title and without the snapping and report
// tools. The general panels hold two small edit panels, each shown while a
// measurement of its kind is edited: they show its value and take a typed
// one.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/field.h"
#include "platform/sv/link.h"

#include <cstdint>

class AngleOverlayEditor;
class DistControl;
class MeaDistanceOverlayEditor;
class MeasurementData;
class NumericCtl;
class XEditor;
class XToolBox;

namespace SV {
class FixedText;
class ListBox;
class PushButton;
class RadioButton;
class ToolBox;
} // namespace SV

// The value field of an edit panel: it reports losing the focus.
class MeaValueField : public SV::NumericField
{
public:
    MeaValueField(SV::Window* parent, const SV::ResId& resId);
    ~MeaValueField() override;
    void LoseFocus() override;
    void ChangeLoseFocusHdl(const SV::Link& link) { m_loseFocus = link; }

private:
    SV::Link m_loseFocus;
};

// The frame and the three children common to both edit panels.
class MeaEditPanel : public SV::Window, public SV::LinkHdl
{
public:
    MeaEditPanel(SV::Window* parent, const SV::ResId& resId);
    ~MeaEditPanel() override;
    // A raised frame along the border.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    SV::FixedText* GetTitle() const { return m_title; }
    SV::FixedText* GetLabel() const { return m_label; }
    MeaValueField* GetField() const { return m_field; }

protected:
    // The label's text with the part between "[" and "]" replaced.
    void SetLabelUnit(const SV::String& name);

    PanelControls m_controls{this};
    SV::FixedText* m_title = nullptr;
    SV::FixedText* m_label = nullptr;
    MeaValueField* m_field = nullptr;
    // True while the panel itself writes the field.
    bool m_writing = false;
};

class AngleEditPanel : public MeaEditPanel
{
public:
    AngleEditPanel(SV::Window* parent, const SV::ResId& resId);
    ~AngleEditPanel() override;

    // An angle editor is kept and shown in the panel; anything else
    // detaches and hides it.
    void Attach(XEditor* editor);
    // Called by an ending editor.
    void ForgetEditor(const AngleOverlayEditor* editor);
    AngleOverlayEditor* GetEditor() const { return m_editor; }
    // "degree" or "radian" in the label, with the field's decimals and range.
    void SetUnit(short unit);
    // "not def." for an undefined angle.
    void ShowAngle(double value);

    int32_t ModifyHdl(SV::Edit* edit);
    int32_t LoseFocusHdl(SV::Window* window);

private:
    AngleOverlayEditor* m_editor = nullptr;
};

class DistEditPanel : public MeaEditPanel
{
public:
    DistEditPanel(SV::Window* parent, const SV::ResId& resId);
    ~DistEditPanel() override;

    void Attach(XEditor* editor);
    void ForgetEditor(const MeaDistanceOverlayEditor* editor);
    MeaDistanceOverlayEditor* GetEditor() const { return m_editor; }
    // The unit's name in the label; the field's decimals and, as its
    // minimum, the length of one pixel.
    void SetUnit(short unit, double pixelLength, int digits);
    // "overflow" for a length the field cannot hold.
    void ShowDistance(double value);

    int32_t ModifyHdl(SV::Edit* edit);
    int32_t LoseFocusHdl(SV::Window* window);

private:
    MeaDistanceOverlayEditor* m_editor = nullptr;
};

// The base of the panels: the control they belong to and the evaluation's
// measurement data.
class MeaPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    MeaPanel(DistControl* control, const SV::ResId& resource);
    ~MeaPanel() override;

    DistControl* GetControl() const { return m_control; }
    MeasurementData* GetMeasurement() const;

protected:
    XToolBox* MakeToolBox(unsigned short id);
    void EndResource() { Controls().EndRecord(); }

    DistControl* m_control;
};

// The general measurement panel (resource 4021): tools, units, label font
// and the two edit panels.
class GeneralMeasureSection : public MeaPanel
{
public:
    static constexpr unsigned short RID = 4021;

    GeneralMeasureSection(DistControl* control, const SV::ResId& resource);
    ~GeneralMeasureSection() override;

    // The unit list, the angle unit and the edit panels from the evaluation.
    void UpdatePanel() override;
    // Both edit panels to the image window's current editor.
    void AttachEditPanels();
    void AttachEditPanels(XEditor* editor);
    void DetachEditPanels();

    int32_t ButtonHdl(void* button);
    int32_t UnitSelectHdl(SV::ListBox* list);
    int32_t ReportHdl(SV::ToolBox* box);
    // The label font through the font dialog; 1 when the panel had data.
    int32_t ChangeLabelFont();

    XToolBox* GetToolBox() const { return m_tools; }
    XToolBox* GetReportBox() const { return m_report; }
    SV::RadioButton* GetDegrees() const { return m_degrees; }
    SV::RadioButton* GetRadians() const { return m_radians; }
    SV::ListBox* GetUnitList() const { return m_units; }
    SV::PushButton* GetFontButton() const { return m_font; }
    AngleEditPanel* GetAnglePanel() const { return m_anglePanel; }
    DistEditPanel* GetDistPanel() const { return m_distPanel; }

protected:
    // Builds the children; the measurement module's panel has a title and no report box.
    GeneralMeasureSection(DistControl* control, const SV::ResId& resource, bool titled);
    void FillFromData();
    // The image window's current editor of the panel's evaluation.
    XEditor* CurrentEditor() const;
    void SetAngleUnit(short unit);

    XToolBox* m_tools = nullptr;
    XToolBox* m_report = nullptr;
    SV::RadioButton* m_degrees = nullptr;
    SV::RadioButton* m_radians = nullptr;
    SV::ListBox* m_units = nullptr;
    SV::PushButton* m_font = nullptr;
    AngleEditPanel* m_anglePanel = nullptr;
    DistEditPanel* m_distPanel = nullptr;
};

// The measurement module's one panel (resource 257).
class PanelMeasurement : public GeneralMeasureSection
{
public:
    static constexpr unsigned short RID = 257;

    explicit PanelMeasurement(DistControl* control);
    ~PanelMeasurement() override;

    void ActivateData(XData* data) override;
    // The two tools checked as the application's mouse mode says.
    void UpdatePanel() override;
    void AttachEditPanels(XEditor* editor) { GeneralMeasureSection::AttachEditPanels(editor); }
};

// The image-plate panel (resource 4041): origin tools, plate distance and wavelength.
class ImagePlateMeasureSection : public MeaPanel
{
public:
    static constexpr unsigned short RID = 4041;

    ImagePlateMeasureSection(DistControl* control, const SV::ResId& resource);
    ~ImagePlateMeasureSection() override;

    // The fields are enabled while the evaluation has crystallography data
    // and show its plate distance (mm) and wavelength (Angstrom).
    void UpdatePanel() override;
    int32_t DistanceModifyHdl(SV::Edit* edit);
    int32_t WaveLengthModifyHdl(SV::Edit* edit);

    XToolBox* GetToolBox() const { return m_tools; }
    NumericCtl* GetPlateDistance() const { return m_distance; }
    NumericCtl* GetWaveLength() const { return m_waveLength; }

private:
    // The field shows the quantity in its unit, without reporting a change.
    void ShowQuantity(NumericCtl& field, int command);

    XToolBox* m_tools = nullptr;
    NumericCtl* m_distance = nullptr;
    NumericCtl* m_waveLength = nullptr;
    bool m_showing = false;
};

// The spot panel (resource 4031): the point-region tools and the spot search.
class CrystSpotSetterSection : public MeaPanel
{
public:
    static constexpr unsigned short RID = 4031;

    CrystSpotSetterSection(DistControl* control, const SV::ResId& resource);
    ~CrystSpotSetterSection() override;

    void UpdatePanel() override;

    XToolBox* GetPointTools() const { return m_points; }
    XToolBox* GetSearchTools() const { return m_search; }

private:
    XToolBox* m_points = nullptr;
    XToolBox* m_search = nullptr;
};
