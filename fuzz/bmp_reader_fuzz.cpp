// Arbitrary bytes opened as a Windows bitmap through the BMP plug-in: the
// headers, the colour table, every line and the properties. Damaged files
// must end with an error code, never a crash or a read outside a buffer.
#include "image/formats/tests/fuzz_plugin_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("bmp", "vmbmp510", "bmp");
    probe.Run(data, size);
    return 0;
}
