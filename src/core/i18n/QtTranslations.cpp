/*
 * Keeps at most one Qt translator installed and swaps it whenever the interface language changes,
 * starting with the language current at construction.
 */
#include "core/i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vesk {

QtTranslations::QtTranslations(Localization &localization, QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder))
{
    follow(localization.currentLang());
    connect(&localization, &Localization::languageChanged, this, &QtTranslations::follow);
}

QtTranslations::~QtTranslations()
{
    // The application holds only a plain pointer to the translator, so it is taken out before the
    // member frees it.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::follow(AppLang lang)
{
    // The old translator goes first, whatever comes next, so a failed load cannot leave the
    // previous language's texts in place.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (lang == AppLang::en)
        return; // Qt's texts are English already
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(interfaceLocale(lang), QStringLiteral("qt"), QStringLiteral("_"), m_folder)) {
        qWarning("vesk: Qt's own texts stay English: no Qt translations for %s in %s", qPrintable(rawValue(lang)),
                 qPrintable(m_folder));
        // m_translator stays null here, so isInstalled() reports false.
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

} // namespace vesk
