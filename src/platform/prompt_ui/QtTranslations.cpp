/*
 * Installs Qt's own Spanish catalogue as a translator owned by the application object.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installSpanishQtTexts() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load is freed and never installed.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
