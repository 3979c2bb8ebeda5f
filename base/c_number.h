#pragma once
// Numbers as text in the C locale, whatever locale the process runs in:
// result tables, axis labels and settings texts always use a decimal point.

#include "platform/sv/sv_string.h"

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

} // namespace CNumber
