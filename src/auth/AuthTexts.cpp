/*
 * Looks up interface texts in a table built once, on the first call, from a JSON file whose nested
 * objects become dotted keys, then fills {{name}} placeholders from the arguments. A key the table
 * lacks is itself returned as the text.
 */
#include "auth/AuthTexts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::auth {
namespace {
// LOCALIZATION-MERGE: replaced by vesk::localized() once the text tables are in.
void flatten(const QJsonObject &o, const QString &prefix, QHash<QString, QString> &out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        // {"a": {"b": "x"}} stores "x" under "a.b": the first level passes "a" down as the prefix.
        // Numbers, arrays and nulls are skipped.
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        if (it->isObject())
            flatten(it->toObject(), key, out);
        else if (it->isString())
            out.insert(key, it->toString());
    }
}
} // namespace

QString text(const QString &key, const QHash<QString, QVariant> &args)
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        QFile f(QStringLiteral(VESK_AUTH_SCRATCH_TEXTS));
        if (f.open(QIODevice::ReadOnly))
            flatten(QJsonDocument::fromJson(f.readAll()).object(), {}, t);
        t.insert(QStringLiteral("common.back"), QStringLiteral("Back"));
        return t;
    }();
    QString out = table.value(key, key);
    for (auto it = args.begin(); it != args.end(); ++it)
        out.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value().toString());
    return out;
}

} // namespace vesk::auth
