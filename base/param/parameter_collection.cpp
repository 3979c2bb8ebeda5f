/*
 * Implements parameters whose data is a vector of further parameters, the slots. Loading and
 * saving register a link under the collection's tag or label, and its callback then registers each
 * slot by id or name; the flat variant puts its slots straight into the surrounding list. Typed
 * access by index goes through getValue and setValue, which accept just the slot's exact value
 * type. On top of this, the descriptor parameter gives four slots a fixed meaning, and the
 * descriptor list looks such parameters up by name.
 */
#include "base/param/parameter_collection.h"

#include "base/param/parameter_visitor.h"
#include "base/persist/load_list.h"
#include "base/persist/text_loader.h"
#include "base/time_util.h"

// ---------------------------------------------------------------- CollectionData

Parameter::Data* ParameterCollection::CollectionData::Clone() const
{
    return new CollectionData(*this);
}

int32_t ParameterCollection::CollectionData::Accept(ConstParameterVisitor& visitor) const
{
    return visitor.VisitParameterCollection(this);
}

int32_t ParameterCollection::CollectionData::Accept(ParameterVisitor& visitor)
{
    return visitor.VisitParameterCollection(this);
}

// Serves both directions, hence the const method with a cast for reading. The slot's id is its
// tag, so stored values are matched to slots by id and not by position.
void ParameterCollection::CollectionData::registrateSlots(XLoadList* list, bool read) const
{
    // Empty slots register nothing and stay empty.
    for (const Parameter& slot : m_parameters) {
        // Reading goes through uniquedata(), which would give an empty slot a plain data object;
        // skipping it first prevents that.
        if (!slot.HasData()) continue;
        if (read)
            const_cast<Parameter&>(slot).RegistrateRead(slot.GetId(), list);
        else
            slot.RegistrateWrite(slot.GetId(), list);
    }
}

// Text counterpart of registrateSlots, with the slot's name as its label. Renaming a slot
// therefore changes the label under which its value is looked up.
void ParameterCollection::CollectionData::tregistrateSlots(TLoadList* list, bool read) const
{
    for (const Parameter& slot : m_parameters) {
        if (!slot.HasData()) continue;
        // A copy is needed: GetName() refers into the slot's data, and TRegistrateRead may replace
        // that data by a clone while the label is still in use.
        const SV::String name = slot.GetName();
        if (read)
            const_cast<Parameter&>(slot).TRegistrateRead(name.GetStr(), list);
        else
            slot.TRegistrateWrite(name.GetStr(), list);
    }
}

void ParameterCollection::CollectionData::RegistrateRead(int tag, XLoadList* list)
{
    // The slots are registered when the callback runs, not here. The lambda holds a bare this
    // pointer, so this data object must stay alive for as long as the list may call it.
    list->Registrate(tag, XLoadList::RegisterLink(
                              [this](XLoadList* l, short, void*) { registrateSlots(l, true); }));
}

void ParameterCollection::CollectionData::RegistrateWrite(int tag, XLoadList* list) const
{
    list->Registrate(tag, XLoadList::RegisterLink(
                              [this](XLoadList* l, short, void*) { registrateSlots(l, false); }));
}

void ParameterCollection::CollectionData::TRegistrateRead(const char* label, TLoadList* list)
{
    list->Registrate(label, TLoadList::RegisterLink(
                                [this](TLoadList* l, int, void*) { tregistrateSlots(l, true); }));
}

void ParameterCollection::CollectionData::TRegistrateWrite(const char* label, TLoadList* list) const
{
    list->Registrate(label, TLoadList::RegisterLink(
                                [this](TLoadList* l, int, void*) { tregistrateSlots(l, false); }));
}

// ---------------------------------------------------------------- ParameterCollection

ParameterCollection::ParameterCollection() : Parameter(std::make_shared<CollectionData>()) {}

ParameterCollection::ParameterCollection(const SV::String& name, short id, int count)
    : Parameter(std::make_shared<CollectionData>(name, id, count))
{
}

int ParameterCollection::GetParameterCount() const
{
    const CollectionData* d = _data();
    return d ? static_cast<int>(d->m_parameters.size()) : 0;
}

namespace {
// Gives begin() and end() one common empty vector when there is no collection data, so that the
// two iterators compare equal and a loop body does not run.
std::vector<Parameter>& NoSlots()
{
    static std::vector<Parameter> none;
    none.clear();
    return none;
}
} // namespace

// Must obtain its data the same way as end(), because the two iterators of a loop have to come
// from one vector.
ParameterCollection::iterator ParameterCollection::begin()
{
    CollectionData* d = _uniquedata();
    return d ? d->m_parameters.begin() : NoSlots().begin();
}

ParameterCollection::iterator ParameterCollection::end()
{
    CollectionData* d = _uniquedata();
    return d ? d->m_parameters.end() : NoSlots().end();
}

ParameterCollection::const_iterator ParameterCollection::begin() const
{
    const CollectionData* d = _data();
    return d ? d->m_parameters.cbegin() : NoSlots().cbegin();
}

ParameterCollection::const_iterator ParameterCollection::end() const
{
    const CollectionData* d = _data();
    return d ? d->m_parameters.cend() : NoSlots().cend();
}

Parameter& ParameterCollection::getParameterAtIndex(int index)
{
    CollectionData* d = _uniquedata();
    if (d && index >= 0 && index < static_cast<int>(d->m_parameters.size()))
        return d->m_parameters[index];
    static Parameter none;
    none = Parameter();
    return none;
}

const Parameter& ParameterCollection::getParameterAtIndex(int index) const
{
    const CollectionData* d = _data();
    if (d && index >= 0 && index < static_cast<int>(d->m_parameters.size()))
        return d->m_parameters[index];
    static const Parameter none;
    return none;
}

void ParameterCollection::setParameterAtIndex(int index, const Parameter& parameter)
{
    CollectionData* d = _uniquedata();
    if (d && index >= 0 && index < static_cast<int>(d->m_parameters.size()))
        d->m_parameters[index] = parameter;
}

// Appending may move the vector's storage, which invalidates iterators and slot references
// obtained before the call.
void ParameterCollection::addParameter(const Parameter& parameter)
{
    if (CollectionData* d = _uniquedata()) d->m_parameters.push_back(parameter);
}

// The cast succeeds just for data holding exactly T, and no numeric conversion takes place. If
// slot 0 holds the int32_t value 7, getLongParameterValue(0, 5) gives 7 but
// getShortParameterValue(0, 5) gives 5. A bad index or an empty slot casts a null pointer and
// likewise yields def.
template <class T> T ParameterCollection::getValue(int index, const T& def) const
{
    const Parameter& slot = getParameterAtIndex(index);
    const auto* d = dynamic_cast<const typename SingleParameter<T>::SingleData*>(
        static_cast<Parameter::Data*>(slot));
    return d ? d->m_value : def;
}

// Silently does nothing for an index out of range, an empty slot or a slot of another type, so
// callers get no sign that the value was not taken.
template <class T> void ParameterCollection::setValue(int index, const T& value)
{
    CollectionData* d = _uniquedata();
    if (!d || index < 0 || index >= static_cast<int>(d->m_parameters.size())) return;
    Parameter& slot = d->m_parameters[index];
    // Only a slot of this kind takes the value; another kind is left alone.
    if (!dynamic_cast<typename SingleParameter<T>::SingleData*>(
            static_cast<Parameter::Data*>(slot)))
        return;
    // Replaces the slot's data by a changed clone instead of writing into it. Data pointers taken
    // from the slot earlier do not see the new value and dangle if nobody else shares the old
    // object.
    SetHeldParameterValue<T>(slot, value);
}

// Builds one getter and one setter per kind; KIND goes into the method names, T is the stored type
// and ARG the way it is passed. For Double this yields getDoubleParameterValue and
// setDoubleParameterValue. The templates above are defined in this source file, so a further value
// type needs a line here to be instantiated.
#define VEXA_COLLECTION_ACCESSORS(KIND, T, ARG)                                                    \
    T ParameterCollection::get##KIND##ParameterValue(int index, ARG def) const                     \
    {                                                                                              \
        return getValue<T>(index, def);                                                            \
    }                                                                                              \
    void ParameterCollection::set##KIND##ParameterValue(int index, ARG value)                      \
    {                                                                                              \
        setValue<T>(index, value);                                                                 \
    }
VEXA_COLLECTION_ACCESSORS(Bool, bool, bool)
VEXA_COLLECTION_ACCESSORS(Char, char, char)
VEXA_COLLECTION_ACCESSORS(Short, short, short)
VEXA_COLLECTION_ACCESSORS(Long, int32_t, int32_t)
VEXA_COLLECTION_ACCESSORS(Double, double, const double&)
VEXA_COLLECTION_ACCESSORS(String, SV::String, const SV::String&)
VEXA_COLLECTION_ACCESSORS(Color, SV::Color, const SV::Color&)
VEXA_COLLECTION_ACCESSORS(Font, SV::Font, const SV::Font&)
VEXA_COLLECTION_ACCESSORS(UniqueStamp, UniqueStamp, const UniqueStamp&)
VEXA_COLLECTION_ACCESSORS(LRectangle, SV::T_RECTANGLE<int32_t>, const SV::T_RECTANGLE<int32_t>&)
#undef VEXA_COLLECTION_ACCESSORS

// ---------------------------------------------------------------- FlatParameterCollection

Parameter::Data* FlatParameterCollection::FlatCollectionData::Clone() const
{
    return new FlatCollectionData(*this);
}

// Ignores the tag and opens no nested level. Where a plain collection under tag 5 registers 5 and
// its slots 1 and 2 inside that link, this one registers 1 and 2 beside the entries of its owner.
// Slot ids must therefore not clash with the owner's tags.
void FlatParameterCollection::FlatCollectionData::RegistrateRead(int, XLoadList* list)
{
    registrateSlots(list, true);
}

void FlatParameterCollection::FlatCollectionData::RegistrateWrite(int, XLoadList* list) const
{
    registrateSlots(list, false);
}

// The same holds for text: the slot names become labels at the owner's level and have to be
// distinct there.
void FlatParameterCollection::FlatCollectionData::TRegistrateRead(const char*, TLoadList* list)
{
    tregistrateSlots(list, true);
}

void FlatParameterCollection::FlatCollectionData::TRegistrateWrite(const char*,
                                                                   TLoadList* list) const
{
    tregistrateSlots(list, false);
}

// Hands the base a ready handle, since the default constructor of ParameterCollection would create
// plain CollectionData and with it the nested form.
FlatParameterCollection::FlatParameterCollection()
    : ParameterCollection(Parameter(std::make_shared<FlatCollectionData>()))
{
}

FlatParameterCollection::FlatParameterCollection(const SV::String& name, short id, int32_t count)
    : ParameterCollection(Parameter(std::make_shared<FlatCollectionData>(name, id, count)))
{
}

// ---------------------------------------------------------------- UniqueDescriptorParameter

Parameter::Data* UniqueDescriptorParameter::UniqueDescriptorData::Clone() const
{
    return new UniqueDescriptorData(*this);
}

// The order is fixed, because the accessors below address the slots as 0 to 3. The ids are one
// higher, 1 to 4, and together with the names they are the tags and labels used by the slot
// registration, so changing them breaks the reading of stored data.
void UniqueDescriptorParameter::UniqueDescriptorData::_init(const UniqueDescriptor& value, bool glp)
{
    m_parameters.resize(4);
    m_parameters[0] = StringParameter("Name", 1, value.name);
    m_parameters[1] = StringParameter("Id", 2, value.id);
    m_parameters[2] = UniqueStampParameter("UniqueStamp", 3, value.stamp);
    m_parameters[3] = BoolParameter("GLP", 4, glp);
}

// The base constructor has already made an ordinary collection; the assignment replaces it with
// descriptor data whose four slots are filled beforehand.
UniqueDescriptorParameter::UniqueDescriptorParameter()
{
    auto d = std::make_shared<UniqueDescriptorData>("UniqueDescriptor", -1);
    d->_init(UniqueDescriptor(), false);
    *static_cast<Parameter*>(this) = Parameter(std::move(d));
}

UniqueDescriptorParameter::UniqueDescriptorParameter(const SV::String& name, short id,
                                                     const UniqueDescriptor& value, bool glp)
{
    auto d = std::make_shared<UniqueDescriptorData>(name, id);
    d->_init(value, glp);
    *static_cast<Parameter*>(this) = Parameter(std::move(d));
}

SV::String UniqueDescriptorParameter::GetDescriptorName() const
{
    return getStringParameterValue(0, SV::String());
}

SV::String UniqueDescriptorParameter::GetDescriptorId() const
{
    return getStringParameterValue(1, SV::String());
}

// Follows the same rule as getValue: a missing slot or one of another type gives a
// default-constructed stamp.
UniqueStamp UniqueDescriptorParameter::GetDescriptorStamp() const
{
    const Parameter& slot = getParameterAtIndex(2);
    const auto* d = dynamic_cast<const SingleParameter<UniqueStamp>::SingleData*>(
        static_cast<Parameter::Data*>(slot));
    return d ? d->m_value : UniqueStamp();
}

bool UniqueDescriptorParameter::GetDescriptorGlp() const
{
    return getBoolParameterValue(3, false);
}

SV::String UniqueDescriptorParameter::GetDescriptorStampAsString() const
{
    return TimeUtil::ConvertToString(GetDescriptorStamp());
}

// Relies on the slot made by _init. If index 0 is missing or holds no string, setValue leaves
// everything as it is; the other setters behave alike.
void UniqueDescriptorParameter::SetDescriptorName(const SV::String& name)
{
    setStringParameterValue(0, name);
}

void UniqueDescriptorParameter::SetDescriptorId(const SV::String& id)
{
    setStringParameterValue(1, id);
}

void UniqueDescriptorParameter::SetDescriptorStamp(const UniqueStamp& stamp)
{
    setUniqueStampParameterValue(2, stamp);
}

void UniqueDescriptorParameter::SetDescriptorGlp(bool glp)
{
    setBoolParameterValue(3, glp);
}

// Carries over name, id and stamp. The GLP flag is not part of the result, so building a parameter
// from it again needs the flag passed separately.
UniqueDescriptorParameter::operator UniqueDescriptor() const
{
    return UniqueDescriptor(GetDescriptorName(), GetDescriptorId(), GetDescriptorStamp());
}

// ---------------------------------------------------------------- ParameterDescriptorList

Parameter::Data* ParameterDescriptorList::DescriptorListData::Clone() const
{
    return new DescriptorListData(*this);
}

ParameterDescriptorList::ParameterDescriptorList()
    : ParameterCollection(Parameter(std::make_shared<DescriptorListData>()))
{
}

ParameterDescriptorList::ParameterDescriptorList(const SV::String& name)
    : ParameterCollection(Parameter(std::make_shared<DescriptorListData>(name, -1, 0)))
{
}

void ParameterDescriptorList::AddDescriptorParameter(const UniqueDescriptorParameter& descriptor)
{
    addParameter(descriptor);
}

// Linear search in list order, so with duplicate names the first entry wins. The method is const
// and thus iterates with the const begin() and end().
UniqueDescriptorParameter
ParameterDescriptorList::GetDescriptorParameter(const SV::String& name) const
{
    for (const Parameter& element : *this) {
        // An empty slot has no descriptor name to compare and is passed over.
        if (!element.HasData()) continue;
        UniqueDescriptorParameter descriptor(element);
        if (descriptor.GetDescriptorName() == name) return descriptor;
    }
    // Starts from a handle without data, because the default constructor would build a complete
    // descriptor that looks like a match.
    return UniqueDescriptorParameter(Parameter());
}

// An index out of range is not an error here: the const lookup supplies an empty parameter, which
// is then wrapped like the result of a failed name search.
UniqueDescriptorParameter ParameterDescriptorList::GetDescriptorParameterAtIndex(int index) const
{
    return UniqueDescriptorParameter(getParameterAtIndex(index));
}
