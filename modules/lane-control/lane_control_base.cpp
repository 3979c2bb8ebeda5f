/*
 * Connects the framework to the lane data of an evaluation: it finds that data and its finders,
 * carries finder settings to and from the stored keys, and turns messages into repaints and panel
 * updates. The LaneAccess functions start from the evaluation's 1D profile data and pass null on,
 * so a missing part ends in an empty result. For a new evaluation InitData sets starting values
 * and then reads the stored ones over them. After that ReceiveMessage drives the control, reacting
 * among others to the messages the lane commands send.
 */
#include "modules/lane-control/lane_control_base.h"

#include "base/geometry/d_point.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_renumber.h"

namespace LaneAccess {

LaneDocData* GetLaneDocData(const XData* data)
{
    // The 1D part hands out the LaneDocData itself.
    return data ? static_cast<LaneDocData*>(data->GetData(LaneIds::PROFILE)) : nullptr;
}

LaneData* GetLaneData(const XData* data)
{
    // The implicit conversion to the base class keeps null as null, so the finder functions need
    // just one check.
    return GetLaneDocData(data);
}

std::shared_ptr<LaneSearchInfo> GetLaneFinder(const XData* data)
{
    const LaneData* lanes = GetLaneData(data);
    return lanes ? lanes->GetLaneSearchInfo() : nullptr;
}

std::shared_ptr<BaseSearchInfo> GetBaseFinder(const XData* data)
{
    const LaneData* lanes = GetLaneData(data);
    return lanes ? lanes->GetBaseSearchInfo() : nullptr;
}

std::shared_ptr<PeakSearchInfo> GetPeakFinder(const XData* data)
{
    const LaneData* lanes = GetLaneData(data);
    return lanes ? lanes->GetPeakSearchInfo() : nullptr;
}

void MsgToAll(XData& data, short sender, int message, XParam value)
{
    if (XApp* app = data.GetApp()) (void)app->MsgToAll(sender, message, value, &data);
}

// The array's address travels as the message value and the receiver writes both doubles in place,
// so the array must outlive the call. Zeros are set first, which gives callers defined values
// without an answer. True only says that somebody answered; a caller that needs a usable direction
// must still test for (0, 0).
bool AskRunDirection(XData& data, double direction[2])
{
    direction[0] = direction[1] = 0.0;
    XApp* app = data.GetApp();
    if (!app) return false;
    return app->MsgToXId(LaneIds::TLC_PLATE, LaneIds::PROFILE, LaneIds::MSG_RUN_DIRECTION,
                         reinterpret_cast<XParam>(direction), &data) != 0;
}

} // namespace LaneAccess

LaneControlBase::LaneControlBase(const DynamicLibrary& library, const char* moduleFile,
                                 const char* name, unsigned short offset)
    : XControl(library, moduleFile, name, offset)
{
}

// Defined here and not in the header, because destroying the retired dialog needs its complete
// type and the header only declares it.
LaneControlBase::~LaneControlBase()
{
    m_retiredDialog.reset();
}

void LaneControlBase::NewDoc()
{
    if (XApp* app = GetApp()) (void)app->NewDoc(LaneIds::PROFILE, nullptr, nullptr);
}

void LaneControlBase::DestroyControl()
{
    XControl::DestroyControl();
    // The panel is not owned here. It is cleared after the base class has torn the control down,
    // so the pointer stays usable during that step and nothing reaches the panel later.
    m_lanePanel = nullptr;
}

void LaneControlBase::InitData(XData& data, INITDATA_ACCESS access)
{
    XAppExtension::InitData(data, access);
    if (OverlayOutputView* master = d1image::MasterView(&data)) {
        // Re-registering keeps one client: the manager replaces the link of a known type.
        master->GetOverlayManager().AddClient(OVERLAY_TYPE, GetOverlayEventHandler());
    }
    // The order matters: starting values set after the read would overwrite the user's stored
    // settings. For any other access the finders are left as they are here.
    if (access == INITDATA_NEW) {
        SetStartingFinders(data);
        ReadFinders(data);
    }
}

void LaneControlBase::CtlLoadConfig(XData& data)
{
    // The 1D part's settings are loaded before the current data are activated, so the activation
    // works with the loaded values.
    if (XApp* app = GetApp()) app->LoadConfig(LaneIds::PROFILE, data, XID);
    ActivateData(GetXData());
    XControl::CtlLoadConfig(data);
}

void LaneControlBase::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(LaneIds::PROFILE, data, XID);
    XControl::CtlSaveConfig(data);
}

void LaneControlBase::ReadFinders(XData& data)
{
    // Each finder is handled alone, so a missing one does not stop the others. Its current text is
    // the fallback for a key that is not stored, which lets the starting values survive.
    if (const std::shared_ptr<LaneSearchInfo> lane = LaneAccess::GetLaneFinder(&data))
        lane->SetParameter(ReadKey(SV::String(KEY_LANE), lane->GetParameter()), true);
    if (const std::shared_ptr<BaseSearchInfo> base = LaneAccess::GetBaseFinder(&data))
        base->SetParameter(ReadKey(SV::String(KEY_BASE), base->GetParameter()), true);
    if (const std::shared_ptr<PeakSearchInfo> peak = LaneAccess::GetPeakFinder(&data))
        peak->SetParameter(ReadKey(SV::String(KEY_PEAK), peak->GetParameter()), true);
    UpdatePanels();
}

// The counterpart of ReadFinders with the same three keys; a finder that is missing leaves its key
// unwritten.
void LaneControlBase::WriteFinders(const XData& data)
{
    if (const std::shared_ptr<LaneSearchInfo> lane = LaneAccess::GetLaneFinder(&data))
        WriteKey(SV::String(KEY_LANE), lane->GetParameter());
    if (const std::shared_ptr<BaseSearchInfo> base = LaneAccess::GetBaseFinder(&data))
        WriteKey(SV::String(KEY_BASE), base->GetParameter());
    if (const std::shared_ptr<PeakSearchInfo> peak = LaneAccess::GetPeakFinder(&data))
        WriteKey(SV::String(KEY_PEAK), peak->GetParameter());
}

void LaneControlBase::SetBandMouse(XDocWin* window)
{
    XApp* app = GetApp();
    // The profile document must exist before it is cast and linked below; without it the window
    // keeps its present mouse action.
    if (!window || !app || !app->XDocAtXId(LaneIds::PROFILE)) return;
    // The 1D profile document sets bands by hand on the image with its own
    // handlers (extension 20 is the profile document).
    auto* document = static_cast<LaneDoc*>(app->XDocAtXId(LaneIds::PROFILE));
    window->ChangeFirstMouse(XMouseAction(LINK(document, LaneDoc, BandLeft),
                                          LINK(document, LaneDoc, BandRight),
                                          LINK(document, LaneDoc, BandMove)));
}

void LaneControlBase::Invalidate(XData* data)
{
    // Repaints the master image's window. Null is accepted, so ReceiveMessage can call this
    // without testing its data.
    if (data) data->InvalidateWindow(data->GetMasterId());
}

void LaneControlBase::UpdateRunDirection(XData* data)
{
    if (!data) return;
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    if (!finder) return;
    double direction[2];
    // Without an answer both the direction and the mode stay unchanged.
    if (!LaneAccess::AskRunDirection(*data, direction)) return;
    const DPoint vector(direction[0], direction[1]);
    finder->SetRunDirection(vector);
    const int32_t flags = finder->GetMode();
    const DIRECTION code = Direction(vector, 2);
    // Codes 1 and 2 select the horizontal search, all others the vertical one. Each mask clears
    // the two competing direction bits and leaves the rest alone: flags 0x4003 become 0x1003 here
    // or 0x2003 in the other branch, with the baseline and band search bits 0x3 kept.
    if (code == 1 || code == 2)
        finder->SetMode((flags & ~0x6000) | LANEFLAG_SEARCH_HORIZONTAL);
    else
        finder->SetMode((flags & ~0x5000) | LANEFLAG_SEARCH_VERTICAL);
}

// Sorts by sender first, since the same message number can mean different things from different
// senders. In most branches 1 says the message was handled and 0 that it was not.
XParam LaneControlBase::ReceiveMessage(short sender, int message, XParam value, XData* data)
{
    LaneDocData* lanes = LaneAccess::GetLaneDocData(data);
    // Some messages repaint only when the evaluation really has a document for its master image.
    const bool hasMaster = data && data->GetDocData(data->GetMasterId()) != nullptr;
    switch (sender) {
    case LaneIds::GREY_IMAGE:
    case LaneIds::MULTI_IMAGE:
        if (message == 2) {
            UpdatePanels();
            return 1;
        }
        if (message == 11) {
            // The value is the address of a rectangle to fill; zero means there is none, and the
            // message still counts as handled.
            if (value)
                GetImageOverlayRawBound(lanes, reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(value));
            return 1;
        }
        return message == 1002 ? 1 : 0;
    case LaneIds::PROFILE:
        switch (message) {
        case 3:
            Invalidate(data);
            return 1;
        case 5:
            // Only the low 16 bits select the case, so a value of 0x30005 is treated as 5.
            // Unlisted codes are answered with 1 without any action.
            switch (int(value & 0xFFFF)) {
            case 2:
            case 4:
            case 6:
                UpdatePanels();
                break;
            case 5:
                Invalidate(data);
                UpdatePanels();
                break;
            default:
                break;
            }
            return 1;
        case 1000:
            // New lanes must not stay invisible: if both line bits (together 0x30000) are off, the
            // border is switched on. Flags 0x40000 thus become 0x50000, while a lane drawn with
            // only its middle line keeps that setting.
            if (lanes && (static_cast<LaneData*>(lanes)->GetFlags() &
                          (DRAW_LANE_BORDER | DRAW_LANE_MIDDLE)) == 0)
                static_cast<LaneData*>(lanes)->SetFlags(DRAW_LANE_BORDER, true);
            Invalidate(data);
            UpdatePanels();
            return 1;
        case 1001:
        // ChangeLaneCommand sends this after each install, so undo and redo refresh image and
        // panels through this one case.
        case 1002:
        case 1003:
        case 1004:
            Invalidate(data);
            UpdatePanels();
            return 1;
        case 1005:
            if (value == 4 && data) {
                Invalidate(data);
                data->InvalidateWindow(LaneIds::PROFILE);
            }
            return 1;
        case 1012:
            if (hasMaster && value != 0) Invalidate(data);
            UpdatePanels();
            return 1;
        case 1013:
            // Unlike message 1012, this one repaints whatever the value is and also refreshes the
            // lane preview.
            UpdatePanels();
            if (hasMaster) Invalidate(data);
            UpdateLaneView();
            return 1;
        case 1014:
        case 1015:
        // The baseline commands send 1016 right after an install, whose message 1002 already
        // repainted the image, so updating the panels is enough here.
        case 1016:
        case 1017:
        case 1018:
        case 1019:
            UpdatePanels();
            return 1;
        case 1020:
            return 1;
        default:
            return 0;
        }
    case LaneIds::QUANTITY:
        if (message == 2 || message == 100) {
            UpdatePanels();
            return 1;
        }
        if (message == 101) {
            if (hasMaster) Invalidate(data);
            UpdatePanels();
            return 1;
        }
        return 0;
    case LaneIds::PLATE_DIRECTION:
        // Only message 8 changes the finder, but everything from this sender is answered with 1.
        if (message == 8) UpdateRunDirection(data);
        return 1;
    case LaneIds::RUNLENGTH:
        switch (message) {
        case 2:
        case 100:
        case 101:
        case 1000:
        case 1002:
            Invalidate(data);
            return 1;
        case 1012:
        case 1013:
            if (hasMaster && value != 0) Invalidate(data);
            UpdatePanels();
            return 1;
        default:
            return 0;
        }
    default:
        if (message == 3) {
            Invalidate(data);
            return 1;
        }
        // The panels follow lane changes reported by other senders too, yet the answer stays 0.
        if (message == 1002) UpdatePanels();
        return 0;
    }
}
