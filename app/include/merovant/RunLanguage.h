#pragma once
// The one UI language of a run, chosen at start-up from the user's locale: the user's language when every text the
// program shows has that form, Japanese otherwise (its menus, palette titles and several dialogs' texts have only
// their Japanese form). Every window, message, status text and Qt's own dialog texts follow it on every thread that
// sets no language of its own.
#include <afxwin.h>

// The language of a run whose user's language is `user`.
LANGID ChooseRunLanguage(LANGID user);
// Makes the language chosen for the user's locale the process's UI language.
void SetUpRunLanguage();
