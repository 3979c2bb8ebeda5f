/*
 * Carries out the view commands an image document receives. Command acts on the document's current
 * window, while ReceiveCommand acts on the document's window in the evaluation it is given; both
 * end in the same ZoomAll and FitWindow. A window of another type counts as none, and the command
 * is then answered as handled without any effect. Commands not known here go on to XDocument from
 * Command, but get 0 from ReceiveCommand.
 */
#include "image/output/window/output_doc.h"

#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "image/bitmap/output_view.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/output_doc_window.h"
#include "overlay/commands/overlay_menu_commands.h"

OutputDoc::OutputDoc(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
                     unsigned short idOffset)
    : XDocument(library, moduleName, libraryName, idOffset)
{
    SetFlags(FLAG_ZOOM_ALL | FLAG_FIT_WINDOW, true);
}

OutputDoc::~OutputDoc() = default;

bool OutputDoc::IsImageCommand(int cmd)
{
    return cmd == ID_INFORMATION || OverlayMenuCommands::Handles(cmd) || cmd == ID_OVERLAYS ||
           cmd == ID_DOC_OVERLAYS;
}

OutputDocWindow* OutputDoc::GetCurrentOutputWindow() const
{
    return dynamic_cast<OutputDocWindow*>(GetDocWin());
}

bool OutputDoc::BackMouse(unsigned short id, const SV::T_POINT<short>& point)
{
    OutputDocWindow* window = GetCurrentOutputWindow();
    return window && window->BackMouse(id, point);
}

XParam OutputDoc::ReceiveCommand(int cmd, XParam, XData* data)
{
    if (cmd != CMD_ZOOM_ALL && cmd != CMD_FIT_WINDOW) return 0;
    // Null data, or an evaluation without an image window for this document, leaves nothing to
    // zoom; the answer is still 1.
    auto* window = data ? dynamic_cast<OutputDocWindow*>(data->GetDocWindow(XId())) : nullptr;
    if (window) {
        if (cmd == CMD_ZOOM_ALL)
            window->ZoomAll();
        else
            window->FitWindow();
    }
    return 1;
}

int32_t OutputDoc::Command(int cmd)
{
    OutputDocWindow* window = nullptr;
    switch (cmd) {
    case CMD_SHOW_MAP:
    case CMD_HIDE_MAP:
        window = GetCurrentOutputWindow();
        if (window && window->GetOutputViewMap()) {
            // The map is prepared before it becomes visible; hiding needs no preparation.
            if (cmd == CMD_SHOW_MAP) window->PrepareViewMap();
            window->GetOutputViewMap()->Show(cmd == CMD_SHOW_MAP);
        }
        return 1;
    case CMD_ZOOM_ALL:
        window = GetCurrentOutputWindow();
        if (window) window->ZoomAll();
        return 1;
    case CMD_FIT_WINDOW:
        window = GetCurrentOutputWindow();
        if (window) window->FitWindow();
        return 1;
    default:
        return XDocument::Command(cmd);
    }
}
