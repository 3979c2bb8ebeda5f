/*
 * Builds the dialogs of the 1D evaluation on controls numbered by resource id, fills them from
 * document data and turns the user's input back into settings. A caller first hands its data to a
 * dialog's setters and later reads the answer through its getters. Fields for lengths work in the
 * user's unit while the data holds pixels, so the setters keep unit and pixel size in the dialog
 * and the getters convert back with them; a getter used before its setter would convert with the
 * wrong scale. The resource scope at the top switches the resource manager for its lifetime, so
 * that ids are looked up in the extension's resources.
 */
#include "modules/1d-evaluation/lane_dialogs.h"

#include "base/geometry/format_util.h"
#include "base/x_unit.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane_list.h"
#include "data1d/tools/smooth_tools.h"
#include "framework/extension/x_app_extension.h"
#include "gui/numeric_ctl.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/international.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

SV::String Num(long n)
{
    return SV::String(n);
}

// The larger raw image side in pixels.
double LargerRawSide(const LaneData& data)
{
    const SV::T_PAIR<int32_t> raw = data.GetLanes().GetRawSize();
    return double(std::max(raw.A(), raw.B()));
}

} // namespace

// Remembers the manager in force before switching, as the destructor has to put that one back.
// Create the scope before the dialog whose resource ids depend on it.
D1ResourceScope::D1ResourceScope(XAppExtension* extension)
    : m_previous(SV::Resource::GetResManager())
{
    // Without an extension, or with one that has no manager of its own, the current manager stays
    // in force.
    if (extension && extension->GetResManager()) (void)extension->SetResManager();
}

D1ResourceScope::~D1ResourceScope()
{
    // Runs on every way out of the scope, early returns included. If nothing was switched, it sets
    // the same manager again.
    SV::Resource::SetResManager(m_previous);
}

// Decimals by unit for the smoothing width and for the band matrix fields. The coarser the unit,
// the more digits are needed to express a pixel-sized step; units not listed get whole numbers.
int D1SmoothFieldDecimals(short unit)
{
    switch (unit) {
    case XUNIT_INCH:
    case XUNIT_CM:
        return 2;
    case XUNIT_MM:
    case XUNIT_UM:
    case XUNIT_NM:
    case XUNIT_ANGSTROM:
        return 1;
    default:
        return 0;
    }
}

// Differs from the smoothing field only in millimetres, which get three decimals here instead of
// one. The same count formats the current width shown as text, so field and text agree in
// precision.
int D1LaneWidthFieldDecimals(short unit)
{
    switch (unit) {
    case XUNIT_INCH:
    case XUNIT_CM:
        return 2;
    case XUNIT_MM:
        return 3;
    case XUNIT_UM:
    case XUNIT_NM:
    case XUNIT_ANGSTROM:
        return 1;
    default:
        return 0;
    }
}

// ------------------------------------------------------------ DlgSmoothWidth

DlgSmoothWidth::DlgSmoothWidth(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_label(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_value(std::make_unique<SV::NumericField>(this, SV::ResId(5))),
      m_unit(std::make_unique<SV::FixedText>(this, SV::ResId(6))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1))),
      m_help(std::make_unique<SV::HelpButton>(this, SV::ResId(1))), m_labelText(m_label->GetText())
{
}

// Defined here, where the control classes are fully included, because the unique_ptr members must
// delete complete types. The members go before the dialog base class, so the child controls are
// gone before their parent window.
DlgSmoothWidth::~DlgSmoothWidth() = default;

// Keeps the limits in pixels, the measure Check compares in, and shows them in the user's unit.
// Must run before Check, which has no other source for its bounds.
void DlgSmoothWidth::SetLimits(const LaneData& data)
{
    const D1LengthUnit& unit = data.GetLengthUnit();
    m_unitType = unit.unit;
    m_pixelSize = unit.pixelSize;
    m_max = SmoothTools::GetMaxFWHMFor_SmoothForPeaksOfFWHM();
    m_min = 0.0;
    char text[256];
    // Starts from the text loaded with the resource, not from the label's current text, so a
    // second call replaces the range instead of appending another. snprintf cuts a text that is
    // longer than the buffer.
    std::snprintf(text, sizeof text, "%s (0..%g %s)", m_labelText.GetStr(),
                  XUnit::ToUnit(m_unitType, m_max, m_pixelSize),
                  XUnit::GetUnitString(m_unitType).GetStr());
    m_label->SetText(SV::String(text));
}

// Sets unit and pixel size again, so it does not depend on SetLimits having run.
void DlgSmoothWidth::SetValue(const LaneData& data)
{
    const D1LengthUnit& unit = data.GetLengthUnit();
    m_unitType = unit.unit;
    m_pixelSize = unit.pixelSize;
    m_value->SetDecimalDigits(uint16_t(D1SmoothFieldDecimals(m_unitType)));
    m_unit->SetText(XUnit::GetUnitString(m_unitType));
    // The field itself accepts values up to the larger image side. The smoothing limit is a
    // separate bound that the field does not enforce; it is tested by Check.
    GdiUtil::SetDoubleRange(*m_value, 0.0,
                            XUnit::ToUnit(m_unitType, LargerRawSide(data), m_pixelSize));
    GdiUtil::SetDoubleValue(
        *m_value, XUnit::ToUnit(m_unitType, data.GetLanes().GetSmoothWidth(), m_pixelSize));
}

// Returns pixels whatever unit is shown, ready for Check. The precision is that of the field: with
// no decimals only whole units come back.
double DlgSmoothWidth::GetValue() const
{
    return XUnit::ToPixel(m_unitType, GdiUtil::GetDoubleValue(*m_value), m_pixelSize);
}

// Expects pixels as GetValue returns them, not the number shown in the field. Both limits are
// themselves allowed: a width of 0 or of exactly the maximum passes, 55 reports a value above the
// range and 54 one below it.
XERROR DlgSmoothWidth::Check(double pixels) const
{
    if (pixels > m_max) return XERROR(55);
    if (pixels < m_min) return XERROR(54);
    return XERR_NONE;
}

// ------------------------------------------------------------- DlgPeakMatrix

DlgPeakMatrix::DlgPeakMatrix(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_start(std::make_unique<SV::NumericField>(this, SV::ResId(4))),
      m_width(std::make_unique<SV::NumericField>(this, SV::ResId(1))),
      m_gap(std::make_unique<SV::NumericField>(this, SV::ResId(3))),
      m_count(std::make_unique<SV::NumericField>(this, SV::ResId(2))),
      m_startText(std::make_unique<SV::FixedText>(this, SV::ResId(4))),
      m_widthText(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_gapText(std::make_unique<SV::FixedText>(this, SV::ResId(3))),
      m_countText(std::make_unique<SV::FixedText>(this, SV::ResId(2))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgPeakMatrix::~DlgPeakMatrix() = default;

// Takes the unit from the settings, not from the lane data, and keeps it for GetMatrix.
void DlgPeakMatrix::SetMatrix(const PeakMatrixInfo& s)
{
    m_unitType = s.unitType;
    m_pixelSize = s.pixelSize;
    const auto unit = [&](double pixels) { return XUnit::ToUnit(m_unitType, pixels, m_pixelSize); };
    const uint16_t decimals = uint16_t(D1SmoothFieldDecimals(m_unitType));
    m_start->SetDecimalDigits(decimals);
    m_width->SetDecimalDigits(decimals);
    m_gap->SetDecimalDigits(decimals);
    m_count->SetDecimalDigits(0);
    // Both end positions belong to the range, hence the 1. Positions 10 to 109 give a span of 100,
    // which allows a width up to 100, a gap up to 50 and a count up to 100, that is at most one
    // band per pixel.
    const double span = s.maxPosition - s.minPosition + 1.0;
    // The start is a position and so is bounded by the end positions themselves, while width and
    // gap are lengths bounded by the span.
    GdiUtil::SetDoubleRange(*m_start, unit(s.minPosition), unit(s.maxPosition));
    GdiUtil::SetDoubleValue(*m_start, unit(s.start));
    GdiUtil::SetDoubleRange(*m_width, 0.0, unit(span));
    GdiUtil::SetDoubleValue(*m_width, unit(s.width));
    GdiUtil::SetDoubleRange(*m_gap, 0.0, unit(span * 0.5));
    GdiUtil::SetDoubleValue(*m_gap, unit(s.gap));
    GdiUtil::SetDoubleRange(*m_count, 0.0, std::floor(span + 0.5));
    GdiUtil::SetDoubleValue(*m_count, double(s.count));
}

// Writes back start, width, gap and count; unit, pixel size and end positions in the settings keep
// their values. Needs SetMatrix first for the conversion.
void DlgPeakMatrix::GetMatrix(PeakMatrixInfo& s) const
{
    const auto pixels = [&](const SV::NumericField& f) {
        return XUnit::ToPixel(m_unitType, GdiUtil::GetDoubleValue(f), m_pixelSize);
    };
    s.start = pixels(*m_start);
    s.width = pixels(*m_width);
    s.gap = pixels(*m_gap);
    // The field hands out a double, so it is rounded: a plain cast would turn 4.9999 into 4.
    s.count = int32_t(std::lround(GdiUtil::GetDoubleValue(*m_count)));
}

// -------------------------------------------------------------- DlgLaneWidth

DlgLaneWidth::DlgLaneWidth(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_setText(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_isText(std::make_unique<SV::FixedText>(this, SV::ResId(2))),
      m_unit(std::make_unique<SV::FixedText>(this, SV::ResId(3))),
      m_value(std::make_unique<SV::NumericField>(this, SV::ResId(1))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1))),
      m_help(std::make_unique<SV::HelpButton>(this, SV::ResId(1))),
      m_mode(std::make_unique<SV::ListBox>(this, SV::ResId(1)))
{
}

DlgLaneWidth::~DlgLaneWidth() = default;

// Call it once per dialog: the line with the current width is extended from the text it already
// shows, so a second call would append a second width.
void DlgLaneWidth::SetLaneData(const LaneData& data)
{
    const D1LengthUnit& unit = data.GetLengthUnit();
    m_unitType = unit.unit;
    m_pixelSize = unit.pixelSize;
    const int decimals = D1LaneWidthFieldDecimals(m_unitType);
    const SV::String unitName = XUnit::GetUnitString(m_unitType);
    m_value->SetDecimalDigits(uint16_t(decimals));
    m_unit->SetText(unitName);
    // The smallest width is one pixel, which GetHalfWidth turns into a half width of 0.
    GdiUtil::SetDoubleRange(*m_value, XUnit::ToUnit(m_unitType, 1.0, m_pixelSize),
                            XUnit::ToUnit(m_unitType, LargerRawSide(data), m_pixelSize));
    GdiUtil::SetDoubleValue(*m_value, data.GetLaneWidth());

    // The common full width of the selected lanes, or " various".
    const LaneList& lanes = data.GetLanes();
    bool any = false, same = true;
    double half = 0.0;
    for (const LaneList::LanePtr& lane : lanes) {
        // Empty entries and unselected lanes do not count towards the common width.
        if (!lane || !lane->IsSelected(-1)) continue;
        const double h = lane->GetLaneRegion().GetWidth();
        // Each selected lane is compared with the selected one before it, and one difference
        // settles the result. The comparison is exact, so even a tiny deviation counts as
        // different.
        if (any && h != half) same = false;
        half = h;
        any = true;
    }
    SV::String text = m_isText->GetText();
    text += " ";
    // With no lane selected there is no common width either, so that case also takes the other
    // branch.
    if (any && same) {
        // The region stores the half width without the centre pixel: 4.5 stands for a full width
        // of 2 * 4.5 + 1 = 10 pixels. GetHalfWidth inverts this, so the two formulas must change
        // together.
        const double full = XUnit::ToUnit(m_unitType, 2.0 * half + 1.0, m_pixelSize);
        text += FormatUtil::FormattedValue(decimals, full, 8, 1);
        text += unitName;
    } else {
        text += " various";
    }
    m_isText->SetText(text);
}

double DlgLaneWidth::GetHalfWidth() const
{
    const double pixels =
        XUnit::ToPixel(m_unitType, GdiUtil::GetDoubleValue(*m_value), m_pixelSize);
    // Rounds to whole pixels before taking off the centre pixel. An entry worth 10.4 pixels
    // becomes 10 and gives (10 - 1) * 0.5 = 4.5; 11 pixels give 5.
    return (std::floor(pixels + 0.5) - 1.0) * 0.5;
}

// --------------------------------------------------------------- DlgPeakName

DlgPeakName::DlgPeakName(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_peak(std::make_unique<SV::FixedText>(this, SV::ResId(4))),
      m_profile(std::make_unique<SV::FixedText>(this, SV::ResId(3))),
      m_name(std::make_unique<SV::Edit>(this, SV::ResId(1))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgPeakName::~DlgPeakName() = default;

// The index counts from 0 and is shown from 1. Together with the line from SetPeak it reads as one
// sentence: peak index 1 in profile index 2 gives "Set name of 2. peak" and "in 3. profile to",
// with the profile's name in brackets before "to" if it has one.
void DlgPeakName::SetProfile(long index, const SV::String& name)
{
    SV::String text("in ");
    text += Num(index + 1);
    text += ". profile";
    if (!name.IsEmpty()) {
        text += " [";
        text += name;
        text += "]";
    }
    text += " to";
    m_profile->SetText(text);
}

// Also puts the present name into the edit field and the focus on it, so that the user can type at
// once.
void DlgPeakName::SetPeak(long index, const SV::String& name)
{
    SV::String text("Set name of ");
    text += Num(index + 1);
    text += ". peak";
    m_peak->SetText(text);
    m_name->SetText(name);
    m_name->GrabFocus();
}

SV::String DlgPeakName::GetName() const
{
    return m_name->GetText();
}

// ------------------------------------------------------------ DlgProfileName

DlgProfileName::DlgProfileName(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_text(std::make_unique<SV::FixedText>(this, SV::ResId(3))),
      m_name(std::make_unique<SV::Edit>(this, SV::ResId(1))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgProfileName::~DlgProfileName() = default;

// Takes a number that is shown as it is, unlike the indices of DlgPeakName: a caller holding an
// index from 0 must add 1.
void DlgProfileName::SetProfile(short number, const SV::String& name)
{
    SV::String text("Set name of ");
    text += Num(number);
    text += ". profile to";
    m_text->SetText(text);
    m_name->SetText(name);
    m_name->GrabFocus();
}

SV::String DlgProfileName::GetName() const
{
    return m_name->GetText();
}

// ------------------------------------------------------------ DlgPeakOverlap

DlgPeakOverlap::DlgPeakOverlap(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_text(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_allow(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_avoid(std::make_unique<SV::PushButton>(this, SV::ResId(2))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1))), m_loaded(m_text->GetText())
{
    m_loadedLength = m_loaded.Len();
    // The button that avoids the overlap is a plain push button, so it needs a handler to close
    // the dialog with a result of its own.
    m_avoid->ChangeClickHdl(LINK(this, DlgPeakOverlap, AvoidHdl));
}

DlgPeakOverlap::~DlgPeakOverlap() = default;

void DlgPeakOverlap::SetText(const SV::String& designation)
{
    // Builds on the text saved at construction, so the dialog can be given another designation
    // without the old one remaining in the message.
    SV::String text = m_loaded;
    text += "'";
    text += designation;
    text += "'";
    m_text->SetText(text);
}

// Returns the whole message as shown, including the quoted designation, not the designation alone.
SV::String DlgPeakOverlap::GetText() const
{
    return m_text->GetText();
}

int32_t DlgPeakOverlap::AvoidHdl(SV::PushButton*)
{
    // Gives the dialog a third outcome besides OK and Cancel; callers must test for RET_AVOID
    // separately.
    EndDialog(RET_AVOID);
    return 1;
}

// ------------------------------------------------------------- DlgSelectRows

DlgSelectRows::DlgSelectRows(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_total(std::make_unique<SV::CheckBox>(this, SV::ResId(1))),
      m_sum(std::make_unique<SV::CheckBox>(this, SV::ResId(2))),
      m_remainder(std::make_unique<SV::CheckBox>(this, SV::ResId(3))),
      m_separator(std::make_unique<SV::CheckBox>(this, SV::ResId(4))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgSelectRows::~DlgSelectRows() = default;

void DlgSelectRows::SetLaneList(const LaneList& lanes)
{
    m_total->Check(lanes.HasAllFlags(ROW_TOTAL));
    m_sum->Check(lanes.HasAllFlags(ROW_SUM));
    m_remainder->Check(lanes.HasAllFlags(ROW_REMAINDER));
    m_separator->Check(lanes.HasAllFlags(ROW_SEPARATOR));
}

// Combines the boxes into row flags, 0 when none is checked.
int32_t DlgSelectRows::GetBits() const
{
    return (m_total->IsChecked() ? ROW_TOTAL : 0) | (m_sum->IsChecked() ? ROW_SUM : 0) |
           (m_remainder->IsChecked() ? ROW_REMAINDER : 0) |
           (m_separator->IsChecked() ? ROW_SEPARATOR : 0);
}

void DlgSelectRows::GetLaneList(LaneList& lanes) const
{
    // Passes the full row mask along with the bits, so a box left unchecked is handed over as a
    // cleared flag rather than left out. A new row flag needs its place in the mask, in GetBits
    // and in SetLaneList.
    lanes.SetFlagsInPattern(ROW_MASK, GetBits());
}

// ------------------------------------------------------------- DlgPercentRow

DlgPercentRow::DlgPercentRow(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_text(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_total(std::make_unique<SV::RadioButton>(this, SV::ResId(1))),
      m_sum(std::make_unique<SV::RadioButton>(this, SV::ResId(2))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgPercentRow::~DlgPercentRow() = default;

// Two buttons cannot show each possible reference: anything other than the sum, a single band for
// instance, appears as total. Confirming the dialog unchanged then yields PEAK_TOTAL.
void DlgPercentRow::SetLaneList(const LaneList& lanes)
{
    if (lanes.GetPercentReference() == PEAK_SUM)
        m_sum->Check();
    else
        m_total->Check();
}

short DlgPercentRow::GetReference() const
{
    return m_sum->IsChecked() ? PEAK_SUM : PEAK_TOTAL;
}

// Writes the choice straight into the list and passes on the result of SetPercentReference.
short DlgPercentRow::GetLaneList(LaneList& lanes) const
{
    return lanes.SetPercentReference(GetReference());
}

// ---------------------------------------------------------- DlgProfileExport

DlgProfileExport::DlgProfileExport(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID)),
      m_header(std::make_unique<SV::CheckBox>(this, SV::ResId(1))),
      m_all(std::make_unique<SV::RadioButton>(this, SV::ResId(1))),
      m_selected(std::make_unique<SV::RadioButton>(this, SV::ResId(2))),
      m_tab(std::make_unique<SV::RadioButton>(this, SV::ResId(5))),
      m_comma(std::make_unique<SV::RadioButton>(this, SV::ResId(6))),
      m_semicolon(std::make_unique<SV::RadioButton>(this, SV::ResId(7))),
      m_point(std::make_unique<SV::RadioButton>(this, SV::ResId(3))),
      m_decimalComma(std::make_unique<SV::RadioButton>(this, SV::ResId(4))),
      m_defaults(std::make_unique<SV::PushButton>(this, SV::ResId(1))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
    m_defaults->ChangeClickHdl(LINK(this, DlgProfileExport, DefaultsHdl));
}

DlgProfileExport::~DlgProfileExport() = default;

// The separators travel as small codes: 1 is comma and 2 semicolon for the list, 1 is comma for
// decimals. Other codes select tab and point, so some button is always set in each group.
void DlgProfileExport::SetExportInfo(const ProfileExportInfo& info)
{
    m_header->Check(info.withHeader);
    if (info.allProfiles)
        m_all->Check();
    else
        m_selected->Check();
    const short list = info.GetListCode();
    (list == 1 ? m_comma : list == 2 ? m_semicolon : m_tab)->Check();
    (info.GetDecimalCode() == 1 ? m_decimalComma : m_point)->Check();
}

void DlgProfileExport::GetExportInfo(ProfileExportInfo& info) const
{
    info.withHeader = m_header->IsChecked();
    info.allProfiles = m_all->IsChecked();
    // Mirrors the codes of SetExportInfo; tab, the fallback there, is written as 0. The two places
    // must stay in step.
    info.SetListCode(m_comma->IsChecked() ? 1 : m_semicolon->IsChecked() ? 2 : 0);
    info.SetDecimalCode(m_decimalComma->IsChecked() ? 1 : 0);
}

// Sets only the separator buttons from the national settings; header and choice of profiles stay
// as they are. Nothing reaches the export settings until GetExportInfo is called.
int32_t DlgProfileExport::DefaultsHdl(SV::PushButton*)
{
    const SV::International& intl = SV::Application::GetAppInternational();
    // With a decimal comma the buttons become decimal comma and semicolon, otherwise point and
    // comma, so the defaults never use one character for both purposes.
    const bool comma = intl.GetNumDecimalSep() == ',';
    (comma ? m_decimalComma : m_point)->Check();
    // The national settings name no list separator of their own: it is the
    // semicolon where the comma separates decimals, else the comma.
    (comma ? m_semicolon : m_comma)->Check();
    return 1;
}

// --------------------------------------------------------------- DlgOverlays

DlgOverlays::DlgOverlays(SV::Window* parent)
    : DlgPanelDialog(parent, SV::ResId(RID)),
      m_box(std::make_unique<SV::ToolBox>(this, SV::ResId(10))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
    // The base class gets a plain pointer, while m_box keeps the ownership.
    SetExtBox(m_box.get());
}

// The panels go before the tool box they sit beside.
DlgOverlays::~DlgOverlays()
{
    // This body runs while m_box still exists. The members are destroyed after it and the base
    // class last, so without this call the base would be left with a pointer to a deleted tool
    // box.
    SetExtBox(nullptr);
}
