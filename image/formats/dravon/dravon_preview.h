#pragma once
// The preview of a measurement before conversion: a coarse picture of the
// whole detector (400 micrometres a pixel) with a contrast slider, and the
// choice of what to export (the full area, one rectangle drawn by hand, or
// named rectangles of an area template from "dravon_template.ini"), the
// pixel size and the count scaling.

#include "image/formats/dravon/dravon_data.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/window.h"

#include <memory>
#include <vector>

class PackedDIB;

namespace Dravon {

// One area to export: a rectangle in 100-micrometre units and its name
// (empty for the full area and the manual selection).
struct AreaData
{
    SV::T_RECTANGLE<short> rect;
    SV::String name;
};

// Rescales by a / b: the left and top edges as a * edge / b, the right and
// bottom edges as a * (edge + 1) / b - 1 (truncating integer division).
void RescaleRect(SV::T_RECTANGLE<short>& rect, int a, int b);

// The templates of a template file (its group names) and the areas of one
// (its keys in file order, each "x,y,width,height"; values without four
// integers are skipped). A missing file has none.
std::vector<SV::String> ReadTemplateNames(const SV::String& file);
std::vector<AreaData> ReadTemplate(const SV::String& file, const SV::String& name);

// Shows the preview of the 576 x 576 area (scanned with binning 400) and
// lets the user choose; true on OK, when the options hold the chosen pixel
// size and scaling and areas the areas to export (100-micrometre units).
// On Cancel both stay as they were. The templates come from
// "dravon_template.ini" in the configuration folder, or the file given.
bool RunDravonPreviewDialog(SV::Window* parent, const PixelArea& preview, const MetaData& meta,
                            SaveOptions& options, std::vector<AreaData>& areas);
bool RunDravonPreviewDialog(SV::Window* parent, const PixelArea& preview, const MetaData& meta,
                            SaveOptions& options, std::vector<AreaData>& areas,
                            const SV::String& templateFile);

// The preview picture with the rectangles of the chosen areas: in manual
// mode one rectangle moved and sized with the mouse, in template mode the
// template's rectangles selected and deselected by clicks. Rectangles are
// in preview pixels.
class DravonPreviewControl : public SV::Window
{
public:
    explicit DravonPreviewControl(SV::Window* parent);

    void SetBitmap(const PackedDIB* bitmap) { m_bitmap = bitmap; }
    void SetManual(bool manual) { m_manual = manual; }
    bool IsManual() const { return m_manual; }
    void ClearAreas();
    void AddArea(const SV::T_RECTANGLE<short>& rect, const SV::String& name, bool selected);
    void SelectAll(bool select);
    size_t GetAreaCount() const { return m_areas.size(); }
    const SV::T_RECTANGLE<short>& GetAreaRect(size_t i) const { return m_areas[i].rect; }
    bool IsAreaSelected(size_t i) const { return m_areas[i].selected; }
    const SV::T_RECTANGLE<short>& GetBounds() const { return m_bounds; }

    // Edge bits of a point near a rectangle's edges (1 left, 2 top, 4
    // right, 8 bottom, less than 3 pixels away), else 15 inside and 16
    // outside.
    static int HitCode(const SV::T_RECTANGLE<short>& rect, const SV::T_POINT<short>& point);

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void LoseFocus() override;

private:
    struct Area
    {
        SV::T_RECTANGLE<short> rect;
        SV::String name;
        bool selected;
    };
    void dragTo(const SV::T_POINT<short>& point);
    void endDrag();

    const PackedDIB* m_bitmap = nullptr;
    bool m_manual = false;
    std::vector<Area> m_areas;
    int m_dragState = 0;
    SV::T_POINT<short> m_lastPos;
    SV::T_RECTANGLE<short> m_bounds{0, 0, 575, 575};
};

class DravonPreviewDialog : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DravonPreviewDialog(SV::Window* parent, const PixelArea& preview, const MetaData& meta,
                        const SaveOptions& options, const SV::String& templateFile);
    ~DravonPreviewDialog() override;

    // The choice as the dialog shows it (OK hands these back).
    SaveOptions GetOptions() const;
    std::vector<AreaData> GetAreas() const;

    // The controls, for the program and its tests.
    DravonPreviewControl& GetControl() { return m_control; }
    SV::ScrollBar& GetContrast() { return m_contrast; }
    SV::ListBox& GetAreaList() { return m_areaList; }
    SV::PushButton& GetSelectAll() { return m_selectAll; }
    SV::PushButton& GetSelectNone() { return m_selectNone; }
    SV::ListBox& GetPixelSizeList() { return m_pixelSize; }
    SV::CheckBox& GetFixedScaling() { return m_fixedScaling; }
    const PackedDIB& GetBitmap() const { return *m_bitmap; }
    // The grey level a count shows with at the slider's position.
    uint8_t PreviewValue(uint32_t count) const;

    // Handlers of the controls.
    int32_t ContrastHdl(SV::ScrollBar*);
    int32_t AreaSelectHdl(SV::ListBox*);
    int32_t SelectAllHdl(SV::PushButton*);
    int32_t SelectNoneHdl(SV::PushButton*);

private:
    void updateBitmap();

    DravonPreviewControl m_control;
    SV::GroupBox m_contrastBox;
    SV::ScrollBar m_contrast;
    SV::GroupBox m_areaBox;
    SV::ListBox m_areaList;
    SV::PushButton m_selectAll;
    SV::PushButton m_selectNone;
    SV::GroupBox m_exportBox;
    SV::FixedText m_pixelSizeLabel;
    SV::ListBox m_pixelSize;
    SV::CheckBox m_fixedScaling;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    const MetaData& m_meta;
    const PixelArea& m_preview;
    SV::String m_templateFile;
    std::unique_ptr<PackedDIB> m_bitmap;
    uint32_t m_maxCount = 0;
    double m_factor = 1;
};

} // namespace Dravon
