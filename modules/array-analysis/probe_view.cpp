/*
 * Shows the probe of the array's current spot as text on a small canvas and lets the user choose
 * the columns. ActivateData takes the grid and the report interface from an evaluation,
 * UpdatePanel derives the probe from the grid's selection and invalidates the canvas, and the
 * canvas's Paint calls back into DrawContent. The chosen column ids live in a vector that the
 * panel holds by reference, so a choice outlasts the panel.
 */
#include "modules/array-analysis/probe_view.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "gui/draw_helpers.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/feature_table_report.h"
#include "platform/sv/button.h"
#include "platform/sv/events.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

// The canvas below the button, in the panel's pixels.
constexpr short kProbeCanvasTop = 32;
constexpr short kProbeCanvasMargin = 4;

// The cast is unchecked and relies on this id holding an XReport. A missing table stays null
// through the cast, so callers test the result.
XReport* ProbeTable(const XData* data)
{
    return data ? static_cast<XReport*>(data->GetData(ArrayAnalysis::XID_PROBE_TABLE)) : nullptr;
}

GridData* ProbeGrid(const XData* data)
{
    return data ? static_cast<GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE)) : nullptr;
}

} // namespace

// ------------------------------------------------------------- canvas

PanelFeatureView::FeatureView::FeatureView(PanelFeatureView* panel)
    : SV::Window(panel), m_panel(panel)
{
}

void PanelFeatureView::FeatureView::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // The corners are inclusive pixels: a canvas 100 wide runs from 0 to 99, and its inner area
    // from 5 to 94.
    const SV::T_RECTANGLE<short> all(0, 0, short(size.Width() - 1), short(size.Height() - 1));
    DrawIn3DRect(*this, all);
    const SV::T_RECTANGLE<short> inner(short(all.Left() + INSET), short(all.Top() + INSET),
                                       short(all.Right() - INSET), short(all.Bottom() - INSET));
    if (m_panel) m_panel->DrawContent(*this, inner);
}

void PanelFeatureView::FeatureView::MouseButtonDown(const SV::MouseEvent& event)
{
    // Single clicks do nothing; a count of two or more opens the table.
    if (event.GetClicks() < 2) return;
    if (XApp* app = XApp::Get()) (void)app->ShowDocData(ArrayAnalysis::XID_PROBE_TABLE, nullptr);
}

// ------------------------------------------------------------- panel

PanelFeatureView::PanelFeatureView(XControl* control, std::vector<unsigned short>& selection)
    : CtlPanelWindow(control->GetWindow(), SV::ResId(RID)), m_selection(selection)
{
    Controls().OpenRecord(control->GetWindow(), SV::ResId(RID));
    m_text = Controls().Add<SV::FixedText>(1);
    m_configure = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    // The canvas is made after the record is closed and gets its place from the lines below.
    m_canvas = Controls().Make<FeatureView>(this);
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // The margin counts left, right and bottom, while the top leaves room for the button: a panel
    // of 200 by 150 gives a canvas of 192 by 114 at (4, 32).
    m_canvas->SetPosSizePixel(
        SV::T_POINT<short>(kProbeCanvasMargin, kProbeCanvasTop),
        SV::T_SIZE<short>(short(size.Width() - 2 * kProbeCanvasMargin),
                          short(size.Height() - kProbeCanvasTop - kProbeCanvasMargin)));
    m_canvas->Show();
    m_configure->ChangeClickHdl(LINK(this, PanelFeatureView, ConfigureHdl));
}

PanelFeatureView::~PanelFeatureView()
{
    m_probe.reset();
    m_report.reset();
}

const ReportColumns* PanelFeatureView::GetColumns() const
{
    // Null without a held report interface, even if the evaluation has a probe table by now. The
    // result points into that table, so fetch it anew instead of keeping it.
    const XReport* report = m_report ? ProbeTable(GetData()) : nullptr;
    return report ? &report->GetColumns() : nullptr;
}

// Null data is accepted: both lookups give null, the panel is disabled and the report interface
// dropped, after which DrawContent paints nothing.
void PanelFeatureView::ActivateData(XData* data)
{
    m_data = data;
    m_grid = ProbeGrid(data);
    Enable(m_grid != nullptr);
    // UpdatePanel does not refresh this interface, so a probe table that appears later needs
    // another ActivateData.
    if (XReport* report = ProbeTable(data))
        m_report = report->GetReportInterfaceShared();
    else
        m_report.reset();
    UpdatePanel();
}

void PanelFeatureView::UpdatePanel()
{
    // The grid of an evaluation the panel still shows (a deleted one has
    // been forgotten).
    m_grid = ProbeGrid(GetData());
    // The first selected spot counts as the current one. Without a grid or a selection the probe
    // becomes null and the canvas is repainted empty.
    const GridDot* current = m_grid ? m_grid->GetFirstSelectedDot() : nullptr;
    m_probe = current ? current->GetFeature() : nullptr;
    m_canvas->Invalidate();
}

int32_t PanelFeatureView::ConfigureHdl(SV::PushButton*)
{
    const ReportColumns* columns = GetColumns();
    if (!columns) return 1;
    std::unique_ptr<DlgSelectColumns> dialog(DlgSelectColumns::Create(this, true));
    if (!dialog) return 1;
    dialog->SetColumns(*columns, m_selection);
    // A result other than 1 leaves the selection untouched.
    if (dialog->Execute() != 1) return 1;
    const std::vector<unsigned short> chosen = dialog->GetSelection();
    // The comparison respects order: {12, 35} and {35, 12} differ, and DrawContent follows the
    // order of the ids.
    if (chosen == m_selection) return 1;
    m_selection = chosen;
    UpdatePanel();
    return 1;
}

void PanelFeatureView::DrawContent(SV::OutputDevice& device,
                                   const SV::T_RECTANGLE<short>& rect) const
{
    const ReportColumns* columns = GetColumns();
    if (!m_probe || !m_report || !columns) return;
    const auto* probes = dynamic_cast<const FeatureTableReportInterface*>(m_report.get());
    // Row 0 stands for no row, also when the interface is of another type.
    const int32_t row = probes ? probes->GetFeatureRowData(m_probe.get()) : 0;
    const short lineHeight = short(device.GetTextHeight());
    short y = rect.Top();
    SV::String block;
    for (unsigned short id : m_selection) {
        // An id the probe table does not know is skipped, so a stored selection may name columns
        // that are gone.
        const XColumn* column = columns->ColumnById(id);
        if (!column) continue;
        // The continue statements go on to the next id, while break leads to the numeric drawing
        // below. Text is only gathered here, so it lands under the numeric rows wherever its id
        // stands in the selection.
        switch (id) {
        case COL_NAME:
            block += m_probe->GetName() + SV::String("\n");
            continue;
        case COL_IDENTIFIER:
            block += m_probe->GetIdentifier() + SV::String("\n");
            continue;
        case COL_LINK3:
            block += m_probe->GetLink3() + SV::String("\n");
            continue;
        case COL_LINK4:
            block += m_probe->GetLink4() + SV::String("\n");
            continue;
        default:
            break;
        }
        const SV::String name = column->GetName();
        device.DrawText(SV::T_POINT<short>(rect.Left(), y), name);
        const short valueLeft = short(rect.Left() + device.GetTextWidth(name) + INSET);
        const short subs = column->GetSubCount();
        if (subs <= 0) {
            // A column without sub-columns shows its name alone on its row.
            y = short(y + lineHeight);
            continue;
        }
        // The sub id is state of the probe table's own column, changed even through a const
        // pointer. It is put back after the loop so that other users of the column find it as it
        // was.
        const short previous = column->GetSubId();
        const SV::String& unit = column->GetUnitWithoutBrackets();
        for (short s = 0; s < subs; ++s) {
            column->SetSubId(s);
            SV::String text = row ? column->GetCellText(row, m_report.get()) : SV::String();
            if (unit.Len() > 0) text += SV::String(" ") + unit;
            const SV::T_RECTANGLE<short> cell(valueLeft, y, rect.Right(), rect.Bottom());
            const short h = device.DrawText(cell, text, SV::TEXT_DRAW_RIGHT |
                                                            SV::TEXT_DRAW_WORDBREAK |
                                                            SV::TEXT_DRAW_TRANSPARENT);
            // A wrapped value pushes the next row down by its drawn height. At y 5 a height of 26
            // leads to 31; a height of 0 falls back to one line.
            y = short(y + (h > 0 ? h : lineHeight));
        }
        column->SetSubId(previous);
    }
    if (block.Len() > 0)
        device.DrawText(SV::T_RECTANGLE<short>(rect.Left(), y, rect.Right(), rect.Bottom()),
                        block, SV::TEXT_DRAW_WORDBREAK | SV::TEXT_DRAW_TRANSPARENT);
}
