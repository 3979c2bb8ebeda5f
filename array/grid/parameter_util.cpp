/*
 * Tests whether members still share their value objects and reads groups whose keys repeat.
 */
#include "array/grid/parameter_util.h"

#include "base/persist/text_loader.h"

bool ParameterUtil::SharesMembers(const ParameterCollection& a, const ParameterCollection& b,
                                  std::initializer_list<int> indexes)
{
    const int na = a.GetParameterCount(), nb = b.GetParameterCount();
    for (int i : indexes) {
        // An index missing from either collection makes the result false; an empty index list
        // gives true.
        if (i < 0 || i >= na || i >= nb) return false;
        if ((a.begin() + i)->SharedData() != (b.begin() + i)->SharedData()) return false;
    }
    return true;
}

Parameter::Data* SharedKeyCollectionData::Clone() const
{
    // Keeps the derived type, so a copied group is still read by occurrence.
    return new SharedKeyCollectionData(*this);
}

void SharedKeyCollectionData::TRegistrateRead(const char* label, TLoadList* list)
{
    list->Registrate(label, TLoadList::RegisterLink([this](TLoadList* l, int, void*) {
                         // Must precede the slots' registration, whose repeated keys rely on it.
                         l->SetOccurrenceOrder(true);
                         tregistrateSlots(l, true);
                     }));
}
