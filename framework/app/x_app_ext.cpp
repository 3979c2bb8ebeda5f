// The application's lookups and broadcasts over its three extension lists
// (documents, controls, other extensions) and the linking of one extension.

#include "framework/app/x_app.h"

#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/x_ids.h"

namespace {

// The first extension in list order that claims the id wins. The entries are used unchecked, so
// the list must not hold null.
XAppExtension* AtMenuId(const XAppExtList* list, unsigned short menuId)
{
    if (!list) return nullptr;
    for (XAppExtension* e : *list)
        if (e->HasMenuId(menuId)) return e;
    return nullptr;
}

// A missing list gives null like an unknown XId, so the lookups built on this also work while a
// list is not set.
XAppExtension* AtXId(const XAppExtList* list, short xid)
{
    return list ? list->XExtAtXId(xid) : nullptr;
}

XAppExtension* AtIdentifier(const XAppExtList* list, const SV::String& identifier)
{
    return list ? list->XExtAtIdentifier(identifier) : nullptr;
}

// These hooks belong to the module, not to one XApp. They are null until SetPreviewHooks is
// called, and both users check for that.
XApp::PreviewCreateProc thePreviewCreate = nullptr;
XApp::PreviewCloseProc thePreviewClose = nullptr;

constexpr short kPreviewXId = 50;

} // namespace

// Has to run before XAppExtLink is asked for "Preview", which otherwise returns XLINK_NOEXTENSION.
// Passing null switches the hook off again.
void XApp::SetPreviewHooks(PreviewCreateProc create, PreviewCloseProc close)
{
    thePreviewCreate = create;
    thePreviewClose = close;
}

void XApp::ClosePreviewDoc()
{
    if (!thePreviewClose) return;
    // Without a preview document in the list there is nothing to close and the hook is not called.
    if (XAppExtension* preview = AtXId(m_documents, kPreviewXId)) thePreviewClose(preview);
}

XControl* XApp::ActiveXCtl() const
{
    // The list hands out plain extensions, so the cast also gives null when the active entry is
    // not an XControl. The neighbouring getters work the same way.
    return controls_ ? dynamic_cast<XControl*>(controls_->GetActive()) : nullptr;
}

XControl* XApp::ActiveMouseCtl() const
{
    return controls_ ? dynamic_cast<XControl*>(controls_->GetMouseCtl()) : nullptr;
}

XDocument* XApp::ActiveXDoc() const
{
    return m_documents ? dynamic_cast<XDocument*>(m_documents->GetActive()) : nullptr;
}

XToolBox* XApp::GetDisplayToolBox() const
{
    return m_appWin ? m_appWin->GetDisplayBox() : nullptr;
}

// Links one extension and appends it to list. The name "Preview" is recognised in any case of
// letters and needs no module file; for other names an empty file name ends with XLINK_NOLIBRARY.
unsigned short XApp::XAppExtLink(const char* moduleFile, const char* name, const Study* study,
                                 XAppExtList* list)
{
    if (!list || !name) return XLINK_NOEXTENSION;
    if (SV::String(name).IEquals(SV::String("Preview"))) {
        // The built-in print preview: no module, the application's
        // resources, always among the documents.
        XAppExtension* preview = thePreviewCreate ? thePreviewCreate(*this) : nullptr;
        if (!preview) return XLINK_NOEXTENSION;
        // The list passed in is not used here, so m_documents has to exist by now.
        m_documents->Append(preview);
        preview->InitDocDataXIds();
        return XLINK_OK;
    }
    if (!moduleFile || !*moduleFile) return XLINK_NOLIBRARY;
    XAppExtension* extension = nullptr;
    unsigned short result = LinkExtensionModule(moduleFile, name, study, extension);
    // The pointer, not the code, decides whether something is appended. The code is returned
    // unchanged in both cases, so the caller can still see a warning for an extension that was
    // linked.
    if (!extension) return result;
    list->Append(extension);
    return result;
}

XDocument* XApp::XDocAtXId(short xid) const
{
    // An extension with this XId that is not an XDocument gives null, the same as an unknown XId.
    return dynamic_cast<XDocument*>(AtXId(m_documents, xid));
}

XControl* XApp::XCtlAtXId(short xid) const
{
    return dynamic_cast<XControl*>(AtXId(controls_, xid));
}

// The order decides when two lists use the same XId: a document hides a control, and a control
// hides another extension.
XAppExtension* XApp::AnyAppExtAtXId(short xid) const
{
    if (XAppExtension* e = AtXId(m_documents, xid)) return e;
    if (XAppExtension* e = AtXId(controls_, xid)) return e;
    return AtXId(m_extensions, xid);
}

XDocument* XApp::XDocAtMenuId(unsigned short menuId) const
{
    return dynamic_cast<XDocument*>(AtMenuId(m_documents, menuId));
}

XControl* XApp::XCtlAtMenuId(unsigned short menuId) const
{
    return dynamic_cast<XControl*>(AtMenuId(controls_, menuId));
}

XControl* XApp::XCtlAtIdentifier(const SV::String& identifier) const
{
    return dynamic_cast<XControl*>(AtIdentifier(controls_, identifier));
}

// Controls are searched first here, unlike in the lookup by XId, so a control wins over a document
// with the same identifier.
XAppExtension* XApp::AnyAppExtAtIdentifier(const SV::String& identifier) const
{
    if (XAppExtension* e = AtIdentifier(controls_, identifier)) return e;
    if (XAppExtension* e = AtIdentifier(m_documents, identifier)) return e;
    return AtIdentifier(m_extensions, identifier);
}

DlgPanelWindow* XApp::GetPanelWindow(unsigned short menuId, SV::Window* parent, short panel,
                                     unsigned short owner) const
{
    // Menu ids are searched among documents, then controls, then the other extensions; the first
    // owner supplies the panel.
    XAppExtension* e = AtMenuId(m_documents, menuId);
    if (!e) e = AtMenuId(controls_, menuId);
    if (!e) e = AtMenuId(m_extensions, menuId);
    return e ? e->GetPanelWindow(parent, panel, owner) : nullptr;
}

uint32_t XApp::GetClipboardFormat(short xid) const
{
    XAppExtension* e = AnyAppExtAtXId(xid);
    return e ? e->GetClipboardFormat() : 0;
}

short XApp::MouseXId() const
{
    XAppExtension* mouse = controls_ ? controls_->GetMouseCtl() : nullptr;
    // The -1 for no mouse control is the same value that marks an extension without an XId.
    return mouse ? mouse->XId() : -1;
}

// Sends the message to the three lists in turn, with the active evaluation when none is given. The
// answers are dropped and the result is 0; MsgToXId is the call that returns an answer.
XParam XApp::MsgToAll(short sender, int message, XParam parameter, XData* data)
{
    if (!data) data = m_activeData;
    // The cast gives the three pointers one common type, which the braced list needs.
    for (XAppExtList* list : {m_documents, static_cast<XAppExtList*>(controls_), m_extensions})
        if (list) list->MsgToAll(sender, message, parameter, data);
    return 0;
}

// Returns the answer of the one extension addressed. An unknown target gives 0, which the caller
// cannot tell from an extension answering 0.
XParam XApp::MsgToXId(short target, short sender, int message, XParam parameter, XData* data)
{
    XAppExtension* e = AnyAppExtAtXId(target);
    return e ? e->ReceiveMessage(sender, message, parameter, data ? data : m_activeData) : 0;
}

int32_t XApp::MsgToActiveXCtl(short sender, int message, int32_t parameter, XData* data)
{
    XAppExtension* e = controls_ ? controls_->GetActive() : nullptr;
    return e ? e->ReceiveMessage(sender, message, parameter, data ? data : m_activeData) : 0;
}

int32_t XApp::MsgToMouseXCtl(short sender, int message, int32_t parameter, XData* data)
{
    XAppExtension* e = controls_ ? controls_->GetMouseCtl() : nullptr;
    return e ? e->ReceiveMessage(sender, message, parameter, data ? data : m_activeData) : 0;
}

XParam XApp::CmdToXId(short target, int command, XParam parameter, XData* data)
{
    XAppExtension* e = AnyAppExtAtXId(target);
    return e ? e->ReceiveCommand(command, parameter, data ? data : m_activeData) : 0;
}

// Asks until someone answers: the first result other than 0 ends the search. If the documents
// return 0 and the controls 7, the result is 7 and the other extensions are not asked.
XParam XApp::CmdToAny(int command, XParam parameter, XData* data)
{
    if (!data) data = m_activeData;
    for (XAppExtList* list : {m_documents, static_cast<XAppExtList*>(controls_), m_extensions})
        if (list)
            if (XParam r = list->CmdToAny(command, parameter, data)) return r;
    return 0;
}

void XApp::MsgDeleteToAll(XData* data)
{
    // Resolved once at the start, so the extensions and the application speak of the same
    // evaluation even if the active one changes during the broadcast.
    if (!data) data = m_activeData;
    for (XAppExtList* list : {m_documents, static_cast<XAppExtList*>(controls_), m_extensions})
        if (list) list->MsgDeleteToAll(data);
    // Comes last: while the extensions clean up, the evaluation is still in the list and can still
    // be the active one.
    ReceiveDeleteMessage(data);
}

// Controls are reached before documents here, the reverse of the message broadcasts.
void XApp::ChangeObserverLinks(const XObserverCommand& command)
{
    for (XAppExtList* list : {static_cast<XAppExtList*>(controls_), m_documents, m_extensions})
        if (list) list->ChangeObserverLinks(command);
}

// Stops at the first list that reports an error and returns it; the lists behind it are then not
// asked to create their parts.
XERROR XApp::CreateMissingDocData(XData& data)
{
    for (XAppExtList* list : {m_documents, static_cast<XAppExtList*>(controls_), m_extensions})
        if (list)
            if (XERROR error = list->CreateMissingDocData(data)) return error;
    return XERROR(0);
}

void XApp::RegistrateData(XLoadList* list, XData* data, short access)
{
    if (!data) data = m_activeData;
    for (XAppExtList* l : {m_documents, static_cast<XAppExtList*>(controls_), m_extensions})
        if (l) l->RegistrateDataAll(list, data, access);
}

// The order matters: the extensions hear of the unlinking while the study is still active and
// everything is linked, then the study is dropped, and the lists are unlinked last.
void XApp::UnlinkAll()
{
    MsgToAll(0, MSG_UNLINK_ALL, 0, nullptr);
    SetActiveStudy(nullptr);
    for (XAppExtList* list : {static_cast<XAppExtList*>(controls_), m_documents, m_extensions})
        if (list) list->UnlinkAll(m_appWin);
}
