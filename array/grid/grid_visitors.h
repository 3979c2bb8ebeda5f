#pragma once
// The small visitors the grid itself uses to set flags, count, clear and
// collect, to initialise the dots after a structural change (channel count,
// shape, quality marks, background statistics) and to delete selected
// parts. Each lives on the stack of the operation that walks the grid and
// holds its settings by value.
//
// Decision kept in this file: InitChannelCountVisitor resets a master
// channel of the ratio settings that is not a valid channel, one at or
// above the channel count or a negative one read from a file, to 0, since
// the ratio cells use it as an index.

#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_entry.h"
#include "array/grid/grid_entry_list.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "array/grid/spotting_matrix_info.h"

#include <cstdint>
#include <optional>
#include <vector>

// Sets or clears flags of every node of a kind (ANY: every node) that has
// all the filter bits; a visit counts the nodes changed at and below it.
class SetFlagsVisitor : public GridVisitor
{
public:
    SetFlagsVisitor(GridEntry::Type type, uint16_t filter, uint16_t flags, bool set)
        : m_type(type), m_filter(filter), m_flags(flags), m_set(set)
    {
    }
    void SetFilter(uint16_t filter) { m_filter = filter; }

    int32_t VisitArray(GridArray& array) override;
    int32_t VisitField(GridField& field) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    // 1 when the entry of the kind was changed.
    int32_t Apply(GridEntry& entry, GridEntry::Type type) const;

    GridEntry::Type m_type;
    uint16_t m_filter;
    uint16_t m_flags;
    bool m_set;
};

// Counts the dots for which the predicate is true.
class CountDotWithPropertyVisitor : public ConstGridVisitor
{
public:
    explicit CountDotWithPropertyVisitor(GridDotPredicate predicate) : m_predicate(predicate) {}
    int32_t VisitDot(const GridDot& dot) override;

private:
    GridDotPredicate m_predicate;
};

// Calls the member on every dot (all) or every selected dot.
class ClearDotValueVisitor : public GridVisitor
{
public:
    ClearDotValueVisitor(GridDotClear clear, bool all) : m_clear(clear), m_all(all) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    GridDotClear m_clear;
    bool m_all;
};

// Collects the fields whose child is a field matrix.
class AddFieldMatrixVisitor : public GridVisitor
{
public:
    explicit AddFieldMatrixVisitor(GridFieldList& list) : m_list(list) {}
    int32_t VisitField(GridField& field) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;

private:
    GridFieldList& m_list;
};

// Collects the fields whose child is a spotting matrix.
class AddSpottingMatrixVisitor : public GridVisitor
{
public:
    explicit AddSpottingMatrixVisitor(GridFieldList& list) : m_list(list) {}
    int32_t VisitField(GridField& field) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;

private:
    GridFieldList& m_list;
};

// Collects the descriptions of the field matrices of a level (all, or the
// selected ones) into a list, which then checks itself.
class AddFieldMatrixInfoVisitor : public ConstGridVisitor
{
public:
    AddFieldMatrixInfoVisitor(FieldMatrixInfoList& list, bool all, short level)
        : m_list(list), m_all(all), m_level(level)
    {
    }
    int32_t VisitArray(const GridArray& array) override;
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;

private:
    FieldMatrixInfoList& m_list;
    bool m_all;
    short m_level;
};

// Collects the descriptions of the spotting matrices (all, or the selected
// ones).
class AddSpottingMatrixInfoVisitor : public ConstGridVisitor
{
public:
    AddSpottingMatrixInfoVisitor(SpottingMatrixInfoList& list, bool all) : m_list(list), m_all(all)
    {
    }
    int32_t VisitArray(const GridArray& array) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;

private:
    SpottingMatrixInfoList& m_list;
    bool m_all;
};

// Gives every dot one value record per channel of the array.
class InitChannelCountVisitor : public GridVisitor
{
public:
    // The count until VisitArray takes the array's.
    explicit InitChannelCountVisitor(short count = 1) : m_count(count < 1 ? short(1) : count) {}
    int32_t VisitArray(GridArray& array) override;
    // The new values of a matrix's spots in one allocation.
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    short m_count;
    size_t m_left = 0; // the spots of the matrix not yet visited
    std::optional<GridDotData::Pool> m_pool;
};

// Writes the spot diameter and area of each spotting description into its
// dots' values (all, or the selected fields, matrices and dots).
class InitDotShapeVisitor : public GridVisitor
{
public:
    explicit InitDotShapeVisitor(bool all) : m_all(all) {}
    int32_t VisitField(GridField& field) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    bool m_all;
    short m_diameter = 0;
    int32_t m_area = 0;
};

// The homogeneity mark of every channel from the dot deviation settings.
class InitDotDeviationVisitor : public GridVisitor
{
public:
    int32_t VisitArray(GridArray& array) override;
    // The settings read from the array, as VisitArray does before its walk.
    void Prepare(const GridArray& array);
    int32_t VisitDot(GridDot& dot) override;
    // Sets the mark of one record when the dot deviation is too large for
    // its net signal; 1 when set.
    int32_t VisitData(GridDotValues& values) const;
    // Whether the dot deviation of one record is too large for its net signal.
    bool IsBad(const GridDotValues& values) const
    {
        return m_apply && values.GetDeviation() < 1e100 &&
               values.GetMean() > values.GetBackground() * m_bkgThreshold &&
               values.GetDeviation() > values.GetMeanMinusBkg() * m_relativeError;
    }
    // The record's homogeneity mark: QUALITY_HOMOGENITY when bad, else 0.
    uint16_t Marks(const GridDotValues& values) const
    {
        return IsBad(values) ? uint16_t(GridDotValues::QUALITY_HOMOGENITY) : uint16_t(0);
    }

private:
    // The settings, read once per walk.
    bool m_apply = false;
    double m_bkgThreshold = 0;
    double m_relativeError = 0;
};

// The repetition marks of every channel: a dot of a repeated feature whose
// value departs from the feature's mean (or median) by more than the
// relative error.
class InitRepetitionDeviationVisitor : public GridVisitor
{
public:
    int32_t VisitArray(GridArray& array) override;
    // The settings read from the array, as VisitArray does before its walk.
    void Prepare(const GridArray& array);
    int32_t VisitDot(GridDot& dot) override;
    // Whether the dot may take a repetition mark: one of a repeated
    // feature, with a side of the mean to mark.
    bool Applies(const GridDot& dot) const;
    // The repetition marks of one channel of a dot that Applies to.
    uint16_t Marks(const GridDot& dot, short channel) const;

private:
    bool m_above = false;
    bool m_below = false;
    bool m_median = false;
    double m_bkgThreshold = 0;
    double m_relativeError = 0;
    GridDotValuesGetter m_value = nullptr;
    GridDotValuesGetter m_background = nullptr;
};

// The pixel-saturation mark of every channel.
class InitSaturationDeviationVisitor : public GridVisitor
{
public:
    int32_t VisitArray(GridArray& array) override;
    // The settings read from the array, as VisitArray does before its walk.
    void Prepare(const GridArray& array);
    int32_t VisitDot(GridDot& dot) override;
    // The record's saturation mark: QUALITY_SATURATION when bad, else 0.
    uint16_t Marks(const GridDotValues& values) const
    {
        return QualityParameter::SaturationParameter::IsBad(m_apply, m_percentage,
                                                            values.GetSaturated(), values.GetArea())
                   ? uint16_t(GridDotValues::QUALITY_SATURATION)
                   : uint16_t(0);
    }

private:
    bool m_apply = false;
    double m_percentage = 0;
};

// The homogeneity, repetition and saturation marks of every channel in one
// walk: each spot as the three visitors above mark it, the three marks of a
// channel formed together and its record written once, where they change.
class InitQualityMarksVisitor : public GridVisitor
{
public:
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    InitDotDeviationVisitor m_deviation;
    InitRepetitionDeviationVisitor m_repetition;
    InitSaturationDeviationVisitor m_saturation;
};

// The background statistic of every channel (mean and deviation of a value,
// the background-normalised one for the grid) and, from it and the ratio
// settings, every channel's cut-off.
class InitBkgStatisticVisitor : public GridVisitor
{
public:
    explicit InitBkgStatisticVisitor(GridDotValuesGetter getter) : m_getter(getter) {}
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    struct Sums
    {
        int32_t count = 0;
        double sum = 0;
        double sumSquares = 0;
    };
    GridDotValuesGetter m_getter;
    short m_channel = 0;
    std::vector<Sums> m_sums;
};

// Removes the selected children of the fields at a level. The level is
// turned into a field level first: 3 means the fields that hold spotting
// matrices (level 1 in a one-level grid, 2 in a two-level grid).
class DeleteSelectedEntriesVisitor : public GridVisitor
{
public:
    explicit DeleteSelectedEntriesVisitor(short level) : m_level(level) {}
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitField(GridField& field) override;

private:
    short m_level;
};

// The same, with the children chosen by the selection of a companion grid
// (or every child, with all). The walk may start at the array or at its top
// field matrix; the level is turned into a field level at the first of them.
class DeleteEntriesCompanionVisitor : public CompanionVisitor
{
public:
    DeleteEntriesCompanionVisitor(short level, bool all) : m_level(level), m_all(all) {}
    int32_t VisitArray(GridArray& array, GridArray* companion) override;
    int32_t VisitField(GridField& field, GridField* companion) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;

    // The level turned into a field level for a grid (see above).
    static short FieldLevel(short level, const GridRefEntry& grid);

private:
    short m_level;
    bool m_all;
    bool m_fieldLevel = false;
};
