#pragma once
// Chain codes of outlines along pixel edges: a start point (a pixel corner;
// pixel (x, y) spans x to x + 1 and y to y + 1) and unit steps of two bits,
// 0 up, 1 right, 2 down, 3 left; step k in bits 2 (k mod 4) of byte k / 4.
// ContourBuffer holds, stores and draws one code; PolyContour owns the
// closed codes of a region's iso-level contour.
//
// Stored payload of a code (loader items): long step count, long pair start
// point, then (steps + 3) / 4 code bytes when there are steps. A stored
// count outside 0 .. 262,080 is refused: a code is never longer.

#include "base/geometry/lin_x_form.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleImageRawData;
class ImageLineList;
class XLoader;
class XOutput;
class XProgress;

// Result of tracing a level contour.
enum ContourError : int32_t
{
    CONTOUR_OK = 0,
    CONTOUR_READ = 1,    // the image's pixels cannot be read
    CONTOUR_TOO_LONG = 2 // a contour has more than 262,080 steps (or no memory)
};

class ContourBuffer : public SV::LinkHdl
{
public:
    enum DirType : uint8_t
    {
        DIR_UP = 0,
        DIR_RIGHT = 1,
        DIR_DOWN = 2,
        DIR_LEFT = 3,
    };
    static constexpr int32_t MaxSteps = 262080;
    static constexpr int32_t MaxBytes = 65520;

    ContourBuffer() = default;
    ContourBuffer(const ContourBuffer&) = default;
    ContourBuffer& operator=(const ContourBuffer&) = default;

    void SetData(const SV::T_POINT<int32_t>& start, int32_t steps, std::vector<uint8_t> codes);
    void Clear();
    // 1 ok, 0 failure; a failed read leaves the buffer empty.
    int Read(XLoader* loader);
    int Write(XLoader* loader) const;
    // The outline through the transform as polylines of at most 4,095 vertices.
    void Draw(XOutput& output, const LinXForm& xform) const;

    int32_t GetStepCount() const { return m_steps; }
    const SV::T_POINT<int32_t>& GetStart() const { return m_start; }
    const std::vector<uint8_t>& GetCodes() const { return m_codes; }
    DirType GetDir(int32_t step) const
    {
        return DirType((m_codes[size_t(step) / 4] >> (2 * (step % 4))) & 3);
    }
    bool operator==(const ContourBuffer& o) const
    {
        return m_steps == o.m_steps && m_start == o.m_start && m_codes == o.m_codes;
    }

private:
    std::vector<uint8_t> m_codes;
    int32_t m_steps = 0;
    SV::T_POINT<int32_t> m_start{0, 0};
};

// Builds a chain code step by step.
class ContourLogger
{
public:
    // Start point, no steps; the largest code's bytes reserved at once.
    bool Start(const SV::T_POINT<int32_t>& point);
    // False when the byte it completes lies beyond the largest code (the
    // step still counts, which makes the code invalid).
    bool AddDir(ContourBuffer::DirType dir);
    // The code's bytes, step count and start point into the buffer; the
    // logger keeps its reserved storage for a next Start.
    bool End(ContourBuffer& buffer);
    bool IsValid() const { return m_steps >= 1 && m_steps <= ContourBuffer::MaxSteps; }
    int32_t GetStepCount() const { return m_steps; }

private:
    std::vector<uint8_t> m_codes;
    int32_t m_steps = 0;
    uint8_t m_byte = 0;
    int m_bit = 0;
    SV::T_POINT<int32_t> m_start{0, 0};
};

// The closed contours of a region's integration window, one code each.
class PolyContour : public SV::LinkHdl
{
public:
    PolyContour() = default;
    PolyContour(const PolyContour& other) { *this = other; }
    PolyContour& operator=(const PolyContour& other);

    void Clear() { m_contours.clear(); }
    size_t Count() const { return m_contours.size(); }
    const ContourBuffer& operator[](size_t i) const { return *m_contours[i]; }
    void Append(const ContourBuffer& code)
    {
        m_contours.push_back(std::make_unique<ContourBuffer>(code));
    }

    // The boundaries of the pixels of the line list (sorted by row) whose
    // level lies in [low, high], row by row; every closed boundary becomes
    // one code. A cancelled progress keeps the contours closed so far; an
    // error leaves the list empty.
    ContourError GetContourByLevels(const GrayScaleImageRawData& raw, const ImageLineList& list,
                                    int32_t low, int32_t high, XProgress* progress);
    // Every contour with the identity transform.
    void Draw(XOutput& output) const;
    // Long count, then each code. Read clears first; a count of 0 or below
    // gives an empty list; a failing code ends the read with 0 and keeps
    // the codes read before it.
    int Read(XLoader* loader);
    int Write(XLoader* loader) const;

private:
    std::vector<std::unique_ptr<ContourBuffer>> m_contours;
};
