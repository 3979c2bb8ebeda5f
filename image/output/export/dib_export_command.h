#pragma once
// The bitmap export of an image picture: a module's creator decides the
// export (usually through DlgDIBExport), renders the image and draws the
// overlays and bars; the commands compose the final bitmap on a palette
// device and deliver it to a bitmap or GIF file, a metafile, an image-file
// plug-in or the clipboard. The commands have no undo.

#include "framework/data/x_command.h"
#include "image/output/export/dib_export_parameter.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class DIBExportCommand;
class PackedDIB;
class PaletteDevice;
class XData;

namespace SV {
class OutputDevice;
}

class DIBExportCreator
{
public:
    DIBExportCreator() = default;
    DIBExportCreator(const DIBExportCreator&) = delete;
    DIBExportCreator& operator=(const DIBExportCreator&) = delete;
    virtual ~DIBExportCreator();
    // Decides the export: fills the parameter, the command's size,
    // orientation and rectangles, and creates its output device; false
    // when the user cancels.
    virtual bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) = 0;
    // The image part of the command's raw rectangle as a new bitmap of the
    // size of its device rectangle; null when it fails.
    virtual PackedDIB* CreateImageDIB(const DIBExportParameter& parameter,
                                      DIBExportCommand* command) = 0;
    // Draws overlays, grey-scale bar and scale bar on the command's device.
    virtual bool PaintExportOverlays(const DIBExportParameter& parameter,
                                     DIBExportCommand* command) = 0;
    // Whether the composition may hold only a band of rows at a time: the
    // device then keeps the export's size and coordinates but memory for
    // one band, draws into the rows of that band only, and
    // PaintExportOverlays is called once per band. Only a creator that
    // draws and never reads the device back, and uses the device in
    // CreateImageDIB not at all, may say yes. The default is no: one device
    // of the whole size.
    virtual bool ComposesInBands() const;
};

class DIBExportCommand : public XCommand
{
public:
    using LRect = SV::T_RECTANGLE<int32_t>;
    using SRect = SV::T_RECTANGLE<short>;
    using LSize = SV::T_SIZE<int32_t>;

    ~DIBExportCommand() override;

    // The rows of a band of a composition in bands: a few megabytes of
    // true colour at the widest exports. Exports of at most this height
    // compose in one piece.
    static constexpr int32_t BAND_ROWS = 256;

    // A palette device of the export size (16-bit sides; a side beyond
    // 32767 pixels or below 1 gives none): false when it cannot be made.
    // When the composition goes in bands (a creator that allows it, a
    // composed bitmap, more than BAND_ROWS rows), the device has memory
    // for BAND_ROWS rows (SV::VirtualDevice::SetBandedOutputSizePixel).
    bool CreateOutputDevice(const SV::Palette& palette);
    bool CreateOutputDevice();
    void DestroyOutputDevice();

    SV::OutputDevice* GetOutputDevice() const;
    PaletteDevice* GetPaletteDevice() const { return m_outputDevice; }
    const SV::Palette& GetExportPalette() const { return m_exportPalette; }
    void SetExportPalette(const SV::Palette& palette) { m_exportPalette = palette; }
    const LSize& GetExportSize() const { return m_exportSize; }
    void SetExportSize(const LSize& size) { m_exportSize = size; }
    short GetExportRotOp() const { return m_exportRotOp; }
    void SetExportRotOp(short op) { m_exportRotOp = op; }
    const LRect& GetExportBoundRect() const { return m_exportBoundRect; }
    void SetExportBoundRect(const LRect& r) { m_exportBoundRect = r; }
    const LRect& GetExportRawRect() const { return m_exportRawRect; }
    void SetExportRawRect(const LRect& r) { m_exportRawRect = r; }
    const SRect& GetExportDevRect() const { return m_exportDevRect; }
    void SetExportDevRect(const SRect& r) { m_exportDevRect = r; }
    const DIBExportParameter& GetParameter() const { return m_parameter; }
    DIBExportCreator* GetCreator() const { return m_creator; }
    // The larger device side over the larger raw side.
    SV::Fraction GetExportScale() const;

protected:
    // Takes the creator.
    DIBExportCommand(XData& data, DIBExportCreator* creator);
    // A copy shares nothing it would delete: no creator, no device.
    DIBExportCommand(const DIBExportCommand& other);

    // The creator's decision and the composed bitmap (owned by the caller);
    // without composition the device stays for the caller.
    PackedDIB* GetExportDIB(bool compose);
    PackedDIB* CreateExportDIB(bool compose);

    DIBExportParameter m_parameter;
    DIBExportCreator* m_creator = nullptr;
    PaletteDevice* m_outputDevice = nullptr;
    SV::Palette m_exportPalette;
    LSize m_exportSize{0, 0};
    short m_exportRotOp = -1;
    LRect m_exportBoundRect{0, 0, LRect::EMPTY, LRect::EMPTY};
    LRect m_exportRawRect{0, 0, LRect::EMPTY, LRect::EMPTY};
    SRect m_exportDevRect{0, 0, SRect::EMPTY, SRect::EMPTY};

private:
    // The picture with frame, overlays and bars, composed band by band on
    // the band device and captured into a bitmap of the export size; null
    // when it cannot be made.
    PackedDIB* ComposeInBands(const PackedDIB& picture);
    // The whole-size device and composition in one piece.
    PackedDIB* ComposeWhole(const PackedDIB& picture);

    // Set while GetExportDIB prepares a composed bitmap: devices created
    // then may be bands.
    bool m_composing = false;
    // The rows of the band device; 0 for a device of the whole size.
    int32_t m_bandRows = 0;
};

class DIBExportToFileCommand : public DIBExportCommand
{
public:
    enum DIBFileFormat
    {
        DIB_FORMAT_BMP = 0,
        DIB_FORMAT_GIF = 1,
    };

    DIBExportToFileCommand(XData& data, DIBExportCreator* creator, const SV::String& fileName,
                           const SV::String& formatName);
    XCommand* clone() const override { return new DIBExportToFileCommand(*this); }
    bool DoAction() override;

private:
    bool ExportInternalDIBFormat(DIBFileFormat format);
    bool ExportMetafile();
    bool ExportFileAccessFormat();

    SV::String m_fileName;
    SV::String m_formatName;
};

class DIBExportToClipboardCommand : public DIBExportCommand
{
public:
    DIBExportToClipboardCommand(XData& data, DIBExportCreator* creator);
    XCommand* clone() const override { return new DIBExportToClipboardCommand(*this); }
    bool DoAction() override;
};
