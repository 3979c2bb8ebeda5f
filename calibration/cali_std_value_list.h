#pragma once
// A named list of standard values with unit and precision, as the standard
// methods file keeps it: the values a laboratory uses again and again for
// one kind of standard.

#include "base/persist/text_loader.h"
#include "calcurves/std_value_list.h"
#include "platform/sv/sv_string.h"

namespace SV {
class ListBox;
}

class CaliStdValueList : public StdValueList, public TLoadData
{
public:
    CaliStdValueList() = default;
    CaliStdValueList(const SV::String& name, const SV::String& unit, short digits);
    CaliStdValueList(const CaliStdValueList&) = default;
    CaliStdValueList(CaliStdValueList&&) noexcept = default;
    CaliStdValueList& operator=(const CaliStdValueList&) = default;
    CaliStdValueList& operator=(CaliStdValueList&&) noexcept = default;
    ~CaliStdValueList() override;

    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& s) { m_name = s; }
    const SV::String& GetUnit() const { return m_unit; }
    void SetUnit(const SV::String& s) { m_unit = s; }
    // Decimals with which the values are shown and stored.
    short GetDigits() const { return m_digits; }
    void SetDigits(short d) { m_digits = d; }

    // Position of the first value exactly equal to x, else 0xFFFFFFFF.
    unsigned GetIndexByValue(double x) const;
    // "%.*lf" with the list's digits, in the C locale (at most 50 decimals).
    SV::String GetValueText(const_iterator it) const;
    SV::String GetValueText(unsigned i) const;
    // Empty when there is no current value.
    SV::String GetCurrentValueText() const;
    const StdValue* GetCurrentStdValue() const;
    StdValue* GetCurrentStdValue();
    // The value texts in order, the current one selected.
    void FillValueBox(SV::ListBox* box) const;

    // Labels "Name", "Unit", "Digits", "Index" and the block "Values".
    void Registrate(TLoadList* list, int access, void* arg) override;
    // The "Values" block, the reader placed after its opening brace: values
    // separated by a comma or white space. The first value that is too long
    // (256 characters), infinite or not a number, or followed by other
    // characters ends the
    // block (the values before it stay); an empty token between two commas
    // is no value. The closing brace is always consumed.
    void ReadValues(TLoader* loader, void*);
    // Each value with the list's digits, followed by "," and a line feed.
    void WriteValues(TLoader* loader, void*);

private:
    SV::String m_name;
    SV::String m_unit;
    short m_digits = 0;
};
