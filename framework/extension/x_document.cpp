/*
 * Implements the document extension: its resources and popup menu, the creation and display of its
 * windows, and its remembered paths and filters. Acquire loads the popup and the settings, and
 * Terminate stores the settings and removes the popup. A new evaluation passes from NewDoc through
 * NewDocWin to the module's NewWindow, and the resulting window is registered with the evaluation
 * under the document's id. Popup commands arrive through MenuHandler and end in the virtual
 * Command.
 */
#include "framework/extension/x_document.h"
#include "framework/app/x_app.h"

#include "framework/app/x_window_pos.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/window/x_doc_win.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

namespace {

// Ids relative to the extension's offset: with an offset of 100 the name is string 3100. The name,
// the popup and the bitmap can share 3000 because a resource is looked up by type and id together.
constexpr unsigned short RES_NAME = 3000;
constexpr unsigned short RES_POPUP = 3000;
constexpr unsigned short RES_HELP = 3010;
constexpr unsigned short RES_MENU_TEXT = 3040;
constexpr unsigned short RES_BITMAP = 3000;
constexpr unsigned short RES_BITMAP_DISABLED = 3010;

SV::String ResString(const XResMgr& res, unsigned short id)
{
    if (!res.GetResManager() || !res.IsResAvailable(SV::RSC_STRING, id)) return SV::String();
    std::string text = res.GetResManager()->GetString(uint16_t(id + res.GetIdOffset()));
    return SV::String(text.c_str());
}

} // namespace

XDocument::XDocument(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
                     unsigned short idOffset)
    : XAppExtension(library, moduleName, libraryName)
{
    // Comes before the name lookup, which adds the offset to the id.
    SetIdOffset(idOffset);
    if (IsResAvailable(SV::RSC_STRING, RES_NAME)) SetName(ResString(*this, RES_NAME));
    // The default 0xA0204 contains FLAG_KEEP_EXPORT_PATH (0x20000) but not FLAG_KEEP_IMPORT_PATH
    // (0x40000), so import settings are written back only if that flag is set later.
    SetFlags(FLAG_DOCUMENT_DEFAULT, true);
}

namespace {
// The main menu bar may still show the popup as its item 3000.
void DetachPopup(SV::PopupMenu* popup)
{
    // Needed before the popup is deleted, or the menu bar would keep a dangling pointer. Item 3000
    // is cleared only if it shows this very popup; another document's popup stays.
    if (!popup) return;
    if (XApp* app = XApp::Get())
        if (SV::MenuBar* bar = app->GetMainMenuBar())
            if (bar->GetPopupMenu(3000) == popup) bar->ChangePopupMenu(3000, nullptr);
}
} // namespace

// Out of line: the type information of documents lives in this library.
XDocument::~XDocument()
{
    // After Terminate the pointer is null and both calls do nothing; they matter for a document
    // destroyed without it.
    DetachPopup(m_popupMenu);
    delete m_popupMenu;
}

void XDocument::Acquire(SV::Window* mainWindow)
{
    // A repeated call would otherwise run CreateXDocument again and replace paths changed during
    // the session with the stored ones.
    if (HasAllFlags(FLAG_ACQUIRED)) return;
    XAppExtension::Acquire(mainWindow);
    SetFlags(FLAG_ACQUIRED, true);
    SV::ResMgr* previous = SetResManager();
    if (!m_popupMenu && IsResAvailable(SV::RSC_POPUPMENU, RES_POPUP)) {
        m_popupMenu = new SV::PopupMenu(MakeResId(RES_POPUP));
        if (XApp* app = XApp::Get()) app->SetMenuHdl(m_popupMenu);
        // Set after SetMenuHdl, so that the document's own handlers are the ones left in force on
        // its popup.
        m_popupMenu->ChangeSelectHdl(SV::Link::Make<&MenuHandler::Select>(&m_menuHandler));
        m_popupMenu->ChangeActivateHdl(SV::Link::Make<&MenuHandler::Activate>(&m_menuHandler));
    }
    SV::Resource::SetResManager(previous);
    CreateXDocument();
    const SV::String none;
    // Read after CreateXDocument, so the stored values, or empty texts for missing keys, replace
    // anything that call put into these fields.
    exportFilter_ = ReadKey(SV::String("ExportFilter"), none);
    exportPath_ = ReadKey(SV::String("ExportPath"), none);
    m_saveFilter = ReadKey(SV::String("SaveFilter"), none);
    m_savePath = ReadKey(SV::String("SavePath"), none);
    importFilter_ = ReadKey(SV::String("ImportFilter"), none);
    importPath_ = ReadKey(SV::String("ImportPath"), none);
}

void XDocument::Terminate()
{
    // Settings are written only by an acquired document; one that never read them would overwrite
    // the stored values with empty texts.
    if (HasAllFlags(FLAG_ACQUIRED)) {
        // Export and import settings are read in every case but written back only with their flag;
        // the save settings need none.
        if (HasAllFlags(FLAG_KEEP_EXPORT_PATH)) {
            WriteKey(SV::String("ExportFilter"), exportFilter_);
            WriteKey(SV::String("ExportPath"), exportPath_);
        }
        WriteKey(SV::String("SaveFilter"), m_saveFilter);
        WriteKey(SV::String("SavePath"), m_savePath);
        if (HasAllFlags(FLAG_KEEP_IMPORT_PATH)) {
            WriteKey(SV::String("ImportFilter"), importFilter_);
            WriteKey(SV::String("ImportPath"), importPath_);
        }
        DestroyXDocument();
        SetFlags(FLAG_ACQUIRED, false);
    }
    DetachPopup(m_popupMenu);
    delete m_popupMenu;
    // Cleared so that the next Acquire builds a new popup and the destructor does not delete this
    // one twice.
    m_popupMenu = nullptr;
    // Drops the current window. The qualified call goes straight to the base and bypasses any
    // override in a module.
    XAppExtension::ActivateDocWin(nullptr);
    XAppExtension::Terminate();
}

void XDocument::InitDocDataXIds()
{
    AddUniqueXID(XId());
}

void XDocument::InsertMenuItems(SV::Menu* menu, APPMENUTYPE, unsigned short position)
{
    if (!menu) return;
    unsigned short id = GetFirstMenuId();
    SV::String text = ResString(*this, RES_MENU_TEXT);
    menu->InsertItem(id, text.IsEmpty() ? GetName() : text, 0, position);
    if (IsResAvailable(SV::RSC_STRING, RES_HELP)) menu->SetHelpText(id, ResString(*this, RES_HELP));
}

void XDocument::InsertToolBoxItem(SV::ToolBox* box, unsigned short position)
{
    if (!box) return;
    unsigned short id = GetFirstMenuId();
    // The extension's resource manager must be current while the bitmaps are loaded, and is
    // replaced by the previous one at the end.
    SV::ResMgr* previous = SetResManager();
    SV::Bitmap bitmap;
    if (IsResAvailable(SV::RSC_BITMAP, RES_BITMAP)) bitmap = SV::Bitmap(MakeResId(RES_BITMAP));
    box->InsertItem(id, bitmap, GetName(), 0, position);
    if (IsResAvailable(SV::RSC_BITMAP, RES_BITMAP_DISABLED))
        box->SetItemDisabledBitmap(id, SV::Bitmap(MakeResId(RES_BITMAP_DISABLED)));
    else
        box->SetItemBitmap(id, bitmap);
    if (IsResAvailable(SV::RSC_STRING, RES_HELP))
        box->SetHelpText(id, ResString(*this, RES_HELP));
    else
        box->SetHelpText(id, GetName());
    SV::Resource::SetResManager(previous);
}

void XDocument::ChangeMouse(unsigned short, XDocWin* window)
{
    // Whatever the mode, a window of this document gets a default mouse action; windows with
    // another id are left alone.
    if (window && window->XId() == XId()) window->ChangeFirstMouse(XMouseAction());
}

int32_t XDocument::Command(int cmd)
{
    XApp* app = XApp::Get();
    if (!app || !app->GetOpenSaveXDataInterface()) return 0;
    if (cmd == 3002)
        return app->GetOpenSaveXDataInterface()->Export(this, app->GetActiveData(), nullptr) ? 1
                                                                                             : 0;
    if (cmd == 3003)
        return app->GetOpenSaveXDataInterface()->Import(this, app->GetActiveData(), nullptr) ? 1
                                                                                             : 0;
    return 0;
}

XData* XDocument::NewDoc(void* a, void* b)
{
    XApp* app = XApp::Get();
    if (!app) return nullptr;
    auto* data = new XData(app, 1, true);
    // Calls the virtual overload that opens the window. If it fails, the evaluation is deleted
    // here and the caller sees only null.
    if (!NewDoc(data, a, b)) {
        delete data;
        return nullptr;
    }
    // An id already set while the window was opened is kept; otherwise this document becomes the
    // master, before InitData runs.
    if (data->GetMasterId() == -1) data->SetMasterId(XId());
    // A document that fills the evaluation (from a bitmap) initialises it
    // itself before it opens its window; it is not initialised twice.
    if (!data->IsInitialised()) app->InitData(*data, INITDATA_NEW);
    return data;
}

bool XDocument::NewDoc(XData* data, void*, void*)
{
    return NewDocWin(data) != nullptr;
}

XDocWin* XDocument::NewDocWin(XData* data)
{
    if (!data) return nullptr;
    // Lets NewWindow load the module's resources; the previous manager returns before any surplus
    // window is deleted.
    SV::ResMgr* previous = SetResManager();
    XDocWin* window = NewWindow(*data);
    // SetWindow answers with the window that counts for this id. That may be an older one, which
    // is then returned in place of the new window.
    XDocWin* registered = window ? data->SetWindow(XId(), window, false) : nullptr;
    SV::Resource::SetResManager(previous);
    if (window && registered != window) {
        // The evaluation already shows this document: the new window is not
        // needed and would be lost.
        window->SetXId(-1);
        delete window;
    }
    return registered;
}

XDocWin* XDocument::NewWindow(XData&)
{
    // Until a module overrides this, NewDocWin returns null and creating a new evaluation fails.
    return nullptr;
}

SV::String XDocument::GetCurrentPath(int kind) const
{
    switch (kind) {
    // Save and save-as share one field: a path stored with kind 6 is returned for kind 1 too.
    case PATH_SAVE:
    case PATH_SAVEAS:
        return m_savePath;
    case PATH_IMPORT:
        return importPath_;
    case PATH_EXPORT:
        return exportPath_;
    default:
        return SV::String();
    }
}

SV::String XDocument::GetCurrentFilter(int kind) const
{
    switch (kind) {
    case PATH_SAVE:
    case PATH_SAVEAS:
        return m_saveFilter;
    case PATH_IMPORT:
        return importFilter_;
    case PATH_EXPORT:
        return exportFilter_;
    default:
        return SV::String();
    }
}

namespace {
SV::String Exchange(SV::String& field, const SV::String& text)
{
    // Copied before the assignment, which overwrites the field in place.
    SV::String previous = field;
    field = text;
    return previous;
}
} // namespace

// Changes only the value in memory; Terminate carries it to the stored settings, for import and
// export only with the matching keep flag.
SV::String XDocument::ChangeCurrentPath(const SV::String& path, int kind)
{
    switch (kind) {
    case PATH_SAVE:
    case PATH_SAVEAS:
        return Exchange(m_savePath, path);
    case PATH_IMPORT:
        return Exchange(importPath_, path);
    case PATH_EXPORT:
        return Exchange(exportPath_, path);
    default:
        return SV::String();
    }
}

SV::String XDocument::ChangeCurrentFilter(const SV::String& filter, int kind)
{
    switch (kind) {
    case PATH_SAVE:
    case PATH_SAVEAS:
        return Exchange(m_saveFilter, filter);
    case PATH_IMPORT:
        return Exchange(importFilter_, filter);
    case PATH_EXPORT:
        return Exchange(exportFilter_, filter);
    default:
        return SV::String();
    }
}

void XDocument::ActivateXDoc(XDocWin* window, XData* data)
{
    XAppExtension::ActivateDocWin(window);
    XApp* app = XApp::Get();
    // Both are needed to make the document active. If either is missing, the application is told
    // that no document is active, though the base has already taken over the window.
    if (window && data) {
        if (app) app->ActivateXDoc(this, data);
        data->ZOrder(XId());
    } else if (app) {
        app->ActivateXDoc(nullptr, nullptr);
    }
}

// The base has no file format or pages of its own, so loading, saving and collecting pages all
// report failure until a module overrides them.
bool XDocument::LoadDoc(XData&, const SV::String&, const SV::String&)
{
    return false;
}

bool XDocument::SaveDoc(XData&, const SV::String&, const SV::String&, bool)
{
    return false;
}

bool XDocument::CollectPages(XPrintList*, XData&, COLLECT_PAGES)
{
    return false;
}

bool XDocument::IsMaster() const
{
    return IsMaster(GetXData());
}

bool XDocument::IsMaster(const XData* data) const
{
    return data && data->GetMasterId() == XId();
}

bool XDocument::ShowDocData(XData* data, const XWindowPos& position)
{
    if (!data) return false;
    // Opens a window only if the evaluation has none for this document, so a repeated call reuses
    // the existing one.
    if (!data->HasWindow(XId()) && !NewDoc(data, nullptr, nullptr)) return false;
    XDocWin* window = data->GetDocWindow(XId());
    if (!window) return false;
    // Minimized takes precedence when both states are set.
    if (position.minimized) {
        window->Minimize();
    } else if (position.maximized) {
        window->Maximize();
    } else {
        // Restored first so that the stored rectangle is applied to a normal window.
        if (window->IsMinimized() || window->IsMaximized()) window->Restore();
        // A zero width or height means no usable rectangle: with 640 by 0 the position is ignored
        // too, and the window stays where it is.
        if (position.width != 0 && position.height != 0)
            window->SetPosSizePixel(SV::T_POINT<short>(position.x, position.y),
                                    SV::T_SIZE<short>(position.width, position.height));
        window->ToTop();
    }
    window->Show();
    return true;
}

int32_t XDocument::MenuHandler::Select(SV::Menu* menu)
{
    // Command is virtual, so a module's override receives the popup's items as well.
    return menu ? m_document->Command(menu->GetCurItemId()) : 0;
}

int32_t XDocument::MenuHandler::Activate(SV::Menu* menu)
{
    if (!menu) return 0;
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    // Worked out at each activation, since the active evaluation may have changed since the last
    // one; with no application or evaluation the result is false.
    bool has = data && data->HasData(m_document->XId());
    menu->EnableItem(3001, has);
    menu->EnableItem(3002, has);
    return 0;
}
