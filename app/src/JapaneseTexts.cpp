#include "merovant/JapaneseTexts.h"

JapaneseTexts::JapaneseTexts() : m_previous(::GetThreadUILanguage())
{
    ::SetThreadUILanguage(kywin32::kLangJapanese);
}

// The user's own language is the thread's default, not an override to put back.
JapaneseTexts::~JapaneseTexts()
{
    ::SetThreadUILanguage(m_previous == ::GetUserDefaultUILanguage() ? 0 : m_previous);
}

bool HasJapaneseCharacters(std::wstring_view text)
{
    for (const wchar_t c : text)
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    return false;
}
