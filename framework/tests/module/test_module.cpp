// A small evaluation module for the framework's tests: extensions of every
// kind of outcome the linker must tell apart, and a record of destructors.

#include "framework/extension/x_app_extension.h"
#include "framework/tests/module/log_extension.h"

#include <cstring>
#include <strings.h>

namespace {

// Creates the extensions a host asks for by name. The factory searches two tables and then two
// fixed names, ignoring case, and returns a new object, or null for an unknown name. Objects from
// the first table raise a counter when destroyed, which an exported function reads; those from the
// second append their events to the log file instead and are not counted.
class TestExtension : public XAppExtension
{
public:
    TestExtension(const DynamicLibrary& library, const char* file, const char* name, short xid,
                  int32_t version, uint32_t flags)
        : XAppExtension(library, file, name), m_xid(xid)
    {
        SetVersion(version);
        SetFlags(flags, true);
    }
    ~TestExtension() override;
    short XId() const override { return m_xid; }
    // Command 77 proves which extension answered and that the parameter arrived: id 10 with
    // parameter 5 gives 10005. Other commands give 0.
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        return cmd == 77 ? m_xid * 1000 + param : 0;
    }

private:
    short m_xid;
};

// Never reset, so a test compares values before and after, while the module is still loaded.
int gDestroyed = 0;

// Runs when the module is unloaded or the process exits; the line goes to a file because the
// counter disappears with the module.
__attribute__((destructor)) void ModuleUnloaded()
{
    TestModuleLog("unload xtestmod510");
}

TestExtension::~TestExtension()
{
    ++gDestroyed;
}

// A resource-less extension: built over a file that has no resources.
class BareExtension : public XAppExtension
{
public:
    BareExtension(const DynamicLibrary& library, int32_t version)
        : XAppExtension(library, "/nonexistent/none.so", "Bare")
    {
        SetVersion(version);
    }
    short XId() const override { return 90; }
};

} // namespace

VX_APP_EXT_FACTORY(library, file, name)
{
    struct Row
    {
        const char* name;
        short xid;
        // 0x10004 differs from 0x10005 only in the low half, 0x20005 only in the high half, so
        // each half can be tested alone.
        int32_t version;
        uint32_t flags;
    } rows[] = {
        {"Test Document", 10, 0x10005, 0},
        {"Test Control", 11, 0x10005, 0},
        {"Old Minor", 12, 0x10004, 0},
        {"Major Two", 13, 0x20005, 0},
        {"Glp Part", 14, 0x10005, XAppExtension::FLAG_GLP},
    };
    for (const Row& r : rows)
        if (strcasecmp(r.name, name) == 0)
            return new TestExtension(*library, file, name, r.xid, r.version, r.flags);
    // Extensions that report their life in the study-change tests.
    struct LogRow
    {
        const char* name;
        short xid;
        uint32_t flags;
    } logRows[] = {
        {"Log Document", 21, 0},
        {"Log Control", 22, 0},
        {"Log Extension", 23, 0},
        {"Log Reload", 24, XAppExtension::FLAG_RELOAD},
        {"Log Glp", 25, XAppExtension::FLAG_GLP},
        {"Histogram", 26, 0},
    };
    // Passes the table's spelling, not the caller's, so log lines read the same however the name
    // was typed.
    for (const LogRow& r : logRows)
        if (strcasecmp(r.name, name) == 0)
            return new LogExtension(*library, file, r.name, r.xid, r.flags, "xtestmod510");
    if (strcasecmp(name, "No Resources") == 0) return new BareExtension(*library, 0x10005);
    if (strcasecmp(name, "Major Two Bare") == 0) return new BareExtension(*library, 0x20005);
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) int TestModuleDestroyed()
{
    return gDestroyed;
}
