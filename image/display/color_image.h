#pragma once
// One colour picture (or a grey picture read through the colour path): the
// open file access, the raw RGB data, three look-up tables that turn each
// channel's levels into 8-bit display values, and four texts naming the
// picture's files, stored in the evaluation file. ColorImage is such a
// picture with its view; the picture has no display settings of its own.

#include "base/persist/xerror.h"
#include "framework/extension/smart_loadable.h"
#include "image/bitmap/overlay_output_view.h"
#include "image/display/transfer_look_up.h"
#include "image/raw/color_raw_data.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <memory>

class ImageFileAccess;
class ImageRawAccess;
class XLoadList;

class ColorImageData
{
public:
    // Tag 1 parameter file, 2 image file, 3 format name, 5 a fourth text.
    class Parameter : public SV::LinkHdl
    {
    public:
        Parameter() = default;
        Parameter(const Parameter&) = default;
        Parameter& operator=(const Parameter&) = default;
        ~Parameter() override;

        void Registrate(XLoadList* list, short mode, void* user);

        SV::String m_parameterFile;
        SV::String m_imageFile;
        SV::String m_formatName;
        SV::String m_text;
    };

    ColorImageData();
    ColorImageData(const ColorImageData& other);
    ColorImageData(ColorImageData&& other) noexcept;
    ColorImageData& operator=(const ColorImageData& other);
    ColorImageData& operator=(ColorImageData&& other) noexcept;
    ~ColorImageData();

    // 18 without a valid access or when no colour raw data can be made.
    XERROR LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR SaveRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR ExportRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                         const ImageRawAccess& source);
    void BuildTransferLookUp();
    // The parameter as one nested entry under the caller's tag.
    void Registrate(int tag, XLoadList* list, short mode);

    const SmartLoadableFromLibrary<ImageFileAccess>& GetFileAccess() const { return m_fileAccess; }
    std::shared_ptr<ColorImageRawData> GetImageRawData() const { return m_rawData; }
    const RGBTransferLookUp& GetTransferLookUp() const { return m_lookUp; }
    const Parameter& GetImageParameter() const { return m_parameter; }
    void SetImageParameter(const Parameter& parameter) { m_parameter = parameter; }
    bool isValid() const;
    // Colour pictures offer no area walk.
    bool ProcessCalcArea(ColorImageRawData::ColorCalcArea& area) const;

protected:
    SmartLoadableFromLibrary<ImageFileAccess> m_fileAccess;
    std::shared_ptr<ColorImageRawData> m_rawData;
    RGBTransferLookUp m_lookUp;
    Parameter m_parameter;
};

class ColorImage : public OverlayOutputView, public ColorImageData
{
public:
    ColorImage();
    ColorImage(const ColorImage& other);
    ColorImage(ColorImage&& other) noexcept;
    ColorImage& operator=(const ColorImage& other);
    ColorImage& operator=(ColorImage&& other) noexcept;
    ~ColorImage() override;

    XERROR LoadImage(const SV::String& file, const SV::String& format, bool keepDisplay);
    XERROR LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access, bool keepDisplay);
    XERROR CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                     const ImageRawAccess& source);
    XERROR CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access, const ColorImage& source,
                     const SV::T_RECTANGLE<int32_t>& area);
    XERROR CreateImage(SmartLoadableFromLibrary<ImageFileAccess>& access);

protected:
    // Bit 4: view resolution and pixel size from the format; bit 1: the
    // tables. False without raw data.
    bool UpdateChanges(int32_t bits);
    void SetFormatResolution() {}

private:
    void SetFullAreas();
};
