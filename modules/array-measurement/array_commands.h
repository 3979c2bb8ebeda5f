#pragma once
// The expensive work on one array evaluation: calculating every missing spot
// value, resetting the grid to its ideal layout and recalculating the spot
// deviation, and the base of the commands that change the grid itself and
// are undone by putting back a deep copy of the grid (ArrayModifyCommand),
// or, where they change only marks and values of spots, the states of the
// spots they touch (ArrayDotStates).
//
// Decisions kept in this file:
// - Marks and values of spots come back from the spots' own states, not
//   from a copy of the grid: a click on one spot of a large array keeps
//   what it changes. The selection is not part of a spot's state: an undo
//   leaves the spots selected as they are.
// - The snapshot of an ArrayModifyCommand swaps with the grid at every undo
//   and redo, so one copy serves both directions.
// - A snapshot copies every spotting matrix of the grid, also when it is
//   taken without values: a snapshot that shared the matrices of fields
//   without selection with the grid would see every later change made to
//   them in place, so that undoing a mark of spots left the marks (spots
//   selected one by one do not select their field), and undoing an earlier
//   command after a later one brought the later one's changes back. The
//   spots' values are shared copy-on-write by every copy anyway; the flag
//   only decides which features are dropped before a snapshot goes back.

#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_dot_values.h"
#include "framework/data/x_command.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GrayScaleData;
class GridArray;
class GridDot;
class GridDocData;
class GridRefEntry;
class MultiGrayScaleImage;
class XProgress;

// The hourglass of the window library for the lifetime of the scope.
class ArrayWaitScope
{
public:
    ArrayWaitScope();
    ~ArrayWaitScope();
    ArrayWaitScope(const ArrayWaitScope&) = delete;
    ArrayWaitScope& operator=(const ArrayWaitScope&) = delete;
};

// What marks and settings change of spots: their flags (all but the
// selection), override and manual words and value records, kept for the
// spots a pick chooses (every spot without one) by their place in the walk
// of the grid. The records are copied side by side, so that the spots'
// own blocks stay theirs: a command then changes them in place, and an
// undo or redo swaps them back without a block of its own.
class ArrayDotStates
{
public:
    using Pick = std::function<bool(const GridDot&)>;

    void Take(const GridArray& grid, const Pick& pick = Pick());
    // The kept states and the spots' present ones change places; false (and
    // nothing changed) when the grid has not as many spots as when they
    // were taken.
    bool Swap(GridArray& grid);
    size_t GetCount() const { return m_states.size(); }

private:
    struct State
    {
        int32_t index;
        uint16_t flags;
        uint16_t override;
        uint16_t manual;
        short channels;
        // The first of the state's records in m_values, or -1 - k for the
        // block m_odd[k] (a spot whose channel count changed).
        int32_t at;
    };
    GridDotData Values(const State& s) const;

    std::vector<State> m_states;
    std::vector<GridDotValues> m_values;
    std::vector<GridDotData> m_odd;
    int32_t m_dots = 0;
};

class ArrayModifyCommand : public XCommand
{
public:
    ArrayModifyCommand(XData& data, GridDocData* table, bool copyValues = true);
    ArrayModifyCommand(const ArrayModifyCommand& other) = default;
    ~ArrayModifyCommand() override;

    // Both put the snapshot back (and keep the present grid in its place).
    bool Undo() override;
    bool Redo() override;

    GridDocData* GetTable() const { return m_table; }
    const std::shared_ptr<GridRefEntry>& GetSnapshot() const { return m_snapshot; }

protected:
    // A deep copy of the grid's root entry (with the spot values when the
    // copy-values flag is set).
    void SaveSnapshot();
    // In place of a copy of the grid: the states of the spots the pick
    // chooses (every spot without one), for commands that change marks and
    // values of spots only.
    void SaveDotStates(const ArrayDotStates::Pick& pick = ArrayDotStates::Pick());
    // The grid and the snapshot swapped, the grid initialised again and
    // the change bits 0x1410 applied; nothing without a root entry or a
    // snapshot. Kept spot states change places with the spots' states, the
    // background statistics are taken again and the same bits applied.
    void RestoreSnapshot();
    void SetSnapshot(const std::shared_ptr<GridRefEntry>& entry) { m_snapshot = entry; }
    bool HasSnapshot() const { return m_snapshot != nullptr || m_states != nullptr; }
    bool GetCopyValues() const { return m_copyValues; }
    void SetCopyValues(bool copyValues) { m_copyValues = copyValues; }

private:
    GridDocData* m_table;
    std::shared_ptr<GridRefEntry> m_snapshot;
    std::shared_ptr<ArrayDotStates> m_states;
    bool m_copyValues;
};

// The alignment of a grid to an image as the array library's calculators
// run it: the result (> 0 aligned), the parameter the calculator used
// (it may adjust the threshold) and the copy of the grid from before.
template <class Image, class Parameter> struct ArrayAlignRun
{
    using Calculate =
        std::function<int32_t(GridArray& grid, XProgress* progress, Image& image,
                              Parameter& parameter, std::shared_ptr<GridRefEntry>& before)>;
};
using FilterAlignRun = ArrayAlignRun<const GrayScaleData, FilterAlignmentParameter>;
using SlideAlignRun = ArrayAlignRun<const MultiGrayScaleImage, SlideAlignmentParameter>;

// The array library's calculators, which the alignment commands run unless
// another run is set: the single-image alignment of a filter, the
// multi-image positioning and segmentation of a slide.
FilterAlignRun::Calculate LibraryAlignCalculator(const FilterAlignRun*);
SlideAlignRun::Calculate LibraryAlignCalculator(const SlideAlignRun*);

// The grid aligned to the image with the new parameter, undone and redone
// by the snapshot and the old parameter. An alignment that fails or is
// cancelled stores nothing, leaves no undo entry and puts the grid back as
// it was before (from the calculator's copy), so that a cancel changes
// nothing. An alignment that ran but left every spot where it was (place
// and diameter of every channel) counts the same: no success, no undo
// entry, the grid as before; the status line says so.
template <class Run, class Parameter> class ArrayAlignmentCommand : public ArrayModifyCommand
{
public:
    ArrayAlignmentCommand(XData& data, GridDocData* table, const Parameter& parameter);
    ArrayAlignmentCommand(const ArrayAlignmentCommand& other) = default;
    XCommand* clone() const override { return new ArrayAlignmentCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

    // The calculator's run (by default the array library's align
    // calculator); without one every alignment fails.
    static void SetCalculator(typename Run::Calculate calculate)
    {
        Calculator() = std::move(calculate);
    }
    const Parameter& GetNewParameter() const { return m_new; }
    const Parameter& GetOldParameter() const { return m_old; }
    // True after a DoAction whose calculator ran to its end and moved no
    // spot: the grid was already where the image puts it.
    bool MovedNoSpot() const { return m_movedNoSpot; }

private:
    static typename Run::Calculate& Calculator()
    {
        static typename Run::Calculate calculate =
            LibraryAlignCalculator(static_cast<const Run*>(nullptr));
        return calculate;
    }
    Parameter m_new;
    Parameter m_old;
    bool m_movedNoSpot = false;
};

using ArrayFilterAlignmentCommand = ArrayAlignmentCommand<FilterAlignRun, FilterAlignmentParameter>;
using ArraySlideAlignmentCommand = ArrayAlignmentCommand<SlideAlignRun, SlideAlignmentParameter>;

// Every spot value that is missing, with progress and cancel; never undone.
class ArrayCalculateAllCommand : public XCommand
{
public:
    ArrayCalculateAllCommand(XData& data, GridDocData* table, bool recalculate);
    ArrayCalculateAllCommand(const ArrayCalculateAllCommand& other) = default;
    XCommand* clone() const override { return new ArrayCalculateAllCommand(*this); }
    // The missing values calculated; the status line says when spots have
    // no background pixel.
    bool DoAction() override;
    // What the status line says of that many spots whose background was
    // measured over no pixel; empty for none.
    static SV::String NoBkgPixelsText(int32_t spots);

private:
    GridDocData* m_table;
    bool m_recalculate;
};

// The grid laid out anew from the frame's corners where it is selected, the
// calculated values of the selected spots cleared.
class ArrayResetCommand : public ArrayModifyCommand
{
public:
    ArrayResetCommand(XData& data, GridDocData* table, bool copyValues);
    ArrayResetCommand(const ArrayResetCommand& other) = default;
    XCommand* clone() const override { return new ArrayResetCommand(*this); }
    bool DoAction() override;
};

// The spots' deviation values recalculated; never undone.
class CalcDotDeviationCommand : public XCommand
{
public:
    CalcDotDeviationCommand(XData& data, GridDocData* table);
    CalcDotDeviationCommand(const CalcDotDeviationCommand& other) = default;
    XCommand* clone() const override { return new CalcDotDeviationCommand(*this); }
    bool DoAction() override;

private:
    GridDocData* m_table;
};
