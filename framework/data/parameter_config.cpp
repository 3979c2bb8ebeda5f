/*
 * Stores parameter values as text entries of an extension and reads them back. Both visitors form
 * a key from the running prefix and the parameter name. The reader passes the present value as the
 * default, in the same text form the writer stores, and then parses whatever comes back. Doubles
 * skip the text step and use the extension's own overloads. Without an extension, reading falls
 * back to the present value and writing does nothing, yet the visits still return 1.
 */
#include "framework/data/parameter_config.h"

#include "base/param/parameter_collection.h"
#include "base/param/typed_parameter.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"

#include <cstdio>

namespace {

// The longest value, a minus sign and 19 digits, takes 21 characters with its terminator, so 32
// are enough.
SV::String Number(long long v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%lld", v);
    return SV::String(b);
}

} // namespace

// Gives the colour name first and then red, green and blue, for example "29 255 128 0".
// VisitColorParameter fetches the parts by position, so their order must not change.
SV::String ColorConfigText(const SV::Color& c)
{
    char b[64];
    std::snprintf(b, sizeof b, "%u %u %u %u", unsigned(c.GetColorName()), unsigned(c.GetRed()),
                  unsigned(c.GetGreen()), unsigned(c.GetBlue()));
    return SV::String(b);
}

SV::String FontConfigText(const SV::Font& f)
{
    // Name, width and height become tokens 0, 1 and 2 for VisitFontParameter, as in "Helv 0 12 ".
    return f.GetName() + " " + Number(f.GetSize().Width()) + " " + Number(f.GetSize().Height()) +
           " ";
}

// ---------------------------------------------------------------- reading

SV::String ParameterReadConfig::ReadKey(const SV::String& name,
                                        const SV::String& defaultValue) const
{
    // With no extension the default comes back unchanged, so callers can parse the result without
    // a check of their own.
    return m_extension ? m_extension->ReadKey(m_prefix + name, defaultValue) : defaultValue;
}

int32_t ParameterReadConfig::VisitBoolParameter(BoolParameter::BoolData* d)
{
    // Any number other than 0 counts as true, though the writer stores only 1 or 0.
    d->m_value = ReadKey(d->getName(), SV::String(d->m_value ? "1" : "0")).ToLong() != 0;
    return 1;
}

int32_t ParameterReadConfig::VisitCharParameter(CharParameter::CharData* d)
{
    SV::String text = ReadKey(d->getName(), SV::String(d->m_value));
    // Only the first character counts. An empty text gives 0, and the test keeps the index off an
    // empty string.
    d->m_value = text.IsEmpty() ? 0 : text[0];
    return 1;
}

int32_t ParameterReadConfig::VisitShortParameter(ShortParameter::ShortData* d)
{
    d->m_value = ReadKey(d->getName(), Number(d->m_value)).ToShort();
    return 1;
}

int32_t ParameterReadConfig::VisitLongParameter(LongParameter::LongData* d)
{
    d->m_value = ReadKey(d->getName(), Number(d->m_value)).ToLong();
    return 1;
}

int32_t ParameterReadConfig::VisitDoubleParameter(DoubleParameter::DoubleData* d)
{
    // Number takes an integer and would cut off the fraction, so the value goes straight to the
    // extension. Without one it stays as it is.
    if (m_extension) d->m_value = m_extension->ReadKey(m_prefix + d->getName(), d->m_value);
    return 1;
}

int32_t ParameterReadConfig::VisitStringParameter(StringParameter::StringData* d)
{
    d->m_value = ReadKey(d->getName(), d->m_value);
    return 1;
}

int32_t ParameterReadConfig::VisitColorParameter(ColorParameter::ColorData* d)
{
    SV::String text = ReadKey(d->getName(), ColorConfigText(d->m_value));
    // The name must be set first, because the test below looks at the new one.
    d->m_value.ChangeColorName(text.GetToken(0, ' ').ToUShort());
    // Only name 29 takes its components from the text: "29 255 128 0" sets red 255, green 128 and
    // blue 0, while "4 255 128 0" sets name 4 and ignores the rest.
    if (d->m_value.GetColorName() == 29) {
        d->m_value.ChangeRed(text.GetToken(1, ' ').ToUShort());
        d->m_value.ChangeGreen(text.GetToken(2, ' ').ToUShort());
        d->m_value.ChangeBlue(text.GetToken(3, ' ').ToUShort());
    }
    return 1;
}

int32_t ParameterReadConfig::VisitFontParameter(FontParameter::FontData* d)
{
    SV::String text = ReadKey(d->getName(), FontConfigText(d->m_value));
    d->m_value.ChangeName(text.GetToken(0, ' '));
    d->m_value.ChangeSize(
        SV::T_SIZE<short>(text.GetToken(1, ' ').ToShort(), text.GetToken(2, ' ').ToShort()));
    return 1;
}

int32_t ParameterReadConfig::VisitParameterCollection(ParameterCollection::CollectionData* d)
{
    // The old prefix is put back after the members, so parameters that follow the collection don't
    // get its name. With prefix "Plot.", a member "Min" of collection "Axis" has the key
    // "Plot.Axis.Min", and the next sibling starts from "Plot." again.
    SV::String saved = m_prefix;
    m_prefix = m_prefix + d->getName() + ".";
    ParameterVisitor::VisitParameterCollection(d);
    m_prefix = saved;
    return 1;
}

// ---------------------------------------------------------------- writing

void ParameterWriteConfig::WriteKey(const SV::String& name, const SV::String& value) const
{
    // Without an extension the value is dropped and the caller gets no sign of it.
    if (m_extension) m_extension->WriteKey(m_prefix + name, value);
}

int32_t ParameterWriteConfig::VisitBoolParameter(const BoolParameter::BoolData* d)
{
    WriteKey(d->getName(), SV::String(d->m_value ? "1" : "0"));
    return 1;
}

int32_t ParameterWriteConfig::VisitCharParameter(const CharParameter::CharData* d)
{
    WriteKey(d->getName(), SV::String(d->m_value));
    return 1;
}

int32_t ParameterWriteConfig::VisitShortParameter(const ShortParameter::ShortData* d)
{
    WriteKey(d->getName(), Number(d->m_value));
    return 1;
}

int32_t ParameterWriteConfig::VisitLongParameter(const LongParameter::LongData* d)
{
    WriteKey(d->getName(), Number(d->m_value));
    return 1;
}

int32_t ParameterWriteConfig::VisitDoubleParameter(const DoubleParameter::DoubleData* d)
{
    // Must stay on the double overload, as the reader fetches this key through its double
    // counterpart.
    if (m_extension) m_extension->WriteKey(m_prefix + d->getName(), d->m_value);
    return 1;
}

int32_t ParameterWriteConfig::VisitStringParameter(const StringParameter::StringData* d)
{
    WriteKey(d->getName(), d->m_value);
    return 1;
}

int32_t ParameterWriteConfig::VisitColorParameter(const ColorParameter::ColorData* d)
{
    WriteKey(d->getName(), ColorConfigText(d->m_value));
    return 1;
}

int32_t ParameterWriteConfig::VisitFontParameter(const FontParameter::FontData* d)
{
    WriteKey(d->getName(), FontConfigText(d->m_value));
    return 1;
}

int32_t ParameterWriteConfig::VisitParameterCollection(const ParameterCollection::CollectionData* d)
{
    SV::String saved = m_prefix;
    // Has to build the prefix exactly as the reader does, or stored members would not be found
    // again.
    m_prefix = m_prefix + d->getName() + ".";
    ConstParameterVisitor::VisitParameterCollection(d);
    m_prefix = saved;
    return 1;
}
