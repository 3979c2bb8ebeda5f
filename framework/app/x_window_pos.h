#pragma once
// The remembered place of one document window: position and size in pixels,
// the show state, the z-order (0 is the top window) and the XId of the
// document it belongs to (0 marks a free entry). Its text form, kept in the
// preferences file, is eight numbers joined by ";": visible, minimized,
// maximized, z-order, x, y, width, height.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

struct XWindowPos
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    int32_t zOrder = 0;
    int16_t xid = 0;

    XWindowPos() = default;
    XWindowPos(int16_t px, int16_t py, int16_t w, int16_t h, bool vis, bool min, bool max,
               int32_t z, int16_t id = 0)
        : x(px), y(py), width(w), height(h), visible(vis), minimized(min), maximized(max),
          zOrder(z), xid(id)
    {
    }

    SV::String GetString() const;
    // A text that does not split into exactly eight numbers resets the value
    // to all zero (the XId too).
    void SetString(const SV::String& text);

    short XId() const { return xid; }
    void SetXId(short id) { xid = id; }
    bool IsVisible() const { return visible; }
    bool IsMinimized() const { return minimized; }
    bool IsMaximized() const { return maximized; }
    int32_t GetZOrder() const { return zOrder; }

    bool operator==(const XWindowPos&) const = default;
};
static_assert(sizeof(XWindowPos) == 20, "a window position is a 20-byte value");

using XWindowPosVector = std::vector<XWindowPos>;

// The entry of that XId, else end().
XWindowPosVector::const_iterator findWindowPos(short xid, const XWindowPosVector& positions);
// The entry of that XId; else the first free entry (XId 0), which takes the
// XId; else end().
XWindowPosVector::iterator findWindowPos(short xid, XWindowPosVector& positions);
