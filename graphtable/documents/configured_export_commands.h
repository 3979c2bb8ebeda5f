#pragma once
// Commands that write a table as a text file: one file with a given export
// parameter (ConfiguredExportTableCommand), the interactive export that asks
// for the options first (PromptConfigExportTableCommand), and the export on
// save next to the evaluation file with the previous export kept as "tx~"
// (AutoExportTableCommand). They run once through XCommand::Do and never
// enter the undo history.

#include "framework/data/x_command.h"
#include "platform/sv/sv_string.h"

class ReportExportParameter;
class TableConfiguredExportParameter;
class TableData;
class TableVisibleExportParameter;
class XDocument;

namespace SV {
class Window;
}

class ConfiguredExportTableCommand : public XCommand
{
public:
    // Tables of more rows than this show a progress display.
    static constexpr int32_t PROGRESS_ROWS = 500;

    ConfiguredExportTableCommand(XData& data, XDocument* document, TableData* table,
                                 ReportExportParameter* parameter, const SV::String& file);
    ConfiguredExportTableCommand(const ConfiguredExportTableCommand& other) = default;
    ~ConfiguredExportTableCommand() override;

    XCommand* clone() const override;
    // Writes header and rows into a new file beside the file and puts it
    // in the file's place when complete (ExportFile): a failed, cancelled
    // or killed export leaves the previous file as it was, and no other.
    bool DoAction() override;
    // The rows; a write error is shown, a cancel is not.
    virtual bool WriteTable(TableData* table, int handle);
    // The information block, the document's properties and the header line.
    virtual bool WriteHeader(TableData* table, int handle);

    const SV::String& GetFileName() const { return m_fileName; }

protected:
    // Creates the file at path, writes header and rows and closes it; a
    // failed or cancelled write removes it. Messages name the command's
    // file name.
    bool WriteExport(const SV::String& path);
    void SetFileName(const SV::String& file) { m_fileName = file; }
    TableData* GetTable() const { return m_table; }
    // One line of the file: the text and CR LF; false when it cannot be written.
    static bool WriteTextLine(int handle, const SV::String& text);
    XDocument* GetDocument() const { return m_document; }

private:
    TableData* m_table;
    XDocument* m_document;
    SV::String m_fileName;
    ReportExportParameter* m_parameter;
};

class PromptConfigExportTableCommand : public ConfiguredExportTableCommand
{
public:
    PromptConfigExportTableCommand(XData& data, XDocument* document, SV::Window* parent,
                                   TableData* table, TableVisibleExportParameter* parameter,
                                   const SV::String& file, const SV::String& guiName);
    PromptConfigExportTableCommand(const PromptConfigExportTableCommand& other) = default;

    XCommand* clone() const override;
    bool DoAction() override;
    // The export options dialog over the parameter; true when confirmed.
    bool PromptExportSettings();

private:
    SV::Window* m_parent;
    TableVisibleExportParameter* m_visible;
};

class AutoExportTableCommand : public ConfiguredExportTableCommand
{
public:
    AutoExportTableCommand(XData& data, XDocument* document, TableData* table,
                           TableConfiguredExportParameter* parameter, const SV::String& dataFile,
                           const SV::String& guiName);
    AutoExportTableCommand(const AutoExportTableCommand& other) = default;

    XCommand* clone() const override;
    bool DoAction() override;
    // The name proposed for the export of an evaluation file: its extension
    // replaced by the table's name (without path separators) and "txt".
    static SV::String ProposedName(const SV::String& dataFile, const SV::String& guiName);

private:
    bool PromptForExportName();

    TableConfiguredExportParameter* m_configured;
};
