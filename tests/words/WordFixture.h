#pragma once

#include "words/Word.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A valid word as the back end sends it (snake_case keys), with changes on top.
namespace vesk::test {

// As a change, removes that member.
inline const QJsonValue kAbsent = QJsonValue(QStringLiteral("<absent>"));

inline QJsonObject wordJson(const QString &id, const QJsonObject &changes = {})
{
    QJsonObject w{{"id", id},
                  {"word", QString("word " + id)},
                  {"translation", QString("перевод " + id)},
                  {"status", "new"},
                  {"progress", 0},
                  {"language", "en"},
                  {"translated_to", "ru"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == kAbsent)
            w.remove(it.key());
        else
            w.insert(it.key(), it.value());
    }
    return w;
}

inline QJsonArray wordsJson(int count, const QString &prefix = "w")
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(wordJson(prefix + QString::number(i)));
    return a;
}

// The list's answer, {"data": wordsJson(count, prefix)}, written straight as bytes: a few
// allocations a word rather than dozens, so a big list is quick to make in the sanitized tree too.
inline QByteArray wordsAnswer(int count, const QString &prefix = "w")
{
    const QByteArray marker = "@id@";
    const QByteArray one = QJsonDocument(wordJson(QString::fromLatin1(marker))).toJson(QJsonDocument::Compact);
    const QByteArray idPrefix = prefix.toUtf8();
    QByteArray body = "{\"data\":[";
    body.reserve(qsizetype(count) * (one.size() + 16) + 16);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += QByteArray(one).replace(marker, QByteArray(idPrefix + QByteArray::number(i)));
    }
    body += "]}";
    return body;
}

inline words::Word decodedWord(const QJsonObject &o)
{
    return json::decodeValue<words::Word>(o, "$");
}

} // namespace vesk::test
