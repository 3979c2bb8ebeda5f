/*
 * Connects an image view to its document: it installs the mouse modes, answers the overlay events,
 * builds the context menu and runs the edit commands. InstallMouse chooses which handlers a window
 * calls. The select and cut handlers start an overlay operation and hand it a link, through which
 * its events come back to SelectEventHandler or CutEventHandler. Commands are built first and then
 * run through DoAndDelete. The tool flags given to the constructor decide where the variants
 * differ, such as which windows are repainted.
 */
#include "image/output/window/image_doc_part.h"

#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/output/info/image_attributes.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "image/output/window/image_file_doc.h"
#include "image/output/window/output_doc_window.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

// The select handler of an image's context menu: the handler its filler
// set first, then the document's menu commands for what that one left.
class ContextMenuSelect : public SV::LinkHdl
{
public:
    // Lives on the stack of SelectRight while the menu is shown; the menu's select link points to
    // it, so it must outlast Execute.
    ContextMenuSelect(const SV::Link& own, XAppExtension* doc) : m_own(own), m_doc(doc) {}
    int32_t Select(SV::Menu* menu)
    {
        // A nonzero answer from the menu's own handler ends the matter; 0 passes the same menu on
        // to the document.
        if (m_own.IsSet() && m_own.Call(menu) != 0) return 1;
        return m_doc ? m_doc->MenuSelectHdl(menu) : 0;
    }

private:
    SV::Link m_own;
    XAppExtension* m_doc;
};

} // namespace

ImagePartTools::~ImagePartTools() = default;

template <class Image>
ImageDocPart<Image>::ImageDocPart(XAppExtension* document, short id, XData* data, unsigned flags)
    : XDocData(document, id, data), m_toolFlags(flags)
{
    // Both links are bound once to this object and handed out on every mouse press, so whoever
    // holds one must not call it after the part is gone.
    m_selectLink = EventLink(this, static_cast<EventHdlProc>(&ImageDocPart::SelectEventHandler));
    m_cutLink = EventLink(this, static_cast<EventHdlProc>(&ImageDocPart::CutEventHandler));
}

template <class Image> ImageDocPart<Image>::~ImageDocPart()
{
    // The interface refers to this view; let no window keep drawing through
    // it.
    if (this->m_interface) this->m_interface->SetWindow(nullptr, nullptr);
}

template <class Image> ImageFileDoc* ImageDocPart<Image>::GetImageFileDoc() const
{
    // Null when the document is of another kind; callers then do without the overlay clipboard and
    // the document's menu.
    return dynamic_cast<ImageFileDoc*>(GetExtension());
}

template <class Image> XDocWin* ImageDocPart<Image>::GetPartWindow() const
{
    // Looked up on each call rather than stored, since the window can be closed while the part
    // lives on. Null without an evaluation or a document.
    XData* data = GetXData();
    XAppExtension* doc = GetExtension();
    return data && doc ? data->GetDocWindow(doc->XId()) : nullptr;
}

namespace {

// The print settings visited under "Protocol" for setting id -1 or 150;
// false where nothing else is to be visited (id 150, or no document).
template <class Visitor, class Settings>
bool VisitPrintSettings(XAppExtension* document, Settings& print, short id)
{
    // With a document, id -1 visits the settings and returns true, 150 visits them and returns
    // false, and another id, such as 3, visits nothing and returns true.
    if (!document) return false;
    if (id == 150 || id == -1) {
        Visitor visitor(document, SV::String("Protocol"));
        print.Accept(visitor);
    }
    return id != 150;
}

} // namespace

template <class Image>
bool ImageDocPart<Image>::ReadPrintSettings(ParameterCollection& print, short id) const
{
    // Reading and writing differ only in the visitor and in the constness of the settings, which
    // is why the helper is a template over both.
    return VisitPrintSettings<ParameterReadConfig>(GetExtension(), print, id);
}

template <class Image>
bool ImageDocPart<Image>::WritePrintSettings(const ParameterCollection& print, short id) const
{
    return VisitPrintSettings<ParameterWriteConfig>(GetExtension(), print, id);
}

// ---------------------------------------------------------------- mouse modes

template <class Image> void ImageDocPart<Image>::InstallMouse(XDocWin& window, unsigned short mode)
{
    // Modes 1902 and 1903 replace the window's first mouse action and the others its second, so
    // choosing zoom or hand leaves the select, cut or pipette action installed. An unknown number
    // installs the select mode.
    switch (mode) {
    case 1902:
        window.ChangeFirstMouse(XMouseAction(LINK(this, OutputView, ZoomLeft),
                                             LINK(this, OutputView, ZoomRight),
                                             LINK(this, OutputView, ZoomMove)));
        break;
    case 1903:
        window.ChangeFirstMouse(XMouseAction(LINK(this, OutputView, HandDown),
                                             LINK(this, OutputView, HandRight),
                                             LINK(this, OutputView, HandMove)));
        break;
    case 1904:
        // The pipette answers movement only, so the other two links stay empty.
        window.ChangeSecondMouse(
            XMouseAction(SV::Link(), SV::Link(), LINK(this, ImageDocPart, PipetteMove)));
        break;
    case 1905:
        window.ChangeSecondMouse(XMouseAction(LINK(this, ImageDocPart, CutDown), SV::Link(),
                                              LINK(this, ImageDocPart, CutMove)));
        break;
    default:
        window.ChangeSecondMouse(XMouseAction(LINK(this, ImageDocPart, SelectDown),
                                              LINK(this, ImageDocPart, SelectRight),
                                              LINK(this, ImageDocPart, SelectMove)));
        break;
    }
}

// ---------------------------------------------------------------- commands

template <class Image> XCommand* ImageDocPart<Image>::CreateImageCommand(int id, int32_t)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    ImageFileDoc* doc = GetImageFileDoc();
    // Overlay commands are tried before the switch, so an id that Handles accepts never reaches
    // the cases below. Without an image file document they get no clipboard and format 0.
    if (OverlayMenuCommands::Handles(id))
        return OverlayMenuCommands::Create(
            id, *data, this, this->GetOverlayManager(), this->m_output,
            doc ? &doc->GetOverlayClipboard() : nullptr, doc ? doc->GetClipboardFormat() : 0u);
    switch (id) {
    case ID_OVERLAYS:
    case ID_DOC_OVERLAYS:
        return GetExtension() ? new SetupImageOverlaysCommand(*data, GetExtension()->XId())
                              : nullptr;
    case 2:
        return CreateAttributesCommand(*data);
    case ID_INFORMATION:
        return CreateInformationCommand(*data);
    default:
        return nullptr;
    }
}

template <class Image> XCommand* ImageDocPart<Image>::CreateAttributesCommand(XData& data)
{
    return new ImageAttributesCommand(data, GetExtension());
}

template <class Image> XCommand* ImageDocPart<Image>::CreateInformationCommand(XData& data)
{
    return new FileInfoCommand(data, GetExtension());
}

// ---------------------------------------------------------------- select mode

template <class Image> int32_t ImageDocPart<Image>::SelectDown(XMouse* mouse)
{
    if (!mouse) return 0;
    // A double click reports two clicks and leaves the mouse window as the first press set it.
    if (HasToolFlag(TOOLS_MOUSE_WINDOW) && mouse->GetClicks() <= 1)
        this->SetMouseWindow(mouse->GetWindow());
    return OverlayMenuCommands::SelectDown(GetXData(), this, this->GetOverlayManager(),
                                           this->m_output, m_selectLink, *mouse, GetPartWindow());
}

template <class Image> int32_t ImageDocPart<Image>::SelectEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() != OVREVT_SELECT_IN_RECT && event->GetType() != OVREVT_SELECT_AT_POINT)
        return 0;
    // The overlays say where their look changed; repainted there only when
    // every one that took the event could say it.
    OverlayDamage damage;
    // The event is lent a local damage record for the call. The caller's own pointer must be put
    // back afterwards, because the local one dies with this method.
    OverlayDamage* asked = event->GetDamage();
    event->SetDamage(&damage);
    const int32_t taken = this->GetOverlayManager().CallSelect(event);
    event->SetDamage(asked);
    // The event counts as handled even if no overlay took it, but then nothing is repainted.
    if (!taken) return 1;
    // Points to a local for the length of ShowSelectionChange only and must be cleared before
    // returning. An unbounded damage becomes null, which means a full repaint.
    m_selectionDamage = damage.unbounded ? nullptr : &damage;
    ShowSelectionChange();
    m_selectionDamage = nullptr;
    return 1;
}

template <class Image> void ImageDocPart<Image>::ShowSelectionChange()
{
    // Null unless called from SelectEventHandler with known rectangles; the whole window is then
    // invalidated. With the document flag the repaint goes through the evaluation by the
    // document's id, otherwise to this part's window alone.
    const OverlayDamage* damage = m_selectionDamage;
    if (HasToolFlag(TOOLS_REPAINT_DOCUMENT)) {
        if (XData* data = GetXData())
            if (GetExtension()) {
                if (damage)
                    data->InvalidateWindowRaw(GetExtension()->XId(), damage->rects);
                else
                    data->InvalidateWindow(GetExtension()->XId());
            }
        return;
    }
    if (XDocWin* window = GetPartWindow()) {
        if (damage)
            window->InvalidateDocWinRaw(damage->rects);
        else
            window->InvalidateDocWin();
    }
}

template <class Image> int32_t ImageDocPart<Image>::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer(SV::POINTER_ARROW));
    return 1;
}

template <class Image> int32_t ImageDocPart<Image>::SelectRight(XMouse* mouse)
{
    if (!mouse) return 0;
    ImgOverlayManager& manager = this->GetOverlayManager();
    XDocWin* window = GetPartWindow();
    // Without the evaluation's window there is no menu to offer.
    if (!GetXData() || !window) return 1;
    // A right click can change the selection first, so that the menu fits the overlay under the
    // pointer. The window is repainted before the menu opens.
    if (OverlayMenuCommands::SelectUnderPointer(manager, this->m_output, mouse->GetPoint()))
        window->InvalidateDocWin();
    SV::PopupMenu menu;
    // Owns the document's menu when it is used; shown points into it, so it has to live until the
    // method ends.
    std::unique_ptr<SV::PopupMenu> loaded;
    SV::PopupMenu* shown = &menu;
    OverlayMenuCommands::FillContextMenu(manager, menu);
    ImageFileDoc* doc = GetImageFileDoc();
    // The document's menu is only the fallback for when the overlays added no items. Its resource
    // is loaded with the document's manager, and the previous one is restored straight after.
    if (menu.GetItemCount() == 0 && doc) {
        SV::ResMgr* previous = doc->SetResManager();
        loaded.reset(new SV::PopupMenu(SV::ResId(5000)));
        SV::Resource::SetResManager(previous);
        if (XApp* app = XApp::Get()) app->SetMenuHdl(loaded.get());
        shown = loaded.get();
    }
    // Of the map's two items only the one that changes its state.
    OutputDocWindow::KeepMapItem(*shown, dynamic_cast<OutputDocWindow*>(window));
    GdiUtil::RemoveDoubleSeparators(*shown);
    // The menu an overlay's owner filled keeps its owner's handler (the
    // region table's "Set as Background", "Change Name" ...); what that
    // handler leaves (0: Duplicate, Delete ...) goes to the document.
    ContextMenuSelect select(shown->GetSelectHdl(), doc);
    // The old select handler was copied into the wrapper just above. Replacing it before that copy
    // would make the wrapper call itself. Without an image file document the menu keeps the
    // handlers it has.
    if (doc) {
        shown->ChangeActivateHdl(LINK(doc, ImageFileDoc, EditActivateMenu));
        shown->ChangeSelectHdl(LINK(&select, ContextMenuSelect, Select));
    }
    // At the click inside the window it came from (a channel window of a
    // tiled view).
    shown->Execute(mouse->GetWindow(), mouse->GetPoint());
    return 1;
}

// ---------------------------------------------------------------- cut mode

template <class Image> int32_t ImageDocPart<Image>::CutDown(XMouse* mouse)
{
    if (!mouse) return 0;
    // Events of the rectangle being drawn come back through m_cutLink to CutEventHandler. With the
    // flag set, null is passed instead of the part's window.
    return OverlayMenuCommands::CutDown(this->m_output, m_cutLink, *mouse,
                                        HasToolFlag(TOOLS_CUT_IN_MOUSE_WINDOW) ? nullptr
                                                                               : GetPartWindow());
}

template <class Image> int32_t ImageDocPart<Image>::CutMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

template <class Image> int32_t ImageDocPart<Image>::CutEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        // Called for its effect: the text goes to the status line and the returned string is
        // dropped. Accepting reads the bounds the same way, so the text describes the rectangle
        // that is cut, before clipping.
        if (event->GetOverlay()) CutStatusText(event->GetOverlay()->GetBounds(false));
        return 1;
    case OVREVT_ACCEPT:
        if (GetXData() && event->GetOverlay())
            DoAndDelete(CreateCutImageAreaCommand(event->GetOverlay()->GetBounds(false)));
        return 1;
    case OVREVT_EDITOR_END:
        // An empty text removes the measurements when the editor ends, whether or not a cut was
        // accepted.
        if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
        return 1;
    default:
        return 0;
    }
}

template <class Image> SV::String ImageDocPart<Image>::CutStatusText(const LRect& rect)
{
    ImageCutUtil::CutMeasures measures;
    // If GetCutMeasures returns false, null is passed on and the text gives position and size in
    // pixels only.
    const bool withMeasures = GetCutMeasures(measures);
    return ImageCutUtil::CutStatusText(rect, this->GetRotOp(), withMeasures ? &measures : nullptr);
}

// ---------------------------------------------------------------- pipette and keys

template <class Image> int32_t ImageDocPart<Image>::PipetteMove(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : nullptr;
    // Without the flag the pipette pointer appears only over a document window carrying this
    // document's id. Elsewhere, and for a null mouse, 0 is returned and the pointer is left alone.
    if (!HasToolFlag(TOOLS_PIPETTE_ANY_WINDOW)) {
        auto* own = dynamic_cast<XDocWin*>(window);
        if (!own || !GetExtension() || own->XId() != GetExtension()->XId()) return 0;
    }
    if (!window) return 0;
    window->SetPointer(XPointer::GetPointer(XPOINTER_PIPETTE));
    return 1;
}

template <class Image> int32_t ImageDocPart<Image>::KeyMove(XKey* key)
{
    return OutputView::KeyMove(key);
}

template <class Image> int32_t ImageDocPart<Image>::KeyCommand(XKey* key)
{
    // Only the low 12 bits of the key code are passed on, so 0x1234 arrives as 0x0234. The result
    // is 1 even when no command matched the key.
    if (key)
        OverlayMenuCommands::KeyCommand(GetXData(), this, this->GetOverlayManager(), this->m_output,
                                        uint16_t(key->GetKeyCode().GetFullCode() & 0x0FFF));
    return 1;
}

// ---------------------------------------------------------------- edits

template <class Image> int32_t ImageDocPart<Image>::DoEdit(int id)
{
    // Returns 1 when the command was carried out. With TOOLS_EDITS_ALWAYS_HANDLED it returns 1
    // even if there was no command for the id or it failed.
    const bool done = DoAndDelete(CreateImageCommand(id, 0));
    return done || HasToolFlag(TOOLS_EDITS_ALWAYS_HANDLED) ? 1 : 0;
}

template <class Image> int32_t ImageDocPart<Image>::EditDelete(XEdit*)
{
    // The edit handlers ignore their argument: what is deleted or selected follows from the
    // overlay manager's state, which CreateImageCommand passes on.
    return DoEdit(ID_DELETE);
}

template <class Image> int32_t ImageDocPart<Image>::EditSelect(XEdit*)
{
    return DoEdit(ID_SELECT_ALL);
}

template <class Image> int32_t ImageDocPart<Image>::EditUnselect(XEdit*)
{
    return DoEdit(ID_UNSELECT);
}

// The member templates are defined in this source file, so a further image type needs its own
// instantiation here or its users will not link.
template class ImageDocPart<GrayScaleImage>;
template class ImageDocPart<MultiGrayScaleImage>;
