#pragma once
// The analysis table control ("Array Analysis Control", extension 176,
// titled "Array Analysis Table"): its panels put the selected spots into
// or out of the analysis table by hand, leave spot kinds out, show and
// edit the filter's alternatives and open the table. Every change is an
// undoable command after which the table rebuilds its rows.
//
// Decisions kept in this file:
// - The commands that mark the selected spots keep a snapshot of the grid
//   that copies every spotting matrix (the spots' values are shared by
//   every copy): spots selected one by one do not select their field, so a
//   snapshot that copied only the matrices of selected fields would share
//   the marked spots with the grid and undo would restore nothing.

#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitor.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_control.h"
#include "framework/panels/ctl_panel_window.h"
#include "modules/array-analysis/exclude_dots_panel.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class AnalysisTableDocData;
class GridData;
class GridRefEntry;

namespace SV {
class FixedText;
class MultiLineEdit;
class PushButton;
} // namespace SV

class AnalysisTableControl : public XControl
{
public:
    static constexpr short XID = 176;
    static constexpr const char* NAME = "Array Analysis Control";
    // The control's strings: 4000 + index ("Array Analysis Table").
    static constexpr unsigned short TITLE_INDEX = 2;

    AnalysisTableControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~AnalysisTableControl() override;

    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    int32_t Command(int) override { return 0; }
    short XId() const override { return XID; }

    // The analysis table of the evaluation (part 77), or null.
    static AnalysisTableDocData* GetTable(const XData* data);
};

// The panels: built from their record in the module's resources, as
// children of the control's window.
class AnalysisControlPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    AnalysisControlPanel(AnalysisTableControl* control, unsigned short resource);
    ~AnalysisControlPanel() override;

protected:
    AnalysisTableControl* m_control;
};

class PanelAnalysisTableManual : public AnalysisControlPanel
{
public:
    static constexpr unsigned short RID = 290;
    explicit PanelAnalysisTableManual(AnalysisTableControl* control);

    void UpdatePanel() override;
    int32_t InsertHdl(SV::PushButton*);
    int32_t RemoveHdl(SV::PushButton*);
    int32_t ClearHdl(SV::PushButton*);

    SV::PushButton& GetButton(int id) const;

private:
    SV::FixedText* m_title;
    SV::PushButton* m_insert;
    SV::PushButton* m_remove;
    SV::PushButton* m_clear;
};

// The spot kinds left out of the table ("Exclude from Analysis Table"):
// the boxes show the table's exclude filter and change it through
// ChangeAnalysisTableFilterCommand.
class PanelAnalysisTableExcludeDots : public PanelExcludeDots
{
public:
    explicit PanelAnalysisTableExcludeDots(AnalysisTableControl* control);

    void UpdatePanel() override;
    int32_t CheckHdl(SV::CheckBox*);
};

class PanelAnalysisTableAlternatives : public AnalysisControlPanel
{
public:
    static constexpr unsigned short RID = 292;
    explicit PanelAnalysisTableAlternatives(AnalysisTableControl* control);

    void UpdatePanel() override;
    int32_t EditHdl(SV::PushButton*);

    SV::PushButton& GetEditButton() const { return *m_edit; }
    SV::MultiLineEdit& GetText() const { return *m_text; }
    // The alternatives as the panel shows them: clauses indented by four
    // blanks and joined by "and" lines, alternatives by "or" lines.
    static SV::String FilterText(const AnalysisTableDocData& table);

private:
    SV::FixedText* m_title;
    SV::PushButton* m_edit;
    SV::MultiLineEdit* m_text;
};

class PanelAnalysisTableView : public AnalysisControlPanel
{
public:
    static constexpr unsigned short RID = 293;
    explicit PanelAnalysisTableView(AnalysisTableControl* control);

    int32_t ViewHdl(SV::PushButton*);
    SV::PushButton& GetViewButton() const { return *m_view; }

private:
    SV::PushButton* m_view;
};

// The spots of a grid counted by their manual marks and selection.
class CountManualAnalysisResultDots : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override;

    long all = 0;
    long selected = 0;
    long inserted = 0;
    long selectedInserted = 0;
    long removed = 0;
    long selectedRemoved = 0;
};

// The exclusion of spot kinds and of bad quality from the table.
class ChangeAnalysisTableFilterCommand : public XCommand
{
public:
    ChangeAnalysisTableFilterCommand(XData& data, AnalysisTableDocData* table,
                                     const GridDotFilter& filter);
    ChangeAnalysisTableFilterCommand(const ChangeAnalysisTableFilterCommand&) = default;
    ~ChangeAnalysisTableFilterCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override;
    bool DoAction() override;

private:
    void Apply(const GridDotFilter& filter);

    GridDotFilter m_new;
    GridDotFilter m_old;
    AnalysisTableDocData* m_table;
};

// A change of spot marks of the grid, undone by swapping the grid with a
// snapshot taken before.
class AnalysisArrayModifyCommand : public XCommand
{
public:
    AnalysisArrayModifyCommand(XData& data, AnalysisTableDocData* table);
    AnalysisArrayModifyCommand(const AnalysisArrayModifyCommand&) = default;
    ~AnalysisArrayModifyCommand() override;

    // Both put the snapshot back (keeping the present grid in its place)
    // and rebuild the table's rows.
    bool Undo() override;
    bool Redo() override;

    const std::shared_ptr<GridRefEntry>& GetSnapshot() const { return m_snapshot; }

protected:
    GridData* GetGrid() const;
    // The grid's root entry copied, every spotting matrix with it.
    void TakeSnapshot();
    void RestoreSnapshot();
    // The snapshot, then the change on every selected spot; true (and the
    // rows rebuilt) when a spot changed.
    bool MarkSelection(bool (*change)(GridDot& dot));

    AnalysisTableDocData* m_table;

private:
    std::shared_ptr<GridRefEntry> m_snapshot;
};

class InsertSelectionIntoAnalysisTableCommand : public AnalysisArrayModifyCommand
{
public:
    InsertSelectionIntoAnalysisTableCommand(XData& data, AnalysisTableDocData* table);
    XCommand* clone() const override;
    bool DoAction() override;
};

class RemoveSelectionFromAnalysisTableCommand : public AnalysisArrayModifyCommand
{
public:
    RemoveSelectionFromAnalysisTableCommand(XData& data, AnalysisTableDocData* table);
    XCommand* clone() const override;
    bool DoAction() override;
};

class ClearSelectionFromAnalysisTableCommand : public AnalysisArrayModifyCommand
{
public:
    ClearSelectionFromAnalysisTableCommand(XData& data, AnalysisTableDocData* table);
    XCommand* clone() const override;
    bool DoAction() override;
};
