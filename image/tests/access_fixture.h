#pragma once
// A fresh folder with a VexaImg.ini that lists the test raw plug-in
// (vmtst510, keys raw and rwq) and the built-in QRL format; the format list
// is read for each test and emptied after it, the cache limits and the
// fault variable put back.

#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/raw/cached_access.h"
#include "image/tests/image_test_util.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace imagetest {

class FormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_memSize = CachedAccess::GetCacheMaxMemSize();
        m_cacheSize = CachedAccess::GetCacheMaxSize();
        ::unsetenv("VEXA_RAW_FAULTS");
        WriteBytes(m_dir / "VexaImg.ini", IniText());
        ImageFormatList::InitFormats(S(m_dir / "VexaImg.ini"));
    }
    void TearDown() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
        CachedAccess::SetCacheMaxMemSize(m_memSize);
        CachedAccess::SetCacheMaxSize(m_cacheSize);
        ::unsetenv("VEXA_RAW_FAULTS");
    }
    virtual std::string IniText() const
    {
        return "[ImageFormats]\nraw=vmtst510.dll\nrwq=vmtst510\nqrl=builtin\n"
               "[Cache]\nMaxMemSize=14\nMaxCacheSize=50\n";
    }

    std::string Path(const std::string& name) const { return m_dir / name; }

    // A header of the pixel layout: 8/16 bits grey or 24/48 bits RGB.
    static ImageFormatInfo Header(int32_t width, int32_t height, int bits)
    {
        ImageFormatInfo f;
        f.SetWidth(width);
        f.SetHeight(height);
        f.SetBitsPerPixel(short(bits));
        const bool rgb = bits == 24 || bits == 48;
        f.SetSamplesPerPixel(rgb ? 3 : 1);
        f.SetBitsPerSample(short(rgb ? bits / 3 : bits));
        f.SetPhotometric(rgb ? 2 : 0);
        return f;
    }

    // Writes an image through the plug-in: lines of header.GetLineSize()
    // bytes from data. Returns the first error.
    static XERROR WriteImage(const std::string& file, const char* format, const ImageFormatInfo& f,
                             const std::vector<uint8_t>& data)
    {
        XERROR error = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), format, &error, true));
        if (!access) return error;
        access->SetFormatInfo(f);
        XERROR e = access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        for (int32_t y = 0; y < f.GetHeight() && !e; ++y)
            e = access->WriteLine(data.data() + size_t(y) * f.GetLineSize());
        const XERROR c = access->Close(e != XERR_NONE);
        return e ? e : c;
    }

    // An access opened for reading, or empty with the error.
    static SmartImageFileAccess OpenImage(const std::string& file, XERROR* error,
                                          const char* format = "")
    {
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), format, error, false));
        if (!access) return access;
        *error = access->Open(SV::DirEntry(S(file)), XFILE_READ, false);
        return access;
    }

    TempDir m_dir;

private:
    uint32_t m_memSize = 0;
    uint32_t m_cacheSize = 0;
};

} // namespace imagetest
