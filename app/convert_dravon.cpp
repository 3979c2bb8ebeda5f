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
    SV::DirEntry entry(chosen);
    if (!areaName.IsEmpty()) entry.ChangeBase(entry.GetBase() + "_" + SafeAreaName(areaName));
    entry.ChangeExtension("tif");
    return entry.GetFull();
}

int32_t PixelSizeSetting(const SV::String& text)
{
    return std::clamp<int32_t>(int32_t(std::strtol(text.GetStr(), nullptr, 10)), 20, 200);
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
        for (size_t i = 0; i < areas.size() && !e; ++i) {
            const SV::String path = DravonConversion::TiffName(target, areas[i]->name);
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
