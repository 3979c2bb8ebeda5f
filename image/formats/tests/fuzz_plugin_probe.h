#pragma once
// The fuzz targets' probe of an image-file plug-in: the bytes go to a file,
// the plug-in registered through a VexaImg.ini of its own opens it, and
// every image is read line by line with its properties and table. Message
// boxes are answered at once.

#include "base/persist/dynamic_library.h"
#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/activity_look_up.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class PluginProbe
{
public:
    PluginProbe(const char* key, const char* plugin, const char* ext)
    {
        const char* dir = std::getenv("TMPDIR");
        const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/" + plugin + "_fuzz." +
                                 std::to_string(getpid());
        m_file = base + "." + ext;
        m_ini = base + ".ini";
        FILE* f = std::fopen(m_ini.c_str(), "wb");
        if (f) {
            std::fprintf(f, "[ImageFormats]\n%s=%s\n", key, plugin);
            std::fclose(f);
        }
        SV::DialogTestHook::SetMessageAnswerer([](const SV::MessageInfo&) { return SV::RET_OK; });
        ImageFormatList::InitFormats(SV::String(std::string_view(m_ini)));
        // Held for the probe's life, so that each input does not load and
        // unload the plug-in again.
        m_library = DynamicLibrary(ImageFormatList::PluginPath(plugin).GetStr());
    }
    ~PluginProbe()
    {
        ImageFormatList::TerminateFormats();
        std::remove(m_ini.c_str());
    }

    void Run(const uint8_t* data, size_t size)
    {
        FILE* f = std::fopen(m_file.c_str(), "wb");
        if (!f) return;
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        {
            const SV::String name{std::string_view(m_file)};
            XERROR e = XERR_NONE;
            SmartImageFileAccess access(ImageFileAccess::Make(name, "", &e, false));
            if (access && access->Open(SV::DirEntry(name), XFILE_READ, false) == XERR_NONE) {
                for (short i = 0; i < access->GetImageFileAccessCount(); ++i)
                    if (ImageFileAccess* image = access->GetImageFileAccess(i)) Probe(*image);
                Probe(*access);
                (void)access->Close(false);
            }
        }
        std::remove(m_file.c_str());
    }

private:
    static void Probe(ImageFileAccess& a)
    {
        const ImageFormatInfo& f = a.GetFormatInfo();
        // Exactly one line, so that any write past it is caught.
        if (f.GetLineSize() == 0 || f.GetLineSize() > (1u << 24)) return;
        std::unique_ptr<uint8_t[]> line(new uint8_t[f.GetLineSize()]);
        const int32_t rows = f.GetHeight() < 4096 ? f.GetHeight() : 4096;
        for (int32_t y = 0; y < rows; ++y)
            (void)a.ReadLine(y, line.get());
        PropertyList list;
        for (short kind : {1, 2, 6})
            a.AddProperties(list, ImageFileAccess::PROPERTY(kind));
        SmartActivityLookUp table;
        a.BuildActivityTable(table, 0);
    }

    std::string m_file, m_ini;
    DynamicLibrary m_library;
};
