#pragma once
// Dialogs: a top-level window holding controls, built from a dialog
// resource or by code.
//
// A dialog built from a ResId takes its title and output size from the
// record and pushes the record as its manager's resource context: the
// controls the derived constructor then builds from ResIds find themselves
// in it. FreeResource (or the destructor) pops the context.
//
// A modal dialog's Execute shows it, disables its parent and every other
// window of the application, and runs a nested event loop until EndDialog;
// the windows are enabled again before Execute returns, and the window that
// was active gets the focus back where it was. A dialog the program did
// not place opens centred on its parent.
//
// The keyboard: when a dialog opens, the control the program gave the focus
// to keeps it, else the first control takes it. Tab and Shift+Tab move the
// focus through the controls in the order of the dialog's resource (controls
// built without a record follow the one built before them); a group of
// radio buttons is one stop, at its checked button, and the arrow keys move
// the check within the group. Return presses the focused push button, else
// the default button (or OK); Escape presses Cancel, and a modal dialog
// without one ends with 0, as does the window's close button. Under the
// dialog test hook a test answers instead of a user.

#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace SV {

class Control;
class PushButton;
class ResId;
class ResEntry;
class ResMgr;

// Dialog styles.
constexpr uint32_t WB_STDDIALOG = WB_MOVEABLE | WB_CLOSEABLE | WB_BORDER;
constexpr uint32_t WB_STDMODAL = WB_STDDIALOG;
constexpr uint32_t WB_STDMODELESS = WB_STDDIALOG;

class Dialog : public SystemWindow
{
public:
    Dialog(Window* pParent, uint32_t nStyle = WB_STDDIALOG);
    Dialog(Window* pParent, const ResId& rResId);
    ~Dialog() override;

    // Ends the resource context of this dialog (when still pushed).
    void FreeResource();
    const ResEntry* ImplGetRecord() const { return mpRecord; }
    ResMgr* ImplGetResMgr() const { return mpResMgr; }

    // The control of a resource type and id (built from a ResId, or by
    // style with id 0), null when there is none.
    Control* GetControl(uint16_t nType, uint16_t nId) const;
    template <class T> T* GetControl(uint16_t nType, uint16_t nId) const
    {
        return dynamic_cast<T*>(GetControl(nType, nId));
    }
    // Presses a button as the user would (Click with its handlers); false
    // when there is no such enabled button.
    bool PressButton(uint16_t nType, uint16_t nId);

    // Centres the dialog on its parent (on the screen without one).
    void CenterOnParent();

    // Tab, Return and Escape as described above; other keys go to the
    // parent.
    void KeyInput(const KeyEvent& rKEvt) override;

    // The keyboard order: the next (or previous) control takes the focus,
    // round the end; false when no control takes it. Called by the dialog's
    // widget for Tab and by KeyInput.
    bool ImplMoveFocus(bool bNext);
    // The controls Tab stops at, in order.
    std::vector<Window*> ImplGetTabStops() const;
    // Called when the dialog is shown: placement and the first focus.
    void ImplOpening();

    // Called by controls.
    void ImplAddControl(Control* pControl);
    void ImplRemoveControl(Control* pControl);
    // The button that Return presses: the one with WB_DEFBUTTON or the
    // first OK button.
    PushButton* ImplGetDefaultButton() const;
    using ControlMap = std::multimap<std::pair<uint16_t, uint16_t>, Control*>;
    const ControlMap& ImplGetControls() const { return maControls; }

protected:
    // Tab, Return and Escape; false when the key is none of the dialog's.
    bool ImplDialogKey(const KeyEvent& rKEvt);

private:
    void ImplLoad(const ResId& rResId);

    ResMgr* mpResMgr = nullptr;
    const ResEntry* mpRecord = nullptr;
    ControlMap maControls;
};

class ModalDialog : public Dialog
{
public:
    ModalDialog(Window* pParent, uint32_t nStyle = WB_STDMODAL);
    ModalDialog(Window* pParent, const ResId& rResId);
    ~ModalDialog() override;

    // Shows the dialog and waits for EndDialog; returns its result. 0 when
    // the dialog is already running.
    virtual short Execute();
    // Ends Execute with a result (nothing when the dialog does not run).
    void EndDialog(short nResult = 0);
    bool IsInExecute() const { return mbInExecute; }
    short GetResult() const { return mnResult; }
    // Whether any modal dialog runs.
    static bool IsAnyInExecute();

    // Called by the OK button without a click handler: OK() decides whether
    // the dialog ends with 1. The default calls the OK handler (with the
    // dialog; non-zero accepts) and accepts without one.
    virtual long OK();
    Link ChangeOKHdl(const Link& rLink);
    const Link& GetOKHdl() const { return maOKHdl; }

    bool Close() override; // ends with 0
    void KeyInput(const KeyEvent& rKEvt) override;

private:
    bool mbInExecute = false;
    bool mbEnded = false;
    short mnResult = 0;
    Link maOKHdl;
    void* mpLoop = nullptr; // the nested event loop while Execute runs
};

class ModelessDialog : public Dialog
{
public:
    ModelessDialog(Window* pParent, uint32_t nStyle = WB_STDMODELESS);
    ModelessDialog(Window* pParent, const ResId& rResId);
    ~ModelessDialog() override;
};

} // namespace SV
