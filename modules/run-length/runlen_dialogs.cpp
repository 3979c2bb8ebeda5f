// The standard value entry of the selected bands (one dialog per selected
// record, one question per band), the orientation message and the
// settings panel of the drawn calibration.
#include "modules/run-length/runlen_dialogs.h"

#include "calcurves/calibration.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/window/x_doc_win.h"
#include "gui/numeric_ctl.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/resource.h"

// The manager in force is remembered before any switch, because SetResManager replaces the global
// one. A null extension, or one without a manager of its own, leaves the current manager active.
RunlenResourceScope::RunlenResourceScope(const XAppExtension* extension)
    : m_previous(SV::Resource::GetResManager())
{
    if (extension && extension->GetResManager()) (void)extension->SetResManager();
}

RunlenResourceScope::~RunlenResourceScope()
{
    // This runs even when nothing was switched, which is harmless since the same manager is set
    // again. Nested scopes must end in reverse order, or an outer manager would be lost.
    SV::Resource::SetResManager(m_previous);
}

// ------------------------------------------------------------ RunlenDlgEnterStds

RunlenDlgEnterStds::RunlenDlgEnterStds(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID))
{
    // The controls load from the current resource manager, so a RunlenResourceScope has to be
    // alive while this constructor runs. Numbers repeat between kinds of control: 1 is a text, a
    // field, a combo box, a check box and two buttons.
    m_peak = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_profile = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_standard = std::make_unique<SV::FixedText>(this, SV::ResId(3));
    m_value = std::make_unique<FloatField>(this, SV::ResId(1));
    (void)m_value->ChangeDigits(2, true);
    m_unit = std::make_unique<SV::ComboBox>(this, SV::ResId(1));
    m_internal = std::make_unique<SV::CheckBox>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    m_clear = std::make_unique<SV::PushButton>(this, SV::ResId(3));
    m_clear->ChangeClickHdl(LINK(this, RunlenDlgEnterStds, ClearHdl));
}

RunlenDlgEnterStds::~RunlenDlgEnterStds() = default;

void RunlenDlgEnterStds::SetValues(double value, const SV::String& unit, bool internal)
{
    m_value->SetValue(value);
    m_unit->SetText(unit);
    m_internal->Check(internal);
}

// The index k counts from 0 and the text from 1, so k = 0 without a name gives "Set standard of 1.
// peak". A name follows in brackets.
SV::String RunlenDlgEnterStds::PeakLine(const Peak& band, int k)
{
    SV::String line = SV::String("Set standard of ") + SV::String(long(k + 1)) + ". peak";
    if (!band.GetName().IsEmpty()) line += SV::String(" [") + band.GetName() + "]";
    return line;
}

// Builds the second line from zero-based indexes. Record 1 and profile 0 give "in 2. profile", and
// in study 2500 also " of channel 1". The lane name is reached through the band's parent profile,
// and is left out if either parent is missing or the name is empty.
SV::String RunlenDlgEnterStds::ProfileLine(const Peak& band, const Place& place,
                                           unsigned short study)
{
    SV::String line = SV::String("in ") + SV::String(long(place.record + 1)) + ". profile";
    if (study == 2500) line += SV::String(" of channel ") + SV::String(long(place.profile + 1));
    const ImgProfile* profile = band.GetParent();
    const Lane* lane = profile ? profile->GetParent() : nullptr;
    if (lane && !lane->GetName().IsEmpty()) line += SV::String(" [") + lane->GetName() + "]";
    return line;
}

// A null band leaves both texts as they were. Without an application object the study counts as 0,
// so the channel is not mentioned.
void RunlenDlgEnterStds::SetPeakInfo(const Peak* band, const Place& place)
{
    if (!band) return;
    XApp* app = XApp::Get();
    m_peak->SetText(PeakLine(*band, place.band));
    m_profile->SetText(ProfileLine(*band, place, app ? app->GetUniqueStudyId() : 0));
}

double RunlenDlgEnterStds::GetValue() const
{
    return m_value->GetValue();
}

SV::String RunlenDlgEnterStds::GetUnitText() const
{
    return m_unit->GetText();
}

SV::String RunlenDlgEnterStds::GetPeakLine() const
{
    return m_peak->GetText();
}

SV::String RunlenDlgEnterStds::GetProfileLine() const
{
    return m_profile->GetText();
}

bool RunlenDlgEnterStds::GetInternal() const
{
    return m_internal->IsChecked();
}

// Ends the dialog with its own code, so that the entry loop can tell clearing a standard from
// confirming a value and from the 0 that skips the band.
int32_t RunlenDlgEnterStds::ClearHdl(SV::PushButton*)
{
    EndDialog(RET_CLEAR);
    return 1;
}

// The caller owns the returned dialog. The scope ends on return, so only what the constructor
// loads comes from the control's resources. Without a control the result is null.
RunlenDlgEnterStds* CreateRunlenEnterStdsDialog(XDocWin* parent, XControl* control)
{
    if (!control) return nullptr;
    RunlenResourceScope scope(control);
    SV::Window* window = parent ? static_cast<SV::Window*>(parent) : RunlenAccess::AppWindow();
    return new RunlenDlgEnterStds(window);
}

// ------------------------------------------------------------ ErrStdOrientation

ErrStdOrientation::ErrStdOrientation(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID))
{
    m_text = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
}

ErrStdOrientation::~ErrStdOrientation() = default;

// ------------------------------------------------------------ entry loop

bool RunlenDoc::EnterStandards(XData* data, int32_t flags)
{
    // False means that document or lane data is missing. A run in which no band was selected or
    // each question was cancelled still returns true.
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!d || !RunlenAccess::GetLaneData(data)) return false;
    RunlenResourceScope scope(this);
    const long records = d->CaliCount(true);
    for (int r = 0; r < int(records); ++r) {
        const RLenList::RecordPtr record = d->GetRLaneByRIndex(r);
        if (!record || !d->DoApply(record, 0) || !record->IsSelected()) continue;
        // This ends the loop over all records, not just this one, and the result is still true.
        if (d->PeakCount(flags, false, false) <= 0) break;
        const std::shared_ptr<Lane> lane = d->GetLaneByRIndex(r);
        if (!lane) continue;
        RunlenDlgEnterStds dialog(RunlenAccess::AppWindow());
        data->InitDialog(dialog, 2);
        // Holds the unit last agreed on, which is offered with the next band and compared with
        // what the user typed.
        SV::String unit = d->GetXUnit();
        for (int p = 0; p < lane->GetChannelCount(); ++p) {
            const Lane::ProfilePtr& profile = lane->GetImgProfile(p);
            if (!profile) continue;
            // The size is read anew on each pass because the body replaces the profile's peak
            // list.
            for (PeakIndex k = 0; k < PeakIndex(profile->GetPeakList().size()); ++k) {
                const Peak band = profile->GetPeakList().GetPeakAt(k);
                // With flags 0 a selected band is enough; otherwise it must also carry every bit
                // of flags.
                if (!band.HasAllFlags(RunlenIds::BAND_SELECTED) ||
                    (flags && !band.HasAllFlags(flags)))
                    continue;
                // The proposed value is the band's own standard if it has one, then its calibrated
                // run length, then the calibration evaluated at the band's position. If Calibrate
                // reports a nonzero result, 0 is offered.
                double value = 0.0;
                if (band.IsRStd())
                    value = band.GetRStd();
                else if (band.IsRCalibrated())
                    value = band.GetRunlength();
                else if (d->Calibrate(r, d->GetPeakPosition(&band, 0), value) != 0)
                    value = 0.0;
                dialog.SetValues(value, unit, band.HasSomeFlags(RunlenIds::BAND_ENTERED));
                dialog.SetPeakInfo(&band, RunlenDlgEnterStds::Place{r, p, int(k)});
                const short answer = dialog.Execute();
                // Skips this band only, along with any unit typed for it; the next band is still
                // asked.
                if (answer == 0) continue;
                // The edit is made in a local list and reaches the profile through SetPeakList
                // below. The message goes out after that, so receivers find the new standards in
                // place.
                PeakList bands = profile->GetPeakList();
                Peak& changed = bands.GetPeakAt(k);
                if (answer == RunlenDlgEnterStds::RET_CLEAR) {
                    // Only the marks are removed here; the number stored by SetRStd is not reset.
                    changed.ClearFlags(RunlenIds::BAND_STD | RunlenIds::BAND_ENTERED);
                } else {
                    changed.SetRStd(dialog.GetValue());
                    changed.AddFlags(RunlenIds::BAND_STD | RunlenIds::BAND_ENTERED);
                }
                profile->SetPeakList(bands);
                d->GetCali().SetUserDefined();
                (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_STDS_CHANGED, 1,
                                             data);
                const SV::String typed = dialog.GetUnitText();
                // Also reached after clearing, so a unit typed before pressing that button is
                // kept. If "bp" becomes "kb" at the first band, the second is offered "kb", and no
                // further unit message goes out unless the text changes again.
                if (!(typed == unit)) {
                    unit = typed;
                    d->SetXUnit(unit, 0, 1.0);
                    (void)MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_UNIT_CHANGED, 0, nullptr);
                }
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ RunlengthOverlaySetup

RunlengthOverlaySetup::RunlengthOverlaySetup(SV::Window* parent, const SV::ResId& id, short mode)
    : DlgPanelWindow(parent, id, false), m_mode(mode)
{
    // The controls are added between OpenRecord and EndRecord. The members are plain pointers that
    // this class does not delete, and the methods below test them before use.
    Controls().OpenRecord(parent, id);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_caption = Controls().Add<SV::FixedText>(1);
    m_check = Controls().Add<SV::CheckBox>(1);
    m_sizeText = Controls().Add<SV::FixedText>(2);
    m_height = Controls().Add<SV::NumericField>(1);
    m_unitText = Controls().Add<SV::FixedText>(3);
    Controls().EndRecord();
}

RunlengthOverlaySetup::~RunlengthOverlaySetup() = default;

void RunlengthOverlaySetup::InitFromXData(const XData& data)
{
    const RunlenDocData* d = RunlenAccess::GetDocData(&data);
    if (!d) return;
    // Mode 1 stands for the drawing on the lanes, and every other mode for the one on the image.
    // SaveToXData must choose the bit in the same way, or the panel would write back a different
    // setting than it showed.
    const uint32_t bit = m_mode == 1 ? RUNLEN_DRAW_ON_LANES : RUNLEN_DRAW_ON_IMAGE;
    if (m_check) m_check->Check(d->GetCali().HasAllFlags(bit));
    if (m_height) m_height->SetValue(d->GetFontHeight(m_mode));
}

void RunlengthOverlaySetup::SaveToXData(XData& data)
{
    RunlenDocData* d = RunlenAccess::GetDocData(&data);
    if (!d) return;
    const uint32_t bit = m_mode == 1 ? RUNLEN_DRAW_ON_LANES : RUNLEN_DRAW_ON_IMAGE;
    // Only this panel's bit changes, so the setting for the other kind of drawing survives.
    if (m_check) {
        if (m_check->IsChecked())
            d->GetCali().AddFlags(bit);
        else
            d->GetCali().ClearFlags(bit);
    }
    if (m_height) d->SetFontHeight(m_mode, short(m_height->GetValue()), 2);
}

void RunlengthOverlaySetup::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    // The old pen is kept and put back at the end. The frame starts at row 20, leaving the rows
    // above free. For a 100 by 80 panel the top and left edges run along y = 20 and x = 0 in one
    // colour, the right and bottom edges along x = 99 and y = 79 in another.
    const SV::Pen previous = ChangePen(SV::Pen(SV::Color(SV::ColorName(26))));
    DrawLine(SV::T_POINT<short>(0, 20), SV::T_POINT<short>(short(w - 1), 20));
    DrawLine(SV::T_POINT<short>(0, 21), SV::T_POINT<short>(0, short(h - 1)));
    (void)ChangePen(SV::Pen(SV::Color(SV::ColorName(27))));
    DrawLine(SV::T_POINT<short>(short(w - 1), 21), SV::T_POINT<short>(short(w - 1), short(h - 1)));
    DrawLine(SV::T_POINT<short>(1, short(h - 1)), SV::T_POINT<short>(short(w - 1), short(h - 1)));
    (void)ChangePen(previous);
}
