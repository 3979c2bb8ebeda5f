/*
 * Runs a Python script on a file and splits the lines it prints into entries and values. The list
 * keeps the printed order and repeats; the map is built from the list. A failure gives an empty
 * result and sets the error text if a pointer was passed.
 */
#include "testing/tagged_entries.h"

#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <sstream>

namespace VexaTest {

std::vector<std::pair<std::string, std::string>>
TaggedEntryList(const std::string& path, std::string* error, const std::string& script)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string python = Python3();
    if (python.empty()) {
        if (error) *error = "no python3";
        return out;
    }
    RunOptions options;
    // Keeps warnings from being parsed as entries.
    options.keepErrors = false;
    const ProgramResult r = RunProgram(
        {python, script.empty() ? SourceDir() + "/data1d/tests/data/tagged_entries.py" : script,
         path},
        options);
    if (!r.Succeeded()) {
        if (error) *error = r.command + ": " + r.output;
        return out;
    }
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first blank splits: "a b c" gives "a" and "b c".
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        out.emplace_back(line.substr(0, blank), line.substr(blank + 1));
    }
    return out;
}

std::map<std::string, std::string> TaggedEntries(const std::string& path, std::string* error,
                                                 const std::string& script)
{
    std::map<std::string, std::string> out;
    // For a repeated entry the last value wins.
    for (auto& [entry, value] : TaggedEntryList(path, error, script))
        out[entry] = value;
    return out;
}

} // namespace VexaTest
