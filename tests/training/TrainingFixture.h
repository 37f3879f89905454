/*
 * Builds a words::Word through chained setters, so a test names just the fields it is about and
 * the rest keep what the constructor or words::Word gives them.
 */
#pragma once

#include "core/json/Json.h"
#include "words/Word.h"

#include <QDateTime>

// Words for training tests, built field by field.
namespace vesk::test {

struct W
{
    words::Word w;

    // The four texts are filled so that a word works with no further call; status, stage, progress
    // and dates keep their defaults.
    explicit W(const QString &id)
    {
        w.id = id;
        w.word = QStringLiteral("word ") + id;
        w.translation = QStringLiteral("перевод ") + id;
        w.language = QStringLiteral("en");
        w.translatedTo = QStringLiteral("ru");
    }
    W &word(const QString &v) { w.word = v; return *this; }
    W &translation(const QString &v) { w.translation = v; return *this; }
    W &status(words::WordStatus v) { w.status = v; return *this; }
    W &progress(qint64 v) { w.progress = v; return *this; }
    W &stage(qint64 v) { w.reviewStage = v; return *this; }
    W &next(const QDateTime &v) { w.nextReviewAt = json::formatIsoDate(v); return *this; }
    // Stores the text unformatted, so a test can set a date that does not parse.
    W &nextText(const QString &v) { w.nextReviewAt = v; return *this; }
    W &created(const QDateTime &v) { w.createdAt = json::formatIsoDate(v); return *this; }
    W &type(words::WordType v) { w.type.value = v; return *this; }
    W &example(const QString &v) { w.example = v; return *this; }
    // Implicit, so a finished chain can stand where a Word is expected.
    operator words::Word() const { return w; }
};

inline QStringList ids(const QList<words::Word> &words)
{
    QStringList out;
    for (const words::Word &w : words)
        out << w.id;
    return out;
}

} // namespace vesk::test
