// Arbitrary bytes opened as a file of the binary tagged format and read into
// an object with every field type, nested objects and lists, owner-coded
// payloads and vectors; then the newest signature block is verified. Damaged
// input must end with an error code: never a crash, a read out of bounds or
// an allocation the file's size does not justify.
#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/vexa_crypto.h"
#include "base/time_stamp.h"
#include "fuzz/fuzz_input.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Inner : XLoadData
{
    short s = 0;
    SV::String text;
    std::vector<int32_t> longs;
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, &s);
        l->Registrate(2, &text);
        l->Registrate(3, &longs);
    }
};

struct Values : XLoadData, SV::LinkHdl
{
    bool b[2] = {};
    char c[4] = {};
    short sh[3] = {};
    int32_t lo[2] = {};
    uint32_t ul = 0;
    double d[2] = {};
    SV::T_PAIR<short> pair;
    SV::T_PAIR<int32_t> lpair;
    DPair dpair;
    SV::T_RECTANGLE<short> rect;
    SV::T_RECTANGLE<int32_t> lrect;
    DRectangle drect;
    SV::String text;
    SV::Font font;
    SV::Palette palette;
    SV::Color colors[2];
    SV::Fraction fraction;
    TimeStamp stamp;
    UniqueStamp unique;
    std::vector<double> dvec;
    std::vector<int32_t> lvec;
    std::vector<short> svec;
    std::vector<DPoint> pvec;
    std::vector<SV::T_POINT<int32_t>> lpvec;
    Inner inner, second;
    Inner listed;
    std::vector<int32_t> raw;

    void Nested(XLoadList* l, short, void*) { l->Registrate(1, &listed); }
    void Raw(XLoader* loader, void*)
    {
        int32_t n = 0;
        if (loader->ReadLongItem(&n, 1) && n >= 0 && uint64_t(n) * 4 <= loader->Available()) {
            raw.resize(size_t(n));
            loader->ReadLongItem(raw.data(), n);
        }
    }
    void Notify(XLoadList* l, short, void*) { (void)l->HasUnrecognized(); }

    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, b, 2);
        l->Registrate(2, c, 4);
        l->Registrate(3, sh, 3);
        l->Registrate(4, lo, 2);
        l->Registrate(5, &ul);
        l->Registrate(6, d, 2);
        l->Registrate(7, &pair);
        l->Registrate(8, &lpair);
        l->Registrate(9, &dpair);
        l->Registrate(10, &rect);
        l->Registrate(11, &lrect);
        l->Registrate(12, &drect);
        l->Registrate(13, &text);
        l->Registrate(14, &font);
        l->Registrate(15, &palette);
        l->Registrate(16, colors, 2);
        l->Registrate(17, &fraction);
        l->Registrate(18, &stamp);
        l->Registrate(19, &unique);
        l->Registrate(20, &dvec);
        l->Registrate(21, &lvec);
        l->Registrate(22, &svec);
        l->Registrate(23, &pvec);
        l->Registrate(24, &lpvec);
        l->Registrate(25, &inner);
        l->Registrate(25, &second);
        l->Registrate(26, XLoadList::RegisterLink(this, &Values::Nested));
        l->Registrate(27, XLoadList::LoaderLink(this, &Values::Raw));
        l->RegistrateNotify(XLoadList::RegisterLink(this, &Values::Notify));
    }
};

// Accepts every signature: the walk over the block is what is exercised.
struct AnyVerifier : MessageVerifier
{
    bool Verify(const SV::String&, const SV::String&) const override { return true; }
};

std::string TempPath()
{
    return FuzzInputPath("binary_loader_fuzz", ".vdx");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Values v;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        if (loader.HasSignature()) loader.Verify(AnyVerifier());
        (void)loader.Read(&v);
    }
    std::remove(path.c_str());
    return 0;
}
