// Arbitrary bytes read as the settings file that holds the region control's
// group "2D Region Control": the column list of the region read-out panel,
// as the control reads it when the settings are loaded. Every column id it
// keeps is looked up in a region table and its cell computed for a region,
// as the panel does; the list is written as text and read back the same;
// never a crash.
#include "data2d/region/local_bkg_region.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("region_control_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SV::Config config{SV::String(path.c_str())};
        XAppExtension::SetPreferences(&config);
        static RegionControl2D control(DynamicLibrary(), "region_control_settings_fuzz",
                                       RegionControl2D::NAME);
        XData evaluation;
        control.LoadConfig(evaluation, -1);
        const std::vector<uint16_t> columns = control.GetInfoColumns();
        // The text of the list read back gives the list.
        const std::vector<unsigned short> ids(columns.begin(), columns.end());
        std::vector<unsigned short> back;
        SetColumnSelectionFromString(GetColumnSelectionAsString(ids), back);
        if (back != ids) std::abort();
        // What the read-out shows of a region for each column.
        RegionDocData table(nullptr, XID_REGION_TABLE, nullptr);
        auto region = std::make_shared<RectangleOverlay>(false);
        (void)table.AddRegion(region);
        for (uint16_t id : columns)
            if (const XColumn* c = table.GetColumns().ColumnById(id)) {
                CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
                c->GetCellValue(region->GetId(), table.GetReportInterface(), cell);
                (void)cell.GetText();
            }
        XAppExtension::SetPreferences(nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
