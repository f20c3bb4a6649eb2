#pragma once
// One language per window: a window some of whose texts have only their Japanese form shows all of them in
// Japanese, whatever the user's language. Its texts are looked up while one of these lives; the language the thread
// had comes back after.
#include <afxwin.h>

#include <string_view>

class JapaneseTexts {
public:
    JapaneseTexts();
    ~JapaneseTexts();
    JapaneseTexts(const JapaneseTexts&) = delete;
    JapaneseTexts& operator=(const JapaneseTexts&) = delete;

private:
    LANGID m_previous;
};

// Whether a text holds kana or kanji: a text of the program's that has only its Japanese form.
bool HasJapaneseCharacters(std::wstring_view text);
