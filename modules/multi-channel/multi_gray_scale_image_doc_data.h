#pragma once
// The multi-channel document's part of an evaluation (part 16): the
// multi-channel image itself (up to six grey-scale channels with their
// parameters, the parameters common to all and a zoomable overlay view)
// joined with the evaluation-part base. It stores the common and the
// channel parameters in the evaluation file (the channels' pixels are read
// again from the image files they name), reads the block of older program
// versions, keeps its settings in the document's ini group and lays the
// view out when the framework initialises the evaluation.

#include "image/display/multi_gray_scale_image.h"
#include "image/output/print/image_print_parameter.h"
#include "image/output/window/image_doc_part.h"

#include <cstdint>
#include <memory>

class ImageDisplayData;
class MultiGrayScaleImageDoc;
class MultiGrayScaleImageDocData;
class XCommand;
class XLoader;
class XPrinter;
class XScroller;

// The part's output interface: the composed and channel pictures of the
// image, kept in step with scrolling and zooming of its window, with the
// overlays of every extension painted over them.
class ImageOutputInterface : public MultiGrayScaleImageInterface
{
public:
    ImageOutputInterface(OutputView& view, MultiGrayScaleImage& image, XData* data);
    ~ImageOutputInterface() override;

    int32_t scrollHandling(XScroller* scroller) override;
    void resizeScroller(const SV::T_POINT<int32_t>& centre,
                        const SV::T_RECTANGLE<int32_t>& rawRect) override;
    void PaintOverlays(SV::Window* window, int32_t channel) override;

    // Without a window only the orientation is stored; with the same one
    // the pictures are rebuilt, with another the window repaints and the
    // scroll area is set up for it.
    void SetOrientation(short rotOp);
    XData* GetXData() const { return m_xdata; }

    // While set, scrolling leaves the pictures alone.
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    bool IsSuspended() const { return m_suspended; }

private:
    XData* m_xdata;
    bool m_suspended = false;
};

class MultiGrayScaleImageDocData : public ImageDocPart<MultiGrayScaleImage>
{
public:
    // Tags of the part's block.
    enum : short
    {
        TAG_COMMON = 1,
        TAG_CHANNEL = 2,
    };
    // Tags of the block of older versions (list tag 15 of the evaluation).
    enum : short
    {
        TAG_OLD_BLOCK = 15,
        TAG_OLD_DATA_RECT = 204,
        TAG_OLD_CHANNEL = 206,
        TAG_OLD_PRINT = 207,
    };

    MultiGrayScaleImageDocData(MultiGrayScaleImageDoc* document, short id, XData* data);
    MultiGrayScaleImageDocData(const MultiGrayScaleImageDocData&) = delete;
    MultiGrayScaleImageDocData& operator=(const MultiGrayScaleImageDocData&) = delete;
    ~MultiGrayScaleImageDocData() override;

    // ---- XDocData ----
    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ResetData() override;
    void ImportData(const XData& source) override;
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override;

    MultiGrayScaleImageDoc* GetMultiDoc() const;
    std::shared_ptr<ImageOutputInterface> getImageOutputInterface() const;

    // ---- channel access ----
    // Whether at least one channel is loaded.
    bool HasChannels() const { return GetChannelCount() > 0; }
    // The channel's grey data (raw data, display, palette), or null
    // outside the channels.
    GrayScaleData* GetChannelData(uint32_t index) const;
    // The channel's position in the common frame (its data offset).
    SV::T_POINT<int32_t> GetChannelOffset(uint32_t index) const;
    // The channel's visible flag (false outside the channels).
    bool IsChannelVisible(uint32_t index) const;

    // Reading of one channel record of the file (tag 2); 0.
    int32_t LoadChannelParameter(XLoader* loader, void* user);
    // The block of older versions: registers its tags when reading.
    void RegistrateMultiChannel_3xx(XLoadList* list, short access, void* user);
    // One old channel record (tag 206); 0 in every case.
    int32_t LoadMultiChannel_3xx(XLoader* loader, void* user);
    // The old data rectangle (tag 204); 0 in every case.
    int32_t LoadCommonParameter_3xx(XLoader* loader, void* user);

    // Each channel's interpretation from the record of the same index;
    // tells every extension (16, 1002, 0) and marks the evaluation changed.
    void SetImageInterpretation(const ChannelParameterCollection& parameters);
    void ReadConfig(short id);
    void WriteConfig(short id) const;
    // Nothing to set up here: the channels are set up when loaded.
    void SetupImage() {}

    ImagePrintParameter& GetPrintParameter() { return m_printParameter; }
    const ImagePrintParameter& GetPrintParameter() const { return m_printParameter; }

    // The visible channels composed into one picture for the rectangle of
    // the output; a new picture the caller owns, or null. With marks every
    // pixel where a visible channel whose display marks over-exposed pixels
    // shows its saturated level is drawn in the over-exposed colour (the
    // marks are not inverted with the picture).
    PackedDIB* BuildOverlaidDIB(const XOutput& output, const SV::T_RECTANGLE<short>& rect,
                                bool marks = false);
    // The over-exposed marks of BuildOverlaidDIB drawn into its picture.
    void MarkOverexposed(PackedDIB& dib, const XOutput& output,
                         const SV::T_RECTANGLE<short>& rect) const;
    // Every extension's overlays of the image on a printer: flag 1 in
    // colour on a colour printer, flag 2 in colour always, else black with
    // a white outline.
    void PrintOverlays(XPrinter& printer, unsigned short flags) const;
    // A new command for the id (the caller does and deletes it), or null.
    XCommand* CreateCommand(int id, int32_t param) { return CreateImageCommand(id, param); }
    // Cuts every channel's part of the rectangle into a new evaluation.
    XCommand* CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>& rect) override;

    // The full work rectangle of a data rectangle: larger on every side by
    // the larger of a tenth of its width and of its height.
    static SV::T_RECTANGLE<int32_t> WorkRect(const SV::T_RECTANGLE<int32_t>& data);

protected:
    // The multi-channel attribute and file information commands.
    XCommand* CreateAttributesCommand(XData& data) override;
    XCommand* CreateInformationCommand(XData& data) override;

private:
    ImagePrintParameter m_printParameter{16};
};
