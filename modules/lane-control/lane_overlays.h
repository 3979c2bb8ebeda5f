#pragma once
// The drawers of lane labels on the image: straight lanes get their label
// just before the lane's start; radial and ring lanes get none.

#include "data1d/kvd1_510.h"
#include "graphtable/core/region_label_format.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"

#include <memory>

class Lane;
class LaneDocData;
class LaneRegion;
class XOutput;

class LaneRegionLabelDrawer
{
public:
    explicit LaneRegionLabelDrawer(LaneDocData& data);
    LaneRegionLabelDrawer(const LaneRegionLabelDrawer&) = delete;
    LaneRegionLabelDrawer& operator=(const LaneRegionLabelDrawer&) = delete;
    virtual ~LaneRegionLabelDrawer();

    virtual void Draw(XOutput& output, const Lane& lane, LaneIndex index,
                      const SV::T_RECTANGLE<int32_t>& visible, int channel,
                      bool verticalBandLabels) = 0;

    // The drawer of the region's kind; null for a kind without one.
    static std::unique_ptr<LaneRegionLabelDrawer> For(LaneDocData& data, const LaneRegion& region);
    // The format's font at its height (tenths of points) in raw units on the
    // device; height the label height in raw units.
    static SV::Font LabelFont(const XOutput& output, const RegionLabelFormat& format,
                              int32_t& height);

protected:
    LaneDocData& m_data;
    RegionLabelFormat m_format;
};

class LineLaneRegionLabelDrawer : public LaneRegionLabelDrawer
{
public:
    using LaneRegionLabelDrawer::LaneRegionLabelDrawer;
    void Draw(XOutput& output, const Lane& lane, LaneIndex index,
              const SV::T_RECTANGLE<int32_t>& visible, int channel,
              bool verticalBandLabels) override;
};

class EllipseLabelDrawer : public LaneRegionLabelDrawer
{
public:
    using LaneRegionLabelDrawer::LaneRegionLabelDrawer;
    void Draw(XOutput&, const Lane&, LaneIndex, const SV::T_RECTANGLE<int32_t>&, int, bool) override
    {
    }
};
