#pragma once
// Qt's own texts (file dialog labels, columns and menus) in the UI language of the run, when Qt ships them: loaded
// once, before the first dialog of Qt's own is made.
namespace KyWin {

void UseQtTranslations();

}  // namespace KyWin
