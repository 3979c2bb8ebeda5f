/*
 * Walks a grid from the array through nested fields and matrices down to the single dots, in
 * variants for reading or changing the grid, for storage or logical order, and for one grid alone
 * or paired with a second. Control alternates between a Visit method, which picks the children,
 * and their Accept, which takes the visitor on to the next level. The int32_t results of VisitDot
 * are added up on the way back, so what a walk returns is decided by the VisitDot override. The
 * paired walks carry a companion pointer along that may turn null at any level without ending the
 * walk, and an optional filter can cut branches off.
 */
#include "array/grid/grid_visitor.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_filter.h"

namespace {

// The companion entry of a storage index, null where the companion has
// none.
template <class T> T* CompanionAt(T* first, int32_t count, int32_t i)
{
    // Checks only the upper bound, as the callers count up from 0. With a count of 3, index 2
    // gives the third entry and index 3 gives null, so a companion may be smaller than the grid
    // walked.
    return first && i < count ? first + i : nullptr;
}

} // namespace

// ------------------------------------------------------------------ plain

GridVisitor::~GridVisitor() = default;

int32_t GridVisitor::VisitArray(GridArray& array)
{
    return array.GetField().Accept(*this);
}

int32_t GridVisitor::VisitField(GridField& field)
{
    // A field without a child adds 0 to the sum.
    return field.GetEntry() ? field.GetEntry()->Accept(*this) : 0;
}

int32_t GridVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    int32_t sum = 0;
    // Storage order, which needs no matrix description; the oriented visitors go by logical rows
    // and columns instead.
    for (GridField* f = matrix.begin(); f != matrix.end(); ++f)
        sum += f->Accept(*this);
    return sum;
}

int32_t GridVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    int32_t sum = 0;
    for (GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        sum += VisitDot(*d);
    return sum;
}

int32_t GridVisitor::VisitDot(GridDot&)
{
    // The neutral result: without an override a full walk sums to 0. An override returning 1 for
    // each dot would make the walk count the dots it reaches.
    return 0;
}

ConstGridVisitor::~ConstGridVisitor() = default;

int32_t ConstGridVisitor::VisitArray(const GridArray& array)
{
    return array.GetField().Accept(*this);
}

int32_t ConstGridVisitor::VisitField(const GridField& field)
{
    // The cast makes the child const, so only a const Accept, the one taking a read-only visitor,
    // can be chosen.
    return field.GetEntry() ? static_cast<const GridRefEntry&>(*field.GetEntry()).Accept(*this) : 0;
}

int32_t ConstGridVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    int32_t sum = 0;
    for (const GridField* f = matrix.begin(); f != matrix.end(); ++f)
        sum += f->Accept(*this);
    return sum;
}

int32_t ConstGridVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    int32_t sum = 0;
    for (const GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        sum += VisitDot(*d);
    return sum;
}

int32_t ConstGridVisitor::VisitDot(const GridDot&)
{
    return 0;
}

// --------------------------------------------------------------- oriented

int32_t OrientedGridVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    // A borrowed pointer used for the whole loop: a visit must not replace the description of the
    // matrix being walked.
    const FieldMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    int32_t sum = 0;
    // Row by row in logical order: 2 rows of 3 columns go (0,0), (0,1), (0,2), (1,0) and so on,
    // wherever GetMatrixIndex places them in storage. A position for which FieldAt gives null is
    // passed over.
    for (short i = 0; i < info->GetLogicRows(); ++i)
        for (short j = 0; j < info->GetLogicCols(); ++j)
            if (GridField* f = matrix.FieldAt(info->GetMatrixIndex(i, j))) sum += f->Accept(*this);
    return sum;
}

int32_t OrientedGridVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    // Without a description there is no logical order to follow, so the dots are not visited and
    // the result is 0.
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    int32_t sum = 0;
    for (short i = 0; i < info->GetLogicRows(); ++i)
        for (short j = 0; j < info->GetLogicCols(); ++j)
            if (GridDot* d = matrix.DotAt(info->GetMatrixIndex(i, j))) sum += VisitDot(*d);
    return sum;
}

// -------------------------------------------------------------- companion

CompanionVisitor::~CompanionVisitor() = default;

bool CompanionVisitor::Include(const GridArray& array) const
{
    // No filter means everything is included.
    return !m_filter || m_filter->IncludeArray(array);
}

bool CompanionVisitor::Include(const GridField& field) const
{
    return !m_filter || m_filter->IncludeField(field);
}

bool CompanionVisitor::Include(const GridFieldMatrix& matrix) const
{
    return !m_filter || m_filter->IncludeFieldMatrix(matrix);
}

bool CompanionVisitor::Include(const GridSpottingMatrix& matrix) const
{
    return !m_filter || m_filter->IncludeSpottingMatrix(matrix);
}

bool CompanionVisitor::Include(const GridDot& dot) const
{
    return !m_filter || m_filter->IncludeDot(dot);
}

int32_t CompanionVisitor::VisitArray(GridArray& array, GridArray* companion)
{
    // A refused array ends the walk with 0. The filter is asked about the array walked, not about
    // its companion.
    if (!Include(array)) return 0;
    return array.GetField().Accept(*this, companion ? &companion->GetField() : nullptr);
}

int32_t CompanionVisitor::VisitField(GridField& field, GridField* companion)
{
    // The filter is asked before the child is looked at, so it sees empty fields as well.
    if (!Include(field) || !field.GetEntry()) return 0;
    return field.GetEntry()->Accept(*this, companion ? companion->GetEntry().get() : nullptr);
}

int32_t CompanionVisitor::VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion)
{
    int32_t sum = 0;
    // Pairs by storage index, and a refused field does not shift the later pairs. With 4 fields,
    // the second refused and a companion of 3, index 0 meets 0, index 2 meets 2 and index 3 gets
    // null.
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        GridField& field = *matrix.begin(i);
        // VisitField makes the same test, which covers a field reached without a matrix, such as
        // the array's top field.
        if (!Include(field)) continue;
        GridField* other =
            companion ? CompanionAt(companion->begin(), companion->GetSize(), i) : nullptr;
        sum += field.Accept(*this, other);
    }
    return sum;
}

int32_t CompanionVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                              GridSpottingMatrix* companion)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        GridDot& dot = *matrix.begin(i);
        // Asked here, before VisitDot, so an override sees only accepted dots in this walk.
        if (!Include(dot)) continue;
        GridDot* other =
            companion ? CompanionAt(companion->begin(), companion->GetSize(), i) : nullptr;
        sum += VisitDot(dot, other);
    }
    return sum;
}

int32_t CompanionVisitor::VisitDot(GridDot&, GridDot*)
{
    return 0;
}

ConstCompanionVisitor::~ConstCompanionVisitor() = default;

bool ConstCompanionVisitor::Include(const GridArray& array) const
{
    return !m_filter || m_filter->IncludeArray(array);
}

bool ConstCompanionVisitor::Include(const GridField& field) const
{
    return !m_filter || m_filter->IncludeField(field);
}

bool ConstCompanionVisitor::Include(const GridFieldMatrix& matrix) const
{
    return !m_filter || m_filter->IncludeFieldMatrix(matrix);
}

bool ConstCompanionVisitor::Include(const GridSpottingMatrix& matrix) const
{
    return !m_filter || m_filter->IncludeSpottingMatrix(matrix);
}

bool ConstCompanionVisitor::Include(const GridDot& dot) const
{
    return !m_filter || m_filter->IncludeDot(dot);
}

int32_t ConstCompanionVisitor::VisitArray(const GridArray& array, const GridArray* companion)
{
    if (!Include(array)) return 0;
    return array.GetField().Accept(*this, companion ? &companion->GetField() : nullptr);
}

int32_t ConstCompanionVisitor::VisitField(const GridField& field, const GridField* companion)
{
    if (!Include(field) || !field.GetEntry()) return 0;
    // Bound as const so that the read-only Accept is the one called.
    const GridRefEntry& child = *field.GetEntry();
    return child.Accept(*this, companion ? companion->GetEntry().get() : nullptr);
}

int32_t ConstCompanionVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix,
                                                const GridFieldMatrix* companion)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        const GridField& field = *matrix.begin(i);
        if (!Include(field)) continue;
        const GridField* other =
            companion ? CompanionAt<const GridField>(companion->begin(), companion->GetSize(), i)
                      : nullptr;
        sum += field.Accept(*this, other);
    }
    return sum;
}

int32_t ConstCompanionVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                                   const GridSpottingMatrix* companion)
{
    int32_t sum = 0;
    // The index drives both grids, so skipping a refused dot leaves the pairing of the dots after
    // it unchanged.
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        const GridDot& dot = *matrix.begin(i);
        if (!Include(dot)) continue;
        const GridDot* other =
            companion ? CompanionAt<const GridDot>(companion->begin(), companion->GetSize(), i)
                      : nullptr;
        sum += VisitDot(dot, other);
    }
    return sum;
}

int32_t ConstCompanionVisitor::VisitDot(const GridDot&, const GridDot*)
{
    return 0;
}

// ----------------------------------------------------- oriented companion

int32_t OrientedCompanionVisitor::VisitFieldMatrix(GridFieldMatrix& matrix,
                                                   GridFieldMatrix* companion)
{
    const FieldMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    // Stays null when there is no companion or it has no description; the fields are then still
    // visited, each with a null partner.
    const FieldMatrixInfo* other = companion ? companion->GetInfo().get() : nullptr;
    int32_t sum = 0;
    for (short i = 0; i < info->GetLogicRows(); ++i)
        for (short j = 0; j < info->GetLogicCols(); ++j) {
            GridField* field = matrix.FieldAt(info->GetMatrixIndex(i, j));
            if (!field) continue;
            // Partners share the logical row and column, not the storage index. Each side maps (i,
            // j) through its own description, so two differently oriented matrices still match up:
            // (0,1) may be index 1 here and index 4 in the companion.
            GridField* pair = other ? companion->FieldAt(other->GetMatrixIndex(i, j)) : nullptr;
            sum += field->Accept(*this, pair);
        }
    return sum;
}

int32_t OrientedCompanionVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                                      GridSpottingMatrix* companion)
{
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    const SpottingMatrixInfo* other = companion ? companion->GetInfo().get() : nullptr;
    int32_t sum = 0;
    // The loops run over the logical size of the matrix walked; the companion's size does not
    // change which dots are visited.
    for (short i = 0; i < info->GetLogicRows(); ++i)
        for (short j = 0; j < info->GetLogicCols(); ++j) {
            GridDot* dot = matrix.DotAt(info->GetMatrixIndex(i, j));
            if (!dot) continue;
            GridDot* pair = other ? companion->DotAt(other->GetMatrixIndex(i, j)) : nullptr;
            sum += VisitDot(*dot, pair);
        }
    return sum;
}
