#pragma once
// The entries of a file of the binary tagged format as an outside reader
// lists them (data1d/tests/data/tagged_entries.py, written from the
// format's description): path ("701.0/611.2/504.0/102.0") to "type value".
// Empty when no Python 3 runs; `error` then says why.

#include <map>
#include <string>

namespace VexaTest {

std::map<std::string, std::string> TaggedEntries(const std::string& path, std::string* error);

} // namespace VexaTest
