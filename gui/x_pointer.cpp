#include "gui/x_pointer.h"

#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<SV::Pointer[]> g_pointers;

constexpr uint16_t kIds[XPOINTER_COUNT] = {
    1006, 1007, 1008, 1000, 1001, 1009, 1010, 1011, 1012, 1013, 1017, 1002, 1003, 1004, 1005,
    1014, 1015, 1016, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028};

// A pointer from its picture record; the arrow when the record is missing.
SV::Pointer LoadPointer(const SV::ResMgr& mgr, uint16_t id)
{
    const SV::ResEntry* entry = mgr.IsValid() ? mgr.Find(SV::RSC_POINTER, id) : nullptr;
    SV::ResImage image;
    if (!entry || !SV::ResFile::MakeImage(*entry, image)) return SV::Pointer();
    std::vector<std::string> rows(size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        rows[y].resize(size_t(image.width), '.');
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t argb = image.argb[size_t(y) * image.width + x];
            if ((argb >> 24) == 0) continue;
            rows[y][x] = (argb & 0xFFFFFF) == 0xFFFFFF ? 'o' : '#';
        }
    }
    std::vector<const char*> ptrs;
    for (const std::string& r : rows)
        ptrs.push_back(r.c_str());
    return SV::Pointer(ptrs.data(), uint16_t(ptrs.size()),
                       SV::T_POINT<short>(short(image.hotX), short(image.hotY)));
}

} // namespace

void XPointer::Init()
{
    if (!g_pointers) g_pointers = std::make_unique<SV::Pointer[]>(XPOINTER_COUNT);
    SV::ResMgr mgr("kvsvx510");
    for (int i = 0; i < XPOINTER_COUNT; ++i)
        g_pointers[i] = LoadPointer(mgr, kIds[i]);
}

void XPointer::Terminate()
{
    g_pointers.reset();
}

const SV::Pointer& XPointer::GetPointer(XPOINTER pointer)
{
    return g_pointers[pointer];
}

uint16_t XPointer::GetResourceId(XPOINTER pointer)
{
    return kIds[pointer];
}
