#pragma once

#include <QHash>
#include <QJsonValue>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Interface texts in English and Russian.
//
// Every text a screen shows is looked up by a dotted key ("macHome.checkUpdates") with
// vesk::localized(). The tables are the JSON files ":/i18n/en.json" and ":/i18n/ru.json", plus
// one file per area under ":/i18n/en/" and ":/i18n/ru/" ("books.json"), read in name order:
// nested objects whose string leaves become dotted keys. A look-up tries the current language,
// then English, then gives the key itself; "{{name}}" placeholders are then filled in from the
// arguments.
namespace vesk {

enum class AppLang { en, ru };

// "en" / "ru" exactly; anything else is no language.
std::optional<AppLang> appLangFromRaw(const QString &raw);
QString rawValue(AppLang lang);
// Russian for a Russian locale, English for every other one.
AppLang appLangForLocale(const QLocale &locale);
// The language the user's locale suggests (QLocale(), which follows the system locale).
AppLang systemAppLang();
// The locale the program writes its own dates and names in for an interface language.
QLocale interfaceLocale(AppLang lang);

using StringTable = QHash<QString, QString>;
// Placeholder name -> value; a value is shown as QVariant::toString() gives it.
using LocalizedArgs = QHash<QString, QVariant>;

// Adds the string leaves of `value` to `table` under dotted keys that begin with `prefix`.
// Numbers, Booleans, null and arrays (with everything inside them) add nothing.
void flattenStrings(const QJsonValue &value, const QString &prefix, StringTable &table);

// Fills each "{{name}}" of `text` whose name has an argument, in one pass: the text of an
// argument is never searched for placeholders again. Unknown placeholders stay as they are.
QString substitutePlaceholders(const QString &text, const LocalizedArgs &args);

// The current language and the loaded tables of the process.
class Localization : public QObject
{
    Q_OBJECT
public:
    // Tables are read from `tableFolder` + "/en.json" and "/ru.json", then from every
    // "*.json" under `tableFolder` + "/en/" and "/ru/".
    explicit Localization(QString tableFolder = QStringLiteral(":/i18n"), QObject *parent = nullptr);

    // The instance the application installed at start-up; tests install their own. Using it
    // before one was installed stops the program.
    static Localization &shared();
    static void setShared(Localization *localization); // not owned; nullptr takes it out

    AppLang currentLang() const { return m_current; }
    // Only the app settings call this. Emits languageChanged when the language really changes.
    void setCurrentLang(AppLang lang);

    // The table of one language, read and cached on first use. A missing, unreadable or
    // malformed file gives an empty table, and the file is not tried again.
    // Returned by value: the tables are implicitly shared, so this copies nothing.
    StringTable table(AppLang lang);

    QString text(const QString &key, const LocalizedArgs &args = {}, std::optional<AppLang> lang = {});

Q_SIGNALS:
    void languageChanged(vesk::AppLang lang);

private:
    QString m_folder;
    AppLang m_current;
    QHash<AppLang, StringTable> m_tables;
};

// The locale of the current interface language (for dates the program writes itself).
QLocale interfaceLocale();

// The interface text of `key` in the current language (or `lang` for this one look-up).
QString localized(const QString &key, const LocalizedArgs &args = {}, std::optional<AppLang> lang = {});

} // namespace vesk
