/*
 * Runs lane evaluations for three kinds of control, with m_kind choosing the finders, panels,
 * mouse tools and commands. The finders live in the document's lane data: CreateMissingDocData
 * installs the types a kind works with, SetStartingFinders fills in values on finders that already
 * exist, and the mouse tools change their mode flags. Command routes a number to the profile
 * windows, to a command object run on the current data, to the application as a mouse tool, or to
 * MenuSelect. ChangeMouse binds the press and move handlers to a window. Panels 0 to 4 and 5 to 7
 * form two views that replace each other, tracked by m_optionsView.
 */
#include "modules/lane-control/lane_controls.h"

#include "data1d/document/lane_data.h"
#include "data1d/search/lane_search_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/panels/ctl_panel_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_option_panels.h"
#include "modules/lane-control/lane_panels.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/clipboard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>
#include <typeinfo>

namespace {

// The control's resource offset by kind.
unsigned short Offset(LaneControl::Kind kind)
{
    return static_cast<unsigned short>(kind);
}

// Compares the exact dynamic type, so a finder of a class derived from T does not count as T. A
// null finder gives false, which makes the callers install a new one.
template <class T, class P> bool IsKind(const std::shared_ptr<P>& finder)
{
    return finder && typeid(*finder) == typeid(T);
}

} // namespace

XAppExtension* CreateLaneControl(const DynamicLibrary& library, const char* file, const char* name)
{
    // Has to come before the comparisons, because strcasecmp must not be given a null pointer.
    if (!name) return nullptr;
    if (strcasecmp(name, CryLaneControl::NAME) == 0) return new CryLaneControl(library, file, name);
    if (strcasecmp(name, TlcLaneControl::NAME) == 0) return new TlcLaneControl(library, file, name);
    if (strcasecmp(name, D1LaneControl::NAME) == 0) return new D1LaneControl(library, file, name);
    return nullptr;
}

// The base is constructed before m_kind is set, so the offset is taken from the parameter and not
// from the member.
LaneControl::LaneControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                         Kind kind)
    : LaneControlBase(library, moduleFile, name, Offset(kind)), m_kind(kind)
{
}

// m_separators holds plain pointers, so the windows it lists are not deleted with it.
LaneControl::~LaneControl() = default;

// The grey image is served by all three kinds, the multi image by all but TLC.
bool LaneControl::ServesImage(short xid) const
{
    if (xid == LaneIds::GREY_IMAGE) return true;
    return xid == LaneIds::MULTI_IMAGE && m_kind != KIND_TLC;
}

// ------------------------------------------------------------ evaluation

int LaneControl::CreateMissingDocData(XData& data)
{
    // Replaces a finder only when it is missing or of another type than this kind works with. One
    // of the right type keeps the settings it already has, so a repeated call changes nothing
    // here.
    if (LaneData* lanes = LaneAccess::GetLaneData(&data)) {
        if (m_kind == KIND_1D) {
            if (!IsKind<LaneSearchInfo_XM>(lanes->GetLaneSearchInfo())) {
                // Flags 0x2018, half width 0, sensitivity 1, fill-in on.
                lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo_XM>());
            }
            if (!IsKind<PeakSearchInfo_ZD>(lanes->GetPeakSearchInfo()))
                lanes->SetPeakSearchInfo(std::make_shared<PeakSearchInfo_ZD>(0, 0, 10));
        } else {
            if (!IsKind<LaneSearchInfo_QRV2>(lanes->GetLaneSearchInfo()))
                lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo_QRV2>(
                    0.0, short(1), long(LANESEARCH_DEFAULT_FLAGS)));
            if (!IsKind<PeakSearchInfo_QRV>(lanes->GetPeakSearchInfo())) {
                // Filled in completely before it is handed to the lane data. The smoothing of 0.0
                // and the factor of 1.0 are also the values by which SetStartingFinders recognizes
                // a TLC finder it may still change, so the two places have to agree.
                auto finder = std::make_shared<PeakSearchInfo_QRV>();
                finder->SetFwhmForSmoothing(0.0);
                finder->SetFactorForDeletingMinima(1.0);
                finder->SetFactorForRecognizingPeaks(1.0);
                finder->SetManualMode(0);
                lanes->SetPeakSearchInfo(finder);
            }
        }
        // The baseline finder is of the same type for all three kinds.
        if (!IsKind<BaseSearchInfo_ZD>(lanes->GetBaseSearchInfo()))
            lanes->SetBaseSearchInfo(std::make_shared<BaseSearchInfo_ZD>(10L, short(1)));
    }
    // The base class runs even without lane data, and its result is the one returned.
    return XAppExtension::CreateMissingDocData(data);
}

// What a new evaluation starts from. The finders' own defaults stay what
// their texts and the ini keys hold; these values only replace the ones a
// first search cannot work with.
namespace {
constexpr int32_t kLanesAcross = 20; // lanes of a common gel, gaps included
constexpr int32_t kBandSmooth = 3;   // pixels of the band finder's moving average
constexpr short kBandLevel = 21;     // per mille of the profile's band area
constexpr double kSpotFwhm = 6.0;    // pixels, TLC band finder
constexpr double kSpotFactor = 5.0;  // times the local noise, TLC band finder
} // namespace

int32_t LaneControl::StartingLaneWidth(int32_t across)
{
    // Setting the lowest bit makes the width odd, so that a lane has a middle pixel. An image 1000
    // pixels across gives 50 and then 51; one 40 pixels across gives 2, is raised to 3 and stays
    // 3.
    return std::max<int32_t>(3, across / kLanesAcross) | 1;
}

// Changes only finders that still hold values a first search cannot work with, so settings made by
// the user or read earlier survive. The crystallography kind has no branch here and keeps its
// finders as they are.
void LaneControl::SetStartingFinders(XData& data)
{
    LaneData* lanes = LaneAccess::GetLaneData(&data);
    if (!lanes) return;
    if (m_kind == KIND_1D) {
        const std::shared_ptr<LaneSearchInfo> lane = lanes->GetLaneSearchInfo();
        // A half width below 0.5 stands for a width not yet set, such as the 0 of a newly made
        // finder.
        if (lane && lane->GetHalfLaneWidthPixel() < 0.5) {
            const SV::T_RECTANGLE<int32_t> rect = RawImageRect(&data);
            // With a horizontal search direction the extent across the lanes is the image height,
            // otherwise its width.
            const bool horizontal =
                (lane->GetMode() & LANEFLAG_SEARCH_DIRECTION_MASK) == LANEFLAG_SEARCH_HORIZONTAL;
            const int32_t across = horizontal ? rect.GetHeight() : rect.GetWidth();
            // An empty image rectangle leaves the width alone; StartingLaneWidth would otherwise
            // still return its minimum of 3.
            if (across > 0) lane->SetLaneWidthPixel(StartingLaneWidth(across));
        }
        auto band = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(lanes->GetPeakSearchInfo());
        // Both values must be zero for the pair to be replaced. If just one has been set, both
        // stay as they are.
        if (band && band->GetSmoothWidthPixel() == 0 && band->GetSearchLevel() == 0) {
            band->SetSmoothWidthPixel(kBandSmooth);
            band->SetSearchLevel(kBandLevel);
        }
    } else if (m_kind == KIND_TLC) {
        auto band = std::dynamic_pointer_cast<PeakSearchInfo_QRV>(lanes->GetPeakSearchInfo());
        // The exact comparison with 0.0 works because CreateMissingDocData stores exactly that
        // value; any other smoothing width counts as a choice already made.
        if (band && band->GetFwhmForSmoothing() == 0.0 &&
            band->GetFactorForDeletingMinima() <= 1.0) {
            band->SetFwhmForSmoothing(kSpotFwhm);
            band->SetFactorForDeletingMinima(kSpotFactor);
            band->SetFactorForRecognizingPeaks(kSpotFactor);
        }
    }
}

// The base class takes the data first, and the panels are refreshed last for every kind, also when
// data is null.
void LaneControl::ActivateData(XData* data)
{
    XControl::ActivateData(data);
    if (m_kind == KIND_TLC) ShowNormalView();
    if (m_kind != KIND_1D) {
        const LaneData* lanes = LaneAccess::GetLaneData(data);
        // Without lane data the background method counts as 1.
        const short method = lanes ? lanes->GetBkgMode() : 1;
        if (XApp* app = GetApp()) {
            app->EnableMouseItem(LaneIds::MOUSE_EDIT_BASE, method == 1);
            app->EnableMouseItem(LaneIds::MOUSE_NEW_BKG_REGION, method == 2);
            const unsigned short mode = app->GetMouseMode();
            if ((mode == LaneIds::MOUSE_EDIT_BASE && method == 1) ||
                (mode == LaneIds::MOUSE_NEW_BKG_REGION && method == 2))
                app->ChangeMouse(LaneIds::MOUSE_SELECT);
        }
    }
    UpdatePanels();
}

void LaneControl::LoadConfig(XData& data, short id)
{
    // An id of -1 addresses every control; any other id than XID skips the reading.
    if (id == -1 || id == XID) {
        if (m_kind != KIND_1D) {
            char text[64];
            // The same text serves twice: as the default passed to ReadKey, and below as the
            // replacement when the stored value yields no usable column.
            std::snprintf(text, sizeof text, "%d %d %d %d ", 2, 9, 30, 16395);
            m_columns =
                ColumnSelectionFromString(ReadKey(SV::String(KEY_REGION_INFO), SV::String(text)));
            // An empty or unreadable value keeps the read-out's default columns.
            if (m_columns.empty()) m_columns = ColumnSelectionFromString(SV::String(text));
        }
        ReadFinders(data);
    }
    // Runs for any id, and on the control's current data rather than on the data parameter, so
    // that panels and tools follow the finders just read.
    ActivateData(GetXData());
}

void LaneControl::SaveConfig(const XData& data, short id)
{
    if (id != -1 && id != XID) return;
    if (m_kind != KIND_1D)
        WriteKey(SV::String(KEY_REGION_INFO), ColumnSelectionToString(m_columns));
    // The column selection is already written at this point. A crystallography control without
    // FLAG_ACQUIRED saves that much and leaves the stored finders untouched.
    if (m_kind == KIND_CRY && !HasAllFlags(FLAG_ACQUIRED)) return;
    WriteFinders(data);
}

// Splits the text at blanks and keeps the decimal numbers from 0 to 65535 in their order,
// duplicates included. Other tokens are dropped without an error: "2 9x 70000 30" gives 2 and 30.
std::vector<uint16_t> LaneControl::ColumnSelectionFromString(const SV::String& text)
{
    std::vector<uint16_t> out;
    const std::string& s = text.StdString();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ')
            ++j;
        // i and j are equal only when trailing blanks or an empty rest were skipped, so there is
        // no token to convert.
        if (j > i) {
            char* end = nullptr;
            const std::string token = s.substr(i, j - i);
            const long v = std::strtol(token.c_str(), &end, 10);
            // end must have reached the terminator, otherwise a token such as "9x" would be taken
            // as 9. The range check comes before the cast, which would wrap a larger number.
            if (end && *end == '\0' && v >= 0 && v <= 0xFFFF) out.push_back(uint16_t(v));
        }
        i = j;
    }
    return out;
}

// Writes a blank after each number, the last one too, which ColumnSelectionFromString skips. An
// empty list gives an empty text, so LoadConfig comes back with the default columns and not with
// none.
SV::String LaneControl::ColumnSelectionToString(const std::vector<uint16_t>& columns)
{
    SV::String out;
    for (uint16_t c : columns)
        out += SV::String(int(c)) + " ";
    return out;
}

// ------------------------------------------------------------ control

void LaneControl::CreateControl()
{
    SetClipboardFormat(SV::Exchange::RegisterFormatName(SV::String("VexaDensitometer")));
    XControl::CreateControl();
    CreateLanePanels(*this);
}

void LaneControl::DestroyControl()
{
    // The plain window pointers are dropped before the base class tears the control down, so that
    // a later view switch cannot reach them through this list.
    m_separators.clear();
    m_optionsView = false;
    LaneControlBase::DestroyControl();
}

void LaneControl::ActivateControl(XDocWin* window, bool activate)
{
    // Comes before the window check, so a deactivated control leaves its options view even when no
    // window is given.
    if (m_kind != KIND_1D && !activate) ShowNormalView();
    XControl::ActivateControl(window, activate);
    if (!window) return;
    XData* data = window->GetXData();
    if (ServesImage(window->XId())) {
        // The casts give both branches of the conditional operator one common pointer type.
        OverlayOutputView* view = window->XId() == LaneIds::MULTI_IMAGE
                                      ? static_cast<OverlayOutputView*>(d1image::MultiImage(data))
                                      : static_cast<OverlayOutputView*>(d1image::GreyImage(data));
        if (view) {
            ImgOverlayManager& manager = view->GetOverlayManager();
            if (activate) {
                (void)manager.Activate(0, false, 0);
                (void)manager.Activate(2000, true, 10);
                (void)manager.Activate(2001, true, 0);
                (void)manager.Activate(OVERLAY_TYPE, true, 0);
            } else {
                (void)manager.Activate(0, true, 10);
            }
        }
    } else if (window->XId() == LaneIds::PROFILE) {
        if (LaneDocData* lanes = LaneAccess::GetLaneDocData(data)) {
            if (DataAnnotationList* list = lanes->GetAnnotationOverlays()) {
                list->Activate(activate);
                list->StateSet(0x10000, activate);
            }
            (void)lanes->GetLanes().SetStudy(0);
        }
    }
    // The mouse tools of a shared id mean this control's tools now.
    if (activate)
        if (XApp* app = GetApp()) ChangeMouse(app->GetMouseMode(), window);
}

void LaneControl::UpdatePanels()
{
    GetPanelList().UpdateAll();
    // Only the 1D kind repaints the lane preview as part of a panel update; for crystallography
    // this takes a separate call of UpdateLaneView.
    if (m_kind == KIND_1D) UpdateLaneView();
}

void LaneControl::UpdateLaneView()
{
    if (m_kind == KIND_TLC) return;
    if (LanePanelInterface* panel = GetLanePanel()) panel->RepaintPreview();
}

void LaneControl::ShowNormalView()
{
    // Cleared ahead of the early returns, so the flag is false even when there are no panels to
    // switch.
    m_optionsView = false;
    if (m_kind == KIND_1D) return;
    CtlPanelList& panels = GetPanelList();
    // The fixed index ranges below need all eight panels: 0 to 4 for the normal view and 5 to 7
    // for the options. With fewer, nothing is shown or hidden.
    if (panels.GetCount() < 8) return;
    panels.HideAll(5, 7);
    for (SV::Window* separator : m_separators)
        if (separator) separator->Show();
    panels.ShowAll(0, 4);
}

void LaneControl::ShowOptionsView()
{
    if (m_kind == KIND_1D) return;
    CtlPanelList& panels = GetPanelList();
    if (panels.GetCount() < 8) return;
    // Set only after both checks, so IsOptionsView never reports a view that could not be shown.
    m_optionsView = true;
    panels.HideAll(0, 4);
    for (SV::Window* separator : m_separators)
        if (separator) separator->Hide();
    panels.ShowAll(5, 7);
}

// Runs the options as a command on the current data and then returns to the normal view, also when
// there is no data or no command was created. The command is owned here and is destroyed before
// the view changes.
void LaneControl::ApplyOptions(short integrationMode, int32_t laneFlags, int32_t bandMode)
{
    if (XData* data = GetXData()) {
        std::unique_ptr<SetLaneDeterminationOptionsCommand> command(
            CreateSetLaneDeterminationOptionsCommand(*data, integrationMode, laneFlags, bandMode));
        if (command) (void)command->Do();
    }
    ShowNormalView();
}

void LaneControl::CloseOptions()
{
    CtlPanelList& panels = GetPanelList();
    // The casts give null for a panel of another type. Then the choices cannot be read, and the
    // view is closed without applying anything.
    auto* lanes = dynamic_cast<PnlLaneOptions*>(panels.GetPanel(5));
    auto* bands = dynamic_cast<PnlPeakOptions*>(panels.GetPanel(6));
    if (lanes && bands && GetXData()) {
        ApplyOptions(lanes->GetIntegrationMode(), lanes->GetLaneFlags(), bands->GetBandMode());
        // ApplyOptions has already gone back to the normal view.
        return;
    }
    ShowNormalView();
}

// ------------------------------------------------------------ mouse

void LaneControl::SetModeFlags(unsigned short mode)
{
    // The finder is shared with the document, so SetMode below acts on the evaluation directly and
    // not through a command object.
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(GetXData());
    if (!finder) return;
    int32_t flags = finder->GetMode();
    switch (mode) {
    case 2011:
    case 2012:
    case 2013:
    case 2017:
        // The new-lane tools clear the peak flag for TLC only and leave the QRV flag as it was.
        if (m_kind == KIND_TLC) flags &= ~LANEFLAG_PEAK_SEARCH;
        break;
    case 2014:
        // The four search tools cover the combinations of the two flags: 2014 clears both, 2018
        // sets only the peak flag, 2019 sets both and 2020 sets only the QRV flag. Other bits of
        // the mode pass through unchanged.
        flags &= ~(LANEFLAG_QRV_SEARCH | LANEFLAG_PEAK_SEARCH);
        break;
    case 2018:
        flags = (flags | LANEFLAG_PEAK_SEARCH) & ~LANEFLAG_QRV_SEARCH;
        break;
    case 2019:
        flags |= LANEFLAG_QRV_SEARCH | LANEFLAG_PEAK_SEARCH;
        break;
    case 2020:
        flags = (flags | LANEFLAG_QRV_SEARCH) & ~LANEFLAG_PEAK_SEARCH;
        break;
    default:
        return;
    }
    finder->SetMode(flags);
}

// Gives the first mouse button of a window the handlers of a tool. In the image switch a case that
// returns has settled the button itself, while one that breaks reaches the empty action at the
// end. A tool unavailable for this kind or without data must therefore break, or the previous
// handlers would stay active.
void LaneControl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    // Picking a tool closes the options view, even when no window is given.
    if (m_kind != KIND_1D) ShowNormalView();
    if (!window) return;
    const short xid = window->XId();
    if (xid == LaneIds::PROFILE) {
        if (mode == LaneIds::MOUSE_EDIT_BASE) {
            if (LaneData* lanes = LaneAccess::GetLaneData(window->GetXData()))
                (void)lanes->GetLanes().SetLaneViewMode(0);
        } else if (mode == LaneIds::MOUSE_SEARCH_PEAK) {
            window->ChangeFirstMouse(
                XMouseAction(SV::Link::Make<&LaneControlBase::SearchPeakOnLaneWinDown>(
                                 static_cast<LaneControlBase*>(this)),
                             SV::Link(),
                             SV::Link::Make<&LaneControlBase::SearchPeakOnLaneWinMove>(
                                 static_cast<LaneControlBase*>(this))));
        }
        // Other tools leave the first button of a profile window as it is; the clearing at the end
        // applies to image windows only.
        return;
    }
    if (!ServesImage(xid)) return;
    // The id is recorded even if the mode turns out to have no handler here.
    window->SetMouseId(mode);
    // The handlers named through LaneControlBase are linked to an object pointer of that same
    // class; RingLaneDown belongs to LaneControl and is linked to this instead.
    LaneControlBase* base = this;
    auto set = [&](const SV::Link& down, const SV::Link& move) {
        window->ChangeFirstMouse(XMouseAction(down, SV::Link(), move));
    };
    const bool hasData = GetXData() != nullptr;
    switch (mode) {
    case 1257:
        if (m_kind == KIND_1D) break;
        set(SV::Link::Make<&LaneControlBase::SearchLaneWidthDown>(base),
            SV::Link::Make<&LaneControlBase::SearchLaneWidthMove>(base));
        return;
    case 1258:
        set(SV::Link::Make<&LaneControlBase::ManualLaneWidthDown>(base),
            SV::Link::Make<&LaneControlBase::NewLaneMove>(base));
        return;
    case 1906:
        // The 1D kind offers this tool on the grey image only.
        if (m_kind == KIND_1D && xid != LaneIds::GREY_IMAGE) break;
        SetBandMouse(window);
        return;
    case 2011:
    case 2012:
    case 2013:
    case 2017:
        if (m_kind == KIND_TLC) {
            // SetModeFlags needs a finder in the current data. Without data the button is freed
            // instead of drawing lanes under flags that were never set.
            if (!hasData) break;
            SetModeFlags(mode);
        }
        set(SV::Link::Make<&LaneControlBase::NewLaneDown>(base),
            SV::Link::Make<&LaneControlBase::NewLaneMove>(base));
        return;
    case 2014:
        // The 1D kind searches with the finder's flags as they stand, so it needs neither the data
        // check nor the flag change.
        if (m_kind != KIND_1D) {
            if (!hasData) break;
            SetModeFlags(mode);
        }
        set(SV::Link::Make<&LaneControlBase::SearchLaneDown>(base),
            SV::Link::Make<&LaneControlBase::SearchLaneMove>(base));
        return;
    case 2015:
        set(SV::Link::Make<&LaneControlBase::SearchPeakOnImageWinDown>(base),
            SV::Link::Make<&LaneControlBase::SearchPeakOnImageWinMove>(base));
        return;
    case 2018:
    case 2019:
    case 2020:
        if (m_kind == KIND_1D || !hasData) break;
        SetModeFlags(mode);
        set(SV::Link::Make<&LaneControlBase::SearchLaneDown>(base),
            SV::Link::Make<&LaneControlBase::SearchLaneMove>(base));
        return;
    case 2021:
        if (m_kind == KIND_1D) break;
        SetBandMouse(window);
        return;
    case 2022:
    case 2023:
        if (m_kind != KIND_CRY) break;
        set(SV::Link::Make<&LaneControl::RingLaneDown>(this),
            SV::Link::Make<&LaneControlBase::NewLaneMove>(base));
        return;
    case 2024: {
        XData* data = window->GetXData();
        XApp* app = GetApp();
        // This tool works through the editor, so the button is freed first, whether or not the
        // editor opens.
        window->ChangeFirstMouse(XMouseAction());
        // The editor is created only for the application's active document, and its image window
        // is brought up beforehand if another one is active.
        if (data && app && data == app->GetActiveData()) {
            if (app->GetActiveDocWin() != window) (void)data->ShowWindow(xid);
            CreateRenumberEditor(mode, data);
        }
        return;
    }
    default:
        break;
    }
    // Modes this control has no handler for leave the first button free,
    // so that a shared tool id never keeps another control's meaning.
    window->ChangeFirstMouse(XMouseAction());
}

// ------------------------------------------------------------ commands

SV::String LaneControl::NoBaselineHint(XData& data)
{
    const LaneData* lanes = LaneAccess::GetLaneData(&data);
    // Only the background from the baseline is missing without one.
    if (!lanes || lanes->GetBkgMode() != 1) return SV::String();
    int searched = 0, bare = 0;
    for (const LaneList::LanePtr& lane : lanes->GetLanes()) {
        if (!lane || !lane->IsSelected(-1)) continue;
        ++searched;
        for (const auto& profile : lane->GetProfileList())
            if (profile && !profile->HasBaseNodes()) {
                ++bare;
                // A lane with several bare profiles counts once, which keeps bare from exceeding
                // searched.
                break;
            }
    }
    if (bare == 0) return SV::String();
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d of %d lanes have no baseline: their bands' Bkg is 0. Search Baseline first.",
                  bare, searched);
    return SV::String(text);
}

// For most branches the result tells whether the number was handled, not whether the action
// succeeded: missing data or a missing application still gives 1. A 1D search or baseline deletion
// returns the outcome of its command, and unlisted numbers return what MenuSelect reports.
int32_t LaneControl::Command(int command)
{
    XApp* app = GetApp();
    XData* data = GetXData();
    // Sends a command number of the profile windows there for the current data.
    auto document = [&](int n) {
        if (app) (void)app->CmdToXId(LaneIds::PROFILE, n, 0, data);
        return 1;
    };
    switch (command) {
    case CMD_DELETE_LANES:
        return document(1002);
    case CMD_CHANGE_NAME:
        return document(1010);
    case CMD_SET_WIDTH:
        return document(1015);
    case CMD_FLIP:
        return document(1016);
    case CMD_EXPAND:
        return document(1017);
    case CMD_EDIT_PEAK:
        return document(1004);
    case CMD_DELETE_PEAKS:
        return document(1001);
    case CMD_IMAGE_OVERLAYS:
        if (data && app) (void)app->CmdToXId(data->GetMasterId(), 1, 0, data);
        return 1;
    case CMD_SEARCH_BASE:
    case CMD_DELETE_BASE:
    case CMD_SEARCH_PEAKS: {
        if (!data) return 1;
        std::unique_ptr<XCommand> run;
        if (command == CMD_SEARCH_BASE)
            run.reset(CreateBaseSearchCommand(*data));
        else if (command == CMD_DELETE_BASE)
            run.reset(CreateDeleteLaneBaseCommand(*data));
        else
            run.reset(PeakSearchCommand::Create(*data));
        // A factory may return no command; the number still counts as handled.
        if (!run) return 1;
        const bool done = run->Do();
        // The hint appears only after a band search that succeeded, since only then are there
        // results whose background it can explain.
        if (m_kind == KIND_TLC && command == CMD_SEARCH_PEAKS && done && app)
            if (const SV::String hint = NoBaselineHint(*data); hint.Len() > 0)
                app->SetStatusText(hint);
        return m_kind == KIND_1D ? int32_t(done) : 1;
    }
    case CMD_SHOW_PROFILES:
        if (app) (void)app->ShowDocData(LaneIds::PROFILE, data);
        return 1;
    default:
        break;
    }
    // The numbers 2018 to 2023 are tools for TLC and crystallography only; for 1D they go on to
    // MenuSelect. So do 2012, 2013 and 2017 for every kind, although ChangeMouse knows them as
    // modes.
    const bool mouse = command == 1257 || command == 1258 || (command >= 1901 && command <= 1907) ||
                       command == 2011 || (command >= 2014 && command <= 2016) || command == 2024 ||
                       (m_kind != KIND_1D && command >= 2018 && command <= 2023);
    if (mouse) {
        if (app) app->ChangeMouse(static_cast<unsigned short>(command));
        return 1;
    }
    return MenuSelect(static_cast<unsigned short>(command)) ? 1 : 0;
}

XParam LaneControl::ReceiveMessage(short sender, int message, XParam value, XData* data)
{
    // A message from the plate counts only if it names its data, whereas one from the direction
    // sender may come without and then applies to the current data.
    if (m_kind == KIND_TLC && message == 3 &&
        ((sender == LaneIds::TLC_PLATE && data) || sender == LaneIds::PLATE_DIRECTION)) {
        XData* target = data ? data : GetXData();
        if (const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(target)) {
            XApp* app = GetApp();
            const XParam plate = app ? app->MsgToXId(LaneIds::TLC_PLATE, -1,
                                                     LaneIds::MSG_HAS_RUN_DIRECTION, 0, target)
                                     : 0;
            // When the plate reports a run direction, both bits of 0x300 are cleared and the rest
            // of the mode is kept: 0x2318 becomes 0x2018. If neither bit is set, SetMode is not
            // called.
            if (plate != 0 && (finder->GetMode() & 0x300) != 0)
                finder->SetMode(finder->GetMode() & ~0x300);
            // The message counts as handled even if the mode did not change. Without a finder it
            // goes on to the base class.
            return 1;
        }
    }
    return LaneControlBase::ReceiveMessage(sender, message, value, data);
}
