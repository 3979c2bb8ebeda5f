/*
 * Builds the raw data behind a colour picture and the grey view of one of its channels. Create
 * picks a pixel type from the file header, and initData then sizes the three histograms and starts
 * a digest through the histogram interface that the constructor installed. Lines pass through
 * AddHistogramLine, which counts them and feeds their bytes to the digest, and FinishHistogram
 * closes both. The channel class takes over a colour object's state and hands its queries to
 * GrayPixelOps and GrayStretch, telling them which channel to read.
 */
#include "image/raw/color_raw_data.h"

#include "base/persist/message_digest.h"
#include "image/access/image_file_access.h"
#include "image/raw/gray_scale_pixel_ops.h"
#include "image/raw/gray_scale_stretch.h"
#include "image/raw/image_raw_access.h"

#include <new>

namespace {

// 16777216 levels at most. The bound also keeps the level count within int32_t, to which it is
// cast for the histograms.
constexpr uint32_t kMostColourLevels = 1u << 24;

// Expanding and interpolating colour lines: the grey template's rule for
// the same pixel type.
template <class T> class LineRules : public GrayScaleImageRawData2<T>
{
};

// One shared, constant object per pixel type, built on first use. It is never given any lines, so
// it serves only for functions that work on the buffers passed to them.
template <class T> const GrayScaleImageRawData2<T>& Rules()
{
    static const LineRules<T> rules;
    return rules;
}

} // namespace

// ---------------------------------------------------------------- histogram

ColorImageRawData::ColorHistogramInterface::ColorHistogramInterface(ColorHistogram& histogram)
    : m_histogram(&histogram)
{
}

// Defined here because deleting the digest needs the complete MessageDigest type, which the header
// only declares.
ColorImageRawData::ColorHistogramInterface::~ColorHistogramInterface() = default;

// Starts a new count: the three channels get one bin per level, and a fresh SHA-256 digest
// replaces one still held from an unfinished run.
void ColorImageRawData::ColorHistogramInterface::InitHistogram(const SingleImageRawData& data)
{
    m_histogram->Resize(int32_t(data.GetLevels()));
    m_digest.reset(MessageDigest::CreateSHA256());
}

// Hands the running digest to the caller and leaves none here. Until ReturnDigest, added lines are
// counted but not hashed.
std::unique_ptr<MessageDigest> ColorImageRawData::ColorHistogramInterface::TakeDigest()
{
    return std::move(m_digest);
}

// Must come before FinishHistogram if the image digest is to be stored, because without a digest
// that call only calculates the statistics.
void ColorImageRawData::ColorHistogramInterface::ReturnDigest(std::unique_ptr<MessageDigest> digest)
{
    m_digest = std::move(digest);
}

void ColorImageRawData::ColorHistogramInterface::FinishHistogram(ImageFileAccess& access)
{
    // Colour data has no activity table, so the statistics are given an empty one.
    const SmartActivityLookUp none;
    for (int c = 0; c < 3; ++c)
        (*m_histogram)[c].CalcStatistics(none);
    // The digest is dropped once stored, so a second call recalculates the statistics but leaves
    // the stored image digest alone.
    if (m_digest) {
        access.GetFileInfo().SetImageDigest(m_digest->GetDigest());
        m_digest.reset();
    }
}

namespace {

// Values above the last level are counted in the last bin, so a pixel never writes past the
// histogram. With 4096 levels top is 4095, and a value of 5000 counts in bin 4095.
inline void Count(Histogram& h, uint32_t v, uint32_t top)
{
    ++reinterpret_cast<uint32_t*>(h.data())[v < top ? v : top];
}

} // namespace

template <class T>
void RGBGrayImageRawData<T>::RGBGrayHistogramInterface::AddHistogramLine(
    const void* line, const SingleImageRawData& data)
{
    Histogram& r = (*m_histogram)[0];
    // A histogram without levels skips the counting, since top would otherwise wrap round from -1
    // to the largest unsigned value. The digest is still updated.
    if (r.GetLevels() > 0) {
        // InitHistogram resizes the channels together, so the bound of channel 0 serves for all
        // three.
        const uint32_t top = uint32_t(r.GetLevels() - 1);
        const T* p = static_cast<const T*>(line);
        for (int32_t i = 0; i < data.GetDataWidth(); ++i) {
            Count(r, p[i], top);
            Count((*m_histogram)[1], p[i], top);
            Count((*m_histogram)[2], p[i], top);
        }
    }
    // The digest sees the pixels as stored, not the bounded values: 512 pixels of two bytes give
    // 1024 bytes. Its result depends on the order in which the lines are added.
    if (m_digest) m_digest->Update(line, uint32_t(size_t(data.GetDataWidth()) * sizeof(T)));
}

// Works as for grey pixels, except that each component is counted only in the histogram of its own
// channel.
template <class RGB>
void RGBImageRawData<RGB>::RGBHistogramInterface::AddHistogramLine(const void* line,
                                                                   const SingleImageRawData& data)
{
    Histogram& r = (*m_histogram)[0];
    if (r.GetLevels() > 0) {
        const uint32_t top = uint32_t(r.GetLevels() - 1);
        const RGB* p = static_cast<const RGB*>(line);
        for (int32_t i = 0; i < data.GetDataWidth(); ++i) {
            Count(r, p[i].red, top);
            Count((*m_histogram)[1], p[i].green, top);
            Count((*m_histogram)[2], p[i].blue, top);
        }
    }
    // The byte count is pixels times the size of the whole RGB type, so all three components enter
    // one digest in their stored order.
    if (m_digest) m_digest->Update(line, uint32_t(size_t(data.GetDataWidth()) * sizeof(RGB)));
}

// ---------------------------------------------------------------- colour data

ColorImageRawData::ColorImageRawData() = default;

// Reads the access only for the layout; the object returned has not been given its lines yet. The
// result is also empty when the access is null or the allocation fails.
std::shared_ptr<ColorImageRawData> ColorImageRawData::Create(ImageFileAccess* access)
{
    if (!access) return nullptr;
    const ImageFormatInfo& f = access->GetFormatInfo();
    std::shared_ptr<ColorImageRawData> data;
    switch (f.GetPhotometric()) {
    case 0:
    case 1:
        // Grey of more than 2 bytes per pixel has no pixel type here.
        if (f.GetBytesPerPixel() == 1) data.reset(new (std::nothrow) RGBImageRawData8);
        if (f.GetBytesPerPixel() == 2) data.reset(new (std::nothrow) RGBImageRawData16);
        break;
    case 2:
        // Both sizes must agree. Three one-byte samples make 3 bytes per pixel; a pixel of 4 bytes
        // matches neither case and gives an empty result.
        if (f.GetBytesPerSample() == 1 && f.GetBytesPerPixel() == 3)
            data.reset(new (std::nothrow) RGBImageRawData24);
        if (f.GetBytesPerSample() == 2 && f.GetBytesPerPixel() == 6)
            data.reset(new (std::nothrow) RGBImageRawData48);
        break;
    default:
        break;
    }
    return data;
}

// The base class runs first, and the level count is judged only after it has succeeded. A count
// outside 1 to kMostColourLevels fails before any histogram is sized.
bool ColorImageRawData::initData()
{
    if (!SingleImageRawData::initData()) return false;
    if (m_levels < 1 || m_levels > kMostColourLevels) return false;
    m_histogram.Resize(int32_t(m_levels));
    m_histogramInterface->InitHistogram(*this);
    return true;
}

// The interface keeps a plain pointer to this object's own m_histogram and does not own it, so it
// must not be used after the object is gone.
template <class T> RGBGrayImageRawData<T>::RGBGrayImageRawData()
{
    m_histogramInterface = std::make_unique<RGBGrayHistogramInterface>(m_histogram);
}

template <class T>
void RGBGrayImageRawData<T>::ExpandRawLine(void* target, const void* source, int32_t width,
                                           int32_t sourceWidth) const
{
    Rules<T>().ExpandRawLine(target, source, width, sourceWidth);
}

template <class T>
void RGBGrayImageRawData<T>::InterpolateRawLine(void* target, const void* first, const void* second,
                                                int32_t width, double f) const
{
    Rules<T>().InterpolateRawLine(target, first, second, width, f);
}

template <class RGB> RGBImageRawData<RGB>::RGBImageRawData()
{
    m_histogramInterface = std::make_unique<RGBHistogramInterface>(m_histogram);
}

// The rule is instantiated for the whole RGB type, so the line is handled as pixels and not as
// separate samples.
template <class RGB>
void RGBImageRawData<RGB>::ExpandRawLine(void* target, const void* source, int32_t width,
                                         int32_t sourceWidth) const
{
    Rules<RGB>().ExpandRawLine(target, source, width, sourceWidth);
}

template <class RGB>
void RGBImageRawData<RGB>::InterpolateRawLine(void* target, const void* first, const void* second,
                                              int32_t width, double f) const
{
    Rules<RGB>().InterpolateRawLine(target, first, second, width, f);
}

// The member bodies are not in the header, so other sources can link only against the types listed
// here. The two picture functions are instantiated in color_raw_picture.cpp, and a new pixel type
// has to be added in both places.
template class RGBGrayImageRawData<unsigned char>;
template class RGBGrayImageRawData<unsigned short>;
template class RGBImageRawData<BYTE_RGB>;
template class RGBImageRawData<USHORT_RGB>;

// ---------------------------------------------------------------- channels

ColorChannelImageRawData::ColorChannelImageRawData(const ColorImageRawData& source, short channel)
    : m_channel(channel)
{
    m_rawAccess = source.GetRawAccess();
    m_fileAccess = source.GetFileAccess();
    m_width = source.GetDataWidth();
    m_height = source.GetDataHeight();
    m_levels = source.GetLevels();
    m_bitsPerSample = source.GetBitsPerSample();
    // This is a copy of the moment: pixels counted in the source later do not show here, so the
    // source's histogram should be finished first. The channel must already be 0 to 2.
    m_histogram = source.GetHistogram()[channel];
}

std::shared_ptr<ColorChannelImageRawData>
ColorChannelImageRawData::Create(const ColorImageRawData& source, short channel)
{
    // Checked here, so that the histogram's channel accessor never refuses.
    if (channel < 0 || channel > 2 || !source.GetFileAccess()) return nullptr;
    const ImageFormatInfo& f = source.GetFileAccess()->GetFormatInfo();
    // Grey sources are refused, because their pixels have no separate components to pick from.
    if (f.GetPhotometric() != 2) return nullptr;
    std::shared_ptr<ColorChannelImageRawData> data;
    // The same layout test as for the colour object, here choosing the component type that the
    // channel reader works with.
    if (f.GetBytesPerSample() == 1 && f.GetBytesPerPixel() == 3)
        data.reset(new (std::nothrow) RGBChannelImageRawData8(source, channel));
    if (f.GetBytesPerSample() == 2 && f.GetBytesPerPixel() == 6)
        data.reset(new (std::nothrow) RGBChannelImageRawData16(source, channel));
    return data;
}

namespace {

// T is the type of one component, not of the RGB pixel; the channel number tells the reader which
// component to take.
template <class T> GrayPixelOps::ChannelReader<T> Reader(short channel)
{
    GrayPixelOps::ChannelReader<T> r;
    r.channel = channel;
    return r;
}

// Bundles what the shared grey algorithms need. The raw access and the activity table are passed
// as plain pointers, so the result is valid only as long as d is.
GrayPixelOps::Source SourceOf(const GrayScaleImageRawData& d)
{
    return {d.GetRawAccess().get(), d.GetDataWidth(), d.GetDataHeight(), d.GetMaxLevel(),
            &d.GetActivityLookUp()};
}

} // namespace

template <class T, class RGB>
void ColorChannelImageRawData2<T, RGB>::ExpandRawLine(void* target, const void* source,
                                                      int32_t width, int32_t sourceWidth) const
{
    Rules<T>().ExpandRawLine(target, source, width, sourceWidth);
}

template <class T, class RGB>
void ColorChannelImageRawData2<T, RGB>::InterpolateRawLine(void* target, const void* first,
                                                           const void* second, int32_t width,
                                                           double f) const
{
    Rules<T>().InterpolateRawLine(target, first, second, width, f);
}

// The final true selects the activity walk, which depends on the activity table; the level
// overload below passes false and otherwise makes the same call.
template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::ProcessCalcArea(ActivityCalcArea& area,
                                                        const SV::T_POINT<int32_t>& offset) const
{
    return GrayPixelOps::Process(SourceOf(*this), Reader<T>(m_channel), area, offset, true);
}

template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::ProcessCalcArea(LevelCalcArea& area,
                                                        const SV::T_POINT<int32_t>& offset) const
{
    return GrayPixelOps::Process(SourceOf(*this), Reader<T>(m_channel), area, offset, false);
}

// Without an offset the area is walked at (0, 0), through the overload above.
template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::ProcessCalcArea(ActivityCalcArea& area) const
{
    return ProcessCalcArea(area, SV::T_POINT<int32_t>(0, 0));
}

template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::ProcessCalcArea(LevelCalcArea& area) const
{
    return ProcessCalcArea(area, SV::T_POINT<int32_t>(0, 0));
}

template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::GetCalcLine(int index, CalcLine& line,
                                                    const ImageLineSegment& segment) const
{
    return GrayPixelOps::CalcLineOf(SourceOf(*this), Reader<T>(m_channel), index, line, segment);
}

template <class T, class RGB>
int32_t ColorChannelImageRawData2<T, RGB>::GetPixelLevel(const SV::T_POINT<int32_t>& point) const
{
    return GrayPixelOps::PixelLevel(SourceOf(*this), Reader<T>(m_channel), point);
}

// Needs the activity table, unlike GetPixelLevel, which reports the stored level.
template <class T, class RGB>
double ColorChannelImageRawData2<T, RGB>::GetPixelActivity(const SV::T_POINT<int32_t>& point) const
{
    return GrayPixelOps::PixelActivity(SourceOf(*this), Reader<T>(m_channel), point);
}

template <class T, class RGB>
int ColorChannelImageRawData2<T, RGB>::GetLevelPoints(int32_t* points,
                                                      const ImageLineSegment& segment, int32_t low,
                                                      int32_t high) const
{
    return GrayPixelOps::LevelPoints(SourceOf(*this), Reader<T>(m_channel), points, segment, low,
                                     high);
}

// Differs from StretchBinningDIB only in the last argument, which is false here and true there.
template <class T, class RGB>
PackedDIB* ColorChannelImageRawData2<T, RGB>::StretchDIB(const SV::T_RECTANGLE<int32_t>& source,
                                                         const SV::T_RECTANGLE<short>& target,
                                                         const SV::Palette& palette,
                                                         const TransferLookUp& lookUp,
                                                         short orientation) const
{
    return GrayStretch::DIB(SourceOf(*this), Reader<T>(m_channel), source, target, palette, lookUp,
                            orientation, false);
}

template <class T, class RGB>
PackedDIB* ColorChannelImageRawData2<T, RGB>::StretchBinningDIB(
    const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
    const SV::Palette& palette, const TransferLookUp& lookUp, short orientation) const
{
    return GrayStretch::DIB(SourceOf(*this), Reader<T>(m_channel), source, target, palette, lookUp,
                            orientation, true);
}

// Draws into the caller's bitmap through the given tool, where the DIB functions return a bitmap
// of their own.
template <class T, class RGB>
bool ColorChannelImageRawData2<T, RGB>::StretchToRGB(
    PackedDIB* bitmap, const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
    const TransferLookUp& lookUp, short orientation, PackedDIB::BytePixelTool& tool) const
{
    return GrayStretch::ToRGB(SourceOf(*this), Reader<T>(m_channel), bitmap, source, target, lookUp,
                              orientation, tool);
}

// The caller owns the returned row stretcher.
template <class T, class RGB>
std::unique_ptr<GrayScaleImageRawData::RowStretch>
ColorChannelImageRawData2<T, RGB>::MakeRowStretch(const SV::T_RECTANGLE<int32_t>& source,
                                                  const SV::T_RECTANGLE<short>& target,
                                                  const TransferLookUp& lookUp,
                                                  short orientation) const
{
    return GrayStretch::MakeRows(SourceOf(*this), Reader<T>(m_channel), source, target, lookUp,
                                 orientation);
}

// T has to be the component type of the RGB type beside it; Create relies on these two pairs.
template class ColorChannelImageRawData2<unsigned char, BYTE_RGB>;
template class ColorChannelImageRawData2<unsigned short, USHORT_RGB>;
