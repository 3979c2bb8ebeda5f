/*
 * Carries the 2D TLC label settings between the evaluation's data and the dialog page:
 * InitFromXData fills the controls from the data and SaveToXData writes them back. Both leave
 * everything as it is when the data yields no 2D TLC part. Saving sets one label position on the
 * stored rectangles and on the plate overlay alike, so that the two agree.
 */
#include "modules/tlc-2d/d2_tlc_overlay_setup.h"

#include "modules/tlc-2d/d2_tlc_control.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

#include <cmath>

D2TlcOverlaySetup::D2TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode)
    : TlcOverlaySetup(parent, resId, mode)
{
    if (SV::ResMgr* mgr = Controls().GetManager()) {
        m_title->SetText(SV::String(std::string_view(mgr->GetString(RID_TITLE))));
        if (mgr->IsAvailable(SV::RSC_BITMAP, RID_PICTURE))
            m_picture->SetBitmap(SV::Bitmap(SV::ResId(RID_PICTURE, mgr)));
    }
}

D2TlcOverlaySetup::~D2TlcOverlaySetup() = default;

void D2TlcOverlaySetup::InitFromXData(const XData& data)
{
    const D2TlcDocData* tlc = D2TlcControl::GetTlcData(&data);
    if (!tlc) return;
    m_drawOn->Check(tlc->GetDrawOn());
    // Tenths of a point, rounded.
    ShowSize(int32_t(std::lround(tlc->GetFont().GetSize().Height() / 10.0)));
    // Without a stored plate the page shows the labels as not inside.
    const auto& plate = tlc->GetPlateParam();
    ShowInner(plate && TlcCommon::LabelsInside(*plate));
}

void D2TlcOverlaySetup::SaveToXData(XData& data)
{
    D2TlcDocData* tlc = D2TlcControl::GetTlcData(&data);
    if (!tlc) return;
    tlc->SetDrawOn(m_drawOn->IsChecked());
    // A copy of the font is changed, so the new size counts only after SetFont. It reverses the
    // tenths of InitFromXData: 8 points become a height of 80, and the width is kept.
    SV::Font font = tlc->GetFont();
    font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(), short(Size() * 10)));
    tlc->SetFont(font);
    if (const auto& sf = tlc->GetStartFrontParam()) sf->SetLabelFont(font);
    const bool inner = Inner();
    const uint32_t position = inner ? TlcCommon::LABELS_INSIDE : TlcCommon::LABELS_OUTSIDE;
    if (const auto& plate = tlc->GetPlateParam()) TlcCommon::SetLabelsInside(plate->CornerLabels(), inner);
    if (const auto& sf = tlc->GetStartFrontParam()) sf->SetLabelPosition(position);
    if (const auto plate = tlc->GetPlateOverlay()) {
        TlcCommon::SetLabelsInside(plate->CornerLabels(), inner);
        if (const auto sf = plate->SF()) sf->SetLabelPosition(position);
    }
}
