#include "ui/platform/JapaneseTexts.h"

#include "ui/platform/GuiPlatform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void UseJapaneseTexts(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator; // without it Qt speaks English; the program runs on
    // Dates and sizes in the file dialog the Japanese way too. The engine takes its decimal separator
    // from the C locale, which this leaves alone.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication::setFont(ProgramFont(12));
}
