#pragma once
// The "GxP Control" (extension 151): the control of the GxP and audit-trail
// module. Its user panel shows the trail state of the active evaluation and
// stops it ("Stop Evaluation", command 1702) or opens its audit trail
// ("View Audit Trail", command 1701); for an administrator (user level 1)
// an administration panel of the study's GxP settings stands above it.
// Activating the control leaves the mouse control as it is (it is no
// mouse control), and the control area stays enabled without an
// evaluation, when the study's settings are edited.
//
// The explicit stop is GlpDocData::FinishEvaluation with the reason bits
// 0x0440; it happens only when the evaluation's settings allow it (0x0040).
//
// The administration panel (glp_admin_panel.h) is made through
// CreateAdministratorPanel.

#include "framework/extension/x_control.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GlpInfo;

namespace SV {
class FixedText;
class PushButton;
} // namespace SV

class GlpControl : public XControl
{
public:
    static constexpr short XID = 151;
    enum : int
    {
        CMD_VIEW_TRAIL = 1701,
        CMD_STOP_EVALUATION = 1702
    };
    // The panel resources: the administration panel with and without the
    // region names, and the user panel.
    enum : uint16_t
    {
        RID_ADMIN_PANEL = 4001,
        RID_ADMIN_PANEL_NO_REGIONS = 4003,
        RID_USER_PANEL = 4002
    };

    GlpControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~GlpControl() override;

    // A separator, the administration panel for an administrator when the
    // audit-trail document holds the study's settings, the user panel.
    void CreateControl() override;
    // Only evaluations in GxP mode.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    // The panels follow the evaluation; the control stays enabled.
    void ActivateData(XData* data) override;
    // Message 8 of the audit-trail document refreshes the panels (1).
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    // 1701 and 1702 (1); any other command 0.
    int32_t Command(int command) override;
    bool ImportDoc(XData&, const SV::String&, const SV::String&) override { return false; }
    bool ExportDoc(const XData&, const SV::String&, const SV::String&) override { return false; }
    XERROR GetConfig(XData*, std::vector<SV::String>&, std::vector<SV::String>&, short) override
    {
        return XERR_NOTPROCESSED;
    }
    short XId() const override { return XID; }

    // The administration panel's resource for a study: 4003 for the
    // studies without regions (2110, 2210, 2300, 3010), else 4001.
    static uint16_t AdministratorPanelId(uint16_t uniqueStudyId);
    // The administration panel over the study's settings.
    virtual CtlPanelWindow* CreateAdministratorPanel(GlpInfo& settings, uint16_t resource);

    // The folders and filters of the last master name-table import (kind 2)
    // and export (kind 3), for this run only; another kind gives an empty
    // text and keeps nothing. The Change operations return the old text.
    SV::String GetCurrentPath(int kind) const;
    SV::String GetCurrentFilter(int kind) const;
    SV::String ChangeCurrentPath(const SV::String& path, int kind);
    SV::String ChangeCurrentFilter(const SV::String& filter, int kind);

private:
    SV::String m_exportPath;
    SV::String m_exportFilter;
    SV::String m_importPath;
    SV::String m_importFilter;
};

// The user panel: "Data Trailing", "View Audit Trail", "Stop Evaluation"
// and the trail state of the evaluation as a text.
class UserPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    UserPanel(SV::Window* parent, GlpControl& control);
    ~UserPanel() override;

    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menuWindow) override;
    void RemoveItems(CtlMenuWindow* menuWindow) override;

    // The status text of an evaluation's trail settings (flag word), or of
    // none: with an evaluation, that it has no trail; without, empty.
    static SV::String StatusText(const GlpInfo* settings, bool hasEvaluation);

    SV::FixedText* GetStatus() const { return m_status; }
    SV::PushButton* GetView() const { return m_view; }
    SV::PushButton* GetStop() const { return m_stop; }

private:
    int32_t ViewHdl(SV::PushButton* button);
    int32_t StopHdl(SV::PushButton* button);

    GlpControl& m_control;
    SV::FixedText* m_title = nullptr;
    SV::PushButton* m_view = nullptr;
    SV::PushButton* m_stop = nullptr;
    SV::FixedText* m_status = nullptr;
};
