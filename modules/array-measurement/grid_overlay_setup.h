#pragma once
// The "Array Overlay" page of the image windows' overlay settings (panel
// 1100): on which grid levels labels are drawn (three independent
// switches: fields, blocks, spots), the label font, and whether background
// regions are marked and the spots filled with their background grey. The
// image documents (10, 16) get GridImageOverlaySetup, document 74 the
// compare page ArrayImageOverlaySetup.
//
// Decision kept in this file: saving the compare page without an array
// result data part only hands the settings to the elemental display (the
// result data step is skipped rather than reached through a null part).

#include "framework/panels/dlg_panel_window.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/link.h"

#include <cstdint>

class DrawLabelParameter;
class GridDocData;
class XToolBox;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedLine;
class FixedText;
class ListBox;
class NumericField;
class RadioButton;
} // namespace SV

class GridOverlaySetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    // Bits of the label flags (draw label "Mode"): 0 to 3 always set.
    enum : short
    {
        LABEL_BASE = 15,
        LABEL_FIELDS = 16,
        LABEL_BLOCKS = 32,
        LABEL_SPOTS = 64,
    };

    GridOverlaySetup(SV::Window* parent, const SV::ResId& resId);
    ~GridOverlaySetup() override;

    // A frame: light across the caption and down the left, dark along the
    // right and the bottom.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    bool InsertToolBoxItem(SV::ToolBox* box, uint16_t id, uint16_t position) override;

    SV::RadioButton* GetLevelButton(int level) const { return m_levels[level - 1]; }
    SV::ListBox* GetFontList() const { return m_fonts; }
    SV::NumericField* GetFontSize() const { return m_size; }
    SV::FixedText* GetUnitText() const { return m_unitText; }
    XToolBox* GetFontTools() const { return m_tools; }
    SV::CheckBox* GetBkgRegions() const { return m_bkgRegions; }
    SV::CheckBox* GetBkgGrey() const { return m_bkgGrey; }
    SV::FixedLine* GetSecondSeparator() const { return m_separator2; }

    // The label flags of the level switches (15 + 16 + 32 + 64).
    short LabelFlags() const;
    // The draw label parameter of the controls, on a copy of the given one.
    DrawLabelParameter ReadLabelParameter(const DrawLabelParameter& from) const;

protected:
    // The controls from the grid's label settings.
    void ShowLabelParameter(const DrawLabelParameter& parameter);
    int32_t ToolSelectHdl(SV::ToolBox* box);

    SV::FixedBitmap* m_bitmap = nullptr;
    SV::FixedText* m_caption = nullptr;
    SV::FixedText* m_group = nullptr;
    SV::RadioButton* m_levels[3] = {};
    SV::FixedLine* m_separator1 = nullptr;
    SV::FixedText* m_fontText = nullptr;
    SV::ListBox* m_fonts = nullptr;
    SV::FixedText* m_sizeText = nullptr;
    SV::NumericField* m_size = nullptr;
    SV::FixedText* m_unitText = nullptr;
    XToolBox* m_tools = nullptr;
    SV::FixedLine* m_separator2 = nullptr;
    SV::CheckBox* m_bkgRegions = nullptr;
    SV::CheckBox* m_bkgGrey = nullptr;
    SV::Bitmap m_icon;
};

class GridImageOverlaySetup : public GridOverlaySetup
{
public:
    using GridOverlaySetup::GridOverlaySetup;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
};

class ArrayImageOverlaySetup : public GridOverlaySetup
{
public:
    using GridOverlaySetup::GridOverlaySetup;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
};
