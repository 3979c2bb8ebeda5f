#pragma once
// PeakEx: the working record of one peak of a sampled profile, shared by
// the QRV lane finder (every lane candidate of a cross profile) and the QRV
// band finder (every band candidate of a lane profile). It holds the peak's
// borders and measures the peak between them: maximum, steepest rise and
// fall, area, a straight baseline, the noise against a reference profile,
// and an amplitude from the slopes (for a Gaussian of height A, about A / e).
//
// Measurements hold only until the borders change: every change clears the
// analysis bits of the state, and the users analyse again before they read.

#include "data1d/tools/extrema.h"

#include <cstdint>
#include <memory>
#include <vector>

class PeakEx
{
public:
    // State bits.
    enum : uint32_t
    {
        HasMaximum = 0x1,
        HasAmplitude = 0x4,
        HasRise = 0x10,
        HasFall = 0x20,
        HasResidual = 0x40,
        HasBaseline = 0x100,
        AnalysisBits = 0x175,
        // Marks no border change clears.
        Doubtful = 0x1000,
        CopiedToPrevious = 0x10000,
        CopiedToNext = 0x20000,
    };
    // Bit 0 of the baseline mode: the baseline is zero.
    enum : int32_t
    {
        ZeroBaseline = 1
    };

    // Every field zero, the borders copied, the analysis reset.
    PeakEx(const IndexDoublePoint& start, const IndexDoublePoint& end);
    // Borders floor(c - w / 2 + 0.5) and floor(c + w / 2 + 0.5) around the
    // position; the height h is the height offset.
    PeakEx(double position, double height, double width);
    PeakEx(const PeakEx&) = default;
    PeakEx& operator=(const PeakEx&) = default;

    std::shared_ptr<PeakEx> CopyShared() const;

    // (start + end) / 2.
    double GetCentre() const;
    // Area / width + height offset - the mean of the baseline's ends.
    double GetMeanHeight() const;

    // Measures the peak between its borders (clamped into the profile) on
    // the profile P, its first derivative D and a reference profile R (the
    // noise is P against R), with the baseline mode m. P, D and R must hold
    // the same number of samples.
    void AnalysePeak(const std::vector<double>& P, const std::vector<double>& D,
                     const std::vector<double>& R, int32_t mode);
    // The shape width and amplitude from the steepest rise and fall.
    void EstimateAmplitude();
    void BuildBaseline();
    // The rise before the maximum and the fall after it, all inside.
    bool IsPeakShaped() const;
    // The borders moved to f times the distance of the steepest slopes from
    // the maximum: never wider (shrink), never narrower (grow).
    void ShrinkToSlopes(double f);
    void GrowToSlopes(double f);
    void MoveStartBy(int32_t k);
    void MoveEndBy(int32_t k);
    // The width kept, the middle moved to x.
    void CentreAt(double x);
    void ResetAnalysis();

    int32_t Start() const { return int32_t(StartPoint.index); }
    int32_t End() const { return int32_t(EndPoint.index); }
    bool Has(uint32_t bits) const { return (State & bits) == bits; }

    IndexDoublePoint StartPoint;
    IndexDoublePoint EndPoint;
    IndexDoublePoint BaseStart;
    IndexDoublePoint BaseEnd;
    IndexDoublePoint BaseAtMaximum;
    double Area = 0.0;
    IndexDoublePoint Maximum;
    IndexDoublePoint SteepestRise;
    IndexDoublePoint SteepestFall;
    double RiseSlope = 0.0;
    double FallSlope = 0.0;
    double Residual = 1e100;
    double ShapeWidth = 0.0;
    double Amplitude = 0.0;
    double Offset = 0.0;
    double HeightOffset = 0.0;
    uint32_t State = 0;
    int32_t BaselineMode = 0;
    std::vector<IndexDoublePoint> Minima;

private:
    void ClearAnalysis() { State &= ~uint32_t(AnalysisBits); }
};

using PeakExPtr = std::shared_ptr<PeakEx>;
using PeakExContainer = std::vector<PeakExPtr>;
