#pragma once
// What the two modules that measure distances and angles do differently.
// The crystallography module (vxcry510) and the measurement module
// (vxmat510) compile the same measurement sources, each with hidden
// visibility, so that both load side by side into one process without
// meeting. Each module hands its control one of the two descriptions
// below; the control's data, list, overlays, panels and handlers read
// their differences from it instead of keeping conditional copies:
//
// - the overlay types the list stores and creates (the crystallography
//   module also keeps origin lines and origin ellipses);
// - the panels: the image-plate, general and spot panels, or the one
//   "Measure" panel;
// - the control's own data part 160 and its mouse-pointer member;
// - the snapping modes (2033, 2019, 2021, 2034), the origin modes and the
//   spot search, and the point-region modes handed to the region control;
// - the transparent label background given to evaluations of software
//   before version 3 (crystallography only);
// - the label flag 0x1000 that the measurement module's angles always draw
//   with;
// - "Duplicate" in the overlay menu 5001, which lives in each module's own
//   resources.
//
// Decided once for both modules:
// - The factory is the framework's XCreateAppExt (VX_APP_EXT_FACTORY);
//   extension names compare with ASCII case folding only (MeaNameEquals).
// - The control's panel number 1 is its resource offset: the framework
//   reads strings 4001, 4011, 4041 and bitmaps 4001, 4011.
// - Tool ids 2017 to 2023 are also tools of the lane and region controls;
//   each control binds them only while it is the mouse control.
// - The pointers 256 to 258 of the ellipse origin modes are drawn anew in
//   the module's resources; texts stay Windows-1252 bytes ("\xB0", "\xB5m",
//   "\xC5") up to the window library's edge.
// - A line's length is DistanceOverlay::GetDistance and SetDistance, the
//   overlay library's one rule.
// - The plate-distance and wavelength fields are enabled while the
//   evaluation has crystallography data (part 92), disabled otherwise.
// - Command 4005 and message 4007 are sent as they are specified, whoever
//   answers them; addresses travel as XParam, never narrowed.

#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class GrayScaleImage;
class XData;
class XDocData;
class PointSnapper;

// Measurement overlay types (family 1500).
constexpr OvrType MEATYPE_DISTANCE = 1501;
constexpr OvrType MEATYPE_ANGLE = 1502;
constexpr OvrType MEATYPE_AXES_FAMILY = 1503; // the coordinate axes' client family
constexpr OvrType MEATYPE_ORIGIN_LINE = 1504;
constexpr OvrType MEATYPE_ORIGIN_ELLIPSE = 1505;

// Editor ids of the two measurement editors.
constexpr uint16_t MEAEDITOR_DISTANCE = 1501;
constexpr uint16_t MEAEDITOR_ANGLE = 1502;

// The ids through which the measurement extensions meet.
enum : short
{
    MEA_IMAGE_XID = 10,        // the image document and its part
    MEA_COORD_XID = 90,        // the coordinate data
    MEA_REGION_TABLE_XID = 40, // the region table's part (its region list)
    MEA_CRYSTALLO_XID = 92,    // the crystallography data
    MEA_REGION_CTL_XID = 140,  // the region control of the 2D densitometry module
    MEA_CONTROL_XID = 160,     // the measurement control and its control part
    MEA_DATA_XID = 1002,       // the measurement data
    MEA_DISTANCE_DOC_XID = 1003,
};

// Messages and commands of the measurement data.
enum : int
{
    MEAMSG_UNIT_CHANGED = 2,
    MEAMSG_CHANGED = 8,
    MEAMSG_REATTACH = 1,          // to the control: attach the edit panels again
    MEACMD_ORIGIN_LINES = 4005,   // to every extension: origin lines changed
    MEAMSG_ORIGIN_ELLIPSE = 4007, // to the observers: the origin ellipse (a DEllipse*)
    MEACMD_SEARCH_REGIONS = 2040, // to the crystallography data
    MEACMD_PLATE_DISTANCE = 4008, // to every extension: the plate distance (an RPhysicalQuantity*)
    MEACMD_WAVE_LENGTH = 4009,    // to every extension: the wavelength (an RPhysicalQuantity*)
};

// Mouse modes (tool-box item ids).
enum : unsigned short
{
    MEAMODE_DISTANCE = 2017,
    MEAMODE_ANGLE = 2018,
    MEAMODE_SNAP_ORIGIN_1 = 2019,
    MEAMODE_SNAP_ORIGIN_2 = 2021,
    MEAMODE_ORIGIN_1 = 2022,
    MEAMODE_ORIGIN_2 = 2023,
    MEAMODE_ELLIPSE_FIRST = 2030,
    MEAMODE_ELLIPSE_ORIGIN = 2031,
    MEAMODE_ELLIPSE_LAST = 2032,
    MEAMODE_DISTANCE_SNAP = 2033,
    MEAMODE_ELLIPSE_SNAP = 2034,
    MEAMODE_SEARCH_REGIONS = 2040,
    MEAMODE_DISTANCE_REPORT = 2060,
    MEAMODE_POINT_FIRST = 1911,
    MEAMODE_POINT_LAST = 1915,
};

struct MeasurementTypeTag
{
    unsigned short tag;
    OvrType type;
};

struct MeasurementVariant
{
    // The stream tags of the overlay types the list keeps.
    const MeasurementTypeTag* tags;
    size_t tagCount;
    // Three panels (image plate, general, spots) or the one "Measure" panel.
    bool plateAndSpotPanels;
    // The control keeps the pointer of its mode and its own part 160.
    bool pointerAndControlPart;
    // Snapping, origin and ellipse modes, the point-region modes and the spot search.
    bool crystallography;
    // Evaluations of software before version 3 get a transparent label background.
    bool adjustOldLabelFont;
    // Angle labels always draw with a transparent background (text flag 0x1000).
    bool angleLabelTransparent;
    // The snapper of the snapping modes, searching a box of that many device
    // pixels around a placed point on the image; null without snapping.
    std::shared_ptr<PointSnapper> (*makeSnapper)(GrayScaleImage* image,
                                                 const SV::T_SIZE<short>& searchSize);
    // The origin ellipse of a creation mode with the snapper when one is
    // given, starting centred on the image when there is one (the list
    // makes stored ones with mode 0 and no image); null in a module without
    // ellipse overlays.
    OverlayPtr (*makeOriginEllipse)(unsigned short mode, GrayScaleImage* image,
                                    const std::shared_ptr<PointSnapper>& snapper);
    // The ellipse (a DEllipse) of an origin ellipse overlay, for message 4007.
    const void* (*originEllipseOf)(const XOverlayData& overlay);
    // A typed plate distance (wavelength false) or wavelength (true), with its
    // length unit, for the evaluation's crystallography data (part 92).
    void (*plateValueChanged)(XDocData& crystallography, bool wavelength, double value, short unit);

    bool KeepsType(OvrType type) const
    {
        for (size_t i = 0; i < tagCount; ++i)
            if (tags[i].type == type) return true;
        return false;
    }
};

// The two modules' descriptions, each defined in its own module.
const MeasurementVariant& CrystallographyMeasurementVariant();
const MeasurementVariant& MaterialScienceMeasurementVariant();

// Extension names compare with ASCII case folding only (not by the
// character table of the process's locale); null equals nothing.
inline bool MeaNameEquals(const char* name, const char* served)
{
    if (!name || !served) return false;
    for (;; ++name, ++served) {
        unsigned char a = static_cast<unsigned char>(*name);
        unsigned char b = static_cast<unsigned char>(*served);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
        if (a == 0) return true;
    }
}

// The image object of an evaluation (the image document's part 10), or null.
GrayScaleImage* MeaImageOf(const XData* data);
