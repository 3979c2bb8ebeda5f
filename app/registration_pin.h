#pragma once
// The pin of the user registration: the installation's own configuration
// names, for each user database, the registration key it must have, so
// that an account that may write the shared configuration cannot put a
// key of its own in its place. Root writes it with
//
//   vexa --pin-registration DATABASE
//
// (DATABASE the user database "vexa.pwd", or the folder that holds it),
// which reads the database's registration key and records its fingerprint
// in the pin file beside the installation's configuration files.

#include "platform/sv/sv_string.h"

// The option that runs the command instead of the program.
inline constexpr const char PIN_REGISTRATION_OPTION[] = "--pin-registration";

// The pin file of the installation whose program folder is given (the
// folder of the program file): "config/registration.pin" beside it.
SV::String RegistrationPinFile(const SV::String& programFolder);

// The command: argv[0] the program, argv[1] the option, argv[2] the
// database. Writes what it did to standard output (problems to standard
// error) and returns the exit code: 0 pinned, 1 not, 2 wrong arguments.
int RunPinRegistration(int argc, char** argv);
