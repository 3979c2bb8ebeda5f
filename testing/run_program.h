#pragma once
// Runs an outside program (openssl, pdftotext, python3, the program under
// test, ...) without a shell: the arguments reach it as given, whatever
// spaces or quotes they hold. The result carries the exit code and what the
// program wrote, so that a failed assertion can show what the tool said:
//
//     const VexaTest::ProgramResult r = VexaTest::RunProgram({"pdfinfo", file});
//     ASSERT_EQ(r.exitCode, 0) << r;

#include <iosfwd>
#include <string>
#include <vector>

namespace VexaTest {

struct RunOptions
{
    // Written to the program's standard input (which is closed after it).
    std::string input{};
    // Standard error joins the output (the default), or is dropped.
    bool keepErrors = true;
    // Standard output goes to this file instead of into the result.
    std::string outputFile{};
    // Extra "NAME=value" entries of the environment; the rest is this
    // process's.
    std::vector<std::string> environment{};
    // The program is killed after this many seconds (0: no limit).
    int timeoutSeconds = 120;
};

struct ProgramResult
{
    // The exit code; 128 + the signal when a signal ended it, 127 when it
    // could not be started, -1 when it was killed at the time limit.
    int exitCode = -1;
    std::string output;
    // The command as run, for messages.
    std::string command;

    bool Succeeded() const { return exitCode == 0; }
};

// Prints the command, its exit code and its output (for failure messages).
std::ostream& operator<<(std::ostream& out, const ProgramResult& result);

// args[0] is looked up in PATH unless it holds a slash.
ProgramResult RunProgram(const std::vector<std::string>& args, const RunOptions& options = {});

// The full path of a program found in PATH (or the name itself when it holds
// a slash and is executable); empty when there is none.
std::string FindProgram(const std::string& name);
// The system's Python 3 (/usr/bin/python3, which starts at once) when it is
// there, else the first python3 on the PATH; empty without one.
std::string Python3();

// The path of the running test program.
std::string SelfPath();

} // namespace VexaTest
