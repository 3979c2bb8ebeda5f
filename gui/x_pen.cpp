/*
 * Keeps the shared pens in one array indexed by XPEN, which Init allocates and colours and
 * Terminate frees. The accessors index it unchecked, so they need Init first.
 */
#include "gui/x_pen.h"

#include <memory>

namespace {

std::unique_ptr<SV::Pen[]> g_pens;

// Colour index set by Init for each pen; -1 keeps the default pen's colour.
constexpr int kPenColours[XPEN_COUNT] = {-1, 9,  13, 12, 3, 13, -1, 8,  -1, 9, 1,
                                         13, 12, 10, 12, 9, 14, 11, 12, 12, 9};

} // namespace

void XPen::Init()
{
    // A second Init keeps the array, so references from GetPen stay valid; pens with -1 in the
    // table then keep whatever colour they have.
    if (!g_pens) g_pens = std::make_unique<SV::Pen[]>(XPEN_COUNT);
    for (int i = 0; i < XPEN_COUNT; ++i)
        if (kPenColours[i] >= 0)
            g_pens[i].ChangeColor(SV::Color(static_cast<SV::ColorName>(kPenColours[i])));
}

void XPen::Terminate()
{
    g_pens.reset();
}

bool XPen::IsInitialised()
{
    return g_pens != nullptr;
}

SV::Pen& XPen::GetPen(XPEN pen)
{
    return g_pens[pen];
}

SV::Pen* XPen::GetPens(XPEN first)
{
    return &g_pens[first];
}

SV::Pen XPen::SetPen(XPEN pen, const SV::Pen& newPen)
{
    SV::Pen old = g_pens[pen];
    g_pens[pen] = newPen;
    return old;
}

SV::Color XPen::GetColor(XPEN pen)
{
    return g_pens[pen].GetColor();
}

void XPen::SetColor(XPEN pen, const SV::Color& color)
{
    g_pens[pen].ChangeColor(color);
}
