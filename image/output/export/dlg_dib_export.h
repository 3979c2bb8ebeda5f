#pragma once
// The settings dialog of the bitmap export: bitmap size in a length unit or
// in pixels at a resolution, the area (whole image or window content), the
// picture of several a module offers, and what is drawn in (overlays with a
// white underlay, grey-scale bar, exposure marks). The resource comes from
// the module that shows it; its child ids are fixed.

#include "base/geometry/d_point.h"
#include "image/output/export/dib_export_parameter.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>

class DIBExportCommand;
class XOutput;

namespace SV {
class CancelButton;
class CheckBox;
class FixedText;
class GroupBox;
class ListBox;
class MetricField;
class OKButton;
class PushButton;
class ResId;
} // namespace SV

class DlgDIBExport : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Optional controls.
    enum : long
    {
        FLAG_OVERLAYS = 1, // "overlays" and "underlay white"
        FLAG_OVEREXPOSED = 2,
        FLAG_PICTURES = 4, // the picture list
        FLAG_GRADBARS = 8, // "grayscale"
    };
    using LSize = SV::T_SIZE<int32_t>;

    DlgDIBExport(SV::Window* parent, const SV::ResId& resource, long flags);
    ~DlgDIBExport() override;

    void AddFlags(long flags);
    void ClearFlags(long flags);
    bool HasAllFlags(long mask) const { return (m_flags & mask) == mask; }

    void SetRatio(int slot, const SV::Fraction& ratio);
    void SetOriginalSize(int slot, const LSize& size);
    void SetExportSize(int slot, const LSize& size);
    void SetOriginalPixelSize(const DSize& size) { m_originalPixelSize = size; }

    void SetData(const DIBExportParameter& parameter);
    void GetData(DIBExportParameter& parameter, DIBExportCommand* command) const;
    // The same with the three slots filled from an output and the command's
    // rectangles set from it.
    void SetData(const XOutput& output, const DIBExportParameter& parameter);
    void GetData(const XOutput& output, DIBExportParameter& parameter,
                 DIBExportCommand* command) const;

    // The image size of the current slot with the bars.
    LSize GetExportSize() const;
    const DIBExportParameter& GetParameter() const { return m_parameter; }
    int GetAreaIndex() const { return m_areaIndex; }

    int32_t UnitSelectHdl(SV::ListBox* box);
    int32_t AreaSelectHdl(SV::ListBox* box);
    int32_t DibSelectHdl(SV::ListBox* box);
    int32_t ClickHdl(SV::CheckBox* box);
    int32_t ModifyHdl(SV::MetricField* field);
    int32_t OriginalSettingsHdl(SV::PushButton* button);

    // The controls, for the module and for tests.
    SV::MetricField& WidthField() { return *m_width; }
    SV::MetricField& HeightField() { return *m_height; }
    SV::MetricField& DpiField() { return *m_dpi; }
    SV::ListBox& UnitList() { return *m_unit; }
    SV::ListBox& AreaList() { return *m_area; }
    SV::ListBox& PictureList() { return *m_pictures; }
    SV::CheckBox& OverlaysBox() { return *m_overlays; }
    SV::CheckBox& UnderlayBox() { return *m_underlay; }
    SV::CheckBox& GrayscaleBox() { return *m_grayscale; }
    SV::CheckBox& OverexposedBox() { return *m_overexposed; }

    long GetPixelValue(SV::MetricField& field) const;
    void SetPixelValue(SV::MetricField& field, long pixels);

private:
    void ApplyFlags();
    void RefreshSizes();

    SV::FixedText* m_widthText = nullptr;
    SV::FixedText* m_heightText = nullptr;
    SV::MetricField* m_width = nullptr;
    SV::MetricField* m_height = nullptr;
    SV::ListBox* m_unit = nullptr;
    SV::MetricField* m_dpi = nullptr;
    SV::PushButton* m_original = nullptr;
    SV::GroupBox* m_sizeGroup = nullptr;
    SV::ListBox* m_area = nullptr;
    SV::ListBox* m_pictures = nullptr;
    SV::CheckBox* m_overlays = nullptr;
    SV::CheckBox* m_underlay = nullptr;
    SV::CheckBox* m_grayscale = nullptr;
    SV::CheckBox* m_overexposed = nullptr;
    SV::GroupBox* m_dataGroup = nullptr;
    SV::OKButton* m_ok = nullptr;
    SV::CancelButton* m_cancel = nullptr;

    DIBExportParameter m_parameter;
    int m_areaIndex = 1;
    SV::Fraction m_ratio[3];
    LSize m_exportSize[3];
    LSize m_originalSize[3];
    DSize m_originalPixelSize{0.0, 0.0};
    long m_flags = 0;
    bool m_refreshing = false;
};
