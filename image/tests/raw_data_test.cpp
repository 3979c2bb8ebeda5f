// Raw image data through the test plug-in: loading into memory or behind
// the cache with histogram and digest, square pixels, cancelling, failing
// reads, copies, line-by-line filling, saving and exporting.
#include "image/raw/cached_access.h"
#include "image/raw/image_raw_access.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imagetest;

namespace {

class RawData : public RawDataTest
{
};

// Python's SHA-256 of the lines of a test raw file (after its header).
std::string FileDigest(const TempDir& dir, const std::string& file)
{
    const std::string out =
        Python(dir,
               "import sys, hashlib\n"
               "print(hashlib.sha256(open(sys.argv[1], 'rb').read()[64:]).hexdigest())\n",
               file);
    return out.substr(0, 64);
}

TEST_F(RawData, LoadKeepsPixelsHistogramAndDigestInMemoryAndBehindTheCache)
{
    // The same 16-bit image loaded twice: held in memory, and with a memory
    // limit below its size read through the line cache; both give the same
    // pixels, counts and the digest Python computes over the file's lines.
    const int32_t w = 37, h = 53;
    std::vector<uint16_t> values(size_t(w * h));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint16_t((i * 2654435761u) >> 16);
    ImageFormatInfo f = Header(w, h, 16);
    const std::vector<uint8_t> bytes = Words(values);
    ASSERT_EQ(WriteImage(Path("p.raw"), "", f, bytes), XERR_NONE);
    const std::string expected = FileDigest(m_dir, Path("p.raw"));
    ASSERT_EQ(expected.size(), 64u);

    for (bool cached : {false, true}) {
        CachedAccess::SetCacheMaxMemSize(cached ? uint32_t(w * h * 2 - 1) : uint32_t(w * h * 2));
        XERROR e = XERR_FAILED;
        SmartImageFileAccess access = OpenImage(Path("p.raw"), &e);
        std::shared_ptr<GrayScaleImageRawData> data = Grey(access, &e);
        ASSERT_EQ(e, XERR_NONE);
        ASSERT_TRUE(data->IsValid());
        EXPECT_EQ(data->IsInMemory(), !cached) << "a size equal to the limit is held in memory";
        EXPECT_EQ(access->GetImageFileDigest().StdString(), expected) << cached;
        EXPECT_EQ(data->GetLevels(), 65536u);
        EXPECT_EQ(data->GetDataInterpretation(), 2) << "raw levels until another is chosen";
        std::vector<int32_t> counts(65536, 0);
        for (uint16_t v : values)
            ++counts[v];
        int bad = 0;
        for (int i = 0; i < 65536; ++i)
            bad += data->GetHistogram()[i] != counts[size_t(i)];
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(data->GetHistogram().GetStatistics().GetTotalCount(), w * h);
        for (int32_t y = 0; y < h; y += 7)
            for (int32_t x = 0; x < w; x += 5)
                ASSERT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(x, y)),
                          values[size_t(y * w + x)]);
        EXPECT_EQ(data->GetPixelActivity(SV::T_POINT<int32_t>(2, 3)), double(values[3 * w + 2]));
    }
}

TEST_F(RawData, NonSquarePixelsAreResampled)
{
    // Proportion 0.5 with 100 lines: 200 lines, each file line twice.
    {
        ImageFormatInfo f = Header(2, 100, 8);
        f.SetXResolution(0.1);
        f.SetYResolution(0.2);
        std::vector<uint8_t> v(200);
        for (int i = 0; i < 200; ++i)
            v[size_t(i)] = uint8_t(i / 2);
        XERROR e = XERR_FAILED;
        auto data = Grey("half.raw", f, v, &e);
        ASSERT_EQ(e, XERR_NONE);
        EXPECT_EQ(data->GetDataSize(), SV::T_SIZE<int32_t>(2, 200));
        EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 0);
        EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(0, 1)), 0);
        EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(0, 199)), 99);
    }
    // Proportion 0.75 with 3 lines: 4 lines, the middle two mixed.
    {
        ImageFormatInfo f = Header(1, 3, 8);
        f.SetXResolution(0.3);
        f.SetYResolution(0.4);
        XERROR e = XERR_FAILED;
        auto data = Grey("three.raw", f, {0, 90, 180}, &e);
        ASSERT_EQ(e, XERR_NONE);
        ASSERT_EQ(data->GetDataHeight(), 4);
        const int32_t expected[4] = {0, 60, 120, 180};
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(0, y)), expected[y]) << y;
        EXPECT_EQ(data->GetHistogram().GetStatistics().GetTotalCount(), 4)
            << "the histogram counts the resampled lines";
    }
    // Proportion 1.5 with 5 columns: 8 columns (7.5 rounded away from 0).
    {
        ImageFormatInfo f = Header(5, 2, 8);
        f.SetXResolution(3.0); // exactly 1.5
        f.SetYResolution(2.0);
        XERROR e = XERR_FAILED;
        auto data = Grey("wide.raw", f, {0, 10, 20, 30, 40, 0, 10, 20, 30, 40}, &e);
        ASSERT_EQ(e, XERR_NONE);
        EXPECT_EQ(data->GetDataSize(), SV::T_SIZE<int32_t>(8, 2));
        EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(7, 1)), 40);
    }
    // Behind the cache non-square pixels cannot be made square: 18.
    {
        CachedAccess::SetCacheMaxMemSize(4);
        ImageFormatInfo f = Header(5, 2, 8);
        f.SetXResolution(3.0); // exactly 1.5
        f.SetYResolution(2.0);
        XERROR e = XERR_NONE;
        auto data = Grey("wide2.raw", f, std::vector<uint8_t>(10, 1), &e);
        EXPECT_EQ(e, XERR_BADFORMAT);
        EXPECT_FALSE(data->IsValid());
    }
}

TEST_F(RawData, CancelledLoadLeavesNoDataAndSaysSo)
{
    std::vector<std::string> status;
    XProgress::SetFactory(new CancellingFactory(20, &status));
    XERROR e = XERR_NONE;
    auto data = Grey("c.raw", Header(3, 100, 8), std::vector<uint8_t>(300, 5), &e);
    EXPECT_EQ(e, XERR_ABORTED);
    EXPECT_FALSE(data->IsValid());
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "Loading image 'c.raw' aborted");
}

TEST_F(RawData, AFailedReadFailsTheLoad)
{
    ASSERT_EQ(WriteImage(Path("f.raw"), "", Header(3, 10, 8), std::vector<uint8_t>(30, 5)),
              XERR_NONE);
    ::setenv("VEXA_RAW_FAULTS", "short=6", 1);
    XERROR e = XERR_NONE;
    auto data = Grey(OpenImage(Path("f.raw"), &e), &e);
    EXPECT_EQ(e, XERR_EOF);
    EXPECT_FALSE(data->IsValid());
}

TEST_F(RawData, LargeLoadsDigestEveryLineOnceInMemoryAndThroughTheRing)
{
    // An image of 4.8 MB: held in memory its lines are read into their
    // place, behind the cache they pass through a ring of fewer lines that
    // the digest's thread hands back while the load goes on. Both give
    // Python's digest of the file's lines and a plain count of the levels;
    // a read that fails, or a cancel, half way gives its error and no data,
    // and the next load of the same image is whole again.
    const int32_t w = 2000, h = 1200;
    std::vector<uint16_t> values(size_t(w) * size_t(h));
    uint32_t x = 7;
    for (uint16_t& v : values) {
        x = x * 1664525u + 1013904223u;
        v = uint16_t(x >> 16);
    }
    ASSERT_EQ(WriteImage(Path("big.raw"), "", Header(w, h, 16), Words(values)), XERR_NONE);
    const std::string expected = FileDigest(m_dir, Path("big.raw"));
    ASSERT_EQ(expected.size(), 64u);
    std::vector<int32_t> counts(65536, 0);
    for (uint16_t v : values)
        ++counts[v];
    for (bool cached : {false, true}) {
        CachedAccess::SetCacheMaxMemSize(cached ? 1u << 20 : 0xFFFFFFFFu);
        for (const char* fault : {"", "read=700", "short=1199", "cancel"}) {
            const std::string what = std::string(cached ? "cached " : "memory ") + fault;
            std::vector<std::string> status;
            if (std::string(fault) == "cancel")
                XProgress::SetFactory(new CancellingFactory(500, &status));
            else if (*fault)
                ::setenv("VEXA_RAW_FAULTS", fault, 1);
            XERROR e = XERR_FAILED;
            SmartImageFileAccess access = OpenImage(Path("big.raw"), &e);
            ASSERT_EQ(e, XERR_NONE) << what;
            std::shared_ptr<GrayScaleImageRawData> data = Grey(access, &e);
            ::unsetenv("VEXA_RAW_FAULTS");
            XProgress::SetFactory(nullptr);
            if (*fault) {
                const std::string f = fault;
                EXPECT_EQ(e, f == "cancel"     ? XERR_ABORTED
                             : f == "read=700" ? XERR_READ
                                               : XERR_EOF)
                    << what;
                EXPECT_FALSE(data->IsValid()) << what;
                continue;
            }
            ASSERT_EQ(e, XERR_NONE) << what;
            EXPECT_EQ(data->IsInMemory(), !cached) << what;
            EXPECT_EQ(access->GetImageFileDigest().StdString(), expected) << what;
            std::vector<int32_t> got(data->GetHistogram().begin(), data->GetHistogram().end());
            EXPECT_EQ(got, counts) << what;
            int bad = 0;
            for (int32_t y = 0; y < h; y += 37)
                for (int32_t c = 0; c < w; c += 53)
                    bad += data->GetPixelLevel(SV::T_POINT<int32_t>(c, y)) !=
                           values[size_t(y) * size_t(w) + size_t(c)];
            EXPECT_EQ(bad, 0) << what;
        }
    }
}

TEST_F(RawData, LinesFilledOneByOneBehindTheCacheGoToTheFile)
{
    // Cached data written line by line: the lines go to the file in the
    // order they come, and after finishing the file is open for reading.
    CachedAccess::SetCacheMaxMemSize(8);
    XERROR e = XERR_NONE;
    SmartImageFileAccess access(ImageFileAccess::Make(S(Path("new.raw")), "", &e, true));
    access->SetFormatInfo(Header(4, 3, 8));
    ASSERT_EQ(access->Open(SV::DirEntry(S(Path("new.raw"))), XFILE_WRITE, false), XERR_NONE);
    auto data = GrayScaleImageRawData::Create(access.get());
    ASSERT_EQ(data->CreateRawData(access), XERR_NONE);
    EXPECT_FALSE(data->IsInMemory());
    for (int y = 0; y < 3; ++y) {
        const std::vector<uint8_t> line(4, uint8_t(10 + y));
        ASSERT_EQ(data->CopyLine(line.data(), 99), XERR_NONE) << "the index is not used";
    }
    ASSERT_EQ(data->FinalizeRawData(), XERR_NONE);
    EXPECT_TRUE(access->HasFileAccessMode(XFILE_READ));
    EXPECT_FALSE(access->HasFileAccessMode(XFILE_WRITE));
    EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(3, 2)), 12) << "read back through the cache";
    EXPECT_EQ(data->GetHistogram()[11], 4);
    EXPECT_EQ(ReadBytes(Path("new.raw")).substr(64),
              std::string("\x0A\x0A\x0A\x0A\x0B\x0B\x0B\x0B\x0C\x0C\x0C\x0C"));
    EXPECT_FALSE(access->GetImageFileDigest().IsEmpty());
}

TEST_F(RawData, CopySaveAndExportThroughOtherAccesses)
{
    std::vector<uint8_t> v(6 * 4);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i);
    auto source = Grey("src.raw", Header(6, 4, 8), v);
    ASSERT_TRUE(source->IsValid());

    // A turned copy into a new image held in memory.
    RotOpAccess turned(1, *source->GetRawAccess(), 2);
    XERROR e = XERR_NONE;
    SmartImageFileAccess target(ImageFileAccess::Make(S(Path("copy.raw")), "", &e, true));
    target->SetFormatInfo(Header(4, 6, 8));
    auto copy = GrayScaleImageRawData::Create(target.get());
    ASSERT_EQ(copy->CopyRawData(target, turned), XERR_NONE);
    EXPECT_EQ(copy->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 18) << "source (0, 3)";
    EXPECT_EQ(copy->GetPixelLevel(SV::T_POINT<int32_t>(3, 5)), 5) << "source (5, 0)";
    EXPECT_EQ(copy->GetHistogram().GetStatistics().GetTotalCount(), 24);

    // Saving the source to another file; exporting the turned view with
    // its digest.
    SmartImageFileAccess saved(ImageFileAccess::Make(S(Path("saved.raw")), "", &e, true));
    saved->SetFormatInfo(Header(6, 4, 8));
    ASSERT_EQ(saved->Open(SV::DirEntry(S(Path("saved.raw"))), XFILE_WRITE, false), XERR_NONE);
    ASSERT_EQ(source->SaveRawData(saved), XERR_NONE);
    ASSERT_EQ(saved->Close(false), XERR_NONE);
    EXPECT_EQ(ReadBytes(Path("saved.raw")).substr(64), std::string(v.begin(), v.end()));

    SmartImageFileAccess exported(ImageFileAccess::Make(S(Path("exp.raw")), "", &e, true));
    exported->SetFormatInfo(Header(4, 6, 8));
    ASSERT_EQ(exported->Open(SV::DirEntry(S(Path("exp.raw"))), XFILE_WRITE, false), XERR_NONE);
    ASSERT_EQ(source->ExportRawData(exported, turned), XERR_NONE);
    const std::string digest = exported->GetImageFileDigest().StdString();
    ASSERT_EQ(exported->Close(false), XERR_NONE);
    EXPECT_EQ(digest, FileDigest(m_dir, Path("exp.raw")));

    // A cancelled save leaves the data as it was.
    std::vector<std::string> status;
    XProgress::SetFactory(new CancellingFactory(1, &status));
    SmartImageFileAccess again(ImageFileAccess::Make(S(Path("again.raw")), "", &e, true));
    again->SetFormatInfo(Header(6, 4, 8));
    ASSERT_EQ(again->Open(SV::DirEntry(S(Path("again.raw"))), XFILE_WRITE, false), XERR_NONE);
    EXPECT_EQ(source->SaveRawData(again), XERR_ABORTED);
    EXPECT_TRUE(source->IsValid());
    EXPECT_EQ(status.back(), "Saving image 'again.raw' was aborted");
}

} // namespace
