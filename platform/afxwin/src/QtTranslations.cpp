#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "kywin32/StringTable.h"

namespace KyWin {

void UseQtTranslations()
{
    static bool done = false;
    if (done || !QCoreApplication::instance()) return;
    done = true;
    // The language the program chose for its run, not the user's: Qt's texts sit in the program's dialogs.
    if (PRIMARYLANGID(::GetThreadUILanguage()) != LANG_JAPANESE) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace KyWin
