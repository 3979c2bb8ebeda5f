// Arbitrary bytes read as a Fuji TEM header (x.tem beside a small x.img)
// through the TEM plug-in: the BAS and microscope lines, the checks, every
// line the header promises, the properties and the PSL table. Damaged
// headers must end with an error code, never a crash or a read outside the
// file or a buffer.
#include "image/formats/tests/fuji_fuzz_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FujiProbe probe("vmtem510", "tem=vmtem510\n", "tem", false);
    probe.Run(data, size);
    return 0;
}
