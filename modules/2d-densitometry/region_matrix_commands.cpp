/*
 * Builds a matrix of regions by copying the selected ones at regular offsets. The prompt command
 * measures the selection, lets the user edit the grid and stores the accepted settings, then runs
 * the create command with them. That command checks the region limit and deals with the audit
 * trail before it adds the first copy. Grouping works through the list's selection, so the
 * selection changes while a grouped matrix is built.
 */
#include "modules/2d-densitometry/region_matrix_commands.h"

#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "modules/2d-densitometry/report_header_dialogs.h"
#include "platform/sv/application.h"

#include <cmath>

namespace {

// The shared pointers keep the chosen shapes alive and in list order, even when the selection
// changes later.
std::vector<std::shared_ptr<XOverlayData>> SelectedShapes(RegionList& list)
{
    std::vector<std::shared_ptr<XOverlayData>> out;
    for (const auto& o : list)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get()); r && r->IsSelected()) out.push_back(o);
    return out;
}

// Everything is deselected first, so that a following group or ungroup call acts on the chosen
// shapes alone.
void SelectOnly(RegionList& list, const std::vector<std::shared_ptr<XOverlayData>>& chosen)
{
    for (const auto& o : list)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get())) r->Select(false);
    for (const auto& o : chosen)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get())) r->Select(true);
}

int32_t Rounded(double v)
{
    return int32_t(std::lround(v));
}

// Right minus left plus one (one less when negative), 0 when empty.
int32_t Extent(int32_t low, int32_t high, bool empty)
{
    // Both edges count: from 10 to 19 is 10 pixels, and from 19 to 10 is -10.
    if (empty) return 0;
    const int32_t d = high - low;
    return d >= 0 ? d + 1 : d - 1;
}

} // namespace

// One parameter set shared by all callers, so the prompt starts from the settings accepted last.
OverlayMatrixParameter& RegionMatrixParameter()
{
    static OverlayMatrixParameter parameter;
    return parameter;
}

// --- matrix --------------------------------------------------------------------------

CreateRegionMatrixCommand::CreateRegionMatrixCommand(
    XData& data, RegionTableHost* table, std::vector<std::shared_ptr<XOverlayData>> templates,
    const OverlayMatrixParameter& grid)
    : RegionListCommand(data, table), m_templates(std::move(templates)), m_grid(grid)
{
}

size_t CreateRegionMatrixCommand::CopyCount() const
{
    // The cell of the originals needs no copy: 3 rows by 4 columns with 2 templates gives 11 * 2 =
    // 22. Negative sizes count as 0, and the product is formed in 64 bits.
    const int64_t cells = int64_t(std::max<short>(m_grid.GetRows(), 0)) *
                          int64_t(std::max<short>(m_grid.GetColumns(), 0));
    return cells > 0 ? size_t(cells - 1) * m_templates.size() : 0;
}

bool CreateRegionMatrixCommand::DoAction()
{
    if (!m_list || !m_doc || m_templates.empty()) return false;
    // Region numbers are 16-bit: a matrix beyond them is refused as a whole.
    if (m_list->GetRegionCount() + CopyCount() > RegionList::MaxRegions) return false;
    m_trail.Begin(REGTRAIL_MATRIX);
    SV::String text = SV::String(long(m_grid.GetRows())) + "x" +
                      SV::String(long(m_grid.GetColumns())) + "-matrix created from regions:";
    for (const auto& t : m_templates)
        text += "\n" + t->GetDescription();
    m_trail.Add(REGTRAIL_MATRIX_CODE, text);
    if (m_grid.DoGrouping())
        m_trail.Add(REGTRAIL_GROUPS, SV::String("\nRegions in matrix are grouped"));
    // The trail is completed before any region is made, so when Finish returns true the command
    // stops with the list unchanged.
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    SV::Application::Wait(true);
    MakeMatrix();
    SV::Application::Wait(false);
    m_doc->Update(0x40);
    return true;
}

void CreateRegionMatrixCommand::MakeMatrix()
{
    const short grouping = m_grid.GetGrouping();
    // The outer loop runs over rows or columns. Grouping 1 forces rows, 0 follows the numbering
    // option, and other values give columns, so that one pass of the outer loop is one group.
    const bool lineOrder = grouping == 1 || (grouping == 0 && m_grid.DoNumberByRows());
    const bool alternating = m_grid.DoAlternating();
    const int outerCount = lineOrder ? m_grid.GetRows() : m_grid.GetColumns();
    const int innerCount = lineOrder ? m_grid.GetColumns() : m_grid.GetRows();
    const double dx = m_grid.GetXDistance(), dy = m_grid.GetYDistance();
    // Templates leave their old groups before they are copied.
    if (grouping != 0) {
        SelectOnly(*m_list, m_templates);
        (void)m_list->UngroupSelectedRegions();
    }
    std::vector<std::shared_ptr<XOverlayData>> collected;
    for (int o = 0; o < outerCount; ++o) {
        for (int i = 0; i < innerCount; ++i) {
            // The first cell holds the templates themselves. Alternating order never turns the
            // first line round, so this is always the cell with offset 0.
            if (o == 0 && i == 0) continue;
            // With four cells in a line, every second line runs 3, 2, 1, 0, which gives a path
            // that turns back at each end.
            const int inner = alternating && (o % 2) ? innerCount - 1 - i : i;
            // Offsets are rounded from the full distance, not added up from rounded steps, so
            // errors do not grow: at 10.4 the third step lands on 31, not 30.
            const SV::T_POINT<int32_t> offset =
                lineOrder ? SV::T_POINT<int32_t>(Rounded(dx * inner), Rounded(dy * o))
                          : SV::T_POINT<int32_t>(Rounded(dx * o), Rounded(dy * inner));
            for (const auto& t : m_templates) {
                std::shared_ptr<XOverlayData> copy = t->clone(false);
                if (!copy) continue;
                copy->MoveBy(offset);
                if (auto* r = dynamic_cast<RegionOverlay*>(copy.get())) {
                    // The copy must not stay in its template's group, so the number is cleared
                    // before the document gets it.
                    r->SetGroupNumber(0);
                    m_trail.Stamp(*r);
                }
                // A copy the document refuses is left out of the group.
                if (m_doc->AddRegion(copy) && grouping != 0) collected.push_back(copy);
            }
        }
        if (grouping != 0 && !collected.empty()) {
            SelectOnly(*m_list, collected);
            (void)m_list->GroupSelectedRegions();
            collected.clear();
        }
    }
}

// --- prompt --------------------------------------------------------------------------

PromptRegionMatrixCommand* PromptRegionMatrixCommand::Create(XData& data, RegionTableHost* table)
{
    // The selection is tested here and again in DoAction, because it can change before the command
    // runs.
    if (!table || !table->GetImageData() || SelectedShapes(table->GetRegionList()).empty())
        return nullptr;
    return new PromptRegionMatrixCommand(data, table, &RegionMatrixParameter());
}

bool PromptRegionMatrixCommand::Prompt(const std::vector<std::shared_ptr<XOverlayData>>& regions)
{
    // The dialog edits a copy, so cancelling leaves the stored settings as they were.
    OverlayMatrixParameter grid(*m_parameter);
    grid.SetOptions(2);
    SV::T_RECTANGLE<int32_t> bounds;
    bool empty = true;
    for (const auto& r : regions) {
        const SV::T_RECTANGLE<int32_t> b = r->GetBounds(false);
        // The first rectangle replaces the default one, which would otherwise be drawn into the
        // union.
        if (empty) {
            bounds = b;
            empty = false;
        } else {
            bounds.Union(b);
        }
    }
    // The list knows the length unit and its size per pixel.
    double factor = m_list->GetDistanceFactor();
    // A factor of 0 would make all distances 0, so the distances then stay in pixels.
    if (factor == 0) factor = 1;
    // The proposed distance is the size of the selection, so neighbouring copies touch without
    // overlapping. Edges 10 and 59 give 50 pixels, shown as 5.0 at a factor of 0.1.
    grid.SetXDistance(Extent(bounds.Left(), bounds.Right(), empty) * factor);
    grid.SetYDistance(Extent(bounds.Top(), bounds.Bottom(), empty) * factor);
    grid.SetUnitString(m_list->GetDistUnit());
    grid.SetUnitDigits(factor == 1 ? 0 : 2);
    {
        // Declared before the dialog, so the resources stay current until the dialog has been
        // destroyed.
        RegionDialogResources resources;
        DlgOverlayMatrix dialog(RegionAppWindow(), &grid);
        if (dialog.Execute() != 1) return false;
    }
    grid.ApplyScale(SV::T_POINT<int32_t>(1, 1), factor);
    *m_parameter = grid;
    return true;
}

bool PromptRegionMatrixCommand::DoAction()
{
    if (!m_list || !m_parameter) return false;
    const std::vector<std::shared_ptr<XOverlayData>> regions = SelectedShapes(*m_list);
    if (regions.empty() || !Prompt(regions)) return false;
    // The matrix is made by a command of its own, whose result is returned, so a refused matrix
    // also fails the prompt, although the accepted settings are kept.
    return CreateRegionMatrixCommand(GetData(), m_doc, regions, *m_parameter).Do();
}
