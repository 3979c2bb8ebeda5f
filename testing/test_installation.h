#pragma once
// Installations of the program for one test. A program started from the
// build folder takes the build's config/ folder for its installation's
// configuration, which a program started there by hand also reads and may
// write (a user registration); a test's program runs in an installation of
// the test's own instead, whose configuration is a copy of what the build
// ships, so that a test behaves the same whoever runs it and however.
//
//     <root>/bin      the build's program folder (a link to it, or a folder
//                     of links with the program's own file, see below)
//     <root>/share    a link to the build's share/ (guide, examples)
//     <root>/config/  a copy of the configuration files the build ships

#include <string>

namespace VexaTest {

// Makes an installation at root. With ownProgram set, bin/ is a folder of
// its own in which that program is a file of the installation (a hard link
// to the build's, or a copy), its libraries and modules links, so that the
// program started there finds this installation through its own file;
// otherwise bin/ links to the build's folder (for code that runs inside the
// test program and is told its program file). Returns the program file in
// bin/ (ownProgram, or the test program's own name); stops the test program
// when the installation cannot be made.
std::string MakeInstallation(const std::string& root, const std::string& ownProgram = {});

// The program `name` (vexa510) of the build in an installation of the
// running test's own (<test folder>/installed-<name>), made at the first
// call in a test; the file to start.
std::string InstalledProgram(const std::string& name);

} // namespace VexaTest
