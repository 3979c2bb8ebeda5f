/*
 * Keeps a process-wide list of creators and turns a text into an object by asking them in turn. A
 * creator enters the list through Init and leaves it in its destructor, so the stored plain
 * pointers are valid only while that holds.
 */
#include "base/persist/creatable_from_string.h"

#include "base/string_util.h"

#include <algorithm>

CreatableFromString::~CreatableFromString() = default;

CreatableFromStringCreator::~CreatableFromStringCreator()
{
    (void)CreatableFromStringFactoryList::Instance().RemoveFactory(this);
}

XERROR CreatableFromStringCreator::Init()
{
    return CreatableFromStringFactoryList::Instance().InsertFactory(this);
}

CreatableFromStringFactoryList& CreatableFromStringFactoryList::Instance()
{
    static CreatableFromStringFactoryList list;
    return list;
}

XERROR CreatableFromStringFactoryList::InsertFactory(CreatableFromStringCreator* creator)
{
    if (!creator) return XERR_FAILED;
    SV::String name = creator->GetClassName();
    // Class names are unique in the list: a second creator of a listed name is refused and the
    // first stays.
    for (CreatableFromStringCreator* c : creators_)
        if (c == creator || c->GetClassName() == name) return XERR_NOTPROCESSED;
    creators_.push_back(creator);
    return XERR_NONE;
}

XERROR CreatableFromStringFactoryList::RemoveFactory(CreatableFromStringCreator* creator)
{
    // An unlisted creator, such as one refused as a duplicate, also gives XERR_NONE.
    auto it = std::find(creators_.begin(), creators_.end(), creator);
    if (it != creators_.end()) creators_.erase(it);
    return XERR_NONE;
}

CreatableFromString* CreatableFromStringFactoryList::Create(const SV::String& text) const
{
    SV::String className = text.GetToken(0, ' ');
    SV::String rest = StringUtil::StringGetRest(text, ' ');
    for (CreatableFromStringCreator* c : creators_)
        if (CreatableFromString* object = c->Create(className, rest)) return object;
    return nullptr;
}
