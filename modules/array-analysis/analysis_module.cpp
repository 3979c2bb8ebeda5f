/*
 * Serves as the meeting point of the module: a loader asks for an extension by name and gets the
 * object that a fixed table's creator builds. The module's other code calls the helpers here to
 * learn which kind of evaluation is running, to set which overlays of an image window can be
 * picked, and to reach the shared point markers. The markers are the only state that changes, and
 * callers write to them directly through the returned reference.
 */
#include "modules/array-analysis/analysis_module.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/array-analysis/analysis_table_control.h"
#include "modules/array-analysis/analysis_table_doc.h"
#include "modules/array-analysis/elemental_control.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/elemental_histogram.h"
#include "modules/array-analysis/feature_table_doc.h"
#include "modules/array-analysis/replicate_doc.h"
#include "modules/array-analysis/slide_scatter_plots.h"
#include "platform/sv/bitmap.h"

#include <array>
#include <new>
#include <strings.h>

namespace ArrayAnalysis {

namespace {

using Creator = XAppExtension* (*)(const DynamicLibrary&, const char*, const char*);

template <class T>
XAppExtension* Create(const DynamicLibrary& library, const char* moduleFile, const char* name)
{
    // The nothrow form turns a failed allocation of the object into null; an exception thrown by
    // T's constructor still reaches the caller.
    return new (std::nothrow) T(library, moduleFile, name);
}

struct Entry
{
    const char* name;
    // Null while the extension is not built: the name then answers null.
    Creator create;
};

// In the order the names are compared; the first that matches decides.
const Entry kExtensions[] = {
    {"Array Elemental Display", &Create<ElementalDoc>},
    {"Array Replicates", &Create<DuplicateCorrelationDoc>},
    {"Filter Elemental Histogram", &Create<FilterHistogramDoc>},
    {"Slide Elemental Histogram", &Create<SlideHistogramDoc>},
    {"Compare Elemental Histogram", &Create<CompareHistogramDoc>},
    {"Array Analysis Table", &Create<AnalysisTableDoc>},
    {"Array Probe Table", &CreateFeatureTableDoc},
    {"Slide Probe Table", &CreateFeatureTableDoc},
    {"Slide Result Comparison", &Create<SlideDotCorrelationDoc>},
    {"Slide Probe Comparison", &Create<SlideFeatureCorrelationDoc>},
    {"Array Elemental Control", &Create<ElementalControl>},
    {"Array Analysis Control", &Create<AnalysisTableControl>},
};

// Built when the module is loaded (first to fourth), destroyed when it is
// unloaded (fourth to first).
std::array<SV::Bitmap, 4> s_pointMarkers;

} // namespace

Variant GetVariant()
{
    // Without an application there is no document or study to ask, so the answer is Filter.
    XApp* app = XApp::Get();
    if (!app) return Variant::Filter;
    if (app->XDocAtXId(XID_COMPARE)) return Variant::Compare;
    if (app->GetUniqueStudyId() == SLIDE_STUDY_ID) return Variant::Slide;
    return Variant::Filter;
}

XAppExtension* CreateExtension(const DynamicLibrary& library, const char* moduleFile,
                               const char* name)
{
    if (!name || !*name) return nullptr;
    // The creator receives the caller's spelling, not the table's: "slide probe table" matches the
    // eighth entry and is passed on in lower case. Code that tells the two probe tables apart by
    // name must allow for that.
    for (const Entry& entry : kExtensions)
        if (strcasecmp(name, entry.name) == 0)
            return entry.create ? entry.create(library, moduleFile, name) : nullptr;
    return nullptr;
}

void FixBackgroundRegions(XDocWin* window)
{
    if (!window) return;
    const short xid = window->XId();
    if (xid != XID_GREY_IMAGE && xid != XID_MULTI_CHANNEL) return;
    XData* data = window->GetXData();
    auto* view = data ? dynamic_cast<OverlayOutputView*>(data->GetDocData(xid)) : nullptr;
    if (!view) return;
    // Type 0 addresses every client, so this call has to come first; made second, it would switch
    // type 510 on again.
    view->GetOverlayManager().Activate(0, true, 0);
    view->GetOverlayManager().Activate(510, false, 0);
}

SV::Bitmap& PointMarker(int index)
{
    // Only the two lowest bits count, which keeps any index inside the array: 5 gives marker 1 and
    // -1 gives marker 3.
    return s_pointMarkers[size_t(index & 3)];
}

} // namespace ArrayAnalysis
