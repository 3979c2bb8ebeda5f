#pragma once
// The alignment of a filter array's grid (a membrane or plate read as one
// grey image): the spotting matrices move as wholes, then single dots, to
// where the image shows their spots; every found move is checked against
// the moves around it, implausible ones are withdrawn, and what could not
// be aligned is placed from the moves of what could. The work is done on a
// deep copy of the grid walked together with the grid as it was (the
// compare grid), which takes the result in one assignment at the end.
//
// Decisions kept in this file:
// - The grid rating of a matrix's dots models the position over
//   (row, column); the dot rating of the placement is a plain linear
//   displacement accumulator.
// - A field rating replaces the current one only while the fields of its
//   field matrix are visited; the one before comes back afterwards.
// - Without raw grey data in the image nothing is aligned (0).

#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/align_search.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/array_rating.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class GridRefEntry;

class SingleImageAlignCalculator : public SingleImageArrayCalculator
{
public:
    SingleImageAlignCalculator(const GrayScaleData& image, GridArray& grid, XProgress* progress,
                               const FilterAlignmentParameter& parameter)
        : SingleImageArrayCalculator(image, grid, progress), m_parameter(parameter)
    {
    }
    ~SingleImageAlignCalculator() override;

    // Aligns the grid; the number of spotting matrices visited, 0 when
    // nothing was to be aligned (and nothing changed).
    int32_t Calculate() override;

    // The root entry as it was before the last Calculate; empty before.
    const std::shared_ptr<GridRefEntry>& GetEntry() const { return m_entry; }
    // The parameters with the threshold Calculate may have derived.
    const FilterAlignmentParameter& GetAlignmentParameter() const { return m_parameter; }

private:
    FilterAlignmentParameter m_parameter;
    std::shared_ptr<GridRefEntry> m_entry;
};

// Pass 0: each spotting matrix searched as a whole; pass 1: its dots.
// The offset handed upwards is the (mean) move found below.
class AlignVisitor : public CompanionVisitor
{
public:
    AlignVisitor(const GrayScaleImageRawData& data, AlignProcessInfo& info);
    ~AlignVisitor() override;

    int32_t VisitField(GridField& field, GridField* companion) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;

private:
    const GrayScaleImageRawData& m_data;
    AlignProcessInfo& m_info;
    double m_x = 0;
    double m_y = 0;
};

// Withdraws Aligned from moves that a rating of the neighbours' moves finds
// implausible.
class RateVisitor : public CompanionVisitor
{
public:
    explicit RateVisitor(AlignProcessInfo& info);
    ~RateVisitor() override;

    int32_t VisitField(GridField& field, GridField* companion) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;

private:
    AlignProcessInfo& m_info;
    ArrayRating::Rating m_rating;
};

// Places what was not aligned from the ratings and refits the corners of
// the fields to what they hold.
class AdjustVisitor : public CompanionVisitor
{
public:
    AdjustVisitor(const GrayScaleImageRawData& data, AlignProcessInfo& info);
    ~AdjustVisitor() override;

    int32_t VisitField(GridField& field, GridField* companion) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;

    // The field's corners anew from its child: the bound of a field
    // matrix's selected entries at the field's level, or the corners
    // refitted to a spotting matrix's dots.
    static void FitCorners(GridField& field);

private:
    const GrayScaleImageRawData& m_data;
    AlignProcessInfo& m_info;
    ArrayRating::Rating m_rating;
};

// Collects the (compare position, position) pairs of the moves found in a
// pass: an Aligned matrix in pass 0, every Aligned, not Empty dot that
// moved in pass 1.
class BuildSpottingRateInfo : public ConstCompanionVisitor
{
public:
    using Pair = std::pair<ArrayRating::Point, ArrayRating::Point>;

    BuildSpottingRateInfo(const AlignProcessInfo&, short pass) : m_pass(pass) {}
    ~BuildSpottingRateInfo() override;

    // The pairs added.
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                const GridSpottingMatrix* companion) override;

    const std::vector<Pair>& GetPairs() const { return m_pairs; }
    // The displacement rating of the pairs (linear from more than 8, a
    // constant shift from 2), a linear one with its residual variances.
    ArrayRating::Rating CreateRating() const;

private:
    short m_pass;
    std::vector<Pair> m_pairs;
};
