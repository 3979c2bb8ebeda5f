// The colour picture document's menu commands: what its routing of the
// menu ids adds to the document base's, and cutting an image area into a
// new evaluation.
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

// ImageCutCommand takes the evaluation by reference, so a part without one answers null and
// callers must be ready for that.
XCommand* DualImageDocData::CreateCutImageAreaCommand(const LRect& rect)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    // The lambda lets the command find the grey image in whichever XData it is handed. The part
    // converts to its GrayScaleImage base, and a null part stays null.
    return new ImageCutCommand(*data, GetDualImageDoc(), this, rect,
                               [](const XData* part) -> GrayScaleImage* {
                                   return DualImageDoc::GetDualImageDocData(part);
                               });
}

bool DualImageDoc::IsPartCommand(int cmd) const
{
    return IsImageCommand(cmd) || cmd == 1220;
}

void DualImageDoc::EditSelection(XData& data, ImagePartTools& part, bool duplicate)
{
    // A part of another type is left untouched, because the overlay manager and the output used
    // below belong to this module's part.
    auto* dual = dynamic_cast<DualImageDocData*>(&part);
    if (!dual) return;
    // A duplicate sends event 7 with edit mode 1, a plain edit event 5 with mode 3 and argument 0.
    EditOverlaysCommand command(
        data, dual, dual->GetOverlayManager(), OverlayEventType(duplicate ? 7 : 5),
        duplicate ? long(reinterpret_cast<intptr_t>(&dual->GetOutput())) : 0L,
        OvrEditMode(duplicate ? 1 : 3), nullptr);
    command.Do();
}
