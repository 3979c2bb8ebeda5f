#pragma once
// The ratio cells of the slide and compare probe tables: how a probe's
// signal in one channel relates to its signal in the master channel. Each
// side is a probe in a channel with that channel's cut-off, which decides
// whether the side is expressed at all; ratios of a side that is not are
// limited to the maximum ratio R and marked (italic).
//
// Five cells: the ratio of the normalised means (c / m), the difference of
// the log normalised means, the expression of c / m, and the mean and the
// standard deviation of the spot-wise log ratios (each master spot against
// its partner: the same spot in the slide table, the compare spot in the
// compare table).
//
// Decisions kept in this file:
// - With neither side cut off a master mean at or below 1e-10 gives no
//   ratio (it would be infinite, not a number or negative): the ratio and
//   the expression are invalid "not def.".
// - In the spot-wise log ratios a pair with neither side cut off whose
//   value on one side is at or below 1e-10 has no logarithm: it is not
//   counted (its -1e100 would swamp the sums).
// - A spot without a partner takes no part; a probe without a compare probe
//   (no client side) gives invalid "--" cells.

#include "array/grid/grid_dot_values.h"

#include <cstdint>

class ArrayFeature;
class CellValue;
class GridDot;
class RatioCutOff;

// One side of a probe ratio: the probe (null: none), the channel of its
// values and the channel's cut-off (null: the plain kind).
struct ProbeRatioSide
{
    const ArrayFeature* probe = nullptr;
    short channel = 0;
    const RatioCutOff* cutOff = nullptr;
};

class ProbeRatioValue
{
public:
    // Who a master spot is compared with spot by spot.
    enum class Partner
    {
        SAME_SPOT,    // the spot itself in the client channel (slides)
        COMPARE_SPOT, // the compare spot of the compared array
    };

    // The sums of the spot-wise log ratios of a probe: n pairs counted,
    // their sum and sum of squares; undefined when a counted pair has no
    // value (the cells are then invalid "--").
    struct LogRatioSums
    {
        int32_t n = 0;
        double sum = 0;
        double squares = 0;
        bool undefined = false;
    };

    ProbeRatioValue() = default;
    ProbeRatioValue(double maximum, double lower, double upper)
        : m_maximum(maximum), m_lower(lower), m_upper(upper)
    {
    }

    double GetMaximumRatio() const { return m_maximum; }
    double GetLowerRatio() const { return m_lower; }
    double GetUpperRatio() const { return m_upper; }

    // The cells of a probe (master side) against the client side.
    void GetMeanNormalizedRatio(CellValue& cell, const ProbeRatioSide& master,
                                const ProbeRatioSide& client) const;
    void GetDeltaLogNormalized(CellValue& cell, const ProbeRatioSide& master,
                               const ProbeRatioSide& client) const;
    void GetExpression(CellValue& cell, const ProbeRatioSide& master,
                       const ProbeRatioSide& client) const;
    void GetLogRatioMean(CellValue& cell, const ProbeRatioSide& master,
                         const ProbeRatioSide& client, Partner partner) const;
    void GetLogRatioDeviation(CellValue& cell, const ProbeRatioSide& master,
                              const ProbeRatioSide& client, Partner partner) const;
    LogRatioSums SumLogRatios(const ProbeRatioSide& master, const ProbeRatioSide& client,
                              Partner partner) const;

    // The rules on the two means (m master, c client) and the two cut-off
    // decisions.
    void RatioCell(CellValue& cell, double m, double c, bool masterCut, bool clientCut) const;
    void DeltaLogCell(CellValue& cell, double m, double c, bool masterCut, bool clientCut) const;
    void ExpressionCell(CellValue& cell, double m, double c, bool masterCut, bool clientCut) const;

    // The rule of one spot pair (x master, y client): 0 the pair is not
    // counted, 1 counted with the log ratio v (0 when both sides are cut
    // off), 2 counted without a value (the probe's cells become "--").
    int PairLogRatio(double x, double y, bool masterCut, bool clientCut, double& v) const;
    static void MeanCell(CellValue& cell, const LogRatioSums& sums);
    static void DeviationCell(CellValue& cell, const LogRatioSums& sums);

    // The base-2 logarithm; below 1e-10 -1e100.
    static double Log2(double x);

private:
    // A rule on the good-spot means of the value on both sides; "--"
    // without one of the probes.
    template <class Rule>
    void MeansCell(CellValue& cell, const ProbeRatioSide& master, const ProbeRatioSide& client,
                   GridDotValuesGetter getter, Rule rule) const;

    double m_maximum = 100.0;
    double m_lower = 0.5;
    double m_upper = 2.0;
};
