#pragma once
// The stored form of the view of an evaluation's grey image, as the image
// parts keep it in their tag lists: the display settings (an evaluation
// keeps the automatic contrast; a template, and a file that has no tag 17,
// carry it switched off), the orientation (tag 11), the resolution of the
// view (16) and the data interpretation (13: -1 unless an evaluation is
// written or read). The part holds the values in members of its own, which
// it applies when it sets its image up. Display settings read that name no
// curve are bad data (17): the list gets a notification that says so.

class GrayScaleImage;
class ResUnit;
class XLoadList;

namespace ImageViewStorage {

void Registrate(XLoadList& list, short access, GrayScaleImage& image, short& orientation,
                ResUnit& resolution, short& interpretation);

} // namespace ImageViewStorage
