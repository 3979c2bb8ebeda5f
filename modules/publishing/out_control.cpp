/*
 * Gives an evaluation its annotation document in mode 0 and connects it to the image windows.
 * InitDocDataXIds announces the document ids, NewDocData creates the documents, and InitData
 * registers the annotations with the overlay managers of the image views. The control keeps no
 * pointer to the annotations: the other methods fetch them from the evaluation through
 * GetAnnotations and skip their work on null, which is also how mode 2 passes through them.
 */
#include "modules/publishing/out_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_printer.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/publishing/annotation_doc_data.h"

namespace {

// A number has meaning only together with its sender: 3 from sender 0 redraws the image window,
// while 3 from the annotation document updates the panels.
constexpr int kMsgActiveControl = 3;
constexpr int kMsgMouseMode = 1002;
constexpr int kMsgBeforePrint = 1012;
constexpr int kMsgOrientation = 1000;
constexpr int kMsgOverlayBounds = 11;

// Null when the evaluation has no document under this id or when that document is no overlay view.
OverlayOutputView* ImageView(const XData& data, short xid)
{
    return dynamic_cast<OverlayOutputView*>(data.GetDocData(xid));
}

bool IsCreationMode(unsigned short mode)
{
    return (mode >= 2011 && mode <= 2018) || mode == 2028;
}

} // namespace

OutControl::OutControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                       unsigned short mode)
    : XControl(library, moduleFile, name, mode), m_mode(mode)
{
}

OutControl::~OutControl() = default;

// Accepts null data and then returns null, so callers need just one test.
AnnotationDocData* OutControl::GetAnnotations(const XData* data)
{
    return data ? dynamic_cast<AnnotationDocData*>(data->GetDocData(AnnotationDocData::XID))
                : nullptr;
}

// The same HasAnnotations test guards NewDocData; the two must agree, or an announced id would get
// no document.
void OutControl::InitDocDataXIds()
{
    AddUniqueXID(XID);
    if (HasAnnotations()) AddUniqueXID(AnnotationDocData::XID);
}

XDocData* OutControl::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        XApp* app = GetApp();
        // Falls back to 0 when there is no application or no extension list yet.
        const unsigned count = app && app->GetXDocList() ? unsigned(app->GetXDocList()->size()) : 0;
        return new XCtlData(this, XID, data, count);
    }
    if (xid == AnnotationDocData::XID && HasAnnotations())
        return new AnnotationDocData(this, xid, data);
    return nullptr;
}

void OutControl::InitData(XData& data, INITDATA_ACCESS access)
{
    // Leaves before the base class call as well, so none of the set-up below happens for this
    // access.
    if (int(access) == 2) return; // after an import
    XControl::InitData(data, access);
    AnnotationDocData* annotations = HasAnnotations() ? GetAnnotations(&data) : nullptr;
    if (!annotations) return;
    // An evaluation may hold either view or both; those present share the one handler of the
    // annotation document.
    for (short xid : {IMAGE_XID, MULTI_IMAGE_XID})
        if (OverlayOutputView* view = ImageView(data, xid))
            view->GetOverlayManager().AddClient(CLIENT_TYPE, annotations->GetOverlayHandler());
    // Only a new evaluation takes its settings from the configuration here; for other accesses the
    // document keeps what it holds.
    if (access == INITDATA_NEW) annotations->ReadConfig(this);
}

// Modes outside the creation ranges return early and leave the window's mouse action as it is. The
// handlers are bound to the annotation document of this window's evaluation, not to the control.
void OutControl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || !IsCreationMode(mode)) return;
    const short xid = window->XId();
    if (xid != IMAGE_XID && xid != MULTI_IMAGE_XID) return;
    AnnotationDocData* annotations = GetAnnotations(window->GetXData());
    if (!annotations) return;
    window->ChangeFirstMouse(XMouseAction(LINK(annotations, AnnotationDocData, CreateDown),
                                          SV::Link(),
                                          LINK(annotations, AnnotationDocData, CreateMove)));
}

void OutControl::LoadConfig(XData& data, short id)
{
    if (id == -1 || id == XID)
        if (AnnotationDocData* annotations = GetAnnotations(&data)) annotations->ReadConfig(this);
    // Runs for any id, and with the control's current evaluation instead of the one passed in.
    GetPanelList().ActivateAll(GetXData());
}

void OutControl::SaveConfig(const XData& data, short id)
{
    if (id == -1 || id == XID)
        if (AnnotationDocData* annotations = GetAnnotations(&data)) annotations->WriteConfig(this);
}

// The annotations belong to the evaluation and not to a window, so both image kinds paint the same
// list.
void OutControl::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (kind != IMAGE_XID && kind != MULTI_IMAGE_XID) return;
    if (AnnotationDocData* annotations = GetAnnotations(&data))
        annotations->GetAnnoList().PaintOverlays(output);
}

void OutControl::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (kind != IMAGE_XID && kind != MULTI_IMAGE_XID) return;
    if (AnnotationDocData* annotations = GetAnnotations(&data))
        annotations->GetAnnoList().PrintOverlays(printer);
}

void OutControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!window) return;
    const short xid = window->XId();
    if (xid != IMAGE_XID && xid != MULTI_IMAGE_XID) return;
    XData* data = window->GetXData();
    OverlayOutputView* view = data ? ImageView(*data, xid) : nullptr;
    if (!view) return;
    ImgOverlayManager& manager = view->GetOverlayManager();
    // Client type 0 is switched off before the annotations are switched on. Deactivating switches
    // type 0 on again and sends nothing for the annotations.
    if (activate) {
        manager.Activate(0, false, 0);
        manager.Activate(CLIENT_TYPE, true, 0);
    } else {
        manager.Activate(0, true, 0);
    }
}

void OutControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(data, XID);
    GetPanelList().ActivateAll(GetXData());
}

void OutControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(data, XID);
}

// The sender is decided first, then the message. The image window and the annotation document get
// 1 even for messages that are ignored here; sender 0 gets 0 for those, as do unknown senders.
XParam OutControl::ReceiveMessage(short sender, int msg, XParam param, XData* data)
{
    switch (sender) {
    case 0:
        if (msg == kMsgActiveControl) {
            if (data)
                if (XDocWin* window = data->GetDocWindow(IMAGE_XID)) window->Invalidate();
            return 1;
        }
        if (msg == kMsgMouseMode) {
            UpdatePanels();
            return 1;
        }
        if (msg == kMsgBeforePrint) {
            // Writes entries still standing in the panels to the evaluation, so that the printout
            // includes them.
            if (data) GetPanelList().SaveAll(data);
            return 1;
        }
        return 0;
    case IMAGE_XID: {
        AnnotationDocData* annotations = GetAnnotations(data);
        // Annotations that are not null imply that data is not null, which makes the dereference
        // below valid.
        if (msg == kMsgOrientation && annotations) {
            if (const OverlayOutputView* view = ImageView(*data, IMAGE_XID))
                annotations->ImgOrientationChanged(view->GetRotOp());
        } else if (msg == kMsgOverlayBounds && annotations && param) {
            // The parameter carries the address of the sender's rectangle, which is enlarged in
            // place: one that ends at 100 ends at 120 once an annotation reaching that far is
            // added. Empty bounds are left out, so they cannot affect the result.
            auto* rect = reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(param);
            for (const OverlayPtr& o : annotations->GetAnnoList())
                if (o) {
                    const SV::T_RECTANGLE<int32_t> bounds = o->GetBounds(false);
                    if (!bounds.IsEmpty()) rect->Union(bounds);
                }
        }
        return 1;
    }
    case AnnotationDocData::XID:
        if (msg == kMsgActiveControl) UpdatePanels();
        return 1;
    default:
        return 0;
    }
}

// Numbers other than 1 and 2 are mouse modes: 2011 is handed to the application as mode 2011, one
// that IsCreationMode accepts.
int32_t OutControl::Command(int cmd)
{
    XApp* app = GetApp();
    if (!app) return 1;
    if (cmd == 1)
        app->PrintData(COLLECT_PROTOCOL_PRINT, nullptr);
    else if (cmd == 2)
        app->PreviewData(COLLECT_PROTOCOL_PREVIEW, nullptr);
    else
        app->ChangeMouse(static_cast<unsigned short>(cmd));
    return 1;
}
