#pragma once
// Every change of a result table's layout is an undoable command: moving a
// column, its width, the header height, the shown columns, the export mark,
// hiding, sorting and the column's settings. Copying the table to the
// clipboard is a command that is never undone. The documents that own a
// table create the layout commands through one factory keyed by the menu
// and drag ids of the table view (CreateReportTableCommand). A command
// holds checked references to its table and column: once either is gone
// (the part closed, a calculated column deleted), undo and redo of it change
// nothing and the undo history drops it.

#include "framework/data/x_command.h"
#include "framework/data/x_tracked.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_data.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class TableVisibleExportParameter;
class XAppExtension;
class XDocData;
class XDocument;

class ReportCommand : public XCommand
{
public:
    ReportCommand(XData& data, TableData* table) : XCommand(data), m_table(table) {}
    ReportCommand(const ReportCommand& other) = default;
    bool Undo() override;
    bool Redo() override;
    // Null once the table is gone.
    TableData* GetTable() const { return m_table.Get(); }
    bool IsTargetAlive() const override { return !m_table.IsGone(); }
    // The document's name, for undo texts made when a drag ends.
    void SetDocumentName(const SV::String& name) { m_documentName = name; }

protected:
    // The table's draw window, when there is one, is drawn anew.
    void InvalidateTable() const;

    XWeakRef<TableData> m_table;
    SV::String m_documentName;
};

class ReportColumnCommand : public ReportCommand
{
public:
    ReportColumnCommand(XData& data, TableData* table, XColumn* column)
        : ReportCommand(data, table), m_column(column)
    {
    }
    ReportColumnCommand(const ReportColumnCommand& other) = default;
    // Null once the column is gone.
    XColumn* GetColumn() const { return m_column.Get(); }
    void SetColumn(XColumn* column) { m_column = XWeakRef<XColumn>(column); }
    bool IsTargetAlive() const override
    {
        return ReportCommand::IsTargetAlive() && !m_column.IsGone();
    }

protected:
    XWeakRef<XColumn> m_column;
};

class ColumnsOrderCommand : public ReportCommand
{
public:
    ColumnsOrderCommand(XData& data, TableData* table, int source = -1, int target = -1)
        : ReportCommand(data, table), m_source(source), m_target(target)
    {
    }
    ColumnsOrderCommand(const ColumnsOrderCommand& other) = default;
    XCommand* clone() const override { return new ColumnsOrderCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    void SetPositions(int source, int target)
    {
        m_source = source;
        m_target = target;
    }

private:
    void Move();
    int m_source;
    int m_target;
};

class ColumnWidthCommand : public ReportColumnCommand
{
public:
    ColumnWidthCommand(XData& data, TableData* table, XColumn* column, short width = 0)
        : ReportColumnCommand(data, table, column), m_width(width)
    {
    }
    ColumnWidthCommand(const ColumnWidthCommand& other) = default;
    XCommand* clone() const override { return new ColumnWidthCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    void SetWidth(short width) { m_width = width; }
    short GetWidth() const { return m_width; }

private:
    void Swap(XColumn& column);
    short m_width;
    bool m_wasUserWidth = false;
};

class ReportHeaderHeightCommand : public ReportCommand
{
public:
    ReportHeaderHeightCommand(XData& data, TableData* table, short lines)
        : ReportCommand(data, table), m_height(lines)
    {
    }
    ReportHeaderHeightCommand(const ReportHeaderHeightCommand& other) = default;
    XCommand* clone() const override { return new ReportHeaderHeightCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Apply(TableData& table, short lines);
    short m_height;
    short m_previous = 1;
};

class ColumnsSelectionCommand : public ReportCommand
{
public:
    ColumnsSelectionCommand(XData& data, TableData* table) : ReportCommand(data, table) {}
    ColumnsSelectionCommand(const ColumnsSelectionCommand& other) = default;
    XCommand* clone() const override { return new ColumnsSelectionCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Swap(TableData& table);
    std::vector<unsigned short> m_selection;
};

class SelectReportColumnCommand : public ReportColumnCommand
{
public:
    SelectReportColumnCommand(XData& data, TableData* table, XColumn* column, bool select)
        : ReportColumnCommand(data, table, column), m_select(select)
    {
    }
    SelectReportColumnCommand(const SelectReportColumnCommand& other) = default;
    XCommand* clone() const override { return new SelectReportColumnCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    // False when the column is gone.
    bool Apply(bool select);
    bool m_select;
};

class ShowReportColumnCommand : public ReportColumnCommand
{
public:
    ShowReportColumnCommand(XData& data, TableData* table, XColumn* column, bool show)
        : ReportColumnCommand(data, table, column), m_show(show)
    {
    }
    ShowReportColumnCommand(const ShowReportColumnCommand& other) = default;
    XCommand* clone() const override { return new ShowReportColumnCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    bool Apply(bool show);
    bool m_show;
};

class SortReportColumnCommand : public ReportColumnCommand
{
public:
    SortReportColumnCommand(XData& data, TableData* table, XColumn* column, short direction)
        : ReportColumnCommand(data, table, column), m_direction(direction)
    {
    }
    SortReportColumnCommand(const SortReportColumnCommand& other) = default;
    XCommand* clone() const override { return new SortReportColumnCommand(*this); }
    // The order of the rows is the table's: it is put back by column id
    // even when the column clicked has gone since.
    bool IsTargetAlive() const override { return ReportCommand::IsTargetAlive(); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Sort(TableData& table, unsigned short id, short sub, short direction);
    unsigned short m_oldId = 0;
    short m_oldSub = 0;
    short m_oldDirection = 1;
    unsigned short m_newId = 0;
    short m_newSub = 0;
    short m_direction;
};

class ColumnPropertiesCommand : public ReportColumnCommand
{
public:
    ColumnPropertiesCommand(XData& data, TableData* table, XColumn* column)
        : ReportColumnCommand(data, table, column)
    {
    }
    ColumnPropertiesCommand(const ColumnPropertiesCommand& other) = default;
    XCommand* clone() const override { return new ColumnPropertiesCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Swap(XColumn& column);
    std::shared_ptr<XColumn> m_saved;
};

class CopyTableContentCommand : public XCommand
{
public:
    // The command for the document's part of the evaluation, or null when
    // that part is no table.
    static CopyTableContentCommand* Create(XData& data, XDocument* document);

    CopyTableContentCommand(XData& data, XAppExtension* document, TableData* table,
                            const SV::String& guiName, bool clear);
    CopyTableContentCommand(const CopyTableContentCommand& other) = default;
    XCommand* clone() const override { return new CopyTableContentCommand(*this); }
    bool DoAction() override;

    // The text copied: the document's properties, the header and the rows
    // (tab separated); incomplete tells that it was cut at the longest text.
    SV::String GetReportText(const TableVisibleExportParameter& parameter, bool& incomplete) const;

private:
    XWeakRef<TableData> m_table;
    XAppExtension* m_document;
    bool m_clear;
};

// The command of a table menu or drag id for the table of a document's
// part; null for an id without command or without a table.
XCommand* CreateReportTableCommand(unsigned short id, XData& data, const SV::String& documentName,
                                   XDocData* documentData, TableData* table, XColumn* column);
