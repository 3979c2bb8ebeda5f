// The conversion of list-mode measurement files (File menu "Convert Dravon
// Data"): the measurement is scanned once coarsely for the preview, the
// user chooses areas, pixel size and scaling, the file is scanned again at
// the chosen pixel size and every area is written as a 16-bit TIFF image,
// which is then opened as a new evaluation. The settings live in the group
// "DravonConverter" of the user's preferences file.

#include "app/convert_dravon.h"
#include "app/vexa_app.h"

#include "base/persist/xerror.h"
#include "base/progress_dialog.h"
#include "framework/files/open_save_xdata_interface.h"
#include "image/formats/dravon/dravon_data.h"
#include "image/formats/dravon/dravon_preview.h"
#include "platform/sv/application.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The progress dialog of one step, with the application window disabled
// while it shows; both are put back when the step ends, also after errors.
class ConversionStep
{
public:
    ConversionStep(SV::Window* window, const char* text, int32_t maximum)
        : m_window(window), m_dialog(window, text, maximum, 4)
    {
        m_dialog.CenterOnParent();
        m_dialog.Show();
        if (m_window) m_window->Disable();
    }
    ~ConversionStep()
    {
        m_dialog.Hide();
        if (m_window) m_window->Enable();
    }
    ProgressDialog& Progress() { return m_dialog; }

private:
    SV::Window* m_window;
    ProgressDialog m_dialog;
};

} // namespace

namespace DravonConversion {

SV::String SafeAreaName(const SV::String& name)
{
    std::string s(name.View());
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    for (size_t at = s.find(".."); at != std::string::npos; at = s.find("..", at))
        s.replace(at, 2, "__");
    return SV::String(std::string_view(s));
}

SV::String TiffName(const SV::String& chosen, const SV::String& areaName)
{
    // The name before its last extension is the base, dots and all, so that
    // "scan.v2.tif" gives "scan.v2_A.tif" beside "scan.v2.tif"; an extension
    // other than "tif" belongs to the name ("scan.v2" gives "scan.v2.tif").
    SV::DirEntry entry(chosen);
    SV::String stem = entry.GetName();
    const SV::String extension = entry.GetExtension();
    if (extension.IEquals("tif") || extension.IEquals("tiff"))
        stem = stem.Copy(0, uint16_t(stem.Len() - extension.Len() - 1));
    if (!areaName.IsEmpty()) stem += "_" + SafeAreaName(areaName);
    entry.ChangeName(stem + ".tif");
    return entry.GetFull();
}

std::vector<SV::String> TiffNames(const SV::String& chosen,
                                  const std::vector<SV::String>& areaNames)
{
    std::vector<SV::String> paths;
    for (const SV::String& name : areaNames) {
        const SV::String plain = TiffName(chosen, name);
        SV::String path = plain;
        // A name another area has taken (case aside: the folder may be a
        // share that ignores it) gets the first free number.
        const auto taken = [&paths](const SV::String& p) {
            return std::any_of(paths.begin(), paths.end(),
                               [&p](const SV::String& q) { return q.IEquals(p); });
        };
        for (int n = 2; taken(path); ++n)
            path = plain.Copy(0, uint16_t(plain.Len() - 4)) + "_" + SV::String(n) + ".tif";
        paths.push_back(path);
    }
    return paths;
}

int32_t PixelSizeSetting(const SV::String& text)
{
    // Limited before it is narrowed: a size beyond 32 bits (which strtoll
    // saturates) stays beyond the limits instead of wrapping between them.
    return int32_t(std::clamp<long long>(std::strtoll(text.GetStr(), nullptr, 10), 20, 200));
}

} // namespace DravonConversion

bool VexaApp::ConvertListModeData()
{
    SV::Window* window = GetAppWindow();
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("DravonConverter");

    SV::FileDialog open(window, SV::WB_OPEN);
    open.AddFilter("Dravon measurements (*.daf)", "*.daf");
    open.SetDefaultExt("daf");
    open.SetPath(ini.ReadKey("RawDataPath"));
    if (open.Execute() != 1) return false;
    const SV::String file = open.GetPath();
    ini.WriteKey("RawDataPath", file);

    Dravon::MetaData meta;
    XERROR e = Dravon::GetFileInfo(file, meta);
    if (e) {
        ShowXErrorMessage(e, file.GetStr());
        return false;
    }
    Dravon::PixelArea preview(0, 0, 576, 576);
    {
        ConversionStep step(window, "Scanning dravon file for preview...", 100);
        std::vector<Dravon::PixelArea*> areas{&preview};
        e = Dravon::ScanDravonFile(step.Progress(), file, 400, areas);
    }
    if (e) {
        ShowXErrorMessage(e, file.GetStr());
        return false;
    }

    Dravon::SaveOptions options;
    options.pixelSize = DravonConversion::PixelSizeSetting(ini.ReadKey("PixelSize", "50"));
    options.rescaleCounts = ini.ReadKey("FixedScaling", "1") == "0";
    std::vector<Dravon::AreaData> chosen;
    if (!Dravon::RunDravonPreviewDialog(window, preview, meta, options, chosen)) return false;
    ini.WriteKey("PixelSize", SV::String(int(options.pixelSize)));
    ini.WriteKey("FixedScaling", options.rescaleCounts ? "0" : "1");

    SV::FileDialog save(window, SV::WB_SAVEAS);
    save.AddFilter("TIFF files(*.tif)", "*.tif", "TIFF");
    save.SetDefaultExt("tif");
    save.SetPath(ini.ReadKey("TiffPath"));
    if (save.Execute() != 1) return false;
    const SV::String target = save.GetPath();
    ini.WriteKey("TiffPath", target);

    std::vector<std::unique_ptr<Dravon::PixelArea>> areas;
    std::vector<Dravon::PixelArea*> pointers;
    for (Dravon::AreaData a : chosen) {
        Dravon::RescaleRect(a.rect, 100, options.pixelSize);
        const SV::T_RECTANGLE<short>& r = a.rect;
        const uint32_t width = r.IsEmpty() || r.Right() < r.Left() ? 0 : r.Right() - r.Left() + 1;
        const uint32_t height = r.IsEmpty() || r.Bottom() < r.Top() ? 0 : r.Bottom() - r.Top() + 1;
        auto area = std::make_unique<Dravon::PixelArea>(r.Left(), r.Top(), width, height);
        area->name = a.name;
        pointers.push_back(area.get());
        areas.push_back(std::move(area));
    }
    {
        ConversionStep step(window, "Scanning dravon file for conversion...", 100);
        e = Dravon::ScanDravonFile(step.Progress(), file, options.pixelSize, pointers);
    }
    std::vector<SV::String> written;
    if (!e) {
        ConversionStep step(window, "Saving TIFF images...", int32_t(areas.size()));
        std::vector<SV::String> names;
        for (const auto& area : areas)
            names.push_back(area->name);
        const std::vector<SV::String> paths = DravonConversion::TiffNames(target, names);
        for (size_t i = 0; i < areas.size() && !e; ++i) {
            const SV::String& path = paths[i];
            written.push_back(path);
            e = Dravon::SaveDravonTIFF(path, *areas[i], meta, options);
            step.Progress().Progress(int32_t(i + 1), nullptr);
        }
    }
    areas.clear();
    if (e) {
        ShowXErrorMessage(e, file.GetStr());
        return false;
    }
    const SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
    if (openSave)
        for (const SV::String& path : written)
            openSave->OpenOneFile(path, SV::String(), 0x203);
    return true;
}
