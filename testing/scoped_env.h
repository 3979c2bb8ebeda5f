#pragma once
// Sets or removes environment variables for as long as the object lives and
// puts back what was there before (also the absence of a variable).
//
//     VexaTest::ScopedEnv tz("TZ", "Europe/Berlin");
//     VexaTest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VexaTest {

class ScopedEnv
{
public:
    ScopedEnv() = default;
    // nullptr removes the variable.
    ScopedEnv(const char* name, const char* value) { Set(name, value); }
    ScopedEnv(const char* name, const std::string& value) { Set(name, value.c_str()); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Further variables, put back in reverse order.
    void Set(const char* name, const char* value);
    // Puts everything back now (the destructor then has nothing to do).
    void Restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// TZ set for as long as the object lives, with the C library's idea of the
// local time zone following it (tzset) both ways.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    ScopedEnv m_env;
};

} // namespace VexaTest
