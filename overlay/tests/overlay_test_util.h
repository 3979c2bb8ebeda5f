#pragma once
// Helpers of the overlay library's tests: the toolkit application and the
// shared pens, a white virtual device with an output of a raw area at a
// zoom and an orientation, a plain box overlay for the base class, a client
// that owns an overlay list and records the events it is sent, and round
// trips through evaluation files.

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ovrtest {

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;
using LPoint = T_POINT<int32_t>;
using LRect = T_RECTANGLE<int32_t>;
using LSize = T_SIZE<int32_t>;
using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

constexpr int32_t kEmpty = LRect::EMPTY;

// The toolkit application and the shared pens and pointers, once per process.
inline void EnsureDrawing()
{
    SV::TestSupport::EnsureApplication();
    if (!XPen::IsInitialised()) {
        XPen::Init();
        XPointer::Init();
    }
}

inline const SV::Color& Black()
{
    static const SV::Color c = SV::Color::FromRGB8(0, 0, 0);
    return c;
}

// A white device of size x size pixels showing the raw area (0, 0) to
// (rawSize - 1, rawSize - 1) in orientation code, drawing in black.
struct Canvas
{
    SV::VirtualDevice dev;
    XOutput out;
    short size;

    Canvas(short deviceSize, int32_t rawSize, short code) : out(&dev), size(deviceSize)
    {
        EnsureDrawing();
        dev.SetOutputSizePixel(T_SIZE<short>(deviceSize, deviceSize));
        Clear();
        out.SetRotOp(code);
        const LRect raw(0, 0, rawSize - 1, rawSize - 1);
        out.SetFullAreas(raw, raw);
        out.SetupWorkArea(
            raw, T_RECTANGLE<short>(0, 0, short(deviceSize - 1), short(deviceSize - 1)), 0, 0);
    }
    void Clear()
    {
        dev.ChangePen(SV::Pen(SV::Color::FromRGB8(255, 255, 255)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color::FromRGB8(255, 255, 255)));
        dev.DrawRect(T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)));
        dev.ChangePen(SV::Pen(Black()));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    }
    // The whole device in one colour (the pen black again).
    void Fill(const SV::Color& c)
    {
        dev.ChangePen(SV::Pen(c));
        dev.ChangeFillInBrush(SV::Brush(c));
        dev.DrawRect(T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)));
        dev.ChangePen(SV::Pen(Black()));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    }
    // The highest contrast ratio (relative luminances) to c of the pixels
    // given, or of all pixels when none are given.
    double MostContrast(const SV::Color& c, const PixelSet& pixels = {}) const
    {
        SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(size, size));
        auto lum = [](const SV::Color& k) {
            auto lin = [](double v) {
                v /= 65535.0;
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(k.GetRed()) + 0.7152 * lin(k.GetGreen()) +
                   0.0722 * lin(k.GetBlue());
        };
        const double g = lum(c);
        double best = 1;
        for (short y = 0; y < size; ++y)
            for (short x = 0; x < size; ++x) {
                if (!pixels.empty() && !pixels.count({x, y})) continue;
                const double l = lum(b.GetPixelColor(x, y));
                best = std::max(best, (std::max(l, g) + 0.05) / (std::min(l, g) + 0.05));
            }
        return best;
    }
    // Pixels that are not white.
    PixelSet Marked() const
    {
        SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(size, size));
        PixelSet marked;
        for (short y = 0; y < size; ++y)
            for (short x = 0; x < size; ++x) {
                const SV::Color c = b.GetPixelColor(x, y);
                if (c.GetRed() < 0xF000 || c.GetGreen() < 0xF000 || c.GetBlue() < 0xF000)
                    marked.insert({x, y});
            }
        return marked;
    }
    SV::Color At(short x, short y) const
    {
        return dev.GetBitmap(T_POINT<short>(x, y), T_SIZE<short>(1, 1)).GetPixelColor(0, 0);
    }
    bool IsMarked(int x, int y) const { return Marked().count({x, y}) != 0; }
    // The device pixel of a raw point.
    Pixel Dev(int32_t x, int32_t y) const
    {
        const T_POINT<short> p = out.toDevice(LPoint(x, y));
        return {p.X(), p.Y()};
    }
};

inline LRect BoundsOf(const PixelSet& pixels)
{
    LRect r(0, 0, kEmpty, kEmpty);
    for (auto [x, y] : pixels)
        r.Union(LRect(x, y, x, y));
    return r;
}

// A plain overlay: the rect with its corners as edges, drawn as the rect.
class BoxOverlay : public XOverlayData
{
public:
    explicit BoxOverlay(OvrType type = 1003, const LRect& rect = LRect(0, 0, kEmpty, kEmpty))
        : XOverlayData(type)
    {
        m_rect = rect;
    }
    BoxOverlay(const BoxOverlay& other) = default;
    BoxOverlay& operator=(const BoxOverlay& other)
    {
        operator=(static_cast<const XOverlayData&>(other));
        return *this;
    }
    XOverlayData& operator=(const XOverlayData& other) override
    {
        XOverlayData::operator=(other);
        if (auto* b = dynamic_cast<const BoxOverlay*>(&other)) description = b->description;
        return *this;
    }
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<BoxOverlay>(*this);
    }
    void MoveTo(const LPoint& p) override { MoveBy(p - m_rect.TopLeft()); }
    void MoveBy(const LPoint& d) override { m_rect.Move(d.X(), d.Y()); }
    LPoint GetEdge(uint32_t i) const override
    {
        switch (i) {
        case 0:
            return m_rect.TopLeft();
        case 1:
            return m_rect.TopRight();
        case 2:
            return m_rect.BottomRight();
        case 3:
            return m_rect.BottomLeft();
        default:
            return LPoint(0, 0);
        }
    }
    uint32_t GetEdgeCount() const override { return m_rect.IsEmpty() ? 0 : 4; }
    void Draw(XOutput& output) override
    {
        ++draws;
        pensSeen.push_back(output.GetPen());
        const SV::Brush old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        output.DrawRect(m_rect, false);
        output.ChangeFillInBrush(old);
    }
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    double GetHitDistance(const LPoint& p) const override
    {
        return fixedDistance ? *fixedDistance : XOverlayData::GetHitDistance(p);
    }
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return 1000; }
    SV::String GetDescription() const override { return description; }
    const LRect& Rect() const { return m_rect; }
    void SetRect(const LRect& r) { m_rect = r; }

    SV::String description = SV::String("box");
    int draws = 0;
    std::vector<SV::Pen> pensSeen;
    std::shared_ptr<double> fixedDistance;
};

// A list that makes boxes of its tag table's types while loading.
class BoxList : public ImgOverlayList
{
public:
    using ImgOverlayList::GetTag;
    using ImgOverlayList::GetType;

protected:
    OverlayPtr CreateOverlay(OvrType type) override { return std::make_shared<BoxOverlay>(type); }
};

// One event as a client saw it.
struct SeenEvent
{
    OverlayEventType type;
    intptr_t value;
    const XOverlayData* overlay;
    size_t listSize; // SIZE_MAX without a list
};

// The owner of an overlay list as the modules are: it adds accepted
// overlays (kind 20), removes (38, 39), answers the trail query (36) when
// asked to, records every event, and passes the rest to its list.
class RecordingClient : public EventHdl
{
public:
    int32_t Handle(OverlayEvent* e)
    {
        seen.push_back({e->GetType(), e->GetValue(), e->GetOverlay().get(),
                        e->GetList() ? e->GetList()->size() : SIZE_MAX});
        switch (e->GetType()) {
        case OVREVT_ACCEPT:
            if (e->GetList()) {
                for (const OverlayPtr& o : *e->GetList())
                    Add(o);
            } else if (e->GetOverlay()) {
                Add(e->GetOverlay());
            }
            return 1;
        case OVREVT_CHANGED:
            if (auto* r = e->GetValueAs<OverlayChangeRecord>()) changes.push_back(*r);
            return 1;
        case OVREVT_TRAIL_QUERY:
            if (answerTrailFor && e->GetOverlay().get() == answerTrailFor) return 1;
            return 0;
        case OVREVT_REMOVE: {
            const size_t before = list.size();
            list.VirtualOverlayEventHandler(e);
            return list.size() != before ? 1 : 0;
        }
        case OVREVT_GET_SELECTED:
            if (setDeleteBytes)
                if (auto* r = e->GetValueAs<OverlayDeleteRecord>()) r->a = r->b = 1;
            return list.VirtualOverlayEventHandler(e);
        default:
            return list.VirtualOverlayEventHandler(e);
        }
    }
    EventLink Link() { return EventLink(this, &RecordingClient::Handle); }
    void Add(const OverlayPtr& o)
    {
        if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
    }
    std::vector<OverlayEventType> Kinds() const
    {
        std::vector<OverlayEventType> k;
        for (const SeenEvent& s : seen)
            k.push_back(s.type);
        return k;
    }

    BoxList list;
    std::vector<SeenEvent> seen;
    std::vector<OverlayChangeRecord> changes;
    const XOverlayData* answerTrailFor = nullptr;
    bool setDeleteBytes = false;
};

// Writes the object into a file of the binary tagged format and reads the
// file back into another; the read's error code.
inline XERROR RoundTrip(const std::string& path, XLoadData& out, XLoadData& in)
{
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&out);
        if (e != XERR_NONE) return e;
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

// An object whose fields are what a function registers.
class Holder : public XLoadData
{
public:
    explicit Holder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

// A module's block: the list's overlays under tag 10, its data under 11.
inline Holder ListBlock(ImgOverlayList& list)
{
    return Holder([&list](XLoadList* l, short) {
        l->Registrate(10, XLoadList::RegisterLink(&list, &ImgOverlayList::RegistrateList));
        l->Registrate(11, XLoadList::RegisterLink(&list, &ImgOverlayList::RegistrateData));
    });
}

// An overlay stored as the one nested object of a file (tag 1).
inline Holder OverlayBlock(XOverlayData& overlay)
{
    return Holder([&overlay](XLoadList* l, short) { l->Registrate(1, &overlay); });
}

} // namespace ovrtest
