/*
 * Sets up the plot choices with their stored ids and defaults, and compares two sets of them.
 */
#include "array/grid/scatter_plot_parameter.h"

#include "base/param/typed_parameter.h"

ScatterPlotParameter::ScatterPlotParameter(short id)
    : ParameterCollection(SV::String("ScatterPlotParameter"), id, COUNT)
{
    setParameterAtIndex(ELEMENTAL, ShortParameter("Elemental", 1, 0));
    setParameterAtIndex(CHANNEL, ShortParameter("Channel", 2, 1));
    setParameterAtIndex(FIELD, ShortParameter("Field", 5, -1));
    setParameterAtIndex(BLOCK, ShortParameter("Block", 6, -1));
}

ScatterPlotParameter::~ScatterPlotParameter() = default;

// Field and block take no part, so two sets that differ only there count as equal.
bool ScatterPlotParameter::IsEqual(const ScatterPlotParameter& o) const
{
    return GetElemental() == o.GetElemental() && GetChannel() == o.GetChannel();
}
