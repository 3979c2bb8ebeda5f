#pragma once
// The text dialogs, one layout "Edit Text" used in two ways:
// TextOverlayDialog, modeless, beside a text being edited, applying every
// change at once; TextPropertiesDialog ("Text Properties"), modal and
// without the text field, applying a style to several texts on OK.
// TextDialogBase owns the controls and talks to the texts through a
// TextInterface.

#include "overlay/core/overlay_event.h"
#include "overlay/text/text_interface.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <functional>
#include <memory>

class TextOverlay;
class XOutput;
class XOverlayEditor;

namespace SV {
class CancelButton;
class FixedText;
class GroupBox;
class HelpButton;
class ListBox;
class MultiLineEdit;
class NumericField;
class OKButton;
class RadioButton;
class ToolBox;
} // namespace SV

// Change flags of the text dialogs.
enum : int32_t
{
    TEXTCHANGE_FONTNAME = 0x1,
    TEXTCHANGE_SIZE = 0x2,
    TEXTCHANGE_ANGLE = 0x4,
    TEXTCHANGE_STYLE = 0x8, // alignment or white background
    TEXTCHANGE_TEXT = 0x10,
    TEXTCHANGE_WEIGHT = 0x20,
    TEXTCHANGE_ITALIC = 0x40,
};

// Tool box items of the dialog.
enum : uint16_t
{
    TEXTITEM_LEFT = 1,
    TEXTITEM_CENTER = 2,
    TEXTITEM_RIGHT = 4,
    TEXTITEM_BOLD = 10,
    TEXTITEM_ITALIC = 11,
    TEXTITEM_WHITE = 22,
};

// The resource id of "Edit Text" (modal and modeless) and "Choose Font".
constexpr uint16_t RID_EDIT_TEXT = 256;
constexpr uint16_t RID_CHOOSE_FONT = 259;

class TextDialogBase : public SV::LinkHdl
{
public:
    ~TextDialogBase();

    // Fills the controls; angle -1000 leaves the orientation undecided.
    void initControls(const TextParameter& style, const SV::String& text,
                      const SV::String& fontName, double size, int32_t alignment, short weight,
                      bool italic, short angle);
    // Applies the working style to the texts and, for one text, the text.
    void Ok();

    TextInterface* GetInterface() const { return m_interface.get(); }
    const TextParameter& GetWorkingStyle() const { return m_style; }
    int32_t GetChangeFlags() const { return m_changed; }
    int32_t GetKeepMask() const { return m_keepMask; }
    XOutput& GetOutput() const { return *m_output; }

    SV::MultiLineEdit* GetEdit() const { return m_edit; }
    SV::ListBox* GetFontList() const { return m_fonts; }
    SV::NumericField* GetSizeField() const { return m_size; }
    SV::FixedText* GetUnitText() const { return m_unit; }
    SV::ToolBox* GetToolBox() const { return m_toolBox; }
    // Radio buttons 1 to 5: 0, 90, 180, 270 degrees, free.
    SV::RadioButton* GetAngleButton(int i) const { return m_angle[i - 1]; }
    SV::NumericField* GetAngleField() const { return m_angleField; }
    SV::HelpButton* GetHelpButton() const { return m_help; }

    // The edit's text with line feeds as line ends.
    SV::String GetEditText() const;

    // Reactions to the controls (each wrapped in the interface's change
    // bracket where it acts at once).
    int32_t TextModifyHdl(SV::MultiLineEdit* edit);
    int32_t FontSelectHdl(SV::ListBox* box);
    int32_t SizeModifyHdl(SV::NumericField* field);
    int32_t ToolBoxSelectHdl(SV::ToolBox* box);
    int32_t AngleClickHdl(SV::RadioButton* button);
    int32_t AngleModifyHdl(SV::NumericField* field);

private:
    friend class TextOverlayDialog;
    friend class TextPropertiesDialog;
    TextDialogBase(SV::Dialog* dialog, XOutput& output);

    // Alignment item (1, 2, 4) as the style's value, exchanged on a
    // mirrored output.
    int32_t AlignmentValue(uint16_t item) const;
    void CheckAlignment(uint16_t item);
    void SetAngleDegrees(int32_t degrees);
    void ShowSize(double size);

    SV::Dialog* m_dialog;
    SV::MultiLineEdit* m_edit;
    SV::ListBox* m_fonts;
    SV::FixedText* m_sizeText;
    SV::NumericField* m_size;
    SV::FixedText* m_unit;
    SV::ToolBox* m_toolBox;
    SV::RadioButton* m_angle[5];
    SV::NumericField* m_angleField;
    SV::GroupBox* m_group;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
    std::unique_ptr<TextInterface> m_interface;
    XOutput* m_output;
    TextParameter m_style;
    int32_t m_changed = 0;
    int32_t m_keepMask = -1;
    // Font choices and alignments change only the working style (the
    // properties dialog applies them on OK).
    bool m_deferStyle = false;
    bool m_filling = false;
};

class TextOverlayDialog : public SV::ModelessDialog, public SV::LinkHdl
{
public:
    // Called with true on OK and false on Cancel.
    using CloseHandler = std::function<void(bool)>;

    TextOverlayDialog(SV::Window* parent, const OverlayPtr& overlay, XOverlayEditor& editor);
    ~TextOverlayDialog() override;

    bool IsValid() const { return m_valid; }
    void SetTextOverlay(TextOverlay* overlay);
    // Shows a size without applying it (while the size handle is dragged).
    void ChangeFontSize(double size);
    void SetCloseHandler(CloseHandler handler) { m_close = std::move(handler); }

    TextDialogBase& GetBase() { return m_base; }

    int32_t OkHdl(SV::OKButton* button);
    int32_t CancelHdl(SV::CancelButton* button);

private:
    TextDialogBase m_base;
    bool m_valid = false;
    CloseHandler m_close;
    XOverlayEditor* m_editor;
};

class TextPropertiesDialog : public SV::ModalDialog, public SV::LinkHdl
{
public:
    using CancelHandler = std::function<void(bool)>;

    // Built with the overlay library's resources; the caller executes the
    // dialog when it is valid and deletes it.
    static TextPropertiesDialog* Create(SV::Window* parent, const OverlayVector& overlays,
                                        XOutput& output);
    ~TextPropertiesDialog() override;

    // The selection holds at least one text.
    bool IsValid() const { return m_valid; }
    TextDialogBase& GetBase() { return m_base; }
    void SetCancelHandler(CancelHandler handler) { m_cancel = std::move(handler); }

    int32_t OkHdl(SV::OKButton* button);
    int32_t CancelHdl(SV::CancelButton* button);

    // How far the controls move up when the text field is taken away.
    static constexpr short TEXT_FIELD_HEIGHT = 90;

private:
    TextPropertiesDialog(SV::Window* parent, const OverlayVector& overlays, XOutput& output);

    TextDialogBase m_base;
    CancelHandler m_cancel;
    bool m_valid = false;
};
