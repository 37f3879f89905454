#pragma once

#include "core/i18n/Localization.h"

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace vesk {

// Qt's own texts (the file chooser's labels and buttons, the network's error texts) in the
// interface language: while it is Russian, Qt's Russian translations ("qt_ru.qm", Debian's
// qt6-translations-l10n) are installed in the application, and taken out again for English. It
// follows the language from the moment it is made, before a language switch rebuilds the window.
// Without the translations Qt's texts stay English.
class QtTranslations : public QObject
{
    Q_OBJECT
public:
    // `folder`: where Qt's translations are; empty: where this Qt keeps them.
    explicit QtTranslations(Localization &localization, QString folder = {}, QObject *parent = nullptr);
    ~QtTranslations() override;

    // Whether Qt's translations for the current language are installed now.
    bool isInstalled() const { return m_translator != nullptr; }

private:
    void follow(AppLang lang);

    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace vesk
