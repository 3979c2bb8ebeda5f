#pragma once
// The undoable commands that change how an array is quantified: the
// background method and its parameters, the background and reference marks
// of the selected spots or of one clicked spot, the normalisation, the
// alignment parameters of filters and slides, the ratio settings and the
// ratio's master channel. Each keeps the old and the new setting; where a
// change invalidates measured values it clears them, and where undo must
// bring values back exactly it keeps a grid snapshot (ArrayModifyCommand).
// Every DoAction that changes nothing returns false, so that no undo entry
// is made; the marks of the selection count as changed only on the spots
// whose mark changes.
//
// Decisions kept in this file:
// - The single-spot commands keep the spot's place (dot_place.h), never its
//   address, and find the spot there at every step; when nothing stands at
//   the place any more, the command's target is gone.
// - The reference click editor has a single-spot command of its own,
//   SetRefDotCommand: the reference mark of one spot, undone by a snapshot
//   as the reference mark of the selection is.
// - A changed filter alignment parameter marks the array data changed, so
//   that closing the evaluation asks to save it; nothing is recalculated.
// - Merge mode 2 of the filter alignment parameter merges into the command
//   on top of the undo history whatever came between the two (values typed
//   one after another too), as long as that command is of the same kind.

#include "array/grid/alignment_parameter.h"
#include "array/grid/background_parameter.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/ratio_parameter.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/dot_place.h"

#include <cstdint>

class GridDot;

// Change bits the setting commands apply.
namespace ArraySettingChanges {
// Values changed: the image and the table repainted.
constexpr uint32_t VALUES = 0x610;
// Settings changed, nothing to recalculate.
constexpr uint32_t SETTINGS = 0x400600;
constexpr uint32_t NORMALISATION = 0x600600;
constexpr uint32_t RATING = 0x10;
constexpr uint32_t SETTING = 0x400000;
constexpr uint32_t RATIO = 0x200000;
} // namespace ArraySettingChanges

// The background setting with a snapshot when every spot has a background
// value; the two commands below differ in how they make the new setting.
class ChangeBackgroundCommand : public ArrayModifyCommand
{
public:
    ChangeBackgroundCommand(XData& data, GridDocData* table);
    ChangeBackgroundCommand(const ChangeBackgroundCommand& other) = default;

    bool Undo() override;
    bool Redo() override;

    const BackgroundParameter& GetOldParameter() const { return m_old; }
    const BackgroundParameter& GetNewParameter() const { return m_new; }

protected:
    // Steps 3 to 6 of the action, old and new set: the snapshot when every
    // spot has a background value, the new setting stored, the values of
    // all spots cleared when any spot had one.
    bool Apply();

    BackgroundParameter m_old{-1};
    BackgroundParameter m_new{-1};

private:
    void Step(bool undo);
};

class ChangeBkgModeCommand : public ChangeBackgroundCommand
{
public:
    ChangeBkgModeCommand(XData& data, GridDocData* table, short mode);
    ChangeBkgModeCommand(const ChangeBkgModeCommand& other) = default;
    XCommand* clone() const override { return new ChangeBkgModeCommand(*this); }
    // False when the array has the mode already.
    bool DoAction() override;

private:
    short m_mode;
};

class ChangeBackgroundParameterCommand : public ChangeBackgroundCommand
{
public:
    // The parameter's data is shared, not copied.
    ChangeBackgroundParameterCommand(XData& data, GridDocData* table,
                                     const BackgroundParameter& parameter);
    ChangeBackgroundParameterCommand(const ChangeBackgroundParameterCommand& other) = default;
    XCommand* clone() const override { return new ChangeBackgroundParameterCommand(*this); }
    // False when the parameter equals the stored one.
    bool DoAction() override;
};

// The background mark of the selected spots; undone by the snapshot, which
// copies the values when every spot had a background value.
class SetBkgAttributeCommand : public ArrayModifyCommand
{
public:
    SetBkgAttributeCommand(XData& data, GridDocData* table, bool set);
    SetBkgAttributeCommand(const SetBkgAttributeCommand& other) = default;
    XCommand* clone() const override { return new SetBkgAttributeCommand(*this); }
    // False when no spot is selected.
    bool DoAction() override;

private:
    bool m_set;
};

// The reference mark of the selected spots; no values are cleared.
class SetRefAttributeCommand : public ArrayModifyCommand
{
public:
    SetRefAttributeCommand(XData& data, GridDocData* table, bool set);
    SetRefAttributeCommand(const SetRefAttributeCommand& other) = default;
    XCommand* clone() const override { return new SetRefAttributeCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    bool m_set;
};

// The background mark of one spot. DoAction leaves the change bits in the
// command (0 when nothing changed) for the issuer to apply.
class SetBkgDotCommand : public ArrayModifyCommand
{
public:
    SetBkgDotCommand(XData& data, GridDocData* table, GridDot* dot, bool set);
    SetBkgDotCommand(const SetBkgDotCommand& other) = default;
    XCommand* clone() const override { return new SetBkgDotCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    // With a snapshot the grid itself; without, a spot at the place.
    bool IsTargetAlive() const override;

    uint32_t GetChangeFlags() const { return m_changes; }
    const GridDotPlace& GetPlace() const { return m_place; }

private:
    bool Mark(bool on);

    GridDotPlace m_place;
    bool m_set;
    uint32_t m_changes = 0;
};

// The reference mark of one spot, with a snapshot without values; change
// bits 0x610 left in the command for the issuer.
class SetRefDotCommand : public ArrayModifyCommand
{
public:
    SetRefDotCommand(XData& data, GridDocData* table, GridDot* dot, bool set);
    SetRefDotCommand(const SetRefDotCommand& other) = default;
    XCommand* clone() const override { return new SetRefDotCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

    uint32_t GetChangeFlags() const { return m_changes; }

private:
    GridDotPlace m_place;
    bool m_set;
    uint32_t m_changes = 0;
};

class ChangeNormalisationParameterCommand : public XCommand
{
public:
    ChangeNormalisationParameterCommand(XData& data, GridDocData* table,
                                        const NormalisationParameter& parameter);
    ChangeNormalisationParameterCommand(const ChangeNormalisationParameterCommand& other) = default;
    XCommand* clone() const override { return new ChangeNormalisationParameterCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

    const NormalisationParameter& GetOldParameter() const { return m_old; }

private:
    // Stored, every normalised value cleared, 0x600600.
    void Apply(const NormalisationParameter& parameter);

    GridDocData* m_table;
    NormalisationParameter m_old{-1};
    NormalisationParameter m_new;
};

class ChangeFilterAlignmentParameterCommand : public XCommand
{
public:
    // Kinds: 0 diameter, 1 mobility, 2 threshold, 3 "use pattern", other
    // values any parameter. Merge modes: 0 applied but never undoable, 1 one
    // undo entry per change, 2 merged into the command on top of the undo
    // history when it is one of the same kind.
    enum : int
    {
        KIND_DIAMETER = 0,
        KIND_MOBILITY = 1,
        KIND_THRESHOLD = 2,
        KIND_USE_PATTERN = 3,
    };
    ChangeFilterAlignmentParameterCommand(XData& data, GridDocData* table,
                                          const FilterAlignmentParameter& parameter, int kind,
                                          int mergeMode);
    ChangeFilterAlignmentParameterCommand(const ChangeFilterAlignmentParameterCommand& other) =
        default;
    XCommand* clone() const override { return new ChangeFilterAlignmentParameterCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

    int GetKind() const { return m_kind; }
    const FilterAlignmentParameter& GetNewParameter() const { return m_new; }
    const FilterAlignmentParameter& GetOldParameter() const { return m_old; }

private:
    GridDocData* m_table;
    FilterAlignmentParameter m_new;
    FilterAlignmentParameter m_old{-1};
    int m_mergeMode;
    int m_kind;
};

class ChangeSlideAlignmentParameterCommand : public XCommand
{
public:
    ChangeSlideAlignmentParameterCommand(XData& data, GridDocData* table,
                                         const SlideAlignmentParameter& parameter);
    ChangeSlideAlignmentParameterCommand(const ChangeSlideAlignmentParameterCommand& other) =
        default;
    XCommand* clone() const override { return new ChangeSlideAlignmentParameterCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Apply(const SlideAlignmentParameter& parameter);

    GridDocData* m_table;
    SlideAlignmentParameter m_new;
    SlideAlignmentParameter m_old{-1};
};

class ChangeRatioParameterCommand : public XCommand
{
public:
    ChangeRatioParameterCommand(XData& data, GridDocData* table, const RatioParameter& parameter);
    ChangeRatioParameterCommand(const ChangeRatioParameterCommand& other) = default;
    XCommand* clone() const override { return new ChangeRatioParameterCommand(*this); }
    // False while the parameter still shares its data with the stored one.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Apply(const RatioParameter& parameter);

    GridDocData* m_table;
    RatioParameter m_old{-1};
    RatioParameter m_new;
};

// The master channel of the ratios; the elemental display's client channel
// (data part 72, reached through the evaluation) moves off the new master.
class ChangeRatioMasterCommand : public XCommand
{
public:
    ChangeRatioMasterCommand(XData& data, GridDocData* table, short masterIndex);
    ChangeRatioMasterCommand(const ChangeRatioMasterCommand& other) = default;
    XCommand* clone() const override { return new ChangeRatioMasterCommand(*this); }
    // False for the present master, a negative index or one not below the
    // channel count.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void SetMaster(short index);

    GridDocData* m_table;
    short m_new;
    short m_old = 0;
};

// Sets or clears the background mark of every selected spot; counts the
// spots whose mark changed, so that marking spots that carry the mark
// already changes nothing (and clears no values).
class SetBkgFlagVisitor : public GridVisitor
{
public:
    explicit SetBkgFlagVisitor(bool set) : m_set(set) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    bool m_set;
};

// The same for the reference mark.
class SetRefFlagVisitor : public GridVisitor
{
public:
    explicit SetRefFlagVisitor(bool set) : m_set(set) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    bool m_set;
};
