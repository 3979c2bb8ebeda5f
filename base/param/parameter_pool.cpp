/*
 * Searches the pool's sets one after another to read, replace or extend them, and ties the pool
 * into binary loading and saving. Sets without data are passed over in searches and in storage.
 * Reading fills the sets that are already in the pool and creates none, so they must be added
 * before loading. If the handle carries no pool data, lookups give a default ParameterSet and
 * changes do nothing.
 */
#include "base/param/parameter_pool.h"

#include "base/param/parameter_visitor.h"
#include "base/persist/load_list.h"

Parameter::Data* ParameterPool::PoolData::Clone() const
{
    return new PoolData(*this);
}

int32_t ParameterPool::PoolData::Accept(ConstParameterVisitor& visitor) const
{
    return visitor.VisitParameterPool(this);
}

int32_t ParameterPool::PoolData::Accept(ParameterVisitor& visitor)
{
    return visitor.VisitParameterPool(this);
}

void ParameterPool::PoolData::RegistrateRead(int tag, XLoadList* list)
{
    // The callback keeps a raw pointer to this object, so the data must stay alive and in place
    // until the list has run it. Each set then registers under its own id, one level below tag.
    list->Registrate(tag, XLoadList::RegisterLink([this](XLoadList* l, short, void*) {
                         for (ParameterSet& s : m_sets)
                             if (s.HasData()) s.RegistrateRead(s.GetId(), l);
                     }));
}

void ParameterPool::PoolData::RegistrateWrite(int tag, XLoadList* list) const
{
    list->Registrate(tag, XLoadList::RegisterLink([this](XLoadList* l, short, void*) {
                         for (const ParameterSet& s : m_sets)
                             if (s.HasData()) s.RegistrateWrite(s.GetId(), l);
                     }));
}

ParameterPool::ParameterPool() : Parameter(std::make_shared<PoolData>()) {}

ParameterPool::ParameterPool(const SV::String& name, short id)
    : Parameter(std::make_shared<PoolData>(name, id))
{
}

ParameterSet ParameterPool::GetParameterForId(short id) const
{
    if (const PoolData* d = _data())
        for (const ParameterSet& s : d->m_sets)
            if (s.HasData() && s.GetId() == id) return s;
    return ParameterSet();
}

// The id only selects the entry to replace. The stored set keeps its own id, so pass a set whose
// id equals the argument or the next lookup by id will miss it.
void ParameterPool::SetParameterForId(short id, const ParameterSet& set)
{
    PoolData* d = _uniquedata();
    if (!d) return;
    for (ParameterSet& s : d->m_sets)
        if (s.HasData() && s.GetId() == id) {
            s = set;
            return;
        }
    d->m_sets.push_back(set);
}

void ParameterPool::RemoveParameterForId(short id)
{
    PoolData* d = _uniquedata();
    if (!d) return;
    // No early exit here: the same collection id may occur in several sets, and each of them drops
    // its first match.
    for (ParameterSet& s : d->m_sets)
        if (s.HasData()) s.RemoveParameterForId(id);
}

ParameterSet ParameterPool::GetParameter(const SV::String& name) const
{
    if (const PoolData* d = _data())
        for (const ParameterSet& s : d->m_sets)
            if (s.HasData() && s.GetName() == name) return s;
    return ParameterSet();
}

void ParameterPool::SetParameter(const ParameterSet& set)
{
    PoolData* d = _uniquedata();
    if (!d) return;
    for (ParameterSet& s : d->m_sets)
        if (s.HasData() && s.GetName() == set.GetName()) {
            s = set;
            return;
        }
    d->m_sets.push_back(set);
}

// Changes one collection inside the named set, which replaces or appends it by the collection's
// name. An unknown set name adds nothing, unlike the overload that takes a whole set.
void ParameterPool::SetParameter(const SV::String& name, const ParameterCollection& collection)
{
    PoolData* d = _uniquedata();
    if (!d) return;
    for (ParameterSet& s : d->m_sets)
        if (s.HasData() && s.GetName() == name) {
            s.SetParameter(collection);
            return;
        }
}

void ParameterPool::_addParameter(const ParameterSet& set)
{
    if (PoolData* d = _uniquedata()) d->m_sets.push_back(set);
}

namespace {
// Both ends of an empty range must come from the same vector to be comparable, hence one static
// object.
std::vector<ParameterSet>& NoSets()
{
    static std::vector<ParameterSet> none;
    none.clear();
    return none;
}
} // namespace

ParameterPool::iterator ParameterPool::begin()
{
    PoolData* d = _uniquedata();
    return d ? d->m_sets.begin() : NoSets().begin();
}

ParameterPool::iterator ParameterPool::end()
{
    PoolData* d = _uniquedata();
    return d ? d->m_sets.end() : NoSets().end();
}

ParameterPool::const_iterator ParameterPool::begin() const
{
    const PoolData* d = _data();
    return d ? d->m_sets.cbegin() : NoSets().cbegin();
}

ParameterPool::const_iterator ParameterPool::end() const
{
    const PoolData* d = _data();
    return d ? d->m_sets.cend() : NoSets().cend();
}
