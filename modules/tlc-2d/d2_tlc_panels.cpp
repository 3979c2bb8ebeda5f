/*
 * Shows the run directions and the start/front rectangle of the 2D TLC data and turns the user's
 * entries into commands. Nothing here writes to the data directly: the list and button handlers
 * build a command from the controls and run it. UpdatePanel goes the other way, from the stored
 * rectangle to the fields, and also sets the unit in which ApplyHdl later reads them.
 */
#include "modules/tlc-2d/d2_tlc_panels.h"

#include "base/geometry/d_direction.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "overlay/lanes/direction_util.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

// ----------------------------------------------------------- run directions

void ShowRunDirections(const D2TlcDocData& tlc, const GrayScaleImage& image,
                       const std::vector<SV::ListBox*>& lists)
{
    // Expects two lists, the first run's and then the second's.
    DIRECTION d1 = 0, d2 = 0;
    tlc.RunDirectionGet(d1, d2);
    const DDirection first{TlcCommon::ShownDirection(d1, image.GetRotOp())};
    DirectionUtil::ListBoxSelectDirection(DIRECTION(first), lists[0]);
    // The second run crosses the first: only the other axis is offered.
    lists[1]->Clear();
    // The masks 3 and 12 stand for the two axes: a first direction within 3 leaves those in 12 for
    // the second list, and the other way round. The list must be filled before the second
    // direction can be selected in it.
    TlcCommon::FillDirections(*lists[1], DIRECTION(first.Is(3) ? 12 : 3), false);
    DirectionUtil::ListBoxSelectDirection(TlcCommon::ShownDirection(d2, image.GetRotOp()),
                                          lists[1]);
}

bool ChangeRunDirections(XData& data, const std::vector<SV::ListBox*>& lists, SV::ListBox&)
{
    // A choice in either list sends both directions, as one command sets the pair.
    ChangeRunDirectionCommand command(data, int(TlcCommon::SelectedDirection(*lists[0])),
                                      int(TlcCommon::SelectedDirection(*lists[1])));
    (void)command.Do();
    return false;
}

// --------------------------------------------------------- D2StartFrontPanel

D2StartFrontPanel::D2StartFrontPanel(SV::Window* parent, XControl* control)
    : TlcPanel(parent, SV::ResId(RID), control)
{
    // The title, "x", "y", "Dimensions", "E -- F", "G -- H".
    for (uint16_t id = 1; id <= 6; ++id)
        (void)AddText(id);
    (void)AddLength(1, 11, true);
    (void)AddLength(2, 12, true);
    (void)AddLength(3, 13, false);
    (void)AddLength(4, 14, false);
    AddApply(1)->ChangeClickHdl(LINK(this, D2StartFrontPanel, ApplyHdl));
    Controls().EndRecord();
}

D2StartFrontPanel::~D2StartFrontPanel() = default;

void D2StartFrontPanel::UpdatePanel()
{
    // The fields are about to show the stored values again, so there is nothing to apply.
    if (m_apply) m_apply->Disable();
    const D2TlcDocData* tlc = TlcDataOf<D2TlcDocData>(*this);
    if (!tlc) {
        EnableFields(false, true);
        return;
    }
    (void)UpdateUnit();
    ShowUnit(true);
    const std::shared_ptr<D2TlcStartFrontOverlay>& sf = tlc->GetStartFrontParam();
    if (!sf) return;
    // The FIELD numbers follow the order of the AddLength calls in the constructor, and the two
    // must stay in step. The offsets keep their sign, so an E beyond A shows as negative, while
    // the two run lengths below cannot be negative.
    ShowPixels(FIELD_X, sf->GetDistance1());
    ShowPixels(FIELD_Y, sf->GetDistance2());
    ShowPixels(FIELD_EF, (sf->GetE() - sf->GetF()).Length());
    ShowPixels(FIELD_GH, (sf->GetG() - sf->GetH()).Length());
    EnableFields(true, false);
    EnableWindow(tlc->IsStartFrontInEdit(), tlc->GetEditState());
}

int32_t D2StartFrontPanel::ApplyHdl(SV::PushButton*)
{
    XData* data = GetData();
    if (!data) return 0;
    ChangeStartFrontCommand command(*data, Pixels(FIELD_X, m_unit), Pixels(FIELD_Y, m_unit),
                                    Pixels(FIELD_EF, m_unit), Pixels(FIELD_GH, m_unit));
    // After a failed command the fields go back to the stored values.
    if (!command.Do()) UpdatePanel();
    return 1;
}
