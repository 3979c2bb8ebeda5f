#pragma once
// Help: the program's help file opened with the desktop's viewer, and
// balloon help (the help texts of controls shown as tool tips while it is
// on).

#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {

constexpr int32_t HELP_CONTENTS = -1;
constexpr int32_t HELP_INDEX = -2;

class Help
{
public:
    static void SetHelpFile(const String& rFile);
    static const String& GetHelpFile();
    // Opens the help file through the shell: the contents (-1), the index
    // (-2) or a topic; the viewer shows the file, a topic cannot be
    // addressed in it. False without a help file or when it cannot be
    // opened.
    static bool Start(int32_t nHelpId = HELP_CONTENTS);

    // While balloon help is off no tool tip shows (the help texts of
    // controls, the tips of tool box buttons) and windows get no balloon
    // help requests; switching it off hides a tip that shows.
    static void EnableBalloonHelp(bool bEnable = true);
    static bool IsBalloonHelpEnabled();
    // Marks a toolkit widget whose tool tip is a help text (for the layer's
    // controls).
    static void ImplMarkBalloon(void* pQWidget);
};

} // namespace SV
