/*
 * Keeps one process-wide list of bands, at most one per surface, which Select and Forget change
 * and Meets and Find search by the surface's address. The address is only compared, so a dead
 * surface needs Forget before another reuses it.
 */
#include "platform/sv/surface_bands.h"

#include <algorithm>
#include <vector>

namespace SV::SurfaceBands {

namespace {

struct Band
{
    const QPaintDevice* surface;
    int top;
    int rows;
};

// Few surfaces have bands at once; all drawing runs on the GUI thread.
std::vector<Band>& Bands()
{
    static std::vector<Band> bands;
    return bands;
}

} // namespace

void Select(const QPaintDevice* surface, int top, int rows)
{
    Forget(surface);
    Bands().push_back({surface, top, rows});
}

void Forget(const QPaintDevice* surface)
{
    std::vector<Band>& bands = Bands();
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [surface](const Band& b) { return b.surface == surface; }),
                bands.end());
}

bool Meets(const QPaintDevice* surface, int top, int bottom)
{
    // With top 100 and 50 rows, an operation ending at row 100 meets the band; one starting at 150
    // does not.
    for (const Band& b : Bands())
        if (b.surface == surface) return bottom >= b.top && top < b.top + b.rows;
    return true;
}

bool Find(const QPaintDevice* surface, int& top, int& rows)
{
    for (const Band& b : Bands())
        if (b.surface == surface) {
            top = b.top;
            rows = b.rows;
            return true;
        }
    return false;
}

} // namespace SV::SurfaceBands
