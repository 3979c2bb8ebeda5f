#pragma once
// What the whole array analysis module shares: the factory of its
// extensions by name, the rule that tells filter, slide and compare arrays
// apart, and the four square point markers of the replicate plots, which
// live as long as the module is loaded.
//
// Decisions kept in this file:
// - The factory answers null for a name whose document is not built yet,
//   as for a name it does not know; the table below keeps every name in
//   the order the names are compared, so that a document that lands only
//   fills in its creator.
// - The compare test comes first wherever both are made: a loaded document
//   of id 71 makes every variant test answer compare, also in the slide
//   study.

#include <cstdint>

class DynamicLibrary;
class XAppExtension;
class XDocWin;

namespace SV {
class Bitmap;
} // namespace SV

namespace ArrayAnalysis {

// Extension and data-part ids the module's documents use and answer to.
enum : short
{
    XID_GREY_IMAGE = 10,
    XID_MULTI_CHANNEL = 16,
    XID_RESULT_TABLE = 70,
    XID_COMPARE = 71,
    XID_ELEMENTAL = 72,
    XID_SLIDE_DOT_SCATTER = 73,
    XID_REPLICATES = 76,
    XID_ANALYSIS_TABLE = 77,
    XID_PROBE_TABLE = 78,
    XID_SLIDE_PROBE_SCATTER = 79,
};

// The unique id of the slide study.
constexpr unsigned short SLIDE_STUDY_ID = 4200;

enum class Variant
{
    Filter,
    Slide,
    Compare,
};

// Compare when the application has a loaded document of id 71, else slide
// in the study 4200, else filter.
Variant GetVariant();
inline bool IsCompareVariant()
{
    return GetVariant() == Variant::Compare;
}
inline bool IsSlideVariant()
{
    return GetVariant() == Variant::Slide;
}

// The extension of that name (compared without regard to case), built with
// the three arguments; null for a name the module does not serve (yet), an
// empty or missing name, or a failed allocation.
XAppExtension* CreateExtension(const DynamicLibrary& library, const char* moduleFile,
                               const char* name);

// On an image window (10 or 16) of an evaluation: every overlay client of
// the image is made pickable, then the array's background regions (overlay
// type 510) are not, so that they stay as they are while a control of this
// module is active. Other windows are left alone.
void FixBackgroundRegions(XDocWin* window);

// The four module-wide point markers (index 0 ... 3), empty until a plot
// builds them.
SV::Bitmap& PointMarker(int index);

} // namespace ArrayAnalysis
