/*
 * Supplies the default behaviour of both visitor bases. A walk goes down by recursion: the
 * container operation calls Accept on each element, and that leads back to the visitor's operation
 * for the element's kind. A pool thus leads to its sets, a set to its collections and a collection
 * to its parameters, which may again be collections. The sums are added up on the way back, so the
 * caller of the outermost Accept gets one total.
 */
#include "base/param/parameter_visitor.h"

namespace {

// A modifying walk visits each element through data of its own, so values
// changed by the visitor never reach data shared outside the container.
template <class Vector> int32_t WalkModifying(Vector& elements, ParameterVisitor& visitor)
{
    // An empty container gives 0, the same result as a visitor that overrides nothing.
    int32_t sum = 0;
    // The reference has to be non-const and not a copy: an element that shares its data gets data
    // of its own in place, and with a copy the change would be lost. A visitor must not add or
    // remove elements of this vector during the walk, as that would invalidate the loop's
    // iterators.
    for (auto& element : elements)
        sum += element.Accept(visitor);
    return sum;
}

// A constant walk visits the shared data; elements without data count 0.
template <class Vector> int32_t WalkConstant(const Vector& elements, ConstParameterVisitor& visitor)
{
    int32_t sum = 0;
    for (const auto& element : elements)
        sum += element.Accept(visitor);
    return sum;
}

} // namespace

ParameterVisitor::~ParameterVisitor() = default;

// The 0 keeps kinds the visitor does not override out of the total: a visitor that returns 1 per
// bool gets 1 + 1 + 1 + 0 = 3 from three bools and a long.
int32_t ParameterVisitor::VisitParameter(Parameter::Data*)
{
    return 0;
}
int32_t ParameterVisitor::VisitBoolParameter(BoolParameter::BoolData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitCharParameter(CharParameter::CharData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitShortParameter(ShortParameter::ShortData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitLongParameter(LongParameter::LongData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitDoubleParameter(DoubleParameter::DoubleData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitStringParameter(StringParameter::StringData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitColorParameter(ColorParameter::ColorData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitFontParameter(FontParameter::FontData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitTimeStampParameter(TimeStampParameter::TimeStampData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitUniqueStampParameter(UniqueStampParameter::UniqueStampData*)
{
    return 0;
}
int32_t ParameterVisitor::VisitLRectangleParameter(LRectangleParameter::LRectangleData*)
{
    return 0;
}

// Passing *this keeps the dynamic type, so the elements reach the overrides of the derived
// visitor.
int32_t ParameterVisitor::VisitParameterCollection(ParameterCollection::CollectionData* data)
{
    return data ? WalkModifying(data->m_parameters, *this) : 0;
}

// Walks the collections only. A visitor that needs the set's m_descriptor has to override this
// operation and take it from data.
int32_t ParameterVisitor::VisitParameterSet(ParameterSet::SetData* data)
{
    return data ? WalkModifying(data->m_collections, *this) : 0;
}

int32_t ParameterVisitor::VisitParameterPool(ParameterPool::PoolData* data)
{
    return data ? WalkModifying(data->m_sets, *this) : 0;
}

ConstParameterVisitor::~ConstParameterVisitor() = default;

int32_t ConstParameterVisitor::VisitParameter(const Parameter::Data*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitBoolParameter(const BoolParameter::BoolData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitCharParameter(const CharParameter::CharData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitShortParameter(const ShortParameter::ShortData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitLongParameter(const LongParameter::LongData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitDoubleParameter(const DoubleParameter::DoubleData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitStringParameter(const StringParameter::StringData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitColorParameter(const ColorParameter::ColorData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitFontParameter(const FontParameter::FontData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitTimeStampParameter(const TimeStampParameter::TimeStampData*)
{
    return 0;
}
int32_t
ConstParameterVisitor::VisitUniqueStampParameter(const UniqueStampParameter::UniqueStampData*)
{
    return 0;
}
int32_t ConstParameterVisitor::VisitLRectangleParameter(const LRectangleParameter::LRectangleData*)
{
    return 0;
}

int32_t
ConstParameterVisitor::VisitParameterCollection(const ParameterCollection::CollectionData* data)
{
    return data ? WalkConstant(data->m_parameters, *this) : 0;
}

// Leaves out m_descriptor as the modifying version does, so both kinds of walk cover the same
// elements of a set.
int32_t ConstParameterVisitor::VisitParameterSet(const ParameterSet::SetData* data)
{
    return data ? WalkConstant(data->m_collections, *this) : 0;
}

int32_t ConstParameterVisitor::VisitParameterPool(const ParameterPool::PoolData* data)
{
    return data ? WalkConstant(data->m_sets, *this) : 0;
}
