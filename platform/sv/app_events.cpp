#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"

#include <cstring>

namespace SV {

bool Application::IsFileArgument(const char* pArg)
{
    // A path may well start with "/" here.
    return pArg && *pArg && *pArg != '-';
}

uint16_t Application::DispatchAppEvents(int argc, char** argv)
{
    String aNames;
    uint16_t nCount = 0;
    for (int i = 1; i < argc && argv; ++i) {
        const char* pArg = argv[i];
        if (!IsFileArgument(pArg)) continue;
        if (nCount) aNames += String("\n");
        // The system's arguments are UTF-8.
        aNames += String::FromUtf8(pArg);
        if (++nCount == UINT16_MAX) break;
    }
    if (nCount) AppEvent(String("Open"), aNames);
    return nCount;
}

} // namespace SV
