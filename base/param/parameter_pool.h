/*
 * Keeps ParameterSet handles in a vector inside PoolData and finds them by id or by name. The pool
 * handle has no fields of its own: const members read through _data(), and changing members go
 * through _uniquedata(). Lookups stop at the first match, so ids and names should be unique within
 * a pool.
 */
#pragma once
// A pool: a list of parameter sets (the current settings of a document, the
// default settings). Pools have a binary form only.

#include "base/param/parameter_set.h"

class ParameterPool : public Parameter
{
public:
    class PoolData : public Parameter::Data
    {
    public:
        PoolData() = default;
        PoolData(const SV::String& name, short id) : Parameter::Data(name, id) {}
        PoolData(const PoolData& other) = default;
        PoolData(PoolData&& other) = default;
        PoolData& operator=(const PoolData& other) = default;

        Parameter::Data* Clone() const override;
        int32_t Accept(ConstParameterVisitor& visitor) const override;
        int32_t Accept(ParameterVisitor& visitor) override;
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;

        // Order matters only for iteration and for duplicates, where the earlier set wins.
        std::vector<ParameterSet> m_sets;
    };

    using iterator = std::vector<ParameterSet>::iterator;
    using const_iterator = std::vector<ParameterSet>::const_iterator;

    ParameterPool();
    ParameterPool(const SV::String& name, short id);
    ParameterPool(const ParameterPool& other) = default;
    ParameterPool(ParameterPool&& other) noexcept = default;
    ParameterPool(const Parameter& other) : Parameter(other) {}
    explicit ParameterPool(std::shared_ptr<PoolData> data)
        : Parameter(std::shared_ptr<Parameter::Data>(std::move(data)))
    {
    }
    ParameterPool& operator=(const ParameterPool& other) = default;
    ParameterPool& operator=(ParameterPool&& other) noexcept = default;

    ParameterSet GetParameterForId(short id) const;
    void SetParameterForId(short id, const ParameterSet& set);
    // Removes the collection with the id from every set; sets stay.
    void RemoveParameterForId(short id);
    ParameterSet GetParameter(const SV::String& name) const;
    void SetParameter(const ParameterSet& set);
    void SetParameter(const SV::String& name, const ParameterCollection& collection);
    // Appends without looking for a set of the same id or name, whereas SetParameter and
    // SetParameterForId replace a match.
    void _addParameter(const ParameterSet& set);

    // Null for a handle without data or with data of another kind, which the converting
    // constructor from Parameter lets in.
    const PoolData* _data() const { return dynamic_cast<const PoolData*>(data()); }
    PoolData* _uniquedata() { return dynamic_cast<PoolData*>(uniquedata()); }
    // A loop over a non-const pool picks this overload and so asks for writable data; iterate
    // through a const reference when only reading.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
};
