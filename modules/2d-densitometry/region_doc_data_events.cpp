// The overlay events of the region family that the image's overlay manager
// hands to the region table: selection, numbering and acceptance of new
// regions, changes, deletion, the automatic contour of auto-contour
// regions and their conversion into polygons for templates.
#include "data2d/region/contour_finder.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "image/display/gray_scale_image.h"
#include "image/output/info/image_attributes.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_panels.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/msgbox.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace {

// Event kinds of the region family that the overlay library has no name for.
enum : int32_t
{
    REGEVT_BUILD_POPUP = 11,
    REGEVT_RESOURCES = 13,
    REGEVT_UNGROUP = 14,
    REGEVT_GROUP = 15,
    REGEVT_UNSELECT_LIST = 32,
    REGEVT_SELECT_LIST = 31,
    REGEVT_FIND_CONTOUR = 44,
};

// A null pointer and an overlay of another family both come back as null, so callers test the
// result once instead of checking the overlay first.
RegionOverlay* AsRegionOverlay(const OverlayPtr& o)
{
    return dynamic_cast<RegionOverlay*>(o.get());
}

SV::Window* AppWindow()
{
    XApp* app = XApp::Get();
    return app ? app->GetAppWin() : nullptr;
}

// Asks once per event whether auto-contour regions become polygons.
class ContourConversion
{
public:
    // The polygon form of an auto-contour region when the user agreed (the
    // question comes with the first one), else null.
    OverlayPtr Convert(const OverlayPtr& overlay)
    {
        // The cast of an empty overlay pointer also gives null, and this test comes first, so IsA
        // is not reached without an object.
        auto* contour = dynamic_cast<ContourRegion*>(overlay.get());
        if (!contour || !overlay->IsA(OVRTYPE_REG_CONTOUR)) return nullptr;
        // The answer is kept for the life of this object. Each list handler makes its own
        // ContourConversion, so a list with five auto-contour regions brings up one question, and
        // a list without any brings up none.
        if (!m_asked) {
            m_asked = true;
            m_convert =
                SV::QueryBox(AppWindow(), SV::WB_YES_NO,
                             SV::String("The template contains auto contour regions.To make them "
                                        "scaleable they have to be converted to polygon "
                                        "regions.\n\nConvert auto contour regions to polygon "
                                        "regions?"))
                    .Execute() == SV::RET_YES;
        }
        if (!m_convert) return nullptr;
        return contour->CreatePolygonOverlay();
    }

private:
    bool m_asked = false;
    bool m_convert = false;
};

// The pixels a traced outline holds: the area of its chain of pixel
// corners (a hole's border counts the hole).
int64_t OutlinePixels(const ContourBuffer& code)
{
    // Directions 0 to 3 step up, right, down and left by one pixel corner, with y growing
    // downwards. The sums are kept in 64 bits because each step adds products of coordinates, not
    // only differences.
    int64_t x = code.GetStart().X(), y = code.GetStart().Y(), twice = 0;
    for (int32_t k = 0; k < code.GetStepCount(); ++k) {
        int64_t nx = x, ny = y;
        switch (code.GetDir(k)) {
        case 0:
            --ny;
            break;
        case 1:
            ++nx;
            break;
        case 2:
            ++ny;
            break;
        default:
            --nx;
            break;
        }
        // Each step adds the cross product of its two corners, which makes twice the enclosed area
        // once the chain is closed. One pixel at (0,0) traced with 1, 2, 3, 0 adds 0, 1, 1 and 0,
        // so the sum is 2 and the area 1.
        twice += x * ny - nx * y;
        x = nx;
        y = ny;
    }
    // The sign of the sum depends on which way round the outline was traced, so only its size
    // counts. A chain without steps gives 0.
    return std::llabs(twice) / 2;
}

// An outline of a few pixels only: the click fell on a spot's top, above
// the levels around it.
constexpr int64_t kFewPixels = 4;

SV::String FewPixelsContourHint(int64_t pixels, int32_t delta)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "The auto contour holds only %lld pixel%s: click on the spot's edge, where its "
                  "outline should run (it outlines what joins the clicked pixel at %s).",
                  static_cast<long long>(pixels), pixels == 1 ? "" : "s",
                  delta > 0 ? "no more than the tolerance below its level"
                            : "the same level or brighter");
    return SV::String(text);
}

} // namespace

int32_t RegionDocData::OverlayEventHandler(OverlayEvent* event)
{
    // Most branches only note what changed with AddChanges; Update is called from the end events
    // below. A new branch that alters regions has to add its own change flags.
    if (!event || XId() == XID_NORMALIZER) return 0;
    const auto selectArea = [&]() { return dynamic_cast<SelectArea*>(event->GetOverlay().get()); };
    // Passes on the number of regions whose selection changed and notes a selection change only
    // when that number is above zero, so a click that alters nothing leaves no change behind.
    auto counted = [&](int32_t n) {
        if (n > 0) AddChanges(REGCHG_SEL_IMAGE);
        return n;
    };
    // The type is switched on as a plain integer because the REGEVT values are not members of the
    // library's own enumeration.
    switch (int32_t(event->GetType())) {
    case OVREVT_GET_ALL:
        (void)EventCopyAll(event->GetList());
        return 1;
    case REGEVT_BUILD_POPUP:
        (void)EventBuildPopup(event->GetValueAs<SV::PopupMenu>());
        return 1;
    case REGEVT_RESOURCES:
        if (TableDoc* doc = GetTableDoc()) (void)doc->SetResManager();
        return 1;
    case REGEVT_UNGROUP:
        (void)m_regionList.UngroupSelectedRegions();
        AddChanges(REGCHG_RECALIBRATE);
        return 1;
    case REGEVT_GROUP:
        (void)m_regionList.GroupSelectedRegions();
        AddChanges(REGCHG_RECALIBRATE);
        return 1;
    case OVREVT_CREATING:
        return EventInitAccept(event);
    case OVREVT_ACCEPT:
        return EventAcceptData(event->GetOverlay(), event->GetValue());
    case OVREVT_CHANGED:
        return EventDataChanged(AsRegionOverlay(event->GetOverlay()), event->GetValue());
    case OVREVT_EDITOR_END:
    case OVREVT_SELECT_END:
    case OVREVT_CHANGE_END:
        Update(0);
        return 1;
    case OVREVT_SELECT_IN_RECT: {
        const SelectArea* area = selectArea();
        return area ? counted(m_regionList.SelectIn(area->GetSelRect(true), area->GetModifier()))
                    : 0;
    }
    case OVREVT_SELECT_AT_POINT: {
        const SelectArea* area = selectArea();
        return area ? counted(m_regionList.SelectAt(area->GetSelPoint(), area->GetSelSize(),
                                                    area->GetModifier()))
                    : 0;
    }
    case OVREVT_SELECT_ALL:
        return counted(m_regionList.SelectAll());
    case OVREVT_UNSELECT_ALL:
        return counted(m_regionList.UnselectAll());
    case REGEVT_SELECT_LIST:
    case REGEVT_UNSELECT_LIST: {
        OverlayVector* list = event->GetList();
        if (!list) return 0;
        // Both list events share this loop and differ only in the state they ask for. Regions
        // already in that state are skipped, so the result counts real changes: of four regions
        // with one selected already, a select event returns 3.
        const bool on = int32_t(event->GetType()) == REGEVT_SELECT_LIST;
        int32_t n = 0;
        for (const OverlayPtr& o : *list)
            if (o && o->IsA(OVRTYPE_REGION) && o->IsSelected() != on) {
                o->StateSet(OVRSTATE_SELECTED, on);
                ++n;
            }
        return n;
    }
    case OVREVT_DELETE_SELECTED:
        if (m_regionList.DeleteSelected() > 0) AddChanges(REGCHG_NUMBERS | REGCHG_RECALIBRATE);
        return 1;
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST: {
        // Removed by an overlay command (an undone creation, a deletion):
        // the regions leave the report with their shapes, so that no row
        // shows a region the image no longer has.
        std::unordered_set<const XOverlayData*> before;
        // The handler called below decides what really leaves the list, so membership is recorded
        // before and after it. The sets hold bare addresses that are only compared; the objects
        // used later come from the event's own pointers.
        for (const OverlayPtr& o : m_regionList)
            before.insert(o.get());
        const int32_t result = m_regionList.VirtualOverlayEventHandler(event);
        std::unordered_set<const XOverlayData*> after;
        for (const OverlayPtr& o : m_regionList)
            after.insert(o.get());
        // Brings both event forms to one list, the single overlay or a copy of the event's list,
        // so that the check below is written once. A list event without a list leaves it empty.
        OverlayVector removed;
        if (event->GetType() == OVREVT_REMOVE)
            removed.push_back(event->GetOverlay());
        else if (event->GetList())
            removed = *event->GetList();
        bool any = false;
        for (const OverlayPtr& o : removed)
            if (RegionOverlay* r = AsRegionOverlay(o);
                r && before.count(o.get()) && !after.count(o.get())) {
                // Reached only for a region that was in the list before and is gone now. An
                // overlay the list never held, or one the handler kept, does not touch the report.
                m_regionList.RemoveRegion(r);
                any = true;
            }
        if (any) AddChanges(REGCHG_NUMBERS | REGCHG_RECALIBRATE);
        return result;
    }
    case OVREVT_PASTING:
        (void)EventConvertOverlayList(event->GetList());
        return 1;
    case REGEVT_FIND_CONTOUR: {
        auto* region = AsRegionOverlay(event->GetOverlay());
        if (!region) return 1;
        return EventFindContour(region, event->GetValueAs<void>());
    }
    default:
        return m_regionList.VirtualOverlayEventHandler(event);
    }
}

// ------------------------------------------------------------- contours

int32_t RegionDocData::EventFindContour(RegionOverlay* region, void* contourData)
{
    // The request comes as an untyped pointer and is cast below without a check, so whoever raises
    // the event must pass a ContourData. Without grey image data there is nothing to trace, and
    // the answer is 0.
    if (!region || !region->IsA(OVRTYPE_REG_CONTOUR) || !contourData || !m_image.grey) return 0;
    std::unique_ptr<ContourFinder> finder(ContourFinder::Create(*m_image.grey));
    if (!finder) return 0;
    ContourData& request = *static_cast<ContourData*>(contourData);
    // The result travels in the request itself: the finder is given the clicked point and delta
    // there, and the contour and status are read from it afterwards.
    const bool found = finder->FindContour(request);
    // A click on a dark spot: the contour follows the background (or finds
    // no edge); the status line says why and how to outline dark spots.
    SV::String hint;
    // This is asked whether or not a contour was found, since a click on a dark spot can also
    // yield a contour, only not the wanted one. It needs the finder, so it has to stay ahead of
    // the reset.
    if (request.reportErrors && finder->IsDarkerThanAround(request.x, request.y, request.delta))
        hint = DarkSpotContourHint(*m_image.grey);
    finder.reset();
    // The hint about a tiny outline gives way to the one about dark spots, so at most one is
    // shown. It covers outlines of up to four pixels, and an empty one counts as 0.
    if (hint.IsEmpty() && found && request.reportErrors)
        if (const int64_t pixels = OutlinePixels(request.contour); pixels <= kFewPixels)
            hint = FewPixelsContourHint(pixels, int32_t(request.delta));
    if (!hint.IsEmpty()) {
        // The status bar gets a copy with the paragraph breaks turned into spaces; the hint itself
        // keeps them for the error box further down.
        SV::String line = hint;
        line.SearchAndReplaceAll("\n\n", " ");
        if (XApp* app = XApp::Get()) app->SetStatusText(line);
    }
    // A caller that did not ask for error reports gets no message and learns of the failure from
    // the return value and the request's status.
    if (!found && request.reportErrors) {
        if (request.status == 3) {
            XErrorMessage(XERR_MEMORY, "Error detecting contour");
        } else {
            const char* why = request.status == 1   ? "Unable to detect contour"
                              : request.status == 2 ? "Too many points in contour"
                                                    : "Unspecified error";
            SV::String text = SV::String("Error detecting contour:\n") + SV::String(why);
            if (!hint.IsEmpty()) text += SV::String("\n\n") + hint;
            SV::ErrorBox(AppWindow(), SV::WB_OK, text).Execute();
        }
    }
    return found ? 1 : 0;
}

int32_t RegionDocData::EventConvertOverlayList(OverlayVector* list)
{
    if (!list) return 0;
    ContourConversion conversion;
    // The loop variable refers to the list's own slot, so a converted region is replaced where it
    // stands and the order of the list is kept. Overlays that Convert answers with null stay as
    // they are.
    for (OverlayPtr& o : *list)
        if (OverlayPtr polygon = conversion.Convert(o)) o = polygon;
    return 1;
}

int32_t RegionDocData::EventCopyAll(OverlayVector* list)
{
    if (!list) return 0;
    ContourConversion conversion;
    // Only the outgoing list receives the polygons; the document keeps its auto-contour regions.
    // Regions that are not converted are passed as the same shared objects, not as clones.
    for (const OverlayPtr& o : m_regionList) {
        if (!AsRegionOverlay(o)) continue;
        OverlayPtr polygon = conversion.Convert(o);
        list->push_back(polygon ? polygon : o);
    }
    return 1;
}

// ------------------------------------------------------------- new regions

int32_t RegionDocData::EventInitAccept(OverlayEvent* event)
{
    if (!event) return 0;
    // Picks out only regions that still have number 0, so regions that arrive with a number keep
    // it.
    auto number = [](const OverlayPtr& o) -> RegionOverlay* {
        RegionOverlay* r = AsRegionOverlay(o);
        return r && o->IsA(OVRTYPE_REGION) && r->GetRegionNumber() == 0 ? r : nullptr;
    };
    if (event->GetOverlay()) {
        if (RegionOverlay* r = number(event->GetOverlay()))
            r->SetRegionNumber(int16_t(m_nextRegionNumber + 1));
    } else if (OverlayVector* list = event->GetList()) {
        // Despite its name, the member holds the highest number given so far. The list is numbered
        // from a local copy: with the member at 7, two new regions get 8 and 9 while the member
        // stays at 7 until EventAcceptData takes them in.
        int16_t next = m_nextRegionNumber;
        for (const OverlayPtr& o : *list)
            if (RegionOverlay* r = number(o)) r->SetRegionNumber(++next);
    }
    return 1;
}

int32_t RegionDocData::EventAcceptData(const std::shared_ptr<XOverlayData>& overlay, intptr_t value)
{
    RegionOverlay* region = AsRegionOverlay(overlay);
    if (!region) return 1;
    // A value of zero makes the new region the only selected one; any other value adds it to the
    // selection there is.
    if (value == 0) (void)m_regionList.UnselectAll();
    region->Select(true);
    // Accepted again (a redone paste): it has its row and number already.
    if (m_regionList.HasRegion(region)) {
        AddChanges(REGCHG_SEL_IMAGE);
        return 1;
    }
    // If the list refuses the overlay, the function ends before a number is used up or a report
    // row is made.
    if (!m_regionList.AppendRegion(overlay)) return 1;
    AddChanges(REGCHG_SEL_IMAGE);
    if (region->GetRegionNumber() == 0)
        region->SetRegionNumber(++m_nextRegionNumber);
    else if (region->GetRegionNumber() > m_nextRegionNumber)
        m_nextRegionNumber = region->GetRegionNumber();
    // The number must be settled before this point, as the row and the label are made for a
    // numbered region. The counter has by then caught up with numbers brought along: a region
    // numbered 12 moves it from 7 to 12, and the next new one gets 13.
    m_regionList.AddRegion(region, int16_t(region->GetGroupNumber()));
    m_regionList.UpdateLabel(*region);
    AddChanges(REGCHG_NUMBERS | REGCHG_RECALIBRATE);
    // The region control's name panel names it from the work name table,
    // once it is numbered and in the list.
    if (XApp* app = XApp::Get())
        if (auto* control = dynamic_cast<RegionControlBase*>(app->XCtlAtXId(XID_REGION_CONTROL)))
            if (PnlRegionLabelAndName* panel = control->GetLabelAndNamePanel())
                panel->NameNewRegion(region);
    return 1;
}

int32_t RegionDocData::EventDataChanged(RegionOverlay* region, intptr_t value)
{
    // Without a region or raw image data nothing is integrated and no change is noted, yet the
    // event still counts as handled.
    const std::shared_ptr<GrayScaleImageRawData> raw = GetImageData();
    if (region && raw) {
        (void)region->Integrate(*raw);
        // The new integration alters the values that the table and the calibration rest on, so
        // both are flagged. The event value is a pointer to the change record or zero; with zero
        // the region keeps its old time stamp.
        AddChanges(REGCHG_DIRTY | REGCHG_TRANSFORM | REGCHG_RECALIBRATE | REGCHG_TABLE);
        if (const auto* record = reinterpret_cast<const OverlayChangeRecord*>(value))
            region->SetTimeStamp(record->userName, record->userId,
                                 TimeStamp(record->date, record->time, record->zone));
    }
    return 1;
}
