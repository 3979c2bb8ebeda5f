#pragma once
// What the array settings collections share beyond the base services'
// collections:
// - Equality by shared identity: a member counts as equal while both
//   collections still share its stored value object, that is, while
//   neither has assigned it since one was copied from the other (assigning
//   the value it already had makes it differ).
// - Keys two members of one group share (the dots' and the lowest dots'
//   "Range"; the data range's and the reference dots' "ExcludeBad" and
//   "MeanMode") are written once per member under the key and read by order
//   of occurrence: the first entry goes to the first member, the second to
//   the second (SharedKeyCollectionData). The binary format keeps them
//   apart by id anyway.
// - Writing a value into the member data that a reading registration
//   points to, which must not be replaced while the read runs.

#include "base/param/parameter_collection.h"

#include <initializer_list>

namespace ParameterUtil {

// The members at the indexes share their stored value objects.
bool SharesMembers(const ParameterCollection& a, const ParameterCollection& b,
                   std::initializer_list<int> indexes);

// The value into the parameter's own data, keeping the data object (a
// reading registration points into it); data shared with another handle
// gets a copy first, as every other write does.
template <class T> void SetValueInPlace(Parameter& parameter, const T& value)
{
    if (parameter.UseCount() > 1) {
        SetHeldParameterValue(parameter, value);
        return;
    }
    auto* data = dynamic_cast<typename SingleParameter<T>::SingleData*>(
        static_cast<Parameter::Data*>(parameter));
    if (data) data->m_value = value;
}

} // namespace ParameterUtil

// Collection data whose group in the labelled text format is read by order
// of occurrence (see above).
class SharedKeyCollectionData : public ParameterCollection::CollectionData
{
public:
    using CollectionData::CollectionData;
    SharedKeyCollectionData(const SharedKeyCollectionData& other) = default;
    Parameter::Data* Clone() const override;
    void TRegistrateRead(const char* label, TLoadList* list) override;
};
