// What the 2D TLC data gives the overlay events that both TLC modules
// handle alike (TlcCommon::OverlayEventsOf): the plate with its start/front
// rectangle stored, the selected rectangle, the plate's audit text, and the
// rectangle's editor and drags.
#include "modules/tlc-2d/d2_tlc_doc_data.h"

#include "base/geometry/geometric_functions.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_events.h"
#include "overlay/editors/overlay_editor.h"

void D2TlcDocData::StorePlate(const std::shared_ptr<D2TlcPlateOverlay>& plate)
{
    m_plateParam = plate;
    m_startFrontParam = plate->SF();
}

void D2TlcDocData::ListInEditor(bool found)
{
    if (found) m_editState = EDIT_PLATE;
    UpdateChanges(UPDATE_PLATE_EDIT);
    m_editState = EDIT_LIST;
}

OverlayPtr D2TlcDocData::SelectedChild(const D2TlcPlateOverlay& plate) const
{
    const auto sf = plate.SF();
    return sf && sf->IsSelected() ? sf : nullptr;
}

SV::String D2TlcDocData::PlateTrailMiddle() const
{
    const auto sf = m_plateParam ? m_plateParam->SF() : nullptr;
    return SV::String(" '") + (sf ? sf->GetDescription() : SV::String()) + "' ";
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
