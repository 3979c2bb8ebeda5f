// The bitmap export of a 10,000 x 10,000 16-bit image at full size to a
// Windows bitmap file, with overlays drawn over it and the grey-scale bar
// beside it, against three copies of the picture's bytes in the same run
// (the picture, the composed device and the file's pixels): composed in
// bands of rows, and on one true-colour device of the whole size as a
// creator that does not allow bands has it; and against writing the same
// file's bytes from memory ("bmpfile").
#include "bench/bench_images.h"

#include "framework/data/x_data.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/gray_scale_image.h"
#include "image/output/export/dib_export_command.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/output_device.h"
#include "platform/sv/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SPoint = SV::T_POINT<short>;

struct Loaded
{
    GrayScaleImage image;
    bool ok = false;
    Loaded()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SV::TestSupport::EnsureApplication();
        SmartImageFileAccess a = VexaBench::TheImageFiles().OpenBigInMemory();
        ok = a && image.LoadImage(a, false) == XERR_NONE;
    }
};

Loaded& TheImage()
{
    static Loaded loaded;
    return loaded;
}

// What the grey image's creator does, without its dialog: the whole image
// at full size, a grid of overlay shapes and the grey-scale bar.
class BenchCreator : public DIBExportCreator
{
public:
    BenchCreator(GrayScaleImage& image, bool bands) : m_image(image), m_bands(bands) {}

    bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) override
    {
        const std::shared_ptr<GrayScaleImageRawData> raw = m_image.GetImageRawData();
        if (!raw) return false;
        parameter.SetDpi(300);
        parameter.SetWithOverlays(true);
        parameter.SetGradBars(true);
        const int32_t w = raw->GetDataWidth(), h = raw->GetDataHeight();
        const LRect image(0, 0, w - 1, h - 1);
        const int32_t barW = int32_t(parameter.GetBarWidthPixel());
        const int32_t barH = int32_t(parameter.GetBarHeightPixel());
        command->SetExportRotOp(0);
        command->SetExportBoundRect(image);
        command->SetExportRawRect(image);
        command->SetExportSize(SV::T_SIZE<int32_t>(w + barW, h + barH));
        command->SetExportDevRect(SRect(0, 0, short(w - 1), short(h - 1)));
        return command->CreateOutputDevice(
            m_image.GetDisplayData().BuildExportPalette(false, true));
    }
    PackedDIB* CreateImageDIB(const DIBExportParameter&, DIBExportCommand* command) override
    {
        const SRect& d = command->GetExportDevRect();
        return m_image.GetImageRawData()->StretchDIB(
            command->GetExportRawRect(),
            SRect(0, 0, short(d.GetWidth() - 1), short(d.GetHeight() - 1)),
            m_image.GetDisplayData().BuildPalette(false, SV::Color(), SV::Color()),
            m_image.GetTransferLookUp(), 0);
    }
    bool PaintExportOverlays(const DIBExportParameter&, DIBExportCommand* command) override
    {
        SV::OutputDevice* device = command->GetOutputDevice();
        if (!device) return false;
        const SRect& d = command->GetExportDevRect();
        // 400 shapes: rectangles, ellipses and crossing lines.
        for (short i = 0; i < 20; ++i)
            for (short j = 0; j < 20; ++j) {
                const short x = short(d.Left() + i * 480 + 40), y = short(d.Top() + j * 480 + 40);
                if ((i + j) % 2)
                    device->DrawRect(SRect(x, y, short(x + 300), short(y + 200)));
                else
                    device->DrawEllipse(SRect(x, y, short(x + 300), short(y + 300)));
                device->DrawLine(SPoint(x, y), SPoint(short(x + 400), short(y + 400)));
            }
        m_image.DrawColorBar(device, SPoint(d.Right(), d.Bottom()), SV::T_SIZE<short>(0, 0));
        return true;
    }
    bool ComposesInBands() const override { return m_bands; }

private:
    GrayScaleImage& m_image;
    bool m_bands;
};

void Baseline(benchmark::State& state)
{
    const size_t n = size_t(10000) * 10000;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), a(n), b(n), c(n);
    for (auto _ : state) {
        VexaBench::CopyBytes(a, from);
        VexaBench::CopyBytes(b, a);
        VexaBench::CopyBytes(c, b);
    }
    VexaBench::Setup().Add("copies", 3).Bytes("each", n).Report(state);
}

void Export(benchmark::State& state, bool bands)
{
    Loaded& l = TheImage();
    if (!l.ok) {
        state.SkipWithError("no image");
        return;
    }
    const std::string file = VexaBench::TheImageFiles().Folder() + "/export.bmp";
    XData data;
    for (auto _ : state) {
        DIBExportToFileCommand command(data, new BenchCreator(l.image, bands), VexaBench::S(file),
                                       SV::String("Windows Bitmap"));
        if (!command.DoAction()) state.SkipWithError("export failed");
    }
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    std::remove(file.c_str());
    const auto raw = l.image.GetImageRawData();
    VexaBench::Setup()
        .Add("image", int64_t(raw ? raw->GetDataWidth() : 0),
             int64_t(raw ? raw->GetDataHeight() : 0))
        .Add("with", "overlays and the grey-scale bar")
        .Add("composed", bands ? "in bands of rows" : "on one device of the whole size")
        .Bytes("file", ec ? 0 : size)
        .Report(state);
}

// Writing the export's own file again from memory: its bytes read back
// once into a picture of that layout, then written as a Windows bitmap the
// way the export writes it (a temporary file renamed into place).
void FileBaseline(benchmark::State& state)
{
    Loaded& l = TheImage();
    if (!l.ok) {
        state.SkipWithError("no image");
        return;
    }
    const std::string file = VexaBench::TheImageFiles().Folder() + "/export.bmp";
    XData data;
    {
        DIBExportToFileCommand command(data, new BenchCreator(l.image, true), VexaBench::S(file),
                                       SV::String("Windows Bitmap"));
        if (!command.DoAction()) {
            state.SkipWithError("export failed");
            return;
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 14) {
        state.SkipWithError("no file");
        return;
    }
    PackedDIB dib(bytes.data() + 14, uint32_t(bytes.size() - 14));
    if (!dib.isValid()) state.SkipWithError("the file is no bitmap");
    for (auto _ : state)
        if (dib.WriteToFile(VexaBench::S(file), PackedDIB::DIB_FILE_BMP) != XERR_NONE)
            state.SkipWithError("write failed");
    std::remove(file.c_str());
    VexaBench::Setup()
        .Add("picture", int64_t(dib.Width()), int64_t(dib.Height()))
        .Bytes("file written from memory", bytes.size())
        .Report(state);
}

BENCHMARK(Baseline)->Name("bmp/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileBaseline)->Name("bmpfile/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
void ExportBmp(benchmark::State& state)
{
    Export(state, true);
}

void ExportBmpOnePiece(benchmark::State& state)
{
    Export(state, false);
}

BENCHMARK(ExportBmp)->Name("bmp/export")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportBmp)->Name("bmpfile/export")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportBmpOnePiece)
    ->Name("bmp/export_one_piece")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
