/*
 * Turns a window position into one line of text and back, and finds the position stored for a
 * document. The XId is not part of the text, so a successful SetString leaves it as it was. Of the
 * two lookups the const one only searches, while the other may claim a free entry.
 */
#include "framework/app/x_window_pos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

SV::String XWindowPos::GetString() const
{
    // A z-order beyond 16 bits wraps: 70000 is written as 4464.
    char buffer[96];
    // The z-order is written as a 16-bit number, as files of older versions
    // hold it; it is read back as a 32-bit one.
    std::snprintf(buffer, sizeof buffer, "%d;%d;%d;%d;%d;%d;%d;%d", visible ? 1 : 0,
                  minimized ? 1 : 0, maximized ? 1 : 0, int(int16_t(zOrder)), int(x), int(y),
                  int(width), int(height));
    return SV::String(buffer);
}

void XWindowPos::SetString(const SV::String& text)
{
    std::string s(text.GetStr(), text.Len());
    long values[8] = {};
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(';', start);
        std::string part =
            s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Parts past the eighth are counted but not stored, so a trailing ";" makes a ninth, empty
        // part and the text is rejected. A part that is not a number reads as 0.
        if (count < 8) values[count] = std::strtol(part.c_str(), nullptr, 10);
        ++count;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (count != 8) {
        *this = XWindowPos();
        return;
    }
    visible = values[0] != 0;
    minimized = values[1] != 0;
    maximized = values[2] != 0;
    zOrder = int32_t(values[3]);
    x = int16_t(values[4]);
    y = int16_t(values[5]);
    width = int16_t(values[6]);
    height = int16_t(values[7]);
}

XWindowPosVector::const_iterator findWindowPos(short xid, const XWindowPosVector& positions)
{
    return std::find_if(positions.begin(), positions.end(),
                        [xid](const XWindowPos& p) { return p.xid == xid; });
}

XWindowPosVector::iterator findWindowPos(short xid, XWindowPosVector& positions)
{
    auto it = std::find_if(positions.begin(), positions.end(),
                           [xid](const XWindowPos& p) { return p.xid == xid; });
    if (it != positions.end()) return it;
    // Without a match a free entry is taken over; only its XId changes here, the old place and
    // state stay.
    it = std::find_if(positions.begin(), positions.end(),
                      [](const XWindowPos& p) { return p.xid == 0; });
    if (it != positions.end()) it->xid = xid;
    return it;
}
