#include "data1d/tests/data1d_test_util.h"

#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <fstream>
#include <sstream>

namespace d1test {

std::vector<std::vector<double>> ReadFixture(const std::string& name)
{
    std::vector<std::vector<double>> out;
    std::ifstream in(VexaTest::SourceDir() + "/data1d/tests/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label;
        fields >> label;
        std::vector<double> values;
        double v;
        while (fields >> v)
            values.push_back(v);
        out.push_back(std::move(values));
    }
    return out;
}

std::map<std::string, std::string> TaggedEntries(const std::string& path, std::string* error)
{
    std::map<std::string, std::string> out;
    const std::string python = VexaTest::FindProgram("python3");
    if (python.empty()) {
        if (error) *error = "no python3";
        return out;
    }
    VexaTest::RunOptions options;
    options.keepErrors = false;
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {python, VexaTest::SourceDir() + "/data1d/tests/data/tagged_entries.py", path}, options);
    if (!r.Succeeded()) {
        if (error) *error = r.command + ": " + r.output;
        return out;
    }
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        out[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return out;
}

} // namespace d1test
