/*
 * Runs the controls of the text dialogs and carries what the user picks to the texts.
 * TextDialogBase builds the controls, and initControls fills them from a style that becomes the
 * working copy m_style. A handler then updates that copy, notes the kind of change in m_changed
 * and, unless the step is deferred, passes it to the TextInterface between BeginChange and
 * EndChange. Ok hands over the working style together with the flags. The two dialog classes
 * around it choose the interface, link the OK and Cancel buttons and must set the interface before
 * initControls, since the handlers do nothing without one.
 */
#include "overlay/text/text_dialogs.h"

#include "gui/x_output.h"
#include "overlay/core/overlay_local.h"
#include "overlay/core/ovr_resources.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <cmath>
#include <string>

namespace {

// Resource ids are numbered per control class, which is why the edit, the list box and the size
// field can all use 1.
SV::ResId TextResId(uint16_t id)
{
    return SV::ResId(id, OvrResMgr());
}

// The dialog record, read while the library's resources are current.
SV::ResId DialogId(uint16_t type)
{
    OvrResContext context;
    return SV::ResId(RID_EDIT_TEXT, type, OvrResMgr());
}

using ovrlocal::kTransparentBit;
constexpr short kUndecidedAngle = -1000;

// Line ends of the edit (CR LF, a lone CR) become line feeds.
SV::String ToLineFeeds(const SV::String& text)
{
    std::string out;
    const std::string in = text.GetStr();
    for (size_t i = 0; i < in.size(); ++i) {
        // "a\r\nb" and "a\rb" both give "a\nb"; the extra step over the LF keeps a pair from
        // becoming two line ends.
        if (in[i] == '\r') {
            out += '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            out += in[i];
        }
    }
    return SV::String(std::string_view(out));
}

} // namespace

// --------------------------------------------------------------- base

TextDialogBase::TextDialogBase(SV::Dialog* dialog, XOutput& output)
    : m_dialog(dialog), m_output(&output), m_style(-1)
{
    // Has to stay alive until the last control is built, because each of them looks up its id in
    // the overlay library's resources.
    OvrResContext context;
    m_edit = new SV::MultiLineEdit(dialog, TextResId(1));
    m_fonts = new SV::ListBox(dialog, TextResId(1));
    m_sizeText = new SV::FixedText(dialog, TextResId(1));
    m_size = new SV::NumericField(dialog, TextResId(1));
    m_unit = new SV::FixedText(dialog, TextResId(2));
    m_toolBox = new SV::ToolBox(dialog, TextResId(1));
    // Button i has resource id i + 1, so m_angle[0] to m_angle[3] are the fixed angles and
    // m_angle[4] is the free one.
    for (int i = 0; i < 5; ++i)
        m_angle[i] = new SV::RadioButton(dialog, TextResId(uint16_t(i + 1)));
    m_angleField = new SV::NumericField(dialog, TextResId(2));
    m_group = new SV::GroupBox(dialog, TextResId(1));
    m_ok = new SV::OKButton(dialog, TextResId(1));
    m_cancel = new SV::CancelButton(dialog, TextResId(2));
    m_help = new SV::HelpButton(dialog, TextResId(1));
    // Comes after the last control, as the controls are created from the dialog's resource while
    // it is still held.
    dialog->FreeResource();

    m_edit->ChangeModifyHdl(LINK(this, TextDialogBase, TextModifyHdl));
    m_fonts->ChangeSelectHdl(LINK(this, TextDialogBase, FontSelectHdl));
    m_size->ChangeModifyHdl(LINK(this, TextDialogBase, SizeModifyHdl));
    m_toolBox->ChangeSelectHdl(LINK(this, TextDialogBase, ToolBoxSelectHdl));
    for (SV::RadioButton* b : m_angle)
        b->ChangeClickHdl(LINK(this, TextDialogBase, AngleClickHdl));
    m_angleField->ChangeModifyHdl(LINK(this, TextDialogBase, AngleModifyHdl));
    m_help->Disable();

    // The bottom-right corner on that of the parent window.
    if (SV::Window* parent = dialog->GetParent()) {
        // With the parent's corner at screen position (800, 600) and a dialog of 300 by 400
        // pixels, the dialog goes to (500, 200). Without a parent the position from the resource
        // stays.
        const SV::T_SIZE<short> ps = parent->GetOutputSizePixel();
        const SV::T_POINT<short> corner =
            parent->OutputToScreenPixel(SV::T_POINT<short>(ps.Width(), ps.Height()));
        const SV::T_SIZE<short> ds = dialog->GetSizePixel();
        dialog->SetPosPixel(
            SV::T_POINT<short>(short(corner.X() - ds.Width()), short(corner.Y() - ds.Height())));
    }
}

// The controls are owned through plain pointers and go in reverse order of creation. This object
// is a member of the dialog, so they are deleted while the dialog window itself still exists.
TextDialogBase::~TextDialogBase()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_group;
    delete m_angleField;
    for (SV::RadioButton* b : m_angle)
        delete b;
    delete m_toolBox;
    delete m_unit;
    delete m_size;
    delete m_sizeText;
    delete m_fonts;
    delete m_edit;
}

SV::String TextDialogBase::GetEditText() const
{
    return ToLineFeeds(m_edit->GetText());
}

// The exchange is its own inverse, so one function serves both ways: from a clicked item to the
// stored value, and in initControls from the stored value to the item to check. On a mirrored
// output 1 becomes 4 and 4 becomes 1, while 2 stays.
int32_t TextDialogBase::AlignmentValue(uint16_t item) const
{
    const bool mirrored = (m_output->GetRotOp() & 1) != 0;
    if (mirrored && item == TEXTITEM_LEFT) return TEXTITEM_RIGHT;
    if (mirrored && item == TEXTITEM_RIGHT) return TEXTITEM_LEFT;
    return item;
}

// Makes the three items exclusive. An item that is none of them, such as 0, leaves all three
// unchecked.
void TextDialogBase::CheckAlignment(uint16_t item)
{
    for (uint16_t i : {TEXTITEM_LEFT, TEXTITEM_CENTER, TEXTITEM_RIGHT})
        m_toolBox->CheckItem(i, i == item);
}

void TextDialogBase::ShowSize(double size)
{
    // The old value is restored instead of false because initControls calls this in the middle of
    // its own filling; clearing the flag here would let the rest of that filling run the handlers.
    const bool filling = m_filling;
    m_filling = true;
    if (size <= 0)
        m_size->SetText(SV::String());
    else
        m_size->SetValue(int32_t(size * 100 + 0.5));
    m_filling = filling;
}

void TextDialogBase::initControls(const TextParameter& style, const SV::String& text,
                                  const SV::String& fontName, double size, int32_t alignment,
                                  short weight, bool italic, short angle)
{
    // Setting the controls below may call the modify handlers; the flag makes them return, so that
    // filling neither changes a text nor sets a bit in m_changed.
    m_filling = true;
    m_style = style;
    // Stored texts end their lines with line feeds, as the edit control does.
    m_edit->SetText(text);

    m_fonts->Clear();
    SV::OutputDevice* device = m_output->GetOutputDevice();
    // An output without a device still gets a font list, taken from the dialog window.
    if (!device) device = m_dialog;
    for (uint16_t i = 0, n = device->GetDevFontCount(); i < n; ++i) {
        const SV::Font f = device->GetDevFont(i);
        // Fonts that report a height of their own are left out of the list.
        if (f.GetSize().Height() == 0) m_fonts->InsertEntry(f.GetName());
    }
    if (!fontName.IsEmpty()) {
        // A name the device does not list (a Windows name that the platform
        // maps onto an installed family) is offered too, so the choice shows.
        if (m_fonts->GetEntryPos(fontName) == SV::LISTBOX_ENTRY_NOTFOUND)
            m_fonts->InsertEntry(fontName, 0);
        m_fonts->SelectEntry(fontName);
    }

    m_size->SetDecimalDigits(2);
    ShowSize(size);

    // The alignment sits in the low four bits of the style. Values other than 1, 2 and 4,
    // including the 0 passed for differing alignments, check no item.
    const int32_t a = alignment & 0xF;
    CheckAlignment(a == 1 || a == 2 || a == 4 ? uint16_t(AlignmentValue(uint16_t(a))) : 0);
    // Any weight other than bold shows as unchecked, so the next click on the item turns bold on.
    m_toolBox->CheckItem(TEXTITEM_BOLD, weight == SV::WEIGHT_BOLD);
    m_toolBox->CheckItem(TEXTITEM_ITALIC, italic);
    m_toolBox->CheckItem(TEXTITEM_WHITE, !style.GetFont().IsTransparent());

    for (SV::RadioButton* b : m_angle)
        b->Check(false);
    // With an undecided angle no radio button is checked and the field stays empty; AngleModifyHdl
    // ignores an empty field.
    if (angle == kUndecidedAngle) {
        m_angleField->SetText(SV::String());
    } else {
        // Angles are kept in tenths of a degree: a device angle of 900 gives 90 and checks button
        // 1, while 450 gives 45 and falls to the free button 4.
        const int32_t degrees = m_output->AngleToDevice(angle) / 10;
        int button = 4;
        if (degrees == 0) button = 0;
        if (degrees == 90) button = 1;
        if (degrees == 180) button = 2;
        if (degrees == 270) button = 3;
        m_angle[button]->Check(true);
        m_angleField->SetValue(degrees);
    }

    m_help->Disable();
    if (m_output->GetPixelSize() == 0) m_unit->SetText(SV::String("Image Pixel"));
    m_filling = false;
}

int32_t TextDialogBase::TextModifyHdl(SV::MultiLineEdit*)
{
    // The links are set before there is an interface, so a missing one has to be caught here as
    // well as a call during filling. The other control handlers start the same way.
    if (m_filling || !m_interface) return 1;
    m_interface->BeginChange();
    m_interface->SetText(GetEditText());
    m_interface->EndChange();
    m_changed |= TEXTCHANGE_TEXT;
    return 1;
}

int32_t TextDialogBase::FontSelectHdl(SV::ListBox*)
{
    if (m_filling || !m_interface) return 1;
    const SV::String name = m_fonts->GetSelectEntry();
    SV::Font font = m_style.GetFont();
    font.ChangeName(name);
    m_style.SetFont(font);
    m_changed |= TEXTCHANGE_FONTNAME;
    // In the properties dialog the name waits in m_style, with its flag set, until Ok passes both
    // on.
    if (m_deferStyle) return 1;
    m_interface->BeginChange();
    m_interface->SetFontName(name);
    m_interface->SetFont(font);
    m_interface->EndChange();
    return 1;
}

int32_t TextDialogBase::SizeModifyHdl(SV::NumericField*)
{
    // An emptied field is a stage of typing, not a size; the last size stays in force.
    if (m_filling || !m_interface || m_size->GetText().IsEmpty()) return 1;
    const double size = m_size->GetValue() / 100.0;
    SV::Font font = m_style.GetFont();
    // The font height takes whole units, so 12.5 is stored there as 12; the exact value travels
    // separately through SetFontSize.
    font.ChangeSize(SV::T_SIZE<short>(0, short(size)));
    m_interface->BeginChange();
    m_interface->SetFontSize(size);
    m_interface->SetFont(font);
    m_interface->EndChange();
    m_changed |= TEXTCHANGE_SIZE;
    m_style.SetFont(font);
    m_style.SetFontSize(size);
    return 1;
}

// Alignment items are a choice of one out of three and return early, since they leave the font
// alone. Bold, italic and white are switches that share the font update at the end.
int32_t TextDialogBase::ToolBoxSelectHdl(SV::ToolBox* box)
{
    if (m_filling || !m_interface) return 1;
    const uint16_t item = box->GetCurItemId();
    SV::Font font = m_style.GetFont();
    switch (item) {
    case TEXTITEM_LEFT:
    case TEXTITEM_CENTER:
    case TEXTITEM_RIGHT: {
        CheckAlignment(item);
        const int32_t value = AlignmentValue(item) | kTransparentBit;
        if (!m_deferStyle) {
            m_interface->BeginChange();
            // Just the low four bits are replaced; the other style bits of the text stay as they
            // are.
            m_interface->SetStyle((m_interface->GetStyle() & ~0xF) | value);
            m_interface->EndChange();
        }
        m_changed |= TEXTCHANGE_STYLE;
        m_style.SetStyle((m_style.GetStyle() & ~0xF) | value);
        // Tells Apply to drop each text's old alignment bits. They are combined by OR, so an old 1
        // and a new 4 would otherwise give 5.
        m_keepMask &= ~0xF;
        return 1;
    }
    case TEXTITEM_BOLD: {
        // The handler flips the check itself: the new state is the opposite of the one shown.
        const bool on = !box->IsItemChecked(item);
        box->CheckItem(item, on);
        const short weight = short(on ? SV::WEIGHT_BOLD : SV::WEIGHT_NORMAL);
        m_interface->BeginChange();
        m_interface->SetWeight(weight);
        m_interface->EndChange();
        m_changed |= TEXTCHANGE_WEIGHT;
        font.ChangeWeight(SV::FontWeight(weight));
        break;
    }
    case TEXTITEM_ITALIC: {
        const bool on = !box->IsItemChecked(item);
        box->CheckItem(item, on);
        m_interface->BeginChange();
        m_interface->SetItalic(on);
        m_interface->EndChange();
        m_changed |= TEXTCHANGE_ITALIC;
        font.ChangeItalic(on);
        break;
    }
    case TEXTITEM_WHITE: {
        const bool on = !box->IsItemChecked(item);
        box->CheckItem(item, on);
        m_interface->BeginChange();
        // The item means a white background, so checked stands for a font that is not transparent.
        m_interface->SetTransparent(!on);
        m_interface->EndChange();
        m_changed |= TEXTCHANGE_STYLE;
        font.ChangeTransparent(!on);
        break;
    }
    default:
        return 1;
    }
    // Keeps the working font in step. FontSelectHdl and SizeModifyHdl send a copy of this whole
    // font, which would undo a switch that had not been recorded here.
    m_style.SetFont(font);
    return 1;
}

// Common end of both angle handlers. They return early while m_filling is set, so it is false on
// entry and can simply be cleared again.
void TextDialogBase::SetAngleDegrees(int32_t degrees)
{
    // Keeps the write to the field from coming back through AngleModifyHdl, which would move the
    // check to the free button.
    m_filling = true;
    m_angleField->SetValue(degrees);
    m_filling = false;
    // 90 degrees goes in as 900 tenths, and AngleToRaw turns the device angle into the one stored
    // with the text, the reverse of the step in initControls.
    const short angle = m_output->AngleToRaw(short(degrees * 10));
    m_interface->BeginChange();
    m_interface->SetAngle(angle);
    m_interface->EndChange();
    m_changed |= TEXTCHANGE_ANGLE;
    m_style.SetAngle(angle);
}

int32_t TextDialogBase::AngleClickHdl(SV::RadioButton* button)
{
    if (m_filling || !m_interface) return 1;
    static const int32_t degrees[4] = {0, 90, 180, 270};
    for (int i = 0; i < 5; ++i)
        m_angle[i]->Check(m_angle[i] == button);
    for (int i = 0; i < 4; ++i)
        if (m_angle[i] == button) {
            SetAngleDegrees(degrees[i]);
            return 1;
        }
    // The free button takes whatever the field holds. If it is empty, the button is checked but
    // the angle stays until a number is typed.
    if (m_angleField->GetText().IsEmpty()) return 1;
    SetAngleDegrees(m_angleField->GetValue());
    return 1;
}

int32_t TextDialogBase::AngleModifyHdl(SV::NumericField*)
{
    if (m_filling || !m_interface || m_angleField->GetText().IsEmpty()) return 1;
    // A typed angle selects the free button, even when it equals one of the fixed angles.
    for (int i = 0; i < 5; ++i)
        m_angle[i]->Check(i == 4);
    int32_t value = m_angleField->GetValue();
    // Values outside -359 to 359 are wrapped: 450 becomes 810 % 360 = 90, and 360 becomes 0.
    // SetAngleDegrees then writes the result back to the field. Negative values in range, such as
    // -90, pass unchanged.
    if (value < -359 || value >= 360) value = (value + 360) % 360;
    SetAngleDegrees(value);
    return 1;
}

void TextDialogBase::Ok()
{
    if (!m_interface) return;
    m_interface->Apply(m_style, m_changed, m_keepMask);
    // The edit's text goes out for a single text; a list is skipped, as its dialog hides the edit.
    if (!m_interface->IsList()) m_interface->SetText(GetEditText());
}

// ---------------------------------------------------------- modeless

TextOverlayDialog::TextOverlayDialog(SV::Window* parent, const OverlayPtr& overlay,
                                     XOverlayEditor& editor)
    : SV::ModelessDialog(parent, DialogId(SV::RSC_MODELESSDIALOG)),
      m_base(this, editor.GetXOutput()), m_editor(&editor)
{
    auto* text = dynamic_cast<TextOverlay*>(overlay.get());
    // An overlay of another kind leaves the dialog without interface and with m_valid false, so
    // callers have to ask IsValid before using it.
    if (!text) return;
    SetTextOverlay(text);
    m_valid = true;
    m_base.m_ok->ChangeClickHdl(LINK(this, TextOverlayDialog, OkHdl));
    m_base.m_cancel->ChangeClickHdl(LINK(this, TextOverlayDialog, CancelHdl));
    // With the whole text selected and the focus in the edit, typing at once replaces the old
    // text.
    m_base.m_edit->SelectAll();
    m_base.m_edit->GrabFocus();
}

TextOverlayDialog::~TextOverlayDialog() = default;

// Points the dialog at a text: the interface is replaced first, then the controls and the working
// style are filled from that text.
void TextOverlayDialog::SetTextOverlay(TextOverlay* overlay)
{
    m_base.m_interface = std::make_unique<TextOvrTextInterface>(overlay, m_editor);
    const TextParameter& style = overlay->GetTextStyle();
    const SV::Font font = style.GetFont();
    m_base.initControls(style, overlay->GetText(), font.GetName(), style.GetFontSize(),
                        style.GetStyle(), short(font.GetWeight()), font.IsItalic(),
                        style.GetAngle());
}

void TextOverlayDialog::ChangeFontSize(double size)
{
    m_base.ShowSize(size);
    // Nothing is sent to the text here; the flag and the working size make Ok include the size.
    m_base.m_changed |= TEXTCHANGE_SIZE;
    m_base.m_style.SetFontSize(size);
}

int32_t TextOverlayDialog::OkHdl(SV::OKButton*)
{
    m_base.Ok();
    // The handler may end the editor, which deletes this dialog.
    const CloseHandler close = m_close;
    // The call goes through the local copy, because m_close itself would be destroyed while it is
    // still running.
    if (close) close(true);
    return 1;
}

int32_t TextOverlayDialog::CancelHdl(SV::CancelButton*)
{
    // Copied for the same reason as in OkHdl. Changes already applied to the text are not taken
    // back here.
    const CloseHandler close = m_close;
    if (close) close(false);
    return 1;
}

// ------------------------------------------------------------- modal

TextPropertiesDialog* TextPropertiesDialog::Create(SV::Window* parent,
                                                   const OverlayVector& overlays, XOutput& output)
{
    // Covers the whole construction, including the base class that loads the dialog resource.
    OvrResContext context;
    return new TextPropertiesDialog(parent, overlays, output);
}

TextPropertiesDialog::TextPropertiesDialog(SV::Window* parent, const OverlayVector& overlays,
                                           XOutput& output)
    : SV::ModalDialog(parent, DialogId(SV::RSC_MODALDIALOG)), m_base(this, output)
{
    // Holds back font names and alignments; size, angle, weight, italic and background still go to
    // the interface when they are changed.
    m_base.m_deferStyle = true;
    // No text field: everything below it moves up.
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    SetOutputSizePixel(SV::T_SIZE<short>(size.Width(), short(size.Height() - TEXT_FIELD_HEIGHT)));
    SetText(SV::String("Text Properties"));
    m_base.m_edit->Hide();
    // Every control except the hidden edit has to be listed, or it would stay 90 pixels too low; a
    // control at y = 120 moves to 30.
    SV::Window* moved[] = {m_base.m_fonts,    m_base.m_sizeText,   m_base.m_size,
                           m_base.m_unit,     m_base.m_toolBox,    m_base.m_angle[0],
                           m_base.m_angle[1], m_base.m_angle[2],   m_base.m_angle[3],
                           m_base.m_angle[4], m_base.m_angleField, m_base.m_group,
                           m_base.m_ok,       m_base.m_cancel,     m_base.m_help};
    for (SV::Window* w : moved) {
        const SV::T_POINT<short> p = w->GetPosPixel();
        w->SetPosPixel(SV::T_POINT<short>(p.X(), short(p.Y() - TEXT_FIELD_HEIGHT)));
    }
    m_base.m_ok->ChangeClickHdl(LINK(this, TextPropertiesDialog, OkHdl));
    m_base.m_cancel->ChangeClickHdl(LINK(this, TextPropertiesDialog, CancelHdl));

    auto list = std::make_unique<OvrListTextInterface>(overlays);
    // Without a text the dialog stays invalid, but its buttons are already linked; Ok then returns
    // without doing anything.
    if (!list->HasTexts()) return;
    // Taken before the pointer is moved. The move hands over ownership and leaves the object where
    // it is, so the reference remains good.
    const OvrListTextInterface& l = *list;
    m_base.m_interface = std::move(list);
    m_valid = true;
    const TextOverlay* first = l.GetFirst();
    const TextParameter& style = first->GetTextStyle();
    const SV::Font font = style.GetFont();
    // Differing alignments are shown as none chosen. The other controls show the first text's
    // values even when the texts differ; as filling sets no flags, showing them does not apply
    // them.
    const int32_t alignment = l.SameAlignment() ? (style.GetStyle() & 0xF) : 0;
    m_base.initControls(style, l.GetText(), font.GetName(), style.GetFontSize(), alignment,
                        short(font.GetWeight()), font.IsItalic(), style.GetAngle());
}

TextPropertiesDialog::~TextPropertiesDialog() = default;

int32_t TextPropertiesDialog::OkHdl(SV::OKButton*)
{
    // The style is applied while the dialog is still running; the 1 ends it as confirmed, against
    // 0 for Cancel.
    m_base.Ok();
    EndDialog(1);
    return 1;
}

int32_t TextPropertiesDialog::CancelHdl(SV::CancelButton*)
{
    // The handler is optional and runs before the dialog ends; OkHdl does not call it.
    if (m_cancel) m_cancel(false);
    EndDialog(0);
    return 1;
}
