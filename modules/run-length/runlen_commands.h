#pragma once
// The commands that change the run-length standards of an evaluation: one
// band's standard value (undoable), the values of a whole standard list
// along a lane (undoable), the mouse launchers that hit-test a click on the
// image or a profile and start those, the prompt for the clicked band's
// value, the deletion of the selected standards, the choice of method and
// standard list, and the run direction. Each writes its audit-trail texts
// and ends with the messages of the run-length data (30).

#include "base/audit_trail_info.h"
#include "calcurves/std_value_list.h"
#include "data1d/kvd1_510.h"
#include "data1d/peak/peak_list.h"
#include "framework/data/x_command.h"
#include "framework/data/x_tracked.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class CaliCtl;
class CaliStdValueList;
class ImgProfile;
class RunlenDocData;
class TableData;
class XMouse;

namespace SV {
class Window;
}

// Trail values of the run-length commands.
enum : uint16_t
{
    RLTRAIL_UNIT = 0,
    RLTRAIL_METHOD = 1,
    RLTRAIL_LIST = 2,
    RLTRAIL_DIRECTION = 4,
    RLTRAIL_APPLIED = 7,
    RLTRAIL_CHANGED = 8,
    RLTRAIL_REMOVED = 9,
};

// The band under a click on the image (raw coordinates of the master
// image, 5 x 5 screen pixels of tolerance) or on a profile graph; (-1, -1,
// -99) for none.
MultipleIndex RunlenImageHit(XData& data, RunlenDocData& runlen, const SV::T_POINT<short>& point);
MultipleIndex RunlenProfileHit(RunlenDocData& runlen, const SV::T_POINT<short>& point);

// The digits of the control's current standard list become the precision
// of the standard columns (the first that changes ends it; then (30, 200)).
void UpdateRunlenStdPrecision(XData& data, RunlenDocData& runlen, CaliCtl* control);

class SetRStdValueCommand : public XCommand
{
public:
    SetRStdValueCommand(XData& data, RunlenDocData* runlen, CaliCtl* control, int lane, int profile,
                        PeakIndex band, double value, const SV::String& unit, SV::Window* prompt);
    SetRStdValueCommand(const SetRStdValueCommand&) = default;
    ~SetRStdValueCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetRStdValueCommand(*this); }
    bool DoAction() override;
    // False once the evaluation's run-length part is gone.
    bool IsTargetAlive() const override { return m_alive.Get() != nullptr; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }

protected:
    // Saves the standard list and finds the profile; false without one.
    bool Prepare();
    void Install(const PeakList& bands);
    void RestoreStdList();

    RunlenDocData* m_runlen;
    CaliCtl* m_control;
    int m_lane;
    int m_profileIndex;
    PeakIndex m_band;
    double m_value;
    SV::String m_unit;
    SV::Window* m_prompt;
    AuditTrailInfo m_trail;
    StdValueList m_savedList;
    SV::String m_savedName;
    SV::String m_savedUnit;
    short m_savedDigits = 0;
    SV::String m_oldUnit;
    std::shared_ptr<ImgProfile> m_profile;
    PeakList m_before;
    PeakList m_after;
    XWeakRef<TableData> m_alive;
};

class SetRStdValueListCommand : public SetRStdValueCommand
{
public:
    SetRStdValueListCommand(XData& data, RunlenDocData* runlen, CaliCtl* control, int lane,
                            int profile, PeakIndex band, const SV::String& unit);
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetRStdValueListCommand(*this); }
    bool DoAction() override;
};

// The launchers of the mouse modes: no undo entry of their own.
class RStdCommand : public XCommand
{
public:
    RStdCommand(XData& data, RunlenDocData* runlen, CaliCtl* control, int lane, int profile,
                PeakIndex band, const SV::String& unit);

protected:
    SV::String m_unit;
    RunlenDocData* m_runlen;
    CaliCtl* m_control;
    int m_lane;
    int m_profile;
    PeakIndex m_band;
};

class SingleRStdCommand : public RStdCommand
{
public:
    using RStdCommand::RStdCommand;
    XCommand* clone() const override { return new SingleRStdCommand(*this); }
    bool DoAction() override;
};
class SingleRStdMouseOnImageCommand : public SingleRStdCommand
{
public:
    using SingleRStdCommand::SingleRStdCommand;
};
class SingleRStdMouseOnProfileCommand : public SingleRStdCommand
{
public:
    using SingleRStdCommand::SingleRStdCommand;
};

class MultiRStdCommand : public RStdCommand
{
public:
    using RStdCommand::RStdCommand;
    XCommand* clone() const override { return new MultiRStdCommand(*this); }
    bool DoAction() override;
};
class MultiRStdMouseOnImageCommand : public MultiRStdCommand
{
public:
    using MultiRStdCommand::MultiRStdCommand;
};
class MultiRStdMouseOnProfileCommand : public MultiRStdCommand
{
public:
    using MultiRStdCommand::MultiRStdCommand;
};

// Asks the value of the clicked band (only that band: the one the value is
// applied to) and sets it.
class PromptRStdCommand : public XCommand
{
public:
    PromptRStdCommand(XData& data, XMouse* mouse);

protected:
    bool Prompt(const MultipleIndex& band);
    RunlenDocData* m_runlen;
    XMouse* m_mouse;
};

class ImagePromptRStdCommand : public PromptRStdCommand
{
public:
    using PromptRStdCommand::PromptRStdCommand;
    XCommand* clone() const override { return new ImagePromptRStdCommand(*this); }
    bool DoAction() override;
};

class ProfilePromptRStdCommand : public PromptRStdCommand
{
public:
    using PromptRStdCommand::PromptRStdCommand;
    XCommand* clone() const override { return new ProfilePromptRStdCommand(*this); }
    bool DoAction() override;
};

class DeleteRStdCommand : public XCommand
{
public:
    DeleteRStdCommand(XData& data, RunlenDocData* runlen);
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DeleteRStdCommand(*this); }
    bool DoAction() override;
    // False once the evaluation's run-length part is gone.
    bool IsTargetAlive() const override { return m_alive.Get() != nullptr; }

private:
    struct Saved
    {
        std::shared_ptr<ImgProfile> profile;
        PeakList before;
        PeakList after;
        int32_t laneId = -1;
        int channel = 0;
    };
    void Install(bool after);

    RunlenDocData* m_runlen;
    std::vector<Saved> m_saved;
    AuditTrailInfo m_trail;
    XWeakRef<TableData> m_alive;
};

class SelectRunlenMethodCommand : public XCommand
{
public:
    // An empty method name keeps the method (a change of the list only).
    SelectRunlenMethodCommand(XData& data, RunlenDocData* runlen, short caliId,
                              const SV::String& method, const SV::String& valueName,
                              const CaliStdValueList* list);
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SelectRunlenMethodCommand(*this); }
    bool DoAction() override;
    // False once the evaluation's run-length part is gone.
    bool IsTargetAlive() const override { return m_alive.Get() != nullptr; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    struct Saved
    {
        std::shared_ptr<ImgProfile> profile;
        PeakList bands;
    };
    // The method, its value name and the list (or none) into the calibration.
    void ApplyMethod(const SV::String& method, const SV::String& valueName, bool withList,
                     const StdValueList& values, const SV::String& listName, const SV::String& unit,
                     short digits, int current);

    RunlenDocData* m_runlen;
    SV::String m_method, m_valueName, m_oldMethod, m_oldValueName;
    bool m_hasList = false;
    StdValueList m_listValues;
    SV::String m_listName, m_listUnit;
    short m_listDigits = 0;
    int m_listCurrent = -1;
    StdValueList m_savedList;
    SV::String m_savedName, m_savedUnit;
    short m_savedDigits = 0;
    std::vector<Saved> m_saved;
    AuditTrailInfo m_trail;
    XWeakRef<TableData> m_alive;
};

class SelectRunlengthDirectionCommand : public XCommand
{
public:
    SelectRunlengthDirectionCommand(XData& data, RunlenDocData* runlen, short direction);
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SelectRunlengthDirectionCommand(*this); }
    bool DoAction() override;
    // False once the evaluation's run-length part is gone.
    bool IsTargetAlive() const override { return m_alive.Get() != nullptr; }
    // "vertical" (2), "horizontal" (3), "arbitrary".
    static SV::String DirectionName(short mode);

private:
    void Apply(short mode);
    short m_old = 0;
    short m_new;
    RunlenDocData* m_runlen;
    XWeakRef<TableData> m_alive;
};
