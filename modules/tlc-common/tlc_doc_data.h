#pragma once
// What the TLC data of both modules hold and do alike.
//
// PlateDataOf<Plate>: the shown plate list (the placed plate, or empty),
// the stored plate that a file keeps and a new placement starts from, the
// active and edit states and whether a plate was placed; the selection
// counted, adjusted and cleared over the shown plate and its children.
//
// DocDataOf<Self, Base, Plate, partId>: the module's part partId of an
// evaluation (Self) over its TLC data (Base, a PlateDataOf<Plate>), with
// the overlay events and the update bits; it is not copied, and hands out
// the TLC data as its data.
//
// OverlayEventsOf<Self, Plate>: the overlay events of the plate and of its
// children (the origin and front lines of 1D, the start/front rectangle of
// 2D) as the image's overlay manager, the editors and the overlay commands
// send them, and the links to them. Self (the module's document data)
// derives from DocDataOf, befriends OverlayEventsOf and gives:
//   UpdateChanges(bits), GetXData(), GetExtension(), DrawImageOverlays(),
//   XID, PLATE_TYPE and CHILD_TYPE (the overlay types), EDIT_PLATE (the
//   plate's edit state);
//   StorePlate(plate): the plate and its children become the stored ones;
//   EditorFont(): the font an editor labels with;
//   ListInEditor(found): an editor takes a list (found: with a plate, which
//   is already the stored one);
//   SelectedChild(plate): the selected child of a plate that is not
//   selected itself, or null;
//   PlateTrailMiddle(): the middle text of the plate's audit-trail entry;
//   OverlaySFEvtInitEditor(event), OverlaySFEvtDragAction(event): an
//   editor starts on a child, a child was dragged;
// and the update bits the events report: PLATE_EDIT_BITS (an editor's
// progress on the plate), ACCEPT_BITS (a placed plate), CHANGE_BEGIN_BITS
// (0: the event goes on to the plate list), CHANGE_END_BITS (an undone or
// redone change), SELECT_BITS; PLATE_COUNTS_RESULT (the answer to event
// 41 on the plate) and CHILDREN_ANSWER_TRAIL (whether the children's list
// answers event 36, else 0).

#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_events.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/core/overlay_event.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

namespace TlcCommon {

// The message that refreshes a TLC control's panels.
constexpr int MSG_PANELS = 2001;

template <class Plate> class PlateDataOf
{
public:
    bool IsActive() const { return m_active; }
    void Activate(bool on) { m_active = on; }
    int32_t GetEditState() const { return m_editState; }
    void SetEditState(int32_t state) { m_editState = state; }
    bool IsAnyInEdit() const { return m_editState != 0; }
    short GetRoiIsSet() const { return m_roiIsSet; }

    ImgOverlayList& GetPlateList() { return m_plateList; }
    const ImgOverlayList& GetPlateList() const { return m_plateList; }
    bool IsPlateSet() const { return !m_plateList.empty(); }
    // The shown plate, null when none is.
    std::shared_ptr<Plate> GetPlateOverlay() const
    {
        return m_plateList.empty() ? nullptr
                                   : std::dynamic_pointer_cast<Plate>(m_plateList.front());
    }
    const std::shared_ptr<Plate>& GetPlateParam() const { return m_plateParam; }

    // The shown plate and its selected children.
    int32_t SelCount() const
    {
        const auto plate = GetPlateOverlay();
        if (!plate) return 0;
        return (plate->IsSelected() ? 1 : 0) + plate->StartFront().SelCount();
    }
    // A selected plate selects its children.
    void SelectionAdjust()
    {
        const auto plate = GetPlateOverlay();
        if (plate && plate->IsSelected()) plate->StartFront().StateSet(STATE_SELECTED, true);
    }
    // The number that were selected.
    int32_t UnselectAll()
    {
        const auto plate = GetPlateOverlay();
        if (!plate) return 0;
        const int32_t n = SelCount();
        plate->StateSet(STATE_SELECTED, false);
        plate->StartFront().StateSet(STATE_SELECTED, false);
        return n;
    }

protected:
    explicit PlateDataOf(std::shared_ptr<Plate> plate = nullptr) : m_plateParam(std::move(plate)) {}
    // A placed plate (a loaded one) shown: the stored plate becomes the
    // shown list's one. False, and nothing shown anew, without.
    bool ShowStoredPlate()
    {
        if (!m_roiIsSet || !m_plateParam) return false;
        m_plateList.clear();
        m_plateList.push_back(m_plateParam);
        return true;
    }
    // The active state, the stored plate and whether it was placed; not the
    // edit state and not the shown list.
    PlateDataOf(const PlateDataOf& other) { *this = other; }
    PlateDataOf& operator=(const PlateDataOf& other)
    {
        if (&other == this) return *this;
        m_active = other.m_active;
        m_plateParam = other.m_plateParam;
        m_roiIsSet = other.m_roiIsSet;
        return *this;
    }
    virtual ~PlateDataOf() = default;

    bool m_active = false;
    int32_t m_editState = 0;
    ImgOverlayList m_plateList;
    std::shared_ptr<Plate> m_plateParam;
    short m_roiIsSet = 0;
};

template <class Self, class Plate> class OverlayEventsOf : public EventHdl
{
public:
    int32_t OverlayPlateEventHandler(OverlayEvent* event);
    int32_t OverlaySFEventHandler(OverlayEvent* event);
    EventLink GetOverlayPlateHandler()
    {
        return EventLink(this, &OverlayEventsOf::OverlayPlateEventHandler);
    }
    EventLink GetOverlaySFHandler()
    {
        return EventLink(this, &OverlayEventsOf::OverlaySFEventHandler);
    }
    // The children of the shown plate, then the plate.
    void FillImgOverlayListFromThis(ImgOverlayList& list) const { FillList(Me(), list); }

protected:
    // The control's panels refreshed.
    void TellControl()
    {
        if (XAppExtension* extension = Me().GetExtension())
            (void)extension->ReceiveMessage(Self::XID, MSG_PANELS, 0, Me().GetXData());
    }

    uint32_t m_updateFlags = 0;

private:
    Self& Me() { return static_cast<Self&>(*this); }
    const Self& Me() const { return static_cast<const Self&>(*this); }
    void ActionDone()
    {
        Self& tlc = Me();
        tlc.m_editState = 0;
        if (const auto plate = tlc.GetPlateOverlay()) {
            plate->StateSet(STATE_HIGHLIGHTED, false);
            tlc.StorePlate(plate);
        }
        tlc.UpdateChanges(Self::PLATE_EDIT_BITS);
    }
    void PlateInEditor(OverlayEvent* event);
    // Events shared by the plate and its children; -1 for the others.
    int32_t CommonEvent(OverlayEvent* event);
};

template <class Self, class Plate>
void OverlayEventsOf<Self, Plate>::PlateInEditor(OverlayEvent* event)
{
    Self& tlc = Me();
    if (auto* editor = event->GetValueAs<XOverlayEditor>())
        (void)editor->ChangeFont(tlc.EditorFont());
    const OverlayPtr& overlay = event->GetOverlay();
    if (overlay && overlay->GetType() == Self::PLATE_TYPE) {
        tlc.m_editState = Self::EDIT_PLATE;
        if (auto plate = std::dynamic_pointer_cast<Plate>(overlay)) tlc.m_plateParam = plate;
        tlc.UpdateChanges(Self::PLATE_EDIT_BITS);
    } else if (OverlayVector* list = event->GetList()) {
        std::shared_ptr<Plate> found;
        for (const OverlayPtr& o : *list)
            if ((found = std::dynamic_pointer_cast<Plate>(o))) break;
        if (found) tlc.m_plateParam = found;
        tlc.ListInEditor(found != nullptr);
    }
}

template <class Self, class Plate>
int32_t OverlayEventsOf<Self, Plate>::CommonEvent(OverlayEvent* event)
{
    Self& tlc = Me();
    switch (event->GetType()) {
    case OVREVT_CHANGED:
        m_updateFlags |= Self::UPDATE_GEOMETRY;
        return 1;
    case OVREVT_CHANGE_END:
        tlc.UpdateChanges(Self::CHANGE_END_BITS);
        return 1;
    case OVREVT_EDITOR_END:
        ActionDone();
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT:
    case OVREVT_SELECT_ALL:
    case OVREVT_UNSELECT_ALL:
        return SelectEvent(tlc, event, Self::SELECT_BITS);
    default:
        return -1;
    }
}

template <class Self, class Plate>
int32_t OverlayEventsOf<Self, Plate>::OverlayPlateEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    Self& tlc = Me();
    switch (event->GetType()) {
    case OVREVT_GET_ALL:
        if (const auto plate = tlc.GetPlateOverlay(); plate && event->GetList())
            event->GetList()->push_back(plate->clone(false));
        return 1;
    case OVREVT_GET_CLONES:
        return 0;
    case OVREVT_LABEL_FONT:
        PlateInEditor(event);
        return 1;
    case OVREVT_OVERLAY:
        if (auto plate = std::dynamic_pointer_cast<Plate>(event->GetOverlay()))
            tlc.StorePlate(plate);
        tlc.UpdateChanges(Self::PLATE_EDIT_BITS);
        return 1;
    case OVREVT_ACCEPT: {
        const OverlayPtr& overlay = event->GetOverlay();
        if (!overlay) return 0;
        tlc.m_plateList.clear();
        tlc.m_plateList.push_back(overlay);
        overlay->StateSet(STATE_ACTIVE, true);
        tlc.m_roiIsSet = 1;
        // The shown plate is the stored one.
        if (auto plate = std::dynamic_pointer_cast<Plate>(overlay)) tlc.StorePlate(plate);
        if (tlc.m_plateParam) tlc.m_plateParam->StateSet(STATE_SELECTED, true);
        m_updateFlags |= Self::ACCEPT_BITS;
        return 1;
    }
    case OVREVT_CHANGE_BEGIN:
        if (!Self::CHANGE_BEGIN_BITS) break;
        tlc.UpdateChanges(Self::CHANGE_BEGIN_BITS);
        return 1;
    case OVREVT_TRAIL_QUERY: {
        if (!tlc.m_plateParam) return 0;
        const auto shown = tlc.GetPlateOverlay();
        return PlateTrail(event, *tlc.m_plateParam, shown && shown->IsSelected(),
                          tlc.PlateTrailMiddle());
    }
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST: {
        const auto shown = tlc.GetPlateOverlay();
        if (!shown || !shown->IsSelected()) return 0;
        tlc.m_plateList.clear();
        tlc.m_roiIsSet = 0;
        return 1;
    }
    case OVREVT_ADD_COUNTS:
        (void)AddCounts(event, tlc.m_plateList);
        return Self::PLATE_COUNTS_RESULT;
    default:
        if (const int32_t result = CommonEvent(event); result >= 0) return result;
        break;
    }
    return tlc.m_plateList.VirtualOverlayEventHandler(event);
}

template <class Self, class Plate>
int32_t OverlayEventsOf<Self, Plate>::OverlaySFEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    Self& tlc = Me();
    const auto plate = tlc.GetPlateOverlay();
    switch (event->GetType()) {
    case OVREVT_COMMON_TYPE:
        return 1;
    case OVREVT_ACTIVATE:
        tlc.m_active = (event->GetValue() & 0xFF) != 0;
        return 1;
    case OVREVT_GET_SELECTED: {
        if (!plate || plate->IsSelected() || !event->GetList()) return 0;
        OverlayPtr child = tlc.SelectedChild(*plate);
        if (!child) return 0;
        event->GetList()->push_back(std::move(child));
        return 1;
    }
    case OVREVT_TRAIL_QUERY:
        if (Self::CHILDREN_ANSWER_TRAIL) break;
        return 0;
    case OVREVT_GET_ALL:
    case OVREVT_GET_CLONES:
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST:
        return 0;
    case OVREVT_LABEL_FONT:
        tlc.OverlaySFEvtInitEditor(event);
        return 1;
    case OVREVT_OVERLAY:
        tlc.OverlaySFEvtDragAction(event);
        return 1;
    case OVREVT_SELECT_END:
        RepaintAfterSelect(tlc);
        return 1;
    case OVREVT_ADD_COUNTS:
        if (plate) (void)AddCounts(event, plate->StartFront());
        return 1;
    default:
        if (const int32_t result = CommonEvent(event); result >= 0) return result;
        break;
    }
    return plate ? plate->StartFront().VirtualOverlayEventHandler(event) : 0;
}

template <class Self, class Base, class Plate, short partId>
class DocDataOf : public XDocData,
                  public Base,
                  public SV::LinkHdl,
                  public OverlayEventsOf<Self, Plate>
{
public:
    static constexpr short XID = partId;
    static constexpr short IMAGE_XID = 10;

    // The pending update bits: 4 geometry (recalculate, tell every
    // extension, repaint) in both modules; in 1D 2 selection and 8 edit
    // progress of the plate and the lines; in 2D 8 and 16 edit progress of
    // the plate and of the start/front rectangle.
    enum : uint32_t
    {
        UPDATE_SELECTION = 0x2,
        UPDATE_GEOMETRY = 0x4,
        UPDATE_EDIT = 0x8,
        UPDATE_PLATE_EDIT = 0x8,
        UPDATE_START_FRONT_EDIT = 0x10,
    };

    DocDataOf(const DocDataOf&) = delete;
    DocDataOf& operator=(const DocDataOf&) = delete;

    void* GetData() override { return static_cast<Base*>(this); }
    bool HasData() const override { return true; }
    XParam ReceiveMessage(short, int, XParam, XData*) override { return 0; }
    XParam ReceiveCommand(int, XParam, XData*) override { return 0; }

protected:
    DocDataOf(XAppExtension* extension, short xid, XData* data) : XDocData(extension, xid, data) {}
    // The image, which may outlive the part, no longer calls it.
    ~DocDataOf() override
    {
        if (GrayScaleImage* image = ImageOf(GetXData())) {
            ImgOverlayManager& manager = image->GetOverlayManager();
            manager.RemoveClient(Self::PLATE_TYPE, this->GetOverlayPlateHandler());
            manager.RemoveClient(Self::CHILD_TYPE, this->GetOverlaySFHandler());
        }
    }
};

} // namespace TlcCommon
