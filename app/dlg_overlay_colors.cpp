/*
 * Edits the colours of shared pens and arranges the dialog's lines to suit what the studies offer.
 * EditOverlayColors() first checks for profiles, which fixes the number of lines, then has
 * InitColorLines() fill and place them before the dialog runs. kLines ties each line to a pen, and
 * the pen accessors pass colours to and from XPen, which the whole program shares. After
 * confirmation the extensions are told and the evaluations redrawn.
 */
#include "app/dlg_overlay_colors.h"

#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_pen.h"
#include "platform/sv/res_mgr.h"

namespace {

struct Line
{
    // Pen number, cast to XPEN when the colour is read or written.
    short pen;
    const char* label;
};
// Lines 0 to 3 always, 4 to 7 with profile colours.
const Line kLines[8] = {
    {10, "inactive"}, {9, "active"},  {11, "selected"}, {12, "editing"},
    {13, "first"},    {14, "second"}, {15, "third"},    {16, "fourth"},
};

// Pixels left free above the first row and below the last.
constexpr short kMargin = 15;

void MoveTo(SV::Window& w, short x, short y)
{
    w.SetPosPixel(SV::T_POINT<short>(x, y));
}

} // namespace

DlgOverlayColors::DlgOverlayColors(SV::Window* parent, bool profileColors)
    : DlgColors(parent, SV::String("Overlay Colors"), profileColors ? 8 : 4, RID_DLG_OVERLAYCOLORS,
                false),
      m_profileColors(profileColors), m_imageGroup(this, SV::ResId(2)),
      m_profileGroup(this, SV::ResId(3)), m_peakGroup(this, SV::ResId(4))
{
    FreeResource();
}

DlgOverlayColors::~DlgOverlayColors() = default;

SV::Color DlgOverlayColors::GetLogicPenColor(short pen)
{
    return XPen::GetColor(static_cast<XPEN>(pen));
}

void DlgOverlayColors::SetLogicPenColor(short pen, const SV::Color& color)
{
    XPen::SetColor(static_cast<XPEN>(pen), color);
    // The copy goes one way: GetLogicPenColor() reads just the pen asked for, so pens 1 and 2
    // follow 9 and 11 but never feed back.
    if (pen == XPEN_BLUE_9) XPen::SetColor(XPEN_BLUE_1, color);
    if (pen == XPEN_MAGENTA_11) XPen::SetColor(XPEN_MAGENTA_2, color);
}

void DlgOverlayColors::InitColorLines()
{
    // Must match the count the constructor gives to DlgColors, since the index addresses both
    // kLines and the dialog's lines.
    const int count = m_profileColors ? 8 : 4;
    for (int i = 0; i < count; ++i)
        InitOneColorLine(i, kLines[i].pen, SV::String(kLines[i].label));
    // The first line supplies all measurements for the layout; without it nothing can be placed.
    OneColorLine* first = GetColorLine(0);
    if (!first) return;

    // Top to bottom: the image group with inactive, active and selected,
    // then (with profile colours) the profile group with first to fourth,
    // and editing last.
    std::vector<SV::Window*> order;
    order.push_back(&m_imageGroup);
    for (int i = 0; i < 3; ++i)
        order.push_back(GetColorLine(i));
    if (m_profileColors) {
        m_profileGroup.SetText("Multi selection of profiles");
        order.push_back(&m_profileGroup);
        for (int i = 4; i < 8; ++i)
            order.push_back(GetColorLine(i));
    } else {
        m_profileGroup.Hide();
    }
    order.push_back(GetColorLine(3));
    m_peakGroup.Hide();

    const short height = first->GetSizePixel().Height();
    // Rows are one and a half line heights apart: a height of 20 gives a step of 30.
    const short step = short(height * 3 / 2);
    const short labelX = first->GetPosPixel().X();
    const short listX = first->GetListBox().GetPosPixel().X();
    const short listDy = short(first->GetListBox().GetPosPixel().Y() - first->GetPosPixel().Y());
    const short groupX = m_imageGroup.GetPosPixel().X();
    short y = kMargin;
    for (SV::Window* w : order) {
        // A colour line's list box is a separate window and is moved along at its original offset;
        // a group text moves alone.
        if (auto* line = dynamic_cast<OneColorLine*>(w)) {
            MoveTo(*line, labelX, y);
            MoveTo(line->GetListBox(), listX, short(y + listDy));
        } else {
            MoveTo(*w, groupX, y);
        }
        y = short(y + step);
    }
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // y is already one step past the last row. With height 20 and five rows it ends at 165, so the
    // dialog becomes 165 - 30 + 20 + 15 = 170 high.
    SetOutputSizePixel(SV::T_SIZE<short>(size.Width(), short(y - step + height + kMargin)));
}

bool StudiesHaveProfiles(const XApp& app)
{
    // No study list counts as no profiles; the search ends at the first study that has the
    // document.
    if (const StudyList* studies = app.GetStudyList())
        for (const Study* study : *studies)
            if (study && study->SearchDocByName(SV::String("1D Profile"))) return true;
    return false;
}

bool EditOverlayColors(XApp& app, SV::Window* parent)
{
    DlgOverlayColors dialog(parent, StudiesHaveProfiles(app));
    dialog.InitColorLines();
    GdiUtil::CenterOnParent(dialog);
    if (dialog.Execute() != 1) return false;
    app.MsgToAll(0, MSG_COLORS_CHANGED, 0, nullptr);
    // The list may hold null entries, which are skipped.
    for (XData* data : app.GetXDataList())
        if (data) data->InvalidateAll();
    return true;
}
