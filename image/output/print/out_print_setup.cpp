/*
 * Shows the print settings of an image evaluation as dialog controls and writes the user's choices
 * back. Field tables tie controls to getters and setters of ImagePrintParameter: filling a panel
 * copies settings into the controls, taking copies them back. What the tables cannot express, such
 * as which controls are available for which choice, is done by click handlers and by the filling
 * methods. The compact panel embeds the framed size choice and leaves that part's enabling to it.
 * Both panels accept null settings: they then switch themselves off when filled and write nothing
 * when read.
 */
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
    // The numbers select a control within its own type, so a radio button and the metric field can
    // both be 1.
    m_controls.OpenRecord(parent, resource);
    m_auto = m_controls.Add<SV::RadioButton>(1);
    m_fixed = m_controls.Add<SV::RadioButton>(2);
    m_field = m_controls.Add<SV::MetricField>(1);
    m_controls.EndRecord();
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

// The focus watchers go before the controls they watch.
WinImagePrintSize::~WinImagePrintSize() = default;

// Sets both buttons itself, so exactly one is checked after a click on either; any other sender
// changes nothing. Choosing the fixed size also opens the field and moves the focus there for
// typing.
int32_t WinImagePrintSize::ClickHdl(SV::RadioButton* button)
{
    if (button == m_fixed) {
        m_fixed->Check(true);
        m_auto->Check(false);
        // A disabled field may still carry the focus mark from FixedSizeGetFocus. It has to go
        // here, because the button is now checked and FixedSizeLoseFocus removes the mark only for
        // an unchecked one.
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

// With the fixed size chosen, the button passes the focus straight on to the field. Otherwise the
// field is not open for input, and only a mark is drawn in it while the button keeps the focus.
int32_t WinImagePrintSize::FixedSizeGetFocus(SV::RadioButton*)
{
    if (m_fixed->IsChecked()) {
        m_field->GrabFocus();
        return 0;
    }
    // The field stands for the button's choice: it shows where the focus is.
    const SV::T_SIZE<short> size = m_field->GetSizePixel();
    // The mark starts 2 pixels in from the top left and is 18 narrower and 4 lower than the field:
    // a field of 60 by 20 gets a mark of 42 by 16.
    SV::ShowFocusMark(*m_field,
                      SV::T_RECTANGLE<short>(
                          SV::T_POINT<short>(2, 2),
                          SV::T_SIZE<short>(short(size.Width() - 18), short(size.Height() - 4))));
    return 0;
}

// Counterpart of the mark drawn in FixedSizeGetFocus; when the fixed size is checked the focus
// went to the field and no mark was drawn.
int32_t WinImagePrintSize::FixedSizeLoseFocus(SV::RadioButton*)
{
    if (!m_fixed->IsChecked()) SV::HideFocusMark(*m_field);
    return 0;
}

// Stepping back from the field lands on the fixed size's button, which would return the focus to
// the field at once. Handing it on to the automatic button lets the keyboard leave the field; a
// focus that went anywhere else is left alone.
int32_t WinImagePrintSize::NumSizeLoseFocus(SV::MetricField*)
{
    if (m_fixed->HasFocus()) m_auto->GrabFocus();
    return 0;
}

// Restores availability from the current choice: the fixed button follows the allowed flag, the
// field follows the fixed button's check. SetFixedSizeAllowed only stores the flag, so it must be
// called before this to have an effect.
void WinImagePrintSize::Enable()
{
    // The base class must be named, since the Enable() without arguments declared here hides the
    // window's own switch.
    SV::Window::Enable(true);
    m_auto->Enable();
    m_fixed->Enable(m_fixedSizeAllowed);
    m_field->Enable(m_fixed->IsChecked());
}

// Leaves the checks as they are, so that a later Enable() can derive the field's state from them
// again.
void WinImagePrintSize::Disable()
{
    SV::Window::Enable(false);
    m_auto->Disable();
    m_fixed->Disable();
    m_field->Disable();
}

// Draws a sunken frame: light lines at the bottom and right, shadow lines at the left and top. The
// shadow lines stop one pixel short so as not to cover the light ones: at 100 by 30 the light runs
// through (0, 29), (99, 29) and (99, 0), the shadow through (0, 28), (0, 0) and (98, 0).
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
    // The window's earlier pen is put back, so that later drawing does not inherit the shadow
    // colour.
    ChangePen(previous);
}

// ---- OutReducedPrintSetup ----

OutReducedPrintSetup::OutReducedPrintSetup(SV::Window* parent, const SV::ResId& resource,
                                           long visibleOptions)
    : ReducedPrintSetup(parent, resource, false), m_visibleOptions(visibleOptions)
{
    // The "Parameter" box belongs to the panel's record but stands in the
    // dialog's column beside the "Image" box.
    m_parameter = Controls().AddCheckBoxIn(parent, 6);
    m_text = Controls().Add<SV::FixedText>(1);
    m_area = Controls().Add<SV::ListBox>(3);
    m_orientation = Controls().Add<SV::ListBox>(4);
    m_size = Controls().Add<WinImagePrintSize>(1);
    m_overlays = Controls().Add<SV::CheckBox>(2);
    m_grayscale = Controls().Add<SV::CheckBox>(4);
    m_scales = Controls().Add<SV::CheckBox>(5);
    m_overexposed = Controls().Add<SV::CheckBox>(7);
    m_invert = Controls().Add<SV::CheckBox>(8);
    m_parameter->ChangeClickHdl(LINK(this, OutReducedPrintSetup, CheckHdl));
    // The "Image" box comes from the base class and may be absent, hence the null tests on it
    // throughout this class. Both boxes share one handler because the panel's state depends on the
    // two together.
    if (m_checkPrint) m_checkPrint->ChangeClickHdl(LINK(this, OutReducedPrintSetup, CheckHdl));

    using P = ImagePrintParameter;
    // The value lists must match the order of the entries in the list boxes: the area list gives
    // false (whole image) first, while the orientation list gives true (landscape) first.
    m_fields.Check(m_parameter, &P::GetPrintParameter, &P::SetPrintParameter)
        .List(m_area, {false, true}, false, &P::GetSelectedArea, &P::SetSelectedArea)
        .List(m_orientation, {true, false}, false, &P::GetLandscape, &P::SetLandscape)
        .Check(m_overlays, &P::GetPrintOverlays, &P::SetPrintOverlays)
        .Check(m_grayscale, &P::GetPrintGradBars, &P::SetPrintGradBars)
        .Check(m_overexposed, &P::GetShowOverexposed, &P::SetShowOverexposed)
        .Check(m_scales, &P::GetPrintScaleBars, &P::SetPrintScaleBars)
        .Check(m_invert, &P::GetDoInvert, &P::SetDoInvert);
    // The size has a table of its own because SetPrintInfo fills it only where a fixed size is
    // allowed, while GetPrintInfo reads it in either case.
    m_sizeFields
        .Radio({{m_size->GetAutoButton(), true}, {m_size->GetFixedButton(), false}}, false,
               &P::GetDoAutoSize, &P::SetDoAutoSize)
        .Number(m_size->GetField(), &P::GetMagnification, &P::SetMagnification);
}

OutReducedPrintSetup::~OutReducedPrintSetup() = default;

// Index 1 can also yield null, when the panel has no "Image" box.
SV::CheckBox* OutReducedPrintSetup::GetCheckPrint(int which)
{
    if (which == 0) return m_parameter;
    if (which == 1) return m_checkPrint;
    return nullptr;
}

// The sender does not matter, as the state is worked out afresh: a checked "Image" box opens all
// options, otherwise Disable() looks at the "Parameter" box to decide about the orientation.
int32_t OutReducedPrintSetup::CheckHdl(SV::CheckBox*)
{
    if (m_checkPrint && m_checkPrint->IsChecked())
        Enable();
    else
        Disable();
    return 0;
}

// Fills the panel from the settings, or clears and locks it when there are none. The checks are
// set before Enable() or Disable() runs, because these read them.
void OutReducedPrintSetup::SetPrintInfo(ImagePrintParameter* p, bool forActiveWindow,
                                        bool fixedSizeAllowed)
{
    if (!p) {
        // Unchecked before Disable() below, which would otherwise keep the orientation available.
        m_parameter->Check(false);
        m_parameter->Disable();
        if (m_checkPrint) {
            m_checkPrint->Check(false);
            m_checkPrint->Disable();
        }
        Disable();
        return;
    }
    Show();
    m_fields.Fill(*p);
    m_parameter->Enable();
    if (m_checkPrint) {
        // For the active window the image is preselected whatever the settings say; GetPrintInfo
        // then stores that choice unless the user unchecks it.
        m_checkPrint->Check(forActiveWindow || p->GetPrintImage());
        m_checkPrint->Enable();
    }
    // Must precede the Enable() further down, which reaches the size panel and reads this flag.
    m_size->SetFixedSizeAllowed(fixedSizeAllowed);
    if (fixedSizeAllowed) {
        m_sizeFields.Fill(*p);
    } else {
        // Checking the automatic size is more than display: it keeps the field closed when the
        // size panel is enabled later, and GetPrintInfo takes it back as DoAutoSize = true.
        m_size->GetAutoButton()->Check(true);
        m_size->GetFixedButton()->Check(false);
        m_size->GetFixedButton()->Disable();
        m_size->GetField()->Disable();
    }
    m_scales->Show();
    if (m_checkPrint && m_checkPrint->IsChecked())
        Enable();
    else
        Disable();
    // The options are a bit mask: 5, for example, is SHOW_INVERT (1) plus SHOW_OVEREXPOSED (4), so
    // those two boxes appear and the overlays box is hidden.
    ShowIf(m_overlays, (m_visibleOptions & SHOW_OVERLAYS) != 0);
    ShowIf(m_overexposed, (m_visibleOptions & SHOW_OVEREXPOSED) != 0);
    ShowIf(m_invert, (m_visibleOptions & SHOW_INVERT) != 0);
}

void OutReducedPrintSetup::GetPrintInfo(ImagePrintParameter* p) const
{
    if (!p) return;
    m_fields.Take(*p);
    m_sizeFields.Take(*p);
    // A panel without an "Image" box stores false here.
    p->SetPrintImage(m_checkPrint && m_checkPrint->IsChecked());
}

// Opens the controls for printing the image. The panel is hidden while they change and shown again
// at the end, so the call also makes a hidden panel visible. The "Parameter" and "Image" boxes are
// not touched.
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

// Closes the image options but, like Enable(), leaves the panel itself visible.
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
    : DlgPanelWindow(parent, resource, false)
{
    SetAutoSave(true);
    Controls().OpenRecord(parent, resource);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_title = Controls().Add<SV::FixedText>(1);
    m_portrait = Controls().Add<SV::RadioButton>(1);
    m_landscape = Controls().Add<SV::RadioButton>(2);
    m_autoSize = Controls().Add<SV::RadioButton>(3);
    m_fixedSize = Controls().Add<SV::RadioButton>(4);
    m_field = Controls().Add<SV::MetricField>(1);
    m_percent = Controls().Add<SV::FixedText>(2);
    m_format = Controls().Add<SV::GroupBox>(1);
    m_parameter = Controls().Add<SV::CheckBox>(6);
    m_image = Controls().Add<SV::CheckBox>(1);
    m_printArea = Controls().Add<SV::CheckBox>(9);
    m_overlays = Controls().Add<SV::CheckBox>(2);
    m_grayscale = Controls().Add<SV::CheckBox>(4);
    m_scales = Controls().Add<SV::CheckBox>(5);
    m_overexposed = Controls().Add<SV::CheckBox>(7);
    m_invert = Controls().Add<SV::CheckBox>(8);
    m_print = Controls().Add<SV::GroupBox>(2);
    // With endResource false the record stays open, so that a derived panel can add its own
    // controls and then call EndResource().
    if (endResource) EndResource();
    m_field->SetUnit(SV::FUNIT_CUSTOM);
    m_field->SetCustomUnitText(SV::String("%"));
    m_autoSize->ChangeClickHdl(LINK(this, OutPrintSetup, ClickAutosize));
    m_fixedSize->ChangeClickHdl(LINK(this, OutPrintSetup, ClickFixedsize));
    m_image->ChangeClickHdl(LINK(this, OutPrintSetup, ClickPrint));
    // AddItems and RemoveItems both walk this list, so what was placed in a menu window is also
    // what is taken out.
    m_items = {m_bitmap,   m_title,     m_portrait, m_landscape,   m_autoSize, m_fixedSize,
               m_field,    m_percent,   m_format,   m_parameter,   m_image,    m_printArea,
               m_overlays, m_grayscale, m_scales,   m_overexposed, m_print};

    using P = ImagePrintParameter;
    m_fields
        .Radio({{m_portrait, false}, {m_landscape, true}}, true, &P::GetLandscape, &P::SetLandscape)
        .Radio({{m_autoSize, true}, {m_fixedSize, false}}, false, &P::GetDoAutoSize,
               &P::SetDoAutoSize)
        .Fixed(m_field, &P::GetMagnification, &P::SetMagnification)
        .Check(m_image, &P::GetPrintImage, &P::SetPrintImage)
        .Check(m_printArea, &P::GetSelectedArea, &P::SetSelectedArea)
        .Check(m_parameter, &P::GetPrintParameter, &P::SetPrintParameter)
        .Check(m_grayscale, &P::GetPrintGradBars, &P::SetPrintGradBars)
        .Check(m_scales, &P::GetPrintScaleBars, &P::SetPrintScaleBars)
        .Check(m_overlays, &P::GetPrintOverlays, &P::SetPrintOverlays)
        .Check(m_overexposed, &P::GetShowOverexposed, &P::SetShowOverexposed)
        .Check(m_invert, &P::GetDoInvert, &P::SetDoInvert);
}

OutPrintSetup::~OutPrintSetup() = default;

void OutPrintSetup::EndResource()
{
    Controls().EndRecord();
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

// Follows the "Image" box; a null box counts as unchecked. The "Parameter" box and the format
// controls stay as they are, since the parameter block can print without the image.
int32_t OutPrintSetup::ClickPrint(SV::CheckBox* box)
{
    const bool on = box && box->IsChecked();
    for (SV::CheckBox* b : {m_printArea, m_overlays, m_grayscale, m_scales, m_overexposed})
        b->Enable(on);
    return 0;
}

// Without settings the whole window is switched off and the controls keep their last contents.
// With settings the window is switched on again first, then the controls are filled and opened
// according to the values.
void OutPrintSetup::InitFromPrintInfo(const ImagePrintParameter* p, bool fixedSizeAllowed)
{
    if (!p) {
        SV::Window::Enable(false);
        return;
    }
    SV::Window::Enable(true);
    m_fields.Fill(*p);
    m_field->Enable(!p->GetDoAutoSize());
    m_fixedSize->Enable(fixedSizeAllowed);
    const bool image = p->GetPrintImage();
    for (SV::CheckBox* b :
         {m_printArea, m_overlays, m_grayscale, m_scales, m_overexposed, m_invert})
        b->Enable(image);
}

void OutPrintSetup::SaveToPrintInfo(ImagePrintParameter* p)
{
    if (p) m_fields.Take(*p);
}

// Every item is passed the same point, the panel's own position, and a size of (0, 0).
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
