/*
 * Runs the raw export dialog: it fills the controls from saved export settings and the image,
 * keeps them consistent while the user chooses, and writes the choice back. SetData comes first,
 * since it sets the source depth, the allowed pixel types and the automatic ranges that the
 * handlers read. Control then flows one way, from data kind to pixel type to the sub-window that
 * fits both. m_bits carries the wanted depth through that chain and is corrected when the list
 * cannot offer it. GetData reads the controls directly, so it needs the dialog still alive after
 * Execute.
 */
#include "image/output/export/dlg_raw_export.h"

#include "image/access/image_file_access.h"
#include "image/access/image_format_description.h"
#include "image/display/gray_scale_image.h"
#include "image/output/export/raw_export_util.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cmath>

namespace {

// These texts are both what the list boxes show and the keys by which the handlers recognise a
// selection, so a changed wording must stay distinct from the others.
const char* const kQuantum = "Quantum Level";
const char* const kInverted = "Inverted Quantum Level";
const char* const kSpecific = "Format Specific";
const char* const kGray8 = "8 Bit Gray Pixel";
const char* const kGray16 = "16 Bit Gray Pixel";
const char* const kFloat = "32 Bit Float Pixel";

SV::ResId R(uint16_t id)
{
    return SV::ResId(id);
}

// The result fits 32 bits only up to nine digits; callers pass m_digits, which SetData limits to 0
// to 6, so the largest factor is 1000000.
int32_t PowerOfTen(int digits)
{
    int32_t s = 1;
    for (int i = 0; i < digits; ++i)
        s *= 10;
    return s;
}

} // namespace

// ---------------------------------------------------------------- the sub-windows

DlgRawExport::ReduceQLWindow::ReduceQLWindow(SV::Window* parent, const SV::ResId& id)
    : SV::Window(parent, id)
{
    // The scope lives until the constructor ends, so the children are created within it. Ids count
    // separately per control class: radio button 1, field 1 and text 1 are different controls.
    SV::WindowRecordScope context(parent, this, id);
    for (uint16_t i = 0; i < 4; ++i)
        radio[i] = new SV::RadioButton(this, R(uint16_t(i + 1)));
    lower = new SV::NumericField(this, R(1));
    to = new SV::FixedText(this, R(1));
    upper = new SV::NumericField(this, R(2));
}

DlgRawExport::ReduceQLWindow::~ReduceQLWindow()
{
    // The window owns its controls and deletes them here, before the base class destructor runs.
    for (SV::RadioButton* r : radio)
        delete r;
    delete lower;
    delete to;
    delete upper;
}

DlgRawExport::ConvertActivityWindow::ConvertActivityWindow(SV::Window* parent, const SV::ResId& id)
    : SV::Window(parent, id)
{
    SV::WindowRecordScope context(parent, this, id);
    for (uint16_t i = 0; i < 3; ++i)
        radio[i] = new SV::RadioButton(this, R(uint16_t(i + 1)));
    lower = new SV::NumericField(this, R(1));
    to = new SV::FixedText(this, R(1));
    upper = new SV::NumericField(this, R(2));
}

DlgRawExport::ConvertActivityWindow::~ConvertActivityWindow()
{
    for (SV::RadioButton* r : radio)
        delete r;
    delete lower;
    delete to;
    delete upper;
}

DlgRawExport::ExpandQLWindow::ExpandQLWindow(SV::Window* parent, const SV::ResId& id)
    : SV::Window(parent, id)
{
    SV::WindowRecordScope context(parent, this, id);
    shift = new SV::CheckBox(this, R(1));
}

DlgRawExport::ExpandQLWindow::~ExpandQLWindow()
{
    delete shift;
}

// ---------------------------------------------------------------- the dialog

DlgRawExport::DlgRawExport(SV::Window* parent, uint16_t resource)
    : SV::ModalDialog(parent, SV::ResId(resource))
{
    // The three sub-windows must exist before their radio buttons are linked further down. The
    // creation calls fire no handler of this dialog, as the links are set afterwards.
    m_title = new SV::FixedText(this, R(1));
    m_kind = new SV::ListBox(this, R(1));
    m_pixel = new SV::ListBox(this, R(2));
    m_reduce = new ReduceQLWindow(this, R(1));
    m_activity = new ConvertActivityWindow(this, R(2));
    m_expand = new ExpandQLWindow(this, R(3));
    m_ok = new SV::OKButton(this, R(1));
    m_cancel = new SV::CancelButton(this, R(1));
    m_kind->ChangeSelectHdl(LINK(this, DlgRawExport, DataKindHdl));
    m_pixel->ChangeSelectHdl(LINK(this, DlgRawExport, PixelTypeHdl));
    // One handler serves the whole group; it ignores which button was clicked and asks the buttons
    // for their state, which is why SetData can call it with null.
    for (SV::RadioButton* r : m_reduce->radio)
        r->ChangeClickHdl(LINK(this, DlgRawExport, LevelRadioHdl));
    for (SV::RadioButton* r : m_activity->radio)
        r->ChangeClickHdl(LINK(this, DlgRawExport, ActivityRadioHdl));
    m_ok->ChangeClickHdl(LINK(this, DlgRawExport, OKHdl));
}

DlgRawExport::~DlgRawExport()
{
    delete m_title;
    delete m_kind;
    delete m_pixel;
    delete m_reduce;
    delete m_activity;
    delete m_expand;
    delete m_ok;
    delete m_cancel;
}

bool DlgRawExport::IsFormatSpecific() const
{
    // Only the start is compared, because SetData appends the unit in brackets to this entry.
    return m_kind->GetSelectEntry().StdString().rfind(kSpecific, 0) == 0;
}

bool DlgRawExport::IsInverted() const
{
    return m_kind->GetSelectEntry().StdString() == kInverted;
}

double DlgRawExport::ActivityValue(const SV::NumericField& field) const
{
    // The field holds an integer scaled by its decimals: with m_digits 2, a field value of 1234
    // gives 12.34.
    return double(field.GetValue()) / PowerOfTen(m_digits);
}

void DlgRawExport::SetActivityValue(SV::NumericField& field, double value)
{
    // Rounds halves up at the field's last decimal: 0.375 with two digits becomes 37.5 and is
    // stored as 38. The clamp keeps the conversion to int32_t in range for large values.
    const double scaled = value * PowerOfTen(m_digits);
    field.SetValue(int32_t(std::clamp(std::floor(scaled + 0.5), -2147483647.0, 2147483647.0)));
}

// Works in dependent steps: the data kind is selected before the depth is checked against it,
// field limits are set before field values, and the handlers run last to bring enabling and
// visibility in line. Without an access or raw data it falls back to default format information,
// 256 levels and an empty activity table.
void DlgRawExport::SetData(const ImageExportParameter& parameter, const GrayScaleImage& image,
                           const ImageFormatDescription& format)
{
    const SmartLoadableFromLibrary<ImageFileAccess>& access = image.GetFileAccess();
    std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    const ImageFormatInfo info = access ? access->GetFormatInfo() : ImageFormatInfo();
    const bool specific = info.HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED);
    const short signal = parameter.GetSignal();
    m_kind->Clear();
    m_kind->InsertEntry(SV::String(kQuantum));
    // A calibrated source offers its own values as the second entry, any other source the inverted
    // levels. Position 1 therefore means signal 2 in one case and signal 1 in the other.
    if (specific) {
        const SV::String unit = raw ? raw->GetActivityUnit() : SV::String();
        m_kind->InsertEntry(SV::String(kSpecific) + " (" + unit + ")");
        m_kind->SelectEntryPos(signal == 2 ? 1 : 0);
    } else {
        m_kind->InsertEntry(SV::String(kInverted));
        m_kind->SelectEntryPos(signal == 1 ? 1 : 0);
    }

    // Bit mask of the pixel types the target format can hold; for example 8 and 16 bit grey
    // without float gives 3.
    m_allowed = (format.CanGray8Bit() ? 1 : 0) | (format.CanGray16Bit() ? 2 : 0) |
                (format.CanFloat() ? 4 : 0);
    m_sourceBits = info.GetBitsPerSample();
    // Grey depths are never deeper than the source; floating point is kept
    // for the format's own values.
    m_bits = parameter.GetBitsPerPixel() == 32
                 ? 32
                 : std::min<int>(parameter.GetBitsPerPixel(), m_sourceBits);
    // The two checks run in this order so that the depth can fall twice: a wanted 32 with only 8
    // bit grey allowed becomes 16 and then 8.
    if (m_bits == 32 && (!(m_allowed & 4) || !IsFormatSpecific())) m_bits = 16;
    if (m_bits == 16 && !(m_allowed & 2)) m_bits = 8;
    m_expand->shift->Enable(m_sourceBits >= 9 && m_sourceBits <= 15);

    const int32_t levels = raw ? int32_t(raw->GetLevels()) : 256;
    // The automatic range is kept in the members because LevelRadioHdl restores it whenever the
    // automatic button is chosen.
    RawExportUtil::AutomaticRange(image, m_lowerLevel, m_upperLevel);
    int32_t lower = m_lowerLevel, upper = m_upperLevel;
    const short conversion = parameter.GetConversion();
    // A saved range is used only for conversion 3 and only if it is not empty. The upper limit is
    // clamped first and the lower one below it, so they stay apart: with 4096 levels, a saved 5000
    // to 6000 becomes 4094 to 4095.
    if (conversion == 3 && parameter.GetLowerLevel() < parameter.GetUpperLevel()) {
        upper = std::clamp<int32_t>(parameter.GetUpperLevel(), 1, std::max(levels - 1, 1));
        lower = std::clamp<int32_t>(parameter.GetLowerLevel(), 0, upper - 1);
    }
    for (SV::NumericField* f : {m_reduce->lower, m_reduce->upper}) {
        f->SetMin(0);
        f->SetMax(std::max(levels - 1, 0));
    }
    m_reduce->lower->SetValue(lower);
    m_reduce->upper->SetValue(upper);
    // Conversion codes 2, 3 and 4 choose the automatic, from-to and look-up table buttons; any
    // other code falls back to the full range.
    const int levelRadio = conversion == 2 ? 1 : conversion == 3 ? 2 : conversion == 4 ? 3 : 0;
    m_reduce->radio[levelRadio]->Check(true);

    const SmartActivityLookUp table = raw ? raw->GetActivityLookUp() : SmartActivityLookUp();
    const double maximum = table.GetMaxValue();
    m_lowerActivity = 0.0;
    // The upper automatic activity is the table value at the upper automatic level; the check
    // keeps the index inside the table and gives 0 otherwise.
    m_upperActivity =
        table.GetCount() > m_upperLevel && m_upperLevel >= 0 ? table[m_upperLevel] : 0.0;
    double lowerActivity = m_lowerActivity, upperActivity = m_upperActivity;
    if (conversion == 7 && parameter.GetLowerActivity() < parameter.GetUpperActivity()) {
        upperActivity = std::clamp(parameter.GetUpperActivity(), 0.0, std::max(maximum, 0.0));
        lowerActivity = std::clamp(parameter.GetLowerActivity(), 0.0, upperActivity);
    }
    // Must be set before the limits and SetActivityValue below, which scale by it.
    m_digits = std::clamp(raw ? raw->GetActivityDigits(0) : 0, 0, 6);
    for (SV::NumericField* f : {m_activity->lower, m_activity->upper}) {
        f->SetDecimalDigits(uint16_t(m_digits));
        f->SetMin(0);
        // The limit is scaled like the values: a maximum of 50.5 with one digit sets the field's
        // maximum to 505.
        const double top = std::max(maximum, 0.0) * PowerOfTen(m_digits);
        f->SetMax(int32_t(std::min(std::floor(top + 0.5), 2147483647.0)));
    }
    SetActivityValue(*m_activity->lower, lowerActivity);
    SetActivityValue(*m_activity->upper, upperActivity);
    const int activityRadio = conversion == 6 ? 1 : conversion == 7 ? 2 : 0;
    m_activity->radio[activityRadio]->Check(true);

    m_expand->shift->Check(conversion == 1);
    // Checking a button above is not relied on to call its handler, so they are called here.
    // DataKindHdl goes on to PixelTypeHdl, which shows the matching sub-window.
    LevelRadioHdl(nullptr);
    ActivityRadioHdl(nullptr);
    DataKindHdl(nullptr);
}

int32_t DlgRawExport::LevelRadioHdl(SV::RadioButton*)
{
    ReduceQLWindow& w = *m_reduce;
    // Only the from-to choice lets the user edit the limits. It and the look-up table choice leave
    // the numbers as they are, so a range taken from the settings survives the call in SetData.
    const bool from = w.radio[2]->IsChecked();
    w.lower->Enable(from);
    w.upper->Enable(from);
    if (w.radio[1]->IsChecked()) {
        w.lower->SetValue(m_lowerLevel);
        w.upper->SetValue(m_upperLevel);
    } else if (w.radio[0]->IsChecked()) {
        w.lower->SetValue(0);
        w.upper->SetValue(w.upper->GetMax());
    }
    return 1;
}

int32_t DlgRawExport::ActivityRadioHdl(SV::RadioButton*)
{
    ConvertActivityWindow& w = *m_activity;
    const bool from = w.radio[2]->IsChecked();
    w.lower->Enable(from);
    w.upper->Enable(from);
    if (w.radio[1]->IsChecked()) {
        SetActivityValue(*w.lower, m_lowerActivity);
        SetActivityValue(*w.upper, m_upperActivity);
    } else if (w.radio[0]->IsChecked()) {
        w.lower->SetValue(0);
        // The field's maximum, set in SetData from the table's largest value, serves as the upper
        // end of the full range.
        w.upper->SetValue(w.upper->GetMax());
    }
    return 1;
}

// Rebuilds the pixel types for the chosen kind and tries to keep the depth in m_bits, then lets
// PixelTypeHdl read back what was really selected.
int32_t DlgRawExport::DataKindHdl(SV::ListBox*)
{
    m_pixel->Clear();
    if (IsFormatSpecific()) {
        m_reduce->Hide();
        m_expand->Hide();
        if (m_allowed & 1) m_pixel->InsertEntry(SV::String(kGray8));
        if (m_allowed & 2) m_pixel->InsertEntry(SV::String(kGray16));
        if (m_allowed & 4) m_pixel->InsertEntry(SV::String(kFloat));
        const char* wanted = m_bits == 32 ? kFloat : m_bits == 16 ? kGray16 : kGray8;
        m_pixel->SelectEntry(SV::String(wanted));
    } else {
        m_activity->Hide();
        if (m_allowed & 1) m_pixel->InsertEntry(SV::String(kGray8));
        // Quantum levels are offered at 16 bits only when the source has more than 8 bits.
        if (m_sourceBits > 8 && (m_allowed & 2)) m_pixel->InsertEntry(SV::String(kGray16));
        if (m_bits == 32) m_bits = 16;
        if (m_bits == 16 && !(m_allowed & 2)) m_bits = 8;
        // An intermediate depth counts as 16 here: a 12-bit source can leave m_bits at 12, which
        // selects the 16 bit entry.
        m_pixel->SelectEntry(SV::String(m_bits == 8 ? kGray8 : kGray16));
    }
    // Takes the first entry when the wanted type is not in the list, for instance 16 bits with an
    // 8-bit source.
    if (m_pixel->GetSelectEntryCount() == 0 && m_pixel->GetEntryCount() > 0)
        m_pixel->SelectEntryPos(0);
    PixelTypeHdl(nullptr);
    return 1;
}

int32_t DlgRawExport::PixelTypeHdl(SV::ListBox*)
{
    const std::string entry = m_pixel->GetSelectEntry().StdString();
    // With no entry selected the text matches neither name and the depth becomes 8.
    m_bits = entry == kFloat ? 32 : entry == kGray16 ? 16 : 8;
    if (IsFormatSpecific()) {
        m_reduce->Hide();
        m_expand->Hide();
        if (m_bits == 32)
            m_activity->Hide();
        else
            m_activity->Show();
    } else {
        m_activity->Hide();
        // A range is needed only when levels are squeezed into 8 bits; a 12-bit source at 8 bits
        // shows it, an 8-bit source does not.
        if (m_bits == 8 && m_sourceBits > 8)
            m_reduce->Show();
        else
            m_reduce->Hide();
        if (m_bits == 16 && m_sourceBits >= 9 && m_sourceBits <= 15)
            m_expand->Show();
        else
            m_expand->Hide();
    }
    return 1;
}

int32_t DlgRawExport::OKHdl(SV::OKButton*)
{
    // Limits count only if their sub-window is visible and from-to is chosen, so leftovers in a
    // hidden group cannot block the dialog. Equal limits pass.
    const bool levels = m_reduce->IsVisible() && m_reduce->radio[2]->IsChecked() &&
                        m_reduce->upper->GetValue() < m_reduce->lower->GetValue();
    const bool activities = m_activity->IsVisible() && m_activity->radio[2]->IsChecked() &&
                            m_activity->upper->GetValue() < m_activity->lower->GetValue();
    if (levels || activities) {
        SV::MessBox(this, 16, SV::String(), SV::String("Upper limit is below lower limit."))
            .Execute();
        // Returning without EndDialog keeps the dialog open for a correction.
        return 1;
    }
    // The export command accepts the settings only when Execute returns this 1.
    EndDialog(1);
    return 1;
}

// Translates the controls into signal, depth and conversion code. Ranges are written only for the
// from-to codes 3 and 7; otherwise the settings keep their earlier limits. A 12-bit source taken
// to 8 bits from 100 to 900 gives signal 0, conversion 3 and those two levels.
void DlgRawExport::GetData(ImageExportParameter& parameter, const GrayScaleImage&,
                           const ImageFormatDescription&) const
{
    const short bits = short(m_bits == 8 || m_bits == 32 ? m_bits : 16);
    parameter.SetBitsPerPixel(bits);
    const bool specific = IsFormatSpecific();
    parameter.SetSignal(short(specific ? 2 : IsInverted() ? 1 : 0));
    if (!specific) {
        if (bits == 8 && m_sourceBits > 8) {
            if (m_reduce->radio[2]->IsChecked()) {
                parameter.SetConversion(3);
                parameter.SetLowerLevel(m_reduce->lower->GetValue());
                parameter.SetUpperLevel(m_reduce->upper->GetValue());
            } else if (m_reduce->radio[1]->IsChecked()) {
                parameter.SetConversion(2);
            } else if (m_reduce->radio[3]->IsChecked()) {
                parameter.SetConversion(4);
            } else {
                // Code 1 has two meanings told apart by the depth: full range at 8 bits, shifted
                // values at 16 bits.
                parameter.SetConversion(1);
            }
        } else {
            parameter.SetConversion(
                short(bits == 16 && m_sourceBits < 16 && m_expand->shift->IsChecked() ? 1 : 0));
        }
    } else if (m_bits == 32) {
        parameter.SetConversion(9);
    } else if (m_activity->radio[2]->IsChecked()) {
        parameter.SetConversion(7);
        parameter.SetLowerActivity(ActivityValue(*m_activity->lower));
        parameter.SetUpperActivity(ActivityValue(*m_activity->upper));
    } else if (m_activity->radio[1]->IsChecked()) {
        parameter.SetConversion(6);
    } else {
        parameter.SetConversion(5);
    }
}
