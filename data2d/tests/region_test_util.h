#pragma once
// Helpers of the 2D region library's tests: 16-bit grey raw data made from
// values the test gives (written through the test plug-in and loaded), the
// placing of unit-square shapes, line lists written as runs for Python, and
// round trips of region lists through evaluation files.

#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "image/lines/image_line_list.h"
#include "image/tests/raw_data_fixture.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace regiontest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// A grey image of w x h 16-bit values, row by row.
struct GreyValues
{
    int32_t w = 0, h = 0;
    std::vector<uint16_t> v;
    uint16_t& at(int32_t x, int32_t y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// Repeatable 16-bit values (xorshift).
inline GreyValues RandomImage(int32_t w, int32_t h, uint32_t seed)
{
    GreyValues g{w, h, std::vector<uint16_t>(size_t(w) * size_t(h))};
    uint32_t x = seed ? seed : 1u;
    for (uint16_t& p : g.v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = uint16_t(x >> 16);
    }
    return g;
}

inline GreyValues ConstantImage(int32_t w, int32_t h, uint16_t value)
{
    return GreyValues{w, h, std::vector<uint16_t>(size_t(w) * size_t(h), value)};
}

class RegionRawTest : public imagetest::RawDataTest
{
protected:
    std::shared_ptr<GrayScaleImageRawData> Load(const GreyValues& g,
                                                const std::string& name = "img")
    {
        std::shared_ptr<GrayScaleImageRawData> raw =
            Grey(name + ".raw", Header(g.w, g.h, 16), imagetest::Words(g.v));
        EXPECT_TRUE(raw && raw->IsValid()) << "the test image must load";
        return raw;
    }
};

// Places a unit-square shape on the rectangle (l, t) to (r, b).
inline void Place(LinXOverlayData& shape, const LRect& r)
{
    shape.SetTransformator(LinXForm(double(r.Right() - r.Left()), 0, double(r.Left()), 0,
                                    double(r.Bottom() - r.Top()), double(r.Top())));
    shape.recalcBounds();
}

// The runs as lines "y xs xe".
inline std::string RunsText(const ImageLineList& list)
{
    std::ostringstream s;
    for (const ImageLineSegment& r : list)
        s << r.GetY() << ' ' << r.GetXs() << ' ' << r.GetXe() << '\n';
    return s.str();
}

// A region list stored as the module does: its shapes under tag 10.
inline ovrtest::Holder RegionBlock(RegOverlayList& list)
{
    return ovrtest::Holder([&list](XLoadList* l, short) {
        l->Registrate(10, XLoadList::RegisterLink(&list, &RegOverlayList::RegistrateList));
    });
}

} // namespace regiontest
