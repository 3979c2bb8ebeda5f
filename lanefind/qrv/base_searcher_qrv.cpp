/*
 * Builds a baseline in the normalised scale of the profile and converts it to sample values only
 * at the end. Nodes are taken from a rolled background, lowered against the smoothed profile, then
 * rescaled, and this order matters because both comparisons need the same scale.
 */
#include "lanefind/qrv/base_searcher_qrv.h"

#include "base/geometry/rounding.h"
#include "data1d/baseline/base_line.h"
#include "data1d/tools/array_util.h"
#include "data1d/tools/extrema.h"
#include "data1d/tools/smooth_tools.h"

#include <algorithm>
#include <cmath>

BaseSearcher_QRV::BaseSearcher_QRV(double smoothWidth, short searchLevel)
    : m_smoothWidth(smoothWidth), m_searchLevel(searchLevel)
{
}

BaseSearcher_QRV::~BaseSearcher_QRV() = default;

long BaseSearcher_QRV::GetRadius() const
{
    return GeometryRounding::TruncateTowardZero(double(m_searchLevel) * m_smoothWidth);
}

long BaseSearcher_QRV::GetStep() const
{
    // The minimum of 1 keeps the node loop in SearchBaseLine moving. Level 3 and width 2.5 give
    // 3.75, cut to 3.
    return std::max<long>(
        1, GeometryRounding::TruncateTowardZero(double(m_searchLevel) * (m_smoothWidth * 0.5)));
}

XERROR BaseSearcher_QRV::SearchBaseLine(const std::vector<double>& samples,
                                        const SV::T_RANGE<int32_t>&, BaseLine& line)
{
    NodeList& nodes = line.GetNodeList();
    // Cleared before the checks, so an early return leaves no nodes from a previous search.
    nodes.Clear();
    const long n = long(samples.size());
    // A flat profile has no shape to normalise, a disk of no radius no
    // shape to roll: neither gives a background.
    std::vector<double> norm, disk, bkg;
    if (ArrayUtil::DoubleArrayNormalize(norm, samples) != XERR_NONE || long(norm.size()) != n)
        return XERR_NOTPROCESSED;
    std::vector<double> circle;
    if (ArrayUtil::MakeHalfCircle(circle, GetRadius()) != XERR_NONE ||
        ArrayUtil::DoubleArrayNormalize(disk, circle) != XERR_NONE)
        return XERR_NOTPROCESSED;
    if (ArrayUtil::RollingDiskBkg(bkg, norm, disk) != XERR_NONE || long(bkg.size()) != n)
        return XERR_NOTPROCESSED;

    std::vector<IndexDoublePoint> minima;
    (void)findExtrema(minima, bkg.data(), n, EXTREMA_MINIMA | EXTREMA_ENDS, 0, n - 1);
    for (const IndexDoublePoint& m : minima)
        nodes.AddNode(DNode(double(m.index), bkg[size_t(m.index)]));
    const long d = GetStep();
    // Stops before the last sample, which gets its own node below: 10 samples and step 4 give
    // nodes at 0, 4 and 8, then 9.
    for (long index = 0; index < n - 1; index += d)
        nodes.AddNode(DNode(double(index), bkg[size_t(index)]));
    nodes.AddNode(DNode(0, bkg.front()));
    nodes.AddNode(DNode(double(n - 1), bkg.back()));
    // Minima, steps and ends can hit the same index; such nodes carry the same background value,
    // so dropping the extras loses nothing.
    nodes.RemoveXDoublettes();

    std::vector<double> smoothed;
    const XERROR e = SmoothTools::SmoothForPeaksOfFWHM(smoothed, norm, m_smoothWidth).GetXError();
    // A failed smoothing only skips the lowering; the nodes are still rescaled and the error is
    // returned.
    if (e == XERR_NONE && long(smoothed.size()) == n) AvoidBaseAboveData(line, smoothed);

    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const double range = *hi - *lo;
    if (std::fabs(range) >= 1e-100)
        for (long i = 0; i < nodes.GetCount(); ++i)
            nodes.NodeY(i) = nodes.NodeY(i) * range + *lo;
    return e;
}
