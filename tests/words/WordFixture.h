#pragma once

#include "words/Word.h"

#include <QJsonArray>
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

inline words::Word decodedWord(const QJsonObject &o)
{
    return json::decodeValue<words::Word>(o, "$");
}

} // namespace vesk::test
