// Arbitrary bytes as an origin ellipse of the measurement list (its points,
// ellipse text, point flags and mode under tags 101 to 104). What was read
// is made safe, then moved, transformed, edited point by point in every
// mode, fitted briefly and written again. Damaged input must end with an
// error code or harmless values: never a crash, a read out of bounds, an
// integer overflow or an allocation the input does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "modules/crystallography/ellipse_fit.h"
#include "modules/crystallography/ellipse_overlay.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Block : XLoadData
{
    EllipseOverlayData ellipse{MEATYPE_ORIGIN_ELLIPSE, DEllipse(), 0};
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(6, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          ellipse.Registrate(p, m, u);
                      }));
    }
};

void Exercise(EllipseOverlayData& e)
{
    (void)e.GetBounds(false);
    for (uint32_t i = 0; i < e.GetEdgeCount(); ++i)
        (void)e.GetEdge(i);
    (void)e.NextEdge(0, SV::T_POINT<int32_t>(1, 0));
    e.MoveTo(SV::T_POINT<int32_t>(100, 100));
    e.MoveBy(SV::T_POINT<int32_t>(-3, 7));
    e.ScaleBy(1.5, 0.5, false, false);
    e.Transform(LinXForm(0, 1, 2, -1, 0, 3));
    std::vector<DPoint> points = e.GetPoints();
    if (points.size() > 12) points.resize(12);
    DEllipse fitted = e.GetEllipse();
    EllipseFitUtil::FitMultiStart(fitted, points, 3, 4, nullptr, nullptr);
    EllipseFitUtil::FitWithAxisPoints(fitted, points);
    // Edits as an editor makes them, in the modes where they stay cheap.
    const auto copy = std::static_pointer_cast<EllipseOverlayData>(e.clone(false));
    if (!copy->IsOnlyPoints()) {
        for (uint32_t i = 0; i < copy->GetEdgeCount() && i < 8; ++i)
            copy->MoveEdgeBy(i, SV::T_POINT<int32_t>(2, -1));
        copy->InsertEdge(copy->GetEdgeCount(), SV::T_POINT<int32_t>(50, 60));
    }
    copy->RemoveEdge(0);
    (void)copy->HasSameData(e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("origin_ellipse_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    Block block;
    {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
    }
    block.ellipse.SetupAfterLoad();
    Exercise(block.ellipse);
    {
        XLoader writer(path.c_str(), XLOAD_SAVE);
        (void)writer.Write(&block);
    }
    std::remove(path.c_str());
    return 0;
}
