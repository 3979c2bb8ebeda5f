// The 1D profile document: creation of the document type, the document
// data of each evaluation and its binding to the image and calibrations,
// activation, mouse modes, menu ids and panels.
#include "modules/1d-evaluation/lane_doc.h"

#include "base/geometry/d_ellipse.h"
#include "calibration/cali_graph_data.h"
#include "data1d/search/search_info.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_command.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/report_export_parameter.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/lane_overlay_setup.h"
#include "modules/1d-evaluation/lane_print_setup.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

// Extension flags of the document.
constexpr uint32_t kFlagSecondAppMenu = 0x40000;
constexpr uint32_t kFlagOptionsItem = 0x100000;

// The framework's export commands that may name the band table.
constexpr int kCmdExportData = 3002;
constexpr int kCmdAutoExportSetup = 1108;

// NewDocData answers this part number with the settings of the graph-and-table window. The profile
// data itself is kept apart under XID.
constexpr short kWindowDataXid = 720;

// Work modes of the lane list by the grey image's interpretation when an
// evaluation is read: the work mode before, the interpretation set for it
// and the work mode after.
struct WorkModeMap
{
    // This column holds 0 to 4 while the after column holds 5 to 7. A mode already converted
    // therefore matches no row, and running InitData again leaves it alone.
    short before;
    short interpretation;
    short after;
};
// Example: an evaluation loaded with work mode 2 has its grey image set to interpretation 1 and
// its lane list changed to mode 6. Modes 0 and 1 both end as 5 and differ in the interpretation.
constexpr WorkModeMap kWorkModes[] = {
    {0, 2, 5}, // "Profile Data" -> quantum levels, "Absolut"
    {1, 3, 5}, // "Invers Data" -> inverted levels, "Absolut"
    {2, 1, 6}, // "Transmission" -> transmission, "Relativ"
    {3, 0, 6}, // "Absorbation" -> emission, "Relativ"
    {4, 2, 7}, // "Optical Density" -> quantum levels, "OD"
};

} // namespace

LaneDoc::LaneDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : GraphTableDoc(library, moduleFile, name, 0)
{
    SetFlags(kFlagSecondAppMenu, false);
    SetFlags(kFlagOptionsItem, true);
    SetManualPeakAddMode(0);
    // The registry keeps the address of a member of this object under the token, which is how a
    // clipboard or drag token leads back to the live list. The destructor has to withdraw it.
    m_copyToken = RegisterCopyList(&m_copyList);
}

LaneDoc::~LaneDoc()
{
    // This runs before the members are destroyed, so the registry gives up the address while the
    // copy list still exists. A token left on the clipboard afterwards names no live list.
    UnregisterCopyList(m_copyToken);
}

LaneDocData* LaneDoc::GetLaneDocData(const XData* data)
{
    // The cast is unchecked. It relies on part XID having been made by NewDocData, which creates a
    // LaneDocData for that number. A null evaluation gives null.
    return data ? static_cast<LaneDocData*>(data->GetData(XID)) : nullptr;
}

// ------------------------------------------------------------ menus

unsigned short LaneDoc::InitMenuIds(unsigned short first)
{
    (void)XAppExtension::InitMenuIds(first);
    // The base class takes the first id, so this one becomes entry 1, which InsertMenuItems and
    // GetGUINameFor read back with GetNthMenuId(1). With first = 100 the table gets 101 and 102 is
    // returned as the next free id.
    m_menuIds.push_back(static_cast<unsigned short>(first + 1));
    return static_cast<unsigned short>(first + 2);
}

void LaneDoc::InitDocDataXIds()
{
    XDocument::InitDocDataXIds();
}

void LaneDoc::InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position)
{
    XDocument::InsertMenuItems(menu, type, position);
    // The base has already added the view entry for whichever menu type it was given. The table's
    // entry follows in menu type 0 alone.
    if (!menu || type != APPMENUTYPE(0)) return;
    const unsigned short id = GetNthMenuId(1);
    menu->InsertItem(id, GetTableName(), 0, position);
}

SV::String LaneDoc::GetTableName() const
{
    // This literal remains the answer when there is no resource manager or the string resource is
    // absent, so callers get a usable name either way.
    SV::String text("Profile Peak Table");
    if (GetResManager() && IsResAvailable(SV::RSC_STRING, RES_TABLE_NAME))
        text = SV::String(
            GetResManager()->GetString(uint16_t(RES_TABLE_NAME + GetIdOffset())).c_str());
    return text;
}

SV::String LaneDoc::GetGUINameFor(XCommand* command, bool undo)
{
    SV::String text = XAppExtension::GetGUINameFor(command, undo);
    // Both export commands are general ones. Their parameter tells which table they mean, so the
    // name is replaced only when it equals the band table's menu id, and other tables keep the
    // base class's text.
    if (auto* simple = dynamic_cast<XSimpleCommand0200Ex*>(command)) {
        const int id = simple->GetCommandId();
        if ((id == kCmdExportData || id == kCmdAutoExportSetup) &&
            simple->GetParam() == GetNthMenuId(1))
            text = GetTableName();
    }
    if (!undo) {
        // This comes after the replacement, so a table name is covered as well. One marker is
        // removed, the first: "~Export" becomes "Export". Undo texts keep theirs.
        const uint16_t at = text.Search("~");
        if (at != SV::STRING_NOTFOUND) text.Erase(at, 1);
    }
    return text;
}

// ------------------------------------------------------------ document type

void LaneDoc::CreateXDocument()
{
    // The check needs both an application and a configuration folder. Without either it is skipped
    // silently and creation goes on, as it also does after the message box.
    XApp* app = XApp::Get();
    // Missing, the 1D quantity calibration has no standard list: say so
    // once here rather than failing on every use.
    if (app && !app->GetConfigPath().IsEmpty() && !app->CheckConfigFile(SV::String(STANDARD_FILE)))
        SV::ErrorBox(app->GetAppWin(), SV::WB_OK,
                     SV::String("The standard list \"") + STANDARD_FILE +
                         "\" is missing in the configuration folder " + app->GetConfigPath() +
                         ".\nThe 1D quantity calibration has no standard methods.")
            .Execute();
    GraphTableDoc::CreateXDocument();
    m_exportInfo.ReadConfig(this, SV::String());
    m_matrixInfo.ReadConfig(this, SV::String());
    // The module's resources are made current for loading the two pointers, and the previous
    // manager is put back below. An early return between the two would leave the wrong resources
    // current for the code that follows.
    SV::ResMgr* previous = SetResManager();
    // A pointer that is already loaded is kept, and one without a resource stays null, so users of
    // GetMovePointer and GetCopyPointer must allow for null.
    if (!m_movePointer && IsResAvailable(SV::RSC_POINTER, RES_MOVE_POINTER))
        m_movePointer = std::make_unique<SV::Pointer>(MakeResId(RES_MOVE_POINTER));
    if (!m_copyPointer && IsResAvailable(SV::RSC_POINTER, RES_COPY_POINTER))
        m_copyPointer = std::make_unique<SV::Pointer>(MakeResId(RES_COPY_POINTER));
    SV::Resource::SetResManager(previous);
    m_laneFormat = SV::Exchange::RegisterFormatName(SV::String(LANE_FORMAT));
    SetClipboardFormat(SV::Exchange::RegisterFormatName(SV::String(LANE_FORMAT)));
    DefaultParameter::InitParameter(DefaultParameter::AutoExportName(), XID, [](Parameter& p) {
        TableConfiguredExportParameter parameter(p);
        // Without data the parameter p is left untouched and 0 is returned. It is written back,
        // with 1 returned, only when the table export parameter holds something.
        if (!parameter.HasData()) return 0;
        // The band table adds its column set here once it exists.
        p = parameter;
        return 1;
    });
}

void LaneDoc::DestroyXDocument()
{
    // Resetting to null also lets a later CreateXDocument load the pointers again, since it loads
    // only those that are missing.
    m_movePointer.reset();
    m_copyPointer.reset();
    GraphTableDoc::DestroyXDocument();
}

XDocData* LaneDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* part = new LaneDocData(this, XID, data);
        part->initData(this, 0x100D);
        return part;
    }
    if (xid == kWindowDataXid) return new GraphTableDocWinData(this, kWindowDataXid, data);
    return nullptr;
}

XDocWin* LaneDoc::NewWindow(XData& data)
{
    // A window needs the 1D data of its evaluation, so an evaluation without part XID gets null
    // instead of an empty window.
    if (!GetLaneDocData(&data)) return nullptr;
    return new LaneDocWindow(this, data, SV::String());
}

DlgPanelWindow* LaneDoc::CreatePanelWindow(SV::Window* parent, short context, unsigned short id)
{
    // The overlay set-up panels of the image (10, 16) and of the graph (20).
    if ((context == D1XID_IMAGE || context == D1XID_MULTI_IMAGE) && id == 1100) {
        // The scope must be alive while the panel is constructed, because the panel reads its
        // resources then. It ends after the return value is built, which restores the previous
        // manager.
        D1ResourceScope scope(this);
        return new ImageOverlaySetup(parent);
    }
    if (context == XID && id == 1100) {
        D1ResourceScope scope(this);
        return new OverlaySetupPanelForPeaksOnProfile(parent,
                                                      OverlaySetupWinForPeaksOnProfile::RID);
    }
    // The print panels (50) come with the print set-up of the module.
    if (context == 50 && id == LaneReducedPrintSetup::RID) {
        D1ResourceScope scope(this);
        return new LaneReducedPrintSetup(parent, SV::ResId(LaneReducedPrintSetup::RID));
    }
    // These two print panels are answered with null here so that the request does not fall through
    // to the base class below.
    if (context == 50 && (id == 1000 || id == 1020)) return nullptr;
    return GraphTableDoc::CreatePanelWindow(parent, context, id);
}

// --------------------------------------------------------------- binding

void LaneDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    // Binding is done for evaluations with 1D data alone. The others are left entirely unchanged,
    // including their images and calibrations.
    LaneDocData* lanes = GetLaneDocData(&data);
    if (!lanes) return;
    lanes->SetInitDataState(access);
    XApp* app = XApp::Get();
    GrayScaleImage* grey = d1image::GreyImage(&data);
    MultiGrayScaleImage* multi = d1image::MultiImage(&data);

    if (grey) {
        const short mode = lanes->GetWorkMode();
        // The mode was read before the loop and the loop stops at the first match, so at most one
        // row is applied. A mode outside the table changes nothing.
        for (const WorkModeMap& m : kWorkModes) {
            if (m.before != mode) continue;
            // The image's interpretation is touched only for a loaded evaluation, whereas the work
            // mode below is converted for every kind of access.
            if (access == INITDATA_LOADED) (void)grey->SetDataInterpretation(m.interpretation);
            (void)lanes->ChangeWorkMode(m.after);
            break;
        }
    }
    // The first calibration of the graph supplies the unit and digits. With no quantity part or no
    // calibration in it, the lane data keeps the unit it had.
    if (auto* quantity = static_cast<CaliGraphData*>(data.GetData(D1XID_QUANTITY)))
        if (const std::shared_ptr<Calibration> first = quantity->GetCalibration(0))
            lanes->SetQuantityUnit(quantity->GetXName(), first->GetStdUnit(),
                                   first->GetStdDigits());
    // The unit is taken as for the quantity, but a loaded evaluation passes -1 in place of the
    // calibration's own number of digits.
    if (auto* runlength = static_cast<CaliGraphData*>(data.GetData(D1XID_RUNLENGTH)))
        if (const std::shared_ptr<Calibration> first = runlength->GetCalibration(0))
            lanes->SetRunlengthUnit(runlength->GetXName(), first->GetStdUnit(),
                                    access == INITDATA_LOADED ? short(-1) : first->GetStdDigits());

    const EventLink handler = lanes->GetOverlayHandler();
    if (grey) {
        // The command receives the address of this local ellipse, which is valid only until the
        // block ends. If there is no application or nothing fills it, the default ellipse goes
        // into SetRawSize.
        DEllipse ellipse;
        if (app) (void)app->CmdToAny(4006, reinterpret_cast<XParam>(&ellipse), &data);
        // Size, units and channels come from the raw data, so without it they stay as they were.
        // The overlay client below is added regardless.
        if (const std::shared_ptr<GrayScaleImageRawData> raw = grey->GetImageRawData()) {
            lanes->GetLanes().SetRawSize(
                SV::T_SIZE<int32_t>(raw->GetDataRect().GetWidth(), raw->GetDataRect().GetHeight()),
                ellipse);
            lanes->SetActivityUnit(raw->GetActivityUnit());
            lanes->SetResolution(raw->GetResolution(), true);
            // A grey image counts as a single channel with a default description, so the lane list
            // can treat it like a multi-channel image with one channel.
            lanes->GetLanes().SetChannelCount(1);
            (void)lanes->GetLanes().SetChannelInfo(0, LaneList::ChannelInfo());
            // This follows the calls that hand over the image's size and resolution, so the lanes
            // are placed against the new image and not the previous one. Only loaded evaluations
            // have their lanes moved.
            if (access == INITDATA_LOADED) lanes->KeepLanesNearImage();
        }
        grey->GetOverlayManager().AddClient(2000, handler);
    }
    if (multi) {
        DEllipse ellipse;
        if (app) (void)app->CmdToAny(4006, reinterpret_cast<XParam>(&ellipse), &data);
        // A multi-channel image keeps size and units in one parameter set common to its channels,
        // so no raw data pointer has to be tested here.
        const MultiGrayScaleImage::CommonParameter& common = multi->GetCommonParameter();
        const SV::T_RECTANGLE<int32_t>& area = common.GetDataRect();
        lanes->GetLanes().SetRawSize(SV::T_SIZE<int32_t>(area.GetWidth(), area.GetHeight()),
                                     ellipse);
        lanes->SetActivityUnit(common.GetActivityUnit());
        lanes->SetResolution(common.GetDistanceUnit(), true);
        const MultiGrayScaleImage::ChannelParameterCollection& channels =
            multi->GetChannelParameterCollection();
        // The count is set before the loop fills in the names, so that each index passed to
        // SetChannelInfo is already within the list.
        lanes->GetLanes().SetChannelCount(int(channels.GetCount()));
        for (size_t i = 0; i < channels.GetCount(); ++i) {
            LaneList::ChannelInfo info;
            info.name = channels[i].GetDescription();
            (void)lanes->GetLanes().SetChannelInfo(int(i), info);
        }
        if (access == INITDATA_LOADED) lanes->KeepLanesNearImage();
        multi->GetOverlayManager().AddClient(2000, handler);
    }
    // This stays last because the activity unit is taken over from the image in the branches
    // above. Done earlier, the calibration's y axis would show the unit from before the binding.
    if (auto* quantity = static_cast<CaliGraphData*>(data.GetData(D1XID_QUANTITY)))
        quantity->SetYUnit(lanes->GetActivityUnit(), 0, 1.0);
}

// ------------------------------------------------------------ activation

void LaneDoc::TakeMaster(XData* data)
{
    // Both pointers are cleared first, so a null evaluation cannot leave them pointing at the
    // master of the one active before.
    m_masterData = nullptr;
    m_masterWindow = nullptr;
    if (!data) return;
    m_masterData = data->GetDocData(data->GetMasterId());
    m_masterWindow = data->GetDocWindow(data->GetMasterId());
}

void LaneDoc::ActivateData(XData* data)
{
    XAppExtension::ActivateData(data);
    m_currentData = GetLaneDocData(data);
    // This points into the data object set on the line before, so the two must change together.
    // Otherwise the list could belong to another evaluation or to one that is gone.
    m_currentLanes = m_currentData ? &m_currentData->GetLanes() : nullptr;
    m_currentWindow = data ? data->GetDocWindow(XID) : nullptr;
    TakeMaster(data);
    // The lane panel follows the document's window, which refreshes it;
    // without a window the study's controls are left as they are.
}

void LaneDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    m_currentData = GetLaneDocData(data);
    // The activated window is taken as given, while ActivateData looks up the evaluation's XID
    // window.
    m_currentWindow = window;
    TakeMaster(data);
    m_currentLanes = m_currentData ? &m_currentData->GetLanes() : nullptr;
    // While baseline dragging is on, lane view modes 2 and 3 are switched back to 0. The other
    // modes are kept.
    if (m_baseDrag && m_currentLanes) {
        const short view = m_currentLanes->GetLaneViewMode();
        if (view == 2 || view == 3) (void)m_currentLanes->SetLaneViewMode(0);
    }
    // The base class is called last, so whatever it triggers already finds the new current data,
    // window and lanes.
    GraphTableDoc::ActivateXDoc(window, data);
}

SV::Window* LaneDoc::GetGraphWindow() const
{
    // The cast gives null both for no current window and for a window of another kind, so callers
    // need a single null test.
    auto* window = dynamic_cast<GraphTableDocWindow*>(m_currentWindow);
    return window ? window->GetGraphWindow() : nullptr;
}

void LaneDoc::UpdateGraphWindow()
{
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
}

// ------------------------------------------------------------ mouse modes

void LaneDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    GraphTableDoc::ChangeMouse(mode, window);
    // On the graph, left button and movement go to this document, while the right button stays
    // with the window's own handler. Windows of other kinds are skipped.
    if (auto* graphTable = dynamic_cast<GraphTableDocWindow*>(window))
        graphTable->ChangeSecondMouse(XMouseAction(
            LINK(this, LaneDoc, GraphLDown), LINK(graphTable, GraphTableDocWindow, GraphRightDown),
            LINK(this, LaneDoc, GraphMove)));
    LaneDocData* data = window ? GetLaneDocData(window->GetXData()) : nullptr;
    if (data && data->GetDragPeak().IsValid()) {
        // The band being edited is left without keeping it.
        LaneDocData* previousData = m_currentData;
        // The window changing its mode need not show the current evaluation, but PeakEnter takes
        // no evaluation as argument. The current data and lanes are therefore swapped for the call
        // and must both be restored after it.
        LaneList* previousLanes = m_currentLanes;
        m_currentData = data;
        m_currentLanes = &data->GetLanes();
        (void)PeakEnter(false);
        m_currentData = previousData;
        m_currentLanes = previousLanes;
    }
    if (window) window->SetMouseId(mode);
    // The mode is stored for any window, but the editing handlers below belong to the document's
    // own window. Image windows stop here.
    if (!window || window->XId() != XID) return;
    // Peaks and background bands share one set of handlers. A mode that is neither of these nor
    // the baseline mode clears what an earlier drag left behind.
    if (mode == MOUSE_PEAK || mode == MOUSE_BACKGROUND_BAND)
        SetPeakMouse(window);
    else if (mode == MOUSE_BASE)
        SetBaseMouse(window);
    else
        ClearDragState(dynamic_cast<LaneDocWindow*>(window), data);
}

void LaneDoc::SetManualPeakAddMode(int32_t mode)
{
    // The setting lives in the band finder of the current evaluation, not in the document. With no
    // evaluation or no finder the value is dropped.
    if (!m_currentData) return;
    if (const std::shared_ptr<PeakSearchInfo>& finder = m_currentData->GetPeakSearchInfo())
        finder->SetManualMode(mode);
}

int32_t LaneDoc::GetManualPeakAddMode() const
{
    if (!m_currentData) return 0;
    const std::shared_ptr<PeakSearchInfo>& finder = m_currentData->GetPeakSearchInfo();
    // A result of 0 can mean mode 0 or that there is no finder to ask.
    return finder ? finder->GetManualMode() : 0;
}
