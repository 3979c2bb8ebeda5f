/*
 * Supplies the default behaviour of an extension, which modules change by overriding the virtual
 * methods; many defaults do nothing or report that nothing was handled. Settings go through one
 * preferences object shared by all extensions, each using the group of its own name. The current
 * evaluation in m_data is set by ActivateData, which moves the observer links along, and serves as
 * the fallback for messages sent without one. The XIds collected by AddUniqueXID drive which
 * document parts are created and registered.
 */
#include "framework/extension/x_app_extension.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"

#include "platform/sv/clipboard.h"
#include "platform/sv/config.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

#include <memory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Starts below 1, so InitGlp refuses everybody until SetUserLevel has been called.
short XAppExtension::m_userLevel = -1;
// Not owned here. While it is null, reads give their defaults and writes are dropped.
SV::Config* XAppExtension::preferences_ = nullptr;

SV::String XAppExtension::ReadKey(const SV::String& key, const SV::String& defaultValue) const
{
    if (!preferences_) return defaultValue;
    // The preferences object is shared, so its current group is saved and put back; otherwise the
    // next user of it would read and write in this extension's group. The group follows m_name, so
    // a changed name leads to different settings.
    SV::String group = preferences_->GetGroup();
    preferences_->SetGroup(m_name);
    SV::String value = preferences_->ReadKey(key, defaultValue);
    preferences_->SetGroup(group);
    return value;
}

void XAppExtension::WriteKey(const SV::String& key, const SV::String& value) const
{
    if (!preferences_) return;
    SV::String group = preferences_->GetGroup();
    preferences_->SetGroup(m_name);
    preferences_->WriteKey(key, value);
    preferences_->SetGroup(group);
}

// The text forms are the application's (one implementation for both).
double XAppExtension::ReadKey(const SV::String& key, double defaultValue) const
{
    // Reads the text with an empty default, so that a missing key and an empty value both end in
    // defaultValue inside KeyValue. The explicit SV::String selects the text overload, which does
    // the actual reading; the other typed versions work the same way.
    return XApp::KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XAppExtension::WriteKey(const SV::String& key, double value) const
{
    WriteKey(key, XApp::KeyText(value));
}

short XAppExtension::ReadKey(const SV::String& key, short defaultValue) const
{
    return XApp::KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XAppExtension::WriteKey(const SV::String& key, short value) const
{
    WriteKey(key, XApp::KeyText(value));
}

int32_t XAppExtension::ReadKey(const SV::String& key, int32_t defaultValue) const
{
    return XApp::KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XAppExtension::WriteKey(const SV::String& key, int32_t value) const
{
    WriteKey(key, XApp::KeyText(value));
}

SV::Font XAppExtension::ReadKey(const SV::String& key, const SV::Font& defaultValue) const
{
    return XApp::KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XAppExtension::WriteKey(const SV::String& key, const SV::Font& value) const
{
    WriteKey(key, XApp::KeyText(value));
}

DPoint XAppExtension::ReadKey(const SV::String& key, const DPoint& defaultValue) const
{
    return XApp::KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XAppExtension::WriteKey(const SV::String& key, const DPoint& value) const
{
    WriteKey(key, XApp::KeyText(value));
}

// The name goes to XModule as the identifier; m_name, used for menus and settings, is a separate
// field that SetName fills.
XAppExtension::XAppExtension(const DynamicLibrary& library, const char* moduleFile,
                             const char* name)
    : XModule(library, moduleFile, name), XResMgr(moduleFile, 0), app_(XApp::Get())
{
}

XAppExtension::XAppExtension() : XModule(SV::String("SEPARATOR"), SV::String()), app_(XApp::Get())
{
}

XAppExtension::~XAppExtension()
{
    // What the extension left on the clipboard goes with it: nobody can
    // paste its format any more.
    if (m_clipboardFormat && SV::Clipboard::HasFormat(m_clipboardFormat)) SV::Clipboard::Clear();
}

void XAppExtension::InsertMenuItems(SV::Menu*, APPMENUTYPE, unsigned short) {}

void XAppExtension::InsertToolBoxItem(SV::ToolBox*, unsigned short) {}

SV::String XAppExtension::GetGUINameFor(XCommand*, bool)
{
    return m_name;
}

void XAppExtension::InitData(XData&, INITDATA_ACCESS) {}

void XAppExtension::ActivateDocWin(XDocWin* window)
{
    m_docWin = window;
}

void XAppExtension::AddFilter(FileDialogInterface&, int, XCommand*) const {}

// By default an extension knows no file formats, and the import and export below accordingly
// report failure.
bool XAppExtension::HasFileFormat(const SV::String&, const SV::String&) const
{
    return false;
}

SV::String XAppExtension::GetFileExtension(const SV::String&)
{
    return SV::String();
}

bool XAppExtension::ImportDoc(XData&, const SV::String&, const SV::String&)
{
    return false;
}

bool XAppExtension::ExportDoc(const XData&, const SV::String&, const SV::String&)
{
    return false;
}

void XAppExtension::CheckMouseMenu() {}

void XAppExtension::ChangeMouse(unsigned short, XDocWin*) {}

bool XAppExtension::BackMouse(unsigned short, const SV::T_POINT<short>&)
{
    return false;
}

void XAppExtension::BackMenu(unsigned short id, const SV::T_POINT<short>& point)
{
    // Tested before the popup is built from the resource, so an id without a menu simply does
    // nothing.
    if (!IsResAvailable(SV::RSC_MENU, id)) return;
    // The popup must be loaded from this extension's resources, and the previous manager is put
    // back at once, so that InitBackMenu and whatever a menu command starts do not look up their
    // resources here.
    SV::ResMgr* previous = SetResManager();
    auto popup = std::make_unique<SV::PopupMenu>(MakeResId(id));
    SV::Resource::SetResManager(previous);
    if (app_) app_->SetMenuHdl(popup.get());
    // Comes after the application's handlers are set, so changes made by an override have the last
    // word. The popup is freed on return, whether it was shown or not; an override must not keep
    // the pointer.
    if (InitBackMenu(id, popup.get())) popup->Execute(point);
}

bool XAppExtension::InitBackMenu(unsigned short, SV::Menu*)
{
    return true;
}

XERROR XAppExtension::GetConfig(XData*, std::vector<SV::String>&, std::vector<SV::String>&, short)
{
    return XERROR(3);
}

void XAppExtension::PaintOverlays(short, XOutput&, XData&) {}

void XAppExtension::PrintOverlays(short, XPrinter&, XData&) {}

// Wraps creation in the same switch of resource managers as BackMenu. Modules normally override
// CreatePanelWindow, which can then load its resources without switching itself.
DlgPanelWindow* XAppExtension::GetPanelWindow(SV::Window* parent, short panel, unsigned short owner)
{
    SV::ResMgr* previous = SetResManager();
    DlgPanelWindow* window = CreatePanelWindow(parent, panel, owner);
    SV::Resource::SetResManager(previous);
    return window;
}

DlgPanelWindow* XAppExtension::CreatePanelWindow(SV::Window*, short, unsigned short)
{
    return nullptr;
}

void XAppExtension::SetItemMenu(SV::Menu* menu, unsigned short id)
{
    if (menu) menu->InsertItem(id, m_name);
}

int32_t XAppExtension::MenuSelectHdl(SV::Menu* menu)
{
    return menu ? Command(menu->GetCurItemId()) : 0;
}

int32_t XAppExtension::ToolBoxSelectHdl(SV::ToolBox* box)
{
    return box ? Command(box->GetCurItemId()) : 0;
}

void XAppExtension::SetToolBoxHdl(SV::ToolBox* box)
{
    if (!box) return;
    if (app_) app_->SetBoxHdl(box);
    // Set after the application's handlers, so that a selection reaches this extension. The link
    // holds this object, so the box must not fire it once the extension is deleted.
    box->ChangeSelectHdl(LINK(this, XAppExtension, ToolBoxSelectHdl));
}

XDocWin* XAppExtension::SetDocWin(XData* data, XDocWin* window, bool master)
{
    return data ? data->SetWindow(XId(), window, master) : nullptr;
}

// Falls back to this extension's evaluation when data is null, and passes null on when there is
// none either. Without an application the result is 0, as if nobody had answered.
XParam XAppExtension::MsgToAll(short sender, int message, XParam parameter, XData* data)
{
    if (!app_) return 0;
    return app_->MsgToAll(sender, message, parameter, data ? data : m_data);
}

XParam XAppExtension::MsgToXId(short target, short sender, int message, XParam parameter,
                               XData* data)
{
    if (!app_) return 0;
    return app_->MsgToXId(target, sender, message, parameter, data ? data : m_data);
}

XParam XAppExtension::CmdToXId(short target, int command, XParam parameter, XData* data)
{
    if (!app_) return 0;
    return app_->CmdToXId(target, command, parameter, data ? data : m_data);
}

int32_t XAppExtension::MsgToMouseCtl(short sender, int message, int32_t parameter, XData* data)
{
    if (!app_) return 0;
    // Unlike the three methods above, a null evaluation is passed on as it is and not replaced by
    // m_data.
    return app_->MsgToMouseXCtl(sender, message, parameter, data);
}

// A test of the type, so classes derived from XExtSeperator count as well. XAppExtList uses the
// answer to skip Terminate and to drop the entry at a study change.
bool XAppExtension::IsSeparator() const
{
    return dynamic_cast<const XExtSeperator*>(this) != nullptr;
}

void XExtSeperator::InsertMenuItems(SV::Menu* menu, APPMENUTYPE, unsigned short position)
{
    if (menu) menu->InsertSeparator(position);
}

void XAppExtension::Acquire(SV::Window*) {}

void XAppExtension::Terminate() {}

// Replaces earlier ids by a single one: first 500 leaves {500} and returns 501. An override that
// needs more must fill m_menuIds itself and return the id after its last, or the next extension
// would share ids with it.
unsigned short XAppExtension::InitMenuIds(unsigned short first)
{
    m_menuIds.assign(1, first);
    return uint16_t(first + 1);
}

// The place for an override to call AddUniqueXID; LinkExtensionModule calls it after all its
// checks have passed.
void XAppExtension::InitDocDataXIds() {}

bool XAppExtension::InitGlp(const Study* study)
{
    if (m_userLevel == 1) return true;
    if (m_userLevel <= 0) return false;
    // Reached for levels from 2 up. All three bits of 0x7 must be set: a study with just 0x3 is
    // refused, and so is a null study.
    return study && study->HasAllFlags(0x7);
}

void XAppExtension::ActivateData(XData* data)
{
    // Without this return, activating the same evaluation again would detach and attach its
    // observers for nothing.
    if (data == m_data) return;
    // The old evaluation is detached while m_data still points to it, and the new one attached
    // once m_data has changed. Going from A to B gives DETACH for A, then ATTACH for B; a null
    // argument just detaches.
    if (m_data) ChangeObserverLinks(XObserverCommand(m_data, this, XObserverCommand::DETACH));
    m_data = data;
    if (m_data) ChangeObserverLinks(XObserverCommand(m_data, this, XObserverCommand::ATTACH));
}

void XAppExtension::LoadConfig(XData&, short) {}

void XAppExtension::SaveConfig(const XData&, short) {}

XDocData* XAppExtension::NewDocData(short, XData*)
{
    return nullptr;
}

// Existing parts are left alone, so repeated calls add nothing twice. Where NewDocData returns
// null the part stays missing without an error. An override may return non-zero, which stops
// XAppExtList::CreateMissingDocData.
int XAppExtension::CreateMissingDocData(XData& data)
{
    for (short xid : m_xids)
        if (!data.HasDocData(xid))
            if (XDocData* part = NewDocData(xid, &data)) {
                // Both links are set before the part is handed over, so the evaluation receives a
                // part that already knows its extension and its owner.
                part->SetExtension(this);
                part->SetXData(&data);
                data.AddDocData(part);
            }
    return 0;
}

void XAppExtension::RegistrateData(XLoadList* list, XData* data, short)
{
    if (!data) return;
    CreateMissingDocData(*data);
    // Parts that could not be created are skipped. The list itself is not tested and must exist as
    // soon as there is a part to register.
    for (short xid : m_xids)
        if (XDocData* part = data->GetDocData(xid)) list->Registrate(xid, part, nullptr);
}

unsigned short XAppExtension::GetNthMenuId(int n) const
{
    // The sign is checked before the cast to size_t. 0xFFFF stands for no such id: after
    // InitMenuIds(500), n = 0 gives 500 and n = 1 gives 0xFFFF.
    return n >= 0 && size_t(n) < m_menuIds.size() ? m_menuIds[size_t(n)] : 0xFFFF;
}

bool XAppExtension::HasMenuId(unsigned short id) const
{
    return std::find(m_menuIds.begin(), m_menuIds.end(), id) != m_menuIds.end();
}

// Keeps the order of first insertion. A duplicate would make RegistrateData register the same part
// twice.
void XAppExtension::AddUniqueXID(short xid)
{
    if (std::find(m_xids.begin(), m_xids.end(), xid) == m_xids.end()) m_xids.push_back(xid);
}

// Just forgets the pointer and sends no DETACH, unlike ActivateData with null. A later
// ActivateData then finds m_data null and does not try to detach from a deleted evaluation.
void XAppExtension::ReceiveDeleteMessage(XData* data)
{
    if (data == m_data) m_data = nullptr;
}
