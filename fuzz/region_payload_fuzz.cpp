// Arbitrary bytes opened as a file of the binary tagged format and read as
// a 2D evaluation's region block: the region shapes (polygon and freehand
// points, auto-contour chain codes among them), the groups in both stored
// forms and the averages. The regions are then bound, grouped, integrated
// into the report, averaged, deleted and updated again. Damaged input must
// end with an error code or harmless values: never a crash, a read out of
// bounds, a freed record used or an allocation the file does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_list.h"
#include "fuzz/fuzz_input.h"
#include "image/lines/image_line_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Block : XLoadData
{
    RegionList list;
    bool groupsRead = false;

    void Registrate(XLoadList* l, short mode, void*) override
    {
        l->Registrate(10, XLoadList::RegisterLink(static_cast<RegOverlayList*>(&list),
                                                  &RegOverlayList::RegistrateList));
        l->Registrate(100, XLoadList::LoaderLink([this, mode](XLoader* x, void*) {
                          if (mode == XLOAD_LOAD) groupsRead = list.GetGroups().Read(x);
                      }));
        l->Registrate(102, XLoadList::LoaderLink([this, mode](XLoader* x, void*) {
                          if (mode == XLOAD_LOAD)
                              groupsRead = list.GetGroups().ReadEx(x);
                          else
                              list.GetGroups().WriteEx(x);
                      }));
        l->Registrate(101, &list.GetAverages());
    }
};

std::string TempPath()
{
    return FuzzInputPath("region_payload_fuzz", ".vdx");
}

void Exercise(RegionList& list)
{
    list.InitData(1);
    for (const OverlayPtr& o : list) {
        auto* r = dynamic_cast<RegionOverlay*>(o.get());
        if (!r) continue;
        ImageLineList lines;
        r->BuildLineList(lines);
        (void)r->CalcPerimeter();
    }
    list.UpdateReport();
    list.ReportSelectAll();
    (void)list.GroupSelectedRegions();
    list.UpdateGroups(false);
    (void)list.UngroupSelectedRegions();
    list.GetGroups().RenumberGroups();
    list.UpdateGroups(true);
    // Half the regions go; every holder must let go of them.
    list.ReportUnselectAll();
    for (size_t i = 0; i < list.size(); i += 2)
        list[i]->StateSet(OVRSTATE_SELECTED, true);
    list.DeleteSelected();
    list.ReportSelectAll();
    list.ReportDeleteSelected();
    list.UpdateGroups(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
        Exercise(block.list);
    }
    std::remove(path.c_str());
    return 0;
}
