/*
 * Shortcuts by which the module reaches the parts of an evaluation and the application. The part
 * lookups take a null evaluation and give null for it, and the message functions give 0 without an
 * application, so callers test the result and not the way to it. The module's own parts are
 * checked by a dynamic cast, so a part of another class also reads as missing.
 */
#include "modules/run-length/runlen_access.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/run-length/runlen_import.h"
#include "platform/sv/application.h"

namespace RunlenAccess {

LaneDocData* GetLaneDocData(const XData* data)
{
    // The 1D part hands out the LaneDocData itself.
    return data ? static_cast<LaneDocData*>(data->GetData(RunlenIds::PROFILE)) : nullptr;
}

LaneData* GetLaneData(const XData* data)
{
    // The conversion to the base class keeps a null pointer null.
    return GetLaneDocData(data);
}

RunlenDocData* GetDocData(const XData* data)
{
    return data ? dynamic_cast<RunlenDocData*>(data->GetDocData(RunlenIds::DOCUMENT)) : nullptr;
}

RunlenImportDocData* GetImportDocData(const XData* data)
{
    return data ? dynamic_cast<RunlenImportDocData*>(data->GetDocData(RunlenIds::IMPORT)) : nullptr;
}

bool TrailIsOn(const XData& data)
{
    // Both are needed: an active study and the evaluation's own GLP state.
    return data.GetStudyInfo().GetActiveStudy() && data.IsGlp();
}

SV::Window* AppWindow()
{
    return SV::Application::GetAppWindow();
}

XParam MsgToAll(short sender, int message, XParam param, XData* data)
{
    XApp* app = XApp::Get();
    return app ? app->MsgToAll(sender, message, param, data) : 0;
}

XParam MsgToXId(short target, short sender, int message, XParam param, XData* data)
{
    XApp* app = XApp::Get();
    return app ? app->MsgToXId(target, sender, message, param, data) : 0;
}

XParam CmdToXId(short target, int command, XParam param, XData* data)
{
    XApp* app = XApp::Get();
    return app ? app->CmdToXId(target, command, param, data) : 0;
}

} // namespace RunlenAccess
