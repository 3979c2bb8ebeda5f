// The run-length standard commands: values set on bands, undone and
// redone with their band lists; launchers of the mouse modes; the prompt;
// deletion; method, list and direction changes.
#include "modules/run-length/runlen_commands.h"

#include "base/geometry/format_util.h"
#include "calcurves/calibration.h"
#include "calibration/cali_ctl.h"
#include "calibration/cali_std_value_list.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/d1_units.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/core/report_columns.h"
#include "gui/x_mouse.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_dialogs.h"
#include "modules/run-length/runlen_doc_data.h"
#include "platform/sv/msgbox.h"

#include <cstdlib>

namespace {

constexpr PeakIndex NO_BAND = PEAK_NONE;

// True when lane, channel and band are all unset; an index with just one of them missing does not
// count as none.
bool IsNone(const MultipleIndex& i)
{
    return i.lane == -1 && i.channel == -1 && i.peak == NO_BAND;
}

// Without lane data the default units serve, so a band can still be described.
D1Units LaneUnits(const XData& data)
{
    if (const LaneDocData* lanes = RunlenAccess::GetLaneDocData(&data)) return lanes->GetUnits();
    return D1Units();
}

SV::String BandText(const XData& data, const ImgProfile& profile, const Peak& band)
{
    return profile.GetPeakDescription(band, LaneUnits(data));
}

// The part's table stands for the part: both go together.
TableData* Alive(RunlenDocData* runlen)
{
    return runlen ? &runlen->GetTablePart() : nullptr;
}

// Passes the command's own evaluation: a null one would send the message for the active
// evaluation, which may be another by the time of an undo.
void Msg(XData& data, int message, XParam param = 0)
{
    (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, message, param, &data);
}

} // namespace

// ------------------------------------------------------------ hit tests

MultipleIndex RunlenImageHit(XData& data, RunlenDocData& runlen, const SV::T_POINT<short>& point)
{
    // Finds the band under a point of the image window. The point is converted to image
    // coordinates, because the lanes are searched there; a default index is returned without lanes
    // or view, and callers take a lane below 0 as a miss.
    LaneList* lanes = runlen.GetLaneList();
    OverlayOutputView* view = d1image::MasterView(&data);
    if (!lanes || !view) return MultipleIndex();
    const XOutput& output = view->GetOutput();
    const SV::T_POINT<int32_t> raw = output.toRaw(point);
    // The reach of a click is 5 window pixels, converted by mapping a second point and taking the
    // distance. If they span 20 image pixels the tolerance is 20; in a strongly enlarged view both
    // points may fall on one image pixel, and the lower limit of 1 keeps the tolerance from being
    // 0.
    const SV::T_POINT<int32_t> corner =
        output.toRaw(SV::T_POINT<short>(short(point.X() + 5), short(point.Y() + 5)));
    const SV::T_SIZE<int32_t> tolerance(std::max<int32_t>(1, std::abs(corner.X() - raw.X())),
                                        std::max<int32_t>(1, std::abs(corner.Y() - raw.Y())));
    // A multi-channel image is searched in the channel on display, a grey image in channel 0. With
    // neither, -1 is passed on.
    int channel = -1;
    if (const auto* multi = d1image::MultiImage(&data))
        channel = int(multi->GetCommonParameter().GetCurrentChannel());
    else if (d1image::GreyImage(&data))
        channel = 0;
    return lanes->CheckRegion(channel, raw, tolerance);
}

MultipleIndex RunlenProfileHit(RunlenDocData& runlen, const SV::T_POINT<short>& point)
{
    LaneList* lanes = runlen.GetLaneList();
    return lanes ? lanes->PeakAt(point) : MultipleIndex();
}

// Carries the number of digits of the control's current standard list over to the table columns.
// Without a control, a current method or a current list the columns stay as they are, and the
// message goes out just when a column has really changed.
void UpdateRunlenStdPrecision(XData& data, RunlenDocData& runlen, CaliCtl* control)
{
    if (!control) return;
    const CaliStdMethod* method = control->GetMethodList().GetCurrentStdMethod();
    const CaliStdValueList* list = method ? method->GetCurrentStdValueList() : nullptr;
    if (!list) return;
    const short digits = list->GetDigits();
    LaneDocData* lanes = RunlenAccess::GetLaneDocData(&data);
    ReportColumns* laneColumns = lanes ? &static_cast<TableData*>(lanes)->GetColumns() : nullptr;
    ReportColumns& own = runlen.GetColumns();
    const bool changed = (laneColumns && (laneColumns->ChangePrecision(17, digits) ||
                                          laneColumns->ChangePrecision(18, digits))) ||
                         own.ChangePrecision(17, digits) || own.ChangePrecision(18, digits);
    if (changed) Msg(data, RunlenIds::MSG_PRECISION_CHANGED);
}

// ------------------------------------------------------------ SetRStdValueCommand

SetRStdValueCommand::SetRStdValueCommand(XData& data, RunlenDocData* runlen, CaliCtl* control,
                                         int lane, int profile, PeakIndex band, double value,
                                         const SV::String& unit, SV::Window* prompt)
    : XCommand(data), m_runlen(runlen), m_control(control), m_lane(lane), m_profileIndex(profile),
      m_band(band), m_value(value), m_unit(unit), m_prompt(prompt), m_trail(RLTRAIL_APPLIED),
      m_alive(Alive(runlen))
{
    EnableUndo(SV::String("Set Runlength Std Value"), true, true);
}

SetRStdValueCommand::~SetRStdValueCommand() = default;

// Records the state that Undo needs before anything is touched: the list of standards with its
// name, unit and digits, and a copy of the profile's bands. It also starts m_after as an equal
// copy to be edited later. False means there is nothing to work on, and the command ends without a
// change.
bool SetRStdValueCommand::Prepare()
{
    if (!m_runlen) return false;
    const Calibration& cali = m_runlen->GetCali();
    m_savedList = cali.GetStdInfoList();
    m_savedName = cali.GetStdListName();
    m_savedUnit = cali.GetStdUnit();
    m_savedDigits = cali.GetStdDigits();
    m_oldUnit = cali.GetStdUnit();
    m_profile = m_runlen->GetProfileByMIndex(MultipleIndex(m_lane, short(m_profileIndex), m_band));
    if (!m_profile) return false;
    m_before = m_profile->GetPeakList();
    m_after = m_before;
    return true;
}

// Replaces the whole band list and not one band. Undo and Redo therefore count on the profile
// being in the state this command left, as changes made to other bands in between would be
// overwritten.
void SetRStdValueCommand::Install(const PeakList& bands)
{
    if (m_profile) m_profile->SetPeakList(bands);
}

void SetRStdValueCommand::RestoreStdList()
{
    // GetStdParam is edited as a copy, so nothing takes effect until SetStdParam hands it back
    // below.
    Calibration& cali = m_runlen->GetCali();
    StdParam std = cali.GetStdParam();
    std.SetStdName(m_savedName);
    std.SetUnit(m_savedUnit);
    std.SetDigits(m_savedDigits);
    m_runlen->SetXUnit(m_savedUnit, 0, 1.0);
    cali.SetStdParam(std);
    // The qualified name calls the base class's version, even if the document data has one of its
    // own. The list goes in before its current index, which refers to an entry of that list.
    m_runlen->RunlenData::SetStdInfoList(m_savedList);
    m_runlen->SetStdInfoListIndex(unsigned(m_savedList.GetCurrentIndex()));
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
}

// Builds the audit text first and uses it as the test for a change: if unit and value are the same
// as before, the text stays empty and the command ends with false. The change itself is left to
// Redo, so the first run and a later redo take the same path.
bool SetRStdValueCommand::DoAction()
{
    if (!Prepare()) return false;
    const Calibration& cali = m_runlen->GetCali();
    SV::String text;
    uint16_t kind = RLTRAIL_UNIT;
    // A unit counts only when it was typed in a dialog. Without a prompt the value comes from the
    // current list, and the unit passed in gives way to that of the calibration.
    if (m_prompt && !(m_unit == cali.GetStdUnit()))
        text = SV::String("Runlength Calibration: ") + " unit '" + cali.GetStdUnit() +
               "' changed to '" + m_unit + "'\n";
    else
        m_unit = cali.GetStdUnit();
    // The band index is checked against the saved list before it is used, since the bands may have
    // changed after the caller looked it up.
    if (m_band < 0 || size_t(m_band) >= m_before.size()) return false;
    const Peak& band = m_before.GetPeakAt(m_band);
    const SV::String value = FormatUtil::MakeDoubleString(m_value) + " " + m_unit;
    const SV::String name = BandText(GetData(), *m_profile, band);
    // The kind recorded follows the value: a new standard is "applied", a different value on an
    // existing one is "changed", and the "unit" kind stays if nothing but the unit differs. A band
    // at 500 that gets 500 again in the same unit adds no text here.
    if (!band.IsRStd()) {
        text += SV::String("Runlength Calibration: standard value '") + value +
                "' applied to peak " + name + "'";
        kind = RLTRAIL_APPLIED;
    } else if (band.GetRStd() != m_value) {
        text += SV::String("Runlength Calibration: standard value for ") + name + " changed to '" +
                value + "'";
        kind = RLTRAIL_CHANGED;
    }
    if (text.IsEmpty()) return false;
    m_trail = AuditTrailInfo(kind);
    m_trail.SetChanges(1, text);
    // A result other than 0 from TrailChanges means the change was not accepted. Nothing has been
    // modified at this point, so returning is enough.
    if (RunlenAccess::TrailIsOn(GetData()) && GetData().TrailChanges(m_trail, m_prompt))
        return false;
    return Redo();
}

bool SetRStdValueCommand::Redo()
{
    if (!m_runlen || !m_profile) return false;
    Calibration& cali = m_runlen->GetCali();
    // Here m_prompt is a mere mark for a typed value. It must not be dereferenced: the dialog
    // belongs to PromptRStdCommand::Prompt and is gone once that returns, while a redo can come
    // later. A typed value makes the list user defined; one taken from the list leaves it alone.
    if (m_prompt) {
        cali.SetUserDefined();
        if (!(m_unit == m_oldUnit)) {
            cali.SetStdUnit(m_unit);
            m_runlen->SetXUnit(m_unit, 0, 1.0);
            Msg(GetData(), RunlenIds::MSG_UNIT_CHANGED);
        }
    }
    if (m_lane >= 0 && m_band >= 0) {
        (void)m_after.SetRStd(m_band, m_value);
        // The edited list is installed before the columns are adjusted and the message is sent, so
        // receivers find the new value in the profile.
        Install(m_after);
        UpdateRunlenStdPrecision(GetData(), *m_runlen, m_control);
    }
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
    return true;
}

bool SetRStdValueCommand::Undo()
{
    if (!m_runlen || !m_profile) return false;
    // An empty list name stands for user-defined standards. The saved list is put back just in
    // that case; otherwise the command did not replace it and it can stay.
    if (m_runlen->GetCali().GetStdListName().IsEmpty()) RestoreStdList();
    Install(m_before);
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
    // Receivers learn of the unit by a message of its own, as in Redo, and just when the command
    // had changed it.
    if (!(m_unit == m_oldUnit)) {
        m_runlen->GetCali().SetStdUnit(m_oldUnit);
        m_runlen->SetXUnit(m_oldUnit, 0, 1.0);
        Msg(GetData(), RunlenIds::MSG_UNIT_CHANGED);
    }
    return true;
}

// ------------------------------------------------------------ SetRStdValueListCommand

SetRStdValueListCommand::SetRStdValueListCommand(XData& data, RunlenDocData* runlen,
                                                 CaliCtl* control, int lane, int profile,
                                                 PeakIndex band, const SV::String& unit)
    : SetRStdValueCommand(data, runlen, control, lane, profile, band, 0.0, unit, nullptr)
{
    // The base class gets the value 0.0 and no prompt, as the values are fetched from the control
    // when the command runs. This second call gives the undo entry its own text in place of the
    // base's.
    EnableUndo(SV::String("Set Runlength Std Value list"), true, true);
}

bool SetRStdValueListCommand::DoAction()
{
    if (!Prepare() || m_lane < 0 || m_band < 0) return false;
    std::vector<double> values;
    int current = -1;
    if (!m_control || !m_control->GetValueList(values, current) || values.empty()) return false;
    // The values are assigned from two starting points: the band clicked and the current position
    // in the control's list. Only the copy is edited, so if it equals the original afterwards the
    // command can end without having touched the profile.
    m_after.SetRStdList(m_band, PeakIndex(current), values);
    if (m_after == m_before) return false;
    m_trail = AuditTrailInfo(RLTRAIL_LIST);
    if (RunlenAccess::TrailIsOn(GetData())) {
        const SV::String unit = m_runlen->GetCali().GetStdUnit();
        // Goes over the edited list, so the trail names each band that now carries a standard,
        // including those that had one before.
        for (const Peak& band : m_after)
            if (band.IsRStd())
                m_trail.AddChange(1,
                                  SV::String("Runlength Calibration: standard value ") +
                                      FormatUtil::MakeDoubleString(band.GetRStd()) + " " + unit +
                                      " applied to peak " + BandText(GetData(), *m_profile, band),
                                  true);
        if (GetData().TrailChanges(m_trail, nullptr)) return false;
    }
    return Redo();
}

// Unlike the single value, a list changes neither the unit nor the name of the standards:
// installing the finished band list is the whole step, and Undo mirrors it with the saved one.
bool SetRStdValueListCommand::Redo()
{
    if (!m_runlen || !m_profile) return false;
    Install(m_after);
    UpdateRunlenStdPrecision(GetData(), *m_runlen, m_control);
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
    return true;
}

bool SetRStdValueListCommand::Undo()
{
    if (!m_runlen || !m_profile) return false;
    Install(m_before);
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
    return true;
}

// ------------------------------------------------------------ launchers

RStdCommand::RStdCommand(XData& data, RunlenDocData* runlen, CaliCtl* control, int lane,
                         int profile, PeakIndex band, const SV::String& unit)
    : XCommand(data), m_unit(unit), m_runlen(runlen), m_control(control), m_lane(lane),
      m_profile(profile), m_band(band)
{
}

// Gives the current standard of the list to the band clicked. The inner command gets no prompt, so
// the list keeps its name and unit.
bool SingleRStdCommand::DoAction()
{
    if (!m_runlen || m_lane < 0 || m_band < 0) return false;
    const Calibration& cali = m_runlen->GetCali();
    double value = 0.0;
    // Fails when the list has no current value, for instance after a method change without a list,
    // which sets the current index to -1.
    if (!cali.GetStdInfoList().GetCurrentValue(value)) return false;
    SetRStdValueCommand command(GetData(), m_runlen, m_control, m_lane, m_profile, m_band, value,
                                cali.GetStdUnit(), nullptr);
    if (!command.Do()) return false;
    double next = 0.0;
    // The value is dropped: the call is made for its effect on the control. It comes after a
    // successful command only, so an entry that was refused or changed nothing does not use up a
    // standard.
    if (m_control) (void)m_control->GetNextValue(next);
    return true;
}

bool MultiRStdCommand::DoAction()
{
    if (!m_runlen || IsNone(MultipleIndex(m_lane, short(m_profile), m_band))) return false;
    SetRStdValueListCommand command(GetData(), m_runlen, m_control, m_lane, m_profile, m_band,
                                    m_unit);
    (void)command.Do();
    // The launcher reports success even if the inner command found nothing to change or was
    // refused.
    return true;
}

// ------------------------------------------------------------ prompt

PromptRStdCommand::PromptRStdCommand(XData& data, XMouse* mouse)
    : XCommand(data), m_runlen(RunlenAccess::GetDocData(&data)), m_mouse(mouse)
{
}

// Asks for the value of one band and applies the answer. Both launchers below select the band
// first and then come here, and that order is needed because a lane whose record is not selected
// is turned away.
bool PromptRStdCommand::Prompt(const MultipleIndex& index)
{
    XData& data = GetData();
    LaneDocData* laneData = RunlenAccess::GetLaneDocData(&data);
    XApp* app = XApp::Get();
    auto* control = app ? dynamic_cast<CaliCtl*>(app->XCtlAtXId(RunlenIds::CONTROL)) : nullptr;
    if (!laneData || !m_runlen || !control) return false;
    const std::shared_ptr<Lane> lane = m_runlen->GetLaneByMIndex(index);
    const RLenList::RecordPtr record = lane ? m_runlen->GetRLaneById(lane->GetId()) : nullptr;
    // The lane must belong to the run-length records, be applied and selected, and the document
    // must have at least one band; otherwise no dialog opens.
    if (!record || !m_runlen->DoApply(record, 0) || !record->IsSelected() ||
        m_runlen->PeakCount(0, false, false) <= 0)
        return false;
    const std::shared_ptr<ImgProfile> profile = m_runlen->GetProfileByMIndex(index);
    // The index stems from a hit test and may name a lane without a band, so it is checked before
    // the band is fetched.
    if (!profile || index.peak < 0 || size_t(index.peak) >= profile->GetPeakList().size())
        return false;
    // One question, for the band clicked: its answer is what is applied.
    const Peak& band = profile->GetPeakList().GetPeakAt(index.peak);
    XDocWin* window = app ? app->GetActiveDocWin() : nullptr;
    std::unique_ptr<RunlenDlgEnterStds> dialog(CreateRunlenEnterStdsDialog(window, control));
    if (!dialog) return false;
    data.InitDialog(*dialog, 2);
    const SV::String unit = m_runlen->GetXUnit();
    // The proposal is the best value known: the standard already set, else the calibrated run
    // length, else what the curve gives at the band's position. If that calculation fails, 0 is
    // shown and not a half-finished result.
    double value = 0.0;
    if (band.IsRStd())
        value = band.GetRStd();
    else if (band.IsRCalibrated())
        value = band.GetRunlength();
    else if (m_runlen->Calibrate(m_runlen->GetRIndexById(lane->GetId()),
                                 m_runlen->GetPeakPosition(&band, 0), value) != 0)
        value = 0.0;
    dialog->SetValues(value, unit, band.HasSomeFlags(RunlenIds::BAND_ENTERED));
    dialog->SetPeakInfo(&band, RunlenDlgEnterStds::Place{m_runlen->GetRIndexById(lane->GetId()),
                                                         index.channel, index.peak});
    const short answer = dialog->Execute();
    // Neither leaving the dialog with 0 nor its clear answer sets a value here; both end the
    // command as not done.
    if (answer == 0 || answer == RunlenDlgEnterStds::RET_CLEAR) return false;
    // The dialog is passed along for two reasons: it marks the value as typed, which lets the unit
    // change, and it is the window handed to the audit question. It has to stay open until Do
    // returns. The command also replaces the band list, so the band reference above must not be
    // used after it.
    SetRStdValueCommand command(data, m_runlen, control, index.lane, index.channel, index.peak,
                                dialog->GetValue(), dialog->GetUnitText(), dialog.get());
    return command.Do();
}

bool ImagePromptRStdCommand::DoAction()
{
    // Tests the same lanes and view that the hit test needs, so a miss below really means that no
    // band lies under the mouse.
    if (!m_runlen || !m_mouse || !m_runlen->GetLaneList() || !d1image::MasterView(&GetData()))
        return false;
    const MultipleIndex index = RunlenImageHit(GetData(), *m_runlen, m_mouse->GetPoint());
    if (index.lane < 0) return false;
    // Selects with the mouse's modifier bits and reports it if the selection changed. Prompt would
    // otherwise refuse a band in a lane that was not selected before the click.
    if (m_runlen->GetLaneList()->BandExtentSelect(index, m_mouse->GetModifier() & 0x7000) != 0)
        Msg(GetData(), RunlenIds::MSG_LANE_SELECTION, 1);
    return Prompt(index);
}

bool ProfilePromptRStdCommand::DoAction()
{
    if (!m_runlen || !m_mouse || !m_runlen->GetLaneList()) return false;
    LaneList& lanes = *m_runlen->GetLaneList();
    // The selection is done before the hit is looked up, so a click beside the bands can change it
    // too; the prompt then does not follow.
    if (lanes.SelectPeakAt(m_mouse->GetPoint(), m_mouse->GetModifier() & 0x7000) != 0)
        Msg(GetData(), RunlenIds::MSG_BAND_SELECTION, 0);
    const MultipleIndex index = lanes.PeakAt(m_mouse->GetPoint());
    if (index.lane < 0) return false;
    return Prompt(index);
}

// ------------------------------------------------------------ DeleteRStdCommand

DeleteRStdCommand::DeleteRStdCommand(XData& data, RunlenDocData* runlen)
    : XCommand(data), m_runlen(runlen), m_trail(RLTRAIL_REMOVED), m_alive(Alive(runlen))
{
    EnableUndo(SV::String("Delete Runlength Stds"), true, true);
}

// Puts back one of the two recorded states in each profile and sends a single message at the end,
// when the profiles agree again.
void DeleteRStdCommand::Install(bool after)
{
    for (Saved& s : m_saved)
        if (s.profile) s.profile->SetPeakList(after ? s.after : s.before);
    Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
}

bool DeleteRStdCommand::DoAction()
{
    if (!m_runlen) return false;
    m_saved.clear();
    const SV::String unit = m_runlen->GetCali().GetStdUnit();
    m_trail = AuditTrailInfo(RLTRAIL_REMOVED);
    for (const RLenList::RecordPtr& r : m_runlen->GetRecords()) {
        const std::shared_ptr<Lane> lane = r ? r->GetLane() : nullptr;
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const Lane::ProfilePtr& p = lane->GetImgProfile(c);
            if (!p || p->GetPeakList().size() == 0) continue;
            // Each profile that has bands is saved, also in channels that are not selected, so
            // Undo does not depend on which of them the clearing touches. The state after it is
            // still empty here and is filled in at the end.
            m_saved.push_back(Saved{p, p->GetPeakList(), PeakList(), lane->GetId(), c});
            if (!lane->IsSelected(c)) continue;
            for (const Peak& band : p->GetPeakList())
                if (band.HasAllFlags(RunlenIds::BAND_STD | RunlenIds::BAND_SELECTED))
                    m_trail.AddChange(
                        1,
                        SV::String("Std Value '") + FormatUtil::MakeDoubleString(band.GetRStd()) +
                            " " + unit + "' removed from peak " + BandText(GetData(), *p, band),
                        true);
        }
    }
    const SV::String question("Ok to clear all selected standards?");
    m_trail.SetWarning(question);
    // One question is asked, not two: with the audit trail on, the trail's own dialog carries the
    // warning, otherwise a plain box does. Up to here nothing has been changed, so a refusal needs
    // no repair.
    if (RunlenAccess::TrailIsOn(GetData())) {
        if (GetData().TrailChanges(m_trail, nullptr)) return false;
    } else if (SV::QueryBox(RunlenAccess::AppWindow(), 544, question).Execute() != SV::RET_OK) {
        return false;
    }
    if (m_runlen->ClearPeakFlags(RunlenIds::BAND_STD, false, false) > 0)
        Msg(GetData(), RunlenIds::MSG_STDS_CHANGED);
    // Recorded after the clearing so that Redo can install the result. Running the clearing again
    // would depend on what is selected at that time.
    for (Saved& s : m_saved)
        s.after = s.profile->GetPeakList();
    return true;
}

bool DeleteRStdCommand::Undo()
{
    Install(false);
    return true;
}

bool DeleteRStdCommand::Redo()
{
    Install(true);
    return true;
}

// ------------------------------------------------------------ SelectRunlenMethodCommand

SelectRunlenMethodCommand::SelectRunlenMethodCommand(XData& data, RunlenDocData* runlen, short,
                                                     const SV::String& method,
                                                     const SV::String& valueName,
                                                     const CaliStdValueList* list)
    : XCommand(data), m_runlen(runlen), m_method(method), m_valueName(valueName),
      m_trail(RLTRAIL_METHOD), m_alive(Alive(runlen))
{
    // The list is copied with its name, unit, digits and position, as the caller's list may be
    // gone or changed when the command is redone. A null list means user-defined standards.
    if (list) {
        m_hasList = true;
        m_listValues = *list;
        m_listName = list->GetName();
        m_listUnit = list->GetUnit();
        m_listDigits = list->GetDigits();
        m_listCurrent = list->GetCurrentIndex();
    }
    EnableUndo(SV::String("Change Runlength Method"), true, true);
}

bool SelectRunlenMethodCommand::DoAction()
{
    if (!m_runlen) return false;
    const Calibration& cali = m_runlen->GetCali();
    m_oldMethod = cali.GetStdParam().GetMethodName();
    m_oldValueName = m_runlen->GetXName();
    // An empty method name means that just the list of standards changes: method and value name
    // are filled in from the present state, so the comparison below finds them equal.
    if (m_method.IsEmpty()) {
        m_method = m_oldMethod;
        m_valueName = m_oldValueName;
    }
    m_savedList = cali.GetStdInfoList();
    m_savedName = cali.GetStdListName();
    m_savedUnit = cali.GetStdUnit();
    m_savedDigits = cali.GetStdDigits();
    m_saved.clear();
    // Only profiles that carry standards are kept, since these are what clearing the calibration
    // would lose.
    if (LaneList* lanes = m_runlen->GetLaneList(); lanes && lanes->GetPeakCount(0, true, true) > 0)
        for (const LaneList::LanePtr& lane : *lanes) {
            if (!lane) continue;
            for (const Lane::ProfilePtr& p : *lane)
                if (p && p->GetPeakList().HasRStd()) m_saved.push_back(Saved{p, p->GetPeakList()});
        }
    // User-defined standards have an empty name, so changing from a named list to none counts as a
    // change, while going from none to none with the same method ends the command.
    const SV::String newList = m_hasList ? m_listName : SV::String();
    const bool methodChanges = !(m_method == m_oldMethod);
    if (!methodChanges && newList == m_savedName) return false;
    if (!methodChanges) EnableUndo(SV::String("Change Std List"), true, true);
    // Standards count whether they are in the calibration or still just on bands. If there are
    // none the warning is empty, and without an audit trail the change then goes through unasked.
    const bool stds = cali.GetStdCount() > 0 || !m_saved.empty();
    const SV::String warning(stds ? "Changing the method will reset the current calibration.\n"
                                    "Reset existing calibration? "
                                  : "");
    m_trail = AuditTrailInfo(RLTRAIL_METHOD);
    if (methodChanges)
        m_trail.AddChange(1,
                          SV::String("Runlength Calibration: method '") + m_oldMethod +
                              "' changed to '" + m_method + "'",
                          true);
    const auto listText = [](const SV::String& name) {
        return name.IsEmpty() ? SV::String("user defined") : name;
    };
    m_trail.AddChange(1,
                      SV::String("Runlength Calibration: standard '") + listText(m_savedName) +
                          "' changed to '" + listText(newList) + "'",
                      true);
    m_trail.SetWarning(warning);
    if (RunlenAccess::TrailIsOn(GetData())) {
        if (GetData().TrailChanges(m_trail, nullptr)) return false;
    } else if (!warning.IsEmpty() &&
               SV::QueryBox(RunlenAccess::AppWindow(), SV::WB_YES_NO, warning).Execute() !=
                   SV::RET_YES) {
        return false;
    }
    return Redo();
}

// Shared by Redo and Undo. With a list, its name, unit, digits and values are taken over; without
// one, the axis loses its unit and an empty list without a current entry is set. The message goes
// last, when method, axis and list fit together.
void SelectRunlenMethodCommand::ApplyMethod(const SV::String& method, const SV::String& valueName,
                                            bool withList, const StdValueList& values,
                                            const SV::String& listName, const SV::String& unit,
                                            short digits, int current)
{
    Calibration& cali = m_runlen->GetCali();
    StdParam std = cali.GetStdParam();
    std.SetMethodName(method);
    if (withList) {
        std.SetStdName(listName);
        std.SetUnit(unit);
        std.SetDigits(digits);
    }
    const SV::String axisUnit = withList ? unit : SV::String();
    m_runlen->SetXAxis(valueName, axisUnit, 0, 1.0);
    m_runlen->SetXUnit(axisUnit, 0, 1.0);
    cali.SetStdParam(std);
    StdValueList list = withList ? values : StdValueList();
    if (!withList) list.SetCurrentIndex(-1);
    m_runlen->RunlenData::SetStdInfoList(list);
    // The index is unsigned, so a position of -1 (no current entry) is turned into 0, the first
    // entry.
    if (withList) m_runlen->SetStdInfoListIndex(unsigned(current < 0 ? 0 : current));
    (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_METHOD_CHANGED, 0, &GetData());
}

bool SelectRunlenMethodCommand::Redo()
{
    if (!m_runlen) return false;
    // The old calibration is cleared before the new method and list go in, so the clearing meets
    // the old state and not the new one.
    m_runlen->ClearCalibration();
    ApplyMethod(m_method, m_valueName, m_hasList, m_listValues, m_listName, m_listUnit,
                m_listDigits, m_listCurrent);
    return true;
}

bool SelectRunlenMethodCommand::Undo()
{
    if (!m_runlen) return false;
    // The bands get their standards back before ApplyMethod sends its message, so receivers that
    // recalculate find them. The saved list is passed as present even if it was user defined: its
    // values are restored along with its empty name.
    for (Saved& s : m_saved)
        if (s.profile) s.profile->SetPeakList(s.bands);
    ApplyMethod(m_oldMethod, m_oldValueName, true, m_savedList, m_savedName, m_savedUnit,
                m_savedDigits, m_savedList.GetCurrentIndex());
    return true;
}

// ------------------------------------------------------------ direction

SelectRunlengthDirectionCommand::SelectRunlengthDirectionCommand(XData& data, RunlenDocData* runlen,
                                                                 short direction)
    : XCommand(data), m_new(direction), m_runlen(runlen), m_alive(Alive(runlen))
{
    EnableUndo(SV::String("Change Runlength direction"), true, true);
}

// The third name is needed for the old mode, which may be neither of the two; a new mode of that
// kind is turned away before a text is made.
SV::String SelectRunlengthDirectionCommand::DirectionName(short mode)
{
    return SV::String(mode == RLEN_VERTICAL     ? "vertical"
                      : mode == RLEN_HORIZONTAL ? "horizontal"
                                                : "arbitrary");
}

void SelectRunlengthDirectionCommand::Apply(short mode)
{
    (void)m_runlen->ChangeApply(mode);
    Msg(GetData(), RunlenIds::MSG_DIRECTION_CHANGED, 0x10001);
}

bool SelectRunlengthDirectionCommand::DoAction()
{
    // Only the two run directions exist: any other mode (the panel's 10 for
    // an entry it does not know) would leave the data without boundaries.
    if (!m_runlen || (m_new != RLEN_VERTICAL && m_new != RLEN_HORIZONTAL)) return false;
    m_old = m_runlen->GetApply();
    // Choosing the present direction again ends here, without an audit entry or an undo step.
    if (m_old == m_new) return false;
    AuditTrailInfo trail(RLTRAIL_DIRECTION);
    if (RunlenAccess::TrailIsOn(GetData())) {
        trail.SetChanges(1, SV::String("Runlength direction changed from ") + DirectionName(m_old) +
                                " to " + DirectionName(m_new));
        if (GetData().TrailChanges(trail, nullptr)) {
            // The direction has not changed, yet the message is sent so that receivers already
            // showing the new choice can read the old one again.
            Msg(GetData(), RunlenIds::MSG_DIRECTION_CHANGED, 0x10001);
            return false;
        }
    }
    return Redo();
}

bool SelectRunlengthDirectionCommand::Redo()
{
    if (!m_runlen) return false;
    Apply(m_new);
    return true;
}

// The former mode is all that was recorded, so going back means applying it again in the same way;
// band lists are not saved by this command.
bool SelectRunlengthDirectionCommand::Undo()
{
    if (!m_runlen) return false;
    Apply(m_old);
    return true;
}
