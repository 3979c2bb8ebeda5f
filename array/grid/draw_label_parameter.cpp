/*
 * Builds the label settings with their defaults and offers a font size change and a comparison on
 * top of the indexed collection.
 */
#include "array/grid/draw_label_parameter.h"

#include "base/param/typed_parameter.h"

namespace {

SV::Font DefaultLabelFont()
{
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 6));
    font.ChangeTransparent(true);
    return font;
}

} // namespace

DrawLabelParameter::DrawLabelParameter(short id)
    : ParameterCollection(SV::String("DrawLabelParameter"), id, COUNT)
{
    setParameterAtIndex(MODE, ShortParameter("Mode", 1, 15));
    setParameterAtIndex(FONT, FontParameter("Font", 2, DefaultLabelFont()));
    setParameterAtIndex(ROT_OP, ShortParameter("RotOp", 3, 0));
}

DrawLabelParameter::~DrawLabelParameter() = default;

void DrawLabelParameter::SetFontSize(const SV::T_SIZE<short>& size)
{
    // GetFont returns a font by value, so the resized one must be stored back with SetFont or the
    // parameter would keep its old size.
    SV::Font font = GetFont();
    font.ChangeSize(size);
    SetFont(font);
}

bool DrawLabelParameter::IsEqual(const DrawLabelParameter& o) const
{
    return GetMode() == o.GetMode() && GetFont() == o.GetFont();
}
