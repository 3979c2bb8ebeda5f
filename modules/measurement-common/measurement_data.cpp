/*
 * Holds one evaluation's measurement overlays with their two units, and answers the mouse, the
 * overlay events and the load and save calls that touch them. A mouse-down handler builds an
 * overlay and passes it to an editor through StartCreation; it enters m_list when
 * OverlayEventHandler receives OVREVT_ACCEPT. The handler then gives it the current units, marks
 * the data dirty and tells the observers. OriginStep passes on new or changed origin lines and
 * ellipses, so that the origin can follow. On loading, Registrate comes first, and InitData must
 * run afterwards to push the stored units into the overlays.
 */
#include "modules/measurement-common/measurement_data.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/display/gray_scale_image.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

constexpr unsigned short kOverlayMenu = 5001;

} // namespace

GrayScaleImage* MeaImageOf(const XData* data)
{
    return data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(MEA_IMAGE_XID)) : nullptr;
}

// ---------------------------------------------------------------- MeasurementList

MeasurementList::MeasurementList(const MeasurementVariant& variant) : m_variant(&variant)
{
    // AddTags reads the table through m_variant, which is kept as a pointer: the variant must
    // outlive the list and its copies.
    AddTags();
    Activate(true);
}

MeasurementList::MeasurementList(const MeasurementList& other)
    : ImgOverlayList(other), m_variant(other.m_variant)
{
    AddTags();
}

MeasurementList::MeasurementList(MeasurementList&& other) noexcept
    : ImgOverlayList(std::move(other)), m_variant(other.m_variant)
{
    AddTags();
}

MeasurementList::~MeasurementList() = default;

void MeasurementList::AddTags()
{
    for (size_t i = 0; i < m_variant->tagCount; ++i)
        AddTag(m_variant->tags[i].tag, m_variant->tags[i].type);
}

OverlayPtr MeasurementList::CreateOverlay(OvrType type)
{
    // The variant decides first: a type with a case below still gives an empty pointer when this
    // module does not keep it.
    if (!m_variant->KeepsType(type)) return OverlayPtr();
    switch (type) {
    case MEATYPE_DISTANCE:
        return std::make_shared<MeaDistanceOverlay>();
    case MEATYPE_ANGLE: {
        auto angle = std::make_shared<AngleOverlay>();
        angle->SetLabelAlwaysTransparent(m_variant->angleLabelTransparent);
        return angle;
    }
    case MEATYPE_ORIGIN_LINE:
        return std::make_shared<OriginSetterDistanceOverlay>();
    case MEATYPE_ORIGIN_ELLIPSE:
        return m_variant->makeOriginEllipse ? m_variant->makeOriginEllipse(0, nullptr, nullptr)
                                            : OverlayPtr();
    default:
        return OverlayPtr();
    }
}

// ---------------------------------------------------------------- MeasurementData

MeasurementData::MeasurementData(XAppExtension* extension, short id, XData* data,
                                 const MeasurementVariant& variant)
    : XDocData(extension, id, data), m_list(variant)
{
}

MeasurementData::~MeasurementData() = default;

EventLink MeasurementData::GetOverlayHandler()
{
    return EventLink(this, &MeasurementData::OverlayEventHandler);
}

void MeasurementData::RegistrateList(XLoadList* list, short mode, void* user)
{
    m_list.RegistrateList(list, mode, user);
}

void MeasurementData::RegistrateListData(XLoadList* list, short mode, void* user)
{
    m_list.RegistrateData(list, mode, user);
}

void MeasurementData::Registrate(XLoadList* list, short mode, void* user)
{
    if (!list) return;
    // Emptied before reading, so loaded overlays replace the old ones instead of joining them; in
    // any other mode the list is left as it is.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) m_list.clear();
    list->Registrate(TAG_OVERLAYS, XLoadList::RegisterLink(this, &MeasurementData::RegistrateList),
                     user);
    list->Registrate(TAG_LIST_DATA,
                     XLoadList::RegisterLink(this, &MeasurementData::RegistrateListData), user);
    list->Registrate(TAG_DISTANCE_UNIT, &m_distanceUnit);
    list->Registrate(TAG_ANGLE_UNIT, &m_angleUnit);
}

void MeasurementData::InitData(XData& data, INITDATA_ACCESS access)
{
    if (access != INITDATA_LOADED) return;
    // Setting each unit to its own value is not idle: the setters carry the loaded values into
    // every overlay that takes them and notify the observers.
    SetAngleUnit(m_angleUnit);
    SetDistanceUnit(m_distanceUnit);
    // Only the high 16 bits count: 0x00020005 gives 2 and the label font is made transparent,
    // 0x00030000 gives 3 and the font is left alone.
    if (GetVariant().adjustOldLabelFont && (data.GetSoftwareVersionLong() >> 16) < 3) {
        SV::Font font = m_list.GetLabelFont();
        font.ChangeTransparent(true);
        m_list.SetLabelFont(font);
    }
}

void MeasurementData::ImportData(const XData& other)
{
    const auto* source = dynamic_cast<const MeasurementData*>(other.GetDocData(XId()));
    // There is nothing to take when the other evaluation has no measurement part, and importing
    // from itself must not paste the list into itself.
    if (!source || source == this) return;
    m_list.PasteData(source->m_list);
    SetAngleUnit(source->m_angleUnit);
    SetDistanceUnit(source->m_distanceUnit);
}

void MeasurementData::ReadConfig(XAppExtension* extension)
{
    if (!extension) return;
    // Written to the members, not through the setters: overlays already in the list keep their
    // units, and observers hear nothing until SetDistanceUnit or SetAngleUnit is called.
    m_distanceUnit = extension->ReadKey(SV::String("DistanceUnit"), short(3));
    m_angleUnit = extension->ReadKey(SV::String("AngleUnit"), short(8));
    SV::Font font = m_list.GetLabelFont();
    font.ChangeName(extension->ReadKey(SV::String("GeometricFont"), SV::String("Arial")));
    font.ChangeSize(
        SV::T_SIZE<short>(0, extension->ReadKey(SV::String("GeometricFontSize"), short(100))));
    m_list.SetLabelFont(font);
}

void MeasurementData::WriteConfig(XAppExtension* extension) const
{
    if (!extension) return;
    const SV::Font font = m_list.GetLabelFont();
    extension->WriteKey(SV::String("DistanceUnit"), m_distanceUnit);
    extension->WriteKey(SV::String("AngleUnit"), m_angleUnit);
    extension->WriteKey(SV::String("GeometricFont"), font.GetName());
    extension->WriteKey(SV::String("GeometricFontSize"), font.GetSize().Height());
}

void MeasurementData::SetAngleUnit(short unit)
{
    m_angleUnit = unit;
    for (const OverlayPtr& o : m_list)
        if (o && o->IsA(MEATYPE_ANGLE))
            if (auto* angle = dynamic_cast<AngleOverlay*>(o.get())) angle->SetUnit(unit);
    MsgToObservers(MEAMSG_UNIT_CHANGED, 0);
}

void MeasurementData::SetDistanceUnit(short unit)
{
    m_distanceUnit = unit;
    // Origin lines also answer yes to MEATYPE_DISTANCE, so this one test reaches both kinds of
    // line; empty entries are skipped.
    for (const OverlayPtr& o : m_list)
        if (o && o->IsA(MEATYPE_DISTANCE))
            if (auto* line = dynamic_cast<DistanceOverlay*>(o.get())) line->SetUnit(unit);
    MsgToObservers(MEAMSG_UNIT_CHANGED, 0);
}

bool MeasurementData::DistantUnitKnown() const
{
    const GrayScaleImage* image = MeaImageOf(GetXData());
    return image && image->GetDisplayData().IsUnitKnown();
}

void MeasurementData::OriginStep(const OverlayPtr& overlay)
{
    if (!overlay) return;
    if (overlay->IsA(MEATYPE_ORIGIN_LINE)) {
        // The command names the evaluation and not the line, so whoever takes it has to find the
        // lines itself; an ellipse goes to the observers as a bare address instead.
        if (XApp* app = XApp::Get()) (void)app->CmdToAny(MEACMD_ORIGIN_LINES, 0, GetXData());
    } else if (overlay->IsA(MEATYPE_ORIGIN_ELLIPSE) && GetVariant().originEllipseOf) {
        if (const void* ellipse = GetVariant().originEllipseOf(*overlay))
            MsgToObservers(MEAMSG_ORIGIN_ELLIPSE, reinterpret_cast<XParam>(ellipse));
    }
}

int32_t MeasurementData::OverlayEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (int(event->GetType())) {
    case 11:
        BuildOverlayMenu(reinterpret_cast<SV::PopupMenu*>(event->GetValue()));
        return 1;
    case 12:
        return 0;
    case 13:
        if (auto* resources = dynamic_cast<XResMgr*>(GetExtension())) resources->SetResManager();
        return 1;
    case OVREVT_ACCEPT: {
        // One new overlay from an editor, or a list of them (pasted or duplicated).
        OverlayVector added;
        if (event->GetOverlay())
            added.push_back(event->GetOverlay());
        else if (event->GetList())
            for (const OverlayPtr& o : *event->GetList())
                if (o) added.push_back(o);
        // Leaves before the selection is touched, so an event without overlays keeps it. A value
        // of 0 replaces the selection with the new overlays, any other value adds to it.
        if (added.empty()) return 1;
        if (event->GetValue() == 0) m_list.UnselectAll();
        for (const OverlayPtr& o : added) {
            // In the list before OriginStep runs, so that a receiver of the origin command already
            // finds the new line there.
            m_list.push_back(o);
            o->StateSet(OVRSTATE_SELECTED, true);
            // A pasted overlay may bring the unit of another evaluation; it takes this one's, so
            // that lines and angles here are shown alike.
            if (o->IsA(MEATYPE_ANGLE)) {
                if (auto* angle = dynamic_cast<AngleOverlay*>(o.get())) {
                    angle->SetUnit(m_angleUnit);
                    angle->SetLabelAlwaysTransparent(GetVariant().angleLabelTransparent);
                }
            } else if (o->IsA(MEATYPE_DISTANCE)) {
                if (auto* line = dynamic_cast<DistanceOverlay*>(o.get()))
                    line->SetUnit(m_distanceUnit);
            }
            OriginStep(o);
        }
        MsgToObservers(MEAMSG_CHANGED, 0);
        SetDirty();
        return 1;
    }
    case OVREVT_CHANGED:
        OriginStep(event->GetOverlay());
        MsgToObservers(MEAMSG_CHANGED, 0);
        SetDirty();
        return 1;
    case OVREVT_EDITOR_END:
        if (XApp* app = XApp::Get())
            (void)app->MsgToXId(MEA_CONTROL_XID, XID, MEAMSG_REATTACH, 0, GetXData());
        OriginStep(event->GetOverlay());
        return 1;
    case 31:
        return event->GetList() ? m_list.SelectAllOf(OVRFAMILY_MEASUREMENT) : 0;
    case 32:
        return event->GetList() ? m_list.UnselectAllOf(OVRFAMILY_MEASUREMENT) : 0;
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST:
    case OVREVT_DELETE_SELECTED: {
        // An origin line taken away (deleted, or its creation undone): the
        // origin follows the lines that are left.
        bool originLine = false;
        // Looked for before the list handles the event, since a deleted overlay can no longer be
        // found in m_list afterwards. One match is enough and stays set over the remaining
        // overlays.
        auto check = [&originLine](const OverlayPtr& o) {
            originLine = originLine || (o && o->IsA(MEATYPE_ORIGIN_LINE));
        };
        if (event->GetType() == OVREVT_REMOVE) check(event->GetOverlay());
        if (event->GetType() == OVREVT_REMOVE_LIST && event->GetList())
            for (const OverlayPtr& o : *event->GetList())
                check(o);
        if (event->GetType() == OVREVT_DELETE_SELECTED)
            for (const OverlayPtr& o : m_list)
                if (o && o->IsSelected()) check(o);
        const size_t before = m_list.size();
        const int32_t result = m_list.VirtualOverlayEventHandler(event);
        // A changed size shows that something was really removed; without it the data is not
        // marked dirty. The origin command comes after the removal, so its receiver meets just the
        // lines that are left. Deleting three overlays, two of them origin lines, still sends a
        // single command.
        if (m_list.size() != before) {
            SetDirty();
            if (originLine)
                if (XApp* app = XApp::Get())
                    (void)app->CmdToAny(MEACMD_ORIGIN_LINES, 0, GetXData());
        }
        if (event->GetType() == OVREVT_DELETE_SELECTED) MsgToObservers(MEAMSG_CHANGED, 0);
        return result;
    }
    case 34:
    case OVREVT_CHANGE_END: {
        const size_t before = m_list.size();
        const int32_t result = m_list.VirtualOverlayEventHandler(event);
        if (m_list.size() != before) SetDirty();
        MsgToObservers(MEAMSG_CHANGED, 0);
        return result;
    }
    default:
        return m_list.VirtualOverlayEventHandler(event);
    }
}

void MeasurementData::BuildOverlayMenu(SV::PopupMenu* menu)
{
    if (!menu) return;
    auto* resources = dynamic_cast<XResMgr*>(GetExtension());
    // The menu resource is looked up in the current resource manager, so the extension's is
    // installed for the load and the previous one put back right after; otherwise later lookups
    // would go on using the extension's resources.
    SV::ResMgr* previous = resources ? resources->SetResManager() : nullptr;
    *menu = SV::PopupMenu(SV::ResId(kOverlayMenu));
    if (resources) SV::Resource::SetResManager(previous);
    if (XApp* app = XApp::Get()) app->SetMenuHdl(menu);
}

XData* MeasurementData::EventData(XMouse* mouse) const
{
    // The evaluation carried by the mouse comes first; this object's own is the fallback. The
    // static_cast does not check, so the mouse must carry an XData or nothing.
    XData* data = mouse ? static_cast<XData*>(mouse->GetData()) : nullptr;
    return data ? data : GetXData();
}

int32_t MeasurementData::StartCreation(XMouse* mouse, const OverlayPtr& overlay, short)
{
    XData* data = EventData(mouse);
    GrayScaleImage* image = MeaImageOf(data);
    // A found image also proves that data is not null, which the GetDocWindow call below relies
    // on.
    if (!image || !overlay) return 0;
    XOverlayEditor* editor =
        XOverlayData::Edit(overlay, image->GetOutput(), GetOverlayHandler(), mouse,
                           OVREDIT_CREATE_DRAG, data->GetDocWindow(MEA_IMAGE_XID));
    // Sent only once an editor exists, so that the control has something to attach its panels to.
    // The result is 1 even when no editor came about: 0 is kept for a missing image or overlay.
    if (editor)
        if (XApp* app = XApp::Get())
            (void)app->MsgToXId(MEA_CONTROL_XID, XID, MEAMSG_REATTACH, 0, data);
    return 1;
}

namespace {

unsigned short CurrentMode()
{
    XApp* app = XApp::Get();
    return app ? app->GetMouseMode() : 0;
}

} // namespace

int32_t MeasurementData::DistanceDown(XMouse* mouse)
{
    GrayScaleImage* image = MeaImageOf(EventData(mouse));
    if (!image) return 0;
    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetUnit(m_distanceUnit);
    // The snapper rides on the overlay only until CreateEditor moves it to the editor, so the
    // finished line does not keep it.
    if (CurrentMode() == MEAMODE_DISTANCE_SNAP && GetVariant().makeSnapper)
        line->SetPointSnapper(GetVariant().makeSnapper(image, SV::T_SIZE<short>(23, 23)));
    return StartCreation(mouse, line, 23);
}

int32_t MeasurementData::AngleDown(XMouse* mouse)
{
    if (!MeaImageOf(EventData(mouse))) return 0;
    auto angle = std::make_shared<AngleOverlay>();
    angle->SetUnit(m_angleUnit);
    angle->SetLabelAlwaysTransparent(GetVariant().angleLabelTransparent);
    return StartCreation(mouse, angle, 0);
}

int32_t MeasurementData::OriginSetterDown(XMouse* mouse)
{
    GrayScaleImage* image = MeaImageOf(EventData(mouse));
    if (!image) return 0;
    auto line = std::make_shared<OriginSetterDistanceOverlay>();
    line->SetUnit(m_distanceUnit);
    const unsigned short mode = CurrentMode();
    if ((mode == MEAMODE_SNAP_ORIGIN_1 || mode == MEAMODE_SNAP_ORIGIN_2) &&
        GetVariant().makeSnapper)
        line->SetPointSnapper(GetVariant().makeSnapper(image, SV::T_SIZE<short>(32, 32)));
    return StartCreation(mouse, line, 32);
}

int32_t MeasurementData::EllipseOriginSetterDown(XMouse* mouse)
{
    GrayScaleImage* image = MeaImageOf(EventData(mouse));
    if (!image) return 0;
    if (!GetVariant().makeOriginEllipse) return 1; // no ellipse overlay in this module yet
    const unsigned short mode = CurrentMode();
    // Stays empty outside the snap mode. Unlike the lines, the ellipse gets its snapper through
    // the factory, together with the mode; an empty overlay from there makes StartCreation return
    // 0.
    std::shared_ptr<PointSnapper> snapper;
    if (mode == MEAMODE_ELLIPSE_SNAP && GetVariant().makeSnapper)
        snapper = GetVariant().makeSnapper(image, SV::T_SIZE<short>(32, 32));
    return StartCreation(mouse, GetVariant().makeOriginEllipse(mode, image, snapper), 32);
}

int32_t MeasurementData::DistanceMove(XMouse* mouse)
{
    if (mouse) mouse->ChangePointer(XPointer::GetPointer(XPOINTER(2)));
    return 1;
}

int32_t MeasurementData::AngleMove(XMouse* mouse)
{
    // Both measuring modes show the same pointer, so a change to DistanceMove changes this one
    // too.
    return DistanceMove(mouse);
}
