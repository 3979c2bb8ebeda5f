// Arbitrary bytes opened as a file of the binary tagged format and read as a
// module's block of overlays (every kind of the overlay library under its
// tag) and as the records of lane regions of every shape; the loaded lanes
// are then measured and hit-tested. Damaged input must end with an error
// code or harmless values: never a crash, a read out of bounds or an
// allocation the file's size does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region_ex.h"
#include "overlay/lanes/line_overlay.h"
#include "overlay/shapes/axes_overlay.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/select_area.h"
#include "overlay/text/text_overlay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Ties a tag in the file to an overlay kind, and a kind to the object made for it. The two halves
// must agree: tag 3 stands for OVRTYPE_TEXT, for which CreateOverlay makes a TextOverlay. A kind
// added to one half needs its counterpart in the other.
class AllKinds : public ImgOverlayList
{
public:
    AllKinds()
    {
        AddTag(1, OVRTYPE_LINE_LANE);
        AddTag(2, OVRKIND_DISTANCE);
        AddTag(3, OVRTYPE_TEXT);
        AddTag(4, OVRTYPE_LEGEND);
        AddTag(5, OVRTYPE_AXES);
        AddTag(6, OVRTYPE_RECTANGLE_AREA);
        AddTag(7, OVRTYPE_SELECT_AREA);
    }

protected:
    // Makes a fresh overlay of the given kind with fixed start values. A kind without a case gives
    // an empty pointer.
    OverlayPtr CreateOverlay(OvrType type) override
    {
        switch (type) {
        case OVRTYPE_LINE_LANE:
            // The constructor takes a whole lane, so a short fixed one from (0, 0) to (5, 9) is
            // passed.
            return std::make_shared<LineOverlayData>(
                type,
                LineLaneRegion(SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(5, 9), 2, 0, 1),
                nullptr);
        case OVRKIND_DISTANCE:
            return std::make_shared<DistanceOverlay>();
        case OVRTYPE_TEXT:
            return std::make_shared<TextOverlay>();
        case OVRTYPE_LEGEND:
            return std::make_shared<LegendTextOverlay>(short(-1));
        case OVRTYPE_AXES:
            return std::make_shared<AxesOverlay>(DRectangle(0, 0, 10, 10), SV::String(),
                                                 SV::String(), false);
        case OVRTYPE_RECTANGLE_AREA:
            return std::make_shared<RectangleArea>();
        case OVRTYPE_SELECT_AREA:
            return std::make_shared<SelectArea>(type, 0);
        default:
            return OverlayPtr();
        }
    }
};

// Spreads the top-level tags 10 to 15 over its members, so that one input can fill the overlay
// list and all four lane shapes in a single read.
struct Block : XLoadData
{
    AllKinds list;
    LineLaneRegion lane;
    LineLaneRegionEx ex;
    RadialLaneRegion radial;
    AngleLaneRegion angle;

    void Registrate(XLoadList* l, short mode, void*) override
    {
        // The links below pair the object with member functions of ImgOverlayList, hence the
        // pointer to that base.
        ImgOverlayList* overlays = &list;
        l->Registrate(10, XLoadList::RegisterLink(overlays, &ImgOverlayList::RegistrateList));
        l->Registrate(11, XLoadList::RegisterLink(overlays, &ImgOverlayList::RegistrateData));
        RegistrateLineLaneRegion(l, mode, 12, &lane);
        RegistrateLineLaneRegion(l, mode, 13, &ex);
        // Tags 14 and 15 call Read whatever the mode is, so this block serves for loading only.
        l->Registrate(14,
                      XLoadList::LoaderLink([this](XLoader* ld, void* u) { radial.Read(ld, u); }));
        l->Registrate(15,
                      XLoadList::LoaderLink([this](XLoader* ld, void* u) { angle.Read(ld, u); }));
    }
};

void Exercise(LineLaneRegion& lane)
{
    // The length is set up from the loaded geometry before the calls that work along the lane.
    lane.InitLength(nullptr);
    (void)lane.UnionRect();
    // Half the relative length asks for a point midway: a length of 10 gives position 5.
    DPoint p;
    (void)lane.RelToPt(lane.RelLength() / 2.0, p);
    double rel = 0;
    (void)lane.PtToRel(DPoint(3, 4), rel);
    (void)lane.Check(SV::T_POINT<int32_t>(3, 4), SV::T_SIZE<int32_t>(2, 2));
    (void)lane.Distance(SV::T_POINT<int32_t>(3, 4));
}

void Exercise(EllipseLaneRegion& lane)
{
    lane.InitLength(nullptr);
    (void)lane.UnionRect();
    double rel = 0;
    (void)lane.PtToRel(DPoint(3, 4), rel);
    (void)lane.IsNear(SV::T_POINT<int32_t>(3, 4), SV::T_SIZE<int32_t>(2, 2));
}

std::string TempPath()
{
    return FuzzInputPath("overlay_list_fuzz", ".vdx");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first run and kept, so later runs in the process reuse the same file name.
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        // The inner scope destroys the loader, then the block, before the file is removed.
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block);
        for (const OverlayPtr& o : block.list) {
            (void)o->GetBounds(true);
            (void)o->GetExtension();
            (void)o->GetHitDistance(SV::T_POINT<int32_t>(1, 1));
            (void)o->IsHit(SV::T_RECTANGLE<int32_t>(0, 0, 100, 100));
        }
        // The lanes are exercised whatever Read returned; one whose record was absent still has
        // its default state.
        Exercise(block.lane);
        Exercise(block.ex);
        Exercise(block.radial);
        Exercise(block.angle);
    }
    std::remove(path.c_str());
    return 0;
}
