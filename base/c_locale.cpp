#include "base/c_locale.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// The C locale object, made once; null when the C library cannot make one
// (then the process locale is used, which the SV layer keeps at "C").
locale_t CLocaleObject()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Switches the calling thread to the C locale for its lifetime.
class ScopedCLocale
{
public:
    ScopedCLocale() : m_old(CLocaleObject() ? uselocale(CLocaleObject()) : locale_t(0)) {}
    ~ScopedCLocale()
    {
        if (m_old) uselocale(m_old);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_old;
};

} // namespace

namespace CLocale {

SV::String Printf(const char* format, ...)
{
    constexpr size_t kBufferSize = 16384;
    if (!format) return SV::String();
    // Most texts are short: try a small buffer before the large one.
    char small[256];
    int n;
    {
        ScopedCLocale c;
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(small, sizeof small, format, args);
        va_end(args);
    }
    if (n < 0) return SV::String();
    if (size_t(n) < sizeof small) return SV::String(std::string_view(small, size_t(n)));
    std::string buffer(kBufferSize, '\0');
    {
        ScopedCLocale c;
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(buffer.data(), kBufferSize, format, args);
        va_end(args);
    }
    if (n < 0) return SV::String();
    buffer.resize(std::min<size_t>(size_t(n), kBufferSize - 1));
    return SV::String(std::string_view(buffer));
}

int Snprintf(char* buffer, size_t size, const char* format, ...)
{
    ScopedCLocale c;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

double StrToD(const char* text, char** end)
{
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
    }
    if (locale_t c = CLocaleObject()) return strtod_l(text, end, c);
    return std::strtod(text, end);
}

} // namespace CLocale
