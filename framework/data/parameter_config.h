/*
 * Declares one visitor that changes the parameters it visits and one that only sees them as const.
 * Each is built with an extension and a starting prefix and then walks a tree. The prefix is the
 * only state that changes on the way, and it is back at its starting value when a collection has
 * been left.
 */
#pragma once
// Visitors that move a parameter tree between memory and an extension's ini
// group: keys are the parameter names behind a prefix, and a collection adds
// its name and a point to the prefix of its members.

#include "base/param/parameter_visitor.h"
#include "platform/sv/sv_string.h"

// A forward declaration is enough here, since the visitors only hold and return a pointer.
class XAppExtension;

class ParameterReadConfig : public ParameterVisitor
{
public:
    // The extension may be null; every parameter then keeps its value, apart from the conversion
    // to text and back.
    ParameterReadConfig(XAppExtension* extension, const SV::String& prefix)
        : m_prefix(prefix), m_extension(extension)
    {
    }

    // Takes the bare parameter name; the prefix is added inside and must not be passed along.
    SV::String ReadKey(const SV::String& name, const SV::String& defaultValue) const;
    const SV::String& GetPrefix() const { return m_prefix; }
    XAppExtension* GetExtension() const { return m_extension; }

    int32_t VisitBoolParameter(BoolParameter::BoolData* data) override;
    int32_t VisitCharParameter(CharParameter::CharData* data) override;
    int32_t VisitShortParameter(ShortParameter::ShortData* data) override;
    int32_t VisitLongParameter(LongParameter::LongData* data) override;
    int32_t VisitDoubleParameter(DoubleParameter::DoubleData* data) override;
    int32_t VisitStringParameter(StringParameter::StringData* data) override;
    int32_t VisitColorParameter(ColorParameter::ColorData* data) override;
    int32_t VisitFontParameter(FontParameter::FontData* data) override;
    int32_t VisitParameterCollection(ParameterCollection::CollectionData* data) override;

private:
    SV::String m_prefix;
    // Not deleted here, so the extension has to outlive the visitor's use.
    XAppExtension* m_extension;
};

class ParameterWriteConfig : public ConstParameterVisitor
{
public:
    // Accepts a null extension too, in which case nothing is stored.
    ParameterWriteConfig(XAppExtension* extension, const SV::String& prefix)
        : m_prefix(prefix), m_extension(extension)
    {
    }

    // Expects the bare name, like ReadKey, and puts the current prefix before it.
    void WriteKey(const SV::String& name, const SV::String& value) const;
    const SV::String& GetPrefix() const { return m_prefix; }
    XAppExtension* GetExtension() const { return m_extension; }

    int32_t VisitBoolParameter(const BoolParameter::BoolData* data) override;
    int32_t VisitCharParameter(const CharParameter::CharData* data) override;
    int32_t VisitShortParameter(const ShortParameter::ShortData* data) override;
    int32_t VisitLongParameter(const LongParameter::LongData* data) override;
    int32_t VisitDoubleParameter(const DoubleParameter::DoubleData* data) override;
    int32_t VisitStringParameter(const StringParameter::StringData* data) override;
    int32_t VisitColorParameter(const ColorParameter::ColorData* data) override;
    int32_t VisitFontParameter(const FontParameter::FontData* data) override;
    int32_t VisitParameterCollection(const ParameterCollection::CollectionData* data) override;

private:
    SV::String m_prefix;
    // Borrowed in the same way as the reader's pointer.
    XAppExtension* m_extension;
};

// The texts both visitors use.
SV::String ColorConfigText(const SV::Color& color);
SV::String FontConfigText(const SV::Font& font);
