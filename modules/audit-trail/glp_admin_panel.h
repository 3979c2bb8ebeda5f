#pragma once
// The administration panel of the GxP control: an administrator (user
// level 1) sets up the GxP support of the active study while no
// evaluation is active. It edits the study's settings that the audit-trail
// document holds (not an evaluation's copy): the check boxes stand for
// bits of their flag word, the buttons open the trail settings dialogs of
// both phases, the reason list, the master name table and the default
// automatic export. Every change is written into the study's settings file
// at once by the audit-trail document (beside it, then renamed), never
// only when the program ends. The changes write no trail entry: the
// settings' stamp names their version.
//
// With an evaluation in GxP mode active, the boxes show the study's bits
// and nothing can be changed; with another evaluation, they show unchecked
// and nothing can be changed; without one, everything is enabled. Each
// handler checks again that the logged-in user is an administrator and
// undoes the click otherwise, whatever the panel shows.
//
// Resource 4001 holds every control; 4003 (the studies without regions)
// leaves the region names outside the panel and is shorter.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <cstdint>

class GlpControl;
class GlpInfo;

namespace SV {
class CheckBox;
class FixedText;
class PushButton;
} // namespace SV

class AdministratorPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    // The flag bits of the check boxes.
    enum : uint16_t
    {
        BIT_APPLY = 0x0002,
        BIT_PROOF_QRL = 0x0008,
        BIT_FIRST_SAVE = 0x0010,
        BIT_FIRST_CLOSE = 0x0020,
        BIT_EXPLICIT_STOP = 0x0040,
        BIT_MASTER_TABLE = 0x2000
    };
    // The application command of the default automatic-export settings.
    static constexpr int CMD_DEFAULT_AUTO_EXPORT = 1412;

    AdministratorPanel(GlpControl& control, GlpInfo& settings, uint16_t resource);
    ~AdministratorPanel() override;

    void UpdatePanel() override;
    // The twelve controls of the control area: every one but "Region
    // Names", "apply Master Nametable", "Automatic Export" and "Edit
    // Default Setting...".
    void AddItems(CtlMenuWindow* menuWindow) override;
    void RemoveItems(CtlMenuWindow* menuWindow) override;

    GlpInfo& GetSettings() const { return m_settings; }
    SV::CheckBox* GetApply() const { return m_apply; }
    SV::CheckBox* GetProofQrl() const { return m_proofQrl; }
    SV::CheckBox* GetFirstSave() const { return m_firstSave; }
    SV::CheckBox* GetFirstClose() const { return m_firstClose; }
    SV::CheckBox* GetExplicitStop() const { return m_explicitStop; }
    SV::CheckBox* GetMasterTable() const { return m_masterTable; }
    SV::PushButton* GetEvaluation() const { return m_evaluation; }
    SV::PushButton* GetAfterwards() const { return m_afterwards; }
    SV::PushButton* GetReasons() const { return m_reasons; }
    SV::PushButton* GetMasterTableButton() const { return m_masterTableButton; }
    SV::PushButton* GetAutoExport() const { return m_autoExport; }
    // The line that says why the settings are locked while an evaluation
    // is active.
    SV::FixedText* GetLockedNote() const { return m_lockedNote; }

private:
    // Writes the modified settings into the study's settings file, when
    // they are the audit-trail document's.
    void Store();
    // The six boxes with their bits, in the order of the panel.
    struct Box
    {
        SV::CheckBox* box;
        uint16_t bit;
    };
    Box Boxes(int i) const;
    // Whether the logged-in user is an administrator; when not, the box's
    // click is undone.
    bool MayChange(SV::CheckBox* box) const;
    void SetBit(uint16_t bit, bool on, bool studyMode);
    void EditItems(uint8_t phase);

    int32_t ApplyHdl(SV::CheckBox* box);
    int32_t ProofQrlHdl(SV::CheckBox* box);
    int32_t FinishHdl(SV::CheckBox* box);
    int32_t MasterTableHdl(SV::CheckBox* box);
    int32_t EvaluationHdl(SV::PushButton* button);
    int32_t AfterwardsHdl(SV::PushButton* button);
    int32_t ReasonsHdl(SV::PushButton* button);
    int32_t MasterTableButtonHdl(SV::PushButton* button);
    int32_t AutoExportHdl(SV::PushButton* button);

    GlpControl& m_control;
    GlpInfo& m_settings;
    SV::FixedText* m_title = nullptr;
    SV::CheckBox* m_apply = nullptr;
    SV::CheckBox* m_proofQrl = nullptr;
    SV::FixedText* m_trailTitle = nullptr;
    SV::PushButton* m_evaluation = nullptr;
    SV::PushButton* m_afterwards = nullptr;
    SV::PushButton* m_reasons = nullptr;
    SV::FixedText* m_finishTitle = nullptr;
    SV::CheckBox* m_firstSave = nullptr;
    SV::CheckBox* m_firstClose = nullptr;
    SV::CheckBox* m_explicitStop = nullptr;
    SV::FixedText* m_regionTitle = nullptr;
    SV::CheckBox* m_masterTable = nullptr;
    SV::PushButton* m_masterTableButton = nullptr;
    SV::FixedText* m_exportTitle = nullptr;
    SV::PushButton* m_autoExport = nullptr;
    SV::FixedText* m_lockedNote = nullptr;
};
