/*
 * Stores, loads and draws outlines kept as two-bit chain codes. A code becomes a picture by
 * walking its unit steps from the start point and passing only the corners through the transform
 * to the output. The contour list owns its codes one by one and hands copying, drawing and storing
 * on to them, so the stored layout of a code is settled in one place.
 */
#include "data2d/region/contour_buffer.h"

#include "base/persist/loader.h"
#include "gui/x_output.h"

using SV::T_POINT;

namespace {

// One step of the direction.
T_POINT<int32_t> Step(int dir)
{
    // Indexed by DirType; y grows downwards, so up is -1.
    static const int dx[4] = {0, 1, 0, -1};
    static const int dy[4] = {-1, 0, 1, 0};
    return T_POINT<int32_t>(dx[dir], dy[dir]);
}

constexpr unsigned short kMaxPolyLine = 4095;

} // namespace

// ------------------------------------------------------------- ContourBuffer

void ContourBuffer::SetData(const T_POINT<int32_t>& start, int32_t steps,
                            std::vector<uint8_t> codes)
{
    // The codes must hold at least (steps + 3) / 4 bytes, as Write and GetDir rely on it without a
    // test.
    m_start = start;
    m_steps = steps;
    m_codes = std::move(codes);
}

void ContourBuffer::Clear()
{
    m_codes.clear();
    m_steps = 0;
    m_start = T_POINT<int32_t>(0, 0);
}

int ContourBuffer::Read(XLoader* loader)
{
    Clear();
    int32_t steps = 0;
    SV::T_PAIR<int32_t> start(0, 0);
    if (!loader->ReadLongItem(&steps, 1) || !loader->ReadLPairItem(&start, 1)) return 0;
    // Tested before the count sizes the vector. Five steps need (5 + 3) / 4 = 2 bytes, and
    // MaxSteps needs exactly MaxBytes.
    if (steps < 0 || steps > MaxSteps) return 0;
    std::vector<uint8_t> codes(size_t(steps + 3) / 4);
    if (steps > 0 && !loader->ReadByteItem(codes.data(), int32_t(codes.size()))) return 0;
    // Set only once every item is read, so a failure before this leaves the buffer cleared.
    SetData(T_POINT<int32_t>(start.A(), start.B()), steps, std::move(codes));
    return 1;
}

int ContourBuffer::Write(XLoader* loader) const
{
    const SV::T_PAIR<int32_t> start(m_start.X(), m_start.Y());
    if (!loader->WriteLongItem(&m_steps, 1) || !loader->WriteLPairItem(&start, 1)) return 0;
    if (m_steps == 0) return 1;
    return loader->WriteByteItem(m_codes.data(), int32_t((m_steps + 3) / 4));
}

void ContourBuffer::Draw(XOutput& output, const LinXForm& xform) const
{
    if (m_steps <= 0 || m_codes.size() < size_t(m_steps + 3) / 4) return;
    std::vector<T_POINT<int32_t>> vertices;
    T_POINT<int32_t> p = m_start;
    vertices.push_back(xform.Translate(p));
    int last = -1;
    auto flush = [&]() {
        if (vertices.size() > 1)
            output.DrawPolyLine(vertices.data(), (unsigned short)vertices.size(), true);
        // The last vertex opens the next polyline, so the pieces join without a gap.
        const T_POINT<int32_t> keep = vertices.back();
        vertices.clear();
        vertices.push_back(keep);
    };
    for (int32_t k = 0; k < m_steps; ++k) {
        const int d = GetDir(k);
        // A vertex arises only where the direction changes: right, right, down from (0, 0) gives
        // (0, 0), (2, 0), (2, 1) under the identity.
        if (last >= 0 && d != last) {
            const T_POINT<int32_t> v = xform.Translate(p);
            // A shrinking transform can map neighbouring corners to one point, which is then kept
            // once.
            if (v != vertices.back()) vertices.push_back(v);
            if (vertices.size() == kMaxPolyLine) flush();
        }
        p += Step(d);
        last = d;
    }
    const T_POINT<int32_t> end = xform.Translate(p);
    if (end != vertices.back()) vertices.push_back(end);
    flush();
}

// --------------------------------------------------------------- PolyContour

PolyContour& PolyContour::operator=(const PolyContour& other)
{
    // Without this test the clear below would destroy the source of a self-assignment.
    if (&other == this) return *this;
    m_contours.clear();
    for (const auto& c : other.m_contours)
        m_contours.push_back(std::make_unique<ContourBuffer>(*c));
    return *this;
}

void PolyContour::Draw(XOutput& output) const
{
    const LinXForm identity;
    for (const auto& c : m_contours)
        c->Draw(output, identity);
}

int PolyContour::Read(XLoader* loader)
{
    Clear();
    int32_t count = 0;
    if (!loader->ReadLongItem(&count, 1)) return 0;
    // Nothing is reserved from the stored count, so an overlarge one ends at the first code that
    // cannot be read.
    for (int32_t i = 0; i < count; ++i) {
        auto code = std::make_unique<ContourBuffer>();
        if (!code->Read(loader)) return 0;
        m_contours.push_back(std::move(code));
    }
    return 1;
}

int PolyContour::Write(XLoader* loader) const
{
    const int32_t count = int32_t(m_contours.size());
    if (!loader->WriteLongItem(&count, 1)) return 0;
    for (const auto& c : m_contours)
        if (!c->Write(loader)) return 0;
    return 1;
}
