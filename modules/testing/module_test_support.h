#pragma once
// What the tests of the image modules share: the grey test pattern,
// evaluation files written and read as saving and opening do, the format
// list of a test's own plug-ins, and the keys of a document's settings
// group.

#include "base/persist/xerror.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <string>
#include <vector>

class Study;
class XData;

namespace moduletest {

// The grey value of the test images at (x, y).
inline uint16_t Level(int x, int y)
{
    return uint16_t((x * 7 + y * 131) & 0xFFFF);
}

// Writes the evaluation to an evaluation file under the given study, as
// saving does.
XERROR Save(XData& data, const Study& study, const std::string& path);

// Reads an evaluation file into the evaluation.
XERROR Read(XData& data, Study& study, const std::string& path);

// Writes <folder>/VexaImg.ini with the [ImageFormats] lines given
// ("tif=vmtif510.dll\n...") and reads the format list from it.
void InitFormats(const std::string& folder, const std::string& formats);

// Ends every use of the format list, so that the next test reads its own.
void TerminateFormats();

// The keys of one group of a settings file.
std::vector<std::string> Keys(SV::Config& config, const SV::String& group);

} // namespace moduletest
