#pragma once
// The schematic display panel of the elemental control, one class per
// array kind (filter, slide, comparison): which value the schematic shows,
// its colouring method and colour count, a colour scale whose limits can be
// dragged, a histogram strip of the values beside it, and either the colour
// thresholds as fields or the standard-deviation steps as labels. Every
// change runs one undoable command on the elemental display data of the
// evaluation; the panel only reads that data to show it.
//
// Decisions kept in this file:
// - An entered ratio threshold x is read as a fold change only when it is
//   -1 or less (the ratio -1/x); 0 < x < 1 is taken as the ratio itself and
//   -1 < x <= 0, which is no ratio at all, as 1. So 0.5 stays 0.5 and 0
//   never divides by zero; a shown -2 still stores 0.5.
// - Values the panel writes into its own fields while it refreshes are not
//   taken for user input: no command runs from a refresh.
// - The histogram strip shows the histogram document's classes of the same
//   evaluation; without that document it shows its background only.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ElementalColorInfo;
class ElementalControl;
class ElementalData;
class ElementalDocData;
class HistogramInfo;
class NumericField2;

namespace SV {
class Edit;
class ListBox;
class MouseEvent;
class NumericField;
} // namespace SV

// The conversions and positions the panel's windows share; pure, so that
// they can be checked on their own.
namespace SchematicScale {

// The number shown for a stored threshold: times the unit factor; a ratio
// (operation 4) below 1 as the fold change -1/x (-1000000 at or below
// 1e-10).
double ShownThreshold(double stored, double unitFactor, short operation);
// The threshold stored for a number entered (see the file's decisions),
// divided by the unit factor (a factor of 0 counts as 1).
double EnteredThreshold(double shown, double unitFactor, short operation);
// A label's value: a ratio below 1 as -1/x (-1000000 at or below 1e-10).
double ShownLabelValue(double value, short operation);

// The rows of the n-1 limits of a scale of the given height (limit 0, the
// lowest, first); empty without colours.
std::vector<short> LimitRows(const ElementalColorInfo* info, short height);
// The mapping's index of limit i: the middle index stands for the mean and
// is skipped.
int LimitIndex(int i, int colours);
// The row a connector of limit g ends at, beside its field or label.
short LabelRow(bool dataThresholds, int colours, int g, short top, short bottom);
// The data value at a row of a valid scale (the inverse of LimitRows).
double ValueAtRow(const ElementalColorInfo& info, short row, short height);
// The limit a press at p picks: within x <= 20 and at most 4 pixels from
// its row, the nearest; on equal distance the one below. -1 for none.
int PickLimit(const std::vector<short>& rows, const SV::T_POINT<short>& p);
// Whether the pointer at p stands on a limit (less than 5 pixels away).
bool IsOnLimit(const std::vector<short>& rows, const SV::T_POINT<short>& p);
// The row a dragged limit may take: at least one pixel inside its
// neighbours (the scale's ends for the outer limits) and within
// [1, height-2].
short DragRow(const std::vector<short>& rows, int limit, short y, short height);

// The top row of threshold field j (0 the lowest) of n colours in a
// window whose rows run from top to bottom.
short ThresholdFieldTop(int j, int colours, short top, short bottom);
// The top row of statistic label i of n colours.
short StatisticLabelTop(int i, int colours, short top, short bottom);
// The text of statistic label i: "-" or "+", the multiple of the pitch
// with one decimal, ": " and the value text.
SV::String StatisticLabelText(int i, int colours, short pitchSD, const SV::String& value);

} // namespace SchematicScale

// A plain text line of the statistic window.
class TextControl : public SV::FixedText
{
public:
    using SV::FixedText::FixedText;
};

class PanelElementalDisplay;

// The vertical colour column with its limits and their connectors; the
// limits of a data-threshold scale can be dragged.
class ColorDisplayWindow : public SV::Window
{
public:
    ColorDisplayWindow(PanelElementalDisplay* panel, const SV::ResId& resId);

    void SetColorInfo(std::shared_ptr<ElementalColorInfo> info);
    const std::shared_ptr<ElementalColorInfo>& GetColorInfo() const { return m_info; }
    // The limits' rows now (while dragging, the dragged one where it is).
    const std::vector<short>& GetLimitRows() const { return m_rows; }
    int GetDragLimit() const { return m_drag; }
    // Valid, with data thresholds.
    bool IsDraggable() const;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;

private:
    void Layout();
    void EndDrag();

    PanelElementalDisplay* m_panel;
    std::shared_ptr<ElementalColorInfo> m_info;
    std::vector<short> m_rows;
    int m_drag = -1;
};

// The values' histogram turned by a quarter: values upwards, counts to the
// left.
class HistogramWindow : public SV::Window
{
public:
    HistogramWindow(PanelElementalDisplay* panel, const SV::ResId& resId);

    // Renders the strip anew; null clears it.
    void SetHistogram(const HistogramInfo* histogram);
    const SV::Bitmap& GetStrip() const { return m_strip; }

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void MouseButtonDown(const SV::MouseEvent& event) override;

private:
    void Render();

    PanelElementalDisplay* m_panel;
    std::shared_ptr<const HistogramInfo> m_histogram;
    SV::Bitmap m_strip;
};

// The unit and up to seven threshold fields of the method "Data +[-] X".
class ThresholdInfoWindow : public SV::Window
{
public:
    static constexpr int FIELDS = 7;
    ThresholdInfoWindow(PanelElementalDisplay* panel, const SV::ResId& resId);
    ~ThresholdInfoWindow() override;

    // Null: no elemental data.
    void Update(const ElementalData* data);
    NumericField2& GetField(int i) const { return *m_fields[size_t(i)]; }
    SV::FixedText& GetUnit() const { return *m_unit; }
    // The field of an edit, -1 for another.
    int IndexOf(const SV::Edit* edit) const;
    int GetLaidOutCount() const { return m_laidOut; }

private:
    void LayOut(int colours);

    PanelControls m_controls{this};
    SV::FixedText* m_unit = nullptr;
    std::array<NumericField2*, FIELDS> m_fields{};
    int m_laidOut = 0;
};

// The mean, the SD pitch field and up to seven step labels of the method
// "Mean +[-] SD".
class StatisticInfoWindow : public SV::Window
{
public:
    static constexpr int LABELS = 7;
    StatisticInfoWindow(PanelElementalDisplay* panel, const SV::ResId& resId);
    ~StatisticInfoWindow() override;

    // Null data: none; the mapping gives the values.
    void Update(const ElementalData* data, const ElementalColorInfo* info);
    NumericField2& GetPitch() const { return *m_pitch; }
    SV::FixedText& GetMean() const { return *m_mean; }
    TextControl& GetLabel(int i) const { return *m_labels[size_t(i)]; }
    int GetLaidOutCount() const { return m_laidOut; }

private:
    void LayOut(int colours);

    PanelControls m_controls{this};
    SV::FixedText* m_mean = nullptr;
    NumericField2* m_pitch = nullptr;
    std::array<TextControl*, LABELS> m_labels{};
    int m_laidOut = 0;
};

// What the three kinds share: the evaluation and its elemental display,
// the colour mapping and the four windows.
class PanelElementalDisplay : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID_FILTER = 261;
    static constexpr unsigned short RID_SLIDE = 270;

    ~PanelElementalDisplay() override;

    void ActivateData(XData* data) override;
    // Each kind shows its own controls.
    void UpdatePanel() override;

    ElementalDocData* GetDocData() const { return m_part; }
    ElementalData* GetElemental() const { return m_elemental; }
    const std::shared_ptr<ElementalColorInfo>& GetColorInfo() const { return m_info; }

    ColorDisplayWindow& GetScale() const { return *m_scale; }
    HistogramWindow& GetHistogram() const { return *m_histogram; }
    ThresholdInfoWindow& GetThresholds() const { return *m_thresholds; }
    StatisticInfoWindow& GetStatistic() const { return *m_statistic; }
    SV::ListBox& GetMethodList() const { return *m_method; }
    NumericField2& GetColorCount() const { return *m_count; }

    // The user's actions (also what a test does in the user's place).
    int32_t MethodHdl(SV::ListBox* list);
    int32_t ColorCountHdl(SV::Edit* edit);
    int32_t PitchHdl(SV::Edit* edit);
    int32_t ThresholdHdl(SV::Edit* edit);
    // A dragged limit was let go: the threshold of its field.
    void LimitReleased(int limit);
    // A limit is being dragged to the data value: its field shows it.
    void LimitMoved(int limit, double value);
    void ShowSchematic();
    void ShowHistogram();

protected:
    PanelElementalDisplay(ElementalControl* control, unsigned short resource);
    // Builds the shared controls after the kind's own ones (the resource
    // record is open) and closes the record.
    void BuildShared();
    // Steps 2 to 5 of a refresh, or the empty state.
    void UpdateShared();
    // Runs the command of the threshold field i.
    void RunThreshold(int i);

    ElementalControl* m_control;
    ElementalDocData* m_part = nullptr;
    ElementalData* m_elemental = nullptr;
    std::shared_ptr<ElementalColorInfo> m_info;
    SV::FixedText* m_dataLabel = nullptr;
    SV::ListBox* m_method = nullptr;
    NumericField2* m_count = nullptr;
    ColorDisplayWindow* m_scale = nullptr;
    HistogramWindow* m_histogram = nullptr;
    ThresholdInfoWindow* m_thresholds = nullptr;
    StatisticInfoWindow* m_statistic = nullptr;
    // Set while the panel writes its controls.
    bool m_updating = false;
};

class PanelFilterSchematic : public PanelElementalDisplay
{
public:
    explicit PanelFilterSchematic(ElementalControl* control);
    void UpdatePanel() override;
    int32_t DataHdl(SV::ListBox* list);
    SV::ListBox& GetDataList() const { return *m_dataList; }

    // The list entry that shows a kind, and the kind an entry sets.
    static uint16_t EntryOfKind(short kind);
    static short KindOfEntry(uint16_t entry);

private:
    SV::ListBox* m_dataList = nullptr;
};

class PanelCompareSchematic : public PanelElementalDisplay
{
public:
    explicit PanelCompareSchematic(ElementalControl* control);
    void UpdatePanel() override;
    SV::FixedText& GetDataText() const { return *m_text; }

private:
    SV::FixedText* m_text = nullptr;
};

class PanelSlideSchematic : public PanelElementalDisplay
{
public:
    explicit PanelSlideSchematic(ElementalControl* control);
    void UpdatePanel() override;
    int32_t DataHdl(SV::ListBox* list);
    int32_t ChannelHdl(SV::ListBox* list);
    SV::ListBox& GetDataList() const { return *m_dataList; }
    SV::ListBox& GetChannelList() const { return *m_channel; }

    struct Entry
    {
        const char* text;
        short kind;
        short operation;
    };
    static const Entry ENTRIES[11];
    static uint16_t EntryOf(short kind, short operation);

private:
    SV::ListBox* m_dataList = nullptr;
    SV::ListBox* m_channel = nullptr;
};
