#pragma once
// The synthetic TLC plates of make_tlc_plates.py (beside the tests) and
// the truth it writes with them: records by name, each a list of numbers.

#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tlcworld {

constexpr const char* kPython = "/usr/bin/python3";

// The truth of a synthetic plate: its records by name, each a list of
// numbers.
struct Truth
{
    std::vector<std::pair<std::string, std::vector<double>>> records;
    std::vector<double> First(const std::string& name) const
    {
        for (const auto& r : records)
            if (r.first == name) return r.second;
        return {};
    }
    std::vector<std::vector<double>> All(const std::string& name) const
    {
        std::vector<std::vector<double>> out;
        for (const auto& r : records)
            if (r.first == name) out.push_back(r.second);
        return out;
    }
};

inline Truth ReadTruth(const std::string& file)
{
    Truth truth;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        std::vector<double> values;
        for (double v; words >> v;)
            values.push_back(v);
        truth.records.emplace_back(name, values);
    }
    return truth;
}

// The script that makes the plates, beside the tests.
inline std::string PlateScript()
{
    return VexaTest::SourceDir() + "/modules/tlc-1d/tests/make_tlc_plates.py";
}

// True when the Python with numpy and tifffile that makes the plates runs.
inline bool CanMakePlates()
{
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({kPython, "-c", "import numpy, tifffile"}, {"", false});
    return r.Succeeded();
}

} // namespace tlcworld
