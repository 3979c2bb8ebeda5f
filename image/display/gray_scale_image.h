#pragma once
// A single grey-scale image together with its view: an overlay output view
// (zoom, scroll, rotation, overlays) and grey-scale data at once. Opens
// images from files, creates new image files, copies images or parts of
// them into new files, saves and exports them, applies image tools, and
// keeps the display table and palette in step with the image's format and
// display settings. The view asks the image for pictures of visible areas
// through a GrayScaleImageOutputInterface.

#include "image/bitmap/dib_view_interface.h"
#include "image/bitmap/overlay_output_view.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/sampled_levels.h"

#include <memory>

class ImageRawAccess;
class ImageToolDescriptor;

class GrayScaleImageOutputInterface : public SingleDIBViewInterface
{
public:
    GrayScaleImageOutputInterface(OutputView& view, const GrayScaleData& data);
    ~GrayScaleImageOutputInterface() override;

    PackedDIB* CreateDIB(const SV::T_RECTANGLE<int32_t>& pixels,
                         const SV::T_RECTANGLE<short>& device, short orientation) const override;
    void RebuildDIB() override;
    // Drops the picture and the raw levels kept for it.
    void InvalidateDIB() override;
    // Drops the picture only: the display table or palette changed, the
    // image did not, so the next picture maps the kept levels again.
    void InvalidateColors();

private:
    // The sampled levels of the view's whole picture and of the overview
    // map, with what they were taken for.
    struct Kept
    {
        std::weak_ptr<const GrayScaleImageRawData> raw;
        std::weak_ptr<ImageRawAccess> access;
        SV::T_RECTANGLE<int32_t> pixels;
        short width = 0, height = 0, orientation = -1;
        SampledLevels levels;
    };
    PackedDIB* KeptDIB(Kept& kept, const std::shared_ptr<GrayScaleImageRawData>& raw,
                       const SV::T_RECTANGLE<int32_t>& pixels, const SV::T_RECTANGLE<short>& device,
                       short orientation) const;

    const GrayScaleData* m_data;
    mutable Kept m_view, m_map;
    bool m_rebuilding = false;
};

class GrayScaleImage : public OverlayOutputView, public GrayScaleData
{
public:
    // Bits of UpdateChanges.
    enum Update : int32_t
    {
        UPDATE_LOOKUP = 0x01,     // refill the table from the display settings
        UPDATE_PALETTE = 0x02,    // size the table, rebuild the palette (and 0x01)
        UPDATE_RESOLUTION = 0x04, // resolution unit and pixel size from the format
        UPDATE_RANGE = 0x08,      // display range from the header (auto range off)
        UPDATE_HISTOGRAM = 0x10,  // the raw data's histogram into the settings
        UPDATE_KIND = 0x20,       // palette kind from the header, matched to the photometric
    };

    // An empty image with its output interface.
    GrayScaleImage();
    GrayScaleImage(const GrayScaleImage&) = delete;
    GrayScaleImage& operator=(const GrayScaleImage&) = delete;
    ~GrayScaleImage() override;

    XERROR LoadImage(const SV::String& file, const SV::String& format, bool keepDisplay);
    XERROR LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access, bool keepDisplay);
    XERROR CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                     const ImageRawAccess& source);
    XERROR CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                     const GrayScaleImage& source, const SV::T_RECTANGLE<int32_t>& area);
    XERROR CreateImage(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR SaveImage(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR ExportImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                       const ImageRawAccess& source);

    void SetDisplayData(const ImageDisplayData& settings);
    void ResetOrientation();

    // A copy of the area (the whole image for the empty rectangle) in a new
    // temporary file; null with the error.
    GrayScaleImage* CreateCut(const SV::T_RECTANGLE<int32_t>& area, XERROR& error) const;
    void Apply(ImageToolDescriptor& tool, const SV::T_RECTANGLE<int32_t>& area);
    void Apply(const GrayScaleImage& source, ImageToolDescriptor& tool,
               const SV::T_RECTANGLE<int32_t>& area);
    GrayScaleImage* CreateAndApply(ImageToolDescriptor& tool, const SV::T_RECTANGLE<int32_t>& area,
                                   XERROR& error) const;

    std::shared_ptr<OutputViewInterface> GetOutputInterface() const { return m_interface; }
    DIBViewInterface* getDIBViewInterface() const;
    void Invalidate();

protected:
    // False without raw data or when the table cannot be sized.
    bool UpdateChanges(int32_t bits);
};
