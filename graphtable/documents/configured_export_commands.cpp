/*
 * Writes a table as a text file: an optional block of "# " lines, the document's calibration
 * properties, a header line, then one line for each row that has text. WriteExport() passes one
 * open handle to WriteHeader() and WriteTable() and writes to a temporary path; an ExportFile puts
 * the result in the target's place only after that succeeded. The derived commands first ask for
 * the options or work out the file name, then use the same writing path. Table, document and
 * parameter are borrowed pointers, so they must outlive the command and its clones.
 */
#include "graphtable/documents/configured_export_commands.h"

#include "base/persist/file_io.h"
#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "graphtable/documents/dlg_report_export_options.h"
#include "graphtable/documents/export_file.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_data.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"

#include <memory>

namespace {

// A line of the file: the text and a line end, CR LF.
bool WriteLine(int handle, const SV::String& text)
{
    // The line end is added before the conversion, so one call turns it and the line ends inside
    // the text into CR LF. A text of two lines therefore becomes two lines in the file.
    SV::String line = text;
    line += '\n';
    line.ConvertLineEnd(SV::LINEEND_CRLF);
    return WriteOK(handle, line.GetStr(), line.Len());
}

// The text on one line: its lines joined by single blanks, empty lines
// dropped.
SV::String OneLine(const SV::String& text)
{
    // Converting to LF first lets a single separator split the text whatever its line ends: a CR
    // LF CR LF b gives the pieces a, empty and b, and the result is "a b".
    SV::String t = text;
    t.ConvertLineEnd(SV::LINEEND_LF);
    SV::String out;
    const uint16_t n = t.GetTokenCount('\n');
    for (uint16_t i = 0; i < n; ++i) {
        const SV::String piece = t.GetToken(i, '\n');
        if (piece.IsEmpty()) continue;
        out += piece;
        out += ' ';
    }
    out.EraseTrailingChars(' ');
    return out;
}

} // namespace

// ---- ConfiguredExportTableCommand ----

bool ConfiguredExportTableCommand::WriteTextLine(int handle, const SV::String& text)
{
    return WriteLine(handle, text);
}

// A null table or parameter is accepted here but makes WriteHeader() return false, which
// WriteExport() reports as a failed write. A null document only drops the calibration properties.
ConfiguredExportTableCommand::ConfiguredExportTableCommand(XData& data, XDocument* document,
                                                           TableData* table,
                                                           ReportExportParameter* parameter,
                                                           const SV::String& file)
    : XCommand(data), m_table(table), m_document(document), m_fileName(file), m_parameter(parameter)
{
}

ConfiguredExportTableCommand::~ConfiguredExportTableCommand() = default;

// Copies the pointers, not what they point to. Each derived command overrides this, since a copy
// made here would lose its type and its own DoAction().
XCommand* ConfiguredExportTableCommand::clone() const
{
    return new ConfiguredExportTableCommand(*this);
}

bool ConfiguredExportTableCommand::DoAction()
{
    ExportFile file(m_fileName);
    if (!file.IsValid()) {
        XErrorMessage(XERROR(7), m_fileName.GetStr());
        return false;
    }
    if (!WriteExport(file.GetTemporary())) return false;
    if (!file.Commit()) {
        XErrorMessage(XERROR(10), m_fileName.GetStr());
        return false;
    }
    return true;
}

bool ConfiguredExportTableCommand::WriteExport(const SV::String& path)
{
    const int handle = createFile(path, 3, SV::String(), SV::String());
    if (handle < 0) {
        XErrorMessage(XERROR(7), m_fileName.GetStr());
        return false;
    }
    bool result;
    if (!WriteHeader(m_table, handle)) {
        XErrorMessage(XERROR(10), m_fileName.GetStr());
        result = false;
    } else {
        // WriteTable() shows its own write error, because it alone can tell an error from a
        // cancel; WriteHeader() shows none and leaves that to this caller. An override has to keep
        // to this, or a message appears twice or not at all.
        result = WriteTable(m_table, handle);
    }
    // closeFile() stands first in the condition, so the handle is also closed after a failed
    // write, and before killFile() removes the file. A failing close counts as a failed write;
    // testing result keeps a second message from following the first.
    if (closeFile(handle) != XERR_NONE && result) {
        XErrorMessage(XERROR(10), m_fileName.GetStr());
        result = false;
    }
    // A failed or cancelled write leaves no file.
    if (!result) (void)killFile(path);
    return result;
}

bool ConfiguredExportTableCommand::WriteHeader(TableData* table, int handle)
{
    if (!m_parameter || !table) return false;
    XData& data = GetData();
    if (m_parameter->GetWithParameter()) {
        XApp* app = XApp::Get();
        SV::String study = app ? app->GetStudyName(true) : SV::String();
        // Failures of the first two lines are not counted.
        WriteLine(handle, SV::String("# ") + XVersion::SoftwareTitle() + " " + study);
        WriteLine(handle, SV::String("# ") + GetGUIName());
        PropertyList list;
        const XData::PROPERTY kinds[] = {XData::PROP_EXPORT, XData::PROP_PRINT,
                                         XData::PROP_SUMMARY};
        for (XData::PROPERTY kind : kinds) {
            list.Resize(0);
            // Each block opens with a separator line, also the first one.
            list.AddProperty(Property(Property::SEPARATOR), PropertyList::ADD_APPEND);
            data.AddProperties(list, kind);
            for (const Property& p : list) {
                // OneLine() keeps a value of several lines behind a single "# "; its second line
                // would otherwise stand in the file without the mark. A property N with the value
                // a LF b becomes "# N: a b".
                const SV::String line =
                    p.GetType() == Property::SEPARATOR
                        ? SV::String("# ")
                        : SV::String("# ") + p.GetName() + ": " + OneLine(p.GetValue());
                if (!WriteLine(handle, line)) return false;
            }
            // The comment is not emptied between the blocks: the evaluation
            // comment line repeats what the scan comment line showed.
            const char* label = kind == XData::PROP_PRINT     ? "Scan comment"
                                : kind == XData::PROP_SUMMARY ? "Evaluation comment"
                                                              : nullptr;
            if (label && !list.GetComment().IsEmpty())
                if (!WriteLine(handle,
                               SV::String("# ") + label + ": " + OneLine(list.GetComment())))
                    return false;
        }
        if (!WriteLine(handle, SV::String("# "))) return false;
    }
    if (m_parameter->GetWithProperties() && m_document) {
        if (const XDocData* part = data.GetDocData(m_document->XId())) {
            PropertyList own;
            part->AddProperties(own, XData::PROP_CALIBRATION);
            const SV::String text = own.GetString();
            // Unlike the block above, these lines carry no "# ". An empty text is skipped, as the
            // added line end alone would leave a blank line.
            if (!text.IsEmpty()) {
                SV::String block = text;
                block += '\n';
                block.ConvertLineEnd(SV::LINEEND_CRLF);
                if (!WriteOK(handle, block.GetStr(), block.Len())) return false;
            }
        }
    }
    if (m_parameter->GetWithTableHeader()) {
        const SV::String header = m_parameter->GetTableHeaderText(*table);
        if (!header.IsEmpty() && !WriteLine(handle, header)) return false;
    }
    return true;
}

bool ConfiguredExportTableCommand::WriteTable(TableData* table, int handle)
{
    if (!m_parameter || !table) return false;
    const int32_t rows = table->GetRowCount();
    XProgress* progress = nullptr;
    if (rows > PROGRESS_ROWS)
        progress = XProgress::BeginProgress(SV::String("Export ") + GetGUIName(), rows, 7);
    bool result = true;
    // The loop is left by break, not by return, so that EndProgress() is also reached after a
    // cancel or a write error.
    for (int32_t r = 0; r < rows; ++r) {
        if (progress && !progress->Progress(r)) {
            result = false; // cancelled: no message
            break;
        }
        const SV::String text = m_parameter->GetTableRowIndexText(r, *table);
        if (text.IsEmpty()) continue;
        if (!WriteLine(handle, text)) {
            XErrorMessage(XERROR(10), m_fileName.GetStr());
            result = false;
            break;
        }
    }
    if (progress) XProgress::EndProgress(progress);
    return result;
}

// ---- PromptConfigExportTableCommand ----

PromptConfigExportTableCommand::PromptConfigExportTableCommand(
    XData& data, XDocument* document, SV::Window* parent, TableData* table,
    TableVisibleExportParameter* parameter, const SV::String& file, const SV::String& guiName)
    : ConfiguredExportTableCommand(data, document, table, parameter, file), m_parent(parent),
      m_visible(parameter)
{
    EnableUndo(guiName, false, true);
}

XCommand* PromptConfigExportTableCommand::clone() const
{
    return new PromptConfigExportTableCommand(*this);
}

// m_visible is the same object the base holds as its parameter, so what the dialog stores in it
// decides what WriteHeader() and WriteTable() put out. Confirmed options stay in the caller's
// object after the export.
bool PromptConfigExportTableCommand::PromptExportSettings()
{
    if (!m_visible) return false;
    std::unique_ptr<DlgReportExportOptions> dialog(
        DlgReportExportOptions::Create(m_parent, GetGUIName()));
    bool selectable = false;
    if (TableData* table = GetTable())
        for (const auto& c : table->GetColumns())
            if (c && c->IsVisible() && c->IsForExport()) selectable = true;
    dialog->SetExportInfo(*m_visible, selectable);
    // A cancel returns before GetExportInfo(), so the parameter keeps its former options.
    if (dialog->Execute() == 0) return false;
    dialog->GetExportInfo(*m_visible);
    return true;
}

bool PromptConfigExportTableCommand::DoAction()
{
    if (!PromptExportSettings()) return false;
    return ConfiguredExportTableCommand::DoAction();
}

// ---- AutoExportTableCommand ----

AutoExportTableCommand::AutoExportTableCommand(XData& data, XDocument* document, TableData* table,
                                               TableConfiguredExportParameter* parameter,
                                               const SV::String& dataFile,
                                               const SV::String& guiName)
    : ConfiguredExportTableCommand(data, document, table, parameter, dataFile),
      m_configured(parameter)
{
    EnableUndo(guiName, false, true);
}

XCommand* AutoExportTableCommand::clone() const
{
    return new AutoExportTableCommand(*this);
}

SV::String AutoExportTableCommand::ProposedName(const SV::String& dataFile,
                                                const SV::String& guiName)
{
    // The table's name must not lead the file into another folder.
    SV::String name = guiName;
    // With the table name "Peak/Area" and the file run.dat, name becomes PeakArea and
    // "PeakArea.txt" replaces the extension dat: run.PeakArea.txt.
    name.EraseAllChars('/');
    name.EraseAllChars('\\');
    SV::DirEntry entry(dataFile);
    entry.ChangeExtension(name + ".txt", '.');
    return entry.GetFull();
}

bool AutoExportTableCommand::PromptForExportName()
{
    XApp* app = XApp::Get();
    XFileDialog dialog(app ? app->GetAppWindow() : nullptr, 0x2120);
    SV::String title = GetGUIName() + " Export";
    title += ": ";
    title += SV::DirEntry(GetData().GetFullName()).GetName();
    dialog.SetText(title);
    dialog.AddFilter(SV::String("Table ASCII File"), SV::String("*.txt"), SV::String("TEXT"));
    dialog.SetDefaultExt(SV::String("txt"));
    // DoAction() has to set the proposed name first: the dialog starts from it, and a cancel
    // leaves it in place.
    dialog.SetPath(GetFileName());
    if (dialog.Execute() == 0) return false;
    SetFileName(dialog.GetPath());
    return true;
}

bool AutoExportTableCommand::DoAction()
{
    if (!m_configured) return false;
    const short setting = m_configured->GetAutoExportSetting();
    if (setting != TableConfiguredExportParameter::EXPORT_AUTOMATIC &&
        setting != TableConfiguredExportParameter::EXPORT_PROMPT)
        return true;
    // Until here the file name is that of the evaluation file, from here on that of the export. A
    // second run of the same object would derive its name from the export's.
    SetFileName(ProposedName(GetFileName(), GetGUIName()));
    if (setting == TableConfiguredExportParameter::EXPORT_PROMPT && !PromptForExportName())
        return true; // cancelled: nothing written, nothing reported

    SV::DirEntry entry(GetFileName());
    // The three names differ in the extension alone and so lie in one folder: run.PeakArea.txt
    // gives run.PeakArea.tmp and run.PeakArea.tx~. A name picked with another extension is turned
    // into txt as well.
    SV::DirEntry temporary = entry;
    temporary.ChangeExtension(SV::String("tmp"), '.');
    SV::DirEntry backup = entry;
    backup.ChangeExtension(SV::String("tx~"), '.');
    SV::DirEntry target = entry;
    target.ChangeExtension(SV::String("txt"), '.');

    // Written as "tmp" (the messages name it), then put in the target's
    // place with the previous export kept as "tx~".
    const SV::String targetName = target.GetFull();
    ExportFile file(targetName, temporary.GetFull(), backup.GetFull());
    SetFileName(temporary.GetFull());
    if (!WriteExport(temporary.GetFull())) return false;
    if (!file.Commit()) {
        XErrorMessage(XERROR(10), targetName.GetStr());
        return false;
    }
    // Reached after a successful export only; after a failure GetFileName() still names the tmp
    // file.
    SetFileName(targetName);
    return true;
}
