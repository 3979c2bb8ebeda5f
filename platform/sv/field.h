#pragma once
// Numeric fields: the text of an edit field formats a value held as a
// 32-bit integer scaled by the number of decimal digits (1.50 with two
// digits is 150), with the national decimal separator.
//
// NumericFormatter holds the value, its limits and the digits; the text is
// parsed when the value is asked for, so what the user typed counts at
// once. SpinField is an edit field with up and down arrows; NumericField
// and MetricField combine the two: the arrows move the value by the spin
// size between First and Last, the text is reformatted when the field
// loses the focus. MetricField shows a unit after the number.

#include "platform/sv/edit.h"
#include "platform/sv/international.h"

#include <cstdint>

class QAbstractSpinBox;

namespace SV {

class NumericFormatter
{
public:
    virtual ~NumericFormatter();

    void SetMin(int32_t nMin);
    int32_t GetMin() const { return mnMin; }
    void SetMax(int32_t nMax);
    int32_t GetMax() const { return mnMax; }
    void SetDecimalDigits(uint16_t nDigits);
    uint16_t GetDecimalDigits() const { return mnDigits; }
    void SetUseThousandSep(bool bUse);
    bool IsUseThousandSep() const { return mbThousandSep; }
    void SetInternational(const International& rIntl);
    const International& GetInternational() const { return maIntl; }

    // Clamps the value to min and max and shows it.
    virtual void SetValue(int32_t nValue);
    // The value of the field's text, clamped to min and max; the last value
    // set when the text holds no number.
    int32_t GetValue() const;
    bool IsValueModified() const;
    // The text again as the formatted value (the last one when it holds no
    // number).
    virtual void Reformat();

    // The text of a value; the value of a text (false when it is none).
    String CreateFieldText(int32_t nValue) const;
    bool TextToValue(const String& rText, int32_t& rValue) const;

protected:
    NumericFormatter();
    void ImplSetField(Edit* pField) { mpField = pField; }
    Edit* ImplGetField() const { return mpField; }
    // What stands after the number (a unit), stripped when parsing.
    virtual String ImplGetSuffix() const { return String(); }
    void ImplLoad(const ResEntry* pRecord);

private:
    Edit* mpField = nullptr;
    International maIntl;
    int32_t mnMin = INT32_MIN; // no limits unless set
    int32_t mnMax = INT32_MAX;
    int32_t mnLastValue = 0;
    uint16_t mnDigits = 0;
    bool mbThousandSep = false;
};

// An edit field with up and down arrows (and the Up and Down keys).
class SpinField : public Edit
{
public:
    SpinField(Window* pParent, uint32_t nStyle = WB_BORDER | WB_SPIN);
    SpinField(Window* pParent, const ResId& rResId);
    ~SpinField() override;

    // The user pressed an arrow; the defaults call the handlers.
    virtual void Up();
    virtual void Down();
    Link ChangeUpHdl(const Link& rLink);
    Link ChangeDownHdl(const Link& rLink);

    QAbstractSpinBox* ImplGetSpinBox() const;

protected:
    SpinField(Window* pParent, uint32_t nStyle, uint16_t nResType);
    SpinField(Window* pParent, const ResId& rResId, uint16_t nResType);

private:
    SpinField(Window* pParent, uint32_t nStyle, uint16_t nResType, QAbstractSpinBox* pSpin);
    SpinField(Window* pParent, const ResId& rResId, uint16_t nResType, QAbstractSpinBox* pSpin);
    Link maUpHdl;
    Link maDownHdl;
};

class NumericField : public SpinField, public NumericFormatter
{
public:
    NumericField(Window* pParent, uint32_t nStyle = WB_BORDER | WB_SPIN);
    // The record may give min, max, first, last, digits and value.
    NumericField(Window* pParent, const ResId& rResId);
    ~NumericField() override;

    // The arrows stay within First and Last (min and max unless set).
    void SetFirst(int32_t nFirst) { mnFirst = nFirst; }
    int32_t GetFirst() const { return mnFirst; }
    void SetLast(int32_t nLast) { mnLast = nLast; }
    int32_t GetLast() const { return mnLast; }
    void SetSpinSize(int32_t nSize) { mnSpinSize = nSize; }
    int32_t GetSpinSize() const { return mnSpinSize; }

    void Up() override;
    void Down() override;
    void LoseFocus() override;

protected:
    NumericField(Window* pParent, uint32_t nStyle, uint16_t nResType);
    NumericField(Window* pParent, const ResId& rResId, uint16_t nResType);
    void ImplSpin(int32_t nDelta);
    void ImplInitLimits();

private:
    int32_t mnFirst = INT32_MIN;
    int32_t mnLast = INT32_MAX;
    int32_t mnSpinSize = 1;
};

// Units of metric fields.
enum FieldUnit : uint16_t
{
    FUNIT_NONE = 0,
    FUNIT_MM = 1,
    FUNIT_CM = 2,
    FUNIT_M = 3,
    FUNIT_KM = 4,
    FUNIT_TWIP = 5,
    FUNIT_POINT = 6,
    FUNIT_PICA = 7,
    FUNIT_INCH = 8,
    FUNIT_FOOT = 9,
    FUNIT_MILE = 10,
    FUNIT_CUSTOM = 11, // the custom unit text
    FUNIT_PERCENT = 12,
};

class MetricField : public NumericField
{
public:
    MetricField(Window* pParent, uint32_t nStyle = WB_BORDER | WB_SPIN);
    // The record may give the unit ("unit 2") besides the numeric values.
    MetricField(Window* pParent, const ResId& rResId);
    ~MetricField() override;

    void SetUnit(FieldUnit eUnit);
    FieldUnit GetUnit() const { return meUnit; }
    void SetCustomUnitText(const String& rText);
    const String& GetCustomUnitText() const { return maCustomUnit; }
    // The text shown after the number: "cm", "\"", the custom text, ...
    String GetUnitText() const;

protected:
    String ImplGetSuffix() const override;

private:
    FieldUnit meUnit = FUNIT_NONE;
    String maCustomUnit;
};

// Two arrows that step a value within a range.
class SpinButton : public Control
{
public:
    SpinButton(Window* pParent, uint32_t nStyle = 0);
    SpinButton(Window* pParent, const ResId& rResId);
    ~SpinButton() override;

    virtual void Up();
    virtual void Down();
    Link ChangeUpHdl(const Link& rLink);
    Link ChangeDownHdl(const Link& rLink);

    void SetRange(int32_t nMin, int32_t nMax);
    void SetValue(int32_t nValue);
    int32_t GetValue() const { return mnValue; }
    void SetValueStep(int32_t nStep) { mnStep = nStep; }

private:
    void ImplInit();
    Link maUpHdl;
    Link maDownHdl;
    int32_t mnMin = 0;
    int32_t mnMax = 100;
    int32_t mnValue = 0;
    int32_t mnStep = 1;
};

} // namespace SV
