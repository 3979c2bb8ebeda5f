#include "image/output/print/out_print_setup.h"

#include "base/string_util.h"
#include "framework/extension/ctl_menu_window.h"
#include "gui/numeric_ctl.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/control.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/focus_hdl.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <cmath>

namespace {

SV::ResId Sub(uint16_t id, SV::ResMgr* mgr)
{
    return SV::ResId(id, mgr);
}

// The record of a window built from a resource becomes the context of its
// children; null when the resource holds no such window.
SV::ResMgr* PushContext(SV::Window* parent, SV::Window* window, const SV::ResId& id)
{
    const SV::ResEntry* record = SV::Control::ImplFindRecord(parent, id, SV::RSC_WINDOW);
    SV::ResMgr* mgr = id.GetManager();
    if (!record || !mgr) return nullptr;
    mgr->PushContext(record, static_cast<const SV::Window*>(window));
    return mgr;
}

void PopContext(SV::ResMgr* mgr, SV::Window* window)
{
    if (mgr && SV::ResMgr::IsAlive(mgr)) mgr->PopContext(static_cast<const SV::Window*>(window));
}

void ShowIf(SV::Window* w, bool on)
{
    if (on)
        w->Show();
    else
        w->Hide();
}

} // namespace

// ---- WinImagePrintSize ----

WinImagePrintSize::WinImagePrintSize(SV::Window* parent, const SV::ResId& resource)
    : SV::Window(parent, resource)
{
    SV::ResMgr* mgr = PushContext(parent, this, resource);
    m_auto = new SV::RadioButton(this, Sub(1, resource.GetManager()));
    m_fixed = new SV::RadioButton(this, Sub(2, resource.GetManager()));
    m_field = new SV::MetricField(this, Sub(1, resource.GetManager()));
    PopContext(mgr, this);
    m_field->SetUnit(SV::FUNIT_CUSTOM);
    m_field->SetCustomUnitText(SV::String("%"));
    m_auto->ChangeClickHdl(LINK(this, WinImagePrintSize, ClickHdl));
    m_fixed->ChangeClickHdl(LINK(this, WinImagePrintSize, ClickHdl));
    // The field's watcher first: leaving the field for the fixed size's
    // button goes on to the automatic one before that button could send
    // the focus back into the field.
    m_fieldFocus = std::make_unique<SV::FocusHdl>(*m_field, SV::Link(),
                                                  LINK(this, WinImagePrintSize, NumSizeLoseFocus));
    m_fixedFocus =
        std::make_unique<SV::FocusHdl>(*m_fixed, LINK(this, WinImagePrintSize, FixedSizeGetFocus),
                                       LINK(this, WinImagePrintSize, FixedSizeLoseFocus));
}

WinImagePrintSize::~WinImagePrintSize()
{
    m_fieldFocus.reset();
    m_fixedFocus.reset();
    delete m_field;
    delete m_fixed;
    delete m_auto;
}

int32_t WinImagePrintSize::ClickHdl(SV::RadioButton* button)
{
    if (button == m_fixed) {
        m_fixed->Check(true);
        m_auto->Check(false);
        if (!m_field->IsEnabled()) SV::HideFocusMark(*m_field);
        m_field->Enable();
        m_field->GrabFocus();
    } else if (button == m_auto) {
        m_auto->Check(true);
        m_fixed->Check(false);
        m_field->Disable();
    }
    return 0;
}

int32_t WinImagePrintSize::FixedSizeGetFocus(SV::RadioButton*)
{
    if (m_fixed->IsChecked()) {
        m_field->GrabFocus();
        return 0;
    }
    // The field stands for the button's choice: it shows where the focus is.
    const SV::T_SIZE<short> size = m_field->GetSizePixel();
    SV::ShowFocusMark(*m_field,
                      SV::T_RECTANGLE<short>(
                          SV::T_POINT<short>(2, 2),
                          SV::T_SIZE<short>(short(size.Width() - 18), short(size.Height() - 4))));
    return 0;
}

int32_t WinImagePrintSize::FixedSizeLoseFocus(SV::RadioButton*)
{
    if (!m_fixed->IsChecked()) SV::HideFocusMark(*m_field);
    return 0;
}

int32_t WinImagePrintSize::NumSizeLoseFocus(SV::MetricField*)
{
    if (m_fixed->HasFocus()) m_auto->GrabFocus();
    return 0;
}

void WinImagePrintSize::Enable()
{
    SV::Window::Enable(true);
    m_auto->Enable();
    m_fixed->Enable(m_fixedSizeAllowed);
    m_field->Enable(m_fixed->IsChecked());
}

void WinImagePrintSize::Disable()
{
    SV::Window::Enable(false);
    m_auto->Disable();
    m_fixed->Disable();
    m_field->Disable();
}

void WinImagePrintSize::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    const SV::Pen previous = ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT), 0));
    DrawLine(SV::T_POINT<short>(0, short(h - 1)), SV::T_POINT<short>(short(w - 1), short(h - 1)));
    DrawLine(SV::T_POINT<short>(short(w - 1), short(h - 1)), SV::T_POINT<short>(short(w - 1), 0));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW), 0));
    DrawLine(SV::T_POINT<short>(0, short(h - 2)), SV::T_POINT<short>(0, 0));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(short(w - 2), 0));
    ChangePen(previous);
}

// ---- OutReducedPrintSetup ----

OutReducedPrintSetup::OutReducedPrintSetup(SV::Window* parent, const SV::ResId& resource,
                                           long visibleOptions)
    : ReducedPrintSetup(parent, resource, false), m_mgr(resource.GetManager()),
      m_visibleOptions(visibleOptions)
{
    // The "Parameter" box belongs to the panel's record but stands in the
    // dialog's column beside the "Image" box.
    m_parameter = new SV::CheckBox(parent);
    m_parameter->ImplSetResId(6);
    if (m_mgr)
        if (const SV::ResEntry* record = m_mgr->GetContextOf(static_cast<SV::Window*>(this)))
            if (const SV::ResEntry* box = record->FindChild(SV::RSC_CHECKBOX, 6)) {
                SV::Control::ImplApplyRecord(*m_parameter, *box);
                if (box->HasText()) m_parameter->SetText(SV::String(std::string_view(box->Text())));
            }
    m_text = new SV::FixedText(this, Sub(1, m_mgr));
    m_area = new SV::ListBox(this, Sub(3, m_mgr));
    m_orientation = new SV::ListBox(this, Sub(4, m_mgr));
    m_size = new WinImagePrintSize(this, Sub(1, m_mgr));
    m_overlays = new SV::CheckBox(this, Sub(2, m_mgr));
    m_grayscale = new SV::CheckBox(this, Sub(4, m_mgr));
    m_scales = new SV::CheckBox(this, Sub(5, m_mgr));
    m_overexposed = new SV::CheckBox(this, Sub(7, m_mgr));
    m_invert = new SV::CheckBox(this, Sub(8, m_mgr));
    m_parameter->ChangeClickHdl(LINK(this, OutReducedPrintSetup, CheckHdl));
    if (checkPrint_) checkPrint_->ChangeClickHdl(LINK(this, OutReducedPrintSetup, CheckHdl));
}

OutReducedPrintSetup::~OutReducedPrintSetup()
{
    delete m_invert;
    delete m_overexposed;
    delete m_scales;
    delete m_grayscale;
    delete m_overlays;
    delete m_size;
    delete m_orientation;
    delete m_area;
    delete m_text;
    delete m_parameter;
}

SV::CheckBox* OutReducedPrintSetup::GetCheckPrint(int which)
{
    if (which == 0) return m_parameter;
    if (which == 1) return checkPrint_;
    return nullptr;
}

int32_t OutReducedPrintSetup::CheckHdl(SV::CheckBox*)
{
    if (checkPrint_ && checkPrint_->IsChecked())
        Enable();
    else
        Disable();
    return 0;
}

void OutReducedPrintSetup::SetPrintInfo(ImagePrintParameter* p, bool forActiveWindow,
                                        bool fixedSizeAllowed)
{
    if (!p) {
        m_parameter->Check(false);
        m_parameter->Disable();
        if (checkPrint_) {
            checkPrint_->Check(false);
            checkPrint_->Disable();
        }
        Disable();
        return;
    }
    Show();
    m_parameter->Check(p->GetPrintParameter());
    m_parameter->Enable();
    if (checkPrint_) {
        checkPrint_->Check(forActiveWindow || p->GetPrintImage());
        checkPrint_->Enable();
    }
    m_area->SelectEntryPos(p->GetSelectedArea() ? 1 : 0);
    m_orientation->SelectEntryPos(p->GetLandscape() ? 0 : 1);
    m_overlays->Check(p->GetPrintOverlays());
    m_grayscale->Check(p->GetPrintGradBars());
    m_overexposed->Check(p->GetShowOverexposed());
    m_size->SetFixedSizeAllowed(fixedSizeAllowed);
    if (fixedSizeAllowed) {
        m_size->GetAutoButton()->Check(p->GetDoAutoSize());
        m_size->GetFixedButton()->Check(!p->GetDoAutoSize());
        m_size->GetField()->SetValue(int32_t(std::trunc(p->GetMagnification())));
    } else {
        m_size->GetAutoButton()->Check(true);
        m_size->GetFixedButton()->Check(false);
        m_size->GetFixedButton()->Disable();
        m_size->GetField()->Disable();
    }
    m_scales->Check(p->GetPrintScaleBars());
    m_scales->Show();
    if (checkPrint_ && checkPrint_->IsChecked())
        Enable();
    else
        Disable();
    m_invert->Check(p->GetDoInvert());
    ShowIf(m_overlays, (m_visibleOptions & SHOW_OVERLAYS) != 0);
    ShowIf(m_overexposed, (m_visibleOptions & SHOW_OVEREXPOSED) != 0);
    ShowIf(m_invert, (m_visibleOptions & SHOW_INVERT) != 0);
}

void OutReducedPrintSetup::GetPrintInfo(ImagePrintParameter* p) const
{
    if (!p) return;
    p->SetSelectedArea(m_area->GetSelectEntryPos() == 1);
    p->SetLandscape(m_orientation->GetSelectEntryPos() == 0);
    p->SetDoAutoSize(m_size->GetAutoButton()->IsChecked());
    p->SetMagnification(double(m_size->GetField()->GetValue()));
    p->SetPrintOverlays(m_overlays->IsChecked());
    p->SetPrintGradBars(m_grayscale->IsChecked());
    p->SetPrintScaleBars(m_scales->IsChecked());
    p->SetShowOverexposed(m_overexposed->IsChecked());
    p->SetPrintImage(checkPrint_ && checkPrint_->IsChecked());
    p->SetPrintParameter(m_parameter->IsChecked());
    p->SetDoInvert(m_invert->IsChecked());
}

void OutReducedPrintSetup::Enable()
{
    Hide();
    m_text->Enable();
    m_area->Enable();
    m_orientation->Enable();
    m_size->Enable();
    for (SV::CheckBox* box : {m_overlays, m_grayscale, m_scales, m_overexposed, m_invert})
        box->Enable();
    SV::Window::Show();
}

void OutReducedPrintSetup::Disable()
{
    Hide();
    // The orientation stays available while only the parameter block
    // prints.
    const bool parameter = m_parameter->IsChecked();
    m_text->Enable(parameter);
    m_orientation->Enable(parameter);
    m_area->Disable();
    m_size->Disable();
    for (SV::CheckBox* box : {m_overlays, m_grayscale, m_scales, m_overexposed, m_invert})
        box->Disable();
    SV::Window::Show();
}

// ---- OutPrintSetup ----

OutPrintSetup::OutPrintSetup(SV::Window* parent, const SV::ResId& resource, bool endResource)
    : DlgPanelWindow(parent, resource, false), m_mgr(resource.GetManager())
{
    SetAutoSave(true);
    SV::ResMgr* mgr = PushContext(parent, this, resource);
    m_contextOpen = mgr != nullptr;
    m_bitmap = new SV::FixedBitmap(this, Sub(1, m_mgr));
    m_title = new SV::FixedText(this, Sub(1, m_mgr));
    m_portrait = new SV::RadioButton(this, Sub(1, m_mgr));
    m_landscape = new SV::RadioButton(this, Sub(2, m_mgr));
    m_autoSize = new SV::RadioButton(this, Sub(3, m_mgr));
    m_fixedSize = new SV::RadioButton(this, Sub(4, m_mgr));
    m_field = new SV::MetricField(this, Sub(1, m_mgr));
    m_percent = new SV::FixedText(this, Sub(2, m_mgr));
    m_format = new SV::GroupBox(this, Sub(1, m_mgr));
    m_parameter = new SV::CheckBox(this, Sub(6, m_mgr));
    m_image = new SV::CheckBox(this, Sub(1, m_mgr));
    m_printArea = new SV::CheckBox(this, Sub(9, m_mgr));
    m_overlays = new SV::CheckBox(this, Sub(2, m_mgr));
    m_grayscale = new SV::CheckBox(this, Sub(4, m_mgr));
    m_scales = new SV::CheckBox(this, Sub(5, m_mgr));
    m_overexposed = new SV::CheckBox(this, Sub(7, m_mgr));
    m_invert = new SV::CheckBox(this, Sub(8, m_mgr));
    m_print = new SV::GroupBox(this, Sub(2, m_mgr));
    if (endResource) EndResource();
    m_field->SetUnit(SV::FUNIT_CUSTOM);
    m_field->SetCustomUnitText(SV::String("%"));
    m_autoSize->ChangeClickHdl(LINK(this, OutPrintSetup, ClickAutosize));
    m_fixedSize->ChangeClickHdl(LINK(this, OutPrintSetup, ClickFixedsize));
    m_image->ChangeClickHdl(LINK(this, OutPrintSetup, ClickPrint));
    SV::Window* items[17] = {m_bitmap,      m_title,     m_portrait, m_landscape, m_autoSize,
                             m_fixedSize,   m_field,     m_percent,  m_format,    m_parameter,
                             m_image,       m_printArea, m_overlays, m_grayscale, m_scales,
                             m_overexposed, m_print};
    for (int i = 0; i < 17; ++i)
        m_items[i] = items[i];
}

OutPrintSetup::~OutPrintSetup()
{
    EndResource();
    delete m_invert;
    for (int i = 16; i >= 0; --i)
        delete m_items[i];
}

void OutPrintSetup::EndResource()
{
    if (!m_contextOpen) return;
    m_contextOpen = false;
    PopContext(m_mgr, this);
}

int32_t OutPrintSetup::ClickAutosize(SV::RadioButton*)
{
    m_field->Disable();
    return 0;
}

int32_t OutPrintSetup::ClickFixedsize(SV::RadioButton*)
{
    m_field->Enable();
    m_field->GrabFocus();
    return 0;
}

int32_t OutPrintSetup::ClickPrint(SV::CheckBox* box)
{
    const bool on = box && box->IsChecked();
    for (SV::CheckBox* b : {m_printArea, m_overlays, m_grayscale, m_scales, m_overexposed})
        b->Enable(on);
    return 0;
}

void OutPrintSetup::InitFromPrintInfo(const ImagePrintParameter* p, bool fixedSizeAllowed)
{
    if (!p) {
        SV::Window::Enable(false);
        return;
    }
    SV::Window::Enable(true);
    m_portrait->Check(!p->GetLandscape());
    m_landscape->Check(p->GetLandscape());
    const bool autoSize = p->GetDoAutoSize();
    m_autoSize->Check(autoSize);
    m_fixedSize->Check(!autoSize);
    m_field->Enable(!autoSize);
    m_fixedSize->Enable(fixedSizeAllowed);
    m_field->SetValue(DoubleToLong(p->GetMagnification(), m_field->GetDecimalDigits()));
    m_parameter->Check(p->GetPrintParameter());
    m_image->Check(p->GetPrintImage());
    m_printArea->Check(p->GetSelectedArea());
    m_overlays->Check(p->GetPrintOverlays());
    m_grayscale->Check(p->GetPrintGradBars());
    m_scales->Check(p->GetPrintScaleBars());
    m_overexposed->Check(p->GetShowOverexposed());
    m_invert->Check(p->GetDoInvert());
    const bool image = p->GetPrintImage();
    for (SV::CheckBox* b :
         {m_printArea, m_overlays, m_grayscale, m_scales, m_overexposed, m_invert})
        b->Enable(image);
}

void OutPrintSetup::SaveToPrintInfo(ImagePrintParameter* p)
{
    if (!p) return;
    p->SetLandscape(!m_portrait->IsChecked());
    p->SetDoAutoSize(m_autoSize->IsChecked());
    p->SetMagnification(GdiUtil::GetDoubleValue(*m_field));
    p->SetPrintImage(m_image->IsChecked());
    p->SetSelectedArea(m_printArea->IsChecked());
    p->SetPrintParameter(m_parameter->IsChecked());
    p->SetPrintGradBars(m_grayscale->IsChecked());
    p->SetPrintScaleBars(m_scales->IsChecked());
    p->SetPrintOverlays(m_overlays->IsChecked());
    p->SetShowOverexposed(m_overexposed->IsChecked());
    p->SetDoInvert(m_invert->IsChecked());
}

void OutPrintSetup::AddItems(CtlMenuWindow* window)
{
    if (!window) return;
    const SV::T_POINT<short> at = GetPosPixel();
    for (SV::Window* w : m_items)
        window->AddItem(w, at, SV::T_SIZE<short>(0, 0), 5);
}

void OutPrintSetup::RemoveItems(CtlMenuWindow* window)
{
    if (!window) return;
    for (SV::Window* w : m_items)
        window->RemoveItem(w);
}
