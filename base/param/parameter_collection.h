/*
 * Gives a Parameter a list of child parameters and lets derived classes read and write them by
 * index as typed values. The handle classes add no fields: the slots live in a CollectionData
 * object behind a shared pointer, reached through _data() for reading and _uniquedata() for
 * writing. Cloning, visiting and the binary and text forms are virtual calls on that object, so
 * its class, not the class of the handle, decides how a collection is stored. Slots have to be
 * created before typed values are written to them.
 */
#pragma once
// Collections: ordered lists of parameters (slots). A module's settings are a
// class derived from ParameterCollection that creates its slots and reads and
// writes their values by index. Flat collections are stored without a level
// of their own; a unique descriptor names and identifies a parameter set; a
// descriptor list holds the descriptors of the sets found on disk.

#include "base/param/parameter.h"
#include "base/param/unique_descriptor.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"

#include <vector>

class ParameterCollection : public Parameter
{
public:
    // Holds the state behind the handle. Each more special collection below derives its own data
    // class from this one, and the dynamic_cast in _data() accepts them all as CollectionData.
    class CollectionData : public Parameter::Data
    {
    public:
        CollectionData() = default;
        // A count of 3 makes three default-constructed slots, and 0 or -1 makes none. The clamp
        // matters because a negative int converted to the unsigned vector size would become huge
        // and the vector would throw.
        CollectionData(const SV::String& name, short id, int count)
            : Parameter::Data(name, id), m_parameters(count > 0 ? count : 0)
        {
        }
        CollectionData(const CollectionData& other) = default;
        CollectionData(CollectionData&& other) = default;
        CollectionData& operator=(const CollectionData& other) = default;

        // Gives a new object that the caller owns. Every data class here overrides it, because an
        // inherited Clone would produce an object of the base class and lose the derived storage
        // behaviour.
        Parameter::Data* Clone() const override;
        int32_t Accept(ConstParameterVisitor& visitor) const override;
        int32_t Accept(ParameterVisitor& visitor) override;
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;
        void TRegistrateRead(const char* label, TLoadList* list) override;
        void TRegistrateWrite(const char* label, TLoadList* list) const override;

        // Every slot under its own id (binary) or name (text), in this list.
        void registrateSlots(XLoadList* list, bool read) const;
        // One const function serves both directions, chosen by read, which keeps the labels used
        // for loading and saving in step.
        void tregistrateSlots(TLoadList* list, bool read) const;

        // A position in this vector is the index that derived classes pass to the accessors.
        // Inserting or reordering slots therefore shifts the meaning of every later index, while
        // the stored form depends on ids and names instead.
        std::vector<Parameter> m_parameters;
    };

    using iterator = std::vector<Parameter>::iterator;
    using const_iterator = std::vector<Parameter>::const_iterator;

    ParameterCollection();
    ParameterCollection(const SV::String& name, short id, int count);
    ParameterCollection(const ParameterCollection& other) = default;
    ParameterCollection(ParameterCollection&& other) noexcept = default;
    // Accepts any parameter, whatever kind of data it carries. Nothing is checked here; with data
    // of another kind, _data() and _uniquedata() later return null.
    ParameterCollection(const Parameter& other) : Parameter(other) {}
    explicit ParameterCollection(std::shared_ptr<CollectionData> data)
        : Parameter(std::shared_ptr<Parameter::Data>(std::move(data)))
    {
    }
    ParameterCollection& operator=(const ParameterCollection& other) = default;
    ParameterCollection& operator=(ParameterCollection&& other) noexcept = default;

    int GetParameterCount() const;
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // Null when the handle has no data or its data is not a collection, so the result must be
    // tested before use.
    const CollectionData* _data() const { return dynamic_cast<const CollectionData*>(data()); }
    // The writable counterpart of _data(), with the same null result for a wrong kind. Changes to
    // slots belong here, not on a const pointer from _data() with the const cast away.
    CollectionData* _uniquedata() { return dynamic_cast<CollectionData*>(uniquedata()); }

protected:
    // Indices outside the slots read as an empty parameter and write nothing.
    Parameter& getParameterAtIndex(int index);
    const Parameter& getParameterAtIndex(int index) const;
    // Replaces the whole parameter in the slot, including its kind, id and name. The typed writers
    // below skip an empty slot, so this is the way to fill one that the count in the constructor
    // created.
    void setParameterAtIndex(int index, const Parameter& parameter);
    void addParameter(const Parameter& parameter);

    // Typed readers give the default for an empty slot or one of another kind;
    // typed writers leave an empty slot empty and give a slot with data a
    // fresh clone carrying the value.
    bool getBoolParameterValue(int index, bool def) const;
    char getCharParameterValue(int index, char def) const;
    // An index past the end also yields the default: with three slots, getShortParameterValue(3,
    // 7) returns 7, the same as for an empty slot. A caller cannot tell a stored 7 from a missing
    // one.
    short getShortParameterValue(int index, short def) const;
    int32_t getLongParameterValue(int index, int32_t def) const;
    double getDoubleParameterValue(int index, const double& def) const;
    SV::String getStringParameterValue(int index, const SV::String& def) const;
    SV::Color getColorParameterValue(int index, const SV::Color& def) const;
    SV::Font getFontParameterValue(int index, const SV::Font& def) const;
    UniqueStamp getUniqueStampParameterValue(int index, const UniqueStamp& def) const;
    SV::T_RECTANGLE<int32_t> getLRectangleParameterValue(int index,
                                                         const SV::T_RECTANGLE<int32_t>& def) const;

    // A value written before its slot holds a parameter is dropped without a report, so a derived
    // constructor has to create the slots first and set values afterwards.
    void setBoolParameterValue(int index, bool value);
    void setCharParameterValue(int index, char value);
    void setShortParameterValue(int index, short value);
    void setLongParameterValue(int index, int32_t value);
    void setDoubleParameterValue(int index, const double& value);
    void setStringParameterValue(int index, const SV::String& value);
    void setColorParameterValue(int index, const SV::Color& value);
    void setFontParameterValue(int index, const SV::Font& value);
    void setUniqueStampParameterValue(int index, const UniqueStamp& value);
    void setLRectangleParameterValue(int index, const SV::T_RECTANGLE<int32_t>& value);

private:
    // Private and without a body here, so derived classes have to use the typed functions above; a
    // new value type needs its own pair of them.
    template <class T> T getValue(int index, const T& def) const;
    template <class T> void setValue(int index, const T& value);
};

// Only the data class makes a collection flat. Wrapping a plain ParameterCollection in this handle
// compiles, but it keeps its CollectionData and is still stored with a level of its own.
class FlatParameterCollection : public ParameterCollection
{
public:
    // Replaces just cloning and the four storage functions. Accept is inherited, so a visitor is
    // called for a flat collection exactly as for a plain one.
    class FlatCollectionData : public ParameterCollection::CollectionData
    {
    public:
        using CollectionData::CollectionData;
        FlatCollectionData(const FlatCollectionData& other) = default;
        Parameter::Data* Clone() const override;
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;
        void TRegistrateRead(const char* label, TLoadList* list) override;
        void TRegistrateWrite(const char* label, TLoadList* list) const override;
    };

    FlatParameterCollection();
    FlatParameterCollection(const SV::String& name, short id, int32_t count);
    FlatParameterCollection(const FlatParameterCollection& other) = default;
    FlatParameterCollection(FlatParameterCollection&& other) noexcept = default;
    FlatParameterCollection(const Parameter& other) : ParameterCollection(other) {}
    // Wraps the pointer in a temporary Parameter first, because the base class takes either a
    // Parameter or a pointer to CollectionData, not one to Parameter::Data.
    explicit FlatParameterCollection(std::shared_ptr<FlatCollectionData> data)
        : ParameterCollection(Parameter(std::shared_ptr<Parameter::Data>(std::move(data))))
    {
    }
    FlatParameterCollection& operator=(const FlatParameterCollection& other) = default;
    FlatParameterCollection& operator=(FlatParameterCollection&& other) noexcept = default;
};

class UniqueDescriptorParameter : public ParameterCollection
{
public:
    // Keeps the inherited storage functions, so a descriptor is written as an ordinary collection
    // with a level of its own.
    class UniqueDescriptorData : public ParameterCollection::CollectionData
    {
    public:
        UniqueDescriptorData() = default;
        // Starts with a count of 0, so no slots exist until _init has run.
        UniqueDescriptorData(const SV::String& name, short id) : CollectionData(name, id, 0) {}
        UniqueDescriptorData(const UniqueDescriptorData& other) = default;
        Parameter::Data* Clone() const override;
        // The four slots: "Name" (1), "Id" (2), "UniqueStamp" (3), "GLP" (4).
        void _init(const UniqueDescriptor& value, bool glp);
    };

    UniqueDescriptorParameter();
    UniqueDescriptorParameter(const SV::String& name, short id, const UniqueDescriptor& value,
                              bool glp);
    UniqueDescriptorParameter(const UniqueDescriptorParameter& other) = default;
    UniqueDescriptorParameter(UniqueDescriptorParameter&& other) noexcept = default;
    UniqueDescriptorParameter(const Parameter& other) : ParameterCollection(other) {}
    explicit UniqueDescriptorParameter(std::shared_ptr<UniqueDescriptorData> data)
        : ParameterCollection(Parameter(std::shared_ptr<Parameter::Data>(std::move(data))))
    {
    }
    UniqueDescriptorParameter& operator=(const UniqueDescriptorParameter& other) = default;
    UniqueDescriptorParameter& operator=(UniqueDescriptorParameter&& other) noexcept = default;

    SV::String GetDescriptorName() const;
    SV::String GetDescriptorId() const;
    UniqueStamp GetDescriptorStamp() const;
    bool GetDescriptorGlp() const;
    SV::String GetDescriptorStampAsString() const;
    void SetDescriptorName(const SV::String& name);
    void SetDescriptorId(const SV::String& id);
    void SetDescriptorStamp(const UniqueStamp& stamp);
    void SetDescriptorGlp(bool glp);
    // Implicit, so the parameter can be passed where a UniqueDescriptor is expected. The glp flag
    // is handed over separately at construction and is read with GetDescriptorGlp().
    operator UniqueDescriptor() const;
};

class ParameterDescriptorList : public ParameterCollection
{
public:
    class DescriptorListData : public ParameterCollection::CollectionData
    {
    public:
        using CollectionData::CollectionData;
        DescriptorListData(const DescriptorListData& other) = default;
        Parameter::Data* Clone() const override;
    };

    ParameterDescriptorList();
    // Takes no id, unlike the constructors of the other collections.
    explicit ParameterDescriptorList(const SV::String& name);
    ParameterDescriptorList(const ParameterDescriptorList& other) = default;
    ParameterDescriptorList(ParameterDescriptorList&& other) noexcept = default;
    ParameterDescriptorList(const Parameter& other) : ParameterCollection(other) {}
    explicit ParameterDescriptorList(std::shared_ptr<DescriptorListData> data)
        : ParameterCollection(Parameter(std::shared_ptr<Parameter::Data>(std::move(data))))
    {
    }
    ParameterDescriptorList& operator=(const ParameterDescriptorList& other) = default;
    ParameterDescriptorList& operator=(ParameterDescriptorList&& other) noexcept = default;

    void AddDescriptorParameter(const UniqueDescriptorParameter& descriptor);
    // The first element whose "Name" slot holds the name; a handle without
    // data when none does.
    UniqueDescriptorParameter GetDescriptorParameter(const SV::String& name) const;
    // When two elements share a name, the lookup by name reaches only the first; the second can be
    // read by its index.
    UniqueDescriptorParameter GetDescriptorParameterAtIndex(int index) const;
};
