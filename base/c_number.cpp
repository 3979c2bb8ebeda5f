/*
 * Formats and parses numbers with a decimal point through one shared C locale object. The
 * printf-like functions switch the calling thread with InCLocale, whose destructor restores it on
 * every return path, while the parsing functions pass the locale straight to strtod_l.
 */
#include "base/c_number.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// The C locale, made once; uselocale switches this thread to it for the
// duration of one call and back.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

class InCLocale
{
public:
    InCLocale() : m_old(CLocale() ? uselocale(CLocale()) : locale_t(0)) {}
    ~InCLocale()
    {
        if (m_old) uselocale(m_old);
    }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

private:
    locale_t m_old;
};

} // namespace

namespace CNumber {

SV::String Printf(const char* format, ...)
{
    if (!format) return SV::String();
    InCLocale c;
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass over a long text needs this copy; each
    // return path must end it.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return SV::String();
    }
    // n excludes the terminator: 255 characters fit in small, 256 need the second pass with 257
    // bytes.
    if (size_t(n) < sizeof small) {
        va_end(again);
        return SV::String(std::string_view(small, size_t(n)));
    }
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    big.resize(std::min<size_t>(size_t(n), SV::STRING_MAXLEN));
    return SV::String(std::string_view(big));
}

bool ScanDouble(const char* text, double& value)
{
    value = 0.0;
    if (!text) return false;
    char* end = nullptr;
    const double v = strtod_l(text, &end, CLocale());
    // Nothing consumed means no number; "12 mm" is accepted and gives 12.
    if (end == text) return false;
    value = v;
    return true;
}

int Snprintf(char* buffer, size_t size, const char* format, ...)
{
    InCLocale c;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

double StrToD(const char* text, char** end)
{
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
    }
    if (locale_t c = CLocale()) return strtod_l(text, end, c);
    return std::strtod(text, end);
}

double ToDouble(const SV::String& text)
{
    double v = 0.0;
    // The result need not be tested, since a failed scan leaves v at 0.
    ScanDouble(text.GetStr(), v);
    return v;
}

} // namespace CNumber
