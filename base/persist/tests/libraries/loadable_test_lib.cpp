// A module for the loading tests: its factory makes an object whose
// destructor, code of this module, reports into a flag the test owns.
#include "base/persist/dynamic_library.h"

#include <cstdlib>
#include <cstring>

namespace {

class TestObject : public LoadableFromLibrary
{
public:
    explicit TestObject(int* flag) : flag_(flag) {}

protected:
    ~TestObject() override
    {
        if (flag_) *flag_ = 1;
    }

private:
    int* flag_;
};

} // namespace

// The argument is the flag's address in hexadecimal; "null" makes no object.
extern "C" __attribute__((visibility("default"))) LoadableFromLibrary*
CreateTestObject(const char*, const char* argument)
{
    if (!argument || std::strcmp(argument, "null") == 0) return nullptr;
    return new TestObject(reinterpret_cast<int*>(std::strtoull(argument, nullptr, 16)));
}
