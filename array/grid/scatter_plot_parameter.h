#pragma once
// The choices of the array module's scatter plots ("ScatterPlotParameter",
// 4 members): 0 "Elemental" (1) short 0, the spot value kind plotted; 1
// "Channel" (2) short 1; 2 "Field" (5) short -1 and 3 "Block" (6) short -1,
// the field and block chosen (-1 none), stored as shorts and handed out as
// longs.

#include "base/param/parameter_collection.h"

#include <cstdint>

class ScatterPlotParameter : public ParameterCollection
{
public:
    enum : int
    {
        ELEMENTAL,
        CHANNEL,
        FIELD,
        BLOCK,
        COUNT
    };

    explicit ScatterPlotParameter(short id = -1);
    ScatterPlotParameter(const ScatterPlotParameter&) = default;
    ScatterPlotParameter(ScatterPlotParameter&&) noexcept = default;
    ScatterPlotParameter& operator=(const ScatterPlotParameter&) = default;
    ScatterPlotParameter& operator=(ScatterPlotParameter&&) noexcept = default;
    ~ScatterPlotParameter() override;

    short GetElemental() const { return getShortParameterValue(ELEMENTAL, 0); }
    void SetElemental(short v) { setShortParameterValue(ELEMENTAL, v); }
    short GetChannel() const { return getShortParameterValue(CHANNEL, 0); }
    void SetChannel(short v) { setShortParameterValue(CHANNEL, v); }
    int32_t GetField() const { return getShortParameterValue(FIELD, 0); }
    void SetField(int32_t v) { setShortParameterValue(FIELD, short(v)); }
    int32_t GetBlock() const { return getShortParameterValue(BLOCK, 0); }
    void SetBlock(int32_t v) { setShortParameterValue(BLOCK, short(v)); }

    // "Elemental" and "Channel" by value.
    bool IsEqual(const ScatterPlotParameter& other) const;
};
