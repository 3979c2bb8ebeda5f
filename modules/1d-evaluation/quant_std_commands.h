#pragma once
// The commands that turn bands of the 1D profile document into standards of
// the quantity calibration and back: the picking commands of the mouse
// modes "Assign Standard" (the current value of the standard list) and
// "Enter Standard" (a dialog) on the image and in the profile graph, and
// of the calibration table; and the three undoable changes, the standard
// value of one band ("Set Quantity Std"), the selected standards deleted
// ("Delete Stds") and the standard list chosen ("Change Sandard List"),
// each written to the audit trail and followed by message 101 from id 21.

#include "base/audit_trail_info.h"
#include "calibration/cali_doc.h"
#include "calibration/cali_std_value_list.h"
#include "data1d/kvd1_510.h"
#include "data1d/peak/peak_list.h"
#include "framework/data/x_command.h"
#include "modules/1d-evaluation/lane_region_commands.h"
#include "platform/sv/button.h"

#include <memory>
#include <vector>

class D1CaliCtl;
class D1CaliDocData;
class ImgProfile;
class LaneDocData;
class XMouse;

// The entry dialog of one band's standard (resource 1204 of the module).
class DlgD1EnterStds : public DlgEnterStds
{
public:
    DlgD1EnterStds(SV::Window* parent, const SV::String& title);
    // Built with the calibration document's resources current.
    static std::unique_ptr<DlgD1EnterStds> Create(SV::Window* parent, const SV::String& title);
    // "Set standard of n. peak [name]" and "in n. profile [of channel c] [name]".
    void SetDlgText(const Peak& band, const MultipleIndex& index, const SV::String& laneName);

private:
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class SetStdCommand : public XCommand
{
public:
    explicit SetStdCommand(XData& data);
    SetStdCommand(const SetStdCommand&) = default;

protected:
    // Takes the 1D and the calibration data of the evaluation; false when
    // either is missing.
    bool Fill();

    LaneDocData* m_lanes = nullptr;
    D1CaliDocData* m_cali = nullptr;
};

class PromptStdCommand : public SetStdCommand
{
public:
    PromptStdCommand(XData& data, XMouse* mouse);
    PromptStdCommand(const PromptStdCommand&) = default;
    // The entry dialog for the band, then a SetStdValueCommand with what
    // was typed; nothing for an index outside the lanes, channels or bands.
    void PromptForStd(const MultipleIndex& index);

protected:
    XMouse* m_mouse;
};

class SingleStdMouseCommand : public SetStdCommand
{
public:
    SingleStdMouseCommand(XData& data, D1CaliCtl* control, XMouse* mouse);
    SingleStdMouseCommand(const SingleStdMouseCommand&) = default;
    // The current value of the standard list set on the band; the list then
    // moves on. False without a current value or when nothing was done.
    bool AssignCurrentStd(const MultipleIndex& index);
    // The standard columns of both tables with the list's digits (200).
    void AdjustStdPrecision();

protected:
    D1CaliCtl* m_control;
    XMouse* m_mouse;
};

class ImagePromptStdMouseCommand : public PromptStdCommand
{
public:
    ImagePromptStdMouseCommand(XData& data, XMouse* mouse) : PromptStdCommand(data, mouse) {}
    XCommand* clone() const override { return new ImagePromptStdMouseCommand(*this); }
    bool DoAction() override;
};

class ProfilePromptStdMouseCommand : public PromptStdCommand
{
public:
    ProfilePromptStdMouseCommand(XData& data, XMouse* mouse) : PromptStdCommand(data, mouse) {}
    XCommand* clone() const override { return new ProfilePromptStdMouseCommand(*this); }
    bool DoAction() override;
};

// One dialog per selected band of every selected profile.
class ReportTablePromptStdCommand : public PromptStdCommand
{
public:
    explicit ReportTablePromptStdCommand(XData& data) : PromptStdCommand(data, nullptr) {}
    XCommand* clone() const override { return new ReportTablePromptStdCommand(*this); }
    bool DoAction() override;
};

class ImageSingleStdMouseCommand : public SingleStdMouseCommand
{
public:
    ImageSingleStdMouseCommand(XData& data, D1CaliCtl* control, XMouse* mouse)
        : SingleStdMouseCommand(data, control, mouse)
    {
    }
    XCommand* clone() const override { return new ImageSingleStdMouseCommand(*this); }
    bool DoAction() override;
};

class ProfileSingleStdMouseCommand : public SingleStdMouseCommand
{
public:
    ProfileSingleStdMouseCommand(XData& data, D1CaliCtl* control, XMouse* mouse)
        : SingleStdMouseCommand(data, control, mouse)
    {
    }
    XCommand* clone() const override { return new ProfileSingleStdMouseCommand(*this); }
    bool DoAction() override;
};

// Puts a standard list (none: user defined) into the first calibration and
// announces 101 and 105.
void ApplyStdList(XData& data, D1CaliDocData& cali, const CaliStdValueList* list);

class SetStdValueCommand : public XCommand
{
public:
    // dialog: the entry dialog when the value was typed (the trail dialog's
    // parent), else null. clear: the band's standard is removed instead.
    SetStdValueCommand(XData& data, LaneDocData* lanes, D1CaliDocData* cali, int lane,
                       int channel, short band, double value, const SV::String& unit,
                       SV::Window* dialog, bool clear = false);
    SetStdValueCommand(const SetStdValueCommand&) = default;
    ~SetStdValueCommand() override;

    XCommand* clone() const override { return new SetStdValueCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    bool Prepare();
    // The change text into the trail; false when refused or nothing changes.
    bool Trail();
    ImgProfile* Profile() const;

    LaneDocData* m_lanes;
    D1CaliDocData* m_cali;
    int m_lane;
    int m_channel;
    short m_band;
    double m_value;
    SV::String m_unit;
    SV::Window* m_dialog;
    bool m_typed;
    bool m_clear;
    SV::String m_oldUnit;
    int32_t m_laneId = -1;
    PeakList m_before;
    PeakList m_after;
    CaliStdValueList m_savedList;
    AuditTrailInfo m_trail{uint16_t(0)};
};

class DeleteStdCommand : public ChangeImgLaneRegionCommand
{
public:
    DeleteStdCommand(XData& data, D1CaliDocData* cali);
    DeleteStdCommand(const DeleteStdCommand&) = default;
    XCommand* clone() const override { return new DeleteStdCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    const AuditTrailInfo& GetTrail() const { return m_info; }

private:
    // True when the change may go ahead.
    bool Trail();

    D1CaliDocData* m_cali;
    bool m_tableMode = false;
    // Table mode: the standards of every calibration before and after.
    std::vector<XYArray> m_tableBefore;
    std::vector<XYArray> m_tableAfter;
    AuditTrailInfo m_info{uint16_t(9)};
};

class SelectStdListCommand : public XCommand
{
public:
    // list: the chosen list; null for user defined.
    SelectStdListCommand(XData& data, D1CaliDocData* cali, short sender,
                         const CaliStdValueList* list);
    SelectStdListCommand(const SelectStdListCommand&) = default;
    XCommand* clone() const override { return new SelectStdListCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    struct SavedBands
    {
        int32_t laneId;
        int channel;
        PeakList bands;
    };
    void Save();
    bool Trail();

    D1CaliDocData* m_cali;
    short m_sender;
    bool m_hasList;
    CaliStdValueList m_list;
    CaliStdValueList m_saved;
    std::vector<SavedBands> m_bands;
};
