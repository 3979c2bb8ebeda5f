#pragma once
// The test application of the source manager: a SANE configuration of its
// own that names SANE's test backend (written into a folder given by
// SANE_CONFIG_DIR), a parent window, the manager opened under an
// application identity, a message hook that hands every window message to
// the open source, and readers of what the transfers deliver.

#include "platform/sv/resource.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"
#include "platform/twain/twain.h"
#include "platform/win/global_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace twaintest {

// SANE keeps memory in the statics of libsane and of the backends it loads
// and frees it neither at sane_exit nor before it unloads them; once a
// library is gone, LeakSanitizer reports that memory as leaked, with no
// library name left to suppress it by. Test programs that reach SANE keep
// the source manager, libsane and its test backend loaded to the end.
inline const bool kSaneStaysLoaded = [] {
    const int mode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
    dlopen("libtwain.so", mode);
    void* sane = dlopen("libsane.so.1", mode);
    Dl_info info{};
    if (void* init = sane ? dlsym(sane, "sane_init") : nullptr; init && dladdr(init, &info)) {
        std::string dir = info.dli_fname;
        dir.erase(dir.rfind('/') + 1);
        dlopen((dir + "sane/libsane-test.so.1").c_str(), mode);
    }
    return true;
}();

// Pixels as a test compares them: rows top-down, samples red, green, blue,
// each sample as a number.
struct Pixels
{
    int width = 0;
    int height = 0;
    int channels = 0;
    int bits = 0;
    std::vector<uint32_t> samples;
    uint32_t At(int x, int y, int c) const
    {
        return samples[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)];
    }
};

inline std::string MakeTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/twain-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const char* made = mkdtemp(buf.data());
    return made ? std::string(made) : std::string();
}

inline void RemoveTree(const std::string& dir)
{
    if (dir.empty()) return;
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::vector<std::string> ListFolder(const std::string& dir)
{
    std::vector<std::string> names;
    const std::string cmd = "ls -A '" + dir + "'";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::string name = line;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            names.push_back(name);
        }
        pclose(p);
    }
    return names;
}

// Files of a folder that a transfer could have left: images and the
// writer's temporary files.
inline std::vector<std::string> ImageFiles(const std::string& dir)
{
    std::vector<std::string> out;
    for (const std::string& name : ListFolder(dir))
        if (name.rfind(".twain-", 0) == 0 || name.find(".tif") != std::string::npos ||
            name.find(".bmp") != std::string::npos)
            out.push_back(name);
    return out;
}

// Reads a PNM file (P5 or P6, 8 or 16 bits, 16-bit samples big-endian).
inline bool ReadPnm(const std::string& path, Pixels& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto token = [&]() {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
                ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        return data.substr(start, at - start);
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") return false;
    out.width = std::atoi(token().c_str());
    out.height = std::atoi(token().c_str());
    const int maxval = std::atoi(token().c_str());
    ++at; // the one blank after the header
    out.channels = magic == "P6" ? 3 : 1;
    out.bits = maxval > 255 ? 16 : 8;
    const size_t n = size_t(out.width) * size_t(out.height) * size_t(out.channels);
    const size_t bytes = out.bits / 8;
    if (data.size() < at + n * bytes) return false;
    out.samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at + i * bytes);
        out.samples[i] = bytes == 2 ? (uint32_t(p[0]) << 8) | p[1] : p[0];
    }
    return true;
}

// Reads a packed bitmap (the native transfer's layout).
inline bool ReadPackedBitmap(const uint8_t* block, size_t size, Pixels& out,
                             int32_t* pelsX = nullptr)
{
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, block + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, block + at, 2);
        return v;
    };
    if (size < 40 || u32(0) != 40) return false;
    out.width = int(int32_t(u32(4)));
    out.height = int(int32_t(u32(8)));
    const int bitCount = u16(14);
    if (u32(16) != 0) return false;
    if (pelsX) *pelsX = int32_t(u32(24));
    out.channels = bitCount == 24 || bitCount == 48 ? 3 : 1;
    out.bits = bitCount == 8 || bitCount == 24 ? 8 : 16;
    const size_t head = 40 + (bitCount == 8 ? 1024 : 0);
    const size_t sample = size_t(out.bits / 8);
    const size_t stride = (size_t(out.width) * out.channels * sample + 3) & ~size_t(3);
    if (size < head + stride * size_t(out.height)) return false;
    out.samples.assign(size_t(out.width) * out.height * out.channels, 0);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* line = block + head + stride * size_t(out.height - 1 - y);
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < out.channels; ++c) {
                // Colour pixels are blue, green, red in the bitmap.
                const int from = out.channels == 3 ? 2 - c : 0;
                const uint8_t* s = line + (size_t(x) * out.channels + size_t(from)) * sample;
                out.samples[(size_t(y) * out.width + x) * out.channels + c] =
                    sample == 2 ? uint32_t(s[0]) | (uint32_t(s[1]) << 8) : s[0];
            }
    }
    return true;
}

// Rows top-down, RGB order, little-endian 16-bit samples (memory transfer).
inline void ReadRows(const uint8_t* rows, int width, int height, int channels, int bits,
                     size_t rowBytes, Pixels& out)
{
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.bits = bits;
    const size_t sample = size_t(bits / 8);
    out.samples.assign(size_t(width) * height * channels, 0);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < size_t(width) * channels; ++i) {
            const uint8_t* s = rows + size_t(y) * rowBytes + i * sample;
            out.samples[size_t(y) * width * channels + i] =
                sample == 2 ? uint32_t(s[0]) | (uint32_t(s[1]) << 8) : s[0];
        }
}

// SANE's own front end scanning the test backend's first device (scanimage
// -d test:0 with the options, the picture into the file) as the reference
// of a test; SANE_CONFIG_DIR is the given folder (this process's when
// empty). Bounded: a front end that does not answer within the time (it
// hung under a loaded test run) is ended and started once more, so that a
// backend that hangs fails the test instead of holding the run. Empty when
// the picture was written, else what went wrong.
inline std::string Scanimage(const std::string& saneDir, const std::string& options,
                             const std::string& file, int seconds = 30)
{
    const std::string cmd =
        (saneDir.empty() ? std::string() : "SANE_CONFIG_DIR='" + saneDir + "' ") + "timeout -k 5 " +
        std::to_string(seconds) + " scanimage -d test:0 " + options + " -o '" + file +
        "' 2>/dev/null";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int status = std::system(cmd.c_str());
        if (status == 0) return std::string();
        // timeout ends with 124 when it stopped the program (137 when it
        // had to kill it).
        const bool unanswered =
            WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137);
        if (!unanswered)
            return "scanimage failed (wait status " + std::to_string(status) + "): " + cmd;
    }
    return "scanimage did not answer within " + std::to_string(seconds) +
           " s, twice: SANE's test backend hangs (" + cmd + ")";
}

// The folder of SANE's configuration. SANE reads SANE_CONFIG_DIR once per
// process and keeps it, so every test of a process uses the one folder:
// the one the environment gives, or one made for the process.
inline const std::string& SaneConfigDir()
{
    static const std::string dir = [] {
        if (const char* given = std::getenv("SANE_CONFIG_DIR"); given && *given == '/')
            return std::string(given);
        const std::string made = MakeTempDir();
        setenv("SANE_CONFIG_DIR", made.c_str(), 1);
        return made;
    }();
    return dir;
}

// A source manager session of one test.
class TwainSession : public ::testing::Test
{
protected:
    // The test backend's configuration lines (test.conf).
    virtual std::string TestBackendConfig() const
    {
        return "number_of_devices 2\n"
               "test-picture \"Color pattern\"\n"
               "resolution 50.0\n"
               "br_x 20.0\n"
               "br_y 15.0\n";
    }

    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        m_dir = MakeTempDir();
        ASSERT_FALSE(m_dir.empty());
        m_saneDir = SaneConfigDir();
        ASSERT_FALSE(m_saneDir.empty());
        WriteFile(m_saneDir + "/dll.conf", "test\n");
        WriteFile(m_saneDir + "/test.conf", TestBackendConfig());
        const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
        m_hadConfigHome = oldConfig != nullptr;
        if (oldConfig) m_oldConfigHome = oldConfig;
        setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);

        m_window = std::make_unique<SV::WorkWindow>(nullptr, SV::WB_MOVEABLE);
        m_window->Show();
        s_session = this;
        m_previousHook = SV::Sysdepen::ChangeHook(&TwainSession::Hook);

        std::memset(&m_app, 0, sizeof(m_app));
        m_app.ProtocolMajor = 1;
        m_app.ProtocolMinor = 8;
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::strcpy(m_app.ProductName, "twain_tests");
        TW_UINT32 hWnd = m_window->GethWnd();
        ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &hWnd),
                  TWRC_SUCCESS)
            << "the source manager opens";
        EXPECT_NE(+m_app.Id, 0u) << "the manager gives the application an Id";
    }

    void TearDown() override
    {
        if (m_sourceOpen) {
            TW_USERINTERFACE ui{0, 0, nullptr};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        }
        if (m_app.Id) {
            TW_UINT32 hWnd = m_window->GethWnd();
            EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hWnd),
                      TWRC_SUCCESS);
        }
        SV::Sysdepen::ChangeHook(m_previousHook);
        s_session = nullptr;
        m_window.reset();
        // Later tests of the process find no backend unless they name one.
        unlink((m_saneDir + "/dll.conf").c_str());
        unlink((m_saneDir + "/test.conf").c_str());
        if (m_hadConfigHome)
            setenv("XDG_CONFIG_HOME", m_oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        RemoveTree(m_dir);
    }

    TW_UINT16 Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DSM_Entry(&m_app, &m_source, group, dat, msg, data);
    }

    TW_UINT16 Status()
    {
        TW_STATUS status{0, 0};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    // Opens the default source.
    void OpenSource()
    {
        std::memset(&m_source, 0, sizeof(m_source));
        ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source),
                  TWRC_SUCCESS);
        m_sourceOpen = true;
    }

    TW_UINT16 SetOne(TW_UINT16 capability, TW_UINT16 type, TW_UINT32 value)
    {
        TW_CAPABILITY cap;
        cap.Cap = capability;
        cap.ConType = TWON_ONEVALUE;
        cap.hContainer = Win::GlobalAlloc(Win::GHND, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(Win::GlobalLock(cap.hContainer));
        one->ItemType = type;
        one->Item = value;
        Win::GlobalUnlock(cap.hContainer);
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        Win::GlobalFree(cap.hContainer);
        return rc;
    }

    // The current value of a capability (MSG_GETCURRENT, a one-value).
    bool GetCurrent(TW_UINT16 capability, TW_UINT32& value)
    {
        TW_CAPABILITY cap{capability, TWON_DONTCARE16, nullptr};
        if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return false;
        auto* one = static_cast<TW_ONEVALUE*>(Win::GlobalLock(cap.hContainer));
        const bool ok = cap.ConType == TWON_ONEVALUE && one;
        if (ok) value = one->Item;
        Win::GlobalUnlock(cap.hContainer);
        Win::GlobalFree(cap.hContainer);
        return ok;
    }

    // Enables the source without its window: it scans at once. True once
    // MSG_XFERREADY arrived.
    bool ScanWithoutWindow(int timeoutMs = 20000)
    {
        m_events.clear();
        TW_USERINTERFACE ui{0, 0, reinterpret_cast<TW_HANDLE>(uintptr_t(m_window->GethWnd()))};
        if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
        return WaitForEvent(MSG_XFERREADY, timeoutMs);
    }

    bool WaitForEvent(TW_UINT16 message, int timeoutMs = 20000)
    {
        return SV::TestSupport::ProcessEventsUntil(
            [&] {
                for (TW_UINT16 m : m_events)
                    if (m == message) return true;
                return false;
            },
            timeoutMs);
    }

    TW_UINT16 EndTransfer()
    {
        TW_PENDINGXFERS pending{0, 0};
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        return pending.Count;
    }

    // The scanned picture as SANE's own front end scans it with the same
    // settings (scanimage, PNM).
    bool Reference(const std::string& mode, int depth, Pixels& out)
    {
        const std::string file = m_dir + "/reference.pnm";
        const std::string problem = Scanimage(
            m_saneDir, "--mode " + mode + " --depth " + std::to_string(depth) + " --format=pnm",
            file);
        if (!problem.empty()) {
            ADD_FAILURE() << problem;
            return false;
        }
        return ReadPnm(file, out);
    }

    static bool Hook(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam,
                     int32_t& rResult)
    {
        TwainSession* self = s_session;
        if (self && self->m_sourceOpen) {
            TW_WINDOWMESSAGE message{hWnd, nMsg, wParam, lParam};
            TW_EVENT event{&message, MSG_NULL};
            if (self->Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
                self->m_events.push_back(event.TWMessage);
                return true;
            }
        }
        if (self && self->m_previousHook)
            return self->m_previousHook(hWnd, nMsg, wParam, lParam, rResult);
        return false;
    }

    std::string m_dir;
    std::string m_saneDir;
    std::unique_ptr<SV::WorkWindow> m_window;
    TW_IDENTITY m_app;
    TW_IDENTITY m_source{};
    bool m_sourceOpen = false;
    std::vector<TW_UINT16> m_events;
    SV::SysHookProc m_previousHook = nullptr;
    static inline TwainSession* s_session = nullptr;

private:
    bool m_hadConfigHome = false;
    std::string m_oldConfigHome;
};

} // namespace twaintest
