#pragma once
// Shared libraries loaded by file name with counted handles, and the base of
// objects made by a library's factory, which keep their library loaded until
// their destructor (code of that library) has returned.

#include <cstdint>

class DynamicLibrary
{
public:
    using Proc = void (*)();

    DynamicLibrary() = default;
    // Loads the library; a null name or one of 256 characters or more gives
    // no library (nothing is loaded). No system message appears on failure.
    explicit DynamicLibrary(const char* name);
    // Copies share the record of a loaded library; a failed record is not
    // shared (the copy holds no library).
    DynamicLibrary(const DynamicLibrary& other);
    DynamicLibrary& operator=(const DynamicLibrary& other);
    ~DynamicLibrary();

    bool IsValid() const;
    // The name when valid, else null.
    const char* GetName() const;
    // The exported function of that name (extern "C"), or null.
    Proc GetProcAddress(const char* name) const;

private:
    struct Record;
    void Release();
    Record* record_ = nullptr;
};

class LoadableFromLibrary
{
public:
    // The factory a library exports: (library name, argument) -> new object.
    using Factory = LoadableFromLibrary* (*)(const char* library, const char* argument);

    LoadableFromLibrary() = default;
    explicit LoadableFromLibrary(const DynamicLibrary& library) : library_(library) {}
    // Shares the other's library and takes over its count.
    LoadableFromLibrary(const LoadableFromLibrary& other)
        : library_(other.library_), count_(other.count_)
    {
    }

    // Loads the library and calls its factory; the object (count 0) holds a
    // share of the library. Null when the library cannot be loaded, the
    // factory is missing or returns null.
    static LoadableFromLibrary* Create(const char* library, const char* argument,
                                       const char* factory);
    static void Increment(LoadableFromLibrary* object);
    // Count - 1; at the last reference the object is deleted while a copy of
    // its library still holds the library loaded.
    static void Decrement(LoadableFromLibrary* object);
    // Deletes the object as Decrement does at the last reference.
    static void Delete(LoadableFromLibrary* object);

    int32_t GetCount() const { return count_; }
    const DynamicLibrary& GetLibrary() const { return library_; }

protected:
    virtual ~LoadableFromLibrary();
    LoadableFromLibrary& operator=(const LoadableFromLibrary&) = default;
    // Takes a share of the library that made the object, for hosts whose
    // factories make objects without one (the count is not changed).
    void SetLibrary(const DynamicLibrary& library) { library_ = library; }

private:
    DynamicLibrary library_;
    int32_t count_ = 0;
};
