// Selecting, editing and cutting in the grey image window: the mouse
// handlers of the select, cut and pipette modes, the keys of the view, the
// overlay clipboard commands and the edit menu state, and cutting a
// rectangle of the image into a new evaluation.
#include "modules/grey-image/cut_image_area_command.h"

#include "base/persist/xerror.h"
#include "base/time_stamp.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/access/image_file_access.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/cut_image_area.h"
#include "image/output/window/output_doc_window.h"
#include "image/raw/cached_access.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

XDocWin* WindowOf(const ImageDocData& image)
{
    XData* data = image.GetXData();
    return data ? data->GetDocWindow(ImageDoc::XID) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- cut command

CutImageAreaCommand::CutImageAreaCommand(XData& data, XAppExtension* extension,
                                         ImageDocData* source, const LRect& rect)
    : XCommand(data), m_source(source), m_rect(rect),
      m_document(dynamic_cast<XDocument*>(extension))
{
}

CutImageAreaCommand::~CutImageAreaCommand() = default;

bool CutImageAreaCommand::DoAction()
{
    auto* doc = dynamic_cast<ImageDoc*>(m_document);
    if (!doc || !m_source) return false;
    m_created = ImageCutUtil::CutIntoNewEvaluation(
        GetData(), *doc, *m_source, m_rect,
        [](const XData* data) -> GrayScaleImage* { return ImageDoc::GetImageDocData(data); });
    return m_created != nullptr;
}

// ---------------------------------------------------------------- select mode

int32_t ImageDocData::SelectDown(XMouse* mouse)
{
    if (!mouse) return 0;
    return OverlayMenuCommands::SelectDown(GetXData(), this, GetOverlayManager(), m_output,
                                           m_selectLink, *mouse, WindowOf(*this));
}

int32_t ImageDocData::SelectEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() != OVREVT_SELECT_IN_RECT && event->GetType() != OVREVT_SELECT_AT_POINT)
        return 0;
    if (GetOverlayManager().CallSelect(event))
        if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
    return 1;
}

int32_t ImageDocData::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer(SV::POINTER_ARROW));
    return 1;
}

int32_t ImageDocData::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = GetOverlayManager();
    if (OverlayMenuCommands::SelectUnderPointer(manager, m_output, mouse->GetPoint()))
        if (XDocWin* window = WindowOf(*this)) window->InvalidateDocWin();
    SV::PopupMenu menu;
    std::unique_ptr<SV::PopupMenu> loaded;
    SV::PopupMenu* shown = &menu;
    OverlayMenuCommands::FillContextMenu(manager, menu);
    ImageDoc* doc = GetImageDoc();
    if (menu.GetItemCount() == 0 && doc) {
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
    }
    OutputDocWindow::KeepMapItem(*shown, dynamic_cast<OutputDocWindow*>(WindowOf(*this)));
    GdiUtil::RemoveDoubleSeparators(*shown);
    if (doc) {
        shown->ChangeActivateHdl(LINK(doc, ImageDoc, EditActivateMenu));
        shown->ChangeSelectHdl(
            LINK(static_cast<XAppExtension*>(doc), XAppExtension, MenuSelectHdl));
    }
    shown->Execute(mouse->GetWindow(), mouse->GetPoint());
    return 1;
}

// ---------------------------------------------------------------- cut mode

int32_t ImageDocData::CutDown(XMouse* mouse)
{
    return mouse ? OverlayMenuCommands::CutDown(m_output, m_cutLink, *mouse, WindowOf(*this)) : 0;
}

int32_t ImageDocData::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

int32_t ImageDocData::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        if (GetXData() && event->GetOverlay())
            CutImageAreaCommand(*GetXData(), GetExtension(), this,
                                event->GetOverlay()->GetBounds(false))
                .Do();
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
        return 1;
    default:
        return 0;
    }
}

SV::String ImageDocData::CutStatusText(const LRect& rect)
{
    std::shared_ptr<GrayScaleImageRawData> raw = GetImageRawData();
    ImageCutUtil::CutMeasures measures;
    measures.unit = m_displayData.GetDistanceUnit();
    measures.pixelSize = raw ? raw->GetResolution().GetPixelSize().Width() : 0.0;
    measures.bytesPerPixel = m_fileAccess ? m_fileAccess->GetFormatInfo().GetBytesPerPixel() : 1;
    return ImageCutUtil::CutStatusText(rect, GetRotOp(), &measures);
}

// ---------------------------------------------------------------- pipette and keys

int32_t ImageDocData::PipetteMove(XMouse* mouse)
{
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    if (!window || window->XId() != ImageDoc::XID) return 0;
    window->SetPointer(XPointer::GetPointer(XPOINTER(21)));
    return 1;
}

int32_t ImageDocData::KeyCommand(XKey* key)
{
    if (key)
        OverlayMenuCommands::KeyCommand(GetXData(), this, GetOverlayManager(), m_output,
                                        uint16_t(key->GetKeyCode().GetFullCode() & 0x0FFF));
    return 1;
}

// ---------------------------------------------------------------- the document's edits

XDocData* ImageDoc::GetEditPart() const
{
    return GetImageDocData(GetXData());
}

XCommand* ImageDoc::CreateEditCommand(XDocData& part, unsigned short id)
{
    return static_cast<ImageDocData&>(part).CreateImageCommand(id, 0);
}

ImgOverlayManager* ImageDoc::GetEditOverlays(XDocData& part)
{
    return &static_cast<ImageDocData&>(part).GetOverlayManager();
}
