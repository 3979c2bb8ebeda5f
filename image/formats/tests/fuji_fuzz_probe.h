#pragma once
// The fuzz targets' probe of the Fuji-style plug-ins: the bytes become a
// header file beside a fixed 64 KiB IMG data file (and, for the INF
// plug-in, also a Mac companion file), the plug-in opens it, and the image
// is read line by line with its properties, tables and display curve.
// Message boxes are answered at once.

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

class FujiProbe
{
public:
    // The plug-in, its ini lines, the header's extension and whether the
    // bytes are also tried as a Mac companion file.
    FujiProbe(const char* plugin, const char* iniLines, const char* ext, bool mac)
        : m_plugin(plugin), m_withMac(mac)
    {
        const char* dir = std::getenv("TMPDIR");
        const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/" +
                                 std::string(plugin) + "_fuzz." + std::to_string(getpid());
        std::string folder = base + ".d";
        mkdir(folder);
        m_inf = folder + "/x." + ext;
        m_img = folder + "/x.img";
        m_mac = folder + "/._x";
        m_dataFile = folder + "/x";
        m_ini = folder + "/VexaImg.ini";
        m_folder = folder;
        Write(m_ini, std::string("[ImageFormats]\n") + iniLines);
        // 64 KiB of data: the first lines of most headers, short reads past.
        std::string data(65536, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        Write(m_img, data);
        Write(m_dataFile, data);
        SV::DialogTestHook::SetMessageAnswerer([](const SV::MessageInfo&) { return SV::RET_OK; });
        ImageFormatList::InitFormats(SV::String(std::string_view(m_ini)));
        m_library = DynamicLibrary(ImageFormatList::PluginPath(plugin).GetStr());
    }
    ~FujiProbe()
    {
        ImageFormatList::TerminateFormats();
        for (const std::string* f : {&m_ini, &m_img, &m_dataFile, &m_inf, &m_mac})
            std::remove(f->c_str());
        rmdir(m_folder.c_str());
    }

    void Run(const uint8_t* data, size_t size)
    {
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        Write(m_inf, bytes);
        Open(m_inf, "");
        if (!m_withMac) return;
        Write(m_mac, bytes);
        Open(m_mac, "Fuji Mac");
    }

private:
    static void mkdir(const std::string& folder) { (void)createDirectory(S(folder)); }
    static SV::String S(const std::string& s) { return SV::String(std::string_view(s)); }
    static void Write(const std::string& file, const std::string& bytes)
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) return;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static void Open(const std::string& file, const char* format)
    {
        const SV::String name = S(file);
        XERROR e = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(name, format, &e, false));
        if (!access || access->Open(SV::DirEntry(name), XFILE_READ, false) != XERR_NONE) return;
        ImageFileAccess& a = *access;
        const ImageFormatInfo& f = a.GetFormatInfo();
        if (f.GetLineSize() > 0 && f.GetLineSize() <= (1u << 24)) {
            std::unique_ptr<uint8_t[]> line(new uint8_t[f.GetLineSize()]);
            const int32_t rows = f.GetHeight() < 64 ? f.GetHeight() : 64;
            for (int32_t y = 0; y < rows; ++y)
                (void)a.ReadLine(y, line.get());
            (void)a.ReadLine(f.GetHeight() - 1, line.get());
        }
        PropertyList list;
        for (short kind : {1, 2, 6})
            a.AddProperties(list, ImageFileAccess::PROPERTY(kind));
        // Tables of deep images are left out: 65536 levels each are slow to
        // replay and take the same path.
        for (short kind : {0, 1, 2}) {
            if (f.GetBitsPerSample() > 12) break;
            SmartActivityLookUp table;
            a.BuildActivityTable(table, kind);
            a.GetActivityUnit(kind);
        }
        a.GetSpecialCurve(0);
        (void)a.Close(false);
    }

    std::string m_plugin;
    bool m_withMac;
    std::string m_folder, m_inf, m_img, m_mac, m_dataFile, m_ini;
    DynamicLibrary m_library;
};
