#pragma once
// Objects made by class name through a process-wide list of creators.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <vector>

class CreatableFromString
{
public:
    virtual ~CreatableFromString();
    // Reserved for the objects' own use; no class relies on it.
    virtual void Reserved() = 0;
};

class CreatableFromStringCreator
{
public:
    virtual ~CreatableFromStringCreator(); // removes the creator from the list
    virtual SV::String GetClassName() const = 0;
    virtual CreatableFromString* Create(const SV::String& className, const SV::String& rest) = 0;
    // Inserts the creator into the list; the list's code.
    XERROR Init();
};

class CreatableFromStringFactoryList
{
public:
    static CreatableFromStringFactoryList& Instance();

    CreatableFromStringFactoryList() = default;
    CreatableFromStringFactoryList(const CreatableFromStringFactoryList&) = default;
    CreatableFromStringFactoryList(CreatableFromStringFactoryList&&) = default;
    CreatableFromStringFactoryList& operator=(const CreatableFromStringFactoryList&) = default;
    CreatableFromStringFactoryList& operator=(CreatableFromStringFactoryList&&) = default;

    // 1 for null, 3 when the creator or one of its class name is listed, else 0.
    XERROR InsertFactory(CreatableFromStringCreator* creator);
    XERROR RemoveFactory(CreatableFromStringCreator* creator);
    // The first word is the class name, the text behind the first blank the
    // rest; the first creator that makes an object wins. Null when none does.
    CreatableFromString* Create(const SV::String& text) const;

    int Count() const { return int(creators_.size()); }

private:
    std::vector<CreatableFromStringCreator*> creators_; // not owned
};
