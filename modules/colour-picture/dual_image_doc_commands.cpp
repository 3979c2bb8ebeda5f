// The colour picture document's menu commands: the command factory of its
// evaluation part (overlay editing, overlay setup, attributes and file
// information), the routing of the menu ids of the active evaluation, and
// cutting an image area into a new evaluation.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/output/info/image_attributes.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "image/output/window/cut_image_area.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "overlay/overlay_commands.h"
#include "overlay/overlay_window_commands.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

// Cuts a rectangle of the grey image into a new evaluation; not undoable
// (the source is not changed).
class CutImageAreaCommand : public XCommand
{
public:
    CutImageAreaCommand(XData& data, DualImageDoc* document, DualImageDocData* source,
                        const LRect& rect)
        : XCommand(data), m_document(document), m_source(source), m_rect(rect)
    {
    }
    XCommand* clone() const override { return new CutImageAreaCommand(*this); }
    bool DoAction() override
    {
        if (!m_document || !m_source) return false;
        return ImageCutUtil::CutIntoNewEvaluation(GetData(), *m_document, *m_source, m_rect,
                                                  [](const XData* data) -> GrayScaleImage* {
                                                      return DualImageDoc::GetDualImageDocData(
                                                          data);
                                                  }) != nullptr;
    }

private:
    DualImageDoc* m_document;
    DualImageDocData* m_source;
    LRect m_rect;
};

} // namespace

XCommand* DualImageDocData::CreateImageCommand(int id, int32_t)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    DualImageDoc* doc = GetDualImageDoc();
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
        return new SetupImageOverlaysCommand(*data, DualImageDoc::XID);
    case 2:
        return new ImageAttributesCommand(*data, doc);
    case 1120:
        return new FileInfoCommand(*data, doc);
    default:
        return nullptr;
    }
}

XCommand* DualImageDocData::CreateCutImageAreaCommand(const LRect& rect)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    return new CutImageAreaCommand(*data, GetDualImageDoc(), this, rect);
}

int32_t DualImageDoc::Command(int cmd)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    const bool factory = cmd == 1120 || (cmd >= 1203 && cmd <= 1208) || cmd == 1210 ||
                         (cmd >= 1216 && cmd <= 1220) || cmd == 1404 || cmd == 3009;
    if (factory) {
        DualImageDocData* part = GetDualImageDocData(data);
        if (!part) return 0;
        DoAndDelete(part->CreateImageCommand(cmd, 0));
        return 1;
    }
    if (cmd == 1211 || cmd == 1214) {
        DualImageDocData* part = GetDualImageDocData(data);
        if (!part) return 0;
        EditOverlaysCommand command(
            *data, part, part->GetOverlayManager(), OverlayEventType(cmd == 1211 ? 7 : 5),
            cmd == 1211 ? long(reinterpret_cast<intptr_t>(&part->GetOutput())) : 0L,
            OvrEditMode(cmd == 1211 ? 1 : 3), nullptr);
        command.Do();
        return 1;
    }
    return OutputDoc::Command(cmd);
}
