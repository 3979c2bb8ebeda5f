/*
 * Lets the user edit the tips, tip size and line width of one or several arrows at once.
 * SetProperties gathers the arrows, seeds m_style from the first and connects the handlers. These
 * write the user's entries to m_style and mark them in m_changed. GetProperties then copies just
 * the marked values to the arrows it is given, so it belongs after SetProperties and the run of
 * the dialog.
 */
#include "modules/publishing/arrow_dialog.h"

#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/res_mgr.h"

#include <cmath>

SV::T_POINT<short> DlgArrowProperties::lastDlgPos(0, 0);

namespace {

// Integer part floor(x + 0.5), hundredths floor((x - integer part) * 100
// + 0.5): 1.6 is 2 and -40.
void SplitWidth(double x, short& integer, short& hundredths)
{
    // The hundredths are measured from the rounded integer part, so they run from -50 to 50 and
    // mean nothing without it: 2 and -40 add up to 1.6 again.
    integer = short(std::floor(x + 0.5));
    hundredths = short(std::floor((x - integer) * 100 + 0.5));
}

} // namespace

DlgArrowProperties::DlgArrowProperties(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID))
{
    m_tip1 = new SV::TriStateBox(this, SV::ResId(1));
    m_tip2 = new SV::TriStateBox(this, SV::ResId(2));
    m_tipSize = new SV::NumericField(this, SV::ResId(1));
    m_width = new SV::NumericField(this, SV::ResId(2));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_help = new SV::HelpButton(this, SV::ResId(1));
    // An X of 0 stands for no stored position; the dialog then stays where the base class put it.
    if (lastDlgPos.X() != 0) SetPosPixel(lastDlgPos);
}

DlgArrowProperties::~DlgArrowProperties()
{
    // The position has to be read here, while the window still exists. The controls go before the
    // base class destructor takes down their parent.
    lastDlgPos = GetPosPixel();
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_width;
    delete m_tipSize;
    delete m_tip2;
    delete m_tip1;
}

// On false the controls, the handlers and the change mask stay as they were; just the arrow list
// has been emptied.
bool DlgArrowProperties::SetProperties(const OverlayVector& overlays)
{
    m_arrows.clear();
    for (const OverlayPtr& o : overlays)
        if (o && o->IsA(OVRTYPE_ARROW))
            if (auto arrow = std::dynamic_pointer_cast<ArrowOverlay>(o)) m_arrows.push_back(arrow);
    if (m_arrows.empty()) return false;
    const ArrowParameter& first = m_arrows.front()->GetArrowStyle();
    m_style = first;
    // The tips are compared bit by bit: arrows with tips 1 and 3 agree on the first tip and differ
    // in the second, so only the second box becomes undetermined.
    bool sameSize = true, sameWidth = true, sameTip1 = true, sameTip2 = true;
    for (size_t i = 1; i < m_arrows.size(); ++i) {
        const ArrowParameter& s = m_arrows[i]->GetArrowStyle();
        sameSize = sameSize && s.GetTipSize() == first.GetTipSize();
        sameWidth = sameWidth && s.GetLineWidth() == first.GetLineWidth();
        sameTip1 = sameTip1 && (s.GetTips() & 1) == (first.GetTips() & 1);
        sameTip2 = sameTip2 && (s.GetTips() & 2) == (first.GetTips() & 2);
    }
    m_tip1->SetState(!sameTip1               ? SV::STATE_DONTKNOW
                     : (first.GetTips() & 1) ? SV::STATE_CHECK
                                             : SV::STATE_NOCHECK);
    m_tip2->SetState(!sameTip2               ? SV::STATE_DONTKNOW
                     : (first.GetTips() & 2) ? SV::STATE_CHECK
                                             : SV::STATE_NOCHECK);
    m_tipSize->SetDecimalDigits(0);
    m_tipSize->SetValue(first.GetTipSize());
    if (!sameSize) m_tipSize->SetText(SV::String());
    m_width->SetDecimalDigits(1);
    // With one decimal digit the field counts in tenths, so a width of 1.5 is set as 15. A width
    // of 1.25 is shown rounded, as 13 tenths, while m_style keeps 1.25.
    m_width->SetValue(int32_t(std::lround(first.GetLineWidth() * 10)));
    if (!sameWidth) m_width->SetText(SV::String());
    m_tip1->ChangeClickHdl(LINK(this, DlgArrowProperties, TipsChanged));
    m_tip2->ChangeClickHdl(LINK(this, DlgArrowProperties, TipsChanged));
    m_tipSize->ChangeModifyHdl(LINK(this, DlgArrowProperties, TipSizeChanged));
    m_width->ChangeModifyHdl(LINK(this, DlgArrowProperties, LineWidthChanged));
    m_ok->ChangeClickHdl(LINK(this, DlgArrowProperties, Ok));
    // Cleared last, so a new selection starts with nothing marked even if handlers from an earlier
    // call ran while the fields were filled.
    m_changed = 0;
    return true;
}

int32_t DlgArrowProperties::TipsChanged(SV::TriStateBox* box)
{
    const uint16_t bit = box == m_tip1 ? CHANGED_TIP1 : CHANGED_TIP2;
    const short tip = box == m_tip1 ? 1 : 2;
    if (!box) return 0;
    // Going back to undetermined withdraws the mark, and the arrows keep their own tips. The bit
    // left in m_style does no harm, as GetProperties ignores unmarked values.
    if (box->GetState() == SV::STATE_DONTKNOW) {
        m_changed = uint16_t(m_changed & ~bit);
        return 0;
    }
    m_changed |= bit;
    if (box->GetState() == SV::STATE_CHECK)
        m_style.AddTips(tip);
    else
        m_style.ClearTips(tip);
    return 0;
}

int32_t DlgArrowProperties::TipSizeChanged(SV::NumericField* field)
{
    m_changed |= CHANGED_TIPSIZE;
    if (field) m_style.SetTipSize(short(field->GetValue()));
    return 0;
}

int32_t DlgArrowProperties::LineWidthChanged(SV::NumericField* field)
{
    m_changed |= CHANGED_WIDTH;
    // The field delivers tenths: 25 becomes a width of 2.5.
    if (field) m_style.SetLineWidth(double(field->GetValue()) / 10.0);
    return 0;
}

// Ends the dialog with the result 1 and changes no arrow; that is left to GetProperties.
int32_t DlgArrowProperties::Ok(SV::OKButton*)
{
    EndDialog(1);
    return 0;
}

bool DlgArrowProperties::GetProperties(const OverlayVector& overlays)
{
    for (const OverlayPtr& o : overlays) {
        auto arrow = std::dynamic_pointer_cast<ArrowOverlay>(o);
        if (!arrow) continue;
        ArrowParameter& s = arrow->GetArrowStyle();
        short tips = s.GetTips();
        // Replaces one bit and keeps the other: an arrow with tips 3 whose first tip was switched
        // off gets (3 & ~1) | 0 = 2.
        if (m_changed & CHANGED_TIP1) tips = short((tips & ~1) | (m_style.GetTips() & 1));
        if (m_changed & CHANGED_TIP2) tips = short((tips & ~2) | (m_style.GetTips() & 2));
        // The arrow's own copy of the style changes, not one it shares.
        ArrowParameter changed(s);
        changed.SetTips(tips);
        if (m_changed & CHANGED_TIPSIZE) changed.SetTipSize(m_style.GetTipSize());
        if (m_changed & CHANGED_WIDTH) {
            short integer = 0, hundredths = 0;
            SplitWidth(m_style.GetLineWidth(), integer, hundredths);
            // Both parts must be written together, since the integer part may be rounded up and
            // need negative hundredths.
            changed.SetLineWidthInteger(integer);
            changed.SetLineWidthHundrets(hundredths);
        }
        arrow->SetArrowStyle(changed);
    }
    return true;
}
