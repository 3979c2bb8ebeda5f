#include "base/param/typed_parameter.h"

#include "base/param/parameter_visitor.h"
#include "base/persist/load_list.h"
#include "base/persist/text_loader.h"

// The common operations of a typed data class and the constructors of its handle.
#define VEXA_TYPED_PARAMETER_IMPL(NAME, DATA, T, ARG, VISIT)                                       \
    Parameter::Data* NAME::DATA::Clone() const                                                     \
    {                                                                                              \
        return new DATA(*this);                                                                    \
    }                                                                                              \
    int32_t NAME::DATA::Accept(ConstParameterVisitor& visitor) const                               \
    {                                                                                              \
        return visitor.VISIT(this);                                                                \
    }                                                                                              \
    int32_t NAME::DATA::Accept(ParameterVisitor& visitor)                                          \
    {                                                                                              \
        return visitor.VISIT(this);                                                                \
    }                                                                                              \
    NAME::NAME() : SingleParameter<T>(Parameter(std::make_shared<DATA>())) {}                      \
    NAME::NAME(const SV::String& name, short id, ARG value)                                        \
        : SingleParameter<T>(Parameter(std::make_shared<DATA>(name, id, value)))                   \
    {                                                                                              \
    }

// Binary and text registration of the value: the same for reading and
// writing, the loader's direction decides.
#define VEXA_TYPED_REGISTRATION(NAME, DATA, BIN, TEXT)                                             \
    void NAME::DATA::RegistrateRead(int tag, XLoadList* list)                                      \
    {                                                                                              \
        BIN;                                                                                       \
    }                                                                                              \
    void NAME::DATA::RegistrateWrite(int tag, XLoadList* list) const                               \
    {                                                                                              \
        const_cast<DATA*>(this)->RegistrateRead(tag, list);                                        \
    }                                                                                              \
    void NAME::DATA::TRegistrateRead(const char* label, TLoadList* list)                           \
    {                                                                                              \
        TEXT;                                                                                      \
    }                                                                                              \
    void NAME::DATA::TRegistrateWrite(const char* label, TLoadList* list) const                    \
    {                                                                                              \
        const_cast<DATA*>(this)->TRegistrateRead(label, list);                                     \
    }

VEXA_TYPED_PARAMETER_IMPL(BoolParameter, BoolData, bool, bool, VisitBoolParameter)
VEXA_TYPED_REGISTRATION(BoolParameter, BoolData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(CharParameter, CharData, char, char, VisitCharParameter)
// A char parameter holds one character: its text form is a one-character
// quoted text, never a text buffer, which a single char has no room for.
VEXA_TYPED_REGISTRATION(CharParameter, CharData, list->Registrate(tag, &m_value, 1),
                        list->RegistrateChar(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(ShortParameter, ShortData, short, short, VisitShortParameter)
VEXA_TYPED_REGISTRATION(ShortParameter, ShortData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(LongParameter, LongData, int32_t, const int32_t&, VisitLongParameter)
VEXA_TYPED_REGISTRATION(LongParameter, LongData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(DoubleParameter, DoubleData, double, const double&, VisitDoubleParameter)
VEXA_TYPED_REGISTRATION(DoubleParameter, DoubleData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(StringParameter, StringData, SV::String, const SV::String&,
                          VisitStringParameter)
VEXA_TYPED_REGISTRATION(StringParameter, StringData, list->Registrate(tag, &m_value),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(ColorParameter, ColorData, SV::Color, const SV::Color&,
                          VisitColorParameter)
VEXA_TYPED_REGISTRATION(ColorParameter, ColorData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(FontParameter, FontData, SV::Font, const SV::Font&, VisitFontParameter)
VEXA_TYPED_REGISTRATION(FontParameter, FontData, list->Registrate(tag, &m_value),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(TimeStampParameter, TimeStampData, TimeStamp, const TimeStamp&,
                          VisitTimeStampParameter)
VEXA_TYPED_REGISTRATION(TimeStampParameter, TimeStampData, list->Registrate(tag, &m_value),
                        list->Registrate(label, &m_value))

VEXA_TYPED_PARAMETER_IMPL(UniqueStampParameter, UniqueStampData, UniqueStamp, const UniqueStamp&,
                          VisitUniqueStampParameter)
// A unique stamp has no text registration: it takes part in the binary format only.
VEXA_TYPED_REGISTRATION(UniqueStampParameter, UniqueStampData, list->Registrate(tag, &m_value),
                        (void)label;
                        (void)list)

VEXA_TYPED_PARAMETER_IMPL(LRectangleParameter, LRectangleData, SV::T_RECTANGLE<int32_t>,
                          const SV::T_RECTANGLE<int32_t>&, VisitLRectangleParameter)
VEXA_TYPED_REGISTRATION(LRectangleParameter, LRectangleData, list->Registrate(tag, &m_value, 1),
                        list->Registrate(label, &m_value))
