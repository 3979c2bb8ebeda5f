/*
 * Moves colours between pens, preferences keys and the shared pens, with the index in the vector
 * linking them. ReadKeys updates existing entries and adds none, so the vector needs its size
 * first, for example from the constructor that takes pens; an empty one reads nothing.
 */
#include "framework/data/color_ex_vector.h"

#include "framework/app/x_app.h"
#include "gui/x_pen.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

ColorExVectorEx::ColorExVectorEx(const SV::Pen* pens, int count)
{
    if (!pens || count <= 0) return;
    reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        push_back(ColorEx(pens[i].GetColor()));
}

SV::String ColorExVectorEx::GetKey(const SV::String& prefix, int i)
{
    return prefix + "." + SV::String(i);
}

void ColorExVectorEx::WriteKeys(XApp* app, const SV::String& prefix) const
{
    if (!app) return;
    for (size_t i = 0; i < size(); ++i)
        app->WriteKey(GetKey(prefix, static_cast<int>(i)), (*this)[i].GetParam());
}

void ColorExVectorEx::ReadKeys(XApp* app, const SV::String& prefix)
{
    if (!app) return;
    for (size_t i = 0; i < size(); ++i) {
        ColorEx& entry = (*this)[i];
        entry.SetParam(app->ReadKey(GetKey(prefix, static_cast<int>(i)), entry.GetParam()));
    }
}

void ColorExVectorEx::ToXPen() const
{
    if (!XPen::IsInitialised()) return;
    // Entries beyond XPEN_COUNT are ignored, and shared pens past the end of a shorter vector are
    // not touched.
    const size_t count = std::min(size(), static_cast<size_t>(XPEN_COUNT));
    for (size_t i = 0; i < count; ++i)
        XPen::SetColor(static_cast<XPEN>(i), (*this)[i]);
}
