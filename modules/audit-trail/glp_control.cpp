/*
 * Makes the panels of the control and links them to the active evaluation. CreateControl fills the
 * control area, and what an administrator sees there depends on the audit-trail document holding
 * settings at that moment. Later changes arrive through ActivateData; a change message from the
 * document only runs it again with the evaluation already active. Clicks in the user panel go the
 * other way, through Command, which looks up the evaluation's trail part anew for each stop. The
 * two panels read different settings: the administrator's gets the study's, the user panel the
 * evaluation's own.
 */
#include "modules/audit-trail/glp_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "modules/audit-trail/glp_admin_panel.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

// ------------------------------------------------------------------ GlpControl

GlpControl::GlpControl(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, 0)
{
    // Not a mouse control: activating it leaves the mouse control's tools
    // and modes in place.
    SetFlags(FLAG_MOUSE, false);
    SetFlags(FLAG_GLP, true);
}

GlpControl::~GlpControl() = default;

uint16_t GlpControl::AdministratorPanelId(uint16_t uniqueStudyId)
{
    // An id that is not listed gets the full panel: 2300 leads to 4003, while 5110 or an unknown
    // id leads to 4001.
    switch (uniqueStudyId) {
    case 2110:
    case 2210:
    case 2300:
    case 3010:
        return RID_ADMIN_PANEL_NO_REGIONS;
    default:
        return RID_ADMIN_PANEL;
    }
}

CtlPanelWindow* GlpControl::CreateAdministratorPanel(GlpInfo& settings, uint16_t resource)
{
    // The panel keeps both arguments as references, so the control and the settings object have to
    // outlive it.
    return new AdministratorPanel(*this, settings, resource);
}

void GlpControl::CreateControl()
{
    // The panels read their resources while they are constructed, so the control's manager has to
    // be current until the last one is made; the final line puts the earlier one back.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    XApp* app = XApp::Get();
    if (app && app->GetUserInfo().level == 1) {
        // The cast gives null when no document has this id or it is of another class; the
        // administrator then gets the user panel alone.
        auto* document = dynamic_cast<GlpDoc*>(app->XDocAtXId(GlpDoc::XID));
        if (document && document->GetSettings())
            if (CtlPanelWindow* admin = CreateAdministratorPanel(
                    *document->GetSettings(), AdministratorPanelId(app->GetUniqueStudyId()))) {
                AppendCtlPanel(admin);
                AddSeparator(admin);
            }
    }
    AppendCtlPanel(new UserPanel(GetWindow(), *this));
    SV::Resource::SetResManager(previous);
}

void GlpControl::InitData(XData& data, INITDATA_ACCESS access)
{
    // Other evaluations are skipped without an error.
    if (data.IsGlp()) XControl::InitData(data, access);
}

void GlpControl::RegistrateData(XLoadList* list, XData* data, short access)
{
    if (data && data->IsGlp()) XControl::RegistrateData(list, data, access);
}

void GlpControl::ActivateData(XData* data)
{
    XControl::ActivateData(data);
    // Follows the base call so that the enabled state has the last word, also when data is null.
    if (IsAcquired()) Enable();
}

XParam GlpControl::ReceiveMessage(short sender, int message, XParam, XData*)
{
    // The number counts only together with its sender; 0 tells the caller that the message was not
    // handled here.
    if (sender != GlpDocData::XID || message != GlpDocData::MSG_TRAIL_CHANGED) return 0;
    ActivateData(GetXData());
    return 1;
}

int32_t GlpControl::Command(int command)
{
    XData* data = GetXData();
    if (command == CMD_VIEW_TRAIL) {
        // The 1 says that the command is known, not that a window opened: it is returned without
        // an application too.
        if (XApp* app = XApp::Get()) (void)app->ShowDocData(GlpDocData::XID, data);
        return 1;
    }
    if (command == CMD_STOP_EVALUATION) {
        // Without an evaluation, or with one that has no trail part, the command ends here without
        // effect and still returns 1.
        if (auto* part =
                data ? dynamic_cast<GlpDocData*>(data->GetDocData(GlpDocData::XID)) : nullptr)
            (void)part->FinishEvaluation(GlpDocData::FINISH_BY_STOP);
        return 1;
    }
    return 0;
}

SV::String GlpControl::GetCurrentPath(int kind) const
{
    return kind == 2 ? m_importPath : kind == 3 ? m_exportPath : SV::String();
}

SV::String GlpControl::GetCurrentFilter(int kind) const
{
    return kind == 2 ? m_importFilter : kind == 3 ? m_exportFilter : SV::String();
}

SV::String GlpControl::ChangeCurrentPath(const SV::String& path, int kind)
{
    // Kind 2 picks the import path and kind 3 the export path; kind 4, for example, gives null, so
    // the call returns before anything is written.
    SV::String* kept = kind == 2 ? &m_importPath : kind == 3 ? &m_exportPath : nullptr;
    if (!kept) return SV::String();
    SV::String old = *kept;
    *kept = path;
    return old;
}

SV::String GlpControl::ChangeCurrentFilter(const SV::String& filter, int kind)
{
    SV::String* kept = kind == 2 ? &m_importFilter : kind == 3 ? &m_exportFilter : nullptr;
    if (!kept) return SV::String();
    SV::String old = *kept;
    *kept = filter;
    return old;
}

// ------------------------------------------------------------------- UserPanel

UserPanel::UserPanel(SV::Window* parent, GlpControl& control)
    : CtlPanelWindow(parent, SV::ResId(GlpControl::RID_USER_PANEL)), m_control(control)
{
    // Ids count separately for each control type, which is why text 1 and button 1 stand side by
    // side.
    Controls().OpenRecord(parent, SV::ResId(GlpControl::RID_USER_PANEL));
    m_title = Controls().Add<SV::FixedText>(1);
    m_view = Controls().Add<SV::PushButton>(2);
    m_stop = Controls().Add<SV::PushButton>(1);
    m_status = Controls().Add<SV::FixedText>(2);
    Controls().EndRecord();
    m_view->ChangeClickHdl(LINK(this, UserPanel, ViewHdl));
    m_stop->ChangeClickHdl(LINK(this, UserPanel, StopHdl));
}

UserPanel::~UserPanel() = default;

SV::String UserPanel::StatusText(const GlpInfo* settings, bool hasEvaluation)
{
    SV::String text;
    if (!settings) {
        if (hasEvaluation)
            text = "No trailing data present.\nGLP conditions not applied to evaluation.";
        return text.ConvertLineEnd();
    }
    const uint16_t f = settings->GetFlags();
    // An unproofed image with parameters, still in process and with save and stop allowed, gives
    // the check sum line, an empty line, the process text and two indented lines.
    if (f & GlpInfo::IMAGE_WITH_PARAMETERS) {
        text = (f & GlpInfo::GLP_PROOF_QRL) ? "QRL check sum proofed" : "QRL check sum not proofed";
        text += "\n\n";
    }
    // A finished evaluation names one reason, tested in the order save, close, stop; one in
    // process lists every way that is allowed.
    if (f & GlpInfo::FINISHED) {
        text += "Evaluation is finished by\n";
        if (f & GlpInfo::FINISHED_BY_SAVE)
            text += "saving the evaluation";
        else if (f & GlpInfo::FINISHED_BY_CLOSE)
            text += "closing the image";
        else if (f & GlpInfo::FINISHED_BY_STOP)
            text += "explicit stop";
    } else {
        text += "Evaluation is in process.\nFinish evaluation by";
        if (f & GlpInfo::FINISH_BY_SAVE) text += "\n\t-first save";
        if (f & GlpInfo::FINISH_BY_CLOSE) text += "\n\t-close the image";
        if (f & GlpInfo::FINISH_BY_STOP) text += "\n\t-explicit stop";
    }
    return text.ConvertLineEnd();
}

void UserPanel::UpdatePanel()
{
    XData* data = GetData();
    // The static cast relies on the data under this id being a GlpInfo; IsGlp is asked first, so
    // other evaluations count as having no settings.
    const GlpInfo* settings = data && data->IsGlp()
                                  ? static_cast<const GlpInfo*>(data->GetData(GlpDocData::XID))
                                  : nullptr;
    m_status->SetText(StatusText(settings, data != nullptr));
    const uint16_t f = settings ? settings->GetFlags() : 0;
    // Stopping needs all three: settings, an evaluation not yet finished, and the explicit stop
    // among its allowed ways.
    m_stop->Enable(settings && !(f & GlpInfo::FINISHED) && (f & GlpInfo::FINISH_BY_STOP));
    m_view->Enable(settings != nullptr);
}

void UserPanel::AddItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    for (SV::Window* w : {static_cast<SV::Window*>(m_title), static_cast<SV::Window*>(m_status),
                          static_cast<SV::Window*>(m_view), static_cast<SV::Window*>(m_stop)})
        menuWindow->AddPanelItem(this, w);
}

void UserPanel::RemoveItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    // Has to name the same windows as AddItems, or one would stay behind in the menu window.
    for (SV::Window* w : {static_cast<SV::Window*>(m_title), static_cast<SV::Window*>(m_status),
                          static_cast<SV::Window*>(m_view), static_cast<SV::Window*>(m_stop)})
        menuWindow->RemoveItem(w);
}

int32_t UserPanel::ViewHdl(SV::PushButton*)
{
    return m_control.Command(GlpControl::CMD_VIEW_TRAIL);
}

int32_t UserPanel::StopHdl(SV::PushButton*)
{
    return m_control.Command(GlpControl::CMD_STOP_EVALUATION);
}
