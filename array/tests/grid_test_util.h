#pragma once
// Builders of array grids for the grid tests: one- and two-level grids laid
// out in an outline, with descriptions chosen per block, and the export of a
// grid's tree as text for the reference scripts.

#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace gridtest {

using LPoint = SV::T_POINT<int32_t>;
using LSize = SV::T_SIZE<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPair = SV::T_PAIR<short>;
using LPair = SV::T_PAIR<int32_t>;

using SpottingFor = std::function<std::shared_ptr<SpottingMatrixInfo>(short row, short col)>;
using FieldsFor = std::function<std::shared_ptr<FieldMatrixInfo>(short row, short col)>;
// The spotting description of sub field (subRow, subCol) of top field (row,
// col).
using SubSpottingFor = std::function<std::shared_ptr<SpottingMatrixInfo>(
    short row, short col, short subRow, short subCol)>;

inline std::shared_ptr<SpottingMatrixInfo> Spotting(short rows, short cols, double radius = 2)
{
    auto info = std::make_shared<SpottingMatrixInfo>(rows, cols);
    info->SetSpotRadius(radius);
    info->SetMaxRadius(radius);
    info->InitInfo();
    return info;
}

inline std::shared_ptr<FieldMatrixInfo> Fields(short rows, short cols)
{
    return std::make_shared<FieldMatrixInfo>(rows, cols);
}

// The root of an array laid over the rectangle, not empty, with a top
// matrix of the frame description.
template <class Array = GridArray>
std::unique_ptr<Array> Frame(const std::shared_ptr<FieldMatrixInfo>& frame, const LRect& outline)
{
    auto array = std::make_unique<Array>();
    GridField& root = array->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const LPoint corners[4] = {outline.TopLeft(), outline.BottomLeft(), outline.BottomRight(),
                               outline.TopRight()};
    root.SetEdges(corners);
    root.SetFieldMatrix(frame, array.get());
    return array;
}

// A one-level grid: the frame's fields hold spotting matrices of the
// descriptions given per field; initialised with InitGrid(15), nothing
// selected.
template <class Array = GridArray>
std::unique_ptr<Array> OneLevel(const std::shared_ptr<FieldMatrixInfo>& frame,
                                const SpottingFor& spotting,
                                const LRect& outline = LRect(0, 0, 999, 999))
{
    auto array = Frame<Array>(frame, outline);
    GridFieldMatrix* top = array->GetFieldMatrix();
    for (short r = 0; r < top->GetRows(); ++r)
        for (short c = 0; c < top->GetCols(); ++c)
            top->begin(SPair(r, c))->SetSpotting(spotting(r, c), top);
    array->InitGrid(15);
    array->UnselectAll();
    array->InitLevel(3);
    return array;
}

// A two-level grid: each field of the frame holds a field matrix of the
// description given per field, whose fields hold spotting matrices of the
// descriptions given per top field and sub field.
template <class Array = GridArray>
std::unique_ptr<Array> TwoLevel(const std::shared_ptr<FieldMatrixInfo>& frame,
                                const FieldsFor& fields, const SubSpottingFor& spotting,
                                const LRect& outline = LRect(0, 0, 1999, 1999))
{
    auto array = Frame<Array>(frame, outline);
    GridFieldMatrix* top = array->GetFieldMatrix();
    for (short r = 0; r < top->GetRows(); ++r)
        for (short c = 0; c < top->GetCols(); ++c) {
            GridField* field = top->begin(SPair(r, c));
            const std::shared_ptr<FieldMatrixInfo> sub = fields(r, c);
            field->SetFieldMatrix(sub, top);
            auto* matrix = static_cast<GridFieldMatrix*>(field->GetEntry().get());
            for (short sr = 0; sr < matrix->GetRows(); ++sr)
                for (short sc = 0; sc < matrix->GetCols(); ++sc)
                    matrix->begin(SPair(sr, sc))->SetSpotting(spotting(r, c, sr, sc), matrix);
        }
    array->InitGrid(15);
    array->UnselectAll();
    array->InitLevel(3);
    return array;
}

// Every spotting matrix of a grid in the order of the default walk.
inline std::vector<GridSpottingMatrix*> SpottingMatrices(GridRefEntry& node)
{
    std::vector<GridSpottingMatrix*> matrices;
    std::function<void(GridRefEntry&)> walk = [&](GridRefEntry& n) {
        if (n.GetType() == GridEntry::ARRAY) {
            walk(static_cast<GridArray&>(n).GetField());
        } else if (n.GetType() == GridEntry::FIELD) {
            if (auto& child = static_cast<GridField&>(n).GetEntry()) walk(*child);
        } else if (n.GetType() == GridEntry::FIELD_MATRIX) {
            auto& m = static_cast<GridFieldMatrix&>(n);
            for (GridField* f = m.begin(); f != m.end(); ++f)
                walk(*f);
        } else if (n.GetType() == GridEntry::SPOTTING_MATRIX) {
            matrices.push_back(&static_cast<GridSpottingMatrix&>(n));
        }
    };
    walk(node);
    return matrices;
}

// Every dot of a grid in the order of the default walk.
inline std::vector<GridDot*> Dots(GridRefEntry& node)
{
    std::vector<GridDot*> dots;
    for (GridSpottingMatrix* s : SpottingMatrices(node))
        for (GridDot* d = s->begin(); d != s->end(); ++d)
            dots.push_back(d);
    return dots;
}

// The tree as text, one node a line in the order of the default walk:
//   A <root empty>
//   F <level> <flags> <has child>
//   M <level> <flags> <rows> <cols> and per field "<pattern number> <pattern flags>"
//   S <flags> <rows> <cols>
//   D <flags> <pattern number> <pattern flags>
// The fields of a matrix and the dots of a spotting matrix follow it.
inline std::string Export(const GridArray& array)
{
    std::ostringstream out;
    std::function<void(const GridRefEntry&)> walk = [&](const GridRefEntry& n) {
        if (n.GetType() == GridEntry::FIELD) {
            const auto& f = static_cast<const GridField&>(n);
            out << "F " << f.GetLevel() << ' ' << f.GetFlags() << ' ' << (f.GetEntry() ? 1 : 0)
                << '\n';
            if (f.GetEntry()) walk(*f.GetEntry());
        } else if (n.GetType() == GridEntry::FIELD_MATRIX) {
            const auto& m = static_cast<const GridFieldMatrix&>(n);
            out << "M " << m.GetLevel() << ' ' << m.GetFlags() << ' ' << m.GetRows() << ' '
                << m.GetCols();
            for (int32_t i = 0; i < m.GetSize(); ++i) {
                const PatternEntry* e = m.GetInfo()->GetRepeatPatternEntry(i);
                out << ' ' << (e ? e->GetNumber() : -1) << ' ' << (e ? e->GetFlags() : 0);
            }
            out << '\n';
            for (const GridField* f = m.begin(); f != m.end(); ++f)
                walk(*f);
        } else if (n.GetType() == GridEntry::SPOTTING_MATRIX) {
            const auto& s = static_cast<const GridSpottingMatrix&>(n);
            out << "S " << s.GetFlags() << ' ' << s.GetRows() << ' ' << s.GetCols() << '\n';
            for (const GridDot* d = s.begin(); d != s.end(); ++d) {
                const PatternEntry* e = s.GetPatternEntry(d);
                out << "D " << d->GetFlags() << ' ' << (e ? e->GetNumber() : -1) << ' '
                    << (e ? e->GetFlags() : 0) << '\n';
            }
        }
    };
    out << "A " << (array.IsEmptyRoot() ? 1 : 0) << '\n';
    walk(array.GetField());
    return out.str();
}

} // namespace gridtest
