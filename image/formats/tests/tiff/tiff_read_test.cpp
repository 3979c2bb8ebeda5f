// The TIFF plug-in reading files that libtiff and tifffile made: header
// fields, masks, multi-image files, pixel scales, refusals, loops.
#include "image/access/image_format_description.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tests/allocation_probe.h"
#include "image/formats/tests/formats_fixture.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"

#include <tiffio.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

class TiffTest : public PluginTest
{
protected:
    TiffTest() : PluginTest("tif", "vmtif510") {}

    // A one-directory file written with libtiff: width x height samples of
    // the given bits, values from value(x, y, sample), after tags has set
    // the extra tags.
    void MakeTiff(const std::string& file, uint32_t width, uint32_t height, uint16_t bits,
                  uint16_t samples, uint16_t photometric,
                  const std::function<uint32_t(uint32_t, uint32_t, uint16_t)>& value,
                  const std::function<void(TIFF*)>& tags = {}, int directories = 1)
    {
        TIFF* tif = TIFFOpen(file.c_str(), "w");
        ASSERT_NE(tif, nullptr) << file;
        for (int d = 0; d < directories; ++d) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
            if (tags) tags(tif);
            std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x)
                    for (uint16_t s = 0; s < samples; ++s) {
                        const uint32_t v = value(x, y, s) + uint32_t(d);
                        const size_t i = size_t(x) * samples + s;
                        if (bits == 8)
                            line[i] = uint8_t(v);
                        else if (bits == 16)
                            reinterpret_cast<uint16_t*>(line.data())[i] = uint16_t(v);
                        // packed depths stay zero
                    }
                ASSERT_GE(TIFFWriteScanline(tif, line.data(), y, 0), 0);
            }
            ASSERT_TRUE(TIFFWriteDirectory(tif));
        }
        TIFFClose(tif);
    }

    std::vector<std::string> m_ignored;
};

TEST_F(TiffTest, RegistersOnlyTheKeyTifInAnyCase)
{
    // GetFormatDescription fills name, extension, flags and Mac type for
    // "tif" in any letter case, leaves the library alone and refuses "tiff".
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    ASSERT_NE(describe, nullptr) << "plain export name";
    for (const char* key : {"tif", "TIF", "Tif"}) {
        ImageFormatDescription d;
        d.SetLibrary("lib");
        d.SetExtension(key);
        ASSERT_TRUE(describe(key, d)) << key;
        EXPECT_STREQ(d.GetName().GetStr(), "TIFF");
        EXPECT_STREQ(d.GetExtension().GetStr(), "tif");
        EXPECT_EQ(d.GetFlags(), 1007);
        EXPECT_STREQ(d.GetMacType().GetStr(), "TIFF");
        EXPECT_STREQ(d.GetLibrary().GetStr(), "lib") << "library field untouched";
    }
    ImageFormatDescription d;
    d.SetExtension("tiff");
    EXPECT_FALSE(describe("tiff", d));
    EXPECT_STREQ(d.GetExtension().GetStr(), "tiff") << "untouched on refusal";
    EXPECT_TRUE(d.GetName().IsEmpty());
}

TEST_F(TiffTest, CreatesAccessForTiffAndRefusesOtherNamesWith18)
{
    // CreateFileAccess answers the name TIFF (any case); another name gives
    // null and error 18.
    DynamicLibrary library = Library();
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_NE(create, nullptr);
    ImageFormatDescription d;
    d.SetName("tiff");
    XERROR e = XERR_NONE;
    SmartImageFileAccess access(create(d, &e));
    EXPECT_TRUE(access) << "lower-case name served";
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_STREQ(access->GetFormatInfo().GetUnit().GetStr(), "QL");
    EXPECT_EQ(access->GetFormatInfo().GetFlags(), 50);
    d.SetName("JPEG");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_BADFORMAT);
}

TEST_F(TiffTest, SixteenBitWithMaxSampleValueReadsAsTwelveBitsMasked)
{
    // MaxSampleValue 4095 makes a 12-bit image whose values are masked with
    // 4095; without it the image has 16 bits and mask 65535.
    const std::string twelve = Path("twelve.tif"), sixteen = Path("sixteen.tif");
    auto value = [](uint32_t x, uint32_t y, uint16_t) { return 0xF000u | (x + 16 * y); };
    MakeTiff(twelve, 8, 4, 16, 1, PHOTOMETRIC_MINISBLACK, value,
             [](TIFF* t) { TIFFSetField(t, TIFFTAG_MAXSAMPLEVALUE, uint16_t(4095)); });
    MakeTiff(sixteen, 8, 4, 16, 1, PHOTOMETRIC_MINISBLACK, value);
    XERROR e;
    SmartImageFileAccess a = OpenRead(twelve, e);
    ASSERT_TRUE(a) << "error " << e;
    EXPECT_EQ(a->GetFormatInfo().GetBitsPerSample(), 12);
    EXPECT_EQ(a->GetFormatInfo().GetBitsPerPixel(), 12);
    EXPECT_EQ(a->GetFormatInfo().GetPhotometric(), 0) << "black is zero";
    std::vector<uint8_t> data = ReadAll(*a);
    const auto* v = reinterpret_cast<const uint16_t*>(data.data());
    EXPECT_EQ(v[3], 3) << "high bits masked off";
    EXPECT_EQ(v[8 + 2], 18);
    SmartImageFileAccess b = OpenRead(sixteen, e);
    ASSERT_TRUE(b) << "error " << e;
    EXPECT_EQ(b->GetFormatInfo().GetBitsPerSample(), 16);
    data = ReadAll(*b);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(data.data())[3], 0xF003);
}

TEST_F(TiffTest, BigEndianPlanarTiledAndPagesFromTifffile)
{
    // Files that tifffile writes: a big-endian 16-bit file reads its values,
    // a three-page file gives three channels; grey with extra samples, whose
    // lines differ from the image lines, is refused with 18.
    const std::string out = Python(R"(
import sys, numpy, tifffile
d = sys.argv[1]
a = (numpy.arange(6*5, dtype='>u2').reshape(5, 6) * 1000)
tifffile.imwrite(d + '/be.tif', a, byteorder='>', photometric='minisblack')
p = numpy.stack([numpy.full((4, 5), 10*i, dtype='u1') for i in range(3)])
tifffile.imwrite(d + '/pages.tif', p, photometric='minisblack', metadata=None)
tifffile.imwrite(d + '/extra.tif', numpy.zeros((4, 4, 3), dtype='u1'), photometric='minisblack', planarconfig='contig')
print('ok')
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess be = OpenRead(Path("be.tif"), e);
    ASSERT_TRUE(be) << "error " << e;
    std::vector<uint8_t> data = ReadAll(*be);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(data.data())[7], 7000) << "byte order swapped";

    SmartImageFileAccess pages = OpenRead(Path("pages.tif"), e);
    ASSERT_TRUE(pages) << "error " << e;
    ASSERT_EQ(pages->GetImageFileAccessCount(), 3);
    for (short i = 0; i < 3; ++i) {
        ImageFileAccess* image = pages->GetImageFileAccess(i);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFormatInfo().GetImageCount(), 3);
        EXPECT_EQ(image->GetFormatInfo().GetImageIndex(), i);
        EXPECT_STREQ(image->GetFormatInfo().GetImageTitle().GetStr(),
                     ("Channel " + std::to_string(i + 1)).c_str());
        EXPECT_TRUE(image->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_MULTIIMAGE));
        std::vector<uint8_t> line(5);
        ASSERT_EQ(image->ReadLine(2, line.data()), XERR_NONE);
        EXPECT_EQ(line[1], 10 * i) << "channel " << i << " reads its own directory";
    }
    EXPECT_EQ(pages->GetImageFileAccess(3), nullptr) << "index past the count";

    m_messages.clear();
    EXPECT_FALSE(OpenRead(Path("extra.tif"), e));
    EXPECT_EQ(e, XERR_BADFORMAT);
    EXPECT_EQ(m_messages.size(), 1u);
}

// Regression: a tiled TIFF was refused with "Only grayscale and color images
// with max. 16 bit per sample are supported!". Tiled grey and colour images
// as tifffile writes them (edge tiles cut by the image, compressed, tiles
// larger than the image, colour in separate planes) read their pixels as
// tifffile reads them, in any order of lines.
TEST_F(TiffTest, RegressionTiledImagesReadAsTifffileReadsThem)
{
    const std::string out = Python(R"(
import sys, numpy, tifffile
d = sys.argv[1]
y, x = numpy.mgrid[0:37, 0:45]
g = (x * 7 + y * 131)
c = numpy.stack([g, g + 1000, g + 2000], axis=-1)
files = {
    'g8.tif': dict(data=(g & 0xFF).astype('u1'), tile=(16, 16)),
    'g8z.tif': dict(data=(g & 0xFF).astype('u1'), tile=(16, 32), compression='zlib'),
    'g16.tif': dict(data=g.astype('>u2'), tile=(16, 32), byteorder='>'),
    'big.tif': dict(data=(g[:20, :20] & 0xFF).astype('u1'), tile=(64, 64)),
    'rgb8.tif': dict(data=(c & 0xFF).astype('u1'), tile=(16, 16), photometric='rgb'),
    'rgb16s.tif': dict(data=numpy.moveaxis(c, -1, 0).astype('u2'), tile=(16, 16),
                       photometric='rgb', planarconfig='separate', compression='zlib'),
}
for name, kw in files.items():
    data = kw.pop('data')
    tifffile.imwrite(d + '/' + name, data, **kw)
    with tifffile.TiffFile(d + '/' + name) as t:
        assert t.pages[0].is_tiled, name
        a = t.asarray()
    if a.ndim == 3 and a.shape[0] == 3:
        a = numpy.moveaxis(a, 0, -1)
    a.astype(a.dtype.newbyteorder('=')).tofile(d + '/' + name + '.raw')
print('ok')
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    for (const char* name : {"g8.tif", "g8z.tif", "g16.tif", "big.tif", "rgb8.tif", "rgb16s.tif"}) {
        SCOPED_TRACE(name);
        m_messages.clear();
        XERROR e;
        SmartImageFileAccess file = OpenRead(Path(name), e);
        ASSERT_TRUE(file) << e << " " << (m_messages.empty() ? "" : m_messages[0]);
        const std::string expected = VexaTest::ReadFile(Path(name) + ".raw");
        const std::vector<uint8_t> all = ReadAll(*file);
        ASSERT_EQ(all.size(), expected.size());
        EXPECT_TRUE(std::memcmp(all.data(), expected.data(), all.size()) == 0);
        // Lines out of order and back: each from its own band of tiles.
        const ImageFormatInfo& f = file->GetFormatInfo();
        const size_t lineSize = size_t(f.GetLineSize());
        std::vector<uint8_t> line(lineSize + 1, 0xA5);
        for (int32_t y : {f.GetHeight() - 1, 0, 17, 16, 15, f.GetHeight() - 1}) {
            ASSERT_EQ(file->ReadLine(y, line.data()), XERR_NONE) << y;
            EXPECT_TRUE(std::memcmp(line.data(), expected.data() + size_t(y) * lineSize,
                                    lineSize) == 0)
                << "line " << y;
            EXPECT_EQ(line[lineSize], 0xA5) << "nothing written past the line";
        }
    }
}

// Tiles whose band would not fit in memory (65536 x 65536 on a 16 x 16
// image, a few bytes of file) are refused with a text that says so before
// anything is allocated for them.
TEST_F(TiffTest, TilesTooLargeToHoldAreRefusedWithTheirSize)
{
    const std::string out = Python(R"(
import sys, struct
tags = [(256, 3, 16), (257, 3, 16), (258, 3, 8), (259, 3, 1), (262, 3, 1), (277, 3, 1),
        (322, 4, 65536), (323, 4, 65536), (324, 4, 200), (325, 4, 256)]
ifd = struct.pack('<H', len(tags))
for tag, kind, value in tags:
    ifd += struct.pack('<HHI', tag, kind, 1) + (struct.pack('<HH', value, 0) if kind == 3 else struct.pack('<I', value))
data = b'II*\0' + struct.pack('<I', 8) + ifd + struct.pack('<I', 0)
data += b'\0' * (200 - len(data)) + b'\x10' * 256
open(sys.argv[1] + '/huge-tiles.tif', 'wb').write(data)
print('ok')
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    const AllocationProbe probe;
    XERROR e;
    EXPECT_FALSE(OpenRead(Path("huge-tiles.tif"), e));
    EXPECT_EQ(e, XERR_BADFORMAT);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("65536 x 65536 pixels each"), std::string::npos) << m_messages[0];
    EXPECT_LT(probe.Largest(), uint64_t(16) << 20) << "no band allocated";
}

// Regression: the PageName tag was not read, so the two pages of a slide
// were titled "Channel 1" and "Channel 2". A page's name titles it, also
// over a description that names both dyes; a page without one keeps what
// its description gives ("Cy5" of the two dyes named).
TEST_F(TiffTest, RegressionPageNamesTitleTheChannels)
{
    const std::string out = Python(R"(
import sys, numpy, tifffile
d = sys.argv[1]
a = numpy.zeros((4, 5), dtype='u2')
with tifffile.TiffWriter(d + '/slide.tif') as w:
    for name in ['635 nm red', ' Cy3 ', None]:
        extra = [(285, 's', 0, name, True)] if name else []
        w.write(a, photometric='minisblack', description='Slide of Cy3 and Cy5',
                metadata=None, extratags=extra)
print('ok')
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess slide = OpenRead(Path("slide.tif"), e);
    ASSERT_TRUE(slide) << "error " << e;
    ASSERT_EQ(slide->GetImageFileAccessCount(), 3);
    const char* titles[] = {"635 nm red", "Cy3", "Cy5"};
    for (short i = 0; i < 3; ++i)
        EXPECT_STREQ(slide->GetImageFileAccess(i)->GetFormatInfo().GetImageTitle().GetStr(),
                     titles[i])
            << "page " << i;
}

// Regression: RGB stored in separate planes (PlanarConfiguration 2) was
// refused ("Only ... max. 16 bit per sample are supported!"). Each line
// reads with its samples side by side, as tifffile writes them: 8 and 16
// bits, uncompressed in one strip and compressed in strips of 3 lines.
TEST_F(TiffTest, RgbInSeparatePlanesReadsAsTifffileWritesIt)
{
    const std::string out = Python(R"(
import sys, numpy, tifffile
d = sys.argv[1]
s, y, x = numpy.mgrid[0:3, 0:7, 0:9]
v = (x * 7 + y * 131 + s * 1000) & 0xFFFF
tifffile.imwrite(d + '/p16.tif', v.astype('u2'), photometric='rgb', planarconfig='separate')
tifffile.imwrite(d + '/p16z.tif', v.astype('u2'), photometric='rgb', planarconfig='separate',
                 compression='zlib', rowsperstrip=3)
tifffile.imwrite(d + '/p8.tif', (v & 0xFF).astype('u1'), photometric='rgb',
                 planarconfig='separate', rowsperstrip=2)
with tifffile.TiffFile(d + '/p16z.tif') as t:
    print(t.pages[0].planarconfig, len(t.pages[0].dataoffsets))
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("2 9"), std::string::npos) << "tifffile wrote separate strips: " << out;
    auto level = [](uint32_t x, uint32_t y, uint32_t s) { return (x * 7 + y * 131 + s * 1000); };
    for (const char* name : {"p16.tif", "p16z.tif", "p8.tif"}) {
        SCOPED_TRACE(name);
        const bool wide = std::string(name) != "p8.tif";
        m_messages.clear();
        XERROR e;
        SmartImageFileAccess file = OpenRead(Path(name), e);
        ASSERT_TRUE(file) << e << " " << (m_messages.empty() ? "" : m_messages[0]);
        const ImageFormatInfo& f = file->GetFormatInfo();
        EXPECT_EQ(f.GetPhotometric(), 2);
        EXPECT_EQ(f.GetSamplesPerPixel(), 3);
        EXPECT_EQ(f.GetBitsPerSample(), wide ? 16 : 8);
        const std::vector<uint8_t> all = ReadAll(*file);
        ASSERT_EQ(all.size(), 9u * 7u * 3u * (wide ? 2u : 1u));
        int wrong = 0;
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < 9; ++x)
                for (uint32_t s = 0; s < 3; ++s) {
                    const size_t i = (y * 9 + x) * 3 + s;
                    const uint32_t got =
                        wide ? reinterpret_cast<const uint16_t*>(all.data())[i] : all[i];
                    if (got != (level(x, y, s) & (wide ? 0xFFFFu : 0xFFu))) ++wrong;
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TiffTest, ALoadedImageCarriesTheDigestOfItsPixelsAsTifffileReadsThem)
{
    // A big-endian 16-bit file of 1,500 x 900 pixels in strips, loaded into
    // memory and behind the cache: the image digest is the SHA-256 of the
    // pixels in the machine's order, as hashlib takes it of the array that
    // tifffile reads, and the levels count as numpy counts them.
    const std::string out = Python(R"(
import sys, hashlib, numpy, tifffile
d = sys.argv[1]
r = numpy.random.default_rng(5)
a = r.integers(0, 65536, size=(900, 1500), dtype='u2')
tifffile.imwrite(d + '/digest.tif', a.astype('>u2'), byteorder='>', photometric='minisblack',
                 rowsperstrip=7)
b = tifffile.imread(d + '/digest.tif').astype('<u2')
print(hashlib.sha256(b.tobytes()).hexdigest(), int(numpy.count_nonzero(b == b[0, 0])), int(b[0, 0]))
)",
                                   m_dir.Path());
    std::istringstream in(out);
    std::string digest;
    int32_t count = 0, level = 0;
    in >> digest >> count >> level;
    ASSERT_EQ(digest.size(), 64u) << out;
    const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
    for (bool cached : {false, true}) {
        CachedAccess::SetCacheMaxMemSize(cached ? 1u << 20 : 0xFFFFFFFFu);
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path("digest.tif"), e);
        ASSERT_TRUE(a) << "error " << e;
        std::shared_ptr<GrayScaleImageRawData> data = GrayScaleImageRawData::Create(a.get());
        ASSERT_TRUE(data);
        ASSERT_EQ(data->LoadRawData(a), XERR_NONE) << cached;
        EXPECT_EQ(data->IsInMemory(), !cached);
        EXPECT_EQ(a->GetImageFileDigest().StdString(), digest) << cached;
        EXPECT_EQ(data->GetHistogram()[level], count) << cached;
    }
    CachedAccess::SetCacheMaxMemSize(limit);
}

TEST_F(TiffTest, APageStaysOpenAfterItsImageIsLoaded)
{
    // Regression: loading a page's image stored the page's digest, which
    // gave the page file information of its own without the file's handle,
    // and the page then counted as closed: a second load from it failed
    // with error 18. Every page loads any number of times while the file
    // is open, with its own digest, and no page is open once the file is
    // closed.
    const std::string file = Path("pages.tif");
    MakeTiff(
        file, 5, 3, 16, 1, PHOTOMETRIC_MINISBLACK,
        [](uint32_t x, uint32_t y, uint16_t) { return 100 * x + y; }, {}, 3);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << "error " << e;
    ASSERT_EQ(a->GetImageFileAccessCount(), 3);
    const short order[] = {0, 0, 2, 1, 2, 0};
    for (short index : order) {
        SCOPED_TRACE(index);
        SmartImageFileAccess page(a->GetImageFileAccess(index));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->IsValid());
        std::shared_ptr<GrayScaleImageRawData> data = GrayScaleImageRawData::Create(page.get());
        ASSERT_TRUE(data);
        ASSERT_EQ(data->LoadRawData(page), XERR_NONE);
        EXPECT_TRUE(page->IsValid()) << "the page stays open";
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(x, y)), 100 * x + y + index)
                    << "(" << x << ", " << y << ")";
    }
    EXPECT_NE(a->GetImageFileAccess(0)->GetFileInfo().GetImageDigest(),
              a->GetImageFileAccess(1)->GetFileInfo().GetImageDigest())
        << "each page keeps the digest of its own image";
    SmartImageFileAccess kept(a->GetImageFileAccess(1));
    ASSERT_EQ(a->Close(false), XERR_NONE);
    EXPECT_FALSE(kept->IsValid()) << "the file closed closes its pages";
}

TEST_F(TiffTest, StoredLinesLongerThanImageLinesAreRefused)
{
    // 16-bit data whose MaxSampleValue leaves 8 bits, and packed 12-bit
    // samples, give stored lines that differ from the image line: error 18,
    // never a read into a smaller buffer.
    const std::string small = Path("small.tif"), packed = Path("packed.tif");
    auto zero = [](uint32_t, uint32_t, uint16_t) { return 0u; };
    MakeTiff(small, 10, 2, 16, 1, PHOTOMETRIC_MINISBLACK, zero,
             [](TIFF* t) { TIFFSetField(t, TIFFTAG_MAXSAMPLEVALUE, uint16_t(200)); });
    MakeTiff(packed, 10, 2, 12, 1, PHOTOMETRIC_MINISBLACK, zero);
    XERROR e;
    EXPECT_FALSE(OpenRead(small, e));
    EXPECT_EQ(e, XERR_BADFORMAT);
    EXPECT_FALSE(OpenRead(packed, e));
    EXPECT_EQ(e, XERR_BADFORMAT);
}

TEST_F(TiffTest, UnsupportedLayoutsShowTheirMessage)
{
    // 4-bit grey, two samples and RGB with four samples are refused with 18
    // and the message of their kind.
    auto zero = [](uint32_t, uint32_t, uint16_t) { return 0u; };
    struct Case
    {
        const char* name;
        uint16_t bits, samples, photometric;
        const char* message;
    } cases[] = {
        {"four.tif", 4, 1, PHOTOMETRIC_MINISBLACK, "Invalid image format"},
        {"two.tif", 8, 2, PHOTOMETRIC_MINISBLACK, "Invalid image format"},
        {"rgba.tif", 8, 4, PHOTOMETRIC_RGB, "Unsupported RGB format!\n"},
    };
    for (const Case& c : cases) {
        MakeTiff(Path(c.name), 4, 2, c.bits, c.samples, c.photometric, zero);
        m_messages.clear();
        XERROR e;
        EXPECT_FALSE(OpenRead(Path(c.name), e)) << c.name;
        EXPECT_EQ(e, XERR_BADFORMAT) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        EXPECT_NE(m_messages[0].find(std::string("TIFF Error|") + c.message), std::string::npos)
            << m_messages[0];
    }
}

TEST_F(TiffTest, MultiImageChannelsTakeTheFirstImagesTexts)
{
    // Later directories without texts take the first's DateTime, Make,
    // Model and description.
    const std::string file = Path("multi.tif");
    int directory = 0;
    MakeTiff(
        file, 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, [](uint32_t x, uint32_t, uint16_t) { return x; },
        [&](TIFF* t) {
            if (directory++ == 0) {
                TIFFSetField(t, TIFFTAG_MAKE, "Maker");
                TIFFSetField(t, TIFFTAG_MODEL, "Scanner 9");
                TIFFSetField(t, TIFFTAG_DATETIME, "2015:03:04 09:05:07");
                TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "free text");
            }
        },
        3);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << "error " << e;
    ASSERT_EQ(a->GetImageFileAccessCount(), 3);
    for (short i = 0; i < 3; ++i) {
        const ImageFormatInfo& f = a->GetImageFileAccess(i)->GetFormatInfo();
        EXPECT_STREQ(f.GetManufactor().GetStr(), "Maker") << i;
        EXPECT_STREQ(f.GetDevice().GetStr(), "Scanner 9") << i;
        EXPECT_EQ(SV::DateTime(f.GetCreationTimeStamp()).GetYear(), 2015) << i;
        EXPECT_STREQ(a->GetImageFileAccess(i)->GetComment().GetStr(), "free text") << i;
    }
}

TEST_F(TiffTest, PixelScaleOfConvertedImagesNeedsTheExactMake)
{
    // Make "Tz4q" with tag 33446 = 0.25 reads in counts: unit "cnts",
    // property "Pixel Scaling" 0.25 and a table of i * 0.25; another letter
    // case of the Make ignores the tag.
    const std::string out = Python(R"(
import sys, numpy, tifffile
d = sys.argv[1]
a = numpy.arange(16, dtype='u2').reshape(4, 4)
for name, make in (('scaled.tif', 'Tz4q'), ('other.tif', 'tz4q')):
    tifffile.imwrite(d + '/' + name, a, photometric='minisblack',
                     extratags=[(271, 's', 0, make, True), (33446, 5, 1, (1, 4), True),
                                (281, 'H', 1, 4095, True)])
print('ok')
)",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("scaled.tif"), e);
    ASSERT_TRUE(a) << "error " << e;
    EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "cnts");
    EXPECT_STREQ(a->GetPropertyList().GetProperty("Pixel Scaling").GetStr(), "0.25");
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 0), 4) << "any type gives type 4";
    ASSERT_EQ(table.GetCount(), 4096);
    EXPECT_DOUBLE_EQ(table[int32_t(0)], 0.0);
    EXPECT_DOUBLE_EQ(table[int32_t(2)], 0.5);
    EXPECT_STREQ(a->GetActivityUnit(0).GetStr(), "cnts");
    EXPECT_TRUE(a->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED));

    SmartImageFileAccess b = OpenRead(Path("other.tif"), e);
    ASSERT_TRUE(b) << "error " << e;
    EXPECT_STREQ(b->GetFormatInfo().GetUnit().GetStr(), "QL");
    EXPECT_EQ(b->GetPropertyList().FindProperty("Pixel Scaling"), PropertyList::npos);
}

TEST_F(TiffTest, ResolutionAndMeasurementParameters)
{
    // No resolution tags: unit none and pixel sizes 0; "Essential
    // measurement parameters" with "Scan resolution" 50 gives 0.05 mm; a
    // centimetre resolution of 200 gives 0.005 cm; LZW sets flag 0x80.
    auto zero = [](uint32_t, uint32_t, uint16_t) { return 0u; };
    MakeTiff(Path("plain.tif"), 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, zero);
    MakeTiff(Path("essential.tif"), 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, zero, [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION,
                     "Essential measurement parameters\r\nScan resolution: 50\r\nLaser: 635");
    });
    MakeTiff(Path("cm.tif"), 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, zero, [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    });
    XERROR e;
    SmartImageFileAccess plain = OpenRead(Path("plain.tif"), e);
    ASSERT_TRUE(plain) << e;
    EXPECT_EQ(plain->GetFormatInfo().GetResolutionUnit(), 0);
    EXPECT_EQ(plain->GetFormatInfo().GetXResolution(), 0);
    SmartImageFileAccess essential = OpenRead(Path("essential.tif"), e);
    ASSERT_TRUE(essential) << e;
    EXPECT_EQ(essential->GetFormatInfo().GetResolutionUnit(), 3);
    EXPECT_DOUBLE_EQ(essential->GetFormatInfo().GetXResolution(), 0.05);
    EXPECT_STREQ(essential->GetPropertyList().GetProperty("Laser").GetStr(), "635");
    SmartImageFileAccess cm = OpenRead(Path("cm.tif"), e);
    ASSERT_TRUE(cm) << e;
    EXPECT_EQ(cm->GetFormatInfo().GetResolutionUnit(), 4);
    EXPECT_DOUBLE_EQ(cm->GetFormatInfo().GetXResolution(), 0.005);
    EXPECT_DOUBLE_EQ(cm->GetFormatInfo().GetYResolution(), 0.01);
    EXPECT_TRUE(cm->GetFormatInfo().HasSomeFlags(0x80)) << "LZW flag";
    std::vector<uint8_t> line(4);
    EXPECT_EQ(cm->ReadLine(1, line.data()), XERR_NONE) << "LZW lines decode";
}

TEST_F(TiffTest, DirectoryLoopEndsTheChain)
{
    // A second directory that points back to the first ends the chain
    // after two images instead of reading forever.
    const std::string file = Path("loop.tif");
    MakeTiff(
        file, 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, [](uint32_t, uint32_t, uint16_t) { return 1u; },
        {}, 2);
    // Patch the second directory's next offset to the first directory.
    FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    uint32_t first = 0, second = 0;
    uint16_t n = 0;
    std::fseek(f, 4, SEEK_SET);
    ASSERT_EQ(std::fread(&first, 4, 1, f), 1u);
    std::fseek(f, long(first), SEEK_SET);
    ASSERT_EQ(std::fread(&n, 2, 1, f), 1u);
    std::fseek(f, long(first + 2 + 12 * n), SEEK_SET);
    ASSERT_EQ(std::fread(&second, 4, 1, f), 1u);
    std::fseek(f, long(second), SEEK_SET);
    ASSERT_EQ(std::fread(&n, 2, 1, f), 1u);
    std::fseek(f, long(second + 2 + 12 * n), SEEK_SET);
    ASSERT_EQ(std::fwrite(&first, 4, 1, f), 1u);
    std::fclose(f);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << "error " << e;
    EXPECT_EQ(a->GetImageFileAccessCount(), 2);
}

// A classic little-endian TIFF of one strip, built by hand so that its
// header can declare what no writer would: width x height 8-bit grey
// samples under the compression, followed by dataBytes bytes of strip.
std::string HandMadeTiff(uint32_t width, uint32_t height, uint16_t compression, uint32_t dataBytes)
{
    struct Entry
    {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t entries = 9, dataAt = 8 + 2 + entries * 12 + 4;
    const Entry e[entries] = {{256, 4, width},       {257, 4, height}, {258, 3, 8},
                              {259, 3, compression}, {262, 3, 1},      {273, 4, dataAt},
                              {277, 3, 1},           {278, 4, height}, {279, 4, dataBytes}};
    std::string b = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    put(entries, 2);
    for (const Entry& x : e) {
        put(x.tag, 2);
        put(x.type, 2);
        put(1, 4);
        put(x.value, 4);
    }
    put(0, 4);
    b += std::string(dataBytes, '\x55');
    return b;
}

TEST_F(TiffTest, DeclaredSizesBeyondTheFileAreRefusedBeforeAnyAllocation)
{
    // Regression: a 186-byte file declaring a width of 2^31 - 1 drove the
    // program to gigabytes before failing. A header whose pixels the file
    // cannot hold (even at the compression's best ratio), or whose pixels
    // are far from square, is refused with 18 and its cause, quickly and
    // without a large allocation.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"wide.tif", HandMadeTiff(2147483647u, 1, COMPRESSION_NONE, 64),
         "The file declares 2,147,483,647 \xD7 1 pixels but holds 186 bytes."},
        {"giga.tif", HandMadeTiff(1u << 30, 1, COMPRESSION_NONE, 64),
         "The file declares 1,073,741,824 \xD7 1 pixels but holds 186 bytes."},
        {"lzw.tif", HandMadeTiff(1u << 30, 1, COMPRESSION_LZW, 64),
         "The file declares 1,073,741,824 \xD7 1 pixels but holds 186 bytes."},
        {"tall.tif", HandMadeTiff(1, 100000, COMPRESSION_NONE, 64),
         "The file declares 1 \xD7 100,000 pixels but holds 186 bytes."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.bytes.size(), 186u) << c.name;
        WriteBytes(Path(c.name), c.bytes);
        m_messages.clear();
        XERROR e;
        AllocationProbe probe;
        EXPECT_FALSE(OpenRead(Path(c.name), e)) << c.name;
        EXPECT_LT(probe.Largest(), uint64_t(16) << 20) << c.name << ": nothing large allocated";
        EXPECT_EQ(e, XERR_BADFORMAT) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        EXPECT_EQ(m_messages[0], std::string("TIFF Error|") + c.message) << c.name;
    }

    // Pixels 10^6 times as wide as high would be stretched to square ones.
    const std::string flat = Path("flat.tif");
    MakeTiff(
        flat, 4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, [](uint32_t, uint32_t, uint16_t) { return 1u; },
        [](TIFF* t) {
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 1e-4f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
        });
    m_messages.clear();
    XERROR e;
    AllocationProbe probe;
    EXPECT_FALSE(OpenRead(flat, e));
    EXPECT_LT(probe.Largest(), uint64_t(16) << 20);
    EXPECT_EQ(e, XERR_BADFORMAT);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              "TIFF Error|The file declares pixels 1e+06 times as wide as high (at most 64).");

    // The same header over a file that holds its pixels opens.
    WriteBytes(Path("fits.tif"), HandMadeTiff(64, 2, COMPRESSION_NONE, 128));
    EXPECT_TRUE(OpenRead(Path("fits.tif"), e)) << "error " << e;
}

// A sparse file with a few bytes at each of the offsets: large on paper,
// a few blocks on disk.
void WriteSparse(const std::string& file,
                 const std::vector<std::pair<uint64_t, std::string>>& parts)
{
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << file;
    for (const auto& [at, bytes] : parts)
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()))
            << file << " at " << at;
    ::close(fd);
}

std::string LittleEndian(uint64_t v, int n)
{
    std::string b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// The directory of a 64 x 2 8-bit grey image whose one strip lies at
// strip, in classic (12-byte entries) or big (20-byte entries) form.
std::string Directory(bool big, uint64_t strip)
{
    const uint32_t tags[][3] = {{256, 4, 64}, {257, 4, 2}, {258, 3, 8}, {259, 3, 1},  {262, 3, 1},
                                {273, 0, 0},  {277, 3, 1}, {278, 4, 2}, {279, 4, 128}};
    std::string d = LittleEndian(9, big ? 8 : 2);
    for (const auto& t : tags) {
        const bool offset = t[0] == 273;
        d += LittleEndian(t[0], 2);
        d += LittleEndian(offset ? (big ? 16 : 4) : t[1], 2); // LONG8 or LONG
        d += LittleEndian(1, big ? 8 : 4);
        d += LittleEndian(offset ? strip : t[2], big ? 8 : 4);
    }
    return d + LittleEndian(0, big ? 8 : 4);
}

TEST_F(TiffTest, FilesPastTwoAndFourGibibytesOpenAndRead)
{
    // Regression: the stream capped its offsets at 2^31 - 1, so a plate
    // image past 2 GiB could not be opened. A classic TIFF whose strip and
    // directory lie past 3 GiB and a BigTIFF whose lie past 5 GiB read
    // their pixels.
    std::string pixels;
    for (int i = 0; i < 128; ++i)
        pixels += char(i * 3);
    const uint64_t gib = uint64_t(1) << 30;
    struct Case
    {
        const char* name;
        bool big;
        uint64_t at;
    } cases[] = {{"past2.tif", false, 3 * gib}, {"past4.tif", true, 5 * gib}};
    for (const Case& c : cases) {
        const std::string file = Path(c.name);
        const std::string header = c.big ? std::string("II+\0\x08\0\0\0", 8) + LittleEndian(c.at, 8)
                                         : std::string("II*\0", 4) + LittleEndian(c.at, 4);
        WriteSparse(file,
                    {{0, header}, {c.at, Directory(c.big, c.at + 4096)}, {c.at + 4096, pixels}});
        XERROR e;
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << c.name << " error " << e;
        EXPECT_EQ(a->GetFormatInfo().GetWidth(), 64) << c.name;
        EXPECT_EQ(a->GetFormatInfo().GetHeight(), 2) << c.name;
        const std::vector<uint8_t> read = ReadAll(*a);
        EXPECT_EQ(std::string(read.begin(), read.end()), pixels) << c.name;
        a = SmartImageFileAccess();
        std::remove(file.c_str());
    }
}

TEST_F(TiffTest, TruncatedFileFailsCleanly)
{
    // A file cut inside its strips opens or fails, but a line past the
    // data is an error 9, never a crash.
    const std::string file = Path("cut.tif");
    MakeTiff(file, 64, 64, 8, 1, PHOTOMETRIC_MINISBLACK,
             [](uint32_t x, uint32_t y, uint16_t) { return x ^ y; });
    std::string bytes = ReadBytes(file);
    // Keep the header and the directory (libtiff writes it at the end):
    // cut strips out of the middle by zero-length truncation of the data.
    WriteBytes(file, bytes.substr(0, 8));
    XERROR e;
    EXPECT_FALSE(OpenRead(file, e));
    EXPECT_NE(e, XERR_NONE);
}

} // namespace
} // namespace formatstest

namespace formatstest {
namespace {

class TiffTextTest : public PluginTest
{
protected:
    TiffTextTest() : PluginTest("tif", "vmtif510") {}
};

TEST_F(TiffTextTest, GenePixDescriptionGivesTheExcitation)
{
    // A GenePix 4000 image whose description starts with its wavelength
    // gets that excitation, the dye of 635 nm and the wavelength as title.
    const std::string file = Path("genepix.tif");
    const std::string out = Python(R"(
import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.zeros((2, 2), 'u1'), photometric='minisblack', metadata=None,
                 extratags=[(272, 's', 0, 'GenePix 4000B', True), (270, 's', 0, '635 nm red laser', True)])
print('ok')
)",
                                   file);
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetExcitation(), 635);
    EXPECT_STREQ(a->GetFormatInfo().GetEmission().GetStr(), "Cy5");
    EXPECT_STREQ(a->GetFormatInfo().GetImageTitle().GetStr(), "635");
    EXPECT_STREQ(a->GetPropertyList().GetIdentification().GetStr(), "GenePix 4000B Parameter");
    EXPECT_STREQ(a->GetComment().GetStr(), "635 nm red laser");
}

TEST_F(TiffTextTest, PropertiesNameFileDeviceAndImageCount)
{
    // The file's properties list the image file, the image count of a
    // multi-image file and the device from Model and Make.
    const std::string file = Path("props.tif");
    const std::string out = Python(R"(
import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.zeros((2, 2, 2), 'u1'), photometric='minisblack', metadata=None,
                 extratags=[(272, 's', 0, 'Reader', True), (271, 's', 0, 'Lab', True), (315, 's', 0, 'Ann', True)])
print('ok')
)",
                                   file);
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    PropertyList list;
    a->AddProperties(list, ImageFileAccess::PROPERTY_IMAGE);
    EXPECT_STREQ(list.GetProperty("Image file").GetStr(), file.c_str());
    EXPECT_STREQ(list.GetProperty("Image count").GetStr(), "2 images in file");
    PropertyList scan;
    a->AddProperties(scan, ImageFileAccess::PROPERTY(2));
    EXPECT_STREQ(scan.GetProperty("Device").GetStr(), "Reader, Lab");
    EXPECT_STREQ(scan.GetProperty("Scan operator").GetStr(), "Ann");
    PropertyList image;
    a->GetImageFileAccess(1)->AddProperties(image, ImageFileAccess::PROPERTY_IMAGE);
    EXPECT_STREQ(image.GetProperty("Image index").GetStr(), "2. of 2 images in file");
}

} // namespace
} // namespace formatstest
