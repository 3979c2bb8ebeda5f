#pragma once
// Names of the four axis directions of a plate ("Left -> Right"): the
// starting side, " -> " and the ending side. The side names are string
// resources 405 (left), 406 (right), 407 (top) and 408 (bottom) of the
// module whose resources are current when NamesListSetup runs.

#include "base/geometry/d_point.h"
#include "platform/sv/sv_string.h"

namespace SV {
class ListBox;
}

class DirectionUtil
{
public:
    // Reads the four side names anew.
    static void NamesListSetup();
    // The opposite side's name, " -> ", the direction's own; a text saying
    // so when a name is missing.
    static SV::String GetNameForDirection(DIRECTION d);
    // The code whose side name equals the text (case ignored); 0 for none.
    static DIRECTION GetDirectionFromName(const SV::String& name);
    // Appends the name of each of the bits 1, 2, 4, 8 set in flags.
    static void ListBoxInsertDirections(DIRECTION flags, SV::ListBox* box);
    static void ListBoxSelectDirection(DIRECTION d, SV::ListBox* box);

private:
    static void ListBoxInsertDirection(DIRECTION d, DIRECTION flags, SV::ListBox* box);
};
