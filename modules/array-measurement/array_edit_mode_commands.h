#pragma once
// The commands that switch the interactive editing of an evaluation's grid
// on its image window: the editor of the whole array frame, of the field
// lattice or of the spotting of a field, and the edit level at which clicks
// select grid entries. None of them is undoable: they change what the user
// edits, not the array.
//
// An edit command asked for the level its editor already edits does
// nothing and reports false. A grid editor of another level is ended with
// its changes kept (the user moves on from one level to the next); any
// other editor of the window is ended without keeping them.

#include "framework/data/x_command.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>

class GridDocData;
class XDocWin;
class XOutput;

// Editor ids of the array library's grid editors.
enum : uint16_t
{
    GRID_EDITOR_FIELD_MATRIX = 4499,
    GRID_EDITOR_FRAME = 4500,
    GRID_EDITOR_LATTICE = 4501,
    GRID_EDITOR_SPOTTING = 4502,
    GRID_EDITOR_FRAME_2 = 4503,
    GRID_EDITOR_ALIGN = 4504,
    GRID_EDITOR_TEMPLATE = 4505,
};

// The plain pointer mode, in which the grid editors work.
constexpr uint16_t ARRAY_MOUSE_SELECT = 1901;

// The steps the three edit commands share; a kind says which editor it
// starts.
class EditArrayLevelCommand : public XCommand
{
public:
    EditArrayLevelCommand(XData& data, const EventLink& link) : XCommand(data), m_link(link) {}
    EditArrayLevelCommand(const EditArrayLevelCommand& other) = default;
    bool DoAction() override;

    const EventLink& GetLink() const { return m_link; }

protected:
    // Whether an editor of that id already edits this level.
    virtual bool EditsLevel(uint16_t id) const = 0;
    // Whether an editor of that id is ended keeping its changes.
    virtual bool KeepsChanges(uint16_t id) const = 0;
    // Starts the level's editor.
    virtual bool StartEditor(GridDocData& table, XOutput& output, XDocWin* window) = 0;

private:
    EventLink m_link;
};

class EditArrayFrameLevelCommand : public EditArrayLevelCommand
{
public:
    using EditArrayLevelCommand::EditArrayLevelCommand;
    XCommand* clone() const override { return new EditArrayFrameLevelCommand(*this); }

protected:
    bool EditsLevel(uint16_t id) const override;
    bool KeepsChanges(uint16_t id) const override;
    bool StartEditor(GridDocData& table, XOutput& output, XDocWin* window) override;
};

class EditArrayFieldLevelCommand : public EditArrayLevelCommand
{
public:
    using EditArrayLevelCommand::EditArrayLevelCommand;
    XCommand* clone() const override { return new EditArrayFieldLevelCommand(*this); }

protected:
    bool EditsLevel(uint16_t id) const override;
    bool KeepsChanges(uint16_t id) const override;
    bool StartEditor(GridDocData& table, XOutput& output, XDocWin* window) override;
};

class EditArraySpottingLevelCommand : public EditArrayLevelCommand
{
public:
    using EditArrayLevelCommand::EditArrayLevelCommand;
    XCommand* clone() const override { return new EditArraySpottingLevelCommand(*this); }

protected:
    bool EditsLevel(uint16_t id) const override;
    bool KeepsChanges(uint16_t id) const override;
    bool StartEditor(GridDocData& table, XOutput& output, XDocWin* window) override;
};

// The edit level (1 fields of the frame, 2 blocks, 3 spots) of the
// evaluation's array; false when it was that level already. Either way the
// plain pointer mode is on afterwards (or the image is marked for repaint
// when it was on).
class ArraySelectModeCommand : public XCommand
{
public:
    ArraySelectModeCommand(XData& data, short level) : XCommand(data), m_level(level) {}
    ArraySelectModeCommand(const ArraySelectModeCommand& other) = default;
    XCommand* clone() const override { return new ArraySelectModeCommand(*this); }
    bool DoAction() override;

    short GetLevel() const { return m_level; }

private:
    short m_level;
};
