/*
 * Ties a histogram view, a curve list, number fields, check boxes and a gamma slider to one set of
 * display settings, displayData. The handlers of markers, fields, boxes, list and slider write the
 * new value there, set cmdId and call UpdateChanges, which first notifies the owner and then
 * refreshes the controls that depend on the change. New settings enter through SetGrayScaleData
 * and UpdatePanel, which refill the panel with filling set. The nested view turns presses and
 * moves into marker positions, which come back through TransferWinHdl.
 */
#include "image/output/display/gray_scale_transfer_window.h"

#include "base/string_util.h"
#include "framework/extension/ctl_menu_window.h"
#include "gui/numeric_ctl.h"
#include "gui/x_pointer.h"
#include "image/display/gray_scale_data.h"
#include "image/display/histogram.h"
#include "platform/sv/window_record_scope.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/control.h"
#include "platform/sv/events.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/international.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/scroll_bar.h"

#include <algorithm>
#include <cstdlib>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

constexpr long kNear = 4;

SV::ResId Child(const SV::ResId& parent, uint16_t id)
{
    return SV::ResId(id, parent.GetManager());
}

SV::Pointer SharedPointer(int kind)
{
    return XPointer::GetPointer(XPOINTER(kind));
}

} // namespace

// ---------------------------------------------------------------- view

GrayScaleTransferWindow::TransferView::TransferView(GrayScaleTransferWindow* owner,
                                                    const SV::ResId& resId)
    : TransferWin(owner, resId), m_owner(owner)
{
}

GrayScaleTransferWindow::TransferView::~TransferView() = default;

// Shows in advance what a press at x would grab: pointer 3 for one marker, 6 for both together.
// Close markers keep a small middle zone for moving both: with markers at 100 and 106, x = 103
// gives 6, while x = 101 is 5 away from the upper one and gives 3.
void GrayScaleTransferWindow::TransferView::SetIdlePointer(long x)
{
    const long dl = std::labs(x - lowerX), du = std::labs(x - upperX);
    if (dl <= kNear) {
        const bool both = du <= kNear && std::labs(lowerX + upperX - 2 * x) <= kNear;
        SetPointer(SharedPointer(both ? 6 : 3));
    } else if (du <= kNear) {
        SetPointer(SharedPointer(3));
    } else if (x > lowerX && x < upperX) {
        SetPointer(SharedPointer(6));
    } else {
        SetPointer(SV::Pointer());
    }
}

// Stores in dragMode what the drag moves: 1 for the lower marker, 2 for the upper, 3 for both.
// MoveMarker takes these same values, unlike the dragMode of HistoWin's own handlers, where 2
// means both.
void GrayScaleTransferWindow::TransferView::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!IsEnabled() || dragMode != 0) return;
    if (event.IsRight()) {
        m_owner->HistoBackMenu(OutputToScreenPixel(event.GetPosPixel()));
        return;
    }
    if (event.GetClicks() >= 2) {
        m_owner->ShowHistogram();
        return;
    }
    const long x = event.GetPosPixel().X();
    const long dl = std::labs(x - lowerX), du = std::labs(x - upperX);
    SRect r(0, 0, short(std::max<long>(winWidth - 1, 0)), short(std::max<long>(winHeight - 1, 0)));
    // Keeps the distances from the press to the markers and confines the pointer so that neither
    // marker leaves the window. In a window 256 wide with markers at 50 and 150, a press at 80
    // gives offsets 30 and 70 and a pointer range of 30..185.
    auto both = [&] {
        dragMode = 3;
        lowerOffset = x - lowerX;
        upperOffset = upperX - x;
        r.Left() = short(r.Left() + lowerOffset);
        r.Right() = short(r.Right() - upperOffset);
    };
    // The order of the tests settles close calls: near the middle both markers move, otherwise the
    // nearer one, and on equal distance the upper one. With both at column 100, a press at 97
    // takes the upper.
    if (dl <= kNear && du <= kNear && std::labs(lowerX + upperX - 2 * x) <= kNear) {
        both();
    } else if (dl < du && dl <= kNear) {
        dragMode = 1;
        r.Right() = short(upperX - 1);
    } else if (du > kNear) {
        if (lowerX < x && x < upperX)
            both();
        else
            return;
    } else {
        dragMode = 2;
        r.Left() = short(lowerX + 1);
    }
    Confine(r);
}

void GrayScaleTransferWindow::TransferView::MouseMove(const SV::MouseEvent& event)
{
    if (!IsEnabled()) return;
    const long x = event.GetPosPixel().X();
    if (dragMode != 0)
        MoveMarker(static_cast<unsigned short>(dragMode), int(x));
    else
        SetIdlePointer(x);
}

// The release of any button ends the drag. dragMode has to be cleared, since MouseButtonDown
// refuses presses while it is set and SetRange may hold the markers in place.
void GrayScaleTransferWindow::TransferView::MouseButtonUp(const SV::MouseEvent& event)
{
    if (!IsEnabled()) return;
    Release();
    dragMode = 0;
    SetIdlePointer(event.GetPosPixel().X());
}

// ---------------------------------------------------------------- window

GrayScaleTransferWindow::GrayScaleTransferWindow(SV::Window* parent, const SV::ResId& resId)
    : SV::Window(parent, resId)
{
    {
        // A child's number is unique only together with its type: 10 names the lower field, the
        // dots, the auto box and the range group.
        SV::WindowRecordScope scope(parent, this, resId);
        titleText = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        transferView = std::make_unique<TransferView>(this, Child(resId, 1));
        curveList = std::make_unique<SV::ListBox>(this, Child(resId, 1));
        lowerField = std::make_unique<NumericField2>(this, Child(resId, 10));
        rangeDots = std::make_unique<SV::FixedText>(this, Child(resId, 10));
        upperField = std::make_unique<NumericField2>(this, Child(resId, 11));
        autoCheck = std::make_unique<SV::CheckBox>(this, Child(resId, 10));
        autoLevelField = std::make_unique<NumericField2>(this, Child(resId, 12));
        fullCheck = std::make_unique<SV::CheckBox>(this, Child(resId, 11));
        rangeGroup = std::make_unique<SV::GroupBox>(this, Child(resId, 10));
        gammaField = std::make_unique<NumericField2>(this, Child(resId, 20));
        gammaGroup = std::make_unique<SV::GroupBox>(this, Child(resId, 20));
    }
    // The slider fills the gamma group left of the field.
    gammaSlider = std::make_unique<SV::ScrollBar>(this, SV::WB_HORZ | SV::WB_DRAG);
    // Needs the gamma group and field in place, as the slider is fitted by their positions, with
    // gaps of 6 pixels and a width of at least 20. A group at 10 and a field at 120 give a slider
    // at 16, 98 wide.
    const SPoint groupPos = gammaGroup->GetPosPixel();
    const SPoint fieldPos = gammaField->GetPosPixel();
    const short sliderLeft = short(groupPos.X() + 6);
    gammaSlider->SetPosSizePixel(SPoint(sliderLeft, fieldPos.Y()),
                                 SSize(short(std::max(fieldPos.X() - 6 - sliderLeft, 20)),
                                       gammaField->GetSizePixel().Height()));
    gammaSlider->Show();

    histoMenu = std::make_unique<SV::PopupMenu>();
    histoMenu->InsertItem(1, SV::String("Full"));
    histoMenu->InsertItem(2, SV::String("Reduce"));
    histoMenu->InsertItem(3, SV::String("Enlarge"));
    histoMenu->InsertItem(4, SV::String("Enlarge All"));

    transferView->ChangeRangeHdl(LINK(this, GrayScaleTransferWindow, TransferWinHdl));
    histoMenu->ChangeSelectHdl(LINK(this, GrayScaleTransferWindow, HistoSelectHdl));
    curveList->ChangeSelectHdl(LINK(this, GrayScaleTransferWindow, CurveSelectHdl));
    autoCheck->ChangeClickHdl(LINK(this, GrayScaleTransferWindow, RangeHdl));
    fullCheck->ChangeClickHdl(LINK(this, GrayScaleTransferWindow, RangeHdl));
    for (NumericField2* f :
         {lowerField.get(), upperField.get(), autoLevelField.get(), gammaField.get()})
        f->ChangeModifyHdl(LINK(this, GrayScaleTransferWindow, NumericModifyHdl));
    gammaSlider->SetScrollHdl(LINK(this, GrayScaleTransferWindow, GammaScrollHdl));

    autoLevelField->SetMin(0);
    autoLevelField->SetMax(10);
    autoLevelField->SetFirst(0);
    autoLevelField->SetLast(10);
    // Levels are shown without thousands separators.
    SV::International intl = lowerField->GetInternational();
    intl.ChangeNumThousandSep(0);
    for (NumericField2* f :
         {lowerField.get(), upperField.get(), autoLevelField.get(), gammaField.get()}) {
        f->SetUseThousandSep(false);
        f->SetInternational(intl);
    }
}

GrayScaleTransferWindow::~GrayScaleTransferWindow() = default;

// Returns the link it replaces, so a caller can put it back. The receiver must read GetCmdId
// during the call, because UpdateChanges resets the id afterwards.
SV::Link GrayScaleTransferWindow::ChangeModifyHdl(const SV::Link& link)
{
    SV::Link previous = modifyLink;
    modifyLink = link;
    return previous;
}

// Copies the settings but keeps only a pointer to the data, which UpdateColors reads again on each
// refill, so the data must stay alive while it is set here. Null brings default settings and a
// disabled window.
void GrayScaleTransferWindow::SetGrayScaleData(const GrayScaleData* data)
{
    grayScaleData = data;
    if (data) {
        displayData = data->GetDisplayData();
        Enable();
    } else {
        displayData = ImageDisplayData();
        Disable();
    }
    UpdatePanel();
}

void GrayScaleTransferWindow::UpdatePanel()
{
    filling = true;
    const Histogram* h = displayData.GetHistogram();
    // With 4096 levels both fields get the limits 0 and 4095. The limits are set before the
    // values, so a value is not measured against those of earlier data.
    const long n = h ? std::max<long>(h->GetLevels(), 1) : 0;
    lowerField->SetMin(0);
    lowerField->SetMax(h ? int32_t(n - 1) : 0);
    upperField->SetMin(0);
    upperField->SetMax(h ? int32_t(n - 1) : 1);
    for (NumericField2* f : {lowerField.get(), upperField.get()}) {
        f->SetFirst(f->GetMin());
        f->SetLast(f->GetMax());
    }
    lowerField->SetValue(displayData.GetLowerLevel());
    upperField->SetValue(displayData.GetUpperLevel());
    autoCheck->Check(displayData.IsAutoRange());
    autoLevelField->SetValue(displayData.GetAutoContrast());
    fullCheck->Check(displayData.IsFullRange());

    // The histogram goes first, because SetRange clamps to its number of levels and falls back to
    // -1 and 0 without one.
    transferView->SetHistogram(h, displayData.GetHistoScale(), false);
    transferView->SetRange(displayData.GetLowerLevel(), displayData.GetUpperLevel());

    curveList->Clear();
    // CurveSelectHdl uses the list position as the curve index, which relies on the filled slots
    // coming before the empty ones.
    for (short i = 0; i < 4; ++i) {
        const TransferFunction& c = displayData.GetTransferFunction(i);
        if (c) curveList->InsertEntry(c.GetName());
    }
    const short active = displayData.GetActiveTransferIndex();
    if (active >= 0 && active < short(curveList->GetEntryCount()))
        curveList->SelectEntryPos(uint16_t(active));
    UpdateGamma(displayData.GetActiveTransferFunction());
    UpdateColors();
    pendingChanges = 0;
    filling = false;
}

// The bits add up in pendingChanges until UpdatePanel clears them, so the view and gamma parts,
// once touched, are refreshed by later calls too. Callers set cmdId beforehand, as the owner reads
// it during the notification.
void GrayScaleTransferWindow::UpdateChanges(unsigned bits)
{
    pendingChanges |= bits;
    if ((pendingChanges & CHANGE_NOTIFY) && modifyLink.IsSet()) modifyLink.Call(&displayData);
    const bool wasFilling = filling;
    filling = true;
    if (bits & (CHANGE_FIELDS | CHANGE_MARKERS)) {
        lowerField->SetValue(displayData.GetLowerLevel());
        upperField->SetValue(displayData.GetUpperLevel());
        autoCheck->Check(displayData.IsAutoRange());
        fullCheck->Check(displayData.IsFullRange());
        autoLevelField->SetValue(displayData.GetAutoContrast());
    }
    // CHANGE_MARKERS alone does not send the range to the view, which is where it came from. If
    // the owner answered the notification with UpdatePanel, pendingChanges is 0 by now, and this
    // update and the gamma one are skipped as already done.
    if (pendingChanges & CHANGE_FIELDS)
        transferView->SetRange(displayData.GetLowerLevel(), displayData.GetUpperLevel());
    if (pendingChanges & (CHANGE_GAMMA | CHANGE_CURVE))
        UpdateGamma(displayData.GetActiveTransferFunction());
    filling = wasFilling;
    cmdId = CMD_NONE;
}

void GrayScaleTransferWindow::UpdateGamma(const TransferFunction& curve)
{
    if (curve && curve.HasGamma()) {
        gammaSlider->Enable();
        gammaField->Enable();
        double lo = 0.0, hi = 0.0;
        // The field holds whole numbers with d implied decimals: with two digits a gamma of 1.25
        // is held as 125. Limits and value are therefore scaled by the same d that sets the
        // digits.
        const int d = curve.GetGammaRange(lo, hi);
        gammaField->SetDecimalDigits(uint16_t(std::max(d, 0)));
        gammaField->SetMin(::DoubleToLong(lo, d));
        gammaField->SetMax(::DoubleToLong(hi, d));
        gammaField->SetFirst(gammaField->GetMin());
        gammaField->SetLast(gammaField->GetMax());
        const SV::T_RANGE<short> range = curve.GetLevelRange();
        gammaSlider->SetRange(SV::T_RANGE<int32_t>(range.Min(), range.Max()));
        gammaField->SetValue(::DoubleToLong(curve.GetGamma(), d));
        gammaSlider->SetThumbPos(curve.GetGammaLevel());
    } else {
        gammaSlider->Disable();
        gammaField->Disable();
        gammaField->SetText(SV::String("..."));
    }
    transferView->SetCurve(curve);
}

void GrayScaleTransferWindow::UpdateColors()
{
    SV::Bitmap bar;
    if (grayScaleData) {
        bar = grayScaleData->BuildColorBar(false);
    } else {
        const SV::Palette palette = displayData.BuildPalette(
            true, ImageDisplayData::OverflowColor(), ImageDisplayData::UnderflowColor());
        bar = SV::Bitmap(SSize(256, 1), 8, &palette);
        for (short x = 0; x < 256; ++x)
            bar.SetPixelIndex(x, 0, uint8_t(x));
    }
    transferView->SetColorBitmap(bar);
}

long GrayScaleTransferWindow::HistoGetMaxVal() const
{
    const Histogram* h = displayData.GetHistogram();
    return h && h->IsValid() ? long(std::max<int64_t>(HistoWin::MaxCount(*h), 1)) : 1;
}

bool GrayScaleTransferWindow::HistoCanReduce() const
{
    return displayData.GetHistoScale() > 1;
}

// (s + m) / 2s is the bar limit buildHistoBitmap would compute for the doubled scale; enlarging is
// possible while that limit exceeds the view's height in pixels. With a peak of 10000 and a height
// of 200, scale 16 gives 313 and may grow, while scale 32 gives 156 and may not. SetHistogram cuts
// scales above 0x8000, hence the first test.
bool GrayScaleTransferWindow::HistoCanEnlarge() const
{
    const long s = displayData.GetHistoScale();
    if (s >= 0x8000) return false;
    const long m = HistoGetMaxVal();
    return (s + m) / (2 * std::max<long>(s, 1)) > transferView->GetOutputSizePixel().Height();
}

void GrayScaleTransferWindow::HistoBackMenu(const SPoint& screenPoint)
{
    histoMenu->EnableItem(3, HistoCanEnlarge());
    histoMenu->EnableItem(4, HistoCanEnlarge());
    histoMenu->EnableItem(1, HistoCanReduce());
    histoMenu->EnableItem(2, HistoCanReduce());
    histoMenu->Execute(screenPoint);
}

void GrayScaleTransferWindow::ShowHistogram()
{
    cmdId = CMD_SHOW_HISTOGRAM;
    UpdateChanges(CHANGE_NOTIFY);
}

// Changes the bar scale in displayData and in the view without notifying the owner. An unknown
// item returns 0 and leaves the scale alone.
long GrayScaleTransferWindow::SelectHistoItem(unsigned short item)
{
    int s = displayData.GetHistoScale();
    switch (item) {
    case 1:
        s = 1;
        break;
    case 2:
        if (s > 1) s /= 2;
        break;
    case 3:
        if (HistoCanEnlarge()) s *= 2;
        break;
    case 4:
        // HistoCanEnlarge reads the scale from displayData, so each doubling must be stored there
        // or the loop would not end. A peak of 10000 and a height of 200 take it from 1 to 32.
        while (HistoCanEnlarge()) {
            displayData.SetHistoScale(displayData.GetHistoScale() * 2);
        }
        s = displayData.GetHistoScale();
        break;
    default:
        return 0;
    }
    displayData.SetHistoScale(s);
    transferView->SetHistogram(displayData.GetHistogram(), s, false);
    return 1;
}

int32_t GrayScaleTransferWindow::HistoSelectHdl(SV::Menu* menu)
{
    return menu ? int32_t(SelectHistoItem(menu->GetCurItemId())) : 0;
}

// RemoveItems must list the same children as this method, or some would stay with the menu window.
void GrayScaleTransferWindow::AddItems(CtlMenuWindow* menuWindow, const SPoint& position)
{
    if (!menuWindow) return;
    for (SV::Window* w :
         {static_cast<SV::Window*>(transferView.get()), static_cast<SV::Window*>(curveList.get()),
          static_cast<SV::Window*>(autoCheck.get()), static_cast<SV::Window*>(fullCheck.get()),
          static_cast<SV::Window*>(upperField.get()), static_cast<SV::Window*>(rangeDots.get()),
          static_cast<SV::Window*>(lowerField.get()),
          static_cast<SV::Window*>(autoLevelField.get()),
          static_cast<SV::Window*>(gammaField.get()), static_cast<SV::Window*>(gammaSlider.get())})
        menuWindow->AddItem(w, position, SSize(), 5);
}

void GrayScaleTransferWindow::RemoveItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    for (SV::Window* w :
         {static_cast<SV::Window*>(transferView.get()), static_cast<SV::Window*>(curveList.get()),
          static_cast<SV::Window*>(autoCheck.get()), static_cast<SV::Window*>(fullCheck.get()),
          static_cast<SV::Window*>(upperField.get()), static_cast<SV::Window*>(rangeDots.get()),
          static_cast<SV::Window*>(lowerField.get()),
          static_cast<SV::Window*>(autoLevelField.get()),
          static_cast<SV::Window*>(gammaField.get()), static_cast<SV::Window*>(gammaSlider.get())})
        menuWindow->RemoveItem(w);
}

// ---------------------------------------------------------------- handlers

int32_t GrayScaleTransferWindow::TransferWinHdl(TransferWin* window)
{
    // Reached from changeRange at each marker step. It needs no test of filling, because SetRange
    // and SetHistogram do not call the range link.
    if (!window) return 1;
    displayData.SetLowerLevel(int32_t(window->GetLowerLevel()));
    displayData.SetUpperLevel(int32_t(window->GetUpperLevel()));
    cmdId = CMD_RANGE;
    UpdateChanges(CHANGE_NOTIFY | CHANGE_MARKERS);
    return 1;
}

// A click sets its mode whether the box was on or off. UpdateChanges then checks both boxes from
// displayData, so they follow the settings and not the click.
int32_t GrayScaleTransferWindow::RangeHdl(SV::CheckBox* box)
{
    if (filling) return 1;
    if (box == autoCheck.get()) {
        displayData.SetAutoRange();
        cmdId = CMD_AUTO_RANGE;
    } else {
        displayData.SetFullRange();
        cmdId = CMD_FULL_RANGE;
    }
    UpdateChanges(CHANGE_NOTIFY | CHANGE_FIELDS);
    return 1;
}

int32_t GrayScaleTransferWindow::NumericModifyHdl(SV::NumericField* field)
{
    if (filling || !field) return 1;
    const int32_t value = field->GetValue();
    if (field == lowerField.get()) {
        displayData.SetLowerLevel(value);
        cmdId = CMD_RANGE;
        UpdateChanges(CHANGE_NOTIFY | CHANGE_FIELDS);
    } else if (field == upperField.get()) {
        displayData.SetUpperLevel(value);
        cmdId = CMD_RANGE;
        UpdateChanges(CHANGE_NOTIFY | CHANGE_FIELDS);
    } else if (field == autoLevelField.get()) {
        displayData.SetAutoContrast(short(value));
        displayData.SetAutoRange();
        cmdId = CMD_AUTO_RANGE;
        UpdateChanges(CHANGE_NOTIFY | CHANGE_FIELDS);
    } else if (field == gammaField.get()) {
        // Reverses the scaling of UpdateGamma, so 125 with two digits becomes 1.25. UpdateGamma
        // then moves the slider to the curve's new level.
        const double g = ::LongToDouble(value, field->GetDecimalDigits());
        displayData.SetGamma(g);
        if (displayData.GetActiveTransferFunction())
            displayData.GetActiveTransferFunction().SetGamma(g);
        cmdId = CMD_GAMMA;
        UpdateChanges(CHANGE_NOTIFY | CHANGE_GAMMA);
    }
    return 1;
}

int32_t GrayScaleTransferWindow::CurveSelectHdl(SV::ListBox* list)
{
    if (filling || !list || list->GetSelectEntryCount() == 0) return 1;
    const short position = short(list->GetSelectEntryPos());
    if (position == displayData.GetActiveTransferIndex()) return 1;
    displayData.SetActiveTransferIndex(position);
    cmdId = CMD_CURVE;
    UpdateChanges(CHANGE_NOTIFY | CHANGE_CURVE);
    return 1;
}

int32_t GrayScaleTransferWindow::GammaScrollHdl(SV::ScrollBar* slider)
{
    if (filling || !slider) return 1;
    // Taken by reference, because the new level must land in the curve that displayData holds.
    TransferFunction& curve = displayData.GetActiveTransferFunction();
    if (curve) curve.SetGammaLevel(short(slider->GetThumbPos()));
    cmdId = CMD_GAMMA;
    UpdateChanges(CHANGE_NOTIFY | CHANGE_GAMMA);
    return 1;
}
