#pragma once
// The colours of a run of pens as one vector, kept in the preferences file
// as one key per pen ("prefix.0", "prefix.1", ...).

#include "gui/color_ctl.h"
#include "platform/sv/sv_string.h"

#include <vector>

class XApp;

namespace SV {
class Pen;
}

class ColorExVectorEx : public std::vector<ColorEx>
{
public:
    ColorExVectorEx() = default;
    // Entry i is the colour of pens[i], for the first count pens; none when
    // pens is null.
    ColorExVectorEx(const SV::Pen* pens, int count);

    // Each entry as its colour parameter text in the application's current
    // group.
    void WriteKeys(XApp* app, const SV::String& prefix) const;
    // Each entry from its key, the entry's own colour as the default.
    void ReadKeys(XApp* app, const SV::String& prefix);
    // Entry i becomes the colour of the shared pen i.
    void ToXPen() const;

protected:
    // prefix + "." + i.
    static SV::String GetKey(const SV::String& prefix, int i);
};
