/*
 * Builds the JSON objects for a listed book, a page and a book with its pages. Each builder
 * derives its defaults from the id, then inserts `extra` last, so a member there replaces a
 * default of the same key or adds a new one.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>

// Answers as the back end sends them (snake-case keys), with `extra` members put over them.
namespace vesk::test {

inline QJsonObject bookJson(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", id}, {"title", QString("Book " + id)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

inline QJsonObject pageJson(const QString &id, const QString &bookId, int num, const QJsonObject &extra = {})
{
    // An empty vocab array by default: such a page counts as 0 words.
    QJsonObject o{{"id", id}, {"book_id", bookId}, {"page_num", num}, {"text", QString("Text of " + id)}, {"vocab", QJsonArray{}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

inline QJsonObject detailJson(const QString &id, const QJsonArray &pages, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", id}, {"title", QString("Book " + id)}, {"pages", pages}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace vesk::test
