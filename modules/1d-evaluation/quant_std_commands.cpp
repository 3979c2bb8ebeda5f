// The standard commands of the quantity calibration.
#include "modules/1d-evaluation/quant_std_commands.h"

#include "base/geometry/format_util.h"
#include "base/geometry/xy_array.h"
#include "calcurves/calibration.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/report_columns.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/quant_cali_control.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/sound.h"

namespace {

// Turns clicks in the image or profile graph, and the selected bands of the table, into standards
// of the quantity calibration, and changes or removes them with undo. A picking command fetches
// the lane and calibration data with Fill, finds the band, and hands it to PromptForStd or
// AssignCurrentStd, which both run a SetStdValueCommand. The undoable commands share one pattern:
// DoAction saves the old state, has Trail describe or confirm the change, and then calls Redo to
// apply it. The standard list, its unit and its digits are read from calibration 0, whatever
// channel the band belongs to. An empty list name means user defined throughout. Messages go out
// after the data has changed, so listeners read the new state.
constexpr short QskCaliId = D1XID_QUANTITY;
constexpr unsigned short QskStudyChannels = 2500;
const char QskKind[] = "Quantity Calibration";

// Without an application object the message is dropped, so the commands still change the data when
// nobody is there to listen.
void QsSend(XData& data, short sender, int message)
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(sender, message, 0, &data);
}

SV::Window* QsAppWindow()
{
    XApp* app = XApp::Get();
    return app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
}

// The channel lanes are picked in on the image: the shown channel of a
// multi-channel image, 0 on a grey image, else -1.
int QsImageChannel(const XData& data)
{
    // The multi-channel image is tried first. A shown channel number at or past the channel count
    // gives -1 rather than a neighbouring channel.
    if (MultiGrayScaleImage* multi = d1image::MultiImage(&data)) {
        const uint32_t shown = multi->GetCommonParameter().GetCurrentChannel();
        return shown < multi->GetChannelCount() ? int(shown) : -1;
    }
    return d1image::GreyImage(&data) ? 0 : -1;
}

SV::String QsNumber(double value)
{
    return FormatUtil::MakeDoubleString(value);
}

// The standard value list of the first calibration with its name, unit
// and digits.
CaliStdValueList QsCurrentList(const Calibration& c)
{
    // Name, unit and digits belong to the calibration's parameters and the values to its info
    // list, so the two are joined here into one object that ApplyStdList can later put back whole.
    CaliStdValueList list(c.GetStdListName(), c.GetStdUnit(), c.GetStdDigits());
    for (const StdValue& v : c.GetStdInfoList())
        list.Add(v);
    // The current index is copied last, when the values it points into are present; without it an
    // undo would lose the place in the list.
    list.SetCurrentIndex(c.GetStdInfoList().GetCurrentIndex());
    return list;
}

// The band under an image click (the mouse in device pixels).
MultipleIndex QsImageHit(const XData& data, const LaneList& lanes, const XMouse& mouse, bool& ok)
{
    // ok tells a missing master view from a click that hit nothing: both return a default index,
    // but only the first leaves ok false.
    ok = false;
    OverlayOutputView* view = d1image::MasterView(&data);
    if (!view) return MultipleIndex();
    const XOutput& output = view->GetOutput();
    ok = true;
    const SV::T_POINT<int32_t> at = output.toRaw(mouse.GetPoint());
    // The tolerance of 4 by 4 device pixels goes through the same output as the click point, so
    // both are in raw image units when the lanes are checked.
    const SV::T_SIZE<int32_t> tolerance = output.toRaw(SV::T_SIZE<short>(4, 4));
    return lanes.CheckRegion(QsImageChannel(data), at, tolerance);
}

// The band under an image click with its extent selected (1012 or 1013
// after a change); false without the master image's output. The assigning
// kind needs a band, the prompting one a lane.
bool QsPickOnImage(XData& data, LaneList& lanes, const XMouse& mouse, bool band,
                   MultipleIndex& index)
{
    bool ok = false;
    index = QsImageHit(data, lanes, mouse, ok);
    if (!ok) return false;
    // A miss still returns true, because the click was handled; callers have to look at the index
    // themselves before using it. With band set only a completely default index counts as a miss,
    // otherwise a missing lane is enough.
    if (band ? index == MultipleIndex() : index.lane == -1) return true;
    // The sign of the result chooses the message: negative announces a lane selection, positive a
    // band selection, and 0 means the selection stayed as it was and nothing is sent.
    const int r = lanes.BandExtentSelect(index, 0);
    if (r != 0)
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(D1XID_PROFILE, r < 0 ? D1MSG_LANE_SELECTION : D1MSG_BAND_SELECTION,
                                1, &data);
    return true;
}

// The band under a click in the profile graph, selected (1013 after a change).
MultipleIndex QsPickInGraph(XData& data, LaneList& lanes, const XMouse& mouse)
{
    if (lanes.SelectPeakAt(mouse.GetPoint(), 0) != 0)
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(D1XID_PROFILE, D1MSG_BAND_SELECTION, 1, &data);
    // The band is looked up after the selection message has gone out, so the index returned fits
    // the lanes as they are once the listeners have run.
    return lanes.PeakAt(mouse.GetPoint());
}

void QsResetPointer(XMouse* mouse)
{
    if (mouse) (void)mouse->ChangePointer(SV::Pointer());
}

} // namespace

// ------------------------------------------------------------ DlgD1EnterStds

DlgD1EnterStds::DlgD1EnterStds(SV::Window* parent, const SV::String& title)
    : DlgEnterStds(parent, title), m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

std::unique_ptr<DlgD1EnterStds> DlgD1EnterStds::Create(SV::Window* parent, const SV::String& title)
{
    XApp* app = XApp::Get();
    // The scope has to be alive while the constructor runs, since the dialog's buttons are built
    // from resource ids that are looked up in the current resources.
    D1ResourceScope scope(app ? app->XDocAtXId(QskCaliId) : nullptr);
    return std::make_unique<DlgD1EnterStds>(parent, title);
}

void DlgD1EnterStds::SetDlgText(const Peak& band, const MultipleIndex& index,
                                const SV::String& laneName)
{
    // Indices count from 0 and the text from 1: lane 0, peak 2 gives "Set standard of 3. peak" and
    // "in 1. profile". The channel is named only in a study with id 2500, and empty lane or band
    // names leave out their brackets.
    SV::String second = SV::String("in ") + SV::String(long(index.lane + 1)) + ". profile";
    XApp* app = XApp::Get();
    if (app && app->GetUniqueStudyId() == QskStudyChannels)
        second += SV::String(" of channel ") + SV::String(long(index.channel + 1));
    if (!laneName.IsEmpty()) second += SV::String(" [") + laneName + "]";
    SV::String first = SV::String("Set standard of ") + SV::String(long(index.peak + 1)) + ". peak";
    if (!band.GetName().IsEmpty()) first += SV::String(" [") + band.GetName() + "]";
    SetTexts(first, second);
}

// ------------------------------------------------------------- SetStdCommand

SetStdCommand::SetStdCommand(XData& data) : XCommand(data) {}

bool SetStdCommand::Fill()
{
    // The pointers are borrowed from the evaluation's data and fetched anew at the start of each
    // picking DoAction; nothing here owns or frees them.
    m_lanes = static_cast<LaneDocData*>(GetData().GetDocData(D1XID_PROFILE));
    m_cali = D1CaliDoc::GetD1CaliDocData(&GetData());
    return m_lanes && m_cali;
}

PromptStdCommand::PromptStdCommand(XData& data, XMouse* mouse) : SetStdCommand(data), m_mouse(mouse)
{
}

// Checks the index, opens the dialog with a suggested value and passes the answer to a
// SetStdValueCommand. Callers may pass the index of a miss, because negative or too large parts
// end the method before a dialog appears.
void PromptStdCommand::PromptForStd(const MultipleIndex& index)
{
    if (!m_lanes || !m_cali) return;
    if (index.lane < 0 || index.channel < 0 || index.peak < 0) return;
    LaneList& lanes = m_lanes->GetLanes();
    // Every part of the index is checked against what exists before use.
    if (index.lane >= lanes.GetCount() || index.channel >= lanes.GetChannelCount()) return;
    // The calibration of the band's own channel supplies the title, the unit and the suggested
    // value, whereas SetStdValueCommand compares and changes the unit on calibration 0.
    const auto c = m_cali->GetCalibration(index.channel);
    if (!c) return;
    const LaneList::LanePtr& lane = lanes.GetLaneAt(index.lane);
    if (!lane || index.channel >= lane->GetChannelCount()) return;
    const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(index.channel);
    const Peak* band = profile ? profile->PeakAt(index.peak) : nullptr;
    if (!band || index.peak >= PeakIndex(profile->GetPeakCount())) return;

    const SV::String method = c->GetStdParam().GetMethodName();
    const SV::String title = method.IsEmpty() ? SV::String("title") : method + " Calibration";
    const SV::String unit = c->GetStdUnit();
    XApp* app = XApp::Get();
    SV::Window* parent = app ? static_cast<SV::Window*>(app->GetActiveDocWin()) : nullptr;
    std::unique_ptr<DlgD1EnterStds> dialog =
        DlgD1EnterStds::Create(parent ? parent : QsAppWindow(), title);
    GetData().InitDialog(*dialog, 0);
    double value = 0.0;
    // The suggestion is the best value known for the band: its present standard, else its
    // calculated quantity, else the calibration applied to its background-corrected integral. A
    // nonzero return from Calibrate means there is no usable value, and the dialog starts at 0.
    if (band->IsQStd())
        value = band->GetQStd();
    else if (band->IsQCalibrated())
        value = band->GetQuantity();
    else if (c->Calibrate(band->GetIntegralMinusBkg(), value) != 0)
        value = 0.0;
    dialog->SetValue(value, unit);
    dialog->SetDlgText(*band, index, lane->GetName());
    const short result = dialog->Execute();
    // A result of 0 leaves the band untouched. RET_CLEAR also runs the command, but with the clear
    // flag, so the typed value is then not set on the band.
    if (result != 0) {
        // The dialog is handed over as the parent of the audit trail dialog and must therefore
        // outlive Do; the unique_ptr keeps it until the end of this method.
        SetStdValueCommand command(GetData(), m_lanes, m_cali, index.lane, index.channel,
                                   short(index.peak), dialog->GetValue(), dialog->GetUnit(),
                                   dialog.get(), result == DlgEnterStds::RET_CLEAR);
        (void)command.Do();
    }
}

SingleStdMouseCommand::SingleStdMouseCommand(XData& data, D1CaliCtl* control, XMouse* mouse)
    : SetStdCommand(data), m_control(control), m_mouse(mouse)
{
}

// Sets the list's current value on the band and only then moves the list on, so that a click which
// changes nothing does not use up a value. For example, if the band already holds 50 and the
// current value is 50, the command has nothing to do and 50 stays current for the next click.
bool SingleStdMouseCommand::AssignCurrentStd(const MultipleIndex& index)
{
    const auto first = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!first) return false;
    double value = 0.0;
    if (!first->GetStdInfoList().GetCurrentValue(value)) return false;
    // No dialog is passed, so the command treats the value as taken from the list: it keeps the
    // calibration's unit and does not switch the calibration to user defined.
    SetStdValueCommand command(GetData(), m_lanes, m_cali, index.lane, index.channel,
                               short(index.peak), value, first->GetStdUnit(), nullptr);
    if (!command.Do()) return false;
    double next = 0.0;
    // When the standards panel exists, the control moves the list and the panel is redrawn.
    // Reaching the end of the list does not make the assignment fail: the standard has already
    // been set, and the method still returns true.
    if (m_control && m_control->GetStdPanel()) {
        (void)m_control->GetNextValue(next);
        m_control->GetPanelList().UpdateAll();
    } else if (first->GetStdInfoList().GetNextValue(next)) {
        // Without the standards panel the calibration's own list moves on.
        m_cali->SetStdInfoListIndex(unsigned(first->GetStdInfoList().GetCurrentIndex()));
    } else {
        SV::Sound::Beep(); // the end of the list: the last value stays current
    }
    AdjustStdPrecision();
    return true;
}

void SingleStdMouseCommand::AdjustStdPrecision()
{
    const auto first = m_cali ? m_cali->GetCalibration(0) : nullptr;
    // A user defined list has no name, and the column digits are then left as they are.
    if (!first || first->GetStdListName().IsEmpty()) return;
    const int digits = first->GetStdDigits();
    bool changed = false;
    for (short alias : {short(D1CalibrationReportInterface::ALIAS_STANDARD),
                        short(D1CalibrationReportInterface::ALIAS_RECALCULATE)}) {
        // Both tables are asked for each column, and their answers are collected so that message
        // 200 goes out at most once, and not at all if the digits already matched.
        if (m_cali->GetColumns().ChangePrecision(uint16_t(alias), digits)) changed = true;
        if (m_lanes && m_lanes->GetColumns().ChangePrecision(uint16_t(alias), digits))
            changed = true;
    }
    if (changed) QsSend(GetData(), QskCaliId, 200);
}

// ------------------------------------------------------------ picking

bool ImagePromptStdMouseCommand::DoAction()
{
    if (!Fill() || !m_mouse) return false;
    MultipleIndex index;
    // False here means that the image has no master view; in that case the pointer is left alone.
    // After a hit or a miss it is reset below.
    if (!QsPickOnImage(GetData(), m_lanes->GetLanes(), *m_mouse, false, index)) return false;
    // A lane hit without a band may get this far; PromptForStd turns it away because the peak part
    // of the index is negative.
    if (index.lane != -1) PromptForStd(index);
    QsResetPointer(m_mouse);
    return true;
}

bool ImageSingleStdMouseCommand::DoAction()
{
    if (!Fill() || !m_mouse) return false;
    MultipleIndex index;
    if (!QsPickOnImage(GetData(), m_lanes->GetLanes(), *m_mouse, true, index)) return false;
    // A click can hit a lane but no band, so the peak is tested as well as the whole index before
    // a list value is spent on it.
    if (index != MultipleIndex() && index.peak != PEAK_NONE) (void)AssignCurrentStd(index);
    QsResetPointer(m_mouse);
    return true;
}

bool ProfilePromptStdMouseCommand::DoAction()
{
    if (!Fill() || !m_mouse) return false;
    // The index goes on unchecked, since PromptForStd tests each part of it.
    PromptForStd(QsPickInGraph(GetData(), m_lanes->GetLanes(), *m_mouse));
    QsResetPointer(m_mouse);
    return true;
}

bool ProfileSingleStdMouseCommand::DoAction()
{
    if (!Fill() || !m_mouse) return false;
    const MultipleIndex index = QsPickInGraph(GetData(), m_lanes->GetLanes(), *m_mouse);
    // Unlike PromptForStd, AssignCurrentStd does not check the index itself, so a miss has to be
    // stopped here.
    if (index.lane != -1 && index.peak != PEAK_NONE) (void)AssignCurrentStd(index);
    QsResetPointer(m_mouse);
    return true;
}

bool ReportTablePromptStdCommand::DoAction()
{
    if (!Fill()) return false;
    LaneList& lanes = m_lanes->GetLanes();
    // The indices first: every dialog's command changes the band lists.
    std::vector<MultipleIndex> picked;
    for (LaneIndex l = 0; l < lanes.GetCount(); ++l) {
        const LaneList::LanePtr& lane = lanes.GetLaneAt(l);
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            // Two selections must agree: the profile in this channel and the band within it. A
            // selected band in an unselected profile gets no dialog.
            if (!lane->IsSelected(c)) continue;
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            const PeakList& bands = profile->GetPeakList();
            for (PeakIndex b = 0; b < PeakIndex(bands.size()); ++b)
                if (bands.GetPeakAt(b).IsSelected())
                    picked.push_back(MultipleIndex(l, short(c), b));
        }
    }
    // Each band gets its own dialog and its own command, so cancelling one dialog leaves that band
    // alone and goes on with the next. An empty selection still returns true.
    for (const MultipleIndex& index : picked)
        PromptForStd(index);
    return true;
}

// -------------------------------------------------------------- ApplyStdList

void ApplyStdList(XData& data, D1CaliDocData& cali, const CaliStdValueList* list)
{
    // Without a first calibration nothing is changed and neither message is sent.
    const auto first = cali.GetCalibration(0);
    if (!first) return;
    // This is a copy of the parameters; the name, unit and digits set on it count only once
    // SetStdParam writes it back below.
    StdParam std = first->GetStdParam();
    if (list) {
        std.SetStdName(list->GetName());
        std.SetUnit(list->GetUnit());
        std.SetDigits(list->GetDigits());
        cali.SetXUnit(list->GetUnit(), 0, 1.0);
        first->SetStdInfoList(*list);
        cali.SetStdInfoListIndex(unsigned(list->GetCurrentIndex()));
    } else {
        // Going to user defined empties the name and the values but keeps the unit and digits, so
        // standards already entered keep their unit. To restore a saved user defined list with its
        // values, pass that list instead of null.
        std.SetStdName(SV::String());
        first->SetStdInfoList(StdValueList());
    }
    first->SetStdParam(std);
    QsSend(data, QskCaliId, 101);
    QsSend(data, QskCaliId, 105);
}

// -------------------------------------------------------- SetStdValueCommand

SetStdValueCommand::SetStdValueCommand(XData& data, LaneDocData* lanes, D1CaliDocData* cali,
                                       int lane, int channel, short band, double value,
                                       const SV::String& unit, SV::Window* dialog, bool clear)
    : XCommand(data), m_lanes(lanes), m_cali(cali), m_lane(lane), m_channel(channel), m_band(band),
      m_value(value), m_unit(unit), m_dialog(dialog), m_typed(dialog != nullptr), m_clear(clear)
{
    EnableUndo(SV::String("Set Quantity Std"), true, true);
}

SetStdValueCommand::~SetStdValueCommand() = default;

// Finds the lane by its position until Prepare has stored its id, and by id from then on. Undo and
// Redo thus reach the same lane even if others were added or removed in between, and get null if
// it is gone.
ImgProfile* SetStdValueCommand::Profile() const
{
    if (!m_lanes) return nullptr;
    const LaneList& lanes = m_lanes->GetLanes();
    const LaneList::LanePtr lane =
        m_laneId >= 0 ? lanes.GetLaneById(m_laneId) : lanes.GetLaneAt(LaneIndex(m_lane));
    if (!lane || m_channel < 0 || m_channel >= lane->GetChannelCount()) return nullptr;
    return lane->GetImgProfile(m_channel).get();
}

bool SetStdValueCommand::Prepare()
{
    if (!m_lanes || !m_cali || m_lane < 0 || m_channel < 0 || m_band < 0) return false;
    const auto first = m_cali->GetCalibration(0);
    if (!first) return false;
    const LaneList::LanePtr& lane = m_lanes->GetLanes().GetLaneAt(LaneIndex(m_lane));
    if (!lane) return false;
    // The id must be stored before Profile is called, so that the profile checked here is found in
    // the same way as in a later Undo or Redo.
    m_laneId = lane->GetId();
    ImgProfile* profile = Profile();
    if (!profile || m_band >= PeakIndex(profile->GetPeakCount())) return false;
    // The list, the unit and the whole band list are saved before anything is changed; Undo works
    // from these copies alone.
    m_savedList = QsCurrentList(*first);
    m_oldUnit = first->GetStdUnit();
    m_before = profile->GetPeakList();
    m_after = profile->GetPeakList();
    return true;
}

// Builds the audit text and rejects a change without effect. If a band holds 50 ng, typing 50 ng
// leaves the text empty and the command ends; typing 50 with another unit records only the unit
// line, with kind 0; typing 60 records a changed value, with kind 8.
bool SetStdValueCommand::Trail()
{
    const auto first = m_cali->GetCalibration(0);
    ImgProfile* profile = Profile();
    if (!first || !profile) return false;
    const Peak& band = m_before.GetPeakAt(m_band);
    const SV::String description = profile->GetPeakDescription(band, m_lanes->GetUnits());
    SV::String text;
    uint16_t kind = 0;
    // Only a typed unit may differ from the calibration's. In the other case m_unit is set to the
    // calibration's unit, so Redo and Undo see no unit change.
    if (m_typed && m_unit != first->GetStdUnit())
        text +=
            SV::String(QskKind) + ": " + " unit '" + m_oldUnit + "' changed to '" + m_unit + "'\n";
    else
        m_unit = first->GetStdUnit();
    const SV::String value = QsNumber(m_value) + " " + m_unit;
    if (m_clear) {
        // Clearing a band that has no standard is refused, even if a new unit was typed along with
        // it.
        if (!band.IsQStd()) return false;
        text += SV::String(QskKind) + ": standard value '" + QsNumber(band.GetQStd()) + " " +
                m_oldUnit + "' removed from peak " + description;
        kind = 9;
    } else if (band.IsQStd() && band.GetQStd() != m_value) {
        text += SV::String(QskKind) + ": standard value for peak '" + description +
                " changed to '" + value + "'";
        kind = 8;
    } else if (!band.IsQStd()) {
        text +=
            SV::String(QskKind) + ": standard value '" + value + "' applied to peak " + description;
        kind = 7;
    }
    if (text.IsEmpty()) return false;
    m_trail = AuditTrailInfo(kind);
    m_trail.SetChanges(0, text);
    // TrailChanges returns true when the change is refused, and it is asked only for GLP data.
    // m_dialog is used here and nowhere else; since only DoAction calls Trail, Undo and Redo never
    // touch the dialog after it has closed.
    if (GetData().IsGlp() && GetData().TrailChanges(m_trail, m_dialog)) return false;
    return true;
}

bool SetStdValueCommand::DoAction()
{
    if (!Prepare()) return false;
    if (!Trail()) return false;
    return Redo();
}

bool SetStdValueCommand::Redo()
{
    const auto first = m_cali ? m_cali->GetCalibration(0) : nullptr;
    ImgProfile* profile = Profile();
    if (!first || !profile) return false;
    if (m_typed) {
        // A typed value no longer follows a named standard list, so the calibration becomes user
        // defined; Undo recognises this by the emptied list name.
        first->SetUserDefined();
        if (m_unit != m_oldUnit) {
            StdParam std = first->GetStdParam();
            std.SetUnit(m_unit);
            first->SetStdParam(std);
            m_cali->SetXUnit(m_unit, 0, 1.0);
            QsSend(GetData(), QskCaliId, 2);
        }
    }
    // The new list is built from the saved one each time, so a repeated Redo gives the same result
    // as the first run.
    m_after = m_before;
    if (m_clear)
        m_after.GetPeakAt(m_band).ClearQStd();
    else
        (void)m_after.SetQStd(m_band, m_value);
    profile->SetPeakList(m_after);
    m_lanes->SetDirty();
    QsSend(GetData(), QskCaliId, 101);
    return true;
}

bool SetStdValueCommand::Undo()
{
    const auto first = m_cali ? m_cali->GetCalibration(0) : nullptr;
    ImgProfile* profile = Profile();
    if (!first || !profile) return false;
    // An empty name now against a saved name shows that the typed value detached the list, which
    // is then put back with its values and current index. A list that was user defined before
    // needs no such step.
    if (first->GetStdListName().IsEmpty() && !m_savedList.GetName().IsEmpty())
        ApplyStdList(GetData(), *m_cali, &m_savedList);
    profile->SetPeakList(m_before);
    m_lanes->SetDirty();
    QsSend(GetData(), QskCaliId, 101);
    // Needed for a calibration that was user defined before as well: the list is not reapplied
    // above in that case, so the old unit comes back only here.
    if (m_typed && m_unit != m_oldUnit) {
        StdParam std = first->GetStdParam();
        std.SetUnit(m_oldUnit);
        first->SetStdParam(std);
        m_cali->SetXUnit(m_oldUnit, 0, 1.0);
        QsSend(GetData(), QskCaliId, 2);
    }
    return true;
}

// ---------------------------------------------------------- DeleteStdCommand

DeleteStdCommand::DeleteStdCommand(XData& data, D1CaliDocData* cali)
    : ChangeImgLaneRegionCommand(data, static_cast<LaneDocData*>(data.GetDocData(D1XID_PROFILE))),
      m_cali(cali)
{
    EnableUndo(SV::String("Delete Stds"), true, true);
}

// Lists each standard about to go and asks for consent. It reads m_before and therefore has to run
// after Collect.
bool DeleteStdCommand::Trail()
{
    const auto first = m_cali->GetCalibration(0);
    const SV::String unit = first ? first->GetStdUnit() : SV::String();
    LaneDocData* doc = DocData();
    // Starting with a fresh record keeps the entries of an earlier run from piling up.
    m_info = AuditTrailInfo(9);
    for (const std::shared_ptr<Lane>& lane : m_before) {
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            if (!lane->IsSelected(c)) continue;
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            for (const Peak& band : profile->GetPeakList())
                if (band.IsSelected() && band.IsQStd())
                    m_info.AddChange(
                        0,
                        SV::String("Std Value '") + QsNumber(band.GetQStd()) + " " + unit +
                            "' removed from " +
                            profile->GetPeakDescription(band, doc ? doc->GetUnits() : D1Units()),
                        true);
        }
    }
    const SV::String warning("Ok to clear all selected standards?");
    m_info.SetWarning(warning);
    // GLP data is confirmed through the audit trail dialog, where true means refused and is
    // inverted; other data gets a plain question with the same warning.
    if (GetData().IsGlp()) return !GetData().TrailChanges(m_info, nullptr);
    return SV::QueryBox(QsAppWindow(), 0x220, warning).Execute() == SV::RET_OK;
}

bool DeleteStdCommand::DoAction()
{
    if (!m_cali || !m_lanes) return false;
    // The mode is read once and kept, because DeleteStd ends table mode while Undo and Redo still
    // need to know that the standards came from the table.
    m_tableMode = m_cali->IsTableMode();
    const long count = m_tableMode ? long(m_cali->GetRowSelCount())
                                   : m_lanes->GetLanes().GetPeakCount(PEAK_FLAG_QSTD, false, false);
    // With nothing to delete the command stops before the user is asked.
    if (count <= 0) return false;
    Collect();
    if (!Trail()) return false;
    if (m_tableMode) {
        // The standards of each calibration are copied before DeleteStd and again after it, giving
        // Undo and Redo one entry per calibration in the same order.
        m_tableBefore.clear();
        for (const auto& c : m_cali->GetCalibrations())
            m_tableBefore.push_back(c->GetStd());
        if (m_cali->DeleteStd(false) == 0) return false;
        // DeleteStd leaves table mode; the table's standards are gone.
        m_tableAfter.clear();
        for (const auto& c : m_cali->GetCalibrations())
            m_tableAfter.push_back(c->GetStd());
        return Redo();
    }
    // Outside table mode the flags are cleared in m_after for the selected channels, and the Redo
    // below brings the result into the document. m_before keeps the standards for Undo.
    for (const std::shared_ptr<Lane>& lane : m_after)
        for (int c = 0; c < lane->GetChannelCount(); ++c)
            if (lane->IsSelected(c))
                if (const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c))
                    (void)profile->ClearPeakFlags(PEAK_FLAG_QSTD, false);
    return Redo();
}

bool DeleteStdCommand::Undo()
{
    // The base class restores the lanes first; if it fails, the calibrations are left alone and no
    // message is sent.
    if (!ChangeImgLaneRegionCommand::Undo()) return false;
    if (m_tableMode && m_cali) {
        const auto& all = m_cali->GetCalibrations();
        // Entries are matched by position, and the loop stops at the shorter of the two lists in
        // case the number of calibrations has changed.
        for (size_t i = 0; i < all.size() && i < m_tableBefore.size(); ++i) {
            (void)all[i]->SetStd(m_tableBefore[i]);
            all[i]->AddFlags(CALI_FLAG_IMPORTED);
        }
    }
    QsSend(GetData(), QskCaliId, 101);
    return true;
}

bool DeleteStdCommand::Redo()
{
    if (!ChangeImgLaneRegionCommand::Redo()) return false;
    if (m_tableMode && m_cali) {
        const auto& all = m_cali->GetCalibrations();
        for (size_t i = 0; i < all.size() && i < m_tableAfter.size(); ++i)
            (void)all[i]->SetStd(m_tableAfter[i]);
    }
    QsSend(GetData(), QskCaliId, 101);
    return true;
}

// ------------------------------------------------------- SelectStdListCommand

SelectStdListCommand::SelectStdListCommand(XData& data, D1CaliDocData* cali, short sender,
                                           const CaliStdValueList* list)
    : XCommand(data), m_cali(cali), m_sender(sender), m_hasList(list != nullptr)
{
    if (list) m_list = *list;
    EnableUndo(SV::String("Change Sandard List"), true, true);
}

// Keeps the present list and the band list of each profile that has a standard, selected or not.
// Bands are stored under the lane id, because a lane's position may have changed by the time of an
// Undo.
void SelectStdListCommand::Save()
{
    const auto first = m_cali->GetCalibration(0);
    if (first) m_saved = QsCurrentList(*first);
    m_bands.clear();
    LaneList* lanes = m_cali->GetLaneList();
    if (!lanes) return;
    for (const LaneList::LanePtr& lane : *lanes) {
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (profile && profile->GetPeakList().HasQStd())
                m_bands.push_back({lane->GetId(), c, profile->GetPeakList()});
        }
    }
}

bool SelectStdListCommand::Trail()
{
    const auto first = m_cali->GetCalibration(0);
    const SV::String current =
        m_saved.GetName().IsEmpty() ? SV::String("user defined") : m_saved.GetName();
    const SV::String chosen = m_hasList ? m_list.GetName() : SV::String("user defined");
    const SV::String message = SV::String(QskKind) + ": standard '" + current + "' changed to '" +
                               chosen + "'" + "\nexisting calibration deleted.";
    SV::String warning;
    // The user is warned only if a calibration result exists. Without one, data outside GLP is
    // changed with no question, while GLP data still goes through the trail dialog.
    if (first && first->GetResultState() != 0)
        warning = m_hasList ? SV::String("Changing the standard list will reset the current "
                                         "calibration.\nReset existing calibration? ")
                            : SV::String("A specific standard list is selected for the current "
                                         "calibration.\nSet calibration to user defined mode? ");
    if (GetData().IsGlp()) {
        AuditTrailInfo info(2);
        info.SetChanges(0, message);
        info.SetWarning(warning);
        return !GetData().TrailChanges(info, nullptr);
    }
    if (!warning.IsEmpty())
        return SV::QueryBox(QsAppWindow(), SV::WB_YES_NO, warning).Execute() == SV::RET_YES;
    return true;
}

bool SelectStdListCommand::DoAction()
{
    if (!m_cali || !m_cali->GetCalibration(0)) return false;
    // The saved state is needed at once: the two tests below and the text in Trail compare against
    // the saved name.
    Save();
    if (!m_hasList && m_saved.GetName().IsEmpty()) return false;
    // Lists are compared by name alone, so choosing a list with the current name does nothing even
    // if its values differ.
    if (m_hasList && m_list.GetName() == m_saved.GetName()) return false;
    if (!Trail()) {
        // After a refusal the old list is still in force; the message, sent under the caller's id,
        // lets a control that already shows the new choice return to it.
        QsSend(GetData(), m_sender, 101);
        return false;
    }
    return Redo();
}

bool SelectStdListCommand::Redo()
{
    if (!m_cali) return false;
    // A named list clears the existing calibration before its values go in; switching to user
    // defined skips this step.
    if (m_hasList) m_cali->ClearCalibration();
    ApplyStdList(GetData(), *m_cali, m_hasList ? &m_list : nullptr);
    return true;
}

bool SelectStdListCommand::Undo()
{
    if (!m_cali) return false;
    // The bands are restored before the list, so that the messages sent by ApplyStdList reach
    // listeners when both are back in place.
    if (LaneList* lanes = m_cali->GetLaneList())
        for (const SavedBands& saved : m_bands) {
            const LaneList::LanePtr lane = lanes->GetLaneById(saved.laneId);
            // A lane deleted since, or one with fewer channels now, is passed over, and the
            // remaining bands are still restored.
            if (!lane || saved.channel >= lane->GetChannelCount()) continue;
            if (const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(saved.channel))
                profile->SetPeakList(saved.bands);
        }
    // The saved list is passed even when it was user defined: its name is empty, but its values,
    // unit and digits return, whereas null would leave the list empty.
    ApplyStdList(GetData(), *m_cali, &m_saved);
    return true;
}
