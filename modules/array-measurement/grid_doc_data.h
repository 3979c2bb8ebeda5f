#pragma once
// GridDocData: the array result table's part of one array evaluation (data
// id 70). It owns the evaluation's array (GridData: the grid from the whole
// array down to the spot with every spot's values, the evaluation settings,
// the channels, the draw flags and the current spot) and is at the same time
// the result table, whose rows are the spots. Every other part of the array
// modules works on this one object: this module through a checked cast of
// XData::GetDocData(70), other modules through XData::GetData(70), which
// gives the GridData, and the commands 1001, 1004 and 1006.
//
// Changes are collected as bits (AppendChanges, the event handlers) and
// applied in one pass by UpdateChanges, which then tells every extension:
// message kind 1 from 70 when the selection or the current spot changed,
// kind 8 when the array data changed (any bit of CHG_DATA).
//
// Three variants, chosen by the result table document when it makes the
// part: ArrayResultsDocData (filter arrays on a grey image, data id 10),
// SlideResultsDocData (slides on a multi-channel image, data id 16) and
// CompareResultsDocData (a compare document, 71, is loaded). Each installs
// its report interface; the slide variant also remembers whether its spot
// diameters still follow the grid's pitch.
//
// A new evaluation starts from settings that measure, its stored defaults
// left as they are: the local rings get a width of NEW_RING_WIDTH pixels
// when the settings give none (a width of 0 has no ring, the background of
// every spot would be 0); and a new slide takes its diameters from the
// grid's pitch once the grid has spots (half the pitch, the smallest a
// tenth, the largest three quarters of it) while its spot diameter is the
// built-in default or the one a spot definition left at its default
// diameter handed it, following the grid until the user sets a diameter of
// their own. The built-in 200 um meant 200 pixels on an image without a
// resolution, the definition's default 10 pixels whatever the pitch.

#include "array/grid/grid_data.h"
#include "graphtable/documents/table_doc.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <vector>

class ArrayChannel;
class DrawLabelParameter;
class GrayScaleImage;
class GridResultsReportInterface;
class MultiGrayScaleImage;
class XDocWin;
class XEdit;
class XOutput;

namespace SV {
class Menu;
}

class GridDocData : public TableDocData, public EventHdl
{
public:
    // The local rings' width of a new evaluation whose settings give none.
    static constexpr double NEW_RING_WIDTH = 3.0;

    // Change bits (UpdateChanges).
    enum : uint32_t
    {
        CHG_SELECTION = 0x1,
        CHG_EDIT_SELECT = 0x2,
        CHG_SELECT_4 = 0x4,
        CHG_NO_SELECTION_MSG = 0x8,
        CHG_PARAMETER = 0x10,
        CHG_DELETED = 0x20,
        CHG_OVERLAY = 0x40,
        CHG_BKG_REGIONS = 0x80,
        CHG_IMAGE = 0x100,
        CHG_TABLE = 0x200,
        CHG_IMAGE_DRAW = 0x400,
        CHG_INVALIDATE = 0x800,
        CHG_COMPARE_ROWS = 0x1000,
        CHG_SCROLL_IMAGE = 0x2000,
        CHG_COLUMNS = 0x4000,
        CHG_TABLE_SELECTION = 0x8000,
        CHG_CURRENT_DOT = 0x100000,
        CHG_RATIO = 0x200000,
        CHG_TABLE_DATA = 0x400000,
        CHG_SILENT = 0x800000,
        // A data change: the part is marked changed and kind 8 is sent.
        CHG_DATA = 0x6f00f0,
    };
    // Commands of ReceiveCommand.
    enum : int
    {
        CMD_SELECTION_CHANGED = 1001,
        CMD_UPDATE = 1004,
        CMD_CALCULATE_MISSING = 1006,
    };
    // Messages sent to all extensions.
    enum : int
    {
        MSG_SELECTION = 1,
        MSG_DATA = 8,
    };

    GridDocData(TableDoc* document, short id, XData* data);
    GridDocData(const GridDocData&) = delete;
    GridDocData& operator=(const GridDocData&) = delete;
    ~GridDocData() override;

    // ---- table side ----
    // "DrawBackground" and the parameters of the grid (the ratio parameter
    // too); written without the ratio parameter.
    void ReadConfig(XAppExtension* ext) override;
    void WriteConfig(XAppExtension* ext) override;
    virtual void UpdateChanges(uint32_t add);
    // The next UpdateChanges that rebuilds the rows keeps them instead and
    // only resorts them (and fits the columns): for a change of the spots'
    // values and marks alone, which leaves one row per spot as it was.
    void KeepRowsOnce() { m_keepRows = true; }
    // The next UpdateChanges comes of manual marks alone (a bad code, an OK
    // mark), which the quality rating does not read: its change bit 0x10
    // leaves every spot's rating as it is (false takes the hint back, as
    // for a click that also integrated its spot).
    void KeepRatingOnce(bool keep = true) { m_keepRating = keep; }
    // ---- what a change of spots repaints ----
    // A change of the spots' selection or marks changes the look of those
    // spots alone while the spots are edited (level 3) without a grid
    // editor, a compare drawing or the blocks' rings: the image is then
    // repainted where they are, not whole.
    static constexpr size_t MAX_SHOWN_SPOTS = 256;
    // Every spot's selection flag, in the grid's order.
    using SpotSelection = std::vector<uint8_t>;
    // The selection before a change (empty where no change of the look
    // can be bounded), and after it the spots it turned, appended to
    // spots: false when they are more than MAX_SHOWN_SPOTS or cannot be
    // told.
    SpotSelection TakeSelection() const;
    bool TurnedSpots(const SpotSelection& before, std::vector<const GridDot*>& spots) const;
    // The bounds of the spots' look added to the damage record of a
    // selection event, which then counts this receiver bounded; false
    // (nothing added) where they cannot bound it.
    bool BoundSpots(const std::vector<const GridDot*>& spots, OverlayDamage& damage) const;
    // The next UpdateChanges repaints the image only where these spots are
    // when its changes are of their selection and marks alone.
    void ShowSpotsOnce(std::vector<const GridDot*> spots);

    // A count of the changes that may have changed a spot's label, name,
    // identifier or link (the grid's spots, its labelling, imported names,
    // a loaded grid): the result table measures those texts again only
    // when it moved.
    uint64_t GetTextRevision() const { return m_textRevision; }

    // ---- evaluation part ----
    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return static_cast<GridData*>(&m_grid); }
    bool HasData() const override { return m_grid.HasLevel(3, true); }
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    GridData& GetArrayData() { return m_grid; }
    const GridData& GetArrayData() const { return m_grid; }
    // The evaluation's normalisation is the user's: chosen in the panel,
    // or the one a loaded evaluation was evaluated with. An imported list
    // keeps it instead of bringing its own.
    bool IsNormalisationChosen() const { return m_normalisationChosen; }
    void SetNormalisationChosen() { m_normalisationChosen = true; }
    GridArray& GetCompareData() { return m_compare; }
    const GridArray& GetCompareData() const { return m_compare; }

    short GetEditLevel() const { return m_editLevel; }
    // The previous level; the grid is told the new one.
    short ChangeEditLevel(short level);
    bool HasLevel(short level) const { return m_grid.HasLevel(level, true); }
    bool CanDefine() const { return !m_grid.HasAllFlags(0x100); }
    bool CanDefineLevel(short level) const;
    // The frame editor of the grid started on the output; a grid whose
    // frame is fixed (entry flag 0x100) is edited at level 1. On failure
    // the edit level is what it was.
    bool EditFrame(XOutput& output, const EventLink& link, XDocWin* window);
    bool HasAllFlags(uint16_t flags) const { return m_grid.HasAllFlags(flags); }
    bool HasDrawFlags(uint16_t flags) const { return m_grid.HasDrawFlag(flags); }
    // False when nothing changes; else UpdateChanges(0x410).
    bool SetDrawFlags(uint16_t flags, bool on);
    bool SetDrawLabelInfo(const DrawLabelParameter& parameter);
    // The compare document's channels. The master's array becomes the grid
    // (then UpdateChanges(0x5080)); null changes nothing. The client's array
    // (an empty one for null) becomes the compare data and every spotting
    // matrix of the grid is linked to its counterpart there (null:
    // unlinked).
    void SetCompareMaster(ArrayChannel* channel);
    void SetCompareClient(ArrayChannel* channel);

    void AppendChanges(uint32_t bits) { m_changes |= bits; }
    void ClearChanges(uint32_t bits) { m_changes &= ~bits; }
    bool HasChanges(uint32_t bits) const { return (m_changes & bits) != 0; }
    uint32_t GetChanges() const { return m_changes; }

    // The active editor's id of the evaluation's master window (0: none),
    // the window's mouse id (0xFFFF: no window).
    unsigned short GetEditorId() const;
    unsigned short GetMouseMode() const;
    EventLink GetOverlayHandler() { return EventLink(this, &GridDocData::OverlayEventHdl); }
    EventLink GetRegionHandler() { return EventLink(this, &GridDocData::RegionEventHdl); }

    // The spot of the table's first selected row, or null.
    GridDot* GetFirstSelectedDot() const;
    void SetNextSelectedDot();
    void SetPreviousSelectedDot();
    // The spot of a table row (null for none).
    GridDot* GetRowDot(int32_t rowIndex) const;

    // The grid's bound in raw image coordinates, united with the rectangle.
    void GetOverlayRawBound(SV::T_RECTANGLE<int32_t>& rect) const;
    void InitHeaderUrl();
    void InitHeaderUnits();
    GridResultsReportInterface* GetResultsInterface() const;
    // The table's columns, rows and settings set up (TableDocData::initData).
    void InitTable(TableDoc* document, int flags) { initData(document, flags); }

    // ---- drawing ----
    void PaintOverlays(XOutput& output, unsigned short editorId);
    void PrintOverlays(XOutput& output);

    // ---- overlay events ----
    int32_t OverlayEventHdl(OverlayEvent* event);
    int32_t RegionEventHdl(OverlayEvent* event);
    // The grid takes over an edit overlay that was accepted (a placed
    // template: edit level 3) or changed (a frame, lattice or spotting
    // edit: the level edited); change bit CHG_OVERLAY. False when the grid
    // refuses it.
    bool AcceptData(XOverlayData* overlay, bool keep);
    bool DataChanged(XOverlayData* overlay);
    // Asks, then deletes the selection of the edit level; what the grid
    // removed (0 when nothing was selected or the user said no).
    int32_t DeleteSelected();

    // ---- table edit actions ----
    int32_t EditActivate(SV::Menu* menu);
    int32_t EditCopyContent(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t BackMenuSelectHdl(SV::Menu*) { return 1; }

    // The evaluation's image parts (null when absent).
    GrayScaleImage* GetGrayImage() const;
    MultiGrayScaleImage* GetMultiImage() const;

protected:
    // The steps every variant's initialisation ends with.
    void InitCommon(XData& data, INITDATA_ACCESS access);
    void AddOverlayClients(class ImgOverlayManager& manager);
    // Kind 1 and kind 8 to every extension, from 70.
    void SendMessage(int kind, XParam value);
    // The rows anew from the grid (the interface's InitRows), resorted.
    void RebuildRows();
    void ReinitColumns();

private:
    void RegistrateReportLink(XLoadList* list, short access, void* user);
    void ScrollTableTo(int32_t row);
    // Whether a spot's selection and marks change the look of that spot
    // alone (the drawing the image window makes now).
    bool SpotLooksAreTheirOwn() const;
    // The raw bounds of the spots' look on the master window's view, added
    // to rects; false without a view.
    bool SpotBounds(const std::vector<const GridDot*>& spots,
                    std::vector<SV::T_RECTANGLE<int32_t>>& rects) const;

    GridData m_grid;
    GridArray m_compare;
    short m_editLevel = 0;
    uint32_t m_changes = 0;
    bool m_keepRows = false;
    bool m_keepRating = false;
    // ShowSpotsOnce's spots, and whether they stand for the next update.
    std::vector<const GridDot*> m_shownSpots;
    bool m_showSpots = false;
    bool m_normalisationChosen = false;
    uint64_t m_textRevision = 0;
};

class ArrayResultsDocData : public GridDocData
{
public:
    ArrayResultsDocData(TableDoc* document, short id, XData* data);
    void InitData(XData& data, INITDATA_ACCESS access) override;
};

class SlideResultsDocData : public GridDocData
{
public:
    SlideResultsDocData(TableDoc* document, short id, XData* data);
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // The compare data becomes the grid again (spots of 0x70 changes);
    // a grid change of a new slide lets its diameters follow the pitch.
    void UpdateChanges(uint32_t add) override;
    // The compare data a copy of the grid, every spotting matrix linked to
    // itself.
    void LinkToItself();
    // The distance of neighbouring spots of the first spotting matrix in
    // pixels; 0 without two spots.
    static double SpotPitch(const GridArray& grid);
    bool DiametersFollowGrid() const { return m_followed >= 0; }

private:
    void FollowGridPitch();

    // The spot diameter last taken from the pitch (stored units); -1 when
    // the diameters no longer follow the grid.
    int32_t m_followed = -1;
};

class CompareResultsDocData : public GridDocData
{
public:
    CompareResultsDocData(TableDoc* document, short id, XData* data);
    void InitData(XData& data, INITDATA_ACCESS access) override;
};

// The evaluation's array result data, or null.
GridDocData* GetGridDocData(const XData* data);
