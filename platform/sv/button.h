#pragma once
// Buttons: push buttons (OK, Cancel and Help among them), radio buttons,
// check boxes and three-state boxes.

#include "platform/sv/control.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class QAbstractButton;

namespace SV {

class Bitmap;

class PushButton : public Control
{
public:
    PushButton(Window* pParent, uint32_t nStyle = 0);
    PushButton(Window* pParent, const ResId& rResId);
    ~PushButton() override;

    // The user pressed the button; the default calls the click handler.
    virtual void Click();
    Link ChangeClickHdl(const Link& rLink);
    const Link& GetClickHdl() const { return maClickHdl; }

    // The label, also for a button made in code ("~" marks the mnemonic).
    void SetText(const String& rText);
    // A picture on the button (an empty bitmap removes it).
    void SetBitmap(const Bitmap& rBitmap);
    bool HasBitmap() const;
    // The button Return presses in its dialog.
    void SetDefault(bool bDefault = true);
    bool IsDefault() const;

    QAbstractButton* ImplGetButton() const;

protected:
    PushButton(Window* pParent, uint32_t nStyle, uint16_t nResType);
    PushButton(Window* pParent, const ResId& rResId, uint16_t nResType);

private:
    void ImplInit();
    QAbstractButton* mpButton;
    Link maClickHdl;
};

// Without a click handler OK asks its modal dialog's OK and ends it with 1.
class OKButton : public PushButton
{
public:
    OKButton(Window* pParent, uint32_t nStyle = 0);
    OKButton(Window* pParent, const ResId& rResId);
    void Click() override;
};

// Without a click handler Cancel ends its modal dialog with 0.
class CancelButton : public PushButton
{
public:
    CancelButton(Window* pParent, uint32_t nStyle = 0);
    CancelButton(Window* pParent, const ResId& rResId);
    void Click() override;
};

// Without a click handler Help shows the dialog's help text as a tip.
class HelpButton : public PushButton
{
public:
    HelpButton(Window* pParent, uint32_t nStyle = 0);
    HelpButton(Window* pParent, const ResId& rResId);
    void Click() override;
};

class PopupMenu;

// A button that opens a popup menu below itself; choosing an item calls
// Select with the item as the current one.
class MenuButton : public PushButton
{
public:
    MenuButton(Window* pParent, uint32_t nStyle = 0);
    MenuButton(Window* pParent, const ResId& rResId);
    ~MenuButton() override;

    void Click() override;
    virtual void Select();
    Link ChangeSelectHdl(const Link& rLink);
    // The popup (not owned).
    void SetPopupMenu(PopupMenu* pMenu) { mpMenu = pMenu; }
    PopupMenu* GetPopupMenu() const { return mpMenu; }
    uint16_t GetCurItemId() const { return mnCurItemId; }

private:
    PopupMenu* mpMenu = nullptr;
    uint16_t mnCurItemId = 0;
    Link maSelectHdl;
};

// Radio buttons: checking one unchecks the others of its group (the
// radio buttons of one parent from one with WB_GROUP to the next). The
// arrow keys move the focus and the check to the previous (Up, Left) or
// next (Down, Right) button of the group that can take it, round the end,
// as a click does.
class RadioButton : public Control
{
public:
    RadioButton(Window* pParent, uint32_t nStyle = 0);
    RadioButton(Window* pParent, const ResId& rResId);
    ~RadioButton() override;

    // The label, also for a button made in code ("~" marks the mnemonic).
    void SetText(const String& rText);
    void Check(bool bCheck = true);
    bool IsChecked() const;
    // Switch mode: the button is an independent switch that a click turns
    // on and off, and checking it leaves the other buttons of its group
    // alone (a row of level switches laid out like radio buttons).
    void SetSwitchMode(bool bSwitch) { mbSwitch = bSwitch; }
    bool IsSwitchMode() const { return mbSwitch; }
    // The user clicked it (after the check changed): click handler.
    virtual void Click();
    Link ChangeClickHdl(const Link& rLink);

    QAbstractButton* ImplGetButton() const;
    // The buttons of its group in order, itself among them.
    std::vector<RadioButton*> ImplGetGroup() const;
    // An arrow key: the check moves on in the group.
    void ImplStep(bool bNext);

private:
    void ImplInit();
    void ImplUncheckGroup();
    QAbstractButton* mpButton;
    Link maClickHdl;
    bool mbSwitch = false;
};

// States of three-state boxes.
enum TriState : uint16_t
{
    STATE_NOCHECK = 0,
    STATE_CHECK = 1,
    STATE_DONTKNOW = 2,
};

class CheckBox : public Control
{
public:
    CheckBox(Window* pParent, uint32_t nStyle = 0);
    CheckBox(Window* pParent, const ResId& rResId);
    ~CheckBox() override;

    // The label, also for a button made in code ("~" marks the mnemonic).
    void SetText(const String& rText);
    void Check(bool bCheck = true);
    bool IsChecked() const;
    // The user clicked it (after the check changed): click handler.
    virtual void Click();
    Link ChangeClickHdl(const Link& rLink);

    QAbstractButton* ImplGetButton() const;

protected:
    CheckBox(Window* pParent, uint32_t nStyle, uint16_t nResType);
    CheckBox(Window* pParent, const ResId& rResId, uint16_t nResType);

private:
    void ImplInit();
    QAbstractButton* mpButton;
    Link maClickHdl;
};

class TriStateBox : public CheckBox
{
public:
    TriStateBox(Window* pParent, uint32_t nStyle = 0);
    TriStateBox(Window* pParent, const ResId& rResId);
    // The third state set here also lets the user click through it again.
    void SetState(TriState eState);
    TriState GetState() const;
    // Whether a click goes through the third state too (the default), or
    // only between checked and unchecked.
    void EnableTriState(bool bEnable = true);
    bool IsTriStateEnabled() const;
};

} // namespace SV
