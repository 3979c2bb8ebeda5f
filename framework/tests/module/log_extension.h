#pragma once
// Extensions of the framework's test modules that report what happens to
// them: one line per event ("ctor Name@module", "acquire ...", "terminate
// ...", "message 1010 Name@module", "dtor ...") and "unload module" when the
// module file goes, appended to the file that the environment variable
// XTEST_MODULE_LOG names (nothing without it). A file outlives the module,
// so a test reads in which order extensions died and modules were unloaded.

#include "framework/extension/x_app_extension.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline void TestModuleLog(const std::string& line)
{
    const char* path = std::getenv("XTEST_MODULE_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class LogExtension : public XAppExtension
{
public:
    LogExtension(const DynamicLibrary& library, const char* file, const char* name, short xid,
                 uint32_t flags, const char* module)
        : XAppExtension(library, file, name), m_xid(xid), m_tag(std::string(name) + "@" + module)
    {
        SetName(SV::String(name));
        SetFlags(flags, true);
        Log("ctor");
    }
    ~LogExtension() override { Log("dtor"); }

    short XId() const override { return m_xid; }
    void Acquire(SV::Window*) override { Log("acquire"); }
    void Terminate() override { Log("terminate"); }
    XParam ReceiveMessage(short, int msg, XParam, XData*) override
    {
        Log("message " + std::to_string(msg));
        return 0;
    }
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        return cmd == 77 ? m_xid * 1000 + param : 0;
    }

private:
    void Log(const std::string& what) const { TestModuleLog(what + " " + m_tag); }

    short m_xid;
    std::string m_tag;
};
