// The composition of an exported bitmap in bands of rows: a picture with
// frame and overlays that cross the band borders (thin, wide and dashed
// lines of many slopes, ellipses, hatched and filled shapes, arcs, text, an
// XOR stroke, a clip) comes out pixel for pixel as the composition on one
// device of the whole size gives it, as Pillow reads both files; the band
// device never holds more than a band; pictures that are to be stretched
// or of other kinds, and exports without a palette, agree as well.
#include "image/bitmap/packed_dib.h"
#include "image/output/export/dib_export_command.h"
#include "image/output/tests/output_test_util.h"
#include "image/tests/image_test_util.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace outtest;

namespace {

using LSize = SV::T_SIZE<int32_t>;

SV::Color Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return SV::Color::FromRGB8(r, g, b);
}

// 200 grey levels and the overlay colours, as a grey image's export
// palette with overlays has them.
SV::Palette ExportPalette()
{
    // 200 greys and 8 overlay colours. The greys run over the whole range: entry 0 is 0, entry 100
    // is 100 * 255 / 199 = 128 and entry 199 is 255.
    SV::Palette p(208);
    for (uint16_t i = 0; i < 200; ++i)
        p.ChangeColor(i,
                      Rgb(uint8_t(i * 255 / 199), uint8_t(i * 255 / 199), uint8_t(i * 255 / 199)));
    const SV::Color extra[8] = {Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
                                Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255),
                                Rgb(128, 0, 0),   Rgb(0, 0, 128)};
    for (uint16_t i = 0; i < 8; ++i)
        p.ChangeColor(uint16_t(200 + i), extra[i]);
    return p;
}

// One picture with its export settings, which a test composes once in one piece and once in bands.
struct Case
{
    const char* name;
    int32_t width, height; // the picture on the device
    short margin;          // round the picture (overlays outside it)
    bool stretched;        // the picture at half size, to be stretched
    PackedDIB::DIBType kind;
    bool palette; // an 8-bit export with the palette, else 24 bits
};

// Draws the same picture and overlays whichever way it composes.
class BandCreator : public DIBExportCreator
{
public:
    BandCreator(const Case& c, bool bands) : m_case(c), m_bands(bands) {}

    bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) override
    {
        parameter.SetDpi(300); // pens of 2 pixels
        parameter.SetWithOverlays(true);
        parameter.SetGradBars(false);
        const short m = m_case.margin;
        // The margin counts on both sides, so a picture 300 wide with a margin of 20 exports 340
        // wide. The corners of the rectangles below are inclusive: the picture then covers columns
        // 20 to 319 of the device.
        command->SetExportSize(LSize(m_case.width + 2 * m, m_case.height + 2 * m));
        command->SetExportRawRect(
            SV::T_RECTANGLE<int32_t>(0, 0, m_case.width - 1, m_case.height - 1));
        command->SetExportDevRect(
            SRect(m, m, short(m + m_case.width - 1), short(m + m_case.height - 1)));
        return m_case.palette ? command->CreateOutputDevice(ExportPalette())
                              : command->CreateOutputDevice();
    }
    PackedDIB* CreateImageDIB(const DIBExportParameter&, DIBExportCommand*) override
    {
        // Only the bitmap is halved. The device rectangle set in SetupExport keeps the full size,
        // and this difference is what calls for stretching.
        const int32_t w = m_case.stretched ? m_case.width / 2 : m_case.width;
        const int32_t h = m_case.stretched ? m_case.height / 2 : m_case.height;
        // The picture's kind is chosen apart from the export's palette, so a 24-bit picture can
        // also go into a palette export.
        PackedDIB* dib = m_case.kind == PackedDIB::DIB_PAL8
                             ? new PackedDIB(LSize(w, h), ExportPalette())
                             : new PackedDIB(LSize(w, h), PackedDIB::DIB_RGB24);
        const int bytes = dib->BytesPerPixel();
        for (int32_t y = 0; y < h; ++y) {
            unsigned char* line = dib->getLine(y);
            // Neighbouring rows differ, so a row put in the wrong place shows up in the
            // comparison. The 8-bit values stay below 200 and so use only the greys, never an
            // overlay colour. In 24 bits the pixel at x = 10, y = 20 gets the bytes 70, 60 and 50.
            for (int32_t x = 0; x < w; ++x)
                for (int b = 0; b < bytes; ++b)
                    line[x * bytes + b] = uint8_t(bytes == 1 ? (x + 3 * y) % 200
                                                             : (x * (b + 1) + y * (3 - b)) & 0xFF);
        }
        return dib;
    }
    // When composing in bands this runs once for each band, and it issues the same calls every
    // time. The coordinates come from the export's size, not from the band, so it is up to the
    // device to keep only the rows of the current band.
    bool PaintExportOverlays(const DIBExportParameter&, DIBExportCommand* command) override
    {
        SV::OutputDevice* d = command->GetOutputDevice();
        if (!d) return false;
        ++calls;
        height = d->GetOutputSizePixel().Height();
        // Stays 0 if the device is not a virtual one.
        if (auto* v = dynamic_cast<SV::VirtualDevice*>(d)) bandRows = v->GetBandRows();
        const short w = short(command->GetExportSize().Width());
        const short h = short(command->GetExportSize().Height());
        // Takes percentages of the export's size: at a width of 340, fx = 50 gives x = 170. A
        // value of 100 lies one pixel past the last column or row.
        auto at = [&](int fx, int fy) { return SPoint(short(w * fx / 100), short(h * fy / 100)); };
        // Thin and wide lines of many slopes across the whole height.
        for (int i = 0; i < 12; ++i) {
            // The widths cycle through 0, 1 and 2. The steep lines lean right up to i = 6 and left
            // from i = 7; the flat ones turn from falling to rising, with i = 4 exactly level.
            d->ChangePen(SV::Pen(Rgb(255, 0, 0), uint16_t(i % 3), SV::PEN_SOLID));
            d->DrawLine(at(3 + 8 * i, 1), at(97 - 7 * i, 99));
            d->DrawLine(at(1, 5 + 7 * i), at(99, 9 + 6 * i));
        }
        // Dashes and dots depend on how far along the line a pixel lies, so a pattern that started
        // afresh at a band border would show as a difference.
        d->ChangePen(SV::Pen(Rgb(0, 0, 255), 1, SV::PEN_DASH));
        d->DrawLine(at(10, 2), at(60, 98));
        d->ChangePen(SV::Pen(Rgb(0, 0, 255), 0, SV::PEN_DOT));
        d->DrawLine(at(90, 3), at(20, 97));
        d->ChangePen(SV::Pen(Rgb(0, 255, 0), 2, SV::PEN_SOLID));
        d->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        d->DrawEllipse(SRect(at(5, 10), at(70, 90)));
        // A hatch has to continue across the border in the same way, whichever band its rows
        // belong to.
        d->ChangeFillInBrush(SV::Brush(Rgb(255, 255, 0), SV::BRUSH_DIAGCROSS));
        d->DrawEllipse(SRect(at(40, 20), at(95, 75)));
        d->ChangeFillInBrush(SV::Brush(Rgb(0, 255, 255), SV::BRUSH_SOLID));
        d->DrawRect(SRect(at(20, 30), at(45, 60)), 12, 12);
        d->DrawPie(SRect(at(50, 5), at(90, 95)), at(90, 50), at(50, 20));
        d->DrawArc(SRect(at(8, 8), at(92, 92)), at(92, 10), at(8, 90));
        // The points are joined in an order that makes the edges cross, so the filling of a
        // self-crossing outline has to agree too.
        const SPoint star[5] = {at(50, 2), at(80, 98), at(5, 35), at(95, 35), at(20, 98)};
        d->ChangeFillInBrush(SV::Brush(Rgb(255, 0, 255), SV::BRUSH_HORZ));
        d->DrawPolygon(SV::Polygon(5, star));
        SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 40));
        d->ChangeFont(font);
        d->DrawText(at(10, 35), SV::String("Band border text 256"));
        font.ChangeLineOrientation(600);
        d->ChangeFont(font);
        d->DrawText(at(30, 90), SV::String("Turned across"));
        // An XOR stroke over picture and overlays, then a clipped fill.
        d->ChangeRasterOp(SV::ROP_XOR);
        // XOR depends on the pixels already there, and applying it twice brings the old ones back.
        // A row that is stroked twice, or stroked before its overlays are complete, would
        // therefore differ.
        d->ChangePen(SV::Pen(Rgb(255, 255, 255), 3, SV::PEN_SOLID));
        d->DrawLine(at(2, 98), at(98, 2));
        d->ChangeRasterOp(SV::ROP_OVERPAINT);
        d->IntersectClipRegion(SRect(at(60, 30), at(99, 70)));
        d->ChangeFillInBrush(SV::Brush(Rgb(128, 0, 0), SV::BRUSH_CROSS));
        d->DrawEllipse(SRect(at(50, 0), at(100, 100)));
        // The raster operation and the clip are both put back before returning. If the next band
        // is drawn on the same device, its first lines would otherwise be XORed or cut off.
        d->ChangeClipRegion();
        return true;
    }
    // The only thing in which the two exports of a case differ.
    bool ComposesInBands() const override { return m_bands; }

    int calls = 0;
    int32_t height = 0;   // of the device
    int32_t bandRows = 0; // of the device's memory

private:
    // Held by reference, so the Case must live until the export is done.
    const Case& m_case;
    bool m_bands;
};

// A file that cannot be opened gives an empty string, and two of those would compare equal. The
// tests therefore assert that both exports succeeded before they compare.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DIBExportBandTest : public ::testing::Test
{
protected:
    // Exports the case one way; the creator's record of the drawing.
    bool Export(const Case& c, bool bands, const std::string& file, const char* format,
                int* calls = nullptr, int32_t* bandRows = nullptr)
    {
        auto* creator = new BandCreator(c, bands);
        DIBExportToFileCommand command(data, creator, imagetest::S(file), SV::String(format));
        const bool ok = command.DoAction();
        // The counters are read while the command is still in scope, because the creator was
        // handed over to it.
        if (calls) *calls = creator->calls;
        if (bandRows) *bandRows = creator->bandRows;
        deviceHeight = creator->height;
        return ok;
    }

    // Overwritten by each Export, so it describes the latest one only.
    int32_t deviceHeight = 0;
    // Members are destroyed in reverse order: the data goes before the application, and the
    // directory goes last.
    TempDir dir;
    OutputApp app;
    XData data;
};

TEST_F(DIBExportBandTest, BandsGiveThePixelsOfTheOnePieceComposition)
{
    constexpr int32_t B = DIBExportCommand::BAND_ROWS;
    // The heights are written in terms of B so that the cases keep their meaning if the band size
    // changes. The margins come on top: "a one-row last band" has 2 * B - 1 + 2 * 1 = 2 * B + 1
    // rows.
    const Case cases[] = {
        {"three bands with a margin", 300, 2 * B + 150, 20, false, PackedDIB::DIB_PAL8, true},
        {"a one-row last band", 120, 2 * B - 1, 1, false, PackedDIB::DIB_PAL8, true},
        {"exactly two bands", 90, 2 * B, 0, false, PackedDIB::DIB_PAL8, true},
        {"24-bit picture, palette export", 200, B + 100, 7, false, PackedDIB::DIB_RGB24, true},
        {"24-bit export", 160, B + 60, 5, false, PackedDIB::DIB_RGB24, false},
        {"stretched picture", 240, 2 * B + 20, 10, true, PackedDIB::DIB_PAL8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = dir / "whole.bmp", banded = dir / "banded.bmp";
        int wholeCalls = 0, bandCalls = 0;
        // Starts at -1 so that the 0 expected below must really have come from the export.
        int32_t wholeRows = -1, bandRows = -1;
        const int32_t height = c.height + 2 * c.margin;
        ASSERT_TRUE(Export(c, false, whole, "Windows Bitmap", &wholeCalls, &wholeRows));
        EXPECT_EQ(wholeCalls, 1);
        EXPECT_EQ(wholeRows, 0) << "one surface of the whole size";
        ASSERT_TRUE(Export(c, true, banded, "Windows Bitmap", &bandCalls, &bandRows));
        EXPECT_EQ(deviceHeight, height) << "the device keeps the export's size";
        // For a stretched picture only the resulting file is checked, not the number of bands or
        // the memory used.
        if (!c.stretched) {
            // Rounds up: 2 * B rows give 2 calls, 2 * B + 1 rows give 3.
            EXPECT_EQ(bandCalls, (height + B - 1) / B) << "the overlays drawn once a band";
            EXPECT_EQ(bandRows, B) << "memory for one band";
        }
        // Both files are converted to RGB, so that colours are compared and not palette indices.
        // The script prints the number of differing pixels and the positions of the first five. It
        // also counts pure red pixels, since two pictures without overlays would agree as well.
        const std::string out = imagetest::Python(
            dir,
            "import sys\nfrom PIL import Image\n"
            "a = Image.open(sys.argv[1]); b = Image.open(sys.argv[2])\n"
            "print(a.format, a.mode, a.size, b.mode, b.size)\n"
            "pa, pb = a.convert('RGB').tobytes(), b.convert('RGB').tobytes()\n"
            "d = [i // 3 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3]]\n"
            "w = a.size[0]\n"
            "print('differ', len(d), [(i % w, i // w) for i in d[:5]])\n"
            "reds = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] == b'\\xff\\x00\\x00')\n"
            "print('overlaid', reds > 100)\n",
            whole + " " + banded);
        const std::string mode = c.palette ? "P" : "RGB";
        const std::string size =
            "(" + std::to_string(c.width + 2 * c.margin) + ", " + std::to_string(height) + ")";
        EXPECT_NE(out.find("BMP " + mode + " " + size + " " + mode + " " + size), std::string::npos)
            << out;
        EXPECT_NE(out.find("differ 0 []"), std::string::npos) << out;
        EXPECT_NE(out.find("overlaid True"), std::string::npos) << out;
        // Stricter than the pixels, as it takes in headers and palette too. EXPECT_TRUE keeps a
        // failure from printing the binary contents.
        EXPECT_TRUE(FileBytes(whole) == FileBytes(banded)) << "the same file, byte for byte";
    }
}

TEST_F(DIBExportBandTest, GifFilesComposeInBandsToo)
{
    constexpr int32_t B = DIBExportCommand::BAND_ROWS;
    // With the margins this is 158 pixels wide and B + 48 rows high, which is why two calls are
    // expected below.
    const Case c{"gif", 150, B + 40, 4, false, PackedDIB::DIB_PAL8, true};
    const std::string whole = dir / "whole.gif", banded = dir / "banded.gif";
    int calls = 0;
    ASSERT_TRUE(Export(c, false, whole, "CompuServe GIF"));
    ASSERT_TRUE(Export(c, true, banded, "CompuServe GIF", &calls));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(FileBytes(whole) == FileBytes(banded));
    const std::string out =
        imagetest::Python(dir,
                          "import sys\nfrom PIL import Image\n"
                          "a = Image.open(sys.argv[1]); b = Image.open(sys.argv[2])\n"
                          "print(a.format, a.size, a.convert('RGB').tobytes() == "
                          "b.convert('RGB').tobytes())\n",
                          whole + " " + banded);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // output begins.
    EXPECT_EQ(out.rfind("GIF (158, " + std::to_string(B + 48) + ") True", 0), 0u) << out;
}

} // namespace
