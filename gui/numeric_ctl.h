#pragma once
// Number entry controls on the window library's fields: a floating-point
// field formatted with the national settings, a numeric field that reports
// typed changes only when the user confirms them (Return or focus loss),
// and helpers that move doubles in and out of fixed-point numeric fields.

#include "base/x_unit.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/international.h"

#include <cstdint>

namespace SV {
class KeyEvent;
class ResId;
class Window;
} // namespace SV

namespace GdiUtil {
// The field's fixed-point value as a double, and back (its decimal digits).
double GetDoubleValue(const SV::NumericFormatter& field);
void SetDoubleValue(SV::NumericFormatter& field, double x);
// Minimum and maximum of the value and of the spin range at once.
void SetDoubleRange(SV::NumericField& field, double min, double max);
} // namespace GdiUtil

// Formats the text of an edit field as a double with the national settings.
class FloatFormatter
{
public:
    virtual ~FloatFormatter() = default;

    void SetValue(double value);
    // The field's current text parsed (not the stored value).
    double GetValue() const;
    bool IsValueValid() const;
    bool IsValueModified() const { return m_value != m_lastValue; }
    // Takes the text's value when it parses and shows the value formatted;
    // true when the text changed.
    virtual bool Reformat();
    int ChangeDigits(int digits, bool fixed);
    unsigned short GetDigits() const { return m_digits; }
    bool HasFixedDigits() const { return m_fixedDigits; }
    SV::International ChangeInternational(const SV::International& intl);
    const SV::International& GetInternational() const { return m_intl; }

protected:
    FloatFormatter();
    void SetField(SV::Edit* edit) { m_edit = edit; }
    SV::String Format(double v) const;
    // Whether a typed character may stand in a number.
    bool IsNumberChar(char c) const;

    double m_value = 0.0;
    double m_lastValue = 0.0;
    SV::International m_intl;
    unsigned short m_digits = 6;
    bool m_fixedDigits = false;
    SV::Edit* m_edit = nullptr;
};

class FloatField : public SV::Edit, public FloatFormatter
{
public:
    FloatField(SV::Window* parent, unsigned short style);
    FloatField(SV::Window* parent, const SV::ResId& resId);
    // Only characters of a number, and editing and cursor keys, pass.
    void KeyInput(const SV::KeyEvent& event) override;
    // The field's own focus-loss handling does not run.
    void LoseFocus() override {}
};

class FloatBox : public SV::ComboBox, public FloatFormatter
{
public:
    FloatBox(SV::Window* parent, unsigned short style);
    FloatBox(SV::Window* parent, const SV::ResId& resId);
    void KeyInput(const SV::KeyEvent& event) override;
    void LoseFocus() override {}

    void InsertValue(double value, unsigned short position);
    void RemoveValue(double value);
    double GetValue(unsigned short position) const;
    double GetValue() const { return FloatFormatter::GetValue(); }
    unsigned short GetValuePos(double value) const;
};

// A metric field that shows a pixel length in a physical unit.
class NumericCtl : public SV::MetricField
{
public:
    NumericCtl(SV::Window* parent, unsigned short style);
    NumericCtl(SV::Window* parent, const SV::ResId& resId);

    XLength ChangeLength(const XLength& length, bool unused = false);
    void ChangeUnit(const SV::String& unitText);
    // pixels of a source with another pixel size, shown in this field's unit.
    void SetPixelValue(int32_t pixels, const XLength& source);
    int32_t GetPixelValue(const XLength& target) const;
    void SetPixelValue(int32_t pixels) { SetPixelValue(pixels, m_length); }
    int32_t GetPixelValue() const { return GetPixelValue(m_length); }
    double GetDoubleValue() const;
    void SetDoubleValue(double x);
    void SetDoubleMin(double x);
    void SetDoubleMax(double x);
    const XLength& GetLength() const { return m_length; }
    void SetFlags(unsigned short mask, bool on)
    {
        m_flags = on ? static_cast<unsigned short>(m_flags | mask)
                     : static_cast<unsigned short>(m_flags & ~mask);
    }
    bool HasFlags(unsigned short mask) const { return (m_flags & mask) == mask; }

private:
    XLength m_length{1, 1.0, 1.0};
    unsigned short m_flags = 0;
};

// A numeric field whose typed changes are reported (Modify) only when
// confirmed with Return or when the field loses the focus, and then once.
// Changes by the spin buttons or by the program are reported at once.
class NumericField2 : public SV::NumericField
{
public:
    NumericField2(SV::Window* parent, const SV::ResId& resId);
    NumericField2(SV::Window* parent, unsigned short style);

    void Modify() override;
    void KeyInput(const SV::KeyEvent& event) override;
    void LoseFocus() override;
    bool IsChangePending() const { return m_changePending; }
    // Called for a Return that confirms nothing (no typed change pending):
    // the key is the window's the user meant, such as an edit's end.
    void SetReturnHdl(const SV::Link& link) { m_returnHdl = link; }

private:
    void Report();

    bool m_changePending = false;
    bool m_typing = false;
    SV::Link m_returnHdl;
};
