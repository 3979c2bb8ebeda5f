#pragma once
// Start-up of a program built on the SV layer: makes the toolkit's
// application object and runs an empty main window until it is closed.
// Stand-in for the main program's start-up until the application object
// (SV::Application / MDI application) takes this over.

namespace SV {

int RunEmptyMainWindow(int argc, char** argv, const char* title);

} // namespace SV
