// Arbitrary bytes opened as a Duerr DAT+XYZ pair through the DAT plug-in:
// the bytes up to the first NUL are the DAT text, the rest the XYZ pixel
// file beside it (the name the probe gives its DAT file, extension xyz).
// The sections and keys, the size checks against the XYZ header, every
// line and the properties; damaged pairs must end with an error code.
#include "image/formats/tests/fuzz_plugin_probe.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PluginProbe probe("dat", "vmdat510", "dat");
    const char* dir = std::getenv("TMPDIR");
    const std::string xyz = std::string(dir && *dir ? dir : "/tmp") + "/vmdat510_fuzz." +
                            std::to_string(getpid()) + ".xyz";
    const uint8_t* nul = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t text = nul ? size_t(nul - data) : size;
    if (FILE* f = std::fopen(xyz.c_str(), "wb")) {
        if (nul) std::fwrite(nul + 1, 1, size - text - 1, f);
        std::fclose(f);
    }
    probe.Run(data, text);
    std::remove(xyz.c_str());
    return 0;
}
