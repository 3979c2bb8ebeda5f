#pragma once
// The window of the quantity calibration: the calibration graph (one curve
// per shown channel), a channel strip that chooses the shown channels and
// the graph's display mode, a splitter, and the calibration table.

#include "graphtable/documents/graph_table_doc.h"
#include "graphtable/documents/graph_windows.h"
#include "platform/sv/list_box.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

class CaliDocData;
class CaliGraphData;
class D1CaliDoc;
class D1CaliDocWin;
class XToolBox;

namespace SV {
class ToolBox;
}

// Tool items of the channel strip (resource 261).
enum : unsigned short
{
    D1CALI_TOOL_SELECT = 3175,
    D1CALI_TOOL_PREVIOUS = 3178,
    D1CALI_TOOL_NEXT = 3177,
    D1CALI_TOOL_MULTIPLE = 3167,
    D1CALI_TOOL_TILE = 3168,
    D1CALI_TOOL_3D = 3169,
};

// The drop-down list of the channels; created hidden.
class ChannelSelectList : public SV::MultiListBox
{
public:
    explicit ChannelSelectList(SV::Window* parent);
    bool IsShownList() const { return m_shown; }
    void SetShownList(bool shown) { m_shown = shown; }

private:
    bool m_shown = false;
};

class ChannelToolBox : public SV::Window
{
public:
    static constexpr uint16_t RID = 261;
    static constexpr short HEIGHT = 24;

    explicit ChannelToolBox(D1CaliDocWin* window);
    ~ChannelToolBox() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void Move() override;
    // Above the strip, or below it when there is no room above.
    void PlaceChannelList();

    XToolBox& GetSelectBox() { return *m_select; }
    XToolBox& GetStepBox() { return *m_step; }
    XToolBox& GetViewBox() { return *m_view; }
    ChannelSelectList& GetList() { return *m_list; }
    // No tools for a single grey image.
    bool HasTools() const { return m_tools; }

private:
    D1CaliDocWin* m_window;
    std::unique_ptr<ChannelSelectList> m_list;
    std::unique_ptr<XToolBox> m_select;
    std::unique_ptr<XToolBox> m_step;
    std::unique_ptr<XToolBox> m_view;
    bool m_tools = true;
};

class CaliGraphWin : public GraphMouseWindow
{
public:
    CaliGraphWin(D1CaliDocWin* window, CaliGraphData* data, XMouse* mouse);
    ~CaliGraphWin() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    bool QueryDrop(const SV::DropEvent& event) override;
    bool Drop(const SV::DropEvent& event) override;

private:
    D1CaliDocWin* m_window;
};

class D1CaliDocWin : public GraphTableDocWindow
{
public:
    D1CaliDocWin(D1CaliDoc* doc, XData& data, const SV::String& title);
    ~D1CaliDocWin() override;

    void Paint(const SV::T_RECTANGLE<short>&) override {}
    void Resize() override;
    bool Drop(const SV::DropEvent& event) override;
    SV::String DefaultPosWindowString() override;
    void UpdateDocWin() override;
    void PaintOverlays() override {}

    void UpdateControl();
    void FillLaneList();
    int32_t ListSelectHdl(SV::MultiListBox* list);
    int32_t ListSelectDblClkHdl(SV::MultiListBox* list);
    int32_t StepSelectHdl(SV::ToolBox* box);
    int32_t ViewSelectHdl(SV::ToolBox* box);
    int32_t MoreClickHdl(SV::ToolBox* box);
    int32_t DefaultPointerHdl(XMouse* mouse);

    // The step and view tools by item id (what their handlers do).
    void Step(unsigned short id);
    void View(unsigned short id);

    ChannelToolBox& GetChannelToolBox() { return *m_strip; }
    CaliDocData* GetCaliData() const { return m_cali; }

private:
    std::unique_ptr<ChannelToolBox> m_strip;
    CaliDocData* m_cali = nullptr;
};
