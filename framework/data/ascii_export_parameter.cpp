/*
 * Holds four elements in fixed places (list separator, decimal separator, thousands separator,
 * decimal digits) and uses them to rewrite text and format numbers. Static helpers translate
 * between separators and short codes, and both the setters and the ini visits go through them.
 * ReadConfig and WriteConfig send an ini visitor through Accept, where AsciiData handles the two
 * codes itself. The thousands separator and the digits have no ini key: reading a valid decimal
 * code sets the former, and the digits keep their value.
 */
#include "framework/data/ascii_export_parameter.h"

#include "base/param/typed_parameter.h"
#include "framework/data/parameter_config.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const char NAME[] = "ASCII Export Parameter";

// Gives def for a missing element as well as for one without data, so a short collection can be
// queried without a size check.
char CharAt(const ParameterCollection::CollectionData& d, size_t i, char def)
{
    if (i >= d.m_parameters.size()) return def;
    CharParameter p(d.m_parameters[i]);
    return p.HasData() ? p.GetValue() : def;
}

// The decimal separator alone decides the code; the thousands separator is not looked at.
short Code(char decimal)
{
    return decimal == ',' ? 1 : decimal == '.' ? 0 : -1;
}

short ListCode(char c)
{
    return c == '\t' ? 0 : c == ',' ? 1 : c == ';' ? 2 : -1;
}

} // namespace

Parameter::Data* AsciiExportParameter::AsciiData::Clone() const
{
    return new AsciiData(*this);
}

int32_t AsciiExportParameter::AsciiData::Accept(ConstParameterVisitor& visitor) const
{
    if (auto* writer = dynamic_cast<ParameterWriteConfig*>(&visitor)) {
        writer->WriteKey(SV::String("Numerical"), SV::String(int(DecimalCodeOf(*this))));
        writer->WriteKey(SV::String("Delimiter"), SV::String(int(ListCodeOf(*this))));
        return 1;
    }
    return CollectionData::Accept(visitor);
}

int32_t AsciiExportParameter::AsciiData::Accept(ParameterVisitor& visitor)
{
    if (auto* reader = dynamic_cast<ParameterReadConfig*>(&visitor)) {
        // The current code serves as the default for the key. If that is -1, because the separator
        // is neither '.' nor ',', ApplyDecimalCode ignores it and the elements stay as they are.
        short decimal =
            reader->ReadKey(SV::String("Numerical"), SV::String(int(DecimalCodeOf(*this))))
                .ToShort();
        ApplyDecimalCode(*this, decimal);
        short list =
            reader->ReadKey(SV::String("Delimiter"), SV::String(int(ListCodeOf(*this)))).ToShort();
        ApplyListCode(*this, list);
        return 1;
    }
    return CollectionData::Accept(visitor);
}

AsciiExportParameter::AsciiExportParameter(short id)
    : ParameterCollection(std::make_shared<AsciiData>(SV::String(NAME), id, 4))
{
    Fill();
}

// A count below 4 is raised to 4, since Fill writes the elements 0 to 3.
AsciiExportParameter::AsciiExportParameter(const SV::String& name, short id, int count)
    : ParameterCollection(std::make_shared<AsciiData>(name, id, count < 4 ? 4 : count))
{
    Fill();
}

void AsciiExportParameter::Fill()
{
    // Two separators are taken from the application's international settings at construction, so
    // they differ between users; the tab and the 6 digits are fixed.
    const SV::International& intl = SV::Application::GetAppInternational();
    setParameterAtIndex(0, CharParameter(SV::String("List Separator"), 1, '\t'));
    setParameterAtIndex(1,
                        CharParameter(SV::String("Decimal Separator"), 2, intl.GetNumDecimalSep()));
    setParameterAtIndex(
        2, CharParameter(SV::String("Thousand Separator"), 3, intl.GetNumThousandSep()));
    setParameterAtIndex(3, ShortParameter(SV::String("Decimal Digits"), 4, 6));
}

short AsciiExportParameter::DecimalCodeOf(const CollectionData& d)
{
    return Code(CharAt(d, 1, 0));
}

short AsciiExportParameter::ListCodeOf(const CollectionData& d)
{
    return ListCode(CharAt(d, 0, 0));
}

short AsciiExportParameter::GetDecimalCode() const
{
    const CollectionData* d = _data();
    return d ? DecimalCodeOf(*d) : -1;
}

short AsciiExportParameter::GetListCode() const
{
    const CollectionData* d = _data();
    return d ? ListCodeOf(*d) : -1;
}

void AsciiExportParameter::ApplyDecimalCode(CollectionData& d, short code)
{
    if (code != 0 && code != 1) return;
    // Growing to four elements makes the indexes 1 and 2 valid even when the collection came in
    // shorter.
    if (d.m_parameters.size() < 4) d.m_parameters.resize(4);
    d.m_parameters[1] = CharParameter(SV::String("Decimal Separator"), 2, code == 0 ? '.' : ',');
    // The thousands separator changes along with the decimal one, so the two cannot coincide: code
    // 1 gives ',' for decimals and '.' for thousands.
    d.m_parameters[2] = CharParameter(SV::String("Thousand Separator"), 3, code == 0 ? ',' : '.');
}

void AsciiExportParameter::ApplyListCode(CollectionData& d, short code)
{
    static const char separators[] = {'\t', ',', ';'};
    if (code < 0 || code > 2) return;
    if (d.m_parameters.size() < 4) d.m_parameters.resize(4);
    d.m_parameters[0] = CharParameter(SV::String("List Separator"), 1, separators[code]);
}

void AsciiExportParameter::SetDecimalCode(short code)
{
    // Checking here too means that a code out of range returns before unique data is asked for.
    if (code != 0 && code != 1) return;
    if (CollectionData* d = _uniquedata()) ApplyDecimalCode(*d, code);
}

void AsciiExportParameter::SetListCode(short code)
{
    if (code < 0 || code > 2) return;
    if (CollectionData* d = _uniquedata()) ApplyListCode(*d, code);
}

void AsciiExportParameter::SetDecimalDigits(short digits)
{
    setParameterAtIndex(3, ShortParameter(SV::String("Decimal Digits"), 4, digits));
}

void AsciiExportParameter::ConvertText(SV::String& text, unsigned flags) const
{
    char decimal = GetDecimalSeparator(), thousand = GetThousandSeparator(),
         list = GetListSeparator();
    // Each character is looked at once, so a separator just written is not converted again. With
    // ',' for decimals, '.' for thousands and both flags set, "1,234.5" becomes "1.234,5"; two
    // replacements one after the other would mix them up.
    for (uint16_t i = 0; i < text.Len(); ++i) {
        char c = text[i];
        if ((flags & CONVERT_DECIMAL) && c == '.')
            text.SetChar(i, decimal);
        else if ((flags & CONVERT_THOUSAND) && c == ',')
            text.SetChar(i, thousand);
        else if ((flags & CONVERT_LIST) && c == '|')
            text.SetChar(i, list);
    }
}

SV::String AsciiExportParameter::FormatValue(double value) const
{
    int digits = GetDecimalDigits();
    int precision = digits;
    // The G format counts significant digits, so the digits before the decimal point are added to
    // the wanted ones. For 1234.567 and 2 digits, c is 4 and the precision 6, which gives
    // "1234.57". Below 0.01 c is negative and the precision stays at the wanted digits. Zero, tiny
    // and non-finite values skip the logarithm.
    if (std::isfinite(value) && std::fabs(value) > 1e-10) {
        double c = std::trunc(std::log10(std::fabs(value)) + 1);
        if (c >= 0) precision = int(c) + digits;
    }
    if (precision < 0) precision = 0;
    if (precision > 40) precision = 40; // beyond any double's digits
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*lG", precision, value);
    return SV::String(buffer);
}

void AsciiExportParameter::ReadConfig(XAppExtension* extension, const SV::String& prefix)
{
    ParameterReadConfig reader(extension, prefix);
    Accept(reader);
}

void AsciiExportParameter::WriteConfig(XAppExtension* extension, const SV::String& prefix) const
{
    ParameterWriteConfig writer(extension, prefix);
    Accept(writer);
}
