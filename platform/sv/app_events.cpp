#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"

#include <cstring>

namespace SV {

uint16_t Application::DispatchAppEvents(int argc, char** argv)
{
    String aNames;
    uint16_t nCount = 0;
    for (int i = 1; i < argc && argv; ++i) {
        const char* pArg = argv[i];
        // Switches (and empty arguments) are no files; a path may well
        // start with "/" here.
        if (!pArg || !*pArg || *pArg == '-') continue;
        if (nCount) aNames += String("\n");
        // The system's arguments are UTF-8.
        aNames += String::FromUtf8(pArg);
        if (++nCount == UINT16_MAX) break;
    }
    if (nCount) AppEvent(String("Open"), aNames);
    return nCount;
}

} // namespace SV
