/*
 * Takes the image window from one grid editing state to the next. The three edit commands share
 * one DoAction, which asks the concrete command whether the running editor already serves its
 * level and whether that editor's changes are kept, then lets it start its own editor through the
 * evaluation's table. The select-mode command starts no editor: it only moves the level stored in
 * the table.
 */
#include "modules/array-measurement/array_edit_mode_commands.h"

#include "array/grid/grid_data.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/grid_doc_data.h"

bool EditArrayLevelCommand::DoAction()
{
    XData& data = GetData();
    const short master = data.GetMasterId();
    XDocWin* window = data.GetDocWindow(master);
    if (!window) return false;
    if (XEditor* editor = window->GetXEditor()) {
        const uint16_t id = editor->Id();
        // False here leaves the running editor and the mouse mode as they were.
        if (EditsLevel(id)) return false;
        // The editor may be gone afterwards.
        (void)editor->End(KeepsChanges(id));
    }
    GridDocData* table = GetGridDocData(&data);
    auto* view = dynamic_cast<OutputView*>(data.GetDocData(master));
    if (!table || !view) return false;
    // The mode changes before the new editor starts, since the grid editors work in pointer mode.
    if (XApp* app = XApp::Get()) app->ChangeMouse(ARRAY_MOUSE_SELECT);
    return StartEditor(*table, view->GetOutput(), window);
}

bool EditArrayFrameLevelCommand::EditsLevel(uint16_t id) const
{
    // Ids 4500 and 4503 both count as the frame level, so neither is restarted by this command.
    return id == GRID_EDITOR_FRAME || id == GRID_EDITOR_FRAME_2;
}

bool EditArrayFrameLevelCommand::KeepsChanges(uint16_t id) const
{
    // For example, a running lattice editor (4501) ends with its changes, a template editor (4505)
    // without.
    return id == GRID_EDITOR_LATTICE || id == GRID_EDITOR_SPOTTING;
}

bool EditArrayFrameLevelCommand::StartEditor(GridDocData& table, XOutput& output, XDocWin* window)
{
    return table.EditFrame(output, GetLink(), window);
}

bool EditArrayFieldLevelCommand::EditsLevel(uint16_t id) const
{
    return id == GRID_EDITOR_LATTICE;
}

bool EditArrayFieldLevelCommand::KeepsChanges(uint16_t id) const
{
    return id == GRID_EDITOR_FRAME || id == GRID_EDITOR_SPOTTING;
}

bool EditArrayFieldLevelCommand::StartEditor(GridDocData& table, XOutput& output, XDocWin* window)
{
    return table.GetArrayData().EditLattice(output, GetLink(), window);
}

bool EditArraySpottingLevelCommand::EditsLevel(uint16_t id) const
{
    return id == GRID_EDITOR_SPOTTING;
}

bool EditArraySpottingLevelCommand::KeepsChanges(uint16_t id) const
{
    return id == GRID_EDITOR_FRAME || id == GRID_EDITOR_LATTICE;
}

bool EditArraySpottingLevelCommand::StartEditor(GridDocData& table, XOutput& output,
                                                XDocWin* window)
{
    // The spots keep their physical size on an image with a resolution of
    // its own.
    const auto* view =
        dynamic_cast<const OutputView*>(GetData().GetDocData(GetData().GetMasterId()));
    // Null stays when the view gives no positive pixel size; otherwise the pointer refers to the
    // resolution held by the view.
    const ResUnit* resolution = nullptr;
    if (view && GridData::PixelSizeInMillimetres(view->GetViewResolution()) > 0)
        resolution = &view->GetViewResolution();
    return table.GetArrayData().EditSpotting(output, GetLink(), window, resolution);
}

bool ArraySelectModeCommand::DoAction()
{
    GridDocData* table = GetGridDocData(&GetData());
    if (!table) return false;
    if (XApp* app = XApp::Get()) {
        if (app->GetMouseMode() == ARRAY_MOUSE_SELECT)
            table->AppendChanges(GridDocData::CHG_IMAGE);
        else
            app->ChangeMouse(ARRAY_MOUSE_SELECT);
    }
    // The call hands back the level that was set before, so equality means that the selection
    // needs no update.
    const short previous = table->ChangeEditLevel(m_level);
    if (previous == m_level) return false;
    table->UpdateChanges(GridDocData::CHG_SELECTION);
    return true;
}
