#pragma once
// Helpers of the array library's tests: the reference scripts beside the
// tests (Debian's Python with numpy, R), a temporary folder, and round
// trips of objects through both storage formats.

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "image/tests/image_test_util.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace arraytest {

inline std::string ScriptPath(const std::string& name)
{
    return VexaTest::SourceDir() + "/array/tests/scripts/" + name;
}

inline std::string DataPath(const std::string& name)
{
    return VexaTest::SourceDir() + "/array/tests/data/" + name;
}

// The output of a reference script with its arguments: Python scripts run
// with Debian's interpreter (which has numpy), R scripts with Rscript.
inline std::string RunScript(const std::string& name, const std::string& args = std::string())
{
    const bool r = name.size() > 2 && name.compare(name.size() - 2, 2, ".R") == 0;
    const std::string program = r ? "Rscript --vanilla" : "/usr/bin/python3";
    return imagetest::RunCommand(program + " '" + ScriptPath(name) + "' " + args);
}

// The lines of a text, each split at blanks.
inline std::vector<std::vector<std::string>> Rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string w;
        while (words >> w)
            row.push_back(w);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

using XFill = std::function<void(XLoadList*, short)>;
using TFill = std::function<void(TLoadList*, int)>;

// A file of the binary format whose top list the function fills.
inline XERROR WriteBinary(const std::string& path, const XFill& fill)
{
    XLoader w(path.c_str(), XLOAD_SAVE);
    const XERROR e = w.Write(
        XLoadList::RegisterLink([&](XLoadList* l, short m, void*) { fill(l, m); }), nullptr);
    const XERROR c = XERROR(w.Close());
    return e != XERR_NONE ? e : c;
}

inline XERROR ReadBinary(const std::string& path, const XFill& fill)
{
    XLoader r(path.c_str(), XLOAD_LOAD);
    if (!r.IsOK()) return r.GetLastError();
    return r.Read(XLoadList::RegisterLink([&](XLoadList* l, short m, void*) { fill(l, m); }),
                  nullptr);
}

// A file of the labelled text format whose top list the function fills.
inline XERROR WriteText(const std::string& path, const TFill& fill)
{
    TLoader w(path.c_str(), TLOADER_WRITE);
    return w.Write(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) { fill(l, a); }),
                   nullptr);
}

inline XERROR ReadText(const std::string& path, const TFill& fill)
{
    TLoader r(path.c_str(), TLOADER_READ);
    return r.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) { fill(l, a); }),
                  nullptr);
}

// Repeatable values (xorshift), no dependence on rand().
class Random
{
public:
    explicit Random(uint32_t seed) : m_x(seed ? seed : 1u) {}
    uint32_t Next()
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return m_x;
    }
    // In [0, n).
    int Below(int n) { return int(Next() % uint32_t(n)); }

private:
    uint32_t m_x;
};

} // namespace arraytest
