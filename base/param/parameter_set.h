#pragma once
// A parameter set: one named group of settings, a unique descriptor and a
// list of collections (one per module or study), stored as one file of the
// binary tagged format. The set's name is its category.

#include "base/param/parameter_collection.h"
#include "base/persist/xerror.h"

class XLoadList;

class ParameterSet : public Parameter
{
public:
    class SetData : public Parameter::Data
    {
    public:
        SetData();
        SetData(const SV::String& name, short id);
        SetData(const SetData& other) = default;
        SetData(SetData&& other) = default;
        SetData& operator=(const SetData& other) = default;

        Parameter::Data* Clone() const override;
        int32_t Accept(ConstParameterVisitor& visitor) const override;
        int32_t Accept(ParameterVisitor& visitor) override;
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;
        void TRegistrateRead(const char* label, TLoadList* list) override;
        void TRegistrateWrite(const char* label, TLoadList* list) const override;

        // The descriptor under tag 1, then every collection under its id.
        void registrateContents(XLoadList* list, bool read) const;
        void tregistrateContents(TLoadList* list, bool read) const;

        UniqueDescriptorParameter m_descriptor;
        std::vector<ParameterCollection> m_collections;
    };

    using iterator = std::vector<ParameterCollection>::iterator;
    using const_iterator = std::vector<ParameterCollection>::const_iterator;

    ParameterSet();
    ParameterSet(const SV::String& name, short id);
    ParameterSet(const ParameterSet& other) = default;
    ParameterSet(ParameterSet&& other) noexcept = default;
    ParameterSet(const Parameter& other) : Parameter(other) {}
    explicit ParameterSet(std::shared_ptr<SetData> data)
        : Parameter(std::shared_ptr<Parameter::Data>(std::move(data)))
    {
    }
    ParameterSet& operator=(const ParameterSet& other) = default;
    ParameterSet& operator=(ParameterSet&& other) noexcept = default;

    bool IsSetCategory(const SV::String& category) const;
    ParameterCollection GetParameterForId(short id) const;
    void SetParameterForId(short id, const ParameterCollection& collection);
    void RemoveParameterForId(short id);
    ParameterCollection GetParameter(const SV::String& name) const;
    void SetParameter(const ParameterCollection& collection);
    const ParameterCollection& GetParameterAtIndex(int index) const;
    int GetParameterCount() const;
    const UniqueDescriptorParameter& GetUniqueDescriptor() const;
    void SetUniqueDescriptor(const UniqueDescriptorParameter& descriptor);
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // Set files: the set's contents at the top level of a binary file.
    int ReadFromFile(const SV::String& path);
    int WriteToFile(const SV::String& path) const;

    const SetData* _data() const { return dynamic_cast<const SetData*>(data()); }
    SetData* _uniquedata() { return dynamic_cast<SetData*>(uniquedata()); }

protected:
    void addParameter(const ParameterCollection& collection);
};
