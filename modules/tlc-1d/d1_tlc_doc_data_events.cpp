// What the 1D TLC data gives the overlay events that both TLC modules
// handle alike (TlcCommon::OverlayEventsOf): the plate with its origin and
// front lines stored, the selected line, and the lines' editors and drags.
#include "modules/tlc-1d/d1_tlc_doc_data.h"

#include "base/geometry/geometric_functions.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_events.h"
#include "overlay/editors/overlay_editor.h"

void D1TlcDocData::StorePlate(const std::shared_ptr<D1TlcPlateOverlay>& plate)
{
    m_plateParam = plate;
    m_startParam = plate->Start();
    m_frontParam = plate->Front();
}

OverlayPtr D1TlcDocData::SelectedChild(const D1TlcPlateOverlay& plate) const
{
    const auto start = plate.Start(), front = plate.Front();
    if (start && start->IsSelected()) return start;
    if (front && front->IsSelected()) return front;
    return nullptr;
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
