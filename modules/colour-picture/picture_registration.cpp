/*
 * Places the colour picture beneath the grey image by running an editor on a registration frame
 * and carrying the changes it reports into the document's view parameter. Editing the current
 * picture and importing a new one share one helper, which builds the frame from the placement the
 * document holds at that moment, so an import has to set its initial placement first. After that
 * the editor's events drive a heap-allocated handler: changes are copied in, a cancel puts the
 * saved state back and the end event deletes the handler. Until the editor has started, the
 * starting function still owns the handler and must dispose of it itself.
 */
#include "modules/colour-picture/picture_registration.h"

#include "base/audit_trail_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "modules/colour-picture/edge_frame_overlay.h"
#include "modules/colour-picture/picture_local.h"
#include "overlay/commands/overlay_commands.h"

#include <cmath>
#include <memory>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

using rgblocal::kDocXId;
using rgblocal::kMsgDisplay;

// The select tool.
constexpr unsigned short kSelectMouse = 1901;
// Audit-trail data ids of the picture file and of its transformation.
constexpr uint16_t kTrailPictureFile = 0xFFFF;
constexpr uint16_t kTrailTransformation = 100;

void TellAll(XData* data)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(kDocXId, kMsgDisplay, 0, data);
}

// The pixel rectangle starts at 0,0 because the frame maps picture pixels through its own
// transform. A picture without raw data gives the rectangle marked EMPTY.
LRect PictureRect(const ColorImageData& picture)
{
    std::shared_ptr<ColorImageRawData> raw = picture.GetImageRawData();
    if (!raw) return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
    return LRect(LPoint(0, 0), SV::T_SIZE<int32_t>(raw->GetDataWidth(), raw->GetDataHeight()));
}

// Null for a missing event, an event without an overlay and an overlay of another type, so callers
// need one test only. The plain pointer does not keep the overlay alive and is meant for use
// within the event.
const EdgeFrameOverlay* FrameOf(const OverlayEvent* event)
{
    return event ? dynamic_cast<const EdgeFrameOverlay*>(event->GetOverlay().get()) : nullptr;
}

// Starts the frame's editor over the document's output; the editor on
// success (it then owns the handler), else null.
EdgeFrameOverlayEditor* StartFrameEditor(DualImageDocData& document, DualImageDocWin& window,
                                         const LRect& pictureRect, const EventLink& link,
                                         OvrEditMode mode)
{
    auto frame = std::make_shared<EdgeFrameOverlay>(pictureRect, document.GetDualViewParameter());
    XOverlayEditor* created = frame->CreateEditor(document.GetOutput(), frame);
    auto* editor = dynamic_cast<EdgeFrameOverlayEditor*>(created);
    // The cast also fails when nothing was created; deleting null is harmless, so one branch
    // covers both cases.
    if (!editor) {
        delete created;
        return nullptr;
    }
    // A failed start deletes the editor but not the handler behind the link, which stays with the
    // caller.
    if (!editor->Start(link, mode)) {
        delete editor;
        return nullptr;
    }
    editor->LinkDragHandler(&window);
    window.Invalidate();
    return editor;
}

} // namespace

namespace PictureRegistration {

DualImageDocData* DocDataOf(const XData* data)
{
    return data ? dynamic_cast<DualImageDocData*>(data->GetDocData(kDocXId)) : nullptr;
}

DualImageDocWin* DocWinOf(const XData* data)
{
    return data ? dynamic_cast<DualImageDocWin*>(data->GetDocWindow(kDocXId)) : nullptr;
}

bool EditPictureTransformation(XData* data, bool frameMode)
{
    DualImageDocWin* window = DocWinOf(data);
    DualImageDocData* document = DocDataOf(data);
    if (!window || !document || !document->HasColorData()) return false;
    // The tool is changed before the editor exists, so that the change does not fall into the new
    // edit.
    if (XApp* app = XApp::Get()) app->ChangeMouse(kSelectMouse);
    auto* handler = new EditEdgeFrameDragger(*data, *document);
    EdgeFrameOverlayEditor* editor =
        StartFrameEditor(*document, *window, PictureRect(document->GetColorImageData()),
                         EventLink(handler, &EditEdgeFrameDragger::EditEventHdl),
                         frameMode ? OVREDIT_CREATE : OVREDIT_EDGES);
    // No end event will come from an editor that did not start, so the handler is deleted here.
    if (!editor) {
        delete handler;
        return false;
    }
    TellAll(data);
    return true;
}

bool ImportUnderlyingPicture(XData* data, SmartLoadableFromLibrary<ImageFileAccess> access)
{
    // A running edit is ended before the new handler is made, because the handler's constructor
    // copies the view parameter that a later cancel restores. Ending the edit runs the old
    // handler's events, which may still write that parameter.
    if (DualImageDocWin* window = DocWinOf(data))
        if (XEditor* running = window->GetXEditor()) running->End(false);
    // Looked up only now, after those events have run, instead of reusing the earlier pointer.
    DualImageDocWin* window = DocWinOf(data);
    DualImageDocData* document = DocDataOf(data);
    if (!window || !document) return false;
    // The unique_ptr covers the early returns below; the handler belongs to the events only after
    // release().
    auto handler = std::make_unique<CreateEdgeFrameDragger>(*data, *document, access);
    access = SmartLoadableFromLibrary<ImageFileAccess>();
    if (const XERROR error = handler->InitTransformation()) {
        ShowXErrorMessage(error, handler->GetPicturePath().GetStr());
        return false;
    }
    // InitTransformation also reports success when no raw data came out of the load, so this is
    // tested separately. The placement is still untouched in that case.
    if (!handler->GetPicture().GetImageRawData()) return false;
    if (XApp* app = XApp::Get()) app->ChangeMouse(kSelectMouse);
    // The rectangle comes from the handler's picture, since the document still holds the previous
    // one. The frame's transform comes from the document, where InitTransformation has already put
    // the initial placement.
    EdgeFrameOverlayEditor* editor = StartFrameEditor(
        *document, *window, PictureRect(handler->GetPicture()),
        EventLink(handler.get(), &CreateEdgeFrameDragger::CreateEventHdl), OVREDIT_CREATE);
    if (!editor) {
        // The document keeps its picture and its placement.
        document->SetDualViewParameter(handler->GetSavedParameter());
        return false;
    }
    // The handler now keeps the previous picture for a cancel.
    ColorImageData previous = document->GetColorImageData();
    document->SetColorImageData(handler->GetPicture());
    handler->GetPicture() = std::move(previous);
    handler.release(); // the editor's events end it
    // The helper invalidated the window before the pictures were exchanged, so it is asked to
    // repaint once more.
    window->Invalidate();
    TellAll(data);
    return true;
}

bool ChangeFrameOrientation(XData* data, int kind)
{
    DualImageDocWin* window = DocWinOf(data);
    DualImageDocData* document = DocDataOf(data);
    if (!window || !document) return false;
    // The window may be running another kind of editor; only one on a registration frame is
    // accepted, by type and by id.
    auto* editor = dynamic_cast<EdgeFrameOverlayEditor*>(window->GetXEditor());
    if (!editor || editor->Id() != OVRTYPE_EDGE_FRAME) return false;
    // The centre of the frame's bounds, kept exact so that mirroring or
    // turning twice gives back the transform the frame had (an integer
    // centre moves by a pixel for bounds of odd width).
    const LRect& b = editor->GetBounds();
    // Empty bounds have no usable right and bottom edges, so their top left corner serves as the
    // centre.
    double cx = b.Left(), cy = b.Top();
    if (!b.IsEmpty()) {
        cx = (double(b.Left()) + b.Right()) / 2;
        cy = (double(b.Top()) + b.Bottom()) / 2;
    }
    LinXForm m;
    bool apply = true;
    switch (kind) {
    case 0:
        // Maps x to 2 * cx - x and leaves y alone. With bounds from 10 to 21, cx is 15.5, so 10
        // goes to 21 and 21 to 10, and the frame stays in its place.
        m = LinXForm(-1, 0, 2.0 * cx, 0, 1, 0);
        break;
    case 1:
        m = LinXForm(1, 0, 0, 0, -1, 2.0 * cy);
        break;
    case 2:
    case 3:
        // Moves the centre to the origin, turns, and moves it back; in another order the picture
        // would swing away from its place. With the centre at (15, 10), the point (20, 10) becomes
        // (5, 0), is turned onto the vertical axis at distance 5 and ends at x = 15. In floating
        // point the cosine of a quarter turn is about 6e-17 rather than 0, so results are exact
        // only to rounding.
        m = LinXForm(1, 0, -cx, 0, 1, -cy);
        m.RotateBy(kind == 2 ? std::sin(M_PI / 2) : std::sin(-M_PI / 2),
                   kind == 2 ? std::cos(M_PI / 2) : std::cos(-M_PI / 2));
        m.MoveBy(cx, cy);
        break;
    default:
        apply = false;
        break;
    }
    if (apply) editor->Transform(m);
    if (DualImageViewInterface* view = document->getDualImageViewInterface()) view->InvalidateDIB();
    document->SetDirty();
    window->UpdateChanges(12, -1);
    window->Invalidate();
    TellAll(data);
    return true;
}

} // namespace PictureRegistration

// ---------------------------------------------------------------- EditEdgeFrameDragger

EditEdgeFrameDragger::EditEdgeFrameDragger(XData& data, DualImageDocData& document)
    : m_data(&data), m_document(&document), m_saved(document.GetDualViewParameter())
{
}

EditEdgeFrameDragger::~EditEdgeFrameDragger() = default;

void EditEdgeFrameDragger::TakeFrame(const EdgeFrameOverlay& frame, bool withPoints)
{
    // A copy of the whole parameter is changed and written back, so that the settings the frame
    // does not know about survive.
    DualViewParameter p = m_document->GetDualViewParameter();
    p.SetTransformation(frame.GetPictureTransform());
    if (withPoints)
        for (int i = 0; i < 3; ++i)
            p.SetFixedPoint(size_t(i), frame.GetRawPosition(i));
    m_document->SetDualViewParameter(p);
    // A moved registration is a change of the evaluation.
    m_document->SetDirty();
}

void EditEdgeFrameDragger::Refresh()
{
    if (DualImageViewInterface* view = m_document->getDualImageViewInterface()) {
        view->InvalidateDIB();
        view->Invalidate(-1);
    }
}

// Returns 1 for the events it deals with and 0 for the rest. The handler must live on the heap,
// because the end event deletes it.
int32_t EditEdgeFrameDragger::EditEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_LABEL_FONT:
        if (auto* editor = event->GetValueAs<XOverlayEditor>())
            if (auto* frameEditor = dynamic_cast<EdgeFrameOverlayEditor*>(editor))
                frameEditor->SetOutputInterface(m_document->getDualImageViewInterface());
        return 1;
    case OVREVT_ACCEPT:
        return 1;
    case OVREVT_CHANGED:
        // A plain change carries the transform only; the three fixed points are stored when their
        // own event arrives.
        if (const EdgeFrameOverlay* frame = FrameOf(event)) TakeFrame(*frame, false);
        Refresh();
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get()) app->ChangeMouse(kSelectMouse);
        // Must come before the deletion, since it reads a member.
        TellAll(m_data);
        // No member may be touched after this. The destructor is virtual, so an import's handler
        // is destroyed completely, together with the picture it holds.
        delete this;
        return 1;
    case OVREVT_EDITOR_CANCEL:
        // Restores the placement but leaves the handler alive; its deletion is left to the end
        // event.
        m_document->SetDualViewParameter(m_saved);
        Refresh();
        return 1;
    default:
        if (event->GetType() == OVREVT_FIXED_POINTS_CHANGED) {
            if (const EdgeFrameOverlay* frame = FrameOf(event)) TakeFrame(*frame, true);
            return 1;
        }
        return 0;
    }
}

// ---------------------------------------------------------------- CreateEdgeFrameDragger

CreateEdgeFrameDragger::CreateEdgeFrameDragger(
    XData& data, DualImageDocData& document,
    const SmartLoadableFromLibrary<ImageFileAccess>& access)
    : EditEdgeFrameDragger(data, document), m_access(access)
{
}

CreateEdgeFrameDragger::~CreateEdgeFrameDragger() = default;

SV::String CreateEdgeFrameDragger::GetPicturePath() const
{
    return m_access ? m_access->GetFileInfo().GetActiveFileName() : SV::String();
}

// Loads into the handler's own picture and writes only the placement into the document. A load
// error returns before that write, so a failed import leaves the document as it was.
XERROR CreateEdgeFrameDragger::InitTransformation()
{
    if (!m_access) return XERR_NOTPROCESSED;
    if (const XERROR error = m_picture.LoadRawData(m_access)) return error;
    m_picture.BuildTransferLookUp();
    // The placement rule of the document data; a picture that gives no
    // invertible transform keeps the previous placement.
    std::shared_ptr<GrayScaleImageRawData> grey = m_document->GetImageRawData();
    std::shared_ptr<ColorImageRawData> picture = m_picture.GetImageRawData();
    // Without both images there is nothing to place against; this counts as success and the
    // placement stays.
    if (!grey || !picture) return XERR_NONE;
    const auto& greyAccess = m_document->GetFileAccess();
    const DSize greyPixel =
        greyAccess ? greyAccess->GetFormatInfo().GetPixelSize() : DSize(0.0, 0.0);
    const DSize picturePixel = m_access->GetFormatInfo().GetPixelSize();
    DualViewParameter p = m_document->GetDualViewParameter();
    if (DualImageDocData::InitialPlacement(
            DualImageDocData::ImageRect(grey->GetDataWidth(), grey->GetDataHeight()), greyPixel,
            SV::T_SIZE<int32_t>(picture->GetDataWidth(), picture->GetDataHeight()), picturePixel,
            p))
        m_document->SetDualViewParameter(p);
    return XERR_NONE;
}

// Adds the import's own work to two events and leaves the rest to the base handler. That call can
// delete this object, so its result is returned at once.
int32_t CreateEdgeFrameDragger::CreateEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_EDITOR_CANCEL:
        // The previous picture comes back before the previous placement.
        m_document->SetColorImageData(m_picture);
        return EditEventHdl(event);
    case OVREVT_TRAIL_QUERY: {
        auto* query = event->GetValueAs<OverlayTrailQuery>();
        if (!query || !query->trail) return 0;
        const EdgeFrameOverlay* frame = FrameOf(event);
        // Once the import is under way the document holds the new picture, while m_picture holds
        // the previous one; the path is therefore taken from the document.
        const auto& access = m_document->GetColorImageData().GetFileAccess();
        const SV::String path = access ? access->GetFileInfo().GetActiveFileName() : SV::String();
        query->trail->AddChange(kTrailPictureFile,
                                SV::String("Underlying picture '") + path + "' imported", false);
        query->trail->AddChange(kTrailTransformation,
                                SV::String("Picture transformation '") +
                                    (frame ? frame->GetDescription() : SV::String()) + "' created",
                                false);
        return 1;
    }
    default:
        return EditEventHdl(event);
    }
}
