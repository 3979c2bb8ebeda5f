/*
 * Keeps a region table's text legend in step with its label format. UpdateLegends does the work:
 * it finds or makes the legend in the table's overlay list, refreshes its text and style, or
 * erases it while the off flag is set. Deletion events run the other way: the list's handler sets
 * that flag through LegendOff and updates the table instead of erasing anything itself. The label
 * format flag is thus the state both directions share.
 */
#include "modules/2d-densitometry/legend_overlay_list.h"

#include "base/geometry/rounding.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc_data.h"

#include <algorithm>

namespace {

constexpr int32_t kStyleLowByte = 0x14;
constexpr int32_t kStyleMeasureOnly = 0x40000;

// Null counts as no legend, so callers can pass the pointer of an empty entry and may dereference
// it once this returns true.
bool IsLegend(const XOverlayData* o)
{
    return o && o->IsA(OVRTYPE_LEGEND);
}

} // namespace

LegendOverlayList::~LegendOverlayList() = default;

void LegendOverlayList::LegendOff()
{
    // A list built without a table has no label format to change, so deletion events pass without
    // effect.
    if (!m_table) return;
    m_table->GetRegionList().SetRegionLabelFlags(REGLABEL_LEGEND_OFF, true);
    m_table->Update(REGCHG_LABELS);
}

int32_t LegendOverlayList::VirtualOverlayEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_GET_ALL:
    case OVREVT_GET_CLONES:
        return 0;
    case OVREVT_DELETE_SELECTED: {
        int32_t selected = 0;
        bool legend = false;
        for (const OverlayPtr& o : *this)
            if (o && o->IsSelected()) {
                ++selected;
                legend = legend || IsLegend(o.get());
            }
        // Called after the loop: LegendOff updates the table, and an erase from this list would
        // invalidate the loop's iterators.
        if (legend) LegendOff();
        return selected;
    }
    case OVREVT_REMOVE:
        if (IsLegend(event->GetOverlay().get())) LegendOff();
        return 1;
    case OVREVT_REMOVE_LIST: {
        const OverlayVector* list = event->GetList();
        if (list && !list->empty() && !empty() && IsLegend(list->front().get())) LegendOff();
        return 1;
    }
    case OVREVT_ADD_COUNTS:
        if (auto* record = event->GetValueAs<OverlayCountRecord>()) {
            int32_t selected = 0;
            for (const OverlayPtr& o : *this)
                if (IsLegend(o.get()) && o->IsSelected()) ++selected;
            // Adds to the record, so counts already in it are kept. With one selected legend as
            // the only overlay, slots 0, 1 and 3 going in as 2, 0, 0 come out as 3, 1, 1.
            record->counts[0] += int32_t(size());
            record->counts[1] += selected;
            record->counts[3] += selected;
        }
        return 1;
    default:
        return DataAnnotationList::VirtualOverlayEventHandler(event);
    }
}

SV::String MakeLegendText(const RegionDocData& table, short kind)
{
    const RegionLabelFormat& format = table.GetRegionList().GetRegionLabelFormat();
    if (!format.HasLabel()) return SV::String();
    SV::String text(kind == LEGEND_REGIONS ? "Region's labels:\n" : "???\n");
    text += format.GetLegendText(table.GetColumns(), table.GetReportInterface());
    return text;
}

LegendTextOverlay* GetOrCreateLegend(XData* data, RegionDocData& table, LegendOverlayList& list,
                                     short kind)
{
    // An existing legend is returned before the region and image checks, so those limit creation
    // only and its style and position stay as they are. The list owns the result; the pointer must
    // not outlive the entry.
    if (LegendTextOverlay* legend = ImgOverlayListGetLegend(list, kind)) return legend;
    OverlayOutputView* image = table.GetRegionImage().view;
    if (table.GetRegionList().GetRegionCount() == 0 || !data || !image) return nullptr;
    const XOutput& output = image->GetOutput();
    const RegionLabelFormat& format = table.GetRegionList().GetRegionLabelFormat();
    TextParameter style;
    style.SetFromRegionLabel(format.GetFont(), format.GetDrawFlags());
    // Replaces the low byte and keeps the higher bits: 0x40123 becomes 0x40114.
    style.SetStyle((style.GetStyle() & ~0xFF) | kStyleLowByte);
    style.SetAngle(output.AngleToRaw(0));
    auto legend = std::make_shared<LegendTextOverlay>(style, kind);
    legend->StateSet(OVRSTATE_ACTIVE, true);
    list.push_back(legend);
    if (kind == LEGEND_REGIONS) {
        const XApp* app = XApp::Get();
        if (XDocument* doc = app ? app->XDocAtXId(XID_REGION_TABLE) : nullptr) {
            legend->ReadKeyPositionRelativeToOutput(*doc, SV::String("RegionLegendPos"), output,
                                                    table.GetLegendPosRelative());
        } else {
            // Without the extension's settings: the table's own position.
            DPoint p = table.GetLegendPosRelative();
            DPointFromRelativeImageCoordinates(p, output);
            const SV::T_POINT<int32_t> target(GeometryRounding::RoundHalfAway(p.X()),
                                              GeometryRounding::RoundHalfAway(p.Y()));
            // Shifts the legend so that edge 0 lands on the target: from (10, 10) to (120, 40) is
            // a move by (110, 30).
            legend->MoveBy(target - legend->GetEdge(0));
        }
    }
    return legend.get();
}

void RegionDocData::UpdateLegends()
{
    const INITDATA_ACCESS state = GetInitDataState();
    if (state == INITDATA_NEW || state == INITDATA_LOADED || state == INITDATA_LOADED_FILE) return;
    LegendOverlayList& list = GetAnnotationOverlays();
    if (GetRegionList().GetRegionLabelFormat().HasLabelFlags(REGLABEL_LEGEND_OFF)) {
        // Erases legends of any kind, not just LEGEND_REGIONS, along with the list's share in
        // them.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const OverlayPtr& o) { return IsLegend(o.get()); }),
                   list.end());
        return;
    }
    LegendTextOverlay* legend = GetOrCreateLegend(GetXData(), *this, list, LEGEND_REGIONS);
    if (!legend) return;
    legend->SetText(MakeLegendText(*this, LEGEND_REGIONS));
    // The style is a copy, so the cleared bit takes effect only through SetTextStyle.
    TextParameter style = legend->GetTextStyle();
    style.ClearStyle(kStyleMeasureOnly);
    legend->SetTextStyle(style);
    if (!legend->AreBoundsValid())
        if (OverlayOutputView* image = GetRegionImage().view)
            legend->CalcBounds(image->GetOutput(), nullptr);
}

int32_t RegionDocData::OverlayEventHandler2(OverlayEvent* event)
{
    return GetAnnotationOverlays().VirtualOverlayEventHandler(event);
}
