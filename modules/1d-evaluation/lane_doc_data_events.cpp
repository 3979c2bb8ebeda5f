// The overlay events of the lane overlays on the image: accepting, changing,
// copying, duplicating, selecting and deleting lanes, the audit-trail texts
// of the overlay commands, the framework messages that tell the other parts
// of the evaluation, the lane overlays' context menu and the names of the
// work modes.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "base/audit_trail_info.h"
#include "base/geometry/d_ellipse.h"
#include "base/geometry/format_util.h"
#include "base/geometry/rounding.h"
#include "base/progress.h"
#include "base/string_id_map.h"
#include "base/x_unit.h"
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/app/x_app.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/img_profile_calculator.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/menu.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

// Items of the lane overlays' context menu (resource 256).
enum : unsigned short
{
    MENU_OVERLAY = 256,
    ITEM_DUPLICATE = 1211,
    ITEM_EDIT = 1214,
    ITEM_DELETE = 1251,
    ITEM_RENAME = 1252,
    ITEM_EXPAND = 1255,
    ITEM_FLIP = 1254,
    ITEM_EDIT_PEAK = 1256,
    ITEM_DELETE_PEAKS = 3157,
};

// Used by event 3 to ask an overlay for its kind. Elsewhere in this code the lane kinds are told
// apart with dynamic_cast or typeid.
constexpr OvrType kLineLaneType = 2001;
// LaneToOverlay passes a lane's name on to the overlay when this bit is set; without it the
// overlay gets an empty name.
constexpr int32_t kLaneHasName = 0x04;

// The lane an overlay carries (line or ellipse lane overlays), or none.
std::shared_ptr<Lane> LaneOf(const XOverlayData* overlay)
{
    if (auto* line = dynamic_cast<const LineLaneOverlayData*>(overlay)) return line->GetLane();
    if (auto* ring = dynamic_cast<const EllipseLaneOverlayData*>(overlay)) return ring->GetLane();
    return nullptr;
}

// The lane id an overlay carries: its lane's, else its region's.
int32_t LaneIdOf(const LineLaneOverlayData& overlay)
{
    // Selection and trail queries use this id to find the document's lane, because the overlay may
    // hold a clone and not the listed object itself.
    if (overlay.GetLane()) return overlay.GetLane()->GetId();
    return overlay.GetLineLaneRegion().GetId();
}

// The audit-trail change code of a band.
uint16_t BandTrailCode(const Peak& band)
{
    // The order of the tests decides for a band with several flags: background wins over QSTD, and
    // QSTD over RSTD. A band flagged both QSTD and RSTD gets 2102.
    if (band.HasSomeFlags(PEAK_FLAG_BKG)) return 2101;
    if (band.HasSomeFlags(PEAK_FLAG_QSTD)) return 2102;
    if (band.HasSomeFlags(PEAK_FLAG_RSTD)) return 2103;
    return 2100;
}

// The table is built at the first call and shared by ChangeApply and GetApply, so both directions
// of the lookup use the same numbers.
const StringIdMap& ApplyModeNames()
{
    static const StringIdMap names = [] {
        StringIdMap m;
        const char* texts[] = {"Profile Data",    "Invers Data", "Transmission", "Absorbation",
                               "Optical Density", "Absolut",     "Relativ",      "OD",
                               "Normalized",      "Own"};
        // The position in the array is the mode number, so "Optical Density" is 4 and "OD" is 7.
        // Inserting a text in the middle would renumber all modes behind it.
        for (int id = 0; id < int(std::size(texts)); ++id)
            m.Add(id, SV::String(texts[id]));
        return m;
    }();
    return names;
}

} // namespace

// ----------------------------------------------------------------- dispatch

int32_t LaneDocData::OverlayEventHandler(OverlayEvent* event)
{
    // The meaning of the result depends on the event: some events return a count, some 0 or 1 for
    // refused or handled, and the selection events return a signed number. Unknown types and a
    // null event give 0.
    if (!event) return 0;
    XApp* app = XApp::Get();
    XData* data = GetXData();
    const OverlayPtr& overlay = event->GetOverlay();
    OverlayVector* list = event->GetList();
    // What this holds depends on the event type: a plain number, a mode packed into the upper
    // half, or the address of a menu or record, which the cases below cast back.
    const intptr_t value = event->GetValue();
    switch (int(event->GetType())) {
    case 1:
        return int32_t(m_lanes.GetSelectedLanesCount());
    case 2:
        return int32_t(m_lanes.GetCount());
    case 3:
        // Without an overlay the event asks for one and gets a copy of the first selected lane, if
        // there is one. With an overlay it is a check: line lanes pass with 0, other kinds are
        // taken out of the event and answered with 1.
        if (!overlay) {
            const LaneIndex first = m_lanes.GetFirstSelected();
            if (first >= 0) event->SetOverlay(LaneToOverlay(first));
            return 0;
        }
        if (overlay->IsA(kLineLaneType)) return 0;
        event->SetOverlay(OverlayPtr());
        return 1;
    case 4:
        // The low 16 bits are tested first, and the mode sits above them. 0x00030001 sets mode 3,
        // 0x00030000 sets mode 0 because its low half is zero, and a small value such as 5 sets
        // EDIT_MODE_FREE.
        if ((value & 0xFFFF) == 0)
            (void)m_lanes.SetApply(0);
        else if (value > 0xFFFF)
            (void)m_lanes.SetApply(short(value >> 16));
        else
            (void)m_lanes.SetApply(EDIT_MODE_FREE);
        return 1;
    case 5:
        // The comma operator drops the number of copies: the event counts as handled when a list
        // was given, even if no lane qualified. Events 6 and 7 do the same.
        return list ? (EventCopySelected(list, value), 1) : 0;
    case 6:
        return list ? (EventCopyAll(list), 1) : 0;
    case 7:
        return list ? (EventDuplicateSelected(list, value), 1) : 0;
    case 8: {
        auto* area = dynamic_cast<const SelectArea*>(overlay.get());
        if (!area || !list) return 0;
        // The hit is found first and applied last, by PeakExtentSelect. A place without a lane
        // leaves the event with 0 and the selection untouched.
        const MultipleIndex hit =
            m_lanes.CheckRegion(CurrentImageChannel(), area->GetSelPoint(), area->GetSelSize());
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(hit.lane);
        if (!lane) return 0;
        OverlayPtr found = LaneToOverlay(hit.lane);
        if (!found) return 0;
        // The state is read before PeakExtentSelect runs, so the overlay in the list shows the
        // selection as it was before this hit took effect.
        found->StateSet(OVRSTATE_SELECTED, lane->IsSelected(-1));
        list->push_back(found);
        (void)m_lanes.PeakExtentSelect(hit, area->GetModifier());
        return 1;
    }
    case 11:
        BuildOverlayMenu(reinterpret_cast<SV::PopupMenu*>(value));
        return 1;
    case 17:
        return EventInitAccept(event);
    case 20:
        return EventAcceptData(event);
    case 21:
        return EventDataChanged(event);
    case 22:
        // The control hears of the editor's end first; the message collected during the edit
        // follows with the flush.
        if (app) (void)app->MsgToActiveXCtl(XID, D1MSG_OVERLAY_EDITOR_END, 0, data);
        FlushPendingMessage();
        return 1;
    case 24:
        // What an earlier sequence left pending is dropped, so that event 34 reports just what the
        // selection events from here on have set. D1MSG_LANE_SELECT carries 1 here, and 2 or 3 in
        // event 34.
        m_pendingMessage = m_pendingMessageValue = 0;
        if (app) (void)app->MsgToXId(XID, XID, D1MSG_LANE_SELECT, 1, data);
        return 1;
    case 25: {
        auto* area = dynamic_cast<const SelectArea*>(overlay.get());
        if (!area) return 0;
        const int r = m_lanes.SelectRegionIn(CurrentImageChannel(), area->GetSelRect(true),
                                             area->GetModifier());
        // The sign tells what was hit: negative for lanes, positive for bands. With 0 the message
        // pending from before stays as it is.
        if (r < 0) m_pendingMessage = D1MSG_LANE_SELECTION;
        if (r > 0) m_pendingMessage = D1MSG_BAND_SELECTION;
        return r;
    }
    case 26: {
        auto* area = dynamic_cast<const SelectArea*>(overlay.get());
        if (!area) return 0;
        const int r = m_lanes.SelectRegionAt(CurrentImageChannel(), area->GetSelPoint(),
                                             area->GetSelSize(), area->GetModifier());
        // Unlike the area selection of event 25, a lane selection is reported here whatever the
        // result, even for 0.
        m_pendingMessage = D1MSG_LANE_SELECTION;
        return r;
    }
    case 27: {
        const int r = m_lanes.PeakSelectAll(0, true);
        if (r < 0) m_pendingMessage = D1MSG_LANE_SELECTION;
        if (r > 0) m_pendingMessage = D1MSG_BAND_SELECTION;
        return r;
    }
    case 30: {
        // Bands are unselected first and their result is kept, but a lane that loses its selection
        // takes precedence. With three bands and one lane selected, the lane message is set and -1
        // is returned.
        const long r = m_lanes.PeakUnselectAll(0, true);
        if (m_lanes.UnselectAll() > 0) {
            m_pendingMessage = D1MSG_LANE_SELECTION;
            return -1;
        }
        if (r > 0) m_pendingMessage = D1MSG_BAND_SELECTION;
        return int32_t(r);
    }
    case 31:
        return list ? EventSelectList(list) : 0;
    case 32:
        return list ? EventUnselectList(list) : 0;
    case 34:
        if (app) {
            // The pending message is sent but not cleared, as the next call still reads it: a
            // pending lane selection gives 2, and anything else, including no message, gives 3.
            if (m_pendingMessage) (void)app->MsgToAll(XID, int(m_pendingMessage), 1, data);
            (void)app->MsgToXId(XID, XID, D1MSG_LANE_SELECT,
                                m_pendingMessage != D1MSG_LANE_SELECTION ? 3 : 2, data);
        }
        return 1;
    case 35:
        // At the end of an overlay command whatever is still pending is discarded without being
        // sent. A message that has to go out must be flushed before, by event 22 or 40.
        m_pendingMessage = m_pendingMessageValue = 0;
        if (app) (void)app->MsgToActiveXCtl(XID, D1MSG_OVERLAY_COMMAND_END, 0, data);
        return 1;
    case 36:
        return EventQueryTrail(overlay.get(), value);
    case 37:
    case 39:
        return EventDeleteOvrlist(event);
    case 38:
        if (overlay && RemoveLaneOfOverlay(overlay.get(), value))
            m_pendingMessage = D1MSG_LANES_REMOVED;
        CoordInit();
        return 1;
    case 40:
        FlushPendingMessage();
        return 1;
    case 41: {
        auto* counts = reinterpret_cast<PasteOverlaysCommand::CountRecord*>(value);
        if (!counts) return 1;
        const int32_t selected = int32_t(m_lanes.GetSelectedLanesCount());
        // The numbers are added to what the record already holds. With 12 lanes of which 3 are
        // selected, the first count grows by 12 and the next four by 3 each.
        counts->counts[0] += int32_t(m_lanes.GetCount());
        for (int i = 1; i <= 4; ++i)
            counts->counts[i] += selected;
        return 1;
    }
    default:
        return 0;
    }
}

// The event handlers just note one message and its value, and this sends them. A command over many
// overlays thus causes a single recalculation round; a handler that sets another message replaces
// the earlier one.
void LaneDocData::FlushPendingMessage()
{
    if (!m_pendingMessage) return;
    XApp* app = XApp::Get();
    XData* data = GetXData();
    // The tests after the send use this copy, so they refer to the message that went out even if a
    // receiver causes the member to change.
    const int message = int(m_pendingMessage);
    if (app) (void)app->MsgToAll(XID, message, XParam(m_pendingMessageValue), data);
    // An open window is just redrawn. Without one, newly added lanes open it when the lane
    // finder's options ask for the profile to be shown; other messages do not.
    if (data) {
        if (data->HasWindow(XID))
            data->InvalidateWindow(XID);
        else if (message == D1MSG_LANES_ADDED && (LaneFinderOptions() & OPTION_SHOW_PROFILE) && app)
            (void)app->ShowDocData(XID, data);
    }
    // Changed or removed bands can alter the standards, so the quantity and run-length parts are
    // told separately, on top of the general message.
    if (app && (message == D1MSG_BANDS_REMOVED || message == D1MSG_BANDS_CHANGED)) {
        (void)app->MsgToXId(D1XID_QUANTITY, XID, D1MSG_STDS_CHANGED, 0, data);
        (void)app->MsgToXId(D1XID_RUNLENGTH, XID, D1MSG_STDS_CHANGED, 0, data);
    }
    if (data) data->UpdateWindow(XID);
    UpdateBkgRegions();
    // Both fields are reset together. The removal bits are ORed into the value, so a leftover bit
    // would be reported again with the next message.
    m_pendingMessage = m_pendingMessageValue = 0;
}

// ------------------------------------------------------------- the image

int LaneDocData::CurrentImageChannel() const
{
    // The index is checked against the channel count because the two are kept apart: channel 3
    // shown in an image of three channels gives -1. A single grey image counts as channel 0, and
    // no image at all as -1.
    const XData* data = GetXData();
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data)) {
        const uint32_t shown = multi->GetCommonParameter().GetCurrentChannel();
        return shown < multi->GetChannelCount() ? int(shown) : -1;
    }
    if (d1image::GreyImage(data)) return 0;
    return -1;
}

// Gives the number of profiles a new line lane gets. Everything but a multi-channel image counts
// as one channel, even when there is no data.
int LaneDocData::ImageChannelCount() const
{
    const XData* data = GetXData();
    if (data && data->GetMasterId() == D1XID_MULTI_IMAGE)
        if (MultiGrayScaleImage* multi = d1image::MultiImage(data))
            return int(multi->GetChannelCount());
    return 1;
}

// Without image data the result is a default rectangle. Callers that compute with Right or Bottom
// have to allow for the EMPTY marker, as ExpandNewLaneToEdges and IsDegenerate do.
SV::T_RECTANGLE<int32_t> LaneDocData::ImageRect() const
{
    const XData* data = GetXData();
    if (data && data->GetMasterId() == D1XID_MULTI_IMAGE)
        if (MultiGrayScaleImage* multi = d1image::MultiImage(data))
            return multi->GetCommonParameter().GetDataRect();
    if (GrayScaleImage* grey = d1image::GreyImage(data))
        if (const auto raw = grey->GetImageRawData()) return raw->GetDataRect();
    return SV::T_RECTANGLE<int32_t>();
}

// The ellipse belongs to another part of the program, which fills it in through the pointer. If
// nobody answers, the default ellipse is returned. The pointer leads to a local variable, so a
// receiver may use it during the call but must not keep it.
DEllipse LaneDocData::AskEllipse() const
{
    DEllipse ellipse;
    if (XApp* app = XApp::Get())
        (void)app->CmdToAny(4006, reinterpret_cast<XParam>(&ellipse), GetXData());
    return ellipse;
}

int32_t LaneDocData::LaneFinderOptions() const
{
    // Without a lane finder all options count as switched off, so callers can test bits without
    // asking for the finder themselves.
    return m_laneFinder ? m_laneFinder->GetMode() : 0;
}

void LaneDocData::PrepareRegion(LineLaneRegion& region) const
{
    // The type is derived from the drawn nodes in free mode alone; in the other modes the region
    // keeps the type it came with. The thinning below applies in every mode, for new and for
    // changed lanes.
    if (m_lanes.GetApply() == EDIT_MODE_FREE) region.InitType();
    region.RemoveDistBelow(1.0);
}

void LaneDocData::ExpandNewLaneToEdges(LineLaneRegion& region) const
{
    // Either of the two options is enough. The expansion runs when a lane is accepted and not when
    // it is rebuilt, so a lane the user has shortened afterwards is not stretched to the edge
    // again.
    if (!(LaneFinderOptions() & (OPTION_EXPAND_MANUAL | OPTION_EXPAND_FOUND))) return;
    const SV::T_RECTANGLE<int32_t> image = ImageRect();
    XApp* app = XApp::Get();
    // In this study the lane has to end at the plate's outline, which need not be a rectangle. The
    // plate part fills in the points during the call.
    if (app && app->GetUniqueStudyId() == 2300) {
        std::vector<SV::T_POINT<int32_t>> outline;
        (void)app->MsgToXId(D1XID_TLC_PLATE, XID, D1MSG_PLATE_OUTLINE,
                            reinterpret_cast<XParam>(&outline), GetXData());
        if (outline.empty()) {
            // With no outline given, the four corners of the image serve instead. EMPTY is a
            // marker and no coordinate, so an empty side falls back to Left or Top and the outline
            // collapses there instead of running out to the marker's value.
            const int32_t right = image.Right() == image.EMPTY ? image.Left() : image.Right();
            const int32_t bottom = image.Bottom() == image.EMPTY ? image.Top() : image.Bottom();
            outline = {{image.Left(), image.Top()},
                       {right, image.Top()},
                       {right, bottom},
                       {image.Left(), bottom}};
        }
        (void)region.ExpandToEdge(outline);
        // The plate outline replaces the image rectangle; going on would expand the lane a second
        // time, to the image's edge.
        return;
    }
    (void)region.ExpandToEdge(image);
}

std::shared_ptr<Lane> LaneDocData::CreateLaneForRegion(const LaneRegion& region, int channels) const
{
    // The exact type is compared, which is what makes the static_casts valid. A class derived from
    // one of these regions matches none of them and yields no lane, so a new kind needs its own
    // branch here.
    const std::type_info& kind = typeid(region);
    if (kind == typeid(LineLaneRegion))
        return std::make_shared<LineLane>(static_cast<const LineLaneRegion&>(region), "", channels);
    if (kind == typeid(RadialLaneRegion))
        return std::make_shared<RadialLane>(static_cast<const RadialLaneRegion&>(region), "",
                                            channels);
    if (kind == typeid(AngleLaneRegion))
        return std::make_shared<AngleLane>(static_cast<const AngleLaneRegion&>(region), "",
                                           channels);
    return nullptr;
}

void LaneDocData::CalculateChannelProfile(const std::shared_ptr<Lane>& lane, int channel) const
{
    // A null lane is filtered out here because CalculateChannelProfiles passes its lanes on
    // unchecked.
    if (lane) CalculateChannelProfiles({lane}, channel);
}

void LaneDocData::CalculateChannelProfiles(const std::vector<std::shared_ptr<Lane>>& lanes,
                                           int channel) const
{
    const XData* data = GetXData();
    OverlayOutputView* view = d1image::MasterView(data);
    // The view is needed as well as the image, since its output is handed to the calculator.
    // Without either, the profiles are left as they are.
    if (lanes.empty() || !view) return;
    const GrayScaleData* grey = nullptr;
    SV::T_POINT<int32_t> offset(0, 0);
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data)) {
        // Both the channel and its parameters are fetched by this index below, so it has to lie
        // within both collections. The test for negative comes first, because the cast would turn
        // -1 into a huge number.
        if (channel < 0 || uint32_t(channel) >= multi->GetChannelCount() ||
            size_t(channel) >= multi->GetChannelParameterCollection().GetCount())
            return;
        grey = multi->GetChannel(uint32_t(channel));
        // Channels can be shifted against each other, so the sampling takes the offset of the
        // channel at hand. For a single grey image it stays (0, 0).
        offset = multi->GetChannelParameter(uint32_t(channel)).GetDataOffset();
    } else {
        grey = d1image::GreyImage(data);
    }
    if (!grey) return;
    // A single lane uses its own calculator object; several lanes go through CalculateLanes in one
    // call, which is why callers collect their lanes first.
    if (lanes.size() == 1) {
        GetImageProfileDataCalculator calculator(lanes.front(), channel, offset.X(), offset.Y(),
                                                 *grey, view->GetOutput());
        (void)calculator.Calculate();
        return;
    }
    (void)GetImageProfileDataCalculator::CalculateLanes(lanes, channel, offset.X(), offset.Y(),
                                                        *grey, view->GetOutput());
}

void LaneDocData::CalculateProfiles(const std::vector<std::shared_ptr<Lane>>& lanes) const
{
    // Lanes may differ in their number of channels, so the loop runs to the largest. With lanes of
    // one and three channels, pass 0 samples both and passes 1 and 2 just the second. Null lanes
    // are skipped.
    int channels = 0;
    for (const std::shared_ptr<Lane>& lane : lanes)
        if (lane) channels = std::max(channels, lane->GetChannelCount());
    for (int c = 0; c < channels; ++c) {
        std::vector<std::shared_ptr<Lane>> of;
        for (const std::shared_ptr<Lane>& lane : lanes)
            if (lane && c < lane->GetChannelCount()) of.push_back(lane);
        CalculateChannelProfiles(of, c);
    }
}

// ------------------------------------------------------------- accepting

bool LaneDocData::IsDegenerate(const XOverlayData& overlay)
{
    // Tells a mere click from a drawn lane. Both directions must be under two pixels: an upright
    // line one pixel wide and 50 high is still a lane.
    const SV::T_RECTANGLE<int32_t> r = overlay.GetBounds(false);
    // The bounds are inclusive, hence the + 1: Left 10 and Right 10 make one pixel and count as
    // narrow, Right 11 makes two and does not. The 64-bit type keeps the difference from
    // overflowing.
    const bool narrow = r.Right() == r.EMPTY || int64_t(r.Right()) - r.Left() + 1 < 2;
    const bool flat = r.Bottom() == r.EMPTY || int64_t(r.Bottom()) - r.Top() + 1 < 2;
    return narrow && flat;
}

int32_t LaneDocData::EventInitAccept(OverlayEvent* event)
{
    (void)m_lanes.PeakUnselectAll(0, true);
    (void)m_lanes.UnselectAll();
    // Runs before the data is accepted and gives line overlays their ids and numbers. The old
    // selection is already cleared above, so that the new lanes, which AddAcceptedLane selects,
    // stand alone.
    if (OverlayVector* list = event->GetList()) {
        // The numbers are counted on from one start value because the lanes join m_lanes later, in
        // the accept step. Three line overlays starting at 5 get 5, 6 and 7; overlays of other
        // kinds use up no number.
        short number = m_lanes.NewNumber();
        for (const OverlayPtr& o : *list) {
            auto* line = dynamic_cast<LineLaneOverlayData*>(o.get());
            if (!line) continue;
            line->SetId(m_lanes.NewId());
            line->SetNumber(number++);
        }
        // The size of the whole list is returned, including entries that were skipped above.
        return int32_t(list->size());
    }
    auto* line = dynamic_cast<LineLaneOverlayData*>(event->GetOverlay().get());
    // Overlays other than line lanes are let through without an id or number from here.
    if (!line) return 1;
    // Returning 0 turns down an overlay that is no more than a click, before it uses up an id or
    // number.
    if (IsDegenerate(*line)) return 0;
    line->SetId(m_lanes.NewId());
    line->SetNumber(m_lanes.NewNumber());
    return 1;
}

int32_t LaneDocData::EventAcceptData(OverlayEvent* event)
{
    if (OverlayVector* list = event->GetList()) {
        XApp* app = XApp::Get();
        XProgress* progress =
            app ? app->BeginProgress(SV::String("Build profile"), int32_t(list->size()), 7)
                : nullptr;
        int32_t result = 0;
        int32_t step = 0;
        // The lanes of the list are made first and sampled together.
        std::vector<XOverlayData*> overlays;
        std::vector<std::shared_ptr<Lane>> lanes;
        for (const OverlayPtr& o : *list) {
            // A cancelled progress ends the making of further lanes. Those already made are still
            // sampled and added below, so the document keeps a complete part of the list.
            if (progress && !progress->Progress(step++)) break;
            if (!o) continue;
            // One overlay in the list is enough for 1, even if no lane can be made from it.
            result = 1;
            if (std::shared_ptr<Lane> lane = MakeAcceptedLane(o.get())) {
                // The two vectors grow in step, so overlays[i] belongs to lanes[i]. The plain
                // pointers stay valid because the event's list holds the overlays throughout.
                overlays.push_back(o.get());
                lanes.push_back(std::move(lane));
            }
        }
        // Sampling comes before adding, so a lane enters the document with its profiles already
        // calculated.
        CalculateProfiles(lanes);
        for (size_t i = 0; i < lanes.size(); ++i)
            AddAcceptedLane(overlays[i], lanes[i]);
        if (progress) (void)app->EndProgress(progress);
        return result;
    }
    const OverlayPtr& overlay = event->GetOverlay();
    // The size test applies to a single drawn overlay; the overlays of a list are taken without
    // it.
    if (!overlay || IsDegenerate(*overlay)) return 0;
    (void)DoAcceptData(overlay.get());
    return 1;
}

// The same three steps as for a list, for one overlay: make, sample, add. The result is 1 even
// when the overlay yields no lane.
int32_t LaneDocData::DoAcceptData(XOverlayData* overlay)
{
    if (std::shared_ptr<Lane> lane = MakeAcceptedLane(overlay)) {
        CalculateProfiles({lane});
        AddAcceptedLane(overlay, lane);
    }
    return 1;
}

// Leaves the document's list alone, but does alter the region of a line overlay. Null comes back
// when there is no suitable image, when the overlay already has a lane, or when it is of another
// kind.
std::shared_ptr<Lane> LaneDocData::MakeAcceptedLane(XOverlayData* overlay) const
{
    const XData* data = GetXData();
    if (!data || !overlay) return nullptr;
    const short master = data->GetMasterId();
    if (master != D1XID_IMAGE && master != D1XID_MULTI_IMAGE) return nullptr;
    if (auto* line = dynamic_cast<LineLaneOverlayData*>(overlay)) {
        // An overlay that already carries a lane is not a new one; its changes go through
        // EventDataChanged.
        if (line->GetLane()) return nullptr;
        // This is a reference, so preparing and expanding change the overlay's own region, and
        // overlay and lane end up with the same course.
        LineLaneRegion& region = line->GetLineLaneRegion();
        PrepareRegion(region);
        const DEllipse ellipse = AskEllipse();
        ExpandNewLaneToEdges(region);
        // The extent is set last, because thinning and expansion have changed the nodes it is
        // taken from.
        region.SetExtent(ImageRect(), &ellipse);
        return CreateLaneForRegion(region, ImageChannelCount());
    }
    if (auto* ring = dynamic_cast<EllipseLaneOverlayData*>(overlay)) {
        // Lanes on a ring: single grey images only; no type derivation, no
        // thinning and no expansion.
        if (master != D1XID_IMAGE || ring->GetLane()) return nullptr;
        const DEllipse ellipse = AskEllipse();
        // The ring's region is cloned, so unlike a line overlay's region it stays as drawn while
        // the extent is set on the copy.
        std::unique_ptr<LaneRegion> region(ring->GetEllipseLaneRegion().Clone());
        region->SetExtent(ImageRect(), &ellipse);
        return CreateLaneForRegion(*region, 1);
    }
    return nullptr;
}

void LaneDocData::AddAcceptedLane(XOverlayData* overlay, const std::shared_ptr<Lane>& lane)
{
    if (auto* line = dynamic_cast<LineLaneOverlayData*>(overlay))
        line->SetLane(lane);
    else if (auto* ring = dynamic_cast<EllipseLaneOverlayData*>(overlay))
        ring->SetLane(lane);
    // The -1 stands where EndRebuild passes a channel number and addresses the lane as a whole.
    lane->SetSelected(-1, true);
    m_lanes.AddLane(lane);
    CoordInit();
    // For a list the same message is set again for each lane, and listeners hear it once, at the
    // flush.
    m_pendingMessage = D1MSG_LANES_ADDED;
    SetDirty();
}

// --------------------------------------------------------------- changing

int32_t LaneDocData::EventDataChanged(OverlayEvent* event)
{
    int32_t result = 0;
    if (OverlayVector* list = event->GetList()) {
        XApp* app = XApp::Get();
        XProgress* progress =
            app ? app->BeginProgress(SV::String("Build profile"), int32_t(list->size()), 7)
                : nullptr;
        int32_t step = 0;
        // The lanes of the list are begun first and sampled together; a list
        // that carries one lane twice is rebuilt overlay by overlay, each
        // after the one before.
        std::vector<LaneRebuild> rebuilds;
        // Holds the lane ids of the list for the sole purpose of finding duplicates.
        std::vector<int32_t> ids;
        bool together = true;
        for (const OverlayPtr& o : *list) {
            if (!o) continue;
            if (auto* line = dynamic_cast<LineLaneOverlayData*>(o.get()))
                if (line->GetLane()) ids.push_back(line->GetLane()->GetId());
        }
        // Sorting brings equal ids side by side for adjacent_find: 7, 3, 7 becomes 3, 7, 7 and is
        // not handled together.
        std::sort(ids.begin(), ids.end());
        together = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
        for (const OverlayPtr& o : *list) {
            if (progress && !progress->Progress(step++)) break;
            if (!o) continue;
            // BeginRebuild looks up the document's lane, and EndRebuild replaces it. For a lane
            // that occurs twice, the second begin must therefore come after the first end, or it
            // would compare with a lane that is about to be replaced.
            if (!together) {
                result |= RebuildLaneFromOverlay(o.get());
                continue;
            }
            LaneRebuild rebuild;
            if (BeginRebuild(o.get(), rebuild)) rebuilds.push_back(std::move(rebuild));
        }
        std::vector<std::shared_ptr<Lane>> sampled;
        // A kept lane retains its profiles in the document, and its copy is not put into the list,
        // so sampling that copy would be wasted work.
        for (const LaneRebuild& r : rebuilds)
            if (!r.keep) sampled.push_back(r.copy);
        CalculateProfiles(sampled);
        for (const LaneRebuild& r : rebuilds)
            result |= EndRebuild(r);
        if (progress) (void)app->EndProgress(progress);
    } else {
        const OverlayPtr& overlay = event->GetOverlay();
        // Leaves before a message is set, so a change that shrinks a lane to a click is not
        // reported.
        if (!overlay || IsDegenerate(*overlay)) return 0;
        result = RebuildLaneFromOverlay(overlay.get());
    }
    // EndRebuild returns 1 for an added and 2 for a replaced lane, and the results are ORed. Just
    // additions give 1 and report added lanes; a mixture gives 3 and reports changed ones. An
    // addition already pending is not overwritten.
    if (m_pendingMessage != D1MSG_LANES_ADDED)
        m_pendingMessage = result == 1 ? D1MSG_LANES_ADDED : D1MSG_LANES_CHANGED;
    return result;
}

// The three phases for one overlay: begin, sample, end. The list handling uses it too when a lane
// occurs twice.
int32_t LaneDocData::RebuildLaneFromOverlay(XOverlayData* overlay)
{
    LaneRebuild rebuild;
    if (!BeginRebuild(overlay, rebuild)) return 0;
    if (!rebuild.keep) CalculateProfiles({rebuild.copy});
    return EndRebuild(rebuild);
}

// Gathers what the later phases need and brings the overlay's region up to date. The document's
// lane list is not touched yet; that is left to EndRebuild, after the sampling.
bool LaneDocData::BeginRebuild(XOverlayData* overlay, LaneRebuild& r)
{
    auto* line = dynamic_cast<LineLaneOverlayData*>(overlay);
    if (!line || !line->GetLane()) return false;
    r.carried = line->GetLane();
    r.existing = m_lanes.GetLaneById(r.carried->GetId());
    // The work is done on a clone, so that the carried lane keeps its baseline and bands for
    // EndRebuild to read.
    r.copy = r.carried->Clone();
    if (!r.copy) return false;
    if (!r.existing) {
        // Lanes are compared by object and not by id: just the very lane taken out by a deletion
        // counts as handed back. An expired entry locks to null and cannot match, since the
        // carried lane is not null.
        const auto removed =
            std::find_if(m_removedLanes.begin(), m_removedLanes.end(),
                         [&](const std::weak_ptr<Lane>& w) { return w.lock() == r.carried; });
        r.handedBack = removed != m_removedLanes.end();
        // The entry is used up once the lane returns to the document. Deleting the lane again
        // makes a new one.
        if (r.handedBack) m_removedLanes.erase(removed);
    }
    // Counts as moved when the overlay's course differs from its lane's, and also when the lane is
    // neither in the document nor known as removed, since nothing vouches for its samples then.
    r.moved =
        (!r.existing && !r.handedBack) || !(line->GetLineLaneRegion() == r.copy->GetLaneRegion());
    if (r.moved) {
        LineLaneRegion& region = line->GetLineLaneRegion();
        PrepareRegion(region);
        const DEllipse ellipse = AskEllipse();
        region.SetExtent(ImageRect(), &ellipse);
        // The copy takes over the prepared region, and the overlay then takes the copy, so that
        // the next comparison of the two finds them equal.
        r.copy->SetLaneRegion(region);
        line->SetLane(r.copy);
    }
    // The document's lane stays only where its region is the copy's. An
    // undone change hands back the overlay's old lane, whose region equals
    // its overlay's but no longer the document lane's: that lane is rebuilt.
    r.keep = r.existing && r.existing->GetLaneRegion() == r.copy->GetLaneRegion();
    return true;
}

// Needs the profiles of the copy to be sampled already, unless the lane is kept. It settles
// baseline and bands for each channel and then puts the lane into the document.
int32_t LaneDocData::EndRebuild(const LaneRebuild& r)
{
    const std::shared_ptr<Lane>& carried = r.carried;
    const std::shared_ptr<Lane>& existing = r.existing;
    const std::shared_ptr<Lane>& copy = r.copy;
    const int32_t options = LaneFinderOptions();
    for (int c = 0; c < copy->GetChannelCount(); ++c) {
        const std::shared_ptr<ImgProfile>& carriedProfile = carried->GetImgProfile(c);
        // The bands are held as a copy, because the profile they come from may be the one that
        // gets them back below.
        const PeakList kept = carriedProfile ? carriedProfile->GetPeakList() : PeakList();
        if (r.keep) {
            // The document's lane stays as it is; only its bands are put back.
            existing->SetSelected(c, true);
            if (const auto& p = existing->GetImgProfile(c)) p->SetPeakList(kept);
            continue;
        }
        const std::shared_ptr<ImgProfile>& profile = copy->GetImgProfile(c);
        // A channel without a profile has nothing to carry a baseline or bands.
        if (!profile) continue;
        if ((existing || r.handedBack) && !r.moved && carriedProfile) {
            // A lane handed back as it was (an undone or redone change, an
            // undone deletion, a redone creation) keeps its baseline and
            // bands on the samples read where it lies.
            if (carriedProfile->HasBaseNodes()) {
                (void)profile->SetBaseLine(carriedProfile->GetBaseLine());
                // The nodes alone are not the baseline; it is built from them on the newly read
                // samples, before the bands are set.
                profile->BuildBase();
            } else {
                (void)profile->DeleteBase();
            }
            profile->SetPeakList(kept);
            continue;
        }
        // A lane at a new place cannot keep its old baseline, which belongs to other samples. It
        // is searched anew if the option is on and a finder exists, and removed otherwise.
        if ((options & OPTION_BASE_SEARCH) && m_baseFinder)
            (void)profile->SearchBase(*m_baseFinder);
        else
            (void)profile->DeleteBase();
        // Bands the lane already had suppress the search, so they are not replaced by found ones.
        // The search follows the baseline step, which has settled the base it works on.
        if ((options & OPTION_PEAK_SEARCH) && kept.size() == 0 && m_peakFinder)
            (void)profile->SearchPeaks(*m_peakFinder, 0, -1);
        if (!existing) profile->SetPeakList(kept);
    }
    int32_t result = 1;
    // The lane keeps its id, and by that id it takes its old place in the list. The result, 1 or
    // 2, is what EventDataChanged uses to choose its message.
    if (existing) {
        (void)m_lanes.ReplaceLaneAtId(copy->GetId(), r.keep ? existing : copy);
        result = 2;
    } else {
        m_lanes.AddLane(copy);
    }
    CoordInit();
    SetDirty();
    return result;
}

// ------------------------------------------------------ copies of lanes

OverlayPtr LaneDocData::LaneToOverlay(LaneIndex index) const
{
    // Overlays receive a clone of the lane, so editing one leaves the document's lane alone until
    // the change comes back as an event. An index without a lane gives an empty pointer.
    const LaneList::LanePtr& lane = m_lanes.GetLaneAt(index);
    if (!lane) return OverlayPtr();
    if (auto* line = dynamic_cast<const LineLane*>(lane.get())) {
        const SV::String name = lane->HasSomeFlags(kLaneHasName) ? lane->GetName() : SV::String();
        return std::make_shared<LineLaneOverlayData>(line->GetLineLaneRegion(), lane->Clone(),
                                                     name.GetStr());
    }
    if (auto* radial = dynamic_cast<const RadialLane*>(lane.get()))
        return std::make_shared<EllipseLaneOverlayData>(radial->GetRadialLaneRegion(),
                                                        lane->Clone());
    if (auto* angle = dynamic_cast<const AngleLane*>(lane.get()))
        return std::make_shared<EllipseLaneOverlayData>(angle->GetAngleLaneRegion(), lane->Clone());
    return OverlayPtr();
}

void LaneDocData::AddOverlayToList(OverlayVector& list, const OverlayPtr& overlay, int32_t id,
                                   bool keepId)
{
    // A null overlay fails both casts and is not added, so the result of LaneToOverlay can be
    // passed in directly. With keepId set, the id argument is ignored.
    if (auto* line = dynamic_cast<LineLaneOverlayData*>(overlay.get())) {
        if (!keepId) line->SetId(id);
        list.push_back(overlay);
    } else if (auto* ring = dynamic_cast<EllipseLaneOverlayData*>(overlay.get())) {
        if (!keepId) ring->SetId(id);
        list.push_back(overlay);
    }
}

int32_t LaneDocData::EventCopySelected(OverlayVector* list, intptr_t value)
{
    // The record is optional. Here a is set once a copied lane has a band, and b once one of its
    // bands is selected. Neither is reset, so the caller has to start with a cleared record.
    auto* found = reinterpret_cast<OverlayDeleteRecord*>(value);
    int32_t copied = 0;
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        // Two conditions apply: the lane's region must fit the current work mode, and the lane
        // must be selected. Duplicating uses the same test.
        if (!lane || !lane->GetLaneRegion().Is(m_lanes.GetApply()) || !lane->IsSelected(-1))
            continue;
        if (found) {
            for (const Lane::ProfilePtr& profile : *lane) {
                if (!profile) continue;
                if (profile->GetPeakCount() > 0) found->a = 1;
                for (const Peak& band : profile->GetPeakList())
                    if (band.IsSelected()) found->b = 1;
            }
        }
        // The copies keep their ids, because the deletion finds the document's lane through the id
        // of the lane that the overlay carries.
        AddOverlayToList(*list, LaneToOverlay(i), lane->GetId(), true);
        ++copied;
    }
    return copied;
}

int32_t LaneDocData::EventCopyAll(OverlayVector* list)
{
    // Takes every lane, whatever its selection or the work mode, and gives the copies id -1 in
    // place of the lanes' own. The count returned is that of the lanes, not of the overlays added.
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i)
        AddOverlayToList(*list, LaneToOverlay(i), -1, false);
    return int32_t(m_lanes.GetCount());
}

int32_t LaneDocData::EventDuplicateSelected(OverlayVector* list, intptr_t value)
{
    // The shift is one full lane width, so the copy lies beside its original: a half width of 4
    // gives 9 pixels, and 4.25 gives 9.5, rounded to 10.
    const int32_t w = GeometryRounding::RoundHalfAway(2.0 * GetHalfLaneWidthPixel() + 1.0);
    const SV::T_PAIR<int32_t> raw = m_lanes.GetRawSize();
    int32_t duplicated = 0;
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        if (!lane || !lane->GetLaneRegion().Is(m_lanes.GetApply()) || !lane->IsSelected(-1))
            continue;
        OverlayPtr overlay = LaneToOverlay(i);
        if (!overlay) continue;
        // With 0 the copies lie exactly on their originals.
        if (value != 0) {
            const LaneRegion& region = lane->GetLaneRegion();
            const SV::T_RECTANGLE<int32_t> bounds = region.UnionRect();
            int32_t dx = w, dy = w;
            // A horizontal lane moves down, a vertical one to the right, each across its own
            // direction. A slanted lane moves both ways.
            if (region.IsHorizontal(false))
                dx = 0;
            else if (region.IsVertical(false))
                dy = 0;
            // The copy's bounds stay inside the image.
            dx = std::max<int32_t>(0, std::min<int64_t>(dx, int64_t(raw.A()) - 1 - bounds.Right()));
            // In a raw image 1000 high, a copy whose lower bound is 995 can move down by 1000 - 1
            // - 995 = 4 and not by the full 9. If there is no room left the difference is zero or
            // negative, and the copy stays where it is.
            dy =
                std::max<int32_t>(0, std::min<int64_t>(dy, int64_t(raw.B()) - 1 - bounds.Bottom()));
            overlay->MoveBy(SV::T_POINT<int32_t>(dx, dy));
        }
        AddOverlayToList(*list, overlay, -1, false);
        ++duplicated;
    }
    return duplicated;
}

// ------------------------------------------------------------- selection

int32_t LaneDocData::EventSelectList(OverlayVector* list)
{
    int32_t changed = 0;
    for (const OverlayPtr& o : *list) {
        auto* line = dynamic_cast<const LineLaneOverlayData*>(o.get());
        if (!line) continue;
        const LaneList::LanePtr lane = m_lanes.GetLaneById(LaneIdOf(*line));
        // A lane that is already selected is not counted, so a list that changes nothing returns 0
        // and sets no message.
        if (!lane || lane->IsSelected(-1)) continue;
        lane->SetSelected(-1, true);
        ++changed;
        m_pendingMessage = D1MSG_LANE_SELECTION;
    }
    return changed;
}

int32_t LaneDocData::EventUnselectList(OverlayVector* list)
{
    // The counterpart to EventSelectList: lanes that are not selected are passed over, and the
    // result counts those that changed.
    int32_t changed = 0;
    for (const OverlayPtr& o : *list) {
        auto* line = dynamic_cast<const LineLaneOverlayData*>(o.get());
        if (!line) continue;
        const LaneList::LanePtr lane = m_lanes.GetLaneById(LaneIdOf(*line));
        if (!lane || !lane->IsSelected(-1)) continue;
        lane->SetSelected(-1, false);
        ++changed;
        m_pendingMessage = D1MSG_LANE_SELECTION;
    }
    return changed;
}

// --------------------------------------------------------------- deleting

int32_t LaneDocData::EventDeleteOvrlist(OverlayEvent* event)
{
    OverlayVector* list = event->GetList();
    if (!list) return 0;
    const intptr_t value = event->GetValue();
    // The value decides what goes: 1 removes whole lanes, anything else the selected bands within
    // them. The message follows the same distinction, and is set just for an overlay whose lane is
    // in the document.
    for (const OverlayPtr& o : *list)
        if (o && RemoveLaneOfOverlay(o.get(), value))
            m_pendingMessage = value == 1 ? D1MSG_LANES_REMOVED : D1MSG_BANDS_REMOVED;
    CoordInit();
    return 1;
}

bool LaneDocData::RemoveLaneOfOverlay(XOverlayData* overlay, intptr_t value)
{
    const std::shared_ptr<Lane> carried = LaneOf(overlay);
    if (!carried) return false;
    // The overlay may carry a clone, so the lane to work on is looked up by id in the document.
    const LaneIndex index = m_lanes.GetIndexById(carried->GetId());
    // A pointer of its own, not a reference into the list, keeps the lane alive across
    // RemoveLaneAt.
    const LaneList::LanePtr lane = m_lanes.GetLaneAt(index);
    if (index < 0 || !lane) return false;
    if (value == 1) {
        for (const Lane::ProfilePtr& profile : *lane) {
            if (!profile) continue;
            // The bits add up over all profiles and overlays until the flush, and tell the
            // receivers which kinds of standards were affected.
            if (profile->GetPeakList().HasQStd()) m_pendingMessageValue |= D1REMOVED_QSTD;
            if (profile->GetPeakList().HasRStd()) m_pendingMessageValue |= D1REMOVED_RSTD;
        }
        // The overlay takes the lane as it leaves, with the baseline and
        // bands found since it was drawn: an undo or redo that hands the
        // overlay back gives back this lane.
        if (auto* line = dynamic_cast<LineLaneOverlayData*>(overlay)) {
            line->SetLane(lane);
            // Entries whose lane no longer exists anywhere are cleared out, so the list does not
            // grow with every deletion.
            std::erase_if(m_removedLanes, [](const std::weak_ptr<Lane>& w) { return w.expired(); });
            // BeginRebuild searches this list to recognise the lane when an undo brings it back.
            // Held weakly, the entry does not keep the lane alive by itself.
            m_removedLanes.push_back(lane);
        }
        m_lanes.RemoveLaneAt(index);
        SetDirty();
        return true;
    }
    for (const Lane::ProfilePtr& profile : *lane) {
        if (!profile) continue;
        const PeakList& bands = profile->GetPeakList();
        // Asked before the deletion, because afterwards the last background band may be gone while
        // the baseline derived from it still has to be renewed.
        const bool background = bands.HasBkg();
        if (background) m_pendingMessageValue |= D1REMOVED_BKG;
        if (bands.HasQStd()) m_pendingMessageValue |= D1REMOVED_QSTD;
        if (bands.HasRStd()) m_pendingMessageValue |= D1REMOVED_RSTD;
        (void)profile->PeakListRef().DeleteSelected();
        if (background) (void)BaselineFromRegions(profile.get());
        // Comes last, as both the bands and the baseline may have changed by now.
        profile->BuildPeakSum();
    }
    SetDirty();
    return true;
}

// ----------------------------------------------------------- trail texts

SV::String LaneDocData::LaneTrailDescription(short number, const SV::String& name,
                                             const LineLaneRegion& region) const
{
    // Number 3 with the name A, half width 4 and two nodes gives, in pixels, "No. 3 A, 9 pixel
    // width" followed by "(10 , 20), (10 , 200)". An empty name is left out along with its blank.
    SV::String text("No. ");
    text += SV::String(int(number));
    if (!name.IsEmpty()) text += " " + name;
    // The region stores the half width beside the centre line, so 4 stands for 4 + 1 + 4 = 9
    // pixels.
    const double width = 2.0 * region.GetWidth() + 1.0;
    const SV::String unit = XUnit::GetUnitString(m_unit.unit);
    text += ", ";
    if (unit == SV::String("pixel"))
        text += FormatUtil::FloatToString(width, 0, true);
    else
        text +=
            FormatUtil::FloatToString(XUnit::ToUnit(m_unit.unit, width, m_unit.pixelSize), 2, true);
    text += " " + unit + " " + "width " + " ";
    for (const LineLaneRegion::Node& node : region) {
        text += "(" + SV::String(int(node.X())) + " , " + SV::String(int(node.Y())) + ")";
        text += ", ";
    }
    // Each node leaves a comma and a blank behind it. The blank has to go first, or the comma
    // would not be at the end.
    text.EraseTrailingChars(' ');
    text.EraseTrailingChars(',');
    return text;
}

int32_t LaneDocData::EventQueryTrail(XOverlayData* overlay, intptr_t value)
{
    auto* line = dynamic_cast<LineLaneOverlayData*>(overlay);
    auto* query = reinterpret_cast<OverlayTrailQuery*>(value);
    // Trail texts exist for line lanes; for other overlays, or without a trail to write to, the
    // answer is 0.
    if (!line || !query || !query->trail) return 0;
    AuditTrailInfo& trail = *query->trail;
    const std::shared_ptr<Lane> lane = line->GetLane();
    // The bands named in the trail are those of the first channel. An overlay without a lane, or a
    // lane without that profile, yields no band entries.
    const std::shared_ptr<ImgProfile> first = lane ? lane->GetImgProfile(0) : nullptr;
    const D1Units& units = GetUnits();
    const SV::String laneName = lane ? lane->GetName() : SV::String();
    const short number = lane ? lane->GetNumber() : line->GetLineLaneRegion().GetNumber();
    // Uses first without a check, so each caller must have tested it before.
    auto bandText = [&](const Peak& band, const char* what) {
        trail.AddChange(BandTrailCode(band), first->GetPeakDescription(band, units) + what, true);
    };
    switch (query->kind) {
    case OverlayTrailQuery::CREATE:
        trail.AddChange(2000,
                        SV::String("Lane") + " '" +
                            LaneTrailDescription(number, SV::String(), line->GetLineLaneRegion()) +
                            " created",
                        true);
        if (first)
            for (const Peak& band : first->GetPeakList())
                bandText(band, " created");
        return 1;
    case OverlayTrailQuery::CHANGE: {
        // The text shows the lane before and after, and the earlier state is read from the
        // document. The query therefore has to come before EventDataChanged puts the new lane in
        // its place.
        const LaneList::LanePtr existing = m_lanes.GetLaneById(LaneIdOf(*line));
        auto* before = dynamic_cast<const LineLane*>(existing.get());
        if (!before) return 0;
        trail.AddChange(line->GetFamily(),
                        SV::String("Lane") + " '" +
                            LaneTrailDescription(before->GetNumber(), before->GetName(),
                                                 before->GetLineLaneRegion()) +
                            "' changed to " + line->GetFamilyString() + " '" +
                            LaneTrailDescription(number, laneName, line->GetLineLaneRegion()) + "'",
                        true);
        return 1;
    }
    case OverlayTrailQuery::DELETE:
        // The lowest bit means that the whole lane goes: all its bands are listed, then the lane
        // itself. Otherwise just the selected bands are entered, which matches what
        // RemoveLaneOfOverlay deletes.
        if (query->deleteParam & 0x1) {
            if (first)
                for (const Peak& band : first->GetPeakList())
                    bandText(band, " deleted");
            trail.AddChange(line->GetFamily(),
                            SV::String("Lane") + " '" +
                                LaneTrailDescription(number, laneName, line->GetLineLaneRegion()) +
                                " deleted",
                            true);
        } else if (first) {
            for (const Peak& band : first->GetPeakList())
                if (band.IsSelected()) bandText(band, " deleted");
        }
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------- context menu

void LaneDocData::BuildOverlayMenu(SV::PopupMenu* menu)
{
    if (!menu || !m_document) return;
    // The menu is loaded from the document's own resources. The previous manager must be restored
    // right after, or later resource loads elsewhere would search the wrong place.
    SV::ResMgr* previous = m_document->SetResManager();
    *menu = SV::PopupMenu(SV::ResId(MENU_OVERLAY));
    SV::Resource::SetResManager(previous);
    if (XApp* app = XApp::Get()) app->SetMenuHdl(menu);
    (void)menu->ChangeSelectHdl(LINK(m_document, XAppExtension, MenuSelectHdl));
    // Items are set once the menu has its final content, since the assignment above replaces
    // everything in it.
    ActivateOverlayMenu(menu);
}

void LaneDocData::ActivateOverlayMenu(SV::Menu* menu)
{
    if (!menu) return;
    const bool lanes = m_lanes.GetSelectedLanesCount() > 0;
    const long bands = m_lanes.GetPeakCount(0, false, false);
    for (unsigned short id :
         {ITEM_DELETE, ITEM_DUPLICATE, ITEM_EDIT, ITEM_RENAME, ITEM_FLIP, ITEM_EXPAND})
        menu->EnableItem(id, lanes);
    // Deleting works on any number of bands, editing on exactly one: with two bands the first item
    // is enabled and the second is not.
    menu->EnableItem(ITEM_DELETE_PEAKS, bands > 0);
    menu->EnableItem(ITEM_EDIT_PEAK, bands == 1);
}

// ------------------------------------------------------------ work modes

short LaneDocData::ChangeApply(const SV::String& name)
{
    int mode = 0;
    // An unknown name falls back to mode 0, whatever the lookup may have left in the variable.
    if (!ApplyModeNames().GetInt(&mode, name)) mode = 0;
    return ChangeWorkMode(short(mode));
}

SV::String LaneDocData::GetApply() const
{
    SV::String name;
    // A mode outside the table has no name and gives an empty string. Passing that to ChangeApply
    // would select mode 0, as the table has no empty entry.
    if (!ApplyModeNames().GetString(&name, GetWorkMode())) return SV::String();
    return name;
}
