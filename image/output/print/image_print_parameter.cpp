/*
 * Sets up the default settings for printing an output view, printing an image and exporting a raw
 * image. Each constructor first has NewData allocate the slots and hands them to the base class.
 * It then runs Fill, which puts one typed parameter with name, id and default into each slot it
 * addresses by position. The print area of an image is also reached through a getter and a setter,
 * which work on the same slot that Fill prepares.
 */
#include "image/output/print/image_print_parameter.h"

#include "base/param/typed_parameter.h"

#include <algorithm>
#include <memory>

namespace {

// Both print collections take this name when built from a count alone, so the name does not tell
// them apart.
const char PRINT_NAME[] = "Print Parameter";
const char EXPORT_NAME[] = "Raw Image Export Parameter";

// A collection never has fewer slots than its own parameters need, so that
// no setting is dropped by a count that is too small.
std::shared_ptr<ParameterCollection::CollectionData> NewData(const SV::String& name, short id,
                                                             int count, int minimum)
{
    // A larger count is kept, which leaves room for extra slots: with a minimum of 5, a count of 8
    // gives 8 slots, while 0 or a negative count gives 5.
    return std::make_shared<ParameterCollection::CollectionData>(name, id,
                                                                 std::max(count, minimum));
}

} // namespace

// ------------------------------------------------------- OutputViewPrintParameter

OutputViewPrintParameter::OutputViewPrintParameter(int count)
    : ParameterCollection(NewData(SV::String(PRINT_NAME), -1, count, COUNT))
{
    Fill();
}

// The caller chooses name and id of the collection here; slots and defaults are the same as with
// the other constructor.
OutputViewPrintParameter::OutputViewPrintParameter(const SV::String& name, short id, int count)
    : ParameterCollection(NewData(name, id, count, COUNT))
{
    Fill();
}

// Touches only the positions named here. Whoever asks for a larger count has to fill the
// additional slots itself.
void OutputViewPrintParameter::Fill()
{
    setParameterAtIndex(POS_PRINT, BoolParameter(SV::String("Print"), 1, true));
    setParameterAtIndex(POS_NEW_PAGE, BoolParameter(SV::String("NewPage"), 2, true));
    setParameterAtIndex(POS_LANDSCAPE, BoolParameter(SV::String("Landscape"), 3, false));
    setParameterAtIndex(POS_AUTO_SIZE, BoolParameter(SV::String("AutoSize"), 4, true));
    setParameterAtIndex(POS_MAGNIFICATION, DoubleParameter(SV::String("Magnification"), 5, 100.0));
}

// ------------------------------------------------------------ ImagePrintParameter

ImagePrintParameter::ImagePrintParameter(int count)
    : ParameterCollection(NewData(SV::String(PRINT_NAME), -1, count, COUNT))
{
    Fill();
}

ImagePrintParameter::ImagePrintParameter(const SV::String& name, short id, int count)
    : ParameterCollection(NewData(name, id, count, COUNT))
{
    Fill();
}

// Position and id are separate numberings, and the ids hold only within one collection: Landscape
// is 1 here but 3 in OutputViewPrintParameter. Ids 1 to 17 are taken apart from the gap, so a
// further parameter can start at 18.
void ImagePrintParameter::Fill()
{
    // Id 13 is not used.
    setParameterAtIndex(POS_PRINT_PARAMETER, BoolParameter(SV::String("PrintParameter"), 12, true));
    setParameterAtIndex(POS_PRINT_IMAGE, BoolParameter(SV::String("PrintImage"), 11, true));
    setParameterAtIndex(POS_NEW_PAGE, BoolParameter(SV::String("NewPage"), 14, true));
    setParameterAtIndex(POS_LANDSCAPE, BoolParameter(SV::String("Landscape"), 1, false));
    setParameterAtIndex(POS_DO_AUTO_SIZE, BoolParameter(SV::String("DoAutoSize"), 2, true));
    setParameterAtIndex(POS_MAGNIFICATION, DoubleParameter(SV::String("Magnification"), 3, 100.0));
    setParameterAtIndex(POS_PRINT_OVERLAYS, BoolParameter(SV::String("PrintOverlays"), 4, true));
    setParameterAtIndex(POS_DO_BINNING, BoolParameter(SV::String("DoBinning"), 5, true));
    setParameterAtIndex(POS_PRINT_GRAD_BARS, BoolParameter(SV::String("PrintGradBars"), 6, true));
    setParameterAtIndex(POS_PRINT_SCALE_BARS, BoolParameter(SV::String("PrintScaleBars"), 7, true));
    setParameterAtIndex(POS_SELECTED_AREA, BoolParameter(SV::String("SelectedArea"), 8, false));
    setParameterAtIndex(POS_SHOW_OVEREXPOSED,
                        BoolParameter(SV::String("ShowOverexposed"), 9, true));
    setParameterAtIndex(POS_DO_INVERT, BoolParameter(SV::String("DoInvert"), 10, false));
    setParameterAtIndex(POS_PRINT_COMMENT, BoolParameter(SV::String("PrintComment"), 15, true));
    setParameterAtIndex(POS_CENTER_OVERSIZED,
                        BoolParameter(SV::String("CenterOversized"), 16, false));
    // Goes through initPrintArea rather than SetPrintArea because the slot has no rectangle
    // parameter yet; this call gives it its name and id as well as its value.
    initPrintArea(SV::T_RECTANGLE<int32_t>());
}

SV::T_RECTANGLE<int32_t> ImagePrintParameter::GetPrintArea() const
{
    return getLRectangleParameterValue(POS_PRINT_AREA, SV::T_RECTANGLE<int32_t>());
}

// Passes on only a value, without name or id, so it relies on the parameter that initPrintArea
// created.
void ImagePrintParameter::SetPrintArea(const SV::T_RECTANGLE<int32_t>& area)
{
    setLRectangleParameterValue(POS_PRINT_AREA, area);
}

void ImagePrintParameter::initPrintArea(const SV::T_RECTANGLE<int32_t>& area)
{
    // A fresh parameter, also where the slot held none or one of another kind.
    setParameterAtIndex(POS_PRINT_AREA, LRectangleParameter(SV::String("PrintArea"), 17, area));
}

// ----------------------------------------------------------- ImageExportParameter

ImageExportParameter::ImageExportParameter(int count)
    : ParameterCollection(NewData(SV::String(EXPORT_NAME), -1, count, COUNT))
{
    Fill();
}

// The ids follow the order of the calls, 1 to 9.
void ImageExportParameter::Fill()
{
    setParameterAtIndex(POS_SIGNAL, ShortParameter(SV::String("Signal"), 1, 0));
    setParameterAtIndex(POS_BITS_PER_PIXEL, ShortParameter(SV::String("BitsPerPixel"), 2, 16));
    setParameterAtIndex(POS_COMPRESSION, ShortParameter(SV::String("Compression"), 3, 0));
    setParameterAtIndex(POS_CONVERSION, ShortParameter(SV::String("Conversion"), 4, 1));
    setParameterAtIndex(POS_RESPECT_ORIENTATION,
                        BoolParameter(SV::String("RespectOrientation"), 5, false));
    // Levels are whole numbers and activities floating point, each pair in its own slots. Both
    // ranges start with lower equal to upper at 0, so they span nothing until a caller sets them.
    setParameterAtIndex(POS_LOWER_LEVEL, LongParameter(SV::String("LowerLevel"), 6, 0));
    setParameterAtIndex(POS_UPPER_LEVEL, LongParameter(SV::String("UpperLevel"), 7, 0));
    setParameterAtIndex(POS_LOWER_ACTIVITY, DoubleParameter(SV::String("LowerActivity"), 8, 0.0));
    setParameterAtIndex(POS_UPPER_ACTIVITY, DoubleParameter(SV::String("UpperActivity"), 9, 0.0));
}
