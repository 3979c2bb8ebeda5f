#pragma once
// Base of everything a module contributes to the application: a module
// (library, module file, identifier, interface version), a resource manager
// over the module's resources and a receiver of framework messages.

#include "base/geometry/d_point.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app_types.h"
#include "framework/data/x_message.h"
#include "framework/extension/x_app_ext_factory.h"
#include "framework/extension/x_module.h"
#include "framework/extension/x_res_mgr.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class DlgPanelWindow;
class FileDialogInterface;
class Study;
class XApp;
class XCommand;
class XData;
class XDocData;
class XDocWin;
class XLoadList;
class XOutput;
class XPrinter;

namespace SV {
class Config;
class Font;
class Menu;
class ToolBox;
class Window;
} // namespace SV

class XAppExtension : public XModule, public XResMgr, public XMessageReceiver, public SV::LinkHdl
{
public:
    enum : uint32_t
    {
        FLAG_OPEN = 0x10000,
        FLAG_ACTIVE = 0x20,
        FLAG_GLP = 0x10000000,
        FLAG_RELOAD = 0x40000000,
    };

    // The module's library (kept loaded while this object lives), the module
    // file and the extension name, which becomes the identifier.
    XAppExtension(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~XAppExtension() override;

    virtual void Acquire(SV::Window* mainWindow);
    virtual void Terminate();
    // The menu ids become exactly first; returns the next free id.
    virtual unsigned short InitMenuIds(unsigned short first);
    virtual void InitDocDataXIds();
    // The extension's items in one of the application's popups, from
    // position on. Every extension that offers menu items replaces it.
    virtual void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position);
    virtual void InsertToolBoxItem(SV::ToolBox* box, unsigned short position);
    // The name an undo entry shows for a command of this extension.
    virtual SV::String GetGUINameFor(XCommand* command, bool undo);
    // By the application's user level: administrators always, users only in
    // fully GxP studies, nobody without a login.
    virtual bool InitGlp(const Study* study);
    virtual void ActivateData(XData* data);
    virtual void LoadConfig(XData& data, short xid);
    virtual void SaveConfig(const XData& data, short xid);
    // A new part of that XId for the evaluation, or null.
    virtual XDocData* NewDocData(short xid, XData* data);
    // Creates the parts of every unique XId the evaluation lacks; returns 0.
    virtual int CreateMissingDocData(XData& data);
    virtual void InitData(XData& data, INITDATA_ACCESS access);
    // Remembers the window as the current one.
    virtual void ActivateDocWin(XDocWin* window);
    // File formats the extension imports or exports.
    virtual void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const;
    virtual bool HasFileFormat(const SV::String& file, const SV::String& filter) const;
    virtual SV::String GetFileExtension(const SV::String& filter);
    virtual bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter);
    virtual bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter);
    // Mouse modes and the context menus of document windows.
    virtual void CheckMouseMenu();
    virtual void ChangeMouse(unsigned short mode, XDocWin* window);
    virtual bool BackMouse(unsigned short id, const SV::T_POINT<short>& point);
    // Runs the context menu of resource id (relative to the extension's
    // offset) at point, when the extension's resources hold one.
    virtual void BackMenu(unsigned short id, const SV::T_POINT<short>& point);
    // Prepares the context menu; false does not show it.
    virtual bool InitBackMenu(unsigned short id, SV::Menu* menu);
    // The extension's settings as key and value texts; 3: not processed.
    virtual XERROR GetConfig(XData* data, std::vector<SV::String>& keys,
                             std::vector<SV::String>& values, short kind);
    virtual void PaintOverlays(short kind, XOutput& output, XData& data);
    virtual void PrintOverlays(short kind, XPrinter& printer, XData& data);
    // CreatePanelWindow with the extension's resources current.
    virtual DlgPanelWindow* GetPanelWindow(SV::Window* parent, short panel, unsigned short owner);
    virtual DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short panel,
                                              unsigned short owner);
    // Creates missing parts, then registers each part under its XId.
    virtual void RegistrateData(XLoadList* list, XData* data, short access);

    XData* GetXData() const override { return m_data; }
    XDocWin* GetDocWin() const { return m_docWin; }
    XApp* GetApp() const { return app_; }

    // Command of the menu's, the tool box's current item; returns its result.
    int32_t MenuSelectHdl(SV::Menu* menu);
    int32_t ToolBoxSelectHdl(SV::ToolBox* box);
    // The application's status-bar handlers and this extension's select
    // handler on a tool box of the extension.
    void SetToolBoxHdl(SV::ToolBox* box);
    // Registers the window in the evaluation under the extension's XId;
    // null without an evaluation.
    XDocWin* SetDocWin(XData* data, XDocWin* window, bool master);

    // Messages as the application's operations of the same name; a null
    // evaluation is the current one, else the application's active one.
    XParam MsgToAll(short sender, int message, XParam parameter, XData* data);
    XParam MsgToXId(short target, short sender, int message, XParam parameter, XData* data);
    XParam CmdToXId(short target, int command, XParam parameter, XData* data);
    // To the mouse control; a null evaluation is the application's active one.
    int32_t MsgToMouseCtl(short sender, int message, int32_t parameter, XData* data);

    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    uint32_t GetClipboardFormat() const { return m_clipboardFormat; }

    bool HasAllFlags(uint32_t mask) const { return (m_flags & mask) == mask; }
    bool HasSomeFlags(uint32_t mask) const { return (m_flags & mask) != 0; }
    void SetFlags(uint32_t mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    bool IsGlp() const { return HasAllFlags(FLAG_GLP); }
    // A separator placeholder (XExtSeperator). Its XId is -1, but so is a
    // control's without a part of its own: the lists tell them apart by
    // type, so that such a control is terminated and unlinked like any.
    bool IsSeparator() const;
    bool IsOpen() const { return HasAllFlags(FLAG_OPEN); }

    unsigned short GetFirstMenuId() const { return GetNthMenuId(0); }
    unsigned short GetNthMenuId(int n) const;
    bool HasMenuId(unsigned short id) const;
    void AddUniqueXID(short xid);
    const std::vector<short>& GetUniqueXIds() const { return m_xids; }

    // Forgets the evaluation when it is the current one.
    virtual void ReceiveDeleteMessage(XData* data);

    // Settings keys in the preferences group named after the extension.
    SV::String ReadKey(const SV::String& key, const SV::String& defaultValue) const;
    void WriteKey(const SV::String& key, const SV::String& value) const;
    // Doubles in fixed notation with 12 decimals; an empty or unreadable
    // text gives the default.
    double ReadKey(const SV::String& key, double defaultValue) const;
    void WriteKey(const SV::String& key, double value) const;
    // Numbers as decimal text; an empty text gives the default.
    short ReadKey(const SV::String& key, short defaultValue) const;
    void WriteKey(const SV::String& key, short value) const;
    int32_t ReadKey(const SV::String& key, int32_t defaultValue) const;
    void WriteKey(const SV::String& key, int32_t value) const;
    SV::Font ReadKey(const SV::String& key, const SV::Font& defaultValue) const;
    void WriteKey(const SV::String& key, const SV::Font& value) const;
    DPoint ReadKey(const SV::String& key, const DPoint& defaultValue) const;
    void WriteKey(const SV::String& key, const DPoint& value) const;
    // The preferences file the keys live in (the application's).
    static void SetPreferences(SV::Config* config) { preferences_ = config; }

    // The user level the default InitGlp decides by (set by the application
    // at login; 0 and below: no login).
    static void SetUserLevel(short level) { m_userLevel = level; }
    static short GetUserLevel() { return m_userLevel; }

protected:
    // A placeholder without module: identifier "SEPARATOR".
    XAppExtension();

    // Appends item id with the extension's name as text.
    void SetItemMenu(SV::Menu* menu, unsigned short id);
    // The clipboard format the extension registered (cleared from the
    // clipboard with the extension when the clipboard holds it).
    void SetClipboardFormat(uint32_t format) { m_clipboardFormat = format; }

    std::vector<unsigned short> m_menuIds;

private:
    SV::String m_name;
    uint32_t m_flags = 0;
    std::vector<short> m_xids;
    uint32_t m_clipboardFormat = 0;
    XApp* app_ = nullptr;
    XData* m_data = nullptr;
    XDocWin* m_docWin = nullptr;

    static short m_userLevel;
    static SV::Config* preferences_;
};

// A separator line between menu entries; recognised by its XId of -1.
class XExtSeperator : public XAppExtension
{
public:
    XExtSeperator() = default;
    short XId() const override { return -1; }
    // A separator at position.
    void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position) override;
};
