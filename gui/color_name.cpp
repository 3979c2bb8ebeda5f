/*
 * Looks up the display name of a colour by its index.
 */
#include "gui/color_name.h"

namespace GuiUtil {

SV::String ColorGUINameGet(const SV::Color& color, unsigned int flags)
{
    static const char* const kNames[16] = {
        "Black", "Dark blue", "Dark green", "Dark cyan", "Dark red", "Dark magenta",
        "Brown", "Dark grey", "Grey",       "Blue",      "Green",    "Cyan",
        "Red",   "Magenta",   "Yellow",     "White",
    };
    const uint16_t index = color.GetColorName();
    // The check keeps the lookup inside the table; the lower-case flag applies to the fallback
    // text too.
    SV::String name(index < 16 ? kNames[index] : "Unknown Color");
    if (flags & 2) name.ToLower();
    return name;
}

} // namespace GuiUtil
