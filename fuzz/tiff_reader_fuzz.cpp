// Arbitrary bytes opened as a TIFF file through the TIFF plug-in: every
// directory, every line of every image, the properties and the activity
// table. Damaged files must end with an error code, never a crash, a read
// past a buffer or an unbounded allocation.
#include "image/formats/tests/fuzz_plugin_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("tif", "vmtif510", "tif");
    probe.Run(data, size);
    return 0;
}
