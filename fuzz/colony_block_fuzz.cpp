// Arbitrary bytes opened as a file of the binary tagged format and read as
// the colony part of an evaluation: the search area (circular and
// rectangular dishes with their dividers, micro titer plates with their
// wells), the segments with their areas and colonies, the background
// regions and the colony settings. The segments are then made anew from
// the area, measured out, listed in the table and sorted. Damaged input
// must end with an error code or harmless values: never a crash, a read
// out of bounds or an allocation the file does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "image/lines/image_line_list.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_report_interface.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Block : XLoadData
{
    ColonyDocData colonies{nullptr, ColonyDocData::XID, nullptr};
    void Registrate(XLoadList* l, short mode, void* user) override
    {
        l->Registrate(44, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          colonies.Registrate(p, m, u);
                      }));
        (void)mode;
        (void)user;
    }
};

// Work on a segment's pixels only for areas of a plate's size: a damaged
// transform may place a dish of any size.
bool Small(const XOverlayData* o)
{
    if (!o) return false;
    const SV::T_RECTANGLE<int32_t> r = o->GetBounds(false);
    return !r.IsEmpty() && int64_t(r.Right()) - r.Left() < 2048 &&
           int64_t(r.Bottom()) - r.Top() < 2048;
}

void Exercise(ColonyDocData& c)
{
    (void)c.HasData();
    SegmentList& segments = c.GetSearchArea().GetSegments();
    for (size_t i = 0; i < segments.size() && i < 100; ++i)
        if (Small(segments[i].GetArea().get())) (void)segments.OwnPixels(i).GetArea();
    c.RefreshTable();
    (void)c.SortBy(ColonyReportInterface::COL_AREA, 0, -1);
    c.Update(ColonyDocData::UPDATE_COLONIES);
    const OverlayPtr area = c.GetSearchArea().GetAreaOverlay();
    if (Small(area.get())) {
        c.RebuildSegments(area);
        for (size_t i = 0; i < segments.size() && i < 100; ++i)
            (void)segments.OwnPixels(i).GetArea();
        c.RefreshTable();
    }
    (void)c.SegmentAt(DPoint(10, 10));
    c.UnselectSearchArea();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("colony_block_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
        XData evaluation;
        block.colonies.InitData(evaluation, INITDATA_LOADED);
        if (block.colonies.GetSearchParam().GetSensitivity() < 1) __builtin_trap();
        Exercise(block.colonies);
    }
    std::remove(path.c_str());
    return 0;
}
