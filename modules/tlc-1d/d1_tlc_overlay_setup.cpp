/*
 * Moves the drawing switch, the label size and the corner-label location between the controls of a
 * settings page and the 1D TLC data of an XData. InitFromXData fills the controls and SaveToXData
 * writes them back; m_mode picks the image or the profile set of font and switch in both. Both do
 * nothing when the XData has no TLC data.
 */
#include "modules/tlc-1d/d1_tlc_overlay_setup.h"

#include "modules/tlc-1d/d1_tlc_control.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

D1TlcOverlaySetup::D1TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode)
    : TlcOverlaySetup(parent, resId, mode)
{
    if (m_mode == 1) {
        m_locationText->Hide();
        m_location->Hide();
    }
}

D1TlcOverlaySetup::~D1TlcOverlaySetup() = default;

void D1TlcOverlaySetup::InitFromXData(const XData& data)
{
    const D1TlcDocData* tlc = D1TlcControl::GetTlcData(&data);
    if (!tlc) return;
    m_drawOn->Check(tlc->GetDrawOn(m_mode));
    const int32_t height = tlc->GetFont(m_mode).GetSize().Height();
    // The image font counts in tenths of a point.
    ShowSize(m_mode == 0 ? height / 10 : height);
    const auto& plate = tlc->GetPlateParam();
    // The control is filled in mode 1 too, where it is hidden, because SaveToXData writes its
    // value in either mode.
    ShowInner(plate && TlcCommon::LabelsInside(*plate));
}

void D1TlcOverlaySetup::SaveToXData(XData& data)
{
    D1TlcDocData* tlc = D1TlcControl::GetTlcData(&data);
    if (!tlc) return;
    tlc->SetDrawOn(m_mode, m_drawOn->IsChecked());
    SV::Font font = tlc->GetFont(m_mode);
    const int32_t size = Size();
    // A size of 12 is stored as height 120 in mode 0 and as 12 in mode 1; the width is kept.
    font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(), short(m_mode == 0 ? size * 10 : size)));
    tlc->SetFont(m_mode, font);
    const bool inner = Inner();
    for (XOverlayData* stored : {static_cast<XOverlayData*>(tlc->GetPlateParam().get()),
                                 static_cast<XOverlayData*>(tlc->GetStartParam().get()),
                                 static_cast<XOverlayData*>(tlc->GetFrontParam().get())})
        if (stored) TlcCommon::SetLabelsInside(stored->CornerLabels(), inner);
    if (const auto plate = tlc->GetPlateOverlay()) {
        TlcCommon::SetLabelsInside(plate->CornerLabels(), inner);
        if (const auto start = plate->Start()) TlcCommon::SetLabelsInside(start->CornerLabels(), inner);
        if (const auto front = plate->Front()) TlcCommon::SetLabelsInside(front->CornerLabels(), inner);
    }
}
