/*
 * Lays out, draws and prints the profiles of the lane list, with a coordinate system for each
 * channel of a lane. CoordInit builds m_coords, which turns a coordinate index into lane and
 * channel; lookups, drawing and printing go through it, so it has to run again when lanes or
 * channels change. DrawInit then finds the common data range, lays out the maps and hands them to
 * the profiles, ahead of DrawGraph. Selection passes from the profiles to the systems in
 * CoordInit, and hidden systems unselect their profiles in DrawInit. Label formats are kept by
 * kind and stored with the lane data.
 */
#include "data1d/document/lane_graph_data.h"

#include "data1d/lane/lane_list_each.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "graphtable/documents/graph_print.h"
#include "gui/x_pen.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cmath>

namespace {

// Font height, orientation (tenths of a degree) and draw flags of each label kind.
struct LabelDefault
{
    short height;
    short orientation;
    long drawFlags; // -1: the format's own
};
// Indexed by label kind, so the rows must follow the order of the label enumeration. Orientation
// 900 turns the text by 90 degrees, 450 by 45.
constexpr LabelDefault kLabelDefaults[LaneGraphData::LABEL_COUNT] = {
    {60, 900, 258},
    {60, 0, -1},
    {60, 0, 4129},
    {100, 450, 4114},
};

// Pixels of a tenth of a millimetre on the device, at least 1.
uint16_t PenWidthOfTenthMm(const SV::OutputDevice& device)
{
    // At 600 dpi a tenth of a millimetre is about 2.4 pixels; at 96 dpi it is about 0.4 and could
    // come out as 0, which the lower limit raises to 1. The upper limit keeps the 16 bit cast from
    // wrapping.
    const int w = device.LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_10TH_MM)).Width();
    return uint16_t(std::clamp(w, 1, 0xFFFF));
}

constexpr int kPrintPens = 21;

} // namespace

LaneGraphData::LaneGraphData()
    : GraphData("Position", "pixel", "Intensity", ""), m_oldLabels(new OldLabelReader(*this))
{
    SetXAxis(SV::String("Position"), SV::String("pixel"), 0, 1.0);
    SetYAxis(SV::String("Intensity"), SV::String(), 0, 1.0);
    SetMapFlags(MAP_DRAW_MASK, MAP_DRAW_MODE_0);
    for (int k = 0; k < LABEL_COUNT; ++k) {
        RegionLabelFormat& f = m_labels[k];
        SV::Font font = f.GetFont();
        font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(), kLabelDefaults[k].height));
        font.ChangeLineOrientation(kLabelDefaults[k].orientation);
        f.SetFont(font);
        if (kLabelDefaults[k].drawFlags >= 0) f.SetDrawFlags(kLabelDefaults[k].drawFlags);
    }
    m_labels[LABEL_GRAPH_BANDS].AddLabelFlags(RegionLabelFormat::LABEL_UNIT);
}

LaneGraphData::~LaneGraphData() = default;

// ------------------------------------------------------ coordinate systems

void LaneGraphData::CoordInit()
{
    m_coords.clear();
    std::vector<bool> shown;
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            // A missing profile still gets an entry, marked as not shown, so that m_coords and the
            // systems keep the same numbering. With two lanes of two channels, index 2 is lane 1,
            // channel 0. An empty lane gets no entries.
            m_coords.push_back(CoordEntry{i, c});
            const Lane::ProfilePtr& p = lane->GetImgProfile(c);
            shown.push_back(p && p->IsSelected());
        }
    }
    CoordinateAxes::CoordInit(shown);
}

ImgProfile* LaneGraphData::CoordProfile(int index) const
{
    if (!ValidCoord(index)) return nullptr;
    const LaneList::LanePtr& lane = m_lanes.GetLaneAt(m_coords[size_t(index)].lane);
    return lane ? lane->GetImgProfile(m_coords[size_t(index)].channel).get() : nullptr;
}

void LaneGraphData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    if (!device || !axes) return;
    axes->MapInit(device, GetDataRect(axes), Rect(), 1.0, m_lanes.YGapView());
    m_lanes.SetViewColor(axes->GetCoordMode() != MODE_TILE);
    // The axes may be an object other than this one, with a different number of systems, so the
    // smaller count bounds the loop.
    const int n = std::min<int>(axes->GetCoordCount(), int(m_coords.size()));
    for (int i = 0; i < n; ++i) {
        ImgProfile* p = CoordProfile(i);
        if (!p) continue;
        // A system hidden in the axes unselects its profile too, and the next CoordInit then reads
        // it as not shown.
        if (axes->GetMap(i).IsSelected())
            p->MapInit(axes->GetMap(i));
        else
            p->SetSelected(false);
    }
}

DRectangle LaneGraphData::GetDataRect(const CoordinateAxes* axes)
{
    double left = 0, right = 1, bottom = 0, top = 0;
    bool any = false;
    const int n = axes ? std::min<int>(axes->GetCoordCount(), int(m_coords.size())) : 0;
    for (int i = 0; i < n; ++i) {
        const ImgProfile* p = CoordProfile(i);
        if (!p || !axes->GetMap(i).IsSelected()) continue;
        if (!any) {
            left = p->XMinView();
            right = p->XMaxView();
            // Values within 1e-10 of zero count as zero here. A single profile from 0 to 1e-12 is
            // thus flat and gets -0.1 to 0.1 below on a linear axis, where it would otherwise be
            // stretched over that tiny span.
            bottom = std::fabs(p->YMinView()) < 1e-10 ? 0.0 : p->YMinView();
            top = std::fabs(p->YMaxView()) < 1e-10 ? 0.0 : p->YMaxView();
            any = true;
        } else {
            left = std::min(left, p->XMinView());
            right = std::max(right, p->XMaxView());
            bottom = std::min(bottom, p->YMinView());
            top = std::max(top, p->YMaxView());
        }
    }
    // A last position of 99 gives a right edge of 100; without a visible profile the edges stay 0
    // and 1.
    if (any) right += 1;
    const bool log = axes && ((axes->GetMapFlags() & MAP_LOG_Y) || axes->HasAllFlags(Y_LOG));
    // A range without height cannot be scaled to a view, so it is opened up: a constant 5 becomes
    // 4.5 to 5.5.
    if (bottom == top) {
        const double v = bottom;
        if (v != 0) {
            bottom = v - 0.1 * v;
            top = v + 0.1 * v;
        } else if (log) {
            bottom = 0.1;
            top = 1;
        } else {
            bottom = -0.1;
            top = 0.1;
        }
    }
    // On a logarithmic axis the lower edge comes from the axes' bound and replaces what was found
    // above, the 0.1 of the flat case included; the upper edge stays.
    if (log) bottom = axes->GetLogBound().Bottom();
    return DRectangle(left, top, right, bottom);
}

void LaneGraphData::DrawGraph(SV::OutputDevice* device, const Rect&)
{
    if (!device) return;
    GraphData::DrawGraph(device, Rect());
    // Counting down draws system 0 last, so it lies on top where curves overlap.
    for (int i = GetCoordCount() - 1; i >= 0; --i)
        if (GetMap(i).IsSelected()) DrawProfile(device, i, GetMap(i));
}

void LaneGraphData::PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                               double fontScale)
{
    if (!device || !data) return;
    const int32_t index = data->GetPrintInfo().GetIndex();
    if (index >= 0) {
        // The page of one profile: its system alone is laid out and drawn.
        const int coord =
            GetCoordIndexByProfileInfo(PrintIndexLane(index), PrintIndexChannel(index));
        // The selection has to be set before the base class prints. If the profile has no system,
        // coord is -1 and nothing is selected; a negative print index leaves the selection as it
        // came.
        for (int i = 0; i < data->GetCoordCount(); ++i)
            data->GetMap(i).SetSelected(i == coord);
    }
    GraphData::PrintGraph(device, rect, data, fontScale);
    const bool colour = data->GetPrintInfo().GetColor();
    for (int i = data->GetCoordCount() - 1; i >= 0; --i)
        if (data->GetMap(i).IsSelected())
            PrintProfile(device, i, data->GetMap(i), colour, fontScale);
}

SV::String LaneGraphData::GetCoordLabel(int index, bool print) const
{
    if (!ValidCoord(index)) return SV::String();
    const LaneList::LanePtr& lane = m_lanes.GetLaneAt(m_coords[size_t(index)].lane);
    if (!lane) return SV::String();
    if (print) return lane->GetName();
    // Separators are added only with the part they introduce: number 3, channel Red and name
    // Marker give "3, Red: Marker", without a channel name "3: Marker".
    SV::String text(long(lane->GetNumber()));
    const SV::String& channel = m_lanes.GetChannelInfo(m_coords[size_t(index)].channel).name;
    if (channel.Len() > 0) {
        text += ", ";
        text += channel;
    }
    if (lane->GetName().Len() > 0) {
        text += ": ";
        text += lane->GetName();
    }
    return text;
}

void LaneGraphData::DrawProfileWith(SV::OutputDevice* device, int coordIndex, const XMap& map,
                                    const SV::Pen* pens, bool print)
{
    const ImgProfile* p = CoordProfile(coordIndex);
    if (!device || !p) return;
    const LaneIndex lane = m_coords[size_t(coordIndex)].lane;
    p->Draw(device, map, pens, m_lanes.GetXPen(lane, -1, 11), 0);
    DrawLabel(device, map, GetCoordLabel(coordIndex, print));
}

void LaneGraphData::DrawProfile(SV::OutputDevice* device, int coordIndex, const XMap& map)
{
    DrawProfileWith(device, coordIndex, map, XPen::GetPens(XPEN_DEFAULT_0), false);
}

void LaneGraphData::PrintProfile(SV::OutputDevice* device, int coordIndex, const XMap& map,
                                 bool colour, double)
{
    if (!device) return;
    SV::Pen pens[kPrintPens];
    // A device with two colours or fewer gets default pens even when colour is asked for. The pens
    // take over colour and style only; their width is a tenth of a millimetre, so lines keep their
    // thickness on paper at different resolutions.
    const bool shared = colour && device->GetColorCount() > 2;
    const uint16_t width = PenWidthOfTenthMm(*device);
    for (int i = 0; i < kPrintPens; ++i) {
        const SV::Pen base = shared ? XPen::GetPen(XPEN(i)) : SV::Pen();
        pens[i] = SV::Pen(base.GetColor(), width, base.GetStyle());
    }
    DrawProfileWith(device, coordIndex, map, pens, true);
}

const XMap* LaneGraphData::GetCoordMap(int index) const
{
    // An index past the last system gives null, which GetCoordViewRect turns into a default
    // rectangle.
    if (index >= 0) return index < GetCoordCount() ? &GetMap(index) : nullptr;
    if (index == top_index) return &GetBottom();
    if (index == bottom_index) return &GetTop();
    return &GetMap();
}

SV::T_RECTANGLE<short> LaneGraphData::GetCoordViewRect(int index) const
{
    const XMap* map = GetCoordMap(index);
    return map ? map->ViewRect() : Rect();
}

int LaneGraphData::GetCoordIndexByProfileInfo(LaneIndex lane, int channel) const
{
    if (lane < 0 || channel < 0) return -1;
    for (size_t i = 0; i < m_coords.size(); ++i)
        if (m_coords[i].lane == lane && m_coords[i].channel == channel) return int(i);
    return -1;
}

std::vector<XMap> LaneGraphData::GetLaneViews(const CoordinateAxes& axes) const
{
    // The result has one map per lane position and can be indexed by lane; a lane without a system
    // for channel 0 keeps a default map.
    std::vector<XMap> views(size_t(std::max(0, int(m_lanes.GetCount()))));
    for (size_t i = 0; i < views.size(); ++i) {
        const int index = GetCoordIndexByProfileInfo(LaneIndex(i), 0);
        if (index >= 0 && index < axes.GetCoordCount()) views[i] = axes.GetMap(index);
    }
    return views;
}

LaneList::LanePtr LaneGraphData::GetLaneByCoordIndex(int index) const
{
    return ValidCoord(index) ? m_lanes.GetLaneAt(m_coords[size_t(index)].lane) : nullptr;
}

std::shared_ptr<ImgProfile> LaneGraphData::GetProfileByCoordIndex(int index) const
{
    const LaneList::LanePtr lane = GetLaneByCoordIndex(index);
    return lane ? lane->GetImgProfile(m_coords[size_t(index)].channel) : nullptr;
}

MultipleIndex LaneGraphData::GetMultipleIndexByCoordIndex(int index) const
{
    if (!ValidCoord(index)) return MultipleIndex();
    return MultipleIndex(m_coords[size_t(index)].lane, short(m_coords[size_t(index)].channel),
                         PEAK_NONE);
}

void LaneGraphData::DrawPeaks(SV::OutputDevice* device, const Rect& area)
{
    if (!device) return;
    device->Push();
    // An empty area means the whole output. The clip region is restored by Pop, so an early return
    // has to stay ahead of Push.
    device->IntersectClipRegion(area.IsEmpty() ? Rect(Point(0, 0), device->GetOutputSize()) : area);
    m_lanes.DrawPeaks(device, area, XPen::GetPens(XPEN_DEFAULT_0));
    device->Pop();
}

void LaneGraphData::DrawPeaks(LaneIndex lane, SV::OutputDevice* device, const Rect& area)
{
    const LaneList::LanePtr& l = m_lanes.GetLaneAt(lane);
    if (!device || !l) return;
    device->Push();
    device->IntersectClipRegion(area.IsEmpty() ? Rect(Point(0, 0), device->GetOutputSize()) : area);
    for (const Lane::ProfilePtr& p : *l)
        if (p) p->DrawPeaks(device, XPen::GetPens(XPEN_DEFAULT_0), 0);
    device->Pop();
}

// ------------------------------------------------------------------ labels

void LaneGraphData::SetLabel(LANELABEL kind, const RegionLabelFormat& format)
{
    if (kind < 0 || kind >= LABEL_COUNT) return;
    RegionLabelFormat& f = m_labels[kind];
    // Only these four settings are taken over; whatever else the format holds keeps its value.
    f.SetColumnSelection(format.GetColumnSelection());
    f.SetLabelFlags(format.GetLabelFlags());
    f.SetFont(format.GetFont());
    f.SetDrawFlags(format.GetDrawFlags());
}

const RegionLabelFormat& LaneGraphData::GetLabel(LANELABEL kind) const
{
    return m_labels[kind >= 0 && kind < LABEL_COUNT ? kind : 0];
}

void LaneGraphData::SetFromFormerLabelMode(LANELABEL kind, short mode)
{
    if (kind < 0 || kind >= LABEL_COUNT) return;
    // Mode 0 gives an empty column selection, and another mode becomes the single selected column:
    // 3 gives {3}.
    m_labels[kind].SetColumnSelection(
        mode == 0 ? std::vector<unsigned short>()
                  : std::vector<unsigned short>{static_cast<unsigned short>(mode)});
}

void LaneGraphData::ImportData(const LaneGraphData& other)
{
    if (&other == this) return;
    LaneData::ImportData(other);
    for (int k = 0; k < LABEL_COUNT; ++k)
        SetLabel(LANELABEL(k), other.m_labels[k]);
}

// ---------------------------------------------------------------- storage

void LaneGraphData::OldLabelReader::Read(XLoader* loader, void*)
{
    short v[LABEL_COUNT];
    // The values of all label kinds are read in one piece, so a failed read changes no label.
    if (loader->ReadShortItem(v, LABEL_COUNT) != 1) return;
    const unsigned short tag = loader->GetCurrentTag();
    for (int k = 0; k < LABEL_COUNT; ++k) {
        RegionLabelFormat& f = m_graph.m_labels[k];
        SV::Font font = f.GetFont();
        switch (tag) {
        case TAG_OLD_LABEL_MODE:
            m_graph.SetFromFormerLabelMode(LANELABEL(k), v[k]);
            break;
        case TAG_OLD_LABEL_HEIGHT:
            // The older height counts in steps of ten: 6 becomes 60. The product is an int and is
            // limited before the cast, so 4000 gives 32767 and does not wrap.
            font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(),
                                              short(std::clamp(v[k] * 10, -32768, 32767))));
            f.SetFont(font);
            break;
        case TAG_OLD_LABEL_ORIENTATION:
            font.ChangeLineOrientation(v[k]);
            f.SetFont(font);
            break;
        case TAG_OLD_LABEL_DRAW_FLAGS:
            f.SetDrawFlags(v[k]);
            break;
        default:
            break;
        }
    }
}

void LaneGraphData::Registrate(XLoadList* list, short access, void* user)
{
    LaneData::Registrate(list, access, user);
    // The older label tags are registered for reading only; writing uses the entries below.
    if (access == 0 || access == 3)
        for (short tag : {TAG_OLD_LABEL_MODE, TAG_OLD_LABEL_HEIGHT, TAG_OLD_LABEL_ORIENTATION,
                          TAG_OLD_LABEL_DRAW_FLAGS})
            list->Registrate(tag, XLoadList::LoaderLink(m_oldLabels.get(), &OldLabelReader::Read));
    // The tag is built from the kind's number, so the order of the label kinds is part of the
    // stored form: a kind inserted in the middle would shift the labels of existing files.
    for (int k = 0; k < LABEL_COUNT; ++k)
        list->Registrate(TAG_LABEL + k, &m_labels[k]);
}
