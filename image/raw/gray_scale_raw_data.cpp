/*
 * Turns raw image lines of grey or colour pixels into levels, activities, histograms and stretched
 * bitmaps. Create picks the class for the pixel format, initData then builds the activity table
 * and sizes the histogram, and the histogram interface counts and hashes lines until
 * FinishHistogram. Later queries wrap the object in a Source and a PixelReader and hand both to
 * GrayPixelOps or GrayStretch. A walk over an area delivers PixelRuns, whose methods add up or
 * count a whole stretch of pixels at once. The activity table is shared by all this, so whoever
 * changes it must also refresh the activity line and the statistics.
 */
#include "image/raw/gray_scale_raw_data.h"

#include <type_traits>

#include "base/persist/message_digest.h"
#include "image/access/image_file_access.h"
#include "image/raw/gray_scale_pixel_ops.h"
#include "image/raw/gray_scale_stretch.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/level_kernels.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Levels beyond this make tables too large to be sound for any image.
constexpr uint32_t kMostGreyLevels = 1u << 24;

} // namespace

// ---------------------------------------------------------------- areas

namespace {

// Adds the table entries of n pixels that lie stride elements apart. Without the bound, t must
// have an entry for every value that level can return.
template <class P, class L>
double SumOf(const P* p, int stride, int32_t n, const double* t, int32_t top, bool bounded, L level)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int32_t i = 0;
    if (!bounded) {
        // Four separate sums spare each addition the wait for the one before. Floating-point
        // addition depends on its order, so another split or another final grouping can change the
        // last bits of the result.
        for (; i + 3 < n; i += 4, p += 4 * stride) {
            s0 += t[level(p[0])];
            s1 += t[level(p[stride])];
            s2 += t[level(p[2 * stride])];
            s3 += t[level(p[3 * stride])];
        }
        // The up to three pixels left over go into the first sum: with n = 6 the loop above takes
        // pixels 0 to 3 and this one adds 4 and 5 to s0.
        for (; i < n; ++i, p += stride)
            s0 += t[level(*p)];
    } else {
        for (; i < n; ++i, p += stride) {
            const int32_t v = int32_t(level(*p));
            s0 += t[v < top ? v : top];
        }
    }
    return (s0 + s1) + (s2 + s3);
}

} // namespace

// Sums the activities of the run by table lookup. A run without a table, as the level walk
// delivers it, gives 0, and so does an empty one.
double PixelRun::SumActivities() const
{
    if (!activity || count <= 0) return 0.0;
    // Values of the type above the highest level need the bound.
    const bool small = kind == GREY8 || kind == RGB8 || kind == CHANNEL8;
    // Example: 12-bit levels in 16-bit pixels have maxLevel 4095, which is below 65535, so a stray
    // value of 5000 is read as t[4095]. With maxLevel 255 no 8-bit value can pass the end and the
    // comparison is saved.
    const bool bounded = maxLevel < (small ? 255 : 65535);
    const auto same8 = [](uint8_t v) { return int32_t(v); };
    const auto same16 = [](uint16_t v) { return int32_t(v); };
    switch (kind) {
    case GREY8:
        return SumOf(static_cast<const uint8_t*>(first), 1, count, activity, maxLevel, bounded,
                     same8);
    case GREY16:
        return SumOf(static_cast<const uint16_t*>(first), 1, count, activity, maxLevel, bounded,
                     same16);
    case RGB8:
        return SumOf(static_cast<const BYTE_RGB*>(first), 1, count, activity, maxLevel, bounded,
                     [](const BYTE_RGB& v) { return int32_t(GetGrayValue(v)); });
    case RGB16:
        return SumOf(static_cast<const USHORT_RGB*>(first), 1, count, activity, maxLevel, bounded,
                     [](const USHORT_RGB& v) { return int32_t(GetGrayValue(v)); });
    // For channel runs, first points to the start of the pixel, not to the component. The channel
    // is therefore added here, and a stride of 3 elements leads to the same component of the next
    // pixel.
    case CHANNEL8:
        return SumOf(static_cast<const uint8_t*>(first) + channel, 3, count, activity, maxLevel,
                     bounded, same8);
    case CHANNEL16:
        return SumOf(static_cast<const uint16_t*>(first) + channel, 3, count, activity, maxLevel,
                     bounded, same16);
    }
    return 0.0;
}

namespace {

// Levels of colour pixels and channels, four partial sums.
template <class P, class L>
uint64_t LevelSumOf(const P* p, int stride, int32_t n, int32_t top, L level)
{
    uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    // The sums are 64 bits wide because 32 bits would overflow after some 65,000 pixels of level
    // 65535.
    const auto bound = [top, level](const P& v) {
        const int32_t l = int32_t(level(v));
        return uint64_t(l < top ? l : top);
    };
    int32_t i = 0;
    for (; i + 3 < n; i += 4, p += 4 * stride) {
        s0 += bound(p[0]);
        s1 += bound(p[stride]);
        s2 += bound(p[2 * stride]);
        s3 += bound(p[3 * stride]);
    }
    for (; i < n; ++i, p += stride)
        s0 += bound(*p);
    return (s0 + s1) + (s2 + s3);
}

// Adds to the counts already there, so several runs can share one array. It needs top + 1 entries,
// since larger levels are counted in entry top.
template <class P, class L>
void LevelCountOf(const P* p, int stride, int32_t n, int32_t top, L level, uint32_t* counts)
{
    for (int32_t i = 0; i < n; ++i, p += stride) {
        const int32_t l = int32_t(level(*p));
        ++counts[l < top ? l : top];
    }
}

} // namespace

uint64_t PixelRun::SumLevels() const
{
    // A negative maxLevel has to be stopped before the cast below: -1 would become 4294967295 and
    // switch the bound off.
    if (count <= 0 || maxLevel < 0) return 0;
    const uint32_t top = uint32_t(maxLevel);
    const auto same8 = [](uint8_t v) { return v; };
    const auto same16 = [](uint16_t v) { return v; };
    switch (kind) {
    case GREY8:
        // Plain grey pixels lie side by side and go to the kernels; the kinds that need a grey
        // value or a stride of 3 take the loop of LevelSumOf.
        return LevelKernels::SumLevels(static_cast<const uint8_t*>(first), count, top);
    case GREY16:
        return LevelKernels::SumLevels(static_cast<const uint16_t*>(first), count, top);
    case RGB8:
        return LevelSumOf(static_cast<const BYTE_RGB*>(first), 1, count, maxLevel,
                          [](const BYTE_RGB& v) { return GetGrayValue(v); });
    case RGB16:
        return LevelSumOf(static_cast<const USHORT_RGB*>(first), 1, count, maxLevel,
                          [](const USHORT_RGB& v) { return GetGrayValue(v); });
    case CHANNEL8:
        return LevelSumOf(static_cast<const uint8_t*>(first) + channel, 3, count, maxLevel, same8);
    case CHANNEL16:
        return LevelSumOf(static_cast<const uint16_t*>(first) + channel, 3, count, maxLevel,
                          same16);
    }
    return 0;
}

void PixelRun::CountLevels(int32_t* counts) const
{
    if (count <= 0 || maxLevel < 0 || !counts) return;
    // Counts wrap as unsigned numbers: a count never goes negative by
    // overflow inside the loops.
    uint32_t* c = reinterpret_cast<uint32_t*>(counts);
    const uint32_t top = uint32_t(maxLevel);
    const auto same8 = [](uint8_t v) { return v; };
    const auto same16 = [](uint16_t v) { return v; };
    switch (kind) {
    case GREY8:
        LevelKernels::CountLevels(static_cast<const uint8_t*>(first), count, top, c);
        break;
    case GREY16:
        LevelKernels::CountLevels(static_cast<const uint16_t*>(first), count, top, c);
        break;
    case RGB8:
        LevelCountOf(
            static_cast<const BYTE_RGB*>(first), 1, count, maxLevel,
            [](const BYTE_RGB& v) { return GetGrayValue(v); }, c);
        break;
    case RGB16:
        LevelCountOf(
            static_cast<const USHORT_RGB*>(first), 1, count, maxLevel,
            [](const USHORT_RGB& v) { return GetGrayValue(v); }, c);
        break;
    case CHANNEL8:
        LevelCountOf(static_cast<const uint8_t*>(first) + channel, 3, count, maxLevel, same8, c);
        break;
    case CHANNEL16:
        LevelCountOf(static_cast<const uint16_t*>(first) + channel, 3, count, maxLevel, same16, c);
        break;
    }
}

// Collects sum, sum of squares, minimum and maximum in one pass. An empty run returns the Moments
// as constructed, so callers should look at the count before using minimum or maximum.
LevelKernels::Moments PixelRun::LevelMoments() const
{
    if (count <= 0 || maxLevel < 0) return LevelKernels::Moments();
    const uint32_t top = uint32_t(maxLevel);
    switch (kind) {
    case GREY8:
        return LevelKernels::MomentsOf(static_cast<const uint8_t*>(first), count, top);
    case GREY16:
        return LevelKernels::MomentsOf(static_cast<const uint16_t*>(first), count, top);
    default:
        break;
    }
    LevelKernels::Moments m;
    ForEachLevel([&m](int32_t level) {
        const uint32_t v = uint32_t(level);
        m.sum += v;
        // Widened before multiplying: from level 65536 on, the square no longer fits into 32 bits.
        m.squares += uint64_t(v) * v;
        m.min = std::min(m.min, v);
        m.max = std::max(m.max, v);
    });
    return m;
}

// Tests whether the table up to level top is a straight line, offset plus slope times level, so
// that activities can be had from level sums without a lookup. The result has three grades: no
// line, a line in floating point, and a line with whole-number coefficients.
ActivityLine ActivityLine::Of(const SmartActivityLookUp& table, int32_t top)
{
    ActivityLine line;
    double a = 0, b = 0;
    if (!SmartActivityLookUp::IsLine(table.data(), table.GetCount(), top, a, b)) return line;
    line.linear = true;
    line.offset = a;
    line.slope = b;
    // Returns with linear set but integer not. The limits come before the casts because converting
    // a double outside the range of int64_t is undefined. They also keep values small: with levels
    // below 2^24, offset plus slope times level stays under about 1.1e12, which both int64_t and
    // double hold exactly.
    if (a != std::floor(a) || b != std::floor(b) || std::fabs(a) > 4294967296.0 ||
        std::fabs(b) > 65536.0)
        return line;
    // A negative zero in the table would come back as +0 from the integers.
    for (int32_t i = 0; i <= top; ++i)
        if (table[i] == 0.0 && std::signbit(table[i])) return line;
    line.integer = true;
    line.a = int64_t(a);
    line.b = int64_t(b);
    return line;
}

// Default for areas that do not handle runs themselves: each pixel goes to ProcessPixel with its
// activity and level. Column and line are the area's own coordinates, without the offset given to
// ProcessCalcArea.
void GrayScaleImageRawData::ActivityCalcArea::ProcessRun(const PixelRun& run)
{
    GrayPixelOps::ActivityPixels(*this, run);
}

void GrayScaleImageRawData::LevelCalcArea::ProcessRun(const PixelRun& run)
{
    GrayPixelOps::LevelPixels(*this, run);
}

// ---------------------------------------------------------------- histogram

GrayScaleImageRawData::GrayScaleHistogramInterface::GrayScaleHistogramInterface(
    Histogram& histogram, SmartActivityLookUp& lookUp)
    : m_histogram(&histogram), m_lookUp(&lookUp)
{
}

// Defined here, where message_digest.h is included, because the unique_ptr can delete the digest
// only if its type is complete.
GrayScaleImageRawData::GrayScaleHistogramInterface::~GrayScaleHistogramInterface() = default;

// Must run before the first AddHistogramLine: it sizes the histogram to the number of levels and
// starts a fresh SHA-256.
void GrayScaleImageRawData::GrayScaleHistogramInterface::InitHistogram(
    const SingleImageRawData& data)
{
    m_histogram->Resize(int32_t(data.GetLevels()));
    m_digest.reset(MessageDigest::CreateSHA256());
}

// Hands the running digest to the caller. Until ReturnDigest gives it back, AddHistogramLine
// counts levels but hashes nothing, and FinishHistogram would store no digest.
std::unique_ptr<MessageDigest> GrayScaleImageRawData::GrayScaleHistogramInterface::TakeDigest()
{
    return std::move(m_digest);
}

void GrayScaleImageRawData::GrayScaleHistogramInterface::ReturnDigest(
    std::unique_ptr<MessageDigest> digest)
{
    m_digest = std::move(digest);
}

// To be called after the last line. The digest is dropped once stored, so a second call only
// recalculates the statistics.
void GrayScaleImageRawData::GrayScaleHistogramInterface::FinishHistogram(ImageFileAccess& access)
{
    m_histogram->CalcStatistics(*m_lookUp);
    if (m_digest) {
        access.GetFileInfo().SetImageDigest(m_digest->GetDigest());
        m_digest.reset();
    }
}

namespace {

// Counts the levels of a line; values at or above the number of levels
// count as the highest level.
template <class T> void CountLevels(const T* p, int32_t n, uint32_t* counts, int32_t levels)
{
    // Needs levels of at least 1, which AddHistogramLine checks: 0 would make top the largest
    // unsigned number and leave the values unbounded.
    const uint32_t top = uint32_t(levels - 1);
    if constexpr (sizeof(T) <= 2) {
        LevelKernels::CountLevels(p, n, top, counts);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t v = GetGrayValue(p[i]);
            ++counts[v < top ? v : top];
        }
    }
}

} // namespace

// Counts one line and feeds its bytes to the digest. The hash covers the raw pixels, before any
// bounding to the highest level, and exactly width times pixel size bytes, so padding at the line
// end has no part in it. Lines must come in a fixed order, as the hash depends on it.
template <class T>
void GrayScaleImageRawData2<T>::GrayScaleHistogramInterface2::AddHistogramLine(
    const void* line, const SingleImageRawData& data)
{
    const int32_t levels = m_histogram->GetLevels();
    if (levels > 0)
        CountLevels(static_cast<const T*>(line), data.GetDataWidth(),
                    reinterpret_cast<uint32_t*>(m_histogram->data()), levels);
    if (m_digest) m_digest->Update(line, uint32_t(size_t(data.GetDataWidth()) * sizeof(T)));
}

// ---------------------------------------------------------------- base

GrayScaleImageRawData::GrayScaleImageRawData() = default;

// Chooses the class by photometric code and pixel size only; the access is not attached to the
// object here. Returns an empty pointer for a null access, an unsupported format or failed memory.
std::shared_ptr<GrayScaleImageRawData> GrayScaleImageRawData::Create(ImageFileAccess* access)
{
    if (!access) return nullptr;
    const ImageFormatInfo& f = access->GetFormatInfo();
    std::shared_ptr<GrayScaleImageRawData> data;
    switch (f.GetPhotometric()) {
    case 0:
    case 1:
        if (f.GetBytesPerPixel() == 1) data.reset(new (std::nothrow) GrayScaleImageRawData8);
        if (f.GetBytesPerPixel() == 2) data.reset(new (std::nothrow) GrayScaleImageRawData16);
        break;
    case 2:
        // The pixel must be three samples of that size.
        if (f.GetBytesPerSample() == 1 && f.GetBytesPerPixel() == 3)
            data.reset(new (std::nothrow) GrayScaleImageRawData24);
        if (f.GetBytesPerSample() == 2 && f.GetBytesPerPixel() == 6)
            data.reset(new (std::nothrow) GrayScaleImageRawData48);
        break;
    default:
        break;
    }
    return data;
}

// The order matters: the level count is checked before it sizes anything, and the table must exist
// before the activity line is derived from it. Any failure returns false and leaves the object
// partly set up.
bool GrayScaleImageRawData::initData()
{
    if (!SingleImageRawData::initData()) return false;
    if (m_levels < 1 || m_levels > kMostGreyLevels) return false;
    // A negative interpretation means that none was chosen yet, and type 2 is requested. The type
    // kept afterwards is the one the access reports as built, which need not be the one asked for.
    const short type = m_fileAccess->BuildActivityTable(
        m_activityLookUp, m_dataInterpretation < 0 ? short(2) : m_dataInterpretation);
    if (type < 0) return false;
    m_dataInterpretation = type;
    m_activityLine = ActivityLine::Of(m_activityLookUp, GetMaxLevel());
    m_histogram.Resize(int32_t(m_levels));
    if (!m_histogram.IsValid()) return false;
    m_histogramInterface->InitHistogram(*this);
    return true;
}

// Switches the activity table to another type. False means that nothing was changed, which
// includes asking for the type already in use.
bool GrayScaleImageRawData::SetDataInterpretation(short type)
{
    if (type == m_dataInterpretation || !m_fileAccess) return false;
    // A new table, so that the old one stays when the format refuses.
    SmartActivityLookUp table;
    const short built = m_fileAccess->BuildActivityTable(table, type);
    if (built < 0) return false;
    // The contents are copied into the existing member because the histogram interface holds a
    // pointer to it.
    m_activityLookUp.Resize(table.GetCount());
    std::copy(table.begin(), table.end(), m_activityLookUp.begin());
    m_activityLine = ActivityLine::Of(m_activityLookUp, GetMaxLevel());
    m_dataInterpretation = built;
    // The level counts stay valid, but the statistics depend on the table and are calculated anew.
    m_histogram.CalcStatistics(m_activityLookUp);
    return true;
}

SV::String GrayScaleImageRawData::GetActivityUnit() const
{
    return m_fileAccess ? m_fileAccess->GetActivityUnit(m_dataInterpretation) : SV::String();
}

// Derives the number of digits from the size of one activity step, with e as the rounded power of
// ten of the mean step.
int GrayScaleImageRawData::GetActivityDigits(int digits) const
{
    const double e = std::floor(std::log10(GetMaxActivity() / double(m_levels)) + 0.5);
    switch (m_dataInterpretation) {
    case 0:
    case 1:
        // Example: a maximum of 10000 over 65536 levels is about 0.15 per level, so e is -1 and 3
        // digits become 2.
        return std::max(1, digits + int(e));
    case 4:
        if (digits <= 0) return std::max(1, -int(e));
        // Uses the activity of level 1 as the step. With a step of 0.01 and 3 digits this gives 3
        // + 2 - 1 = 4 decimals, so the step itself shows as 0.0100.
        if (m_activityLookUp.GetCount() > 1 && m_activityLookUp[int32_t(1)] > 1e-10)
            return digits - int(std::floor(std::log10(m_activityLookUp[int32_t(1)]) + 0.5)) - 1;
        return 2;
    default:
        return 0;
    }
}

// The base class does not know the pixel type and offers no row stretch, so callers have to be
// ready for null.
std::unique_ptr<GrayScaleImageRawData::RowStretch>
GrayScaleImageRawData::MakeRowStretch(const SV::T_RECTANGLE<int32_t>&,
                                      const SV::T_RECTANGLE<short>&, const TransferLookUp&,
                                      short) const
{
    return nullptr;
}

// Combines the file's code with the interpretation, where 1, 3 and 5 count as inverted. The result
// has a numbering of its own: 2 and 3 stand for the inverted cases here, whereas a file's 2 is the
// three-sample colour format in Create. Colour files are reported like code 0, and so are unknown
// codes unless inverted, when they give 2.
short GrayScaleImageRawData::GetPhotometric() const
{
    const short p = m_fileAccess ? m_fileAccess->GetFormatInfo().GetPhotometric() : short(-1);
    const bool inverted =
        m_dataInterpretation == 1 || m_dataInterpretation == 3 || m_dataInterpretation == 5;
    if (p == 0 || p == 2) return inverted ? 3 : 0;
    if (p == 1 || p == 3 || p == 5) return inverted ? 2 : 1;
    return inverted ? 2 : 0;
}

// ---------------------------------------------------------------- template

template <class T> GrayScaleImageRawData2<T>::GrayScaleImageRawData2()
{
    // Created here because only this class knows T for reading a line. The interface keeps
    // pointers to the two members, so it must not outlive this object.
    m_histogramInterface =
        std::make_unique<GrayScaleHistogramInterface2>(m_histogram, m_activityLookUp);
}

namespace {

// Channel by channel: the samples of a pixel and their number.
template <class T> struct Samples
{
    using S = T;
    static constexpr int N = 1;
    static S* Of(T& p) { return &p; }
    static const S* Of(const T& p) { return &p; }
};
// The code using Of indexes from red up to N - 1, so the three components must be adjacent and of
// the same type.
template <> struct Samples<BYTE_RGB>
{
    using S = uint8_t;
    static constexpr int N = 3;
    static S* Of(BYTE_RGB& p) { return &p.red; }
    static const S* Of(const BYTE_RGB& p) { return &p.red; }
};
template <> struct Samples<USHORT_RGB>
{
    using S = uint16_t;
    static constexpr int N = 3;
    static S* Of(USHORT_RGB& p) { return &p.red; }
    static const S* Of(const USHORT_RGB& p) { return &p.red; }
};

// The Source only borrows the access and the table from d, so it is built afresh for each call and
// must not be kept beyond the life of d.
template <class T> GrayPixelOps::Source SourceOf(const GrayScaleImageRawData& d)
{
    return {d.GetRawAccess().get(), d.GetDataWidth(), d.GetDataHeight(), d.GetMaxLevel(),
            &d.GetActivityLookUp()};
}

} // namespace

// Resamples a line of sourceWidth pixels to width pixels. Target and source must not overlap,
// since output pixels are written before later input pixels are read.
template <class T>
void GrayScaleImageRawData2<T>::ExpandRawLine(void* target, const void* source, int32_t width,
                                              int32_t sourceWidth) const
{
    if (width <= 0 || sourceWidth <= 0) return;
    T* out = static_cast<T*>(target);
    const T* in = static_cast<const T*>(source);
    // For a whole multiple, pixels are repeated and not blended: from 2 to 6 pixels, outputs 0 to
    // 2 take input 0 and 3 to 5 take input 1. The product is formed in 64 bits because two large
    // widths would overflow 32.
    if (width % sourceWidth == 0) {
        for (int32_t i = 0; i < width; ++i)
            out[i] = in[int64_t(i) * sourceWidth / width];
        return;
    }
    // Maps the first output pixel to the first input pixel and the last to the last. From 3 to 5
    // pixels r is 0.5, so output 1 lies halfway between inputs 0 and 1. A single output pixel
    // takes input 0 and avoids dividing by zero.
    const double r = width > 1 ? (sourceWidth - 1.0) / (width - 1.0) : 0.0;
    using Smp = Samples<T>;
    for (int32_t i = 0; i < width; ++i) {
        const double b = i * r;
        const int32_t lo = int32_t(std::floor(b));
        // Rounding may put b slightly above the last index; the bound keeps hi inside the line,
        // and the pixel is then copied.
        const int32_t hi = std::min(int32_t(std::ceil(b)), sourceWidth - 1);
        // On a whole position both weights below would be 0 and the result would be black, hence
        // the plain copy.
        if (lo == hi) {
            out[i] = in[lo];
            continue;
        }
        const typename Smp::S* a = Smp::Of(in[lo]);
        const typename Smp::S* c = Smp::Of(in[hi]);
        typename Smp::S* o = Smp::Of(out[i]);
        for (int k = 0; k < Smp::N; ++k)
            o[k] = typename Smp::S(std::trunc((b - lo) * c[k] + (hi - b) * a[k] + 0.5));
    }
}

// Blends two lines of equal width, with f as the weight of the second. It should lie between 0 and
// 1 so that results stay within the sample type. Example: 10 and 20 with f = 0.25 give 12.5, and
// adding 0.5 before truncating rounds it to 13.
template <class T>
void GrayScaleImageRawData2<T>::InterpolateRawLine(void* target, const void* first,
                                                   const void* second, int32_t width,
                                                   double f) const
{
    using Smp = Samples<T>;
    T* out = static_cast<T*>(target);
    const T* a = static_cast<const T*>(first);
    const T* b = static_cast<const T*>(second);
    for (int32_t i = 0; i < width; ++i) {
        const typename Smp::S* x = Smp::Of(a[i]);
        const typename Smp::S* y = Smp::Of(b[i]);
        typename Smp::S* o = Smp::Of(out[i]);
        for (int k = 0; k < Smp::N; ++k)
            o[k] = typename Smp::S(std::trunc(x[k] * (1 - f) + y[k] * f + 0.5));
    }
}

// Reads the data at the area's position plus offset; parts outside the image are skipped without
// an error. False means that the access, a line or a table reaching the highest level is missing,
// and runs delivered before a missing line are not taken back.
template <class T>
bool GrayScaleImageRawData2<T>::ProcessCalcArea(ActivityCalcArea& area,
                                                const SV::T_POINT<int32_t>& offset) const
{
    return GrayPixelOps::Process(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), area, offset,
                                 true);
}

// Levels need no activity table, so this walk works even where the activity version returns false.
template <class T>
bool GrayScaleImageRawData2<T>::ProcessCalcArea(LevelCalcArea& area,
                                                const SV::T_POINT<int32_t>& offset) const
{
    return GrayPixelOps::Process(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), area, offset,
                                 false);
}

template <class T> bool GrayScaleImageRawData2<T>::ProcessCalcArea(ActivityCalcArea& area) const
{
    return ProcessCalcArea(area, SV::T_POINT<int32_t>(0, 0));
}

template <class T> bool GrayScaleImageRawData2<T>::ProcessCalcArea(LevelCalcArea& area) const
{
    return ProcessCalcArea(area, SV::T_POINT<int32_t>(0, 0));
}

// Writes pixel c of the segment to entry index + (c - start) * stride. With a segment starting at
// column -2, index 0 and stride 1, image column 0 lands in entry 2. Entries for positions outside
// the image are left untouched, so the caller has to prepare them.
template <class T>
bool GrayScaleImageRawData2<T>::GetCalcLine(int index, CalcLine& line,
                                            const ImageLineSegment& segment) const
{
    return GrayPixelOps::CalcLineOf(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), index, line,
                                    segment);
}

// Gives 0 outside the image or when the line cannot be had, which cannot be told from a real level
// 0.
template <class T>
int32_t GrayScaleImageRawData2<T>::GetPixelLevel(const SV::T_POINT<int32_t>& point) const
{
    return GrayPixelOps::PixelLevel(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), point);
}

template <class T>
double GrayScaleImageRawData2<T>::GetPixelActivity(const SV::T_POINT<int32_t>& point) const
{
    return GrayPixelOps::PixelActivity(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), point);
}

// Writes the columns where the level enters or leaves the range low to high, both included, as
// pairs of start and end, the end being one past the last pixel. Levels 1 5 5 1 from column 0 with
// range 4 to 9 give 1 and 3. The buffer needs room for the segment length plus one; -1 reports a
// missing buffer, access or line.
template <class T>
int GrayScaleImageRawData2<T>::GetLevelPoints(int32_t* points, const ImageLineSegment& segment,
                                              int32_t low, int32_t high) const
{
    return GrayPixelOps::LevelPoints(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), points,
                                     segment, low, high);
}

// The caller owns the tool. Null means an unknown descriptor or failed memory.
template <class T>
ImageTool<GrayScaleImageRawData2<T>>*
GrayScaleImageRawData2<T>::CreateTool(ImageToolDescriptor& descriptor) const
{
    if (auto* local = dynamic_cast<ImageLocalMaxFinderDesc*>(&descriptor))
        return new (std::nothrow) ImageLocalMaxFinder<T>(*local);
    if (auto* global = dynamic_cast<ImageGlobalMaxFinderDesc*>(&descriptor))
        return new (std::nothrow) ImageGlobalMaxFinder<T>(*global);
    // Decided at compile time so that the mask filter is not instantiated for colour pixels; for
    // these the descriptor ends in null.
    if constexpr (std::is_arithmetic_v<T>)
        if (auto* mask = dynamic_cast<ImageMaskFilterDesc*>(&descriptor))
            return new (std::nothrow) ImageMaskFilter<T>(*mask);
    return nullptr;
}

// Writes the result into this object. If no tool fits or source has another pixel type, nothing
// happens and the caller is not told.
template <class T>
void GrayScaleImageRawData2<T>::ApplyTool(const SingleImageRawData& source,
                                          ImageToolDescriptor& descriptor,
                                          const SV::T_RECTANGLE<int32_t>& area)
{
    std::unique_ptr<ImageTool<GrayScaleImageRawData2<T>>> tool(CreateTool(descriptor));
    if (!tool) return;
    if (auto* same = dynamic_cast<const GrayScaleImageRawData2<T>*>(&source))
        tool->Execute(*this, *same, area);
}

template <class T>
PackedDIB* GrayScaleImageRawData2<T>::StretchDIB(const SV::T_RECTANGLE<int32_t>& source,
                                                 const SV::T_RECTANGLE<short>& target,
                                                 const SV::Palette& palette,
                                                 const TransferLookUp& lookUp,
                                                 short orientation) const
{
    return GrayStretch::DIB(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), source, target,
                            palette, lookUp, orientation, false);
}

// Differs from StretchDIB only in the last argument, which turns binning on.
template <class T>
PackedDIB* GrayScaleImageRawData2<T>::StretchBinningDIB(const SV::T_RECTANGLE<int32_t>& source,
                                                        const SV::T_RECTANGLE<short>& target,
                                                        const SV::Palette& palette,
                                                        const TransferLookUp& lookUp,
                                                        short orientation) const
{
    return GrayStretch::DIB(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), source, target,
                            palette, lookUp, orientation, true);
}

template <class T>
bool GrayScaleImageRawData2<T>::SampleLevels(const SV::T_RECTANGLE<int32_t>& source,
                                             const SV::T_RECTANGLE<short>& target,
                                             const TransferLookUp& lookUp, short orientation,
                                             SampledLevels& levels) const
{
    return GrayStretch::Levels(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), source, target,
                               lookUp, orientation, levels);
}

template <class T>
bool GrayScaleImageRawData2<T>::StretchToRGB(PackedDIB* bitmap,
                                             const SV::T_RECTANGLE<int32_t>& source,
                                             const SV::T_RECTANGLE<short>& target,
                                             const TransferLookUp& lookUp, short orientation,
                                             PackedDIB::BytePixelTool& tool) const
{
    return GrayStretch::ToRGB(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), bitmap, source,
                              target, lookUp, orientation, tool);
}

template <class T>
std::unique_ptr<GrayScaleImageRawData::RowStretch>
GrayScaleImageRawData2<T>::MakeRowStretch(const SV::T_RECTANGLE<int32_t>& source,
                                          const SV::T_RECTANGLE<short>& target,
                                          const TransferLookUp& lookUp, short orientation) const
{
    return GrayStretch::MakeRows(SourceOf<T>(*this), GrayPixelOps::PixelReader<T>(), source, target,
                                 lookUp, orientation);
}

// The template bodies are in this file, so other files can link only against the types listed
// here. A further pixel type needs a line here, a case in Create and, if it has several samples,
// its own Samples.
template class GrayScaleImageRawData2<unsigned char>;
template class GrayScaleImageRawData2<unsigned short>;
template class GrayScaleImageRawData2<BYTE_RGB>;
template class GrayScaleImageRawData2<USHORT_RGB>;
