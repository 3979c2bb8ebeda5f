#pragma once
// Names of the sixteen basic colours as the user interface shows them.

#include "platform/sv/color.h"
#include "platform/sv/sv_string.h"

namespace GuiUtil {

// The name of the colour's index ("Red", "Dark grey", ...), "Unknown Color"
// for any other index (RGB and interface colours among them). Flag value 2
// gives the name in lower case.
SV::String ColorGUINameGet(const SV::Color& color, unsigned int flags);

} // namespace GuiUtil
