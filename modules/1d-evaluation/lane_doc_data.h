#pragma once
// LaneDocData: the 1D profile document's part of an evaluation (part 20):
// the lanes with their profiles, baselines and bands (the lane data), the
// profile graph and the band table, the annotation overlays placed on the
// image for the 1D data (legends among them), the bounds of the labels on
// the image, and the document's editing state. It is stored in the
// evaluation file through its registration, reads and writes its settings
// in the document's settings group, and answers the overlay events of the
// lane overlays on the image (lane_doc_data_events.cpp), which turn lanes
// drawn, changed, copied or deleted on the image into lanes of the list
// with one profile per image channel.
//
// The lane control module links the destructor, HasBkgRegions, HasBaseLines
// and GetBkgLevel; every other user reaches the data through the
// evaluation: XData::GetData(20) answers the LaneDocData itself.
//
// Files: lane_doc_data.cpp (the data, background, legends, paste),
// lane_doc_data_events.cpp (overlay events and trail texts),
// lane_doc_data_config.cpp (the settings group).

#include "data1d/document/lane_graph_data.h"
#include "data1d/profile/d1_units.h"
#include "graphtable/documents/graph_table_doc.h"
#include "modules/1d-evaluation/vxd1_510_export.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <memory>

class BaseLine;
struct NodeDragParam;
class XOutput;
class DataAnnotationList;
class LaneDoc;
class LegendTextOverlay;
class LineLane;
class LineLaneRegion;
struct PeakMatrixInfo;
class ProfileExportInfo;
class ResUnit;
class XOverlayData;

namespace SV {
class Font;
class MapMode;
class Menu;
class OutputDevice;
class PopupMenu;
} // namespace SV

// The font at a height given in the units of the map mode, selected into
// the device; the font it replaced.
SV::Font XChangeFont(SV::OutputDevice* device, SV::Font& font, int height, const SV::MapMode& mode);

// Messages of the 1D profile document to the other extensions.
enum : int
{
    D1MSG_LANE_SELECT = 4, // to the document itself: a selection change begins (1) or ends (2, 3)
    D1MSG_STDS_CHANGED = 101,
    D1MSG_LANES_ADDED = 1000,
    D1MSG_LANES_REMOVED = 1001,
    D1MSG_LANES_CHANGED = 1002,
    D1MSG_BANDS_CREATED = 1003,
    D1MSG_BANDS_REMOVED = 1004,
    D1MSG_BANDS_CHANGED = 1005,
    D1MSG_LANE_SELECTION = 1012,
    D1MSG_BAND_SELECTION = 1013,
    D1MSG_SET_UP = 1014, // the part is set up: its lane width and finders are the evaluation's
    D1MSG_BKG_MODE = 1015,
    D1MSG_BASELINE = 1016,
    D1MSG_OVERLAY_COMMAND_END = 1017,
    D1MSG_OVERLAY_EDITOR_END = 1018,
    D1MSG_PLATE_OUTLINE = 1020, // to the 1D TLC plate (122): value the point vector to fill
};

// What was removed with lanes or bands (the value of 1001 and 1004).
enum : uint32_t
{
    D1REMOVED_QSTD = 0x0001,
    D1REMOVED_RSTD = 0x0010,
    D1REMOVED_BKG = 0x8000,
};

// Extension and data part ids the document data meets.
enum : short
{
    D1XID_IMAGE = 10,
    D1XID_MULTI_IMAGE = 16,
    D1XID_PROFILE = 20,
    D1XID_QUANTITY = 21,
    D1XID_RUNLENGTH = 30,
    D1XID_TLC_PLATE = 122,
};

class LaneDocData : public LaneGraphData, public GraphTableDocData, public EventHdl
{
public:
    static constexpr short XID = D1XID_PROFILE;
    enum : short
    {
        TAG_LABEL_BOUNDS = 810,
        TAG_ANNOTATIONS = 901,
    };
    // The init state outside any initialisation.
    static constexpr INITDATA_ACCESS INIT_IDLE = INITDATA_ACCESS(5);
    // Background modes this data acts on.
    enum : BKGMODE
    {
        BKG_REGIONS = 2, // bands flagged 0x8000 define the baseline
        BKG_LEVEL = 3,   // a level the user sets
    };
    // The work mode in which profiles are divided by the region's maximum.
    static constexpr short WORKMODE_NORMALIZED = 8;
    // The active edit mode of free lane editing.
    static constexpr short EDIT_MODE_FREE = 10;
    // Lane-finder options read when lanes are inserted.
    enum : int32_t
    {
        OPTION_BASE_SEARCH = 0x01,
        OPTION_PEAK_SEARCH = 0x02,
        OPTION_EXPAND_MANUAL = 0x04,
        OPTION_SHOW_PROFILE = 0x08,
        OPTION_EXPAND_FOUND = 0x20,
    };
    // The legend overlay's id in the annotation list.
    static constexpr short LEGEND_ID = 2;

    LaneDocData(LaneDoc* document, short id, XData* data);
    LaneDocData(const LaneDocData&) = delete;
    LaneDocData& operator=(const LaneDocData&) = delete;
    VXD1_510_EXPORT ~LaneDocData() override;

    // --- the lane data --------------------------------------------------
    // A new mode sets the application's mouse 1901 and tells every extension (1015).
    void SetBkgMode(BKGMODE mode) override;
    // The lane data and profile graph, the graph-and-table part, then 810
    // the label bounds and 901 the annotation overlays.
    void Registrate(XLoadList* list, short access, void* user) override;

    // --- the evaluation part ----------------------------------------------
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // The graph and table of a template, then its lane data and annotations.
    void ImportData(const XData& other) override;
    void* GetData() override { return this; }
    // At least one lane.
    bool HasData() const override;
    // The graph-and-table flags, then with 0x1000 the document settings.
    void initData(GraphTableDoc* document, int flags) override;

    // --- the graph part ---------------------------------------------------
    // The logarithmic bound with its bottom at the smallest positive value
    // the selected profiles show (1e-10 without one).
    const DRectangle& GetLogBound() const override;

    // --- drawing of the profile graph (lane_doc_data_draw.cpp) --------------
    // The base's profile, then the band labels in the label font (tenths of
    // a point) with the orientation and transparency the format holds.
    void DrawProfile(SV::OutputDevice* device, int index, const XMap& map) override;
    // On paper the labels are vertical and transparent, their height the
    // label font height times scale (device units per point) / 10.
    void PrintProfile(SV::OutputDevice* device, int index, const XMap& map, bool colour,
                      double scale) override;
    // The cross lines through the sample under the point and the read-out
    // "x unit   y unit"; empty off the profile (lane in the high 16 bits).
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& pixel,
                           long laneIndex) override;

    // --- printing (lane_doc_data_print.cpp) -----------------------------------
    bool CollectTablePages(XPrintList* list, TablePrintInfo& info) override;
    bool CollectTilePages(XPrintList* list, GraphPrintInfo& info) override;
    bool CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info) override;
    // The estimated printed height of the table in printer pixels, counted
    // in 32 bits and kept at 32,767 at most.
    short GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info) override;
    // The controls' overlays of a printed graph page, with the page's lane
    // views on the printer while they print (the TLC marks need them).
    void PrintOverlays(XPrinter& printer, CoordinateAxes* axes) override;

    // --- what the lane commands use (lane_region_commands.cpp) --------------
    // Every channel of the lane sampled again from the evaluation's image.
    void ResampleLane(const std::shared_ptr<Lane>& lane) const;
    // Lanes read from a file that reach far outside the image are brought
    // back into its surroundings (and sampled anew) or removed, and the user
    // is told once which (LaneList::KeepNearImage).
    void KeepLanesNearImage();
    // The master image's rectangle (empty without one) and the ellipse an
    // extension gives for it (command 4006; none: empty).
    SV::T_RECTANGLE<int32_t> GetImageRect() const { return ImageRect(); }
    DEllipse GetImageEllipse() const { return AskEllipse(); }

    // --- profile files (lane_doc_data_files.cpp) -----------------------------
    // A text profile as a new lane, then the graph's axes and the table.
    bool Load(const SV::String& file, int kind);
    // A text profile as a new lane of the list (lines of a digit first, the
    // second tab-separated field the value, up to the first empty line).
    // Each line is read whole, however long: older readers took lines in
    // pieces of 1,024 bytes, each piece a line of its own, which made
    // samples of a long line's tail.
    bool Import(const SV::String& file, int kind);
    // The document data writes no text profile: false.
    bool Save(const SV::String& file)
    {
        (void)file;
        return false;
    }
    // The profiles as delimited text, written beside the file and renamed to
    // it when complete.
    bool Export(const SV::String& file, const ProfileExportInfo& settings);

    // --- whole-document operations ------------------------------------------
    XERROR ChangeViewMode(short mode, bool flag);
    XERROR ChangeViewSmooth(double width);
    void CreatePeakMatrix(const PeakMatrixInfo* settings);
    VXD1_510_EXPORT bool HasBkgRegions() const;
    VXD1_510_EXPORT bool HasBaseLines() const;
    void ChangeBkgRegions(bool on);
    void UpdateBkgRegions();
    void UpdateBkgRegionsInLane(LaneIndex lane);
    // 1e100 unless every selected profile with a baseline starts at one level.
    VXD1_510_EXPORT double GetBkgLevel() const;
    void ChangeBkgLevel(double level);
    void UpdateLegends();
    void PasteData(const LineLane* lane, unsigned short mode);
    void PasteData(const LaneList* list, unsigned short mode);

    // --- state and accessors ------------------------------------------------
    EventLink GetOverlayHandler() { return EventLink(this, &LaneDocData::OverlayEventHandler); }
    BaseLine& GetDragBase() { return *m_dragBase; }
    const BaseLine& GetDragBase() const { return *m_dragBase; }
    uint32_t GetPendingMessage() const { return m_pendingMessage; }
    uint32_t GetPendingMessageValue() const { return m_pendingMessageValue; }
    INITDATA_ACCESS GetInitDataState() const { return m_initState; }
    void SetInitDataState(INITDATA_ACCESS state) { m_initState = state; }
    DataAnnotationList* GetAnnotationOverlays() const { return m_annotations.get(); }
    const SV::T_RECTANGLE<int32_t>& GetBoundsOfLabelsOnImage() const { return m_labelBounds; }
    void SetBoundsOfLabelsOnImage(const SV::T_RECTANGLE<int32_t>& rect) { m_labelBounds = rect; }
    void UnionBoundsOfLabelsOnImage(const SV::T_RECTANGLE<int32_t>& rect);
    const DPoint& GetLegendPosRelToImg() const { return m_legendPos; }
    void SetLegendPosRelToImg(const DPoint& point) { m_legendPos = point; }
    LaneDoc* GetLaneDoc() const { return m_document; }

    // The band table's columns on its window as wide as their headers (all,
    // or those whose header changed) and their widest cells.
    void FitTableColumns(bool all);

    // The units band values are shown in.
    const D1Units& GetUnits() const { return m_units; }
    const SV::String& GetActivityUnit() const { return m_units.intensity; }
    // The unit setters also set the band table's column headers and the
    // graph's axis units, then fit the changed columns and redraw.
    // In the activity work modes (5, 6) the unit goes to the y axis; in
    // the others the y axis's unit becomes the activity unit.
    void SetActivityUnit(const SV::String& unit);
    // "Std. " and "Recalc. " + name over columns 15, 16 (17, 18 for run
    // lengths) in the unit; a precision below 0 keeps theirs.
    void SetQuantityUnit(const SV::String& name, const SV::String& unit, short digits);
    void SetRunlengthUnit(const SV::String& name, const SV::String& unit, short digits);
    short GetRunlengthDigits() const { return m_runlengthDigits; }
    // The unit type and the mean of the pixel width and height; the lane
    // width keeps its physical length (a changed resolution of the image)
    // or, when bound, its pixels (the image's own resolution taken when the
    // evaluation is made or read: the stored width is in its pixels).
    void SetResolution(const ResUnit& resolution, bool bound = false);
    using LaneData::SetResolution;

    // --- overlay events of the lane overlays (lane_doc_data_events.cpp) -----
    int32_t OverlayEventHandler(OverlayEvent* event);
    // An accepted overlay becomes a lane of the list; 1.
    int32_t DoAcceptData(XOverlayData* overlay);
    // The two halves of DoAcceptData, so that the lanes of a list of
    // overlays are sampled together: the lane made for the overlay (null
    // where it takes none), and the sampled lane given to the overlay and
    // added to the list.
    std::shared_ptr<Lane> MakeAcceptedLane(XOverlayData* overlay) const;
    void AddAcceptedLane(XOverlayData* overlay, const std::shared_ptr<Lane>& lane);
    int32_t EventInitAccept(OverlayEvent* event);
    int32_t EventAcceptData(OverlayEvent* event);
    int32_t EventSelectList(OverlayVector* list);
    int32_t EventUnselectList(OverlayVector* list);
    int32_t EventCopySelected(OverlayVector* list, intptr_t value);
    int32_t EventCopyAll(OverlayVector* list);
    int32_t EventDuplicateSelected(OverlayVector* list, intptr_t value);
    int32_t EventDataChanged(OverlayEvent* event);
    int32_t EventDeleteOvrlist(OverlayEvent* event);
    int32_t EventQueryTrail(XOverlayData* overlay, intptr_t value);
    void BuildOverlayMenu(SV::PopupMenu* menu);
    void ActivateOverlayMenu(SV::Menu* menu);
    // The lane overlays' edit mode, kept as the lane list's apply mode (the
    // lanes its hit tests and copies take): 0 inactive, 10 free lane
    // editing, or the mode the activation carried.
    short GetActiveEditMode() const { return m_lanes.GetApply(); }

    // The work mode by its apply-mode name ("Profile Data" ... "Own"; 0 for
    // a name not in the table); the previous mode.
    short ChangeApply(const SV::String& name);
    using LaneData::ChangeApply;
    // The name of the current work mode; empty when it has none.
    SV::String GetApply() const;
    // The description of a lane in trail texts: number, name, width and nodes.
    SV::String LaneTrailDescription(short number, const SV::String& name,
                                    const LineLaneRegion& region) const;

    // --- editing of bands and baselines (lane_doc_data_edit.cpp) ------------
    // The inactive drag band: lane -1, channel -1, band -99, flags 0x10000000.
    static DragPeak EmptyDragPeak();
    // Replaces the drag band (the flag is kept for callers that redraw).
    void ChangeDragPeak(const DragPeak& peak, bool flag);
    // The hit-test channel of the image (-1 without image).
    int GetImageChannel() const { return CurrentImageChannel(); }
    // The band of the lane under a raw image point becomes the drag band.
    bool ActivateBandAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size);
    BandDragParam GetBandDragParam(const SV::T_POINT<int32_t>& point,
                                   const SV::T_SIZE<int32_t>& size) const;
    // The drag band across the lanes it is meant for, in XOR.
    void DrawDragBand(XOutput& output) const;
    // The band under a graph point becomes the drag band.
    bool ActivatePeakAt(const SV::T_POINT<short>& point);
    // The one selected band (of the selected profiles) as the drag band; as
    // a new band of its extent for DuplicatePeak.
    bool ActivateSelectedPeak();
    bool DuplicatePeak();
    BandDragParam CheckDragPeak(const SV::T_POINT<short>& point) const;
    void DrawDragPeak(SV::OutputDevice* device) const;
    // The baseline of the profile under a graph point becomes the drag
    // baseline (a straight one with allowNew when it has none).
    bool ActivateBaseAt(const SV::T_POINT<short>& point, bool allowNew);
    bool ReactivateBase(bool allowNew);
    void ChangeDragBase(const BaseLine& base);
    NodeDragParam CheckDragBase(const SV::T_POINT<short>& point) const;
    void DrawDragBase(SV::OutputDevice* device, bool clip, bool flag) const;
    // The profile of the drag baseline; null when it is gone.
    std::shared_ptr<ImgProfile> GetDragBaseProfile() const;
    // The lane list's index of the drag baseline's lane; -1 when gone.
    LaneIndex GetDragBaseLaneIndex() const;

    // --- settings (lane_doc_data_config.cpp) ----------------------------------
    // The document keys, in the order of the settings' reading.
    void ReadSettings(XAppExtension* extension);
    void WriteSettings(XAppExtension* extension);
    // "ProfileWidth" into the half lane width in pixels; nothing without
    // the key.
    void ReadProfileWidth(const XAppExtension* extension);
    // The four label formats under their prefixes.
    void ReadLabelFormats(const XAppExtension* extension);
    void WriteLabelFormats(XAppExtension* extension) const;
    // The pixel size in the image's length unit, 0.1 when it has none.
    double GetWidthScale() const;

private:
    // Event 40: the pending message to everyone.
    void FlushPendingMessage();
    // The hit-test channel: the shown channel of a multi-channel image, 0
    // for a grey image, else -1.
    int CurrentImageChannel() const;
    // Type derivation in free editing, nodes closer than a pixel removed.
    void PrepareRegion(LineLaneRegion& region) const;
    // Command 4006 to every extension: the image's centre ellipse, or none.
    DEllipse AskEllipse() const;
    void ExpandNewLaneToEdges(LineLaneRegion& region) const;
    int32_t LaneFinderOptions() const;
    std::shared_ptr<Lane> CreateLaneForRegion(const LaneRegion& region, int channels) const;
    // The profile of channel i sampled from the evaluation's image.
    void CalculateChannelProfile(const std::shared_ptr<Lane>& lane, int channel) const;
    // The same for several lanes, the line lanes read in one pass over the
    // image lines they cross.
    void CalculateChannelProfiles(const std::vector<std::shared_ptr<Lane>>& lanes,
                                  int channel) const;
    // The profiles of every channel of the lanes, the line lanes of each
    // channel read in one pass over the image lines they cross.
    void CalculateProfiles(const std::vector<std::shared_ptr<Lane>>& lanes) const;
    int ImageChannelCount() const;
    // The image rectangle of the master image; empty without one.
    SV::T_RECTANGLE<int32_t> ImageRect() const;
    int32_t RebuildLaneFromOverlay(XOverlayData* overlay);
    // The halves of RebuildLaneFromOverlay around sampling, so that the
    // lanes of a list are sampled together: the copy of the overlay's lane
    // (false where it carries none), and the copy's profiles finished and
    // the copy taken into the list (1 added, 2 replaced).
    struct LaneRebuild
    {
        std::shared_ptr<Lane> carried, existing, copy;
        // handedBack: the overlay carries a lane this document removed (an
        // undone deletion, a redone creation): it comes back as it left.
        bool moved = false, keep = false, handedBack = false;
    };
    bool BeginRebuild(XOverlayData* overlay, LaneRebuild& rebuild);
    int32_t EndRebuild(const LaneRebuild& rebuild);
    bool RemoveLaneOfOverlay(XOverlayData* overlay, intptr_t value);
    OverlayPtr LaneToOverlay(LaneIndex index) const;
    // Sets the id (unless kept) and appends line and ellipse lane overlays.
    static void AddOverlayToList(OverlayVector& list, const OverlayPtr& overlay, int32_t id,
                                 bool keepId);
    static bool IsDegenerate(const XOverlayData& overlay);
    // The baselines of the profiles of one lane (-1: every lane) from their
    // background regions, then 1016.
    void RebuildBaselinesFromRegions(LaneIndex lane);
    void SendToAll(int message, XParam value) const;
    // After a unit change: the changed columns fitted, legends, redraw.
    void UnitsChanged();
    // The activity unit per length unit ("(Integral-Bkg)/Width").
    SV::String PerLengthUnit() const;

    LaneDoc* m_document;
    std::unique_ptr<BaseLine> m_dragBase;
    uint32_t m_pendingMessage = 0;
    uint32_t m_pendingMessageValue = 0;
    INITDATA_ACCESS m_initState = INIT_IDLE;
    std::unique_ptr<DataAnnotationList> m_annotations;
    SV::T_RECTANGLE<int32_t> m_labelBounds;
    DPoint m_legendPos{0.88, 0.88};
    D1Units m_units;
    short m_runlengthDigits = -1;
    mutable DRectangle m_logBound;
    // The lanes removed with their overlays, which the overlays carry for
    // an undo or redo that hands them back.
    std::vector<std::weak_ptr<Lane>> m_removedLanes;
};
