#pragma once
// The test's side of the test modules' event log (see log_extension.h):
// names a fresh log file for the modules while it lives and reads it.

#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// What the test modules report, read from the log file they append to.
class ModuleLog
{
public:
    ModuleLog() : m_env("XTEST_MODULE_LOG", m_path) {}
    // The lines since the last call, without the "settings reloaded"
    // broadcasts (message 1002) of the preferences.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("message 1002 ", 0) != 0) lines.push_back(line);
        in.close();
        std::remove(m_path.c_str());
        return lines;
    }

private:
    VexaTest::TempFolder m_folder{"module-log"};
    std::string m_path = m_folder / "module-log.txt";
    VexaTest::ScopedEnv m_env;
};
