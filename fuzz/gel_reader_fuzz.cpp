// Arbitrary bytes opened as a GEL file through the GEL plug-in: the header,
// the private tags walked in the raw directories, every line, the
// properties and the activity table. Damaged files must end with an error
// code, never a crash or a read outside the file or a buffer.
#include "image/formats/tests/fuzz_plugin_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("gel", "vmgel510", "gel");
    probe.Run(data, size);
    return 0;
}
