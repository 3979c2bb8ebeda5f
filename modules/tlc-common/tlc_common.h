#pragma once
// What the 1D and the 2D TLC modules do alike, compiled into each of them
// (hidden like the rest of a module, so that the two modules loaded into
// one process each keep their own copy): the plate-change steps of the
// plate panels with their angle comparison, the side-length map, the
// selection on a scratch list of the plate and its children, the
// audit-trail text of a created or deleted plate, the label position that
// the template plate takes from the settings, the painting of a shown
// plate, and the counts of event 41.
//
// The angle that the plate panels show has one decimal of a degree; a
// requested angle within half of that digit of the plate's own angle is the
// plate's angle, so that applying unchanged fields never turns the plate.

#include "base/geometry/d_point.h"
#include "base/geometry/lin_x_form.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <initializer_list>

class GrayScaleImage;
class ImgOverlayList;
class OvrLabelList;
class RoiOverlay;
class XAppExtension;
class XData;
class XOutput;
class XOverlayData;

namespace TlcCommon {

// "Not defined" of positions, Rf values and crossing points.
constexpr double UNDEFINED = 1e100;

// Overlay states the TLC data set.
enum : uint32_t
{
    STATE_ACTIVE = 0x10000,
    STATE_SELECTED = 0x20000,
    STATE_HIGHLIGHTED = 0x40000,
};

// Label position bits of a label list.
enum : uint32_t
{
    LABELS_INSIDE = 0x20,
    LABELS_OUTSIDE = 0x40,
    LABELS_FIXED = 0x10,
};

// The factor with which the panels turn degrees into radians.
constexpr double PANEL_RADIANS_PER_DEGREE = 3.14159265 / 180;
// Half of the panels' last angle digit (0.1 degree), in radians.
constexpr double ANGLE_TOLERANCE = 0.05 * PANEL_RADIANS_PER_DEGREE;

// The labels' default font: Swiss, light and transparent, of the height.
SV::Font LabelFont(short height);
// Rounded half away from zero.
SV::T_POINT<int32_t> Round(const DPoint& point);
// The vector divided by its length when that exceeds 1e-9, else itself.
DPoint Unit(const DPoint& vector);

// The evaluation's image (data part 10), or null.
GrayScaleImage* ImageOf(const XData* data);
// A plate and its lines read from a file lie within reach of the image
// (FileBounds); true without an image. Otherwise the user is told that the
// evaluation is damaged and the plate was left out.
bool PlateWithinImage(XData& data, std::initializer_list<const XOverlayData*> overlays);
// The length unit's name of the active evaluation's image; empty without
// an active evaluation or an image.
SV::String ActiveUnitName();

// The affine map that keeps a fixed and gives the sides a -> p1 and a -> p3
// the lengths length1 and length3; a side of length 1e-100 or less keeps
// its far corner.
LinXForm SideLengthForm(const DPoint& a, const DPoint& p1, const DPoint& p3, double length1,
                        double length3);

// The angle of the side from corner 0 to corner 1 (T(0, 0) to T(0, 1))
// against (0, 1), in [0, 2 pi).
double PlateAngle(const RoiOverlay& plate);
// Whether a requested angle is the plate's own (within ANGLE_TOLERANCE,
// whole turns apart counting as equal).
bool SameAngle(double current, double requested);

// The plate panel's request: corner A's position, the lengths of the sides
// A -> T(0, 1) and A -> T(1, 0), the plate angle in radians.
struct PlateRequest
{
    double posX = 0;
    double posY = 0;
    double sideLength1 = 0;
    double sideLength2 = 0;
    double angle = 0;
};

// Size, then position of corner A, then the angle about the mean of the
// corners; each through the plate's own Transform. A size with a side of no
// length (or none that is a number) is not applied.
void ChangePlate(RoiOverlay& plate, const PlateRequest& request);

// Selection events 25, 26, 27 and 30 on a scratch list of the plate's
// children and the plate. A selection area's size grows to 10 x 10 screen
// pixels of the output (when given) when that is larger. The list's count.
int32_t Select(ImgOverlayList& scratch, OverlayEvent* event, const XOutput* output);

// Event 36 about a plate: creation is recorded, deletion only while the
// shown plate is selected (the one deleted); result 0 for other actions.
// The text is the plate's family text, " '", its description, "' ", the
// given middle text and the word.
int32_t PlateTrail(OverlayEvent* event, const XOverlayData& plate, bool shownSelected,
                   const SV::String& middle);

// The labels inside (flag 0x20, without 0x40) or outside (0x40, without
// 0x20); the list is laid out again unless it is fixed.
void SetLabelsInside(OvrLabelList& labels, bool inside);
// Whether the overlay's corner labels lie inside.
bool LabelsInside(const XOverlayData& overlay);
// Whether the corner labels of the template plate that the extension's
// settings keep (key "roi" in the extension's group) lie inside; scratch,
// a plate of the module's type, reads them.
bool TemplateLabelsInside(const XAppExtension& extension, XOverlayData& scratch);

// Paints the plate with its children in the label font: XOR off and the
// pen kept, the plate active as asked and, with withOwnState, its children
// in the plate's own state.
void PaintPlate(XOutput& output, const OverlayPtr& plate, bool active, const SV::Font& font,
                bool withOwnState);

// Event 41: the list's overlays to the first counter, its selected ones to
// the second. False without a record.
bool AddCounts(OverlayEvent* event, const ImgOverlayList& list);

} // namespace TlcCommon
