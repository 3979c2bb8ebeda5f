#pragma once
// LaneGraphData: the lane document data with the graph that shows its
// profiles, one coordinate system per profile (lane by lane, channel by
// channel), laid out as the graph's coordinate mode decides. It keeps the
// label formats of bands and lanes in the graph and on the image, the band
// being dragged, draws and prints the profiles with their baselines and
// bands, and reads the label settings of older files. The 1D evaluation
// module derives its profile document data from it and supplies the
// graph's commands (CreateGraphCommand).

#include "data1d/document/lane_data.h"
#include "data1d/peak/drag_peak.h"

#include "graphtable/core/region_label_format.h"
#include "graphtable/documents/graph_data.h"

#include <vector>

class ImgProfile;
class XLoader;

class LaneGraphData : public LaneData, public virtual GraphData
{
public:
    // The four label formats.
    enum LANELABEL : int
    {
        LABEL_GRAPH_BANDS = 0,
        LABEL_GRAPH_LANES = 1,
        LABEL_IMAGE_BANDS = 2,
        LABEL_IMAGE_LANES = 3,
        LABEL_COUNT = 4,
    };

    // Tags of the stored form besides the lane document data's.
    enum : short
    {
        TAG_OLD_LABEL_MODE = 801,
        TAG_OLD_LABEL_HEIGHT = 802,
        TAG_OLD_LABEL_ORIENTATION = 803,
        TAG_OLD_LABEL_DRAW_FLAGS = 804,
        TAG_LABEL = 806, // 806 to 809: the formats of kinds 0 to 3
    };

    // A lane and channel of the lane list: the profile a coordinate system shows.
    struct CoordEntry
    {
        LaneIndex lane = -1;
        int channel = -1;
    };

    // "Position" in "pixel" against "Intensity"; axes draw mode 0.
    LaneGraphData();
    LaneGraphData(const LaneGraphData&) = delete;
    LaneGraphData& operator=(const LaneGraphData&) = delete;
    ~LaneGraphData() override;

    // --- the LaneData side ------------------------------------------------
    // The profile of coordinate system n with the shared pens and its lane's
    // pen, then the system's label.
    virtual void DrawProfile(SV::OutputDevice* device, int coordIndex, const XMap& map);
    // The same with 21 pens one tenth of a millimetre wide: the shared ones
    // when colour is asked and the device has more than two colours, else
    // black; the label is the lane name alone.
    virtual void PrintProfile(SV::OutputDevice* device, int coordIndex, const XMap& map,
                              bool colour, double fontScale);
    // The lane document data, the older label settings (reading) and the
    // four label formats.
    virtual void Registrate(XLoadList* list, short access, void* user);

    // --- the GraphData side -----------------------------------------------
    // One coordinate system per profile slot of the lane list, shown where
    // the profile is selected.
    void CoordInit() override;
    using GraphData::CoordInit;
    // The axes mapped for the device; each shown system's map becomes its
    // profile's map, and a profile whose system is hidden counts as not shown.
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    // The view ranges of the shown profiles (Algorithms of the graph).
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    // Axes, grid and labels, then the shown profiles from the last to the first.
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double fontScale) override;

    // The profile index of the print settings (GraphPrintInfo::SetIndex and
    // TablePrintInfo::SetIndex) naming a lane's channel, and its parts. A
    // graph printed with an index of 0 or more shows that profile alone.
    static int32_t PrintIndex(LaneIndex lane, int channel)
    {
        return (int32_t(lane) << 4) | int32_t(channel & 0xF);
    }
    static LaneIndex PrintIndexLane(int32_t index) { return LaneIndex(index >> 4); }
    static int PrintIndexChannel(int32_t index) { return int(index & 0xF); }

    // --- coordinate systems -------------------------------------------------
    const std::vector<CoordEntry>& GetCoordEntries() const { return m_coords; }
    // index >= 0 the system's map; -2 the bottom map and -3 the top map (as
    // the axes' hit tests name them); any other negative index the main map.
    // Null for a system that does not exist.
    const XMap* GetCoordMap(int index) const;
    SV::T_RECTANGLE<short> GetCoordViewRect(int index) const;
    // -1 when no system shows that profile.
    int GetCoordIndexByProfileInfo(LaneIndex lane, int channel) const;
    // One view per lane: the map of axes (these axes, or a printed page's
    // copy of them) for the system of the lane's first profile, an
    // unselected map when no system shows it.
    std::vector<XMap> GetLaneViews(const CoordinateAxes& axes) const;
    // Empty (none) for an index that names no system.
    LaneList::LanePtr GetLaneByCoordIndex(int index) const;
    std::shared_ptr<ImgProfile> GetProfileByCoordIndex(int index) const;
    MultipleIndex GetMultipleIndexByCoordIndex(int index) const;
    // The system's label: lane number, ", " and the channel name when it
    // has one, ": " and the lane name when it has one; in print only the
    // lane name.
    SV::String GetCoordLabel(int index, bool print) const;

    short GetWorkMode() const { return m_lanes.GetWorkMode(); }
    // The previous mode.
    short ChangeWorkMode(short mode) { return m_lanes.SetWorkMode(mode); }
    void SetDragPeak(const DragPeak& peak) { m_dragPeak = peak; }
    const DragPeak& GetDragPeak() const { return m_dragPeak; }

    // All shown bands, inside the area (the device's whole output area when
    // it is empty); or every band of one lane.
    void DrawPeaks(SV::OutputDevice* device, const Rect& area);
    void DrawPeaks(LaneIndex lane, SV::OutputDevice* device, const Rect& area);

    // --- labels -------------------------------------------------------------
    // Columns, label flags, draw flags and font.
    void SetLabel(LANELABEL kind, const RegionLabelFormat& format);
    const RegionLabelFormat& GetLabel(LANELABEL kind) const;
    // The single column of a former label mode; none for 0.
    void SetFromFormerLabelMode(LANELABEL kind, short mode);

    // The lane document data, then the four label formats.
    void ImportData(const LaneGraphData& other);

private:
    // Reads the label settings of older files into the formats: four shorts
    // per tag, one per label kind.
    class OldLabelReader
    {
    public:
        explicit OldLabelReader(LaneGraphData& graph) : m_graph(graph) {}
        void Read(XLoader* loader, void* user);

    private:
        LaneGraphData& m_graph;
    };

    bool ValidCoord(int index) const { return index >= 0 && size_t(index) < m_coords.size(); }
    ImgProfile* CoordProfile(int index) const;
    void DrawProfileWith(SV::OutputDevice* device, int coordIndex, const XMap& map,
                         const SV::Pen* pens, bool print);

    DragPeak m_dragPeak;
    RegionLabelFormat m_labels[LABEL_COUNT];
    std::vector<CoordEntry> m_coords;
    std::unique_ptr<OldLabelReader> m_oldLabels;
};
