// Arbitrary bytes opened as a JPEG file through the JPEG plug-in: the
// header, every line (decoding restarts are not needed: lines go in
// order), the properties. Damaged files must end with an error code or
// libjpeg's padding, never a crash or an unbounded allocation.
#include "image/formats/tests/fuzz_plugin_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("jpg", "vmjpg510", "jpg");
    probe.Run(data, size);
    return 0;
}
