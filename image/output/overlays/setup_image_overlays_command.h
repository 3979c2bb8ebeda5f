#pragma once
// "~Overlays...": the "Image Overlays" dialog, in which every extension
// that offers overlay settings for an image document shows a panel, run as
// one undoable command. Undo and redo go through the panels, which move a
// snapshot of the settings into the evaluation. The panels, their dialog
// and the snapshots are code of the extensions' modules: the command keeps
// those modules loaded while any copy of it lives, and once an extension
// that gave a panel has gone (a study change) undo and redo do nothing.

#include "framework/data/x_command.h"
#include "framework/panels/panel_dialog.h"

#include <memory>

class XData;

namespace SV {
class CancelButton;
class OKButton;
class ToolBox;
} // namespace SV

class DlgSetupOverlays : public DlgPanelDialog
{
public:
    static constexpr unsigned short RID = 258;
    explicit DlgSetupOverlays(SV::Window* parent);
    ~DlgSetupOverlays() override;

private:
    std::unique_ptr<SV::ToolBox> m_box;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class SetupImageOverlaysCommand : public XCommand
{
public:
    SetupImageOverlaysCommand(XData& data, short documentXId);
    SetupImageOverlaysCommand(const SetupImageOverlaysCommand& other);
    ~SetupImageOverlaysCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetupImageOverlaysCommand(*this); }
    bool DoAction() override;

    DlgSetupOverlays* GetDialog() const;
    // False once an extension whose panel the dialog holds has gone.
    bool PanelsAlive() const;

private:
    struct Shared;
    void GetMemento(std::shared_ptr<XData>& snapshot);
    void SetMemento(XData* snapshot);

    std::shared_ptr<Shared> m_shared;
};
