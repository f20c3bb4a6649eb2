#include "merovant/RunLanguage.h"

#include <cwchar>
#include <iterator>

namespace {

// The languages in which every text of the program exists.
constexpr LANGID kCompleteLanguages[] = {kywin32::kLangJapanese};

}  // namespace

LANGID ChooseRunLanguage(LANGID user)
{
    for (const LANGID complete : kCompleteLanguages)
        if (PRIMARYLANGID(complete) == PRIMARYLANGID(user)) return user;
    return kywin32::kLangJapanese;
}

void SetUpRunLanguage()
{
    const LANGID language = ChooseRunLanguage(::GetUserDefaultUILanguage());
    wchar_t list[6]{};  // "0411", then the list's two NULs
    std::swprintf(list, std::size(list), L"%04X", static_cast<unsigned>(language));
    ULONG count = 0;
    ::SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, list, &count);
}
