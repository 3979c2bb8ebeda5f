#pragma once
// XFontDialog ("Choose Font"): the modal dialog in which the user picks a
// font for overlay texts: a scalable font name, a size, bold, italic and a
// white background.

#include "platform/sv/dialog.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"

namespace SV {
class CancelButton;
class FixedText;
class GroupBox;
class HelpButton;
class ListBox;
class NumericField;
class OKButton;
class ToolBox;
} // namespace SV

class XFontDialog : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Tool box items.
    static constexpr uint16_t ITEM_BOLD = 1;
    static constexpr uint16_t ITEM_ITALIC = 2;
    static constexpr uint16_t ITEM_WHITE = 3;

    // Built with the overlay library's resources; the caller executes and
    // deletes it.
    static XFontDialog* Create(SV::Window* parent);
    ~XFontDialog() override;

    // Shows a font; points false names the size unit "Image Pixel".
    void ChangeFont(const SV::Font& font, bool points);
    SV::Font GetFont() const;

    SV::ListBox* GetFontList() const { return m_fonts; }
    SV::NumericField* GetSizeField() const { return m_size; }
    SV::FixedText* GetUnitText() const { return m_unit; }
    SV::ToolBox* GetToolBox() const { return m_toolBox; }

private:
    explicit XFontDialog(SV::Window* parent);
    void ShowFont(const SV::Font& font);
    int32_t ToolboxHandler(SV::ToolBox* box);

    SV::ListBox* m_fonts;
    SV::FixedText* m_sizeText;
    SV::NumericField* m_size;
    SV::FixedText* m_unit;
    SV::ToolBox* m_toolBox;
    SV::GroupBox* m_group;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
};
