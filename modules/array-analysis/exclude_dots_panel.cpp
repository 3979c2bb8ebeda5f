/*
 * Shows a spot filter as five check boxes and turns clicks back into a filter. On a refresh the
 * grid's spots are counted by kind, and the counts and the filter's bits together set the boxes. A
 * click goes the other way: the boxes are read into a new filter, which a command applies to the
 * schematic's data. The shared panel knows neither document nor command; the derived panel links
 * its own handler to the boxes.
 */
#include "modules/array-analysis/exclude_dots_panel.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/resource.h"

PanelExcludeDots::PanelExcludeDots(SV::Window* parent, const SV::String& title)
    : CtlPanelWindow(parent, SV::ResId(RID))
{
    Controls().OpenRecord(parent, SV::ResId(RID));
    m_title = Controls().Add<SV::FixedText>(1);
    // Box i has the number i + 1 in the record, which is why GetBox subtracts 1.
    for (int i = 0; i < BOX_COUNT; ++i)
        m_boxes[i] = Controls().Add<SV::CheckBox>(uint16_t(i + 1));
    Controls().EndRecord();
    m_title->SetText(title);
}

PanelExcludeDots::~PanelExcludeDots() = default;

void PanelExcludeDots::ConnectHdl(const SV::Link& link)
{
    for (SV::CheckBox* box : m_boxes)
        box->ChangeClickHdl(link);
}

void PanelExcludeDots::DisableAll()
{
    for (SV::CheckBox* box : m_boxes) {
        box->Check(false);
        box->Disable();
    }
}

void PanelExcludeDots::ShowFilter(const GridDotFilter& filter, const GridArray* grid)
{
    if (!grid) {
        DisableAll();
        return;
    }
    CountDotAttributes counts;
    grid->Accept(counts);
    // The order must match BOX_FLAGS and the box numbers: background comes before reference.
    const long present[BOX_COUNT] = {counts.empty, counts.guide, counts.background,
                                     counts.reference, counts.badQuality};
    for (int i = 0; i < BOX_COUNT; ++i) {
        const bool on = present[i] > 0;
        // Testing i < 4 also keeps the index inside BOX_FLAGS. For the fifth box any quality mask
        // other than 0 counts as excluded.
        const bool excluded = i < 4 ? (filter.GetExcludeDotTypes() & BOX_FLAGS[i]) != 0
                                    : filter.GetExcludeDotQuality() != 0;
        m_boxes[i]->Enable(on);
        m_boxes[i]->Check(on && excluded);
    }
}

void PanelExcludeDots::ReadFilter(GridDotFilter& filter) const
{
    uint16_t types = filter.GetExcludeDotTypes();
    // With types 0x0103 and only the guide box checked, 0x0100 is cleared and 0x0200 set, giving
    // 0x0203; the low bits 0x0003 survive.
    for (int i = 0; i < 4; ++i)
        types = m_boxes[i]->IsChecked() ? uint16_t(types | BOX_FLAGS[i])
                                        : uint16_t(types & ~BOX_FLAGS[i]);
    filter.SetExcludeDotTypes(types);
    filter.SetExcludeDotQuality(m_boxes[BOX_BAD_QUALITY - 1]->IsChecked() ? EXCLUDE_BAD : 0);
}

// ---- the schematic's panel

PanelElementalExcludeDots::PanelElementalExcludeDots(XControl* control)
    : PanelExcludeDots(control->GetWindow(), SV::String("Exclude from Schematic"))
{
    ConnectHdl(LINK(this, PanelElementalExcludeDots, CheckHdl));
}

void PanelElementalExcludeDots::UpdatePanel()
{
    XData* data = GetData();
    ElementalDocData* part = data ? ElementalDoc::GetElementalData(data) : nullptr;
    if (!part) {
        DisableAll();
        return;
    }
    ShowFilter(part->GetElementalData().GetExcludeDots(), part->GetResultGrid());
}

// One handler serves all the boxes: it reads every one again instead of asking which was clicked.
// Returns 1 after running the command, 0 without display data.
int32_t PanelElementalExcludeDots::CheckHdl(SV::CheckBox*)
{
    XData* data = GetData();
    ElementalDocData* part = data ? ElementalDoc::GetElementalData(data) : nullptr;
    if (!part) return 0;
    GridDotFilter filter(0, 0);
    ReadFilter(filter);
    ChangeElementalFilterCommand(*data, part, filter).Do();
    return 1;
}

// ---- counting

int32_t CountDotAttributes::VisitDot(const GridDot& dot)
{
    // The kinds are counted independently, so a spot with flags 0x0300 counts as both empty and
    // guide, and the counts may add up to more than dots.
    ++dots;
    if (dot.HasAllFlags(0x0100)) ++empty;
    if (dot.HasAllFlags(0x0200)) ++guide;
    if (dot.HasAllFlags(0x2000)) ++reference;
    if (dot.HasAllFlags(0x1000)) ++background;
    const GridDot* compare = dot.GetCompareDot();
    // A spot counts once even when it and its compare spot are both bad; the compare spot may be
    // null.
    if (dot.HasBadQuality(-1) || (compare && compare->HasBadQuality(-1))) ++badQuality;
    return 1;
}
