/*
 * Declares two parallel interfaces, one whose operations receive writable data and one whose
 * operations receive const data, so the base class a visitor derives from decides whether its walk
 * may change values. A concrete visitor overrides the operations for the kinds it cares about and
 * is passed to Accept of a single parameter or a container. Results come back as the int32_t sum;
 * whatever else a visitor gathers has to live in its own fields.
 */
#pragma once
// Visitors act on every kind of parameter by double dispatch: a parameter's
// Accept calls its data's Accept, which calls the visitor's operation for that
// kind. The single-parameter operations do nothing and return 0; the container
// operations walk the elements and return the sum of their visits.

#include "base/param/parameter_collection.h"
#include "base/param/parameter_pool.h"
#include "base/param/parameter_set.h"
#include "base/param/typed_parameter.h"

// Base for visitors that change values. The data passed to an operation during a walk belongs to
// the walked container alone, so writing through the pointer does not show in copies made earlier.
class ParameterVisitor
{
public:
    ParameterVisitor() = default;
    // There are no fields to copy here. A derived visitor's own fields are still copied by its
    // implicit copy operations.
    ParameterVisitor(const ParameterVisitor&) {}
    ParameterVisitor& operator=(const ParameterVisitor&) { return *this; }
    // Virtual, so a derived visitor may be destroyed through a pointer to this base.
    virtual ~ParameterVisitor();

    virtual int32_t VisitParameter(Parameter::Data* data);
    virtual int32_t VisitBoolParameter(BoolParameter::BoolData* data);
    virtual int32_t VisitCharParameter(CharParameter::CharData* data);
    virtual int32_t VisitShortParameter(ShortParameter::ShortData* data);
    virtual int32_t VisitLongParameter(LongParameter::LongData* data);
    virtual int32_t VisitDoubleParameter(DoubleParameter::DoubleData* data);
    virtual int32_t VisitStringParameter(StringParameter::StringData* data);
    virtual int32_t VisitColorParameter(ColorParameter::ColorData* data);
    virtual int32_t VisitFontParameter(FontParameter::FontData* data);
    virtual int32_t VisitTimeStampParameter(TimeStampParameter::TimeStampData* data);
    virtual int32_t VisitUniqueStampParameter(UniqueStampParameter::UniqueStampData* data);
    virtual int32_t VisitLRectangleParameter(LRectangleParameter::LRectangleData* data);
    // The defaults of the three container operations do the descent. An override replaces it, so
    // it has to call the base version if the elements are still to be visited.
    virtual int32_t VisitParameterCollection(ParameterCollection::CollectionData* data);
    virtual int32_t VisitParameterSet(ParameterSet::SetData* data);
    virtual int32_t VisitParameterPool(ParameterPool::PoolData* data);
};

// Base for visitors that only read. Since the data is const, it can be visited while other
// parameters share it, without a copy being made first.
class ConstParameterVisitor
{
public:
    ConstParameterVisitor() = default;
    ConstParameterVisitor(const ConstParameterVisitor&) {}
    ConstParameterVisitor& operator=(const ConstParameterVisitor&) { return *this; }
    virtual ~ConstParameterVisitor();

    virtual int32_t VisitParameter(const Parameter::Data* data);
    virtual int32_t VisitBoolParameter(const BoolParameter::BoolData* data);
    virtual int32_t VisitCharParameter(const CharParameter::CharData* data);
    virtual int32_t VisitShortParameter(const ShortParameter::ShortData* data);
    virtual int32_t VisitLongParameter(const LongParameter::LongData* data);
    virtual int32_t VisitDoubleParameter(const DoubleParameter::DoubleData* data);
    virtual int32_t VisitStringParameter(const StringParameter::StringData* data);
    virtual int32_t VisitColorParameter(const ColorParameter::ColorData* data);
    virtual int32_t VisitFontParameter(const FontParameter::FontData* data);
    virtual int32_t VisitTimeStampParameter(const TimeStampParameter::TimeStampData* data);
    virtual int32_t VisitUniqueStampParameter(const UniqueStampParameter::UniqueStampData* data);
    virtual int32_t VisitLRectangleParameter(const LRectangleParameter::LRectangleData* data);
    virtual int32_t VisitParameterCollection(const ParameterCollection::CollectionData* data);
    virtual int32_t VisitParameterSet(const ParameterSet::SetData* data);
    virtual int32_t VisitParameterPool(const ParameterPool::PoolData* data);
};
