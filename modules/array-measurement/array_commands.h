#pragma once
// The expensive work on one array evaluation: calculating every missing spot
// value, resetting the grid to its ideal layout and recalculating the spot
// deviation, and the base of the commands that change the grid itself and
// are undone by putting back a deep copy of the grid (ArrayModifyCommand).
//
// Decision kept in this file: the snapshot of an ArrayModifyCommand swaps
// with the grid at every undo and redo, so one copy serves both directions.

#include "framework/data/x_command.h"

#include <memory>

class GridDocData;
class GridRefEntry;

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
    // The grid and the snapshot swapped, the grid initialised again and
    // the change bits 0x1410 applied; nothing without a root entry or a
    // snapshot.
    void RestoreSnapshot();
    void SetSnapshot(const std::shared_ptr<GridRefEntry>& entry) { m_snapshot = entry; }

private:
    GridDocData* m_table;
    std::shared_ptr<GridRefEntry> m_snapshot;
    bool m_copyValues;
};

// Every spot value that is missing, with progress and cancel; never undone.
class ArrayCalculateAllCommand : public XCommand
{
public:
    ArrayCalculateAllCommand(XData& data, GridDocData* table, bool recalculate);
    ArrayCalculateAllCommand(const ArrayCalculateAllCommand& other) = default;
    XCommand* clone() const override { return new ArrayCalculateAllCommand(*this); }
    bool DoAction() override;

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
