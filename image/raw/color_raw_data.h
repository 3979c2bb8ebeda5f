#pragma once
// The raw data of an image shown as a colour picture: a histogram per
// channel, no activity interpretation. Grey pixels count in all three
// channels. ColorChannelImageRawData presents one channel of a colour object
// as grey-scale raw data: it shares the colour object's lines and file
// access and copies that channel's histogram.

#include "image/display/histogram.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/pixel_types.h"
#include "image/raw/single_image_raw_data.h"

#include <memory>

class MessageDigest;
class RGBTransferLookUp;
struct QuadrilateralMapping;

class ColorImageRawData : public SingleImageRawData
{
public:
    // The area processor named by the colour image data; colour raw data
    // offers no walk over it.
    class ColorCalcArea : public CalcArea
    {
    public:
        using CalcArea::CalcArea;
    };
    class ColorHistogramInterface : public SingleImageRawData::HistogramInterface
    {
    public:
        explicit ColorHistogramInterface(ColorHistogram& histogram);
        ~ColorHistogramInterface() override;
        void InitHistogram(const SingleImageRawData& data) override;
        void FinishHistogram(ImageFileAccess& access) override;
        std::unique_ptr<MessageDigest> TakeDigest() override;
        void ReturnDigest(std::unique_ptr<MessageDigest> digest) override;

    protected:
        std::unique_ptr<MessageDigest> m_digest;
        ColorHistogram* m_histogram;
    };

    // By the header: grey of 1 or 2 bytes per pixel, RGB of 1 or 2 bytes
    // per sample; empty for any other layout.
    static std::shared_ptr<ColorImageRawData> Create(ImageFileAccess* access);

    const ColorHistogram& GetHistogram() const { return m_histogram; }
    // A new 24-bit bitmap of the target's size whose every pixel shows the
    // raw point the mapping gives (nearest pixel, or interpolated between
    // the four around it) through the three colour tables; points outside
    // the data show the colour of level 0. The mapping is advanced line by
    // line. Null when no bitmap can be made.
    virtual PackedDIB* TransformRGBDIB(QuadrilateralMapping& mapping,
                                       const SV::T_RECTANGLE<short>& target,
                                       const RGBTransferLookUp& lookUp, bool interpolate) const = 0;
    // The source rectangle (inside the data, not empty) resampled to the
    // target's size in one of the eight orientations of an output, through
    // the three colour tables: a new 24-bit bitmap owned by the caller,
    // unfilled for bad arguments.
    virtual PackedDIB* StretchRGBDIB(const SV::T_RECTANGLE<int32_t>& source,
                                     const SV::T_RECTANGLE<short>& target,
                                     const RGBTransferLookUp& lookUp, short orientation) const = 0;
    // Colour data has no walk over areas: false.
    bool ProcessCalcArea(ColorCalcArea&) const { return false; }

protected:
    ColorImageRawData();
    bool initData() override;

    ColorHistogram m_histogram;
};

// Grey pixels of type T shown in all three channels.
template <class T> class RGBGrayImageRawData : public ColorImageRawData
{
public:
    class RGBGrayHistogramInterface : public ColorHistogramInterface
    {
    public:
        using ColorHistogramInterface::ColorHistogramInterface;
        void AddHistogramLine(const void* line, const SingleImageRawData& data) override;
    };
    RGBGrayImageRawData();
    void ApplyTool(const SingleImageRawData&, ImageToolDescriptor&,
                   const SV::T_RECTANGLE<int32_t>&) override
    {
    }
    void ExpandRawLine(void* target, const void* source, int32_t width,
                       int32_t sourceWidth) const override;
    void InterpolateRawLine(void* target, const void* first, const void* second, int32_t width,
                            double f) const override;
    PackedDIB* TransformRGBDIB(QuadrilateralMapping& mapping, const SV::T_RECTANGLE<short>& target,
                               const RGBTransferLookUp& lookUp, bool interpolate) const override;
    PackedDIB* StretchRGBDIB(const SV::T_RECTANGLE<int32_t>& source,
                             const SV::T_RECTANGLE<short>& target, const RGBTransferLookUp& lookUp,
                             short orientation) const override;
};

// Red, green, blue pixels of type RGB.
template <class RGB> class RGBImageRawData : public ColorImageRawData
{
public:
    class RGBHistogramInterface : public ColorHistogramInterface
    {
    public:
        using ColorHistogramInterface::ColorHistogramInterface;
        void AddHistogramLine(const void* line, const SingleImageRawData& data) override;
    };
    RGBImageRawData();
    void ApplyTool(const SingleImageRawData&, ImageToolDescriptor&,
                   const SV::T_RECTANGLE<int32_t>&) override
    {
    }
    void ExpandRawLine(void* target, const void* source, int32_t width,
                       int32_t sourceWidth) const override;
    void InterpolateRawLine(void* target, const void* first, const void* second, int32_t width,
                            double f) const override;
    PackedDIB* TransformRGBDIB(QuadrilateralMapping& mapping, const SV::T_RECTANGLE<short>& target,
                               const RGBTransferLookUp& lookUp, bool interpolate) const override;
    PackedDIB* StretchRGBDIB(const SV::T_RECTANGLE<int32_t>& source,
                             const SV::T_RECTANGLE<short>& target, const RGBTransferLookUp& lookUp,
                             short orientation) const override;
};

class RGBImageRawData8 : public RGBGrayImageRawData<unsigned char>
{
};
class RGBImageRawData16 : public RGBGrayImageRawData<unsigned short>
{
};
class RGBImageRawData24 : public RGBImageRawData<BYTE_RGB>
{
};
class RGBImageRawData48 : public RGBImageRawData<USHORT_RGB>
{
};

// One channel (0 red, 1 green, 2 blue) of a colour object as grey data. Its
// activity table stays empty until SetDataInterpretation builds one; until
// then only level operations give results (activity walks refuse).
class ColorChannelImageRawData : public GrayScaleImageRawData
{
public:
    // For an RGB source (photometric 2) of 1 or 2 bytes per sample and a
    // channel 0 to 2; empty otherwise.
    static std::shared_ptr<ColorChannelImageRawData> Create(const ColorImageRawData& source,
                                                            short channel);
    short GetChannel() const { return m_channel; }

protected:
    ColorChannelImageRawData(const ColorImageRawData& source, short channel);

    short m_channel;
};

template <class T, class RGB> class ColorChannelImageRawData2 : public ColorChannelImageRawData
{
public:
    ColorChannelImageRawData2(const ColorImageRawData& source, short channel)
        : ColorChannelImageRawData(source, channel)
    {
    }

    void ApplyTool(const SingleImageRawData&, ImageToolDescriptor&,
                   const SV::T_RECTANGLE<int32_t>&) override
    {
    }
    void ExpandRawLine(void* target, const void* source, int32_t width,
                       int32_t sourceWidth) const override;
    void InterpolateRawLine(void* target, const void* first, const void* second, int32_t width,
                            double f) const override;
    bool ProcessCalcArea(ActivityCalcArea& area, const SV::T_POINT<int32_t>& offset) const override;
    bool ProcessCalcArea(LevelCalcArea& area, const SV::T_POINT<int32_t>& offset) const override;
    bool ProcessCalcArea(ActivityCalcArea& area) const override;
    bool ProcessCalcArea(LevelCalcArea& area) const override;

protected:
    bool GetCalcLine(int index, CalcLine& line, const ImageLineSegment& segment) const override;

public:
    int32_t GetPixelLevel(const SV::T_POINT<int32_t>& point) const override;
    double GetPixelActivity(const SV::T_POINT<int32_t>& point) const override;
    PackedDIB* StretchDIB(const SV::T_RECTANGLE<int32_t>& source,
                          const SV::T_RECTANGLE<short>& target, const SV::Palette& palette,
                          const TransferLookUp& lookUp, short orientation) const override;
    PackedDIB* StretchBinningDIB(const SV::T_RECTANGLE<int32_t>& source,
                                 const SV::T_RECTANGLE<short>& target, const SV::Palette& palette,
                                 const TransferLookUp& lookUp, short orientation) const override;
    bool StretchToRGB(PackedDIB* bitmap, const SV::T_RECTANGLE<int32_t>& source,
                      const SV::T_RECTANGLE<short>& target, const TransferLookUp& lookUp,
                      short orientation, PackedDIB::BytePixelTool& tool) const override;
    std::unique_ptr<RowStretch> MakeRowStretch(const SV::T_RECTANGLE<int32_t>& source,
                                               const SV::T_RECTANGLE<short>& target,
                                               const TransferLookUp& lookUp,
                                               short orientation) const override;

protected:
    int GetLevelPoints(int32_t* points, const ImageLineSegment& segment, int32_t low,
                       int32_t high) const override;
};

using RGBChannelImageRawData8 = ColorChannelImageRawData2<unsigned char, BYTE_RGB>;
using RGBChannelImageRawData16 = ColorChannelImageRawData2<unsigned short, USHORT_RGB>;
