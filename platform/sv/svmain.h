#pragma once
// Start-up of a program built on the SV layer. The program defines one
// object of a class derived from SV::Application (platform/sv/application.h)
// and its main function returns SV::ApplicationMain(argc, argv): the
// toolkit's application is made, the C library's number format is put back
// to the decimal point, and the application object's Main runs with the
// command line (less the toolkit's own options).

namespace SV {

// Returns the program's exit code: the application object's exit code
// after Main returned (0 unless Main set another), 1 when there is no
// application object.
int ApplicationMain(int argc, char** argv);

// Makes the toolkit's application when none exists yet (once per process;
// it lives until the process ends) and resets LC_NUMERIC to "C". Used by
// ApplicationMain and by tests.
void ImplCreateToolkitApplication(int& rArgc, char** pArgv);

// The program's file as Application::GetAppFileName gives it, in place of
// the running executable's (empty: the executable's again). Tests run the
// program in an installation of their own, whose folders lie beside that
// name, while its code still runs from the build.
void ImplSetAppFileName(const char* pUtf8Path);

// The start-up used until the program has its application object: an
// empty main window until it is closed.
int RunEmptyMainWindow(int argc, char** argv, const char* title);

} // namespace SV
