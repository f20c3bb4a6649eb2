#pragma once
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace KyTest {

// The thread's UI language for one scope, back to the thread's default (the process's language, else the user's) at
// its end. With a locale, LC_ALL too (the C library's texts follow it), restored to what it was.
class ScopedLanguage {
public:
    explicit ScopedLanguage(LANGID language, const char* locale = nullptr)
    {
        SetThreadUILanguage(language);
        if (!locale) return;
        const char* old = std::getenv("LC_ALL");
        m_locale = old ? std::optional<std::string>(old) : std::nullopt;
        m_setLocale = true;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLanguage()
    {
        SetThreadUILanguage(0);
        if (!m_setLocale) return;
        if (m_locale)
            setenv("LC_ALL", m_locale->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::optional<std::string> m_locale;
    bool m_setLocale = false;
};

}  // namespace KyTest
