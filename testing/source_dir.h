#pragma once
// The source folder, for test fixtures kept beside the tests. Only
// source_dir.cpp is compiled with the folder's path, so that test objects do
// not depend on where the checkout lies and a compiler cache can share them
// between checkouts.

#include <string>

namespace VexaTest {

// The checkout's top folder, without a trailing slash.
const std::string& SourceDir();

} // namespace VexaTest
