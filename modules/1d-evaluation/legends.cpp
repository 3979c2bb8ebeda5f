/*
 * Makes the image legends for band and lane labels and builds their text. The overlay is looked up
 * in the caller's list and, where allowed, created and added there; the text is put together
 * separately from a heading and the label format's own legend. Both take style or content from the
 * same image label format, chosen by the shared numbers 1 and 2.
 */
#include "modules/1d-evaluation/legends.h"

#include "framework/app/x_app.h"
#include "framework/extension/x_document.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "overlay/text/text_overlay.h"

#include <memory>

namespace {

constexpr int32_t kNoLegend = 0x80;

// The image label format a legend id names: 1 the bands', 2 the lanes'.
const RegionLabelFormat& FormatOf(const LaneDocData& data, short id)
{
    // Any id but 1 ends up with the lane format, so callers filter to 1 and 2 first.
    return data.GetLabel(id == 1 ? LaneGraphData::LABEL_IMAGE_BANDS
                                 : LaneGraphData::LABEL_IMAGE_LANES);
}

} // namespace

LegendTextOverlay* FindOrCreateLegendOverlay(XData* evaluation, const LaneDocData& data,
                                             ImgOverlayList& list, short id)
{
    LegendTextOverlay* legend = ImgOverlayListGetLegend(list, id);
    if (id != 1 && id != 2) return legend;
    if (legend) return legend;
    GrayScaleImage* image = d1image::GreyImage(evaluation);
    if (data.GetLanes().GetCount() < 1 || !image) return nullptr;

    const RegionLabelFormat& format = FormatOf(data, id);
    TextParameter style(-1);
    style.SetFromRegionLabel(format.GetFont(), style.GetStyle());
    // The low byte ends up as exactly 0x14 and higher bits survive: 0x1C3 becomes 0x100, then
    // 0x114.
    style.SetStyle((style.GetStyle() & ~0xEB) | 0x14);
    const XOutput& output = image->GetOutput();
    style.SetAngle(output.AngleToRaw(0));

    auto created = std::make_shared<LegendTextOverlay>(style, id);
    created->StateSet(0x10000, true);
    list.push_back(created);
    // Without the application or the document the legend is still returned, just without a stored
    // position.
    if (XApp* app = XApp::Get())
        if (XDocument* document = app->XDocAtXId(LaneDocData::XID))
            created->ReadKeyPositionRelativeToOutput(*document, SV::String("LegendOverlayPos"),
                                                     output, DPoint(0.88, 0.88));
    return created.get();
}

SV::String BuildLegendSection(const LaneDocData& data, int kind)
{
    if (kind != 1 && kind != 2) return SV::String();
    const RegionLabelFormat& format = FormatOf(data, short(kind));
    if (!format.HasLabel() || format.HasDrawFlags(kNoLegend)) return SV::String();
    SV::String text(kind == 1 ? "Band's labels:\n" : "Lane's labels:\n");
    const SV::String legend = format.GetLegendText(data.GetColumns(), data.GetReportInterface());
    text += legend;
    // The blank line follows only a non-empty legend; otherwise the heading stands alone.
    if (!legend.IsEmpty()) text += "\n\n";
    return text;
}
