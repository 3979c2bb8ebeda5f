// Labelled text files as a settings or template reader meets them: every
// value type, nested blocks, register links and path look-ups. Damaged text
// must end with a status, never a crash or a write past a buffer.
#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/text_loader.h"
#include "base/time_stamp.h"
#include "fuzz/fuzz_input.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Values : public TLoadData
{
    bool b = false;
    unsigned char uc[6] = {};
    short sh = 0;
    unsigned short us = 0;
    int32_t lo = 0;
    uint32_t ul = 0;
    float fl = 0;
    double d = 0;
    SV::T_PAIR<short> pair;
    SV::T_PAIR<int32_t> lpair;
    DPair dpair;
    SV::T_RECTANGLE<short> rect;
    SV::T_RECTANGLE<int32_t> lrect;
    DRectangle drect;
    SV::String str;
    SV::Color color;
    SV::Font font;
    TimeStamp stamp;
    UniqueStamp unique;
    char buffer[8] = {};
    char c = 0;

    void Registrate(TLoadList* l, int, void*) override
    {
        l->Registrate("B", &b);
        l->Registrate("UC", uc);
        l->Registrate("SH", &sh);
        l->Registrate("US", &us);
        l->Registrate("LO", &lo);
        l->Registrate("UL", &ul);
        l->Registrate("FL", &fl);
        l->Registrate("D", &d);
        l->Registrate("PAIR", &pair);
        l->Registrate("LPAIR", &lpair);
        l->Registrate("DPAIR", &dpair);
        l->Registrate("RECT", &rect);
        l->Registrate("LRECT", &lrect);
        l->Registrate("DRECT", &drect);
        l->Registrate("STR", &str);
        l->Registrate("COLOR", &color);
        l->Registrate("FONT", &font);
        l->Registrate("STAMP", &stamp);
        l->Registrate("UNIQUE", &unique);
        l->Registrate("BUF", buffer);
        l->RegistrateChar("C", &c);
        // Nested to any depth: the loader's own limit ends a deep file.
        l->Registrate("BLOCK", TLoadList::RegisterLink(
                                   [this](TLoadList* n, int a, void* u) { Registrate(n, a, u); }));
    }
};

std::string TempPath()
{
    return FuzzInputPath("text_loader_fuzz", ".txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Values v;
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Read(&v);
    }
    {
        Values v;
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Extract("BLOCK;BLOCK", &v);
    }
    std::remove(path.c_str());
    return 0;
}
