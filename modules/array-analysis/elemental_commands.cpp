/*
 * Connects the undoable display commands to the ElementalData of one ElementalDocData. A command
 * reads its old value through its traits' Get, writes a value through Set, and then has Changed
 * pass the traits' flags to Update, which forwards them to the part. Settings kept in
 * ElementalParameter are written through ChangeElemental, while the ratio client, threshold, dot
 * filter and scatter-plot settings have setters of their own on the data. The threshold command
 * supplies its own GetValue, because what it reads depends on the index it carries.
 */
#include "modules/array-analysis/elemental_commands.h"

#include "framework/data/x_data.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_doc_data.h"

#include <limits>

ElementalCommand::ElementalCommand(XData& data, ElementalDocData* part, const char* name)
    : XCommand(data), m_part(part)
{
    EnableUndo(SV::String(name), true, true);
}

// The stored pointer is only compared with the data's current entry, not dereferenced, so the test
// also works after the part has been deleted. The null check comes first because a null part could
// otherwise match a lookup that finds nothing.
bool ElementalCommand::IsTargetAlive() const
{
    return m_part && GetData().GetDocData(ArrayAnalysis::XID_ELEMENTAL) == m_part;
}

namespace ElementalCommands {

namespace {

// The callback edits a local copy by reference, and all its edits reach the data in one
// SetElementalParameter call, so two fields changed together are stored together.
template <class F> void ChangeElemental(ElementalDocData& part, F change)
{
    ElementalData& data = part.GetElementalData();
    ElementalParameter p = data.GetElementalParameter();
    change(p);
    data.SetElementalParameter(p);
}

} // namespace

void Update(ElementalDocData& part, uint32_t flags)
{
    part.UpdateData(flags);
}

DataValue DataTraits::Get(const ElementalDocData& part)
{
    const ElementalParameter& p = part.GetElementalData().GetElementalParameter();
    return DataValue{p.GetElemental(), p.GetOperation()};
}

void DataTraits::Set(ElementalDocData& part, const DataValue& v)
{
    ChangeElemental(part, [&](ElementalParameter& p) {
        p.SetElemental(v.kind);
        p.SetOperation(v.operation);
    });
    // Must follow the store, so that the colours are set up with the new kind and operation in
    // place.
    part.GetElementalData().InitColors();
}

short ChannelTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetElementalParameter().GetChannel();
}

void ChannelTraits::Set(ElementalDocData& part, short v)
{
    ChangeElemental(part, [&](ElementalParameter& p) { p.SetChannel(v); });
}

short RatioClientTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetRatioParameter().GetClientIndex();
}

// The client index lives in ElementalRatioParameter, not ElementalParameter, so ChangeElemental
// cannot be used; the same copy, change and store steps are done here.
void RatioClientTraits::Set(ElementalDocData& part, short v)
{
    ElementalRatioParameter p = part.GetElementalData().GetRatioParameter();
    p.SetClientIndex(v);
    part.GetElementalData().SetRatioParameter(p);
}

short MethodTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetElementalParameter().GetMethod();
}

void MethodTraits::Set(ElementalDocData& part, short v)
{
    ChangeElemental(part, [&](ElementalParameter& p) { p.SetMethod(v); });
}

short ColorCountTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetElementalParameter().GetNumColors();
}

void ColorCountTraits::Set(ElementalDocData& part, short v)
{
    ChangeElemental(part, [&](ElementalParameter& p) { p.SetNumColors(v); });
    // Runs after the new count is stored, since the colours have to be set up for that count.
    part.GetElementalData().InitColors();
}

short PitchSDTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetElementalParameter().GetPitchSD();
}

void PitchSDTraits::Set(ElementalDocData& part, short v)
{
    ChangeElemental(part, [&](ElementalParameter& p) { p.SetPitchSD(v); });
}

void ThresholdTraits::Set(ElementalDocData& part, const ThresholdValue& v)
{
    (void)part.GetElementalData().SetThreshold(v.index, v.value);
}

GridDotFilter FilterTraits::Get(const ElementalDocData& part)
{
    return part.GetElementalData().GetExcludeDots();
}

void FilterTraits::Set(ElementalDocData& part, const GridDotFilter& v)
{
    part.GetElementalData().SetExcludeDots(v);
}

ScatterValue ScatterTraits::Get(const ElementalDocData& part)
{
    return ScatterValue{part.GetElementalData().GetScatterPlotParameter()};
}

void ScatterTraits::Set(ElementalDocData& part, const ScatterValue& v)
{
    part.GetElementalData().SetScatterPlotParameter(v.parameter);
}

} // namespace ElementalCommands

ChangeElementalThresholdCommand::ChangeElementalThresholdCommand(XData& data,
                                                                 ElementalDocData* part,
                                                                 short index, double value)
    : XValueCommand(ElementalCommands::ThresholdValue{index, value}, data, part,
                    ElementalCommands::ThresholdTraits::NAME)
{
}

ElementalCommands::ThresholdValue ChangeElementalThresholdCommand::GetValue() const
{
    const short index = m_new.index;
    // There is one threshold fewer than colours: with 8 colours, indices 0 to 6 are read and 7
    // gives NaN. NaN equals nothing, not even itself, so such an old value never compares equal to
    // the new one.
    const ElementalData& data = m_part->GetElementalData();
    // Outside the table there is no old value: the change is made (and
    // refused by the data), the display redrawn.
    if (index < 0 || index >= data.GetColorCount() - 1)
        return ElementalCommands::ThresholdValue{index, std::numeric_limits<double>::quiet_NaN()};
    return ElementalCommands::ThresholdValue{index, data.GetThreshold(index)};
}

void ChangeElementalThresholdCommand::SetValue(const ElementalCommands::ThresholdValue& value)
{
    ElementalCommands::ThresholdTraits::Set(*m_part, value);
}

void ChangeElementalThresholdCommand::Changed()
{
    ElementalCommands::Update(*m_part, ElementalCommands::ThresholdTraits::FLAGS);
}
