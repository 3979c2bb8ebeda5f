/*
 * Saves a variable's earlier value, or its absence, at each Set and replays the list to restore
 * the environment.
 */
#include "testing/scoped_env.h"

#include <cstdlib>
#include <ctime>

namespace VexaTest {

void ScopedEnv::Set(const char* name, const char* value)
{
    const char* old = std::getenv(name);
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    Restore();
}

void ScopedEnv::Restore()
{
    // Newest first, so a variable set twice ends with its oldest value.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    m_saved.clear();
}

ScopedTimeZone::ScopedTimeZone(const char* zone) : m_env("TZ", zone)
{
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // Must precede tzset; m_env's own destructor runs only after this body.
    m_env.Restore();
    ::tzset();
}

} // namespace VexaTest
