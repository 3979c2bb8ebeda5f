// What the 1D profile document answers: the context menus of its graph and
// table panes and of the lane overlays, the application's menu commands,
// the commands of other extensions addressed to it, and the framework's
// messages, with the rebuild of every profile after a change of the
// image's grey-value interpretation and the refit of circular lanes.
#include "base/geometry/d_ellipse.h"
#include "base/progress.h"
#include "base/version.h"
#include "calibration/cali_graph_data.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/ellipse_lanes.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"
#include "framework/window/x_editor.h"
#include "image/profile/image_get_1d.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/lane_region_commands.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// Runs a command made here (none: nothing) and deletes it; whether one was made.
bool RunMade(std::unique_ptr<XCommand> command)
{
    // Callers pass on whatever their switch made, so an empty pointer is the normal way to say
    // that the lanes or the evaluation needed were not there.
    if (!command) return false;
    (void)command->Do();
    // Do's own result is dropped: true means that a command existed and was run, not that it
    // succeeded.
    return true;
}

// Shared by MenuSelectHdl and ReceiveCommand, so that both routes give the same undoable deletion.
// Kind 1 goes with the selected profiles and kind 2 with the selected peaks; name is the text
// handed to EnableUndo.
std::unique_ptr<XCommand> MadeDeleteSelected(XData& data, LaneDocData& lanes, uint32_t kind,
                                         const char* name)
{
    auto command = std::make_unique<DeleteOvrlistCommand>(data, lanes.GetOverlayHandler(), kind);
    command->EnableUndo(SV::String(name), true, true);
    return command;
}

// The resolution of the evaluation's master image; false without one.
bool MsgMasterResolution(const XData* data, ResUnit& resolution)
{
    if (!data) return false;
    // The master id decides whether the multi-channel image is asked. If it names that image but
    // none is found, the grey image below still gets its turn.
    if (data->GetMasterId() == D1XID_MULTI_IMAGE)
        if (MultiGrayScaleImage* multi = d1image::MultiImage(data)) {
            resolution = multi->GetCommonParameter().GetDistanceUnit();
            return true;
        }
    if (GrayScaleImage* grey = d1image::GreyImage(data))
        if (const std::shared_ptr<GrayScaleImageRawData> raw = grey->GetImageRawData()) {
            resolution = raw->GetResolution();
            return true;
        }
    // The caller's resolution is left untouched here, so it may be used only after a true result.
    return false;
}

// The activity unit of the image of the current channel.
SV::String MsgActivityUnit(const XData* data)
{
    // Unlike MsgMasterResolution, this does not look at the master id: a multi-channel image wins
    // wherever there is one.
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data))
        return multi->GetCommonParameter().GetActivityUnit();
    if (GrayScaleImage* grey = d1image::GreyImage(data))
        if (const std::shared_ptr<GrayScaleImageRawData> raw = grey->GetImageRawData())
            return raw->GetActivityUnit();
    // An empty string stands for no image, or for a grey image without raw data.
    return SV::String();
}

// The grey data of one channel of the evaluation's image with its offset.
const GrayScaleData* MsgChannelImage(const XData* data, int channel, SV::T_POINT<int32_t>& offset)
{
    // Set before any return, so that the offset is defined for a grey image and for a null result
    // too.
    offset = SV::T_POINT<int32_t>(0, 0);
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data)) {
        // The channel indexes both the images and their parameters, so it must lie inside both
        // collections. The sign is tested before the casts to unsigned.
        if (channel < 0 || uint32_t(channel) >= multi->GetChannelCount() ||
            size_t(channel) >= multi->GetChannelParameterCollection().GetCount())
            return nullptr;
        offset = multi->GetChannelParameter(uint32_t(channel)).GetDataOffset();
        return multi->GetChannel(uint32_t(channel));
    }
    // A plain grey image has no channels to choose from: every channel number gets the same image,
    // with offset (0, 0).
    return d1image::GreyImage(data);
}

} // namespace

// ------------------------------------------------------------ context menus

int32_t LaneDoc::MenuSelectHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    XData* data = CurrentEvaluation();
    LaneDocData* lanes = m_currentData;
    // Without current lanes both pointers are replaced together, so that lanes and evaluation come
    // from the document's own data and not from two different places.
    if (!lanes) {
        data = GetXData();
        lanes = GetLaneDocData(data);
    }
    // Current lanes without a current evaluation still know their own, and most commands below
    // need both.
    if (lanes && !data) data = lanes->GetXData();
    const unsigned short id = menu->GetCurItemId();
    std::unique_ptr<XCommand> command;
    // Most cases only make a command, which is run once after the switch. A known id returns 1
    // even if missing lanes or data left nothing to run; an unknown id returns 0.
    switch (id) {
    case 1251:
        if (lanes && data) command = MadeDeleteSelected(*data, *lanes, 1, "Delete Selected Profiles");
        break;
    case 3157:
        if (lanes && data) command = MadeDeleteSelected(*data, *lanes, 2, "Delete Selected Peaks");
        break;
    case 1252:
    case 3165:
        if (lanes && data) command = std::make_unique<PromptLanesNameCommand>(*data, lanes, this);
        break;
    case 1253:
        if (lanes && data) command = std::make_unique<LaneWidthDialogCommand>(*data, lanes, this);
        break;
    case 1254:
        if (lanes && data) command = std::make_unique<ReverseProfilesCommand>(*data, lanes);
        break;
    case 1255:
        if (lanes && data) command = std::make_unique<ExpandLanesToEdgeCommand>(*data, lanes);
        break;
    // Works at once on the document and leaves the command empty, so the common run after the
    // switch does nothing.
    case 1256:
        (void)StartPeakEditor();
        break;
    case 3101:
    case 3102:
    case 3103:
    case 3104:
    case 3105:
    case 3106:
    case 3108:
    case 3109:
    case 3110:
    case 3112:
        // CreateGraphCommand hands back a raw pointer, which the unique_ptr takes over and deletes
        // after the run; null is allowed and runs nothing.
        if (lanes) command.reset(lanes->CreateGraphCommand(id));
        break;
    case 3305:
        if (lanes) command.reset(lanes->CreateTableCommand(id));
        break;
    case 3155:
        if (lanes && data) command = std::make_unique<DeleteBaseCommand>(*data, lanes);
        break;
    case 3159:
        // The command gets the address of a member of this document. That holds because the
        // command is run and deleted before this method returns.
        if (lanes && data)
            command = std::make_unique<CreatePeakMatrixCommand>(*data, lanes, &m_matrixInfo);
        break;
    case 3162:
        if (lanes && data) command = std::make_unique<ConfigureProfileOverlaysCommand>(*data, lanes);
        break;
    case 3164:
        // The last argument is a fixed 0 from the menu; command 1013 in ReceiveCommand passes its
        // caller's value there.
        if (lanes && data) command = std::make_unique<PromptPeakNameCommand>(*data, lanes, 0);
        break;
    case 3166:
        if (lanes && data) command = std::make_unique<SetPercentReferenceCommand>(*data, lanes);
        break;
    case 3171:
    case 3172:
    case 3173:
        // The ids do not follow the order of the modes: 3171 gives 1, 3172 gives 0 and 3173 gives
        // 2. InitBackMenu sets its check marks by the same mapping, so the two must change
        // together.
        if (lanes && data)
            command = std::make_unique<ChangeBaseModeCommand>(*data, lanes,
                                                              id == 3171   ? 1
                                                              : id == 3172 ? 0
                                                                           : 2);
        break;
    case 3176:
        if (lanes && data)
            command = std::make_unique<PromptLaneSmoothWidthCommand>(*data, lanes, this);
        break;
    case 3181:
        // A toggle whose state lives in the menu: the check mark set by InitBackMenu is read and
        // inverted, so a checked item passes false and an unchecked one true.
        if (lanes) lanes->ChangeBkgRegions(!menu->IsItemChecked(3181));
        break;
    case 3202:
        if (lanes && data) command = std::make_unique<PromptSelectRowsCommand>(*data, lanes);
        break;
    case 3204:
        if (lanes && data) command = std::make_unique<PromptPercentRowCommand>(*data, lanes);
        break;
    default:
        return 0;
    }
    (void)RunMade(std::move(command));
    return 1;
}

// Fits a context menu to the present selection and modes and links it to MenuSelectHdl. Later
// blocks may disable what earlier ones enabled, so their order matters. The result is true on
// every path.
bool LaneDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    // Only the menus 3100 and 3200 belong to this document's panes; others pass through unchanged
    // and are not linked to the handler.
    if (!menu || (id != 3100 && id != 3200)) return true;
    LaneDocData* lanes = m_currentData;
    if (id == 3100 && lanes) {
        LaneList& list = lanes->GetLanes();
        // Provisional: the check of the band count near the end can still disable this item again.
        menu->EnableItem(3157, list.GetPeakCount(0, false, false) > 0);
        menu->EnableItem(3155, list.BaseSelCount() > 0);
        // The position is looked up first because the item may already be gone, for instance if
        // the same menu object comes through here twice.
        const uint16_t at = menu->GetItemPos(3159);
        if (at != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(at);
        // The display items may sit in a submenu under 3107 or directly in the menu; the fallback
        // lets the code below treat both alike.
        SV::Menu* display = menu->GetPopupMenu(3107);
        if (!display) display = menu;
        // Coordinate modes 1 to 3 match the items 3103 to 3105: mode 2 checks 3104, as 3102 + 2.
        // Any other mode leaves all three unchecked.
        const short mode = lanes->GetCoordMode();
        for (unsigned short m = 3103; m <= 3105; ++m)
            display->CheckItem(m, m == 3102 + mode);
        // Draw modes count from 0 here, unlike the coordinate modes above: draw mode 1 checks 3108
        // + 1 = 3109.
        const short draw = lanes->GetDrawMode();
        for (unsigned short m = 3108; m <= 3110; ++m)
            display->CheckItem(m, m == 3108 + draw);
        // These two items can be chosen in coordinate mode 3 alone; the check mark of 3112 is set
        // from the map flags whatever the mode.
        display->EnableItem(3112, mode == 3);
        display->EnableItem(3113, mode == 3);
        display->CheckItem(3112, (lanes->GetMapFlags() & 0x10) != 0);
        const short view = list.GetLaneViewMode();
        // The baseline modes need at least one selected baseline and a lane view mode other than 2
        // and 3.
        const bool bases = view != 2 && view != 3 && list.BaseSelCount() > 0;
        const short base = list.GetBaseViewMode();
        for (unsigned short m : {3171, 3172, 3173}) {
            display->EnableItem(m, bases);
            // The inverse of the mapping in MenuSelectHdl. A disabled item is also left unchecked.
            display->CheckItem(m, bases && ((m == 3171 && base == 1) || (m == 3172 && base == 0) ||
                                            (m == 3173 && base == 2)));
        }
    }
    (void)menu->ChangeSelectHdl(LINK(this, LaneDoc, MenuSelectHdl));
    // The handler is already linked at this point, so a menu opened without current lanes is still
    // answered; its items keep the state they came with.
    if (!lanes) return true;
    LaneList& list = lanes->GetLanes();
    // Percent reference: exactly one selected table row that holds a band.
    bool percent = false, percentChecked = false;
    if (lanes->GetRowSelCount() == 1) {
        const MultipleIndex row =
            RowDataToMultipleIndex(lanes->RowDataAtIndex(lanes->GetFirstSelectedRowIndex()));
        // A negative peak index is not looked up, which leaves the percent item disabled and
        // unchecked.
        if (row.peak >= 0)
            if (const Peak* band = list.PeakAt(row)) {
                // These four values are compared as whole words, not as bits. They must be ruled
                // out before the percent bit is tested, because in such a word a set bit is no
                // sign of a percent reference.
                const uint32_t flags = uint32_t(band->GetFlags());
                percent = flags != 0xFFFFFFFAu && flags != 0xFFFFFFFBu && flags != 0xFFFFFFFEu &&
                          flags != 0xFFFFFFFFu;
                percentChecked = percent && (flags & PEAK_FLAG_PERCENTREF) != 0;
            }
    }
    menu->EnableItem(3166, percent);
    menu->CheckItem(3166, percentChecked);
    XApp* app = XApp::Get();
    // Item 3181 stays in the menu for this study id alone; for any other, or without an
    // application object, it is removed below.
    if (app && app->GetUniqueStudyId() == 2300) {
        // any tells whether something is selected, all whether every selected band is background.
        // One selected band that is not background clears all, so the item is unchecked and
        // choosing it passes true to ChangeBkgRegions.
        bool any = false, all = true;
        for (const LaneList::LanePtr& lane : list) {
            if (!lane || lane->GetChannelCount() == 0) continue;
            // The first channel's profile stands for the whole lane here; selections in other
            // channels are not consulted.
            const ImgProfile* first = lane->GetImgProfile(0).get();
            if (!first) continue;
            // These special bands are fetched by their reserved indices, in addition to the walk
            // through the peak list below.
            for (PeakIndex i : {PEAK_SEPARATOR, PEAK_HEADER, PEAK_REMAINDER, PEAK_SUM, PEAK_TOTAL})
                if (const Peak* p = first->PeakAt(i); p && p->IsSelected()) {
                    any = true;
                    all = all && p->IsBkg();
                }
            for (const Peak& p : first->GetPeakList())
                if (p.IsSelected()) {
                    any = true;
                    all = all && p.IsBkg();
                }
        }
        menu->EnableItem(3181, lanes->GetBkgMode() == LaneDocData::BKG_REGIONS && any);
        menu->CheckItem(3181, all);
    } else {
        const uint16_t at = menu->GetItemPos(3181);
        if (at != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(at);
    }
    // Runs last so that it overrides the enabling above. It only disables: with bands present the
    // items keep the state they already have.
    if (list.GetPeakCount(0, true, true) == 0) {
        menu->EnableItem(3157, false);
        menu->EnableItem(3164, false);
    }
    if (list.GetSelectedLanesCount() == 0) {
        menu->EnableItem(1251, false);
        menu->EnableItem(3165, false);
    }
    return true;
}

// ------------------------------------------------------------ menu commands

int32_t LaneDoc::Command(int id)
{
    // The base class goes first, and any nonzero result from it ends the matter, so an id it
    // handles does not reach the code below.
    if (const int32_t handled = GraphTableDoc::Command(id)) return handled;
    XData* data = GetXData();
    LaneDocData* lanes = GetLaneDocData(data);
    // Both ids open the same configuration. They return 1 even without lanes, which keeps them
    // away from the message box at the end.
    if (id == 1404 || id == 3009) {
        if (lanes && data) (void)RunMade(std::make_unique<ConfigureProfileOverlaysCommand>(*data, lanes));
        return 1;
    }
    if (id == 3176) {
        if (lanes && data)
            (void)RunMade(std::make_unique<PromptLaneSmoothWidthCommand>(*data, lanes, this));
        return 1;
    }
    XApp* app = XApp::Get();
    SV::String text = SV::String("Sorry not implemented yet\n (funktion code ") +
                      SV::String(long(id)) + SV::String(" ) in ") + GetName();
    text.ConvertLineEnd();
    // Without an application object the box simply has no parent window.
    SV::MessBox box(app ? app->GetAppWin() : nullptr, 16u,
                    XVersion::SoftwareTitleWithVersion(), text);
    (void)box.Execute();
    return 1;
}

// ------------------------------------------------- commands of extensions

XParam LaneDoc::ReceiveCommand(int command, XParam value, XData* evaluation)
{
    // An evaluation named by the caller takes precedence over the document's own.
    XData* data = evaluation ? evaluation : GetXData();
    LaneDocData* lanes = m_currentData ? m_currentData : GetLaneDocData(GetXData());
    if (lanes && !data) data = lanes->GetXData();
    std::unique_ptr<XCommand> made;
    switch (command) {
    case 1001:
        if (lanes && data) made = MadeDeleteSelected(*data, *lanes, 2, "Delete Selected Peaks");
        break;
    case 1002:
        if (lanes && data) made = MadeDeleteSelected(*data, *lanes, 1, "Delete Selected Profiles");
        break;
    case 1004:
        (void)StartPeakEditor();
        return 1;
    case 1010:
        if (lanes && data) made = std::make_unique<PromptLanesNameCommand>(*data, lanes, this);
        break;
    case 1013:
        if (lanes && data)
            made = std::make_unique<PromptPeakNameCommand>(*data, lanes, int32_t(value));
        break;
    case 1014: {
        // The value carries the address of a double, not a number. The caller must keep it alive
        // during the call; null makes no command, and the result is then 0.
        const auto* width = reinterpret_cast<const double*>(value);
        if (!width || !data) break;
        XApp* app = XApp::Get();
        // The width goes to what the user is working on: the active evaluation is asked first, and
        // the one found above serves if none is active.
        XData* active = app && app->GetActiveData() ? app->GetActiveData() : data;
        XDocWin* master = active->GetDocWindow(active->GetMasterId());
        XEditor* editor = master ? master->GetXEditor() : nullptr;
        // An editor with id 2000 in the master window receives the width itself; in all other
        // cases it goes to the lanes of this document.
        if (editor && editor->Id() == 2000)
            made = std::make_unique<SetEditorLaneWidthCommand>(*active, editor, *width);
        else if (lanes)
            made = std::make_unique<SetLaneWidthCommand>(*data, lanes, *width);
        break;
    }
    case 1015:
        if (lanes && data) made = std::make_unique<LaneWidthDialogCommand>(*data, lanes, this);
        break;
    case 1016:
        if (lanes && data) made = std::make_unique<ReverseProfilesCommand>(*data, lanes);
        break;
    case 1017:
        if (lanes && data) made = std::make_unique<ExpandLanesToEdgeCommand>(*data, lanes);
        break;
    case 1018:
        // A mode switch without a command object: it takes effect at once and reports 1 whether or
        // not there are lanes.
        SetManualPeakAddMode(int32_t(value));
        return 1;
    case 1019:
        // Needs the evaluation passed by the caller; the fallback found above is not used for this
        // command.
        if (lanes && evaluation)
            made = std::make_unique<PromptLaneSmoothWidthCommand>(*evaluation, lanes, this);
        break;
    default:
        return 0;
    }
    // Stricter than the menu handler: a known command that found no lanes or data made nothing and
    // returns 0.
    return RunMade(std::move(made)) ? 1 : 0;
}

// Ties this document to the evaluation's data 1002 as an observer. Kinds 1 to 3 attach it and 4
// and 5 detach it; any other kind, or an evaluation without that data, changes nothing.
void LaneDoc::ChangeObserverLinks(const XObserverCommand& command)
{
    XData* data = command.GetXData();
    XDocData* measurement = data ? data->GetDocData(1002) : nullptr;
    if (!measurement) return;
    const int value = command.GetKind();
    if (value >= 1 && value <= 3)
        measurement->AttachObserver(this);
    else if (value == 4 || value == 5)
        measurement->DetachObserver(this);
}

// ------------------------------------------------------------ messages

XParam LaneDoc::ReceiveMessage(short sender, int message, XParam value, XData* evaluation)
{
    // Everything below works on the evaluation, so a message without one is left unanswered.
    if (!evaluation) return 0;
    // Looked up anew for each message, and each pointer may be null: an evaluation can lack lanes,
    // a window or a calibration. The helpers below therefore test before they act.
    LaneDocData* lanes = GetLaneDocData(evaluation);
    auto* window = dynamic_cast<LaneDocWindow*>(evaluation->GetDocWindow(XID));
    SV::Window* graph = window ? window->GetGraphWindow() : nullptr;
    SV::Window* table = window ? window->GetTableWindow() : nullptr;
    // The casts are unchecked: they rely on the data under these two ids being calibration graphs.
    auto* quantity = static_cast<CaliGraphData*>(evaluation->GetData(D1XID_QUANTITY));
    auto* runlength = static_cast<CaliGraphData*>(evaluation->GetData(D1XID_RUNLENGTH));
    ResUnit resolution;
    // Says whether resolution was filled in; where it is false the lanes keep the resolution they
    // have.
    const bool master = MsgMasterResolution(evaluation, resolution);
    auto invalidate = [&] { evaluation->InvalidateWindow(XID); };
    auto dirty = [&] {
        if (lanes) lanes->SetDirty();
    };
    // Reaches the two panes and the controls directly, whereas invalidate goes through the
    // evaluation's window.
    auto paneRedraw = [&] {
        if (graph) graph->Invalidate();
        if (table) table->Invalidate();
        if (window) window->UpdateControl();
    };
    // The band table's rows built again, so that a changed band is a row.
    auto rows = [&] {
        if (!lanes) return;
        (void)lanes->InitReport();
        if (table) table->Invalidate();
        if (graph) graph->Invalidate();
    };
    XApp* app = XApp::Get();

    if (sender == D1XID_IMAGE || sender == D1XID_MULTI_IMAGE) {
        switch (message) {
        case 2:
            if (lanes) {
                // A missing master image skips the resolution and the redraw, but the legends are
                // updated all the same.
                if (master) {
                    lanes->SetResolution(resolution);
                    invalidate();
                }
                lanes->UpdateLegends();
            }
            return 1;
        case 1002:
            (void)MsgLookupChanged(evaluation);
            // Sent after the profiles have been rebuilt, so that receivers of this message find
            // the new values.
            if (app) (void)app->MsgToAll(evaluation->GetMasterId(), 3, 0, evaluation);
            if (lanes) {
                lanes->UpdateLegends();
                lanes->SetActivityUnit(MsgActivityUnit(evaluation));
                // Reads the unit back from the lanes, so it has to follow SetActivityUnit.
                if (quantity) quantity->SetYUnit(lanes->GetActivityUnit(), 0, 1.0);
            }
            return 1;
        case 1003:
            // A question put through a pointer: a 1 is written if there are lanes. Otherwise the
            // byte stays as it was, so the sender must preset it.
            if (lanes && lanes->GetLanes().GetCount() > 0 && value)
                *reinterpret_cast<char*>(value) = 1;
            return 1;
        default:
            return 0;
        }
    }
    if (sender == XID) {
        switch (message) {
        case 2:
            // The value is the address of the new unit's string, valid for this call. The baseline
            // being dragged is then reactivated for the changed data.
            if (lanes && value) {
                dirty();
                lanes->SetActivityUnit(*reinterpret_cast<const SV::String*>(value));
                if (m_baseDrag) (void)lanes->ReactivateBase(false);
            }
            invalidate();
            return 1;
        case 4:
            if (lanes)
                if (OverlayOutputView* view = d1image::MasterView(evaluation))
                    lanes->DrawDragBand(view->GetOutput());
            // The value 2 asks for more than the drag band: the coordinates are set up first, then
            // the window is updated with them.
            if (value == 2 && lanes) {
                lanes->CoordInit();
                evaluation->UpdateWindow(XID);
            }
            return 1;
        case 5:
            // The value 2 also redraws the master image's window; 4, 5 and 6 stay within the graph
            // and the controls.
            if (value == 2) {
                if (graph) graph->Invalidate();
                if (window) window->UpdateControl();
                evaluation->InvalidateWindow(evaluation->GetMasterId());
                return 1;
            }
            if (value == 4 || value == 5 || value == 6) {
                if (graph) graph->Invalidate();
                if (window) window->UpdateControl();
                return 1;
            }
            return 0;
        case D1MSG_LANES_ADDED:
            dirty();
            if (lanes) {
                // A band being dragged is dropped before the view mode is applied again and the
                // rows are rebuilt, as the lane list has just changed.
                lanes->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
                (void)lanes->ChangeViewMode(lanes->GetLanes().GetLaneViewMode(), true);
            }
            rows();
            invalidate();
            return 1;
        case D1MSG_LANES_REMOVED:
        case D1MSG_BANDS_REMOVED:
            dirty();
            if (lanes) {
                lanes->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
                // For both removal messages the value is a set of flags, and the background
                // regions are updated only if their flag is set.
                if (uint32_t(value) & D1REMOVED_BKG) lanes->UpdateBkgRegions();
            }
            rows();
            invalidate();
            return 1;
        case D1MSG_LANES_CHANGED:
            dirty();
            if (lanes) {
                if (m_baseDrag) (void)lanes->ReactivateBase(false);
                // The low 16 bits tell the kind of change. A value of 0 applies the view mode
                // again, while 1 and also 0x10001 skip it.
                if ((uint32_t(value) & 0xFFFF) != 1)
                    (void)lanes->ChangeViewMode(lanes->GetLanes().GetLaneViewMode(), true);
            }
            invalidate();
            return 1;
        case D1MSG_BANDS_CREATED:
            dirty();
            rows();
            invalidate();
            return 1;
        case D1MSG_BANDS_CHANGED:
            dirty();
            invalidate();
            return 1;
        case D1MSG_LANE_SELECTION:
        case D1MSG_PLATE_OUTLINE:
            invalidate();
            // Leaves the baseline mouse mode, since the selection it worked on may have changed.
            if (app && app->IsMouseItemChecked(MOUSE_BASE)) app->ChangeMouse(MOUSE_MARK);
            return 1;
        case D1MSG_BAND_SELECTION:
            // The band table follows the selection when it rebuilds its rows.
            if (value != 0 && lanes && table) table->Invalidate();
            invalidate();
            return 1;
        case D1MSG_BKG_MODE:
        case D1MSG_BASELINE:
            if (lanes) {
                // Ends a running baseline drag before the lanes are marked dirty and the panes
                // redrawn.
                if (m_baseDrag && app) app->ChangeMouse(MOUSE_MARK);
                dirty();
            }
            paneRedraw();
            return 0;
        // Sent by MsgLookupChanged once all profiles are rebuilt. The view, the dragged baseline,
        // the activity unit and the rows all depend on the profile values, so each is brought up
        // to date here.
        case 1019:
            dirty();
            if (lanes) {
                (void)lanes->ChangeViewMode(lanes->GetLanes().GetLaneViewMode(), true);
                if (m_baseDrag) (void)lanes->ReactivateBase(false);
                if (master) lanes->SetActivityUnit(MsgActivityUnit(evaluation));
            }
            rows();
            invalidate();
            return 1;
        default:
            return 0;
        }
    }
    if (sender == D1XID_QUANTITY || sender == D1XID_RUNLENGTH) {
        CaliGraphData* cali = sender == D1XID_QUANTITY ? quantity : runlength;
        // The first calibration supplies the unit and the digits. Without it the lanes keep their
        // units, but the redraw below still takes place.
        const std::shared_ptr<Calibration> first = cali ? cali->GetCalibration(0) : nullptr;
        switch (message) {
        case 2:
        case 105:
            if (lanes && first) {
                if (sender == D1XID_QUANTITY)
                    lanes->SetQuantityUnit(cali->GetXName(), first->GetStdUnit(),
                                           first->GetStdDigits());
                else
                    lanes->SetRunlengthUnit(cali->GetXName(), first->GetStdUnit(),
                                            first->GetStdDigits());
            }
            // A quantity change redraws the whole document window; a run length change needs the
            // table and then the evaluation's window.
            if (sender == D1XID_QUANTITY) {
                if (window) window->InvalidateDocWin();
            } else if (table) {
                table->Invalidate();
            }
            if (sender == D1XID_RUNLENGTH) invalidate();
            return 1;
        case 100:
        case 101:
        case 104:
        case 1005:
            if (message == 100 && window) window->InvalidateDocWin();
            invalidate();
            return 1;
        case 200:
            // The precision of the standard columns: the table's cells again.
            rows();
            return 1;
        case 5:
        case 1012:
            if (sender != D1XID_RUNLENGTH) return 0;
            invalidate();
            return 1;
        case 1013:
            if (sender != D1XID_RUNLENGTH) return 0;
            if (graph) graph->Invalidate();
            return 1;
        default:
            return 0;
        }
    }
    // Must stand before the general branch for sender 1002, which would only redraw the panes and
    // leave the circular lanes unfitted.
    if (sender == 1002 && (message == 4005 || message == 4007)) {
        if (lanes) {
            DEllipse ellipse;
            // The receiver of command 4006 gets the address of this local ellipse to fill in, so
            // the answer has to be there when the call returns.
            if (app) (void)app->CmdToAny(4006, reinterpret_cast<XParam>(&ellipse), evaluation);
            LaneList& list = lanes->GetLanes();
            if (GrayScaleImage* grey = d1image::GreyImage(evaluation))
                if (const std::shared_ptr<GrayScaleImageRawData> raw = grey->GetImageRawData())
                    list.SetRawSize(SV::T_SIZE<int32_t>(raw->GetDataRect().GetWidth(),
                                                        raw->GetDataRect().GetHeight()),
                                    ellipse);
            bool changed = false;
            for (const LaneList::LanePtr& lane : list) {
                if (!lane || lane->GetChannelCount() == 0 || !lane->GetImgProfile(0)) continue;
                auto* ring = dynamic_cast<EllipseLaneRegion*>(&lane->GetLaneRegion());
                if (!ring) continue;
                // A copy by value, taken through the const accessor because the other one gives
                // the lane its own data. It is needed for the comparison after SetBaseForm has
                // changed the ring.
                const DRingSegment before = static_cast<const EllipseLaneRegion*>(ring)->GetRing();
                // The lane's data made its own before the ring changes.
                ring->GetRing().SetBaseForm(ellipse);
                // Gathers over all lanes, so that one message is sent after the loop instead of
                // one for each ring.
                changed = changed || !(before == ring->GetRing());
            }
            // The value 0 makes the handler of this message apply the view mode again as well.
            if (changed && app) (void)app->MsgToAll(XID, D1MSG_LANES_CHANGED, 0, evaluation);
        }
        paneRedraw();
        return 0;
    }
    if (sender == 0 || sender == 1002) {
        // Left unanswered and without a redraw; every other message of these senders except 1003
        // redraws the panes.
        if (message == 1002) return 0;
        if (message == 1003) {
            if (lanes && master) {
                lanes->SetResolution(resolution);
                invalidate();
            }
            return 0;
        }
        paneRedraw();
        return 0;
    }
    return 0;
}

// ------------------------------------------------------------ profile rebuild

bool LaneDoc::MsgLookupChanged(XData* evaluation)
{
    XApp* app = XApp::Get();
    if (!evaluation && app) evaluation = app->GetActiveData();
    LaneDocData* lanes = GetLaneDocData(evaluation);
    ResUnit resolution;
    OverlayOutputView* view = d1image::MasterView(evaluation);
    // Checked before anything is changed, so a false result means that lanes, profiles and
    // resolution are as they were.
    if (!evaluation || !lanes || !view || !MsgMasterResolution(evaluation, resolution)) return false;
    LaneList& list = lanes->GetLanes();
    // With no lanes there is nothing to rebuild: only the resolution is stored, and no message
    // 1019 goes out.
    if (list.GetCount() == 0) {
        lanes->SetResolution(resolution);
        return true;
    }
    // Not cancellable: a rebuild stopped half-way would leave lanes whose
    // profiles belong to the old interpretation, and removing them would
    // lose their bands and standards without undo.
    XProgress* progress =
        app ? app->BeginProgress(SV::String("Build profile"), int32_t(list.GetCount()), 3)
            : nullptr;
    for (LaneIndex k = 0; k < list.GetCount(); ++k) {
        // Counts from 1, so three lanes report 1, 2 and 3. The result is ignored on purpose, as
        // the loop must not stop early.
        if (progress) (void)progress->Progress(int32_t(k + 1));
        const LaneList::LanePtr lane = list.GetLaneAt(k);
        if (!lane) continue;
        // Each channel is read from its own image through the same lane region, so the region's
        // maximum and length are set again for each channel.
        for (int c = 0; c < list.GetChannelCount(); ++c) {
            SV::T_POINT<int32_t> offset;
            const GrayScaleData* image = MsgChannelImage(evaluation, c, offset);
            const std::shared_ptr<GrayScaleImageRawData> raw =
                image ? image->GetImageRawData() : nullptr;
            // This and the further skips below leave the old profile of this channel in place and
            // go on with the next.
            if (!raw) continue;
            LaneRegion& region = lane->GetLaneRegion();
            // The new lookup table's maximum has to be in the region before the getter is created
            // from it.
            region.SetMaxPixelValue(raw->GetActivityLookUp().GetMaxValue());
            std::unique_ptr<ImageGet1DInt> getter(
                ImageGet1DInt::CreateGetter(region, *raw, view->GetOutput()));
            if (!getter) continue;
            // The length comes from the region measured with this getter and sizes the buffer; a
            // single sample or none makes no profile.
            const int32_t n = region.InitLength(getter.get());
            if (n <= 1) continue;
            std::vector<double> values;
            try {
                values.assign(size_t(n), 0.0);
            } catch (const std::bad_alloc&) {
                // Too little memory for one profile costs that channel its rebuild, not the whole
                // run.
                continue;
            }
            XProgress* inner = nullptr;
            // A progress display of its own appears for data not in memory or for long profiles:
            // 1024 samples in memory show none, 1025 do.
            if (!raw->IsInMemory() || n > 1024)
                inner = XProgress::BeginProgress(SV::String("Build Profile..."), n, 3);
            if (auto* line = dynamic_cast<LineLaneRegion*>(&region)) {
                // The points are shifted into the channel's coordinates in a copy, so the lane
                // itself does not move. With offset (3, -2) the point (100, 40) is read at (103,
                // 38).
                LineLaneRegion copy(*line);
                for (size_t i = 0; i < copy.size(); ++i) {
                    SV::T_POINT<int32_t>& p = copy.Pt(i);
                    p = SV::T_POINT<int32_t>(p.X() + offset.X(), p.Y() + offset.Y());
                }
                (void)getter->GetImageData(copy, values.data(), n, inner);
            } else {
                (void)getter->GetImageData(region, values.data(), n, inner);
            }
            (void)list.ChangeData(values, k, c);
            // Ended for each channel, inside the outer progress that counts the lanes.
            if (inner) (void)XProgress::EndProgress(inner);
        }
    }
    // Stored before message 1019 goes out, so that its receivers find profiles and resolution in
    // step.
    lanes->SetResolution(resolution);
    // No lane is removed, so no band flags go with the message.
    if (app) (void)app->MsgToAll(XID, 1019, 0, evaluation);
    // Ended after the message, so the outer progress also covers the work its receivers do.
    if (progress && app) (void)app->EndProgress(progress);
    return true;
}
