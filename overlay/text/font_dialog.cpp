/*
 * Fills a modal dialog with the scalable fonts of its device and turns the user's choice back into
 * a font. Create builds it, ChangeFont presets the controls and GetFont reads them back. No font
 * is stored: the controls hold the whole state, so GetFont returns what the list, size field and
 * tool box show at that moment. The destructor deletes the controls, so pointers from the getters
 * end with the dialog.
 */
#include "overlay/text/font_dialog.h"

#include "overlay/core/ovr_resources.h"
#include "overlay/text/text_dialogs.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

namespace {

SV::ResId R(uint16_t id)
{
    return SV::ResId(id, OvrResMgr());
}

} // namespace

XFontDialog* XFontDialog::Create(SV::Window* parent)
{
    // Stays alive across the constructor, which loads the dialog and its controls from resources.
    OvrResContext context;
    return new XFontDialog(parent);
}

XFontDialog::XFontDialog(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_CHOOSE_FONT, SV::RSC_MODALDIALOG, OvrResMgr()))
{
    m_fonts = new SV::ListBox(this, R(1));
    m_sizeText = new SV::FixedText(this, R(1));
    m_size = new SV::NumericField(this, R(1));
    m_unit = new SV::FixedText(this, R(2));
    m_toolBox = new SV::ToolBox(this, R(1));
    m_group = new SV::GroupBox(this, R(1));
    m_ok = new SV::OKButton(this, R(1));
    m_cancel = new SV::CancelButton(this, R(2));
    m_help = new SV::HelpButton(this, R(1));
    // Comes after the last control, because the controls are read from the dialog's resource,
    // which is released here.
    FreeResource();
    // The scalable fonts of the dialog's device, in device order.
    for (uint16_t i = 0, n = GetDevFontCount(); i < n; ++i) {
        const SV::Font f = GetDevFont(i);
        if (f.GetSize().Height() == 0) m_fonts->InsertEntry(f.GetName());
    }
    m_toolBox->ChangeSelectHdl(LINK(this, XFontDialog, ToolboxHandler));
    ShowFont(SV::ModalDialog::GetFont());
}

XFontDialog::~XFontDialog()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_group;
    delete m_toolBox;
    delete m_unit;
    delete m_size;
    delete m_sizeText;
    delete m_fonts;
}

void XFontDialog::ShowFont(const SV::Font& font)
{
    // A name the device does not list (a Windows name that the platform maps
    // onto an installed family) is offered too, so the choice shows.
    if (!font.GetName().IsEmpty() &&
        m_fonts->GetEntryPos(font.GetName()) == SV::LISTBOX_ENTRY_NOTFOUND)
        m_fonts->InsertEntry(font.GetName(), 0);
    m_fonts->SelectEntry(font.GetName());
    m_size->SetValue(font.GetSize().Height());
    // Only WEIGHT_BOLD checks the item, so a font of some other weight comes back from GetFont as
    // WEIGHT_NORMAL.
    m_toolBox->CheckItem(ITEM_BOLD, font.GetWeight() == SV::WEIGHT_BOLD);
    m_toolBox->CheckItem(ITEM_ITALIC, font.IsItalic());
    // The item means the opposite of transparent; GetFont inverts it again.
    m_toolBox->CheckItem(ITEM_WHITE, !font.IsTransparent());
}

void XFontDialog::ChangeFont(const SV::Font& font, bool points)
{
    ShowFont(font);
    if (!points) m_unit->SetText(SV::String("Image Pixel"));
}

SV::Font XFontDialog::GetFont() const
{
    SV::Font font;
    font.ChangeName(m_fonts->GetSelectEntry());
    font.ChangeSize(SV::T_SIZE<short>(0, short(m_size->GetValue())));
    font.ChangeWeight(m_toolBox->IsItemChecked(ITEM_BOLD) ? SV::WEIGHT_BOLD : SV::WEIGHT_NORMAL);
    font.ChangeItalic(m_toolBox->IsItemChecked(ITEM_ITALIC));
    font.ChangeTransparent(!m_toolBox->IsItemChecked(ITEM_WHITE));
    return font;
}

int32_t XFontDialog::ToolboxHandler(SV::ToolBox* box)
{
    const uint16_t item = box->GetCurItemId();
    // The check marks are the state GetFont reads, so a click just flips its own item and leaves
    // the other two alone.
    box->CheckItem(item, !box->IsItemChecked(item));
    return 1;
}
