// The renumbering editor's entry in the lane control.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/lane-control/lane_renumber.h"

#include "platform/sv/res_mgr.h"

void LaneControlBase::CreateRenumberEditor(unsigned short mode, XData* data)
{
    XApp* app = GetApp();
    // A call while an editor is running does nothing; m_renumber is null again once that editor
    // has ended or failed to start.
    if (!data || !app || mode != LaneIds::MOUSE_RENUMBER || m_renumber) return;
    if (!app->XCtlAtXId(XID)) return;
    LaneDocData* lanes = LaneAccess::GetLaneDocData(data);
    OverlayOutputView* view = d1image::MasterView(data);
    if (!lanes || !view) return;
    // The editor's constructor builds its dialog from resources, so the manager is switched just
    // around it.
    SV::ResMgr* previous = SetResManager();
    auto* editor = new LaneRenumberEditor(mode, view->GetOutput(), lanes, data);
    SV::Resource::SetResManager(previous);
    editor->SetControl(this);
    m_renumber = editor;
    if (!editor->Start(data->GetDocWindow(data->GetMasterId()))) {
        m_renumber = nullptr;
        delete editor;
    }
}

void LaneControlBase::EndRenumberEditor()
{
    m_renumber = nullptr;
}

// Storing a dialog destroys the one kept before, so at most one is held and the newest outlives
// its own running handler.
void LaneControlBase::RetireRenumberDialog(std::unique_ptr<RenumberDialog> dialog)
{
    m_retiredDialog = std::move(dialog);
}
