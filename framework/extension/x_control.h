#pragma once
// A control: the kind of extension that acts on the active evaluation from
// a side panel of the main window. An acquired control owns a menu window
// (a column in the main window's control area) that stacks its panels, and
// may own a mouse tool box of its own.

#include "framework/app/x_app_types.h"
#include "framework/extension/x_app_extension.h"
#include "framework/panels/ctl_panel_list.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class CtlMenuWindow;
class CtlPanelWindow;
class XDocWin;

namespace SV {
class Control;
class KeyEvent;
class Menu;
class PopupMenu;
class ToolBox;
class Window;
} // namespace SV

// Default visibility so that modules share one type identity with the
// framework (the destructor is out of line in kvapp510).
class __attribute__((visibility("default"))) XControl : public XAppExtension
{
public:
    enum : uint32_t
    {
        FLAG_AUTO_RESTORE = 0x2,
        FLAG_ACTIVATED = 0x4,
        FLAG_NO_WINDOW_POS = 0x8,
        FLAG_CONFIG_MENU = 0x40,
        FLAG_ACQUIRED = 0x10000,
        FLAG_MOUSE = 0x100000,
        FLAG_DEACTIVATE_ON_CHANGE = 0x20000000,
    };
    // Resource ids, relative to the extension's offset.
    enum : unsigned short
    {
        RID_NAME = 4000,     // string: the name; bitmap; tool box: the mouse box
        RID_HELP = 4010,     // string: help text; bitmap: disabled picture
        RID_CAPTION = 4040,  // string: menu and caption text
        RID_CTL_MENU = 2000, // the application's control popup menu
    };
    // Items of the control popup menu.
    enum : unsigned short
    {
        CTLMENU_ACQUIRE = 2001,
        CTLMENU_CLOSE = 2002,
        CTLMENU_SAVE_POS = 2004,
        CTLMENU_RESTORE_POS = 2005,
        CTLMENU_AUTO_RESTORE = 2006,
        CTLMENU_SAVE_CONFIG = 2007,
        CTLMENU_LOAD_CONFIG = 2008,
    };

    XControl(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
             unsigned short idOffset);
    ~XControl() override;

    // --- XAppExtension ---------------------------------------------------
    void Acquire(SV::Window* parent) override;
    void Terminate() override;
    void InitDocDataXIds() override;
    void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position) override;
    void InsertToolBoxItem(SV::ToolBox* box, unsigned short position) override;
    XDocData* NewDocData(short xid, XData* data) override;
    void ActivateData(XData* data) override;
    // Its panels forget the evaluation too.
    void ReceiveDeleteMessage(XData* data) override;
    // -1: a control without a part of its own.
    short XId() const override;

    // --- Control operations ----------------------------------------------
    virtual void CreateControl();
    // Removes every panel from the panel list.
    virtual void DestroyControl();
    virtual void ActivateControl(XDocWin* window, bool activate);
    // Enable and disable the menu window.
    virtual void Enable();
    virtual void Disable();
    virtual void CtlLoadConfig(XData& data);
    virtual void CtlSaveConfig(const XData& data);
    virtual void NewDoc();

    void AppendCtlPanel(CtlPanelWindow* panel);
    void AddCtlPanelAtPos(CtlPanelWindow* panel, const SV::T_POINT<short>& pos);
    void AddSeparator(const CtlPanelWindow* panel);
    void UpdatePanels();

    // The menu window's inner window (null before the control is acquired).
    SV::Window* GetWindow() const;
    CtlMenuWindow* GetMenuWindow() const { return m_menuWindow; }
    // Output width of the menu window, 0 without one.
    short GetWidth() const;
    void Show();
    void Hide();
    bool IsVisible() const;
    bool IsEnabled() const;
    void SetPosSizePixel(const SV::T_POINT<short>& pos, const SV::T_SIZE<short>& size);
    SV::ToolBox* GetMouseBox() const { return m_mouseBox; }
    CtlPanelList& GetPanelList() { return m_panels; }
    virtual void GetFocus(SV::Control* control);
    virtual void LoseFocus(SV::Control* control);
    virtual int32_t KeyInputHdl(SV::KeyEvent* event);

    // Runs the control popup menu for an evaluation at a screen point.
    void ExecuteCtlMenu(SV::PopupMenu* menu, XData* data, const SV::T_POINT<short>& point);
    int32_t CtlMenuHdl(SV::Menu* menu);

    bool IsAcquired() const { return HasAllFlags(FLAG_ACQUIRED); }

protected:
    CtlPanelList m_panels{true};
    CtlMenuWindow* m_menuWindow = nullptr;
    SV::ToolBox* m_mouseBox = nullptr;

private:
    XData* m_menuData = nullptr; // the evaluation of a running control menu
};
