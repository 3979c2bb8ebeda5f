#pragma once
// LsImage: the XM lane finder's view of the image: the grey data, the view's
// output (only its orientation counts), the run direction and the search
// rectangle. Lanes run along the working y axis: working coordinates are
// raw coordinates when the lanes run along raw y, else raw coordinates with
// x and y exchanged.
//
// It cuts the rectangle into strips along the lanes (CreateStrips), grows
// the band area around a strip peak (FindBandArea) and hands the assembled
// lanes to a lane list (MakeLanes).

#include "lanefind/xm/lane_band.h"
#include "lanefind/xm/ls_strip.h"

#include "platform/sv/geometry.h"

#include <memory>
#include <vector>

class GrayScaleData;
class LaneCandidate;
class LaneList;
class XOutput;

class LsImage
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;

    // The data and the output are the caller's and must outlive the image.
    LsImage(const GrayScaleData* data, const XOutput* output, int direction, const Rect& rect);

    // The lanes run along raw x: the direction, exchanged by a view turned
    // by a quarter.
    bool IsHorizontal() const;
    // The search rectangle in working coordinates, justified.
    Rect GetWorkRect() const;
    // The largest activity of the grey data's table (0 without data).
    double GetMaxActivity() const;
    int32_t GetImageWidth() const;
    int32_t GetImageHeight() const;

    // Strips every step pixels across the lanes, never closer than step to
    // the image's edge, each summing the 2 step + 1 pixels around its
    // position at every working row, in one pass over the rectangle's rows.
    // Empty when no strip fits (or a line of the image cannot be read).
    std::vector<LsStripPtr> CreateStrips(int step) const;

    // The band area around the strip peak at (position, profileRow + work
    // rectangle top): the 4-connected pixels of at least the level reached
    // from the peak within two lane widths across and one along the lanes.
    LaneBand FindBandArea(int position, int profileRow, int laneWidth, double level,
                          int minimumRun) const;

    // One line lane per candidate, through the centres of its bands from
    // one edge of the search rectangle to the other, appended to the list.
    void MakeLanes(const std::vector<LaneCandidate>& lanes, LaneList& list, int laneWidth) const;

    const GrayScaleData* GetData() const { return m_data; }
    const XOutput* GetOutput() const { return m_output; }
    int GetDirection() const { return m_direction; }
    const Rect& GetRect() const { return m_rect; }

private:
    const GrayScaleData* m_data;
    const XOutput* m_output;
    int m_direction;
    Rect m_rect;
};
