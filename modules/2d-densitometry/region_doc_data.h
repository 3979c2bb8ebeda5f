#pragma once
// RegionDocData: the region table's part of one 2D evaluation (data id 40).
// It owns the evaluation's region list (the regions of the 3000 family, the
// report rows, groups, averages, page total and label formats), the names
// under which the four measured quantities appear in the report, the work
// name table from which regions are named, the legend overlays over the
// image and the settings of the report's export on save. Edits do not
// act at once: each records what changed as bits (AddChanges), and Update
// works them off in one place, in one fixed order: groups and calibration,
// report rows, table, labels, legend and image, messages to the other
// extensions.
//
// It is the host of the region commands and of the region calibration
// (RegionTableHost): they reach the list, the names and the update only
// through that interface.
//
// The overlay manager of the bound image hands it the events of region
// overlays and of the legend (ImageInit registers both handlers; a second
// registration replaces the first, so events never arrive twice). The
// crystallography module links this module for one call, AddRegion, the
// only member exported besides the module's factory.

#include "base/geometry/d_point.h"
#include "data2d/list/region_list.h"
#include "data2d/names/name_table.h"
#include "data2d/names/work_name_table.h"
#include "graphtable/documents/table_doc.h"
#include "modules/2d-densitometry/region_image.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "modules/2d-densitometry/vxd2_510_export.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <memory>
#include <vector>

class D2CaliDocData;
class GrayScaleImage;
class GrayScaleImageRawData;
class LegendOverlayList;
class NormalizerDocData;
class RegionDoc;
class RegionOverlay;
class RegionReportInterface;
class XEdit;

namespace SV {
class Menu;
class PopupMenu;
} // namespace SV

// Data and extension ids the region table works with.
enum : short
{
    XID_IMAGE = 10,
    XID_MULTI_IMAGE = 16,
    XID_REGION_TABLE = 40,
    XID_REGION_CALIBRATION = 41,
    XID_NORMALIZER = 43,
    XID_GLP = 51,
    XID_TRANSFORM_DATA = 90,
    XID_CRYSTAL_DATA = 92,
    XID_REGION_CONTROL = 140,
    XID_TLC2D_CONTROL = 142,
    XID_NAME_TABLES = 151,
};

// Studies that change the region table's behaviour.
enum : unsigned short
{
    STUDY_2D = 5100,
    STUDY_2D_PLUS = 5110,
    STUDY_WHOLE_BODY = 5200,
    STUDY_WHOLE_BODY_PRO = 5210,
    STUDY_TLC2D = 5300,
    STUDY_MULTI_LABELING = 5500,
    STUDY_CRYSTALLOGRAPHY = 6100,
};

// The idle init-data state and the second access of a loaded evaluation.
constexpr INITDATA_ACCESS INITDATA_IDLE = INITDATA_ACCESS(5);
constexpr INITDATA_ACCESS INITDATA_LOADED_FILE = INITDATA_ACCESS(6);

// Pending changes (RegionDocData::Update).
enum : uint32_t
{
    REGCHG_NUMBERS = 0x1,        // next region number anew, table, (40, 3)
    REGCHG_TABLE = 0x2,          // table rebuilt, (40, 3)
    REGCHG_IMAGE = 0x4,          // image redrawn, (40, 3)
    REGCHG_RECALIBRATE = 0x10,   // recalibration, (41, 100)
    REGCHG_CALIBRATION = 0x20,   // (41, 2), then recalibration
    REGCHG_TRANSFORM = 0x40,     // command (90, 1) when passed, else only dirty
    REGCHG_TRANSFORM_CMD = 0x80, // command (90, 1)
    REGCHG_GROUPS = 0x100,       // groups recomputed
    REGCHG_INVALIDATE = 0x200,   // table rebuilt
    REGCHG_LABELS = 0x400,       // labels, legend, image window, (40, 3)
    REGCHG_REPORT = 0x800,       // report rows from the regions, resorted
    REGCHG_SEL_TABLE = 0x1000,   // selection changed in the table
    REGCHG_SEL_2000 = 0x2000,    // selection changes (image redrawn too)
    REGCHG_SEL_IMAGE = 0x4000,
    REGCHG_SEL_ALL = 0x8000,
    REGCHG_SELECTION = 0xF000,
    REGCHG_DIRTY = 0x10000,  // data marked changed
    REGCHG_HEADER = 0x20000, // column names anew, (41, 105)
    // What AddRegion leaves pending.
    REGCHG_ADDED = 0xF011,
};

class RegionDocData : public TableDocData, public EventHdl, public RegionTableHost
{
public:
    // The legend's default place, relative to the image output.
    static constexpr double DefaultLegendPos = 0.88;

    RegionDocData(RegionDoc* doc, short id, XData* data);
    RegionDocData(const RegionDocData&) = delete;
    RegionDocData& operator=(const RegionDocData&) = delete;
    ~RegionDocData() override;

    // ---- table side ----
    void ReadConfig(XAppExtension* ext) override;
    void WriteConfig(XAppExtension* ext) override;

    // ---- evaluation part ----
    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS type) override;
    void ResetData() override;
    void ImportData(const XData& source) override;
    void* GetData() override { return &m_regionList; }
    bool HasData() const override { return m_regionList.GetRegionCount() > 0; }

    // ---- image, page total, integration ----
    // Binds the image: units, the page total and (types 0, 1 and 6) the two
    // event handlers as clients of the image's overlay manager. The grey
    // image, or the view and grey data of another image (region_image.h).
    void ImageInit(GrayScaleImage* image, INITDATA_ACCESS type);
    void ImageInit(const RegionImage& image, INITDATA_ACCESS type);
    // The bound grey image (null for another image), its view and the grey
    // data the regions are measured on.
    GrayScaleImage* GetImage() const;
    const RegionImage& GetRegionImage() const { return m_image; }
    // The bound image's raw data, or null.
    std::shared_ptr<GrayScaleImageRawData> GetImageData() const override;
    void SetPageTotal(const GrayScaleImageRawData* raw, INITDATA_ACCESS type);
    void RecalcAllRegions(const GrayScaleImageRawData& raw);

    // A region made elsewhere (the crystallography module's finder): numbered,
    // selected, integrated and drawn on the bound image, appended with its
    // row and label; 0xF011 is left pending for the caller's Update. An
    // overlay that is no region shape, or one the list cannot take, is
    // refused (false) and nothing changes.
    VXD2_510_EXPORT bool AddRegion(std::shared_ptr<XOverlayData> overlay) override;
    // EditRegionLabel keeps the host's answer, false: this data does not
    // reach the image window a label is moved on, so the table offers no
    // "Move Label" until the window side takes it.

    // ---- pending changes ----
    void AddChanges(uint32_t bits) { m_pending |= bits; }
    uint32_t GetPendingChanges() const { return m_pending; }
    void Update(uint32_t bits) override;

    // ---- units and header ----
    void SetActivityUnit(const SV::String& unit);
    void SetDistanceUnit(short unit, double pixelSize);
    void SetCalibrationUnit(const SV::String& unit, REGCALI_TYPE type);
    void ForeignUnitsSet();
    void InitHeader();
    // Row marks taken from the regions' selection, changed rows redrawn.
    void UpdateSelection();

    // ---- calibration and the normalised table ----
    // Groups, the standards (when asked) and every calibrated value anew,
    // and the calibration's y axis named for the bound image.
    void Recalibrate(bool updateStds);
    void SetCalibration(D2CaliDocData* calibration) { m_calibration = calibration; }
    D2CaliDocData* GetCalibration() const override { return m_calibration; }
    bool CanNormalize() const { return false; }
    bool IsNormalized() const { return m_normalized != 0; }
    // Stored, copied into the normalised table, data marked changed, and
    // (40, 10001) to all extensions.
    void SetNormalized(bool on) override;
    // The evaluation's normalised table, or null.
    NormalizerDocData* GetNormalizer() const;

    // ---- state ----
    // The table's columns, rows and settings set up (TableDocData::initData).
    void InitTable(TableDoc* doc, int flags) { initData(doc, flags); }
    bool IsInited(uint32_t bits) const { return (m_inited & bits) == bits; }
    void SetInited(uint32_t bits) { m_inited |= bits; }
    INITDATA_ACCESS GetInitDataState() const { return m_initState; }
    void SetInitDataState(INITDATA_ACCESS state) { m_initState = state; }
    int16_t GetNextRegionNumber() const { return m_nextRegionNumber; }

    const SV::String& GetIntensityName() const override { return m_intensityName; }
    void SetIntensityName(const SV::String& name) override { m_intensityName = name; }
    const SV::String& GetDensityName() const override { return m_densityName; }
    void SetDensityName(const SV::String& name) override { m_densityName = name; }
    const SV::String& GetConcentrationName() const override { return m_concentrationName; }
    void SetConcentrationName(const SV::String& name) override { m_concentrationName = name; }
    const SV::String& GetQuantityName() const override { return m_quantityName; }
    void SetQuantityName(const SV::String& name) override { m_quantityName = name; }

    const DPoint& GetLegendPosRelative() const { return m_legendPos; }
    void SetLegendPosRelative(const DPoint& position) { m_legendPos = position; }
    const LoadableUniqueDescriptor& GetMasterNameTableDescriptor() const override
    {
        return m_masterDescriptor;
    }
    void SetMasterNameTableDescriptor(const UniqueDescriptor& descriptor) override
    {
        m_masterDescriptor = LoadableUniqueDescriptor(descriptor);
    }
    WorkNameTable& GetWorkNameTable() override { return m_workTable; }
    const WorkNameTable& GetWorkNameTable() const { return m_workTable; }
    // A stored work table key applied: the master table's entries in a
    // study that applies it, else the table of the name-table file; then
    // bound or unbound.
    void ApplyWorkNameTableKey(const SV::String& key, bool fromMaster);

    RegionList& GetRegionList() override { return m_regionList; }
    // Whether the table's columns hold one of that id.
    bool ShowsColumn(uint16_t id) const override;
    const RegionList& GetRegionList() const { return m_regionList; }
    LegendOverlayList& GetAnnotationOverlays() const { return *m_legends; }
    RegionReportInterface* GetRegionReportInterface() const;

    EventLink GetOverlayHandler() override
    {
        return EventLink(this, &RegionDocData::OverlayEventHandler);
    }
    EventLink GetOverlayHandler2() { return EventLink(this, &RegionDocData::OverlayEventHandler2); }

    // ---- overlay events of the region family ----
    int32_t OverlayEventHandler(OverlayEvent* event);
    int32_t EventFindContour(RegionOverlay* region, void* contourData);
    int32_t EventConvertOverlayList(OverlayVector* list);
    int32_t EventCopyAll(OverlayVector* list);
    int32_t EventBuildPopup(SV::PopupMenu* menu);
    int32_t EventInitAccept(OverlayEvent* event);
    int32_t EventAcceptData(const std::shared_ptr<XOverlayData>& overlay, intptr_t value);
    int32_t EventDataChanged(RegionOverlay* region, intptr_t value);

    // ---- menus ----
    // The region table's context menu 3200 set up for the current column
    // and selection.
    void InitBackMenu(SV::Menu* menu);
    int32_t MenuCommand(SV::Menu* menu);
    int32_t NameTableSelectHdl(SV::Menu* menu);
    // The name submenu of the popup: the work table's names as items 1, 2,
    // ... in table order; the choice is taken by its id, never by its text.
    void FillNameTableMenu(SV::PopupMenu& menu) const;

    int32_t EditActivate(SV::Menu* menu);
    int32_t EditCopyContent(XEdit* edit);
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);

    // ---- legend ----
    void UpdateLegends();
    int32_t OverlayEventHandler2(OverlayEvent* event);

protected:
    // The work table key (tag 5).
    void LoadNameTableKey(XLoader* loader, void*);
    void SaveNameTableKey(XLoader* loader, void*);

private:
    void RegistrateReportBlock(XLoadList* list, short mode, void* user);
    void RegistrateLabelBlock(XLoadList* list, short mode, void* user);
    void RegistrateOldFont(XLoadList* list, short mode, void* user);
    void ReadOldLabelMode(XLoader* loader, void*);
    void ReadOldLabelFormats(XLoader* loader, void*);
    void ReadOldGroups(XLoader* loader, void*);
    void ReadGroups(XLoader* loader, void*);
    void WriteGroups(XLoader* loader, void*);
    // The four names as a new block reads them before its tags.
    void DefaultNames();
    // Column units of the kinds (1 activity, 2 distance, 4 calibration) in
    // the table's and the export settings' column lists, then the widths.
    void UpdateUnits(unsigned kinds);
    void MsgToAll(short sender, int message, XParam param);
    bool StudyAppliesMasterTable() const;
    // The selected regions of the 3000 family.
    std::vector<RegionOverlay*> SelectedRegions() const;

    uint32_t m_pending = 0;
    uint32_t m_inited = 0;
    INITDATA_ACCESS m_initState = INITDATA_IDLE;
    SV::String m_intensityName;
    SV::String m_densityName;
    SV::String m_concentrationName;
    SV::String m_quantityName;
    WorkNameTable m_workTable;
    LoadableUniqueDescriptor m_masterDescriptor;
    RegionList m_regionList;
    std::unique_ptr<LegendOverlayList> m_legends;
    D2CaliDocData* m_calibration = nullptr;
    int16_t m_nextRegionNumber = 0;
    RegionImage m_image;
    // The name submenu of the last popup built.
    std::unique_ptr<SV::PopupMenu> m_nameMenu;
    int16_t m_normalized = 0;
    DPoint m_legendPos{DefaultLegendPos, DefaultLegendPos};
    // A stored font of an older file (tag 4), taken when read; the label
    // mode of the label block while it is read or written.
    SV::Font m_oldFont;
    short m_storedLabelMode = 0;
    int m_labelModeRead = 0;
};
