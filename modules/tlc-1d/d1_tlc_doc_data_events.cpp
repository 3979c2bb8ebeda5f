// The overlay events of the 1D TLC plate (type 3101) and of its origin and
// front lines (2002), as the image's overlay manager, the editors and the
// overlay commands send them.
#include "modules/tlc-1d/d1_tlc_doc_data.h"

#include "base/geometry/geometric_functions.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_events.h"
#include "overlay/editors/overlay_editor.h"

int32_t D1TlcDocData::OverlayPlateEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_GET_ALL:
        if (const auto plate = GetPlateOverlay(); plate && event->GetList())
            event->GetList()->push_back(plate->clone(false));
        return 1;
    case OVREVT_GET_CLONES:
        return 0;
    case OVREVT_LABEL_FONT:
        OverlayPlateEvtInitEditor(event);
        return 1;
    case OVREVT_OVERLAY:
        OverlayPlateEvtDragAction(event);
        UpdateChanges(UPDATE_EDIT);
        return 1;
    case OVREVT_ACCEPT: {
        const OverlayPtr& overlay = event->GetOverlay();
        if (!overlay) return 0;
        m_plateList.clear();
        m_plateList.push_back(overlay);
        overlay->StateSet(TlcCommon::STATE_ACTIVE, true);
        m_roiIsSet = 1;
        // The shown plate is the stored one.
        if (auto plate = std::dynamic_pointer_cast<D1TlcPlateOverlay>(overlay)) {
            m_plateParam = plate;
            m_startParam = plate->Start();
            m_frontParam = plate->Front();
        }
        if (m_plateParam) m_plateParam->StateSet(TlcCommon::STATE_SELECTED, true);
        m_updateFlags |= UPDATE_GEOMETRY;
        return 1;
    }
    case OVREVT_CHANGED:
        m_updateFlags |= UPDATE_GEOMETRY;
        return 1;
    case OVREVT_EDITOR_END:
        OverlayEvtActionDone();
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT:
    case OVREVT_SELECT_ALL:
    case OVREVT_UNSELECT_ALL:
        return OverlayEvtSelect(event);
    case OVREVT_CHANGE_BEGIN:
    case OVREVT_CHANGE_END:
        UpdateChanges(UPDATE_EDIT);
        return 1;
    case OVREVT_TRAIL_QUERY: {
        if (!m_plateParam) return 0;
        const auto shown = GetPlateOverlay();
        return TlcCommon::PlateTrail(event, *m_plateParam, shown && shown->IsSelected(),
                                     SV::String());
    }
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST: {
        const auto shown = GetPlateOverlay();
        if (!shown || !shown->IsSelected()) return 0;
        m_plateList.clear();
        m_roiIsSet = 0;
        return 1;
    }
    case OVREVT_ADD_COUNTS:
        (void)TlcCommon::AddCounts(event, m_plateList);
        return 1;
    default:
        return m_plateList.VirtualOverlayEventHandler(event);
    }
}

int32_t D1TlcDocData::OverlaySFEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    const auto plate = GetPlateOverlay();
    switch (event->GetType()) {
    case OVREVT_COMMON_TYPE:
        return 1;
    case OVREVT_ACTIVATE:
        m_active = (event->GetValue() & 0xFF) != 0;
        return 1;
    case OVREVT_GET_SELECTED: {
        if (!plate || plate->IsSelected() || !event->GetList()) return 0;
        const auto start = plate->Start(), front = plate->Front();
        if (start && start->IsSelected())
            event->GetList()->push_back(start);
        else if (front && front->IsSelected())
            event->GetList()->push_back(front);
        else
            return 0;
        return 1;
    }
    case OVREVT_GET_ALL:
    case OVREVT_GET_CLONES:
    case OVREVT_DELETE_SELECTED:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST:
        return 0;
    case OVREVT_LABEL_FONT:
        OverlaySFEvtInitEditor(event);
        return 1;
    case OVREVT_OVERLAY:
        OverlaySFEvtDragAction(event);
        return 1;
    case OVREVT_CHANGED:
        m_updateFlags |= UPDATE_GEOMETRY;
        return 1;
    case OVREVT_CHANGE_END:
        // An undone or redone line change: the lanes take the line again.
        UpdateChanges(UPDATE_EDIT);
        return 1;
    case OVREVT_EDITOR_END:
        OverlayEvtActionDone();
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT:
    case OVREVT_SELECT_ALL:
    case OVREVT_UNSELECT_ALL:
        return OverlayEvtSelect(event);
    case OVREVT_SELECT_END:
        OverlayEvtAfterSelect();
        return 1;
    case OVREVT_ADD_COUNTS:
        if (plate) (void)TlcCommon::AddCounts(event, plate->StartFront());
        return 1;
    default:
        return plate ? plate->StartFront().VirtualOverlayEventHandler(event) : 0;
    }
}

void D1TlcDocData::FillImgOverlayListFromThis(ImgOverlayList& list) const
{
    TlcCommon::FillList(*this, list);
}

int32_t D1TlcDocData::OverlayEvtSelect(OverlayEvent* event)
{
    return TlcCommon::SelectEvent(*this, event, UPDATE_SELECTION);
}

void D1TlcDocData::OverlayEvtActionDone()
{
    m_editState = 0;
    if (const auto plate = GetPlateOverlay()) {
        plate->StateSet(TlcCommon::STATE_HIGHLIGHTED, false);
        m_plateParam = plate;
        m_startParam = plate->Start();
        m_frontParam = plate->Front();
    }
    UpdateChanges(UPDATE_EDIT);
}

void D1TlcDocData::OverlayEvtAfterSelect()
{
    TlcCommon::RepaintAfterSelect(*this);
}

void D1TlcDocData::OverlayPlateEvtInitEditor(OverlayEvent* event)
{
    if (auto* editor = event->GetValueAs<XOverlayEditor>()) (void)editor->ChangeFont(m_font[0]);
    const OverlayPtr& overlay = event->GetOverlay();
    if (overlay && overlay->GetType() == D1TLC_TYPE_PLATE) {
        m_editState = EDIT_PLATE;
        if (auto plate = std::dynamic_pointer_cast<D1TlcPlateOverlay>(overlay))
            m_plateParam = plate;
        UpdateChanges(UPDATE_EDIT);
    } else if (OverlayVector* list = event->GetList()) {
        m_editState = EDIT_LIST;
        for (const OverlayPtr& o : *list)
            if (auto plate = std::dynamic_pointer_cast<D1TlcPlateOverlay>(o)) {
                m_plateParam = plate;
                m_editState = EDIT_PLATE;
                break;
            }
    }
}

void D1TlcDocData::OverlayPlateEvtDragAction(OverlayEvent* event)
{
    if (auto plate = std::dynamic_pointer_cast<D1TlcPlateOverlay>(event->GetOverlay())) {
        m_plateParam = plate;
        m_startParam = plate->Start();
        m_frontParam = plate->Front();
    }
}

void D1TlcDocData::OverlaySFEvtInitEditor(OverlayEvent* event)
{
    const OverlayPtr& overlay = event->GetOverlay();
    if (!overlay) return;
    if (auto* editor = event->GetValueAs<XOverlayEditor>()) (void)editor->ChangeFont(m_font[0]);
    if (auto line = std::dynamic_pointer_cast<D1TlcLineOverlay>(overlay)) {
        if (line->IsFront()) {
            m_editState = EDIT_FRONT;
            m_frontParam = line;
        } else {
            m_editState = EDIT_START;
            m_startParam = line;
        }
        UpdateChanges(UPDATE_EDIT);
    }
}

void D1TlcDocData::OverlaySFEvtDragAction(OverlayEvent* event)
{
    if (auto line = std::dynamic_pointer_cast<D1TlcLineOverlay>(event->GetOverlay())) {
        (line->IsFront() ? m_frontParam : m_startParam) = line;
        UpdateChanges(UPDATE_EDIT);
    }
}
