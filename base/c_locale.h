#pragma once
// Numbers in files are written and read in the C locale whatever the
// process locale is: a printf or strtod that follows a national locale
// would write "0,5" into a file that another machine reads as 0.

#include "platform/sv/sv_string.h"

#include <cstddef>

namespace CLocale {

// printf formatting in the C locale (decimal point), into a 16384-byte
// buffer; longer results are cut to 16383 characters.
SV::String Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// snprintf in the C locale; the return value is that of snprintf.
int Snprintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// strtod in the C locale.
double StrToD(const char* text, char** end);

} // namespace CLocale
