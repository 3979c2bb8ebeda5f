#pragma once
// The exports of the array result table: the text export whose options the
// user confirms first, the Excel export and the export on save. Each first
// calculates every spot that is not calculated yet, so that no export holds
// a half-evaluated array; a calculation that is cancelled does not stop the
// export, whose cells of uncalculated spots then stay the table's empty
// ("--") cells.

#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/excel_export.h"

class GridDocData;

// Runs the calculation of every missing spot value when some spot is not
// calculated; false when nothing was to be done.
bool CalculateMissingArrayValues(XData& data, GridDocData* table);

class ExportArrayTableCommand : public PromptConfigExportTableCommand
{
public:
    ExportArrayTableCommand(XData& data, XDocument* document, SV::Window* parent,
                            GridDocData* table, TableVisibleExportParameter* parameter,
                            const SV::String& file, const SV::String& guiName);
    ExportArrayTableCommand(const ExportArrayTableCommand& other) = default;
    XCommand* clone() const override { return new ExportArrayTableCommand(*this); }
    // Options confirmed, the file's folder writable (error 7 with the path),
    // missing values calculated, then header and rows written.
    bool DoAction() override;

private:
    GridDocData* m_array;
};

class ExcelExportArrayTableCommand : public ExcelExportTableCommand
{
public:
    ExcelExportArrayTableCommand(XData& data, SV::Window* parent, GridDocData* table,
                                 TableVisibleExportParameter& parameter, const SV::String& file,
                                 const SV::String& guiName);
    ExcelExportArrayTableCommand(const ExcelExportArrayTableCommand& other) = default;
    XCommand* clone() const override { return new ExcelExportArrayTableCommand(*this); }
    bool DoAction() override;

private:
    GridDocData* m_array;
};

class AutoExportArrayTableCommand : public AutoExportTableCommand
{
public:
    AutoExportArrayTableCommand(XData& data, XDocument* document, GridDocData* table,
                                TableConfiguredExportParameter* parameter,
                                const SV::String& dataFile, const SV::String& guiName);
    AutoExportArrayTableCommand(const AutoExportArrayTableCommand& other) = default;
    XCommand* clone() const override { return new AutoExportArrayTableCommand(*this); }
    // False, nothing written or calculated, while the export on save is off.
    bool DoAction() override;

private:
    GridDocData* m_array;
    TableConfiguredExportParameter* m_setting;
};
