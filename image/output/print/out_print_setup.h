#pragma once
// The print-option panels of an image evaluation:
//   WinImagePrintSize     a framed choice between the automatic size and a
//                         fixed percentage;
//   OutReducedPrintSetup  the compact panel of the print dialog (the
//                         module's defaults), with the "Parameter" and
//                         "Image" boxes in the dialog's column;
//   OutPrintSetup         the full panel (the evaluation's settings), whose
//                         controls can also stand in a control menu window.
// The modules derive their panels from these and pass their print settings
// to the transfer operations. Controls and texts come from the module's
// panel resources.

#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/field_table.h"
#include "framework/panels/panel_controls.h"
#include "framework/print/print_dialogs.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class CtlMenuWindow;

namespace SV {
class CheckBox;
class FixedBitmap;
class FocusHdl;
class FixedText;
class GroupBox;
class ListBox;
class MetricField;
class RadioButton;
class ResMgr;
} // namespace SV

class WinImagePrintSize : public SV::Window, public SV::LinkHdl
{
public:
    WinImagePrintSize(SV::Window* parent, const SV::ResId& resource);
    ~WinImagePrintSize() override;

    void Enable();
    void Disable();
    int32_t ClickHdl(SV::RadioButton* button);
    // The fixed size's button gets and loses the focus, the field loses it.
    int32_t FixedSizeGetFocus(SV::RadioButton* button);
    int32_t FixedSizeLoseFocus(SV::RadioButton* button);
    int32_t NumSizeLoseFocus(SV::MetricField* field);
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    SV::RadioButton* GetAutoButton() const { return m_auto; }
    SV::RadioButton* GetFixedButton() const { return m_fixed; }
    SV::MetricField* GetField() const { return m_field; }
    bool IsFixedSizeAllowed() const { return m_fixedSizeAllowed; }
    void SetFixedSizeAllowed(bool on) { m_fixedSizeAllowed = on; }

private:
    PanelControls m_controls{this};
    SV::RadioButton* m_auto;
    SV::RadioButton* m_fixed;
    SV::MetricField* m_field;
    bool m_fixedSizeAllowed = true;
    std::unique_ptr<SV::FocusHdl> m_fixedFocus;
    std::unique_ptr<SV::FocusHdl> m_fieldFocus;
};

class OutReducedPrintSetup : public ReducedPrintSetup
{
public:
    // Bits of the visible options.
    enum : long
    {
        SHOW_INVERT = 1,
        SHOW_OVERLAYS = 2,
        SHOW_OVEREXPOSED = 4,
    };

    ~OutReducedPrintSetup() override;

    void SetPrintInfo(ImagePrintParameter* parameter, bool forActiveWindow, bool fixedSizeAllowed);
    void GetPrintInfo(ImagePrintParameter* parameter) const;
    // 0 the "Parameter" box, 1 the "Image" box, null otherwise.
    SV::CheckBox* GetCheckPrint(int which) override;
    int32_t CheckHdl(SV::CheckBox* box);
    using SV::Window::Disable;
    // The window's switch, without its default: Enable() is the panel's own.
    void Enable(bool on) { SV::Window::Enable(on); }
    virtual void Enable();
    virtual void Disable();

    SV::ListBox* GetAreaList() const { return m_area; }
    SV::ListBox* GetOrientationList() const { return m_orientation; }
    WinImagePrintSize* GetSizePanel() const { return m_size; }
    SV::CheckBox* GetOverlaysBox() const { return m_overlays; }
    SV::CheckBox* GetGrayscaleBox() const { return m_grayscale; }
    SV::CheckBox* GetScalesBox() const { return m_scales; }
    SV::CheckBox* GetOverexposedBox() const { return m_overexposed; }
    SV::CheckBox* GetInvertBox() const { return m_invert; }

protected:
    OutReducedPrintSetup(SV::Window* parent, const SV::ResId& resource, long visibleOptions);

    SV::CheckBox* m_parameter;
    SV::FixedText* m_text;
    SV::ListBox* m_area;
    SV::ListBox* m_orientation;
    WinImagePrintSize* m_size;
    SV::CheckBox* m_overlays;
    SV::CheckBox* m_grayscale;
    SV::CheckBox* m_scales;
    SV::CheckBox* m_overexposed;
    SV::CheckBox* m_invert;
    long m_visibleOptions;
    // The settings the panel shows as they are, and the size (shown only
    // where a fixed size is allowed, always taken back).
    FieldTable<ImagePrintParameter> m_fields;
    FieldTable<ImagePrintParameter> m_sizeFields;
};

class OutPrintSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    ~OutPrintSetup() override;

    void InitFromXData(const XData&) override {}
    void SaveToXData(XData&) override {}
    virtual void AddItems(CtlMenuWindow* window);
    virtual void RemoveItems(CtlMenuWindow* window);

    void InitFromPrintInfo(const ImagePrintParameter* parameter, bool fixedSizeAllowed);
    void SaveToPrintInfo(ImagePrintParameter* parameter);
    int32_t ClickAutosize(SV::RadioButton* button);
    int32_t ClickFixedsize(SV::RadioButton* button);
    int32_t ClickPrint(SV::CheckBox* box);

    SV::RadioButton* GetPortrait() const { return m_portrait; }
    SV::RadioButton* GetLandscape() const { return m_landscape; }
    SV::RadioButton* GetAutoSize() const { return m_autoSize; }
    SV::RadioButton* GetFixedSize() const { return m_fixedSize; }
    SV::MetricField* GetField() const { return m_field; }
    SV::CheckBox* GetParameterBox() const { return m_parameter; }
    SV::CheckBox* GetImageBox() const { return m_image; }
    SV::CheckBox* GetPrintAreaBox() const { return m_printArea; }
    SV::CheckBox* GetOverlaysBox() const { return m_overlays; }
    SV::CheckBox* GetGrayscaleBox() const { return m_grayscale; }
    SV::CheckBox* GetScalesBox() const { return m_scales; }
    SV::CheckBox* GetOverexposedBox() const { return m_overexposed; }
    SV::CheckBox* GetInvertBox() const { return m_invert; }

protected:
    OutPrintSetup(SV::Window* parent, const SV::ResId& resource, bool endResource);
    void EndResource();

    SV::FixedBitmap* m_bitmap;
    SV::FixedText* m_title;
    SV::RadioButton* m_portrait;
    SV::RadioButton* m_landscape;
    SV::RadioButton* m_autoSize;
    SV::RadioButton* m_fixedSize;
    SV::MetricField* m_field;
    SV::FixedText* m_percent;
    SV::GroupBox* m_format;
    SV::CheckBox* m_parameter;
    SV::CheckBox* m_image;
    SV::CheckBox* m_printArea;
    SV::CheckBox* m_overlays;
    SV::CheckBox* m_grayscale;
    SV::CheckBox* m_scales;
    SV::CheckBox* m_overexposed;
    SV::CheckBox* m_invert;
    SV::GroupBox* m_print;
    // The controls that AddItems places, in their order.
    std::vector<SV::Window*> m_items;
    FieldTable<ImagePrintParameter> m_fields;
};
