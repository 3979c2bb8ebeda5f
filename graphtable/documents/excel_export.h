#pragma once
// A result table as an Excel worksheet in the BIFF2 record format (".xls"):
// numbers as numbers, texts as labels, optionally a header row.

#include "framework/data/x_command.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ExportFile;
class TableData;
class TableVisibleExportParameter;

namespace SV {
class Window;
}

// Writes the records of one worksheet; once a write fails (or the file did
// not open) every further record is skipped.
class BiffSheetWriter
{
public:
    // A BIFF2 worksheet holds rows 0 to 16,383 and columns 0 to 255: readers
    // refuse (xlrd) or cut (gnumeric) a sheet that goes further.
    static constexpr int32_t MAX_ROWS = 16384;
    static constexpr int32_t MAX_COLUMNS = 256;

    BiffSheetWriter();
    ~BiffSheetWriter();
    BiffSheetWriter(const BiffSheetWriter&) = delete;
    BiffSheetWriter& operator=(const BiffSheetWriter&) = delete;

    // Creates the sheet's file beside the file (ExportFile) and writes BOF,
    // the default FONT and XF records and DIMENSIONS.
    bool Open(const SV::String& file, uint16_t rows, uint16_t columns);
    void WriteLabel(uint16_t row, uint16_t column, const SV::String& text);
    void WriteNumber(uint16_t row, uint16_t column, double value);
    // Writes EOF, closes the sheet and puts it in the file's place; false
    // when any record failed or the file could not be replaced, and the
    // file is then as it was before Open. A writer destroyed unclosed
    // leaves the file as it was too.
    bool Close();

    bool IsOpen() const { return m_handle >= 0; }
    bool IsGood() const { return m_good; }

private:
    static constexpr size_t BUFFER_SIZE = 65536;
    void Record(uint16_t type, const uint8_t* data, uint16_t length);
    // Writes the records gathered so far.
    void Flush();

    std::unique_ptr<ExportFile> m_file;
    std::vector<uint8_t> m_buffer;
    int m_handle = -1;
    bool m_good = false;
};

class ExcelExportTableCommand : public XCommand
{
public:
    // Table rows and columns beyond these counts are not exported, and the
    // user is told (sheet row 0 is the header row).
    static constexpr int32_t MAX_TABLE_ROWS = BiffSheetWriter::MAX_ROWS - 1;
    static constexpr int32_t MAX_TABLE_COLUMNS = BiffSheetWriter::MAX_COLUMNS;
    static constexpr int32_t PROGRESS_ROWS = 500;

    ExcelExportTableCommand(XData& data, SV::Window* parent, TableData* table,
                            TableVisibleExportParameter& parameter, const SV::String& file,
                            const SV::String& guiName);
    ExcelExportTableCommand(const ExcelExportTableCommand& other) = default;

    XCommand* clone() const override;
    // False (with the error shown) when the file could not be created or
    // written; the file is then as it was before.
    bool DoAction() override;

private:
    SV::Window* m_parent;
    TableData* m_table;
    SV::String m_fileName;
    TableVisibleExportParameter* m_parameter;
};
