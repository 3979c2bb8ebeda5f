/*
 * Splits a finder's one-line parameter text into tokens and converts them to the widths of the
 * fields. A caller runs Tokens once, compares the id with HasId, then fetches each token by index
 * and converts it. A missing or malformed token never stops the reading: it arrives as an empty
 * string or turns into 0.
 */
#include "lanefind/params/parameter_text.h"

#include "base/geometry/rounding.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::vector<std::string> ParameterText::Tokens(const SV::String& text)
{
    std::vector<std::string> out;
    const std::string& s = text.StdString();
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(' ', from);
        // The rest after the last blank is a token even when empty, so "A 5 " gives "A", "5" and
        // "".
        if (at == std::string::npos) {
            out.push_back(s.substr(from));
            return out;
        }
        out.push_back(s.substr(from, at - from));
        from = at + 1;
    }
}

std::string ParameterText::Token(const std::vector<std::string>& tokens, size_t n)
{
    return n < tokens.size() ? tokens[n] : std::string();
}

bool ParameterText::HasId(const std::vector<std::string>& tokens, const char* id)
{
    return !tokens.empty() && tokens.front() == id;
}

double ParameterText::ToDouble(const std::string& token)
{
    // c_str() ends at an embedded zero byte, as the C library reads it.
    return std::strtod(token.c_str(), nullptr);
}

int32_t ParameterText::ToLong(const std::string& token)
{
    errno = 0;
    // A number beyond 64 bits saturates here with its sign kept, so it still meets the right clamp
    // below.
    const long long v = std::strtoll(token.c_str(), nullptr, 10);
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return int32_t(v);
}

int32_t ParameterText::Round(double v)
{
    return GeometryRounding::RoundHalfAway(v);
}

int32_t ParameterText::Truncate(double v)
{
    return GeometryRounding::TruncateTowardZero(v);
}

int32_t ParameterText::Clamp32(int64_t v)
{
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return int32_t(v);
}

short ParameterText::ToShort(int64_t v)
{
    if (v < SHRT_MIN) return SHRT_MIN;
    if (v > SHRT_MAX) return SHRT_MAX;
    return short(v);
}

short ParameterText::TruncateShort(double v)
{
    // Saturates twice: 1e12 first becomes INT32_MAX, then SHRT_MAX.
    return ToShort(GeometryRounding::TruncateTowardZero(v));
}
