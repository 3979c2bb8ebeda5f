/*
 * Commands that change lane and band finder settings in steps the user can take back and repeat. A
 * typical command is built with the new value, holds the old one beside it and hands one of the
 * two to an Apply or Write method. LaneSettingCommand supplies the shared notification,
 * ChangeSearchParamCommand the pair of level and width, and LanePanelCommand the trail record of
 * the lane finder commands. Commands that point to LaneData or LaneList do not own them, so those
 * objects must stay alive for as long as the command can run.
 */
#pragma once
// The undoable changes of the finder settings, the integration mode, the
// band position mode and the lane numbers. Each command keeps the old and
// the new value and writes the one or the other; afterwards the panels
// read the settings again ((20, 1019)). The commands hold the finders they
// change by shared pointer, so that a command in the undo history still
// acts on a live object after the control has replaced the evaluation's
// finder.

#include "base/audit_trail_info.h"
#include "framework/data/x_command.h"

#include <cstdint>
#include <memory>
#include <vector>

// Declarations are enough here because the finders and lane objects are named only through shared
// pointers, raw pointers and references. Code that calls into one of them needs its full header.
class BaseSearchInfo_ZD;
class LaneData;
class LaneList;
class LaneSearchInfo;
class LaneSearchInfo_QRV;
class LaneSearchInfo_XM;
class PeakSearchInfo;
class PeakSearchInfo_QRV;
class PeakSearchInfo_ZD;

// The names of the integration (work) modes 5, 6, 7 and of the band
// position modes 0, 1; other values have the empty name.
SV::String IntegrationModeName(short mode);
SV::String PeakPositionModeName(short mode);
// The band width a TLC band finder shows and keeps: trunc(2 w + 0.75) of
// its smoothing width for the band finder's fwhm w.
int32_t TlcBandWidth(const PeakSearchInfo_QRV& finder);

class LaneSettingCommand : public XCommand
{
public:
    LaneSettingCommand(XData& data, const char* undoName);
    // The clone methods of the derived commands copy through this constructor, so a member that
    // cannot be copied would stop them from compiling.
    LaneSettingCommand(const LaneSettingCommand&) = default;
    ~LaneSettingCommand() override;

protected:
    // (20, 1019) to everyone.
    void Notify();
};

// A level and a width changed as one step. Undo, Redo and DoAction are overridden here and Apply
// is left pure, so a command for a further finder type adds its constructor, its clone and Apply.
class ChangeSearchParamCommand : public LaneSettingCommand
{
public:
    ChangeSearchParamCommand(XData& data, const char* undoName, short newLevel, int32_t newWidth);
    ChangeSearchParamCommand(const ChangeSearchParamCommand&) = default;
    ~ChangeSearchParamCommand() override;

    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;
    // Takes the pair as arguments instead of reading the members, so one method can write either
    // the old or the new values.
    virtual void Apply(short level, int32_t width) = 0;

protected:
    // The constructor receives only the new pair. The old pair starts at 0 and has to be read from
    // the finder before the new one is written, or Undo would set level 0 and width 0.
    short m_oldLevel = 0;
    short m_newLevel;
    int32_t m_oldWidth = 0;
    int32_t m_newWidth;
};

class ChangeBaseSearchParamCommand : public ChangeSearchParamCommand
{
public:
    ChangeBaseSearchParamCommand(XData& data, std::shared_ptr<BaseSearchInfo_ZD> finder,
                                 short level, int32_t width);
    // The copy shares m_finder, so the clone and the original change the same finder object and
    // not two separate ones.
    XCommand* clone() const override { return new ChangeBaseSearchParamCommand(*this); }
    void Apply(short level, int32_t width) override;

private:
    std::shared_ptr<BaseSearchInfo_ZD> m_finder;
};

class ChangePeakSearchParamCommand : public ChangeSearchParamCommand
{
public:
    ChangePeakSearchParamCommand(XData& data, std::shared_ptr<PeakSearchInfo_ZD> finder,
                                 short level, int32_t width);
    XCommand* clone() const override { return new ChangePeakSearchParamCommand(*this); }
    void Apply(short level, int32_t width) override;

private:
    std::shared_ptr<PeakSearchInfo_ZD> m_finder;
};

// The sensitivity is a double, which the short level of the base class cannot hold: 0.5 would
// become 0. It therefore has its own old and new members here, while the width has its place in
// the base class, and DoAction, Undo and Redo are overridden again.
class ChangeTLCPeakSearchParamCommand : public ChangeSearchParamCommand
{
public:
    ChangeTLCPeakSearchParamCommand(XData& data, std::shared_ptr<PeakSearchInfo_QRV> finder,
                                    double sensitivity, int32_t bandWidth);
    XCommand* clone() const override { return new ChangeTLCPeakSearchParamCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    // Must be defined even though ApplyTlc exists, because the base class declares it pure and the
    // class could not be created without it.
    void Apply(short level, int32_t width) override;

private:
    void ApplyTlc(double sensitivity, int32_t width);
    std::shared_ptr<PeakSearchInfo_QRV> m_finder;
    double m_oldSensitivity = 0;
    double m_newSensitivity;
};

// Besides the bit and its wanted state, the command keeps the complete flags from before and
// after, so undoing can put back the whole value and not just one bit. No finder is passed in, so
// m_finder has to be obtained from the data.
class ApplySearchParamToLaneSearchCommand : public LaneSettingCommand
{
public:
    ApplySearchParamToLaneSearchCommand(XData& data, const char* undoName, int32_t bit, bool state);
    XCommand* clone() const override { return new ApplySearchParamToLaneSearchCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;

private:
    int32_t m_bit;
    bool m_state;
    int32_t m_oldFlags = 0;
    int32_t m_newFlags = 0;
    std::shared_ptr<LaneSearchInfo> m_finder;
};

// Differs from its base class in the constructor alone, which takes just the state and has to
// supply the undo name and the bit itself.
class ApplyBaseSearchParamToLaneSearchCommand : public ApplySearchParamToLaneSearchCommand
{
public:
    ApplyBaseSearchParamToLaneSearchCommand(XData& data, bool state);
    // Overridden again although the base class has a clone: the inherited one would create a plain
    // ApplySearchParamToLaneSearchCommand and lose the type.
    XCommand* clone() const override { return new ApplyBaseSearchParamToLaneSearchCommand(*this); }
};

class ApplyPeakSearchParamToLaneSearchCommand : public ApplySearchParamToLaneSearchCommand
{
public:
    ApplyPeakSearchParamToLaneSearchCommand(XData& data, bool state);
    XCommand* clone() const override { return new ApplyPeakSearchParamToLaneSearchCommand(*this); }
};

class ChangeManualPeakSearchModeCommand : public LaneSettingCommand
{
public:
    ChangeManualPeakSearchModeCommand(XData& data, std::shared_ptr<PeakSearchInfo> finder,
                                      int32_t mode);
    XCommand* clone() const override { return new ChangeManualPeakSearchModeCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;

private:
    // Has no default, so the constructor must set it. Members are initialised in the order of
    // declaration and m_finder comes last, so an initialiser for the old mode has to read the
    // constructor's argument, not m_finder.
    int32_t m_oldMode;
    int32_t m_newMode;
    std::shared_ptr<PeakSearchInfo> m_finder;
};

class ChangePeakPositionCommand : public LaneSettingCommand
{
public:
    ChangePeakPositionCommand(XData& data, LaneData* lanes, bool centre);
    XCommand* clone() const override { return new ChangePeakPositionCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    void Apply(short mode);
    AuditTrailInfo m_trail;
    short m_oldMode;
    short m_newMode;
    // Not owned; a clone copies the pointer and so works on the same lane data.
    LaneData* m_lanes;
};

class ChangeIntegrationModeCommand : public LaneSettingCommand
{
public:
    ChangeIntegrationModeCommand(XData& data, short mode);
    XCommand* clone() const override { return new ChangeIntegrationModeCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    void Apply(short mode);
    AuditTrailInfo m_trail;
    short m_newMode;
    // 0 is none of the named modes 5, 6 and 7. The mode in force must be read into this member
    // before the new one is written, or Undo would set 0.
    short m_oldMode = 0;
};

// Integration mode, lane flags and band position mode changed by one command, so a single undo
// step takes the three back together.
class SetLaneDeterminationOptionsCommand : public LaneSettingCommand
{
public:
    SetLaneDeterminationOptionsCommand(XData& data, LaneData* lanes, short integrationMode,
                                       int32_t laneFlags, int32_t bandMode);
    XCommand* clone() const override { return new SetLaneDeterminationOptionsCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    void Apply(short mode, int32_t flags, int32_t band);
    AuditTrailInfo m_trail;
    LaneData* m_lanes;
    int32_t m_oldFlags = 0;
    int32_t m_newFlags;
    int32_t m_oldBandMode = 0;
    int32_t m_newBandMode;
    short m_oldMode = 0;
    short m_newMode;
};

// Null without lane data.
SetLaneDeterminationOptionsCommand* CreateSetLaneDeterminationOptionsCommand(XData& data,
                                                                             short integrationMode,
                                                                             int32_t laneFlags,
                                                                             int32_t bandMode);

class LanePanelCommand : public LaneSettingCommand
{
public:
    LanePanelCommand(XData& data, const char* undoName);

protected:
    AuditTrailInfo m_trail;
};

// m_oldFlags has no default here, unlike the old values of the two commands that follow, so the
// constructor must fill it.
class ChangeLaneSearchModeCommand : public LanePanelCommand
{
public:
    ChangeLaneSearchModeCommand(XData& data, std::shared_ptr<LaneSearchInfo> finder, int32_t flags);
    XCommand* clone() const override { return new ChangeLaneSearchModeCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;

private:
    bool Write(int32_t flags);
    int32_t m_oldFlags;
    int32_t m_newFlags;
    std::shared_ptr<LaneSearchInfo> m_finder;
};

class ChangeLaneSearchXMParamCommand : public LanePanelCommand
{
public:
    ChangeLaneSearchXMParamCommand(XData& data, std::shared_ptr<LaneSearchInfo_XM> finder,
                                   bool fillIn, int32_t sensitivity);
    XCommand* clone() const override { return new ChangeLaneSearchXMParamCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;

private:
    void Write(bool fillIn, int32_t sensitivity);
    bool m_newFillIn;
    // The old pair holds placeholders until the finder has been read; reading it after the write
    // would make Undo repeat the new values.
    bool m_oldFillIn = false;
    int32_t m_newSensitivity;
    int32_t m_oldSensitivity = 0;
    std::shared_ptr<LaneSearchInfo_XM> m_finder;
};

class ChangeLaneSearchQRVParamCommand : public LanePanelCommand
{
public:
    ChangeLaneSearchQRVParamCommand(XData& data, std::shared_ptr<LaneSearchInfo_QRV> finder,
                                    int32_t flags, short count);
    XCommand* clone() const override { return new ChangeLaneSearchQRVParamCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;

private:
    void Write(int32_t flags, short count);
    int32_t m_oldFlags = 0;
    int32_t m_newFlags;
    short m_oldCount = 0;
    short m_newCount;
    std::shared_ptr<LaneSearchInfo_QRV> m_finder;
};

// The lanes of the list in ascending number; lanes of equal number keep their order.
void SortLanesByNumber(LaneList& list);

class RenumberLanesCommand : public LaneSettingCommand
{
public:
    // The lane is identified by laneId because its number is the very thing that changes. When
    // lanes 1 and 2 swap, going by number would turn 1 into 2 first and then find two lanes
    // numbered 2.
    struct LaneNumberChange
    {
        short oldNumber;
        short newNumber;
        int32_t laneId;
    };

    // The changes are taken by value, so the command has its own list and the caller's vector may
    // go away before an undo.
    RenumberLanesCommand(XData& data, LaneList* list, std::vector<LaneNumberChange> changes);
    XCommand* clone() const override { return new RenumberLanesCommand(*this); }
    bool Undo() override;
    bool Redo() override;
    bool DoAction() override;
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    AuditTrailInfo m_trail;
    LaneList* m_list;
    std::vector<LaneNumberChange> m_changes;
};
