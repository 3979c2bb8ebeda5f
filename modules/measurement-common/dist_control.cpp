/*
 * Connects the geometric measurements of an evaluation to the control area, the image window's
 * mouse, the settings and the file. The measurements themselves sit in a MeasurementData part
 * attached to each evaluation, which the methods look up anew through GetMeasurement and skip when
 * it is missing. The variant passed to the constructor decides which panels are built, which mouse
 * modes are served and who registers the data for reading and writing. A mode change links the
 * mouse's down event to the measurement data, and in the crystallography variant the move event
 * comes back here to show the pointer chosen for that mode. CreateControl must have run before the
 * panels can be updated or attached.
 */
#include "modules/measurement-common/dist_control.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "modules/measurement-common/measurement_panels.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>
#include <string>

namespace {

// The first two arrive in ReceiveMessage with sender 0, the third with the image document's id as
// sender.
constexpr int kMsgRepaint = 3;
constexpr int kMsgMouseMode = 1002;
constexpr int kMsgOverlayBounds = 11;
// The layout flags of the panels in the control window.
constexpr uint32_t kPanelLayout = 401;

// Both ends belong to the range. ChangeMouse passes these modes on to the region control instead
// of serving them here.
bool IsPointMode(unsigned short mode)
{
    return mode >= MEAMODE_POINT_FIRST && mode <= MEAMODE_POINT_LAST;
}

using DownHandler = int32_t (MeasurementData::*)(XMouse*);

// The crystallography module's modes with their handlers.
DownHandler CrystallographyHandler(unsigned short mode)
{
    // ChangeMouse compares the returned member pointer to build its link, and its last branch
    // takes whatever is left for the ellipse handler. A handler added here therefore needs its own
    // branch there. Null means the mode is not served, and the mouse then keeps its links.
    switch (mode) {
    case MEAMODE_DISTANCE:
    case MEAMODE_DISTANCE_SNAP:
        return &MeasurementData::DistanceDown;
    case MEAMODE_ANGLE:
        return &MeasurementData::AngleDown;
    case MEAMODE_ORIGIN_1:
    case MEAMODE_SNAP_ORIGIN_1:
    case MEAMODE_ORIGIN_2:
    case MEAMODE_SNAP_ORIGIN_2:
        return &MeasurementData::OriginSetterDown;
    case MEAMODE_ELLIPSE_FIRST:
    case MEAMODE_ELLIPSE_ORIGIN:
    case MEAMODE_ELLIPSE_LAST:
    case MEAMODE_ELLIPSE_SNAP:
        return &MeasurementData::EllipseOriginSetterDown;
    default:
        return nullptr;
    }
}

} // namespace

// The variant is kept by address, so it must outlive the control. The panel pointer is still null
// in the body, so detaching here reaches just the editor of the image window.
DistControl::DistControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                         const MeasurementVariant& variant)
    : XControl(library, moduleFile, name, 1), m_variant(&variant)
{
    if (m_variant->pointerAndControlPart) DetachEditPanels();
}

DistControl::~DistControl()
{
    // Inside a destructor the call binds to this class's DestroyControl, not to an override in a
    // derived class.
    if (!m_variant->pointerAndControlPart) DestroyControl();
}

// Gives null for null data, for an evaluation without the part and for a part of another type, so
// callers must test the result.
MeasurementData* DistControl::GetMeasurement(const XData* data)
{
    return data ? dynamic_cast<MeasurementData*>(data->GetDocData(MEA_DATA_XID)) : nullptr;
}

XEditor* DistControl::ImageEditor(const XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(MEA_IMAGE_XID) : nullptr;
    return window ? window->GetXEditor() : nullptr;
}

void DistControl::DetachEditPanels()
{
    // The editors hold plain pointers to their edit panels, so these are cleared before the panels
    // can go away. An editor is one of the two kinds or neither, and the failed cast of a null
    // editor simply skips both.
    XEditor* editor = ImageEditor(GetXData());
    if (auto* angle = dynamic_cast<AngleOverlayEditor*>(editor))
        angle->SetPanel(nullptr);
    else if (auto* line = dynamic_cast<MeaDistanceOverlayEditor*>(editor))
        line->SetPanel(nullptr);
    if (m_general) m_general->DetachEditPanels();
}

// Gives, for example, 24 for mode 2019 and 258 for mode 2030. No mode occurs twice in the table,
// so the order of the pairs does not affect the result.
int DistControl::PointerIdOf(unsigned short mode)
{
    // Searched in order; a mode not in the table has pointer 0.
    static const unsigned short table[][2] = {{2017, 2},   {2033, 25},  {2018, 2},  {2022, 2},
                                              {2019, 24},  {2023, 2},   {2021, 24}, {2030, 258},
                                              {2031, 258}, {2032, 258}, {2034, 257}};
    for (const auto& pair : table)
        if (pair[0] == mode) return pair[1];
    return 0;
}

void DistControl::InitDocDataXIds()
{
    // Without the control part the base class alone decides which ids are entered.
    if (!m_variant->pointerAndControlPart) {
        XControl::InitDocDataXIds();
        return;
    }
    AddUniqueXID(MEA_DATA_XID);
    AddUniqueXID(XID);
}

XDocData* DistControl::NewDocData(short xid, XData* data)
{
    if (xid == XID && m_variant->pointerAndControlPart) {
        XApp* app = GetApp();
        // The number of documents currently in the application's list, or 0 without an application
        // or list, is handed to the new control data.
        const unsigned count = app && app->GetXDocList() ? unsigned(app->GetXDocList()->size()) : 0;
        return new XCtlData(this, XID, data, count);
    }
    if (xid == MEA_DATA_XID) return new MeasurementData(this, MEA_DATA_XID, data, *m_variant);
    return nullptr;
}

void DistControl::InitData(XData& data, INITDATA_ACCESS access)
{
    // Imported data leaves before the base class runs, so it gets neither a measurement part nor
    // an overlay client here.
    if (access == INITDATA_IMPORTED) return;
    XControl::InitData(data, access);
    MeasurementData* measurement = GetMeasurement(&data);
    // The part may already exist, for instance when RegistrateData made it during a read. It is
    // created only when absent, so measurements already read are kept.
    if (!measurement) {
        measurement = new MeasurementData(this, MEA_DATA_XID, &data, *m_variant);
        data.AddDocData(measurement);
    }
    if (GrayScaleImage* image = MeaImageOf(&data))
        image->GetOverlayManager().AddClient(OVRFAMILY_MEASUREMENT,
                                             measurement->GetOverlayHandler());
    // Only a new evaluation takes its settings from the configuration here; for a loaded one they
    // are not read over what it holds.
    if (access == INITDATA_NEW) measurement->ReadConfig(this);
    // Read from its file (or started anew on a file that holds no block of
    // this study): the other studies' measurements are not read here.
    if (access == INITDATA_LOADED || access == INITDATA_NEW) TellMeasurementsOfOtherStudies(data);
}

// Reads the evaluation's file a second time, into temporary lists that are dropped at the end, so
// the open evaluation is not changed. The result is empty when there is no file name, no other
// study, a failed read or no measurement in the other blocks.
std::vector<std::pair<SV::String, size_t>>
DistControl::MeasurementsOfOtherStudies(const XData& data) const
{
    std::vector<std::pair<SV::String, size_t>> found;
    const StudyInfoList& studies = data.GetStudyInfo();
    const SV::String file = data.GetFullName();
    if (file.IsEmpty()) return found;
    // The blocks of the other studies the file holds: each study reads only
    // its own, so the measurements made in another one are not shown here.
    struct Block
    {
        short tag;
        SV::String name;
        std::unique_ptr<MeasurementList> list;
    };
    std::vector<Block> blocks;
    // Null entries, the current study and studies with load tag 0 are left out. With tags 0, 3 and
    // 5 and current tag 3, only the block for 5 is made.
    for (const StudyInfo* study : studies)
        if (study && study->GetLoadTag() != studies.GetCurrentLoadTag() && study->GetLoadTag() != 0)
            blocks.push_back({study->GetLoadTag(), study->GetName(),
                              std::make_unique<MeasurementList>(*m_variant)});
    if (blocks.empty()) return found;
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, 0);
    // The links follow the nesting in the file: the study's tag, then the measurement part, then
    // its overlay list. They capture the elements of blocks by reference, so the vector must not
    // grow or shrink until the read is over.
    const XERROR read = reader.Read(
        XLoadList::RegisterLink([&blocks](XLoadList* top, short, void*) {
            for (Block& block : blocks)
                top->Registrate(
                    block.tag, XLoadList::RegisterLink([&block](XLoadList* study, short, void*) {
                        study->Registrate(
                            MEA_DATA_XID,
                            XLoadList::RegisterLink([&block](XLoadList* part, short mode, void* u) {
                                part->Registrate(MeasurementData::TAG_OVERLAYS,
                                                 XLoadList::RegisterLink(
                                                     [&block](XLoadList* l, short m, void* v) {
                                                         block.list->RegistrateList(l, m, v);
                                                     }),
                                                 u);
                                (void)mode;
                            }));
                    }));
        }),
        nullptr);
    reader.Close();
    // After a read error the lists may be partly filled, so no counts are reported at all.
    if (read != XERR_NONE) return found;
    for (const Block& block : blocks)
        if (!block.list->empty()) found.emplace_back(block.name, block.list->size());
    return found;
}

void DistControl::TellMeasurementsOfOtherStudies(const XData& data) const
{
    const auto found = MeasurementsOfOtherStudies(data);
    if (found.empty()) return;
    SV::String text("This evaluation also holds measurements made in ");
    for (size_t i = 0; i < found.size(); ++i) {
        // The last entry is joined with "and", earlier ones with commas. Three studies A, B and C
        // with 2, 1 and 4 measurements give: the study "A" (2), the study "B" (1) and the study
        // "C" (4).
        if (i > 0) text += i + 1 == found.size() ? " and " : ", ";
        text += "the study \"" + found[i].first + "\" (" +
                SV::String(std::to_string(found[i].second).c_str()) + ")";
    }
    text += ". They are shown when the evaluation is opened in ";
    text += found.size() == 1 ? "that study." : "those studies.";
    SV::InfoBox box(SV::Application::GetAppWindow(), text);
    (void)box.Execute();
}

void DistControl::RegistrateData(XLoadList* list, XData* data, short access)
{
    XControl::RegistrateData(list, data, access);
    if (m_variant->pointerAndControlPart || !list || !data) return;
    // The measurement module keeps only part 1002, made here when a file is read.
    MeasurementData* measurement = GetMeasurement(data);
    // Access 0 is the read, which needs an object to read into. With any other access a missing
    // part is not created, and nothing is registered for it.
    if (!measurement && access == 0) {
        measurement = new MeasurementData(this, MEA_DATA_XID, data, *m_variant);
        data->AddDocData(measurement);
    }
    if (measurement) list->Registrate(MEA_DATA_XID, measurement, nullptr);
}

void DistControl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    // Only the image document has measurement modes; for other windows the mouse stays as it is.
    if (!window || window->XId() != MEA_IMAGE_XID) return;
    MeasurementData* measurement = GetMeasurement(window->GetXData());
    if (!measurement) return;
    // Here the move event also goes to the measurement data, so m_pointer is not used. A mode
    // other than these two changes nothing.
    if (!m_variant->crystallography) {
        // The measurement module: its two modes, the pointer set by the data.
        if (mode == MEAMODE_DISTANCE)
            window->GetMouse().ChangeSecondLeft(LINK(measurement, MeasurementData, DistanceDown),
                                                LINK(measurement, MeasurementData, DistanceMove));
        else if (mode == MEAMODE_ANGLE)
            window->GetMouse().ChangeSecondLeft(LINK(measurement, MeasurementData, AngleDown),
                                                LINK(measurement, MeasurementData, AngleMove));
        return;
    }
    // Returning here leaves m_pointer and the links untouched by this control; the region control
    // does the switching, if it is present.
    if (IsPointMode(mode)) {
        XApp* app = GetApp();
        if (XControl* regions = app ? app->XCtlAtXId(MEA_REGION_CTL_XID) : nullptr)
            regions->ChangeMouse(mode, window);
        return;
    }
    const DownHandler handler = CrystallographyHandler(mode);
    if (!handler) return;
    const int id = PointerIdOf(mode);
    // Ids below 29 are taken from XPointer, higher ones are resources of this control's own
    // manager. Mode 2017 gives id 2 and so the first way, mode 2034 gives 257 and so the second.
    // Without a manager the default pointer is used.
    if (id < 29) {
        m_pointer = XPointer::GetPointer(XPOINTER(id));
    } else {
        SV::ResMgr* manager = GetResManager();
        m_pointer = manager ? SV::Pointer(SV::ResId(uint16_t(id), SV::RSC_POINTER, manager))
                            : SV::Pointer();
    }
    // LINK takes the method by name, so the handler found at run time has to be matched against
    // each candidate.
    SV::Link down;
    if (handler == &MeasurementData::DistanceDown)
        down = LINK(measurement, MeasurementData, DistanceDown);
    else if (handler == &MeasurementData::AngleDown)
        down = LINK(measurement, MeasurementData, AngleDown);
    else if (handler == &MeasurementData::OriginSetterDown)
        down = LINK(measurement, MeasurementData, OriginSetterDown);
    else
        down = LINK(measurement, MeasurementData, EllipseOriginSetterDown);
    window->GetMouse().ChangeSecondLeft(down, LINK(this, DistControl, OverlayMove));
}

int32_t DistControl::OverlayMove(XMouse* mouse)
{
    // m_pointer is one field for the whole control and holds the pointer of the mode set last,
    // whichever window it was set for.
    if (mouse) mouse->ChangePointer(m_pointer);
    return 1;
}

void DistControl::LoadConfig(XData& data, short id)
{
    if (id == -1 || id == XID)
        if (MeasurementData* measurement = GetMeasurement(&data)) measurement->ReadConfig(this);
    // Runs for any id, and for the control's current evaluation, which need not be the one passed
    // in.
    ActivateData(GetXData());
}

void DistControl::SaveConfig(const XData& data, short id)
{
    // Either -1 or this control's own id writes the settings; other ids are ignored.
    if (id == -1 || id == XID)
        if (MeasurementData* measurement = GetMeasurement(&data)) measurement->WriteConfig(this);
}

void DistControl::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (kind != MEA_IMAGE_XID) return;
    if (MeasurementData* measurement = GetMeasurement(&data))
        measurement->GetList().PaintOverlays(output);
}

void DistControl::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (kind != MEA_IMAGE_XID) return;
    if (MeasurementData* measurement = GetMeasurement(&data))
        measurement->GetList().PrintOverlays(printer);
}

void DistControl::CreateControl()
{
    // The panels' resource ids are built without naming a manager, so the control's own is made
    // current first and the previous one put back at the end. An early return in between would
    // leave the wrong manager set.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    if (m_variant->plateAndSpotPanels) {
        auto* plate = new ImagePlateMeasureSection(this, SV::ResId(ImagePlateMeasureSection::RID));
        AppendCtlPanel(plate);
        AddSeparator(plate);
        m_general = new GeneralMeasureSection(this, SV::ResId(GeneralMeasureSection::RID));
        AppendCtlPanel(m_general);
        AddSeparator(m_general);
        auto* spots = new CrystSpotSetterSection(this, SV::ResId(CrystSpotSetterSection::RID));
        AppendCtlPanel(spots);
        AddSeparator(spots);
    } else {
        // This variant has a single panel, and m_general points to it, so the code that updates or
        // attaches panels works the same way for both variants.
        m_general = new PanelMeasurement(this);
        AppendCtlPanel(m_general);
    }
    SV::Resource::SetResManager(previous);
}

void DistControl::DestroyControl()
{
    // Detaching needs m_general, so it comes before the pointer is cleared, and both come before
    // the base class takes the control down. With the pointer null, later messages and updates
    // pass over the panel.
    DetachEditPanels();
    m_general = nullptr;
    XControl::DestroyControl();
}

void DistControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!window || window->XId() != MEA_IMAGE_XID) return;
    GrayScaleImage* image = MeaImageOf(window->GetXData());
    if (!image) return;
    ImgOverlayManager& manager = image->GetOverlayManager();
    // The call with family 0 comes first and the module's own families after it, so these end up
    // switched on. The axes are added in the crystallography variant only.
    if (activate) {
        manager.Activate(0, false, 0);
        manager.Activate(OVRFAMILY_MEASUREMENT, true, 0);
        if (m_variant->crystallography) manager.Activate(MEATYPE_AXES_FAMILY, true, 0);
    } else {
        manager.Activate(0, true, 0);
    }
}

void DistControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(data, XID);
    ActivateData(GetXData());
}

void DistControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(data, XID);
}

void DistControl::NewDoc()
{
    if (XApp* app = GetApp()) (void)app->NewDoc(MEA_IMAGE_XID, nullptr, nullptr);
}

void DistControl::SetToolBoxState()
{
    // With one panel, it is updated directly and a null pointer before CreateControl is tolerated;
    // with several, the base class goes through them.
    if (!m_variant->plateAndSpotPanels) {
        if (m_general) m_general->UpdatePanel();
        return;
    }
    UpdatePanels();
}

XParam DistControl::ReceiveMessage(short sender, int msg, XParam param, XData* data)
{
    // The result is 0 without data, for an unknown sender and for an unknown message from sender
    // 0. The image and measurement senders get 1 even when nothing was done.
    if (!data) return 0;
    switch (sender) {
    case 0:
        if (msg == kMsgRepaint) {
            if (GrayScaleImage* image = MeaImageOf(data)) image->Invalidate();
            return 1;
        }
        if (msg == kMsgMouseMode) {
            SetToolBoxState();
            return 1;
        }
        return 0;
    case MEA_IMAGE_XID:
        if (msg == kMsgOverlayBounds && param)
            if (MeasurementData* measurement = GetMeasurement(data)) {
                // The parameter carries the address of the caller's rectangle, which is enlarged
                // in place. It must point to a rectangle of 32-bit integers, because the cast
                // cannot check this.
                auto* rect = reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(param);
                for (const OverlayPtr& o : measurement->GetList())
                    if (o) {
                        const SV::T_RECTANGLE<int32_t> bounds = o->GetBounds(false);
                        // Empty bounds are skipped, so an overlay without extent does not affect
                        // the result.
                        if (!bounds.IsEmpty()) rect->Union(bounds);
                    }
            }
        return 1;
    case MEA_DATA_XID:
        // Before CreateControl and after DestroyControl there is no panel to attach, and the
        // request is passed over.
        if (msg == MEAMSG_REATTACH && m_general) m_general->AttachEditPanels();
        return 1;
    default:
        return 0;
    }
}

int32_t DistControl::Command(int cmd)
{
    // In the measurement variant this command is not caught here and goes on as a mouse mode like
    // the others. In the crystallography variant 1 is returned even if there is no evaluation or
    // no crystallography part.
    if (cmd == MEACMD_SEARCH_REGIONS && m_variant->crystallography) {
        if (XData* data = GetXData())
            if (XDocData* crystallo = data->GetDocData(MEA_CRYSTALLO_XID))
                (void)crystallo->ReceiveCommand(MEACMD_SEARCH_REGIONS, 0, data);
        return 1;
    }
    // Every remaining command is taken as a mode number and cut to 16 bits, so mode codes must
    // stay below 65536.
    if (XApp* app = GetApp()) app->ChangeMouse(static_cast<unsigned short>(cmd));
    return 1;
}
