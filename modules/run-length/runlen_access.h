#pragma once
// What every part of the run-length calibration module meets: the ids of
// the extensions and evaluation parts, the messages it sends and reads, and
// the evaluation's parts it works on (the lane data of the 1D profile
// document, its own document data and import data, the master image).

#include "framework/app/x_app_types.h"

#include <cstdint>

class LaneData;
class LaneDocData;
class RunlenDocData;
class RunlenImportDocData;
class XData;

namespace SV {
class Window;
}

namespace RunlenIds {
enum : short
{
    APP = 0,
    GREY_IMAGE = 10,
    MULTI_IMAGE = 16,
    EVENTS = 15,
    PROFILE = 20,
    DOCUMENT = 30,
    IMPORT = 31,
    CONTROL = 130,
};
// Messages of the document (sender 30).
enum : int
{
    MSG_UNIT_CHANGED = 2,
    MSG_DIRECTION_CHANGED = 5,
    MSG_STDS_CHANGED = 101,
    MSG_EQUATION_CHANGED = 104,
    MSG_METHOD_CHANGED = 105,
    MSG_PRECISION_CHANGED = 200,
    MSG_LANE_SELECTION = 1012,
    MSG_BAND_SELECTION = 1013,
};
// Messages of the framework's event sender (15).
enum : int
{
    MSG_IMPORT = 2018,
    MSG_DROP_IMPORT = 2019,
};
// Band flags of the run-length standards and their entry.
enum : int32_t
{
    BAND_STD = 0x10,
    BAND_RUNLENGTH = 0x20,
    BAND_ENTERED = 0x200,
    BAND_IMPORTED = 0x4000,
    BAND_SELECTED = 0x20000000,
};
// Lane flag of the copies of another evaluation's standard lanes.
constexpr int32_t LANE_IMPORTED = 0x400000;
// Flag of the first calibration while its standards come from an import.
constexpr uint32_t CALI_IMPORTED = 0x2000;
} // namespace RunlenIds

namespace RunlenAccess {
LaneDocData* GetLaneDocData(const XData* data);
LaneData* GetLaneData(const XData* data);
RunlenDocData* GetDocData(const XData* data);
RunlenImportDocData* GetImportDocData(const XData* data);
// The evaluation keeps a full audit trail (GxP state 0x7).
bool TrailIsOn(const XData& data);
SV::Window* AppWindow();
// Through the application; nothing without one. A null evaluation is the
// application's active one.
XParam MsgToAll(short sender, int message, XParam param, XData* data);
XParam MsgToXId(short target, short sender, int message, XParam param, XData* data);
XParam CmdToXId(short target, int command, XParam param, XData* data);
} // namespace RunlenAccess
