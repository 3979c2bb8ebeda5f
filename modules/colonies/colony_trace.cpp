#include "modules/colonies/colony_trace.h"

#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <deque>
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

    // The flood: always the brightest pixel next to what it holds. Each
    // step down ends an area: every pixel held, at or above its lowest level.
    struct Step
    {
        int32_t lowest; // the lowest level held
        uint32_t held;  // the pixels held
        int32_t next;   // the level stepped down to
    };
    std::vector<Step> steps;
    std::vector<uint8_t> queued(size_t(ww) * size_t(wh), 0);
    std::priority_queue<std::pair<int32_t, uint32_t>> next;
    next.emplace(levels.Level(start), uint32_t(start));
    queued[start] = 1;
    const int32_t seedLevel = levels.Level(start);
    int32_t lowest = seedLevel;
    uint32_t held = 0;
    while (!next.empty()) {
        const auto [level, i] = next.top();
        next.pop();
        if (held > 0 && level < lowest) {
            steps.push_back({lowest, held, level});
            lowest = level;
        }
        ++held;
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

    // The colony is the area that stays (within the tolerance) over the
    // widest range of levels: from an area of at least MinPixels, the steps
    // down while what is held grows by at most the tolerance. Within that
    // range the cut is the widest single step, the colony's edge.
    const auto width = [&](size_t m) { return int64_t(steps[m].lowest) - steps[m].next; };
    std::deque<size_t> cuts; // steps of the range, by falling width
    const auto add = [&](size_t m) {
        while (!cuts.empty() && width(cuts.back()) <= width(m))
            cuts.pop_back();
        cuts.push_back(m);
    };
    int64_t widest = 0;
    int32_t threshold = 0;
    size_t k = 0;     // the last step of the range
    size_t added = 0; // the steps before this one are in cuts (or passed)
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].held < MinPixels) continue;
        k = std::max(k, i);
        for (size_t m = std::max(added, i); m <= k; ++m)
            add(m);
        const double most = double(steps[i].held) * (1.0 + Tolerance);
        while (k + 1 < steps.size() && double(steps[k + 1].held) <= most)
            add(++k);
        added = k + 1;
        while (cuts.front() < i)
            cuts.pop_front();
        const int64_t range = int64_t(steps[i].lowest) - steps[k].next;
        if (range > widest) {
            widest = range;
            threshold = steps[cuts.front()].lowest;
        }
    }
    if (widest <= 0) return false;
    delta = seedLevel - threshold;
    return true;
}
