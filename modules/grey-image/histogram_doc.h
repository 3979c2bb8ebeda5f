#pragma once
// The "Histogram" document of the grey image module (extension and part
// 11): the grey-level histogram of an evaluation's image as a graph, with
// the display range and curve drawn over it and the display palette as a
// colour bar below. Dragging the lower marker, the upper marker or the
// range between them changes the image's display range at once (one undo
// step per drag); the counts are exported as a text file. The part holds
// the image's raw data by a shared reference, so a raw save-as that gives
// the image new raw data leaves nothing dangling until the part is set up
// again (message 1005).

#include "framework/data/x_command.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/histogram_doc_base.h"
#include "image/display/image_display_data.h"
#include "platform/sv/color.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ArrayMap;
class GrayScaleImageRawData;
class Histogram;
class HistogramDocData;
class HistogramDocWindow;
class TransferLookUp;
class XMap;

class HistogramDoc : public HistogramDocBase<HistogramDoc, HistogramDocData, HistogramDocWindow>
{
public:
    using HistogramDocBase::GetHistogramData;
    using HistogramDocBase::InitData;

    HistogramDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~HistogramDoc() override;

    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
};

class HistogramDocData : public GraphDocData
{
public:
    HistogramDocData(HistogramDoc* document, XData* data);
    ~HistogramDocData() override;

    // Takes the histogram, activity table, display settings and palette
    // of the evaluation's image again; false without image raw data.
    bool TakeImage(const XData& data);

    // 0 outside the graph, 1 near the lower marker, 2 near the upper one,
    // 3 between them.
    int Check(XMouse* mouse) const;
    int HitTest(const SV::T_POINT<short>& point) const;
    // The map of the graph area the histogram is drawn in.
    const XMap& GraphMap() const;
    void DrawHistogram(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen);
    void DrawTransfer(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen);
    void DrawPalette(SV::OutputDevice* device, const XMap& map);
    void SetDisplayInfo(const ImageDisplayData& display);
    void SetPalette(const SV::Palette& palette) { m_palette = palette; }
    void RescaleLut();
    const ImageDisplayData& GetDisplayInfo() const { return m_display; }
    // Levels of the histogram, 0 without one.
    int32_t GetLevels() const;
    const Histogram* GetHistogram() const;
    const TransferLookUp* GetTransferTable() const { return m_lut.get(); }
    const SV::String& GetActivityUnit() const { return m_unit; }
    int32_t GetActivityDigits() const { return m_digits; }

    // Writes the counts as "level<TAB>count" lines ending in CR LF, through
    // a temporary file beside the target that takes its name once complete;
    // XERR_NONE, XERR_OPEN when the file cannot be made, XERR_WRITE.
    XERROR WriteAscii(const SV::String& file) const;

    // ---- GraphData ----
    const DRectangle& GetLogBound() const override;
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double fontScale) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;
    // ---- XDocData ----
    void* GetData() override;
    bool HasData() const override { return false; }

protected:
    // The levels the view shows, as an array map over the graph's map;
    // false when the span cannot be drawn.
    bool MapInit(const XMap& map, ArrayMap* arrayMap) const;

private:
    ImageDisplayData m_display;
    SV::Palette m_palette;
    std::shared_ptr<GrayScaleImageRawData> m_raw;
    std::unique_ptr<TransferLookUp> m_lut;
    SV::String m_unit;
    int32_t m_digits = 0;
    mutable DRectangle m_logBound;
};

// The window of the histogram document; the drag of the range markers.
class HistogramDocWindow : public GraphDocWindow
{
public:
    HistogramDocWindow(HistogramDoc* document, XData& data);
    ~HistogramDocWindow() override;

    // The drag of the markers as the window's second mouse action.
    void InstallMouse();
    int32_t HistogramLDown(XMouse* mouse);
    int32_t HistogramMove(XMouse* mouse);
    int32_t EditActivateHdl(SV::Menu* menu);

    // One step of a drag to window column x (the drag's own handlers call
    // it; the tests too). Starting returns the drag mode (0: none).
    int StartDrag(int x);
    void DragTo(int x);
    void EndDrag();

private:
    int32_t DragMoveHdl(XMouse* mouse);
    int32_t DragUpHdl(XMouse* mouse);
    int32_t DragOtherHdl(XMouse* mouse);

    struct Dragger;
    std::unique_ptr<Dragger> m_dragger;
};

// The display range after a drag in the histogram: the drag itself has set
// it; undo and redo set the settings from before and after it.
class HistogramRangeCommand : public XCommand
{
public:
    HistogramRangeCommand(XData& data, const ImageDisplayData& before,
                          const ImageDisplayData& after);
    HistogramRangeCommand(const HistogramRangeCommand& other) = default;
    ~HistogramRangeCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new HistogramRangeCommand(*this); }
    bool DoAction() override;

private:
    void Apply(const ImageDisplayData& settings);

    ImageDisplayData m_before;
    ImageDisplayData m_after;
};

using HistogramAsciiExportCommand = HistogramTextExportCommand<HistogramDocData>;
