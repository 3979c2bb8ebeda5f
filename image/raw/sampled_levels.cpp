/*
 * Turns kept levels into a new bitmap, sending each sample through a byte table line by line.
 */
#include "image/raw/sampled_levels.h"

#include "image/bitmap/packed_dib.h"
#include "image/display/transfer_look_up.h"

#include <new>

PackedDIB* SampledLevels::Map(const SV::Palette& palette, const TransferLookUp& lookUp) const
{
    // The levels are bounded to a table of lookUpSize entries; with a smaller one they could index
    // past its end.
    if (!IsValid() || !lookUp.IsValid() || lookUp.GetSize() != lookUpSize) return nullptr;
    PackedDIB* dib =
        new (std::nothrow) PackedDIB(SV::T_SIZE<short>(short(width), short(height)), palette);
    if (!dib || !dib->isValid()) return dib;
    const unsigned char* lut = lookUp;
    std::vector<unsigned char> buf(static_cast<size_t>(n));
    unsigned char* out = buf.data();
    const int32_t count = n;
    for (int32_t i = 0; i < m; ++i) {
        // Lines never read hold no levels, so their place in the bitmap is left alone.
        if (!have[size_t(i)]) continue;
        const uint16_t* in = levels.data() + size_t(i) * size_t(n);
        const int32_t pos = fromEnd ? m - 1 - i : i;
        if (columns) {
            for (int32_t k = 0; k < count; ++k)
                out[k] = lut[in[k]];
            dib->SetColumn(pos, out, 1);
        } else {
            // Straight into the bitmap's row: the bytes SetLine would copy.
            unsigned char* row = dib->getLine(pos);
            for (int32_t k = 0; k < count; ++k)
                row[k] = lut[in[k]];
        }
    }
    return dib;
}
