#include "array/quantify/align_search.h"

#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"

#include <cmath>

namespace {
namespace alignsearch {

const ImageLineList& AlignShape(const GridSpottingMatrix& m)
{
    static const ImageLineList none;
    return m.GetInfo() ? m.GetInfo()->GetAlignShape() : none;
}

} // namespace alignsearch
} // namespace

ImageAlignDots::ImageAlignDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                               const GrayScaleImageRawData& data)
    : ImageCalcSpotting(data, alignsearch::AlignShape(work)), m_compare(compare), m_work(work)
{
}

ImageAlignDots::~ImageAlignDots() = default;

bool ImageAlignDots::Align(const FilterAlignmentParameter& parameter)
{
    const double minimum = parameter.GetIntensity() * double(m_shape.GetArea());
    const double neighbour = parameter.GetNeighbourThreshold();
    const double variance = parameter.GetNeighbourVariance();
    const double mobility = parameter.GetMobility();
    m_sumX = m_sumY = m_count = 0;
    const NeighbourWindow::Integral probe = Probe();
    const int32_t n = std::min(m_work.GetSize(), m_compare.GetSize());
    for (int32_t k = 0; k < n; ++k) {
        GridDot& dot = *m_work.begin(k);
        const GridDot& before = *m_compare.begin(k);
        dot.ClearFlags(GridEntry::ALIGNED | GridEntry::SET | GridEntry::UNALIGN);
        dot.GetDotData().MakeUnique();
        NeighbourWindow w;
        w.Reset(dot.GetPosition().X(), dot.GetPosition().Y());
        bool accept = false;
        for (;;) {
            w.Fill(probe);
            const double e = w.values[4];
            const bool empty = dot.IsEmpty();
            if (!empty && e < minimum) break;
            int best = 4;
            for (int i = 0; i < 9; ++i)
                if (empty ? w.values[i] < w.values[best] : w.values[i] > w.values[best]) best = i;
            const double step = empty ? e - w.values[best] : w.values[best] - e;
            // Staying put ends the search, also for a negative threshold.
            if (best == 4 || neighbour >= step) {
                if (!empty)
                    accept = w.RelativeVariance() <= variance;
                else
                    accept = w.Mean() < minimum || w.RelativeVariance() > variance;
                break;
            }
            w.Shift(best);
            const GridDot::Point centre(w.x, w.y);
            if (!m_work.IsInside(centre) || m_work.IsClose(centre, &dot)) break;
            const double mx = double(centre.X() - before.GetPosition().X());
            const double my = double(centre.Y() - before.GetPosition().Y());
            if (mobility > 0 && std::sqrt(mx * mx + my * my) > mobility) break;
        }
        if (!accept) continue;
        m_sumX += w.x - dot.GetPosition().X();
        m_sumY += w.y - dot.GetPosition().Y();
        ++m_count;
        dot.ClearCalculated();
        dot.SetPosition(GridDot::Point(w.x, w.y));
        dot.GetValues(0).SetAlignIntegral(w.values[4]);
        dot.AddFlags(GridEntry::ALIGNED);
    }
    if (m_count == 0) return false;
    m_work.AddFlags(GridEntry::ALIGNED);
    return true;
}
