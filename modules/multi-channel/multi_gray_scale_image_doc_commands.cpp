// The command factory of the multi-channel part: the overlay commands of
// the image view, the overlay setup and the attribute and information
// commands.
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_image_attributes.h"
#include "overlay/overlay_commands.h"

XCommand* MultiGrayScaleImageDocData::CreateCommand(int id, int32_t)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    MultiGrayScaleImageDoc* doc = GetMultiDoc();
    ImgOverlayManager& manager = GetOverlayManager();
    const EventLink link = manager.GetEventHandler();
    switch (id) {
    case 1203:
        if (!doc) return nullptr;
        return new CutOverlaysCommand(*data, this, link, doc->GetOverlayClipboard(),
                                      doc->GetClipboardFormat());
    case 1204:
        if (!doc) return nullptr;
        return new CopyOverlaysCommand(*data, this, link, doc->GetOverlayClipboard(),
                                       doc->GetClipboardFormat());
    case 1205:
        return new PasteOverlaysCommand(*data, this, manager, doc ? doc->GetClipboardFormat() : 0u);
    case 1206:
        return new DeleteOvrlistCommand(*data, link, OverlayEvent::DeleteOverlayParam(0));
    case 1207:
        return new SelectOverlaysCommand(*data, manager);
    case 1208:
        return new UnselectOverlaysCommand(*data, manager);
    case 1210:
        return new OverlaysPropertiesCommand(*data, manager, m_output);
    case 1216:
    case 1217:
    case 1218:
    case 1219:
        return new AlignOverlaysCommand(*data, link, m_output, short(id - 1215));
    case 1404:
    case 3009:
        return new SetupImageOverlaysCommand(*data, MultiGrayScaleImageDoc::XID);
    case 2:
        return new ImageAttributesCommand(*data);
    case 1120:
        return new FileInformationCommand(*data);
    default:
        return nullptr;
    }
}
