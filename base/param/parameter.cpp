/*
 * Implements the handle side of copy on write and the neutral defaults of its data class. Calls on
 * a handle pass to the shared data object, whose virtual methods select the behaviour of the
 * concrete kind. Constant calls leave the sharing alone and tolerate a handle without data, while
 * changes go through uniquedata() first.
 */
#include "base/param/parameter.h"

#include "base/param/parameter_visitor.h"

Parameter::Data::~Data() = default;

Parameter::Data* Parameter::Data::Clone() const
{
    return new Parameter::Data(*this);
}

int32_t Parameter::Data::Accept(ConstParameterVisitor& visitor) const
{
    return visitor.VisitParameter(this);
}

int32_t Parameter::Data::Accept(ParameterVisitor& visitor)
{
    return visitor.VisitParameter(this);
}

void Parameter::Data::RegistrateRead(int, XLoadList*) {}
void Parameter::Data::RegistrateWrite(int, XLoadList*) const {}
void Parameter::Data::TRegistrateRead(const char*, TLoadList*) {}
void Parameter::Data::TRegistrateWrite(const char*, TLoadList*) const {}

Parameter::~Parameter() = default;

const SV::String& Parameter::GetName() const
{
    // Static, so the returned reference stays valid for a handle without data.
    static const SV::String none;
    return m_data ? m_data->getName() : none;
}

short Parameter::GetId() const
{
    return m_data ? m_data->getId() : -1;
}

int32_t Parameter::Accept(ConstParameterVisitor& visitor) const
{
    return m_data ? static_cast<const Data&>(*m_data).Accept(visitor) : 0;
}

void Parameter::RegistrateWrite(int tag, XLoadList* list) const
{
    if (m_data) static_cast<const Data&>(*m_data).RegistrateWrite(tag, list);
}

void Parameter::TRegistrateWrite(const char* label, TLoadList* list) const
{
    if (m_data) static_cast<const Data&>(*m_data).TRegistrateWrite(label, list);
}

void Parameter::Registrate(int tag, XLoadList* list, short access)
{
    if (access == 0 || access == 3)
        RegistrateRead(tag, list);
    else
        RegistrateWrite(tag, list);
}

void Parameter::TRegistrate(const char* label, TLoadList* list, int access)
{
    if (access == 0)
        TRegistrateRead(label, list);
    else
        TRegistrateWrite(label, list);
}

// An object shared with other handles is replaced by its clone, and the others keep the old one.
// Pointers fetched earlier may therefore refer to data this handle no longer uses.
Parameter::Data* Parameter::uniquedata()
{
    if (!m_data)
        m_data = std::make_shared<Data>();
    else if (m_data.use_count() > 1)
        m_data.reset(m_data->Clone());
    return m_data.get();
}
