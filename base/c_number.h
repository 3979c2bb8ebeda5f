#pragma once
// Numbers as text in the C locale, whatever locale the process runs in:
// result tables, axis labels, settings and files always use a decimal point
// (a national locale would write "0,5" into a file another machine reads as 0).

#include "platform/sv/sv_string.h"

#include <cstddef>

namespace CNumber {

// printf formatting in the C locale; the text is cut only at the longest
// SV::String.
SV::String Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads the number at the start of the text as "%lg" does (leading blanks,
// sign, decimals, exponent) in the C locale. False, and value 0, when the
// text does not start with a number.
bool ScanDouble(const char* text, double& value);
// The number at the start of the text, 0 when there is none.
double ToDouble(const SV::String& text);
// snprintf in the C locale; the return value is that of snprintf.
int Snprintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// strtod in the C locale; a null text gives 0 and a null end.
double StrToD(const char* text, char** end);

} // namespace CNumber
