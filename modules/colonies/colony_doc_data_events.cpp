// The three overlay clients of the colony part: the search area (4499),
// the colonies (3000 and the intersection line 4514) and the background
// regions (4509), with the rules by which example colonies and background
// regions set the search settings.
#include "base/persist/xerror.h"
#include "data2d/region/contour_finder.h"
#include "data2d/region/contour_polygon.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/app/x_app.h"
#include "image/display/gray_scale_image.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_trace.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A region's mean activity, 0 for an empty one.
double Mean(const RegionData& r)
{
    // An empty region gives 0 rather than a division by zero, so in BkgChanged it can never exceed
    // the running value, which starts at 0.
    return r.GetArea() > 0 ? r.GetIntegral() / r.GetArea() : 0.0;
}

// Null when the event carries no overlay or one of another kind; the selection cases below then
// return 0 and leave the selection untouched. The event itself must not be null, which the handler
// checks first.
const SelectArea* Selection(const OverlayEvent* event)
{
    return dynamic_cast<const SelectArea*>(event->GetOverlay().get());
}

// Whether a measured region encloses an area: a trace of one pixel or of a
// line of pixels (a polygon without inside) measures nothing of a colony.
bool EnclosesArea(const RegionOverlay& region)
{
    if (!(region.GetArea() > 0)) return false;
    const auto* polygon = dynamic_cast<const PolygonOverlay*>(&region);
    // A region that is not a polygon has no outline points to test, so a positive area is enough
    // for it.
    if (!polygon) return true;
    const std::vector<SV::T_POINT<int32_t>>& p = polygon->GetPolyPoints().Points();
    // The sum of cross products along the outline is twice its signed area. The square (0,0),
    // (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, twice its area of 4, while the line (0,0), (3,0)
    // adds 0. Without points the loop does not run and the result is false. The products are
    // formed in 64 bits because two 32-bit coordinates multiplied can overflow 32 bits.
    int64_t twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SV::T_POINT<int32_t>& a = p[i];
        // The modulo joins the last point back to the first; without this closing edge the sum
        // would not be the area of the outline.
        const SV::T_POINT<int32_t>& b = p[(i + 1) % p.size()];
        twice += int64_t(a.X()) * b.Y() - int64_t(b.X()) * a.Y();
    }
    // The sign only tells the direction in which the outline runs, so both signs count as an area.
    // The arithmetic is in integers, which makes the comparison with zero exact.
    return twice != 0;
}

constexpr const char* kExampleWithoutArea =
    "The example colony has no area: the outline found at the click holds a single pixel or "
    "a line of pixels. Click inside a colony; the search settings stay as they are.";

} // namespace

// -------------------------------------------------------------- search area

int32_t ColonyDocData::SearchAreaEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    SearchArea& sa = m_searchArea;
    // A shared copy taken before the event acts: it still names the former area after
    // SetAreaOverlay has replaced or removed it, so the cases below see the state on entry.
    const OverlayPtr area = sa.GetAreaOverlay();
    OverlayVector* list = event->GetList();
    switch (event->GetType()) {
    case OVREVT_COUNT_SELECTED:
        return area && area->IsSelected() ? 1 : 0;
    case OVREVT_COUNT:
        return area ? 1 : 0;
    case OVREVT_ACTIVATE: {
        // Only the low 16 bits of the value decide; a value with nothing but higher bits set
        // counts as off.
        const bool on = uint16_t(event->GetValue()) != 0;
        sa.SetActive(on);
        SetAllActive(on);
        Update(0);
        return 1;
    }
    case OVREVT_GET_SELECTED:
        if (!list) return 0;
        if (area && area->IsSelected() && !AnyColonies()) list->push_back(area);
        return 1;
    case OVREVT_GET_ALL:
        if (list && area) list->push_back(area);
        return 1;
    case OVREVT_LABEL_FONT:
    case OVREVT_OVERLAY:
        return 1;
    case OVREVT_ACCEPT: {
        const OverlayPtr& o = event->GetOverlay();
        // An overlay of another family is left alone, yet the event still counts as answered.
        if (o && o->IsA(FAMILY_SEARCH_AREA)) {
            sa.SetAreaOverlay(o);
            o->StateSet(OVRSTATE_SELECTED, true);
            m_areaSet = true;
            // A drawn, moved or removed area is a change of the evaluation
            // that closing and a study change must ask about.
            SetDirty();
            if (XApp* app = XApp::Get()) app->ChangeMouse(1901);
        }
        return 1;
    }
    case OVREVT_CHANGED:
        // An event without an overlay means the present area, so the segments are rebuilt from
        // that one.
        RebuildSegments(event->GetOverlay() ? event->GetOverlay() : area);
        SetDirty();
        return 1;
    case OVREVT_EDITOR_END:
        SendChanged();
        return 1;
    case OVREVT_SELECT_IN_RECT: {
        const SelectArea* s = Selection(event);
        if (!s) return 0;
        sa.GetSegments().UnselectAll();
        // Segments and the area are both asked, and the result is the sum of their hits, so a
        // rectangle that touches either one reports a selection.
        return sa.GetSegments().SelectIn(s->GetSelRect(true), s->GetModifier()) +
               sa.SelectIn(s->GetSelRect(true), s->GetModifier());
    }
    case OVREVT_SELECT_AT_POINT: {
        const SelectArea* s = Selection(event);
        if (!s) return 0;
        sa.GetSegments().UnselectAll();
        const int32_t n =
            sa.GetSegments().SelectAt(s->GetSelPoint(), s->GetSelSize(), s->GetModifier()) +
            sa.SelectAt(s->GetSelPoint(), s->GetSelSize(), s->GetModifier());
        // The bit is set even when nothing was hit, since the unselecting above may have changed
        // the selection as well.
        m_pending |= UPDATE_SCROLL_TABLE;
        return n;
    }
    case OVREVT_SELECT_ALL:
        if (!area) return 0;
        sa.GetSegments().SelectAll();
        area->StateSet(OVRSTATE_SELECTED, true);
        m_pending |= UPDATE_SCROLL_TABLE;
        return 1;
    case OVREVT_UNSELECT_ALL:
        // Depends on the area's own state: when the area is not selected, the segments keep theirs
        // and the event reports nothing done.
        if (!area || !area->IsSelected()) return 0;
        sa.GetSegments().UnselectAll();
        area->StateSet(OVRSTATE_SELECTED, false);
        m_pending |= UPDATE_SCROLL_TABLE;
        return 1;
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST:
        // The area goes only when nothing was found or drawn in it.
        if (HasData()) return 0;
        sa.GetSegments().Clear();
        if (area && area->IsSelected()) {
            sa.SetAreaOverlay(OverlayPtr());
            m_areaSet = false;
            SetDirty();
            return 1;
        }
        return 0;
    case OVREVT_CHANGE_END:
        // The area may have gone during the change, so the flag that is stored with the evaluation
        // is brought back in step before the others are told.
        if (!area) m_areaSet = false;
        SendChanged();
        return 1;
    case OVREVT_ADD_COUNTS:
        // The record belongs to the sender and is added to, never reset, because other handlers
        // add to the same counts: entry 0 takes what exists, entry 1 what is selected.
        if (auto* record = event->GetValueAs<OverlayCountRecord>()) {
            if (area) ++record->counts[0];
            if (area && area->IsSelected()) ++record->counts[1];
        }
        return 1;
    default:
        return 0;
    }
}

// ----------------------------------------------------------------- colonies

int32_t ColonyDocData::ColonyEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    SegmentList& segments = m_searchArea.GetSegments();
    OverlayVector* list = event->GetList();
    // Hands the event unchanged to the colony list of each segment and adds up the answers. There
    // is no early exit, so a selection can span several segments. With scrollOnChange a non-zero
    // answer from a list also asks for the table to scroll to the selection.
    auto toEveryList = [&](bool scrollOnChange) {
        int32_t sum = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const int32_t n =
                segments.At(i).GetColoniesForWrite().VirtualOverlayEventHandler(event);
            if (n && scrollOnChange) m_pending |= UPDATE_SCROLL_TABLE;
            sum += n;
        }
        return sum;
    };
    switch (event->GetType()) {
    case OVREVT_ACTIVATE:
        SetAllActive(uint16_t(event->GetValue()) != 0);
        return 1;
    case OVREVT_GET_SELECTED:
        if (!list) return 0;
        for (const Segment& s : segments)
            for (const OverlayPtr& o : s.GetColonies())
                if (o && o->IsSelected()) list->push_back(o);
        return 1;
    case OVREVT_LABEL_FONT:
    case OVREVT_OVERLAY:
        return 1;
    case OVREVT_ACCEPT:
        return AcceptColonies(event);
    case OVREVT_CHANGED:
        ColonyChanged(event->GetOverlay());
        SendChanged();
        return 1;
    case OVREVT_EDITOR_END:
    case OVREVT_CHANGE_END:
        SendChanged();
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT:
    case OVREVT_SELECT_ALL:
    case OVREVT_UNSELECT_ALL:
        return toEveryList(true);
    case OVREVT_SELECT_END:
        // The end of a selection, where the scroll bits gathered by the selection events are acted
        // on once instead of after each of them. The result is 0 although work was done.
        Update(0);
        return 0;
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST: {
        if (!HasData()) return 0;
        int32_t deleted = 0;
        const OverlayPtr& one = event->GetOverlay();
        for (size_t i = 0; i < segments.size(); ++i) {
            // The list is looked at read-only first; write access is asked for only where
            // something will really be removed.
            const ColonyList& colonies = segments[i].GetColonies();
            // A removal of one overlay takes that one; the others take the selection.
            const bool holds =
                event->GetType() == OVREVT_REMOVE && one
                    ? std::find(colonies.begin(), colonies.end(), one) != colonies.end()
                    : colonies.SelCount() > 0;
            if (!holds) continue;
            ColonyList& target = segments.At(i).GetColoniesForWrite();
            if (event->GetType() == OVREVT_REMOVE && one) {
                // Compares pointers, so this takes the very overlay named by the event, whether or
                // not it is selected, and leaves other selected colonies in place.
                target.erase(std::remove(target.begin(), target.end(), one), target.end());
                ++deleted;
            } else {
                deleted += target.DeleteSelected();
            }
            target.RefreshNumbers();
        }
        return deleted;
    }
    case OVREVT_ADD_COUNTS:
        if (auto* record = event->GetValueAs<OverlayCountRecord>())
            for (const Segment& s : segments) {
                // Selected colonies go into entry 1 and again into entry 3, where entry 1 alone
                // would mix them with the other overlays that handlers count there.
                const int32_t selected = s.GetColonies().SelCount();
                record->counts[0] += int32_t(s.GetColonies().size());
                record->counts[1] += selected;
                record->counts[3] += selected;
            }
        return 1;
    default:
        // 44: the contour of an auto-contour colony.
        return int(event->GetType()) == 44 ? FindContour(event) : toEveryList(false);
    }
}

// Takes either the one overlay of the event or, without one, its list, and returns how many were
// accepted. A single overlay keeps its own region number; those from a list each get a new number
// in their segment. Either way the region is measured, put in the segment that holds its position
// and left selected.
int32_t ColonyDocData::AcceptColonies(OverlayEvent* event)
{
    SegmentList& segments = m_searchArea.GetSegments();
    // Also what makes the fallback to segment 0 in place() valid: there is at least one segment
    // from here on.
    if (segments.empty()) return 0;
    // With the value 0 the new colonies replace the selection; any other value adds them to it.
    if (event->GetValue() == 0) UnselectSearchArea();
    auto place = [&](std::shared_ptr<RegionOverlay> region, bool numbered) {
        Measure(*region);
        const DPair& c = region->GetPosition();
        // The position alone decides the segment, so a colony that crosses a border belongs to one
        // segment only. A point outside all segments gives index 0.
        int32_t at = SegmentAt(DPoint(c.A(), c.B()));
        if (at < 0) at = 0;
        Segment& s = segments.At(size_t(at));
        region->StateSet(OVRSTATE_SELECTED, true);
        ColonyList& colonies = s.GetColoniesForWrite();
        // The number is asked for before the region joins the list, so the region's own old number
        // cannot influence it.
        if (numbered) region->SetRegionNumber(colonies.NewColonyNumber());
        // The group number ties a colony to its segment. Colonies from a list get it in any case;
        // a single one does not when it is an example or has region number -1.
        if (numbered ||
            (!region->HasSomeFlags(COLONY_FLAG_EXAMPLE) && region->GetRegionNumber() != -1))
            region->SetGroupNumber(uint16_t(s.GetNumber()));
        colonies.push_back(region);
        colonies.RefreshNumbers();
    };
    if (const OverlayPtr& one = event->GetOverlay()) {
        std::shared_ptr<RegionOverlay> region;
        // An auto-contour is stored as a polygon, not as the contour object that came. If no
        // polygon can be made, region is null and the event is refused below.
        if (auto* contour = dynamic_cast<ContourRegion*>(one.get()))
            region = ContourPolygon::CreatePolygonOverlay(*contour);
        else
            region = std::dynamic_pointer_cast<RegionOverlay>(one);
        if (!region) return 0;
        if (region->HasSomeFlags(COLONY_FLAG_EXAMPLE)) {
            // Measured here because EnclosesArea reads the area; place() comes too late, as by
            // then the region would already be in a list. A refused example therefore never
            // reaches a segment.
            Measure(*region);
            if (!EnclosesArea(*region)) {
                SV::InfoBox(nullptr, SV::WB_OK, SV::String(kExampleWithoutArea)).Execute();
                return 0;
            }
        }
        place(region, false);
        return 1;
    }
    if (!event->GetList()) return 0;
    int32_t added = 0;
    for (const OverlayPtr& o : *event->GetList()) {
        auto region = std::dynamic_pointer_cast<RegionOverlay>(o);
        // Overlays that are no regions or not of the colony family are passed over and not
        // counted, so the result can be smaller than the list.
        if (!region || !region->IsA(FAMILY_COLONY)) continue;
        place(region, true);
        ++added;
    }
    return added;
}

// Measures a changed colony again. An ordinary one is then just selected; an example goes on to
// adjust the minimum activity, circularity and area range of the search settings.
void ColonyDocData::ColonyChanged(const OverlayPtr& overlay)
{
    auto region = std::dynamic_pointer_cast<RegionOverlay>(overlay);
    // Background regions are kept out here because their influence on the settings follows the
    // rules of BkgChanged.
    if (!region || !m_searchArea.GetAreaOverlay() || region->IsA(FAMILY_BKG)) return;
    Measure(*region);
    if (!region->HasSomeFlags(COLONY_FLAG_EXAMPLE)) {
        region->StateSet(OVRSTATE_SELECTED, true);
        return;
    }
    // An example colony sets the search settings (its polygon form for an
    // auto-contour).
    std::shared_ptr<RegionOverlay> measured = region;
    if (auto* contour = dynamic_cast<ContourRegion*>(region.get()))
        if (auto polygon = ContourPolygon::CreatePolygonOverlay(*contour)) {
            // The polygon serves only to read the measurements; the segment's list keeps the
            // overlay it has. If no polygon can be made, the contour's own values are used.
            measured = polygon;
            Measure(*measured);
        }
    // An example without area was refused when it came; it sets nothing.
    if (!EnclosesArea(*measured)) return;
    CCSearchParam& p = m_searchParam;
    const double m = measured->GetMinActivity();
    // The limit only goes down, so that each example stays above it, and 0 means not set yet. From
    // 120 an example with a minimum of 90 gives 90, one with 150 leaves 120, and from 0 the one
    // with 150 gives 150.
    if (m < p.GetMinActivity() || p.GetMinActivity() == 0) p.SetMinActivity(m);
    (void)measured->CalcPerimeter();
    // A tenth is taken off so that colonies slightly less round than the example still pass: 0.8
    // measured gives a limit of 0.72. As with the activity, a further example can only lower the
    // limit.
    const double q = measured->CalcCircularity() * 0.9;
    if (q > 0 && q < p.GetCircularity()) p.SetCircularity(q);
    // Examples are counted over all segments, as the settings are shared by the whole search area
    // and not kept for each segment.
    int32_t examples = 0;
    for (const Segment& s : m_searchArea.GetSegments())
        for (const OverlayPtr& o : s.GetColonies())
            if (auto* r = dynamic_cast<const RegionOverlay*>(o.get());
                r && r->HasSomeFlags(COLONY_FLAG_EXAMPLE))
                ++examples;
    const double area = measured->GetArea();
    const double whole = std::trunc(area);
    // A lone example sets the range outright, from its area to twice that, and may raise the
    // circularity again, so changing it starts the settings afresh. Further examples only widen
    // the range: 60 gives 60 to 120, then 150 gives 60 to 150, then 40 gives 40 to 150.
    if (examples <= 1) {
        p.SetMinArea(whole);
        p.SetMaxArea(2 * whole);
        if (q > 0) p.SetCircularity(q);
    } else {
        if (area > p.GetMaxArea()) p.SetMaxArea(whole);
        if (area < p.GetMinArea()) p.SetMinArea(whole);
    }
}

// The request comes in the event's value and is worked on in place, so the sender finds status and
// result there. Returns 1 only when a contour was found.
int32_t ColonyDocData::FindContour(OverlayEvent* event)
{
    auto* request = event->GetValueAs<ContourData>();
    GrayScaleImage* image = GetImage();
    if (!request || !image) return 0;
    // The finder is made for this one request and freed on every way out.
    std::unique_ptr<ContourFinder> finder(ContourFinder::Create(*image));
    if (!finder) return 0;
    // The colony clicked, not the pixels as bright as the click: the level
    // at which it stands apart from the background of its segment.
    if (const auto raw = GetRawData()) {
        const SegmentList& segments = m_searchArea.GetSegments();
        const int32_t at = SegmentAt(DPoint(request->x, request->y));
        const ImageLineList area = at >= 0 ? segments.OwnPixels(size_t(at)) : ImageLineList();
        int32_t delta = 0;
        // The request's delta is replaced only when a separating level was found; otherwise the
        // search runs with the one the sender put in.
        if (ColonyTrace::SeparatingDelta(*raw, SV::T_POINT<int32_t>(request->x, request->y), area,
                                         delta))
            request->delta = delta;
    }
    const bool found = finder->FindContour(*request);
    // The message boxes appear only if the request asks for them; without that the sender has the
    // status and the result 0 to go by.
    if (!found && request->reportErrors) {
        if (request->status == 3) {
            XErrorMessage(XERROR(37), "Error detecting contour");
        } else {
            const char* reason = request->status == 1   ? "Unable to detect contour"
                                 : request->status == 2 ? "Too many points in contour"
                                                        : "Unspecified error";
            SV::ErrorBox(nullptr, SV::WB_OK,
                         SV::String("Error detecting contour:\n") + SV::String(reason))
                .Execute();
        }
    }
    return found ? 1 : 0;
}

// -------------------------------------------------------- background regions

int32_t ColonyDocData::BkgEventHdl(OverlayEvent* event)
{
    // Background regions exist only together with a search area, so without one every event goes
    // unanswered, counts included.
    if (!event || !m_searchArea.GetAreaOverlay()) return 0;
    ColonyList& bkg = m_searchArea.GetBkgList();
    OverlayVector* list = event->GetList();
    switch (event->GetType()) {
    case OVREVT_ACTIVATE:
        SetAllActive(uint16_t(event->GetValue()) != 0);
        return 1;
    case OVREVT_GET_SELECTED:
        if (!list) return 0;
        for (const OverlayPtr& o : bkg)
            if (o && o->IsSelected()) list->push_back(o);
        return 1;
    case OVREVT_LABEL_FONT:
    case OVREVT_OVERLAY:
        return 1;
    case OVREVT_ACCEPT: {
        auto region = std::dynamic_pointer_cast<RegionOverlay>(event->GetOverlay());
        if (!region) return 0;
        // Without raw data the region is still taken, only not integrated.
        if (const auto raw = GetRawData()) region->Integrate(*raw);
        region->StateSet(OVRSTATE_SELECTED, true);
        bkg.push_back(region);
        return 1;
    }
    case OVREVT_CHANGED:
        BkgChanged(event->GetOverlay());
        return 1;
    case OVREVT_EDITOR_END:
    case OVREVT_CHANGE_END:
        SendChanged();
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT:
    case OVREVT_SELECT_ALL:
    case OVREVT_UNSELECT_ALL: {
        // The list does the selecting itself; the table is asked to scroll only if it reports a
        // change.
        const int32_t n = bkg.VirtualOverlayEventHandler(event);
        if (n) m_pending |= UPDATE_SCROLL_TABLE;
        return n;
    }
    case OVREVT_SELECT_END:
        Update(0);
        return 0;
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST: {
        BkgDeleting(event->GetOverlay());
        if (!HasData()) return 0;
        const OverlayPtr& one = event->GetOverlay();
        // A removal that names an overlay takes that one, selected or not; the other removals, or
        // one without an overlay, take the selection.
        if (event->GetType() == OVREVT_REMOVE && one) {
            const size_t before = bkg.size();
            bkg.erase(std::remove(bkg.begin(), bkg.end(), one), bkg.end());
            // The difference in size is the number really removed, 0 if the overlay was not in
            // this list.
            return int32_t(before - bkg.size());
        }
        return bkg.SelCount() > 0 ? bkg.DeleteSelected() : 0;
    }
    case OVREVT_ADD_COUNTS:
        if (auto* record = event->GetValueAs<OverlayCountRecord>()) {
            if (bkg.empty()) return 1;
            // The list adds to entry 1 of the shared record, so the share of the backgrounds can
            // only be had as a difference. With entry 1 going from 3 to 5, the 2 selected
            // backgrounds are then taken off entries 2, 3 and 4.
            const int32_t before = record->counts[1];
            (void)bkg.VirtualOverlayEventHandler(event);
            const int32_t added = record->counts[1] - before;
            for (int i = 2; i < 5; ++i)
                record->counts[i] -= added;
        }
        return 1;
    default:
        // An empty list is not asked at all, so an unknown event counts as unanswered here.
        return bkg.empty() ? 0 : bkg.VirtualOverlayEventHandler(event);
    }
}

void ColonyDocData::BkgChanged(const OverlayPtr& overlay)
{
    double v = 0;
    for (const OverlayPtr& o : m_searchArea.GetBkgList())
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get()))
            if (Mean(*r) > v) v = r->GetMaxActivity();
    const auto* changed = dynamic_cast<const RegionOverlay*>(overlay.get());
    const double minActivity = m_searchParam.GetMinActivity();
    if (v > minActivity || (changed && Mean(*changed) == minActivity))
        m_searchParam.SetMinActivity(v);
}

void ColonyDocData::BkgDeleting(const OverlayPtr& overlay)
{
    // The highest maximum among the background regions, 0 when there are none; overlays that are
    // no regions are passed over. With maxima of 30 and 50 and a setting of 40, the result is 50
    // and the setting rises to it.
    double v = 0;
    for (const OverlayPtr& o : m_searchArea.GetBkgList())
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get()))
            v = std::max(v, r->GetMaxActivity());
    const auto* one = dynamic_cast<const RegionOverlay*>(overlay.get());
    const double minActivity = m_searchParam.GetMinActivity();
    if (v > minActivity || (one && Mean(*one) == minActivity)) m_searchParam.SetMinActivity(v);
}
