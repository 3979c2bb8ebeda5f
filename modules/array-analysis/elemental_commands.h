#pragma once
// The undoable commands of the elemental display's settings: the spot
// value (kind and operation), the channel, the ratio's client channel, the
// colour method, the colour count, the standard-deviation step, one colour
// threshold, the spot filter and the scatter-plot settings. Each changes
// one setting of the evaluation's elemental display data and lets the data
// update itself with the flags the change needs; the command's name is its
// undo text. The display control's panels and the scatter-plot windows make
// them and perform them with XCommand::Do.
//
// Decisions kept in this file:
// - One family for the schematic display and its control: the parameter
//   commands change a copy of the parameter collection and store it back,
//   so its shared data is copied on write and copies held elsewhere (other
//   commands, windows) keep their values.
// - An unchanged value makes no undo entry; thresholds compare as exact
//   doubles, so undo restores the very double.
// - A command whose display data is gone from its evaluation changes
//   nothing.

#include "array/display/elemental_parameter.h"
#include "array/grid/grid_filter.h"
#include "array/grid/scatter_plot_parameter.h"
#include "framework/data/x_command.h"
#include "framework/data/x_value_command.h"

#include <cstdint>
#include <utility>

class ElementalDocData;

// The target of the elemental commands: the display data of one
// evaluation, and the name the command shows.
class ElementalCommand : public XCommand
{
public:
    ElementalCommand(XData& data, ElementalDocData* part, const char* name);
    ElementalCommand(const ElementalCommand&) = default;

    bool IsTargetAlive() const override;
    ElementalDocData* GetPart() const { return m_part; }

protected:
    ElementalDocData* m_part;
};

// A command on one value of the display data: T the value, Traits its
// reading, setting and update flags.
template <class T, class Traits>
class ElementalValueCommand : public XValueCommand<ElementalCommand, T>
{
public:
    ElementalValueCommand(XData& data, ElementalDocData* part, const T& value)
        : XValueCommand<ElementalCommand, T>(value, data, part, Traits::NAME)
    {
    }
    XCommand* clone() const override { return new ElementalValueCommand(*this); }

protected:
    T GetValue() const override { return Traits::Get(*this->m_part); }
    void SetValue(const T& value) override { Traits::Set(*this->m_part, value); }
    void Changed() override;
};

namespace ElementalCommands {

// Kind ("Elemental") and operation together.
struct DataValue
{
    short kind = 0;
    short operation = 0;
    bool operator==(const DataValue& o) const { return kind == o.kind && operation == o.operation; }
};

// One threshold: the index and its value.
struct ThresholdValue
{
    short index = 0;
    double value = 0;
    bool operator==(const ThresholdValue& o) const { return index == o.index && value == o.value; }
};

// The scatter-plot settings, equal by ScatterPlotParameter::IsEqual.
struct ScatterValue
{
    ScatterPlotParameter parameter = ScatterPlotParameter(-1);
    bool operator==(const ScatterValue& o) const { return parameter.IsEqual(o.parameter); }
};

struct DataTraits
{
    static constexpr const char* NAME = "Change schematic data";
    static constexpr uint32_t FLAGS = 0x10040;
    static DataValue Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, const DataValue& v);
};
struct ChannelTraits
{
    static constexpr const char* NAME = "Change schematic array channel";
    static constexpr uint32_t FLAGS = 0x10040;
    static short Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, short v);
};
struct RatioClientTraits
{
    static constexpr const char* NAME = "Change schematic array channel";
    static constexpr uint32_t FLAGS = 0x10040;
    static short Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, short v);
};
struct MethodTraits
{
    static constexpr const char* NAME = "Change schematic method";
    static constexpr uint32_t FLAGS = 0x0020;
    static short Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, short v);
};
struct ColorCountTraits
{
    static constexpr const char* NAME = "Change schematic color count";
    static constexpr uint32_t FLAGS = 0x0020;
    static short Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, short v);
};
struct PitchSDTraits
{
    static constexpr const char* NAME = "Change schematic SD pitch";
    static constexpr uint32_t FLAGS = 0x0020;
    static short Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, short v);
};
// The value read is that of the command's own index (kept in the new
// value); an index outside the table changes nothing but still redraws.
struct ThresholdTraits
{
    static constexpr const char* NAME = "Change schematic threshold";
    static constexpr uint32_t FLAGS = 0x0020;
    static void Set(ElementalDocData& part, const ThresholdValue& v);
};
struct FilterTraits
{
    static constexpr const char* NAME = "Change schematic dot filtering";
    static constexpr uint32_t FLAGS = 0x2440;
    static GridDotFilter Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, const GridDotFilter& v);
};
struct ScatterTraits
{
    static constexpr const char* NAME = "Change scatter plot settings";
    static constexpr uint32_t FLAGS = 0x20000;
    static ScatterValue Get(const ElementalDocData& part);
    static void Set(ElementalDocData& part, const ScatterValue& v);
};

// The display data's update after a change.
void Update(ElementalDocData& part, uint32_t flags);

} // namespace ElementalCommands

template <class T, class Traits> void ElementalValueCommand<T, Traits>::Changed()
{
    ElementalCommands::Update(*this->m_part, Traits::FLAGS);
}

class ChangeElementalDataCommand
    : public ElementalValueCommand<ElementalCommands::DataValue, ElementalCommands::DataTraits>
{
public:
    ChangeElementalDataCommand(XData& data, ElementalDocData* part, short kind, short operation)
        : ElementalValueCommand(data, part, ElementalCommands::DataValue{kind, operation})
    {
    }
    XCommand* clone() const override { return new ChangeElementalDataCommand(*this); }
};

class ChangeElementalArrayChannelCommand
    : public ElementalValueCommand<short, ElementalCommands::ChannelTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalArrayChannelCommand(*this); }
};

class ChangeElementalRatioClientCommand
    : public ElementalValueCommand<short, ElementalCommands::RatioClientTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalRatioClientCommand(*this); }
};

class ChangeElementalMethodCommand
    : public ElementalValueCommand<short, ElementalCommands::MethodTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalMethodCommand(*this); }
};

class ChangeElementalColorCountCommand
    : public ElementalValueCommand<short, ElementalCommands::ColorCountTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalColorCountCommand(*this); }
};

class ChangeElementalPitchSDCommand
    : public ElementalValueCommand<short, ElementalCommands::PitchSDTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalPitchSDCommand(*this); }
};

class ChangeElementalThresholdCommand
    : public XValueCommand<ElementalCommand, ElementalCommands::ThresholdValue>
{
public:
    ChangeElementalThresholdCommand(XData& data, ElementalDocData* part, short index, double value);
    XCommand* clone() const override { return new ChangeElementalThresholdCommand(*this); }

protected:
    ElementalCommands::ThresholdValue GetValue() const override;
    void SetValue(const ElementalCommands::ThresholdValue& value) override;
    void Changed() override;
};

class ChangeElementalFilterCommand
    : public ElementalValueCommand<GridDotFilter, ElementalCommands::FilterTraits>
{
public:
    using ElementalValueCommand::ElementalValueCommand;
    XCommand* clone() const override { return new ChangeElementalFilterCommand(*this); }
};

class ChangeScatterPlotParameterCommand
    : public ElementalValueCommand<ElementalCommands::ScatterValue,
                                   ElementalCommands::ScatterTraits>
{
public:
    // The new settings share the given value's data.
    ChangeScatterPlotParameterCommand(XData& data, ElementalDocData* part,
                                      const ScatterPlotParameter& value)
        : ElementalValueCommand(data, part, ElementalCommands::ScatterValue{value})
    {
    }
    XCommand* clone() const override { return new ChangeScatterPlotParameterCommand(*this); }
};
