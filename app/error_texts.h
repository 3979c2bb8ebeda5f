#pragma once
// The main program's own texts for the error codes of the base library,
// shown together with a file name.

#include "platform/sv/sv_string.h"

namespace SV {
class Window;
}

// The text for a code and a file name (null counts as empty), with the
// line ends as written in the table; empty for the codes that show nothing
// (no error, aborted, not processed).
SV::String GetProgramErrorText(int code, const char* fileName);

// Shows the text of a code in a modal error box with an OK button on the
// parent; nothing for the codes without a text.
void ShowProgramError(SV::Window* parent, int code, const char* fileName);
