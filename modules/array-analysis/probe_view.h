#pragma once
// The probe view of the schematic control ("Actual Probe"): for the current
// spot of the array it shows the spot's probe with the probe-table columns
// the user chose ("Configure..." opens the column dialog), numeric columns
// first, one row per sub-column with the value right-aligned, then the text
// columns (name, identifier, the third and fourth link) as one block. A
// double click opens the probe table.
//
// Decisions kept in this file:
// - The view keeps the probe table's report interface and the probe by
//   shared pointers and looks the probe table's columns up again on every
//   paint: a probe table or an evaluation that goes while the view shows
//   its probe leaves nothing behind that the next paint could reach.
// - The probe's row is the one the probe table's interface knows for it;
//   a probe without row (the table not built yet) shows its text columns
//   and the names of the numeric ones without values.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>
#include <vector>

class ArrayFeature;
class GridData;
class ReportColumns;
class ReportInterface;
class XControl;
class XData;

namespace SV {
class FixedText;
class PushButton;
} // namespace SV

class PanelFeatureView : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 259;
    static constexpr short INSET = 5;
    // The text columns of a probe, drawn as one block after the others.
    enum : unsigned short
    {
        COL_NAME = 12,
        COL_IDENTIFIER = 13,
        COL_LINK3 = 35,
        COL_LINK4 = 36,
    };

    class FeatureView : public SV::Window
    {
    public:
        explicit FeatureView(PanelFeatureView* panel);
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;

    private:
        PanelFeatureView* m_panel;
    };

    // In the control's area; the view edits the control's selection of
    // probe-table column ids in place.
    PanelFeatureView(XControl* control, std::vector<unsigned short>& selection);
    ~PanelFeatureView() override;

    // The grid and the probe table of the evaluation taken, then UpdatePanel.
    void ActivateData(XData* data) override;
    // The probe of the grid's current spot; the canvas repainted.
    void UpdatePanel() override;
    // "Configure...": the column dialog over the probe table's columns; a
    // confirmed, changed selection replaces the control's. Returns 1.
    int32_t ConfigureHdl(SV::PushButton*);

    // The probe's content in the rectangle (what the canvas paints inside
    // its frame); nothing without probe, report interface or columns.
    void DrawContent(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& rect) const;

    FeatureView& GetCanvas() const { return *m_canvas; }
    SV::PushButton& GetConfigureButton() const { return *m_configure; }
    const std::shared_ptr<ArrayFeature>& GetProbe() const { return m_probe; }
    const std::vector<unsigned short>& GetSelection() const { return m_selection; }
    GridData* GetGrid() const { return m_grid; }
    bool HasReport() const { return m_report != nullptr; }
    // The probe table's columns, null without the probe table.
    const ReportColumns* GetColumns() const;

private:
    SV::FixedText* m_text;
    SV::PushButton* m_configure;
    FeatureView* m_canvas;
    GridData* m_grid = nullptr;
    std::shared_ptr<ReportInterface> m_report;
    std::shared_ptr<ArrayFeature> m_probe;
    std::vector<unsigned short>& m_selection;
};
