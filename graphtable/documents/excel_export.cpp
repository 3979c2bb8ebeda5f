/*
 * Exports a table as a worksheet in the old binary Excel format, BIFF version 2. DoAction picks
 * the columns, opens a BiffSheetWriter, writes the header labels and then the cells row by row,
 * and closes the writer. The writer collects records in a buffer and sends them to a temporary
 * file, which Close commits under the final name or discards. A failed write is remembered in
 * m_good and turns later records into no-ops, so the cell loops need no checks and Close gives the
 * verdict.
 */
#include "graphtable/documents/excel_export.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "graphtable/documents/export_file.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_data.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These are the version 2 numbers. Later BIFF versions number several of these records
// differently, so they belong with the version written in the BOF record.
enum : uint16_t
{
    BIFF_DIMENSIONS = 0x0000,
    BIFF_NUMBER = 0x0003,
    BIFF_LABEL = 0x0004,
    BIFF_BOF = 0x0009,
    BIFF_EOF = 0x000A,
    BIFF_FONT = 0x0031,
    BIFF_XF = 0x0043,
};

// Low byte first whatever the machine's own byte order: 200, or 0x00C8, becomes C8 00.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// Row, column and three attribute bytes of a cell record.
std::vector<uint8_t> CellHead(uint16_t row, uint16_t column)
{
    // Built whole: gcc 12 at -O3 mistakes the growth of an empty vector by
    // appends for a read past its end (-Wstringop-overread).
    return {uint8_t(row & 0xFF),
            uint8_t(row >> 8),
            uint8_t(column & 0xFF),
            uint8_t(column >> 8),
            0,
            0,
            0};
}

} // namespace

// ---- BiffSheetWriter ----

BiffSheetWriter::BiffSheetWriter() = default;

BiffSheetWriter::~BiffSheetWriter()
{
    // Reached with an open handle only when Close was not called. The handle is closed here
    // because m_file, as a member, is destroyed after this body.
    if (m_handle >= 0) (void)closeFile(m_handle);
    // An unclosed sheet's file goes with m_file.
}

void BiffSheetWriter::Record(uint16_t type, const uint8_t* data, uint16_t length)
{
    if (!m_good) return;
    // Every record starts with type and body length, two bytes each. The label "abc" has a body of
    // 7 + 1 + 3 = 11 bytes, so its head is 04 00 0B 00.
    const uint8_t head[4] = {uint8_t(type & 0xFF), uint8_t(type >> 8), uint8_t(length & 0xFF),
                             uint8_t(length >> 8)};
    m_buffer.insert(m_buffer.end(), head, head + 4);
    if (length > 0) m_buffer.insert(m_buffer.end(), data, data + length);
    // Records of a few bytes each go to the file in blocks, not one write
    // (two system calls) a cell.
    if (m_buffer.size() >= BUFFER_SIZE) Flush();
}

void BiffSheetWriter::Flush()
{
    if (m_good && !m_buffer.empty() &&
        !WriteOK(m_handle, m_buffer.data(), uint32_t(m_buffer.size())))
        m_good = false;
    // Emptied after a failure too; that data is lost, but m_good already rules out a commit.
    m_buffer.clear();
}

bool BiffSheetWriter::Open(const SV::String& file, uint16_t rows, uint16_t columns)
{
    m_file = std::make_unique<ExportFile>(file);
    // The sheet is written under the temporary name. Without a valid ExportFile the handle stays
    // at -1, m_good is false and the records below are skipped.
    m_handle =
        m_file->IsValid() ? createFile(m_file->GetTemporary(), 3, SV::String(), SV::String()) : -1;
    m_good = m_handle >= 0;
    std::vector<uint8_t> bof;
    Put16(bof, 0x0002); // BIFF version 2
    Put16(bof, 0x0010); // worksheet
    Record(BIFF_BOF, bof.data(), uint16_t(bof.size()));
    // One font and the cell format 0 that every cell names: readers such as
    // gnumeric drop the labels of a sheet without them.
    std::vector<uint8_t> font;
    Put16(font, 200); // 10 points in twips
    Put16(font, 0);
    const char name[] = "Arial";
    // The length byte and the text both leave out the terminating zero: "Arial" is 5 and five
    // characters.
    font.push_back(uint8_t(sizeof name - 1));
    font.insert(font.end(), name, name + sizeof name - 1);
    Record(BIFF_FONT, font.data(), uint16_t(font.size()));
    const uint8_t xf[4] = {0, 0, 0, 0};
    Record(BIFF_XF, xf, 4);
    std::vector<uint8_t> dim;
    // First row, one past the last row, first column, one past the last column. The counts are
    // fixed here, before any cell is written, so the caller has to know them in advance.
    Put16(dim, 0);
    Put16(dim, rows);
    Put16(dim, 0);
    Put16(dim, columns);
    Record(BIFF_DIMENSIONS, dim.data(), uint16_t(dim.size()));
    // True means that the file was created and no write has failed so far; records may still be in
    // the buffer, and their failure shows up in Close.
    return m_good;
}

void BiffSheetWriter::WriteLabel(uint16_t row, uint16_t column, const SV::String& text)
{
    std::vector<uint8_t> out = CellHead(row, column);
    // The length has a single byte, so longer text is cut: of 300 characters the first 255 are
    // written.
    const size_t n = std::min<size_t>(text.Len(), 255);
    out.push_back(uint8_t(n));
    out.insert(out.end(), text.GetStr(), text.GetStr() + n);
    Record(BIFF_LABEL, out.data(), uint16_t(out.size()));
}

void BiffSheetWriter::WriteNumber(uint16_t row, uint16_t column, double value)
{
    std::vector<uint8_t> out = CellHead(row, column);
    uint64_t bits;
    // Copies the bit pattern of the double without an aliasing cast; the shifts then put out the
    // low byte first. 1.0, or 0x3FF0000000000000, becomes six zero bytes, F0 and 3F.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
    Record(BIFF_NUMBER, out.data(), uint16_t(out.size()));
}

// The order matters: the EOF record has to be in the buffer before the flush, and the handle
// closed before the file is committed. Any failure on the way, even in closing, discards the file.
// A second call finds m_good false and returns false.
bool BiffSheetWriter::Close()
{
    Record(BIFF_EOF, nullptr, 0);
    Flush();
    bool ok = m_good;
    if (m_handle >= 0) {
        if (closeFile(m_handle) != XERR_NONE) ok = false;
        m_handle = -1;
    }
    m_good = false;
    if (m_file) {
        if (ok)
            ok = m_file->Commit();
        else
            m_file->Discard();
        m_file.reset();
    }
    return ok;
}

// ---- ExcelExportTableCommand ----

ExcelExportTableCommand::ExcelExportTableCommand(XData& data, SV::Window* parent, TableData* table,
                                                 TableVisibleExportParameter& parameter,
                                                 const SV::String& file, const SV::String& guiName)
    : XCommand(data), m_parent(parent), m_table(table), m_fileName(file), m_parameter(&parameter)
{
    EnableUndo(guiName, false, false);
}

XCommand* ExcelExportTableCommand::clone() const
{
    // The copy refers to the same parameter object as this command, so that object has to outlive
    // both.
    return new ExcelExportTableCommand(*this);
}

bool ExcelExportTableCommand::DoAction()
{
    if (!m_table || !m_parameter) return false;
    const ReportColumns& columns = m_table->GetColumns();
    // If any column is marked for export, only marked ones are taken, otherwise all; either way a
    // column must also be visible. With A, B and C visible and B marked, just B is exported.
    bool anyMarked = false;
    for (const auto& c : columns)
        if (c && c->IsForExport()) anyMarked = true;
    std::vector<const XColumn*> taking;
    int32_t columnBound = 0;
    for (const auto& c : columns)
        if (c && c->IsVisible() && (!anyMarked || c->IsForExport())) {
            taking.push_back(c.get());
            // A column takes as many sheet columns as it has sub-columns; a negative count is
            // taken as 0.
            columnBound += std::max<int>(c->GetSubCount(), 0);
        }
    // The full count is kept for the message at the end, as columnBound is cut to the limit next.
    const int32_t tableColumns = columnBound;
    columnBound = std::min(columnBound, MAX_TABLE_COLUMNS);

    const bool header = m_parameter->GetWithTableHeader();
    const int32_t tableRows = m_table->GetRowCount();
    // Rows and columns past the last ones the format can number are left
    // out, and the user is told.
    const int32_t rows = std::min(tableRows, MAX_TABLE_ROWS);
    // Sheet row 0 is kept for the header even when none is written, so ten table rows give a bound
    // of 11. Only an empty table without a header gives 0.
    const int32_t rowBound = rows == 0 && !header ? 0 : rows + 1;

    BiffSheetWriter writer;
    if (!writer.Open(m_fileName, uint16_t(rowBound), uint16_t(columnBound))) {
        // Asked before Close, which gives up the handle; it decides between the error for a file
        // that could not be created and the one for a failed write.
        const bool created = writer.IsOpen();
        writer.Close();
        XErrorMessage(XERROR(created ? 10 : 7), m_fileName.GetStr());
        return false;
    }

    if (header) {
        int32_t col = 0;
        for (const XColumn* c : taking) {
            const int n = c->GetSubCount();
            if (n < 2) {
                if (col < columnBound) writer.WriteLabel(0, uint16_t(col), c->GetHeader());
                ++col;
                continue;
            }
            // Sub-columns share one header and are numbered from 1: "Peak" with three of them
            // gives "Peak 1", "Peak 2" and "Peak 3".
            for (int i = 0; i < n; ++i, ++col) {
                c->SetSubId(short(i));
                if (col < columnBound)
                    writer.WriteLabel(0, uint16_t(col), c->GetHeader() + " " + SV::String(i + 1));
            }
        }
    }

    XProgress* progress = nullptr;
    // Small tables run without a progress display, so progress stays null and is tested before
    // each use.
    if (tableRows > PROGRESS_ROWS)
        progress = XProgress::BeginProgress(SV::String("Export ") + GetGUIName(), tableRows, 7);
    const ReportInterface* iface = m_table->GetReportInterface();
    for (int32_t r = 0; r < rows; ++r) {
        // Stopping is not an error: the code below still closes and commits the sheet, and
        // DoAction returns true.
        if (progress && !progress->Progress(r)) break; // the rows written so far stay
        const ReportInterface::RowData data = m_table->GetRowDataAtIndex(r);
        const uint16_t sheetRow = uint16_t(r + 1);
        int32_t col = 0;
        for (const XColumn* c : taking) {
            CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
            for (int i = 0; i < c->GetSubCount(); ++i, ++col) {
                // The sub id is state kept in the column itself and selects what GetCellValue
                // delivers, so it has to be set before each call.
                c->SetSubId(short(i));
                c->GetCellValue(data, iface, cell);
                // col is advanced in the loop head, so skipping a cell does not shift the ones
                // after it.
                if (col >= columnBound) continue;
                // The type is taken from the cell after it was filled, not from the column, so a
                // single cell can turn out invalid. A numeric cell without a value is written as
                // 0, unlike an invalid one.
                switch (cell.GetCellType()) {
                case CellValue::TYPE_STRING:
                    writer.WriteLabel(sheetRow, uint16_t(col), cell.GetText());
                    break;
                case CellValue::TYPE_LONG:
                    writer.WriteNumber(sheetRow, uint16_t(col),
                                       cell.HasValue() ? double(long(cell)) : 0.0);
                    break;
                case CellValue::TYPE_DOUBLE:
                    writer.WriteNumber(sheetRow, uint16_t(col),
                                       cell.HasValue() ? double(cell) : 0.0);
                    break;
                default:
                    break; // invalid values leave a gap
                }
            }
        }
    }
    if (progress) XProgress::EndProgress(progress);

    if (!writer.Close()) {
        XErrorMessage(XERROR(10), m_fileName.GetStr());
        return false;
    }
    // Tested against the uncut counts and only after the sheet was committed. A cut table still
    // counts as a successful export.
    if (tableRows > MAX_TABLE_ROWS || tableColumns > MAX_TABLE_COLUMNS) {
        SV::String text;
        auto cut = [&](const char* what, int32_t count, int32_t limit) {
            text += "The table has ";
            text += SV::String(long(count));
            text += SV::String(" ") + what + "; an Excel file holds at most ";
            text += SV::String(long(limit));
            text += ".\nOnly the first ";
            text += SV::String(long(limit));
            text += SV::String(" ") + what + " were exported to\n";
            text += m_fileName;
        };
        if (tableRows > MAX_TABLE_ROWS) cut("rows", tableRows, MAX_TABLE_ROWS);
        // When both limits are passed, cut appends two messages to the same text, and this puts a
        // blank line between them.
        if (tableRows > MAX_TABLE_ROWS && tableColumns > MAX_TABLE_COLUMNS) text += "\n\n";
        if (tableColumns > MAX_TABLE_COLUMNS) cut("columns", tableColumns, MAX_TABLE_COLUMNS);
        SV::Window* owner = m_parent;
        if (!owner) owner = SV::Application::GetAppWindow();
        SV::WarningBox(owner, SV::WB_OK, text).Execute();
    }
    return true;
}
