/*
 * Turns mouse presses and overlay events into annotations of an image, and keeps the styles that
 * the next annotation starts with. A press goes to CreateDown, which reads the window's mouse
 * mode, lets NewOverlayFor build the overlay and starts an edit bound to this object's event link.
 * The overlay enters m_list only when the accept event comes back through OverlayEventHandler.
 * Accepted texts and confirmed property dialogs feed their style back into the stored ones.
 * Registrate stores list and styles together, while ReadConfig and WriteConfig exchange only the
 * styles with the settings.
 */
#include "modules/publishing/annotation_doc_data.h"

#include "base/audit_trail_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/publishing/arrow_dialog.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/text/text_dialogs.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/application.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

// These numbers identify the entries in stored data, so changing one would leave existing entries
// unread.
enum : int
{
    TAG_LIST = 1,
    TAG_LIST_DATA = 3,
    TAG_ARROW_STYLE = 4,
    TAG_TEXT_STYLE = 5,
};

// Mouse modes of the publishing layout (and the measurement modules'
// distance mode, which creates a distance annotation here).
enum : unsigned short
{
    MODE_TEXT = 2011,
    MODE_ARROW = 2012,
    MODE_LINE = 2013,
    MODE_CIRCLE = 2014,
    MODE_ELLIPSE = 2015,
    MODE_RECTANGLE = 2016,
    MODE_DISTANCE = 2017,
    MODE_PRINT_AREA = 2028,
};

constexpr int kMsgPanelsUpdate = 3;
constexpr unsigned short kOverlayMenu = 5000;
constexpr unsigned short kPropertiesItem = 1210;

// Looks the view up under the data's master id, or under 10 when that id is zero or negative. Null
// data and an entry of another class both give null, so callers have to test the result.
OverlayOutputView* ImageView(XData* data)
{
    if (!data) return nullptr;
    const short master = data->GetMasterId();
    return dynamic_cast<OverlayOutputView*>(data->GetDocData(master > 0 ? master : 10));
}

} // namespace

AnnotationDocData::AnnotationDocData(XAppExtension* extension, short id, XData* data)
    : XDocData(extension, id, data), m_regionStyle(-1), m_textStyle(-1), m_arrowStyle(-1)
{
}

AnnotationDocData::~AnnotationDocData() = default;

// The link is bound to this object, so it may be used only as long as the object lives.
EventLink AnnotationDocData::GetOverlayHandler()
{
    return EventLink(this, &AnnotationDocData::OverlayEventHandler);
}

void AnnotationDocData::RegistrateList(XLoadList* list, short mode, void* user)
{
    m_list.RegistrateList(list, mode, user);
}

void AnnotationDocData::RegistrateListData(XLoadList* list, short mode, void* user)
{
    m_list.RegistrateData(list, mode, user);
}

void AnnotationDocData::Registrate(XLoadList* list, short mode, void* user)
{
    if (!list) return;
    // Loading replaces the annotations, so the list is emptied before its entries are registered.
    // In the other modes the contents must stay, because they are what gets written.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) m_list.clear();
    list->Registrate(TAG_LIST, XLoadList::RegisterLink(this, &AnnotationDocData::RegistrateList),
                     user);
    list->Registrate(TAG_LIST_DATA,
                     XLoadList::RegisterLink(this, &AnnotationDocData::RegistrateListData), user);
    m_arrowStyle.Registrate(TAG_ARROW_STYLE, list, mode);
    m_textStyle.Registrate(TAG_TEXT_STYLE, list, mode);
}

// The overlays are handed to the list by PasteData, whereas both styles are simply overwritten. A
// source without this part, or the part itself, changes nothing.
void AnnotationDocData::ImportData(const XData& source)
{
    const auto* other = dynamic_cast<const AnnotationDocData*>(source.GetDocData(XID));
    if (!other || other == this) return;
    m_list.PasteData(other->m_list);
    m_arrowStyle = other->m_arrowStyle;
    m_textStyle = other->m_textStyle;
}

// The overlay is only built here and is not yet in m_list. Texts and arrows start with the stored
// styles, and an unlisted mode gives null.
OverlayPtr AnnotationDocData::NewOverlayFor(unsigned short mode) const
{
    switch (mode) {
    case MODE_TEXT:
        return std::make_shared<TextOverlay>(m_textStyle, OVRTYPE_TEXT);
    case MODE_ARROW:
        return std::make_shared<ArrowOverlay>(m_arrowStyle);
    case MODE_LINE: {
        // A copy of the style without tips; the stored style keeps its tips.
        ArrowParameter line(m_arrowStyle);
        line.SetTips(0);
        return std::make_shared<ArrowOverlay>(line);
    }
    // Circle and ellipse share one class; true fixes the ratio of the sides.
    case MODE_CIRCLE:
        return std::make_shared<LayoutEllipseOverlay>(true);
    case MODE_ELLIPSE:
        return std::make_shared<LayoutEllipseOverlay>(false);
    case MODE_RECTANGLE:
        return std::make_shared<LayoutRectangleOverlay>(false);
    case MODE_DISTANCE:
        return std::make_shared<DistanceAnnotation>();
    case MODE_PRINT_AREA: {
        // While the list holds a print area, this mode yields null, which keeps the user from
        // drawing a second one. An area still being drawn does not count, as it joins the list on
        // acceptance.
        if (HasPrintArea()) return OverlayPtr();
        auto area = std::make_shared<PrintAreaOverlay>();
        area->SetLabelText(SV::String("PA"), 0xFFFF);
        return area;
    }
    default:
        return OverlayPtr();
    }
}

int32_t AnnotationDocData::CreateDown(XMouse* mouse)
{
    // The data under the mouse takes precedence over the data this part belongs to, which serves
    // when there is no mouse or the mouse has none.
    XData* data = mouse ? static_cast<XData*>(mouse->GetData()) : GetXData();
    if (!data) data = GetXData();
    OverlayOutputView* view = ImageView(data);
    if (!data || !view) return 0;
    const short master = data->GetMasterId() > 0 ? data->GetMasterId() : 10;
    XDocWin* window = data->GetDocWindow(master);
    // Without a window the mode is 0, which matches no case in NewOverlayFor, so the press is
    // taken and makes nothing.
    const unsigned short mode = window ? window->GetMouseId() : 0;
    const OverlayPtr overlay = NewOverlayFor(mode);
    if (!overlay) return 1; // taken, nothing made
    // Passing the handler link is what brings the accept event to EventAcceptData; without it the
    // finished overlay would never reach the list.
    XOverlayData::Edit(overlay, view->GetOutput(), GetOverlayHandler(), mouse, OVREDIT_CREATE_DRAG,
                       window);
    return 1;
}

int32_t AnnotationDocData::CreateMove(XMouse* mouse)
{
    if (mouse) mouse->ChangePointer(XPointer::GetPointer(XPOINTER_CROSS));
    return 1;
}

int32_t AnnotationDocData::EventAcceptData(OverlayEvent* event)
{
    if (event && event->GetOverlay()) {
        // An event value of 0 makes the new overlay the only selected one; other values add it to
        // the present selection. The unselecting has to come before the new overlay is marked.
        if (event->GetValue() == 0) m_list.UnselectAll();
        const OverlayPtr& overlay = event->GetOverlay();
        m_list.push_back(overlay);
        overlay->StateSet(OVRSTATE_SELECTED, true);
        SetDirty();
        // The accepted text's style becomes the default for the next text. An arrow's style is not
        // taken over here, only after its properties dialog.
        if (overlay->IsA(OVRTYPE_TEXT))
            if (const auto* text = dynamic_cast<const TextOverlay*>(overlay.get()))
                m_textStyle = text->GetTextStyle();
    }
    if (XAppExtension* extension = GetExtension())
        extension->ReceiveMessage(XID, kMsgPanelsUpdate, 0, GetXData());
    return 1;
}

int32_t AnnotationDocData::OverlayEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (int(event->GetType())) {
    case OVREVT_ACCEPT:
        return EventAcceptData(event);
    case OVREVT_CHANGED:
        SetDirty();
        return 1;
    case 11:
        // The event's value is a number that carries a pointer, and the event type decides to
        // what: a menu here, an output for the properties, a count record for the counts. Each
        // cast must match what the sender put in.
        BuildOverlayMenu(event->GetOverlay(), reinterpret_cast<SV::PopupMenu*>(event->GetValue()));
        return 1;
    case OVREVT_PROPERTIES: {
        const OverlayPtr& overlay = event->GetOverlay();
        auto* output = reinterpret_cast<XOutput*>(event->GetValue());
        if (!overlay || !output) return 0;
        // The property methods take a reference, so a shared empty vector stands in for a missing
        // list.
        static const OverlayVector kNone;
        const OverlayVector& overlays = event->GetList() ? *event->GetList() : kNone;
        if (overlay->GetType() == OVRTYPE_TEXT) return TextProperties(output, overlays);
        if (overlay->GetType() == OVRTYPE_ARROW) return ArrowProperties(output, overlays);
        return 0;
    }
    case 13:
        // The extension's resource manager stays set after this event, unlike in BuildOverlayMenu,
        // which puts the previous one back.
        if (auto* resources = dynamic_cast<XResMgr*>(GetExtension())) resources->SetResManager();
        return 1;
    case 31:
        return event->GetList() ? m_list.SelectAllOf(OVRFAMILY_ANNOTATION) : 0;
    case 32:
        return event->GetList() ? m_list.UnselectAllOf(OVRFAMILY_ANNOTATION) : 0;
    case OVREVT_DELETE_SELECTED: {
        // The list does the deleting itself, so comparing its size before and after tells whether
        // anything went. With nothing removed the data is not marked as changed.
        const size_t before = m_list.size();
        m_list.VirtualOverlayEventHandler(event);
        if (m_list.size() != before) SetDirty();
        return 1;
    }
    case OVREVT_ADD_COUNTS: {
        auto* counts = reinterpret_cast<PasteOverlaysCommand::CountRecord*>(event->GetValue());
        if (!counts) return 1;
        // Counter 0 all annotations, 1 to 4 the selected ones, the sixth
        // the selected texts and arrows (the ones with properties).
        const int32_t selected = m_list.SelCount();
        // The values are added to the record, so counts already in it are kept. With five
        // annotations, of which a text and a circle are selected, counts[0] grows by 5, counts[1]
        // to counts[4] by 2 each and extra by 1.
        counts->counts[0] += int32_t(m_list.size());
        for (int i = 1; i <= 4; ++i)
            counts->counts[i] += selected;
        for (const OverlayPtr& o : m_list)
            if (o && o->IsSelected() && (o->IsA(OVRTYPE_TEXT) || o->IsA(OVRTYPE_ARROW)))
                ++counts->extra;
        return 1;
    }
    default:
        return m_list.VirtualOverlayEventHandler(event);
    }
}

void AnnotationDocData::ImgOrientationChanged(short orientation)
{
    // Without its lowest bit, an orientation of 0, 2, 4 or 6 times 45 gives quarter turns in
    // degrees, and times 10 tenths of a degree. The lowest bit adds a half turn: 2 gives 900 and 3
    // gives 2700.
    const short quarter = short((orientation & ~1) * 45);
    short a = short(quarter * 10);
    if (orientation & 1) a = short(a + 1800);
    if (a == m_referenceAngle) return;
    // Only the difference to the last reference angle is applied, so an angle the user chose is
    // kept relative to the image. Going from reference 0 to 900 turns a text angle of 0 into 2700,
    // and going back gives 2700 + 900 + 3600 = 7200, which is 0 again.
    const int angle = (int(m_textStyle.GetAngle()) + m_referenceAngle - a + 3600) % 3600;
    m_textStyle.SetAngle(short(angle));
    m_referenceAngle = a;
}

void AnnotationDocData::BuildOverlayMenu(const OverlayPtr& overlay, SV::PopupMenu* menu)
{
    if (!menu) return;
    auto* resources = dynamic_cast<XResMgr*>(GetExtension());
    // The menu has to be loaded while the extension's resource manager is set, since the resource
    // id is looked up there. The previous manager is restored at once, so that later lookups
    // elsewhere are not affected.
    SV::ResMgr* previous = resources ? resources->SetResManager() : nullptr;
    *menu = SV::PopupMenu(SV::ResId(kOverlayMenu));
    if (resources) SV::Resource::SetResManager(previous);
    // Only texts and arrows have a properties dialog, so the entry is dropped for other overlays
    // and for none. Removal works by position, hence the lookup by item id first.
    if (!overlay || !(overlay->IsA(OVRTYPE_TEXT) || overlay->IsA(OVRTYPE_ARROW))) {
        const uint16_t pos = menu->GetItemPos(kPropertiesItem);
        if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
    }
    if (XApp* app = XApp::Get()) app->SetMenuHdl(menu);
}

// The visitor carries the values into the styles. WriteConfig has to visit the same styles, or a
// setting would be written and not read back.
void AnnotationDocData::ReadConfig(XAppExtension* extension)
{
    if (!extension) return;
    ParameterReadConfig visitor(extension, SV::String());
    m_arrowStyle.Accept(visitor);
    m_textStyle.Accept(visitor);
}

void AnnotationDocData::WriteConfig(XAppExtension* extension) const
{
    if (!extension) return;
    ParameterWriteConfig visitor(extension, SV::String());
    m_arrowStyle.Accept(visitor);
    m_textStyle.Accept(visitor);
}

bool AnnotationDocData::HasPrintArea() const
{
    for (const OverlayPtr& o : m_list)
        if (o && o->IsA(OVRTYPE_PRINT_AREA)) return true;
    return false;
}

bool AnnotationDocData::TrailPropertyChange(const OverlayVector& overlays, OvrType type)
{
    XData* data = GetXData();
    // Outside GLP nothing is recorded and the change may go ahead.
    if (!data || !data->IsGlp()) return true;
    AuditTrailInfo info(1004);
    for (const OverlayPtr& o : overlays)
        if (o && o->IsSelected() && o->IsA(type))
            info.AddChange(1000, SV::String("Properties for '") + o->GetDescription() + "' changed",
                           true);
    // TrailChanges reports true when the change was refused.
    return !data->TrailChanges(info, SV::Application::GetAppWindow());
}

namespace {

// 70 pixels in from the bottom-right corner of the application window.
void PlaceDialog(SV::Window& dialog)
{
    SV::Window* app = SV::Application::GetAppWindow();
    if (!app) return;
    const SV::T_POINT<short> at = app->GetPosPixel();
    const SV::T_SIZE<short> size = app->GetSizePixel();
    const SV::T_SIZE<short> own = dialog.GetSizePixel();
    // With the application window at (0,0), 1000 by 800 pixels, and a dialog of 300 by 200, the
    // dialog goes to (1000 - 370, 800 - 270) = (630, 530).
    const short right = short(at.X() + size.Width()), bottom = short(at.Y() + size.Height());
    dialog.SetPosPixel(
        SV::T_POINT<short>(short(right - (own.Width() + 70)), short(bottom - (own.Height() + 70))));
}

} // namespace

int32_t AnnotationDocData::TextProperties(XOutput* output, const OverlayVector& overlays)
{
    if (!output) return 0;
    std::unique_ptr<TextPropertiesDialog> dialog(
        TextPropertiesDialog::Create(SV::Application::GetAppWindow(), overlays, *output));
    if (!dialog || !dialog->IsValid()) return 0;
    PlaceDialog(*dialog);
    if (!dialog->Execute()) return 0;
    // A refused change leaves the default style and the changed state as they were.
    if (!TrailPropertyChange(overlays, OVRTYPE_TEXT)) return 0;
    m_textStyle = dialog->GetBase().GetWorkingStyle();
    SetDirty();
    return 1;
}

int32_t AnnotationDocData::ArrowProperties(XOutput*, const OverlayVector& overlays)
{
    auto* resources = dynamic_cast<XResMgr*>(GetExtension());
    SV::ResMgr* previous = resources ? resources->SetResManager() : nullptr;
    DlgArrowProperties dialog(SV::Application::GetAppWindow());
    if (resources) SV::Resource::SetResManager(previous);
    if (!dialog.SetProperties(overlays) || !dialog.Execute()) return 0;
    // The audit trail is asked before GetProperties transfers the dialog's values, so a refusal
    // leaves the arrows untouched.
    if (!TrailPropertyChange(overlays, OVRTYPE_ARROW)) return 0;
    dialog.GetProperties(overlays);
    m_arrowStyle = dialog.GetArrowStyle();
    SetDirty();
    return 1;
}
