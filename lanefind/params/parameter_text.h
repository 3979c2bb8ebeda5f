#pragma once
// Reading and writing the finders' parameter texts. A text is split at
// every single blank: two blanks in a row delimit an empty token, and a
// token beyond the end is empty. Numbers are read from the start of a token
// the way the C library's atof and strtol read them (leading white space
// skipped, the longest valid prefix taken, the rest ignored, no number 0),
// integers clamped to 32 bits. The conversions to the fields' widths
// saturate instead of overflowing.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ParameterText {

// Every token of the text, empty ones included (an empty text: one empty token).
std::vector<std::string> Tokens(const SV::String& text);
// Token n; empty beyond the end.
std::string Token(const std::vector<std::string>& tokens, size_t n);
// Token 0 is the id exactly (case-sensitive).
bool HasId(const std::vector<std::string>& tokens, const char* id);

// atof: the number at the start of the token, 0 without one.
double ToDouble(const std::string& token);
// strtol in base 10, clamped to the 32-bit range; 0 without a number.
int32_t ToLong(const std::string& token);

// Half away from zero, saturating at the 32-bit range (NaN gives 0).
int32_t Round(double v);
// Toward zero, saturating likewise.
int32_t Truncate(double v);
// The value clamped to the 32-bit range.
int32_t Clamp32(int64_t v);
// The value clamped to the 16-bit range.
short ToShort(int64_t v);
// Truncated toward zero into the 16-bit range.
short TruncateShort(double v);

} // namespace ParameterText
