/*
 * Declares handles that add typed construction to SingleParameter, and data classes that add the
 * virtual behaviour of a kind to SingleData. Calls on a handle reach the shared data object, and
 * its overrides then decide how it is copied, visited or registered. The second half announces
 * which registration code belongs to which value type. Those declarations have to be visible
 * before any code uses the registrations, because a specialisation declared after the general
 * member has been instantiated for the same type is an error.
 */
#pragma once
// The eleven typed parameters: one handle class per value kind, each with a
// nested data class that clones, visits and registers as its kind.

#include "base/param/parameter.h"
#include "base/time_stamp.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"

// Declares a typed handle NAME over SingleParameter<T> with its data class.
#define VEXA_TYPED_PARAMETER(NAME, DATA, T, ARG)                                                   \
    class NAME : public SingleParameter<T>                                                         \
    {                                                                                              \
    public:                                                                                        \
        class DATA : public SingleParameter<T>::SingleData                                         \
        {                                                                                          \
        public:                                                                                    \
            DATA() = default;                                                                      \
            DATA(const SV::String& name, short id, const T& value)                                 \
                : SingleParameter<T>::SingleData(name, id, value)                                  \
            {                                                                                      \
            }                                                                                      \
            DATA(const DATA& other) = default;                                                     \
            DATA& operator=(const DATA& other) = default;                                          \
            DATA& operator=(DATA&& other) = default;                                               \
            Parameter::Data* Clone() const override;                                               \
            int32_t Accept(ConstParameterVisitor& visitor) const override;                         \
            int32_t Accept(ParameterVisitor& visitor) override;                                    \
                                                                                                   \
        protected:                                                                                 \
            void RegistrateRead(int tag, XLoadList* list) override;                                \
            void RegistrateWrite(int tag, XLoadList* list) const override;                         \
            void TRegistrateRead(const char* label, TLoadList* list) override;                     \
            void TRegistrateWrite(const char* label, TLoadList* list) const override;              \
        };                                                                                         \
                                                                                                   \
        NAME();                                                                                    \
        NAME(const SV::String& name, short id, ARG value);                                         \
        NAME(const NAME& other) = default;                                                         \
        NAME(NAME&& other) noexcept = default;                                                     \
        NAME(const Parameter& other) : SingleParameter<T>(other) {}                                \
        explicit NAME(std::shared_ptr<DATA> data) : SingleParameter<T>(Parameter(std::move(data))) \
        {                                                                                          \
        }                                                                                          \
        NAME& operator=(const NAME& other) = default;                                              \
        NAME& operator=(NAME&& other) noexcept = default;                                          \
    };

// ARG is how the constructor takes the value: a bool comes by value, a string by constant
// reference. Each handle also converts implicitly from Parameter, which is how LongParameter(held)
// gives typed access to the data of a plain handle, while the constructor from a shared_ptr is
// explicit. The registrations of the data class are protected, so outside code goes through the
// handle, which can unshare first when the mode is a reading one. Each line here needs its
// counterpart in typed_parameter.cpp, or the virtual methods stay without a definition.
VEXA_TYPED_PARAMETER(BoolParameter, BoolData, bool, bool)
VEXA_TYPED_PARAMETER(CharParameter, CharData, char, char)
VEXA_TYPED_PARAMETER(ShortParameter, ShortData, short, short)
VEXA_TYPED_PARAMETER(LongParameter, LongData, int32_t, const int32_t&)
VEXA_TYPED_PARAMETER(DoubleParameter, DoubleData, double, const double&)
VEXA_TYPED_PARAMETER(StringParameter, StringData, SV::String, const SV::String&)
VEXA_TYPED_PARAMETER(ColorParameter, ColorData, SV::Color, const SV::Color&)
VEXA_TYPED_PARAMETER(FontParameter, FontData, SV::Font, const SV::Font&)
VEXA_TYPED_PARAMETER(TimeStampParameter, TimeStampData, TimeStamp, const TimeStamp&)
VEXA_TYPED_PARAMETER(UniqueStampParameter, UniqueStampData, UniqueStamp, const UniqueStamp&)
VEXA_TYPED_PARAMETER(LRectangleParameter, LRectangleData, SV::T_RECTANGLE<int32_t>,
                     const SV::T_RECTANGLE<int32_t>&)

#undef VEXA_TYPED_PARAMETER

// The registrations of SingleData for each value type (typed_parameter.cpp).
#define VEXA_SINGLE_REGISTRATION_DECL(T)                                                           \
    template <> void SingleParameter<T>::SingleData::_registrateRead(int tag, XLoadList* list);    \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateWrite(int tag, XLoadList* list) const;
#define VEXA_SINGLE_TEXT_REGISTRATION_DECL(T)                                                      \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateRead(const char* label, TLoadList* list);      \
    template <>                                                                                    \
    void SingleParameter<T>::SingleData::_registrateWrite(const char* label, TLoadList* list)      \
        const;
#define VEXA_SINGLE_REGISTRATIONS_DECL(T)                                                          \
    VEXA_SINGLE_REGISTRATION_DECL(T)                                                               \
    VEXA_SINGLE_TEXT_REGISTRATION_DECL(T)
VEXA_SINGLE_REGISTRATIONS_DECL(bool)
VEXA_SINGLE_REGISTRATIONS_DECL(char)
VEXA_SINGLE_REGISTRATIONS_DECL(short)
VEXA_SINGLE_REGISTRATIONS_DECL(int32_t)
VEXA_SINGLE_REGISTRATIONS_DECL(double)
VEXA_SINGLE_REGISTRATIONS_DECL(SV::String)
VEXA_SINGLE_REGISTRATIONS_DECL(SV::Color)
VEXA_SINGLE_REGISTRATIONS_DECL(SV::Font)
VEXA_SINGLE_REGISTRATIONS_DECL(TimeStamp)
VEXA_SINGLE_REGISTRATION_DECL(UniqueStamp)
// Unique stamps have no text format. (Deleted specialisations rather than
// constraints on the declarations: clang 14 matches no explicit
// specialisation of a constrained member.)
template <>
void SingleParameter<UniqueStamp>::SingleData::_registrateRead(const char* label,
                                                               TLoadList* list) = delete;
// Reading and writing are deleted separately because they are separate members; with only one
// deleted, a call of the other would still find the general declaration. A direct call is now
// refused by the compiler, and a requires expression that contains one is simply false. The
// virtual text methods of the unique stamp data are not affected, as their bodies are empty and
// never come here.
template <>
void SingleParameter<UniqueStamp>::SingleData::_registrateWrite(const char* label,
                                                                TLoadList* list) const = delete;
// Expands to four declarations, reading and writing for both the binary and the text list. A new
// value type needs such a line and the matching definitions in typed_parameter.cpp; with the
// declaration alone the code compiles but does not link once it is used. One without a text form
// takes the binary declaration and the two deletions instead, as the unique stamp does.
VEXA_SINGLE_REGISTRATIONS_DECL(SV::T_RECTANGLE<int32_t>)
#undef VEXA_SINGLE_REGISTRATIONS_DECL
#undef VEXA_SINGLE_TEXT_REGISTRATION_DECL
#undef VEXA_SINGLE_REGISTRATION_DECL
