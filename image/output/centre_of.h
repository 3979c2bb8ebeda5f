// The centre of a rectangle as its left/top plus half its extent (an empty
// rectangle gives its top-left corner), for the output windows and maps.
#pragma once

#include "platform/sv/geometry.h"

namespace ImageOutput {

template <class T> SV::T_POINT<T> CentreOf(const SV::T_RECTANGLE<T>& r)
{
    if (r.IsEmpty()) return r.TopLeft();
    return SV::T_POINT<T>(T(r.Left() + (r.Right() - r.Left()) / 2),
                          T(r.Top() + (r.Bottom() - r.Top()) / 2));
}

} // namespace ImageOutput
