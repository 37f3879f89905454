/*
 * Two independent lookups by text key: a built-in English table, and a JSON file named by an
 * environment variable. The table falls back to the key itself, while the file lookup reports a
 * missing text as nullopt.
 */
#include "shell/standins/StandinTexts.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::shell::standin {

QString localized(const QString &key)
{
    static const QHash<QString, QString> english = {
        {QStringLiteral("nav.home"), QStringLiteral("Home")},
        {QStringLiteral("nav.words"), QStringLiteral("Words")},
        {QStringLiteral("nav.games"), QStringLiteral("Games")},
        {QStringLiteral("nav.search"), QStringLiteral("Search")},
        {QStringLiteral("macHome.train"), QStringLiteral("Train")},
        {QStringLiteral("macHome.add"), QStringLiteral("Add")},
        {QStringLiteral("words.startExercise"), QStringLiteral("Start exercise")},
        {QStringLiteral("words.addWord"), QStringLiteral("Add word")},
        {QStringLiteral("macHome.checkUpdates"), QStringLiteral("Check for Updates…")},
        {QStringLiteral("common.close"), QStringLiteral("Close")},
    };
    // An unlisted key comes back unchanged, so "nav.other" shows as "nav.other".
    return english.value(key, key);
}

std::optional<QString> storedText(const QString &key)
{
    const QString path = qEnvironmentVariable("VESK_DEFAULTS_FILE");
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON or a root that is not an object gives an empty object, so the key is then
    // undefined and the result is nullopt. The file is read again on each call.
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace vesk::shell::standin
