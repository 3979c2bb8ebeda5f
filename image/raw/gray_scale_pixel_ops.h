#pragma once
// The per-pixel operations of grey-scale raw data, written once for every
// way a level is read from a line: a grey pixel's value, a colour pixel's
// grey value, or one component of a colour pixel. Used by the grey and the
// colour-channel raw data; not a public header.

#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"

#include <algorithm>
#include <cstring>

namespace GrayPixelOps {

// Levels of pixel type T (grey value for colour pixels).
template <class T> struct PixelReader
{
    static constexpr PixelRun::Kind kKind = sizeof(T) == 1   ? PixelRun::GREY8
                                            : sizeof(T) == 2 ? PixelRun::GREY16
                                            : sizeof(T) == 3 ? PixelRun::RGB8
                                                             : PixelRun::RGB16;
    int channel = 0;
    int32_t Level(const void* line, int32_t x) const
    {
        return int32_t(GetGrayValue(static_cast<const T*>(line)[x]));
    }
    const void* At(const void* line, int32_t x) const { return static_cast<const T*>(line) + x; }
};

// Component channel of colour pixels whose elements are E.
template <class E> struct ChannelReader
{
    static constexpr PixelRun::Kind kKind =
        sizeof(E) == 1 ? PixelRun::CHANNEL8 : PixelRun::CHANNEL16;
    int channel = 0;
    int32_t Level(const void* line, int32_t x) const
    {
        return int32_t(static_cast<const E*>(line)[3 * size_t(x) + size_t(channel)]);
    }
    const void* At(const void* line, int32_t x) const
    {
        return static_cast<const E*>(line) + 3 * size_t(x);
    }
};

// What the operations need of the raw data.
struct Source
{
    const ImageRawAccess* access;
    int32_t width;
    int32_t height;
    int32_t maxLevel;
    const SmartActivityLookUp* table;

    bool HasTable() const { return table && table->GetCount() > maxLevel; }
};

// The walk of ProcessCalcArea with the area at offset (0, 0 for none).
template <class Reader, class Area>
bool Process(const Source& s, const Reader& reader, Area& area, const SV::T_POINT<int32_t>& offset,
             bool activities)
{
    if (!s.access) return false;
    if (activities && !s.HasTable()) return false;
    ImageLineSegment seg;
    if (!area.GetFirst(seg)) return true;
    const int32_t ox = offset.X(), oy = offset.Y();
    // Lines held in memory lie apart: the start of the same columns a few
    // lines on is asked for early, so that the next runs do not wait for
    // the memory (a run of a region mostly follows its neighbour line).
    const bool ahead = s.access->inMemory();
    constexpr int32_t kAheadLines = 3, kAheadBytes = 1024;
    do {
        const int64_t y = int64_t(seg.GetY()) + oy;
        if (y < 0 || y >= s.height) continue;
        const void* line = s.access->getLine(int32_t(y));
        if (!line) return false;
        seg.Bound(-ox, s.width - ox - 1);
        if (seg.IsEmpty()) continue;
        if (ahead && y + kAheadLines < s.height) {
            if (const void* later = s.access->getLine(int32_t(y + kAheadLines))) {
                // As much as the run covers, at most kAheadBytes.
                const char* p = static_cast<const char*>(reader.At(later, ox + seg.GetXs()));
                const char* q = static_cast<const char*>(reader.At(later, ox + seg.GetXe()));
                const int32_t bytes = int32_t(std::min<ptrdiff_t>(q - p + 1, kAheadBytes));
                for (int32_t b = 0; b < bytes; b += 64)
                    __builtin_prefetch(p + b);
            }
        }
        PixelRun run;
        run.line = seg.GetY();
        run.column = seg.GetXs();
        run.count = seg.GetLength();
        run.first = reader.At(line, ox + seg.GetXs());
        run.kind = Reader::kKind;
        run.channel = reader.channel;
        run.maxLevel = s.maxLevel;
        run.activity = activities ? s.table->data() : nullptr;
        area.ProcessRun(run);
    } while (area.GetNext(seg));
    return true;
}

template <class Reader>
int32_t Level(const Source& s, const Reader& reader, const void* line, int32_t x)
{
    return std::min(reader.Level(line, x), s.maxLevel);
}

template <class Reader>
bool CalcLineOf(const Source& s, const Reader& reader, int index, CalcLine& out,
                const ImageLineSegment& segment)
{
    if (segment.GetY() < 0 || segment.GetY() >= s.height) return true;
    const void* line = s.access ? s.access->getLine(segment.GetY()) : nullptr;
    if (!line || !out.entries) return false;
    const int32_t first = std::max(segment.GetXs(), 0);
    const int32_t last = std::min(segment.GetXe(), s.width - 1);
    for (int32_t c = first; c <= last; ++c) {
        CalcLine::Entry& e = out.entries[index + int64_t(c - segment.GetXs()) * out.stride];
        e.level = Level(s, reader, line, c);
        e.activity = s.HasTable() ? (*s.table)[e.level] : 0.0;
        e.flags = 3;
    }
    return true;
}

template <class Reader>
int32_t PixelLevel(const Source& s, const Reader& reader, const SV::T_POINT<int32_t>& p)
{
    if (p.Y() < 0 || p.Y() >= s.height || p.X() < 0 || p.X() >= s.width || !s.access) return 0;
    const void* line = s.access->getLine(p.Y());
    return line ? Level(s, reader, line, p.X()) : 0;
}

template <class Reader>
double PixelActivity(const Source& s, const Reader& reader, const SV::T_POINT<int32_t>& p)
{
    if (p.Y() < 0 || p.Y() >= s.height || p.X() < 0 || p.X() >= s.width || !s.access) return 0.0;
    const void* line = s.access->getLine(p.Y());
    if (!line || !s.HasTable()) return 0.0;
    return (*s.table)[Level(s, reader, line, p.X())];
}

template <class Reader>
int LevelPoints(const Source& s, const Reader& reader, int32_t* points,
                const ImageLineSegment& segment, int32_t low, int32_t high)
{
    if (segment.GetY() < 0 || segment.GetY() >= s.height) return 0;
    if (!points || !s.access) return -1;
    const void* line = s.access->getLine(segment.GetY());
    if (!line) return -1;
    const int32_t first = std::max(segment.GetXs(), 0);
    const int32_t last = std::min(segment.GetXe(), s.width - 1);
    int n = 0;
    bool inside = false;
    for (int32_t c = first; c <= last; ++c) {
        const int32_t v = Level(s, reader, line, c);
        const bool in = v >= low && v <= high;
        if (in != inside) {
            points[n++] = c;
            inside = in;
        }
    }
    if (inside) points[n++] = last + 1;
    return n;
}

// Run processors of the default ProcessRun: pixel by pixel.
inline void ActivityPixels(GrayScaleImageRawData::ActivityCalcArea& area, const PixelRun& run)
{
    int32_t c = run.column;
    const double* table = run.activity;
    run.ForEachLevel([&](int32_t level) { area.ProcessPixel(c++, run.line, table[level], level); });
}

inline void LevelPixels(GrayScaleImageRawData::LevelCalcArea& area, const PixelRun& run)
{
    int32_t c = run.column;
    run.ForEachLevel([&](int32_t level) { area.ProcessPixel(c++, run.line, level); });
}

} // namespace GrayPixelOps
