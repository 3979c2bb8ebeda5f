// Standard methods files (".std") as the calibration control reads them into
// its module's methods, then writes them back. Damaged text must end with a
// status, never a crash, a misplaced value or an index beyond the lists.
#include "base/persist/text_loader.h"
#include "calibration/cali_std_method.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* what)
{
    return FuzzInputPath("std_methods_fuzz", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath(".std");
    static const std::string out = TempPath(".out");
    if (!WriteFuzzInput(path, data, size)) return 0;
    CaliStdMethodList list;
    list.AddEntry(CaliStdMethod("Quantity", "Quantity"));
    CaliStdMethod fixed("RF Value", "");
    fixed.SetFlags(2);
    list.AddEntry(fixed);
    {
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Read(&list);
    }
    for (const CaliStdMethod& m : list) {
        if (m.GetCurrentIndex() >= m.GetCount()) std::abort();
        for (const CaliStdValueList& l : m)
            if (l.GetCurrentIndex() >= l.GetCount()) std::abort();
    }
    {
        TLoader loader(out.c_str(), TLOADER_WRITE);
        (void)loader.Write(&list);
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
