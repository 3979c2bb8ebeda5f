#pragma once
// Inside the SV layer: which rows a banded surface keeps (a virtual device
// whose memory holds one band of rows at a time). Drawing operations that
// lie wholly outside the selected band are left out; the others are clipped
// to the band in a way that leaves the painter's own clipping of lines (to
// the bounds of the clip) as on the whole surface. Nothing drawn into the
// band then differs from the whole surface.

class QPaintDevice;

namespace SV::SurfaceBands {

// The surface keeps pixel rows top .. top + rows - 1.
void Select(const QPaintDevice* surface, int top, int rows);
// The surface keeps every row again (or is gone).
void Forget(const QPaintDevice* surface);
// Whether an operation within pixel rows top .. bottom can change a kept
// pixel of the surface; always true for a surface without bands.
bool Meets(const QPaintDevice* surface, int top, int bottom);
// The rows the surface keeps; false for a surface without bands.
bool Find(const QPaintDevice* surface, int& top, int& rows);

} // namespace SV::SurfaceBands
