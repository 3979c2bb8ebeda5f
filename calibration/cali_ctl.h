#pragma once
// The calibration control every calibrating evaluation module puts beside
// its calibration document: it owns the module's standard methods (read from
// the module's standard methods file), shows the standards and equation
// panels, initialises the calibration of a new evaluation from the selected
// method and standard list, keeps the selection in the module's settings
// and carries out the panels' tool commands. Equation changes go through
// the undoable SetEquationCommand kinds, whose audit texts name the
// calibration kind. The module supplies the methods, the file name, the
// control flags, the calibration document's id and the resources.

#include "calcurves/calibration_param.h"
#include "calibration/cali_std_method.h"
#include "framework/data/x_command.h"
#include "framework/data/x_tracked.h"
#include "framework/extension/x_control.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class CaliGraphData;
class PanelCaliEquation;
class PanelCaliStd;
class XToolBox;

class CaliCtl : public XControl
{
public:
    // Control flags (set by the module).
    enum : unsigned short
    {
        FLAG_METHOD_BOX = 0x0001,
        FLAG_CORRELATION = 0x0002,
        FLAG_BACKGROUND = 0x0004,
        FLAG_MONOTONY = 0x0008,
        FLAG_INTERCEPT = 0x0010,
        FLAG_ACCURACY = 0x0020,
        FLAG_OPTION_BOX = 0x0080,
        FLAG_WEIGHTS = 0x0100,
    };
    // Commands of the panels' tool box and view.
    enum : int
    {
        CMD_ASSIGN_STD = 4101,
        CMD_ASSIGN_STD_LIST = 4102,
        CMD_ENTER_STD = 4103,
        CMD_EDIT_STD_LIST = 4104,
        CMD_DELETE_STDS = 4105,
        CMD_SHOW_DOCUMENT = 4107,
    };
    // Messages to all extensions.
    enum : int
    {
        MSG_STDS_CLEARED = 101,
        MSG_EQUATION_CHANGED = 104,
        MSG_STD_PARAMETER_CHANGED = 105,
    };
    static constexpr unsigned short RID_STD_PANEL = 1203;
    static constexpr unsigned short RID_EQUATION_PANEL = 1204;
    static constexpr unsigned short DEFAULT_MOUSE = 1901;

    CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name,
            unsigned short resourceOffset);
    ~CaliCtl() override;

    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ActivateData(XData* data) override;
    void CheckMouseMenu() override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    void CreateControl() override;
    void DestroyControl() override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    int32_t Command(int id) override;
    // The panels follow the calibration messages about the current
    // evaluation: 104 redraws the curve and its text, 101 and 105 also
    // refill the standard values.
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;

    short CaliId() const { return m_caliId; }
    CaliStdMethodList& GetMethodList() { return m_methods; }
    const CaliStdMethodList& GetMethodList() const { return m_methods; }
    unsigned short GetControlFlags() const { return m_ctlFlags; }
    const SV::String& GetFileName() const { return m_fileName; }
    const SV::String& GetKindText() const { return m_kindText; }
    PanelCaliStd* GetStdPanel() const { return m_stdPanel; }
    PanelCaliEquation* GetEquationPanel() const { return m_equationPanel; }

    // The calibration data of data, or of the current evaluation for null.
    CaliGraphData* GetCaliGraphData(XData* data) const;
    // The next standard value of the standards panel; beeps at the end.
    bool GetNextValue(double& value);
    bool GetValueList(std::vector<double>& values, int& current);
    XToolBox* GetCaliToolBox() const;
    void InvalidateCaliView();
    void InvalidateValueBox();
    void InvalidateCaliBox(int canAssign, int canDelete);
    // The standard-list editor; true after OK.
    bool CmdEditStdList();
    // The standard methods file in the configuration folder (empty without
    // one).
    SV::String GetMethodFilePath() const;

protected:
    void SetControlFlags(unsigned short flags) { m_ctlFlags = flags; }
    void SetCaliId(short id) { m_caliId = id; }
    void SetFileName(const SV::String& name) { m_fileName = name; }
    void SetKindText(const SV::String& text) { m_kindText = text; }
    // The folder of the standard methods file in place of the
    // application's configuration folder (empty: the application's).
    void SetConfigFolder(const SV::String& folder) { m_configFolder = folder; }
    // Reads the standard methods file (only editable methods that the list
    // holds take its lists); the first method becomes current. A damaged
    // file is read up to the damage and the user is told so, once a file.
    void LoadMethodList();
    void SetSelectMethodHdl(const SV::Link& link);
    void SetSelectStdHdl(const SV::Link& link);

private:
    XToolBox* MainToolBox() const;

    CaliStdMethodList m_methods;
    unsigned short m_ctlFlags = 0;
    short m_caliId = -1;
    SV::String m_fileName{"default.std"};
    SV::String m_kindText;
    SV::String m_configFolder;
    // The file whose damage the user was told of.
    SV::String m_damageTold;
    PanelCaliStd* m_stdPanel = nullptr;
    PanelCaliEquation* m_equationPanel = nullptr;
};

// Writes the list's current method and standard list into the first
// calibration of data (messages 104 when the equation had to change, then
// 105).
void SetCalibrationParameterToData(CaliGraphData* data, short calibrationId,
                                   const CaliStdMethodList& list);

// Sends a calibration message from the calibration id to all extensions.
void SendCalibrationMessage(short calibrationId, int message, XData* data);

// The undoable change of one calibration's equation parameter ("Change
// Calibration Curve").
class SetEquationCommand : public XCommand
{
public:
    SetEquationCommand(XData& data, CaliGraphData* cali, short calibrationId, int index);
    SetEquationCommand(const SetEquationCommand& other) = default;
    ~SetEquationCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetEquationCommand(*this); }
    bool DoAction() override;

    const EquationParam& GetNewParam() const { return m_new; }
    const EquationParam& GetOldParam() const { return m_old; }
    // False once the calibration graph is gone.
    bool IsTargetAlive() const override { return m_cali.Get() != nullptr; }

protected:
    EquationParam m_new;

private:
    XWeakRef<CaliGraphData> m_cali;
    short m_caliId;
    int m_index;
    EquationParam m_old{-1};
};

class SetEquationIdCommand : public SetEquationCommand
{
public:
    SetEquationIdCommand(XData& data, CaliGraphData* cali, short calibrationId, int index,
                         short equationId);
};

class SetEquationFlagsCommand : public SetEquationCommand
{
public:
    SetEquationFlagsCommand(XData& data, CaliGraphData* cali, short calibrationId, int index,
                            int32_t bit, bool on);
};

class SetEquationWeightCommand : public SetEquationCommand
{
public:
    SetEquationWeightCommand(XData& data, CaliGraphData* cali, short calibrationId, int index,
                             short weight);
};
