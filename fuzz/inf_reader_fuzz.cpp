// Arbitrary bytes read as a Fuji INF header (x.inf beside a small x.img)
// and as the records of a Mac companion file ("._x") through the Fuji
// plug-in: the header kinds, the "more info" block, every line the header
// promises, the properties, the activity tables and the display curve.
// Damaged headers must end with an error code, never a crash or a read
// outside the file or a buffer.
#include "image/formats/tests/fuji_fuzz_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FujiProbe probe("vminf510", "inf=vminf510\nFujiMac=vminf510\n", "inf", true);
    probe.Run(data, size);
    return 0;
}
