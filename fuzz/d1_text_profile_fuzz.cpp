// Arbitrary bytes read as a text profile of the 1D profile document: lines
// of any length and ending, data lines with missing or malformed fields, no
// empty line, binary noise. The profile becomes a lane of its own; it is
// then exported as delimited text again. Damaged input must end with a lane
// (possibly empty) or an error: never a crash or a read out of bounds.
#include "fuzz/fuzz_input.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "platform/sv/dialog_test_hook.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("d1_text_profile_fuzz", ".txt");
    static const std::string out = FuzzInputPath("d1_text_profile_fuzz", ".out.txt");
    // A refused file is named in a message box: it is answered.
    static const bool answered = [] {
        SV::DialogTestHook::SetMessageAnswerer([](const SV::MessageInfo&) { return SV::RET_OK; });
        return true;
    }();
    (void)answered;
    if (!WriteFuzzInput(path, data, size)) return 0;
    // One document data for every input (its making costs more than a
    // read): its lanes go before each one.
    static LaneDocData part(nullptr, LaneDocData::XID, nullptr);
    part.GetLanes().Clear();
    if (part.Import(SV::String(path.c_str()), 3)) {
        (void)part.GetLanes().SelectAll();
        static const ProfileExportInfo info;
        (void)part.Export(SV::String(out.c_str()), info);
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
