// Arbitrary bytes opened as an AVS field header through the FLD plug-in:
// the header lines and entries, the data file named (which lies outside
// the input and is mostly missing), the properties and the calibration.
// Damaged headers must end with an error code, never a crash.
#include "image/formats/tests/fuzz_plugin_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("fld", "vmfdl510", "fld");
    probe.Run(data, size);
    return 0;
}
