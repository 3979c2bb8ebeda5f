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

class XLoader;
class XOutput;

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
