#pragma once
// The undoable commands of the spots' quality: the rating settings
// (homogeneity, repetition, saturation) with the re-rating they cause, and
// the manual marks, a bad code (bits 0 to 2 of a channel's quality word)
// and the OK mark (bit 3), of the selected spots or of one clicked spot.
// Channel -1 stands for every channel of a spot. The commands on the
// selection are undone by a grid snapshot; the single-spot commands keep
// the spot's old and new value records (shared copy on write) and copy the
// mark's bits back.
//
// Decisions kept in this file:
// - The single-spot commands keep the spot's place (dot_place.h), never its
//   address; when nothing stands at the place any more, the target is gone.
// - A channel at or above the spot's channel count marks nothing (the value
//   records are not range-checked by the grid).
// - Undo texts are the program's own, "attribiute" and "attibute" included.

#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/quality_parameter.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/dot_place.h"

#include <cstdint>

class GridDot;

// Change bits of the quality commands.
namespace ArrayQualityChanges {
// The rating of the selected spots or a rating setting changed.
constexpr uint32_t RATING = 0x10680;
// One spot changed.
constexpr uint32_t DOT = 0x10610;
} // namespace ArrayQualityChanges

// The normalisation leaves out spots of bad quality: method 1, 2 or 3 with
// the "ExcludeBad" of its own parameter set.
bool NormalisationExcludesBad(const NormalisationParameter& parameter);

// The homogeneity rating's diameter, which needs the deviation measured
// again: the deviation and normalised values of all spots are cleared.
class SetDotDeviationDiameterCommand : public ArrayModifyCommand
{
public:
    SetDotDeviationDiameterCommand(XData& data, GridDocData* table,
                                   const QualityParameter::DotDeviationParameter& parameter);
    SetDotDeviationDiameterCommand(const SetDotDeviationDiameterCommand& other) = default;
    XCommand* clone() const override { return new SetDotDeviationDiameterCommand(*this); }
    // False when the parameter equals the stored one or no spot was
    // cleared.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Store(const QualityParameter::DotDeviationParameter& parameter);

    QualityParameter::DotDeviationParameter m_new;
    QualityParameter::DotDeviationParameter m_old;
};

// A rating setting stored and every spot re-rated from its values.
template <class Parameter> class ChangeQualityParameterCommand : public XCommand
{
public:
    ChangeQualityParameterCommand(XData& data, GridDocData* table, const Parameter& parameter);
    ChangeQualityParameterCommand(const ChangeQualityParameterCommand& other) = default;
    XCommand* clone() const override { return new ChangeQualityParameterCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

private:
    void Apply(const Parameter& parameter);

    GridDocData* m_table;
    Parameter m_new;
    Parameter m_old;
};

using ChangeDotDeviationQualityParameterCommand =
    ChangeQualityParameterCommand<QualityParameter::DotDeviationParameter>;
using ChangeRepetitionQualityParameterCommand =
    ChangeQualityParameterCommand<QualityParameter::RepetitionParameter>;
using ChangeSaturationQualityParameterCommand =
    ChangeQualityParameterCommand<QualityParameter::SaturationParameter>;

// The bad code of the selected spots (code 1 to 7 set, or cleared).
class SetBadQualityCommand : public ArrayModifyCommand
{
public:
    SetBadQualityCommand(XData& data, GridDocData* table, short channel, short code, bool set);
    SetBadQualityCommand(const SetBadQualityCommand& other) = default;
    XCommand* clone() const override { return new SetBadQualityCommand(*this); }
    // False when no quality word changed.
    bool DoAction() override;

private:
    short m_channel;
    short m_code;
    bool m_set;
};

// The OK mark of the selected spots.
class SetOkQualityCommand : public ArrayModifyCommand
{
public:
    SetOkQualityCommand(XData& data, GridDocData* table, short channel, bool set);
    SetOkQualityCommand(const SetOkQualityCommand& other) = default;
    XCommand* clone() const override { return new SetOkQualityCommand(*this); }
    bool DoAction() override;

private:
    short m_channel;
    bool m_set;
};

// The bad code of one spot (0 clears it). DoAction leaves the change bits
// (0 or 0x10610) in the command for the issuer to apply.
class SetBadDotCommand : public XCommand
{
public:
    SetBadDotCommand(XData& data, GridDocData* table, GridDot* dot, short channel, short code);
    SetBadDotCommand(const SetBadDotCommand& other) = default;
    XCommand* clone() const override { return new SetBadDotCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    bool IsTargetAlive() const override;

    uint32_t GetChangeFlags() const { return m_changes; }

private:
    GridDocData* m_table;
    GridDotPlace m_place;
    short m_channel;
    short m_code;
    GridDotData m_old;
    GridDotData m_new;
    uint32_t m_changes = 0;
};

// The OK mark of one spot: set only on a channel that carries some rating
// or code. Change bits as for SetBadDotCommand.
class SetOkDotCommand : public XCommand
{
public:
    SetOkDotCommand(XData& data, GridDocData* table, GridDot* dot, short channel, bool set);
    SetOkDotCommand(const SetOkDotCommand& other) = default;
    XCommand* clone() const override { return new SetOkDotCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    bool IsTargetAlive() const override;

    uint32_t GetChangeFlags() const { return m_changes; }

private:
    GridDocData* m_table;
    GridDotPlace m_place;
    short m_channel;
    bool m_set;
    GridDotData m_old;
    GridDotData m_new;
    uint32_t m_changes = 0;
};

// On the channel (every channel for -1) of each selected spot: the bits of
// the mask replaced by those of the value where they differ. Counts the
// words changed.
class SetBadQualityVisitor : public GridVisitor
{
public:
    SetBadQualityVisitor(short channel, uint16_t mask, uint16_t value)
        : m_channel(channel), m_mask(mask), m_value(value)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    short m_channel;
    uint16_t m_mask;
    uint16_t m_value;
};

// The bits of the mask cleared where any is set.
class ClearBadQualityVisitor : public GridVisitor
{
public:
    ClearBadQualityVisitor(short channel, uint16_t mask) : m_channel(channel), m_mask(mask) {}
    int32_t VisitDot(GridDot& dot) override;

private:
    short m_channel;
    uint16_t m_mask;
};
