#pragma once
// Synthetic gels and plates for the finders' tests: numpy draws lanes of
// Gaussian bands (straight, slanted or smiling) on a noisy, uneven
// background from a seed, tifffile writes them as 8- or 16-bit TIFF
// files, and the image library reads them back through the TIFF plug-in
// into a grey image shown at zoom 1 with a linear display curve. The
// script prints where it drew the lanes.

#include "base/persist/tests/persist_test_util.h"
#include "gui/x_output.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace findtest {

// argv[1]: a JSON file holding a list of [gel, TIFF file] pairs. Prints
// "gel <index>" before each gel's lanes and one line per lane: "lane
// <centre across at the middle row> <empty 0/1>". Lanes are drawn along y;
// "transpose" lays them along x (the centres are then y).
//   width, height, bits, seed, noise: the image and its noise (sigma);
//   background: [offset, per column, per row, ripple amplitude];
//   smile: band rows move down by smile * (x - middle)^2 / width;
//   lanes: [{x, slope (dx per row), bend (dx per row squared, from the
//   middle row), width, edge (softness of its sides, 1.2 pixels by default),
//   or sigma (a Gaussian across it instead, as the spots of a plate),
//   bands: [[row, sigma, height]]}].
inline const char* GelScript()
{
    return R"(
import json, sys, numpy, tifffile
def gel(g, file):
  w, h = g['width'], g['height']
  rng = numpy.random.default_rng(g.get('seed', 1))
  y, x = numpy.mgrid[0:h, 0:w].astype(float)
  b = g.get('background', [20, 0, 0, 0])
  img = b[0] + b[1] * x + b[2] * y + b[3] * numpy.sin(x / 37.0) * numpy.cos(y / 53.0)
  mid = (w - 1) / 2.0
  for lane in g['lanes']:
      dy = y - (h - 1) / 2.0
      centre = lane['x'] + lane.get('slope', 0.0) * dy + lane.get('bend', 0.0) * dy * dy
      edge = lane.get('edge', 1.2)
      if 'sigma' in lane:
          across = numpy.exp(-0.5 * ((x - centre) / lane['sigma']) ** 2)
      else:
          across = 1.0 / (1.0 + numpy.exp((numpy.abs(x - centre) - lane['width'] / 2.0) / edge))
      along = numpy.zeros_like(img)
      shift = g.get('smile', 0.0) * (lane['x'] - mid) ** 2 / w
      for row, sigma, height in lane['bands']:
          along += height * numpy.exp(-0.5 * ((y - row - shift) / sigma) ** 2)
      img += across * along
  img += rng.normal(0.0, g.get('noise', 0.0), img.shape)
  top = 255 if g['bits'] == 8 else 65535
  img = numpy.clip(numpy.rint(img), 0, top).astype(numpy.uint8 if g['bits'] == 8 else numpy.uint16)
  if g.get('transpose'):
      img = numpy.ascontiguousarray(img.T)
  tifffile.imwrite(file, img)
  for lane in g['lanes']:
      print('lane', lane['x'], 1 if not lane['bands'] else 0)
for k, (g, file) in enumerate(json.load(open(sys.argv[1]))):
    print('gel', k)
    gel(g, file)
)";
}

class GelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        WriteBytes(dir / "VexaImg.ini", "[ImageFormats]\ntif=vmtif510.dll\n");
        ImageFormatList::InitFormats(SV::String(std::string_view(dir / "VexaImg.ini")));
    }
    void TearDown() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    // Runs the script with the arguments; the test fails when it does.
    std::string Python(const char* script, const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {"/usr/bin/python3", "-c", script};
        all.insert(all.end(), args.begin(), args.end());
        const VexaTest::ProgramResult r = VexaTest::RunProgram(all);
        EXPECT_TRUE(r.Succeeded()) << r;
        return r.output;
    }

    // The lanes' centres (and whether each was drawn empty) of a gel.
    struct Truth
    {
        std::vector<double> centres;
        std::vector<bool> empty;
    };
    // Writes the gels (JSON, file) in one run of the script.
    std::vector<Truth> MakeGels(const std::vector<std::pair<std::string, std::string>>& gels)
    {
        std::string list = "[";
        for (size_t i = 0; i < gels.size(); ++i)
            list += (i ? ", [" : "[") + gels[i].first + ", \"" + gels[i].second + "\"]";
        list += "]";
        const std::string listFile = dir / "gels.json";
        WriteBytes(listFile, list);
        std::vector<Truth> truths;
        std::istringstream out(Python(GelScript(), {listFile}));
        std::string word;
        while (out >> word) {
            if (word == "gel") {
                int k = 0;
                out >> k;
                truths.emplace_back();
            } else if (word == "lane" && !truths.empty()) {
                double c = 0;
                int e = 0;
                out >> c >> e;
                truths.back().centres.push_back(c);
                truths.back().empty.push_back(e != 0);
            }
        }
        EXPECT_EQ(truths.size(), gels.size());
        truths.resize(gels.size());
        return truths;
    }
    Truth MakeGel(const std::string& json, const std::string& file)
    {
        return MakeGels({{json, file}}).front();
    }

    // The image of the file at zoom 1 (one raw pixel per display pixel,
    // not turned) with a linear display curve over the full range.
    std::unique_ptr<GrayScaleImage> Load(const std::string& file, short rotOp = 0)
    {
        auto image = std::make_unique<GrayScaleImage>();
        const XERROR e =
            image->LoadImage(SV::String(std::string_view(file)), SV::String(""), false);
        EXPECT_EQ(e, XERR_NONE) << file;
        if (e != XERR_NONE) return nullptr;
        ImageDisplayData display = image->GetDisplayData();
        display.SetGamma(1.0);
        display.SetFullRange();
        image->SetDisplayData(display);
        const auto raw = image->GetImageRawData();
        const SV::T_RECTANGLE<int32_t> all(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
        image->GetOutput() = XOutput(all, rotOp, SV::Fraction(1));
        image->SetZoomScale(SV::Fraction(1));
        return image;
    }

    TempDir dir;
};

// The across coordinate of a lane's centre line at a coordinate along it
// (x at a row for lanes along y, y at a column for lanes along x), between
// its nodes; the nearest end beyond them.
inline double AcrossAt(const LineLaneRegion& region, double along, bool horizontal)
{
    std::vector<std::pair<double, double>> p;
    for (size_t i = 0; i < region.size(); ++i)
        p.emplace_back(horizontal ? region.X(i) : region.Y(i),
                       horizontal ? region.Y(i) : region.X(i));
    std::sort(p.begin(), p.end());
    if (p.empty()) return 0;
    if (along <= p.front().first) return p.front().second;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (along <= p[i + 1].first) {
            const double f = (along - p[i].first) / std::max(1e-9, p[i + 1].first - p[i].first);
            return p[i].second + f * (p[i + 1].second - p[i].second);
        }
    return p.back().second;
}

} // namespace findtest
