/*
 * Turns mouse presses on the plate image into overlay editing. The commands derived from
 * ImageMouseCommand differ mainly in MakeOverlay; DoAction finds the image, has the overlay made,
 * looks up the event link and starts the editor in OVREDIT_CREATE_DRAG. Splitting a colony goes
 * another way: IntersectColonyDragger::Start opens the editor on a line and leaves a dragger
 * behind as the receiver of its events. On acceptance the dragger splits a crossed colony and runs
 * a command with the result, and when the editor ends it deletes itself.
 */
#include "modules/colonies/colony_mouse_commands.h"

#include "data2d/region/contour_region.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/data/x_data.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/colony_commands.h"
#include "modules/colonies/colony_disjoin.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_intersection.h"
#include "modules/colonies/search_area_overlays.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cstdlib>

namespace {

GrayScaleImage* ImageOf(XData& data)
{
    // Null when the document has no such data or it is of another class; callers test for it.
    return dynamic_cast<GrayScaleImage*>(data.GetDocData(ColonyDocData::IMAGE_XID));
}

template <class Region> std::shared_ptr<XOverlayData> Colony(uint32_t flag)
{
    // The flag is set before the editor sees the region, so whoever receives the finished overlay
    // can tell how it came about.
    auto region = std::make_shared<Region>();
    region->SetFlag(flag, true);
    return region;
}

} // namespace

// --------------------------------------------------------- ImageMouseCommand

ImageMouseCommand::ImageMouseCommand(XData& data, XMouse* mouse, ColonyDocData* colonies)
    : XCommand(data), m_mouse(mouse), m_colonies(colonies)
{
}

// The EventHdl base starts afresh rather than being copied, while mouse, image and colony data are
// taken over as they are.
ImageMouseCommand::ImageMouseCommand(const ImageMouseCommand& other)
    : EventHdl(), XCommand(other), m_mouse(other.m_mouse), m_image(other.m_image),
      m_colonies(other.m_colonies)
{
}

ImageMouseCommand::~ImageMouseCommand() = default;

unsigned short ImageMouseCommand::GetMode() const
{
    // The id of the mouse selects the shape in the MakeOverlay methods; without a mouse it is 0.
    return m_mouse ? m_mouse->GetId() : 0;
}

EventLink ImageMouseCommand::FindLink(const std::shared_ptr<XOverlayData>& overlay) const
{
    return m_image ? m_image->GetOverlayManager().GetEventHandler(overlay.get()) : EventLink();
}

bool ImageMouseCommand::DoAction()
{
    // False means the press was not handled: a multiple click, or no image. Once the image is
    // found the answer is true, even if no overlay was made or no link is set, in which case no
    // editing starts.
    if (!m_mouse || m_mouse->GetClicks() > 1) return false;
    m_image = ImageOf(GetData());
    if (!m_image) return false;
    const std::shared_ptr<XOverlayData> overlay = MakeOverlay();
    if (!overlay) return true;
    const EventLink link = FindLink(overlay);
    if (link.IsSet())
        (void)XOverlayData::Edit(overlay, m_image->GetOutput(), link, m_mouse, OVREDIT_CREATE_DRAG,
                                 nullptr);
    return true;
}

// --------------------------------------------------- CreateSearchAreaCommand

CreateSearchAreaCommand::CreateSearchAreaCommand(XData& data, XMouse* mouse,
                                                 ColonyDocData* colonies)
    : ImageMouseCommand(data, mouse, colonies)
{
    // The drawn area enters the evaluation through the editor's own
    // command; an entry of this one could not be undone, so none is kept.
    EnableUndo(SV::String("Create Search Area"), false, false);
}

std::shared_ptr<XOverlayData> CreateSearchAreaCommand::MakeOverlay()
{
    std::shared_ptr<XOverlayData> area;
    const char* shape = nullptr;
    switch (GetMode()) {
    case COLONY_MOUSE_RECTANGULAR_DISH:
        area = std::make_shared<RectangularSearchAreaOverlay>();
        shape = "Rectangular Petri Dish";
        break;
    case COLONY_MOUSE_CIRCULAR_DISH:
        area = std::make_shared<CircularSearchAreaOverlay>();
        shape = "Circular Petri Dish";
        break;
    case COLONY_MOUSE_PLATE24:
        area = std::make_shared<MicrotiterSearchArea24>();
        shape = "Micro Titer 24";
        break;
    case COLONY_MOUSE_PLATE96:
        area = std::make_shared<MicrotiterSearchArea96>();
        shape = "Micro Titer 96";
        break;
    default:
        return nullptr;
    }
    // The shape text is set as soon as the overlay is made, before it is known whether the editing
    // starts. An unknown mode returns earlier and leaves the text as it was.
    if (m_colonies) m_colonies->GetShapeParam().SetShape(SV::String(shape));
    return area;
}

EventLink CreateSearchAreaCommand::FindLink(const std::shared_ptr<XOverlayData>&) const
{
    // Asks for the handler of the whole search area family instead of one for this overlay, which
    // is why the parameter is ignored.
    return m_image ? m_image->GetOverlayManager().GetEventHandler(
                         uint16_t(ColonyDocData::FAMILY_SEARCH_AREA))
                   : EventLink();
}

// ------------------------------------------------------- the other commands

std::shared_ptr<XOverlayData> CreateColonyCommand::MakeOverlay()
{
    switch (GetMode()) {
    case COLONY_MOUSE_ELLIPSE:
        return Colony<EllipseOverlay>(COLONY_FLAG_HAND_DRAWN);
    case COLONY_MOUSE_AUTO_CONTOUR:
        return Colony<ContourRegion>(COLONY_FLAG_HAND_DRAWN);
    // Any other mode draws a polygon, so a new mouse mode needs its own case to get another shape.
    default:
        return Colony<PolygonOverlay>(COLONY_FLAG_HAND_DRAWN);
    }
}

std::shared_ptr<XOverlayData> DetermineSearchParamCommand::MakeOverlay()
{
    // The same class as an automatically contoured colony; the flag alone tells the two apart.
    return Colony<ContourRegion>(COLONY_FLAG_EXAMPLE);
}

std::shared_ptr<XOverlayData> CreateBkgCommand::MakeOverlay()
{
    // The class itself marks a background: ColonyList::RegistrateList picks the storage tag by it,
    // so no flag is needed.
    return std::make_shared<BkgRegionOverlay>();
}

std::shared_ptr<XOverlayData> CreateCircBkgCommand::MakeOverlay()
{
    return std::make_shared<BkgCircRegionOverlay>();
}

// ---------------------------------------------------- IntersectColonyDragger

IntersectColonyDragger::IntersectColonyDragger(XData& data, ColonyDocData& colonies, size_t segment)
    : m_data(data), m_colonies(colonies), m_segment(segment)
{
    const SegmentList& segments = colonies.GetSearchArea().GetSegments();
    // The index alone may mean another segment by the time the line is accepted, so the identity
    // is kept to compare with then.
    if (segment < segments.size()) m_identity = segments[segment].GetIdentity();
}

IntersectColonyDragger::~IntersectColonyDragger() = default;

bool IntersectColonyDragger::Start(XData& data, XMouse* mouse, ColonyDocData* colonies)
{
    if (!mouse || mouse->GetClicks() > 1 || !colonies) return false;
    GrayScaleImage* image = ImageOf(data);
    if (!image || !image->GetImageRawData()) return false;
    // strtol reads the leading digits, so "4 px" gives 4 and a text without a number gives 0;
    // negative values are raised to 0.
    const int32_t gap = std::max(
        0, int32_t(std::strtol(colonies->GetEditParam().GetGapWidthText().GetStr(), nullptr, 10)));
    const auto raw = image->GetImageRawData();
    // The right and bottom edges are inclusive: an image 100 pixels wide gives 0 to 99.
    const SV::T_RECTANGLE<int32_t> limit(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
    auto line = std::make_shared<ColonyIntersectionOverlay>(limit, gap);
    const SV::T_POINT<int32_t> at = image->GetOutput().toRaw(mouse->GetPoint());
    // The press must fall in a segment. This is settled before the dragger is allocated, so the
    // early returns have nothing to free.
    const int32_t segment = colonies->SegmentAt(DPoint(at.X(), at.Y()));
    if (segment < 0) return false;
    auto* dragger = new IntersectColonyDragger(data, *colonies, size_t(segment));
    // Once the editing has started, the dragger belongs to itself and goes away with
    // OVREVT_EDITOR_END. If Edit fails it is deleted here instead.
    if (!XOverlayData::Edit(line, image->GetOutput(),
                            EventLink(dragger, &IntersectColonyDragger::EventHandler), mouse,
                            OVREDIT_CREATE_DRAG, nullptr)) {
        delete dragger;
        return false;
    }
    return true;
}

int32_t IntersectColonyDragger::EventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() == OVREVT_ACCEPT) {
        auto* line = dynamic_cast<ColonyIntersectionOverlay*>(event->GetOverlay().get());
        SegmentList& segments = m_colonies.GetSearchArea().GetSegments();
        // If the segments were replaced while the line was being edited, the identity no longer
        // matches and the line is dropped without a message.
        if (line && m_segment < segments.size() &&
            segments[m_segment].GetIdentity() == m_identity) {
            // The segment of the press first, then the others in order: a
            // line begun outside the dish or in the next sector still
            // reaches the colony it crosses.
            std::vector<size_t> order(1, m_segment);
            // With four segments and a press in segment 2 the order is 2, 0, 1, 3.
            for (size_t i = 0; i < segments.size(); ++i)
                if (i != m_segment) order.push_back(i);
            const std::vector<SV::T_POINT<int32_t>>& vertices = line->GetVertices();
            const char* reason = nullptr;
            bool crossed = false;
            for (size_t s : order) {
                // The first segment with a crossed colony settles the matter: the loop ends after
                // it whether or not the split worked, so one line splits at most one colony.
                if (!Crossed(segments[s].GetColonies(), vertices)) continue;
                crossed = true;
                // Disjoin changes a working list, and the command then carries it into the
                // document. If the split fails no command is made.
                m_work = segments.At(s).GetColoniesForWrite();
                if (Disjoin(m_work, vertices, line->GetWidth(), s, &reason)) {
                    IntersectColonyCommand command(m_data, s, m_work);
                    (void)command.Do();
                    // Clears whatever Disjoin may have left there, since a remaining reason would
                    // bring up the message below.
                    reason = nullptr;
                }
                break;
            }
            // Nothing split: the user learns why (a line that enters a
            // colony and ends in it, or none at all).
            if (!crossed) {
                // The line crosses nothing, so the colonies of all segments are searched for one
                // it merely enters. Once a reason is found, the test of reason spares the
                // remaining calls of Enters.
                for (const Segment& s : segments)
                    for (const OverlayPtr& o : s.GetColonies())
                        if (auto* c = dynamic_cast<const RegionOverlay*>(o.get());
                            !reason && c && ColonyDisjoin::Enters(vertices, *c))
                            reason = ColonyDisjoin::kNotAcross;
                // With no colony touched at all, this text stands alone; a reason, in contrast, is
                // shown after the general text below.
                if (!reason)
                    SV::InfoBox(nullptr, SV::WB_OK, SV::String(ColonyDisjoin::kNoColony)).Execute();
            }
            if (reason)
                SV::InfoBox(nullptr, SV::WB_OK,
                            SV::String(ColonyDisjoin::kNotDisjoined) + SV::String(reason))
                    .Execute();
        }
        return 1;
    }
    if (event->GetType() == OVREVT_EDITOR_END) {
        // Requires that the dragger was made with new, as in Start. No member may be touched after
        // this line.
        delete this;
        return 1;
    }
    return 0;
}

bool IntersectColonyDragger::Crossed(const ColonyList& list,
                                     const std::vector<SV::T_POINT<int32_t>>& line)
{
    // Asked before the list is copied for the split, so segments the line misses cost no copy.
    for (const OverlayPtr& o : list)
        if (auto* colony = dynamic_cast<const RegionOverlay*>(o.get());
            colony && ColonyDisjoin::Crosses(line, *colony))
            return true;
    return false;
}

bool IntersectColonyDragger::Disjoin(ColonyList& list,
                                     const std::vector<SV::T_POINT<int32_t>>& line, int32_t gap,
                                     size_t segment, const char** reason) const
{
    const char* unused = nullptr;
    // Bound either to the caller's pointer or to a local one, so the code below can write a reason
    // without testing for null.
    const char*& why = reason ? *reason : unused;
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto* colony = dynamic_cast<RegionOverlay*>(it->get());
        // The first crossed colony in list order is the one split. If that fails, the method
        // returns with the list unchanged and does not try a later one.
        if (!colony || !ColonyDisjoin::Crosses(line, *colony)) continue;
        ImageLineList one, two;
        if (!ColonyDisjoin::SplitPixels(*colony, line, gap, one, two, &why)) return false;
        std::shared_ptr<PolygonOverlay> parts[2] = {ColonyDisjoin::MakePolygon(one),
                                                    ColonyDisjoin::MakePolygon(two)};
        // A part of several pieces would lose all but one of them.
        if (!parts[0] || !parts[1]) {
            why = ColonyDisjoin::kPieces;
            return false;
        }
        const SegmentList& segments = m_colonies.GetSearchArea().GetSegments();
        // Both parts get the number of their segment as group, or 0 if the index is out of range.
        const uint16_t group =
            segment < segments.size() ? uint16_t(segments[segment].GetNumber()) : 0;
        // The old selection is cleared before the parts are marked, so that the two new colonies
        // end up as the selected ones.
        m_colonies.UnselectSearchArea();
        // This invalidates the iterator, which is why the method returns after adding the parts
        // instead of going on with the loop.
        list.erase(it);
        for (const std::shared_ptr<PolygonOverlay>& part : parts) {
            m_colonies.Measure(*part);
            part->StateSet(OVRSTATE_SELECTED, true);
            part->SetGroupNumber(group);
            list.push_back(part);
            // Numbers follow the list position and the parts go to the end: splitting the second
            // of five colonies leaves the others as 1 to 4 and makes the parts 5 and 6.
            list.RefreshNumbers();
        }
        return true;
    }
    why = ColonyDisjoin::kNoColony;
    return false;
}
