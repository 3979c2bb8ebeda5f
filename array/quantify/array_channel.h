#pragma once
// One channel of an array evaluation: the array measured on it and the
// channel's index in the array's channel table, which holds the channel's
// ratio cut-off. The comparison of two arrays hands channels to the
// documents that show them; the channel does not own its array.

#include "array/grid/grid_array.h"

class ArrayChannel
{
public:
    ArrayChannel(GridArray* array, short index) : m_array(array), m_index(index) {}

    GridArray* GetArray() const { return m_array; }
    short GetIndex() const { return m_index; }
    // The index lies in the array's channel table.
    bool IsValid() const { return m_array && m_index >= 0 && m_index < m_array->GetChannels(); }
    // The channel's cut-off; a default cut-off for an index outside the table.
    RatioCutOff GetRatioCutOff() const
    {
        return IsValid() ? m_array->GetChannelInfo(m_index).GetRatioCutOff() : RatioCutOff();
    }

private:
    GridArray* m_array;
    short m_index;
};
