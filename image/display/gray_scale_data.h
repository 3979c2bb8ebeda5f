#pragma once
// What is needed to show one grey-scale image: the open file access, the
// raw pixel data with its histogram and activity table, the display
// settings, the look-up table from grey level to palette index and the
// palette. Loads the raw data, takes the format's display defaults and
// resolution unit, keeps table and palette in step with the settings and
// renders image areas into bitmaps for views and exports.
//
// GrayScaleChannel is one image of a multi-channel picture: grey data with
// its own file name, format and transformation into the picture's common
// frame, stored with its channel and display information.

#include "base/geometry/lin_x_form.h"
#include "base/persist/xerror.h"
#include "framework/extension/smart_loadable.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/image_display_data.h"
#include "image/display/transfer_look_up.h"
#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ImageFileAccess;
class XLoadList;
class XOutput;

namespace SV {
class OutputDevice;
}

class GrayScaleData
{
public:
    GrayScaleData();
    GrayScaleData(const GrayScaleData&) = default;
    GrayScaleData& operator=(const GrayScaleData&) = default;
    ~GrayScaleData();

    // 18 without a valid access, 33 for a photometric other than 0, 1 or 2,
    // 37 when no raw data can be made; errors of the load as they are.
    XERROR LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    // Another access on the same image (same width, height and bits).
    XERROR SetFileAccess(SmartLoadableFromLibrary<ImageFileAccess>& access);

    bool isValid() const { return m_rawData != nullptr; }
    const SmartLoadableFromLibrary<ImageFileAccess>& GetFileAccess() const { return m_fileAccess; }
    std::shared_ptr<GrayScaleImageRawData> GetImageRawData() const { return m_rawData; }
    const ImageDisplayData& GetDisplayData() const { return m_displayData; }
    ImageDisplayData& GetDisplayData() { return m_displayData; }
    const TransferLookUp& GetTransferLookUp() const { return m_transferLookUp; }
    TransferLookUp& GetTransferLookUp() { return m_transferLookUp; }
    const SV::Palette& GetPalette() const { return m_palette; }
    void SetPalette(const SV::Palette& palette) { m_palette = palette; }

    // -1 without raw data.
    short GetDataInterpretation() const;
    bool SetDataInterpretation(short type);

    SV::Color GetLevelColor(int32_t level) const;
    SV::Color GetActivityColor(double activity) const;

    void BuildTransferLookUp();
    void SetFormatDisplay();
    void SetFormatResolution();

    SV::Bitmap BuildColorBar(bool vertical) const;
    // The bar of the display range (see ::DrawColorBar); a fit rectangle
    // keeps it and its numbers inside.
    void DrawColorBar(SV::OutputDevice* device, const SV::T_POINT<short>& position,
                      const SV::T_SIZE<short>& fontSize,
                      const SV::T_RECTANGLE<short>* fit = nullptr) const;

    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& pixels,
                           const SV::T_RECTANGLE<short>& device, short orientation,
                           const SV::Palette& palette, bool binning) const;
    // The device rectangle of an output as a new bitmap (null when it does
    // not meet the image).
    PackedDIB* BuildDIB(const SV::T_RECTANGLE<short>& device, const XOutput& output,
                        const SV::Fraction& zoom) const;
    // The device rectangle drawn into a 24-bit picture through the tool.
    bool AddToDIB(PackedDIB* dib, const SV::T_RECTANGLE<short>& device, const XOutput& output,
                  PackedDIB::BytePixelTool& tool) const;
    // The display values AddToDIB hands its tool, row by row of the
    // target, which is set to the rectangle they cover in the picture of
    // the device rectangle. False when AddToDIB draws nothing; true with
    // rows null where the row form does not serve (AddToDIB does).
    bool MakeRowStretch(const SV::T_RECTANGLE<short>& device, const XOutput& output,
                        SV::T_RECTANGLE<short>& target,
                        std::unique_ptr<GrayScaleImageRawData::RowStretch>& rows) const;

    bool ProcessCalcArea(GrayScaleImageRawData::ActivityCalcArea& area) const;
    bool ProcessCalcArea(GrayScaleImageRawData::LevelCalcArea& area) const;

    // The colours that mark saturated and zero pixels in every palette
    // built here.
    static SV::Color OverflowColor() { return SV::Color(65535, 0, 65535); }
    static SV::Color UnderflowColor() { return SV::Color(0, 32768, 0); }

protected:
    // The pixels under the device rectangle and the part of the picture
    // (relative to the device rectangle) they are drawn to; false when the
    // image is not met.
    bool RGBTarget(const SV::T_RECTANGLE<short>& device, const XOutput& output,
                   SV::T_RECTANGLE<int32_t>& pixels, SV::T_RECTANGLE<short>& target) const;

    SmartLoadableFromLibrary<ImageFileAccess> m_fileAccess;
    std::shared_ptr<GrayScaleImageRawData> m_rawData;
    ImageDisplayData m_displayData;
    TransferLookUp m_transferLookUp;
    SV::Palette m_palette;
};

class GrayScaleChannel : public SV::LinkHdl, public GrayScaleData
{
public:
    GrayScaleChannel();
    explicit GrayScaleChannel(const GrayScaleData& data);
    GrayScaleChannel(const GrayScaleChannel& other);
    GrayScaleChannel& operator=(const GrayScaleChannel& other);
    ~GrayScaleChannel() override;

    // Opens the file in the format and loads it; the file name and format
    // are those given.
    XERROR LoadImage(const SV::String& file, const SV::String& format, bool keepDisplay);
    // Loads through the access; the file name and format become the
    // access's (its parameter file name and its format's name).
    XERROR LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access, bool keepDisplay);

    void SetDisplayData(const ImageDisplayData& settings);

    const LinXForm& GetTransformation() const { return m_transformation; }
    const LinXForm& GetInversTransformation() const { return m_inverse; }
    void SetTransformation(const LinXForm& transformation);
    const SV::String& GetFileName() const { return m_fileName; }
    const SV::String& GetFileFormat() const { return m_fileFormat; }
    // The x pixel size of the format in millimetres; 0 without a file access.
    double GetPixelSize() const;

    // Tag 1 file name, 2 file format, 4 transformation, 5 its inverse.
    void RegistrateChannelInfo(XLoadList* list, short mode, void* user);
    // The display settings in the flat layout.
    void RegistrateDisplayInfo(XLoadList* list, short mode, void* user);

private:
    LinXForm m_transformation;
    LinXForm m_inverse;
    SV::String m_fileName;
    SV::String m_fileFormat;
};
