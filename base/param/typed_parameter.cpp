/*
 * Gives the eleven parameter kinds their behaviour by expanding a few macros per kind. A handle
 * constructor creates the matching data object in a shared_ptr; from then on cloning and visiting
 * are virtual calls on that object, so they keep the kind even when the handle is a plain
 * Parameter. Registration runs from the virtual method of the data class to the SingleData
 * specialisation for the value type, which passes the address of m_value to the load list. Writing
 * ends in the same code as reading, so the two directions cannot drift apart.
 */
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

// The registrations of SingleData: binary and text, the same for reading and
// writing (the loader's direction decides); the typed data classes use them.
#define VEXA_SINGLE_REGISTRATION(T, BIN)                                                           \
    template <> void SingleParameter<T>::SingleData::_registrateRead(int tag, XLoadList* list)     \
    {                                                                                              \
        BIN;                                                                                       \
    }                                                                                              \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateWrite(int tag, XLoadList* list) const          \
    {                                                                                              \
        const_cast<SingleData*>(this)->_registrateRead(tag, list);                                 \
    }
// TEXT is pasted in as the statement of the reading function, so it may use label, list and
// m_value. The macro is apart from the binary one so that a value type can have a binary form
// without a text form. The write version casts const away only to reuse the read version; data may
// still be shared between handles while writing, so nothing may be stored through the registered
// address in that direction. The type of label picks the text overload, not the one that takes an
// int tag.
#define VEXA_SINGLE_TEXT_REGISTRATION(T, TEXT)                                                     \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateRead(const char* label, TLoadList* list)       \
    {                                                                                              \
        TEXT;                                                                                      \
    }                                                                                              \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateWrite(const char* label, TLoadList* list)      \
        const                                                                                      \
    {                                                                                              \
        const_cast<SingleData*>(this)->_registrateRead(label, list);                               \
    }

// A typed data class registers through its SingleData.
#define VEXA_TYPED_REGISTRATION(NAME, DATA)                                                        \
    void NAME::DATA::RegistrateRead(int tag, XLoadList* list)                                      \
    {                                                                                              \
        _registrateRead(tag, list);                                                                \
    }                                                                                              \
    void NAME::DATA::RegistrateWrite(int tag, XLoadList* list) const                               \
    {                                                                                              \
        _registrateWrite(tag, list);                                                               \
    }                                                                                              \
    void NAME::DATA::TRegistrateRead(const char* label, TLoadList* list)                           \
    {                                                                                              \
        _registrateRead(label, list);                                                              \
    }                                                                                              \
    void NAME::DATA::TRegistrateWrite(const char* label, TLoadList* list) const                    \
    {                                                                                              \
        _registrateWrite(label, list);                                                             \
    }

// Each kind repeats this group of four. Traced for a bool, RegistrateWrite(4, list) calls
// _registrateWrite(4, list), that calls _registrateRead(4, list), and the list receives
// Registrate(4, &m_value, 1), where 1 is the number of elements at the address. Some kinds, such
// as the string, use an overload without a count. A new kind needs its group here, its
// declarations in the header and a visit method in both visitors. The SingleData specialisations
// belong to the value type, so a second kind with the same value type must not define them again.
VEXA_TYPED_PARAMETER_IMPL(BoolParameter, BoolData, bool, bool, VisitBoolParameter)
VEXA_SINGLE_REGISTRATION(bool, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(bool, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(BoolParameter, BoolData)

VEXA_TYPED_PARAMETER_IMPL(CharParameter, CharData, char, char, VisitCharParameter)
VEXA_SINGLE_REGISTRATION(char, list->Registrate(tag, &m_value, 1))
// A char parameter holds one character: its text form is a one-character
// quoted text, never a text buffer, which a single char has no room for.
VEXA_SINGLE_TEXT_REGISTRATION(char, list->RegistrateChar(label, &m_value))
VEXA_TYPED_REGISTRATION(CharParameter, CharData)

VEXA_TYPED_PARAMETER_IMPL(ShortParameter, ShortData, short, short, VisitShortParameter)
VEXA_SINGLE_REGISTRATION(short, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(short, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(ShortParameter, ShortData)

VEXA_TYPED_PARAMETER_IMPL(LongParameter, LongData, int32_t, const int32_t&, VisitLongParameter)
VEXA_SINGLE_REGISTRATION(int32_t, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(int32_t, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(LongParameter, LongData)

VEXA_TYPED_PARAMETER_IMPL(DoubleParameter, DoubleData, double, const double&, VisitDoubleParameter)
VEXA_SINGLE_REGISTRATION(double, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(double, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(DoubleParameter, DoubleData)

VEXA_TYPED_PARAMETER_IMPL(StringParameter, StringData, SV::String, const SV::String&,
                          VisitStringParameter)
VEXA_SINGLE_REGISTRATION(SV::String, list->Registrate(tag, &m_value))
VEXA_SINGLE_TEXT_REGISTRATION(SV::String, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(StringParameter, StringData)

VEXA_TYPED_PARAMETER_IMPL(ColorParameter, ColorData, SV::Color, const SV::Color&,
                          VisitColorParameter)
VEXA_SINGLE_REGISTRATION(SV::Color, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(SV::Color, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(ColorParameter, ColorData)

VEXA_TYPED_PARAMETER_IMPL(FontParameter, FontData, SV::Font, const SV::Font&, VisitFontParameter)
VEXA_SINGLE_REGISTRATION(SV::Font, list->Registrate(tag, &m_value))
VEXA_SINGLE_TEXT_REGISTRATION(SV::Font, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(FontParameter, FontData)

VEXA_TYPED_PARAMETER_IMPL(TimeStampParameter, TimeStampData, TimeStamp, const TimeStamp&,
                          VisitTimeStampParameter)
VEXA_SINGLE_REGISTRATION(TimeStamp, list->Registrate(tag, &m_value))
VEXA_SINGLE_TEXT_REGISTRATION(TimeStamp, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(TimeStampParameter, TimeStampData)

VEXA_TYPED_PARAMETER_IMPL(UniqueStampParameter, UniqueStampData, UniqueStamp, const UniqueStamp&,
                          VisitUniqueStampParameter)
// A unique stamp takes part in the binary format only: its text
// registrations are those of Parameter::Data, which register nothing.
VEXA_SINGLE_REGISTRATION(UniqueStamp, list->Registrate(tag, &m_value))
void UniqueStampParameter::UniqueStampData::RegistrateRead(int tag, XLoadList* list)
{
    // The four methods of this kind are written out because VEXA_TYPED_REGISTRATION would also
    // generate text methods that call the deleted text overloads, and that would not compile. The
    // int tag selects the binary overload.
    _registrateRead(tag, list);
}
// Constant like the write methods of the other kinds, so it can run on data that several handles
// share without giving the writer its own copy.
void UniqueStampParameter::UniqueStampData::RegistrateWrite(int tag, XLoadList* list) const
{
    // Reaches the same list call as reading, by way of the cast in the SingleData specialisation,
    // so the entry has the same type in both directions.
    _registrateWrite(tag, list);
}
// The class macro declares this override for each kind, so a body has to exist even though there
// is nothing to do. After a call the text list has as many entries as before.
void UniqueStampParameter::UniqueStampData::TRegistrateRead(const char*, TLoadList*) {}
// As neither direction registers an entry, a text file written from a parameter set carries no
// trace of the stamp, and loading text leaves the stamp a parameter already holds as it is.
void UniqueStampParameter::UniqueStampData::TRegistrateWrite(const char*, TLoadList*) const {}

// The value type passes as one macro argument because it contains no comma. A type such as a
// template with two arguments would be split by the preprocessor and would need an alias first.
// The rectangle is registered as one element, count 1, and not as four separate numbers, so it
// takes a single tag or label.
VEXA_TYPED_PARAMETER_IMPL(LRectangleParameter, LRectangleData, SV::T_RECTANGLE<int32_t>,
                          const SV::T_RECTANGLE<int32_t>&, VisitLRectangleParameter)
VEXA_SINGLE_REGISTRATION(SV::T_RECTANGLE<int32_t>, list->Registrate(tag, &m_value, 1))
VEXA_SINGLE_TEXT_REGISTRATION(SV::T_RECTANGLE<int32_t>, list->Registrate(label, &m_value))
VEXA_TYPED_REGISTRATION(LRectangleParameter, LRectangleData)
