/*
 * Binds the settings page's controls to its resource, draws the frame lines under the title and
 * translates the location list to and from a flag. The constructor fills the list with the inner
 * entry first, and Inner and ShowInner both rely on that order. The settings themselves live only
 * in the controls.
 */
#include "modules/tlc-common/tlc_overlay_setup.h"

#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"

TlcOverlaySetup::TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode)
    : DlgPanelWindow(parent, resId, false), m_mode(mode)
{
    // Ids count per control type, so id 1 names the picture, the title, the check box, the size
    // field and the list alike.
    Controls().OpenRecord(parent, resId);
    m_picture = Controls().Add<SV::FixedBitmap>(1);
    m_title = Controls().Add<SV::FixedText>(1);
    m_drawOn = Controls().Add<SV::CheckBox>(1);
    m_sizeText = Controls().Add<SV::FixedText>(2);
    m_size = Controls().Add<SV::NumericField>(1);
    m_unitText = Controls().Add<SV::FixedText>(3);
    m_locationText = Controls().Add<SV::FixedText>(4);
    m_location = Controls().Add<SV::ListBox>(1);
    Controls().EndRecord();
    m_location->Clear();
    if (const SV::ResMgr* mgr = Controls().GetManager())
        for (uint16_t id : {uint16_t(STR_INNER), uint16_t(STR_OUTER)})
            m_location->InsertEntry(SV::String(std::string_view(mgr->GetString(id))));
}

TlcOverlaySetup::~TlcOverlaySetup() = default;

void TlcOverlaySetup::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    // Kept so that the window gets its own pen back after the two line colours.
    const SV::Pen previous = GetPen();
    using P = SV::T_POINT<short>;
    ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT), 0, SV::PEN_SOLID));
    DrawLine(P(0, 20), P(w, 20));
    DrawLine(P(0, 21), P(0, h));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW), 0, SV::PEN_SOLID));
    // The last visible column is w - 1: a width of 100 puts this line at x = 99.
    DrawLine(P(short(w - 1), 21), P(short(w - 1), h));
    DrawLine(P(1, short(h - 1)), P(short(w - 1), short(h - 1)));
    ChangePen(previous);
}

bool TlcOverlaySetup::Inner() const
{
    // Without a selection the answer is false, the same as for outer.
    return m_location->GetSelectEntryCount() > 0 && m_location->GetSelectEntryPos() == 0;
}

void TlcOverlaySetup::ShowInner(bool inner)
{
    m_location->SelectEntryPos(inner ? 0 : 1);
}

int32_t TlcOverlaySetup::Size() const
{
    return m_size->GetValue();
}

void TlcOverlaySetup::ShowSize(int32_t size)
{
    m_size->SetValue(size);
}
