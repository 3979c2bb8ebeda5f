/*
 * Renders an image through a DIBExportCreator into a PackedDIB and sends it to a file or the
 * clipboard, or records it as a metafile. GetExportDIB lets the creator set up sizes and device;
 * CreateExportDIB then fetches the picture and, when overlays are wanted, draws frame and overlays
 * over it, in one piece or in bands. These steps share the command's size, rectangles, palette and
 * device, so setup must come first. Composed exports drop the device afterwards, while the
 * metafile path keeps it for recording.
 */
#include "image/output/export/dib_export_command.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_colour_reduction.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/export/export_band_capture.h"
#include "image/output/info/palette_device.h"
#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kExportText = "Export image bitmap";
constexpr const char* kClipboardText = "Copy image bitmap to clipboard";

void Status(const char* text)
{
    if (XApp* app = XApp::Get()) app->SetStatusText(SV::String(text));
}

// Inclusive extent of a side, 0 when empty.
template <class T> int64_t Extent(T low, T high, T empty)
{
    // Both ends are inclusive, so 0 to 511 gives 512. Widening to 64 bits before subtracting
    // avoids overflow with 32-bit corners.
    return high == empty || low == empty ? 0 : int64_t(high) - int64_t(low) + 1;
}

// A one-pixel frame round the image, with the device's pen and no fill.
void DrawExportFrame(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& r)
{
    // With a filling brush DrawRect would cover the picture painted before it. The frame lies
    // outside the picture: edges 10 and 20 are framed at 9 and 21.
    const SV::Brush previous = device.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    device.DrawRect(SV::T_RECTANGLE<short>(short(r.Left() - 1), short(r.Top() - 1),
                                           short(r.Right() + 1), short(r.Bottom() + 1)));
    device.ChangeFillInBrush(previous);
}

} // namespace

DIBExportCreator::~DIBExportCreator() = default;

// When a creator returns true here, its PaintExportOverlays may run once per band, so it must draw
// the same overlays on every call.
bool DIBExportCreator::ComposesInBands() const
{
    return false;
}

// ---------------------------------------------------------------- command

DIBExportCommand::DIBExportCommand(XData& data, DIBExportCreator* creator)
    : XCommand(data), m_parameter(9), m_creator(creator)
{
}

// Creator and output device are not taken over: each command deletes its own in the destructor,
// and shared pointers would be deleted twice.
DIBExportCommand::DIBExportCommand(const DIBExportCommand& other)
    : XCommand(other), m_parameter(other.m_parameter), m_exportPalette(other.m_exportPalette),
      m_exportSize(other.m_exportSize), m_exportRotOp(other.m_exportRotOp),
      m_exportBoundRect(other.m_exportBoundRect), m_exportRawRect(other.m_exportRawRect),
      m_exportDevRect(other.m_exportDevRect)
{
}

// The command owns the creator given to its constructor, so callers must pass one made with new
// and not delete it themselves.
DIBExportCommand::~DIBExportCommand()
{
    delete m_outputDevice;
    delete m_creator;
}

// Needs m_exportSize to be set beforehand. The old device goes first, so a refusal leaves no
// device at all, though the new palette is already stored.
bool DIBExportCommand::CreateOutputDevice(const SV::Palette& palette)
{
    delete m_outputDevice;
    m_outputDevice = nullptr;
    m_exportPalette = palette;
    // The device has 16-bit sides: a larger bitmap is refused rather than
    // wrapped into a small one.
    const int32_t w = m_exportSize.Width(), h = m_exportSize.Height();
    m_bandRows = 0;
    if (w < 1 || h < 1 || w > 0x7FFF || h > 0x7FFF) return false;
    // A composed bitmap of a creator that allows it is built a band of rows
    // at a time: no true-colour device of the whole size.
    const bool banded = m_composing && h > BAND_ROWS && m_creator && m_creator->ComposesInBands();
    // The unique_ptr frees the device when its size cannot be set; m_outputDevice takes it only
    // after that has succeeded.
    std::unique_ptr<PaletteDevice> device(new PaletteDevice());
    const SV::T_SIZE<short> size{short(w), short(h)};
    if (banded ? !device->SetBandedOutputSizePixel(size, short(std::min(h, BAND_ROWS)))
               : !device->SetOutputSizePixel(size, true))
        return false;
    if (palette.GetEntryCount() > 0) device->SetPalette(palette);
    m_outputDevice = device.release();
    // The band height is read back from the device because it is the step of the loop in
    // ComposeInBands; 0 marks a device of the whole size.
    m_bandRows = banded ? m_outputDevice->GetBandRows() : 0;
    return true;
}

bool DIBExportCommand::CreateOutputDevice()
{
    return CreateOutputDevice(SV::Palette());
}

// Call this only after composing, since ComposeWhole and ComposeInBands still read the palette
// that is emptied here.
void DIBExportCommand::DestroyOutputDevice()
{
    delete m_outputDevice;
    m_outputDevice = nullptr;
    m_bandRows = 0;
    m_exportPalette = SV::Palette();
}

SV::OutputDevice* DIBExportCommand::GetOutputDevice() const
{
    return m_outputDevice;
}

// Compares only the longer sides: a raw area of 2048 by 1024 shown in 512 by 256 is built from 512
// and 2048. An empty raw area gives 0/1, which avoids a zero denominator.
SV::Fraction DIBExportCommand::GetExportScale() const
{
    const SRect& d = m_exportDevRect;
    const LRect& r = m_exportRawRect;
    const int64_t dev = std::max(Extent<short>(d.Left(), d.Right(), SRect::EMPTY),
                                 Extent<short>(d.Top(), d.Bottom(), SRect::EMPTY));
    const int64_t raw = std::max(Extent<int32_t>(r.Left(), r.Right(), LRect::EMPTY),
                                 Extent<int32_t>(r.Top(), r.Bottom(), LRect::EMPTY));
    if (raw == 0) return SV::Fraction(0, 1);
    return SV::Fraction(int32_t(dev), int32_t(std::min<int64_t>(raw, INT32_MAX)));
}

// The caller owns the result, and null means failure. m_composing is true only while SetupExport
// runs, so CreateOutputDevice can choose bands only when called from there. A refused setup
// returns without a message from here, while a setup that leaves no device reports XERR_MEMORY.
PackedDIB* DIBExportCommand::GetExportDIB(bool compose)
{
    m_composing = compose;
    const bool setUp = m_creator && m_creator->SetupExport(m_parameter, this);
    m_composing = false;
    if (!setUp) return nullptr;
    if (!m_outputDevice) {
        m_exportPalette = SV::Palette();
        XErrorMessage(XERR_MEMORY, kExportText);
        return nullptr;
    }
    return CreateExportDIB(compose);
}

PackedDIB* DIBExportCommand::CreateExportDIB(bool compose)
{
    PackedDIB* dib = m_creator->CreateImageDIB(m_parameter, this);
    if (dib && !dib->isValid()) {
        delete dib;
        dib = nullptr;
    }
    // Composing makes a second picture, so the creator's own one is deleted whether or not that
    // succeeds; a null result is reported at the end.
    if (dib && compose && m_parameter.DoPaintOverlays() && m_outputDevice) {
        PackedDIB* composed = m_bandRows > 0 ? ComposeInBands(*dib) : ComposeWhole(*dib);
        delete dib;
        dib = composed;
    }
    // Without compose the device stays alive, because ExportMetafile records on it afterwards.
    if (compose) DestroyOutputDevice();
    // Only a missing resolution is filled in: 254 dpi gives 0.1 mm per pixel. A dpi below 1 counts
    // as 1, which avoids dividing by zero.
    if (dib && (dib->XResolution() == 0 || dib->YResolution() == 0)) {
        // Millimetres per pixel of the chosen resolution.
        const double mm = 25.4 / std::max<int>(m_parameter.GetDpi(), 1);
        dib->SetResolution(mm, mm);
    }
    if (!dib) XErrorMessage(XERR_MEMORY, kExportText);
    return dib;
}

PackedDIB* DIBExportCommand::ComposeWhole(const PackedDIB& picture)
{
    PaletteDevice& device = *m_outputDevice;
    if (m_bandRows > 0) {
        // A band device cannot take this picture: the whole size after all.
        const SV::T_SIZE<short> whole(short(m_exportSize.Width()), short(m_exportSize.Height()));
        if (!device.SetOutputSizePixel(whole, true)) return nullptr;
        m_bandRows = 0;
    }
    // The order sets the layers: the picture at the bottom, then the frame, then the overlays on
    // top.
    device.SetResolution(m_parameter.GetDpi());
    picture.paint(device, m_exportDevRect);
    DrawExportFrame(device, m_exportDevRect);
    m_creator->PaintExportOverlays(m_parameter, this);
    auto* composed = new PackedDIB(device, m_exportPalette, m_exportPalette.GetEntryCount() > 0);
    if (composed->isValid()) return composed;
    delete composed;
    return nullptr;
}

PackedDIB* DIBExportCommand::ComposeInBands(const PackedDIB& picture)
{
    const SRect& r = m_exportDevRect;
    const int32_t width = m_exportSize.Width(), height = m_exportSize.Height();
    // Bands take the picture row for row; one that is to be stretched, or of
    // a kind the device does not draw, goes the whole way.
    const PackedDIB::DIBType type = picture.GetDIBType();
    if (r.IsEmpty() || picture.Width() != r.GetWidth() || picture.Height() != r.GetHeight() ||
        (type != PackedDIB::DIB_PAL8 && type != PackedDIB::DIB_RGB24))
        return ComposeWhole(picture);
    PaletteDevice& device = *m_outputDevice;
    const bool indexed = m_exportPalette.GetEntryCount() > 0;
    const SV::T_SIZE<int32_t> size(width, height);
    // The result has its full size from the start, as the capture works on it band by band. It is
    // declared before the capture, so it is destroyed after it.
    std::unique_ptr<PackedDIB> out(indexed ? new PackedDIB(size, m_exportPalette)
                                           : new PackedDIB(size, PackedDIB::DIB_RGB24));
    if (!out->isValid()) return nullptr;
    ExportBandCapture capture(*out, m_exportPalette, picture, r);

    SV::Application::Wait(true);
    device.SetResolution(m_parameter.GetDpi());
    // Every band starts from the same drawing state, as the one piece does.
    device.Push();
    bool ok = true;
    // With 1000 rows and bands of 256, top takes 0, 256, 512 and 768; in the final band last is
    // 999, which leaves 232 rows.
    for (int32_t top = 0; top < height && ok; top += m_bandRows) {
        if (top > 0) {
            // The state as it was, and the next band, cleared with the
            // background as the new device was.
            device.Pop();
            device.Push();
            // After a failed SelectBand the pass still runs to its end, but Take is skipped and
            // the loop stops, so exactly one Push is left for the final Pop.
            ok = device.SelectBand(short(top));
        }
        const int32_t last = std::min(height, top + m_bandRows) - 1;
        // The picture's rows in this band (paint counts the source's top
        // from the bottom line).
        const int32_t from = std::max<int32_t>(r.Top(), top);
        const int32_t to = std::min<int32_t>(r.Bottom(), last);
        // A band wholly above or below the picture paints none of it but still gets frame and
        // overlays, which can reach into the margin.
        if (from <= to) {
            const short n = short(to - from + 1);
            // For a 1000-row picture at top 0, the band of rows 256 to 511 has n = 256 and starts
            // 1000 - 256 - 256 = 488 rows above the bottom line.
            const short bottomUp = short(picture.Height() - (from - r.Top()) - n);
            picture.paint(
                device,
                SRect(SV::T_POINT<short>(r.Left(), short(from)),
                      SV::T_SIZE<short>(r.GetWidth(), n)),
                SRect(SV::T_POINT<short>(0, bottomUp), SV::T_SIZE<short>(r.GetWidth(), n)));
        }
        // Frame and overlays use the coordinates of the whole bitmap in every band, so a line that
        // crosses a band border continues in the next one.
        DrawExportFrame(device, r);
        m_creator->PaintExportOverlays(m_parameter, this);
        ok = ok && capture.Take(device, top, last - top + 1);
    }
    device.Pop();
    // Nothing returns between Wait(true) and this call, so the wait state ends after a failed band
    // too; keep it so when adding exits.
    SV::Application::Wait(false);
    return ok ? out.release() : nullptr;
}

// ---------------------------------------------------------------- to a file

DIBExportToFileCommand::DIBExportToFileCommand(XData& data, DIBExportCreator* creator,
                                               const SV::String& fileName,
                                               const SV::String& formatName)
    : DIBExportCommand(data, creator), m_fileName(fileName), m_formatName(formatName)
{
}

// The format name picks the writer. Names not matched here go to ExportFileAccessFormat, which
// looks for a suitable file access; the one tested just before that is turned down without a
// message.
bool DIBExportToFileCommand::DoAction()
{
    if (m_formatName.IEquals("Windows Bitmap")) return ExportInternalDIBFormat(DIB_FORMAT_BMP);
    if (m_formatName.IEquals("CompuServe GIF")) return ExportInternalDIBFormat(DIB_FORMAT_GIF);
    if (m_formatName.IEquals("Windows Metafile") ||
        m_formatName.IEquals("Windows Enhanced Metafile"))
        return ExportMetafile();
    if (m_formatName.IEquals("VEXA Data Format")) return false;
    return ExportFileAccessFormat();
}

bool DIBExportToFileCommand::ExportInternalDIBFormat(DIBFileFormat format)
{
    std::unique_ptr<PackedDIB> dib(GetExportDIB(true));
    if (!dib) return false;
    // A GIF holds 256 colours: a true-colour picture (a colour composite)
    // is written with a colour table of its own.
    if (format == DIB_FORMAT_GIF && dib->GetDIBType() != PackedDIB::DIB_PAL8) {
        // The reduced picture is complete before the assignment frees the old one, so *dib still
        // exists while it is read.
        dib = DIBColourReduction::ToPalette(*dib);
        if (!dib) {
            XErrorMessage(XERR_MEMORY, m_fileName.GetStr());
            return false;
        }
    }
    const XERROR e = dib->WriteToFile(
        m_fileName, format == DIB_FORMAT_GIF ? PackedDIB::DIB_FILE_GIF : PackedDIB::DIB_FILE_BMP);
    if (e != XERR_NONE) {
        XErrorMessage(e, m_fileName.GetStr());
        return false;
    }
    return true;
}

bool DIBExportToFileCommand::ExportFileAccessFormat()
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(m_fileName, m_formatName, &error, false));
    // The format is checked before anything is rendered, so an unsuitable one fails early. A
    // missing access object gives XERR_BADFORMAT, whatever error Make had stored.
    if (!access || !access->GetFormatDescription().CanSaveDIB()) error = XERR_BADFORMAT;
    if (error != XERR_NONE) {
        ShowXErrorMessage(error, m_fileName.GetStr());
        return false;
    }
    std::unique_ptr<PackedDIB> dib(GetExportDIB(true));
    if (!dib) return false;
    error = access->WriteDIB(m_fileName, *dib);
    if (error != XERR_NONE) {
        XErrorMessage(error, m_fileName.GetStr());
        return false;
    }
    return true;
}

bool DIBExportToFileCommand::ExportMetafile()
{
    // Without compose the picture comes back bare and the device is kept; overlays are added below
    // as recorded drawing.
    std::unique_ptr<PackedDIB> dib(GetExportDIB(false));
    if (!dib) return false;
    if (!m_outputDevice) return false;
    SV::GDIMetaFile metaFile;
    metaFile.SetPrefSize(
        SV::T_SIZE<short>(short(m_exportSize.Width()), short(m_exportSize.Height())));
    metaFile.SetPrefMapMode(SV::MapMode(SV::MAP_PIXEL));
    // What is drawn on the device between Record and Stop goes into the metafile: first the
    // bitmap, then the overlays over it, which stay drawing commands instead of becoming pixels as
    // in ComposeWhole.
    metaFile.Record(m_outputDevice);
    SV::Bitmap bitmap;
    dib->SetBitmapBits(bitmap);
    const SRect& r = m_exportDevRect;
    const SV::T_SIZE<short> size(short(Extent<short>(r.Left(), r.Right(), SRect::EMPTY)),
                                 short(Extent<short>(r.Top(), r.Bottom(), SRect::EMPTY)));
    m_outputDevice->DrawBitmap(SV::T_POINT<short>(r.Left(), r.Top()), size, bitmap);
    if (m_parameter.DoPaintOverlays()) m_creator->PaintExportOverlays(m_parameter, this);
    metaFile.Stop();
    // DoAction sends only the two metafile names here, so a name other than the plain one means
    // the enhanced format.
    const bool ok = m_formatName.IEquals("Windows Metafile")
                        ? GdiUtil::WriteWMFToFile(metaFile, m_fileName)
                        : GdiUtil::WriteEMFToFile(metaFile, m_fileName);
    return ok;
}

// ---------------------------------------------------------------- to the clipboard

DIBExportToClipboardCommand::DIBExportToClipboardCommand(XData& data, DIBExportCreator* creator)
    : DIBExportCommand(data, creator)
{
}

bool DIBExportToClipboardCommand::DoAction()
{
    // Each way out replaces or clears this text, otherwise it would stay in the status line after
    // the copy has ended.
    Status("Copy image bitmap to clipboard...");
    std::unique_ptr<PackedDIB> dib(GetExportDIB(true));
    if (!dib) {
        Status("");
        return false;
    }
    if (dib->CopyToClipboard()) {
        Status("Copy image bitmap to clipboard succeeds");
        return true;
    }
    XErrorMessage(XERR_MEMORY, kClipboardText);
    Status("Copy image bitmap to clipboard failed");
    return false;
}
