/*
 * Manages a descriptor plus a list of collections, and loads or saves them in binary or text form.
 * Storage always runs through registrateContents or tregistrateContents, which register the
 * descriptor first and then every collection that has data. Loading fills the collections already
 * present, so a set must be given its collections before it is read. ReadFromFile and WriteToFile
 * use the binary form with the set's parts at the top level of the file, while the Registrate
 * functions nest them under a tag.
 */
#include "base/param/parameter_set.h"

#include "base/param/parameter_visitor.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"

ParameterSet::SetData::SetData() = default;

ParameterSet::SetData::SetData(const SV::String& name, short id) : Parameter::Data(name, id) {}

Parameter::Data* ParameterSet::SetData::Clone() const
{
    return new SetData(*this);
}

int32_t ParameterSet::SetData::Accept(ConstParameterVisitor& visitor) const
{
    return visitor.VisitParameterSet(this);
}

int32_t ParameterSet::SetData::Accept(ParameterVisitor& visitor)
{
    return visitor.VisitParameterSet(this);
}

// Tag 1 belongs to the descriptor and the collections use their ids: a set with collections 2 and
// 5 registers tags 1, 2 and 5. A collection with id 1 would clash with the descriptor. Both
// branches must use the same tags, or saved data is not found again.
void ParameterSet::SetData::registrateContents(XLoadList* list, bool read) const
{
    // Lets one const function serve both directions. Only the read branch changes anything through
    // it, and its callers hold a non-const object.
    auto* self = const_cast<SetData*>(this);
    if (read) {
        self->m_descriptor.RegistrateRead(1, list);
        for (ParameterCollection& c : self->m_collections)
            if (c.HasData()) c.RegistrateRead(c.GetId(), list);
    } else {
        m_descriptor.RegistrateWrite(1, list);
        for (const ParameterCollection& c : m_collections)
            if (c.HasData()) c.RegistrateWrite(c.GetId(), list);
    }
}

// The text form finds a collection by its name instead of its id, so renaming a collection cuts it
// off from text saved earlier, while changing its id does the same for binary data.
void ParameterSet::SetData::tregistrateContents(TLoadList* list, bool read) const
{
    auto* self = const_cast<SetData*>(this);
    if (read) {
        self->m_descriptor.TRegistrateRead("UniqueDescriptor", list);
        for (ParameterCollection& c : self->m_collections)
            if (c.HasData()) c.TRegistrateRead(SV::String(c.GetName()).GetStr(), list);
    } else {
        m_descriptor.TRegistrateWrite("UniqueDescriptor", list);
        for (const ParameterCollection& c : m_collections)
            if (c.HasData()) c.TRegistrateWrite(SV::String(c.GetName()).GetStr(), list);
    }
}

void ParameterSet::SetData::RegistrateRead(int tag, XLoadList* list)
{
    // The callback holds a raw pointer to this object, which must outlive the loader's use of the
    // list.
    list->Registrate(tag, XLoadList::RegisterLink(
                              [this](XLoadList* l, short, void*) { registrateContents(l, true); }));
}

void ParameterSet::SetData::RegistrateWrite(int tag, XLoadList* list) const
{
    list->Registrate(tag, XLoadList::RegisterLink([this](XLoadList* l, short, void*) {
                         registrateContents(l, false);
                     }));
}

void ParameterSet::SetData::TRegistrateRead(const char* label, TLoadList* list)
{
    list->Registrate(label, TLoadList::RegisterLink([this](TLoadList* l, int, void*) {
                         tregistrateContents(l, true);
                     }));
}

void ParameterSet::SetData::TRegistrateWrite(const char* label, TLoadList* list) const
{
    list->Registrate(label, TLoadList::RegisterLink([this](TLoadList* l, int, void*) {
                         tregistrateContents(l, false);
                     }));
}

ParameterSet::ParameterSet() : Parameter(std::make_shared<SetData>()) {}

ParameterSet::ParameterSet(const SV::String& name, short id)
    : Parameter(std::make_shared<SetData>(name, id))
{
}

// The set's name serves as its category. A handle without set data matches no category, not even
// an empty one.
bool ParameterSet::IsSetCategory(const SV::String& category) const
{
    const SetData* d = _data();
    return d && d->getName() == category;
}

ParameterCollection ParameterSet::GetParameterForId(short id) const
{
    if (const SetData* d = _data())
        for (const ParameterCollection& c : d->m_collections)
            if (c.HasData() && c.GetId() == id) return c;
    // A miss gives a collection built with an empty name, the requested id and a count of 0, where
    // GetParameter returns a handle without data. Callers that test for a miss have to treat the
    // two differently.
    return ParameterCollection(SV::String(), id, 0);
}

// The id picks the entry to replace, but the new collection keeps its own id, so the two should be
// equal.
void ParameterSet::SetParameterForId(short id, const ParameterCollection& collection)
{
    SetData* d = _uniquedata();
    if (!d) return;
    for (ParameterCollection& c : d->m_collections)
        if (c.HasData() && c.GetId() == id) {
            c = collection;
            return;
        }
    d->m_collections.push_back(collection);
}

void ParameterSet::RemoveParameterForId(short id)
{
    SetData* d = _uniquedata();
    if (!d) return;
    for (auto it = d->m_collections.begin(); it != d->m_collections.end(); ++it)
        if (it->HasData() && it->GetId() == id) {
            // Erasing invalidates the iterator, so the function returns at once. A second
            // collection with the same id would stay.
            d->m_collections.erase(it);
            return;
        }
}

ParameterCollection ParameterSet::GetParameter(const SV::String& name) const
{
    if (const SetData* d = _data())
        for (const ParameterCollection& c : d->m_collections)
            if (c.HasData() && c.GetName() == name) return c;
    return ParameterCollection(Parameter());
}

// Matches by the name of the collection passed in, not by its id, and appends when no entry has
// that name.
void ParameterSet::SetParameter(const ParameterCollection& collection)
{
    SetData* d = _uniquedata();
    if (!d) return;
    for (ParameterCollection& c : d->m_collections)
        if (c.HasData() && c.GetName() == collection.GetName()) {
            c = collection;
            return;
        }
    d->m_collections.push_back(collection);
}

const ParameterCollection& ParameterSet::GetParameterAtIndex(int index) const
{
    const SetData* d = _data();
    if (d && index >= 0 && index < static_cast<int>(d->m_collections.size()))
        return d->m_collections[index];
    // Braces are needed, since none(Parameter()) would declare a function. Being static, the
    // object can be returned by reference; a reference to a stored collection, by contrast, is
    // valid only until the list changes.
    static const ParameterCollection none{Parameter()};
    return none;
}

int ParameterSet::GetParameterCount() const
{
    const SetData* d = _data();
    return d ? static_cast<int>(d->m_collections.size()) : 0;
}

const UniqueDescriptorParameter& ParameterSet::GetUniqueDescriptor() const
{
    if (const SetData* d = _data()) return d->m_descriptor;
    static const UniqueDescriptorParameter none{Parameter()};
    return none;
}

void ParameterSet::SetUniqueDescriptor(const UniqueDescriptorParameter& descriptor)
{
    if (SetData* d = _uniquedata()) d->m_descriptor = descriptor;
}

namespace {
// Shared by begin() and end() so that a handle without set data gives two comparable iterators and
// a loop that runs zero times.
std::vector<ParameterCollection>& NoCollections()
{
    static std::vector<ParameterCollection> none;
    none.clear();
    return none;
}
} // namespace

ParameterSet::iterator ParameterSet::begin()
{
    SetData* d = _uniquedata();
    return d ? d->m_collections.begin() : NoCollections().begin();
}

ParameterSet::iterator ParameterSet::end()
{
    SetData* d = _uniquedata();
    return d ? d->m_collections.end() : NoCollections().end();
}

ParameterSet::const_iterator ParameterSet::begin() const
{
    const SetData* d = _data();
    return d ? d->m_collections.cbegin() : NoCollections().cbegin();
}

ParameterSet::const_iterator ParameterSet::end() const
{
    const SetData* d = _data();
    return d ? d->m_collections.cend() : NoCollections().cend();
}

// Appends without a search. With a repeated id, lookups reach only the first collection, yet both
// register under the same tag.
void ParameterSet::addParameter(const ParameterCollection& collection)
{
    if (SetData* d = _uniquedata()) d->m_collections.push_back(collection);
}

int ParameterSet::ReadFromFile(const SV::String& path)
{
    SetData* d = _uniquedata();
    // Tested before the loader is created, so a handle without set data fails without touching the
    // file.
    if (!d) return XERR_BADDATA;
    XLoader loader(path.GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, 1);
    if (!loader.IsOK()) return loader.GetLastError();
    // Registers the contents directly, with no tag for the set around them. WriteToFile does the
    // same, and the two must stay alike for a saved file to load.
    const XERROR result = loader.Read(XLoadList::RegisterLink([d](XLoadList* l, short, void*) {
                                          d->registrateContents(l, true);
                                      }),
                                      nullptr);
    loader.Close();
    return result;
}

int ParameterSet::WriteToFile(const SV::String& path) const
{
    const SetData* d = _data();
    if (!d) return XERR_BADDATA;
    XLoader loader(path.GetStr(), XLOAD_SAVE, nullptr, nullptr, nullptr, 1);
    if (!loader.IsOK()) return loader.GetLastError();
    XERROR result = loader.Write(XLoadList::RegisterLink([d](XLoadList* l, short, void*) {
                                     d->registrateContents(l, false);
                                 }),
                                 nullptr);
    const int closed = loader.Close();
    // The first error wins: a failed write keeps its own code, and a failure in Close() is
    // reported only if the write succeeded. Without this, a save that fails while closing would
    // look successful.
    if (result == XERR_NONE && closed != 0) result = static_cast<XERROR>(closed);
    return result;
}
