/*
 * Defines the print and raw export settings as collections with fixed slots. Each constructor
 * fills its slots with a name, a number and a default, and accessors such as GetPrintArea address
 * a value by slot index. Index and number are separate: Landscape sits at index 3 with number 1.
 * Moving an entry therefore means changing the accessors that use its index.
 */
#include "modules/grey-image/pending_print_parameter.h"

#include "base/param/typed_parameter.h"

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

// Starts at 0, 0 and leaves right and bottom EMPTY, so the default needs no image size. It is both
// the initial value of PrintArea and the fallback handed to its getter.
const LRect kWholeImage(0, 0, LRect::EMPTY, LRect::EMPTY);

} // namespace

// The count is raised to at least 16 because slots 0 to 15 are filled below: 10 becomes 16, while
// 20 stays 20 and leaves slots 16 to 19 unset here.
ImagePrintParameter::ImagePrintParameter(int count)
    : ParameterCollection(SV::String("Print Parameter"), -1, count < 16 ? 16 : count)
{
    setParameterAtIndex(0, BoolParameter(SV::String("PrintParameter"), 12, true));
    setParameterAtIndex(1, BoolParameter(SV::String("PrintImage"), 11, true));
    setParameterAtIndex(2, BoolParameter(SV::String("NewPage"), 14, true));
    setParameterAtIndex(3, BoolParameter(SV::String("Landscape"), 1, false));
    setParameterAtIndex(4, BoolParameter(SV::String("DoAutoSize"), 2, true));
    setParameterAtIndex(5, DoubleParameter(SV::String("Magnification"), 3, 100.0));
    setParameterAtIndex(6, BoolParameter(SV::String("PrintOverlays"), 4, true));
    setParameterAtIndex(7, BoolParameter(SV::String("DoBinning"), 5, true));
    setParameterAtIndex(8, BoolParameter(SV::String("PrintGradBars"), 6, true));
    setParameterAtIndex(9, BoolParameter(SV::String("PrintScaleBars"), 7, true));
    setParameterAtIndex(10, BoolParameter(SV::String("SelectedArea"), 8, false));
    setParameterAtIndex(11, BoolParameter(SV::String("ShowOverexposed"), 9, true));
    setParameterAtIndex(12, BoolParameter(SV::String("DoInvert"), 10, false));
    setParameterAtIndex(13, BoolParameter(SV::String("PrintComment"), 15, true));
    // Off by default, but ImageDoc::CollectPages turns centring on in the settings it uses.
    setParameterAtIndex(14, BoolParameter(SV::String("CenterOversized"), 16, false));
    setParameterAtIndex(15, LRectangleParameter(SV::String("PrintArea"), 17, kWholeImage));
}

LRect ImagePrintParameter::GetPrintArea() const
{
    // Index 15 has to match the slot the constructor gives to PrintArea, here and in the setter.
    return getLRectangleParameterValue(15, kWholeImage);
}

void ImagePrintParameter::SetPrintArea(const LRect& area)
{
    setLRectangleParameterValue(15, area);
}

// Nine slots are the minimum, since indices 0 to 8 are filled below. In this collection each
// number is the index plus one.
ImageExportParameter::ImageExportParameter(int count)
    : ParameterCollection(SV::String("Raw Image Export Parameter"), -1, count < 9 ? 9 : count)
{
    setParameterAtIndex(0, ShortParameter(SV::String("Signal"), 1, 0));
    setParameterAtIndex(1, ShortParameter(SV::String("BitsPerPixel"), 2, 16));
    setParameterAtIndex(2, ShortParameter(SV::String("Compression"), 3, 0));
    setParameterAtIndex(3, ShortParameter(SV::String("Conversion"), 4, 1));
    setParameterAtIndex(4, BoolParameter(SV::String("RespectOrientation"), 5, false));
    setParameterAtIndex(5, LongParameter(SV::String("LowerLevel"), 6, 0));
    setParameterAtIndex(6, LongParameter(SV::String("UpperLevel"), 7, 0));
    setParameterAtIndex(7, DoubleParameter(SV::String("LowerActivity"), 8, 0.0));
    setParameterAtIndex(8, DoubleParameter(SV::String("UpperActivity"), 9, 0.0));
}
