// The loader keeps a window of the file in memory: writes collect in it and
// entry headers are patched in it, reads are served from it. Files larger
// than the window, entries that start before it and values that straddle its
// edges must come out byte for byte as written one by one, and a write that
// fails when the window goes out must fail the save.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

// Many small entries (they cross the window's edges), a long vector (larger
// than the window) and a nested object whose own size exceeds the window, so
// that its header is patched after the window has moved on.
struct Inner : XLoadData
{
    std::vector<short> values;
    std::vector<double> samples;
    void Registrate(XLoadList* list, short, void*) override
    {
        for (size_t i = 0; i < values.size(); ++i)
            list->Registrate(int(i + 1), &values[i]);
        list->Registrate(int(values.size() + 1), &samples);
    }
};

struct Outer : XLoadData
{
    std::vector<double> big;
    Inner inner;
    short last = 0;
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(1, &big);
        list->Registrate(2, &inner);
        list->Registrate(3, &last);
    }
};

Outer MakeOuter()
{
    Outer o;
    o.big.resize(100000);
    for (size_t i = 0; i < o.big.size(); ++i)
        o.big[i] = double(i) * 0.25 - 7.0;
    o.inner.values.resize(30000);
    for (size_t i = 0; i < o.inner.values.size(); ++i)
        o.inner.values[i] = short(i * 7 - 1000);
    o.inner.samples.resize(50001);
    for (size_t i = 0; i < o.inner.samples.size(); ++i)
        o.inner.samples[i] = 1.0 / double(i + 1);
    o.last = 4242;
    return o;
}

std::string Expected(const Outer& o)
{
    ByteBuilder b;
    b.Header();
    ByteBuilder big;
    big.U32(uint32_t(o.big.size()));
    for (double v : o.big)
        big.F64(v);
    b.Entry(1, XLT_DOUBLEVECTOR, big);
    b.Open(2, XLT_OBJECT);
    for (size_t i = 0; i < o.inner.values.size(); ++i)
        b.Entry(unsigned(i + 1), XLT_SHORT, ByteBuilder().U16(uint16_t(o.inner.values[i])));
    ByteBuilder samples;
    samples.U32(uint32_t(o.inner.samples.size()));
    for (double v : o.inner.samples)
        samples.F64(v);
    b.Entry(unsigned(o.inner.values.size() + 1), XLT_DOUBLEVECTOR, samples);
    b.End();
    b.Close();
    b.Entry(3, XLT_SHORT, ByteBuilder().U16(uint16_t(o.last)));
    b.End();
    return b.Bytes();
}

TEST(LoaderWindow, FileLargerThanTheWindowIsWrittenAndReadByteForByte)
{
    // The written file equals the hand-built one, and reading it gives every
    // value back.
    TempDir dir;
    const std::string path = dir / "big.vdx";
    Outer written = MakeOuter();
    {
        XLoader loader(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(loader.Write(&written), XERR_NONE);
        ASSERT_EQ(loader.Close(), XERR_NONE);
    }
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes, Expected(written)) << "the file must be the format's bytes, in order";

    Outer read;
    read.inner.values.resize(written.inner.values.size());
    XLoader loader(path.c_str(), XLOAD_LOAD);
    ASSERT_EQ(loader.Read(&read), XERR_NONE);
    EXPECT_EQ(read.big, written.big);
    EXPECT_EQ(read.inner.values, written.inner.values);
    EXPECT_EQ(read.inner.samples, written.inner.samples);
    EXPECT_EQ(read.last, written.last);
    EXPECT_EQ(loader.Close(), XERR_NONE);
}

TEST(LoaderWindow, PositionsAndEndOfFileFollowTheLoadersOwnReadsAndWrites)
{
    // Tell, Seek and IsEOF speak of the loader's position, not of where the
    // handle stands behind the window.
    TempDir dir;
    const std::string path = dir / "raw";
    {
        XLoader loader(path.c_str(), XLOAD_SAVE);
        EXPECT_EQ(loader.Tell(), 12);
        const char data[] = "0123456789";
        EXPECT_EQ(loader.WriteOK(data, 10), 1);
        EXPECT_EQ(loader.Tell(), 22);
        EXPECT_EQ(loader.IsEOF(), 1) << "written bytes not yet in the file still count";
        EXPECT_EQ(loader.Seek(14), 14);
        EXPECT_EQ(loader.IsEOF(), 0);
        EXPECT_EQ(loader.WriteOK("ab", 2), 1);
        EXPECT_EQ(loader.Tell(), 16);
        EXPECT_EQ(loader.Seek(-1), -1);
        EXPECT_EQ(loader.Tell(), 16) << "a refused seek leaves the position";
        EXPECT_EQ(loader.Close(), XERR_NONE);
    }
    EXPECT_EQ(ReadBytes(path).substr(12), "01ab456789");
}

TEST(LoaderWindow, PeekShowsTheBytesAheadWithoutMovingOrFailing)
{
    // Bytes ahead come from the window as they are in the file, also where
    // they start past the window's end; bytes past the file or the entry
    // being read, more than the window holds, or a loader that writes give
    // none, with no error and the position where it was.
    TempDir dir;
    const std::string path = dir / "peek";
    const std::string bytes = Expected(MakeOuter());
    WriteBytes(path, bytes);
    const int32_t size = int32_t(bytes.size());
    struct Case
    {
        int32_t at;
        uint32_t n;
        bool shown;
    };
    const Case cases[] = {{12, 12, true},        {24, 8000, true},       {300000, 4096, true},
                          {size - 12, 12, true}, {size - 12, 13, false}, {12, 512 * 1024, false},
                          {12, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.at << ", " << c.n << " bytes");
        XLoader loader(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(loader.Seek(c.at), c.at);
        const unsigned char* p = loader.Peek(c.n);
        EXPECT_EQ(p != nullptr, c.shown);
        if (p) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), c.n),
                      bytes.substr(size_t(c.at), c.n));
        }
        EXPECT_EQ(loader.Tell(), c.at);
        EXPECT_EQ(loader.GetLastError(), XERR_NONE);
    }
    // Inside an entry: the last one (tag 3, two bytes) as its reader sees it.
    struct Last : XLoadData
    {
        std::string two;
        bool three = false;
        void Peeked(XLoader* loader, void*)
        {
            if (const unsigned char* p = loader->Peek(2))
                two.assign(reinterpret_cast<const char*>(p), 2);
            three = loader->Peek(3) != nullptr;
        }
        void Registrate(XLoadList* list, short, void*) override
        {
            list->Registrate(3, XLoadList::LoaderLink(this, &Last::Peeked));
        }
    } last;
    {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        EXPECT_EQ(loader.Read(&last), XERR_NONE);
    }
    EXPECT_EQ(last.two, bytes.substr(bytes.size() - 14, 2));
    EXPECT_FALSE(last.three) << "past the entry";
    XLoader writer((dir / "w").c_str(), XLOAD_SAVE);
    EXPECT_EQ(writer.Peek(4), nullptr);
    EXPECT_EQ(writer.GetLastError(), XERR_NONE);
}

// Runs body in a child whose files may grow to limit bytes at most and
// returns the child's exit code.
int InChildWithFileLimit(rlim_t limit, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LoaderWindow, WriteThatFailsWhenTheWindowGoesOutFailsTheSave)
{
    // A file that cannot grow past 64 KB: the save fails with the write
    // error whether the window went out during the walk (large file) or only
    // at Close (a file that fits the window), and never reports success.
    struct Case
    {
        const char* what;
        size_t samples;
    };
    for (const Case c :
         {Case{"flushed during the walk", 200000}, Case{"flushed at close", 12000}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "full.vdx";
        const int code = InChildWithFileLimit(64 * 1024, [&] {
            Outer o;
            o.big.assign(c.samples, 1.5);
            XLoader loader(path.c_str(), XLOAD_SAVE);
            const XERROR walked = loader.Write(&o);
            const int closed = loader.Close();
            return closed == XERR_NONE || (walked != XERR_NONE && walked != closed) ? 100 : closed;
        });
        EXPECT_EQ(code, int(XERR_WRITE));
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
