#include "core/i18n/Localization.h"

#include <QDir>
#include "core/Shared.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

std::optional<AppLang> appLangFromRaw(const QString &raw)
{
    if (raw == QLatin1String("en"))
        return AppLang::en;
    if (raw == QLatin1String("ru"))
        return AppLang::ru;
    return std::nullopt;
}

QString rawValue(AppLang lang)
{
    return lang == AppLang::ru ? QStringLiteral("ru") : QStringLiteral("en");
}

AppLang appLangForLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::AnyLanguage || locale.language() == QLocale::C)
        return AppLang::en;
    return QLocale::languageToCode(locale.language()) == QLatin1String("ru") ? AppLang::ru : AppLang::en;
}

AppLang systemAppLang()
{
    return appLangForLocale(QLocale());
}

QLocale interfaceLocale(AppLang lang)
{
    return lang == AppLang::ru ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(QLocale::English, QLocale::UnitedStates);
}

void flattenStrings(const QJsonValue &value, const QString &prefix, StringTable &table)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
            flattenStrings(it.value(), key, table);
        }
    } else if (value.isString()) {
        table.insert(prefix, value.toString());
    }
}

namespace {

// Which of a language's noun forms a whole number takes: English 0 one, 1 other; Russian 0 one
// (1, 21, 101…), 1 few (2–4, 22–24…), 2 many (0, 5–20, 25…).
int pluralFormIndex(AppLang lang, qint64 n)
{
    const qint64 a = n < 0 ? -n : n;
    if (lang == AppLang::ru) {
        if (a % 10 == 1 && a % 100 != 11)
            return 0;
        if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14))
            return 1;
        return 2;
    }
    return a == 1 ? 0 : 1;
}

// The form of "name:form|form…" for its argument, or none when it is no such placeholder or its
// argument is missing or no whole number.
std::optional<QString> pluralPlaceholder(const QString &inside, const LocalizedArgs &args, AppLang lang)
{
    const qsizetype colon = inside.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const auto arg = args.constFind(inside.left(colon));
    if (arg == args.constEnd())
        return std::nullopt;
    bool ok = false;
    const qint64 n = arg->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QStringList forms = inside.mid(colon + 1).split(QLatin1Char('|'));
    return forms.at(std::min<qsizetype>(pluralFormIndex(lang, n), forms.size() - 1));
}

// Fills the placeholders as the public substitutePlaceholders does; besides, a noun after a
// number takes the form the number asks for in `lang`: "{{name:form|form…}}" becomes the form of
// argument `name`'s number, English giving one|other ("{{n}} {{n:book|books}}") and Russian
// one|few|many ("{{n}} {{n:книга|книги|книг}}"); with fewer forms the last one serves.
QString substitute(const QString &text, const LocalizedArgs &args, std::optional<AppLang> lang)
{
    if (args.isEmpty())
        return text;
    static const QString open = QStringLiteral("{{");
    static const QString close = QStringLiteral("}}");
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = text.indexOf(open, i);
        if (start < 0)
            break;
        out += QStringView(text).mid(i, start - i);
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end >= 0) {
            const QString name = text.mid(start + open.size(), end - start - open.size());
            const auto arg = args.constFind(name);
            if (arg != args.constEnd()) {
                out += arg->toString();
                i = end + close.size();
                continue;
            }
            if (const auto form = lang ? pluralPlaceholder(name, args, *lang) : std::nullopt) {
                out += *form;
                i = end + close.size();
                continue;
            }
        }
        // Not a placeholder we fill: keep one brace and look again from the next character,
        // so "{{{count}}" still finds "{{count}}".
        out += text.at(start);
        i = start + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

} // namespace

QString substitutePlaceholders(const QString &text, const LocalizedArgs &args)
{
    return substitute(text, args, std::nullopt);
}

Localization::Localization(QString tableFolder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(tableFolder))
    , m_current(systemAppLang())
{
}

Localization &Localization::shared()
{
    return SharedSlot<Localization>::get("Localization");
}

void Localization::setShared(Localization *localization)
{
    SharedSlot<Localization>::install(localization);
}

void Localization::setCurrentLang(AppLang lang)
{
    if (lang == m_current)
        return;
    m_current = lang;
    Q_EMIT languageChanged(lang);
}

StringTable Localization::table(AppLang lang)
{
    auto it = m_tables.find(lang);
    if (it != m_tables.end())
        return *it;
    StringTable table;
    auto readInto = [&table](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            flattenStrings(doc.object(), QString(), table);
    };
    readInto(m_folder + QLatin1Char('/') + rawValue(lang) + QStringLiteral(".json"));
    // Each area may keep its texts in a file of its own: "<folder>/<lang>/<area>.json".
    const QDir areas(m_folder + QLatin1Char('/') + rawValue(lang));
    // Picked by their ending rather than a name filter, which would bring in the regular
    // expression engine at start for this alone.
    for (const QString &name : areas.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".json")))
            readInto(areas.filePath(name));
    }
    return *m_tables.insert(lang, std::move(table));
}

QString Localization::text(const QString &key, const LocalizedArgs &args, std::optional<AppLang> lang)
{
    AppLang language = lang.value_or(m_current);
    const StringTable own = table(language);
    auto it = own.constFind(key);
    QString result;
    if (it != own.constEnd()) {
        result = *it;
    } else {
        const StringTable english = table(AppLang::en);
        auto en = english.constFind(key);
        result = en != english.constEnd() ? *en : key;
        language = AppLang::en; // the forms of its nouns are English
    }
    return substitute(result, args, language);
}

QString localized(const QString &key, const LocalizedArgs &args, std::optional<AppLang> lang)
{
    return Localization::shared().text(key, args, lang);
}

QLocale interfaceLocale()
{
    return interfaceLocale(Localization::shared().currentLang());
}

} // namespace vesk
