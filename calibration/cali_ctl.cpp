// The calibration control and the equation commands.
#include "calibration/cali_ctl.h"

#include "base/audit_trail_info.h"
#include "base/c_number.h"
#include "base/persist/text_loader.h"
#include "calcurves/equation_pool.h"
#include "calibration/cali_ctl_panels.h"
#include "calibration/cali_graph_data.h"
#include "calibration/dlg_std_method.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sound.h"

#include <filesystem>

namespace {

// The key of the equation name in older settings, and of the standard list.
const char* const kOldEquationKey = "Equation";
const char* const kOldStdListKey = "StdList";

// The keys the parameters' own items are written under.
const char* const kMethodKey = "StdParameter.MethodName";
// LoadConfig looks up by these keys what SaveConfig writes through the parameters' Accept, so a
// changed string here loses the selection of existing settings.
const char* const kStdListKey = "StdParameter.StdList";
const char* const kEquationIdKey = "EquationParameter.EquationId";

} // namespace

// The calibration id goes out as the sender; CaliCtl::ReceiveMessage compares it with its own
// m_caliId. Without an application nothing is sent.
void SendCalibrationMessage(short calibrationId, int message, XData* data)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(calibrationId, message, 0, data);
}

// --- CaliCtl -------------------------------------------------------------------

CaliCtl::CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                 unsigned short resourceOffset)
    : XControl(library, moduleFile, name, resourceOffset)
{
}

CaliCtl::~CaliCtl() = default;

// A folder set by the module goes before the application's configuration folder. The result is
// empty when neither exists, and LoadMethodList then skips the reading.
SV::String CaliCtl::GetMethodFilePath() const
{
    XApp* app = XApp::Get();
    const SV::String folder = !m_configFolder.IsEmpty() ? m_configFolder
                              : app                     ? app->GetConfigPath()
                                                        : SV::String();
    // Without a configuration folder there is no file (never one relative
    // to the working folder).
    if (folder.IsEmpty()) return SV::String();
    return SV::String(
        (std::filesystem::path(folder.StdString()) / m_fileName.StdString()).string().c_str());
}

// Reads into the existing m_methods, so a missing file leaves the methods the module supplied as
// they are. CmdEditStdList calls this again after its dialog.
void CaliCtl::LoadMethodList()
{
    // The shipped standard methods are put into the configuration folder
    // before the first read: the documents that also copy them are made
    // only after their study's controls, which read their lists at once.
    if (m_configFolder.IsEmpty() && !m_fileName.IsEmpty())
        if (XApp* app = XApp::Get(); app && !app->GetConfigPath().IsEmpty())
            (void)app->CheckConfigFile(m_fileName);
    const SV::String path = GetMethodFilePath();
    if (!path.IsEmpty() && std::filesystem::exists(path.StdString())) {
        TLoader reader(path.GetStr(), TLOADER_READ);
        const XERROR error = reader.Read(&m_methods);
        // A read error and damage that the reader got over are told alike. The path is compared,
        // so loading the same file again stays silent while a different file can still warn.
        if ((error != XERR_NONE || reader.WasDamaged()) && !(path == m_damageTold)) {
            // Noted before the modal box runs, so a further load of this path while the box is
            // open does not open a second one.
            m_damageTold = path;
            SV::String text("The standard methods file\n");
            text += path;
            text += SV::String("\nis damaged: its methods and standard lists are taken only up to "
                               "the damage. Check them, or edit and save them again.");
            text.ConvertLineEnd();
            XApp* app = XApp::Get();
            SV::WarningBox box(app ? app->GetAppWin() : nullptr, SV::WB_OK, text);
            (void)box.Execute();
        }
    }
    // This happens with or without a file, so a selection made before the load is lost and callers
    // have to select again.
    m_methods.SetCurrentIndex(0);
}

// GetData returns an untyped pointer. The cast holds only while m_caliId names a document whose
// data is a CaliGraphData. The result is null without an evaluation, so callers check it.
CaliGraphData* CaliCtl::GetCaliGraphData(XData* data) const
{
    XData* d = data ? data : GetXData();
    return d ? static_cast<CaliGraphData*>(d->GetData(m_caliId)) : nullptr;
}

// Works in two steps. A new evaluation first takes names, unit, digits and equation from the
// current method. Then, for each kind of access, the standard values are fetched again from the
// method list by the stored names. How far stored names may be replaced depends on whether the
// calibration already has standards.
void CaliCtl::InitData(XData& data, INITDATA_ACCESS access)
{
    XAppExtension::InitData(data, access);
    CaliGraphData* cali = GetCaliGraphData(&data);
    const auto c = cali ? cali->GetCalibration(0) : nullptr;
    if (!c) return;
    StdParam std = c->GetStdParam();
    EquationParam equation = c->GetEquationParam();
    // With a method but no current standard list, only the method name is taken here; the equation
    // is then checked against the method further down.
    if (access == INITDATA_NEW) {
        if (const CaliStdMethod* method = m_methods.GetCurrentStdMethod()) {
            std.SetMethodName(method->GetName());
            if (const CaliStdValueList* list = method->GetCurrentStdValueList()) {
                std.SetStdName(list->GetName());
                std.SetUnit(list->GetUnit());
                std.SetDigits(list->GetDigits());
                equation.SetEquationId(method->GetEquationId());
                cali->SetXAxis(method->GetStdAxis(), list->GetUnit(), 0, 1.0);
            }
        } else {
            std.SetMethodName(SV::String());
            std.SetStdName(SV::String());
            std.SetUnit(SV::String());
            std.SetDigits(0);
        }
        c->SetStdParam(std);
        c->SetEquationParam(equation);
    }
    // Read back so that the second step starts from what the calibration now holds, whether or not
    // the first step ran.
    std = c->GetStdParam();
    equation = c->GetEquationParam();
    // Without standards there is no curve to protect, so a method name the list does not know may
    // be replaced by the current method, along with its equation and standard list name.
    if (c->GetStdCount() == 0) {
        short index = m_methods.GetIndexByName(std.GetMethodName());
        if (index < 0) {
            index = m_methods.GetCurrentIndex();
            if (const CaliStdMethod* method = m_methods.GetCurrentStdMethod()) {
                std.SetMethodName(method->GetName());
                equation.SetEquationId(method->GetEquationId());
                if (const CaliStdValueList* list = method->GetCurrentStdValueList())
                    std.SetStdName(list->GetName());
            }
        }
        // With an empty method list the current index taken above can be negative as well, so the
        // range is checked before indexing.
        if (index >= 0 && index < m_methods.GetCount()) {
            const CaliStdMethod& method = m_methods[index];
            if (const CaliStdValueList* list = method.GetStdValueListByName(std.GetStdName())) {
                c->SetStdInfoList(*list);
                cali->SetStdInfoListIndex(unsigned(list->GetCurrentIndex()));
            }
            // An equation that the method does not offer gives way to the method's own. This is
            // done only while there are no standards, so an existing calibration keeps its
            // equation.
            if (!method.HasEquation(equation.GetEquationId()))
                equation.SetEquationId(method.GetEquationId());
        }
    } else if (const CaliStdMethod* method = m_methods.GetMethodByName(std.GetMethodName())) {
        if (const CaliStdValueList* list = method->GetStdValueListByName(std.GetStdName())) {
            c->SetStdInfoList(*list);
            cali->SetStdInfoListIndex(unsigned(list->GetCurrentIndex()));
        }
    }
    c->SetStdParam(std);
    c->SetEquationParam(equation);
}

// Both selection handlers of PanelCaliStd end here, after they have set the current method or
// list. The method list is the source and the calibration the target, so the selection must be
// made before the call.
void SetCalibrationParameterToData(CaliGraphData* data, short calibrationId,
                                   const CaliStdMethodList& list)
{
    const CaliStdMethod* method = list.GetCurrentStdMethod();
    const CaliStdValueList* stdList = list.GetCurrentStdValueList();
    const auto c = data ? data->GetCalibration(0) : nullptr;
    if (!c) return;
    // The messages need the evaluation that owns this graph, and only the graph is given, so it is
    // found by comparing pointers. If none matches, null is sent, and CaliCtl::ReceiveMessage
    // refreshes nothing for null.
    XData* evaluation = nullptr;
    if (XApp* app = XApp::Get())
        for (XData* d : app->GetXDataList())
            if (d->GetData(calibrationId) == static_cast<void*>(data)) evaluation = d;
    StdParam std = c->GetStdParam();
    if (method) {
        std.SetMethodName(method->GetName());
        if (stdList) {
            std.SetStdName(stdList->GetName());
            std.SetUnit(stdList->GetUnit());
            std.SetDigits(stdList->GetDigits());
            c->SetStdInfoList(*stdList);
            data->SetStdInfoListIndex(unsigned(stdList->GetCurrentIndex()));
            data->SetXAxis(method->GetStdAxis(), stdList->GetUnit(), 0, 1.0);
            data->SetXUnit(stdList->GetUnit(), 0, 1.0);
        } else {
            // No current list, as after picking "user defined": just the list name is emptied.
            // Unit, digits and X axis stay, because the standards already set may still use them.
            std.SetStdName(SV::String());
        }
        // The user's equation is kept when the new method offers it too. Otherwise the method's
        // equation replaces it and the equation message goes out ahead of the one for the standard
        // parameter.
        if (!method->HasEquation(c->GetEquationParam().GetEquationId())) {
            EquationParam equation = c->GetEquationParam();
            equation.SetEquationId(method->GetEquationId());
            c->SetEquationParam(equation);
            SendCalibrationMessage(calibrationId, CaliCtl::MSG_EQUATION_CHANGED, evaluation);
        }
    } else {
        // Without a method the names, the unit and the axis are emptied, but not the standard
        // values; SelectMethodHdl empties those itself before calling.
        std.SetMethodName(SV::String());
        std.SetStdName(SV::String());
        std.SetUnit(SV::String());
        std.SetDigits(0);
        data->SetXAxis(SV::String(), SV::String(), 0, 1.0);
        data->SetXUnit(SV::String(), 0, 1.0);
    }
    // Must be stored before the message, because the receiving control refills its value box from
    // the names in this parameter.
    c->SetStdParam(std);
    SendCalibrationMessage(calibrationId, CaliCtl::MSG_STD_PARAMETER_CHANGED, evaluation);
}

// The mouse tool box is preferred and the application's tool box stands in for it. The result is
// null without an application or when it has neither, so callers test it.
XToolBox* CaliCtl::MainToolBox() const
{
    XApp* app = XApp::Get();
    if (!app) return nullptr;
    return app->GetMouseToolBox() ? app->GetMouseToolBox() : app->GetAppToolBox();
}

// The standards panel goes first: it sets the current method in the shared method list, and the
// equation panel fills its box from that method.
void CaliCtl::ActivateData(XData* data)
{
    XControl::ActivateData(data);
    if (m_stdPanel) m_stdPanel->ActivateData(data);
    if (XToolBox* box = MainToolBox()) {
        box->EnableItem(CMD_ASSIGN_STD, m_stdPanel && data);
        box->EnableItem(CMD_ASSIGN_STD_LIST, m_stdPanel && data);
    }
    if (m_equationPanel) m_equationPanel->ActivateData(data);
}

void CaliCtl::CheckMouseMenu()
{
    XToolBox* box = MainToolBox();
    if (!box) return;
    if (!m_stdPanel) {
        // A checked assign tool means the mouse is still in that mode. Without the standards panel
        // there are no values to assign, so the mouse goes back to its default.
        if (box->IsItemChecked(CMD_ASSIGN_STD) || box->IsItemChecked(CMD_ASSIGN_STD_LIST))
            if (XApp* app = XApp::Get()) app->ChangeMouse(DEFAULT_MOUSE);
        box->EnableItem(CMD_ASSIGN_STD, false);
        box->EnableItem(CMD_ASSIGN_STD_LIST, false);
    } else {
        box->EnableItem(CMD_ASSIGN_STD, true);
        box->EnableItem(CMD_ASSIGN_STD_LIST, true);
    }
}

// Changes only the control's method list, not the evaluation. InitData with INITDATA_NEW or
// SetCalibrationParameterToData carries the selection on into a calibration. An id of -1 addresses
// every extension.
void CaliCtl::LoadConfig(XData&, short id)
{
    if (id != -1 && id != XId()) return;
    const SV::String methodName = ReadKey(SV::String(kMethodKey), SV::String());
    // A name that is unknown or empty in the settings keeps the method that is already current.
    if (m_methods.GetIndexByName(methodName) >= 0) m_methods.SetCurrentStdMethod(methodName);
    CaliStdMethod* method = m_methods.GetCurrentStdMethod();
    if (!method) return;
    // The standard list and the equation are written under the parameters'
    // own keys; settings of older versions name them "StdList" and
    // "Equation" (a name).
    SV::String listName = ReadKey(SV::String(kStdListKey), SV::String());
    if (listName.IsEmpty()) listName = ReadKey(SV::String(kOldStdListKey), SV::String());
    if (method->GetIndexByName(listName) >= 0) method->SetCurrentStdValueList(listName);
    const SV::String id_ = ReadKey(SV::String(kEquationIdKey), SV::String());
    double equationId = 0;
    // The range is tested while the number is still a double, because converting one that does not
    // fit into short is undefined. Text that is missing, not a number or out of range leads to the
    // old name key, whose default is the method's present equation, so without either key nothing
    // changes.
    if (!id_.IsEmpty() && CNumber::ScanDouble(id_.GetStr(), equationId) && equationId >= 0 &&
        equationId <= EquationPool::EQUATION_LAST)
        method->SetEquationId(short(equationId));
    else
        method->SetEquationByName(ReadKey(SV::String(kOldEquationKey), method->GetEquationName()));
}

void CaliCtl::SaveConfig(const XData& data, short id)
{
    if (id != -1 && id != XId()) return;
    // The const is cast away just because GetCaliGraphData takes a plain pointer; the data is only
    // read here.
    CaliGraphData* cali = GetCaliGraphData(const_cast<XData*>(&data));
    const auto c = cali ? cali->GetCalibration(0) : nullptr;
    if (!c) return;
    ParameterWriteConfig writer(this, SV::String());
    c->GetStdParam().Accept(writer);
    c->GetEquationParam().Accept(writer);
}

// The order matters: InitData puts in the method's defaults, the settings for the calibration
// document are loaded after them, and the panels are activated last so that they show the outcome
// of both.
void CaliCtl::CtlLoadConfig(XData& data)
{
    InitData(data, INITDATA_NEW);
    if (XApp* app = XApp::Get()) app->LoadConfig(m_caliId, data, XId());
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

// Passes its own id so that the check at the top of SaveConfig lets the call through, then has the
// application save for the calibration document's id.
void CaliCtl::CtlSaveConfig(const XData& data)
{
    SaveConfig(data, XId());
    if (XApp* app = XApp::Get()) app->SaveConfig(m_caliId, data, XId());
    XControl::CtlSaveConfig(data);
}

void CaliCtl::CreateControl()
{
    // The panels load their resources while they are constructed, so the module's resource manager
    // has to be in place until both exist. The previous one is put back afterwards for the rest of
    // the program.
    SV::ResMgr* previous = SetResManager();
    m_stdPanel = new PanelCaliStd(this, MakeResId(RID_STD_PANEL));
    AppendCtlPanel(m_stdPanel);
    AddSeparator(m_stdPanel);
    m_equationPanel = new PanelCaliEquation(this, MakeResId(RID_EQUATION_PANEL));
    AppendCtlPanel(m_equationPanel);
    SV::Resource::SetResManager(previous);
}

// The pointers are cleared before the base class takes the control down. Methods called after that
// find null and do nothing instead of reaching a panel that is gone.
void CaliCtl::DestroyControl()
{
    m_stdPanel = nullptr;
    m_equationPanel = nullptr;
    XControl::DestroyControl();
}

// Returns 1 for a command handled here and 0 for an unknown one.
int32_t CaliCtl::Command(int id)
{
    switch (id) {
    case CMD_ASSIGN_STD:
    case CMD_ASSIGN_STD_LIST:
    case CMD_ENTER_STD:
        // The command ids double as mouse mode numbers: 4101, 4102 and 4103 are passed on
        // unchanged and fit into unsigned short.
        if (XApp* app = XApp::Get()) app->ChangeMouse(static_cast<unsigned short>(id));
        return 1;
    case CMD_EDIT_STD_LIST:
        CmdEditStdList();
        return 1;
    case CMD_DELETE_STDS:
        CmdToXId(m_caliId, 1, 0, nullptr);
        return 1;
    case CMD_SHOW_DOCUMENT:
        if (XApp* app = XApp::Get()) app->ShowDocData(m_caliId, GetXData());
        return 1;
    default:
        return 0;
    }
}

XParam CaliCtl::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    // Messages about another evaluation, or with null data, leave the panels alone. The base class
    // still receives every message.
    if (from == m_caliId && data && data == GetXData()) {
        if (msg == MSG_STDS_CLEARED || msg == MSG_STD_PARAMETER_CHANGED) InvalidateValueBox();
        if (msg == MSG_STDS_CLEARED || msg == MSG_EQUATION_CHANGED ||
            msg == MSG_STD_PARAMETER_CHANGED)
            InvalidateCaliView();
    }
    return XControl::ReceiveMessage(from, msg, param, data);
}

bool CaliCtl::GetNextValue(double& value)
{
    if (m_stdPanel && m_stdPanel->GetNextValue(value)) return true;
    SV::Sound::Beep();
    return false;
}

// Without a panel both arguments stay untouched. With a panel but no calibration, values comes
// back empty and current is unchanged.
bool CaliCtl::GetValueList(std::vector<double>& values, int& current)
{
    return m_stdPanel && m_stdPanel->GetValueList(values, current);
}

XToolBox* CaliCtl::GetCaliToolBox() const
{
    return m_stdPanel ? m_stdPanel->GetToolBox() : nullptr;
}

void CaliCtl::InvalidateCaliView()
{
    if (m_equationPanel) m_equationPanel->InvalidateView();
}

void CaliCtl::InvalidateValueBox()
{
    if (m_stdPanel) m_stdPanel->FillValueBox();
}

// Updates two tool boxes. The panel's box also takes into account whether there are values to
// assign; the main box goes by canAssign alone.
void CaliCtl::InvalidateCaliBox(int canAssign, int canDelete)
{
    if (!m_stdPanel) return;
    m_stdPanel->InvalidateCaliBox(canAssign, canDelete);
    if (XToolBox* box = MainToolBox())
        for (unsigned short item : {CMD_ASSIGN_STD, CMD_ASSIGN_STD_LIST, CMD_ENTER_STD})
            box->EnableItem(item, canAssign > 0);
}

// The link takes the place of the handler that PanelCaliStd set in its constructor, so it has to
// call SelectMethodHdl itself if the choice is to reach the calibration. It has no effect before
// CreateControl.
void CaliCtl::SetSelectMethodHdl(const SV::Link& link)
{
    if (m_stdPanel && m_stdPanel->GetMethodBox()) m_stdPanel->GetMethodBox()->ChangeSelectHdl(link);
}

void CaliCtl::SetSelectStdHdl(const SV::Link& link)
{
    if (m_stdPanel && m_stdPanel->GetStdBox()) m_stdPanel->GetStdBox()->ChangeSelectHdl(link);
}

bool CaliCtl::CmdEditStdList()
{
    XApp* app = XApp::Get();
    SV::Window* parent = app ? app->GetAppWin() : nullptr;
    // The dialog's construction needs the module's resources. The previous manager is restored
    // before Execute, so windows opened meanwhile do not load from the module.
    SV::ResMgr* previous = SetResManager();
    DlgStdMethod dialog(parent);
    SV::Resource::SetResManager(previous);
    const SV::String path = GetMethodFilePath();
    dialog.SetMethod(path, &m_methods, m_ctlFlags);
    if (dialog.Execute() != SV::RET_OK) return false;
    dialog.GetMethod(path);
    LoadMethodList();
    dialog.InitMethods(&m_methods, m_ctlFlags);
    if (m_stdPanel) {
        m_stdPanel->FillStdBox();
        const CaliStdValueList* list = m_methods.GetCurrentStdValueList();
        m_stdPanel->GetStdBox()->SelectEntry(list ? list->GetName() : SV::String());
        // Runs the handler as if the user had picked the entry, so that the calibration takes over
        // the edited values. This can clear standards already set, unless QueryChange refuses or
        // "user defined" is selected.
        m_stdPanel->SelectStdHdl(m_stdPanel->GetStdBox());
    }
    return true;
}

// --- Equation commands -------------------------------------------------------------

SetEquationCommand::SetEquationCommand(XData& data, CaliGraphData* cali, short calibrationId,
                                       int index)
    : XCommand(data), m_cali(cali), m_caliId(calibrationId), m_index(index)
{
    // m_new starts as a copy of the present parameter, so a derived constructor changes one item
    // and keeps the others. Without a calibration it stays at its default and DoAction returns
    // false.
    if (const auto c = cali ? cali->GetCalibration(index) : nullptr) m_new = c->GetEquationParam();
    EnableUndo(SV::String("Change Calibration Curve"), true, true);
}

SetEquationCommand::~SetEquationCommand() = default;

bool SetEquationCommand::DoAction()
{
    CaliGraphData* cali = m_cali.Get();
    const auto c = cali ? cali->GetCalibration(m_index) : nullptr;
    if (!c) return false;
    // The old parameter is taken when the command runs, not when it is built, so Undo returns to
    // the state just before the change.
    m_old = c->GetEquationParam();
    if (m_new == m_old) return false;
    // Only these three calibration ids have an audit text; for other ids the audit step is skipped
    // and the change is made directly.
    const char* kind = m_caliId == 21   ? "Quantity Calibration"
                       : m_caliId == 30 ? "Runlength Calibration"
                       : m_caliId == 41 ? "Region Calibration"
                                        : nullptr;
    if (kind) {
        AuditTrailInfo info(3);
        info.AddChange(m_caliId == 30 ? 1 : 0,
                       SV::String(kind) + ": equation '" + m_old.GetDescription() +
                           "' changed to '" + m_new.GetDescription() + "'",
                       true);
        // A true result stops the change. The message is sent all the same, because the panel's
        // check box already shows the new choice and has to go back to the stored parameter.
        if (GetData().TrailChanges(info, nullptr)) {
            SendCalibrationMessage(m_caliId, CaliCtl::MSG_EQUATION_CHANGED, &GetData());
            return false;
        }
    }
    cali->SetEquationParam(m_new, m_index);
    SendCalibrationMessage(m_caliId, CaliCtl::MSG_EQUATION_CHANGED, &GetData());
    return true;
}

// Relies on m_old, which DoAction sets, so it has a meaning only after a successful run.
bool SetEquationCommand::Undo()
{
    CaliGraphData* cali = m_cali.Get();
    if (!cali) return false;
    cali->SetEquationParam(m_old, m_index);
    SendCalibrationMessage(m_caliId, CaliCtl::MSG_EQUATION_CHANGED, &GetData());
    return true;
}

// Applies m_new again and leaves m_old as DoAction recorded it, so undo and redo can alternate.
bool SetEquationCommand::Redo()
{
    CaliGraphData* cali = m_cali.Get();
    if (!cali) return false;
    cali->SetEquationParam(m_new, m_index);
    SendCalibrationMessage(m_caliId, CaliCtl::MSG_EQUATION_CHANGED, &GetData());
    return true;
}

SetEquationIdCommand::SetEquationIdCommand(XData& data, CaliGraphData* cali, short calibrationId,
                                           int index, short equationId)
    : SetEquationCommand(data, cali, calibrationId, index)
{
    m_new.SetEquationId(equationId);
}

SetEquationFlagsCommand::SetEquationFlagsCommand(XData& data, CaliGraphData* cali,
                                                 short calibrationId, int index, int32_t bit,
                                                 bool on)
    : SetEquationCommand(data, cali, calibrationId, index)
{
    m_new.SetFlag(bit, on);
}

SetEquationWeightCommand::SetEquationWeightCommand(XData& data, CaliGraphData* cali,
                                                   short calibrationId, int index, short weight)
    : SetEquationCommand(data, cali, calibrationId, index)
{
    // The weight is the position in the panel's weight box: 0 for 1/X and 1 for 1/X squared.
    m_new.SetWeight(weight);
}
