// Arbitrary bytes as the coordinate part of an evaluation (block 90: the
// transformation in its binary form) or, beginning with "[", as the
// settings of the coordinate axes ("CoordTrafo", the painter's size and
// the axes overlay's keys). Whatever was read converts points both ways,
// answers the conversion service and places the axes square through its
// inverse. Damaged input must end with an error code or harmless values:
// never a crash, a read out of bounds or an integer overflow.
#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/crystallography/coord_trafo_ext.h"
#include "overlay/shapes/axes_overlay.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class FuzzApp : public XApp
{
public:
    void Main(int, char**) override {}
    bool QueryCloseData(XData*) override { return true; }
    bool SearchImageData(XDocument*, SV::String&, SV::String&, const SV::String&,
                         const SV::String&) override
    {
        return false;
    }
};

struct Block : XLoadData
{
    explicit Block(XData* data) : coord(nullptr, CoordTrafoDocData::XID, data) {}
    CoordTrafoDocData coord;
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(90, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          coord.Registrate(p, m, u);
                      }));
    }
};

void Exercise(CoordTrafoDocData& coord, CoordTrafoPainter& painter)
{
    DPoint p(123.5, -45.25);
    (void)coord.ReceiveMessage(0, 4001, reinterpret_cast<XParam>(&p), nullptr);
    (void)coord.ReceiveMessage(0, 4002, reinterpret_cast<XParam>(&p), nullptr);
    std::vector<DPoint> points = {DPoint(0, 0), DPoint(1e4, -1e4), p};
    (void)coord.ReceiveCommand(4003, reinterpret_cast<XParam>(&points), nullptr);
    (void)coord.ReceiveCommand(4004, reinterpret_cast<XParam>(&points), nullptr);
    (void)coord.GetTrafo().GetParam();
    // The axes square as the painter places it over the image.
    AxesOverlay* axes = painter.GetAxesOverlay();
    axes->SetTransformator(LinXForm());
    std::unique_ptr<RTransformation> inverse(coord.GetTrafo().Clone());
    inverse->Invert();
    axes->Transform(*inverse);
    (void)axes->GetBounds(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("coord_trafo_fuzz", ".vdx");
    static FuzzApp app;
    if (!WriteFuzzInput(path, data, size)) return 0;
    XData evaluation;
    Block block(&evaluation);
    CoordTrafoPainter painter;
    if (size == 0 || data[0] != '[') {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
    } else {
        app.SetPreferencesName(SV::String(path.c_str()));
        static CoordTrafoExt ext(DynamicLibrary(), "vxcry510fuzz", "Coord Trafo Ext");
        (void)block.coord.ReadConfig(&ext);
        painter.ReadConfig(&ext);
    }
    Exercise(block.coord, painter);
    std::remove(path.c_str());
    return 0;
}
