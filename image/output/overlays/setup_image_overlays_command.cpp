#include "image/output/overlays/setup_image_overlays_command.h"

#include "base/persist/dynamic_library.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "gui/gdi_util.h"
#include "platform/sv/button.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <vector>

namespace {

// Panel kind of the "Image Overlays" dialog.
constexpr uint16_t kPanelKind = 1100;

// An extension as the command saw it: its address and its name, so that
// another extension made at the same address is not taken for it.
struct ExtensionSeen
{
    const XAppExtension* extension;
    SV::String identifier;
};

bool StillThere(XApp* app, const ExtensionSeen& seen)
{
    if (!app) return false;
    const XAppExtList* lists[] = {app->GetXDocList(), app->GetXCtlList()};
    for (const XAppExtList* list : lists) {
        if (!list) continue;
        for (const XAppExtension* ext : *list)
            if (ext == seen.extension && ext->GetIdentifier() == seen.identifier) return true;
    }
    return false;
}

} // namespace

// Members in this order: the modules are released last, after the dialog,
// its panels and the snapshots (their code) have gone.
struct SetupImageOverlaysCommand::Shared
{
    ~Shared()
    {
        dialog.reset();
        afterState.reset();
        beforeState.reset();
    }

    std::vector<DynamicLibrary> modules;
    std::vector<ExtensionSeen> extensions;
    std::shared_ptr<XData> beforeState;
    std::shared_ptr<XData> afterState;
    std::unique_ptr<DlgSetupOverlays> dialog;
};

// ---------------------------------------------------------------- dialog

DlgSetupOverlays::DlgSetupOverlays(SV::Window* parent) : DlgPanelDialog(parent, SV::ResId(RID))
{
    m_box = std::make_unique<SV::ToolBox>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    SetExtBox(m_box.get());
    m_box->Show();
    m_ok->Show();
}

DlgSetupOverlays::~DlgSetupOverlays()
{
    // The panels go before the tool box they answer to.
    ResetDialog(GetApp(), GetOwnerId(), GetPanelId());
    SetExtBox(nullptr);
}

// ---------------------------------------------------------------- command

SetupImageOverlaysCommand::SetupImageOverlaysCommand(XData& data, short documentXId)
    : XCommand(data), m_shared(std::make_shared<Shared>())
{
    EnableUndo(SV::String("Change Image Overlays"), true, true);
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(documentXId) : nullptr;
    if (!document) return;
    // Every extension that may give a panel keeps its module loaded with
    // the command.
    const XAppExtList* lists[] = {app->GetXDocList(), app->GetXCtlList()};
    for (const XAppExtList* list : lists) {
        if (!list) continue;
        for (const XAppExtension* ext : *list) {
            if (!ext) continue;
            m_shared->modules.push_back(ext->GetLibrary());
            m_shared->extensions.push_back({ext, ext->GetIdentifier()});
        }
    }
    SV::ResMgr* previous = document->SetResManager();
    m_shared->dialog = std::make_unique<DlgSetupOverlays>(app->GetAppWin());
    GdiUtil::CenterOnParent(*m_shared->dialog);
    m_shared->dialog->InitExtDialog(app, documentXId, kPanelKind);
    m_shared->dialog->InitFromXData(data);
    SV::Resource::SetResManager(previous);
}

SetupImageOverlaysCommand::SetupImageOverlaysCommand(const SetupImageOverlaysCommand& other) =
    default;

SetupImageOverlaysCommand::~SetupImageOverlaysCommand() = default;

DlgSetupOverlays* SetupImageOverlaysCommand::GetDialog() const
{
    return m_shared->dialog.get();
}

bool SetupImageOverlaysCommand::PanelsAlive() const
{
    XApp* app = XApp::Get();
    return std::all_of(m_shared->extensions.begin(), m_shared->extensions.end(),
                       [app](const ExtensionSeen& e) { return StillThere(app, e); });
}

void SetupImageOverlaysCommand::GetMemento(std::shared_ptr<XData>& snapshot)
{
    if (snapshot || !m_shared->dialog) return;
    XApp* app = XApp::Get();
    // A bare evaluation: not one of the application's open evaluations.
    auto state = std::make_shared<XData>();
    if (app) {
        state->SetExtensionLists(app->GetXDocList(), app->GetXCtlList(), app->GetXExtList());
        (void)app->CreateMissingDocData(*state);
    }
    m_shared->dialog->SaveToXData(*state);
    snapshot = state;
}

void SetupImageOverlaysCommand::SetMemento(XData* snapshot)
{
    if (!m_shared->dialog) return;
    if (snapshot) m_shared->dialog->InitFromXData(*snapshot);
    m_shared->dialog->SaveToXData(GetData());
    GetData().InvalidateWindow(GetData().GetMasterId());
}

bool SetupImageOverlaysCommand::DoAction()
{
    DlgSetupOverlays* dialog = m_shared->dialog.get();
    if (!dialog) return false;
    GetData().InitDialog(*dialog, 2);
    dialog->InitFromXData(GetData());
    GetMemento(m_shared->beforeState);
    if (dialog->Execute() == 0) return false;
    dialog->SaveToXData(GetData());
    GetData().SetDirty();
    GetData().InvalidateWindow(GetData().GetMasterId());
    return true;
}

bool SetupImageOverlaysCommand::Undo()
{
    // After a study change the panels' extensions may be gone: their
    // panels must not run any more.
    if (!PanelsAlive()) return true;
    GetMemento(m_shared->afterState);
    SetMemento(m_shared->beforeState.get());
    return true;
}

bool SetupImageOverlaysCommand::Redo()
{
    if (!PanelsAlive()) return true;
    SetMemento(m_shared->afterState.get());
    return true;
}
