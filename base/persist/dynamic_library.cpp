/*
 * Handles that copy one another share a counted record, and the last one released unloads the
 * module. Objects made by a library's factory carry such a handle, so their own count decides how
 * long the code behind them stays loaded.
 */
#include "base/persist/dynamic_library.h"

#include "platform/win/library.h"

#include <cstring>

struct DynamicLibrary::Record
{
    int useCount = 1;
    Win::HMODULE module = nullptr;
    char name[256] = {};
};

DynamicLibrary::DynamicLibrary(const char* name)
{
    if (!name) return;
    record_ = new Record;
    size_t length = std::strlen(name);
    // The record stays with a null module, so the handle counts as invalid and Release still frees
    // it.
    if (length >= sizeof record_->name) return; // too long: not loaded
    std::memcpy(record_->name, name, length + 1);
    Win::UINT previous =
        Win::SetErrorMode(Win::SEM_FAILCRITICALERRORS | Win::SEM_NOOPENFILEERRORBOX);
    record_->module = Win::LoadLibraryA(name);
    Win::SetErrorMode(previous);
}

DynamicLibrary::DynamicLibrary(const DynamicLibrary& other)
{
    if (other.IsValid()) {
        record_ = other.record_;
        ++record_->useCount;
    }
}

DynamicLibrary& DynamicLibrary::operator=(const DynamicLibrary& other)
{
    // Handles that already share a record, or are both empty, need no change of the count.
    if (this == &other || record_ == other.record_) return *this;
    Release();
    // Assigning an invalid handle leaves this one empty, its former library already given up.
    if (other.IsValid()) {
        record_ = other.record_;
        ++record_->useCount;
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    Release();
}

void DynamicLibrary::Release()
{
    if (!record_) return;
    if (--record_->useCount == 0) {
        if (record_->module) Win::FreeLibrary(record_->module);
        delete record_;
    }
    record_ = nullptr;
}

bool DynamicLibrary::IsValid() const
{
    return record_ && record_->module;
}

const char* DynamicLibrary::GetName() const
{
    return IsValid() ? record_->name : nullptr;
}

DynamicLibrary::Proc DynamicLibrary::GetProcAddress(const char* name) const
{
    if (!IsValid() || !name) return nullptr;
    return Win::GetProcAddress(record_->module, name);
}

LoadableFromLibrary::~LoadableFromLibrary() = default;

LoadableFromLibrary* LoadableFromLibrary::Create(const char* library, const char* argument,
                                                 const char* factory)
{
    DynamicLibrary lib(library);
    if (!lib.IsValid()) return nullptr;
    auto make = reinterpret_cast<Factory>(lib.GetProcAddress(factory));
    if (!make) return nullptr;
    LoadableFromLibrary* object = make(library, argument);
    // The use count goes to 2 here and back to 1 when lib is destroyed, so the object's share
    // keeps the library loaded.
    if (object) object->library_ = lib;
    return object; // without an object, lib unloads the library on return
}

void LoadableFromLibrary::Increment(LoadableFromLibrary* object)
{
    if (object) ++object->count_;
}

void LoadableFromLibrary::Decrement(LoadableFromLibrary* object)
{
    if (!object) return;
    // Only the step from 1 to 0 deletes. An object fresh from Create has count 0 and needs an
    // Increment first.
    if (object->count_-- == 1) Delete(object);
}

void LoadableFromLibrary::Delete(LoadableFromLibrary* object)
{
    if (!object) return;
    // The destructor is code of the library: keep the library loaded until
    // it has returned.
    DynamicLibrary keep(object->library_);
    delete object;
}
