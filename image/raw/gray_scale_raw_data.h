#pragma once
// The raw data of an image whose pixels are evaluated as grey levels: the
// level histogram, the activity table that turns a level into a measured
// value, and the data interpretation that chose it. GrayScaleImageRawData2<T>
// implements every per-pixel operation once per pixel type T (8-, 16-bit
// grey, 8- and 16-bit RGB read as their grey value); the four concrete
// classes fix T.
//
// Levels are bounded by the number of levels of the image: a stored value at
// or above it counts, reads and sums as the highest level, so that no table
// indexed by a level is read beyond its end.
//
// Area processors derive from ActivityCalcArea or LevelCalcArea. Their
// ProcessPixel is called for every pixel unless they replace ProcessRun,
// which gets whole runs of pixels at once: fast processors (sums, counts)
// override ProcessRun and hand the run to its kernels (SumActivities,
// SumLevels, CountLevels) or walk it with its ForEachLevel.

#include "image/bitmap/packed_dib.h"
#include "image/display/activity_look_up.h"
#include "image/display/histogram.h"
#include "image/lines/image_line_list.h"
#include "image/raw/image_tools.h"
#include "image/raw/level_kernels.h"
#include "image/raw/pixel_types.h"
#include "image/raw/single_image_raw_data.h"
#include "platform/sv/sv_string.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class MessageDigest;
class TransferLookUp;
struct SampledLevels;

// A run of pixels of one image line as an area processor gets it.
struct PixelRun
{
    enum Kind : int
    {
        GREY8,     // unsigned char levels
        GREY16,    // unsigned short levels
        RGB8,      // BYTE_RGB pixels read as their grey value
        RGB16,     // USHORT_RGB pixels read as their grey value
        CHANNEL8,  // one byte of each BYTE_RGB pixel
        CHANNEL16, // one 16-bit value of each USHORT_RGB pixel
    };

    int32_t line;      // the area's line
    int32_t column;    // the area's column of the first pixel
    int32_t count;     // pixels in the run
    const void* first; // the first pixel (CHANNEL kinds: its first element)
    Kind kind;
    int channel;            // CHANNEL kinds: element offset 0, 1 or 2
    int32_t maxLevel;       // higher stored values read as this level
    const double* activity; // the activity table (null for level areas)

    // The sum of the run's activities (activity areas only), added in four
    // interleaved partial sums: the order of the additions differs from a
    // walk pixel by pixel in the last bits.
    double SumActivities() const;
    // The sum of the run's levels, exact.
    uint64_t SumLevels() const;
    // counts[level] += 1 for every pixel of the run; counts holds at least
    // maxLevel + 1 entries (a histogram's data).
    void CountLevels(int32_t* counts) const;
    // The sum, the sum of squares, the smallest and the largest of the run's
    // levels in one pass, exact.
    LevelKernels::Moments LevelMoments() const;

    // Calls f(level) for every pixel of the run, left to right.
    template <class F> void ForEachLevel(F&& f) const
    {
        switch (kind) {
        case GREY8:
            each(static_cast<const uint8_t*>(first), 1, f, [](uint8_t v) { return v; });
            break;
        case GREY16:
            each(static_cast<const uint16_t*>(first), 1, f, [](uint16_t v) { return v; });
            break;
        case RGB8:
            each(static_cast<const BYTE_RGB*>(first), 1, f,
                 [](const BYTE_RGB& v) { return GetGrayValue(v); });
            break;
        case RGB16:
            each(static_cast<const USHORT_RGB*>(first), 1, f,
                 [](const USHORT_RGB& v) { return GetGrayValue(v); });
            break;
        case CHANNEL8:
            each(static_cast<const uint8_t*>(first) + channel, 3, f, [](uint8_t v) { return v; });
            break;
        case CHANNEL16:
            each(static_cast<const uint16_t*>(first) + channel, 3, f, [](uint16_t v) { return v; });
            break;
        }
    }

private:
    template <class P, class F, class L> void each(const P* p, int stride, F& f, L level) const
    {
        // The count in a local: f's stores might otherwise be taken to change it.
        const int32_t top = maxLevel;
        const int32_t n = count;
        for (int32_t i = 0; i < n; ++i, p += stride) {
            const int32_t v = int32_t(level(*p));
            f(v < top ? v : top);
        }
    }
};

// The caller's buffer of GetCalcLine.
struct CalcLine
{
    struct Entry
    {
        int32_t level;
        double activity;
        short flags;
    };
    int32_t stride = 1;
    Entry* entries = nullptr;
};

// Whether an activity table is exactly the line offset + slope level over
// every level, so that sums of activities can be taken as sums of levels
// and turned into activities once; kept with the raw data's table. Where
// offset and slope are also whole numbers a and b (|a| <= 2^32,
// |b| <= 2^16, so that sums of squares over any image stay within 128
// bits), such sums are exact integers.
struct ActivityLine
{
    bool linear = false;
    double offset = 0.0;
    double slope = 0.0;
    bool integer = false;
    int64_t a = 0;
    int64_t b = 0;

    // The line of the levels 0 .. top of the table, or none.
    static ActivityLine Of(const SmartActivityLookUp& table, int32_t top);
};

class GrayScaleImageRawData : public SingleImageRawData
{
public:
    class ActivityCalcArea : public CalcArea
    {
    public:
        using CalcArea::CalcArea;
        virtual void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) = 0;
        // The run pixel by pixel through ProcessPixel.
        virtual void ProcessRun(const PixelRun& run);
    };
    class LevelCalcArea : public CalcArea
    {
    public:
        using CalcArea::CalcArea;
        virtual void ProcessPixel(int32_t column, int32_t line, int32_t level) = 0;
        virtual void ProcessRun(const PixelRun& run);
    };
    class GrayScaleHistogramInterface : public SingleImageRawData::HistogramInterface
    {
    public:
        GrayScaleHistogramInterface(Histogram& histogram, SmartActivityLookUp& lookUp);
        ~GrayScaleHistogramInterface() override;
        void InitHistogram(const SingleImageRawData& data) override;
        void FinishHistogram(ImageFileAccess& access) override;
        std::unique_ptr<MessageDigest> TakeDigest() override;
        void ReturnDigest(std::unique_ptr<MessageDigest> digest) override;

    protected:
        std::unique_ptr<MessageDigest> m_digest;
        Histogram* m_histogram;
        SmartActivityLookUp* m_lookUp;
    };

    // The kind for the access's header: grey 1 or 2 bytes per pixel, RGB 1
    // or 2 bytes per sample; empty for any other layout.
    static std::shared_ptr<GrayScaleImageRawData> Create(ImageFileAccess* access);

protected:
    GrayScaleImageRawData();
    bool initData() override;

public:
    // (ApplyTool, ExpandRawLine and InterpolateRawLine of the base.)
    virtual bool ProcessCalcArea(ActivityCalcArea& area,
                                 const SV::T_POINT<int32_t>& offset) const = 0;
    virtual bool ProcessCalcArea(LevelCalcArea& area, const SV::T_POINT<int32_t>& offset) const = 0;
    virtual bool ProcessCalcArea(ActivityCalcArea& area) const = 0;
    virtual bool ProcessCalcArea(LevelCalcArea& area) const = 0;

protected:
    virtual bool GetCalcLine(int index, CalcLine& line, const ImageLineSegment& segment) const = 0;

public:
    virtual int32_t GetPixelLevel(const SV::T_POINT<int32_t>& point) const = 0;
    virtual double GetPixelActivity(const SV::T_POINT<int32_t>& point) const = 0;

protected:
    // Boundaries of the runs within [low, high] on a segment: pairs of
    // (first column inside, first column outside); -1 without output or
    // line.
    virtual int GetLevelPoints(int32_t* points, const ImageLineSegment& segment, int32_t low,
                               int32_t high) const = 0;

public:
    // The source rectangle (inside the data, not empty) resampled to the
    // target's size in one of the eight orientations of an output, each
    // sample turned into a palette index through the look-up: a new 8-bit
    // bitmap owned by the caller (null when none can be made, unfilled for
    // bad arguments), by nearest sample or, where the picture is smaller than
    // the data, by the mean activity of the pixels a sample covers.
    virtual PackedDIB* StretchDIB(const SV::T_RECTANGLE<int32_t>& source,
                                  const SV::T_RECTANGLE<short>& target, const SV::Palette& palette,
                                  const TransferLookUp& lookUp, short orientation) const = 0;
    virtual PackedDIB* StretchBinningDIB(const SV::T_RECTANGLE<int32_t>& source,
                                         const SV::T_RECTANGLE<short>& target,
                                         const SV::Palette& palette, const TransferLookUp& lookUp,
                                         short orientation) const = 0;
    // The levels StretchDIB looks up for these arguments, to map them again
    // through another table of the same size; false where they are not
    // kept (then StretchDIB serves).
    virtual bool SampleLevels(const SV::T_RECTANGLE<int32_t>&, const SV::T_RECTANGLE<short>&,
                              const TransferLookUp&, short, SampledLevels&) const
    {
        return false;
    }
    // Nearest samples handed to the tool over the target rectangle of a
    // 24-bit bitmap; false when nothing was drawn.
    virtual bool StretchToRGB(PackedDIB* bitmap, const SV::T_RECTANGLE<int32_t>& source,
                              const SV::T_RECTANGLE<short>& target, const TransferLookUp& lookUp,
                              short orientation, PackedDIB::BytePixelTool& tool) const = 0;

    // The display values StretchToRGB hands its tool, target row by target
    // row, for composing several images line by line.
    class RowStretch
    {
    public:
        virtual ~RowStretch() = default;
        // The target's width of values of target row y (0 the top row)
        // into out; false (out unchanged) where the source line cannot be
        // read.
        virtual bool Row(int32_t y, unsigned char* out) = 0;
    };
    // Null for bad arguments and for orientations that lay the source rows
    // along target columns (StretchToRGB serves those). The look-up must
    // outlive the result.
    virtual std::unique_ptr<RowStretch> MakeRowStretch(const SV::T_RECTANGLE<int32_t>& source,
                                                       const SV::T_RECTANGLE<short>& target,
                                                       const TransferLookUp& lookUp,
                                                       short orientation) const;

    const Histogram& GetHistogram() const { return m_histogram; }
    const SmartActivityLookUp& GetActivityLookUp() const { return m_activityLookUp; }
    short GetDataInterpretation() const { return m_dataInterpretation; }
    // Switches the activity table; false (nothing changes) for the same
    // type, without a file access, or when the format cannot give it.
    bool SetDataInterpretation(short type);
    double GetLevelActivity(int32_t level) const { return m_activityLookUp[level]; }
    double GetMaxActivity() const { return m_activityLookUp.GetMaxValue(); }
    // The activity table as a line of whole numbers, kept with the table.
    const ActivityLine& GetActivityLine() const { return m_activityLine; }
    int32_t GetMaxLevel() const { return int32_t(m_levels) - 1; }
    SV::String GetActivityUnit() const;
    int GetActivityDigits(int digits) const;
    short GetPhotometric() const;

protected:
    SmartActivityLookUp m_activityLookUp;
    ActivityLine m_activityLine;
    Histogram m_histogram;
    short m_dataInterpretation = -1;
};

// The per-pixel operations for pixel type T.
template <class T> class GrayScaleImageRawData2 : public GrayScaleImageRawData
{
public:
    class GrayScaleHistogramInterface2 : public GrayScaleHistogramInterface
    {
    public:
        using GrayScaleHistogramInterface::GrayScaleHistogramInterface;
        void AddHistogramLine(const void* line, const SingleImageRawData& data) override;
    };

    GrayScaleImageRawData2();

    void ApplyTool(const SingleImageRawData& source, ImageToolDescriptor& tool,
                   const SV::T_RECTANGLE<int32_t>& area) override;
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
    bool SampleLevels(const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
                      const TransferLookUp& lookUp, short orientation,
                      SampledLevels& levels) const override;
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

    // A new tool for the descriptor's kind, or null.
    ImageTool<GrayScaleImageRawData2<T>>* CreateTool(ImageToolDescriptor& descriptor) const;
};

class GrayScaleImageRawData8 : public GrayScaleImageRawData2<unsigned char>
{
};
class GrayScaleImageRawData16 : public GrayScaleImageRawData2<unsigned short>
{
};
class GrayScaleImageRawData24 : public GrayScaleImageRawData2<BYTE_RGB>
{
};
class GrayScaleImageRawData48 : public GrayScaleImageRawData2<USHORT_RGB>
{
};
