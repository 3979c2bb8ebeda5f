#pragma once
// The multi-channel module's "Histogram" document (extension and part 11):
// one grey-level histogram per image channel, each in its own tile of the
// graph with the channel's transfer curve and palette bar, drawn in the
// channel's colour. It follows the grey image document (one channel, light
// blue) or the multi-channel document (one channel per image channel,
// which wins when an evaluation holds both). Dragging the range markers in
// a tile changes that channel's display range at once; the counts of every
// channel are exported as one text file.

#include "framework/data/x_command.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/histogram_doc_base.h"
#include "image/display/activity_look_up.h"
#include "image/display/histogram.h"
#include "image/display/image_display_data.h"
#include "image/display/transfer_look_up.h"
#include "platform/sv/color.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ArrayMap;
class GrayScaleData;
class HistogramDocData;
class HistogramDocWindow;
class XMap;

class HistogramDoc : public HistogramDocBase<HistogramDoc, HistogramDocData, HistogramDocWindow>
{
public:
    using HistogramDocBase::GetHistogramData;
    using HistogramDocBase::InitData;

    HistogramDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~HistogramDoc() override;

    void InitData(XData& data, INITDATA_ACCESS access) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;

protected:
    // The part shows one tile per channel.
    void ConfigTaken(HistogramDocData& data) override;
};

class HistogramDocData : public GraphDocData
{
public:
    // Bits of UpdateChanges.
    enum : unsigned long
    {
        UPDATE_FROM_GREY = 0x01,     // the channel list from the grey image (part 10)
        UPDATE_FROM_MULTI = 0x02,    // the channel list from the multi-channel image (part 16)
        UPDATE_GREY_DISPLAY = 0x04,  // the grey image's display or palette changed
        UPDATE_MULTI_DISPLAY = 0x08, // a channel's display changed (channel, -1 all)
        UPDATE_DRAW = 0x10,          // redraw the change at once (exclusive-or)
        UPDATE_INVALIDATE = 0x20,    // the window is drawn anew afterwards
    };

    struct Channel
    {
        Histogram histogram;
        SV::Color color;
        SmartActivityLookUp activity;
        ImageDisplayData display;
        SV::Palette palette;
        std::unique_ptr<TransferLookUp> lut;
        SV::String unit;
        int32_t digits = 5;

        int32_t GetLevels() const { return histogram.GetLevels(); }
        // The transfer table from the display settings.
        void Rebuild();
    };

    struct ClickTest
    {
        short kind = 0; // 0 none, 1 lower level, 2 upper level, 3 the range
        short channel = -1;
    };

    HistogramDocData(HistogramDoc* document, XData* data);
    ~HistogramDocData() override;

    void UpdateChanges(unsigned long flags, short channel);
    Channel* GetChannel(short index);
    const Channel* GetChannel(short index) const;
    short GetChannelCount() const { return short(m_channels.size()); }

    ClickTest Check(XMouse* mouse) const;
    ClickTest HitTest(const SV::T_POINT<short>& point) const;
    // The map of a channel's tile (the main map outside the tiles).
    const XMap& ChannelMap(int channel) const;

    void DrawHistogram(SV::OutputDevice* device, int channel, const XMap& map,
                       const SV::Pen& pen) const;
    void DrawTransfer(SV::OutputDevice* device, int channel, const XMap& map) const;
    // The bar 19 pixels high with its top at y.
    void DrawPalette(SV::OutputDevice* device, int channel, const XMap& map, short top) const;
    virtual void DrawLane(SV::OutputDevice* device, int channel, const XMap& map);
    virtual void PrintLane(SV::OutputDevice* device, int channel, const XMap& map, bool flag);

    // Every channel's counts: "level<TAB>count" lines ending in CR LF, an
    // empty line after each channel; XERR_NONE, XERR_OPEN, XERR_WRITE.
    XERROR WriteAscii(const SV::String& file) const;

    // ---- GraphData ----
    const DRectangle& GetLogBound() const override;
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;
    // ---- XDocData ----
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // The first channel's histogram, or null.
    void* GetData() override;
    bool HasData() const override { return false; }

private:
    // The levels of a channel the map shows, as an array map.
    bool LevelMap(int channel, const XMap& map, ArrayMap* arrayMap) const;
    void TakeChannel(const GrayScaleData& data, const SV::Color& color);
    void UpdateDisplayData(unsigned long flags, short channel, const ImageDisplayData& display,
                           const SV::Palette& palette);
    // The bottom of a tile's plot after the palette bar's room was taken.
    short BarTop(int channel) const;

    std::vector<std::unique_ptr<Channel>> m_channels;
    mutable DRectangle m_logBound;
};

class HistogramDocWindow : public GraphDocWindow
{
public:
    HistogramDocWindow(HistogramDoc* document, XData& data);
    ~HistogramDocWindow() override;

    void InstallMouse();
    int32_t HistogramLDown(XMouse* mouse);
    int32_t HistogramMove(XMouse* mouse);

    // One drag to window column x, as the mouse handlers do it (the tests
    // call them too). StartDrag answers the kind of the hit (0: none).
    int StartDrag(const SV::T_POINT<short>& point);
    void DragTo(int x);
    void EndDrag();

private:
    int32_t DragMoveHdl(XMouse* mouse);
    int32_t DragUpHdl(XMouse* mouse);
    int32_t DragOtherHdl(XMouse* mouse);

    struct HistogramDraggerMulti;
    std::unique_ptr<HistogramDraggerMulti> m_dragger;
};

using HistogramAsciiExportCommand = HistogramTextExportCommand<HistogramDocData>;
