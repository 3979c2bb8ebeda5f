#pragma once
// A document: the kind of extension that shows an evaluation in MDI windows.
// It creates evaluations and their windows, keeps the last used paths and
// filters of save, import and export, loads and saves its files and hands
// out its printed pages. Its type information lives in kvapp510 (the
// destructor is defined there), so that modules and the framework agree on
// dynamic_cast across library boundaries.

#include "framework/app/x_app_types.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XData;
class XDocWin;
class XPrintList;
struct XWindowPos;

namespace SV {
class Menu;
class PopupMenu;
class ToolBox;
} // namespace SV

class __attribute__((visibility("default"))) XDocument : public XAppExtension
{
public:
    enum : uint32_t
    {
        // Flags every document starts with.
        FLAG_DOCUMENT_DEFAULT = 0xA0204,
        FLAG_ACQUIRED = 0x10000,
        FLAG_KEEP_EXPORT_PATH = 0x20000,
        FLAG_KEEP_IMPORT_PATH = 0x40000,
    };

    // Path and filter kinds (GetCurrentPath, ChangeCurrentPath).
    enum : int
    {
        PATH_SAVE = 1,
        PATH_IMPORT = 2,
        PATH_EXPORT = 3,
        PATH_SAVEAS = 6,
    };

    // `idOffset` shifts every resource id of the extension; the string 3000
    // of the extension's resources, when present, becomes its name.
    XDocument(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
              unsigned short idOffset);
    ~XDocument() override;

    void Acquire(SV::Window* mainWindow) override;
    void Terminate() override;
    void InitDocDataXIds() override;
    void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position) override;
    void InsertToolBoxItem(SV::ToolBox* box, unsigned short position) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    int32_t Command(int cmd) override;

    virtual void CreateXDocument() {}
    virtual void DestroyXDocument() {}
    // Opens a window of this document on the evaluation; true on success.
    virtual bool NewDoc(XData* data, void* a, void* b);
    // Builds the window (NewWindow) and registers it as a non-master window.
    virtual XDocWin* NewDocWin(XData* data);
    // The module's window for the evaluation; null in the base.
    virtual XDocWin* NewWindow(XData& data);
    virtual SV::String GetCurrentPath(int kind) const;
    virtual SV::String GetCurrentFilter(int kind) const;
    // Store the text for the kind and return the previous one; an unknown
    // kind stores nothing and returns an empty text.
    virtual SV::String ChangeCurrentPath(const SV::String& path, int kind);
    virtual SV::String ChangeCurrentFilter(const SV::String& filter, int kind);
    virtual void ActivateXDoc(XDocWin* window, XData* data);
    virtual bool LoadDoc(XData& data, const SV::String& file, const SV::String& filter);
    virtual bool SaveDoc(XData& data, const SV::String& file, const SV::String& filter, bool flag);
    virtual bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind);

    // A new evaluation of the application (one channel, without a name) made
    // by this document; null when the document made none.
    XData* NewDoc(void* a, void* b);
    bool IsMaster() const;
    bool IsMaster(const XData* data) const;
    // Shows the evaluation's window of this document (opening it when
    // needed) minimized, maximized or at the stored place.
    bool ShowDocData(XData* data, const XWindowPos& position);

    SV::PopupMenu* GetPopupMenu() const { return m_popupMenu; }
    // The window last activated (the extension's current window).
    XDocWin* GetActiveDocWin() const { return GetDocWin(); }

private:
    // Target of the popup menu's handlers (the extension itself is no link
    // target).
    class MenuHandler : public SV::LinkHdl
    {
    public:
        explicit MenuHandler(XDocument* document) : m_document(document) {}
        int32_t Select(SV::Menu* menu);
        // Export and import entries only while the active evaluation holds
        // data of this document.
        int32_t Activate(SV::Menu* menu);

    private:
        XDocument* m_document;
    };

    SV::String exportPath_;
    SV::String exportFilter_;
    SV::String importPath_;
    SV::String importFilter_;
    SV::String m_savePath;
    SV::String m_saveFilter;
    SV::PopupMenu* m_popupMenu = nullptr;
    MenuHandler m_menuHandler{this};
};
