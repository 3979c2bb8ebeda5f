#pragma once
// The window of the 1D profile document: the profile graph on top, a tool
// strip under it, a splitter, and the band table at the bottom. The tool
// strip steps the lane selection, switches the graph's display mode, the
// lane alignment and the baseline display, asks for the smoothing width,
// shows it, and drops down a list in which lanes and channels are chosen
// for display. The lane control module calls UpdateControl to refresh the
// tool strip.

#include "graphtable/documents/graph_table_doc.h"
#include "graphtable/documents/graph_windows.h"
#include "modules/1d-evaluation/vxd1_510_export.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

class LaneDoc;
class LaneDocData;
class LaneDocWindow;
class XToolBox;

namespace SV {
class FixedText;
class ToolBox;
} // namespace SV

// Tool items of the strip (resource 260).
enum : unsigned short
{
    D1TOOL_SELECT_PROFILES = 3175,
    D1TOOL_PREVIOUS = 3178,
    D1TOOL_NEXT = 3177,
    D1TOOL_MULTIPLE = 3167,
    D1TOOL_TILE = 3168,
    D1TOOL_3D = 3169,
    D1TOOL_ALIGN = 3170,
    D1TOOL_SHOW_BASE = 3171,
    D1TOOL_HIDE_BASE = 3172,
    D1TOOL_SUBTRACT_BASE = 3173,
    D1TOOL_SMOOTH = 3176,
};

// The drop-down list of lanes and channels; created hidden.
class LaneSelectList : public SV::MultiListBox
{
public:
    explicit LaneSelectList(SV::Window* parent);
    bool IsShownList() const { return m_shown; }
    void SetShownList(bool shown) { m_shown = shown; }

private:
    bool m_shown = false;
};

// Places a tool strip's drop-down list in the owner window at the strip's
// left edge: below the strip where the list does not fit above it, else
// above it.
void PlaceToolBoxList(SV::Window& box, SV::Window& owner, SV::Window& list);

// The tool strip (window resource 260).
class LaneToolBox : public SV::Window
{
public:
    static constexpr uint16_t RID = 260;
    static constexpr short HEIGHT = 26;

    explicit LaneToolBox(LaneDocWindow* window);
    ~LaneToolBox() override;

    void Paint(const SV::T_RECTANGLE<short>&) override {}
    void Resize() override;
    void Move() override;
    // Puts the list below the strip when there is no room above it.
    void PlaceList();

    XToolBox& GetSelectBox() { return *m_select; }
    XToolBox& GetMainBox() { return *m_main; }
    LaneSelectList& GetList() { return *m_list; }
    SV::FixedText& GetTextField() { return *m_text; }
    // Sizes the main box to its items again and puts the text field behind.
    void FitMainBox();

private:
    LaneDocWindow* m_window;
    std::unique_ptr<LaneSelectList> m_list;
    std::unique_ptr<XToolBox> m_select;
    std::unique_ptr<XToolBox> m_main;
    std::unique_ptr<SV::FixedText> m_text;
};

// The graph pane: the graph, then the overlays of the document and of
// every extension.
class LaneGraphWindow : public GraphMouseWindow
{
public:
    LaneGraphWindow(LaneDocWindow* owner, LaneDocData* data, XMouse* mouse);
    ~LaneGraphWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    // The document window's mouse while it drags, else the graph's own.
    void MouseMove(const SV::MouseEvent& event) override;
    // A drag of lanes ("VexaLane") onto the master window.
    bool QueryDrop(const SV::DropEvent& event) override;
    bool Drop(const SV::DropEvent& event) override;

private:
    LaneDocWindow* m_owner;
    LaneDocData* m_data;
};

class LaneDocWindow : public GraphTableDocWindow
{
public:
    LaneDocWindow(LaneDoc* doc, XData& data, const SV::String& title);
    ~LaneDocWindow() override;

    void Paint(const SV::T_RECTANGLE<short>&) override {}
    // Graph, tool strip, splitter and table from the splitter position.
    void Resize() override;
    // The lower two thirds of the client area; empty for the master window.
    SV::String DefaultPosWindowString() override;
    void UpdateDocWin() override;
    void PaintOverlays() override;
    // Lanes dragged from another 1D window; false unless this is the master.
    bool Drop(const SV::DropEvent& event) override;
    // Selects the band under the mouse, then the graph's context menu.
    int32_t GraphRightDown(XMouse* mouse) override;

    // The tool strip from the document data.
    VXD1_510_EXPORT void UpdateControl();
    void FillLaneList();
    int32_t ListSelectHdl(SV::MultiListBox* list);
    int32_t ListSelectDblClkHdl(SV::MultiListBox* list);
    int32_t ToolSelectHdl(SV::ToolBox* box);
    int32_t MoreClickHdl(SV::ToolBox* box);
    // Moves the single lane selection to the next or previous lane.
    void StepProfile(bool next);
    // What ToolSelectHdl does for an item id.
    void RunTool(unsigned short id);

    LaneDocData* GetLaneDocData() const { return m_lanes; }
    LaneToolBox& GetToolBox() { return *m_toolBox; }
    LaneDoc* GetLaneDoc() const { return m_doc; }

private:
    void SendDocMessage(long value);

    LaneDoc* m_doc;
    LaneDocData* m_lanes = nullptr;
    std::unique_ptr<LaneToolBox> m_toolBox;
};
