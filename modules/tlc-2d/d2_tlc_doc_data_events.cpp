// The overlay events of the 2D TLC plate (type 3112) and of its start/front
// rectangle (3111), as the image's overlay manager, the editors and the
// overlay commands send them.
#include "modules/tlc-2d/d2_tlc_doc_data.h"

#include "base/geometry/geometric_functions.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_events.h"
#include "overlay/editors/overlay_editor.h"

int32_t D2TlcDocData::OverlayPlateEventHandler(OverlayEvent* event)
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
        return 1;
    case OVREVT_ACCEPT: {
        const OverlayPtr& overlay = event->GetOverlay();
        if (!overlay) return 0;
        m_plateList.clear();
        m_plateList.push_back(overlay);
        overlay->StateSet(TlcCommon::STATE_ACTIVE, true);
        m_roiIsSet = 1;
        if (auto plate = std::dynamic_pointer_cast<D2TlcPlateOverlay>(overlay)) {
            m_plateParam = plate;
            m_startFrontParam = plate->SF();
        }
        if (m_plateParam) m_plateParam->StateSet(TlcCommon::STATE_SELECTED, true);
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
    case OVREVT_CHANGE_END:
        UpdateChanges(UPDATE_GEOMETRY);
        return 1;
    case OVREVT_TRAIL_QUERY: {
        if (!m_plateParam) return 0;
        const auto shown = GetPlateOverlay();
        const auto sf = m_plateParam->SF();
        const SV::String middle =
            SV::String(" '") + (sf ? sf->GetDescription() : SV::String()) + "' ";
        return TlcCommon::PlateTrail(event, *m_plateParam, shown && shown->IsSelected(), middle);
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
        return 0;
    default:
        return m_plateList.VirtualOverlayEventHandler(event);
    }
}

int32_t D2TlcDocData::OverlaySFEventHandler(OverlayEvent* event)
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
        const auto sf = plate->SF();
        if (!sf || !sf->IsSelected()) return 0;
        event->GetList()->push_back(sf);
        return 1;
    }
    case OVREVT_GET_ALL:
    case OVREVT_GET_CLONES:
    case OVREVT_TRAIL_QUERY:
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
        UpdateChanges(UPDATE_GEOMETRY);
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

void D2TlcDocData::FillImgOverlayListFromThis(ImgOverlayList& list) const
{
    TlcCommon::FillList(*this, list);
}

int32_t D2TlcDocData::OverlayEvtSelect(OverlayEvent* event)
{
    return TlcCommon::SelectEvent(*this, event, UPDATE_GEOMETRY);
}

void D2TlcDocData::OverlayEvtActionDone()
{
    m_editState = 0;
    if (const auto plate = GetPlateOverlay()) {
        plate->StateSet(TlcCommon::STATE_HIGHLIGHTED, false);
        m_plateParam = plate;
        m_startFrontParam = plate->SF();
    }
    UpdateChanges(UPDATE_PLATE_EDIT);
}

void D2TlcDocData::OverlayEvtAfterSelect()
{
    TlcCommon::RepaintAfterSelect(*this);
}

void D2TlcDocData::OverlayPlateEvtInitEditor(OverlayEvent* event)
{
    if (auto* editor = event->GetValueAs<XOverlayEditor>()) (void)editor->ChangeFont(m_font);
    const OverlayPtr& overlay = event->GetOverlay();
    if (overlay && overlay->GetType() == D2TLC_TYPE_PLATE) {
        m_editState = EDIT_PLATE;
        if (auto plate = std::dynamic_pointer_cast<D2TlcPlateOverlay>(overlay))
            m_plateParam = plate;
        UpdateChanges(UPDATE_PLATE_EDIT);
    } else if (OverlayVector* list = event->GetList()) {
        for (const OverlayPtr& o : *list)
            if (auto plate = std::dynamic_pointer_cast<D2TlcPlateOverlay>(o)) {
                m_editState = EDIT_PLATE;
                m_plateParam = plate;
                break;
            }
        UpdateChanges(UPDATE_PLATE_EDIT);
        m_editState = EDIT_LIST;
    }
}

void D2TlcDocData::OverlayPlateEvtDragAction(OverlayEvent* event)
{
    if (auto plate = std::dynamic_pointer_cast<D2TlcPlateOverlay>(event->GetOverlay())) {
        m_plateParam = plate;
        m_startFrontParam = plate->SF();
    }
    UpdateChanges(UPDATE_PLATE_EDIT);
}

void D2TlcDocData::OverlaySFEvtInitEditor(OverlayEvent* event)
{
    if (auto* editor = event->GetValueAs<XOverlayEditor>()) (void)editor->ChangeFont(m_font);
    if (auto sf = std::dynamic_pointer_cast<D2TlcStartFrontOverlay>(event->GetOverlay())) {
        m_editState = EDIT_START_FRONT;
        m_startFrontParam = sf;
        UpdateChanges(UPDATE_START_FRONT_EDIT);
    }
}

void D2TlcDocData::OverlaySFEvtDragAction(OverlayEvent* event)
{
    if (auto sf = std::dynamic_pointer_cast<D2TlcStartFrontOverlay>(event->GetOverlay())) {
        m_startFrontParam = sf;
        UpdateChanges(UPDATE_START_FRONT_EDIT);
    }
}
