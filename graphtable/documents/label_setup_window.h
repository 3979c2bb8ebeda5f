#pragma once
// The panel part that edits how labels are drawn over the image: font,
// size, style, background, alignment, orientation, and the columns that
// make up the label text. The modules derive their label panels from it and
// supply the two operations that read the label format from an evaluation
// and store it back.

#include "framework/panels/panel_controls.h"
#include "graphtable/core/region_label_format.h"
#include "graphtable/core/report_columns.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class XData;

namespace SV {
class FixedBitmap;
class FixedLine;
class FixedText;
class ListBox;
class NumericField;
class PushButton;
class ToolBox;
} // namespace SV

class LabelSetupWindow : public SV::Window, public SV::LinkHdl
{
public:
    // Tool box items.
    enum : uint16_t
    {
        ITEM_BOLD = 1,
        ITEM_ITALIC = 2,
        ITEM_WHITE_BACKGROUND = 3,
        ITEM_LEFT = 4,
        ITEM_CENTER = 5,
        ITEM_RIGHT = 6,
        ITEM_HORIZONTAL = 7,
        ITEM_OBLIQUE = 8,
        ITEM_VERTICAL = 9,
        ITEM_BLACK_BACKGROUND = 10,
    };

    // resource: a window resource of the caller (the current resources);
    // flags: which tool box items are offered.
    LabelSetupWindow(SV::Window* parent, uint16_t resource, int flags);
    ~LabelSetupWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    virtual void InitFromXData(const XData& data);
    virtual void SaveToXData(XData& data);
    virtual const RegionLabelFormat& GetLabelFormat(const XData& data) const = 0;
    virtual void SetLabelFormat(XData& data, const RegionLabelFormat& format) = 0;
    virtual SV::String GetUnitText(const XData& data) const;

    void EnableEditLabel(bool on);
    bool HasAllFlags(int mask) const { return (m_flags & mask) == mask; }

    SV::ToolBox* GetToolBox() const { return m_tools; }
    SV::ListBox* GetFontList() const { return m_fonts; }
    SV::NumericField* GetSizeField() const { return m_size; }
    SV::PushButton* GetConfigureButton() const { return m_configure; }
    SV::FixedText* GetUnitLabel() const { return m_unitText; }
    const RegionLabelFormat& GetEditedFormat() const { return m_format; }
    // The click of the configure button or of a tool box item.
    int32_t ClickHdl(void* control);

protected:
    const ReportColumns& GetColumns() const { return m_columns; }
    void SetColumns(const ReportColumns& columns);

private:
    PanelControls m_controls{this};
    SV::FixedBitmap* m_bitmap;
    SV::FixedText* m_texts[2];
    SV::FixedLine* m_line;
    SV::FixedText* m_text3;
    SV::ListBox* m_fonts;
    SV::FixedText* m_fontText;
    SV::NumericField* m_size;
    SV::FixedText* m_unitText;
    SV::ToolBox* m_tools;
    SV::PushButton* m_configure;
    int m_flags;
    RegionLabelFormat m_format;
    ReportColumns m_columns;
};
