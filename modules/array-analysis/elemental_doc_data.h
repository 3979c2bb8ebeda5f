#pragma once
// The elemental display's part of an array evaluation (data part 72): the
// display settings and derived values (ElementalData), private copies of
// the array or arrays it shows, the corners of the schematic diagram, the
// print settings and the zoomable, rotatable view of the diagram. It is
// the base of the three kinds (elemental_kinds.h); all changes reach it
// through UpdateData, whose flag word says what is recomputed, redrawn,
// stored and announced.
//
// Evaluation-file items: 1 the ElementalData, 3 the four diagram corners,
// 4 the print settings.
//
// Decisions kept in this file:
// - The pending word is one word per display data: a nested UpdateData (a
//   receiver of a broadcast calling back) works through everything pending
//   and clears it, and the rest of the outer pass then finds nothing. No
//   step keeps a local copy of the word.
// - The private arrays are copies of the result table's grid (GridArray
//   copies share the tree below the root): the layout and the selection
//   made here are the result table's own, so every window of the array
//   shows them.
// - Pointers passed in messages and commands (1005, and the comparison's
//   1001 to 1004) travel as XParam and are never narrowed.

#include "array/display/elemental_data.h"
#include "array/grid/grid_array.h"
#include "framework/data/x_doc_data.h"
#include "image/bitmap/output_view.h"
#include "image/output/print/image_print_parameter.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <memory>

class ArrayChannel;
class ConstCompanionVisitor;
class ElementalDoc;
class GridData;
class OutputDevice;
class XAppExtension;
class XEdit;
class XMouse;
class XPrintItem;

namespace SV {
class Menu;
class OutputDevice;
} // namespace SV

class ElementalDocData : public OutputView, public XDocData
{
public:
    // The flags of UpdateData.
    enum : uint32_t
    {
        UPDATE_SELECTION = 0x0001,
        UPDATE_RESOLUTION = 0x0002,
        UPDATE_ROTATION = 0x0004,
        UPDATE_LAYOUT = 0x0010,
        UPDATE_CONTENT = 0x0020,
        UPDATE_STATISTIC = 0x0040,
        UPDATE_COMPARE = 0x0080,
        UPDATE_COPY = 0x0100,
        UPDATE_NOT_DIRTY = 0x0200,
        UPDATE_KEEP_THRESHOLDS = 0x0400,
        UPDATE_SCROLL = 0x1000,
        UPDATE_FOREGROUND = 0x2000,
        UPDATE_NO_BROADCAST = 0x4000,
        UPDATE_ZOOM_ALL = 0x8000,
        UPDATE_RATIO = 0x10000,
        UPDATE_SCATTER = 0x20000,
    };
    enum : int
    {
        TAG_ELEMENTAL = 1,
        TAG_CORNERS = 3,
        TAG_PRINT = 4,
    };
    // Commands of ReceiveCommand.
    enum : int
    {
        CMD_UPDATE = 1004,
        CMD_DRAW_LABEL = 1005,
        CMD_INIT_UNIT = 1007,
    };
    // Messages of the framework: the data changed, the selection changed.
    enum : int
    {
        MSG_SELECTION = 1,
        MSG_CHANGED = 8,
    };
    // The result table's command that refreshes its rows and windows.
    static constexpr int CMD_RESULT_REFRESH = 1001;
    static constexpr short PRINT_PARAMETER_ID = 5;

    ElementalDocData(ElementalDoc* document, short xid, XData* data);
    ElementalDocData(const ElementalDocData&) = delete;
    ElementalDocData& operator=(const ElementalDocData&) = delete;
    ~ElementalDocData() override;

    virtual void UpdateData(uint32_t flags) = 0;
    virtual void CalcStatistic(bool thresholds) = 0;
    // "ExcludeDotTypes" and "ExcludeDotQuality", then the elemental and the
    // ratio settings, from the extension's ini group.
    virtual void ReadConfig(XAppExtension* extension);
    // "ExcludeDotTypes" and "ExcludeDotQuality" only.
    virtual void WriteConfig(XAppExtension* extension) const;
    virtual void InitElementalUnit() = 0;

    // ---- XDocData ----
    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    bool HasData() const override;
    // The ElementalData (what XData::GetData(72) answers).
    void* GetData() override { return &m_elemental; }
    // 1004 UpdateData with the parameter, 1005 the master takes the label
    // settings the parameter points to, 1007 InitElementalUnit: 1 for
    // these three, 0 for every other command.
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    // With a channel: the master copies its array (unless it is that
    // array), takes its pixel size, maximum level, index and cut-off;
    // without, the master becomes empty. With notify: 0x80, UpdateData(0x150).
    void SetCompareMaster(const ArrayChannel* channel, bool notify);
    // The same for the client: index, cut-off; notify: 0x80, UpdateData(0x40).
    void SetCompareClient(const ArrayChannel* channel, bool notify);
    GridArray& GetCompareMaster() { return m_master; }
    const GridArray& GetCompareMaster() const { return m_master; }
    GridArray& GetCompareClient() { return m_client; }
    const GridArray& GetCompareClient() const { return m_client; }
    ElementalData& GetElementalData() { return m_elemental; }
    const ElementalData& GetElementalData() const { return m_elemental; }
    // The master accepts the visitor with the client as companion.
    int32_t Accept(ConstCompanionVisitor& visitor) const;
    // The legend's size on the device (elemental_legend.h).
    SV::T_SIZE<short> GetLegendeSize(SV::OutputDevice* device) const;

    OutputViewPrintParameter& GetPrintParameter() { return m_print; }
    const OutputViewPrintParameter& GetPrintParameter() const { return m_print; }
    const SV::T_POINT<int32_t>* GetDiagramCorners() const { return m_corners; }
    short GetEdgesRotOp() const { return m_edgesRotOp; }
    uint32_t GetPendingFlags() const { return m_pending; }

    // The array of the result table (data part 70), null without it.
    GridData* GetResultGrid() const;

    // Mouse tools and edit actions of the window.
    int32_t SelectDown(XMouse* mouse);
    int32_t SelectMove(XMouse* mouse);
    int32_t SelectRight(XMouse* mouse);
    int32_t SelectEventHdl(OverlayEvent* event);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

    // Print items (elemental_print.cpp).
    int32_t BuildPrintItem(XPrintItem* item);
    int32_t BuildColorItem(XPrintItem* item);

    // What the kinds do differently in the update pass.
    struct UpdateSteps
    {
        // Flags set by the layout step: 0x8000 (filter) or 0x0040.
        uint32_t layoutSets = UPDATE_ZOOM_ALL;
        // The layout step runs also without result table (slide).
        bool layoutWithoutGrid = false;
        // The layout also lays out the master copy (comparison).
        bool layoutMaster = false;
        // The image rotation comes from the comparison data (71).
        bool rotationFromCompare = false;
        // Copy 0x0100: master only (filter), master and client (slide),
        // not handled (comparison).
        enum class Copy
        {
            Master,
            MasterAndClient,
            None,
        } copy = Copy::Master;
        bool ratio = true;
        bool resolution = true;
        // InitElementalUnit after the statistics (slide, comparison).
        bool unitAfterStatistic = false;
        // The statistics' argument is "0x0080 set" rather than "0x0400 clear".
        bool thresholdsOnCompare = false;
        // The scatter-plot step (slide).
        bool scatter = false;
        // The broadcast heeds 0x4000 and needs an evaluation.
        bool broadcastOptional = false;
        // Zoom on 0x8000 (filter); the others only invalidate.
        bool zoom = true;
    };

protected:
    // The update pass of the kinds: ORs the flags into the pending
    // word and works through the steps.
    void RunUpdate(uint32_t flags, const UpdateSteps& steps);
    // Lays out the diagram of the result table's array (and, for the
    // comparison, of the master copy) in the view's data area.
    void LayoutDiagram(GridArray& array, bool alsoMaster);
    // The view's rotation from the edges' and the image's rotation.
    static short CombineRotation(short edges, short image);
    // The rotation of the master image (or of the comparison data).
    short ImageRotation(bool fromCompare) const;
    void SetPending(uint32_t flags) { m_pending |= flags; }
    bool IsPending(uint32_t flags) const { return (m_pending & flags) != 0; }

    ElementalData m_elemental;
    GridArray m_master;
    GridArray m_client;
    OutputViewPrintParameter m_print;
    SV::T_POINT<int32_t> m_corners[4];
    SV::T_PAIR<int32_t> m_cornerItems[4];
    short m_edgesRotOp = 0;
    uint32_t m_pending = 0;

private:
    // Receives the events of the selection rectangle.
    class SelectionHandler : public EventHdl
    {
    public:
        explicit SelectionHandler(ElementalDocData& owner) : m_owner(owner) {}
        int32_t Event(OverlayEvent* event) { return m_owner.SelectEventHdl(event); }

    private:
        ElementalDocData& m_owner;
    };
    SelectionHandler m_selection{*this};
};
