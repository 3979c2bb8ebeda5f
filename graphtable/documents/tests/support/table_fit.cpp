/*
 * Measures each cell's text on the device, column by column, and collects a line for each one too
 * wide; an empty result means no measured cell is cut.
 */
#include "graphtable/documents/tests/support/table_fit.h"

#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_report.h"
#include "platform/sv/output_device.h"

namespace tablefit {

std::vector<std::string> CutCells(const XReport& report, const SV::OutputDevice& device,
                                  int charWidth)
{
    std::vector<std::string> cut;
    // A bad width gives a message, not an empty list, which would read as a table that fits.
    if (charWidth <= 0) return {"no character width"};
    const ReportInterface* iface = report.GetReportInterface();
    for (const auto& c : report.GetColumns()) {
        if (!c || !c->IsVisible() || c->GetSubCount() > 1) continue;
        const int width = c->GetFullWidth() * charWidth;
        for (int32_t r = 0; r < report.GetRowCount(); ++r) {
            const ReportRow& row = report.GetRowAtIndex(r);
            if (row.GetType() == ReportRow::KIND_TITLE || row.GetType() == ReportRow::KIND_EMPTY)
                continue;
            // A new value for each row, so nothing carries over from the row before.
            CellValue cell = c->InitialCellValue();
            c->GetCellValue(row.GetData(), iface, cell);
            if (cell.GetAttributes() & CellValue::ATTR_HIDDEN) continue;
            const SV::String text = cell.GetText();
            // With charWidth 7, a column of 10 characters has 70 pixels: text of 63 just fits, 64
            // is reported.
            if (device.GetTextWidth(text) + charWidth > width)
                cut.push_back(c->GetHeader().StdString() + ", row " + std::to_string(r) + ": \"" +
                              text.StdString() + "\" in " + std::to_string(width) + " pixels");
        }
    }
    return cut;
}

} // namespace tablefit
