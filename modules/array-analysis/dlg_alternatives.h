#pragma once
// Editing the analysis table's alternatives: the dialog "Array Analysis
// Table Clauses" lists the alternatives (joined by "or") and the clauses
// of the chosen one (joined by "and"); its sub-dialog "Analysis Table
// Clauses" makes one clause, a numeric table column compared with a
// threshold. The dialog edits a copy; ChangeAnalysisAlternativesCommand
// hands the copy to the table when the user presses OK, as one undo step.
//
// Both dialogs are resources of the analysis table control (extension
// 176): without that control loaded they cannot be built.
//
// Decisions kept in this file:
// - "Add" puts the new alternative (clause) after the selected one and
//   shifts the rest down; nothing is overwritten.
// - The value field holds the threshold times ten to the column's
//   precision as an integer: a threshold beyond that range shows the
//   field's limit, and a precision is taken between 0 and 9.

#include "framework/data/x_command.h"
#include "modules/array-analysis/analysis_filter.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class AnalysisTableDocData;
class XReport;

namespace SV {
class CancelButton;
class FixedText;
class ListBox;
class NumericField;
class OKButton;
class PushButton;
} // namespace SV

class DlgAlternatives : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Resource ids in the module's resources.
    enum : unsigned short
    {
        RID = 295,
        RID_CLAUSE = 296,
    };
    // The extension whose resources hold the dialogs.
    static constexpr short CONTROL_XID = 176;
    static constexpr uint16_t NONE = 0xFFFF;

    class DlgCellValueClause : public SV::ModalDialog, public SV::LinkHdl
    {
    public:
        DlgCellValueClause(SV::Window* parent, const XReport& table);
        ~DlgCellValueClause() override;

        // The lists filled; with a clause its column, operator and
        // threshold shown, without one (or with a condition that is no
        // clause) the first column, "<=" and 0.
        void Prepare(const DotCondition* condition);
        // The clause the dialog shows, null when no column matches the
        // chosen line.
        DotConditionPtr GetResult() const;

        int32_t ColumnSelectHdl(SV::ListBox* list);

        SV::ListBox& GetColumnList() const { return *m_columns; }
        SV::ListBox& GetOperatorList() const { return *m_operators; }
        SV::NumericField& GetValueField() const { return *m_value; }

    private:
        // The table column and sub-column of a line of the column list;
        // null when there is none.
        const XColumn* FindColumn(const SV::String& line, short& subId) const;
        void UseColumnDigits(const XColumn* column);

        const XReport& m_table;
        std::unique_ptr<SV::ListBox> m_columns;
        std::unique_ptr<SV::ListBox> m_operators;
        std::unique_ptr<SV::NumericField> m_value;
        std::unique_ptr<SV::OKButton> m_ok;
        std::unique_ptr<SV::CancelButton> m_cancel;
    };

    // Built with the current resources (the control's); see Create.
    DlgAlternatives(SV::Window* parent, const XReport& table);
    ~DlgAlternatives() override;

    // The dialog over the parent with the resources of the analysis table
    // control; null when that control is not loaded.
    static std::unique_ptr<DlgAlternatives> Create(SV::Window* parent, const XReport& table);

    // The collection to edit (the dialog keeps a share of it).
    void Setup(const std::shared_ptr<DotConditionCollection>& collection);
    const std::shared_ptr<DotConditionCollection>& GetCollection() const { return m_collection; }

    int32_t AlternativeSelectHdl(SV::ListBox* list);
    int32_t ClauseSelectHdl(SV::ListBox* list);
    int32_t AddAlternativeHdl(SV::PushButton* button);
    int32_t DeleteAlternativeHdl(SV::PushButton* button);
    int32_t AddClauseHdl(SV::PushButton* button);
    int32_t ModifyClauseHdl(SV::PushButton* button);
    int32_t DeleteClauseHdl(SV::PushButton* button);
    int32_t OkHdl(SV::OKButton* button);

    SV::ListBox& GetAlternativeList() const { return *m_alternatives; }
    SV::ListBox& GetClauseList() const { return *m_clauses; }
    SV::PushButton& GetButton(int id) const;
    DlgCellValueClause& GetClauseDialog() const { return *m_clauseDialog; }
    uint16_t GetSelectedAlternative() const { return m_alternative; }
    uint16_t GetSelectedClause() const { return m_clause; }
    const DotConditionPtr& GetCurrent() const { return m_current; }

private:
    void RefreshAlternatives();
    void RefreshClauses();
    DotConditionCollection* CurrentCollection() const;
    // The clause dialog run on the condition (null: empty); its result on
    // OK, else null.
    DotConditionPtr RunClauseDialog(const DotCondition* condition);
    bool Confirm(const char* what, uint16_t index, const DotCondition& item);

    const XReport& m_table;
    std::shared_ptr<DotConditionCollection> m_collection;
    DotConditionPtr m_current;
    uint16_t m_alternative = NONE;
    uint16_t m_clause = 0;

    std::unique_ptr<SV::FixedText> m_alternativeText;
    std::unique_ptr<SV::ListBox> m_alternatives;
    std::unique_ptr<SV::PushButton> m_addAlternative;
    std::unique_ptr<SV::PushButton> m_deleteAlternative;
    std::unique_ptr<SV::FixedText> m_clauseText;
    std::unique_ptr<SV::ListBox> m_clauses;
    std::unique_ptr<SV::PushButton> m_addClause;
    std::unique_ptr<SV::PushButton> m_modifyClause;
    std::unique_ptr<SV::PushButton> m_deleteClause;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<DlgCellValueClause> m_clauseDialog;
};

// The alternatives edited in the dialog and handed to the table on OK;
// undo and redo put either copy's items back and rebuild the rows.
class ChangeAnalysisAlternativesCommand : public XCommand
{
public:
    ChangeAnalysisAlternativesCommand(XData& data, AnalysisTableDocData* table);
    ChangeAnalysisAlternativesCommand(const ChangeAnalysisAlternativesCommand&) = default;
    ~ChangeAnalysisAlternativesCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override;
    bool DoAction() override;

    const std::shared_ptr<DotConditionCollection>& GetOld() const { return m_old; }
    const std::shared_ptr<DotConditionCollection>& GetNew() const { return m_new; }

private:
    // The dialog run on a copy; true on OK.
    bool RunDialog();
    void Apply(const DotConditionCollection& from);

    AnalysisTableDocData* m_table;
    std::shared_ptr<DotConditionCollection> m_old;
    std::shared_ptr<DotConditionCollection> m_new;
};
