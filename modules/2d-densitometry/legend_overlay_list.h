#pragma once
// The region legend: a text over the image, "Region's labels:" and the
// names of the columns the region labels show. The region table keeps it
// in a LegendOverlayList, makes it when there are regions and an image,
// keeps its text in line with the label format, and switches the legend
// off (label format flag 0x80) when the user deletes it; while off, no
// legend exists.

#include "overlay/text/text_overlay.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class RegionDocData;
class XData;

// The flag of the region label formats that switches the legend off.
constexpr int32_t REGLABEL_LEGEND_OFF = 0x80;
// The kind of the region legend.
constexpr short LEGEND_REGIONS = 1;

class LegendOverlayList : public DataAnnotationList
{
public:
    explicit LegendOverlayList(RegionDocData* table = nullptr) : m_table(table) {}
    ~LegendOverlayList() override;

    // Deleting a legend (37, 38, 39) switches it off; the counts of 41;
    // neither collected nor cloned (6, 7); the rest as the base list.
    int32_t VirtualOverlayEventHandler(OverlayEvent* event) override;

private:
    // Label format flag 0x80 set and the labels updated (which removes the legend).
    void LegendOff();

    RegionDocData* m_table;
};

// The legend of the kind in the list, or a new one when the table holds a
// region and the evaluation an image: placed at the stored position
// relative to the image output (kind 1). Null when none can be made.
LegendTextOverlay* GetOrCreateLegend(XData* data, RegionDocData& table, LegendOverlayList& list,
                                     short kind);
// "Region's labels:\n" (kind 1; "???\n" for other kinds) and the label
// format's legend text; empty when the labels show no column.
SV::String MakeLegendText(const RegionDocData& table, short kind);
