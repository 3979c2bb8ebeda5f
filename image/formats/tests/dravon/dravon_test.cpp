// The list-mode converter: both header layouts, binning and rounding,
// continuation files, validation of outside values, and converted TIFF
// files that tifffile and the TIFF plug-in read back in counts.
#include "base/progress.h"
#include "image/formats/dravon/dravon_data.h"
#include "image/formats/tests/formats_fixture.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace formatstest {
namespace {

// Builds a measurement file byte by byte.
class DafBuilder
{
public:
    explicit DafBuilder(uint32_t length) : m_bytes(length, 0), m_2032(length == 2032)
    {
        Put32(0, length);
    }
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    }
    void Put16(size_t at, uint16_t v)
    {
        m_bytes[at] = char(v & 0xFF);
        m_bytes[at + 1] = char(v >> 8);
    }
    void Text(size_t at, const std::string& s) { std::memcpy(&m_bytes[at], s.data(), s.size()); }
    // Area in micrometres.
    DafBuilder& Area(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        const size_t at = m_2032 ? 13 : 4;
        Put32(at, uint32_t(l));
        Put32(at + 4, uint32_t(t));
        Put32(at + 8, uint32_t(r));
        Put32(at + 12, uint32_t(b));
        return *this;
    }
    DafBuilder& Texts(const std::string& description, const std::string& op,
                      const std::string& device, const std::string& serial)
    {
        Text(m_2032 ? 53 : 44, description);
        Text(m_2032 ? 1077 : 1068, op);
        Text(m_2032 ? 1883 : 1354, device);
        Text(m_2032 ? 1947 : 1418, serial);
        return *this;
    }
    DafBuilder& When(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s)
    {
        const size_t at = m_2032 ? 1871 : 1342;
        const uint16_t v[6] = {y, mo, d, h, mi, s};
        for (int i = 0; i < 6; ++i)
            Put16(at + 2 * size_t(i), v[i]);
        return *this;
    }
    DafBuilder& Event(float x, float y)
    {
        std::string r(m_2032 ? 22 : 18, '\0');
        std::memcpy(&r[0], &x, 4);
        std::memcpy(&r[4], &y, 4);
        m_bytes += r;
        return *this;
    }
    DafBuilder& Bytes(size_t n)
    {
        m_bytes.append(n, '\x7');
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

    static std::string Records(std::initializer_list<std::pair<float, float>> events, size_t size)
    {
        std::string out;
        for (auto [x, y] : events) {
            std::string r(size, '\0');
            std::memcpy(&r[0], &x, 4);
            std::memcpy(&r[4], &y, 4);
            out += r;
        }
        return out;
    }

private:
    std::string m_bytes;
    bool m_2032;
};

class CancelAfter : public ProgressLevels
{
public:
    explicit CancelAfter(int32_t at) : m_at(at)
    {
        SetAbortable(true);
        m_level = PushProgress("Scanning", 100, 0);
    }
    ~CancelAfter() override { PopProgress(m_level); }
    int32_t last = -1;

protected:
    void ShowBarPos(int, uint16_t position) override
    {
        last = position;
        if (m_at >= 0 && position >= m_at) Cancel();
    }
    bool AnyInput() override { return false; }
    bool Reschedule() override { return true; }

private:
    int32_t m_at;
    XProgress* m_level = nullptr;
};

class DravonTest : public PluginTest
{
protected:
    DravonTest() : PluginTest("tif", "vmtif510") {}

    XERROR Scan(const std::string& file, int32_t binning, std::vector<Dravon::PixelArea*> areas)
    {
        CancelAfter progress(-1);
        return Dravon::ScanDravonFile(progress, S(file), binning, areas);
    }
};

TEST_F(DravonTest, HeaderLengthsAndLayouts)
{
    // Lengths 1499 and 10001 give 17, 1500 and 10000 are read; 2032 reads
    // the fields at their own offsets; area values are in 10 micrometres.
    for (uint32_t length : {1499u, 10001u}) {
        WriteBytes(Path("bad.daf"), DafBuilder(length).Get());
        Dravon::MetaData meta;
        EXPECT_EQ(Dravon::GetFileInfo(S(Path("bad.daf")), meta), XERR_BADDATA) << length;
    }
    for (uint32_t length : {1500u, 10000u, 2032u}) {
        DafBuilder b(length);
        b.Area(1000, -2000, 230400, 230409)
            .Texts("scan \xC3\xA4", "Ann", "Dravon", "SN42")
            .When(2015, 3, 4, 9, 5, 7);
        WriteBytes(Path("good.daf"), b.Get());
        Dravon::MetaData meta;
        ASSERT_EQ(Dravon::GetFileInfo(S(Path("good.daf")), meta), XERR_NONE) << length;
        EXPECT_EQ(meta.area.Left(), 100) << length;
        EXPECT_EQ(meta.area.Top(), -200);
        EXPECT_EQ(meta.area.Bottom(), 23040) << "divided towards zero";
        EXPECT_STREQ(meta.description.GetStr(), "scan \xE4") << "UTF-8 to the code page";
        EXPECT_STREQ(meta.deviceName.GetStr(), "Dravon #SN42");
        EXPECT_EQ(meta.date.GetYear(), 2015);
        EXPECT_EQ(meta.time.GetMin(), 5);
        EXPECT_STREQ(meta.fileName.GetStr(), Path("good.daf").c_str());
    }
    Dravon::MetaData meta;
    EXPECT_EQ(Dravon::GetFileInfo(S(Path("missing.daf")), meta), XERR_OPEN);
}

TEST_F(DravonTest, AreaThatWouldWrapIn16BitsIsRefused)
{
    // 400,000 micrometres is 40,000 units of 10 micrometres: more than a
    // 16-bit coordinate holds, so the header is refused instead of wrapped.
    DafBuilder b(1500);
    b.Area(0, 0, 400000, 1000);
    WriteBytes(Path("wide.daf"), b.Get());
    Dravon::MetaData meta;
    EXPECT_EQ(Dravon::GetFileInfo(S(Path("wide.daf")), meta), XERR_BADDATA);
}

TEST_F(DravonTest, BinningRoundsAndPartialRecordsFail)
{
    // x = 399.9 at binning 400 counts in column 1, 199.9 and -100 in
    // column 0; two whole records scan; seven more bytes give 17.
    DafBuilder b(1500);
    b.Event(399.9f, 0).Event(199.9f, 0).Event(-100.0f, 0);
    WriteBytes(Path("m.daf"), b.Get());
    Dravon::PixelArea area(0, 0, 4, 1);
    ASSERT_EQ(Scan(Path("m.daf"), 400, {&area}), XERR_NONE);
    EXPECT_EQ(area.At(0, 0), 2u);
    EXPECT_EQ(area.At(1, 0), 1u);
    b.Bytes(7);
    WriteBytes(Path("m.daf"), b.Get());
    EXPECT_EQ(Scan(Path("m.daf"), 400, {&area}), XERR_BADDATA);
}

TEST_F(DravonTest, OverlappingAreasOutsideEventsAndBadPositions)
{
    // An event inside two areas counts in both; one outside every area,
    // and positions that are not numbers, change nothing.
    DafBuilder b(1500);
    b.Event(250, 250).Event(5000, 5000).Event(NAN, 0).Event(INFINITY, 3).Event(-3e38f, 0);
    WriteBytes(Path("o.daf"), b.Get());
    Dravon::PixelArea a(0, 0, 4, 4), c(2, 2, 2, 2);
    ASSERT_EQ(Scan(Path("o.daf"), 100, {&a, &c}), XERR_NONE);
    EXPECT_EQ(a.At(3, 3), 1u);
    EXPECT_EQ(c.At(1, 1), 1u);
    uint64_t total = 0;
    for (uint32_t v : a.counts)
        total += v;
    EXPECT_EQ(total, 1u);
}

TEST_F(DravonTest, UpwardRowsAndContinuationFiles)
{
    // With the 2032-byte header y counts upwards from the area bottom (y =
    // bottom lands in row 0); m_1 is read, m_3 after a missing m_2 is not;
    // a trailing partial record is ignored.
    DafBuilder b(2032);
    b.Area(0, 0, 4000, 4000).Event(20, 4000);
    WriteBytes(Path("m.daf"), b.Get());
    WriteBytes(Path("m_1.daf"), DafBuilder::Records({{120, 4000}}, 22) + "abc");
    WriteBytes(Path("m_3.daf"), DafBuilder::Records({{220, 4000}}, 22));
    Dravon::PixelArea area(0, 0, 4, 2);
    ASSERT_EQ(Scan(Path("m.daf"), 100, {&area}), XERR_NONE);
    EXPECT_EQ(area.At(0, 0), 1u);
    EXPECT_EQ(area.At(1, 0), 1u) << "continuation 1 read";
    EXPECT_EQ(area.At(2, 0), 0u) << "continuation 3 not reached";
}

TEST_F(DravonTest, CancelStopsWithTwoAndAreasAreCapped)
{
    // Cancelling the progress ends the scan with 2; an area above the
    // pixel cap is not allocated and counts nothing.
    DafBuilder b(1500);
    for (int i = 0; i < 5000; ++i)
        b.Event(float(i % 10), 0);
    WriteBytes(Path("c.daf"), b.Get());
    Dravon::PixelArea area(0, 0, 10, 1);
    CancelAfter progress(20);
    std::vector<Dravon::PixelArea*> areas{&area};
    EXPECT_EQ(Dravon::ScanDravonFile(progress, S(Path("c.daf")), 1, areas), XERR_ABORTED);
    Dravon::PixelArea huge(0, 0, 100000, 100000);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_EQ(huge.width, 0u);
}

TEST_F(DravonTest, ConvertedTiffReadsBackInCounts)
{
    // Counts up to 4095 write MaxSampleValue 2048 and ScalePixel 1: the TIFF
    // plug-in reads a 12-bit image equal to the counts, tifffile sees the
    // tags of the converted format.
    Dravon::PixelArea area(0, 0, 3, 2);
    for (size_t i = 0; i < area.counts.size(); ++i)
        area.counts[i] = uint32_t(i * 800);
    Dravon::MetaData meta;
    meta.description = "plate 1";
    meta.deviceName = "Dravon #7";
    meta.operatorName = "Ann";
    meta.date = SV::Date(4, 3, 2015);
    meta.time = SV::Time(9, 5, 7);
    Dravon::SaveOptions options;
    options.pixelSize = 50;
    const std::string file = Path("conv.tif");
    ASSERT_EQ(Dravon::SaveDravonTIFF(S(file), area, meta, options), XERR_NONE);
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    p = t.pages[0]
    g = lambda n: p.tags[n].value
    print(list(p.asarray().ravel()), g('MaxSampleValue'), g('Make'), g('Model'), g('Artist'),
          g('DateTime'), g('DocumentName'), g('XResolution'), int(g('Compression')), int(g('PhotometricInterpretation')), g(33446))
)",
                                   file);
    EXPECT_NE(out.find("[0, 800, 1600, 2400, 3200, 4000] 2048 Tz4q Dravon #7 Ann "
                       "2015:03:04 09:05:07 plate 1 (200, 1) 32773 0 (1, 1)"),
              std::string::npos)
        << out;
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetBitsPerSample(), 12);
    EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "cnts");
    std::vector<uint8_t> all = ReadAll(*a);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(all.data())[5], 4000);
}

TEST_F(DravonTest, LargeCountsAreRescaledOrClipped)
{
    // A largest count of 100000 stores 65535 for it: with rescaling the
    // scale is 100000/65535, without it the value is clipped and the scale
    // 1; an unwritable target gives 7 and leaves nothing.
    Dravon::PixelArea area(0, 0, 2, 1);
    area.counts = {100000, 50000};
    Dravon::MetaData meta;
    Dravon::SaveOptions options;
    options.rescaleCounts = true;
    const std::string script = R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    p = t.pages[0]
    v = p.tags[33446].value
    print(list(p.asarray().ravel()), round(v[0] / v[1], 4), p.tags['MaxSampleValue'].value)
)";
    ASSERT_EQ(Dravon::SaveDravonTIFF(S(Path("r.tif")), area, meta, options), XERR_NONE);
    EXPECT_NE(Python(script, Path("r.tif")).find("[65535, 32767] 1.5259 32768"), std::string::npos)
        << Python(script, Path("r.tif"));
    options.rescaleCounts = false;
    ASSERT_EQ(Dravon::SaveDravonTIFF(S(Path("c.tif")), area, meta, options), XERR_NONE);
    EXPECT_NE(Python(script, Path("c.tif")).find("[65535, 50000] 1.0 32768"), std::string::npos)
        << Python(script, Path("c.tif"));
    EXPECT_EQ(Dravon::SaveDravonTIFF(S(Path("no/such/dir/x.tif")), area, meta, options), XERR_OPEN);
}

} // namespace
} // namespace formatstest
