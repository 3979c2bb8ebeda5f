#pragma once
// What the audit-trail module's tests share: a fresh folder, the Python
// readers of tests/data run without a shell, and the trail defaults they
// need (the operator an entry without user fields reads as, the zone an
// entry without a zone field reads as).

#include "base/time_zone.h"
#include "base/version.h"
#include "modules/audit-trail/glp_items.h"
#include "platform/sv/sv_string.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace glptest {

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

inline std::string DataDir()
{
    return VexaTest::SourceDir() + "/modules/audit-trail/tests/data";
}

// Runs python3 with a script of tests/data and its arguments; the output
// lines, or an empty list with the reason when Python does not run.
inline std::vector<std::string> RunPython(const std::string& script,
                                          const std::vector<std::string>& args, std::string* error,
                                          const std::string& input = {})
{
    std::vector<std::string> lines;
    const std::string python = VexaTest::Python3();
    if (python.empty()) {
        *error = "no python3";
        return lines;
    }
    std::vector<std::string> command{python, DataDir() + "/" + script};
    command.insert(command.end(), args.begin(), args.end());
    VexaTest::RunOptions options;
    options.input = input;
    const VexaTest::ProgramResult r = VexaTest::RunProgram(command, options);
    if (!r.Succeeded()) {
        std::ostringstream why;
        why << r;
        *error = why.str();
        return lines;
    }
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    if (lines.empty()) *error = "no output";
    return lines;
}

// The items by the short names the settings types' tables give them,
// written out here by hand.
inline GlpItem ItemByName(const std::string& name)
{
    static const std::map<std::string, GlpItem> items = [] {
        std::map<std::string, GlpItem> m;
        const std::pair<const char*, int> groups[] = {{"c", 6}, {"l", 13}, {"q", 5}, {"r", 5},
                                                      {"t", 3}, {"d", 14}, {"s", 3}};
        int next = 0;
        for (const auto& [letter, count] : groups)
            for (int i = 0; i < count; ++i)
                m[letter + std::to_string(i)] = GlpItem(next++);
        return m;
    }();
    return items.at(name);
}

// The operator of the tests, and the defaults the Python trail reader is
// given: the operator's name and id and the zone of an entry read without
// a zone field.
class TrailTest : public ::testing::Test
{
protected:
    void SetUp() override { XVersion::SetSoftwareOperator(S("Test Operator"), S("top")); }

    std::vector<std::string> TrailDefaults() const
    {
        return {"Test Operator", "top",
                std::to_string(TimeZone(TimeZone::CIVILIAN_CODE(64)).GetTimeZone())};
    }
    // "digest" of the Python reader for each file, in order.
    std::vector<std::string> PythonDigests(const std::vector<std::string>& files,
                                           std::string* error) const
    {
        std::vector<std::string> args{"digest"};
        const std::vector<std::string> d = TrailDefaults();
        args.insert(args.end(), d.begin(), d.end());
        args.insert(args.end(), files.begin(), files.end());
        std::vector<std::string> out;
        for (const std::string& line : RunPython("trail_reader.py", args, error))
            out.push_back(line.substr(line.rfind(' ') + 1));
        return out;
    }
    // "entries" of the Python reader: the entries digest of the first
    // count entries of the file, or "damaged".
    std::string PythonEntriesDigest(const std::string& file, int count) const
    {
        std::vector<std::string> args{"entries"};
        const std::vector<std::string> d = TrailDefaults();
        args.insert(args.end(), d.begin(), d.end());
        args.push_back(std::to_string(count));
        args.push_back(file);
        std::string error;
        const std::vector<std::string> lines = RunPython("trail_reader.py", args, &error);
        return lines.size() == 1 ? lines[0] : error;
    }
    // "signers" of the Python reader: "NUMBER FLAGS SIGNER" per entry, then
    // "end SEALER SEAL".
    std::vector<std::string> PythonSigners(const std::string& file) const
    {
        std::vector<std::string> args{"signers"};
        const std::vector<std::string> d = TrailDefaults();
        args.insert(args.end(), d.begin(), d.end());
        args.push_back(file);
        std::string error;
        return RunPython("trail_reader.py", args, &error);
    }

    VexaTest::TempFolder dir{"glp-test"};
};

} // namespace glptest
