#pragma once
// The searches of the single-image alignment: a spotting matrix moved as a
// whole one pixel at a time towards the best summed neighbourhood measure
// of its dots (ImageAlignSpotting, the first pass), its dots moved singly
// (ImageAlignDots, the second pass), and the placements from a position
// rating of what the searches left (ImageAdjustSpotting, ImageAdjustDots).
// The record of one alignment run (AlignProcessInfo) is the parameters with
// the steps to do, the pass and the count of matrices visited.
//
// Decisions kept in this file:
// - A matrix or dot search whose best cell is the centre ends there, also
//   for a negative "NeighbourThreshold" (the move would be no move).
// - An align shape without pixels makes a matrix too weak to align.

#include "array/grid/alignment_parameter.h"
#include "array/quantify/align_area.h"
#include "array/quantify/array_rating.h"

#include <cstdint>
#include <vector>

class GridSpottingMatrix;
class XProgress;

class AlignProcessInfo : public FilterAlignmentParameter
{
public:
    // Steps of pass 0 (align, rate, adjust the spotting matrices) and of
    // pass 1 (the dots).
    enum : uint16_t
    {
        ALIGN_GRIDS = 0x1,
        RATE_GRIDS = 0x2,
        ADJUST_GRIDS = 0x4,
        GRID_STEPS = 0x7,
        ALIGN_DOTS = 0x10,
        RATE_DOTS = 0x20,
        ADJUST_DOTS = 0x40,
        DOT_STEPS = 0x70
    };

    // All steps, pass 0, count 0.
    explicit AlignProcessInfo(const FilterAlignmentParameter& parameter,
                              XProgress* progress = nullptr)
        : FilterAlignmentParameter(parameter), m_progress(progress)
    {
    }
    AlignProcessInfo(const AlignProcessInfo&) = default;
    AlignProcessInfo& operator=(const AlignProcessInfo&) = default;
    ~AlignProcessInfo() override;

    uint16_t GetSteps() const { return m_steps; }
    bool HasStep(uint16_t step) const { return (m_steps & step) == step; }
    void SetSteps(uint16_t mask, bool on)
    {
        m_steps = on ? uint16_t(m_steps | mask) : uint16_t(m_steps & ~mask);
    }
    uint16_t GetPass() const { return m_pass; }
    void SetPass(uint16_t pass) { m_pass = pass; }
    XProgress* GetProgress() const { return m_progress; }
    // One more spotting matrix reached by a visitor.
    void Count() { ++m_count; }
    int32_t GetCount() const { return m_count; }

private:
    uint16_t m_steps = 0xFFFF;
    uint16_t m_pass = 0;
    XProgress* m_progress;
    int32_t m_count = 0;
};

// Moves the whole work matrix: every round measures the 3 x 3
// neighbourhood of every dot and steps the matrix one pixel in the
// direction that the summed measures (or, with a repeat pattern and
// "UsePattern", the summed rankings) favour.
class ImageAlignSpotting : public ImageCalcSpotting
{
public:
    // The compare matrix is the grid as it was before the alignment; the
    // work matrix's align shape is the probe.
    ImageAlignSpotting(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                       const GrayScaleImageRawData& data);
    ~ImageAlignSpotting() override;

    // True when the matrix was aligned (it then has the Aligned flag and
    // its dots the positions found); false leaves the dots in place.
    bool Align(const FilterAlignmentParameter& parameter);

    int32_t GetDx() const { return m_dx; }
    int32_t GetDy() const { return m_dy; }

private:
    // 0 aligned, -1 failed, 1 moved on.
    int Decide(const FilterAlignmentParameter& parameter);
    int DecideByPattern(const FilterAlignmentParameter& parameter);

    const GridSpottingMatrix& m_compare;
    GridSpottingMatrix& m_work;
    std::vector<NeighbourWindow> m_windows;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
};

class ImageAlignDots : public ImageCalcSpotting
{
public:
    // The work matrix is moved; the compare matrix (the grid as it was
    // before the alignment, of the same size) bounds the mobility. The
    // align shape of the work matrix's description is the probe.
    ImageAlignDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                   const GrayScaleImageRawData& data);
    ~ImageAlignDots() override;

    // Aligns each dot: true when at least one was accepted; the matrix then
    // gets the Aligned flag and the mean displacement is readable.
    bool Align(const FilterAlignmentParameter& parameter);

    int32_t GetDx() const { return m_count ? m_sumX / m_count : 0; }
    int32_t GetDy() const { return m_count ? m_sumY / m_count : 0; }
    int32_t GetCount() const { return m_count; }

private:
    const GridSpottingMatrix& m_compare;
    GridSpottingMatrix& m_work;
    int32_t m_sumX = 0;
    int32_t m_sumY = 0;
    int32_t m_count = 0;
};

// Places a matrix that was not aligned where a rating of its neighbours'
// moves predicts it.
class ImageAdjustSpotting : public ImageCalcSpotting
{
public:
    ImageAdjustSpotting(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                        const GrayScaleImageRawData& data);
    ~ImageAdjustSpotting() override;

    // The work matrix moved to the compare position plus the rating's
    // prediction there (none without a rating), marked Set with its dots;
    // each dot gets its align integral at the new place. The move.
    ArrayRating::Point Adjust(const ArrayRating::RateInfo* rating);

private:
    const GridSpottingMatrix& m_compare;
    GridSpottingMatrix& m_work;
};

// Places the dots the dot search left (or marked UnAlign) from a rating of
// the aligned ones, and integrates every dot that lacks its integral.
class ImageAdjustDots : public ImageCalcSpotting
{
public:
    ImageAdjustDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                    const GrayScaleImageRawData& data);
    ~ImageAdjustDots() override;

    // The mean displacement of all dots from their compare dots.
    DPoint Adjust(const ArrayRating::RateInfo* rating);

    int32_t GetPlaced() const { return m_placed; }

private:
    const GridSpottingMatrix& m_compare;
    GridSpottingMatrix& m_work;
    int32_t m_placed = 0;
};
