// Arbitrary bytes opened as a file of the binary tagged format and read as
// the image windows' stored states of an evaluation's study block (the
// parts 710 to 799, one per image document: size, place, zoom, orientation
// and the view's output geometry). Each state read is put back into a view
// as an opened window puts it back, and the view's work centre, which a
// zoom starts from, is taken. Damaged input must end with an error code or
// harmless values: never a crash, an overflow or a read out of bounds.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "image/bitmap/output_view.h"
#include "image/output/window/output_win_data.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Block : XLoadData
{
    std::vector<std::unique_ptr<OutputDocWinData>> parts;
    void Registrate(XLoadList* list, short, void* user) override
    {
        for (short xid = 710; xid < 800; ++xid) {
            parts.push_back(std::make_unique<OutputDocWinData>(nullptr, xid, nullptr));
            list->Registrate(xid, parts.back().get(), user);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("window_data_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is put back
        for (const auto& part : block.parts) {
            if (!part->IsSaved()) continue;
            OutputView view;
            part->Restore(nullptr, nullptr, &view.GetOutput(), &view);
            volatile int32_t x = view.WorkCentre().X();
            (void)x;
        }
    }
    std::remove(path.c_str());
    return 0;
}
