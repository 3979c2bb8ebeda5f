#include "modules/colonies/colony_trace.h"

#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <queue>
#include <utility>
#include <vector>

namespace {

// The levels of the window's pixels that lie in the area; -1 elsewhere.
class WindowLevels : public GrayScaleImageRawData::LevelCalcArea
{
public:
    WindowLevels(const SV::T_RECTANGLE<int32_t>& window)
        : m_window(window), m_width(window.Right() - window.Left() + 1),
          m_levels(size_t(m_width) * size_t(window.Bottom() - window.Top() + 1), -1)
    {
    }

    void ProcessPixel(int32_t x, int32_t y, int32_t level) override { At(x, y) = level; }
    void ProcessRun(const PixelRun& run) override
    {
        int32_t* p = &At(run.column, run.line);
        run.ForEachLevel([&p](int32_t level) { *p++ = level; });
    }

    int32_t Width() const { return m_width; }
    int32_t Height() const { return int32_t(m_levels.size() / size_t(m_width)); }
    int32_t Level(size_t i) const { return m_levels[i]; }

private:
    int32_t& At(int32_t x, int32_t y)
    {
        return m_levels[size_t(y - m_window.Top()) * size_t(m_width) + size_t(x - m_window.Left())];
    }

    SV::T_RECTANGLE<int32_t> m_window;
    int32_t m_width;
    std::vector<int32_t> m_levels;
};

} // namespace

bool ColonyTrace::SeparatingDelta(const GrayScaleImageRawData& raw,
                                  const SV::T_POINT<int32_t>& seed, const ImageLineList& area,
                                  int32_t& delta)
{
    const int32_t w = raw.GetDataWidth(), h = raw.GetDataHeight();
    const int32_t sx = seed.X(), sy = seed.Y();
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
    const SV::T_RECTANGLE<int32_t> window(
        std::max(0, sx - WindowRadius), std::max(0, sy - WindowRadius),
        std::min(w - 1, sx + WindowRadius), std::min(h - 1, sy + WindowRadius));

    // The window's share of the area, one run a line.
    ImageLineList lines;
    if (area.GetCount() == 0) {
        for (int32_t y = window.Top(); y <= window.Bottom(); ++y)
            lines.AddLine(y, window.Left(), window.Right());
    } else {
        for (const ImageLineSegment& run : area) {
            if (run.GetY() < window.Top() || run.GetY() > window.Bottom()) continue;
            const int32_t xs = std::max(run.GetXs(), window.Left());
            const int32_t xe = std::min(run.GetXe(), window.Right());
            if (xs <= xe) lines.AddLine(run.GetY(), xs, xe);
        }
    }
    WindowLevels levels(window);
    levels.SetLineList(lines);
    if (!raw.ProcessCalcArea(levels)) return false;

    const int32_t ww = levels.Width(), wh = levels.Height();
    const size_t start = size_t(sy - window.Top()) * size_t(ww) + size_t(sx - window.Left());
    if (levels.Level(start) < 0) return false;

    // The flood: always the brightest pixel next to what it holds.
    std::vector<uint8_t> queued(size_t(ww) * size_t(wh), 0);
    std::priority_queue<std::pair<int32_t, uint32_t>> next;
    next.emplace(levels.Level(start), uint32_t(start));
    queued[start] = 1;
    const int32_t seedLevel = levels.Level(start);
    int32_t lowest = seedLevel; // the lowest level held
    int32_t widest = 0, threshold = 0;
    bool held = false;
    while (!next.empty()) {
        const auto [level, i] = next.top();
        next.pop();
        // Stepping down: what is held stands apart by the step.
        if (held && level < lowest) {
            if (lowest - level > widest) {
                widest = lowest - level;
                threshold = lowest;
            }
            lowest = level;
        }
        held = true;
        const int32_t x = int32_t(i % uint32_t(ww)), y = int32_t(i / uint32_t(ww));
        const int32_t nx[4] = {x, x + 1, x, x - 1}, ny[4] = {y - 1, y, y + 1, y};
        bool edge = false;
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= ww || ny[k] >= wh) {
                edge = true;
                continue;
            }
            const size_t j = size_t(ny[k]) * size_t(ww) + size_t(nx[k]);
            if (levels.Level(j) < 0) {
                edge = true;
            } else if (!queued[j]) {
                queued[j] = 1;
                next.emplace(levels.Level(j), uint32_t(j));
            }
        }
        // From here on every area held reaches the edge.
        if (edge) break;
    }
    if (widest <= 0) return false;
    delta = seedLevel - threshold;
    return true;
}
