#pragma once
// What the tests of the image modules share: the grey test pattern,
// evaluation files written and read as saving and opening do, the format
// list of a test's own plug-ins, the keys of a document's settings group
// and the items of a popup menu a window shows.

#include "base/persist/xerror.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Study;
namespace SV {
class Window;
} // namespace SV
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

// Runs open (a right click, say) and waits up to three seconds for the
// popup menu it shows, whose item ids (0 for a separator) go to ids before
// it is closed unchosen; the number of menus shown.
int NextPopupMenu(const std::function<void()>& open, std::vector<uint16_t>& ids);
// The same for a right click (press and release) at a window point.
int RightClickMenu(SV::Window& window, const SV::T_POINT<short>& at, std::vector<uint16_t>& ids);

// The texts of the message boxes shown while it lives, each answered OK.
class MessageLog
{
public:
    MessageLog()
    {
        m_answers.OnMessage([this](const SV::MessageInfo& m) {
            texts.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
    }

    std::vector<std::string> texts;

private:
    SV::DialogTestHook::Answers m_answers;
};

} // namespace moduletest
