// The user guide: HTML pages, one per subject, that the Help menu opens in
// the desktop's viewer.
#pragma once

#include <string>
#include <vector>

namespace UserGuide {

// The page (its name without ".html") that tells about what a study or a
// manual of the Help menu is named after: "arrays" for "Vexa ~Array",
// "tlc" for "1D Thin Layer Chromatography", ...; "index" when no page
// tells about it. Mnemonic marks and case do not count.
std::string PageFor(const std::string& name);

// The folders the guide is looked for in, in this order: $VEXA_GUIDE_DIR
// when set, <program folder>/../share/doc/vexa/guide and
// <program folder>/../../share/doc/vexa/guide (the build folder's and the
// installation's layouts), each without "." and "..".
std::vector<std::string> Folders(const std::string& programFolder);

// The file of the page in the first folder that holds it; empty when none
// does.
std::string FindPage(const std::string& programFolder, const std::string& page);

} // namespace UserGuide
