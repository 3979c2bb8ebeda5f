/*
 * Builds the print settings: a count below 18 is raised, so that positions 16 and 17 exist for the
 * two entries added here.
 */
#include "modules/colour-picture/dual_image_print_parameter.h"

#include "base/param/typed_parameter.h"

#include <algorithm>

DualImagePrintParameter::DualImagePrintParameter(int count)
    : ImagePrintParameter(std::max(count, int(COUNT)))
{
    setParameterAtIndex(POS_PRINT_PICTURE, BoolParameter(SV::String("PrintPicture"), 50, true));
    setParameterAtIndex(POS_VIEW_MODE,
                        ShortParameter(SV::String("ViewMode"), 51, short(VIEW_SEPARATE)));
}
