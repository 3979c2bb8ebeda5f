#pragma once
// ColonyDocData: the colony counting part of an evaluation (data part 44),
// the data of the "Colony Table" and the owner of everything the colony
// control lays over the image: the search area with its segments and
// colonies, the background regions, the colony settings and the segment
// labels. It answers the image's overlay events for search areas (4499),
// colonies (3000, and the intersection line 4514) and backgrounds (4509),
// rebuilds the segments whenever the search area changes, keeps the lowest
// colony activity in step with the backgrounds, and collects what changed
// as bits until its Update acts on them in one place.
//
// Update bits: 1 scroll the image to the first selected colony, 2 scroll
// the table to its row, 0x0F any of them tells the other extensions
// (44, 1), 0x20 and 0x40 mark the data changed and send (44, 8); the
// commands pass 0 (labels only), 32 (settings), 64 (colony lists) and 128
// (label format).
//
// Stored after the table's entries: 100 the search area, 101 whether one
// was accepted, 113 the segment label format, 114 the label mode, 110 to
// 112 the search, shape and edit settings.

#include "base/x_unit.h"
#include "data2d/names/work_name_table.h"
#include "graphtable/core/region_label_format.h"
#include "graphtable/documents/table_doc.h"
#include "modules/colonies/colony_param.h"
#include "modules/colonies/search_area.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class CircularSearchAreaOverlay;
class ColonyReportInterface;
class GrayScaleImage;
class GrayScaleImageRawData;
class RectangularSearchAreaOverlay;
class XOutput;

class ColonyDocData : public TableDocData, public EventHdl
{
public:
    static constexpr short XID = 44;
    static constexpr short IMAGE_XID = 10;

    // Update bits.
    enum : int32_t
    {
        UPDATE_SCROLL_IMAGE = 0x01,
        UPDATE_SCROLL_TABLE = 0x02,
        UPDATE_SENT = 0x10,
        UPDATE_SETTINGS = 0x20,
        UPDATE_COLONIES = 0x40,
        UPDATE_LABEL_FORMAT = 0x80,
    };

    // Overlay families the part answers.
    enum : uint16_t
    {
        FAMILY_SEARCH_AREA = 4499,
        FAMILY_COLONY = 3000,
        FAMILY_BKG = 4509,
        FAMILY_INTERSECTION = 4514,
    };

    // The units the table shows, from the evaluation's image.
    struct ImageUnits
    {
        ResUnit resolution{1, 0.0, 0.0};
        SV::String activityUnit;
    };

    ColonyDocData(TableDoc* document, short xid, XData* data);
    ColonyDocData(const ColonyDocData&) = delete;
    ColonyDocData& operator=(const ColonyDocData&) = delete;
    ~ColonyDocData() override;

    // --- XDocData and TableData ------------------------------------------
    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return &m_searchArea; }
    // A search area with background regions or colonies in some segment.
    bool HasData() const override;
    void AddProperties(PropertyList&, XData::PROPERTY) const override {}
    void ReadConfig(XAppExtension* extension) override;
    void WriteConfig(XAppExtension* extension) override;

    // The table part set up by the flags of TableDocData::initData.
    void InitTable(int flags) { initData(GetTableDoc(), flags); }

    // --- the colony part --------------------------------------------------
    SearchArea& GetSearchArea() { return m_searchArea; }
    const SearchArea& GetSearchArea() const { return m_searchArea; }
    CCShapeParam& GetShapeParam() { return m_shapeParam; }
    CCSearchParam& GetSearchParam() { return m_searchParam; }
    const CCSearchParam& GetSearchParam() const { return m_searchParam; }
    CCEditColonyParam& GetEditParam() { return m_editParam; }
    // Takes the settings; a minimum area above the maximum doubles into it.
    void SetSearchParam(const CCSearchParam& settings);
    RegionLabelFormat& GetLabelFormat() { return m_labelFormat; }
    int16_t GetLabelMode() const { return m_labelMode; }
    void SetLabelMode(int16_t mode) { m_labelMode = mode; }
    bool IsAreaSet() const { return m_areaSet; }
    // What a damaged file holds beyond the bound (see FileBounds) is left
    // out: colonies and background regions one by one; a search area or
    // segment area beyond it takes the whole search area with it. What went,
    // as a text for the user; empty when nothing went.
    SV::String LeaveOutBeyond(const SV::T_RECTANGLE<int32_t>& bound);
    // Names for the segments (not stored with the evaluation).
    WorkNameTable& GetNameTable() { return m_nameTable; }
    const WorkNameTable& GetNameTable() const { return m_nameTable; }
    void AddChanges(int32_t flags) { m_pending |= flags; }

    // The index of the first segment whose area holds the point, else 0;
    // -1 without segments.
    int32_t SegmentAt(const DPoint& point) const;
    // The label text by the mode: none, the number, the name.
    void SetSegmentLabel(const Segment& segment) const;
    void Update(int32_t flags);
    // Search area, segments, colonies and backgrounds in the segment
    // label font.
    void PaintOverlays(XOutput& output);
    void PrintOverlays(XOutput& output);

    // The segments anew from the search-area overlay (its change event).
    void RebuildSegments(const OverlayPtr& overlay);
    // Label offsets (a circular dish, when the number of segments changed
    // from before or no offset is set), names by the shape and labels of
    // the segments after a rebuild.
    void NameSegments(size_t before);
    // Area, segments and their colonies unselected.
    void UnselectSearchArea();
    // Integration, perimeter and circularity over the image.
    void Measure(RegionOverlay& region) const;

    // The evaluation's image (data part 10) and its raw data, or null.
    GrayScaleImage* GetImage() const;
    std::shared_ptr<GrayScaleImageRawData> GetRawData() const;
    ImageUnits GetImageUnits() const;
    std::shared_ptr<ColonyReportInterface> GetColonyReport() const { return m_report; }
    // The table's rows anew and resorted.
    void RefreshTable();

    // --- the overlay clients ----------------------------------------------
    int32_t SearchAreaEventHdl(OverlayEvent* event);
    int32_t ColonyEventHdl(OverlayEvent* event);
    int32_t BkgEventHdl(OverlayEvent* event);

private:
    void DivideDish(const CircularSearchAreaOverlay& dish, double angle);
    void SplitAlongRadius(const SV::T_POINT<int32_t>& rim, const SV::T_POINT<int32_t>& centre);
    void GridSegments(const RectangularSearchAreaOverlay& dish);
    void SetAllActive(bool on);
    bool AnyColonies() const;
    int32_t AcceptColonies(OverlayEvent* event);
    void ColonyChanged(const OverlayPtr& overlay);
    int32_t FindContour(OverlayEvent* event);
    void BkgChanged(const OverlayPtr& overlay);
    void BkgDeleting(const OverlayPtr& overlay);
    void SendChanged();
    // The first table row of a selected colony (none of 0x1881A), or -1.
    int32_t FirstSelectedRow() const;

    SearchArea m_searchArea;
    CCShapeParam m_shapeParam;
    CCSearchParam m_searchParam;
    CCEditColonyParam m_editParam;
    RegionLabelFormat m_labelFormat;
    int16_t m_labelMode = 0;
    bool m_areaSet = false;
    WorkNameTable m_nameTable;
    int32_t m_pending = 0;
    std::shared_ptr<ColonyReportInterface> m_report;
};
