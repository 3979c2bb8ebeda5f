#pragma once
// The entries of a file of the binary tagged format as an outside reader
// lists them (data1d/tests/data/tagged_entries.py, written from the format's
// description): one line per entry, its path ("701.0/611.2/504.0/102.0":
// tag.occurrence for every level) and "type value".

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VexaTest {

// The entries in file order, path and "type value". Empty when no Python 3
// runs or the lister fails; `error` then says why. A lister of a test's own
// (one that extends this one) may be given as the script.
std::vector<std::pair<std::string, std::string>>
TaggedEntryList(const std::string& path, std::string* error, const std::string& script = {});

// The same by path.
std::map<std::string, std::string> TaggedEntries(const std::string& path, std::string* error,
                                                 const std::string& script = {});

} // namespace VexaTest
