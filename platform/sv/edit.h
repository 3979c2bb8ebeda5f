#pragma once
// Single-line and multi-line text fields.
//
// Every key pressed in an Edit first goes to the virtual KeyInput; the
// base KeyInput lets the field handle the key, so a derived field filters
// keys by not calling it. Modify is called after every change of the text,
// by the user or the program. Texts are Windows-1252.

#include "platform/sv/control.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class QLineEdit;
class QPlainTextEdit;

namespace SV {

// A selection from Min up to (not including) Max; a Max beyond the end of
// the text means the end (0..32767 selects everything).
using Selection = T_RANGE<short>;

constexpr uint16_t EDIT_NOLIMIT = 0xFFFF;

class Edit : public Control
{
public:
    Edit(Window* pParent, uint32_t nStyle = WB_BORDER);
    Edit(Window* pParent, const ResId& rResId);
    ~Edit() override;

    void KeyInput(const KeyEvent& rKEvt) override;
    void LoseFocus() override;
    void GetFocus() override;
    // The text changed; the default calls the modify handler.
    virtual void Modify();
    Link ChangeModifyHdl(const Link& rLink);
    const Link& GetModifyHdl() const { return maModifyHdl; }

    void SetText(const String& rText);
    String GetText() const;
    void SetMaxTextLen(uint16_t nLen = EDIT_NOLIMIT);
    uint16_t GetMaxTextLen() const;
    // 0 shows the text itself.
    void SetEchoChar(char c);
    char GetEchoChar() const { return mcEcho; }
    void SetReadOnly(bool bReadOnly = true);
    bool IsReadOnly() const;

    void SetSelection(const Selection& rSelection);
    Selection GetSelection() const;
    String GetSelected() const;
    void ReplaceSelected(const String& rText);

    // Whether the user changed the text since the flag was cleared.
    bool IsModified() const { return mbModified; }
    void ClearModifyFlag() { mbModified = false; }

    QLineEdit* ImplGetLineEdit() const { return mpEdit; }

protected:
    // A field whose line edit lives inside another toolkit widget (spin
    // fields, combo boxes).
    Edit(Window* pParent, uint32_t nStyle, QWidget* pWidget, QLineEdit* pEdit, uint16_t nResType);
    Edit(Window* pParent, const ResId& rResId, QWidget* pWidget, QLineEdit* pEdit,
         uint16_t nResType);
    void ImplInit();
    // Sets the text without counting as the user's change.
    void ImplSetText(const String& rText);

private:
    friend class EditFilter;
    QLineEdit* mpEdit;
    Link maModifyHdl;
    char mcEcho = 0;
    bool mbModified = false;
    bool mbKeyPassed = false;
};

class MultiLineEdit : public Control
{
public:
    MultiLineEdit(Window* pParent, uint32_t nStyle = WB_BORDER);
    MultiLineEdit(Window* pParent, const ResId& rResId);
    ~MultiLineEdit() override;

    virtual void Modify();
    Link ChangeModifyHdl(const Link& rLink);
    // Lines end with "\n".
    void SetText(const String& rText);
    String GetText() const;
    // Selects the whole text; the selected text.
    void SelectAll();
    String GetSelected() const;
    void SetReadOnly(bool bReadOnly = true);
    bool IsReadOnly() const;
    void SetMaxTextLen(uint16_t nLen = EDIT_NOLIMIT);

    QPlainTextEdit* ImplGetTextEdit() const;

private:
    void ImplInit();
    Link maModifyHdl;
    uint16_t mnMaxLen = EDIT_NOLIMIT;
};

} // namespace SV
