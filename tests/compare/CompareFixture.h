/*
 * Builds the JSON of comparison answers with snake_case keys, for tests to queue on the fake back
 * end. The defaults form a complete record, so a test names just the values it cares about and
 * inserts or removes members for the rest.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// Comparison answers as the back end sends them.
namespace vesk::test {

inline QJsonObject compareSide(const QString &emoji = "🍎", const QString &example = "An example.",
                               const QString &translation = "Пример.")
{
    return {{"emoji", emoji}, {"meaning", "A meaning."}, {"example", example}, {"example_translation", translation}};
}

inline QJsonObject compareResultJson(const QString &id = "c1", const QString &from = "actual",
                                     const QString &to = "current")
{
    return {{"id", id},
            {"from", QJsonObject{{"word", from}, {"translation", "фактический"}}},
            {"to", QJsonObject{{"word", to}, {"translation", "текущий"}}},
            {"intro", "Often mixed up."},
            {"a", "real"},
            {"b", "now"},
            {"created_at", "2026-01-02T10:00:00Z"}};
}

// Undefined leaves the "unrelated" member out, while Null writes it with a null value, so a test
// can tell an absent member from a null one. An empty tip is still written.
inline QJsonObject compareDetailsJson(const QJsonValue &unrelated = QJsonValue::Undefined,
                                      const QString &tip = "Actual is truth, current is time.")
{
    QJsonObject d{{"a", compareSide("✅")}, {"b", compareSide("⏱️")}, {"memory_tip", tip}};
    if (!unrelated.isUndefined())
        d.insert("unrelated", unrelated);
    return d;
}

// The word and the two texts are left to the caller because lists are filtered and shown by them.
inline QJsonObject compareSessionJson(const QString &id, const QString &fromWord, const QString &toText,
                                      const QString &toTranslation = "перевод")
{
    return {{"id", id},           {"from_word", fromWord}, {"from_translation", "t"},
            {"to_text", toText},  {"to_translation", toTranslation}, {"intro", "i"},
            {"created_at", "2026-01-01T00:00:00Z"}};
}

} // namespace vesk::test
