#pragma once
// Named, numbered, typed settings. A Parameter is a handle to a shared data
// object; copies share it until one of them changes it, which then first
// gets a data object of its own (copy on write). Parameter::Data is the
// extension point: a new kind derives its data class (overriding at least
// Clone, so that copy on write keeps the class) and wraps it in a handle
// derived from Parameter.

#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <type_traits>

class XLoadList;
class TLoadList;
class ParameterVisitor;
class ConstParameterVisitor;
class UniqueStamp;

class Parameter : public SV::LinkHdl
{
public:
    class Data : public SV::LinkHdl
    {
    public:
        Data() = default;
        Data(const SV::String& name, short id) : m_name(name), m_id(id) {}
        Data(const Data& other) = default;
        const Data& operator=(const Data& other)
        {
            m_name = other.m_name;
            m_id = other.m_id;
            return *this;
        }
        ~Data() override;

        // A new object of the same class with every field copied.
        virtual Data* Clone() const;
        virtual int32_t Accept(ConstParameterVisitor& visitor) const;
        virtual int32_t Accept(ParameterVisitor& visitor);
        // Register the value (never the name or id) under a tag of the binary
        // format or a label of the text format. The base registers nothing.
        virtual void RegistrateRead(int tag, XLoadList* list);
        virtual void RegistrateWrite(int tag, XLoadList* list) const;
        virtual void TRegistrateRead(const char* label, TLoadList* list);
        virtual void TRegistrateWrite(const char* label, TLoadList* list) const;

        const SV::String& getName() const { return m_name; }
        void setName(const SV::String& name) { m_name = name; }
        short getId() const { return m_id; }
        void setId(short id) { m_id = id; }

    private:
        SV::String m_name;
        short m_id = -1;
    };

    Parameter() = default;
    Parameter(const Parameter& other) = default;
    Parameter(Parameter&& other) noexcept = default;
    explicit Parameter(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    Parameter& operator=(const Parameter& other) = default;
    Parameter& operator=(Parameter&& other) noexcept = default;
    ~Parameter() override;

    // Name and id of the shared data; empty and -1 without data.
    const SV::String& GetName() const;
    short GetId() const;
    void SetName(const SV::String& name) { uniquedata()->setName(name); }
    void SetId(short id) { uniquedata()->setId(id); }

    // A modifying visitor works on data of this handle alone (copy on write);
    // a constant one on the shared data (0 without data).
    int32_t Accept(ParameterVisitor& visitor) { return uniquedata()->Accept(visitor); }
    int32_t Accept(ConstParameterVisitor& visitor) const;

    void RegistrateRead(int tag, XLoadList* list) { uniquedata()->RegistrateRead(tag, list); }
    void RegistrateWrite(int tag, XLoadList* list) const;
    void TRegistrateRead(const char* label, TLoadList* list)
    {
        uniquedata()->TRegistrateRead(label, list);
    }
    void TRegistrateWrite(const char* label, TLoadList* list) const;
    // Access 0 (load) and 3 (import) read, every other mode writes.
    void Registrate(int tag, XLoadList* list, short access);
    // Access 0 reads, every other access writes.
    void TRegistrate(const char* label, TLoadList* list, int access);

    bool HasData() const { return m_data != nullptr; }
    long UseCount() const { return m_data.use_count(); }
    operator Parameter::Data*() const { return m_data.get(); }
    const std::shared_ptr<Data>& SharedData() const { return m_data; }

protected:
    const Data* data() const { return m_data.get(); }
    // The data after copy on write; a handle without data gets a plain Data.
    Data* uniquedata();

private:
    std::shared_ptr<Data> m_data;
};

// A parameter holding one value of type T.
template <class T> class SingleParameter : public Parameter
{
public:
    class SingleData : public Parameter::Data
    {
    public:
        SingleData() = default;
        SingleData(const SV::String& name, short id, const T& value)
            : Parameter::Data(name, id), m_value(value)
        {
        }
        SingleData(const SingleData& other) = default;
        SingleData& operator=(const SingleData& other) = default;
        SingleData& operator=(SingleData&& other) = default;

        T m_value{};

    protected:
        // Register the value exactly as the typed data classes do: under a
        // tag of the binary format (count 1 where its entry takes a count) or
        // under a label of the text format, which unique stamps do not use
        // (deleted for them). Defined for the value types of the typed
        // parameters (typed_parameter.h).
        void _registrateRead(int tag, XLoadList* list);
        void _registrateWrite(int tag, XLoadList* list) const;
        void _registrateRead(const char* label, TLoadList* list);
        void _registrateWrite(const char* label, TLoadList* list) const;
    };

    SingleParameter() = default;
    SingleParameter(const SingleParameter& other) = default;
    SingleParameter(SingleParameter&& other) noexcept = default;
    SingleParameter(const Parameter& other) : Parameter(other) {}
    explicit SingleParameter(std::shared_ptr<SingleData> data) : Parameter(std::move(data)) {}
    SingleParameter& operator=(const SingleParameter& other) = default;
    SingleParameter& operator=(SingleParameter&& other) noexcept = default;

    // The value of data of this kind; a handle without data of the kind reads
    // as a default value.
    const T& GetValue() const
    {
        if (const SingleData* d = _data()) return d->m_value;
        static const T none{};
        return none;
    }
    // Copy on write, then the value; nothing for data of another kind.
    void SetValue(const T& value)
    {
        if (SingleData* d = _uniquedata()) d->m_value = value;
    }

protected:
    const SingleData* _data() const { return dynamic_cast<const SingleData*>(data()); }
    SingleData* _uniquedata() { return dynamic_cast<SingleData*>(uniquedata()); }
};

// Sets a value of type T in a held parameter: nothing without data; otherwise
// the value goes into a fresh clone that the held parameter takes over, so
// every other sharer keeps the old value.
template <class T> void SetHeldParameterValue(Parameter& held, const T& value)
{
    if (!held.HasData()) return;
    SingleParameter<T> handle(held);
    handle.SetValue(value);
    held = handle;
}
