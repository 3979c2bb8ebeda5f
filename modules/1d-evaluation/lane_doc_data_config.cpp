// The 1D profile document data's keys in the document's settings group:
// work and view modes, the lane width, the four label formats, the draw and
// show flags, the percent reference, the finders' texts and the legend's
// place on the image.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "base/geometry/format_util.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/app/x_app.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/legends.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/sound.h"

#include <algorithm>
#include <cmath>

namespace {

// The four label formats and their key prefixes, in the order stored.
struct LabelKey
{
    LaneGraphData::LANELABEL kind;
    const char* prefix;
};
constexpr LabelKey kLabelKeys[] = {
    {LaneGraphData::LABEL_GRAPH_BANDS, "LanePeakLabel"},
    {LaneGraphData::LABEL_GRAPH_LANES, "LaneLaneLabel"},
    {LaneGraphData::LABEL_IMAGE_BANDS, "ImagePeakLabel"},
    {LaneGraphData::LABEL_IMAGE_LANES, "ImageLaneLabel"},
};

// Draw flags of the lane data by key, with their defaults.
struct FlagKey
{
    const char* key;
    int32_t bit;
    const char* defaultValue;
};
constexpr FlagKey kDrawKeys[] = {
    {"DrawLaneBorder", 0x10000, "1"},
    {"DrawLaneMiddle", 0x20000, "0"},
    {"DrawPeakBound", 0x80000, "0"},
    {"DrawPeakPosition", 0x40000, "1"},
};
// Show flags of the lane list (the summary rows of the band table).
constexpr FlagKey kShowKeys[] = {
    {"ShowTotal", 0x10, "0"},
    {"ShowSum", 0x20, "0"},
    {"ShowRemainder", 0x40, "0"},
    {"ShowHeader", 0x80, "0"},
};
constexpr int32_t kShowMask = 0xF0;

const char* const kLegendKey = "LegendOverlayPos";
const char* const kTestKey = "TestReadAndWriteKeyOverlayPositionRelativeToImage";

SV::String S(const char* text)
{
    return SV::String(text);
}

// A short key as the window library turns a text into a number.
short ReadShort(const XAppExtension* extension, const char* key, const char* defaultValue)
{
    return extension->ReadKey(S(key), S(defaultValue)).ToShort();
}

} // namespace

double LaneDocData::GetWidthScale() const
{
    return m_unit.pixelSize > 0.0 ? m_unit.pixelSize : 0.1;
}

void LaneDocData::ReadProfileWidth(const XAppExtension* extension)
{
    if (!extension) return;
    // Without a stored width the lane finder's own stays: the lane control
    // starts a new evaluation from a width taken from the image, where the
    // fixed 2.0 of the image's unit gave lanes of a pixel or of hundreds.
    if (extension->ReadKey(S("ProfileWidth"), SV::String()).IsEmpty()) return;
    double width = extension->ReadKey(S("ProfileWidth"), 2.0);
    // A width that is no positive number (a damaged file) is the default.
    if (!(width > 0.0 && std::isfinite(width))) width = 2.0;
    const double n = std::max(1.0, std::floor(width / GetWidthScale() + 0.5));
    SetHalfLaneWidthPixel((n - 1.0) * 0.5);
}

void LaneDocData::ReadLabelFormats(const XAppExtension* extension)
{
    if (!extension) return;
    for (const LabelKey& k : kLabelKeys) {
        RegionLabelFormat format = GetLabel(k.kind);
        format.ReadKeys(extension, S(k.prefix));
        SetLabel(k.kind, format);
    }
}

void LaneDocData::WriteLabelFormats(XAppExtension* extension) const
{
    if (!extension) return;
    for (const LabelKey& k : kLabelKeys)
        GetLabel(k.kind).WriteKeys(extension, S(k.prefix));
}

void LaneDocData::ReadSettings(XAppExtension* extension)
{
    if (!extension) return;
    (void)ChangeApply(extension->ReadKey(S("ApplyData"), S("Profile Data")));
    (void)m_lanes.SetLaneViewMode(ReadShort(extension, "LaneViewMode", "0"));
    (void)m_lanes.SetBaseViewMode(ReadShort(extension, "BaseViewMode", "1"), false);
    (void)m_lanes.SetPeakMode(ReadShort(extension, "PeakPositionMode", "0"));
    ReadProfileWidth(extension);

    RegionLabelFormat graphBands = GetLabel(LABEL_GRAPH_BANDS);
    graphBands.SetColumnsAsString(extension->ReadKey(S("LanePeakLabel.Label"), S("2")));
    SetLabel(LABEL_GRAPH_BANDS, graphBands);
    XApp* app = XApp::Get();
    const unsigned short study = app ? app->GetUniqueStudyId() : 0xFFFF;
    const char* imageDefault = study == 2200 || study == 3000 ? "18" : "2";
    RegionLabelFormat imageBands = GetLabel(LABEL_IMAGE_BANDS);
    imageBands.SetColumnsAsString(extension->ReadKey(S("ImagePeakLabel.Label"), S(imageDefault)));
    SetLabel(LABEL_IMAGE_BANDS, imageBands);
    ReadLabelFormats(extension);

    for (const FlagKey& k : kDrawKeys)
        LaneData::SetFlags(k.bit, ReadShort(extension, k.key, k.defaultValue) != 0);
    int32_t show = 0;
    for (const FlagKey& k : kShowKeys)
        if (ReadShort(extension, k.key, k.defaultValue) != 0) show |= k.bit;
    m_lanes.SetFlagsInPattern(kShowMask, show);
    (void)m_lanes.SetPercentReference(ReadShort(extension, "PercentReference", "-2"));

    if (XData* evaluation = GetXData()) {
        const DPoint stored = FormatUtil::StringToDPoint(
            extension->ReadKey(S(kLegendKey), FormatUtil::DPointToString(m_legendPos)));
        if (std::isfinite(stored.X()) && std::isfinite(stored.Y())) m_legendPos = stored;
        LegendTextOverlay* legend =
            FindOrCreateLegendOverlay(evaluation, *this, *m_annotations, LEGEND_ID);
        OverlayOutputView* view = d1image::MasterView(evaluation);
        if (legend && view)
            legend->ReadKeyPositionRelativeToOutput(*extension, S(kLegendKey), view->GetOutput(),
                                                    m_legendPos);
    }
    m_labelBounds = SV::T_RECTANGLE<int32_t>();
}

namespace {

// Whether an overlay placed at a position relative to the image comes back
// to the same place: written, moved away, read back.
bool OverlayPositionsRoundTrip(XAppExtension& extension, const XOutput& output)
{
    DistanceOverlay probe;
    probe.SetDistance(DPoint(444, 111), DPoint(464, 156));
    probe.MoveTo(SV::T_POINT<int32_t>(444, 111));
    const SV::T_POINT<int32_t> a = probe.GetEdge(0);
    const SV::T_POINT<int32_t> b = probe.GetEdge(1);
    probe.WriteKeyPositionRelativeToOutput(extension, S(kTestKey), output);
    probe.MoveTo(SV::T_POINT<int32_t>(222, 4678));
    if (probe.GetEdge(0) == a || probe.GetEdge(1) == b) return false;
    probe.ReadKeyPositionRelativeToOutput(extension, S(kTestKey), output, DPoint(0.5, 0.1));
    return probe.GetEdge(0) == a && probe.GetEdge(1) == b;
}

} // namespace

void LaneDocData::WriteSettings(XAppExtension* extension)
{
    if (!extension) return;
    extension->WriteKey(S("ApplyData"), GetApply());
    extension->WriteKey(S("LaneViewMode"), m_lanes.GetLaneViewMode());
    extension->WriteKey(S("BaseViewMode"), m_lanes.GetBaseViewMode());
    extension->WriteKey(S("PeakPositionMode"), m_lanes.GetPeakMode());
    extension->WriteKey(S("ProfileWidth"), (2.0 * GetHalfLaneWidthPixel() + 1.0) * GetWidthScale());
    const std::pair<const char*, const SearchInfo*> finders[] = {
        {"LaneFinder", m_laneFinder.get()},
        {"PeakFinder", m_peakFinder.get()},
        {"BaseFinder", m_baseFinder.get()},
    };
    for (const auto& [key, finder] : finders)
        if (finder) extension->WriteKey(S(key), finder->GetParameter());
    WriteLabelFormats(extension);
    for (const FlagKey& k : kDrawKeys)
        extension->WriteKey(S(k.key), short((LaneData::GetFlags() & k.bit) ? 1 : 0));
    for (const FlagKey& k : kShowKeys)
        extension->WriteKey(S(k.key), short(m_lanes.HasSomeFlags(k.bit) ? 1 : 0));
    extension->WriteKey(S("PercentReference"), short(m_lanes.GetPercentReference()));

    XData* evaluation = GetXData();
    if (OverlayOutputView* view = d1image::MasterView(evaluation)) {
        const XOutput& output = view->GetOutput();
        if (!OverlayPositionsRoundTrip(*extension, output)) SV::Sound::Beep();
        if (LegendTextOverlay* legend =
                FindOrCreateLegendOverlay(evaluation, *this, *m_annotations, LEGEND_ID)) {
            legend->WriteKeyPositionRelativeToOutput(*extension, S(kLegendKey), output);
            DPoint position;
            if (legend->GetPositionRelativeToOutput(&position, output)) m_legendPos = position;
        }
    }
    extension->WriteKey(S(kLegendKey), FormatUtil::DPointToString(m_legendPos));
}
