/*
 * Runs an ImageJ macro under a virtual display and picks results out of its printed output.
 * Callers check HaveImageJ first, pass the macro to RunImageJ, and filter the returned text with
 * LinesStartingWith.
 */
#include "testing/imagej.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace VexaTest {

namespace {

const char* const kJar = "/usr/share/java/ij.jar";

} // namespace

bool HaveImageJ()
{
    struct stat st;
    return ::stat(kJar, &st) == 0 && !FindProgram("java").empty() &&
           !FindProgram("xvfb-run").empty();
}

ProgramResult RunImageJ(const std::string& folder, const std::string& macro,
                        const std::vector<std::string>& arguments)
{
    const std::string file = folder + "/check.ijm";
    {
        // The inner block closes the stream, so the whole macro is on disk before ImageJ opens it.
        std::ofstream out(file);
        out << macro;
    }
    std::string argument;
    for (const std::string& a : arguments)
        argument += (argument.empty() ? "" : "\n") + a;
    // A server number of this process's own: parallel tests do not meet.
    const std::string server = std::to_string(200 + int(::getpid() % 600));
    RunOptions options;
    options.environment = {"HOME=" + folder};
    options.timeoutSeconds = 180;
    // Process 1234 starts at server number 200 + 34 = 234; with -a, xvfb-run moves on to a free
    // number if that one is taken.
    return RunProgram({"xvfb-run", "-a", "-n", server, "-s", "-screen 0 320x240x24", "java",
                       "-Xmx512m", "-jar", kJar, "-batch", file, argument},
                      options);
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    // With the prefix "area=", the line "area=12" yields "12"; a prefix found later in a line does
    // not count.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

} // namespace VexaTest
