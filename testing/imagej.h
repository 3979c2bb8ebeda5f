#pragma once
// ImageJ as an outside reference for measurements: a macro run by ImageJ's
// batch mode (the Debian package's ij.jar). Its batch mode builds its menus
// and so needs a display even without windows: it runs under xvfb-run on a
// server number of its own, with a home folder of its own for ImageJ's
// settings. The macro's print() lines come back one a line.
//
//     if (!VexaTest::HaveImageJ()) GTEST_SKIP() << "no ImageJ";
//     const VexaTest::ProgramResult r = VexaTest::RunImageJ(macro, {image});
//     ASSERT_TRUE(r.Succeeded()) << r;

#include "testing/run_program.h"

#include <string>
#include <vector>

namespace VexaTest {

// ImageJ, java and xvfb-run are installed.
bool HaveImageJ();

// The macro text, written to a file of the folder, run with the arguments
// joined by newlines as its argument (getArgument(), split with "\n").
ProgramResult RunImageJ(const std::string& folder, const std::string& macro,
                        const std::vector<std::string>& arguments);

// The lines of the output that begin with the prefix, without it.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix);

} // namespace VexaTest
