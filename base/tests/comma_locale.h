#pragma once
// Test helper: a locale with a decimal comma for LC_NUMERIC (the other
// categories those of POSIX), compiled with localedef into a temporary
// folder so that no installed locale is needed (localedef and the locale
// sources come with Debian's "locales" package).
// While the object lives, printf and strtod of the process locale use ','.
// Active() is false when the machine cannot make the locale (no localedef
// or locale sources); tests then skip.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/locale.XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) return;
        m_dir = buf.data();
        {
            std::ofstream src(m_dir + "/comma.src");
            for (const char* category :
                 {"LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"})
                src << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
            src << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                   "END LC_NUMERIC\n";
        }
        // localedef warns about the categories left out and then says 1.
        const std::string cmd = "localedef -i '" + m_dir + "/comma.src' -f ANSI_X3.4-1968 '" +
                                m_dir + "/comma' >/dev/null 2>&1";
        (void)std::system(cmd.c_str());
        if (!std::filesystem::exists(m_dir + "/comma/LC_NUMERIC")) return;
        if (const char* old = std::getenv("LOCPATH")) {
            m_hadLocPath = true;
            m_oldLocPath = old;
        }
        setenv("LOCPATH", m_dir.c_str(), 1);
        const char* was = std::setlocale(LC_NUMERIC, nullptr);
        m_oldNumeric = was ? was : "C";
        if (std::setlocale(LC_NUMERIC, "comma") && std::localeconv()->decimal_point[0] == ',')
            m_active = true;
    }
    ~ScopedCommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_oldNumeric.c_str());
        if (m_hadLocPath)
            setenv("LOCPATH", m_oldLocPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    std::string m_dir;
    std::string m_oldNumeric = "C";
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_active = false;
};
