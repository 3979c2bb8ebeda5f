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

// --------------------------------------------------------- RunDirectionPanel

RunDirectionPanel::RunDirectionPanel(SV::Window* parent, XControl* control)
    : TlcPanel(parent, SV::ResId(RID), control)
{
    (void)AddText(1);
    (void)AddText(2);
    m_first = Controls().Add<SV::ListBox>(1);
    m_second = Controls().Add<SV::ListBox>(2);
    Controls().EndRecord();
    TlcCommon::FillDirections(*m_first, DIRECTION(15), true);
    TlcCommon::FillDirections(*m_second, DIRECTION(15), false);
    m_first->ChangeSelectHdl(LINK(this, RunDirectionPanel, SelectHdl));
    m_second->ChangeSelectHdl(LINK(this, RunDirectionPanel, SelectHdl));
}

RunDirectionPanel::~RunDirectionPanel() = default;

int32_t RunDirectionPanel::SelectHdl(SV::ListBox*)
{
    XData* data = GetData();
    if (!data) return 0;
    ChangeRunDirectionCommand command(*data, int(TlcCommon::SelectedDirection(*m_first)),
                                      int(TlcCommon::SelectedDirection(*m_second)));
    (void)command.Do();
    return 1;
}

void RunDirectionPanel::UpdatePanel()
{
    const D2TlcDocData* tlc = Tlc(*this);
    if (const GrayScaleImage* image = Image(); tlc && image) {
        DIRECTION d1 = 0, d2 = 0;
        tlc->RunDirectionGet(d1, d2);
        const DDirection first{TlcCommon::ShownDirection(d1, image->GetRotOp())};
        DirectionUtil::ListBoxSelectDirection(DIRECTION(first), m_first);
        // The second run crosses the first: only the other axis is offered.
        m_second->Clear();
        TlcCommon::FillDirections(*m_second, DIRECTION(first.Is(3) ? 12 : 3), false);
        DirectionUtil::ListBoxSelectDirection(TlcCommon::ShownDirection(d2, image->GetRotOp()),
                                              m_second);
    }
    const bool on = tlc && tlc->GetRoiIsSet() == 0;
    m_first->Enable(on);
    m_second->Enable(on);
}

// ---------------------------------------------------------------- D2RoiPanel

bool D2RoiPanel::ApplyUnit(XLength& unit) const
{
    unit = m_unit;
    return true;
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
    if (m_apply) m_apply->Disable();
    const D2TlcDocData* tlc = Tlc(*this);
    if (!tlc) {
        EnableFields(false, true);
        return;
    }
    (void)UpdateUnit();
    ShowUnit(true);
    const std::shared_ptr<D2TlcStartFrontOverlay>& sf = tlc->GetStartFrontParam();
    if (!sf) return;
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
    if (!command.Do()) UpdatePanel();
    return 1;
}
