/*
 * Gives the bitmap export settings their defaults and derives the bar thickness from the
 * resolution.
 */
#include "image/output/export/dib_export_parameter.h"

#include "base/param/typed_parameter.h"

#include <cmath>

// A smaller count is raised to 9, so the nine slots Fill writes always exist.
DIBExportParameter::DIBExportParameter(int count)
    : ParameterCollection(SV::String("DIBExport"), -1, count < 9 ? 9 : count)
{
    Fill();
}

DIBExportParameter::DIBExportParameter(const SV::String& name, short id, int count)
    : ParameterCollection(name, id, count < 9 ? 9 : count)
{
    Fill();
}

// Each index here must match the one its getter in the header reads; the second argument is the
// index plus one.
void DIBExportParameter::Fill()
{
    setParameterAtIndex(0, ShortParameter(SV::String("Dpi"), 1, 100));
    setParameterAtIndex(1, ShortParameter(SV::String("Unit"), 2, 3));
    setParameterAtIndex(2, ShortParameter(SV::String("Area"), 3, 0));
    setParameterAtIndex(3, BoolParameter(SV::String("WithOverlays"), 4, true));
    setParameterAtIndex(4, BoolParameter(SV::String("WithOverexposed"), 5, false));
    setParameterAtIndex(5, BoolParameter(SV::String("UnderlayWhite"), 6, false));
    setParameterAtIndex(6, ShortParameter(SV::String("DibIndex"), 7, -1));
    setParameterAtIndex(7, BoolParameter(SV::String("GradBars"), 8, false));
    setParameterAtIndex(8, BoolParameter(SV::String("ScaleBar"), 9, false));
}

// At 100 dpi this gives 35 pixels, at 300 dpi 105.
long DIBExportParameter::GetBarSize() const
{
    return long(std::lround(GetDpi() * 0.35));
}
