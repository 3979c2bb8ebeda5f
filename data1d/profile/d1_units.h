#pragma once
// D1Units: the units a lane evaluation shows its band values in.

#include "base/x_unit.h"
#include "platform/sv/sv_string.h"

struct D1Units
{
    SV::String intensity; // unit text of intensities (integrals)
    XLength position;     // length unit of positions
    SV::String quantity;  // unit text of calibrated quantities
    SV::String runlength; // unit text of run lengths
};
