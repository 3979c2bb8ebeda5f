/*
 * Puts the calculation of missing spot values in front of three kinds of table export. Each
 * command keeps its own pointer to the array table, fills the gaps through the shared helper and
 * then lets its base class write the file. Whatever can stop an export early, such as a refused
 * prompt, an invalid file or a switched-off setting, is checked before the calculation.
 */
#include "modules/array-measurement/array_export_commands.h"

#include "array/grid/grid_dot.h"
#include "base/persist/xerror.h"
#include "graphtable/documents/export_file.h"
#include "graphtable/documents/report_export_parameter.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/application.h"

bool CalculateMissingArrayValues(XData& data, GridDocData* table)
{
    if (!table) return false;
    const GridData& grid = table->GetArrayData();
    // Compares the number of spots (level 3) with the number calculated: 96 spots with 90
    // calculated start the command, while an empty grid gives 0 == 0 and returns false.
    if (grid.GetEntryCount(3, 0) == grid.CountDotsWithProperty(&GridDot::IsCalculated))
        return false;
    ArrayCalculateAllCommand command(data, table, false);
    (void)command.Do();
    // True says that a calculation was started, not that it filled every spot; the command's own
    // result is dropped.
    return true;
}

ExportArrayTableCommand::ExportArrayTableCommand(XData& data, XDocument* document,
                                                 SV::Window* parent, GridDocData* table,
                                                 TableVisibleExportParameter* parameter,
                                                 const SV::String& file, const SV::String& guiName)
    : PromptConfigExportTableCommand(data, document, parent, table, parameter, file, guiName),
      m_array(table)
{
}

bool ExportArrayTableCommand::DoAction()
{
    if (!PromptExportSettings()) return false;
    {
        // The block ends the probe's life before the export itself opens the same file name.
        const ExportFile probe(GetFileName());
        if (!probe.IsValid()) {
            XErrorMessage(XERROR(7), GetFileName().GetStr());
            return false;
        }
    }
    CalculateMissingArrayValues(GetData(), m_array);
    SV::Application::Wait(true);
    // Calls the base below the prompting one, because the options were already confirmed at the
    // top.
    const bool written = ConfiguredExportTableCommand::DoAction();
    SV::Application::Wait(false);
    return written;
}

ExcelExportArrayTableCommand::ExcelExportArrayTableCommand(XData& data, SV::Window* parent,
                                                           GridDocData* table,
                                                           TableVisibleExportParameter& parameter,
                                                           const SV::String& file,
                                                           const SV::String& guiName)
    : ExcelExportTableCommand(data, parent, table, parameter, file, guiName), m_array(table)
{
}

bool ExcelExportArrayTableCommand::DoAction()
{
    // The result is ignored, as the export goes ahead whether or not anything had to be
    // calculated.
    CalculateMissingArrayValues(GetData(), m_array);
    return ExcelExportTableCommand::DoAction();
}

AutoExportArrayTableCommand::AutoExportArrayTableCommand(XData& data, XDocument* document,
                                                         GridDocData* table,
                                                         TableConfiguredExportParameter* parameter,
                                                         const SV::String& dataFile,
                                                         const SV::String& guiName)
    : AutoExportTableCommand(data, document, table, parameter, dataFile, guiName), m_array(table),
      m_setting(parameter)
{
}

bool AutoExportArrayTableCommand::DoAction()
{
    // A missing parameter object counts as switched off.
    if (!m_setting || m_setting->GetAutoExportSetting() == 0) return false;
    CalculateMissingArrayValues(GetData(), m_array);
    return AutoExportTableCommand::DoAction();
}
