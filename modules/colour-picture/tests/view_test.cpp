// The overlaid display: the mixing of one pixel (the worked example and the
// two extremes), the resampled picture against scikit-image's nearest-pixel
// warp, the picture and the mixed view staying on the grey image's pixels
// in every orientation and at several zooms, and which pictures a rebuild
// makes.
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "gui/x_output.h"
#include "image/bitmap/packed_dib.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "platform/sv/color.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace colourpicturetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using LPoint = SV::T_POINT<int32_t>;

// A palette whose entry g is the colour given for every index.
SV::Palette OneColour(const SV::Color& c)
{
    SV::Palette p(256);
    // With one colour in all 256 entries the expected mix does not depend on the level, so levels
    // 7 and 200 in the merge test can share one result. The counter is wider than a byte because
    // it has to reach 256 to end the loop.
    for (uint16_t g = 0; g < 256; ++g)
        p.ChangeColor(g, c);
    return p;
}

// The mixture is the picture's weight out of 256 and the grey colour gets the rest, 256 - mixture;
// the shift by 8 drops the fraction. At 128, red is (25600 + 32640) >> 8 = 227, from 227.5.
TEST(ColourPictureMerge, MixesPictureAndGreyColourByTheMixture)
{
    struct Case
    {
        short mixture;
        SV::Color grey;                 // 16-bit components
        unsigned char red, green, blue; // the picture pixel
        unsigned char r, g, b;          // the result
    };
    // Of a 16-bit grey component the high byte enters the mix: in the fourth row red is (640 +
    // 3456) >> 8 = 16, and the 0x00FF of blue adds nothing, leaving 4928 >> 8 = 19. A mixture of
    // 300 must act as 256; taken as it is, red would be 300 * 9 >> 8 = 10 instead of 9.
    const Case cases[] = {
        // (128 x 200 + 128 x 255) >> 8, (128 x 100) >> 8, (128 x 128) >> 8
        {128, SV::Color(0xFFFF, 0x0000, 0x8000), 200, 100, 0, 227, 50, 64},
        {256, SV::Color(0xFFFF, 0x0000, 0x8000), 200, 100, 0, 200, 100, 0},
        {0, SV::Color(0xFFFF, 0x0000, 0x8000), 200, 100, 0, 255, 0, 128},
        {64, SV::Color(0x1234, 0xABCD, 0x00FF), 10, 250, 77, (64 * 10 + 192 * 0x12) >> 8,
         (64 * 250 + 192 * 0xAB) >> 8, (64 * 77 + 192 * 0) >> 8},
        {300, SV::Color(0, 0, 0), 9, 8, 7, 9, 8, 7}, // kept to the picture's full weight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mixture);
        const MergeRGB merge(c.mixture, OneColour(c.grey));
        // The three ways in: one pixel, a run and a line give the same.
        unsigned char one[3] = {c.blue, c.green, c.red};
        unsigned char run[6] = {c.blue, c.green, c.red, c.blue, c.green, c.red};
        unsigned char line[3] = {c.blue, c.green, c.red};
        const unsigned char levels[2] = {7, 200};
        // Separate from the const object because SetInput and Process change it: it keeps its
        // place in the levels between calls.
        MergeRGB tool(c.mixture, OneColour(c.grey));
        tool.SetInput(levels, levels + 1);
        EXPECT_FALSE(tool.Process(one)) << "the input is used up after one level";
        // The levels are given as begin and end pointers, and a new range is needed once the first
        // is used up. ProcessRun then takes 2 pixels 3 bytes apart and returns how many it mixed.
        tool.SetInput(levels, levels + 2);
        EXPECT_EQ(tool.ProcessRun(run, 2, 3), 2);
        merge.MergeLine(line, levels, 1);
        for (const unsigned char* p :
             {static_cast<const unsigned char*>(one), static_cast<const unsigned char*>(run),
              static_cast<const unsigned char*>(run + 3),
              static_cast<const unsigned char*>(line)}) {
            // Pixels lie in memory as blue, green, red, the reverse of the order in the case
            // table.
            EXPECT_EQ(p[2], c.r);
            EXPECT_EQ(p[1], c.g);
            EXPECT_EQ(p[0], c.b);
        }
    }
}

// Works with images that carry their own coordinates, so that a test can tell from a shown pixel
// which source pixel it came from.
class ColourPictureViewTest : public ColourPictureTest
{
protected:
    // A grey image of width x height 8-bit levels x + width y (every pixel
    // its own level) and a picture of the same size whose red and green
    // give x and y in steps of 8.
    XData* Coded(int width, int height)
    {
        const std::string image = dir / "coded.tif";
        // Levels have to fit into 8 bits, so width * height may be at most 256; 16 x 12 uses 0 to
        // 191. Pixel (5, 2) of that image gets level 5 + 16 * 2 = 37.
        EXPECT_TRUE(
            imagetest::WriteGreyTiff(image, uint32_t(width), uint32_t(height), 8,
                                     [width](int x, int y) { return uint16_t(x + width * y); }));
        const std::string picture = dir / "coded-photo.tif";
        EXPECT_TRUE(WriteColourTiff(picture, uint32_t(width), uint32_t(height), 0.0,
                                    [](int x, int y, uint8_t rgb[3]) {
                                        rgb[0] = uint8_t(8 * x);
                                        rgb[1] = uint8_t(8 * y);
                                        rgb[2] = 99;
                                    }));
        XData* data = OpenImage(image);
        // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The data is returned even after a failed load.
        EXPECT_EQ(LoadPicture(data, picture), XERR_NONE);
        return data;
    }
};

TEST_F(ColourPictureViewTest, PictureAndMixStayOnTheGreyPixelsInEveryOrientation)
{
    // The sides differ, so that an orientation that wrongly swaps width and height is noticed.
    const int W = 16, H = 12;
    XData* data = Coded(W, H);
    DualImageDocData* part = Part(data);
    DualImageViewInterface* view = part->getDualImageViewInterface();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(part->GetDualViewParameter().GetTransformation(), LinXForm())
        << "same size, no resolution: the identity";
    // The display table and the picture's tables, to read the pictures back.
    const TransferLookUp& grey = part->GetTransferLookUp();
    // Inverse of the display table: from a shown palette index back to the level. -1 marks an
    // index that no level uses, and the check in the loop rules out two levels on one index, which
    // could not be told apart.
    std::vector<int> levelOf(256, -1);
    for (int level = 0; level < W * H; ++level) {
        const int index = grey[level];
        ASSERT_EQ(levelOf[size_t(index)], -1) << "the test needs one index per level";
        levelOf[size_t(index)] = level;
    }
    // The picture passes through these tables before it is shown, so the expected colours are
    // table entries and not the raw 8 * x and 8 * y.
    const RGBTransferLookUp& tables = part->GetColorImageData().GetTransferLookUp();
    const SV::Palette palette = part->GetPalette();
    DualViewParameter p = part->GetDualViewParameter();
    p.SetMixture(100);
    part->SetDualViewParameter(p);

    const LRect image(0, 0, W - 1, H - 1);
    // Eight orientations, three zooms and two work areas make 48 combinations. The smaller area is
    // 10 x 8 pixels and starts at (3, 2), so a lost offset shows up as wrong pixels.
    for (short rotOp = 0; rotOp < 8; ++rotOp)
        for (const SV::Fraction zoom : {SV::Fraction(1), SV::Fraction(2), SV::Fraction(3, 2)})
            for (const LRect work : {image, LRect(3, 2, 12, 9)}) {
                SCOPED_TRACE(testing::Message()
                             << "orientation " << rotOp << ", zoom " << zoom.GetNumerator() << "/"
                             << zoom.GetDenominator() << ", work " << work.Left());
                XOutput out(work, rotOp, zoom);
                out.SetFullAreas(image, image);
                const SRect device = out.GetDeviceDataRect();
                // All three are built from the same output, device rectangle and zoom, so equal x
                // and y in them must mean the same source pixel. The unique_ptrs take over the
                // returned pictures.
                std::unique_ptr<PackedDIB> g(view->BuildGreyDIB(out, device, zoom));
                std::unique_ptr<PackedDIB> c(view->BuildPictureDIB(out, device, zoom));
                std::unique_ptr<PackedDIB> m(view->BuildOverlaidDIB(out, device, zoom));
                ASSERT_TRUE(g && c && m);
                ASSERT_EQ(c->getSize(), g->getSize());
                ASSERT_EQ(m->getSize(), g->getSize());
                int wrong = 0, wrongMix = 0;
                for (int32_t y = 0; y < g->Height(); ++y)
                    for (int32_t x = 0; x < g->Width(); ++x) {
                        const unsigned char index = g->getLine(y)[x];
                        const int level = levelOf[index];
                        ASSERT_GE(level, 0);
                        // The grey picture has one byte per pixel, the picture and the mix have
                        // three.
                        const unsigned char* pc = c->getLine(y) + 3 * x;
                        const unsigned char* pm = m->getLine(y) + 3 * x;
                        const int gx = level % W, gy = level / W;
                        if (pc[2] != tables.GetRed()[8 * gx] || pc[1] != tables.GetGreen()[8 * gy])
                            ++wrong;
                        const SV::Color col = palette.GetColor(index);
                        // Computed from the picture pixel actually shown, so a misplaced picture
                        // counts as wrong above but does not spoil this check too. The order is
                        // blue, green, red.
                        const int mixed[3] = {(100 * pc[0] + 156 * (col.GetBlue() >> 8)) >> 8,
                                              (100 * pc[1] + 156 * (col.GetGreen() >> 8)) >> 8,
                                              (100 * pc[2] + 156 * (col.GetRed() >> 8)) >> 8};
                        if (pm[0] != mixed[0] || pm[1] != mixed[1] || pm[2] != mixed[2]) ++wrongMix;
                    }
                EXPECT_EQ(wrong, 0) << "picture pixels off the grey pixel under them";
                EXPECT_EQ(wrongMix, 0) << "mixed pixels other than the blend of both";
            }
}

TEST_F(ColourPictureViewTest, APlacementOfTwoPutsEachGreyPixelOverTwoPicturePixels)
{
    // Regression: the picture sat up to half a grey pixel off its
    // transformation, by an amount that changed with the zoom. Under a
    // placement of 2, grey pixel g lies over picture pixels 2g and 2g + 1:
    // at zoom 2 target pixel i shows picture pixel i, at zoom 4 pixel i / 2,
    // at zoom 1 one of the two, in every orientation.
    const int W = 16, H = 12;
    const std::string image = dir / "small.tif";
    ASSERT_TRUE(
        imagetest::WriteGreyTiff(image, W, H, 8, [](int x, int y) { return uint16_t(x + W * y); }));
    const std::string picture = dir / "double.tif";
    ASSERT_TRUE(WriteColourTiff(picture, 2 * W, 2 * H, 0.0, [](int x, int y, uint8_t rgb[3]) {
        rgb[0] = uint8_t(7 * x);
        rgb[1] = uint8_t(10 * y);
        rgb[2] = 99;
    }));
    XData* data = OpenImage(image);
    ASSERT_EQ(LoadPicture(data, picture), XERR_NONE);
    DualImageDocData* part = Part(data);
    DualImageViewInterface* view = part->getDualImageViewInterface();
    ASSERT_NE(view, nullptr);
    DualViewParameter p = part->GetDualViewParameter();
    // Two rows of three, the last of each being the shift: x' = 2 * x and y' = 2 * y, from grey to
    // picture coordinates.
    p.SetTransformation(LinXForm(2, 0, 0, 0, 2, 0));
    part->SetDualViewParameter(p);
    const TransferLookUp& grey = part->GetTransferLookUp();
    std::vector<int> levelOf(256, -1);
    for (int level = 0; level < W * H; ++level)
        levelOf[size_t(grey[level])] = level;
    const RGBTransferLookUp& tables = part->GetColorImageData().GetTransferLookUp();
    // The picture pixel a shown colour comes from (-1 for none).
    std::vector<int> columnOf(256, -1), lineOf(256, -1);
    // Counting down lets the lowest column win if the table maps several to one value. The lines
    // below are handled the same way.
    for (int x = 2 * W - 1; x >= 0; --x)
        columnOf[size_t(tables.GetRed()[7 * x])] = x;
    for (int y = 2 * H - 1; y >= 0; --y)
        lineOf[size_t(tables.GetGreen()[10 * y])] = y;
    const LRect full(0, 0, W - 1, H - 1);
    for (short rotOp = 0; rotOp < 8; ++rotOp)
        for (int zoom : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << "orientation " << rotOp << ", zoom " << zoom);
            XOutput out(full, rotOp, SV::Fraction(zoom));
            out.SetFullAreas(full, full);
            const SRect device = out.GetDeviceDataRect();
            std::unique_ptr<PackedDIB> g(view->BuildGreyDIB(out, device, SV::Fraction(zoom)));
            std::unique_ptr<PackedDIB> c(view->BuildPictureDIB(out, device, SV::Fraction(zoom)));
            ASSERT_TRUE(g && c);
            // firstOff packs the first bad position as x + 1000 * y, so (12, 7) becomes 7012 and
            // is split again for the message. This needs widths below 1000, which 16 pixels at
            // zoom 4 keep easily.
            int off = 0, firstOff = -1;
            // Per grey pixel, which of its two picture columns and lines show.
            std::vector<int> seen(size_t(W * H), 0);
            for (int32_t y = 0; y < g->Height(); ++y)
                for (int32_t x = 0; x < g->Width(); ++x) {
                    const int level = levelOf[g->getLine(y)[x]];
                    ASSERT_GE(level, 0);
                    const int gx = level % W, gy = level / W;
                    const unsigned char* pc = c->getLine(y) + 3 * x;
                    const int px = columnOf[pc[2]], py = lineOf[pc[1]];
                    if (px / 2 != gx || py / 2 != gy || px < 0 || py < 0) {
                        if (firstOff < 0) firstOff = x + 1000 * y;
                        ++off;
                        continue;
                    }
                    // One bit per picture pixel of the 2 x 2 block: picture pixel (5, 2) has an
                    // odd column and an even line and sets bit 1, value 2. All four together give
                    // 15.
                    seen[size_t(level)] |= 1 << ((px & 1) + 2 * (py & 1));
                }
            EXPECT_EQ(off, 0) << "target pixels over picture pixels of another grey pixel, first "
                              << firstOff % 1000 << ", " << firstOff / 1000;
            // At zoom 1 a grey pixel has one target pixel and cannot show all four.
            if (zoom < 2) continue;
            for (int level = 0; level < W * H; ++level) {
                EXPECT_EQ(seen[size_t(level)], 15)
                    << "grey pixel " << level % W << ", " << level / W
                    << " shows all four picture pixels under it";
            }
        }
}

// The shown pictures are written as BMP files, their geometry as lines of cases.txt and the
// display tables to tables.txt. One Python run then recomputes the pictures with warp and prints a
// line per case, which is read back at the end.
TEST_F(ColourPictureViewTest, ResampledPictureMatchesScikitImageWarp)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 60, 40, 8));
    const std::string picture = WritePicture("photo.tif", 50, 45);
    ASSERT_EQ(LoadPicture(data, picture), XERR_NONE);
    DualImageDocData* part = Part(data);
    DualImageViewInterface* view = part->getDualImageViewInterface();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        const char* name;
        LinXForm transform;
        LRect work;
        SV::Fraction zoom;
    };
    // Turned, sheared and scaled placements, some reaching beyond the
    // picture; zoomed in, out and by a fraction.
    const double a = 0.3, s = 0.87;
    const Case cases[] = {
        {"turned",
         LinXForm(s * std::cos(a), -s * std::sin(a), 7.3, s * std::sin(a), s * std::cos(a), -4.1),
         LRect(0, 0, 59, 39), SV::Fraction(3, 2)},
        {"sheared", LinXForm(0.7137, 0.2291, 3.3719, -0.1093, 1.1311, 2.2077), LRect(5, 4, 44, 33),
         SV::Fraction(2)},
        {"reduced", LinXForm(1.3713, 0.0519, -6.6137, 0.0213, 0.9317, 1.7071), LRect(0, 0, 59, 39),
         SV::Fraction(1, 2)},
    };
    std::string list;
    for (const Case& c : cases) {
        DualViewParameter p = part->GetDualViewParameter();
        p.SetTransformation(c.transform);
        part->SetDualViewParameter(p);
        XOutput out(c.work, 0, c.zoom);
        out.SetFullAreas(LRect(0, 0, 59, 39), LRect(0, 0, 59, 39));
        const SRect device = out.GetDeviceDataRect();
        std::unique_ptr<PackedDIB> dib(view->BuildPictureDIB(out, device, c.zoom));
        ASSERT_TRUE(dib) << c.name;
        const std::string bmp = dir / (std::string(c.name) + ".bmp");
        ASSERT_EQ(dib->WriteToFile(S(bmp), PackedDIB::DIB_FILE_BMP), XERR_NONE);
        // Device pixel i of n shows grey pixel floor(i w / n) when enlarging
        // and ceil((i + 1) w / n) - 1 when shrinking: grey position (pixel g
        // covering [g, g + 1)) L + i w / n, plus (w - 1) / n when shrinking;
        // then the transform, whose picture pixel p covers [p, p + 1) too.
        const double* m = c.transform.GetMatrix();
        std::ostringstream line;
        // 17 significant digits carry a double through text without loss; rounded coefficients
        // could move a position across a pixel border.
        line.precision(17);
        line << bmp << " " << c.work.Left() << " " << c.work.Top() << " " << c.work.GetWidth()
             << " " << c.work.GetHeight() << " " << device.GetWidth() << " " << device.GetHeight();
        for (int i = 0; i < 6; ++i)
            line << " " << m[i];
        list += line.str() + "\n";
    }
    WriteBytes(dir / "cases.txt", list);
    // The picture's three display tables, which the view applies.
    const RGBTransferLookUp& tables = part->GetColorImageData().GetTransferLookUp();
    std::string lut;
    for (const TransferLookUp* t : {&tables.GetRed(), &tables.GetGreen(), &tables.GetBlue()}) {
        // The script indexes the tables with 8-bit picture values, so 256 entries are needed; each
        // table becomes one line of the file.
        ASSERT_EQ(t->GetSize(), 256);
        for (int v = 0; v < 256; ++v)
            lut += std::to_string(int((*t)[v])) + (v < 255 ? " " : "\n");
    }
    WriteBytes(dir / "tables.txt", lut);
    // In the script, dev leads from device to grey position and t on to the picture. The added
    // 1e-6 keeps positions that fall exactly on a pixel border from dropping to the pixel before
    // through rounding. Positions outside the picture are expected to show the tables' entries for
    // 0, so warp's own fill is overwritten there. The count bad takes in pixels that differ in at
    // least one channel.
    const std::string out = imagetest::Python(
        dir,
        "import sys, numpy as np, tifffile\n"
        "from PIL import Image\n"
        "from skimage.transform import warp, AffineTransform\n"
        "pic = tifffile.imread(sys.argv[1])\n"
        "lut = np.loadtxt(sys.argv[3], dtype=np.uint8)\n"
        "pic = np.stack([lut[c][pic[..., c]] for c in range(3)], axis=2)\n"
        "h, w = pic.shape[:2]\n"
        "for line in open(sys.argv[2]):\n"
        "    f = line.split()\n"
        "    L, T, rw, rh, dw, dh = map(float, f[1:7])\n"
        "    m = list(map(float, f[7:13]))\n"
        "    got = np.asarray(Image.open(f[0]).convert('RGB'))\n"
        "    sx, sy = rw / dw, rh / dh\n"
        "    kx = 0 if rw < dw else (rw - 1) / dw\n"
        "    ky = 0 if rh < dh else (rh - 1) / dh\n"
        "    dev = np.array([[sx, 0, L + kx + 1e-6], [0, sy, T + ky + 1e-6], [0, 0, 1]])\n"
        "    t = np.array([[m[0], m[1], m[2]], [m[3], m[4], m[5]], [0, 0, 1]])\n"
        "    corner = t @ dev\n"
        "    # skimage puts pixel centres at whole numbers\n"
        "    full = np.array([[1, 0, -0.5], [0, 1, -0.5], [0, 0, 1]]) @ corner\n"
        "    ref = warp(pic, AffineTransform(matrix=full), output_shape=got.shape[:2], order=0,\n"
        "               mode='constant', cval=0, preserve_range=True).astype(np.uint8)\n"
        "    zero = np.array([lut[0][0], lut[1][0], lut[2][0]], dtype=np.uint8)\n"
        "    jj, ii = np.mgrid[0:got.shape[0], 0:got.shape[1]]\n"
        "    x = corner[0, 0] * ii + corner[0, 1] * jj + corner[0, 2]\n"
        "    y = corner[1, 0] * ii + corner[1, 1] * jj + corner[1, 2]\n"
        "    outside = (x < 0) | (x >= w) | (y < 0) | (y >= h)\n"
        "    ref[outside] = zero\n"
        "    inside = int((~outside).sum())\n"
        "    bad = int((np.abs(got.astype(int) - ref.astype(int)).max(axis=2) > 0).sum())\n"

        "    print(f[0].split('/')[-1], 'inside', inside, 'bad', bad)\n",
        picture + " " + (dir / "cases.txt") + " " + (dir / "tables.txt"));
    for (const Case& c : cases) {
        const std::string key = std::string(c.name) + ".bmp inside ";
        const size_t at = out.find(key);
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream in(out.substr(at + key.size()));
        // bad starts at -1, so output that breaks off before the number fails the check below
        // instead of passing as 0.
        long inside = 0, bad = -1;
        std::string word;
        in >> inside >> word >> bad;
        EXPECT_GT(inside, 100) << c.name << ": the picture is met";
        EXPECT_EQ(bad, 0) << c.name << "\n" << out;
    }
}

TEST_F(ColourPictureViewTest, RebuildMakesThePicturesOfTheViewMode)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 30, 20));
    DualImageDocData* part = Part(data);
    DualImageViewInterface* view = part->getDualImageViewInterface();
    struct Case
    {
        bool picture;
        short mode;
        size_t entries;
        bool overlaid;
    };
    // The order matters: the picture is loaded at the third row and stays, so the rows without one
    // have to come first. Mode 0 gives one overlaid entry either way; modes 1 and 2 give two
    // separate entries once there is a picture.
    const Case cases[] = {
        {false, 0, 1, true}, {false, 1, 1, false}, {true, 1, 2, false},
        {true, 2, 2, false}, {true, 0, 1, true},
    };
    const std::string picture = WritePicture("photo.tif", 30, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.mode);
        if (c.picture && !part->HasColorData()) {
            ASSERT_EQ(LoadPicture(data, picture), XERR_NONE);
        }
        DualViewParameter p = part->GetDualViewParameter();
        p.SetViewMode(c.mode);
        part->SetDualViewParameter(p);
        view->RebuildDIB();
        EXPECT_EQ(view->GetDIBs().size(), c.entries);
        EXPECT_EQ(view->GetDIBs().IsOverlaid(0), c.overlaid);
        part->InvalidateDIB();
        EXPECT_FALSE(view->GetDIBs().HasEntries());
    }
    // Without a picture the mixed view is the grey image's own picture.
    part->SetColorImageData(ColorImageData());
    XOutput out(LRect(0, 0, 29, 19), 0, SV::Fraction(1));
    out.SetFullAreas(LRect(0, 0, 29, 19), LRect(0, 0, 29, 19));
    std::unique_ptr<PackedDIB> mixed(view->BuildOverlaidDIB(out, out.GetDeviceDataRect(), 1));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->GetDIBType(), PackedDIB::DIB_PAL8);
    // Null is the answer when there is nothing to show, here and for the rectangle beside the
    // image below.
    EXPECT_EQ(view->BuildPictureDIB(out, out.GetDeviceDataRect(), 1), nullptr);
    // A device rectangle beside the image shows nothing.
    XOutput beside(LRect(40, 40, 49, 49), 0, SV::Fraction(1));
    beside.SetFullAreas(LRect(0, 0, 29, 19), LRect(0, 0, 29, 19));
    EXPECT_EQ(view->BuildOverlaidDIB(beside, beside.GetDeviceDataRect(), 1), nullptr);
}

} // namespace
} // namespace colourpicturetest
