/*
 * Keeps the shared mouse pointers in one array indexed by XPOINTER, filled by Init from resources
 * and freed by Terminate.
 */
#include "gui/x_pointer.h"

#include "platform/sv/res_mgr.h"

#include <memory>

namespace {

std::unique_ptr<SV::Pointer[]> g_pointers;

// The order must follow XPOINTER: XPOINTER_H_SPLIT is 3, and entry 3 is 1000.
constexpr uint16_t kIds[XPOINTER_COUNT] = {
    1006, 1007, 1008, 1000, 1001, 1009, 1010, 1011, 1012, 1013, 1017, 1002, 1003, 1004, 1005,
    1014, 1015, 1016, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028};

} // namespace

void XPointer::Init()
{
    if (!g_pointers) g_pointers = std::make_unique<SV::Pointer[]>(XPOINTER_COUNT);
    SV::ResMgr mgr("kvsvx510");
    for (int i = 0; i < XPOINTER_COUNT; ++i)
        g_pointers[i] = SV::Pointer(SV::ResId(kIds[i], &mgr));
}

void XPointer::Terminate()
{
    g_pointers.reset();
}

const SV::Pointer& XPointer::GetPointer(XPOINTER pointer)
{
    return g_pointers[pointer];
}

// Reads only the constant table, so it works without Init.
uint16_t XPointer::GetResourceId(XPOINTER pointer)
{
    return kIds[pointer];
}
