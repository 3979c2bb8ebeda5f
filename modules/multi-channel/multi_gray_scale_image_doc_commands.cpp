// The command factory of the multi-channel part: the overlay commands of
// the image view, the overlay setup and the attribute and information
// commands.
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_image_attributes.h"
#include "overlay/commands/overlay_menu_commands.h"

XCommand* MultiGrayScaleImageDocData::CreateCommand(int id, int32_t)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    MultiGrayScaleImageDoc* doc = GetMultiDoc();
    if (OverlayMenuCommands::Handles(id))
        return OverlayMenuCommands::Create(id, *data, this, GetOverlayManager(), m_output,
                                           doc ? &doc->GetOverlayClipboard() : nullptr,
                                           doc ? doc->GetClipboardFormat() : 0u);
    switch (id) {
    case ID_OVERLAYS:
    case ID_DOC_OVERLAYS:
        return new SetupImageOverlaysCommand(*data, MultiGrayScaleImageDoc::XID);
    case 2:
        return new ImageAttributesCommand(*data);
    case ID_INFORMATION:
        return new FileInformationCommand(*data);
    default:
        return nullptr;
    }
}
