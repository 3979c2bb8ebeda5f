#pragma once
// LaneControlBase: what the three "Lane & Peak Determination" controls (1D,
// TLC, crystallography; lane_controls.h) share. The controls own no lane
// data: they act on the lane data of the active evaluation's 1D profile
// part (data 20). The base keeps the finder settings between the
// evaluation and the control's ini group, answers the framework messages,
// holds the mouse handlers that draw, search and widen lanes and search
// single bands (lane_mouse.cpp), paints the lanes over the image windows
// (lane_overlays.cpp) and starts the renumbering editor (lane_renumber.cpp).

#include "data1d/kvd1_510.h"
#include "framework/extension/x_control.h"
#include "overlay/core/overlay_event.h"
#include "overlay/lanes/line_lane_region.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseSearchInfo;
class Lane;
class Peak;
class RegionLabelFormat;
class TableData;
class LaneData;
class LaneDocData;
class LaneList;
class LanePanelInterface;
class LaneRenumberEditor;
class RenumberDialog;
class LaneSearchInfo;
class PeakSearchInfo;
class XMouse;
class XOutput;

namespace SV {
class Font;
class Window;
} // namespace SV

// The lane finder's flags word as the lane controls use it.
enum : int32_t
{
    LANEFLAG_BASE_SEARCH = 0x1,
    LANEFLAG_PEAK_SEARCH = 0x2,
    LANEFLAG_EXPAND_NEW = 0x4,
    LANEFLAG_SHOW_PROFILE = 0x8,
    LANEFLAG_SHOW_DRAG = 0x10,
    LANEFLAG_EXPAND_FOUND = 0x20,
    LANEFLAG_NEW_DIRECTION_MASK = 0xF00,
    LANEFLAG_NEW_ARBITRARY = 0x000,
    LANEFLAG_NEW_HORIZONTAL = 0x100,
    LANEFLAG_NEW_VERTICAL = 0x200,
    LANEFLAG_NEW_RUN_DIRECTION = 0x400,
    LANEFLAG_SEARCH_HORIZONTAL = 0x1000,
    LANEFLAG_SEARCH_VERTICAL = 0x2000,
    LANEFLAG_SEARCH_RUN_DIRECTION = 0x4000,
    LANEFLAG_SEARCH_DIRECTION_MASK = 0x7000,
    LANEFLAG_QRV_SEARCH = 0x8000,
    LANEFLAG_FIXED_COUNT = 0x10000,
};

// Extension, data and mouse-mode ids the lane controls meet.
namespace LaneIds {
enum : short
{
    GREY_IMAGE = 10,
    MULTI_IMAGE = 16,
    PROFILE = 20,
    QUANTITY = 21,
    PLATE_DIRECTION = 22,
    RUNLENGTH = 30,
    CONTROL = 120,
    TLC_PLATE = 122,
};
enum : unsigned short
{
    MOUSE_SELECT = 1901,
    MOUSE_SEARCH_LANE_WIDTH = 1257,
    MOUSE_EDIT_LANE_WIDTH = 1258,
    MOUSE_NEW_PEAK = 1906,
    MOUSE_EDIT_BASE = 1907,
    MOUSE_NEW_LANE = 2011,
    MOUSE_SEARCH_LANES = 2014,
    MOUSE_SEARCH_PEAK = 2015,
    MOUSE_NEW_LANE_PROFILE = 2017,
    MOUSE_SEARCH_LANES_TLC = 2018,
    MOUSE_SEARCH_LANES_PEAKS = 2019,
    MOUSE_SEARCH_LANES_QRV = 2020,
    MOUSE_NEW_BKG_REGION = 2021,
    MOUSE_NEW_RADIAL = 2022,
    MOUSE_NEW_RING = 2023,
    MOUSE_RENUMBER = 2024,
};
// Messages of the TLC plate control (122) the lane controls send.
enum : int
{
    MSG_RUN_DIRECTION = 1033, // value: two doubles to fill
    MSG_HAS_RUN_DIRECTION = 1021,
};
} // namespace LaneIds

// The evaluation's lane data and its finders; null or empty without them.
namespace LaneAccess {
LaneDocData* GetLaneDocData(const XData* data);
LaneData* GetLaneData(const XData* data);
std::shared_ptr<LaneSearchInfo> GetLaneFinder(const XData* data);
std::shared_ptr<BaseSearchInfo> GetBaseFinder(const XData* data);
std::shared_ptr<PeakSearchInfo> GetPeakFinder(const XData* data);
// Message to every extension about the evaluation; nothing without an application.
void MsgToAll(XData& data, short sender, int message, XParam value);
// The run direction the TLC plate control answers (message 1033 to 122);
// false, direction (0, 0), without an answer.
bool AskRunDirection(XData& data, double direction[2]);
} // namespace LaneAccess

class LaneControlBase : public XControl, public EventHdl
{
public:
    static constexpr short XID = LaneIds::CONTROL;
    static constexpr const char* GROUP = "Lane & Peak Determination";
    static constexpr const char* KEY_LANE = "LaneFinder";
    static constexpr const char* KEY_BASE = "BaseFinder";
    static constexpr const char* KEY_PEAK = "PeakFinder";
    // The lane data's draw flags the messages read.
    enum : int32_t
    {
        DRAW_LANE_BORDER = 0x10000,
        DRAW_LANE_MIDDLE = 0x20000,
        DRAW_PEAK_POSITION = 0x40000,
        DRAW_PEAK_BOUND = 0x80000,
    };
    // Pen modes of the lanes on the image.
    enum : short
    {
        PEN_SCREEN = 43,
        PEN_PRINT = 18,
    };
    // The overlay type whose client the control is on the master image.
    static constexpr uint16_t OVERLAY_TYPE = 1011;

    LaneControlBase(const DynamicLibrary& library, const char* moduleFile, const char* name,
                    unsigned short offset);
    ~LaneControlBase() override;

    short XId() const override { return XID; }
    void NewDoc() override;
    void DestroyControl() override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;

    // Bring every panel up to date with the current evaluation.
    virtual void UpdatePanels() = 0;
    // Repaint the profile preview of the lane panel.
    virtual void UpdateLaneView() {}

    // The ini keys into the evaluation's finders, then the panels.
    void ReadFinders(XData& data);
    // A new evaluation's finders before the ini keys are read over them:
    // values that find the lanes and bands of a common image, where the
    // finders' own defaults (a lane of one pixel, every noise hump a band)
    // find nothing or too much. Stored settings still win.
    virtual void SetStartingFinders(XData& data) { (void)data; }
    // The evaluation's finder texts into the ini keys.
    void WriteFinders(const XData& data);

    // The 1D document's band handlers on the window's first button.
    void SetBandMouse(XDocWin* window);

    // --- mouse handlers (lane_mouse.cpp) ----------------------------------
    int32_t NewLaneDown(XMouse* mouse);
    int32_t NewLaneMove(XMouse* mouse);
    int32_t SearchLaneDown(XMouse* mouse);
    int32_t SearchLaneMove(XMouse* mouse);
    int32_t SearchLaneWidthDown(XMouse* mouse);
    int32_t SearchLaneWidthMove(XMouse* mouse);
    int32_t ManualLaneWidthDown(XMouse* mouse);
    int32_t SearchPeakOnImageWinDown(XMouse* mouse);
    int32_t SearchPeakOnImageWinMove(XMouse* mouse);
    int32_t SearchPeakOnLaneWinDown(XMouse* mouse);
    int32_t SearchPeakOnLaneWinMove(XMouse* mouse);
    // The region of a new lane from the press to the current point (raw),
    // by the finder's new-lane direction; ok false for a direction code
    // that is none of the four.
    static LineLaneRegion NewLaneRegion(const LaneSearchInfo& finder, XData& data,
                                        const XOutput& output, const SV::T_POINT<int32_t>& press,
                                        const SV::T_POINT<int32_t>& current, bool& ok);
    // The raw rectangle of the evaluation's image; empty without one.
    static SV::T_RECTANGLE<int32_t> RawImageRect(const XData* data);

    // --- the lanes over the image (lane_overlays.cpp) ---------------------
    void OverlayImage(XOutput& output, LaneDocData* data);
    void DrawImageLane(short lane, XOutput& output, LaneDocData* data);
    // Lanes of the list's range (all without one), bands and labels.
    static void DrawImageLanes(XOutput& output, LaneDocData* data, short penMode,
                               const std::vector<short>* lanes);
    // The lanes' range of a lane index list: one index a gives a to a + 1,
    // two a to b, none or any other count all lanes; clipped to the lanes.
    static void LaneRange(const std::vector<short>* lanes, short count, short& first, short& last);
    static void GetImageOverlayRawBound(LaneDocData* data, SV::T_RECTANGLE<int32_t>* rect);
    // One band's label by the band label format, when its anchor is visible.
    static void DrawBandLabel(XOutput& output, LaneDocData& data, const RegionLabelFormat& format,
                              const TableData& report, const Lane& lane, LaneIndex index,
                              short channel, PeakIndex bandIndex, const Peak& band,
                              const SV::Font& font, int32_t height, bool vertical,
                              const SV::T_RECTANGLE<int32_t>& visible);
    // The band label font (and its raw height) made smaller where the
    // labels would not fit beside their lanes (lane_overlays.cpp).
    static void FitBandLabels(XOutput& output, LaneDocData& data, const RegionLabelFormat& format,
                              int channel, SV::Font& font, int32_t& height);

    // --- renumbering (lane_renumber.cpp) ------------------------------------
    void CreateRenumberEditor(unsigned short mode, XData* data);
    // The running editor (it owns itself); null without one.
    LaneRenumberEditor* GetRenumberEditor() const { return m_renumber; }
    void EndRenumberEditor();
    // Keeps the dialog of an ended editor until the next one ends.
    void RetireRenumberDialog(std::unique_ptr<RenumberDialog> dialog);

    LanePanelInterface* GetLanePanel() const { return m_lanePanel; }
    void SetLanePanel(LanePanelInterface* panel) { m_lanePanel = panel; }
    // The data the framework last activated for the control.
    XData* GetCurrentData() const { return GetXData(); }

    // Answers 0 to every event of the lane control's overlay type.
    int32_t OverlayEventHandler2(OverlayEvent*) { return 0; }
    EventLink GetOverlayEventHandler()
    {
        return EventLink(this, &LaneControlBase::OverlayEventHandler2);
    }

protected:
    // Sender 22 message 8: the plate's run direction into the lane finder.
    void UpdateRunDirection(XData* data);
    void Invalidate(XData* data);

    LanePanelInterface* m_lanePanel = nullptr;
    LaneRenumberEditor* m_renumber = nullptr;
    std::unique_ptr<RenumberDialog> m_retiredDialog;
};
