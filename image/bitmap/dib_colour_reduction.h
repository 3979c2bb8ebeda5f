#pragma once
// A picture of any depth as an 8-bit picture with a colour table of its
// own, for file formats that hold 256 colours at most (GIF). A picture of
// 256 colours or fewer keeps them exactly; a true-colour picture gets the
// 256 colours of a median cut of its colours (15 bits each) and every
// pixel the colour of its cut box.

#include <memory>

class PackedDIB;

namespace DIBColourReduction {

// The 8-bit picture, same size and resolution; null for an invalid
// picture or without memory. An 8-bit picture is returned as a copy.
std::unique_ptr<PackedDIB> ToPalette(const PackedDIB& dib);

} // namespace DIBColourReduction
