// Counted library handles, objects that keep their library loaded, and the
// creator list.
#include "base/persist/creatable_from_string.h"
#include "base/persist/dynamic_library.h"
#include "platform/win/library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

const char* kModule = "kvpersisttestlib.dll"; // a Windows name resolves to the .so

bool ModuleLoaded()
{
    std::string path = Win::ProgramFolder() + "/kvpersisttestlib.so";
    // RTLD_NOLOAD returns a handle only when the module is loaded already, so asking does not load
    // it.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Without giving it back, this
    // check would itself keep the module loaded.
    if (h) dlclose(h);
    return h != nullptr;
}

// Turns the address of a flag into hexadecimal text, since LoadableFromLibrary::Create takes its
// argument as text. A 64-bit address needs at most 16 digits and fits the buffer.
std::string Address(int* flag)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", (unsigned long long)(uintptr_t)flag);
    return text;
}

} // namespace

TEST(DynamicLibrary, InvalidLibraries)
{
    DynamicLibrary none(nullptr);
    EXPECT_FALSE(none.IsValid());
    DynamicLibrary copy(none);
    EXPECT_FALSE(copy.IsValid());
    DynamicLibrary missing("no_such_module.dll");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetProcAddress("CreateTestObject"), nullptr);
    DynamicLibrary missingCopy(missing);
    EXPECT_FALSE(missingCopy.IsValid()) << "a failed record is not shared";
    // A name of 256 characters must be refused outright, leaving no name behind either.
    std::string longName(256, 'a');
    DynamicLibrary tooLong(longName.c_str());
    EXPECT_FALSE(tooLong.IsValid());
    EXPECT_EQ(tooLong.GetName(), nullptr);
}

TEST(DynamicLibrary, CopiesShareOneLoad)
{
    // The module has to be absent at the start, or the check after the block would prove nothing
    // about the copies.
    EXPECT_FALSE(ModuleLoaded());
    {
        DynamicLibrary lib(kModule);
        ASSERT_TRUE(lib.IsValid()) << Win::LastLibraryErrorText();
        EXPECT_STREQ(lib.GetName(), kModule);
        EXPECT_NE(lib.GetProcAddress("CreateTestObject"), nullptr);
        // Assignment and copy construction are both exercised. The inner copy ends first and must
        // not unload the module the other two still use.
        DynamicLibrary copy;
        copy = lib;
        {
            DynamicLibrary lib2(lib);
        }
        EXPECT_TRUE(ModuleLoaded());
    }
    EXPECT_FALSE(ModuleLoaded()) << "the last copy unloads the library";
}

TEST(LoadableFromLibrary, ObjectKeepsItsLibraryLoaded)
{
    // The object's destructor (code of the module) runs while the module is
    // loaded; the module goes after it.
    int destroyed = 0;
    LoadableFromLibrary* object =
        LoadableFromLibrary::Create(kModule, Address(&destroyed).c_str(), "CreateTestObject");
    ASSERT_NE(object, nullptr);
    // A new object starts at 0, so the creator holds no reference until it calls Increment.
    EXPECT_EQ(object->GetCount(), 0);
    EXPECT_TRUE(ModuleLoaded()) << "only the object holds the module";
    LoadableFromLibrary::Increment(object);
    LoadableFromLibrary::Increment(object);
    // Two increments and one decrement leave a count of 1, so the object must survive; the next
    // decrement brings it to 0 and destroys it.
    LoadableFromLibrary::Decrement(object);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(ModuleLoaded());
    LoadableFromLibrary::Decrement(object);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ModuleLoaded());
}

TEST(LoadableFromLibrary, FailedCreationUnloads)
{
    // The first two calls name a real module and fail only at the object or the factory, so a load
    // made on the way must be undone. The third finds no module at all.
    EXPECT_EQ(LoadableFromLibrary::Create(kModule, "null", "CreateTestObject"), nullptr);
    EXPECT_EQ(LoadableFromLibrary::Create(kModule, "1", "NoSuchFactory"), nullptr);
    EXPECT_EQ(LoadableFromLibrary::Create("no_such_module", "1", "CreateTestObject"), nullptr);
    EXPECT_FALSE(ModuleLoaded());
    // A null object must be accepted by all three calls; reaching the end of the test is the
    // check.
    LoadableFromLibrary::Increment(nullptr);
    LoadableFromLibrary::Decrement(nullptr);
    LoadableFromLibrary::Delete(nullptr);
}

namespace {

// Keeps the text it was created with, so that the test can see what the list passed on as rest.
struct Made : CreatableFromString
{
    SV::String rest;
    void Reserved() override {}
};

struct Creator : CreatableFromStringCreator
{
    SV::String name;
    // Constructing a creator does not put it in the list; the test calls Init for that and checks
    // its result.
    explicit Creator(const char* n) : name(n) {}
    SV::String GetClassName() const override { return name; }
    CreatableFromString* Create(const SV::String& className, const SV::String& rest) override
    {
        if (className != name) return nullptr;
        auto* m = new Made;
        m->rest = rest;
        return m;
    }
};

} // namespace

TEST(CreatableFromString, CreatorsByClassName)
{
    auto& list = CreatableFromStringFactoryList::Instance();
    // The list is one shared instance and may hold other creators, so the counts are compared with
    // this starting value.
    int before = list.Count();
    {
        // Declared inside the block so that their destructors have run before the final count.
        Creator a("Ring"), b("Line"), twin("Ring");
        EXPECT_EQ(a.Init(), XERR_NONE);
        EXPECT_EQ(b.Init(), XERR_NONE);
        EXPECT_EQ(a.Init(), XERR_NOTPROCESSED);
        EXPECT_EQ(twin.Init(), XERR_NOTPROCESSED) << "a second creator of one class name";
        EXPECT_EQ(list.InsertFactory(nullptr), XERR_FAILED);
        // Five insertions were tried and only the first two succeeded, hence two more than before.
        EXPECT_EQ(list.Count(), before + 2);
        // The class name ends at the first blank and the remainder is handed over whole: "Line"
        // and "1 2 3". A bare "Ring" gives an empty rest.
        std::unique_ptr<CreatableFromString> made(list.Create("Line 1 2 3"));
        ASSERT_TRUE(made);
        // The cast holds because Creator makes nothing but Made objects.
        EXPECT_EQ(static_cast<Made*>(made.get())->rest, "1 2 3");
        std::unique_ptr<CreatableFromString> bare(list.Create("Ring"));
        ASSERT_TRUE(bare);
        EXPECT_EQ(static_cast<Made*>(bare.get())->rest, "");
        EXPECT_EQ(list.Create("Ellipse 1"), nullptr);
    }
    EXPECT_EQ(list.Count(), before) << "creators leave the list when destroyed";
}
