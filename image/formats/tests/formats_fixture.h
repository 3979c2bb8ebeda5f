#pragma once
// Shared by the plug-in tests: a fresh folder with a VexaImg.ini that lists
// one plug-in, the format list read for each test and emptied after it,
// message boxes answered and recorded, signing keys of the test's own, and
// access objects opened for reading or written line by line.

#include "base/persist/dynamic_library.h"
#include "base/persist/file_io.h"
#include "framework/files/signing_keys.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/tests/image_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace formatstest {

using imagetest::S;

class PluginTest : public ::testing::Test
{
protected:
    // The key and plug-in file of the format under test.
    PluginTest(std::string key, std::string plugin)
        : m_key(std::move(key)), m_plugin(std::move(plugin))
    {
    }
    void SetUp() override
    {
        m_answers.OnMessage([this](const SV::MessageInfo& m) {
            m_messages.push_back(std::string(m.aTitle.GetStr()) + "|" + m.aText.GetStr());
            return SV::RET_OK;
        });
        // Keys of the test's own folder (made by the tests that sign).
        SigningKeys::SetFolder(S(m_dir / "keys"));
        WriteBytes(m_dir / "VexaImg.ini", "[ImageFormats]\n" + m_key + "=" + m_plugin + "\n");
        ImageFormatList::InitFormats(S(m_dir / "VexaImg.ini"));
    }
    void TearDown() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
        SigningKeys::SetFolder(SV::String());
    }

    std::string Path(const std::string& name) const { return m_dir / name; }

    // The plug-in loaded by itself, for its two entries.
    DynamicLibrary Library() const
    {
        return DynamicLibrary(ImageFormatList::PluginPath(S(m_plugin)).GetStr());
    }

    SmartImageFileAccess OpenRead(const std::string& file, XERROR& error, const char* format = "")
    {
        error = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), format, &error, false));
        if (!access) {
            if (!error) error = XERR_UNKNOWNFORMAT;
            return access;
        }
        error = access->Open(SV::DirEntry(S(file)), XFILE_READ, false);
        if (error) access = SmartImageFileAccess();
        return access;
    }

    // Writes the lines (rows of header.GetLineSize() bytes) through a new
    // access, after prepare has set it up; the first error. lines < 0
    // writes every line.
    template <class Prepare>
    XERROR Write(const std::string& file, const ImageFormatInfo& header,
                 const std::vector<uint8_t>& data, Prepare prepare, int lines = -1)
    {
        XERROR error = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), "", &error, true));
        if (!access) return error ? error : XERR_UNKNOWNFORMAT;
        access->SetFormatInfo(header);
        prepare(*access);
        XERROR e = access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        const int n = lines < 0 ? header.GetHeight() : lines;
        for (int y = 0; y < n && !e; ++y)
            e = access->WriteLine(data.data() + size_t(y) * header.GetLineSize());
        const XERROR c = access->Close(e != XERR_NONE);
        return e ? e : c;
    }
    XERROR Write(const std::string& file, const ImageFormatInfo& header,
                 const std::vector<uint8_t>& data)
    {
        return Write(file, header, data, [](ImageFileAccess&) {});
    }

    static std::vector<uint8_t> ReadAll(ImageFileAccess& access)
    {
        const ImageFormatInfo& f = access.GetFormatInfo();
        std::vector<uint8_t> out(size_t(f.GetLineSize()) * size_t(f.GetHeight()));
        for (int32_t y = 0; y < f.GetHeight(); ++y)
            if (access.ReadLine(y, out.data() + size_t(y) * f.GetLineSize()) != XERR_NONE) {
                ADD_FAILURE() << "line " << y << " not read";
                break;
            }
        return out;
    }

    static ImageFormatInfo Header(int32_t width, int32_t height, int bits, short photometric = 0)
    {
        ImageFormatInfo f;
        f.SetWidth(width);
        f.SetHeight(height);
        const bool rgb = photometric == 2;
        f.SetBitsPerPixel(short(rgb ? 3 * bits : bits));
        f.SetSamplesPerPixel(rgb ? 3 : 1);
        f.SetBitsPerSample(short(bits));
        f.SetPhotometric(photometric);
        return f;
    }

    std::string Python(const std::string& script, const std::string& args = "") const
    {
        return imagetest::Python(m_dir, script, args);
    }

    TempDir m_dir;
    std::string m_key, m_plugin;
    SV::DialogTestHook::Answers m_answers;
    std::vector<std::string> m_messages;
};

} // namespace formatstest
