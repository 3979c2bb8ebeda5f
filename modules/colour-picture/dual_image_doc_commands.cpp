// The colour picture document's menu commands: the routing of the menu ids
// of the active evaluation, and cutting an image area into a new
// evaluation.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "gui/x_output.h"
#include "image/output/info/image_attributes.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "image/output/window/cut_image_area.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "overlay/commands/overlay_window_commands.h"

#include <memory>

using LRect = SV::T_RECTANGLE<int32_t>;

XCommand* DualImageDocData::CreateCutImageAreaCommand(const LRect& rect)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    return new ImageCutCommand(*data, GetDualImageDoc(), this, rect,
                               [](const XData* part) -> GrayScaleImage* {
                                   return DualImageDoc::GetDualImageDocData(part);
                               });
}

int32_t DualImageDoc::Command(int cmd)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    // 1220 makes no command: it is only taken.
    const bool factory = IsImageCommand(cmd) || cmd == 1220;
    if (factory) {
        DualImageDocData* part = GetDualImageDocData(data);
        if (!part) return 0;
        DoAndDelete(part->CreateImageCommand(cmd, 0));
        return 1;
    }
    if (cmd == ID_DUPLICATE || cmd == ID_EDIT_SELECTION) {
        DualImageDocData* part = GetDualImageDocData(data);
        if (!part) return 0;
        EditOverlaysCommand command(
            *data, part, part->GetOverlayManager(), OverlayEventType(cmd == ID_DUPLICATE ? 7 : 5),
            cmd == ID_DUPLICATE ? long(reinterpret_cast<intptr_t>(&part->GetOutput())) : 0L,
            OvrEditMode(cmd == ID_DUPLICATE ? 1 : 3), nullptr);
        command.Do();
        return 1;
    }
    return OutputDoc::Command(cmd);
}
