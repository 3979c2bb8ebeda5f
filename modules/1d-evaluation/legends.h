#pragma once
// The legend of the labels of bands and lanes on the image: one text
// overlay in the document data's annotation list that names the values the
// labels show, kept up to date by LaneDocData::UpdateLegends.

#include "platform/sv/sv_string.h"

class ImgOverlayList;
class LaneDocData;
class LegendTextOverlay;
class XData;

// The legend with the id in the list; for ids 1 (band labels) and 2 (lane
// labels) one is made when there is none and the document data has lanes
// and the evaluation a grey image, placed at "LegendOverlayPos" of the 1D
// profile document's settings relative to the image (default 0.88, 0.88).
// Null when there is none.
LegendTextOverlay* FindOrCreateLegendOverlay(XData* evaluation, const LaneDocData& data,
                                             ImgOverlayList& list, short id);

// The legend text of one label kind: 1 the band labels on the image, 2 the
// lane labels on the image; empty for other kinds, for a format without
// labels and for one whose draw flag 0x80 (no legend) is set.
SV::String BuildLegendSection(const LaneDocData& data, int kind);
