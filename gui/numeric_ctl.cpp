/*
 * Moves numbers between doubles and what entry fields hold, which is either text or fixed-point
 * integers. The floating-point controls share a formatter that writes and parses the text of the
 * edit field attached to it. The metric and numeric helpers scale by the field's decimal digits,
 * so the digits must be set before a value or limit is converted. The confirming field holds back
 * a typed change until Return or focus loss releases it as one report.
 */
#include "gui/numeric_ctl.h"

#include "base/geometry/format_util.h"
#include "base/string_util.h"
#include "platform/sv/application.h"
#include "platform/sv/events.h"

#include <algorithm>
#include <cmath>

double GdiUtil::GetDoubleValue(const SV::NumericFormatter& field)
{
    return LongToDouble(field.GetValue(), field.GetDecimalDigits());
}

void GdiUtil::SetDoubleValue(SV::NumericFormatter& field, double x)
{
    field.SetValue(DoubleToLong(x, field.GetDecimalDigits()));
}

void GdiUtil::SetDoubleRange(SV::NumericField& field, double min, double max)
{
    const int32_t lo = DoubleToLong(min, field.GetDecimalDigits());
    const int32_t hi = DoubleToLong(max, field.GetDecimalDigits());
    field.SetFirst(lo);
    field.SetMin(lo);
    field.SetLast(hi);
    field.SetMax(hi);
}

FloatFormatter::FloatFormatter() : m_intl(SV::Application::GetAppInternational()) {}

SV::String FloatFormatter::Format(double v) const
{
    return FormatUtil::FloatToString(v, m_digits, m_fixedDigits, m_intl);
}

// Sets both stored values, so IsValueModified is false until a later Reformat takes a different
// number from the text.
void FloatFormatter::SetValue(double value)
{
    m_value = m_lastValue = value;
    if (m_edit) m_edit->SetText(Format(m_value));
}

// The parse result is not checked here: call IsValueValid first when the text may be no number.
// The stored value is returned only when no edit field is attached.
double FloatFormatter::GetValue() const
{
    bool ok = false;
    return m_edit ? FormatUtil::StringToFloat(m_edit->GetText(), m_intl, &ok) : m_value;
}

bool FloatFormatter::IsValueValid() const
{
    bool ok = false;
    if (m_edit) FormatUtil::StringToFloat(m_edit->GetText(), m_intl, &ok);
    return ok;
}

// Text that does not parse is replaced by the last stored value: with 2.5 stored and "abc" typed,
// the field goes back to 2.5 and the result is true. m_lastValue stays as it was, so the edit
// still counts as a modification.
bool FloatFormatter::Reformat()
{
    if (!m_edit) return false;
    const SV::String old = m_edit->GetText();
    bool ok = false;
    const double v = FormatUtil::StringToFloat(old, m_intl, &ok);
    if (ok) m_value = v;
    const SV::String text = Format(m_value);
    if (text.Equals(old)) return false;
    m_edit->SetText(text);
    return true;
}

int FloatFormatter::ChangeDigits(int digits, bool fixed)
{
    const int old = m_digits;
    // A negative count becomes 0. The digits change before Reformat, which parses the current text
    // and writes it back in the new form.
    m_digits = static_cast<unsigned short>(digits < 0 ? 0 : digits);
    m_fixedDigits = fixed;
    Reformat();
    return old;
}

SV::International FloatFormatter::ChangeInternational(const SV::International& intl)
{
    SV::International old = m_intl;
    // The text must be parsed while m_intl still has the old separators; under the new ones the
    // same characters could read as another number or none.
    Reformat();
    m_intl = intl;
    if (m_edit) m_edit->SetText(Format(m_value));
    return old;
}

bool FloatFormatter::IsNumberChar(char c) const
{
    return c == m_intl.GetNumDecimalSep() || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '\b' || c == 'e' || c == 'E';
}

FloatField::FloatField(SV::Window* parent, unsigned short style) : SV::Edit(parent, style)
{
    SetField(this);
}

FloatField::FloatField(SV::Window* parent, const SV::ResId& resId) : SV::Edit(parent, resId)
{
    SetField(this);
}

void FloatField::KeyInput(const SV::KeyEvent& event)
{
    const char c = event.GetCharCode();
    // Only the low twelve bits of the key code are compared, so higher bits do not affect the
    // match. A key that fails every test is dropped and never reaches the edit field.
    const uint16_t code = event.GetKeyCode().GetCode() & 0x0FFF;
    const bool pass = c == 0 || IsNumberChar(c) || (code >= 1024 && code <= 1027) ||
                      (code >= 1280 && code <= 1283) || code == 1286;
    if (pass) SV::Edit::KeyInput(event);
}

NumericField2::NumericField2(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
}

NumericField2::NumericField2(SV::Window* parent, unsigned short style)
    : SV::NumericField(parent, style)
{
}

void NumericField2::Report()
{
    // Cleared first: the report is made once, whatever follows.
    m_changePending = false;
    // Calls the base version directly, because this class's Modify would lead back here without
    // end.
    SV::NumericField::Modify();
}

void NumericField2::KeyInput(const SV::KeyEvent& event)
{
    if (event.GetKeyCode().GetCode() != SV::KEY_RETURN) {
        // Set before the base handles the key, so that a Modify raised during that handling is
        // recognised as typed.
        m_typing = true;
        SV::NumericField::KeyInput(event);
        return;
    }
    // Return is not handed to the base field. It either reports the pending change or calls the
    // handler, never both.
    m_typing = false;
    if (m_changePending)
        Report();
    else
        m_returnHdl.Call(this);
}

void NumericField2::Modify()
{
    // One Modify uses up the typing mark, so a following change that no key preceded is reported
    // at once.
    if (m_typing) {
        m_changePending = true;
        m_typing = false;
        return;
    }
    Report();
}

void NumericField2::LoseFocus()
{
    if (!m_changePending) return;
    m_typing = false;
    Report();
}

FloatBox::FloatBox(SV::Window* parent, unsigned short style) : SV::ComboBox(parent, style)
{
    SetField(this);
}

FloatBox::FloatBox(SV::Window* parent, const SV::ResId& resId) : SV::ComboBox(parent, resId)
{
    SetField(this);
}

void FloatBox::KeyInput(const SV::KeyEvent& event)
{
    const char c = event.GetCharCode();
    if (c == 0 || IsNumberChar(c)) SV::ComboBox::KeyInput(event);
}

void FloatBox::InsertValue(double value, unsigned short position)
{
    InsertEntry(Format(value), position);
}

// Entries are matched by their formatted text: values that look alike at the current digits are
// the same entry, and one inserted under other digits may not be found.
void FloatBox::RemoveValue(double value)
{
    RemoveEntry(Format(value));
}

double FloatBox::GetValue(unsigned short position) const
{
    bool ok = false;
    return FormatUtil::StringToFloat(GetEntry(position), m_intl, &ok);
}

unsigned short FloatBox::GetValuePos(double value) const
{
    return GetEntryPos(Format(value));
}

NumericCtl::NumericCtl(SV::Window* parent, unsigned short style) : SV::MetricField(parent, style) {}

NumericCtl::NumericCtl(SV::Window* parent, const SV::ResId& resId) : SV::MetricField(parent, resId)
{
}

XLength NumericCtl::ChangeLength(const XLength& length, bool)
{
    XLength old = m_length;
    m_length = length;
    SV::String unit = length.GetUnitString();
    // Strips the brackets from a unit text: "[mm]" has length 4, so two characters from position 1
    // give "mm".
    if (unit.Len() >= 2 && unit.GetChar(0) == '[' && unit.GetChar(unit.Len() - 1) == ']')
        unit = unit.Copy(1, static_cast<uint16_t>(unit.Len() - 2));
    ChangeUnit(unit);
    const double mean = (length.GetWidth() + length.GetHeight()) / 2.0;
    SetDecimalDigits(static_cast<uint16_t>(XUnit::GetDecimalDigits(length.GetUnit(), mean)));
    // One pixel in the unit is the spin step.
    const double onePixel = (XUnit::GetFactor(length.GetUnit(), length.GetWidth()) +
                             XUnit::GetFactor(length.GetUnit(), length.GetHeight())) /
                            2.0;
    // Needs the decimal digits set above. The minimum of 1 keeps the spin buttons working when a
    // pixel is smaller than the last shown digit.
    SetSpinSize(std::max<int32_t>(1, DoubleToLong(onePixel, GetDecimalDigits())));
    return old;
}

void NumericCtl::ChangeUnit(const SV::String& unitText)
{
    SetUnit(SV::FUNIT_CUSTOM);
    SetCustomUnitText(unitText);
}

void NumericCtl::SetPixelValue(int32_t pixels, const XLength& source)
{
    double p = pixels;
    // Keeps the physical length: 10 pixels of width 0.5 become 25 pixels of width 0.2. Halves
    // round away from zero, so -2.5 gives -3. If either width is not positive, the count is used
    // unchanged.
    if (m_length.GetWidth() > 0 && source.GetWidth() > 0) {
        p = p * source.GetWidth() / m_length.GetWidth();
        p = p < 0 ? std::ceil(p - 0.5) : std::floor(p + 0.5);
    }
    SetValue(DoubleToLong(XUnit::ToUnit(m_length.GetUnit(), p, m_length.GetWidth()),
                          GetDecimalDigits()));
}

int32_t NumericCtl::GetPixelValue(const XLength& target) const
{
    const double v = LongToDouble(SV::NumericFormatter::GetValue(), GetDecimalDigits());
    double p = XUnit::ToPixel(m_length.GetUnit(), v, m_length.GetWidth());
    if (m_length.GetWidth() > 0 && target.GetWidth() > 0)
        p = p * m_length.GetWidth() / target.GetWidth();
    return static_cast<int32_t>(p < 0 ? std::ceil(p - 0.5) : std::floor(p + 0.5));
}

double NumericCtl::GetDoubleValue() const
{
    return LongToDouble(SV::NumericFormatter::GetValue(), GetDecimalDigits());
}

void NumericCtl::SetDoubleValue(double x)
{
    SetValue(DoubleToLong(x, GetDecimalDigits()));
}

void NumericCtl::SetDoubleMin(double x)
{
    SetMin(DoubleToLong(x, GetDecimalDigits()));
}

void NumericCtl::SetDoubleMax(double x)
{
    SetMax(DoubleToLong(x, GetDecimalDigits()));
}
