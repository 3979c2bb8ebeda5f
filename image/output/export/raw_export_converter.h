#pragma once
// The level conversion of the raw image export: how one pixel of a line is
// read and written (PixelCodec), the converters that map a source level to
// an exported value line by line (ImageDataConverter and its kinds), and
// the access that delivers the turned and converted lines of an image
// (ConverterAccess).

#include "image/display/activity_look_up.h"
#include "image/raw/image_raw_access.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class ImageFormatInfo;

// Reads and writes one pixel of a line in the layout of a format.
class PixelCodec
{
public:
    // The layouts a converter handles without calls per pixel.
    enum Kind : uint8_t
    {
        KIND_OTHER = 0,
        KIND_GRAY8,
        KIND_GRAY16,
        KIND_WORD, // 32-bit words (floating point)
    };
    using ReadOp = uint32_t (*)(const unsigned char* pixel);
    using WriteOp = void (*)(unsigned char* pixel, uint32_t value, int32_t levels);

    // The codec of a format; the writes of an inverted codec store
    // L - v - 1 (floating-point words are never inverted).
    PixelCodec(const ImageFormatInfo& format, bool inverted);

    uint32_t Read(const unsigned char* pixel) const { return m_read(pixel); }
    void Write(unsigned char* pixel, uint32_t value) const { m_write(pixel, value, m_levels); }
    int GetStep() const { return m_step; }
    int32_t GetLevels() const { return m_levels; }
    ReadOp GetReadOp() const { return m_read; }
    WriteOp GetWriteOp() const { return m_write; }
    Kind GetKind() const { return m_kind; }
    bool IsInverted() const { return m_inverted; }

private:
    ReadOp m_read;
    WriteOp m_write;
    int m_step = 0;
    int32_t m_levels = 0;
    Kind m_kind = KIND_OTHER;
    bool m_inverted = false;
};

// Converts the pixels of one line from the source codec to the target
// codec through a level mapping f(v).
class ImageDataConverter
{
public:
    ImageDataConverter(const PixelCodec& source, const PixelCodec& target);
    virtual ~ImageDataConverter();
    ImageDataConverter(const ImageDataConverter&) = delete;
    ImageDataConverter& operator=(const ImageDataConverter&) = delete;

    virtual void ConvertLine(void* target, const void* source, int32_t count) const = 0;

    const PixelCodec& GetSourceCodec() const { return m_source; }
    const PixelCodec& GetTargetCodec() const { return m_target; }

protected:
    // The pixel loop with the mapping inlined; both codecs are called once
    // per pixel.
    template <class F> void Run(void* target, const void* source, int32_t count, F f) const
    {
        // Grey sources into grey or word targets: typed loops with the
        // mapping inlined, as the codecs would read and write them.
        const PixelCodec::Kind sk = m_source.GetKind();
        if (sk == PixelCodec::KIND_GRAY16) {
            if (Typed<uint16_t>(target, source, count, f)) return;
        } else if (sk == PixelCodec::KIND_GRAY8) {
            if (Typed<uint8_t>(target, source, count, f)) return;
        }
        auto* t = static_cast<unsigned char*>(target);
        auto* s = static_cast<const unsigned char*>(source);
        const PixelCodec::ReadOp read = m_source.GetReadOp();
        const PixelCodec::WriteOp write = m_target.GetWriteOp();
        const int ts = m_target.GetStep(), ss = m_source.GetStep();
        const int32_t levels = m_target.GetLevels();
        for (int32_t i = 0; i < count; ++i, t += ts, s += ss)
            write(t, f(read(s)), levels);
    }

    template <class S, class F>
    bool Typed(void* target, const void* source, int32_t count, F f) const
    {
        const int32_t levels = m_target.GetLevels();
        const bool inverted = m_target.IsInverted();
        switch (m_target.GetKind()) {
        case PixelCodec::KIND_GRAY8:
            inverted ? Loop<S, uint8_t, true>(target, source, count, levels, f)
                     : Loop<S, uint8_t, false>(target, source, count, levels, f);
            return true;
        case PixelCodec::KIND_GRAY16:
            inverted ? Loop<S, uint16_t, true>(target, source, count, levels, f)
                     : Loop<S, uint16_t, false>(target, source, count, levels, f);
            return true;
        case PixelCodec::KIND_WORD:
            Loop<S, uint32_t, false>(target, source, count, levels, f);
            return true;
        default:
            return false;
        }
    }
    template <class S, class T, bool Inverted, class F>
    static void Loop(void* target, const void* source, int32_t count, int32_t levels, F f)
    {
        auto* t = static_cast<unsigned char*>(target);
        auto* s = static_cast<const unsigned char*>(source);
        for (int32_t i = 0; i < count; ++i) {
            S v;
            std::memcpy(&v, s + size_t(i) * sizeof(S), sizeof(S));
            uint32_t out = f(uint32_t(v));
            if (Inverted) out = uint32_t(int64_t(levels) - int64_t(out) - 1);
            const T w = T(out);
            std::memcpy(t + size_t(i) * sizeof(T), &w, sizeof(T));
        }
    }

    PixelCodec m_source;
    PixelCodec m_target;
};

class CopyConverter : public ImageDataConverter
{
public:
    using ImageDataConverter::ImageDataConverter;
    void ConvertLine(void* target, const void* source, int32_t count) const override;
};

class ShiftRightConverter : public ImageDataConverter
{
public:
    ShiftRightConverter(const PixelCodec& source, const PixelCodec& target, int shift);
    void ConvertLine(void* target, const void* source, int32_t count) const override;

private:
    int m_shift;
};

// v shifted left; the top source level becomes the top target level.
class ShiftLeftConverter : public ImageDataConverter
{
public:
    ShiftLeftConverter(const PixelCodec& source, const PixelCodec& target, int shift);
    void ConvertLine(void* target, const void* source, int32_t count) const override;

private:
    int m_shift;
};

// The range lo .. hi of the source's N levels mapped onto the target's L
// levels: shifted into place when it fits, otherwise scaled with a random
// dither between the two outputs a level falls between.
class LevelRangeReducer : public ImageDataConverter
{
public:
    LevelRangeReducer(const PixelCodec& source, const PixelCodec& target, int32_t lower,
                      int32_t upper);
    void ConvertLine(void* target, const void* source, int32_t count) const override;

    // The mapping of one level (the dither draws from the platform's 15-bit
    // generator).
    uint32_t Map(uint32_t v) const;

private:
    int32_t m_lower;
    int32_t m_upper;
    int64_t m_width;  // d = hi - lo + 1
    int64_t m_offset; // the lift of a fitting range
    // The scaled mapping as one table: per level c of the range its lower
    // output o (low 16 bits) and the first draw of the generator that
    // gives o rather than o + 1 (high 16 bits). Empty for ranges too wide
    // for it or targets of more than 16 bits.
    std::vector<uint32_t> m_scaled;
    mutable std::vector<int> m_draws;
};

// A table of one value per source level; levels beyond the table give 0.
class LookUpTableConverter : public ImageDataConverter
{
public:
    LookUpTableConverter(const PixelCodec& source, const PixelCodec& target);
    void ConvertLine(void* target, const void* source, int32_t count) const override;

    // Changes through the table are seen by the next ConvertLine.
    std::vector<uint32_t>& Table()
    {
        m_typedStale = true;
        return m_table;
    }
    const std::vector<uint32_t>& Table() const { return m_table; }
    // Fills the table from the activities of the levels lo .. hi (indices),
    // mapped linearly to the target's levels; equal activities at both ends
    // give a step at that activity.
    void FillFromActivities(const SmartActivityLookUp& activities, int32_t lower, int32_t upper);

private:
    std::vector<uint32_t> m_table;
    // For grey sources and targets: the output pixel of every value a
    // source pixel can hold (the table, 0 beyond it, inverted as the
    // target writes), built again after a change of the table.
    mutable std::vector<uint8_t> m_typed8;
    mutable std::vector<uint16_t> m_typed16;
    mutable bool m_typedStale = true;
};

// The activity of each level as a single-precision number.
class CopyActivityConverter : public ImageDataConverter
{
public:
    CopyActivityConverter(const PixelCodec& source, const PixelCodec& target,
                          const SmartActivityLookUp& activities);
    void ConvertLine(void* target, const void* source, int32_t count) const override;

private:
    SmartActivityLookUp m_activities;
    std::vector<uint32_t> m_bits; // the float patterns per level
};

// The source turned by an orientation code and converted line by line. The
// turn works on the source's pixels; the converter writes the target's
// pixels into a line buffer of width x the target's bytes per pixel.
class ConverterAccess : public RotOpAccess
{
public:
    // Takes the converter (may be null: the turned lines as they are).
    ConverterAccess(const ImageRawAccess& source, int targetBytesPerPixel, short operation,
                    ImageDataConverter* converter);
    ~ConverterAccess() override;

    const void* getLine(int32_t y) const override;
    // The target's line size of line y.
    bool copyLine(int32_t y, void* buffer) const override;
    bool valid() const override;

    uint32_t getTargetLineSize() const { return m_targetLineSize; }

private:
    std::unique_ptr<ImageDataConverter> m_converter;
    uint32_t m_targetLineSize;
    ByteMemory m_line;
};

namespace RawExportUtil {

// The lower index of an activity: for a rising table the first level whose
// activity reaches it (n when none), for a falling one the first from the
// top (-1 when none); 0 without monotony.
int32_t LowerActivityIndex(const SmartActivityLookUp& table, double activity);
// The upper index: for a rising table the last level at or below it (-1
// when none), for a falling one the first from 0 (n when none); 0 without
// monotony.
int32_t UpperActivityIndex(const SmartActivityLookUp& table, double activity);

} // namespace RawExportUtil
