#pragma once
// The test's side of the test modules' event log (see log_extension.h):
// names a fresh log file for the modules while it lives and reads it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// What the test modules report, read from the log file they append to.
class ModuleLog
{
public:
    ModuleLog()
    {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/module-log-" +
                std::to_string(::getpid()) + ".txt";
        std::remove(path_.c_str());
        ::setenv("XTEST_MODULE_LOG", path_.c_str(), 1);
    }
    ~ModuleLog()
    {
        ::unsetenv("XTEST_MODULE_LOG");
        std::remove(path_.c_str());
    }
    // The lines since the last call, without the "settings reloaded"
    // broadcasts (message 1002) of the preferences.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("message 1002 ", 0) != 0) lines.push_back(line);
        in.close();
        std::remove(path_.c_str());
        return lines;
    }

private:
    std::string path_;
};
